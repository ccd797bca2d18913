// orvanta.invert_grid: the damped stress inversion over a grid of focal
// mechanisms through the analysis layer's grid workflow (analysis/Grid.h),
// as `orvanta-cli invert-grid` runs it: the same table reading, nodes,
// defaults and messages, the same numbers for the same seed. The table is a
// path, or arrays x, y (z, t), dip_direction, dip, rake with the rows a
// table's lines hold (each plane through the reader's turnedOver). The work
// runs without the interpreter lock; a bootstrap's progress reports take it
// back for the callback and Ctrl-C, either of which may stop the bootstrap
// (Interruption.h). The result holds one array per column of the command's
// table, one value per node.
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Arrays.h"
#include "Interruption.h"
#include "Module.h"
#include "analysis/Grid.h"
#include "stress/Regime.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {
namespace {

struct GridInversionRun {
  analysis::GridRun run;
  std::vector<std::array<double, 4>> leftOut;  // the places of the nodes left out
};

// The grid table of arrays: one row per mechanism, its place and plane.
suitefiles::GridTable tableOf(const py::dict& columns) {
  // The order of these names matters: column k of the table fills row.at[k], so x, y, z and t take
  // places 0 to 3 of each row.
  static constexpr const char* kPlaces[] = {"x", "y", "z", "t"};
  // Either z or t switches the table to four dimensions, and then all four of x, y, z and t are
  // needed. For example, columns x, y, z without t fail with "needs the column t".
  const bool fourD = columns.contains("z") || columns.contains("t");
  const int dimensions = fourD ? 4 : 2;
  // The place columns come first and then dip_direction, dip and rake, so the plane columns start
  // at index `dimensions`.
  std::vector<Column> read;
  for (int k = 0; k < dimensions; ++k) {
    if (!columns.contains(kPlaces[k]))
      throw py::value_error(std::string("a grid of ") + (fourD ? "4" : "2") + " dimensions needs the column " + kPlaces[k]);
    read.emplace_back(columns[kPlaces[k]], kPlaces[k]);
  }
  for (const char* name : {"dip_direction", "dip", "rake"}) {
    if (!columns.contains(name)) throw py::value_error(std::string("a grid table needs the column ") + name);
    read.emplace_back(columns[name], name);
  }
  // Every key of the mapping must be one of the columns just read. An unknown name fails here
  // rather than being ignored.
  for (const auto& item : columns) {
    const std::string name = py::str(item.first);
    bool known = false;
    for (const Column& c : read) known = known || c.name() == name;
    if (!known) throw py::value_error("a grid table has no column " + quotedText(name) + "; its columns are x y [z t] dip_direction dip rake");
  }
  // Every column is compared with the first one, and the message names both, so a mismatch fails
  // before any row is built.
  for (const Column& c : read)
    if (c.size() != read[0].size())
      throw py::value_error("the columns differ in length: " + read[0].name() + " has " + std::to_string(read[0].size()) +
                            " values, " + c.name() + " " + std::to_string(c.size()));
  suitefiles::GridTable table;
  table.dimensions = dimensions;
  // This is the index of dip_direction in `read`: 2 for a table of 2 dimensions (read[2..4]), 4
  // for one of 4 dimensions (read[4..6]).
  const std::size_t first = static_cast<std::size_t>(dimensions);
  for (std::size_t i = 0; i < read[0].size(); ++i) {
    // turnedOver takes the dip direction, dip and rake, and returns nothing when the dip or rake
    // lies outside the ranges the message below states.
    const std::optional<suitefiles::FocalRecord> plane =
        suitefiles::turnedOver(read[first][i], read[first + 1][i], read[first + 2][i]);
    if (!plane) {
      // The row number here is the zero-based array index, while row.line below counts from 1 as a
      // table's lines do.
      throw py::value_error("row " + std::to_string(i) +
                            ": the dip must lie from 0 to 180 degrees (past 90 an overturned plane) and the rake from "
                            "-180 to 180");
    }
    suitefiles::GridRow row;
    // Only the first `first` places are set from the columns.
    for (std::size_t k = 0; k < first; ++k) row.at[k] = read[k][i];
    row.plane = *plane;
    row.line = i + 1;
    table.rows.push_back(row);
  }
  return table;
}

// Finds the named value by an exact, case-sensitive match and returns at the first hit. Otherwise
// the loop has gathered every name, and it throws a ValueError such as `method "fast" is none of
// linear|refined`.
template <typename T>
T wordOf(const std::string& what, const std::string& given, std::initializer_list<std::pair<const char*, T>> words) {
  std::string names;
  for (const auto& [name, value] : words) {
    if (given == name) return value;
    if (!names.empty()) names += '|';
    names += name;
  }
  std::string message = what;
  message += ' ';
  message += quotedText(given);
  message += " is none of ";
  message += names;
  throw py::value_error(message);
}

// The test is written negated so that NaN, which fails both comparisons, is refused too. Both
// bounds are inclusive, so 0 and 1e12 pass.
double numberWithin(const std::string& what, double value, double low, double high) {
  if (!(value >= low && value <= high))
    throw py::value_error(what + " is a number from " + textrec::plainForm(low) + " to " + textrec::plainForm(high) +
                          ", not " + textrec::plainForm(value));
  return value;
}

// Checks every argument before any data is read. It then builds the table and its nodes, and runs
// the inversion, with the interpreter lock released. Warnings are issued only once the lock is
// held again.
GridInversionRun invertGrid(py::object source, py::object damping, const std::string& method, std::int64_t minEvents,
                            const std::string& planes, std::optional<double> fractionValid, std::int64_t resamples,
                            std::optional<std::int64_t> seed, double timeSpaceRatio, py::object progress) {
  analysis::GridInversionOptions options;
  options.grid.method = wordOf<stress::GridMethod>(
      "method", method, {{"linear", stress::GridMethod::Linear}, {"refined", stress::GridMethod::Refined}});
  options.grid.planes = wordOf<stress::GridPlanes>("planes", planes,
                                                   {{"first", stress::GridPlanes::First},
                                                    {"best", stress::GridPlanes::Best},
                                                    {"random", stress::GridPlanes::Random}});
  // fraction_valid is refused with planes "first" or "best". When it is absent, 0.5 is still
  // checked and stored.
  if (fractionValid && options.grid.planes != stress::GridPlanes::Random)
    throw py::value_error("fraction_valid is for planes=\"random\"");
  options.grid.fractionValid = numberWithin("fraction_valid", fractionValid.value_or(0.5), 0, 1);
  // damping is either the exact string "auto", which turns on automatic damping and leaves
  // grid.damping at its default, or a number from 0 to 1e12.
  if (py::isinstance<py::str>(damping)) {
    if (damping.cast<std::string>() != "auto")
      throw py::value_error("damping is a number from 0 to 1e12 or \"auto\", not " + quotedText(damping.cast<std::string>()));
    options.automaticDamping = true;
  } else {
    options.grid.damping = numberWithin("damping", damping.cast<double>(), 0, 1e12);
  }
  options.timeSpaceRatio = numberWithin("time_space_ratio", timeSpaceRatio, 0, 1e12);
  // Although min_events arrives as a 64-bit count, it is bounded by UINT32_MAX; -1 or 2^32 are
  // refused.
  if (minEvents < 0 || minEvents > UINT32_MAX)
    throw py::value_error("min_events is a count from 0 to " + std::to_string(UINT32_MAX) + ", not " + std::to_string(minEvents));
  // The negative case is tested first, so the cast to unsigned only sees values from 0 up.
  if (resamples < 0 || static_cast<std::uint64_t>(resamples) > analysis::kMostResamples)
    throw py::value_error("bootstrap is a count of resamples from 0 to " + std::to_string(analysis::kMostResamples) +
                          ", not " + std::to_string(resamples));
  if (seed && *seed < 0) throw py::value_error("seed is a whole number from 0 up, not " + std::to_string(*seed));
  // A seed only makes sense with a bootstrap. Without one, the seed stays at 0 below.
  if (seed && resamples == 0) throw py::value_error("seed is for bootstrap=N");
  options.resamples = static_cast<std::uint64_t>(resamples);
  options.seed = static_cast<std::uint64_t>(seed.value_or(0));

  std::optional<suitefiles::GridTable> table;
  std::string path;
  // Any object with keys() counts as a table of columns. Its items, read through indexing, are
  // copied into a dict so that tableOf sees a plain dict.
  if (py::isinstance<py::dict>(source) || py::hasattr(source, "keys")) {
    py::dict columns;
    for (py::handle key : source.attr("keys")()) columns[key] = source[key];
    table = tableOf(columns);
    // An empty table of arrays fails here, while the lock is still held. An empty file fails
    // inside the released block instead.
    if (table->rows.empty()) throw py::value_error("the grid table holds no mechanisms");
  } else {
    // Anything that is not a mapping is taken as a path and goes through os.fspath.
    path = py::str(py::module_::import("os").attr("fspath")(source));
  }

  // These are declared outside the released block so that what it fills survives it.
  GridInversionRun result;
  std::vector<std::string> notes;
  analysis::GridNodes nodes;
  {
    // No Python object is touched in this block. Reader warnings and notes about nodes are
    // gathered as strings and issued after the lock returns, because issuing them needs it.
    py::gil_scoped_release release;
    if (!table) {
      const analysis::InputFile input(path);
      // Each warning of the reader becomes a note rather than failing the read.
      table = analysis::readGridTable(input, [&notes](const RuntimeError& warning) { notes.push_back(warning.detail()); });
      if (table->rows.empty())
        throw RuntimeError(ErrorKind::InvalidProcedureCall, quotedText(input.shownName()) + " holds no mechanisms");
    }
    nodes = analysis::gridNodesOf(*table);
    // The callback runs once for each node that falls below min_events. It records the node's
    // place for left_out and a note such as "node … left out: 1 mechanism, fewer than min_events
    // 3".
    analysis::leaveOutSmallNodes(nodes, static_cast<std::uint64_t>(minEvents), [&](const stress::GridNode& node) {
      result.leftOut.push_back(node.at);
      notes.push_back("node " + analysis::placeText(node.at, nodes.dimensions) + " left out: " +
                      std::to_string(node.set.events()) + (node.set.events() == 1 ? " mechanism" : " mechanisms") +
                      ", fewer than min_events " + std::to_string(minEvents));
    });
  }
  // The nodes left out are told before a failure for want of nodes.
  Warnings warnings;
  // The notes are moved into the warnings and issued here with the lock held.
  for (std::string& note : notes) warnings.add(std::move(note));
  warnings.issue();
  if (nodes.nodes.empty())
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "every node has fewer than min_events mechanisms");
  // The cancel flag is shared with the run through control; only Interruption::report sets it.
  std::atomic<bool> cancel{false};
  Interruption interruption;
  analysis::RunControl control;
  control.cancel = &cancel;
  // Each progress report of every stage takes the lock back, calls the callback and then checks
  // for Ctrl-C. An exception from either sets `cancel`.
  control.progress = [&](std::string_view, std::size_t done, std::size_t total) {
    py::gil_scoped_acquire acquire;
    interruption.report(progress, done, total, cancel);
  };
  {
    py::gil_scoped_release release;
    // The nodes are moved into the run and not read after this.
    result.run = analysis::runGridInversion(std::move(nodes), options, control);
  }
  // Re-raises the callback's exception or the KeyboardInterrupt, now that the lock is held again.
  interruption.raiseIfAny();
  if (result.run.cancelled) {  // only an interruption cancels: not reached
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  // The run's own warnings are issued only after a successful run. They also stay readable through
  // the warnings property.
  for (const std::string& warning : result.run.warnings) warnings.add(warning);
  warnings.issue();
  return result;
}

// One value per occupied node.
template <typename F>
py::array_t<double> perNode(const GridInversionRun& r, F value) {
  // The array has one entry per occupied node, and entry i is value(i).
  const std::size_t n = r.run.grid.occupied;
  py::array_t<double> out(static_cast<py::ssize_t>(n));
  for (std::size_t i = 0; i < n; ++i) out.mutable_at(static_cast<py::ssize_t>(i)) = value(i);
  return out;
}

// `member` picks one field of GridSpread, such as phiLow. Without a bootstrap there is no spread
// and the column is None.
py::object perSpread(const GridInversionRun& r, double stress::GridSpread::*member) {
  if (!r.run.spread) return py::none();
  return perNode(r, [&](std::size_t i) { return r.run.spread->nodes[i].*member; });
}

// axis 0, 1 or 2 selects the stress axis s1, s2 or s3 of each node. The line's trend or plunge is
// returned, depending on `plunge`.
py::array_t<double> axisColumn(const GridInversionRun& r, int axis, bool plunge) {
  return perNode(r, [&](std::size_t i) {
    const stress::TrendPlunge line = stress::trendPlunge(r.run.result.nodes[i].stress.axes[static_cast<std::size_t>(axis)]);
    return plunge ? line.plunge : line.trend;
  });
}

}  // namespace

