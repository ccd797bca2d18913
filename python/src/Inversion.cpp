// orvanta.invert: the stress inversion of a file or a table through the
// analysis layer's runInversion, as `orvanta-cli invert` runs it (the same
// defaults, the same messages, the same numbers for the same seed). The run
// holds no interpreter lock; its progress reports take the lock back to call
// the caller's callback and to see Ctrl-C (a pending SIGINT): an exception
// there sets the run's cancel flag, and is raised once the run has stopped.
#include "Inversion.h"

#include <array>
#include <atomic>

#include "Interruption.h"
#include "Module.h"
#include "Tables.h"
#include "analysis/Files.h"
#include "stress/Regime.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {
namespace {

using suitefiles::FileKind;

// Checks the options, takes either a FaultTable or a path, and runs the inversion with the lock
// released. Progress reports reach Python only for the bootstrap stage.
InversionRun invert(py::object faults, const std::optional<std::string>& planes, std::int64_t resamples,
                    std::optional<std::int64_t> seed, const std::string& method,
                    const std::optional<std::string>& kind, py::object progress) {
  analysis::InversionOptions options;
  if (planes) {
    // An unknown name leaves planes empty. The error then lists kPlanesNames.
    options.planes = analysis::planesFromName(*planes);
    if (!options.planes)
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "planes " + quotedText(*planes) + " is none of " +
                                                              std::string(analysis::kPlanesNames));
  }
  if (kind) {
    options.kind = suitefiles::kindFromName(*kind);
    // DirectLog is refused even when kindFromName knows its name, so only slip, focal and usgs
    // pass.
    if (!options.kind || *options.kind == FileKind::DirectLog)
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "kind " + quotedText(*kind) + " is none of slip|focal|usgs");
  }
  // Here resamples has only a lower bound, unlike the grid's kMostResamples.
  if (resamples < 0) throw py::value_error("bootstrap is a count of resamples from 0 up, not " + std::to_string(resamples));
  if (seed && *seed < 0) throw py::value_error("seed is a whole number from 0 up, not " + std::to_string(*seed));
  // A seed is accepted with a bootstrap or with planes "random", the two uses that draw random
  // numbers.
  if (seed && resamples == 0 && options.planes != analysis::Planes::Random)
    throw py::value_error("seed is for bootstrap=N or planes=\"random\"");
  options.resamples = static_cast<std::uint64_t>(resamples);
  options.seed = static_cast<std::uint64_t>(seed.value_or(0));
  if (method != "refined" && method != "linear")
    throw py::value_error("method " + quotedText(method) + " is none of refined|linear");
  // Only the refined inversion can be bootstrapped, so "linear" with bootstrap > 0 is refused.
  if (method == "linear" && resamples > 0)
    throw py::value_error("a bootstrap resamples the refined inversion: method=\"linear\" takes no bootstrap");

  InversionRun result;
  // This flag decides whether properties read the linear state or the refined one.
  result.linear = method == "linear";
  // A FaultTable is used in place. Any other object is taken as a path through os.fspath, and then
  // kind may name the file's format.
  const FaultTable* table = py::isinstance<FaultTable>(faults) ? &faults.cast<const FaultTable&>() : nullptr;
  std::string path;
  if (table == nullptr) path = py::str(py::module_::import("os").attr("fspath")(faults));
  else if (kind) throw py::value_error("kind= is for a path; a table knows its kind");

  std::atomic<bool> cancel{false};
  Interruption interruption;
  analysis::RunControl control;
  control.cancel = &cancel;
  // Progress reports of any stage but "bootstrap" return at once, without taking the lock or
  // calling the callback.
  control.progress = [&](std::string_view stage, std::size_t done, std::size_t total) {
    if (stage != "bootstrap") return;
    py::gil_scoped_acquire acquire;
    interruption.report(progress, done, total, cancel);
  };
  {
    py::gil_scoped_release release;
    if (table != nullptr) {
      analysis::FaultInput input;
      input.name = table->name;
      input.kind = table->kind;
      // faultSetOf builds the fault set and fills input.records. Whether planes was given is
      // passed to it.
      input.set = faultSetOf(*table, options.planes.has_value(), input.records);
      result.run = analysis::runInversion(std::move(input), options, control);
    } else {
      const analysis::InputFile input(path);
      result.run = analysis::runInversion(input, options, control);
    }
  }
  // Raises the callback's exception or the KeyboardInterrupt once the lock is back.
  interruption.raiseIfAny();
  if (result.run.cancelled) {  // only an interruption cancels: not reached
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  Warnings warnings;
  for (const std::string& warning : result.run.warnings) warnings.add(warning);
  warnings.issue();
  return result;
}

