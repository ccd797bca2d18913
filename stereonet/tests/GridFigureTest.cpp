// The grid figures' layout: the abscissa of a profile, the kind a grid is
// drawn as by default, the intervals within a cone, round tick steps and
// the places of the marks on a map, on small grids worked by hand.
#include "stereonet/GridFigure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orvanta::stereonet {
namespace {

std::vector<GridNodeMark> nodesAt(const std::vector<std::array<double, 4>>& places) {
  std::vector<GridNodeMark> nodes;
  for (const auto& at : places) {
    GridNodeMark node;
    node.at = at;
    nodes.push_back(node);
  }
  return nodes;
}

TEST(GridFigure, ProfileAbscissaAndDefaultKind) {
  struct Case {
    std::string name;
    int dimensions;
    std::vector<std::array<double, 4>> places;
    std::vector<double> abscissa;
    std::string axis;
    GridFigureKind kind;
  };
  const std::vector<Case> cases = {
      {"only x varies: x itself", 2, {{2, 5}, {0, 5}, {1, 5}}, {2, 0, 1}, "x", GridFigureKind::Profile},
      {"only y varies, negative", 2, {{3, -1}, {3, -4}}, {-1, -4}, "y", GridFigureKind::Profile},
      {"a diagonal: distance along it", 2, {{0, 0}, {6, 8}, {3, 4}}, {0, 10, 5}, "distance along the profile",
       GridFigureKind::Profile},
      {"only time varies in 4-D", 4, {{1, 1, 2, 10}, {1, 1, 2, 12}}, {10, 12}, "t", GridFigureKind::Profile},
      {"a map: projected on its longest line", 2, {{0, 0}, {1, 0}, {0, 1}}, {std::sqrt(0.5), 0, std::sqrt(2.0)},
       "distance along the profile", GridFigureKind::Stereonets},
      {"one node", 2, {{4, 4}}, {0}, "x", GridFigureKind::Profile},
      {"a 4-D line in depth and time", 4, {{0, 0, 0, 0}, {0, 0, 3, 4}}, {0, 5}, "distance along the profile",
       GridFigureKind::Profile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GridNodeMark> nodes = nodesAt(c.places);
    const ProfileAbscissa abscissa = profileAbscissa(nodes, c.dimensions);
    EXPECT_EQ(abscissa.name, c.axis);
    ASSERT_EQ(abscissa.values.size(), c.abscissa.size());
    for (std::size_t i = 0; i < c.abscissa.size(); ++i) EXPECT_NEAR(abscissa.values[i], c.abscissa[i], 1e-12);
    EXPECT_EQ(defaultGridFigureKind(nodes, c.dimensions), c.kind);
  }
}

TEST(GridFigure, IntervalsWithinACone) {
  struct Case {
    double trend, plunge, cone;
    std::array<double, 2> trends, plunges;
  };
  const double w = degrees(std::asin(std::sin(radians(20)) / std::cos(radians(60))));  // 43.16
  for (const Case& c : {
           Case{100, 60, 20, {100 - w, 100 + w}, {40, 80}},
           Case{10, 5, 10, {0, 20}, {0, 15}},           // horizontal-ish: about +-10 in trend, cut at the horizon
           Case{200, 80, 15, {20, 380}, {65, 90}},      // the cone holds the vertical: every trend
           Case{350, 30, 0, {350, 350}, {30, 30}},
       }) {
    const Axis axis = Axis::fromTrendPlunge({c.trend, c.plunge});
    const std::array<double, 2> trends = trendInterval(axis, c.cone);
    const std::array<double, 2> plunges = plungeInterval(axis, c.cone);
    EXPECT_NEAR(plunges[0], c.plunges[0], 1e-9) << c.trend << "/" << c.plunge;
    EXPECT_NEAR(plunges[1], c.plunges[1], 1e-9) << c.trend << "/" << c.plunge;
    EXPECT_NEAR(trends[0], c.trends[0], c.plunge == 5 ? 0.05 : 1e-9) << c.trend << "/" << c.plunge;
    EXPECT_NEAR(trends[1], c.trends[1], c.plunge == 5 ? 0.05 : 1e-9) << c.trend << "/" << c.plunge;
  }
}

TEST(GridFigure, TickSteps) {
  struct Case {
    double span;
    double step;
  };
  for (const Case& c : {Case{10, 2}, Case{6, 1}, Case{360, 100}, Case{0.9, 0.2}, Case{7.5, 2}, Case{50, 10}})
    EXPECT_DOUBLE_EQ(tickStep(c.span), c.step) << c.span;
}

TEST(GridFigure, MapLayoutPlacesEveryNodeInItsCell) {
  // A 3 x 2 map of step 10: the frame spans -5..25 by -5..15 (30 by 20),
  // fitted into 600 x 600 at 20 units per step unit, at the top; in a
  // tall narrow rectangle it is centred across.
  const std::vector<GridNodeMark> nodes = nodesAt({{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}});
  const GridMapLayout map = gridMapLayout(nodes, 0, 0, 600, 600);
  EXPECT_DOUBLE_EQ(map.step, 10);
  EXPECT_DOUBLE_EQ(map.scale, 20);
  EXPECT_DOUBLE_EQ(map.top, 0);
  EXPECT_DOUBLE_EQ(map.height, 400);
  EXPECT_DOUBLE_EQ(map.radius, 0.45 * 200);
  ASSERT_EQ(map.centres.size(), 6u);
  EXPECT_DOUBLE_EQ(map.centres[0].x, 100);  // x 0: 5 step units from the left
  EXPECT_DOUBLE_EQ(map.centres[0].y, 300);  // y 0: the lower row, y down on the page
  EXPECT_DOUBLE_EQ(map.centres[5].x, 500);
  EXPECT_DOUBLE_EQ(map.centres[5].y, 100);
  const GridMapLayout narrow = gridMapLayout(nodes, 10, 20, 300, 900);
  EXPECT_DOUBLE_EQ(narrow.scale, 10);
  EXPECT_DOUBLE_EQ(narrow.left, 10);
  EXPECT_DOUBLE_EQ(narrow.top, 20);
  const GridMapLayout wide = gridMapLayout(nodes, 0, 0, 900, 200);
  EXPECT_DOUBLE_EQ(wide.left, 300);  // 300 wide at 10 per unit, in 900

  // Four nodes of one place at four depths share its cell, two by two, the
  // shallowest at the top left, each mark smaller to leave room for its
  // depth beneath; the lone node keeps the middle of its own.
  const std::vector<GridNodeMark> stacked =
      nodesAt({{0, 0, 3, 0}, {0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}});
  const GridMapLayout deep = gridMapLayout(stacked, 0, 0, 200, 100);
  EXPECT_DOUBLE_EQ(deep.scale, 100);
  EXPECT_TRUE(deep.shared);
  EXPECT_FALSE(map.shared);
  EXPECT_DOUBLE_EQ(deep.radius, 0.36 * 50);
  EXPECT_DOUBLE_EQ(deep.centres[3].x, 25);  // depth 0
  EXPECT_DOUBLE_EQ(deep.centres[3].y, 25);
  EXPECT_DOUBLE_EQ(deep.centres[1].x, 75);  // depth 1
  EXPECT_DOUBLE_EQ(deep.centres[2].y, 75);  // depth 2, the second row
  EXPECT_DOUBLE_EQ(deep.centres[0].x, 75);  // depth 3
  EXPECT_DOUBLE_EQ(deep.centres[0].y, 75);
  EXPECT_DOUBLE_EQ(deep.centres[4].x, 150);
  EXPECT_DOUBLE_EQ(deep.centres[4].y, 50);
}

}  // namespace
}  // namespace orvanta::stereonet
