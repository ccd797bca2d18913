#include "convert/Conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "convert/FaultSlip.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

using textrec::PrintItem;
using textrec::Separator;
using textrec::Value;

// A record line: four items in print zones, the last ending the line.
constexpr std::array<Separator, 4> kRecordSeparators = {Separator::Zone, Separator::Zone, Separator::Zone,
                                                         Separator::LineEnd};
using RecordLine = std::array<PrintItem, 4>;
RecordLine recordLine() {
  RecordLine line;
  for (std::size_t i = 0; i < line.size(); ++i) line[i].separator = kRecordSeparators[i];
  return line;
}

// The USGS run's line of a fault-slip record.
RecordLine slipLine(const FaultSlip& slip) {
  RecordLine line = recordLine();
  line[0].value = slip.dip;
  line[1].value = slip.dipDirection;
  line[2].value = slip.plunge;
  line[3].value = slip.trend;
  return line;
}

// Where a field was read, for messages: the slot, the file, and the count
// or the record and the field's name.
std::string fieldPlace(const RunFiles& files, std::uint64_t record, const char* name) {
  std::string where = "slot #" + std::to_string(kInputSlot) + ", " + quotedText(files.input) + ", ";
  where += record == 0 ? std::string("the count") : "record " + std::to_string(record) + ", " + name;
  return where;
}

// A field taken as a number: an empty field counts as 0, a text fails and
// the message names the file, the record and the field.
double numberOf(const Value& field, const RunFiles& files, std::uint64_t record, const char* name) {
  if (!field.isText()) return field.toNumber();
  throw RuntimeError(ErrorKind::TypeMismatch,
                     fieldPlace(files, record, name) + ": " + quotedText(field.text()) + " is not a number");
}

// An angle that the slip-axis formulas turn into radians; one too large
// for that is an overflow named by its record and field.
void requireRadians(double degrees, const RunFiles& files, std::uint64_t record, const char* name) {
  if (turnsIntoRadians(degrees)) return;
  throw RuntimeError(ErrorKind::Overflow, fieldPlace(files, record, name) + ": " + textrec::compactForm(degrees) +
                                              " is too large an angle");
}

// A run reads slot #2 and writes slot #3, which the user opens by choosing
// the files; a slot that is not open is named as the user knows it.
void requireFile(const textrec::SlotTable& slots, int slot) {
  if (slots.isOpen(slot)) return;
  throw RuntimeError(ErrorKind::BadFileNameOrNumber,
                     slot == kInputSlot
                         ? "no input file is open (slot #2): choose the input file first"
                         : "no output file is open (slot #3): choose the output file first");
}

// Slot #2 itself as the source of a run's fields.
class SlotFields : public FieldSource {
 public:
  explicit SlotFields(textrec::SlotTable& slots) : slots_(slots) {}
  void input(int count, std::vector<Value>& values) override {
    requireFile(slots_, kInputSlot);
    slots_.input(kInputSlot, count, values);
  }

 private:
  textrec::SlotTable& slots_;
};

// The count of a run as its loop takes it; nothing for a text, on which
// the run fails.
std::optional<double> loopCount(const Value& count) {
  if (count.isText()) return std::nullopt;
  return count.toNumber();
}

}  // namespace

void usgsToFaultSlip(textrec::SlotTable& slots, textrec::WindowTarget& window, const RunFiles& files,
                     RunProgress& progress) {
  SlotFields input(slots);
  usgsToFaultSlipOf(input, slots, window, files, progress);
}

void faultSlipToPseudoFocal(textrec::SlotTable& slots, textrec::WindowTarget& window, const RunFiles& files,
                            RunProgress& progress) {
  SlotFields input(slots);
  faultSlipToPseudoFocalOf(input, slots, window, files, progress);
}

void ReadStatement::valuesInto(std::vector<Value>& fields) const {
  fields.clear();
  for (std::size_t i = 0; i < numbers; ++i) fields.emplace_back(number[i]);
  fields.insert(fields.end(), values.begin(), values.end());
}

void readInputOfRun(RunKind conversion, textrec::SlotTable& slots,
                    const std::function<bool(ReadStatement&)>& take) {
  requireFile(slots, kInputSlot);
  ReadStatement statement;
  // The statement's fields as SlotTable::input reads them: the numbers in
  // one pass while they come, the rest one by one.
  const auto read = [&](int count) {
    statement.count = count;
    statement.numbers = slots.inputNumbers(kInputSlot, std::span(statement.number).first(static_cast<std::size_t>(count)));
    if (statement.numbers < static_cast<std::size_t>(count)) {
      slots.input(kInputSlot, count - static_cast<int>(statement.numbers), statement.values);
    } else {
      statement.values.clear();
    }
  };
  read(1);
  const std::optional<double> count =
      statement.numbers == 1 ? std::optional(statement.number[0]) : loopCount(statement.values[0]);
  if (!take(statement) || !count) return;
  // The loops of the runs below, step for step.
  if (conversion == RunKind::UsgsToFaultSlip) {
    for (double k = 0; k < *count; k = k + 1) {
      read(3);
      if (!take(statement)) return;
    }
  } else {
    for (double i = 1; i <= *count; i = i + 1) {
      read(4);
      if (!take(statement)) return;
    }
  }
}

