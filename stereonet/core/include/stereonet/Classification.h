// Focal mechanisms classed by the plunges of their P, B and T axes.
//
// Frohlich (1992, Triangle diagrams: ternary graphs to display similarity
// and diversity of earthquake focal mechanisms, PEPI 75, 193-198): a
// mechanism is strike-slip when B plunges more than 60 degrees, a thrust
// when T plunges more than 50 degrees, normal when P plunges more than 60
// degrees, and odd otherwise. The three plunges obey
//   sin^2 pP + sin^2 pB + sin^2 pT = 1,
// so at most one of the three tests holds.
//
// The finer classes of FMC (Alvarez-Gomez 2014, FMC: a program to manage,
// classify and plot focal mechanism data): the steepest axis names the
// class; at 67.5 degrees or more the class is pure (N, SS or R); below it
// the class is mixed when the second steepest axis is the one next to it
// on the diagram's side (P and B: N-SS, B and P: SS-N, B and T: SS-R, T and
// B: R-SS), and stays N or R when the second steepest is the opposite one
// (P then T, T then P), there being no normal-reverse class.
//
// The ternary diagram (Kaverina, Lander and Prozorov 1996, Geophys. J. Int.
// 125, 249-265, the gnomonic form of Frohlich's triangle): with
//   z = atan(sin pT / sin pP) - 45 degrees and psi = 35.26 degrees,
//   h = cos pB sin z / (sin psi sin pB + cos psi cos pB cos z)
//   v = (cos psi sin pB - sin psi cos pB cos z) / (same denominator),
// strike-slip (B vertical) at the top (0, sqrt 2), thrust (T vertical) at
// the lower right (1.2247, -0.7071), normal (P vertical) at the lower left.
#pragma once

#include <string_view>
#include <vector>

#include "stereonet/Projection.h"

namespace orvanta::stereonet {

struct AxisPlunges {
  double p = 0, b = 0, t = 0;  // degrees, 0 to 90
};

enum class FrohlichClass { StrikeSlip, Thrust, Normal, Odd };
FrohlichClass frohlichClass(const AxisPlunges& plunges);
// "strike-slip", "thrust", "normal", "odd".
std::string_view frohlichName(FrohlichClass c);

enum class FmcClass { Normal, NormalStrikeSlip, StrikeSlipNormal, StrikeSlip, StrikeSlipReverse,
                      ReverseStrikeSlip, Reverse };
FmcClass fmcClass(const AxisPlunges& plunges);
// "N", "N-SS", "SS-N", "SS", "SS-R", "R-SS", "R".
std::string_view fmcName(FmcClass c);
inline constexpr int kFmcClasses = 7;

// The point of a mechanism on the ternary diagram.
Point ternaryPoint(const AxisPlunges& plunges);
// The three corners: normal, strike-slip, thrust.
std::vector<Point> ternaryCorners();
// Frohlich's boundaries on the diagram, each a polyline: B at 60, T at 50
// and P at 60 degrees.
std::vector<Polyline> frohlichBoundaries();

}  // namespace orvanta::stereonet