// Registers the GridInversion result type and invert_grid. The keyword defaults of invert_grid are
// set at its def below.
void bindGrid(py::module_& module) {
  py::class_<GridInversionRun> grid(module, "GridInversion");
  grid.def_property_readonly("dimensions", [](const GridInversionRun& r) { return r.run.dimensions; })
      .def_property_readonly("damping", [](const GridInversionRun& r) { return r.run.damping; })
      .def("__len__", [](const GridInversionRun& r) { return r.run.grid.occupied; })
      .def_property_readonly("coordinates", [](const GridInversionRun& r) {
        const auto n = static_cast<py::ssize_t>(r.run.grid.occupied);
        // The array has one row per occupied node and one column per dimension, 2 or 4.
        py::array_t<double> out({n, static_cast<py::ssize_t>(r.run.dimensions)});
        for (py::ssize_t i = 0; i < n; ++i)
          for (int k = 0; k < r.run.dimensions; ++k)
            out.mutable_at(i, k) = r.run.grid.nodes[static_cast<std::size_t>(i)].at[static_cast<std::size_t>(k)];
        return out;
      })
      .def_property_readonly("events", [](const GridInversionRun& r) {
        std::vector<std::uint64_t> events;
        for (std::size_t i = 0; i < r.run.grid.occupied; ++i) events.push_back(r.run.grid.nodes[i].set.events());
        return py::array_t<std::uint64_t>(static_cast<py::ssize_t>(events.size()), events.data());
      })
      .def_property_readonly("phi", [](const GridInversionRun& r) {
        return perNode(r, [&](std::size_t i) { return r.run.result.nodes[i].stress.phi; });
      })
      .def_property_readonly("misfit", [](const GridInversionRun& r) {
        return perNode(r, [&](std::size_t i) { return r.run.result.nodes[i].meanMisfit; });
      })
      .def_property_readonly("shmax", [](const GridInversionRun& r) {
        return perNode(r, [&](std::size_t i) { return stress::shmaxAzimuth(r.run.result.nodes[i].stress); });
      })
      .def_property_readonly("regime", [](const GridInversionRun& r) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < r.run.grid.occupied; ++i)
          names.emplace_back(stress::regimeName(stress::regimeOf(r.run.result.nodes[i].stress)));
        // The regime names are built as a list of strings and turned into a numpy array, since
        // py::array_t cannot hold strings.
        return py::module_::import("numpy").attr("array")(names);
      })
      .def_property_readonly("undefined", [](const GridInversionRun& r) {
        const auto n = static_cast<py::ssize_t>(r.run.grid.occupied);
        // Each node gets three flags, one per axis, copied from stress.undefined.
        py::array_t<bool> out({n, py::ssize_t{3}});
        for (py::ssize_t i = 0; i < n; ++i)
          for (int k = 0; k < 3; ++k)
            out.mutable_at(i, k) = r.run.result.nodes[static_cast<std::size_t>(i)].stress.undefined[static_cast<std::size_t>(k)];
        return out;
      })
      .def_property_readonly("converged", [](const GridInversionRun& r) { return r.run.result.status.converged; })
      .def_property_readonly("bootstrapped", [](const GridInversionRun& r) { return r.run.spread.has_value(); })
      .def_property_readonly("failed", [](const GridInversionRun& r) -> py::object {
        // failed is None when no bootstrap ran, and otherwise the spread's count of failed
        // resamples.
        if (!r.run.spread) return py::none();
        return py::int_(r.run.spread->failed);
      })
      .def_property_readonly("kept", [](const GridInversionRun& r) -> py::object {
        // One kept count per node of the spread.
        if (!r.run.spread) return py::none();
        std::vector<std::uint64_t> kept;
        for (const stress::GridSpread& s : r.run.spread->nodes) kept.push_back(s.kept);
        return py::array_t<std::uint64_t>(static_cast<py::ssize_t>(kept.size()), kept.data());
      })
      .def_property_readonly("phi_lo", [](const GridInversionRun& r) { return perSpread(r, &stress::GridSpread::phiLow); })
      .def_property_readonly("phi_hi", [](const GridInversionRun& r) { return perSpread(r, &stress::GridSpread::phiHigh); })
      .def_property_readonly("shmax_lo", [](const GridInversionRun& r) { return perSpread(r, &stress::GridSpread::shmaxLow); })
      .def_property_readonly("shmax_hi", [](const GridInversionRun& r) { return perSpread(r, &stress::GridSpread::shmaxHigh); })
      .def_property_readonly("left_out", [](const GridInversionRun& r) {
        // The array has one row per node left out. With none left out, its shape is (0,
        // dimensions).
        py::array_t<double> out({static_cast<py::ssize_t>(r.leftOut.size()), static_cast<py::ssize_t>(r.run.dimensions)});
        for (std::size_t i = 0; i < r.leftOut.size(); ++i)
          for (int k = 0; k < r.run.dimensions; ++k)
            out.mutable_at(static_cast<py::ssize_t>(i), k) = r.leftOut[i][static_cast<std::size_t>(k)];
        return out;
      })
      .def_property_readonly("warnings", [](const GridInversionRun& r) { return r.run.warnings; });
  // Adds three properties per axis: s1_trend, s1_plunge and s1_cone through s3_trend, s3_plunge
  // and s3_cone. Each lambda captures its own axis.
  for (int axis = 0; axis < 3; ++axis) {
    const std::string prefix = "s" + std::to_string(axis + 1);
    grid.def_property_readonly((prefix + "_trend").c_str(),
                               [axis](const GridInversionRun& r) { return axisColumn(r, axis, false); });
    grid.def_property_readonly((prefix + "_plunge").c_str(),
                               [axis](const GridInversionRun& r) { return axisColumn(r, axis, true); });
    // The cone column needs a bootstrap; without one it is None.
    grid.def_property_readonly((prefix + "_cone").c_str(), [axis](const GridInversionRun& r) -> py::object {
      if (!r.run.spread) return py::none();
      return perNode(r, [&](std::size_t i) { return r.run.spread->nodes[i].cone95[static_cast<std::size_t>(axis)]; });
    });
  }
  // The keyword names follow the Python API, so bootstrap here is the `resamples` count in
  // invertGrid.
  module.def("invert_grid", &invertGrid, py::arg("table"), py::arg("damping") = 1.0, py::arg("method") = "refined",
             py::arg("min_events") = 0, py::arg("planes") = "first", py::arg("fraction_valid") = py::none(),
             py::arg("bootstrap") = 0, py::arg("seed") = py::none(), py::arg("time_space_ratio") = 1.0,
             py::arg("progress") = py::none());
}

}  // namespace orvanta::python