namespace {

// The record line of a slip, laid out from the numbers alone as the run's
// slipLine prints it; false where a value is not finite, which the run
// fails on instead.
bool appendSlipLine(const FaultSlip& slip, std::string& lines) {
  if (!std::isfinite(slip.dip) || !std::isfinite(slip.dipDirection) || !std::isfinite(slip.plunge) ||
      !std::isfinite(slip.trend)) {
    return false;
  }
  const std::array<double, 4> numbers = {slip.dip, slip.dipDirection, slip.plunge, slip.trend};
  char text[std::tuple_size_v<RecordLine> * textrec::kLongestRenderedItem];
  lines.append(text, textrec::renderNumbers(numbers, kRecordSeparators, text));
  return true;
}

}  // namespace

void appendUsgsLinesAhead(std::span<const FocalSolution> records, SlipAxisMemo& memo, std::string& lines,
                          std::span<std::size_t> ends) {
  // The records whose angles turn into radians; the run fails on the others.
  const auto renders = [](const FocalSolution& focal) {
    return turnsIntoRadians(focal.rake) && turnsIntoRadians(focal.dip);
  };
  const bool all = std::all_of(records.begin(), records.end(), renders);
  std::vector<FocalSolution> taken;
  if (!all) std::copy_if(records.begin(), records.end(), std::back_inserter(taken), renders);
  const std::span<const FocalSolution> computed = all ? records : std::span<const FocalSolution>(taken);
  std::vector<FaultSlip> slips(computed.size());
  faultSlipsFromFocals(computed, memo, slips);
  std::size_t slip = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (all || renders(records[i])) appendSlipLine(slips[slip++], lines);
    ends[i] = lines.size();
  }
}

namespace {

// How many more times the loop "for k < count, k + 1" runs from k, at
// most the largest count of records.
std::uint64_t recordsLeft(double count, double k) {
  const double left = std::ceil(count - k);
  constexpr double kMost = 1.8e19;  // below 2^64
  return !(left < kMost) ? static_cast<std::uint64_t>(kMost) : left < 1 ? 0 : static_cast<std::uint64_t>(left);
}

}  // namespace

void usgsToFaultSlipOf(FieldSource& input, textrec::SlotTable& slots, textrec::WindowTarget& window,
                       const RunFiles& files, RunProgress& progress) {
  progress = {};
  std::vector<Value> fields;
  fields.reserve(3);

  input.input(1, fields);
  requireFile(slots, kOutputSlot);
  const std::array<PrintItem, 1> countLine = {{{fields[0], Separator::LineEnd}}};
  slots.print(kOutputSlot, countLine);
  progress.firstLineWritten = true;
  // The loop tests k against the count before every record, so a text
  // count fails at the first test, after it has been written as read.
  const double count = numberOf(countLine[0].value, files, 0, "");

  std::array<PrintItem, 1> recordNumber = {{{{}, Separator::Adjacent}}};
  SlipAxisMemo memo;
  for (double k = 0; k < count;) {
    progress.record = static_cast<std::uint64_t>(k) + 1;
    // While the window shows nothing, the lines of records rendered ahead
    // are printed a run at a time, each run ending with the record whose
    // line fills the output's buffer: the file is written after the same
    // record, and a failure to write it names the same record, as one by
    // one.
    if (!window.shows()) {
      std::uint64_t records = 0;
      const std::string_view lines =
          input.inputUsgsLines(recordsLeft(count, k), slots.roomBeforeFlush(kOutputSlot), records);
      if (records > 0) {
        progress.record = static_cast<std::uint64_t>(k) + records;
        slots.printRendered(kOutputSlot, lines);
        k = k + static_cast<double>(records);
        progress.recordsWritten += records;
        continue;
      }
    }
    const std::string_view ahead = input.inputUsgsRecord(fields);
    recordNumber[0].value = k + 1;
    textrec::SlotTable::print(window, recordNumber);
    k = k + 1;
    // A record whose line was rendered ahead cannot fail before its print.
    if (!ahead.empty()) {
      slots.printRendered(kOutputSlot, ahead);
      ++progress.recordsWritten;
      continue;
    }

    // The special-value tests take the rake first, then the dip, then the
    // dip direction: a text fails at the first of them it reaches.
    FocalSolution focal;
    focal.rake = numberOf(fields[2], files, progress.record, "rake");
    focal.dip = numberOf(fields[1], files, progress.record, "dip");
    focal.dipDirection = numberOf(fields[0], files, progress.record, "dip direction");
    requireRadians(focal.rake, files, progress.record, "rake");
    requireRadians(focal.dip, files, progress.record, "dip");
    slots.print(kOutputSlot, slipLine(faultSlipFromFocal(focal, memo)));
    ++progress.recordsWritten;
  }

  slots.closeAll();
  static const std::array<PrintItem, 1> done = {{{"Done!", Separator::LineEnd}}};
  textrec::SlotTable::print(window, done);
}

