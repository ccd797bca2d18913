/*
 * Lays out figures of results at grid nodes, whose places have up to four coordinates, of which
 * the first `dimensions` are used. It chooses between a profile and stereonets by testing whether
 * all nodes lie on one straight line through the farthest pair. It also computes a profile's
 * abscissa, the plunge and trend ranges of a cone around an axis, and tick steps. gridMapLayout
 * fits the nodes' x and y onto a page area and splits cells shared by several nodes into
 * sub-cells.
 */
#include "stereonet/GridFigure.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace orvanta::stereonet {
namespace {

using Place = std::array<double, 4>;

double distance(const Place& a, const Place& b, int dimensions) {
  double sum = 0;
  for (int k = 0; k < dimensions; ++k) {
    const double d = a[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)];
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The two nodes farthest apart (the first two found), or nothing when all
// share one place.
std::optional<std::pair<std::size_t, std::size_t>> farthestPair(const std::vector<GridNodeMark>& nodes,
                                                                 int dimensions) {
  // The search compares every pair. best starts at 0, so fewer than two nodes, or coincident
  // nodes, give nothing; the strict comparison keeps the first pair on ties.
  double best = 0;
  std::optional<std::pair<std::size_t, std::size_t>> pair;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    for (std::size_t j = i + 1; j < nodes.size(); ++j) {
      const double d = distance(nodes[i].at, nodes[j].at, dimensions);
      if (d > best) {
        best = d;
        pair = {i, j};
      }
    }
  return pair;
}

// Each node's place along the line from `a` to `b` (its projection onto
// it, from `a`) and its distance off the line.
struct Along {
  double along = 0;
  double off = 0;
};
// along is the dot product with the unit direction from a to b, and off follows by Pythagoras,
// clamped at 0 against rounding. For example, a=(0,0), b=(2,0), p=(1,1) gives along 1 and off 1.
// The distance from a to b must be nonzero.
Along alongLine(const Place& p, const Place& a, const Place& b, int dimensions) {
  const double length = distance(a, b, dimensions);
  double along = 0;
  for (int k = 0; k < dimensions; ++k) {
    const auto i = static_cast<std::size_t>(k);
    along += (p[i] - a[i]) * (b[i] - a[i]) / length;
  }
  const double from = distance(p, a, dimensions);
  return {along, std::sqrt(std::max(0.0, from * from - along * along))};
}

// The least positive difference between the values, or nothing.
std::optional<double> leastSpacing(std::vector<double> values) {
  // Sorting makes the least difference lie between neighbours. Zero differences from duplicates
  // are skipped, so {3,1,1,4} gives 1.
  std::sort(values.begin(), values.end());
  std::optional<double> least;
  for (std::size_t i = 1; i < values.size(); ++i) {
    const double d = values[i] - values[i - 1];
    if (d > 0 && (!least || d < *least)) least = d;
  }
  return least;
}

}  // namespace

std::string_view gridRegimeName(GridRegime regime) {
  // The enumerator's underlying value is the index, so this table and kTitles must follow the
  // enum's order.
  static constexpr std::string_view kNames[] = {"NF", "NS", "SS", "TS", "TF", "U"};
  return kNames[static_cast<int>(regime)];
}

std::string_view gridRegimeTitle(GridRegime regime) {
  static constexpr std::string_view kTitles[] = {"normal faulting", "normal with strike slip", "strike slip",
                                                 "thrust with strike slip", "thrust faulting", "unknown"};
  return kTitles[static_cast<int>(regime)];
}

std::string_view gridFigureKindName(GridFigureKind kind) {
  switch (kind) {
    case GridFigureKind::Profile: return "profile";
    case GridFigureKind::Stereonets: return "stereonets";
    case GridFigureKind::Shmax: return "shmax";
  }
  // Reached only for a value outside the enumerators.
  return "profile";
}

GridFigureKind defaultGridFigureKind(const std::vector<GridNodeMark>& nodes, int dimensions) {
  const auto pair = farthestPair(nodes, dimensions);
  if (!pair) return GridFigureKind::Profile;
  const Place& a = nodes[pair->first].at;
  const Place& b = nodes[pair->second].at;
  // The tolerance is relative to the span, so rounding in off does not turn a straight row of
  // nodes into stereonets.
  const double tolerance = 1e-9 * distance(a, b, dimensions);
  for (const GridNodeMark& node : nodes)
    if (alongLine(node.at, a, b, dimensions).off > tolerance) return GridFigureKind::Stereonets;
  return GridFigureKind::Profile;
}

ProfileAbscissa profileAbscissa(const std::vector<GridNodeMark>& nodes, int dimensions) {
  static constexpr const char* kNames[] = {"x", "y", "z", "t"};
  ProfileAbscissa out;
  out.values.assign(nodes.size(), 0.0);
  out.name = "x";
  if (nodes.empty()) return out;
  std::vector<int> varying;
  for (int k = 0; k < dimensions; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (std::any_of(nodes.begin(), nodes.end(), [&](const GridNodeMark& n) { return n.at[i] != nodes[0].at[i]; }))
      varying.push_back(k);
  }
  // When all nodes share one place, every value stays 0 under the name "x".
  if (varying.empty()) return out;
  // A single varying coordinate is used directly, with its own name.
  if (varying.size() == 1) {
    const auto i = static_cast<std::size_t>(varying[0]);
    out.name = kNames[i];
    for (std::size_t n = 0; n < nodes.size(); ++n) out.values[n] = nodes[n].at[i];
    return out;
  }
  // At least two coordinates vary here, so the nodes differ and a pair exists.
  const auto pair = farthestPair(nodes, dimensions);
  const Place& a = nodes[pair->first].at;
  const Place& b = nodes[pair->second].at;
  for (std::size_t n = 0; n < nodes.size(); ++n) out.values[n] = alongLine(nodes[n].at, a, b, dimensions).along;
  const double least = *std::min_element(out.values.begin(), out.values.end());
  // Shifts the values so the profile starts at 0.
  for (double& v : out.values) v = v - least + 0.0;
  out.name = "distance along the profile";
  return out;
}

std::array<double, 2> plungeInterval(const Axis& axis, double cone) {
  const double p = axis.trendPlunge().plunge;
  // Clamped to the range of plunges, 0 to 90.
  return {std::max(0.0, p - cone), std::min(90.0, p + cone)};
}

std::array<double, 2> trendInterval(const Axis& axis, double cone) {
  const TrendPlunge line = axis.trendPlunge();
  // A cone that reaches the vertical contains every trend, so the full circle around the axis's
  // trend is returned. The bounds are not wrapped into 0 to 360.
  if (cone >= 90 - line.plunge) return {line.trend - 180, line.trend + 180};
  // Example: plunge 60 and cone 15 give asin(0.2588 / 0.5), about 31.2, so the range is the trend
  // plus or minus 31.2.
  const double half = degrees(std::asin(std::min(1.0, std::sin(radians(cone)) / std::cos(radians(line.plunge)))));
  return {line.trend - half, line.trend + half};
}

double tickStep(double span, int ticks) {
  // ticks below 1 count as 1. span must be positive for the logarithm.
  const double raw = span / std::max(1, ticks);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // The first of 1, 2 and 5 times the power that covers raw is taken, else 10 times it. For span
  // 37 and 5 ticks, raw is 7.4 and the step is 10. The tolerance keeps a raw value that is already
  // a nice number from rounding up.
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  return 10 * power;
}

GridMapLayout gridMapLayout(const std::vector<GridNodeMark>& nodes, double left, double top, double width,
                            double height) {
  GridMapLayout layout;
  std::vector<double> xs, ys;
  for (const GridNodeMark& n : nodes) {
    xs.push_back(n.at[0]);
    ys.push_back(n.at[1]);
  }
  const std::optional<double> dx = leastSpacing(xs), dy = leastSpacing(ys);
  // The step is the least positive spacing along x or y, or 1 when no spacing is found, so it is
  // always positive.
  layout.step = dx && dy ? std::min(*dx, *dy) : dx ? *dx : dy ? *dy : 1.0;
  const auto [xLow, xHigh] = xs.empty() ? std::pair{0.0, 0.0} : std::pair{*std::min_element(xs.begin(), xs.end()),
                                                                         *std::max_element(xs.begin(), xs.end())};
  const auto [yLow, yHigh] = ys.empty() ? std::pair{0.0, 0.0} : std::pair{*std::min_element(ys.begin(), ys.end()),
                                                                         *std::max_element(ys.begin(), ys.end())};
  // Half a step of padding on each side centres every node in its own cell.
  layout.xMin = xLow - layout.step / 2;
  layout.xMax = xHigh + layout.step / 2;
  layout.yMin = yLow - layout.step / 2;
  layout.yMax = yHigh + layout.step / 2;
  // The scale that fits both spans is used, and the map is centred horizontally.
  layout.scale = std::min(width / (layout.xMax - layout.xMin), height / (layout.yMax - layout.yMin));
  layout.width = (layout.xMax - layout.xMin) * layout.scale;
  layout.height = (layout.yMax - layout.yMin) * layout.scale;
  layout.left = left + (width - layout.width) / 2;
  layout.top = top;  // at the top: room left over falls below the map, above the caption

  // The nodes of one x and y, by z then t; every cell divided alike, into
  // as many rows and columns as the fullest cell needs.
  std::map<std::pair<double, double>, std::vector<std::size_t>> cells;
  for (std::size_t n = 0; n < nodes.size(); ++n) cells[{nodes[n].at[0], nodes[n].at[1]}].push_back(n);
  std::size_t fullest = 1;
  for (auto& [place, members] : cells) {
    std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
      return std::tie(nodes[a].at[2], nodes[a].at[3]) < std::tie(nodes[b].at[2], nodes[b].at[3]);
    });
    fullest = std::max(fullest, members.size());
  }
  // The small offset keeps a square count such as 4 from rounding up to 3 sub-cells per side. A
  // fullest cell of 5 needs a side of 3.
  const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(fullest)) - 1e-9));
  const double cell = layout.step * layout.scale;
  const double sub = cell / static_cast<double>(side);
  layout.shared = fullest > 1;
  // Marks are smaller when cells are split, leaving room between neighbours.
  layout.radius = (layout.shared ? 0.36 : 0.45) * sub;
  layout.centres.assign(nodes.size(), Point{});
  for (const auto& [place, members] : cells) {
    const Point centre = layout.toPage(place.first, place.second);
    for (std::size_t j = 0; j < members.size(); ++j) {
      if (members.size() == 1) {
        layout.centres[members[j]] = centre;
        continue;
      }
      // Members fill the sub-cells row by row in their z and t order; the fifth of five members
      // sits at column 1, row 1.
      const double column = static_cast<double>(j % side), row = static_cast<double>(j / side);
      layout.centres[members[j]] = {centre.x - cell / 2 + (column + 0.5) * sub, centre.y - cell / 2 + (row + 0.5) * sub};
    }
  }
  return layout;
}

}  // namespace orvanta::stereonet
