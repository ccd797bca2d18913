/*
 * Classifies focal mechanisms by the plunges of their P, B and T axes in degrees, given in that
 * order, and places them on a ternary diagram. The two classifications test fixed thresholds on
 * the plunges; ternaryPoint maps plunges to plane coordinates, and ternaryCorners and
 * frohlichBoundaries draw the triangle and the curves of those thresholds through the same
 * mapping.
 */
#include "stereonet/Classification.h"

#include <algorithm>
#include <cmath>

#include "stereonet/Sphere.h"

namespace orvanta::stereonet {

FrohlichClass frohlichClass(const AxisPlunges& a) {
  // The tests run in this order, so a mechanism meeting more than one threshold takes the first.
  if (a.b > 60) return FrohlichClass::StrikeSlip;
  if (a.t > 50) return FrohlichClass::Thrust;
  if (a.p > 60) return FrohlichClass::Normal;
  return FrohlichClass::Odd;
}

std::string_view frohlichName(FrohlichClass c) {
  switch (c) {
    case FrohlichClass::StrikeSlip: return "strike-slip";
    case FrohlichClass::Thrust: return "thrust";
    case FrohlichClass::Normal: return "normal";
    case FrohlichClass::Odd: break;
  }
  return "odd";
}

FmcClass fmcClass(const AxisPlunges& a) {
  constexpr double kPure = 67.5;
  // The largest plunge names the main class, ties going to normal, then strike-slip; below 67.5
  // the next largest names the mixed class, so p 50, b 30, t 20 gives N-SS.
  if (a.p >= a.b && a.p >= a.t) {
    if (a.p >= kPure) return FmcClass::Normal;
    return a.b > a.t ? FmcClass::NormalStrikeSlip : FmcClass::Normal;
  }
  if (a.b >= a.t) {
    if (a.b >= kPure) return FmcClass::StrikeSlip;
    return a.p > a.t ? FmcClass::StrikeSlipNormal : FmcClass::StrikeSlipReverse;
  }
  if (a.t >= kPure) return FmcClass::Reverse;
  return a.b > a.p ? FmcClass::ReverseStrikeSlip : FmcClass::Reverse;
}

std::string_view fmcName(FmcClass c) {
  switch (c) {
    case FmcClass::Normal: return "N";
    case FmcClass::NormalStrikeSlip: return "N-SS";
    case FmcClass::StrikeSlipNormal: return "SS-N";
    case FmcClass::StrikeSlip: return "SS";
    case FmcClass::StrikeSlipReverse: return "SS-R";
    case FmcClass::ReverseStrikeSlip: return "R-SS";
    case FmcClass::Reverse: break;
  }
  return "R";
}

Point ternaryPoint(const AxisPlunges& a) {
  const double psi = radians(35.26438968);  // atan(1 / sqrt 2)
  const double st = std::sin(radians(a.t));
  const double sp = std::sin(radians(a.p));
  const double sb = std::sin(radians(a.b));
  const double cb = std::cos(radians(a.b));
  // z runs from -45 degrees for pure P to +45 for pure T; with both plunges zero (B vertical) it
  // is 0.
  const double z = (st == 0 && sp == 0) ? 0 : std::atan2(st, sp) - kPi / 4;
  const double denominator = std::sin(psi) * sb + std::cos(psi) * cb * std::cos(z);
  // Worked corners: P vertical gives z -45, denominator 0.5774, so (-1.2247, -0.7071); B vertical
  // gives (0, 1.4142).
  return {cb * std::sin(z) / denominator, (std::cos(psi) * sb - std::sin(psi) * cb * std::cos(z)) / denominator};
}

std::vector<Point> ternaryCorners() {
  return {ternaryPoint({90, 0, 0}), ternaryPoint({0, 90, 0}), ternaryPoint({0, 0, 90})};
}

std::vector<Polyline> frohlichBoundaries() {
  // Along a curve of one plunge fixed at `fixed`, the other two share
  // cos^2 of it: sin = cos(fixed) cos a and cos(fixed) sin a.
  std::vector<Polyline> out;
  const auto curve = [](double fixed, int which) {
    Polyline line;
    const double c = std::cos(radians(fixed));
    // 91 points, one per degree of a, from the first varying plunge at its largest to the second
    // at its largest.
    for (int k = 0; k <= 90; ++k) {
      const double a = radians(k);
      const double first = degrees(std::asin(c * std::cos(a)));
      const double second = degrees(std::asin(c * std::sin(a)));
      AxisPlunges plunges;
      if (which == 0) plunges = {first, fixed, second};       // B fixed: P, T vary
      else if (which == 1) plunges = {first, second, fixed};  // T fixed
      else plunges = {fixed, first, second};                   // P fixed
      line.push_back(ternaryPoint(plunges));
    }
    return line;
  };
  out.push_back(curve(60, 0));
  out.push_back(curve(50, 1));
  out.push_back(curve(60, 2));
  return out;
}

}  // namespace orvanta::stereonet
