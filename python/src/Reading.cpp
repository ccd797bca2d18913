// orvanta.read: a file of the suite through its one reader
// (suitefiles::SuiteFileReader), or a focal-mechanism catalogue through the
// import readers, into a FaultTable.
#include <sys/stat.h>

#include <fstream>
#include <limits>
#include <optional>

#include "Arrays.h"
#include "Module.h"
#include "Tables.h"
#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "convert/FaultSlip.h"
#include "suitefiles/ImportFocal.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {
namespace {

using suitefiles::FileKind;

// With `direct` false, DIRECT.OUT is refused and the message lists only the kinds that remain. No
// name at all returns nullopt, which lets the reader choose the kind.
std::optional<FileKind> kindOf(const std::optional<std::string>& name, bool direct) {
  if (!name) return std::nullopt;
  const std::optional<FileKind> kind = suitefiles::kindFromName(*name);
  if (!kind || (!direct && *kind == FileKind::DirectLog)) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "kind " + quotedText(*name) + " is none of " +
                           (direct ? std::string(suitefiles::kKindNames) : std::string("usgs|slip|focal")));
  }
  return kind;
}

// Each record adds one value to each of these six columns, keeping them the same length. size()
// counts `record`, so every reading path must go through here or push `record` itself.
void addFault(FaultTable& table, std::uint64_t record, std::uint64_t line, const convert::FaultSlip& fault) {
  table.record.push_back(record);
  table.line.push_back(line);
  table.dip.push_back(fault.dip);
  table.dipDirection.push_back(fault.dipDirection);
  table.plunge.push_back(fault.plunge);
  table.trend.push_back(fault.trend);
}

// The kind the reader settles on replaces the table's default FaultSlip. A given kind is passed to
// the reader rather than checked here.
void readSuiteFile(FaultTable& table, std::optional<FileKind> kind) {
  const analysis::InputFile input(table.path);
  suitefiles::SuiteFileReader reader = analysis::openReader(
      input, kind, [&table](const std::string& warning) { table.warnings.push_back(warning); });
  table.name = reader.name();
  table.kind = reader.kind();
  // DIRECT.OUT rows fill only record, line, plunge and trend, so dip and dipDirection stay empty
  // and the arrays have different lengths.
  if (table.kind == FileKind::DirectLog) {
    while (const std::optional<suitefiles::LineRecord> line = reader.nextLine()) {
      table.record.push_back(line->number);
      table.line.push_back(line->line);
      table.plunge.push_back(line->plunge);
      table.trend.push_back(line->trend);
    }
    return;
  }
  while (const std::optional<suitefiles::FaultRecord> record = reader.nextFault()) {
    addFault(table, record->number, record->line, record->fault);
    // The focal columns grow only for records that carry a focal solution. For a fault-slip file
    // they stay empty, so their length can differ from size().
    if (record->focal) {
      table.focalDipDirection.push_back(record->focal->dipDirection);
      table.focalDip.push_back(record->focal->dip);
      table.focalRake.push_back(record->focal->rake);
    }
  }
}

// plane 0 is passed through as "not chosen"; only 1 and 2 are otherwise accepted. An unknown
// format's message lists every known format name, each after a space.
suitefiles::FocalOptions focalOptions(const std::string& format, int plane, bool skipBad) {
  const suitefiles::FocalFormatRow* row = suitefiles::findFocalFormat(format);
  if (row == nullptr) {
    std::string names;
    for (const suitefiles::FocalFormatRow& r : suitefiles::focalFormats()) names += ' ' + std::string(r.name);
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "no format " + quotedText(format) + "; the formats are" + names);
  }
  if (plane != 0 && plane != 1 && plane != 2)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "plane is 1 or 2, not " + std::to_string(plane));
  // Plane 2 exists only for formats whose rows give two nodal planes.
  if (!row->twoPlanes && plane == 2)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "the format " + std::string(row->name) + " has one plane");
  return {row->format, plane, skipBad};
}

