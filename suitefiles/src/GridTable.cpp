/*
 * Reads stress-inversion grid tables and brings each plane into the USGS ranges: each line holds
 * grid coordinates, then a plane's dip direction, dip and rake. readGridTable splits each line
 * into fields and fixes the table's width from its first accepted row. It checks every field as a
 * number and hands the last three to turnedOver, which refuses out-of-range values and turns an
 * overturned plane over. A bad line throws, or under skipBad goes to warn and is left out.
 */
#include "suitefiles/GridTable.h"

#include <cmath>
#include <string>

#include "ImportText.h"
#include "suitefiles/ImportNotation.h"

namespace orvanta::suitefiles {

// Example: dip direction 30, dip 120, rake 40 becomes dip direction 210, dip 60, rake -40.
std::optional<FocalRecord> turnedOver(double dipDirection, double dip, double rake) {
  if (!std::isfinite(dipDirection) || !std::isfinite(dip) || !std::isfinite(rake)) return std::nullopt;
  if (dip < 0 || dip > 180 || rake < -180 || rake > 180) return std::nullopt;
  if (dip > 90) {
    dip = 180 - dip;
    dipDirection += 180;
    rake = -rake;
  }
  // fmod keeps the sign, so -30 stays -30 and the next test makes it 330; a tiny negative plus 360
  // can round to 360 itself, which the following test brings to 0.
  dipDirection = std::fmod(dipDirection, 360.0);
  if (dipDirection < 0) dipDirection += 360;
  if (dipDirection >= 360) dipDirection -= 360;
  // + 0.0: no negative zero in the record.
  return FocalRecord{dipDirection + 0.0, dip + 0.0, rake + 0.0};
}

GridTable readGridTable(std::istream& in, std::string_view name, bool skipBad, const Warning& warn) {
  static constexpr std::string_view kNames[] = {"x", "y", "z", "t", "dip-direction", "dip", "rake"};
  detail::LineReader lines(in, name);
  detail::LineFields fields;
  GridTable table;
  std::string_view line;
  while (lines.next(line)) {
    if (detail::isCommentOrBlank(line)) continue;
    detail::splitFields(line, fields);
    const auto bad = [&](ErrorKind kind, const std::string& what) {
      RuntimeError error = detail::lineError(kind, name, lines.number(), what, line);
      if (!skipBad) throw error;
      warn(error);
    };
    const std::string expected =
        table.dimensions == 2   ? "expected x y dip-direction dip rake (5 columns, as the lines before)"
        : table.dimensions == 4 ? "expected x y z t dip-direction dip rake (7 columns, as the lines before)"
                                : "expected x y dip-direction dip rake or x y z t dip-direction dip rake";
    // More fields than the split holds counts as none, so such a line falls among the refused
    // widths; 5 fields give 2 coordinates, 7 give 4.
    const std::size_t count = fields.more ? 0 : fields.count;
    const int dimensions = count == 5 ? 2 : count == 7 ? 4 : 0;
    // Only an accepted row fixes the width, since table.dimensions is set after every check has
    // passed; a refused first line leaves it open.
    if (dimensions == 0 || (table.dimensions != 0 && dimensions != table.dimensions)) {
      bad(ErrorKind::InvalidProcedureCall,
          expected + ", found " + (fields.more ? std::string("more") : std::to_string(fields.count)) + " columns");
      continue;
    }
    double values[7] = {};
    bool ok = true;
    for (std::size_t j = 0; j < count && ok; ++j) {
      const Read<double> number = readNumber(fields.field[j]);
      if (!number.ok()) {
        // With 2 coordinates, column index 2 is the dip direction, so indices from 2 on skip the
        // names z and t.
        const std::string_view column = kNames[dimensions == 2 && j >= 2 ? j + 2 : j];
        bad(detail::kindOf(number.problem), "column " + std::to_string(j + 1) + " (" + std::string(column) + ") " +
                                                quotedText(fields.field[j]) + ' ' +
                                                std::string(problemText(number.problem)) + "; " + expected);
        ok = false;
      }
      values[j] = number.value;
    }
    if (!ok) continue;
    const std::size_t first = count - 3;
    const std::optional<FocalRecord> plane = turnedOver(values[first], values[first + 1], values[first + 2]);
    if (!plane) {
      bad(ErrorKind::InvalidProcedureCall,
          "the dip must lie from 0 to 180 degrees (past 90 an overturned plane) and the rake from -180 to 180");
      continue;
    }
    GridRow row;
    for (std::size_t j = 0; j < first; ++j) row.at[j] = values[j];
    row.plane = *plane;
    row.line = lines.number();
    table.dimensions = dimensions;
    table.rows.push_back(row);
  }
  return table;
}

}  // namespace orvanta::suitefiles
