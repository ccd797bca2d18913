#include "stereonet/Density.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <limits>
#include <unordered_map>

namespace orvanta::stereonet {
namespace {

// Nodes farther past the primitive than this many spacings are outside
// the count: they hold kOutside.
constexpr double kPastRim = 3;
constexpr double kOutside = -1;
// The exponential kernel is summed where it is above e^-kExponentCut of its
// peak (0.03 percent).
constexpr double kExponentCut = 8;

struct KernelShape {
  double cutCosine = 0;  // bins with |c| below this add nothing
  double f = 0;          // exponential Kamb
  double standardDeviation = 0;
  double expected = 0;   // the kernel sum of a uniform density
};

KernelShape shapeOf(Kernel kernel, double sigma, double n) {
  KernelShape shape;
  const double s2 = sigma * sigma;
  if (kernel == Kernel::Kamb) {
    const double area = std::max(s2 / (n + s2), 1 - std::cos(kMinimumSpread));
    shape.cutCosine = 1 - area;
    shape.standardDeviation = std::sqrt(n * area * (1 - area));
    shape.expected = n * area;
  } else {
    const double f = std::min(2 * (1 + n / s2), 1 / (kMinimumSpread * kMinimumSpread));
    shape.f = f;
    shape.cutCosine = std::max(0.0, 1 - kExponentCut / f);
    shape.standardDeviation = std::sqrt(n * (f / 2 - 1) / (f * f));
    shape.expected = n * (1 - std::exp(-f)) / f;
  }
  return shape;
}

}  // namespace

std::string_view unitText(DensityUnit unit) {
  return unit == DensityUnit::StandardDeviations ? "standard deviations" : "multiples of a uniform density";
}

std::string_view kernelText(Kernel kernel) { return kernel == Kernel::Kamb ? "Kamb" : "exponential Kamb"; }

DensityCounter::DensityCounter(Net net, int nodes)
    : net_(net),
      nodes_(nodes),
      spacing_(2 * kGridHalfWidth / (nodes - 1)),
      perSpacing_(1 / spacing_),
      bins_(static_cast<std::size_t>(nodes) * nodes, 0) {}

void DensityCounter::add(const Axis& line) {
  const Point p = net_.project(line);
  // Both are at least 0: a line's point is within the primitive.
  const int i = static_cast<int>((p.x + kGridHalfWidth) * perSpacing_ + 0.5);
  const int j = static_cast<int>((p.y + kGridHalfWidth) * perSpacing_ + 0.5);
  const std::size_t bin = static_cast<std::size_t>(std::clamp(j, 0, nodes_ - 1)) * nodes_ + std::clamp(i, 0, nodes_ - 1);
  if (bins_[bin]++ == 0) occupied_.push_back(static_cast<std::uint32_t>(bin));
  ++count_;
}

DensityGrid DensityCounter::density(Kernel kernel, double sigma, DensityUnit unit) const {
  return std::move(densities({this}, kernel, sigma, unit).front());
}

std::vector<DensityGrid> densities(const std::vector<const DensityCounter*>& counters, Kernel kernel, double sigma,
                                   DensityUnit unit, unsigned threads) {
  if (counters.empty()) return {};
  const DensityCounter& first = *counters.front();
  for (const DensityCounter* counter : counters)
    if (counter->nodes_ != first.nodes_ || counter->count_ != first.count_ ||
        counter->net_.projection() != first.net_.projection() || counter->net_.hemisphere() != first.net_.hemisphere()) {
      // Unlike counters share nothing: each alone.
      std::vector<DensityGrid> grids;
      for (const DensityCounter* c : counters) grids.push_back(c->density(kernel, sigma, unit));
      return grids;
    }
  const Net& net = first.net_;
  const int nodes = first.nodes_;
  const double spacing = first.spacing_;
  const std::size_t total = first.bins_.size();
  const std::size_t layers = counters.size();

  std::vector<DensityGrid> grids(layers);
  for (DensityGrid& grid : grids) {
    grid.nodes = nodes;
    grid.half = kGridHalfWidth;
    grid.spacing = spacing;
    grid.lines = first.count_;
    grid.unit = unit;
    grid.values.assign(total, kOutside);
  }

  std::vector<Vector3> directions(total);
  std::vector<char> counted(total, 0);
  const double reach = 1 + kPastRim * spacing;
  for (int j = 0; j < nodes; ++j)
    for (int i = 0; i < nodes; ++i) {
      const Point p = grids.front().at(i, j);
      const std::size_t k = static_cast<std::size_t>(j) * nodes + i;
      if (std::hypot(p.x, p.y) > reach) continue;
      directions[k] = net.inverse(p);
      counted[k] = 1;
    }

  const double n = static_cast<double>(first.count_);
  const KernelShape shape = shapeOf(kernel, sigma, std::max(n, 1.0));
  const double scale = unit == DensityUnit::StandardDeviations ? 1 / shape.standardDeviation : 1 / shape.expected;
  for (DensityGrid& grid : grids) grid.uniformValue = shape.expected * scale;

  // The weights of the exponential kernel, by 1 - |c|, in a table. A
  // weight is computed without a branch on the line or its count: the sums
  // run over every bin near a node, most of them within the cut, and an
  // empty bin adds 0.
  constexpr int kTable = 4096;
  std::array<double, kTable + 1> weights{};
  const double tableStep = (1 - shape.cutCosine) / kTable;
  const double perStep = 1 / tableStep;
  for (int t = 0; t <= kTable; ++t) weights[static_cast<std::size_t>(t)] = std::exp(-shape.f * t * tableStep);
  const auto weight = [&](double c) {
    const double inside = c >= shape.cutCosine ? 1.0 : 0.0;
    if (kernel == Kernel::Kamb) return inside;
    const double at = std::min((1 - c) * perStep, static_cast<double>(kTable));
    const auto t = std::min(static_cast<std::size_t>(at), static_cast<std::size_t>(kTable - 1));
    const double frac = at - static_cast<double>(t);
    return inside * (weights[t] + frac * (weights[t + 1] - weights[t]));
  };

  // The bins' lines, and each counter's counts, each in an array of its
  // own for the sums.
  std::vector<double> north(total), east(total), down(total);
  for (std::size_t b = 0; b < total; ++b) {
    north[b] = directions[b].north;
    east[b] = directions[b].east;
    down[b] = directions[b].down;
  }
  std::vector<std::vector<double>> counts(layers, std::vector<double>(total));
  for (std::size_t m = 0; m < layers; ++m)
    for (std::size_t b = 0; b < total; ++b) counts[m][b] = counters[m]->bins_[b];

  // The bins around a point of the net that can hold a line within the
  // cut angle: on the net a distance on the sphere is never shorter than
  // on the net inside the primitive, and the point and each line are
  // rounded to their nearest nodes, so a disc of the cut angle and the two
  // roundings (half a diagonal each) around the point's node.
  const double cutAngle = std::acos(std::clamp(shape.cutCosine, -1.0, 1.0));
  const double reachNodes = cutAngle / spacing + std::sqrt(2.0);
  const int boxNodes = static_cast<int>(std::ceil(reachNodes));
  const std::size_t boxBins = static_cast<std::size_t>(2 * boxNodes + 1) * (2 * boxNodes + 1);
  // Few lines: each counter sums over its occupied bins alone.
  std::vector<char> sparse(layers);
  std::vector<std::size_t> boxed;  // the counters summed over the bins near each node
  for (std::size_t m = 0; m < layers; ++m) {
    sparse[m] = counters[m]->occupied_.size() < boxBins;
    if (!sparse[m]) boxed.push_back(m);
  }

  // The sums of the boxed counters over a disc of bins, each weight
  // computed once for all of them.
  const auto sumDisc = [&](const Vector3& node, const Point& centre, double discReach, double* sums) {
    const int ci = static_cast<int>(std::lround((centre.x + kGridHalfWidth) / spacing));
    const int cj = static_cast<int>(std::lround((centre.y + kGridHalfWidth) / spacing));
    const int rows = static_cast<int>(discReach);
    for (int j = std::max(0, cj - rows); j <= std::min(nodes - 1, cj + rows); ++j) {
      const double dj = j - cj;
      const int half = static_cast<int>(std::sqrt(std::max(0.0, discReach * discReach - dj * dj)));
      const std::size_t row = static_cast<std::size_t>(j) * nodes;
      const std::size_t from = row + std::max(0, ci - half), to = row + std::min(nodes - 1, ci + half);
      if (boxed.size() == 1) {
        const double* const c0 = counts[boxed[0]].data();
        double s0 = sums[boxed[0]];
        for (std::size_t b = from; b <= to; ++b)
          s0 += c0[b] * weight(std::fabs(node.north * north[b] + node.east * east[b] + node.down * down[b]));
        sums[boxed[0]] = s0;
      } else if (boxed.size() == 2) {
        // The P and T axes of faults.
        const double* const c0 = counts[boxed[0]].data();
        const double* const c1 = counts[boxed[1]].data();
        double s0 = sums[boxed[0]], s1 = sums[boxed[1]];
        for (std::size_t b = from; b <= to; ++b) {
          const double w = weight(std::fabs(node.north * north[b] + node.east * east[b] + node.down * down[b]));
          s0 += c0[b] * w;
          s1 += c1[b] * w;
        }
        sums[boxed[0]] = s0;
        sums[boxed[1]] = s1;
      } else {
        for (std::size_t b = from; b <= to; ++b) {
          const double w = weight(std::fabs(node.north * north[b] + node.east * east[b] + node.down * down[b]));
          for (const std::size_t m : boxed) sums[m] += counts[m][b] * w;
        }
      }
    }
  };
  const auto sumOccupied = [&](std::size_t m, const Vector3& node) {
    double sum = 0;
    for (const std::uint32_t b : counters[m]->occupied_)
      sum += counters[m]->bins_[b] * weight(std::fabs(dot(node, directions[b])));
    return sum;
  };

  // The nodes from..to of every grid; the largest value inside the
  // primitive of each grid, first come first, and where it is.
  struct Peak {
    double value = 0;
    Point at;
  };
  const auto sumNodes = [&](std::size_t from, std::size_t to) {
    std::vector<Peak> peaks(layers);
    std::vector<double> sums(layers);
    for (std::size_t k = from; k < to; ++k) {
      if (!counted[k]) continue;
      const Vector3& node = directions[k];
      std::fill(sums.begin(), sums.end(), 0.0);
      if (first.count_ > 0) {
        for (std::size_t m = 0; m < layers; ++m)
          if (sparse[m]) sums[m] = sumOccupied(m, node);
        if (!boxed.empty()) {
          // Bins hold lines by their ends in the viewed hemisphere: near
          // the node's own end, and, close to the rim, near the opposite side.
          const Point end = net.projectEnd(node);
          sumDisc(node, end, reachNodes, sums.data());
          const double depth = std::fabs(node.down);
          if (depth < std::sin(cutAngle) + 2 * spacing) {
            // The lines across the rim: their lower ends lie within the cut
            // angle of the node's other end, which lies as far above the
            // horizon as the node below it, so within the cut angle and that
            // angle of the point of the primitive below the other end: the
            // point of the rim opposite the node's.
            const double far = std::hypot(end.x, end.y);
            const Point opposite{-end.x / far, -end.y / far};
            const double across = (cutAngle + std::asin(std::min(1.0, depth))) / spacing + std::sqrt(2.0);
            // The two discs overlap where the node is on the rim: count once.
            const int ci = static_cast<int>(std::lround((end.x + kGridHalfWidth) / spacing));
            const int cj = static_cast<int>(std::lround((end.y + kGridHalfWidth) / spacing));
            const int oi = static_cast<int>(std::lround((opposite.x + kGridHalfWidth) / spacing));
            const int oj = static_cast<int>(std::lround((opposite.y + kGridHalfWidth) / spacing));
            const int r1 = boxNodes;
            const int r2 = static_cast<int>(std::ceil(across));
            const bool overlap = std::abs(ci - oi) <= r1 + r2 && std::abs(cj - oj) <= r1 + r2;
            if (!overlap) {
              sumDisc(node, opposite, across, sums.data());
            } else {
              // Small nets or a wide kernel: every bin once.
              for (const std::size_t m : boxed) sums[m] = sumOccupied(m, node);
            }
          }
        }
      }
      const Point p = grids.front().at(static_cast<int>(k % nodes), static_cast<int>(k / nodes));
      for (std::size_t m = 0; m < layers; ++m) {
        const double value = sums[m] * scale;
        grids[m].values[k] = value;
        if (value > peaks[m].value && p.x * p.x + p.y * p.y <= 1) peaks[m] = {value, p};
      }
    }
    return peaks;
  };

  // Each thread takes a run of nodes and writes only those; the peaks are
  // taken in the order of the runs, as one thread would have found them.
  const std::size_t runs = std::clamp<std::size_t>(threads, 1, 16);
  std::vector<std::future<std::vector<Peak>>> parts;
  for (std::size_t r = 1; r < runs; ++r)
    parts.push_back(std::async(std::launch::async, sumNodes, total * r / runs, total * (r + 1) / runs));
  std::vector<std::vector<Peak>> peaks{sumNodes(0, total / runs)};
  for (std::future<std::vector<Peak>>& part : parts) peaks.push_back(part.get());
  for (std::size_t m = 0; m < layers; ++m) {
    Peak best;
    for (const std::vector<Peak>& run : peaks)
      if (run[m].value > best.value) best = run[m];
    grids[m].maximum = best.value;
    grids[m].maximumAt = best.at;
  }
  return grids;
}

std::vector<double> contourLevels(const DensityGrid& grid, int most) {
  const double least = grid.unit == DensityUnit::StandardDeviations ? 2 : 1;
  double step = least;
  if (grid.maximum / step > most) {
    const double wanted = grid.maximum / most;
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
      step = m * power;
      if (step >= wanted) break;
    }
    step = std::max(step, least);
  }
  std::vector<double> levels;
  for (double level = step; level < grid.maximum && static_cast<int>(levels.size()) < most; level += step)
    levels.push_back(level);
  return levels;
}

