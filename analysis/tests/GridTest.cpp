// The grid's workflow: rows gathered into nodes in the order they first
// come, each mechanism's planes and table line kept; small nodes left out
// and told; the run the stress core's numbers, with its warnings kept.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include "analysis/Grid.h"
#include "analysis/GridNodeFigure.h"
#include "stress/GridInversion.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

const std::string kGrid = std::string(ORVANTA_CLI_DATA) + "/grid_exact_slips.txt";

// Parses the text as a grid table named "table", without a file.
suitefiles::GridTable tableOf(const std::string& text) {
  std::istringstream in(text);
  return suitefiles::readGridTable(in, "table", false, {});
}

TEST(GridNodes, GatherRowsOfEqualPlacesInTheOrderTheyFirstCome) {
  // The first two columns are the place and the last three a mechanism. Rows 1 and 3 share place
  // (1, 0), so the first node holds rows {1, 3} and place (0, 0) holds row {2}. Line numbers count
  // from 1.
  const GridNodes nodes = gridNodesOf(tableOf("1 0 10 30 5\n0 0 20 40 -90\n1 0 30 50 90\n"));
  ASSERT_EQ(nodes.nodes.size(), 2u);
  EXPECT_EQ(nodes.dimensions, 2);
  EXPECT_EQ(nodes.nodes[0].at[0], 1);
  EXPECT_EQ(nodes.nodes[1].at[0], 0);
  EXPECT_EQ(nodes.lines, (std::vector<std::vector<std::uint64_t>>{{1, 3}, {2}}));
  // Each mechanism its given plane, then its auxiliary plane.
  ASSERT_EQ(nodes.nodes[0].set.faults.size(), 4u);
  EXPECT_TRUE(nodes.nodes[0].set.paired);
  const auto planes = stress::focalPlanes(30, 50, 90);
  EXPECT_EQ(nodes.nodes[0].set.faults[2].normal, planes[0].normal);
  EXPECT_EQ(nodes.nodes[0].set.faults[3].slip, planes[1].slip);
}

TEST(GridNodes, SmallNodesAreLeftOutAndTold) {
  // Places 0, 1, 1 and 2: with a minimum of 2 rows, the nodes at 0 and 2 have one row each and are
  // told in order. The surviving node keeps rows {2, 3}.
  GridNodes nodes = gridNodesOf(tableOf("0 0 10 30 5\n1 0 20 40 -90\n1 0 30 50 90\n2 0 30 50 90\n"));
  std::vector<double> told;
  leaveOutSmallNodes(nodes, 2, [&](const stress::GridNode& node) { told.push_back(node.at[0]); });
  EXPECT_EQ(told, (std::vector<double>{0, 2}));
  ASSERT_EQ(nodes.nodes.size(), 1u);
  EXPECT_EQ(nodes.lines, (std::vector<std::vector<std::uint64_t>>{{2, 3}}));
  // placeText prints only as many coordinates as it is told: 2 here, all 4 below.
  EXPECT_EQ(placeText(nodes.nodes[0].at, 2), "1 0");
  EXPECT_EQ(placeText({1.5, -2, 0, 3}, 4), "1.5 -2 0 3");
}

