// Notations of a fault plane and its striae as catalogues and field books
// write them, turned into the suite's: dip direction, dip, and the rake of
// the hanging block's slip.
//
// Frame: azimuths in degrees clockwise from north, dips in degrees below the
// horizontal, as everywhere in the suite. A plane is its dip direction DD and
// dip D; its strike under the right-hand rule is phi = DD - 90 (right hand on
// the plane, fingers down-dip, thumb along strike). A rake R is the Aki and
// Richards rake of convert/FaultSlip.h: the angle in the plane from the
// strike phi, positive upward, so that the hanging block's slip has
//   north  cos R cos phi + sin R cos D sin phi
//   east   cos R sin phi - sin R cos D cos phi
//   down  -sin R sin D.
// Normal slip has R in [-180, 0], reverse slip in [0, 180]; R = 0 is
// left-lateral (sinistral), R = +-180 right-lateral (dextral).
//
// Every function is pure and keeps no state. Readers of a text return the
// value and its problem together (Read<T>); the record readers turn a
// problem into a RuntimeError naming the file, the line and the column.
#pragma once

#include <optional>
#include <string_view>

namespace orvanta::suitefiles {

// What can be wrong with one field. Closed list; problemText gives the line
// each one shows in a message.
enum class FieldProblem {
  None,
  NotANumber,        // not a number in the field grammar
  TooLarge,          // a number beyond a double
  OutOfRange,        // a number outside the range its column allows
  UnknownLetters,    // letters that are not a compass direction
  LettersAlongStrike,  // the letters name neither side of the plane, or neither end of the strike
  AzimuthOnVerticalPlane,  // a striae azimuth off the strike of a vertical plane
  SenseUnknown,      // not N, R, I, D or S
  SenseNotShown,     // the striae too near horizontal (dip slip) or the dip line (strike slip)
};
std::string_view problemText(FieldProblem problem);

template <class T>
struct Read {
  T value{};
  FieldProblem problem = FieldProblem::None;
  bool ok() const { return problem == FieldProblem::None; }
};

// A decimal number in the suite's field grammar (textrec/Number.h: an
// optional sign, digits with at most one point, an optional exponent):
// "175", "-30.5", ".5", "1.7500000e+002", "+12". The whole text is the
// number: no blanks, no "inf", "nan" or hexadecimal. A magnitude too small
// for a double reads as 0; one too large is TooLarge.
Read<double> readNumber(std::string_view text);

// True when `text` is a number of that grammar, without computing its value
// (so a magnitude beyond a double is still a number here): for the columns
// whose values are checked but not used.
bool isNumber(std::string_view text);

// An azimuth brought into [0, 360): 360 -> 0, -90 -> 270, 725 -> 5. The
// result is never -0. Input finite.
double azimuthIn360(double azimuth);

// The dip direction of a plane whose strike follows the right-hand rule:
// strike + 90 in [0, 360). 300 -> 30, 0 -> 90, 270 -> 0, 45.5 -> 135.5; a
// value a hair below 360, which a record file's 15 digits would write as
// 360 (269.9999999999999 -> 359.9999999999999), is 0.
double dipDirectionFromStrike(double strike);

// ---- Field notation ---------------------------------------------------------

// A compass direction in letters, case-insensitive: N, NE, E, SE, S, SW, W,
// NW give 0, 45, ..., 315. Anything else is UnknownLetters.
Read<double> compassAzimuth(std::string_view letters);

// A strike as an azimuth from 0 to 360 ("300", "30.5") or in quadrant form:
// N or S, an angle from 0 to 90, E or W, measured from north or south
// towards east or west. N30E -> 30, N30W -> 330, S45W -> 225, S45E -> 135,
// N90E -> 90. Case-insensitive. Returned in [0, 360).
Read<double> readStrike(std::string_view field);

// A dip from 0 to 90, optionally followed by the letters of the side it
// dips to: "61", "61S", "45NW". `side` holds the letters' azimuth.
struct DipField {
  double dip = 0;
  std::optional<double> side;
};
Read<DipField> readDip(std::string_view field);

// The dip direction of a plane from its strike (any azimuth) and the side
// its dip letters name. Without letters the right-hand rule holds: strike +
// 90. With letters, the side of the strike they lie on: when they lie
// within 90 degrees of strike + 90 that is the dip direction, when beyond,
// strike - 90 (the strike was written from its other end). Letters exactly
// along the strike (strike 0, letters N) are LettersAlongStrike.
// Strike 30: no letters -> 120; "SE" -> 120; "NE" -> 120 (75 degrees from
// 120); "NW" -> 300; "N" -> 300. Strike 45, "NE" or "SW" -> problem.
Read<double> dipDirectionFromSide(double strike, std::optional<double> side);

// The third column of a field line: the rake (pitch) of the striae, 0 to
// 90 degrees within the plane, with the letters of the end of the strike it
// is measured from ("80E", "58W", "50S"), or a bare number from 0 to 360,
// the azimuth (trend) of the striae.
struct StriaeField {
  double angle = 0;             // the pitch, or the azimuth when `end` is empty
  std::optional<double> end;    // azimuth of the end's letters
};
Read<StriaeField> readStriae(std::string_view field);

// The rake of the striae's downward-pointing direction, in [-180, 0], from
// a pitch measured from the end of the strike that `end` names: the end
// phi = DD - 90 when `end` lies within 90 degrees of it (rake -pitch), the
// other end phi + 180 when beyond (rake pitch - 180); exactly across
// (strike N-S, letter E) is LettersAlongStrike. A pitch of 90 (the dip
// line) is -90 from either end.
// DD 120 (strike 30), pitch 80 from E -> -80; from W -> -100; from S -> -100.
Read<double> downwardRakeFromPitch(double dipDirection, double pitch, double end);

// The rake of the striae's downward-pointing direction, in [-180, 0], from
// their azimuth on a plane (DD, D). The azimuth may name either direction
// of the striae: one on the up-dip side of the strike is turned by 180.
// With beta the angle from phi = DD - 90 to that direction, clockwise, in
// [0, 180]: rake = -atan2(sin beta, cos beta cos D), in degrees. Along the
// strike: 0 (towards phi) or -180; along DD: -90. On a vertical plane the
// horizontal trace of every striae but the horizontal ones is the strike,
// so an azimuth off the strike is AzimuthOnVerticalPlane.
// DD 90, D 60: azimuth 90 -> -90; 45 -> -63.43 (tan 63.43 = tan 45 / cos 60);
// 135 -> -116.57; 270 (the up-dip direction of the dip line) -> -90; 0 -> 0;
// 180 -> -180.
Read<double> downwardRakeFromAzimuth(double dipDirection, double dip, double azimuth);

// ---- Sense of slip -----------------------------------------------------------

enum class Sense { Normal, Reverse, Dextral, Sinistral };

// A sense column, case-insensitive: N (normal), R or I (reverse, inverse),
// D (dextral), S (sinistral).
Read<Sense> readSense(std::string_view field);

// How near the horizontal (for a normal or reverse sense) or the dip line
// (for a dextral or sinistral sense) striae may lie, as a pitch within the
// plane, before the sense no longer tells the direction of slip: 5 degrees.
// Striae with a pitch below 5 are refused for normal and reverse, above 85
// for dextral and sinistral; 5 and 85 are accepted.
inline constexpr double kSenseThreshold = 5;

// The rake of the hanging block's slip: the direction along the striae,
// whose downward direction has rake `downwardRake` in [-180, 0], that the
// sense selects. Normal: the downward direction (R = downwardRake);
// reverse: the upward one (downwardRake + 180); sinistral: the one with
// cos R > 0; dextral: the one with cos R < 0. Returns SenseNotShown as
// above. Downward rake -30: normal -30, reverse 150, sinistral -30,
// dextral 150; -150: normal -150, reverse 30, sinistral 30, dextral -150.
Read<double> slipRake(double downwardRake, Sense sense);

}  // namespace orvanta::suitefiles