namespace {

// Marching squares over the grid with a frame of nodes below every level,
// so that every contour closes. A crossing is named by the grid edge it
// lies on: 2 * node for the edge to the right of a node, 2 * node + 1 for
// the edge above it.
class Marcher {
 public:
  Marcher(const DensityGrid& grid) : grid_(grid), n_(grid.nodes + 2) {}

  // The value of a node of the framed grid (the frame is -1 .. nodes).
  double value(int i, int j) const {
    if (i <= 0 || j <= 0 || i > grid_.nodes || j > grid_.nodes) return kOutside;
    return grid_.value(i - 1, j - 1);
  }
  Point at(int i, int j) const { return grid_.at(i - 1, j - 1); }

  std::vector<Polyline> loops(double level) {
    std::unordered_map<std::int64_t, std::array<std::int64_t, 2>> links;
    const auto link = [&](std::int64_t a, std::int64_t b) {
      for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        auto [it, fresh] = links.try_emplace(from, std::array<std::int64_t, 2>{-1, -1});
        (it->second[0] < 0 ? it->second[0] : it->second[1]) = to;
        (void)fresh;
      }
    };
    for (int j = 0; j + 1 < n_; ++j)
      for (int i = 0; i + 1 < n_; ++i) {
        const double v00 = value(i, j), v10 = value(i + 1, j), v11 = value(i + 1, j + 1), v01 = value(i, j + 1);
        const int index = (v00 >= level) | (v10 >= level) << 1 | (v11 >= level) << 2 | (v01 >= level) << 3;
        if (index == 0 || index == 15) continue;
        const std::int64_t bottom = 2 * node(i, j), top = 2 * node(i, j + 1);
        const std::int64_t left = 2 * node(i, j) + 1, right = 2 * node(i + 1, j) + 1;
        switch (index) {
          case 1: case 14: link(left, bottom); break;
          case 2: case 13: link(bottom, right); break;
          case 3: case 12: link(left, right); break;
          case 4: case 11: link(right, top); break;
          case 6: case 9: link(bottom, top); break;
          case 7: case 8: link(left, top); break;
          case 5: case 10: {
            // A saddle: the mean of the corners decides which pairs join.
            const bool centreAbove = (v00 + v10 + v11 + v01) / 4 >= level;
            if ((index == 5) == centreAbove) {
              link(left, top);
              link(bottom, right);
            } else {
              link(left, bottom);
              link(right, top);
            }
            break;
          }
          default: break;
        }
      }
    std::vector<Polyline> result;
    while (!links.empty()) {
      const std::int64_t first = links.begin()->first;
      Polyline loop;
      std::int64_t previous = -1, current = first;
      while (true) {
        loop.push_back(crossing(current, level));
        const auto it = links.find(current);
        if (it == links.end()) break;
        const std::array<std::int64_t, 2> ends = it->second;
        links.erase(it);
        const std::int64_t next = ends[0] != previous ? ends[0] : ends[1];
        previous = current;
        current = next;
        if (current == first || current < 0) break;
      }
      loop.push_back(loop.front());
      result.push_back(std::move(loop));
    }
    return result;
  }

 private:
  std::int64_t node(int i, int j) const { return static_cast<std::int64_t>(j) * n_ + i; }

  Point crossing(std::int64_t edge, double level) const {
    const std::int64_t k = edge / 2;
    const int i = static_cast<int>(k % n_), j = static_cast<int>(k / n_);
    const int i2 = edge % 2 == 0 ? i + 1 : i, j2 = edge % 2 == 0 ? j : j + 1;
    const double a = value(i, j), b = value(i2, j2);
    const double t = (level - a) / (b - a);
    const Point p = at(i, j), q = at(i2, j2);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
  }

  const DensityGrid& grid_;
  int n_;
};

}  // namespace

std::vector<Contour> contours(const DensityGrid& grid, const std::vector<double>& levels) {
  std::vector<Contour> result;
  Marcher marcher(grid);
  for (const double level : levels) result.push_back({level, marcher.loops(level)});
  return result;
}

}  // namespace orvanta::stereonet
