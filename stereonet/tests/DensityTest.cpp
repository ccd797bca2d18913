// Densities: a uniform set reads flat within its noise everywhere, the rim
// included; a tight cluster peaks where it lies; contours close, across the
// rim too.
#include "stereonet/Density.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace orvanta::stereonet {
namespace {

// Seeded uniform numbers in [0, 1), the same on every library.
class Uniform {
 public:
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_{20261213};
};

// A line uniformly distributed over the sphere.
Axis uniformLine(Uniform& u) {
  const double z = 2 * u() - 1;
  const double phi = 2 * kPi * u();
  const double h = std::sqrt(1 - z * z);
  return Axis(Vector3{h * std::cos(phi), h * std::sin(phi), z});
}

// A line within `spread` degrees of `centre`, roughly evenly.
Axis near(Uniform& u, const Axis& centre, double spread) {
  const Vector3 c = centre.vector();
  const Vector3 a = unit(cross(c, std::fabs(c.down) < 0.9 ? Vector3{0, 0, 1} : Vector3{1, 0, 0}));
  const Vector3 b = cross(c, a);
  const double angle = radians(spread) * std::sqrt(u());
  const double phi = 2 * kPi * u();
  return Axis(std::cos(angle) * c + std::sin(angle) * (std::cos(phi) * a + std::sin(phi) * b));
}

struct UniformCase {
  const char* name;
  Projection projection;
  Kernel kernel;
  int lines;
};

void PrintTo(const UniformCase& c, std::ostream* os) { *os << c.name; }

class UniformDensity : public testing::TestWithParam<UniformCase> {};

TEST_P(UniformDensity, IsFlatWithinItsNoiseUpToTheRim) {
  const UniformCase& c = GetParam();
  Uniform u;
  DensityCounter counter(Net(c.projection, Hemisphere::Lower));
  for (int i = 0; i < c.lines; ++i) counter.add(uniformLine(u));
  const DensityGrid grid = counter.density(c.kernel, 3, DensityUnit::StandardDeviations);
  // In standard deviations a uniform density reads its uniform value with
  // a noise of 1 at every node; 5 leaves room for the largest of some ten
  // thousand correlated nodes of a skewed (Poisson-like) count. A rim that
  // missed the lines across it would read half the uniform value there.
  double sum = 0, rimSum = 0;
  int inside = 0, rim = 0;
  for (int j = 0; j < grid.nodes; ++j)
    for (int i = 0; i < grid.nodes; ++i) {
      const Point p = grid.at(i, j);
      const double r = std::hypot(p.x, p.y);
      if (r > 1) continue;
      const double v = grid.value(i, j);
      EXPECT_NEAR(v, grid.uniformValue, 5) << "at " << p.x << ", " << p.y;
      sum += v;
      ++inside;
      if (r > 0.97) {
        rimSum += v;
        ++rim;
      }
    }
  // Means over many kernels' widths are steadier: within half a standard
  // deviation, where a rim without the lines across it would be half the
  // uniform value (1.5 standard deviations and more) off.
  EXPECT_NEAR(sum / inside, grid.uniformValue, 0.5);
  EXPECT_NEAR(rimSum / rim, grid.uniformValue, 0.5);
  // In multiples of a uniform density it reads 1.
  const DensityGrid multiples = counter.density(c.kernel, 3, DensityUnit::UniformMultiples);
  EXPECT_DOUBLE_EQ(multiples.uniformValue, 1);
  const int mid = grid.nodes / 2;
  EXPECT_DOUBLE_EQ(multiples.value(mid, mid), grid.value(mid, mid) / grid.uniformValue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UniformDensity,
    testing::Values(UniformCase{"ExponentialKambEqualArea", Projection::EqualArea, Kernel::ExponentialKamb, 20000},
                    UniformCase{"KambEqualArea", Projection::EqualArea, Kernel::Kamb, 20000},
                    UniformCase{"ExponentialKambEqualAngle", Projection::EqualAngle, Kernel::ExponentialKamb, 20000},
                    // Few lines: the kernel is wide and counts every line.
                    UniformCase{"FewLines", Projection::EqualArea, Kernel::ExponentialKamb, 300}));

TEST(Density, ATightClusterPeaksWhereItLies) {
  for (const Projection projection : {Projection::EqualArea, Projection::EqualAngle})
    for (const Kernel kernel : {Kernel::ExponentialKamb, Kernel::Kamb}) {
      Uniform u;
      const Net net(projection, Hemisphere::Lower);
      DensityCounter counter(net);
      const Axis centre = Axis::fromTrendPlunge({120, 40});
      for (int i = 0; i < 2000; ++i) counter.add(near(u, centre, 4));
      for (int i = 0; i < 2000; ++i) counter.add(uniformLine(u));
      const DensityGrid grid = counter.density(kernel, 3, DensityUnit::StandardDeviations);
      const Point at = net.project(centre);
      EXPECT_LT(std::hypot(grid.maximumAt.x - at.x, grid.maximumAt.y - at.y), 3 * grid.spacing)
          << kernelText(kernel);
      EXPECT_GT(grid.maximum, 10 * grid.uniformValue);
      // Its highest contour is one loop around the cluster.
      const std::vector<double> levels = contourLevels(grid);
      ASSERT_FALSE(levels.empty());
      const std::vector<Contour> lines = contours(grid, {levels.back()});
      ASSERT_EQ(lines[0].loops.size(), 1u);
      double cx = 0, cy = 0;
      for (const Point& p : lines[0].loops[0]) {
        cx += p.x;
        cy += p.y;
      }
      cx /= static_cast<double>(lines[0].loops[0].size());
      cy /= static_cast<double>(lines[0].loops[0].size());
      EXPECT_LT(std::hypot(cx - at.x, cy - at.y), 0.05);
    }
}

TEST(Density, AClusterOnTheRimIsContouredPastItAndClosed) {
  // Horizontal lines about east: half of them show at the east of the net,
  // half at the west. Each side's contour runs past the primitive and
  // closes there, rather than breaking at the rim.
  Uniform u;
  const Net net;
  DensityCounter counter(net);
  for (int i = 0; i < 3000; ++i) counter.add(near(u, Axis::fromTrendPlunge({90, 0}), 5));
  const DensityGrid grid = counter.density(Kernel::ExponentialKamb, 3, DensityUnit::StandardDeviations);
  // The two sides read alike.
  const int mid = grid.nodes / 2;
  const int east = static_cast<int>(std::lround((0.99 + grid.half) / grid.spacing));
  const int west = static_cast<int>(std::lround((-0.99 + grid.half) / grid.spacing));
  EXPECT_NEAR(grid.value(east, mid), grid.value(west, mid), 0.1 * grid.value(east, mid));
  const std::vector<Contour> lines = contours(grid, contourLevels(grid));
  ASSERT_FALSE(lines.empty());
  for (const Contour& contour : lines) {
    ASSERT_EQ(contour.loops.size(), 2u) << contour.level;
    for (const Polyline& loop : contour.loops) {
      EXPECT_DOUBLE_EQ(loop.front().x, loop.back().x);
      EXPECT_DOUBLE_EQ(loop.front().y, loop.back().y);
      double outer = 0;
      for (const Point& p : loop) outer = std::max(outer, std::hypot(p.x, p.y));
      EXPECT_GT(outer, 1) << "the loop at " << contour.level << " stops at the rim";
    }
  }
}

// The density at every node against its definition: the kernel summed
// over every line, each line lying on a node so that its bin is exact.
// Lines enough that the sums run over the bins near each node (and near
// the point opposite, at the rim), not over the whole list of bins.
TEST(Density, IsTheKernelSummedOverEveryLine) {
  for (const Projection projection : {Projection::EqualArea, Projection::EqualAngle})
    for (const Kernel kernel : {Kernel::ExponentialKamb, Kernel::Kamb}) {
      const Net net(projection, Hemisphere::Lower);
      DensityCounter counter(net);
      DensityGrid nodes;
      nodes.nodes = kGridNodes;
      nodes.half = kGridHalfWidth;
      nodes.spacing = 2 * kGridHalfWidth / (kGridNodes - 1);
      Uniform u;
      std::vector<Vector3> lines;
      while (lines.size() < 2000) {
        const Point p = nodes.at(static_cast<int>(u() * kGridNodes), static_cast<int>(u() * kGridNodes));
        if (std::hypot(p.x, p.y) > 0.999) continue;
        const Axis line(net.inverse(p));
        counter.add(line);
        lines.push_back(line.vector());
      }
      const double n = static_cast<double>(lines.size()), s2 = 9;
      // The kernel's definition, as Density.h gives it, for sigma 3.
      const double area = s2 / (n + s2);
      const double f = std::min(2 * (1 + n / s2), 1 / (kMinimumSpread * kMinimumSpread));
      const double cut = kernel == Kernel::Kamb ? 1 - area : 1 - 8 / f;
      const double deviation = kernel == Kernel::Kamb ? std::sqrt(n * area * (1 - area)) : std::sqrt(n * (f / 2 - 1) / (f * f));
      const DensityGrid grid = counter.density(kernel, 3, DensityUnit::StandardDeviations);
      int compared = 0;
      for (int j = 0; j < grid.nodes; ++j)
        for (int i = 0; i < grid.nodes; ++i) {
          if (grid.value(i, j) < 0) continue;
          const Vector3 node = net.inverse(grid.at(i, j));
          double sum = 0;
          for (const Vector3& line : lines) {
            const double c = std::fabs(dot(node, line));
            if (c >= cut) sum += kernel == Kernel::Kamb ? 1 : std::exp(-f * (1 - c));
          }
          ++compared;
          ASSERT_NEAR(grid.value(i, j), sum / deviation, 1e-5 * std::max(1.0, sum / deviation))
              << (projection == Projection::EqualArea ? "equal-area" : "equal-angle") << ", " << kernelText(kernel)
              << ", node " << i << ", " << j;
        }
      EXPECT_GT(compared, 18000);
    }
}

// Grids computed together, on any number of threads, are each counter's
// own grid, to the last bit: the P and T axes of a catalogue, and counters
// of different counts, which share nothing.
TEST(Density, GridsComputedTogetherAreEachCountersOwn) {
  Uniform u;
  DensityCounter p{Net()}, t{Net()}, fewer{Net()};
  const Axis centre = Axis::fromTrendPlunge({120, 50});
  for (int i = 0; i < 3000; ++i) {
    p.add(near(u, centre, 25));
    t.add(uniformLine(u));
    if (i % 3 == 0) fewer.add(uniformLine(u));
  }
  for (const Kernel kernel : {Kernel::ExponentialKamb, Kernel::Kamb})
    for (const std::vector<const DensityCounter*>& set : {std::vector<const DensityCounter*>{&p, &t},
                                                          std::vector<const DensityCounter*>{&t, &fewer}})
      for (const unsigned threads : {1u, 3u}) {
        const std::vector<DensityGrid> together = densities(set, kernel, 3, DensityUnit::StandardDeviations, threads);
        ASSERT_EQ(together.size(), set.size());
        for (std::size_t m = 0; m < set.size(); ++m) {
          const DensityGrid alone = set[m]->density(kernel, 3, DensityUnit::StandardDeviations);
          EXPECT_EQ(together[m].values, alone.values) << kernelText(kernel) << ", " << threads << " threads";
          EXPECT_EQ(together[m].maximum, alone.maximum);
          EXPECT_EQ(together[m].maximumAt.x, alone.maximumAt.x);
          EXPECT_EQ(together[m].maximumAt.y, alone.maximumAt.y);
          EXPECT_EQ(together[m].lines, set[m]->count());
        }
      }
}

TEST(Density, LevelsAreRoundSteps) {
  DensityGrid grid;
  grid.unit = DensityUnit::StandardDeviations;
  grid.maximum = 9;
  EXPECT_EQ(contourLevels(grid), (std::vector<double>{2, 4, 6, 8}));
  grid.maximum = 130;
  EXPECT_EQ(contourLevels(grid), (std::vector<double>{20, 40, 60, 80, 100, 120}));
  grid.unit = DensityUnit::UniformMultiples;
  grid.maximum = 3.5;
  EXPECT_EQ(contourLevels(grid), (std::vector<double>{1, 2, 3}));
}

}  // namespace
}  // namespace orvanta::stereonet
