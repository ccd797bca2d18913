// Right dihedra (Angelier and Mechler 1977, Sur une methode graphique de
// recherche des contraintes principales egalement utilisable en tectonique
// et en seismologie: la methode des diedres droits, Bull. Soc. geol. France
// 7, 1309-1318): each fault with its slip, or each double couple, splits
// the sphere into two pressure and two tension dihedra, bounded by the
// fault plane and the auxiliary plane. The pressure dihedra hold the P
// axis: for the normal n and the slip s of the hanging block, the lines g
// with (n.g)(s.g) < 0, where a seismologist reads dilatational first
// motions. The largest compression lies in the pressure dihedra of every
// fault that moved under it, so the share of faults whose pressure
// dihedra hold a line, counted at every node of the net, is highest near
// sigma 1 and lowest near sigma 3.
//
// A line near a mechanism's plane counts in proportion to how far it lies
// on the pressure side: half on the plane, fully where the sine of its
// angle to the plane reaches kRampNodes grid spacings (at the primitive,
// where the equal-area net halves radial angles, one and a half
// spacings), so that the contours of the shares run along the planes
// instead of along the grid's steps; farther off it counts fully or not at
// all. A moment tensor counts by its best double
// couple.
//
// The shares, in percent (0 to 100), fill a DensityGrid on the net's
// nodes, so that the stereonet's contours and colour bands draw them; the
// nodes well past the primitive hold -1, below every level, and close
// every contour.
#pragma once

#include <vector>

#include "stereonet/Beachball.h"
#include "stereonet/Density.h"

namespace orvanta::stereonet {

inline constexpr double kRampNodes = 3;

// The pressure-dihedra share of `tensors` at each node of a grid of
// `nodes` across on `net`. No tensors give zeros.
DensityGrid rightDihedra(const std::vector<MomentTensor>& tensors, const Net& net, int nodes = kGridNodes);

// Levels every 10 percent from 10 to 90.
std::vector<double> rightDihedraLevels();

// Where the contour of a level is drawn. Away from the planes the shares
// of n mechanisms are whole multiples of 100 / n, so the region of shares
// at `level` or more is bounded by the planes themselves, where the ramp
// stands half way between the multiple below the level and the one at or
// above it: (ceil(level n / 100) - 0.5) 100 / n. A contour drawn at the
// level itself would follow the grid's nodes along a plateau. No
// mechanisms: the level.
double rightDihedraThreshold(double level, std::uint64_t mechanisms);

}  // namespace orvanta::stereonet
