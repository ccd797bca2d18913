#include "suitefiles/SuiteFiles.h"

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <utility>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::suitefiles {
namespace {

using textrec::Value;

constexpr int kSlot = 1;

struct KindRow {
  FileKind kind;
  std::string_view name;
  std::string_view title;
};
constexpr std::array<KindRow, 4> kKinds = {{
    {FileKind::Usgs, "usgs", "USGS focal solutions"},
    {FileKind::FaultSlip, "slip", "fault-slip records"},
    {FileKind::PseudoFocal, "focal", "pseudo focal solutions"},
    {FileKind::DirectLog, "direct", "lines of DIRECT.OUT"},
}};

// The header line of "DIRECT.OUT" as the input statement splits it.
constexpr std::array<std::string_view, 9> kDirectHeader = {
    "line", "data:", "angles", "with", "vertical-down", "horizontal-north", "horizontal-east", "plunge", "trend"};

// One field with where it stood.
struct Field {
  Value value;
  std::uint64_t line = 0;
  bool endsLine = false;  // the field was the last of its line
};

// The difference of two azimuths, folded into 0..180.
double azimuthDifference(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

bool isAuxiliaryOf(const convert::FaultSlip& second, const convert::FaultSlip& first) {
  const convert::FaultSlip aux = convert::auxiliaryPlane(first);
  return std::fabs(aux.dip - second.dip) <= kPairTolerance &&
         azimuthDifference(aux.dipDirection, second.dipDirection) <= kPairTolerance &&
         std::fabs(aux.plunge - second.plunge) <= kPairTolerance &&
         azimuthDifference(aux.trend, second.trend) <= kPairTolerance;
}

// What a table whose first line holds so many fields most likely is.
struct TableGuess {
  std::size_t fields;
  std::string_view likely;
  std::string_view how;
};
constexpr std::array<TableGuess, 5> kTableGuesses = {{
    {3, "a table of strike, dip and rake", "orvanta-cli import-focal --format sdr"},
    {5, "a SATSI table (x y dip-direction dip rake)", "orvanta-cli import-focal --format satsi"},
    {7, "a SATSI table (x y z t dip-direction dip rake) or a psmeca table",
     "orvanta-cli import-focal --format satsi (or psmeca-a)"},
    {9, "a psmeca table (Aki and Richards convention)", "orvanta-cli import-focal --format psmeca-a"},
    {11, "a psmeca table (two nodal planes)", "orvanta-cli import-focal --format psmeca-c"},
}};

std::string fieldCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

}  // namespace

std::string_view kindName(FileKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row.name;
  return {};
}

std::string_view kindTitle(FileKind kind) {
  for (const KindRow& row : kKinds)
    if (row.kind == kind) return row.title;
  return {};
}

std::optional<FileKind> kindFromName(std::string_view name) {
  for (const KindRow& row : kKinds)
    if (row.name == name) return row.kind;
  return std::nullopt;
}

struct SuiteFileReader::State {
  textrec::SlotTable slots;
  std::string name;
  Warnings warnings;
  FileKind kind = FileKind::FaultSlip;
  std::deque<Field> ahead;  // fields detection read, not yet taken
  double count = 0;         // the count as read (not for direct files)
  double recordsRead = 0;   // records taken so far, compared with the count
  std::uint64_t eventsRead = 0;
  std::uint64_t lastLine = 1;  // of the last field a record took
  std::array<Field, 4> fields;  // of the record in hand, kept for the next
  // What takeRecord reads from the file at once.
  std::array<Value, 4> values;
  std::array<textrec::SlotTable::FieldPlace, 4> places;

  std::string where(std::uint64_t line) const { return quotedText(name) + ", line " + std::to_string(line); }

  [[noreturn]] void failKind(std::uint64_t line, const std::string& what) const {
    throw RuntimeError(ErrorKind::TypeMismatch,
                       where(line) + ": " + what + "; this is no file of the suite (" + std::string(kKindNames) +
                           "), or name its kind");
  }

  bool atEnd() { return ahead.empty() && slots.atEndOfInput(kSlot); }

  // The next field, from those detection kept or from the file; false at
  // the end of the file.
  bool next(Field& field) {
    if (!ahead.empty()) {
      field = std::move(ahead.front());
      ahead.pop_front();
      return true;
    }
    textrec::SlotTable::FieldPlace place;
    if (!slots.readFieldIfAny(kSlot, field.value, place)) return false;
    field.line = place.line;
    field.endsLine = place.endedLine;
    return true;
  }
  // The next field; the caller knows there is one.
  Field take() {
    Field field;
    next(field);
    return field;
  }
  // The next field of the file itself, past those kept; the caller knows
  // there is one.
  Field read() {
    Field field;
    textrec::SlotTable::FieldPlace place;
    slots.readFieldIfAny(kSlot, field.value, place);
    field.line = place.line;
    field.endsLine = place.endedLine;
    return field;
  }

  // A field of a record: the end of the file here names the record.
  void takeOf(Field& field, double record, const char* what) {
    if (!next(field)) endsBefore(record, what);
    lastLine = field.line;
  }

  [[noreturn]] void endsBefore(double record, const char* what) const {
    throw RuntimeError(ErrorKind::InputPastEndOfFile,
                       where(lastLine) + ": the file ends here, before the " + what + " of record " +
                           std::to_string(static_cast<std::uint64_t>(record)));
  }

  // The fields of a record into fields[0..], in order, as takeOf takes
  // them one by one; past those detection kept, the file's in one call.
  void takeRecord(std::size_t count, double record, const std::array<const char*, 4>& what) {
    std::size_t taken = 0;
    for (; taken < count && !ahead.empty(); ++taken) takeOf(fields[taken], record, what[taken]);
    if (taken == count) return;
    const std::size_t wanted = count - taken;
    const std::size_t read = slots.readFieldsIfAny(kSlot, std::span(values.data(), wanted),
                                                   std::span(places.data(), wanted));
    for (std::size_t i = 0; i < read; ++i) {
      Field& field = fields[taken + i];
      field.value = std::move(values[i]);
      field.line = places[i].line;
      field.endsLine = places[i].endedLine;
      lastLine = field.line;
    }
    if (read < wanted) endsBefore(record, what[taken + read]);
  }

  double numberOf(const Field& field, std::uint64_t record, const char* what) const {
    if (!field.value.isText()) return field.value.toNumber();
    std::string at = where(field.line) + ", ";
    at += record == 0 ? std::string("the count") : "record " + std::to_string(record) + ", the " + what;
    throw RuntimeError(ErrorKind::TypeMismatch, at + ": " + quotedText(field.value.text()) + " is not a number");
  }

  // ---- The start of the file -------------------------------------------------

  void start(std::optional<FileKind> given) {
    // A file of blanks, or of a byte-order mark alone, holds no field.
    Field first;
    if (!next(first)) failKind(1, "the file is empty");
    if (given == FileKind::DirectLog) {
      ahead.push_front(std::move(first));
      requireDirectHeader();
      kind = FileKind::DirectLog;
      return;
    }
    if (!given && first.value.isText() && first.value.text() == kDirectHeader[0]) {
      ahead.push_front(std::move(first));
      requireDirectHeader();
      kind = FileKind::DirectLog;
      return;
    }
    if (!given && first.value.isText())
      failKind(first.line, quotedText(first.value.text()) + " is neither a count of records nor the header of DIRECT.OUT");
    count = numberOf(first, 0, "");
    if (count < 1 && !atEnd()) refuseTable(first);
    kind = given ? *given : detect(first);
    if (kind == FileKind::PseudoFocal && std::fmod(std::floor(count), 2) != 0)
      throw RuntimeError(ErrorKind::TypeMismatch,
                         where(first.line) + ": the count " + textrec::plainForm(count) +
                             " is odd; a pseudo focal file holds its records in pairs");
  }

  // A count below 1 with more after it: no file of the suite, most likely
  // a catalogue's table whose first column (a longitude, a grid index)
  // happens to be 0. Said with the format its first line looks like and
  // the subcommand that brings it in.
  [[noreturn]] void refuseTable(const Field& countField) {
    // Blank lines read as empty fields: a file of nothing else is empty.
    if (countField.value.isEmpty()) {
      bool blank = true;
      while (blank && !slots.atEndOfInput(kSlot)) blank = read().value.isEmpty();
      if (blank) failKind(1, "the file is empty");
    }
    // The fields of the count's line, or of the next when the count stands
    // alone on its line.
    std::size_t fields = 1;
    std::uint64_t line = countField.line;
    for (bool ended = countField.endsLine; !ended && !slots.atEndOfInput(kSlot); ++fields) ended = read().endsLine;
    if (fields == 1 && !slots.atEndOfInput(kSlot)) {
      fields = 0;
      for (bool ended = false; !ended && !slots.atEndOfInput(kSlot); ++fields) {
        const Field field = read();
        line = field.line;
        ended = field.endsLine;
      }
    }
    std::string_view likely = "a catalogue or a table of another program";
    std::string_view how = "orvanta-cli import-focal --format FORMAT (see its --help)";
    for (const TableGuess& guess : kTableGuesses) {
      if (guess.fields != fields) continue;
      likely = guess.likely;
      how = guess.how;
    }
    throw RuntimeError(ErrorKind::TypeMismatch,
                       where(countField.line) + ": the count of records is " + textrec::compactForm(count) +
                           ", yet the file goes on (its line " + std::to_string(line) + " holds " +
                           fieldCount(fields) + "): this looks like " + std::string(likely) +
                           ", not a file of the suite; bring it in with " + std::string(how));
  }

  // The first line must be the header of "DIRECT.OUT", word for word.
  void requireDirectHeader() {
    std::size_t words = 0;
    bool matches = true;
    while (!atEnd()) {
      const Field field = take();
      matches = matches && words < kDirectHeader.size() && field.value.isText() &&
                field.value.text() == kDirectHeader[words];
      ++words;
      if (field.endsLine) break;
    }
    if (!matches || words != kDirectHeader.size()) failKind(1, "this is not the header of DIRECT.OUT");
  }

  // The kind of a file whose count has been read: from the fields of the
  // line its first record starts on, then from its first pair.
  FileKind detect(const Field& countField) {
    if (count < 1) return FileKind::FaultSlip;
    // The first record starts after the count, on the count's line when
    // more follows there.
    std::size_t fields = 0;
    std::uint64_t line = countField.endsLine ? countField.line + 1 : countField.line;
    while (!slots.atEndOfInput(kSlot)) {
      Field field = read();
      line = field.line;
      const bool ends = field.endsLine;
      ahead.push_back(std::move(field));
      ++fields;
      if (ends) break;
    }
    if (fields == 0)
      throw RuntimeError(ErrorKind::InputPastEndOfFile, where(line) + ": the file ends after its count");
    if (fields == 3) return FileKind::Usgs;
    if (fields != 4)
      failKind(line, "its first record holds " + fieldCount(fields) +
                         "; a USGS focal solution has 3 on a line, a fault-slip record 4");
    return looksLikePairs() ? FileKind::PseudoFocal : FileKind::FaultSlip;
  }

  // True when the file holds an even number of records, at least two, and
  // its second record is the auxiliary plane of its first. Reads the
  // second record into the fields kept.
  bool looksLikePairs() {
    const double records = std::floor(count);
    if (records < 2 || std::fmod(records, 2) != 0) return false;
    while (ahead.size() < 8) {
      if (slots.atEndOfInput(kSlot)) return false;
      ahead.push_back(read());
    }
    std::array<double, 8> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (ahead[i].value.isText()) return false;
      values[i] = ahead[i].value.toNumber();
    }
    const convert::FaultSlip first{values[0], values[1], values[2], values[3]};
    const convert::FaultSlip second{values[4], values[5], values[6], values[7]};
    return isAuxiliaryOf(second, first);
  }

  // ---- Records ---------------------------------------------------------------

  bool moreRecords() const {
    // The converter's loops: USGS while fewer than N have been read, the
    // others for i from 1 to N.
    return kind == FileKind::Usgs ? recordsRead < count : recordsRead + 1 <= count;
  }

  std::optional<FaultRecord> fault() {
    if (kind == FileKind::DirectLog)
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         quotedText(name) + " holds lines of DIRECT.OUT, not fault-slip records");
    if (!moreRecords()) return std::nullopt;
    const double number = recordsRead + 1;
    const auto n = static_cast<std::uint64_t>(number);
    FaultRecord record;
    record.number = n;
    if (kind == FileKind::Usgs) {
      takeRecord(3, number, {"dip direction", "dip", "rake"});
      const Field& dd = fields[0];
      const Field& d = fields[1];
      const Field& r = fields[2];
      record.line = dd.line;
      convert::FocalSolution focal;
      focal.dipDirection = numberOf(dd, n, "dip direction");
      focal.dip = numberOf(d, n, "dip");
      focal.rake = numberOf(r, n, "rake");
      record.focal = focal;
      record.fault = convert::faultSlipFromFocal(focal);
    } else {
      takeRecord(4, number, {"dip", "dip direction", "plunge", "trend"});
      const Field& d = fields[0];
      const Field& dd = fields[1];
      const Field& p = fields[2];
      const Field& t = fields[3];
      record.line = d.line;
      record.fault.dip = numberOf(d, n, "dip");
      record.fault.dipDirection = numberOf(dd, n, "dip direction");
      record.fault.plunge = numberOf(p, n, "plunge");
      record.fault.trend = numberOf(t, n, "trend");
    }
    recordsRead = number;
    return record;
  }

  std::optional<FocalEvent> event() {
    std::optional<FaultRecord> first = fault();
    if (!first) return std::nullopt;
    FocalEvent ev;
    ev.number = ++eventsRead;
    ev.first = std::move(*first);
    if (kind == FileKind::PseudoFocal) {
      // The count is even, so the pair's second record is counted too.
      ev.second = *fault();
    } else {
      ev.second.number = ev.first.number;
      ev.second.line = ev.first.line;
      ev.second.fault = convert::auxiliaryPlane(ev.first.fault);
    }
    return ev;
  }

  std::optional<LineRecord> lineRecord() {
    if (kind != FileKind::DirectLog)
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         quotedText(name) + " holds " + std::string(kindTitle(kind)) + ", not lines of DIRECT.OUT");
    std::array<Value, 5> fields;
    while (!atEnd()) {
      std::size_t n = 0;
      std::uint64_t line = 0;
      while (!atEnd()) {
        Field field = take();
        line = field.line;
        if (n < fields.size()) fields[n] = std::move(field.value);
        ++n;
        if (field.endsLine) break;
      }
      const bool numbers = n == fields.size() && fields[3].isNumber() && fields[4].isNumber();
      if (numbers) return LineRecord{line - 1, line, fields[3].number(), fields[4].number()};
      if (warnings)
        warnings(where(line) + ": passed over, " +
                 (n == fields.size() ? std::string("its plunge and trend are not numbers")
                                     : "it holds " + fieldCount(n) + ", not the five of a case"));
    }
    return std::nullopt;
  }
};

