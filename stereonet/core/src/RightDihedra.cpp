#include "stereonet/RightDihedra.h"

#include <algorithm>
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
  // Each mechanism as the normal and slip of its best double couple.
  struct Planes {
    Vector3 n, s;
  };
  std::vector<Planes> planes;
  planes.reserve(tensors.size());
  const double r = 1 / std::sqrt(2.0);
  for (const MomentTensor& m : tensors) {
    const PrincipalAxes axes = principalAxes(m);
    planes.push_back({r * (axes.t.vector() + axes.p.vector()), r * (axes.t.vector() - axes.p.vector())});
  }
  const double ramp = kRampNodes * grid.spacing;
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
      double inPressure = 0;
      for (const Planes& m : planes) {
        const double a = dot(m.n, g);
        const double b = dot(m.s, g);
        // The sine of the angle to the nearer plane, negative in the
        // pressure dihedra.
        const double off = a * b < 0 ? -std::min(std::abs(a), std::abs(b)) : std::min(std::abs(a), std::abs(b));
        inPressure += std::clamp(0.5 - off / (2 * ramp), 0.0, 1.0);
      }
      const double share = planes.empty() ? 0 : 100.0 * inPressure / static_cast<double>(planes.size());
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

double rightDihedraThreshold(double level, std::uint64_t mechanisms) {
  if (mechanisms == 0) return level;
  const auto n = static_cast<double>(mechanisms);
  const double k = std::max(1.0, std::ceil(level * n / 100 - 1e-9));
  return (k - 0.5) * 100 / n;
}

}  // namespace orvanta::stereonet
