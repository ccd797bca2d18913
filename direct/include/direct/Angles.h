// Direction angles of a line and its plunge and trend.
//
// Frame: north (horizontal), east (horizontal) and down (vertical). A line is
// a unit vector whose components are its direction cosines cN, cE, cV: the
// cosines of its direction angles N, E and V, the angles it makes with the
// north, east and down axes.
//
// Plunge P is the angle of the line below the horizontal (positive downward,
// negative for a line pointing upward, -90 to 90). Trend T is the azimuth of
// its horizontal projection, clockwise from north (0 to 359.99 as produced
// here).
//
// Units: every angle taken or given is in degrees; inputs must be finite.
// Arithmetic is IEEE double throughout, with pi computed as 4*atan(1) and
// degrees turned into radians as x*pi/180 (the product first). The order of
// evaluation below is part of the contract: the results are compared to the
// last digit.
//
// Cut rule: every result is cut DOWN to a fixed number of decimals with
// floor(10^k * x) / 10^k, k = 2 for angles, plunge and trend, k = 3 for the
// sum of squares. This is neither rounding to nearest nor cutting toward
// zero: 70.8973 gives 70.89 and -35.2644 gives -35.27. The floor is taken of
// the value as computed, so a result whose exact value is a whole hundredth
// shows the next lower hundredth when the computation lands a hair below it.
//
// Failures: orvanta::RuntimeError, kind DivisionByZero, where a square root
// or a cosine in a denominator evaluates to exactly 0 (a line along an axis),
// and kind Overflow where an angle is too large to be turned into radians.
// The detail names the angle and shows the numbers given in their compact
// form (compactForm in NumberText.h): "the angle with the horizontal-north
// axis of the line with plunge 1e-320 and trend 0 (a line along an axis)".
// The functions keep no state.
#pragma once

namespace orvanta::direct {

// Plunge and trend of a line, in degrees, multiples of 0.01 as computed.
struct PlungeTrend {
  double plunge = 0;
  double trend = 0;
};

// Direction angles V, N, E of a line, in degrees.
struct DirectionAngles {
  double vertical = 0;  // V, with the down axis
  double north = 0;     // N, with the north axis
  double east = 0;      // E, with the east axis
};

// ---- Plunge and trend from the direction angles ----------------------------

// Trend from N and E: t = atan(cE / cN), plus pi when cN < 0; then
// T = floor(18000 * t / pi) / 100, and 360 + T when T < 0 (the cut comes
// before the addition, so -35.2644 becomes -35.27 and then 324.73).
// Result 0 to 359.99. Throws DivisionByZero if cN evaluates to exactly 0,
// which no angle of ordinary size does (cos of 90 degrees is about 6e-17).
double trendFromAngles(double north, double east);

// Plunge from V: cV = cos V, replaced by 0.9999999 when exactly 1 (so V = 0
// gives 89.97), p = atan(cV / sqrt(1 - cV*cV)) (arcsin cV), then
// P = floor(18000 * p / pi) / 100. Result -90 to 89.97; 90 - V, cut, for V
// strictly between 0 and 180. Throws DivisionByZero when cV is exactly -1
// (V = 180: a line pointing straight up).
double plungeFromAngles(double vertical);

// Both of the above; the trend is computed first. V, N and E are never
// tested against each other: a triple that is no real direction still gets
// the plunge of its V and the trend of its N and E.
PlungeTrend plungeTrendFromAngles(double vertical, double north, double east);

// ---- Direction angles from plunge and trend --------------------------------
//
// With d = (P + 90) * pi / 180, each angle is the arc cosine of one cosine X
// computed as a = atan(-X / sqrt(1 - X*X)) + 2*atan(1), then cut as
// floor(100 * a * 180 / pi) / 100 (the products first, left to right).
// Results 0 to 180, multiples of 0.01. Each throws DivisionByZero when its
// X evaluates to exactly +1 or -1, so the square root is 0: a line along an
// axis. The three are separate so that a caller can finish V before N is
// begun, and N before E.

// V from X = -cos d (sin P). Fails for P = 90 or -90.
double verticalFromPlungeTrend(double plunge, double trend);

// N from X = cos(T * pi / 180) * sin d (cos P cos T). Fails for P = 0 with
// T = 0, 180 or 360.
double northFromPlungeTrend(double plunge, double trend);

// E from X = sin(T * pi / 180) * sin d (cos P sin T). Fails for P = 0 with
// T = 90 or 270.
double eastFromPlungeTrend(double plunge, double trend);

// V, then N, then E; a failure in a later angle is thrown after the earlier
// ones have been computed.
DirectionAngles anglesFromPlungeTrend(double plunge, double trend);

// ---- Sum-of-squares check --------------------------------------------------

// S = (cos^2 V + cos^2 N) + cos^2 E, added in this order, cut as
// floor(1000 * S) / 1000: 1 for a real direction computed on or above 1,
// 0.999 for one a hair below. Never fails on finite input of ordinary size.
double sumOfSquares(double vertical, double north, double east);

}  // namespace orvanta::direct
