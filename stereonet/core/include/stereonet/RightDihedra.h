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
// The shares, in percent (0 to 100), fill a DensityGrid on the net's
// nodes, so that the stereonet's contours and colour bands draw them; the
// nodes well past the primitive hold -1, below every level, and close
// every contour.
#pragma once

#include <vector>

#include "stereonet/Beachball.h"
#include "stereonet/Density.h"

namespace orvanta::stereonet {

// The pressure-dihedra share of `tensors` (double couples, or any moment
// tensors: a line counts where the tensor's radiation is negative) at each
// node of a grid of `nodes` across on `net`. No tensors give zeros.
DensityGrid rightDihedra(const std::vector<MomentTensor>& tensors, const Net& net, int nodes = kGridNodes);

// Levels every 10 percent from 10 to 90.
std::vector<double> rightDihedraLevels();

}  // namespace orvanta::stereonet
