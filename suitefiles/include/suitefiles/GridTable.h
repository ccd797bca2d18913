// The grid tables of the damped stress inversion (Hardebeck and Michael
// 2006, "Damped regional-scale stress inversions", J. Geophys. Res. 111,
// B11310; the tables its programs and their MATLAB wrapper MSATSI read):
// one focal mechanism a line,
//   x y dip-direction dip rake          (2-D: a profile or a map)
//   x y z t dip-direction dip rake      (4-D: depth and time too)
// fields separated by blanks, tabs or commas, numbers in any decimal or
// exponent form ("1.7500000e+002"). Blank lines and lines that begin with
// "#" are skipped. Every line of a table has the same number of columns.
//
// Real tables hold dip directions beyond 0..360 and dips beyond 90 (an
// overturned plane, measured past the vertical). Both are read through
// `turnedOver`.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string_view>
#include <vector>

#include "suitefiles/ImportFocal.h"

namespace orvanta::suitefiles {

// A plane as the stress-inversion tables write it, turned into the form the
// suite holds: dip direction in [0, 360), dip 0..90, rake -180..180 (Aki and
// Richards, from the strike DD - 90).
// - The dip direction is taken modulo 360 (432 is 72, -10 is 350).
// - A dip D over 90 (up to 180) is the same plane seen from its other side:
//   dipping 180 - D towards DD + 180. Its strike turns by 180 degrees, and
//   the block above the plane is now the other block, so the rake that keeps
//   the same relative motion of the two blocks is -R. With strike phi, the
//   hanging block's slip of (phi, D, R),
//     (cos R cos phi + sin R cos D sin phi, cos R sin phi - sin R cos D cos phi,
//      -sin R sin D)   (north, east, down),
//   is minus the slip of (phi + 180, 180 - D, -R), and so is its normal
//   (-sin D sin phi, sin D cos phi, -cos D): the pair (normal, slip) changes
//   sign as a whole, the fault and the motion across it stay the same.
// Nothing for a value that is not finite, a dip outside 0..180 or a rake
// outside -180..180.
std::optional<FocalRecord> turnedOver(double dipDirection, double dip, double rake);

// One line of a grid table: its coordinates (z and t 0 in a 2-D table), its
// plane turned over as above, and its line number.
struct GridRow {
  std::array<double, 4> at{};
  FocalRecord plane;
  std::uint64_t line = 0;
};

struct GridTable {
  int dimensions = 0;  // 2 or 4; 0 for a table without rows
  std::vector<GridRow> rows;
};

// Reads a whole grid table (`name` for messages). A bad line (a wrong count
// of columns, a field that is no number, a dip outside 0..180, a rake
// outside -180..180) is a RuntimeError that names the line and quotes it;
// with `skipBad` it goes to `warn` and the line is left out.
GridTable readGridTable(std::istream& in, std::string_view name, bool skipBad, const Warning& warn);

}  // namespace orvanta::suitefiles
