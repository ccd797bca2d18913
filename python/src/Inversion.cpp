// orvanta.invert: the stress inversion of a file or a table, the same steps
// as `orvanta-cli invert` (cli/src/StressCommands.cpp, runInversion): the
// faults read by stress::faultSetOf, stress::invert with the planes choice,
// a refinement that does not converge refused with the same message, then
// stress::bootstrap. Reading, inverting and resampling run without the
// interpreter lock; the bootstrap's progress reports take it back to call the
// caller's callback and to let Ctrl-C (a pending SIGINT) stop the run.
#include "Inversion.h"

#include <functional>

#include "Module.h"
#include "Tables.h"
#include "stress/FaultFile.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {
namespace {

using suitefiles::FileKind;

stress::PlaneChoice planeChoice(const std::optional<std::string>& planes) {
  if (!planes || *planes == "best") return stress::PlaneChoice::Best;
  if (*planes == "first") return stress::PlaneChoice::First;
  throw RuntimeError(ErrorKind::InvalidProcedureCall, "planes " + quotedText(*planes) + " is none of first|best");
}

std::optional<FileKind> kindOf(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const std::optional<FileKind> kind = suitefiles::kindFromName(*name);
  if (!kind || *kind == FileKind::DirectLog)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "kind " + quotedText(*name) + " is none of slip|focal|usgs");
  return kind;
}

InversionRun invert(py::object faults, const std::optional<std::string>& planes, std::int64_t resamples,
                    std::optional<std::int64_t> seed, const std::string& method,
                    const std::optional<std::string>& kind, unsigned threads, py::object progress) {
  const stress::PlaneChoice choice = planeChoice(planes);
  if (resamples < 0) throw py::value_error("bootstrap is a count of resamples from 0 up, not " + std::to_string(resamples));
  if (seed && *seed < 0) throw py::value_error("seed is a whole number from 0 up, not " + std::to_string(*seed));
  if (seed && resamples == 0) throw py::value_error("seed is for bootstrap=N");
  if (method != "refined" && method != "linear")
    throw py::value_error("method " + quotedText(method) + " is none of refined|linear");
  if (method == "linear" && resamples > 0)
    throw py::value_error("a bootstrap resamples the refined inversion: method=\"linear\" takes no bootstrap");

  InversionRun run;
  run.linear = method == "linear";
  Warnings warnings;
  const FaultTable* table = py::isinstance<FaultTable>(faults) ? &faults.cast<const FaultTable&>() : nullptr;
  std::string path;
  if (table == nullptr) path = py::str(py::module_::import("os").attr("fspath")(faults));
  else if (kind) throw py::value_error("kind= is for a path; a table knows its kind");
  const std::optional<FileKind> given = kindOf(kind);

  const auto report = [&progress](std::size_t done, std::size_t total) {
    py::gil_scoped_acquire acquire;
    if (!progress.is_none()) progress(done, total);
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  };
  {
    py::gil_scoped_release release;
    if (table != nullptr) {
      run.name = table->name;
      run.kind = table->kind;
      run.set = faultSetOf(*table, planes.has_value(), run.records);
    } else {
      suitefiles::SuiteFileReader reader(path, given, [&warnings](const std::string& w) { warnings.add(w); });
      run.name = reader.name();
      run.kind = reader.kind();
      run.set = stress::faultSetOf(reader, planes.has_value(), &run.records);
    }
    run.result = stress::invert(run.set, choice);
    const stress::IterationStatus& status = run.result.status;
    if (!run.linear && !status.converged) {
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         "the refinement did not converge after " + std::to_string(status.iterations) + " steps (" +
                             std::to_string(status.planeRounds) + " rounds of plane picking)");
    }
    if (resamples > 0) {
      run.spread = stress::bootstrap(run.set, choice, run.result,
                                     {static_cast<std::size_t>(resamples),
                                      static_cast<std::uint64_t>(seed.value_or(0)), threads, report});
      if (run.spread->failed > 0) {
        warnings.add(std::to_string(run.spread->failed) + " of " + std::to_string(resamples) +
                     " resamples could not be inverted and are left out");
      }
    }
  }
  warnings.issue();
  return run;
}

const stress::StressState& stateOf(const InversionRun& run) {
  return run.linear ? run.result.linear : run.result.stress;
}

py::tuple trendPlunge(const Eigen::Vector3d& axis) {
  const stress::TrendPlunge line = stress::trendPlunge(axis);
  return py::make_tuple(line.trend, line.plunge);
}