// A catalogue: each focal solution as read, and the fault-slip record the
// converter writes for it, as import-focal followed by usgs-to-slip gives.
void readCatalogue(FaultTable& table, const suitefiles::FocalOptions& options) {
  const std::string& path = table.path;
  // stat comes before the open so that a missing path gives FileNotFound (FileNotFoundError in
  // Python) and a folder gives PathFileAccessError.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) throw RuntimeError(ErrorKind::FileNotFound, "no input file " + quotedText(path));
  if (S_ISDIR(info.st_mode))
    throw RuntimeError(ErrorKind::PathFileAccessError, "the input " + quotedText(path) + " is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RuntimeError(ErrorKind::PathFileAccessError, "the input file " + quotedText(path) + " cannot be read");
  // A catalogue has no name of its own, so the path is used in messages and captions.
  table.name = path;
  table.kind = FileKind::Usgs;
  std::uint64_t number = 0;
  const suitefiles::ImportTally tally = suitefiles::readFocalSolutions(
      in, path, options,
      [&](const suitefiles::FocalRecord& focal) {
        addFault(table, ++number, 0, convert::faultSlipFromFocal({focal.dipDirection, focal.dip, focal.rake}));
        table.focalDipDirection.push_back(focal.dipDirection);
        table.focalDip.push_back(focal.dip);
        table.focalRake.push_back(focal.rake);
        table.longitude.push_back(focal.place.longitude);
        table.latitude.push_back(focal.place.latitude);
        table.depth.push_back(focal.place.depth);
        table.magnitude.push_back(focal.place.magnitude);
        // Six values are always pushed, NaN when the event has no tensor. This keeps tensor.size()
        // at 6 × size(), which the tensor property's reshape needs.
        for (std::size_t k = 0; k < 6; ++k)
          table.tensor.push_back(focal.tensor ? (*focal.tensor)[k] : std::numeric_limits<double>::quiet_NaN());
      },
      [&](const RuntimeError& warning) { table.warnings.push_back(warning.detail()); });
  // Pluralizes a count: 1 gives "1 bad record" and 3 gives "3 bad records".
  const auto counted = [](std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
  };
  if (tally.skippedBad > 0) table.warnings.push_back(counted(tally.skippedBad, "bad record", "bad records") + " skipped");
  if (tally.withoutMechanism > 0)
    table.warnings.push_back(counted(tally.withoutMechanism, "event", "events") + " without a focal mechanism skipped");
}

FaultTable read(const std::string& path, const std::optional<std::string>& kind,
                const std::optional<std::string>& format, int plane, bool skipBad) {
  FaultTable table;
  table.path = path;
  // A catalogue and a suite file take separate options: kind= only for suite files, and plane= and
  // skip_bad= only for catalogues. Mixing them is refused before anything is read.
  if (format) {
    if (kind) throw py::value_error("a catalogue read with format= is read as focal solutions: give no kind");
    table.format = format;
    const suitefiles::FocalOptions options = focalOptions(*format, plane, skipBad);
    py::gil_scoped_release release;
    readCatalogue(table, options);
  } else {
    if (plane != 0 || skipBad) throw py::value_error("plane= and skip_bad= are for catalogues read with format=");
    // Called with true, so a DIRECT.OUT kind is accepted here.
    const std::optional<FileKind> given = kindOf(kind, true);
    py::gil_scoped_release release;
    readSuiteFile(table, given);
  }
  // The warnings stay in table.warnings for the property. They are also issued as UserWarnings
  // once the lock is held again, and a filter set to "error" raises here instead of returning the
  // table.
  Warnings warnings;
  for (const std::string& warning : table.warnings) warnings.add(warning);
  warnings.issue();
  return table;
}

// A table of fault-slip records made from arrays (kind slip, or focal for
// records in pairs).
FaultTable fromArrays(py::handle dip, py::handle dipDirection, py::handle plunge, py::handle trend,
                      const std::string& kind, const std::string& name) {
  // Each Column pairs an array with the argument's name for the messages requireOneLength raises.
  const Column columns[] = {{dip, "dip"}, {dipDirection, "dip_direction"}, {plunge, "plunge"}, {trend, "trend"}};
  requireOneLength({&columns[0], &columns[1], &columns[2], &columns[3]});
  FaultTable table;
  table.name = name;
  if (kind == "focal") {
    table.kind = FileKind::PseudoFocal;
    // A focal table's rows are read as consecutive pairs by faultSetOf, which advances two rows at
    // a time. An odd count is therefore refused here; for example, 5 rows fail.
    if (columns[0].size() % 2 != 0)
      throw py::value_error("a table of kind focal holds its records in pairs, not " +
                            std::to_string(columns[0].size()));
  } else if (kind != "slip") {
    throw py::value_error("kind " + quotedText(kind) + " is none of slip|focal for a table made of arrays");
  }
  for (std::size_t i = 0; i < columns[0].size(); ++i)
    addFault(table, i + 1, 0, {columns[0][i], columns[1][i], columns[2][i], columns[3][i]});
  return table;
}

// A column of the table as an array that looks into it (no copy) and keeps
// the table alive.
template <typename T>
py::array view(py::object self, std::vector<T> FaultTable::*member) {
  // The vector is reached through the Python object, so `self` can be passed as the array's base.
  // The base keeps the table alive for as long as the array exists.
  std::vector<T>& values = self.cast<FaultTable&>().*member;
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data(), self);
}

}  // namespace

