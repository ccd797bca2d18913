/*
 * Reads focal mechanisms (strike, dip and rake of a fault plane, or dip direction, dip and rake)
 * from several text layouts and from QuakeML, and writes each one as a line of dip direction, dip
 * and rake into an output slot. readFocalSolutions chooses a reader by format. Column tables go
 * through FocalTable, which splits each line, checks the fields against that format's Column list
 * in kFormats and builds a FocalRecord. NDK records are gathered five lines at a time by readNdk,
 * and QuakeML is handed to detail::readQuakeMl. The table and NDK readers pass each record, or
 * each bad line's error, through deliver, which also keeps the ImportTally counts. The same
 * kFormats table also produces the column synopses and the help text.
 */
#include "suitefiles/ImportFocal.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ImportQuakeMl.h"
#include "ImportText.h"
#include "suitefiles/GridTable.h"
#include "suitefiles/ImportNotation.h"
#include "suitefiles/ImportOutput.h"

namespace orvanta::suitefiles {
namespace {

using detail::LineFields;
using detail::lineError;

// Short alias for columns that are checked as numbers but whose values are not kept.
constexpr ColumnRole kOther = ColumnRole::Other;

// The columns of GMT's meca documentation (psmeca/meca -Sa and -Sc).
constexpr Column kPsmecaA[] = {
    {"lon", "degrees", "longitude of the event", ColumnRole::Longitude},
    {"lat", "degrees", "latitude of the event", ColumnRole::Latitude},
    {"depth", "km", "depth of the event", ColumnRole::Depth},
    {"strike", "degrees", "strike, clockwise from north, the plane dipping to its right", ColumnRole::Strike, 1},
    {"dip", "degrees", "dip, 0 to 90", ColumnRole::Dip, 1},
    {"rake", "degrees", "rake (Aki and Richards), -180 to 180", ColumnRole::Rake, 1},
    {"mag", "", "magnitude", ColumnRole::Magnitude},
    {"newlon", "degrees", "where the symbol is plotted (optional, with newlat)", kOther, 0, true},
    {"newlat", "degrees", "where the symbol is plotted (optional, with newlon)", kOther, 0, true},
};
// Both planes are read, and recordOf picks the chosen plane by its number. The magnitude comes
// from the mantissa and exponent, not from a column: the Northridge example's 1.20 and 26 give
// 1.2e26 dyne-cm, which is about magnitude 6.69.
constexpr Column kPsmecaC[] = {
    {"lon", "degrees", "longitude of the event", ColumnRole::Longitude},
    {"lat", "degrees", "latitude of the event", ColumnRole::Latitude},
    {"depth", "km", "depth of the event", ColumnRole::Depth},
    {"strike1", "degrees", "strike of nodal plane 1", ColumnRole::Strike, 1},
    {"dip1", "degrees", "dip of nodal plane 1", ColumnRole::Dip, 1},
    {"rake1", "degrees", "rake of nodal plane 1", ColumnRole::Rake, 1},
    {"strike2", "degrees", "strike of nodal plane 2", ColumnRole::Strike, 2},
    {"dip2", "degrees", "dip of nodal plane 2", ColumnRole::Dip, 2},
    {"rake2", "degrees", "rake of nodal plane 2", ColumnRole::Rake, 2},
    {"mantissa", "", "scalar moment, mantissa", ColumnRole::MomentMantissa},
    {"exponent", "", "scalar moment, exponent of 10 (dyne-cm)", ColumnRole::MomentExponent},
    {"newlon", "degrees", "where the symbol is plotted (optional, with newlat)", kOther, 0, true},
    {"newlat", "degrees", "where the symbol is plotted (optional, with newlon)", kOther, 0, true},
};
// The input tables of the stress-inversion codes (SATSI and its kin).
constexpr Column kSatsi[] = {
    {"x", "", "grid position, first index"},
    {"y", "", "grid position, second index"},
    {"z", "", "grid position, third index (optional, with t)", kOther, 0, true},
    {"t", "", "time index (optional, with z)", kOther, 0, true},
    {"dip-direction", "degrees", "dip direction, clockwise from north, taken modulo 360", ColumnRole::DipDirection, 1},
    {"dip", "degrees", "dip, 0 to 180: past 90 the plane is turned over (180 - dip, dip direction + 180, -rake)",
     ColumnRole::Dip, 1},
    {"rake", "degrees", "rake (Aki and Richards), -180 to 180", ColumnRole::Rake, 1},
};
// Holds only the three angles, so records in this format keep the place that PlaneValues starts
// with.
constexpr Column kSdr[] = {
    {"strike", "degrees", "strike, the plane dipping to its right", ColumnRole::Strike, 1},
    {"dip", "degrees", "dip, 0 to 90", ColumnRole::Dip, 1},
    {"rake", "degrees", "rake (Aki and Richards), -180 to 180", ColumnRole::Rake, 1},
};
// The global CMT catalogue's NDK records: line 5, columns 58-80.
constexpr Column kNdk[] = {
    {"strike1", "degrees", "line 5, strike of nodal plane 1", ColumnRole::Strike, 1},
    {"dip1", "degrees", "line 5, dip of nodal plane 1", ColumnRole::Dip, 1},
    {"rake1", "degrees", "line 5, rake of nodal plane 1", ColumnRole::Rake, 1},
    {"strike2", "degrees", "line 5, strike of nodal plane 2", ColumnRole::Strike, 2},
    {"dip2", "degrees", "line 5, dip of nodal plane 2", ColumnRole::Dip, 2},
    {"rake2", "degrees", "line 5, rake of nodal plane 2", ColumnRole::Rake, 2},
};

constexpr FocalFormatRow kFormats[] = {
    {FocalFormat::PsmecaA, "psmeca-a", "GMT meca, Aki and Richards form (-Sa), one plane", kPsmecaA, true, false, "",
     "143.05 37.52 20.0 203 10 88 7.1 144.0 38.0 Offshore"},
    {FocalFormat::PsmecaC, "psmeca-c",
     "GMT meca, both planes of the global CMT form (-Sc); plane 1, or 2 with --plane 2", kPsmecaC, true, true, "",
     "-118.54 34.21 17.5 122 40 101 288 51 81 1.20 26 Northridge"},
    {FocalFormat::Satsi, "satsi",
     "stress-inversion input table, 5 or 7 columns; numbers in any form (1.7500000e+002)", kSatsi, false, false,
     "", "1 1 0 0 1.7500000e+002 6.0000000e+001 -9.0000000e+001"},
    {FocalFormat::Sdr, "sdr", "strike, dip, rake per line", kSdr, false, false, "", "300 45 -90"},
    {FocalFormat::Ndk, "ndk", "global CMT catalogue, five lines per event; plane 1, or 2 with --plane 2", kNdk,
     false, true,
     "line 1 begins with the hypocentre catalogue and the date (yyyy/mm/dd, columns 6-15), line 3 with\n"
     "\"CENTROID:\", line 4 with the exponent; line 5, columns 58-80: strike1 dip1 rake1 strike2 dip2 rake2",
     "PDE  2005/01/01 01:20:05.4  13.78  -88.78 193.1 5.0 0.0 EL SALVADOR\n"
     "C200501010120A   B:  4    4  40 S: 27   33  50 M:  0    0   0 CMT: 1 TRIHD:  0.6\n"
     "CENTROID:     -0.3 0.9  13.76 0.06  -89.08 0.09 162.8 12.5 FREE S-20050322125201\n"
     "23  0.838 0.201 -0.005 0.231 -0.833 0.270  1.050 0.121 -0.369 0.161  0.044 0.240\n"
     "V10   1.581 56  12  -0.537 23 140  -1.044 24 241   1.312   9 29  142 133 72   66"},
    {FocalFormat::QuakeMl, "quakeml",
     "QuakeML 1.2, read as a stream of events",
     {}, false, true,
     "each event's preferred focal mechanism (else its first), in it the preferred nodal plane (else\n"
     "plane 1; --plane overrides); events without a focal mechanism are counted and skipped.\n"
     "event/focalMechanism/nodalPlanes/nodalPlane1 (or 2)/strike|dip|rake/value, degrees;\n"
     "event/preferredFocalMechanismID, nodalPlanes@preferredPlane",
     "<event publicID=\"smi:x/e1\">\n"
     " <focalMechanism publicID=\"smi:x/fm1\">\n"
     "  <nodalPlanes preferredPlane=\"1\"><nodalPlane1>\n"
     "   <strike><value>203</value></strike>\n"
     "   <dip><value>10</value></dip>\n"
     "   <rake><value>88</value></rake>\n"
     "  </nodalPlane1>...</nodalPlanes>\n"
     " </focalMechanism></event>"},
};

// The roles' values of one line, per plane.
struct PlaneValues {
  // Indexed by the column's plane number, 1 or 2. No stored angle column has plane 0, so slot 0
  // stays zero.
  std::array<double, 3> strike{};
  std::array<double, 3> dip{};
  std::array<double, 3> rake{};
  std::array<double, 3> dipDirection{};
  // Longitude, latitude, depth and magnitude as read; recordOf copies the whole place into the
  // record.
  EventPlace place;
  // NaN means no moment column was read, so the mantissa > 0 test in recordOf fails and any
  // magnitude column is kept.
  double mantissa = std::numeric_limits<double>::quiet_NaN();
  double exponent = std::numeric_limits<double>::quiet_NaN();
};

// Where readForm stopped: the 1-based field position and the Column expected there. A nonzero
// column with problem None means the line ran out of fields before that column.
struct FormFailure {
  std::size_t column = 0;  // on the line, from 1; 0: none
  const Column* what = nullptr;
  FieldProblem problem = FieldProblem::None;
};

// The stress-inversion tables take any dip direction (modulo 360) and dips
// to 180 (overturned planes, turned over by turnedOver).
FieldProblem rangeOf(const FocalFormatRow& row, ColumnRole role, double value) {
  // A Satsi dip direction has no range check, because turnedOver takes it modulo 360.
  if (row.format == FocalFormat::Satsi && role == ColumnRole::DipDirection) return FieldProblem::None;
  if (row.format == FocalFormat::Satsi && role == ColumnRole::Dip)
    return value >= 0 && value <= 180 ? FieldProblem::None : FieldProblem::OutOfRange;
  return detail::checkRange(role, value);
}

// Must agree with rangeOf, so that a Satsi dip's out-of-range message names the wider range it was
// actually checked against.
std::string_view rangeTextOf(const FocalFormatRow& row, ColumnRole role) {
  if (row.format == FocalFormat::Satsi && role == ColumnRole::Dip) return " (0 to 180)";
  return detail::rangeText(role);
}

// Reads the fields of a line as the columns of `row`, all of them or only
// the required ones, from field 0.
FormFailure readForm(const FocalFormatRow& row, bool withOptional, const LineFields& fields, PlaneValues& values) {
  // j counts the fields consumed and advances only for columns taken. When optional columns are
  // skipped, the later required columns read the next fields: a 5-field Satsi line maps x and y to
  // fields 0-1 and dip-direction, dip and rake to 2-4.
  std::size_t j = 0;
  for (const Column& column : row.columns) {
    if (column.optional && !withOptional) continue;
    // A missing field is reported at the position the column would have had, j + 1, with no
    // problem set.
    if (j >= fields.count) return {j + 1, &column, FieldProblem::None};
    if (column.role == ColumnRole::Other) {
      // Checked, not used: the grammar alone, which costs less than a value.
      if (!isNumber(fields.field[j])) return {j + 1, &column, FieldProblem::NotANumber};
      ++j;
      continue;
    }
    // j is incremented before the checks, so that on failure it already equals the 1-based
    // position of the bad field.
    const Read<double> number = readNumber(fields.field[j]);
    ++j;
    if (!number.ok()) return {j, &column, number.problem};
    const FieldProblem range = rangeOf(row, column.role, number.value);
    if (range != FieldProblem::None) return {j, &column, range};
    const auto p = static_cast<std::size_t>(column.plane);
    switch (column.role) {
      case ColumnRole::Strike: values.strike[p] = number.value; break;
      case ColumnRole::Dip: values.dip[p] = number.value; break;
      case ColumnRole::Rake: values.rake[p] = number.value; break;
      case ColumnRole::DipDirection: values.dipDirection[p] = number.value; break;
      case ColumnRole::Longitude: values.place.longitude = number.value; break;
      case ColumnRole::Latitude: values.place.latitude = number.value; break;
      case ColumnRole::Depth: values.place.depth = number.value; break;
      case ColumnRole::Magnitude: values.place.magnitude = number.value; break;
      case ColumnRole::MomentMantissa: values.mantissa = number.value; break;
      case ColumnRole::MomentExponent: values.exponent = number.value; break;
      case ColumnRole::Other: break;
    }
  }
  // An empty failure, with column 0, means every column was read and passed its range check.
  return {};
}

// For example, psmeca-a has 9 columns with the optional ones and 7 without, satsi has 7 and 5, and
// sdr has 3 either way.
std::size_t columnCount(const FocalFormatRow& row, bool withOptional) {
  return static_cast<std::size_t>(
      std::count_if(row.columns.begin(), row.columns.end(), [&](const Column& c) { return withOptional || !c.optional; }));
}

bool hasOptional(const FocalFormatRow& row) {
  return std::any_of(row.columns.begin(), row.columns.end(), [](const Column& c) { return c.optional; });
}

// Every format except Satsi supplies a strike, and the dip direction is derived from it. Location
// and magnitude are the same for both planes.
FocalRecord recordOf(const FocalFormatRow& row, const PlaneValues& values, int plane) {
  const auto p = static_cast<std::size_t>(plane);
  // Only the stress-inversion tables give the dip direction themselves, and
  // they may give it past 360 and overturned planes: turned over here, the
  // ranges checked by readForm.
  FocalRecord record = row.format == FocalFormat::Satsi
                           ? *turnedOver(values.dipDirection[p], values.dip[p], values.rake[p])
                           : FocalRecord{dipDirectionFromStrike(values.strike[p]), values.dip[p], values.rake[p]};
  record.place = values.place;
  // The moment overrides any magnitude column. A mantissa of 1.20 with an exponent of 26 gives
  // 2/3·log10(1.2e26) − 10.7, about 6.69.
  if (values.mantissa > 0 && std::isfinite(values.exponent))
    record.place.magnitude = momentMagnitude(values.mantissa * std::pow(10.0, values.exponent));
  return record;
}

// Builds the message from the 1-based column and its name, then either "is missing" or the quoted
// field with its problem text, plus the range for out-of-range values. column − 1 indexes the bad
// field.
std::string failureText(const FocalFormatRow& row, const FormFailure& failure, const LineFields& fields) {
  std::string text = "column " + std::to_string(failure.column) + " (" + std::string(failure.what->name) + ") ";
  if (failure.problem == FieldProblem::None) return text + "is missing";
  text += quotedText(fields.field[failure.column - 1]) + ' ' + std::string(problemText(failure.problem));
  if (failure.problem == FieldProblem::OutOfRange) text += rangeTextOf(row, failure.what->role);
  return text;
}

// A table line read as its format's columns. Returns the record, or the
// error that names the column and what was expected.
using LineResult = TableLine<FocalRecord>;

// Formats without a title must match the short or the full column count exactly. Formats with a
// title accept trailing text and try the longer form first.
LineResult readTableLine(const FocalFormatRow& row, int plane, const LineFields& fields, std::string_view name,
                         std::uint64_t number, std::string_view line) {
  // Built only for a message: a line that reads costs no allocation.
  const auto expected = [&row] { return "expected " + synopsisOf(row); };
  const std::size_t full = columnCount(row, true);
  const std::size_t shortForm = columnCount(row, false);
  PlaneValues values;
  // Without a title column, any extra field is an error rather than text; a set fields.more also
  // counts as a mismatch.
  if (!row.title) {
    const bool fits = !fields.more && (fields.count == full || fields.count == shortForm);
    if (!fits) {
      const std::string counts = hasOptional(row)
                                     ? std::to_string(shortForm) + " or " + std::to_string(full) + " columns"
                                     : std::to_string(full) + " columns";
      const std::string found = fields.more ? "more" : std::to_string(fields.count);
      return {{}, lineError(ErrorKind::InvalidProcedureCall, name, number,
                            expected() + " (" + counts + "), found " + found, line)};
    }
    // Equal counts choose the form with the optional columns; for sdr, where both counts are 3,
    // the two forms are the same.
    const FormFailure failure = readForm(row, fields.count == full, fields, values);
    if (failure.column != 0)
      return {{}, lineError(detail::kindOf(failure.problem), name, number,
                            failureText(row, failure, fields) + "; " + expected(), line)};
    return {recordOf(row, values, plane), std::nullopt};
  }
  // A title may follow: the longer form first.
  if (fields.count >= full && hasOptional(row) && readForm(row, true, fields, values).column == 0)
    return {recordOf(row, values, plane), std::nullopt};
  const FormFailure failure = readForm(row, false, fields, values);
  if (failure.column != 0) {
    // A missing column here is a count problem, so it is reported with the same kind as a wrong
    // column count in the untitled branch.
    const ErrorKind kind = failure.problem == FieldProblem::None ? ErrorKind::InvalidProcedureCall
                                                                  : detail::kindOf(failure.problem);
    return {{}, lineError(kind, name, number, failureText(row, failure, fields) + "; " + expected(), line)};
  }
  return {recordOf(row, values, plane), std::nullopt};
}

// Gives a record to the sink, or a bad line's error to `warn` (skipBad) or
// the caller.
void deliver(LineResult&& result, const FocalOptions& options, const FocalSink& sink, const Warning& warn,
             ImportTally& tally) {
  // On success the record goes to the sink and is counted. On an error, the error is thrown unless
  // skipBad is set, which ends the whole read at that line; otherwise it is passed to warn and
  // counted as skipped.
  if (!result.error) {
    sink(result.record);
    ++tally.written;
    return;
  }
  if (!options.skipBad) throw std::move(*result.error);
  warn(*result.error);
  ++tally.skippedBad;
}

ImportTally readTable(std::istream& in, std::string_view name, const FocalOptions& options, const FocalSink& sink,
                      const Warning& warn) {
  // readFocalSolutions reaches readTable only for formats other than NDK and QuakeML, so of
  // returns a table here.
  const std::optional<FocalTable> table = FocalTable::of(name, options);
  ImportTally tally;
  forEachLine(in, name, [&](std::string_view line, std::uint64_t number) {
    if (table->holdsRecord(line)) deliver(table->read(line, number), options, sink, warn, tally);
    // Returning true keeps forEachLine going to the end of the input; only an error thrown by
    // deliver stops it early.
    return true;
  });
  return tally;
}

}  // namespace

// NDK and QuakeML records span several lines and have their own readers, so no line-by-line table
// is made for them.
std::optional<FocalTable> FocalTable::of(std::string_view name, const FocalOptions& options) {
  if (options.format == FocalFormat::Ndk || options.format == FocalFormat::QuakeMl) return std::nullopt;
  return FocalTable(name, options);
}

// A plane of 0 means none was chosen, so plane 1 is used.
FocalTable::FocalTable(std::string_view name, const FocalOptions& options)
    : name_(name),
      row_(&focalFormat(options.format)),
      plane_(options.plane == 0 ? 1 : options.plane),
      // GMT's multi-segment tables put a ">" line before each segment.
      segmentHeaders_(options.format == FocalFormat::PsmecaA || options.format == FocalFormat::PsmecaC) {}

// Comments and blank lines are skipped for every format. Lines accepted by isSegmentHeader are
// skipped only for the two GMT formats and are read as data otherwise.
bool FocalTable::holdsRecord(std::string_view line) const {
  return !detail::isCommentOrBlank(line) && !(segmentHeaders_ && detail::isSegmentHeader(line));
}

// Keeps no state between lines, so the line number serves only to label errors.
TableLine<FocalRecord> FocalTable::read(std::string_view line, std::uint64_t number) const {
  LineFields fields;
  detail::splitFields(line, fields);
  return readTableLine(*row_, plane_, fields, name_, number, line);
}

// Stops as soon as each returns false; the number passed is the LineReader's count for the line
// just read.
void forEachLine(std::istream& in, std::string_view name,
                 const std::function<bool(std::string_view line, std::uint64_t number)>& each) {
  detail::LineReader lines(in, name);
  std::string_view line;
  while (lines.next(line)) {
    if (!each(line, lines.number())) return;
  }
}

namespace {

// ---- NDK -------------------------------------------------------------------
//
// Following the description of the format that comes with the global CMT
// catalogue ("allorder.ndk_explained"): five lines of 80 characters per
// event. Line 1 [1-4] hypocentre reference catalogue, [6-15] date, ...;
// line 2 [1-16] CMT event name, ...; line 3 [1-58] centroid parameters,
// beginning "CENTROID:"; line 4 [1-2] the exponent for all moment values,
// [3-80] the six moment-tensor elements; line 5 [1-3] version code, [4-48]
// principal axes, [50-56] scalar moment, [58-80] "strike, dip, and rake
// for first nodal plane of the best-double-couple mechanism, repeated for
// the second nodal plane. The angles are defined as in Aki and Richards."
// Quirks tolerated: lines shorter than 80 characters (trailing blanks cut),
// CR LF line ends, blank lines between records, planes that run over
// column 80, a date that begins in column 5 instead of 6. A record missing
// a line is bad, and the next record is found by its first line.

constexpr std::size_t kNdkPlanesColumn = 57;  // column 58, from 0

// [6-15] "yyyy/mm/dd"; files whose catalogue code has three letters and
// one blank put it one column earlier, which is tolerated.
bool looksLikeDate(std::string_view line) {
  // Tries offset 5 (column 6) first, then offset 4: "PDE  2005/01/01" has its date at offset 5.
  for (const std::size_t at : {std::size_t{5}, std::size_t{4}}) {
    if (line.size() < at + 10) continue;
    const std::string_view date = line.substr(at, 10);
    bool ok = true;
    for (std::size_t i = 0; i < date.size(); ++i) {
      const bool slash = i == 4 || i == 7;
      // Positions 4 and 7 must be '/' and all others digits, so "2005/01/01" passes and
      // "2005-01-01" fails. Only the form is checked, not whether the month and day exist.
      if (slash != (date[i] == '/') || (!slash && (date[i] < '0' || date[i] > '9'))) ok = false;
    }
    if (ok) return true;
  }
  return false;
}

std::optional<std::string> ndkLineProblem(int which, std::string_view line) {
  switch (which) {
    case 1:
      if (!looksLikeDate(line))
        return std::string("line 1 of an NDK record: expected the hypocentre catalogue and a date yyyy/mm/dd in "
                           "columns 6-15");
      break;
    case 3:
      if (!line.starts_with("CENTROID:"))
        return std::string("line 3 of an NDK record: expected \"CENTROID:\" in columns 1-9");
      break;
    case 4: {
      LineFields fields;
      // Only the first two characters are split, so "23  0.838 ..." yields the single field "23";
      // a blank or a non-number there fails.
      detail::splitFields(line.substr(0, std::min<std::size_t>(2, line.size())), fields);
      if (fields.count != 1 || !readNumber(fields.field[0]).ok())
        return std::string("line 4 of an NDK record: expected the exponent in columns 1-2");
      break;
    }
    default: break;
  }
  return std::nullopt;
}

LineResult readNdkPlanes(const FocalFormatRow& row, int plane, std::string_view name, std::uint64_t number,
                         std::string_view line) {
  LineFields fields;
  detail::splitFields(line.size() > kNdkPlanesColumn ? line.substr(kNdkPlanesColumn) : std::string_view(), fields);
  const std::string expected = "expected line 5 of an NDK record with strike1 dip1 rake1 strike2 dip2 rake2 in "
                               "columns 58-80";
  if (fields.count != 6 || fields.more) {
    return {{}, lineError(ErrorKind::InvalidProcedureCall, name, number,
                          expected + ", found " + (fields.more ? std::string("more") : std::to_string(fields.count)) +
                              " values there",
                          line)};
  }
  PlaneValues values;
  // withOptional has no effect here, since the NDK columns have no optional ones.
  const FormFailure failure = readForm(row, true, fields, values);
  if (failure.column != 0) {
    // Name the value by its place in the plane columns, not by field number.
    return {{}, lineError(detail::kindOf(failure.problem), name, number,
                          std::string(failure.what->name) + ' ' + quotedText(fields.field[failure.column - 1]) + ' ' +
                              std::string(problemText(failure.problem)) +
                              std::string(failure.problem == FieldProblem::OutOfRange
                                              ? detail::rangeText(failure.what->role)
                                              : "") +
                              "; " + expected,
                          line)};
  }
  return {recordOf(row, values, plane), std::nullopt};
}

// The event's centroid (line 3: latitude, longitude and depth after the
// time shift, each followed by its error), its moment tensor (line 4: the
// exponent, then Mrr Mtt Mpp Mrt Mrp Mtp each followed by its error) and
// its moment magnitude from the scalar moment (line 5, columns 50-56,
// times 10 to the exponent). A value that does not read is left out: the
// planes are the record, these its extras.
void addNdkEvent(FocalRecord& record, std::string_view centroid, std::string_view tensor, std::string_view planes) {
  const auto number = [](std::string_view text) -> std::optional<double> {
    const Read<double> read = readNumber(text);
    return read.ok() ? std::optional<double>(read.value) : std::nullopt;
  };
  LineFields fields;
  // Skipping the nine characters of "CENTROID:" leaves the time shift and its error at fields 0
  // and 1, so latitude, longitude and depth sit at 2, 4 and 6. The magnitude already set is kept.
  detail::splitFields(centroid.size() > 9 ? centroid.substr(9) : std::string_view(), fields);
  if (fields.count >= 7) {
    const auto lat = number(fields.field[2]), lon = number(fields.field[4]), depth = number(fields.field[6]);
    if (lat && lon && depth) record.place = {*lon, *lat, *depth, record.place.magnitude};
  }
  // fields is reused. The exponent is field 0 and each element sits at 1, 3, …, 11 with its error
  // after it, so 13 fields are needed.
  detail::splitFields(tensor, fields);
  std::optional<double> exponent;
  if (fields.count >= 13 && (exponent = number(fields.field[0]))) {
    std::array<double, 6> m{};
    bool all = true;
    for (std::size_t k = 0; k < 6; ++k) {
      const auto v = number(fields.field[1 + 2 * k]);
      all = all && v.has_value();
      // Each element is scaled by the shared exponent: 0.838 with exponent 23 becomes 8.38e22.
      if (v) m[k] = *v * std::pow(10.0, *exponent);
    }
    // The tensor is set only if all six elements read, never in part.
    if (all) record.tensor = m;
    // The scalar moment shares the exponent, so it is read only inside this branch. The size test
    // makes sure offsets 49 to 55 (columns 50-56) exist. A moment of 1.581 with exponent 23 gives
    // about magnitude 4.77.
    if (planes.size() > 56) {
      detail::splitFields(planes.substr(49, 7), fields);
      if (fields.count == 1)
        if (const auto moment = number(fields.field[0]); moment && *moment > 0)
          record.place.magnitude = momentMagnitude(*moment * std::pow(10.0, *exponent));
    }
  }
}

ImportTally readNdk(std::istream& in, std::string_view name, const FocalOptions& options, const FocalSink& sink,
                    const Warning& warn) {
  const FocalFormatRow& row = focalFormat(FocalFormat::Ndk);
  const int plane = options.plane == 0 ? 1 : options.plane;
  detail::LineReader lines(in, name);
  ImportTally tally;
  std::string_view line;
  int which = 0;              // the line of the record in hand, 1 to 5; 0 between records
  std::uint64_t firstLine = 0;
  std::optional<RuntimeError> bad;  // the record's first problem
  std::string centroid, tensor;     // lines 3 and 4 of the record in hand
  while (lines.next(line)) {
    // Blank and comment lines are skipped only between records. Inside a record they count as one
    // of its five lines.
    if (which == 0 && detail::isCommentOrBlank(line)) continue;
    // A record that lacks a line ends where the next record's first line
    // (the catalogue and the date) begins: that record, and those after
    // it, are read as they are.
    if (which != 0 && looksLikeDate(line)) {
      if (!bad) {
        bad = RuntimeError(ErrorKind::InvalidProcedureCall,
                           quotedText(name) + ", line " + std::to_string(firstLine) + ": the NDK record that begins " +
                               "there has " + std::to_string(which) + " of its five lines: line " +
                               std::to_string(lines.number()) + " begins the next record");
      }
      // The unfinished record is delivered as a single bad record, so skipBad counts it once. An
      // error already found in its lines takes the place of the missing-line message.
      deliver(LineResult{{}, std::move(bad)}, options, sink, warn, tally);
      which = 0;
    }
    which = which == 5 ? 1 : which + 1;
    if (which == 1) {
      firstLine = lines.number();
      // A moved-from optional still holds a value, so this reset at each first line is what clears
      // the previous record's error.
      bad.reset();
    }
    // Only a record's first problem is kept, but the later lines are still counted so that the
    // record ends where it should.
    if (!bad) {
      if (const auto problem = ndkLineProblem(which, line))
        bad = lineError(ErrorKind::InvalidProcedureCall, name, lines.number(), *problem, line);
    }
    if (which == 3) centroid.assign(line);
    if (which == 4) tensor.assign(line);
    if (which == 5) {
      LineResult result = bad ? LineResult{{}, std::move(bad)} : readNdkPlanes(row, plane, name, lines.number(), line);
      if (!result.error) addNdkEvent(result.record, centroid, tensor, line);
      deliver(std::move(result), options, sink, warn, tally);
      which = 0;
    }
  }
  // Input that ends inside a record is thrown whether or not skipBad is set.
  if (which != 0) {
    throw RuntimeError(ErrorKind::InputPastEndOfFile,
                       quotedText(name) + ", line " + std::to_string(lines.number()) + ": the NDK record that begins " +
                           "on line " + std::to_string(firstLine) + " ends after " + std::to_string(which) +
                           " of its five lines");
  }
  return tally;
}

}  // namespace

// For example, 1e27 dyne-cm gives 2/3·27 − 10.7 = 7.3. Inputs of zero or below are kept out by the
// callers' tests for a moment > 0.
double momentMagnitude(double dyneCm) { return 2.0 / 3.0 * std::log10(dyneCm) - 10.7; }

std::span<const FocalFormatRow> focalFormats() { return kFormats; }

const FocalFormatRow* findFocalFormat(std::string_view name) {
  for (const FocalFormatRow& row : kFormats)
    if (row.name == name) return &row;
  return nullptr;
}

const FocalFormatRow& focalFormat(FocalFormat format) {
  for (const FocalFormatRow& row : kFormats)
    if (row.format == format) return row;
  // A format with no row falls back to the first row, psmeca-a.
  return kFormats[0];
}

// Gives "lon lat depth strike dip rake mag [newlon newlat] [title]" for psmeca-a and "x y [z t]
// dip-direction dip rake" for satsi.
std::string synopsisOf(const FocalFormatRow& row) {
  std::string text;
  bool inOptional = false;
  for (const Column& column : row.columns) {
    if (!text.empty()) text += ' ';
    if (column.optional && !inOptional) text += '[';
    inOptional = column.optional;
    text += column.name;
    // A run of optional columns closes after its last member, whether that is the final column or
    // the next column is required.
    const bool lastOptional = column.optional && (&column == &row.columns.back() || !(&column + 1)->optional);
    if (lastOptional) {
      text += ']';
      inOptional = false;
    }
  }
  if (row.title) text += " [title]";
  return text;
}

std::string focalFormatsHelp() {
  std::string text;
  for (const FocalFormatRow& row : kFormats) {
    // Appended piece by piece: GCC 12's -Wrestrict misreads "\n" + string
    // in optimised builds.
    text.append("\n").append(row.name).append(": ").append(row.summary).append("\n");
    if (!row.columns.empty()) {
      text.append("  ").append(synopsisOf(row)).append("\n");
      int number = 0;
      for (const Column& column : row.columns) {
        std::string label = "  " + std::to_string(++number) + " " + std::string(column.name);
        // The label is padded to at least 20 characters and always followed by at least one space,
        // so a long name still stays apart from its unit; the unit is padded to 9 the same way.
        label.resize(std::max<std::size_t>(label.size() + 1, 20), ' ');
        std::string unit(column.unit);
        unit.resize(std::max<std::size_t>(unit.size() + 1, 9), ' ');
        text += label + unit + std::string(column.meaning) + "\n";
      }
      if (row.title) text += "  then an optional title (text)\n";
    }
    if (!row.layout.empty()) {
      std::string_view layout = row.layout;
      while (!layout.empty()) {
        // When no newline is found, substr takes the rest and remove_prefix empties the view,
        // which ends the loop.
        const std::size_t end = layout.find('\n');
        text += "  " + std::string(layout.substr(0, end)) + "\n";
        layout.remove_prefix(end == std::string_view::npos ? layout.size() : end + 1);
      }
    }
    text += "  example:\n";
    std::string_view example = row.example;
    while (!example.empty()) {
      const std::size_t end = example.find('\n');
      text += "    " + std::string(example.substr(0, end)) + "\n";
      example.remove_prefix(end == std::string_view::npos ? example.size() : end + 1);
    }
  }
  return text;
}

ImportTally readFocalSolutions(std::istream& in, std::string_view name, const FocalOptions& options,
                               const FocalSink& sink, const Warning& warn) {
  switch (options.format) {
    case FocalFormat::Ndk: return readNdk(in, name, options, sink, warn);
    case FocalFormat::QuakeMl: return detail::readQuakeMl(in, name, options, sink, warn);
    default: return readTable(in, name, options, sink, warn);
  }
}

ImportTally importFocalSolutions(std::istream& in, std::string_view name, const FocalOptions& options,
                                 textrec::SlotTable& slots, int outputSlot, const std::filesystem::path& scratchFolder,
                                 const Warning& warn) {
  // Wraps the stream reader as a FocalReading so that both overloads share the same writing path.
  return importFocalSolutions(
      [&](const FocalSink& sink) { return readFocalSolutions(in, name, options, sink, warn); }, slots, outputSlot,
      scratchFolder);
}

// Each record becomes one line of three items. finish hands the collected lines to slots at
// outputSlot only after read returns, and it is not reached if read throws.
ImportTally importFocalSolutions(const FocalReading& read, textrec::SlotTable& slots, int outputSlot,
                                 const std::filesystem::path& scratchFolder) {
  using textrec::Separator;
  CountedRecords records(scratchFolder);
  // Zone separators go between the items and a line end after the rake. The array is reused for
  // every record, with only the values changing.
  std::array<textrec::PrintItem, 3> line = {
      {{{}, Separator::Zone}, {{}, Separator::Zone}, {{}, Separator::LineEnd}}};
  const ImportTally tally = read([&](const FocalRecord& record) {
    line[0].value = record.dipDirection;
    line[1].value = record.dip;
    line[2].value = record.rake;
    records.add(line);
  });
  records.finish(slots, outputSlot);
  return tally;
}

}  // namespace orvanta::suitefiles