// The fits of the events: under method "linear" those of the linear step's
// tensor, each on the plane the refinement used.
std::vector<stress::FaultFit> fitsOf(const InversionRun& run) {
  if (!run.linear) return run.result.fits;
  std::vector<stress::FaultFit> fits;
  for (const stress::FaultFit& fit : run.result.fits) {
    stress::FaultFit linear = stress::fitFault(run.set.faults[fit.fault], run.result.linear.tensor);
    linear.fault = fit.fault;
    fits.push_back(linear);
  }
  return fits;
}

template <typename F>
py::array_t<double> perEvent(const InversionRun& run, F value) {
  const std::vector<stress::FaultFit> fits = fitsOf(run);
  py::array_t<double> out(static_cast<py::ssize_t>(fits.size()));
  for (std::size_t i = 0; i < fits.size(); ++i) out.mutable_at(static_cast<py::ssize_t>(i)) = value(fits[i]);
  return out;
}

}  // namespace

void bindInversion(py::module_& module) {
  py::class_<InversionRun>(module, "Inversion")
      .def_property_readonly("name", [](const InversionRun& r) { return r.name; })
      .def_property_readonly("kind", [](const InversionRun& r) { return std::string(suitefiles::kindName(r.kind)); })
      .def_property_readonly("method", [](const InversionRun& r) { return r.linear ? "linear" : "refined"; })
      .def_property_readonly("events", [](const InversionRun& r) { return r.set.events(); })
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
      .def_property_readonly("misfit", [](const InversionRun& r) {
        if (!r.linear) return r.result.meanMisfit;
        double sum = 0;
        const std::vector<stress::FaultFit> fits = fitsOf(r);
        for (const stress::FaultFit& fit : fits) sum += fit.misfit;
        return fits.empty() ? 0.0 : sum / static_cast<double>(fits.size());
      })
      .def_property_readonly("converged", [](const InversionRun& r) { return r.result.status.converged; })
      .def_property_readonly("iterations", [](const InversionRun& r) { return r.result.status.iterations; })
      .def_property_readonly("plane_rounds", [](const InversionRun& r) { return r.result.status.planeRounds; })
      .def_property_readonly("records", [](const InversionRun& r) {
        std::vector<std::uint64_t> records;
        for (const stress::FaultFit& fit : r.result.fits) records.push_back(r.records[fit.fault]);
        return py::array_t<std::uint64_t>(static_cast<py::ssize_t>(records.size()), records.data());
      })
      .def_property_readonly("planes", [](const InversionRun& r) {
        std::vector<std::uint64_t> planes;
        for (const stress::FaultFit& fit : r.result.fits) planes.push_back(r.set.paired ? fit.fault % 2 + 1 : 1);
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
        py::array_t<double> out({static_cast<py::ssize_t>(fits.size()), py::ssize_t{2}});
        for (std::size_t i = 0; i < fits.size(); ++i) {
          const stress::TrendPlunge line = stress::trendPlunge(fits[i].predicted);
          out.mutable_at(static_cast<py::ssize_t>(i), 0) = line.trend;
          out.mutable_at(static_cast<py::ssize_t>(i), 1) = line.plunge;
        }
        return out;
      })
      .def_property_readonly("bootstrapped", [](const InversionRun& r) { return r.spread.has_value(); })
      .def_property_readonly("cone95", [](const InversionRun& r) -> py::object {
        if (!r.spread) return py::none();
        return py::make_tuple(r.spread->cone95[0], r.spread->cone95[1], r.spread->cone95[2]);
      })
      .def_property_readonly("phi95", [](const InversionRun& r) -> py::object {
        if (!r.spread) return py::none();
        return py::make_tuple(r.spread->phiLow, r.spread->phiHigh);
      })
      .def_property_readonly("failed", [](const InversionRun& r) { return r.spread ? r.spread->failed : 0; })
      .def_property_readonly("resampled_axes", [](const InversionRun& r) -> py::object {
        if (!r.spread) return py::none();
        std::vector<const stress::Resample*> kept;
        for (const stress::Resample& s : r.spread->resamples)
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
        if (!r.spread) return py::none();
        std::vector<double> phis;
        for (const stress::Resample& s : r.spread->resamples)
          if (s.kept) phis.push_back(s.phi);
        return py::array_t<double>(static_cast<py::ssize_t>(phis.size()), phis.data());
      });
  module.def("invert", &invert, py::arg("faults"), py::arg("planes") = py::none(), py::arg("bootstrap") = 0,
             py::arg("seed") = py::none(), py::arg("method") = "refined", py::arg("kind") = py::none(),
             py::arg("threads") = 0, py::arg("progress") = py::none());
}

}  // namespace orvanta::python