TEST(RunGridInversion, GivesTheStressCoresNumbers) {
  const InputFile input(kGrid);
  GridNodes nodes = gridNodesOf(readGridTable(input, {}));
  const stress::Grid grid = stress::gridOf(nodes.nodes, 2, 1);
  // The stress core run directly on the same grid gives the reference tensors, which
  // runGridInversion must reproduce exactly; its resamples only add the spread.
  const stress::GridResult direct = stress::invertGrid(grid, {});
  GridInversionOptions options;
  options.resamples = 5;
  options.seed = 2;
  const GridRun run = runGridInversion(std::move(nodes), options);
  ASSERT_EQ(run.result.nodes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(run.result.nodes[i].stress.tensor, direct.nodes[i].stress.tensor) << i;
  EXPECT_EQ(run.damping, 1);
  ASSERT_TRUE(run.spread);
  EXPECT_EQ(run.spread->nodes.size(), 3u);
  EXPECT_EQ(run.lines.size(), 3u);
  // A run with no nodes throws.
  EXPECT_THROW(runGridInversion({}, options), RuntimeError);
}

TEST(RunGridInversion, AutomaticDampingIsTheTradeOffsCorner) {
  const InputFile input(kGrid);
  GridNodes nodes = gridNodesOf(readGridTable(input, {}));
  // The trade-off curve over the default dampings. Automatic damping must choose the damping of
  // the point at the curve's corner index.
  const stress::TradeOff curve = stress::tradeOff(stress::gridOf(nodes.nodes, 2, 1), stress::defaultDampings());
  GridInversionOptions options;
  options.automaticDamping = true;
  EXPECT_EQ(runGridInversion(std::move(nodes), options).damping, curve.points[curve.corner].damping);
}

TEST(RunGridInversion, ACancelledBootstrapEndsWithoutASpread) {
  const InputFile input(kGrid);
  const GridNodes nodes = gridNodesOf(readGridTable(input, {}));
  GridInversionOptions options;
  // A million resamples, so the cancellation surely comes long before the end.
  options.resamples = 1'000'000;
  std::atomic<bool> cancel{false};
  std::size_t reports = 0;
  RunControl control;
  control.cancel = &cancel;
  // Cancelled at the first report: the resamples begun end, no others run.
  control.progress = [&](std::string_view stage, std::size_t done, std::size_t total) {
    EXPECT_EQ(stage, "bootstrap");
    EXPECT_LT(done, total);
    ++reports;
    // Setting cancel inside the first report is meant to stop further reports; exactly one report
    // shows none came after cancelling.
    cancel = true;
  };
  const GridRun run = runGridInversion(nodes, options, control);
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(run.spread);
  EXPECT_EQ(reports, 1u);
  EXPECT_EQ(run.result.nodes.size(), 3u);  // the whole solution is kept
}

// A node's figure draws that node: its axes and phi the run's, one fit per
// mechanism on the plane the run used, the bootstrap's cones and phi
// interval; the caption names the table and the place.
TEST(GridNodeFigure, DrawsTheNodesResult) {
  const InputFile input(kGrid);
  GridInversionOptions options;
  options.resamples = 20;
  options.seed = 7;
  const GridRun run = runGridInversion(gridNodesOf(readGridTable(input, {})), options);
  ASSERT_TRUE(run.spread);
  // Every occupied node is drawn and compared with its own result and spread.
  for (std::size_t node = 0; node < run.grid.occupied; ++node) {
    const stereonet::Figure figure = gridNodeFigure(run, node, stereonet::Net{}, "/data/grid.txt");
    const stress::GridNodeResult& result = run.result.nodes[node];
    ASSERT_TRUE(figure.stress);
    for (std::size_t k = 0; k < 3; ++k) {
      // The expected axes are first taken to the lower hemisphere, matching the projection named
      // in the caption below.
      const stress::TrendPlunge expected = stress::trendPlunge(stress::lowerHemisphere(result.stress.axes[k]));
      const stress::TrendPlunge drawn = figure.stress->axes[k].axis.trendPlunge();
      EXPECT_NEAR(drawn.trend, expected.trend, 1e-9) << node << ' ' << k;
      EXPECT_NEAR(drawn.plunge, expected.plunge, 1e-9) << node << ' ' << k;
      EXPECT_EQ(figure.stress->axes[k].cone95, run.spread->nodes[node].cone95[k]);
    }
    EXPECT_EQ(figure.stress->phi, result.stress.phi);
    EXPECT_EQ(figure.stress->phi95, (std::array<double, 2>{run.spread->nodes[node].phiLow, run.spread->nodes[node].phiHigh}));
    EXPECT_EQ(figure.stress->meanMisfit, result.meanMisfit);
    ASSERT_EQ(figure.stress->fits.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
      // Each fit indexes the plane of the node's fault set that the run used. The figure's north
      // component must equal that normal's x.
      const stress::Fault& used = run.grid.nodes[node].set.faults[result.fits[i].fault];
      EXPECT_EQ(figure.stress->fits[i].normal.north, used.normal.x());
      EXPECT_EQ(figure.stress->fits[i].misfit, result.fits[i].misfit);
    }
    ASSERT_EQ(figure.sources.size(), 1u);
    EXPECT_EQ(figure.sources[0].records, 8u);
  }
  // The caption uses the table's base name and node 1's place, "1 0".
  EXPECT_EQ(stereonet::caption(gridNodeFigure(run, 1, stereonet::Net{}, "/data/grid.txt")),
            "grid.txt, node 1 0: 8 focal mechanisms, equal-area (Schmidt), lower hemisphere");
  EXPECT_EQ(gridNodeText(run, 2), "2 0, 8 mechanisms");
  // Only nodes 0 to 2 exist, so node 3 throws.
  EXPECT_THROW(gridNodeFigure(run, 3, stereonet::Net{}, "grid.txt"), RuntimeError);
}

}  // namespace
}  // namespace orvanta::analysis