void faultSlipToPseudoFocalOf(FieldSource& input, textrec::SlotTable& slots, textrec::WindowTarget& window,
                              const RunFiles& files, RunProgress& progress) {
  progress = {};
  textrec::SlotTable::print(window, {});
  std::vector<Value> fields;
  fields.reserve(4);

  input.input(1, fields);
  const double count = numberOf(fields[0], files, 0, "");
  requireFile(slots, kOutputSlot);
  slots.print(kOutputSlot, {{2 * count, Separator::LineEnd}});
  progress.firstLineWritten = true;

  // No table: each record is converted as soon as it is read, so any
  // count is converted and memory does not grow with it.
  RecordLine echo = recordLine();
  RecordLine auxiliary = recordLine();
  for (double i = 1; i <= count; i = i + 1) {
    progress.record = static_cast<std::uint64_t>(i);
    input.input(4, fields);
    for (std::size_t f = 0; f < echo.size(); ++f) echo[f].value = std::move(fields[f]);
    slots.print(kOutputSlot, echo);
    ++progress.recordsWritten;

    FaultSlip fault;
    fault.dip = numberOf(echo[0].value, files, progress.record, "dip");
    fault.dipDirection = numberOf(echo[1].value, files, progress.record, "dip direction");
    fault.plunge = numberOf(echo[2].value, files, progress.record, "plunge");
    fault.trend = numberOf(echo[3].value, files, progress.record, "trend");
    const FaultSlip aux = auxiliaryPlane(fault);

    // Where the auxiliary line takes the trend or the dip direction over
    // unchanged, an empty field stays empty.
    const bool takenOver = fault.plunge <= 0;
    auxiliary[0].value = aux.dip;
    auxiliary[1].value = takenOver && echo[3].value.isEmpty() ? Value() : Value(aux.dipDirection);
    auxiliary[2].value = aux.plunge;
    auxiliary[3].value = takenOver && echo[1].value.isEmpty() ? Value() : Value(aux.trend);
    slots.print(kOutputSlot, auxiliary);
    ++progress.recordsWritten;
  }

  slots.closeAll();
  textrec::SlotTable::print(window, {});
  const std::array<PrintItem, 3> closing = {{{"A new file ", Separator::Adjacent},
                                             {std::string(files.output), Separator::Adjacent},
                                             {" of psaudo focal solutions is ready for PELTAR.", Separator::LineEnd}}};
  textrec::SlotTable::print(window, closing);
}

void printFormatHelp(textrec::WindowTarget& window) {
  // nullptr is a blank line.
  static const char* const kPage[] = {
      "                Conversion of focal-plane data",
      nullptr,
      "Input file given in the notation of USGS earthquake data (ASCII file).",
      " First line: number of focal solutions (number of input fault surfaces) ",
      " Each of the following lines (three numbers separate with spaces): ",
      "   Direction of the fault dip (degrees from north measured clockwise),",
      "   Amount of dip (downward degrees from the horizontal surface),",
      "   RAKE (degrees) of displacement direction of the hanging block, defined by setting",
      "           right-hand on fault plane, fingers down-dip, thumb parallels strike.",
      "       RAKE is anticlockwise angle from thumb; ",
      "           rake of normal faults ranges from -180 for RIGHT-LATERAL slip,",
      "                   to -0 for LEFT-LATERAL slip;",
      "           rake of reverse faults ranges from 0 for LEFT-LATERAL slip,",
      "                   to 180 for RIGHT-LATERAL slip.",
      nullptr,
      " Output file in the notation of PELTAR (ASCII file) (also see Help file on PELTAR).",
      "  First line: number of fault surfaces",
      "  Each of the following lines (four numbers separate with spaces): ",
      "    FAULT DIP AMOUNT, FAULT DIP DIRECTION, SLIP AXIS PLUNGE, SLIP AXIS TREND",
      "      normal faults - positive PLUNGE angle (0 to 90)",
      "      reverse faults - negative PLUNGE angle (-0 to -90)",
      nullptr,
  };
  static_assert(std::size(kPage) == 22);
  for (const char* text : kPage) {
    if (text == nullptr) {
      textrec::SlotTable::print(window, {});
    } else {
      textrec::SlotTable::print(window, {{text, Separator::LineEnd}});
    }
  }
}

}  // namespace orvanta::convert
