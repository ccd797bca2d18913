// The converter's per-record functions and the kinematic axes, over arrays:
// each record goes through the very function the converter's runs and
// kinematic-axes call, so the arrays hold the values their files hold.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "Arrays.h"
#include "Module.h"
#include "analysis/Faults.h"
#include "convert/FaultSlip.h"
#include "stereonet/Kinematics.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {
namespace {

constexpr std::uint64_t kWarningsByRecord = 20;
// Below this many records one thread does them all.
constexpr std::size_t kRecordsPerThread = 1 << 16;

// Runs record(i) for every i below n, in contiguous shares on every core for
// long arrays. Each record is computed alone, so the values do not depend on
// the sharing; `record` must not throw.
template <typename F>
void forEachRecord(std::size_t n, const F& record) {
  const std::size_t threads =
      std::clamp<std::size_t>(n / kRecordsPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
  const auto share = [&](std::size_t k) {
    for (std::size_t i = n * k / threads, end = n * (k + 1) / threads; i < end; ++i) record(i);
  };
  std::vector<std::jthread> others;
  for (std::size_t k = 1; k < threads; ++k) others.emplace_back(share, k);
  share(0);
}

// An angle the slip-axis formulas cannot turn into radians, named by its
// record (from 1, as the converter counts) and its array.
void requireRadians(const Column& column, std::size_t i) {
  if (convert::turnsIntoRadians(column[i])) return;
  throw RuntimeError(ErrorKind::Overflow, "record " + std::to_string(i + 1) + ", " + column.name() + ": " +
                                              textrec::compactForm(column[i]) + " is too large an angle");
}

py::tuple usgsToSlip(py::handle dipDirectionArray, py::handle dipArray, py::handle rakeArray) {
  const Column dipDirection(dipDirectionArray, "dip_direction"), dip(dipArray, "dip"), rake(rakeArray, "rake");
  requireOneLength({&dipDirection, &dip, &rake});
  const std::size_t n = dip.size();
  Output outDip(n), outDipDirection(n), outPlunge(n), outTrend(n);
  {
    py::gil_scoped_release release;
    // The one failure of the conversion, found first so that the records
    // can then be shared among threads.
    for (std::size_t i = 0; i < n; ++i) {
      requireRadians(dip, i);
      requireRadians(rake, i);
    }
    forEachRecord(n, [&](std::size_t i) {
      const convert::FaultSlip fault = convert::faultSlipFromFocal({dipDirection[i], dip[i], rake[i]});
      outDip.data[i] = fault.dip;
      outDipDirection.data[i] = fault.dipDirection;
      outPlunge.data[i] = fault.plunge;
      outTrend.data[i] = fault.trend;
    });
  }
  return py::make_tuple(outDip.array, outDipDirection.array, outPlunge.array, outTrend.array);
}

struct FaultColumns {
  FaultColumns(py::handle dipArray, py::handle dipDirectionArray, py::handle plungeArray, py::handle trendArray)
      : dip(dipArray, "dip"),
        dipDirection(dipDirectionArray, "dip_direction"),
        plunge(plungeArray, "plunge"),
        trend(trendArray, "trend") {
    requireOneLength({&dip, &dipDirection, &plunge, &trend});
  }
  convert::FaultSlip operator[](std::size_t i) const { return {dip[i], dipDirection[i], plunge[i], trend[i]}; }
  std::size_t size() const { return dip.size(); }
  Column dip, dipDirection, plunge, trend;
};

py::tuple slipToFocal(py::handle dip, py::handle dipDirection, py::handle plunge, py::handle trend) {
  const FaultColumns faults(dip, dipDirection, plunge, trend);
  const std::size_t n = faults.size();
  Output outDip(n), outDipDirection(n), outPlunge(n), outTrend(n);
  {
    py::gil_scoped_release release;
    forEachRecord(n, [&](std::size_t i) {
      const convert::FaultSlip aux = convert::auxiliaryPlane(faults[i]);
      outDip.data[i] = aux.dip;
      outDipDirection.data[i] = aux.dipDirection;
      outPlunge.data[i] = aux.plunge;
      outTrend.data[i] = aux.trend;
    });
  }
  return py::make_tuple(outDip.array, outDipDirection.array, outPlunge.array, outTrend.array);
}

// P, B and T, each an (n, 2) array of trend and plunge, as kinematic-axes
// writes them (before its rounding to tenths); a slip far off its plane is
// warned of as kinematic-axes warns.
py::tuple kinematicAxes(py::handle dip, py::handle dipDirection, py::handle plunge, py::handle trend) {
  const FaultColumns faults(dip, dipDirection, plunge, trend);
  const std::size_t n = faults.size();
  const auto axisArray = [n] { return py::array_t<double>({static_cast<py::ssize_t>(n), py::ssize_t{2}}); };
  py::array_t<double> p = axisArray(), b = axisArray(), t = axisArray();
  double* out[3] = {p.mutable_data(), b.mutable_data(), t.mutable_data()};
  Warnings warnings;
  {
    py::gil_scoped_release release;
    std::uint64_t farOff = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const stereonet::KinematicAxes axes =
          analysis::inDomainWords([&] { return stereonet::kinematicAxes(faults[i], i + 1); });
      if (axes.farOffPlane() && ++farOff <= kWarningsByRecord) {
        warnings.add("record " + std::to_string(i + 1) + ": the slip lies " +
                     textrec::plainForm(std::round(axes.offPlane() * 10) / 10) +
                     " degrees off its plane; its axes are those of the slip projected onto the plane");
      }
      const stereonet::Axis* byName[3] = {&axes.p, &axes.b, &axes.t};
      for (int k = 0; k < 3; ++k) {
        const orientation::TrendPlunge line = byName[k]->trendPlunge();
        out[k][2 * i] = line.trend;
        out[k][2 * i + 1] = line.plunge;
      }
    }
    if (farOff > kWarningsByRecord) {
      warnings.add("and " + std::to_string(farOff - kWarningsByRecord) +
                   " more records whose slip lies more than " + textrec::plainForm(stereonet::kOffPlaneTolerance) +
                   " degrees off their planes");
    }
  }
  warnings.issue();
  return py::make_tuple(p, b, t);
}

}  // namespace

void bindConversions(py::module_& module) {
  module.def("usgs_to_slip", &usgsToSlip, py::arg("dip_direction"), py::arg("dip"), py::arg("rake"));
  module.def("slip_to_focal", &slipToFocal, py::arg("dip"), py::arg("dip_direction"), py::arg("plunge"),
             py::arg("trend"));
  module.def("kinematic_axes", &kinematicAxes, py::arg("dip"), py::arg("dip_direction"), py::arg("plunge"),
             py::arg("trend"));
}

}  // namespace orvanta::python