// With method "linear", every stress property reads the linear step's state.
const stress::StressState& stateOf(const InversionRun& r) {
  return r.linear ? r.run.result.linear : r.run.result.stress;
}

// An axis vector becomes a Python tuple of (trend, plunge).
py::tuple trendPlunge(const Eigen::Vector3d& axis) {
  const stress::TrendPlunge line = stress::trendPlunge(axis);
  return py::make_tuple(line.trend, line.plunge);
}

// The fits of the events: under method "linear" those of the linear step's
// tensor, each on the plane the refinement used.
std::vector<stress::FaultFit> fitsOf(const InversionRun& run) {
  // The refined run's fits are returned as they are. For "linear", each fit is recomputed against
  // the linear tensor, on the same fault the refinement picked, and keeps that fault's index.
  if (!run.linear) return run.run.result.fits;
  std::vector<stress::FaultFit> fits;
  for (const stress::FaultFit& fit : run.run.result.fits) {
    stress::FaultFit linear = stress::fitFault(run.run.set.faults[fit.fault], run.run.result.linear.tensor);
    linear.fault = fit.fault;
    fits.push_back(linear);
  }
  return fits;
}

template <typename F>
py::array_t<double> perEvent(const InversionRun& run, F value) {
  // The fits are recomputed on each call under "linear", so each per-event property pays that
  // cost.
  const std::vector<stress::FaultFit> fits = fitsOf(run);
  py::array_t<double> out(static_cast<py::ssize_t>(fits.size()));
  for (std::size_t i = 0; i < fits.size(); ++i) out.mutable_at(static_cast<py::ssize_t>(i)) = value(fits[i]);
  return out;
}

}  // namespace

