// The suite's own files, one reader for every kind, record by record.
//
// Each kind is one row of a table (src/SuiteFileState.h: its names, how it
// is told from the start of a file, how its records are read), in a file of
// its own (src/SuiteFileUsgs.cpp, SuiteFileSlip.cpp,
// SuiteFilePseudoFocal.cpp, SuiteFileDirect.cpp); a new kind is one more
// row. The readers need no Qt (library suite_readers).
//
// Kinds (all text record files read through textrec's input statement, so
// fields are free-format: commas, blanks and line ends separate them):
// - usgs: USGS focal solutions, the converter's input. The count N, then
//   records of three fields: dip direction DD, dip D, rake R. Records are
//   read while fewer than N have been read (a count of 2.5 reads three), as
//   the converter does, and each is turned into the fault-slip record the
//   converter writes for it (convert::faultSlipFromFocal: special values
//   moved off, slip plunge and trend in whole degrees), so that whatever
//   draws or inverts these faults uses exactly the faults `convert` writes.
// - slip: fault-slip records, the converter's output and PELTAR's input.
//   The count N, then records of four fields: dip D, dip direction DD, slip
//   plunge P (positive downward: the hanging block moves down, a normal
//   fault; negative for a reverse fault), slip trend T. Records 1 to N are
//   read (a count of 2.5 reads two), as the fault-to-focal conversion does.
// - focal: pseudo focal-plane solutions, the fault-to-focal conversion's
//   output. A fault-slip file whose records come in pairs: a fault, then its
//   auxiliary plane (convert::auxiliaryPlane), the two nodal planes of one
//   event. The whole part of the count must be even.
// - direct: the calculator's case log "DIRECT.OUT": the header line
//   "line data: angles with vertical-down, horizontal-north,horizontal-east,plunge,trend",
//   then one line per saved case of five fields in print zones: the angles
//   with the vertical-down, horizontal-north and horizontal-east axes, the
//   plunge and the trend of the line. The cases run to the end of the
//   file; there is no count. The fields are texts as the user left them, so
//   a case line that does not hold five fields, or whose plunge or trend is
//   not a number (a case saved before it was converted: "Plunge",
//   "Trend"), is passed over with a warning naming its line.
//
// Values: an empty field counts as 0, as in the converter; a text where a
// number is needed is a RuntimeError (Type mismatch) naming the file, the
// line, the record and the field. A file that ends inside a record is
// "Input past end of file", naming the line and the record. Fields after
// the last counted record are not read, as the converter leaves them.
//
// Kind detection (FileKind not given), from the first lines:
// - a first line that is the header of "DIRECT.OUT": direct;
// - else the first field is the count, and the fields of the line the first
//   record starts on say the kind: 3 fields usgs, 4 fields slip;
// - a slip file with an even number of records (at least 2) whose second
//   record is the auxiliary plane of its first (within kPairTolerance
//   degrees in every value) is focal;
// - a count with no record after it (N below 1) is slip, with nothing to
//   read; a count below 1 with more after it (a catalogue's table whose
//   first column is 0) is refused, of any kind, with the format its first
//   line looks like and the import that brings it in;
// - a file that holds no field (empty, blanks, a byte-order mark alone)
//   fails with "the file is empty";
// - anything else fails with a RuntimeError (Type mismatch) that names the
//   file and the line, says what it holds, and asks for the kind.
// Detection reads nothing twice: the fields it looks at are kept and given
// to the records, so standard input works as well as a file.
//
// Streaming: one record is read, converted and handed out before the next
// is read; memory does not grow with the number of records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/FaultSlip.h"

namespace orvanta::suitefiles {

enum class FileKind { Usgs, FaultSlip, PseudoFocal, DirectLog };

// The kind's name as a user gives it: "usgs", "slip", "focal", "direct".
std::string_view kindName(FileKind kind);
// The kind of a name, or nothing for a name that is none of them.
std::optional<FileKind> kindFromName(std::string_view name);
// "usgs|slip|focal|direct", for help texts.
inline constexpr std::string_view kKindNames = "usgs|slip|focal|direct";
// A few words for a caption: "USGS focal solutions", "fault-slip records",
// "pseudo focal solutions", "lines of DIRECT.OUT".
std::string_view kindTitle(FileKind kind);

// How far, in degrees, the second record of a pair may lie from the
// auxiliary plane of the first for a file to be taken as pseudo focal.
inline constexpr double kPairTolerance = 0.5;

// One fault-slip record. From a slip or focal file as read; from a USGS
// file as the converter writes it, with the focal solution it came from.
struct FaultRecord {
  std::uint64_t number = 0;  // record number in the file, from 1
  std::uint64_t line = 0;    // line on which its first field stands
  convert::FaultSlip fault;
  std::optional<convert::FocalSolution> focal;  // USGS files only: as read
};

// One event: two nodal planes of a double couple, each with its slip, and
// the fault plane not told from the auxiliary one. From a focal file the
// two records of a pair as read; from a usgs or slip file one record and
// its auxiliary plane computed by convert::auxiliaryPlane (the auxiliary
// record then has the number and line of the record).
struct FocalEvent {
  std::uint64_t number = 0;  // event number in the file, from 1
  FaultRecord first;
  FaultRecord second;
};

// One case of "DIRECT.OUT": a line, as plunge (positive downward; a
// negative plunge points upward) and trend, in degrees.
struct LineRecord {
  std::uint64_t number = 0;  // case number, from 1
  std::uint64_t line = 0;    // line of the file
  double plunge = 0;
  double trend = 0;
};

// Receives each warning: one sentence naming the file and the line.
using Warnings = std::function<void(const std::string&)>;

// Reads one file of the suite, record by record. Failures are
// RuntimeErrors; the reader catches nothing. Not copyable; movable.
class SuiteFileReader {
 public:
  // Opens the file at `path` (a native path, used as given). Opening fails
  // as textrec's open for input does ("File not found", ...). The kind is
  // detected unless given; detection failures are thrown here.
  explicit SuiteFileReader(const std::string& path, std::optional<FileKind> kind = std::nullopt,
                           Warnings warnings = {});
  // Reads a descriptor the caller owns and keeps open, such as standard
  // input; `name` is how messages call it.
  static SuiteFileReader fromDescriptor(const std::string& name, int fd, std::optional<FileKind> kind = std::nullopt,
                                        Warnings warnings = {});
  ~SuiteFileReader();
  SuiteFileReader(SuiteFileReader&&) noexcept;
  SuiteFileReader& operator=(SuiteFileReader&&) noexcept;

  FileKind kind() const;
  const std::string& name() const;

  // The next fault-slip record of a usgs, slip or focal file (every record
  // of a focal file, the pairs in order), or nothing after the last.
  // For a direct file: RuntimeError (Invalid procedure call).
  std::optional<FaultRecord> nextFault();
  // The next event of a usgs, slip or focal file (see FocalEvent), or
  // nothing after the last. For a direct file: Invalid procedure call.
  std::optional<FocalEvent> nextEvent();
  // The next case of a direct file, or nothing after the last; for the
  // other kinds: Invalid procedure call. Case lines passed over are told to
  // the warnings.
  std::optional<LineRecord> nextLine();

 private:
  struct State;
  explicit SuiteFileReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace orvanta::suitefiles
