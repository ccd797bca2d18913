// The grid figure from a run: every node's marks are the stress core's
// numbers (those invert-grid's table prints), with the bootstrap's cones
// and intervals when the run has them; a profile's grid is drawn as a
// profile by default.
#include "analysis/GridFigure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stress/Faults.h"
#include "stress/Regime.h"

namespace orvanta::analysis {
namespace {

// The test data folder comes in through the ORVANTA_CLI_DATA macro.
const std::string kGrid = std::string(ORVANTA_CLI_DATA) + "/grid_exact_slips.txt";

// Reads the table, gathers its rows into nodes and inverts them. The fixed seed makes the
// bootstrap repeatable, and with 0 resamples the marks carry no cones.
GridRun runOf(std::uint64_t resamples) {
  const InputFile input(kGrid);
  GridInversionOptions options;
  options.resamples = resamples;
  options.seed = 3;
  return runGridInversion(gridNodesOf(readGridTable(input, {})), options);
}

TEST(GridFigure, MarksAreTheStressCoresNumbers) {
  // Once without a bootstrap and once with one, so marks are checked both bare and with cones and
  // intervals.
  for (std::uint64_t resamples : {0, 20}) {
    SCOPED_TRACE(resamples);
    const GridRun run = runOf(resamples);
    const stereonet::GridFigure figure = gridFigure(run, stereonet::GridFigureKind::Shmax, "grid.txt");
    ASSERT_EQ(figure.nodes.size(), 3u);
    // This three-node grid is a profile, so the default kind is Profile even though Shmax was
    // asked for.
    EXPECT_EQ(stereonet::defaultGridFigureKind(figure.nodes, figure.dimensions), stereonet::GridFigureKind::Profile);
    for (std::size_t i = 0; i < 3; ++i) {
      const stereonet::GridNodeMark& mark = figure.nodes[i];
      const stress::StressState& state = run.result.nodes[i].stress;
      EXPECT_EQ(mark.at, run.grid.nodes[i].at);
      EXPECT_EQ(mark.events, 8u);
      for (std::size_t k = 0; k < 3; ++k) {
        const stress::TrendPlunge table = stress::trendPlunge(state.axes[k]);
        const stereonet::TrendPlunge drawn = mark.axes[k].trendPlunge();
        EXPECT_NEAR(drawn.trend, table.trend, 1e-9) << k;
        EXPECT_NEAR(drawn.plunge, table.plunge, 1e-9) << k;
      }
      EXPECT_EQ(mark.phi, state.phi);
      ASSERT_TRUE(mark.shmax);
      EXPECT_EQ(*mark.shmax, stress::shmaxAzimuth(state));
      EXPECT_EQ(stereonet::gridRegimeName(mark.regime), stress::regimeName(stress::regimeOf(state)));
      // Cones and the phi and SHmax intervals come only from a bootstrap, that is, when resamples
      // > 0.
      EXPECT_EQ(mark.cones95.has_value(), resamples > 0);
      if (resamples > 0) {
        const stress::GridSpread& s = run.spread->nodes[i];
        EXPECT_EQ(*mark.cones95, s.cone95);
        EXPECT_EQ((*mark.phi95)[0], s.phiLow);
        EXPECT_EQ((*mark.phi95)[1], s.phiHigh);
        EXPECT_EQ((*mark.shmax95)[1], s.shmaxHigh);
      }
    }
    // rfind at position 0 tests for a prefix. The 24 mechanisms are 3 nodes of 8 events.
    EXPECT_EQ(figure.caption.rfind("grid.txt: 3 nodes, 24 mechanisms; damping 1", 0), 0u) << figure.caption;
    EXPECT_EQ(figure.caption.find("20 resamples") != std::string::npos, resamples > 0) << figure.caption;
  }
}

}  // namespace
}  // namespace orvanta::analysis