void bindInversion(py::module_& module) {
  py::class_<InversionRun>(module, "Inversion")
      .def_property_readonly("name", [](const InversionRun& r) { return r.run.input.name; })
      .def_property_readonly("kind", [](const InversionRun& r) { return std::string(suitefiles::kindName(r.run.input.kind)); })
      .def_property_readonly("method", [](const InversionRun& r) { return r.linear ? "linear" : "refined"; })
      .def_property_readonly("events", [](const InversionRun& r) { return r.run.set.events(); })
      .def_property_readonly("sigma1", [](const InversionRun& r) { return trendPlunge(stateOf(r).axes[0]); })
      .def_property_readonly("sigma2", [](const InversionRun& r) { return trendPlunge(stateOf(r).axes[1]); })
      .def_property_readonly("sigma3", [](const InversionRun& r) { return trendPlunge(stateOf(r).axes[2]); })
      .def_property_readonly("values", [](const InversionRun& r) {
        const auto& v = stateOf(r).values;
        return py::make_tuple(v[0], v[1], v[2]);
      })
      .def_property_readonly("tensor", [](const InversionRun& r) {
        py::array_t<double> out({py::ssize_t{3}, py::ssize_t{3}});
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) out.mutable_at(i, j) = stateOf(r).tensor(i, j);
        return out;
      })
      .def_property_readonly("phi", [](const InversionRun& r) { return stateOf(r).phi; })
      .def_property_readonly("undefined", [](const InversionRun& r) {
        const std::array<bool, 3>& u = stateOf(r).undefined;
        return py::make_tuple(u[0], u[1], u[2]);
      })
      .def_property_readonly("shmax", [](const InversionRun& r) { return stress::shmaxAzimuth(stateOf(r)); })
      .def_property_readonly("regime", [](const InversionRun& r) {
        return std::string(stress::regimeName(stress::regimeOf(stateOf(r))));
      })
      .def_property_readonly("misfit", [](const InversionRun& r) {
        // For "refined" this is the run's meanMisfit. For "linear" it is the plain mean of the
        // recomputed misfits, 0 when there are none; misfits 10 and 20 give 15.
        if (!r.linear) return r.run.result.meanMisfit;
        double sum = 0;
        const std::vector<stress::FaultFit> fits = fitsOf(r);
        for (const stress::FaultFit& fit : fits) sum += fit.misfit;
        return fits.empty() ? 0.0 : sum / static_cast<double>(fits.size());
      })
      .def_property_readonly("converged", [](const InversionRun& r) { return r.run.result.status.converged; })
      .def_property_readonly("iterations", [](const InversionRun& r) { return r.run.result.status.iterations; })
      .def_property_readonly("plane_rounds", [](const InversionRun& r) { return r.run.result.status.planeRounds; })
      .def_property_readonly("records", [](const InversionRun& r) {
        std::vector<std::uint64_t> records;
        // Each fit's fault index is mapped through run.records to the record it came from.
        for (const stress::FaultFit& fit : r.run.result.fits) records.push_back(r.run.records[fit.fault]);
        return py::array_t<std::uint64_t>(static_cast<py::ssize_t>(records.size()), records.data());
      })
      .def_property_readonly("planes", [](const InversionRun& r) {
        std::vector<std::uint64_t> planes;
        // In a paired set, faults 2k and 2k+1 are the two planes of one event, so fault 4 gives
        // plane 1 and fault 5 gives plane 2. An unpaired set always gives 1.
        for (const stress::FaultFit& fit : r.run.result.fits) planes.push_back(r.run.set.paired ? fit.fault % 2 + 1 : 1);
        return py::array_t<std::uint64_t>(static_cast<py::ssize_t>(planes.size()), planes.data());
      })
      .def_property_readonly("misfits",
                             [](const InversionRun& r) { return perEvent(r, [](const stress::FaultFit& f) { return f.misfit; }); })
      .def_property_readonly("normal_stress", [](const InversionRun& r) {
        return perEvent(r, [](const stress::FaultFit& f) { return f.normalStress; });
      })
      .def_property_readonly("shear_stress", [](const InversionRun& r) {
        return perEvent(r, [](const stress::FaultFit& f) { return f.shearStress; });
      })
      .def_property_readonly("predicted", [](const InversionRun& r) {
        const std::vector<stress::FaultFit> fits = fitsOf(r);
        // One (trend, plunge) row per event, from the predicted slip of each fit.
        py::array_t<double> out({static_cast<py::ssize_t>(fits.size()), py::ssize_t{2}});
        for (std::size_t i = 0; i < fits.size(); ++i) {
          const stress::TrendPlunge line = stress::trendPlunge(fits[i].predicted);
          out.mutable_at(static_cast<py::ssize_t>(i), 0) = line.trend;
          out.mutable_at(static_cast<py::ssize_t>(i), 1) = line.plunge;
        }
        return out;
      })
      .def_property_readonly("bootstrapped", [](const InversionRun& r) { return r.run.spread.has_value(); })
      .def_property_readonly("cone95", [](const InversionRun& r) -> py::object {
        // One cone per axis, in the order sigma1, sigma2, sigma3, or None without a bootstrap.
        if (!r.run.spread) return py::none();
        return py::make_tuple(r.run.spread->cone95[0], r.run.spread->cone95[1], r.run.spread->cone95[2]);
      })
      .def_property_readonly("phi95", [](const InversionRun& r) -> py::object {
        if (!r.run.spread) return py::none();
        return py::make_tuple(r.run.spread->phiLow, r.run.spread->phiHigh);
      })
      .def_property_readonly("failed", [](const InversionRun& r) { return r.run.failedResamples; })
      .def_property_readonly("resampled_axes", [](const InversionRun& r) -> py::object {
        if (!r.run.spread) return py::none();
        // Only kept resamples are shown. The array's shape is (kept, 3 axes, trend and plunge).
        std::vector<const stress::Resample*> kept;
        for (const stress::Resample& s : r.run.spread->resamples)
          if (s.kept) kept.push_back(&s);
        py::array_t<double> out({static_cast<py::ssize_t>(kept.size()), py::ssize_t{3}, py::ssize_t{2}});
        for (std::size_t i = 0; i < kept.size(); ++i) {
          for (int k = 0; k < 3; ++k) {
            const stress::TrendPlunge line = stress::trendPlunge(kept[i]->axes[k]);
            out.mutable_at(static_cast<py::ssize_t>(i), k, 0) = line.trend;
            out.mutable_at(static_cast<py::ssize_t>(i), k, 1) = line.plunge;
          }
        }
        return out;
      })
      .def_property_readonly("resampled_phi", [](const InversionRun& r) -> py::object {
        // These are the phi values of the kept resamples, in the same order as resampled_axes.
        if (!r.run.spread) return py::none();
        std::vector<double> phis;
        for (const stress::Resample& s : r.run.spread->resamples)
          if (s.kept) phis.push_back(s.phi);
        return py::array_t<double>(static_cast<py::ssize_t>(phis.size()), phis.data());
      });
  // The keyword bootstrap sets `resamples`, and method defaults to "refined".
  module.def("invert", &invert, py::arg("faults"), py::arg("planes") = py::none(), py::arg("bootstrap") = 0,
             py::arg("seed") = py::none(), py::arg("method") = "refined", py::arg("kind") = py::none(),
             py::arg("progress") = py::none());
}

}  // namespace orvanta::python
