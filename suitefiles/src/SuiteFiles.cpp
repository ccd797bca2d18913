/*
 * Opens a suite file by path or descriptor, settles its kind from the name given or by detection,
 * and passes each record call on to that kind's row. start takes the first field: it is either the
 * DIRECT.OUT header or the count, and the rows are then asked in kDetectionOrder. Detection and
 * refuseTable may read ahead. Fields pushed onto `ahead` are handed out again, in order, by next
 * and takeRecord before the slot is read further. The ReaderState helpers defined here build
 * records from those fields and word every failure with the file's name and a line number.
 */
#include "suitefiles/SuiteFiles.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "SuiteFileState.h"
#include "textrec/Number.h"

namespace orvanta::suitefiles {
namespace detail {
namespace {

// The rows in the order detection asks them: the header of DIRECT.OUT,
// pairs before single records, three fields before four.
const std::array<const KindRow*, 4> kDetectionOrder = {&kDirectRow, &kPseudoFocalRow, &kUsgsRow, &kSlipRow};

// A linear search of the four rows; nullptr for a kind that none of them carries.
const KindRow* rowOf(FileKind kind) {
  for (const KindRow* row : kDetectionOrder)
    if (row->kind == kind) return row;
  return nullptr;
}

// What a table whose first line holds so many fields most likely is.
struct TableGuess {
  std::size_t fields;
  std::string_view likely;
  std::string_view how;
};
// Matched on the exact field count that refuseTable finds; a count not listed keeps the generic
// wording. The counts differ, so at most one entry matches.
constexpr std::array<TableGuess, 5> kTableGuesses = {{
    {3, "a table of strike, dip and rake", "orvanta-cli import-focal --format sdr"},
    {5, "a SATSI table (x y dip-direction dip rake)", "orvanta-cli import-focal --format satsi"},
    {7, "a SATSI table (x y z t dip-direction dip rake) or a psmeca table",
     "orvanta-cli import-focal --format satsi (or psmeca-a)"},
    {9, "a psmeca table (Aki and Richards convention)", "orvanta-cli import-focal --format psmeca-a"},
    {11, "a psmeca table (two nodal planes)", "orvanta-cli import-focal --format psmeca-c"},
}};

// A count below 1 with more after it: no file of the suite, most likely a
// catalogue's table whose first column (a longitude, a grid index) happens
// to be 0. Said with the format its first line looks like and the
// subcommand that brings it in.
[[noreturn]] void refuseTable(ReaderState& state) {
  const Field& countField = state.countField;
  // Blank lines read as empty fields: a file of nothing else is empty.
  if (countField.value.isEmpty()) {
    // Reads on until a field is not empty; only a file whose fields are all empty fails as empty
    // here.
    bool blank = true;
    while (blank && !state.slots.atEndOfInput(kSlot)) blank = state.read().value.isEmpty();
    if (blank) state.failKind(1, "the file is empty");
  }
  // The fields of the count's line, or of the next when the count stands
  // alone on its line.
  std::size_t fields = 1;
  std::uint64_t line = countField.line;
  // `fields` starts at 1 for the count itself. Example: "0 12.5 30" reads 12.5 (2) and 30, which
  // ends the line (3), so it is taken for strike, dip and rake.
  for (bool ended = countField.endsLine; !ended && !state.slots.atEndOfInput(kSlot); ++fields)
    ended = state.read().endsLine;
  // When the count stood alone on its line, the next line is counted instead, from 0, and `line`
  // follows it. Example: "0" then "1 2 3 4 5" gives 5 fields, so the SATSI guess.
  if (fields == 1 && !state.slots.atEndOfInput(kSlot)) {
    fields = 0;
    for (bool ended = false; !ended && !state.slots.atEndOfInput(kSlot); ++fields) {
      const Field field = state.read();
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
                     state.where(countField.line) + ": the count of records is " + textrec::compactForm(state.count) +
                         ", yet the file goes on (its line " + std::to_string(line) + " holds " + fieldCount(fields) +
                         "): this looks like " + std::string(likely) + ", not a file of the suite; bring it in with " +
                         std::string(how));
}

// The start of the file: the kind given or detected, its row's checks.
void start(ReaderState& state, std::optional<FileKind> given) {
  // A file of blanks, or of a byte-order mark alone, holds no field.
  Field first;
  // The first field goes back onto `ahead` so that DIRECT's detect, which looks at ahead.front(),
  // and a given direct kind's begin both see it.
  if (!state.next(first)) state.failKind(1, "the file is empty");
  state.ahead.push_front(first);
  // A given kind skips detection, but any kind other than direct still reads and checks the count
  // below.
  if (given) {
    state.row = rowOf(*given);
  } else if (kDirectRow.detect(state)) {
    state.row = &kDirectRow;
  } else if (first.value.isText()) {
    state.failKind(first.line,
                   quotedText(first.value.text()) + " is neither a count of records nor the header of DIRECT.OUT");
  }
  if (state.row != &kDirectRow) {
    // For count-led kinds the first field leaves `ahead` so that records start after it.
    state.ahead.pop_front();
    state.countField = first;
    // Record 0 makes numberOf's message name "the count".
    state.count = state.numberOf(first, 0, "");
    // A count below 1 with nothing after it is an empty fault-slip file, since slip's detect
    // accepts it. With more after it, refuseTable throws, even when the kind was given.
    if (state.count < 1 && !state.atEnd()) refuseTable(state);
    if (state.row == nullptr) {
      // Direct is left out because it was already asked. Pseudo focal comes before USGS and slip,
      // and the first row that answers true wins.
      for (const KindRow* row : kDetectionOrder) {
        if (row != &kDirectRow && row->detect(state)) {
          state.row = row;
          break;
        }
      }
    }
    if (state.row == nullptr) {
      // Only reached when the first record's line holds neither 3 nor 4 fields. That line's fields
      // are then the last ones on `ahead`, so back() names the line.
      const std::size_t fields = state.fieldsOfFirstRecordLine();
      state.failKind(state.ahead.back().line,
                     "its first record holds " + fieldCount(fields) +
                         "; a USGS focal solution has 3 on a line, a fault-slip record 4");
    }
  }
  // Runs for a given kind as well as a detected one, so a given kind still gets its row's checks
  // of the start.
  state.row->begin(state);
}

}  // namespace

std::string fieldCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " field" : " fields"); }

void ReaderState::failKind(std::uint64_t line, const std::string& what) const {
  throw RuntimeError(ErrorKind::TypeMismatch, where(line) + ": " + what + "; this is no file of the suite (" +
                                                  std::string(kKindNames) + "), or name its kind");
}

// lastLine is the line of the last field a record took, so the message points where the file
// stopped.
void ReaderState::endsBefore(double record, const char* what) const {
  throw RuntimeError(ErrorKind::InputPastEndOfFile,
                     where(lastLine) + ": the file ends here, before the " + what + " of record " +
                         std::to_string(static_cast<std::uint64_t>(record)));
}

// Fields kept by detection come first, in the order they were read; only after them is the slot
// read.
bool ReaderState::next(Field& field) {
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

// The result of readFieldIfAny is not checked; every caller tests atEndOfInput first.
Field ReaderState::read() {
  Field field;
  textrec::SlotTable::FieldPlace place;
  slots.readFieldIfAny(kSlot, field.value, place);
  field.line = place.line;
  field.endsLine = place.endedLine;
  return field;
}

// Drains `ahead` field by field, then reads the rest in one call through values and places.
// Example: a USGS record of 3 with 2 kept takes those 2, then reads 1. If the read comes up short,
// what[taken + got] names the first field that is missing.
void ReaderState::takeRecord(std::size_t count, double record, const std::array<const char*, 4>& what) {
  std::size_t taken = 0;
  for (; taken < count && !ahead.empty(); ++taken) {
    if (!next(fields[taken])) endsBefore(record, what[taken]);
    lastLine = fields[taken].line;
  }
  if (taken == count) return;
  const std::size_t wanted = count - taken;
  const std::size_t got =
      slots.readFieldsIfAny(kSlot, std::span(values.data(), wanted), std::span(places.data(), wanted));
  for (std::size_t i = 0; i < got; ++i) {
    Field& field = fields[taken + i];
    field.value = std::move(values[i]);
    field.line = places[i].line;
    field.endsLine = places[i].endedLine;
    lastLine = field.line;
  }
  if (got < wanted) endsBefore(record, what[taken + got]);
}

// Any value that is not text converts with toNumber; text fails, naming either the count (record
// 0) or the record and field.
double ReaderState::numberOf(const Field& field, std::uint64_t record, const char* what) const {
  if (!field.value.isText()) return field.value.toNumber();
  std::string at = where(field.line) + ", ";
  at += record == 0 ? std::string("the count") : "record " + std::to_string(record) + ", the " + what;
  throw RuntimeError(ErrorKind::TypeMismatch, at + ": " + quotedText(field.value.text()) + " is not a number");
}

std::size_t ReaderState::fieldsOfFirstRecordLine() {
  if (recordLineFields) return *recordLineFields;
  // The first record starts after the count, on the count's line when more
  // follows there.
  std::size_t n = 0;
  // The starting `line` is only reported when no field follows the count.
  std::uint64_t line = countField.endsLine ? countField.line + 1 : countField.line;
  while (!slots.atEndOfInput(kSlot)) {
    Field field = read();
    line = field.line;
    const bool ends = field.endsLine;
    // Every field counted stays on `ahead` for the first record, so counting costs no re-read.
    ahead.push_back(std::move(field));
    ++n;
    if (ends) break;
  }
  if (n == 0) throw RuntimeError(ErrorKind::InputPastEndOfFile, where(line) + ": the file ends after its count");
  recordLineFields = n;
  return n;
}

bool ReaderState::firstTwoRecordsArePairs() {
  const double records = std::floor(count);
  // A pair file needs an even whole count of at least 2; count 5.5 floors to 5, which is odd, so
  // it is not a pair file.
  if (records < 2 || std::fmod(records, 2) != 0) return false;
  // Pads `ahead` to eight fields, two records of four; a file that ends first is not taken for
  // pairs.
  while (ahead.size() < 8) {
    if (slots.atEndOfInput(kSlot)) return false;
    ahead.push_back(read());
  }
  std::array<double, 8> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (ahead[i].value.isText()) return false;
    v[i] = ahead[i].value.toNumber();
  }
  const convert::FaultSlip first{v[0], v[1], v[2], v[3]};
  const convert::FaultSlip second{v[4], v[5], v[6], v[7]};
  const convert::FaultSlip aux = convert::auxiliaryPlane(first);
  // Compares azimuths around the circle: 355 and 5 give fmod(350, 360) = 350, which folds to 10.
  const auto azimuthDifference = [](double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
  };
  return std::fabs(aux.dip - second.dip) <= kPairTolerance &&
         azimuthDifference(aux.dipDirection, second.dipDirection) <= kPairTolerance &&
         std::fabs(aux.plunge - second.plunge) <= kPairTolerance &&
         azimuthDifference(aux.trend, second.trend) <= kPairTolerance;
}

std::optional<FaultRecord> ReaderState::slipRecord() {
  // Count 2.5 yields records 1 and 2: 3 <= 2.5 fails. recordsRead moves only once all four fields
  // have parsed as numbers.
  if (!moreUpToCount()) return std::nullopt;
  const double number = recordsRead + 1;
  const auto n = static_cast<std::uint64_t>(number);
  takeRecord(4, number, {"dip", "dip direction", "plunge", "trend"});
  FaultRecord record;
  record.number = n;
  record.line = fields[0].line;
  record.fault.dip = numberOf(fields[0], n, "dip");
  record.fault.dipDirection = numberOf(fields[1], n, "dip direction");
  record.fault.plunge = numberOf(fields[2], n, "plunge");
  record.fault.trend = numberOf(fields[3], n, "trend");
  recordsRead = number;
  return record;
}

std::optional<FocalEvent> ReaderState::recordWithAuxiliary() {
  // Goes through the row's nextFault, so USGS and slip files share this. The second plane keeps
  // the first record's number and line.
  std::optional<FaultRecord> first = row->nextFault(*this);
  if (!first) return std::nullopt;
  FocalEvent event;
  event.number = ++eventsRead;
  event.first = std::move(*first);
  event.second.number = event.first.number;
  event.second.line = event.first.line;
  event.second.fault = convert::auxiliaryPlane(event.first.fault);
  return event;
}

void ReaderState::noLines() const {
  throw RuntimeError(ErrorKind::InvalidProcedureCall,
                     quotedText(name) + " holds " + std::string(row->title) + ", not lines of DIRECT.OUT");
}

}  // namespace detail

