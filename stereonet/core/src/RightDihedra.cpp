#include "stereonet/RightDihedra.h"

#include <cmath>

namespace orvanta::stereonet {

DensityGrid rightDihedra(const std::vector<MomentTensor>& tensors, const Net& net, int nodes) {
  DensityGrid grid;
  grid.nodes = nodes;
  grid.half = kGridHalfWidth;
  grid.spacing = 2 * kGridHalfWidth / (nodes - 1);
  grid.values.assign(static_cast<std::size_t>(nodes) * static_cast<std::size_t>(nodes), -1);
  grid.lines = tensors.size();
  grid.unit = DensityUnit::UniformMultiples;
  std::vector<MomentTensor> scaled;
  scaled.reserve(tensors.size());
  for (const MomentTensor& m : tensors) scaled.push_back(m.scaled());
  // Nodes up to two spacings past the primitive carry values (the shares
  // are those of the lines' other ends there), so that a contour meets the
  // rim where it should; the rest stay below every level.
  const double reach = 1 + 2 * grid.spacing;
  grid.maximum = 0;
  for (int j = 0; j < nodes; ++j) {
    for (int i = 0; i < nodes; ++i) {
      const Point p = grid.at(i, j);
      const double r = std::hypot(p.x, p.y);
      if (r > reach) continue;
      const Vector3 g = net.inverse(p);
      std::size_t inPressure = 0;
      for (const MomentTensor& m : scaled)
        if (m.radiation(g) < 0) ++inPressure;
      const double share = scaled.empty() ? 0 : 100.0 * static_cast<double>(inPressure) / static_cast<double>(scaled.size());
      grid.values[static_cast<std::size_t>(j) * static_cast<std::size_t>(nodes) + static_cast<std::size_t>(i)] = share;
      if (r <= 1 && share > grid.maximum) {
        grid.maximum = share;
        grid.maximumAt = p;
      }
    }
  }
  return grid;
}

std::vector<double> rightDihedraLevels() {
  std::vector<double> levels;
  for (int k = 1; k <= 9; ++k) levels.push_back(10.0 * k);
  return levels;
}

}  // namespace orvanta::stereonet