SuiteFileReader::SuiteFileReader(const std::string& path, std::optional<FileKind> kind, Warnings warnings)
    : state_(std::make_unique<State>()) {
  state_->name = path;
  state_->warnings = std::move(warnings);
  state_->slots.openInput(kSlot, path);
  state_->start(kind);
}

SuiteFileReader::SuiteFileReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

SuiteFileReader SuiteFileReader::fromDescriptor(const std::string& name, int fd, std::optional<FileKind> kind,
                                                Warnings warnings) {
  auto state = std::make_unique<State>();
  state->name = name;
  state->warnings = std::move(warnings);
  state->slots.openInputDescriptor(kSlot, name, fd);
  state->start(kind);
  return SuiteFileReader(std::move(state));
}

SuiteFileReader::~SuiteFileReader() = default;
SuiteFileReader::SuiteFileReader(SuiteFileReader&&) noexcept = default;
SuiteFileReader& SuiteFileReader::operator=(SuiteFileReader&&) noexcept = default;

FileKind SuiteFileReader::kind() const { return state_->kind; }
const std::string& SuiteFileReader::name() const { return state_->name; }
std::optional<FaultRecord> SuiteFileReader::nextFault() { return state_->fault(); }
std::optional<FocalEvent> SuiteFileReader::nextEvent() { return state_->event(); }
std::optional<LineRecord> SuiteFileReader::nextLine() { return state_->lineRecord(); }

}  // namespace orvanta::suitefiles