std::string_view kindName(FileKind kind) {
  const detail::KindRow* row = detail::rowOf(kind);
  // An empty view for a kind that has no row.
  return row != nullptr ? row->name : std::string_view();
}

std::string_view kindTitle(FileKind kind) {
  const detail::KindRow* row = detail::rowOf(kind);
  return row != nullptr ? row->title : std::string_view();
}

std::optional<FileKind> kindFromName(std::string_view name) {
  // An exact, case-sensitive match against the rows' user names.
  for (const detail::KindRow* row : detail::kDetectionOrder)
    if (row->name == name) return row->kind;
  return std::nullopt;
}

// The reader's private state is exactly ReaderState.
struct SuiteFileReader::State : detail::ReaderState {};

SuiteFileReader::SuiteFileReader(const std::string& path, std::optional<FileKind> kind, Warnings warnings)
    : state_(std::make_unique<State>()) {
  state_->name = path;
  state_->warnings = std::move(warnings);
  state_->slots.openInput(detail::kSlot, path);
  // start throws on a bad start, so a reader that gets constructed has its kind settled and its
  // row's begin checks run.
  detail::start(*state_, kind);
}

SuiteFileReader::SuiteFileReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

SuiteFileReader SuiteFileReader::fromDescriptor(const std::string& name, int fd, std::optional<FileKind> kind,
                                                Warnings warnings) {
  auto state = std::make_unique<State>();
  state->name = name;
  state->warnings = std::move(warnings);
  // Same path as the constructor, but the input comes from an open descriptor; the private
  // constructor then takes the state over.
  state->slots.openInputDescriptor(detail::kSlot, name, fd);
  detail::start(*state, kind);
  return SuiteFileReader(std::move(state));
}

SuiteFileReader::~SuiteFileReader() = default;
SuiteFileReader::SuiteFileReader(SuiteFileReader&&) noexcept = default;
SuiteFileReader& SuiteFileReader::operator=(SuiteFileReader&&) noexcept = default;

FileKind SuiteFileReader::kind() const { return state_->row->kind; }
const std::string& SuiteFileReader::name() const { return state_->name; }
// Each call is passed on through the row chosen at start; a kind that lacks a record sort throws
// from its row.
std::optional<FaultRecord> SuiteFileReader::nextFault() { return state_->row->nextFault(*state_); }
std::optional<FocalEvent> SuiteFileReader::nextEvent() { return state_->row->nextEvent(*state_); }
std::optional<LineRecord> SuiteFileReader::nextLine() { return state_->row->nextLine(*state_); }

}  // namespace orvanta::suitefiles
