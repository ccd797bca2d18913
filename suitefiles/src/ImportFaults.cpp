/*
 * Imports faults written in field notation as fault-slip records: strike, dip with optional side
 * letters, striae as a pitch or an azimuth, and an optional sense. FaultTable checks a line's
 * column count and hands the fields to faultSlipFromFields. That function reads them in column
 * order through the ImportNotation functions and stops at the first problem, reporting its 1-based
 * column. readFieldFaults feeds each record line through a FaultTable. importFieldFaults sends the
 * results through CountedRecords, so the count line and the records reach the output slot only
 * after the whole input has been read.
 */
#include "suitefiles/ImportFaults.h"

#include <array>

#include "ImportText.h"
#include "suitefiles/ImportOutput.h"

namespace orvanta::suitefiles {
namespace {

using detail::LineFields;

// The columns of a field line, for messages and the help.
struct FieldColumn {
  std::string_view name;
  std::string_view meaning;
};
// Indexed by a problem's 1-based column minus one in FaultTable::read, and listed in this order by
// fieldNotationHelp.
constexpr std::array<FieldColumn, 4> kFieldColumns = {{
    {"strike", "azimuth 0 to 360 (300) or quadrant form (N30E, S45W)"},
    {"dip", "0 to 90, optionally with the side it dips to (61S, 45NW); no letters: right-hand rule"},
    {"striae", "rake 0 to 90 from the strike's end its letters name (80E, 58W, 50S), or a bare azimuth (215)"},
    {"sense", "with --sense column: N normal, R or I reverse, D dextral, S sinistral"},
}};

std::string expectedText(bool senseColumn) {
  return senseColumn ? "expected strike dip striae sense" : "expected strike dip striae";
}

}  // namespace

// "column" clears the choice, which FaultTable then takes as a fourth, sense column on every line;
// an unknown word returns false and leaves `sense` as it was.
bool readSenseChoice(std::string_view word, std::optional<Sense>& sense) {
  static constexpr std::array<std::pair<std::string_view, Sense>, 4> kWords = {
      {{"normal", Sense::Normal}, {"reverse", Sense::Reverse}, {"dextral", Sense::Dextral}, {"sinistral", Sense::Sinistral}}};
  if (word == "column") {
    sense.reset();
    return true;
  }
  for (const auto& [name, value] : kWords) {
    if (word == name) {
      sense = value;
      return true;
    }
  }
  return false;
}

FieldLine faultSlipFromFields(std::string_view strikeField, std::string_view dipField, std::string_view striaeField,
                              Sense sense) {
  FieldLine result;
  const Read<double> strike = readStrike(strikeField);
  if (!strike.ok()) return {{}, 1, strike.problem};
  const Read<DipField> dip = readDip(dipField);
  if (!dip.ok()) return {{}, 2, dip.problem};
  // A dip direction refused because the letters lie along the strike is reported against column 2,
  // where the letters stand.
  const Read<double> dipDirection = dipDirectionFromSide(strike.value, dip.value.side);
  if (!dipDirection.ok()) return {{}, 2, dipDirection.problem};
  const Read<StriaeField> striae = readStriae(striaeField);
  if (!striae.ok()) return {{}, 3, striae.problem};
  // Side letters on the striae select the pitch reading; a bare azimuth needs the dip as well.
  // From the help: N30E 61SE 80S has strike 30 and side SE, so dip direction 120, and pitch 80
  // from S gives downward rake -100.
  const Read<double> downward =
      striae.value.end ? downwardRakeFromPitch(dipDirection.value, striae.value.angle, *striae.value.end)
                       : downwardRakeFromAzimuth(dipDirection.value, dip.value.dip, striae.value.angle);
  if (!downward.ok()) return {{}, 3, downward.problem};
  const Read<double> rake = slipRake(downward.value, sense);
  // The sense cannot be told from these striae: the striae column.
  if (!rake.ok()) return {{}, 3, rake.problem};

  // The converter's slip axis and rounding; the dip and the dip direction
  // as read and derived.
  const convert::FaultSlip converted = convert::faultSlipFromFocal({dipDirection.value, dip.value.dip, rake.value});
  result.slip = {dip.value.dip, dipDirection.value, converted.plunge, converted.trend};
  return result;
}

FaultTable::FaultTable(std::string_view name, const FaultOptions& options) : name_(name), sense_(options.sense) {}

bool FaultTable::holdsRecord(std::string_view line) const { return !detail::isCommentOrBlank(line); }

TableLine<convert::FaultSlip> FaultTable::read(std::string_view line, std::uint64_t number) const {
  // With no fixed sense, the sense is read from a fourth column.
  const bool senseColumn = !sense_.has_value();
  const std::size_t columns = senseColumn ? 4 : 3;
  const auto expected = [senseColumn] { return expectedText(senseColumn); };
  LineFields fields;
  detail::splitFields(line, fields);
  if (fields.count != columns || fields.more) {
    const std::string found = fields.more ? std::string("more") : std::to_string(fields.count);
    // Four fields while a sense is fixed get a hint on how a sense column is read.
    const bool senseGiven = !senseColumn && fields.count == 4 && !fields.more;
    return {{}, detail::lineError(ErrorKind::InvalidProcedureCall, name_, number,
                                  expected() + " (" + std::to_string(columns) + " columns), found " + found +
                                      (senseGiven ? " (a sense column is read with --sense column)" : ""),
                                  line)};
  }
  // Normal only fills the value until the column's sense replaces it; a fixed sense is used as
  // given.
  Read<Sense> sense{sense_.value_or(Sense::Normal), FieldProblem::None};
  FieldLine result;
  if (senseColumn) sense = readSense(fields.field[3]);
  if (!sense.ok()) {
    result = {{}, 4, sense.problem};
  } else {
    result = faultSlipFromFields(fields.field[0], fields.field[1], fields.field[2], sense.value);
  }
  if (result.problem == FieldProblem::None) return {result.slip, std::nullopt};
  // c runs from 1 to 4: the column that the sense check or faultSlipFromFields reported.
  const std::size_t c = result.column;
  return {{}, detail::lineError(detail::kindOf(result.problem), name_, number,
                                "column " + std::to_string(c) + " (" + std::string(kFieldColumns[c - 1].name) + ") " +
                                    quotedText(fields.field[c - 1]) + ' ' + std::string(problemText(result.problem)) +
                                    "; " + expected(),
                                line)};
}

ImportTally readFieldFaults(std::istream& in, std::string_view name, const FaultOptions& options,
                            const FaultSink& sink, const Warning& warn) {
  const FaultTable table(name, options);
  ImportTally tally;
  // Every path returns true, so the whole input is read; a bad line ends the reading only through
  // the thrown error.
  forEachLine(in, name, [&](std::string_view line, std::uint64_t number) {
    if (!table.holdsRecord(line)) return true;
    TableLine<convert::FaultSlip> read = table.read(line, number);
    if (!read.error) {
      sink(read.record);
      ++tally.written;
      return true;
    }
    if (!options.skipBad) throw std::move(*read.error);
    warn(*read.error);
    ++tally.skippedBad;
    return true;
  });
  return tally;
}

ImportTally importFieldFaults(std::istream& in, std::string_view name, const FaultOptions& options,
                              textrec::SlotTable& slots, int outputSlot, const std::filesystem::path& scratchFolder,
                              const Warning& warn) {
  return importFieldFaults(
      [&](const FaultSink& sink) { return readFieldFaults(in, name, options, sink, warn); }, slots, outputSlot,
      scratchFolder);
}

ImportTally importFieldFaults(const FaultReading& read, textrec::SlotTable& slots, int outputSlot,
                              const std::filesystem::path& scratchFolder) {
  using textrec::Separator;
  CountedRecords records(scratchFolder);
  // The four print items are reused for each record, and only their values change. If `read`
  // throws, finish is never reached and the output slot gets nothing.
  std::array<textrec::PrintItem, 4> line = {
      {{{}, Separator::Zone}, {{}, Separator::Zone}, {{}, Separator::Zone}, {{}, Separator::LineEnd}}};
  const ImportTally tally = read([&](const convert::FaultSlip& slip) {
    line[0].value = slip.dip;
    line[1].value = slip.dipDirection;
    line[2].value = slip.plunge;
    line[3].value = slip.trend;
    records.add(line);
  });
  records.finish(slots, outputSlot);
  return tally;
}

std::string fieldNotationHelp() {
  std::string text = "  strike dip striae [sense]\n";
  int number = 0;
  for (const FieldColumn& column : kFieldColumns) {
    std::string label = "  " + std::to_string(++number) + " " + std::string(column.name);
    // Each label is padded to 12 characters so that the meanings start in one column.
    label.resize(12, ' ');
    text += label + std::string(column.meaning) + "\n";
  }
  text +=
      "  The sense selects the direction along the striae that the hanging block moved. A normal or\n"
      "  reverse sense needs striae at least 5 degrees from the horizontal (pitch in the plane), a\n"
      "  dextral or sinistral one striae at least 5 degrees from the dip line.\n"
      "  examples:\n"
      "    N30E 61SE 80S\n"
      "    300 45 215\n"
      "    S45W 70NW 20W D\n";
  return text;
}

}  // namespace orvanta::suitefiles