stress::FaultSet faultSetOf(const FaultTable& table, bool pairAlways, std::vector<std::uint64_t>& records) {
  if (table.kind == FileKind::DirectLog)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, quotedText(table.name) + " holds lines of DIRECT.OUT, not faults");
  stress::FaultSet set;
  const auto add = [&](std::size_t i, const convert::FaultSlip& f) {
    const std::string where = quotedText(table.name) + ", record " + std::to_string(table.record[i]) +
                              (table.line[i] != 0 ? " (line " + std::to_string(table.line[i]) + ")" : "");
    set.faults.push_back(
        analysis::inDomainWords([&] { return stress::faultFromRecord(f.dip, f.dipDirection, f.plunge, f.trend, where); }));
    // Each fault added pushes its record number, so an auxiliary plane shares its record's number
    // and `records` stays the same length as set.faults.
    records.push_back(table.record[i]);
  };
  const auto fault = [&](std::size_t i) {
    return convert::FaultSlip{table.dip[i], table.dipDirection[i], table.plunge[i], table.trend[i]};
  };
  // Only a fault-slip table can be unpaired, and only when pairAlways is false. USGS and pseudo
  // focal tables are always read as pairs.
  set.paired = pairAlways || table.kind != FileKind::FaultSlip;
  for (std::size_t i = 0; i < table.size(); ++i) {
    add(i, fault(i));
    if (!set.paired) continue;
    if (table.kind == FileKind::PseudoFocal) {
      // The second row of a pseudo focal pair is taken in the same pass, so the loop advances two
      // rows at a time. This relies on an even row count.
      ++i;
      add(i, fault(i));
    } else {
      // A USGS or paired fault-slip record is completed by the converter's auxiliary plane,
      // computed from the record itself.
      add(i, convert::auxiliaryPlane(fault(i)));
    }
  }
  return set;
}

void bindReading(py::module_& module) {
  py::class_<FaultTable>(module, "FaultTable")
      .def(py::init(&fromArrays), py::arg("dip"), py::arg("dip_direction"), py::arg("plunge"), py::arg("trend"),
           py::arg("kind") = "slip", py::arg("name") = "arrays")
      .def_property_readonly("name", [](const FaultTable& t) { return t.name; })
      .def_property_readonly("path", [](const FaultTable& t) { return t.path; })
      .def_property_readonly("kind", [](const FaultTable& t) { return std::string(suitefiles::kindName(t.kind)); })
      .def_property_readonly("format", [](const FaultTable& t) { return t.format; })
      .def_property_readonly("warnings", [](const FaultTable& t) { return t.warnings; })
      .def("__len__", &FaultTable::size)
      .def_property_readonly("record", [](py::object s) { return view(s, &FaultTable::record); })
      .def_property_readonly("line", [](py::object s) { return view(s, &FaultTable::line); })
      .def_property_readonly("dip", [](py::object s) { return view(s, &FaultTable::dip); })
      .def_property_readonly("dip_direction", [](py::object s) { return view(s, &FaultTable::dipDirection); })
      .def_property_readonly("plunge", [](py::object s) { return view(s, &FaultTable::plunge); })
      .def_property_readonly("trend", [](py::object s) { return view(s, &FaultTable::trend); })
      .def_property_readonly("focal_dip_direction",
                             [](py::object s) { return view(s, &FaultTable::focalDipDirection); })
      .def_property_readonly("focal_dip", [](py::object s) { return view(s, &FaultTable::focalDip); })
      .def_property_readonly("focal_rake", [](py::object s) { return view(s, &FaultTable::focalRake); })
      .def_property_readonly("longitude", [](py::object s) { return view(s, &FaultTable::longitude); })
      .def_property_readonly("latitude", [](py::object s) { return view(s, &FaultTable::latitude); })
      .def_property_readonly("depth", [](py::object s) { return view(s, &FaultTable::depth); })
      .def_property_readonly("magnitude", [](py::object s) { return view(s, &FaultTable::magnitude); })
      .def_property_readonly("tensor", [](py::object s) {
        std::vector<double>& values = s.cast<FaultTable&>().tensor;
        // The flat tensor column is shown as one row of six per record, sharing the vector's
        // memory with the table as its base. A suite file's empty column gives a 0 × 6 array.
        return py::array_t<double>({static_cast<py::ssize_t>(values.size() / 6), py::ssize_t{6}}, values.data(), s);
      });
  module.def("read", &read, py::arg("path"), py::arg("kind") = py::none(), py::arg("format") = py::none(),
             py::arg("plane") = 0, py::arg("skip_bad") = false);
  // Lists the catalogue format names that read(format=...) accepts, in the order of
  // suitefiles::focalFormats().
  module.def("formats", [] {
    std::vector<std::string> names;
    for (const suitefiles::FocalFormatRow& row : suitefiles::focalFormats()) names.emplace_back(row.name);
    return names;
  });
}

}  // namespace orvanta::python
