// The damped inversion over a grid: focal planes and the turned-over rule on
// the slip vector, SHmax and the regime on hand-derived tensors, the grid's
// lattice, gaps and links, and the inversion against `invert`, against hand
// limits of the damping, on a profile whose stress rotates, its trade-off
// curve and its bootstrap.
#include "stress/GridInversion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "Synthetic.h"
#include "stress/Regime.h"
#include "suitefiles/GridTable.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

using testing::axisAngle;
using testing::syntheticFaults;
using testing::Truth;

void expectVector(const Eigen::Vector3d& got, const Eigen::Vector3d& expected) {
  EXPECT_NEAR((got - expected).norm(), 0, 1e-12) << got.transpose() << " / " << expected.transpose();
}

// dd 90, dip 120, rake 90 (strike 0, dipping past the vertical): by Aki and
// Richards' formulas its hanging block (below the plane, to the east)
// slips (0, 0.5, -0.866), up to the east, its normal (0, 0.866, 0.5). Turned
// over, dd 270, dip 60, rake -90: a normal fault dipping 60 west whose
// hanging block (above, to the west) slips down-dip (0, -0.5, 0.866) with
// normal (0, -0.866, -0.5). The same motion: both vectors change sign.
TEST(FocalPlanes, TurnedOverRowsKeepTheirSlip) {
  const double h = std::sqrt(3.0) / 2;
  const auto formal = focalPlanes(90, 120, 90);
  expectVector(formal[0].slip, {0, 0.5, -h});
  expectVector(formal[0].normal, {0, h, 0.5});
  const auto turned = suitefiles::turnedOver(90, 120, 90);
  ASSERT_TRUE(turned.has_value());
  const auto planes = focalPlanes(turned->dipDirection, turned->dip, turned->rake);
  expectVector(planes[0].slip, {0, -0.5, h});
  expectVector(planes[0].normal, {0, -h, -0.5});

  // Any overturned or over-360 row: the turned-over form's normal and slip
  // are the formal row's, both turned, and the auxiliary plane the same.
  const double rows[][3] = {{90, 120, 90}, {432, 98, -45}, {-30, 170, 10}, {200, 100, 180},
                            {725, 60, -120}, {15, 135, -170}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row[0]) + " " + std::to_string(row[1]) + " " + std::to_string(row[2]));
    const auto given = focalPlanes(row[0], row[1], row[2]);
    const auto form = suitefiles::turnedOver(row[0], row[1], row[2]);
    ASSERT_TRUE(form.has_value());
    EXPECT_LE(form->dip, 90);
    const auto turnedPlanes = focalPlanes(form->dipDirection, form->dip, form->rake);
    const double sign = row[1] > 90 ? -1 : 1;
    expectVector(turnedPlanes[0].slip, sign * given[0].slip);
    expectVector(turnedPlanes[0].normal, sign * given[0].normal);
    const Eigen::Matrix3d dyad = given[0].normal * given[0].slip.transpose();
    const Eigen::Matrix3d auxiliary = turnedPlanes[1].slip * turnedPlanes[1].normal.transpose();
    EXPECT_NEAR((dyad - auxiliary).norm(), 0, 1e-12);
    EXPECT_LE(turnedPlanes[1].normal.z(), 0);
  }
}

struct RegimeCase {
  const char* name;
  Truth truth;
  Regime regime;
  double shmax;  // NaN: undefined
};

// Axes by hand; SHmax from the north-east block of the tensor.
TEST(Regime, WorldStressMapClassesAndShmaxFromTheWholeTensor) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const RegimeCase cases[] = {
      {"normal, sigma2 east", {0, 90, 0, 0, 0.5}, Regime::NF, 90},
      {"normal, phi 0: horizontal stresses equal", {0, 90, 0, 0, 0}, Regime::NF, none},
      {"normal with strike slip", {10, 45, 100, 0, 0.5}, Regime::NS, 10},
      {"strike slip", {30, 0, 120, 0, 0.5}, Regime::SS, 30},
      {"strike slip, sigma3 plunging 30", {0, 0, 90, 30, 0.5}, Regime::SS, 0},
      {"thrust with strike slip", {0, 0, 90, 45, 0.5}, Regime::TS, 0},
      {"thrust", {45, 0, 0, 90, 0.5}, Regime::TF, 45},
      // sigma1 plunging 45 north, sigma2 east, sigma3 plunging 45 south:
      // north carries (sigma1 + sigma3)/2 = 0.5, east phi.
      {"oblique, phi 0.8: SHmax east, not sigma1's trend", {0, 45, 180, 45, 0.8}, Regime::U, 90},
      {"oblique, phi 0.2: SHmax north", {0, 45, 180, 45, 0.2}, Regime::U, 0},
  };
  for (const RegimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StressState state = stressState(c.truth.tensor());
    EXPECT_EQ(regimeName(regimeOf(state)), regimeName(c.regime));
    const double shmax = shmaxAzimuth(state);
    if (std::isnan(c.shmax)) {
      EXPECT_TRUE(std::isnan(shmax)) << shmax;
    } else {
      EXPECT_NEAR(shmax, c.shmax, 1e-6);
    }
  }
}

// Each fault with its auxiliary plane, as the grid holds a mechanism.
FaultSet paired(const FaultSet& set) {
  FaultSet result;
  result.paired = true;
  for (const Fault& fault : set.faults) {
    result.faults.push_back(fault);
    const bool turn = fault.slip.z() > 0;
    result.faults.push_back({turn ? Eigen::Vector3d(-fault.slip) : fault.slip,
                             turn ? Eigen::Vector3d(-fault.normal) : fault.normal});
  }
  return result;
}

GridNode nodeAt(double x, double y, const Truth& truth, int count, std::uint64_t seed, double noise) {
  GridNode node;
  node.at = {x, y, 0, 0};
  node.set = paired(syntheticFaults(truth.tensor(), count, seed, noise));
  return node;
}

// A strike-slip profile along x whose sigma1 turns by 10 degrees a node.
std::vector<GridNode> rotatingProfile(double noise, std::uint64_t seed = 1) {
  std::vector<GridNode> nodes;
  for (int i = 0; i < 9; ++i) {
    const double trend = 10.0 * i;
    nodes.push_back(nodeAt(i, 0, {trend, 5, trend + 90, 10, 0.5}, 30, seed + i, noise));
  }
  return nodes;
}

TEST(GridOf, LatticeGapsAndLinks) {
  // x 0, 2, 4, 8 on a line of step 2: the empty node 6 joins 4 and 8.
  std::vector<GridNode> nodes;
  for (const double x : {0.0, 2.0, 4.0, 8.0}) nodes.push_back(nodeAt(x, 1, {0, 90, 0, 0, 0.5}, 5, 1, 0));
  const Grid line = gridOf(nodes, 2, 1);
  EXPECT_EQ(line.occupied, 4u);
  ASSERT_EQ(line.nodes.size(), 5u);
  EXPECT_EQ(line.nodes[4].at[0], 6);
  EXPECT_EQ(line.links.size(), 4u);

  // 4-D: time neighbours are weighted by R; no gap is filled off a line.
  std::vector<GridNode> four;
  for (const auto& at : {std::array<double, 4>{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 5, 7}}) {
    GridNode node = nodeAt(0, 0, {0, 90, 0, 0, 0.5}, 5, 1, 0);
    node.at = at;
    four.push_back(node);
  }
  const Grid grid = gridOf(four, 4, 0.25);
  EXPECT_EQ(grid.nodes.size(), 4u);
  ASSERT_EQ(grid.links.size(), 2u);
  EXPECT_EQ(grid.links[0].a, 0u);
  EXPECT_EQ(grid.links[0].b, 1u);
  EXPECT_EQ(grid.links[0].weight, 0.25);
  EXPECT_EQ(grid.links[1].weight, 1);

  // x 3 makes the step 1: every place from 0 to 8 is a node.
  std::vector<GridNode> finer = nodes;
  finer.push_back(nodeAt(3, 1, {0, 90, 0, 0, 0.5}, 5, 1, 0));
  EXPECT_EQ(gridOf(finer, 2, 1).nodes.size(), 9u);
  // x 3.25 makes the least gap 0.75, off which 2 lies; x 4 twice.
  for (const double x : {3.25, 4.0}) {
    std::vector<GridNode> bad = nodes;
    bad.push_back(nodeAt(x, 1, {0, 90, 0, 0, 0.5}, 5, 1, 0));
    EXPECT_THROW(gridOf(bad, 2, 1), orientation::DomainError) << x;
  }
}

// A damping of 0 leaves every node alone: `invert`'s linear step and its
// refined tensor node by node, to the last bit.
TEST(GridInversion, DampingZeroIsInvertNodeByNode) {
  const Grid grid = gridOf(rotatingProfile(10), 2, 1);
  const GridResult linear = invertGrid(grid, {GridMethod::Linear, 0, GridPlanes::First, 0.5});
  const GridResult refined = invertGrid(grid, {GridMethod::Refined, 0, GridPlanes::First, 0.5});
  for (std::size_t i = 0; i < grid.occupied; ++i) {
    SCOPED_TRACE(i);
    const Inversion single = invert(grid.nodes[i].set, PlaneChoice::First);
    EXPECT_EQ(linear.nodes[i].stress.tensor, single.linear.tensor);
    EXPECT_EQ(refined.nodes[i].stress.tensor, single.stress.tensor);
    EXPECT_EQ(refined.nodes[i].meanMisfit, single.meanMisfit);
  }
}

// A node with no neighbours is `invert`'s result whatever the damping and
// whichever the planes.
TEST(GridInversion, IsolatedNodeIsInvert) {
  std::vector<GridNode> nodes = rotatingProfile(10);
  nodes.push_back(nodeAt(20, 3, {200, 60, 20, 20, 0.3}, 25, 77, 10));
  const Grid grid = gridOf(nodes, 2, 1);
  for (const GridPlanes planes : {GridPlanes::First, GridPlanes::Best}) {
    const GridResult result = invertGrid(grid, {GridMethod::Refined, 2, planes, 0.5});
    const Inversion single =
        invert(nodes.back().set, planes == GridPlanes::Best ? PlaneChoice::Best : PlaneChoice::First);
    EXPECT_EQ(result.nodes.back().stress.tensor, single.stress.tensor);
    ASSERT_EQ(result.nodes.back().fits.size(), single.fits.size());
    for (std::size_t e = 0; e < single.fits.size(); ++e) EXPECT_EQ(result.nodes.back().fits[e].fault, single.fits[e].fault);
  }
  // A node alone that invert refuses is refused by its name.
  const std::vector<GridNode> few = {nodeAt(4, 7, {200, 60, 20, 20, 0.3}, 3, 5, 0)};
  try {
    invertGrid(gridOf(few, 2, 1), {});
    ADD_FAILURE() << "no failure";
  } catch (const orientation::DomainError& e) {
    EXPECT_NE(e.detail().find("node 4 7, a node without neighbours: 3 faults"), std::string::npos) << e.detail();
  }
}

// Time neighbours are damped by E R: with R 0 they are unlinked (each node
// invert's result), and the larger R, the closer their tensors.
TEST(GridInversion, TimeNeighboursAreDampedByTheRatio) {
  std::vector<GridNode> nodes = {nodeAt(0, 0, {0, 10, 90, 5, 0.5}, 20, 3, 5),
                                 nodeAt(0, 0, {40, 10, 130, 5, 0.5}, 20, 4, 5)};
  nodes[1].at[3] = 1;
  double last = 90;
  for (const double ratio : {0.0, 1.0, 4.0}) {
    SCOPED_TRACE(ratio);
    const Grid grid = gridOf(nodes, 4, ratio);
    const GridResult result = invertGrid(grid, {GridMethod::Refined, 2, GridPlanes::First, 0.5});
    const double apart = axisAngle(result.nodes[0].stress.axes[0], result.nodes[1].stress.axes[0]);
    if (ratio == 0) {
      for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result.nodes[i].stress.tensor, invert(nodes[i].set, PlaneChoice::First).stress.tensor);
      }
    }
    EXPECT_LT(apart, last);
    last = apart;
  }
}

// Limits derived by hand: nodes whose data agree exactly with one tensor
// keep it under any damping (the refined criterion and the differences are
// all 0 there); a very large damping makes every node the solution of all
// data pooled.
TEST(GridInversion, HandLimitsOfTheDamping) {
  const Truth truth{120, 70, 20, 5, 0.35};
  std::vector<GridNode> nodes;
  for (int i = 0; i < 4; ++i) nodes.push_back(nodeAt(i % 2, i / 2, truth, 12, 40 + i, 0));
  const Grid grid = gridOf(nodes, 2, 1);
  const GridResult exact = invertGrid(grid, {GridMethod::Refined, 3, GridPlanes::First, 0.5});
  EXPECT_TRUE(exact.status.converged);
  const StressState expected = stressState(truth.tensor());
  for (const GridNodeResult& node : exact.nodes) {
    EXPECT_NEAR((node.stress.tensor - expected.tensor).norm(), 0, 1e-7);
    EXPECT_NEAR(node.meanMisfit, 0, 1e-5);
  }

  std::vector<GridNode> noisy;
  FaultSet pooled;
  pooled.paired = true;
  for (int i = 0; i < 3; ++i) {
    noisy.push_back(nodeAt(i, 0, {30.0 * i, 40, 30.0 * i + 180, 50, 0.5}, 15, 60 + i, 5));
    pooled.faults.insert(pooled.faults.end(), noisy.back().set.faults.begin(), noisy.back().set.faults.end());
  }
  const GridResult stiff = invertGrid(gridOf(noisy, 2, 1), {GridMethod::Linear, 1e5, GridPlanes::First, 0.5});
  const Inversion all = invert(pooled, PlaneChoice::First);
  for (const GridNodeResult& node : stiff.nodes) {
    EXPECT_NEAR((node.stress.tensor - all.linear.tensor).norm(), 0, 1e-6);
  }
}

// The profile's turning stress is recovered at every node, and through a
// gap: the node at x 4 left out, its neighbours damped across it.
TEST(GridInversion, RotatingProfileIsRecovered) {
  for (const bool gap : {false, true}) {
    SCOPED_TRACE(gap ? "with a gap at x 4" : "every node");
    std::vector<GridNode> nodes = rotatingProfile(10);
    if (gap) nodes.erase(nodes.begin() + 4);
    const Grid grid = gridOf(nodes, 2, 1);
    EXPECT_EQ(grid.nodes.size(), 9u);
    for (const GridMethod method : {GridMethod::Linear, GridMethod::Refined}) {
      const GridResult result = invertGrid(grid, {method, 1, GridPlanes::First, 0.5});
      EXPECT_TRUE(result.status.converged);
      for (std::size_t i = 0; i < grid.occupied; ++i) {
        const double trend = 10.0 * grid.nodes[i].at[0];
        const Truth truth{trend, 5, trend + 90, 10, 0.5};
        const auto axes = truth.axes();
        SCOPED_TRACE(grid.nodes[i].at[0]);
        EXPECT_LT(axisAngle(result.nodes[i].stress.axes[0], axes[0]), 10);
        EXPECT_LT(axisAngle(result.nodes[i].stress.axes[2], axes[2]), 10);
        EXPECT_NEAR(result.nodes[i].stress.phi, 0.5, 0.2);
        const double shmax = shmaxAzimuth(result.nodes[i].stress);
        EXPECT_LT(std::abs(std::remainder(shmax - trend, 180.0)), 10);
        EXPECT_EQ(regimeOf(result.nodes[i].stress), Regime::SS);
      }
    }
  }
}

// Misfit grows and model length falls with the damping; the corner lies
// inside the range and moves by at most one step of the coarser list when
// the curve is sampled twice as densely.
TEST(GridInversion, TradeOffCurveIsMonotonicAndItsCornerStable) {
  const Grid grid = gridOf(rotatingProfile(15), 2, 1);
  const TradeOff coarse = tradeOff(grid, defaultDampings());
  ASSERT_EQ(coarse.points.size(), 41u);
  for (std::size_t i = 1; i < coarse.points.size(); ++i) {
    EXPECT_GE(coarse.points[i].misfit, coarse.points[i - 1].misfit * (1 - 1e-12)) << i;
    EXPECT_LE(coarse.points[i].length, coarse.points[i - 1].length * (1 + 1e-12)) << i;
  }
  EXPECT_GT(coarse.corner, 0u);
  EXPECT_LT(coarse.corner, 40u);
  std::vector<double> dense;
  for (int k = -40; k <= 40; ++k) dense.push_back(std::pow(10.0, k / 20.0));
  const TradeOff fine = tradeOff(grid, dense);
  const double ratio = fine.points[fine.corner].damping / coarse.points[coarse.corner].damping;
  EXPECT_LE(std::abs(std::log10(ratio)), 0.1 + 1e-9);
}

// The same seed gives the same bytes on 1, 2 and 5 threads, for each plane
// rule and method; the true axes lie within their cones.
TEST(GridBootstrap, SeededRunsAgreeAcrossThreadCounts) {
  std::vector<GridNode> nodes;
  for (int i = 0; i < 3; ++i) nodes.push_back(nodeAt(i, 0, {10.0 * i, 5, 10.0 * i + 90, 10, 0.5}, 15, 1 + i, 10));
  nodes.push_back(nodeAt(9, 2, {200, 60, 20, 20, 0.3}, 15, 77, 10));  // alone
  const Grid grid = gridOf(nodes, 2, 1);
  // Picking planes costs rounds of refinement in every resample: fewer of them.
  const std::pair<GridOptions, std::size_t> cases[] = {{{GridMethod::Refined, 1, GridPlanes::Random, 0.7}, 30},
                                                       {{GridMethod::Refined, 1, GridPlanes::Best, 0.5}, 12},
                                                       {{GridMethod::Linear, 1, GridPlanes::First, 0.5}, 30}};
  for (const auto& [options, resamples] : cases) {
    const GridResult best = invertGrid(grid, options);
    std::vector<GridBootstrap> runs;
    for (const unsigned threads : {1u, 2u, 5u}) {
      runs.push_back(bootstrapGrid(grid, options, best, {resamples, 42, threads, {}}));
    }
    for (const GridBootstrap& run : runs) {
      ASSERT_EQ(run.nodes.size(), grid.occupied);
      EXPECT_EQ(run.failed, runs[0].failed);
      for (std::size_t i = 0; i < grid.occupied; ++i) {
        EXPECT_EQ(std::memcmp(&run.nodes[i], &runs[0].nodes[i], sizeof(GridSpread)), 0) << i;
      }
    }
    for (std::size_t i = 0; i < grid.occupied; ++i) {
      const GridSpread& s = runs[0].nodes[i];
      EXPECT_GT(s.kept, resamples - 3);
      EXPECT_LE(s.phiLow, best.nodes[i].stress.phi);
      EXPECT_GE(s.phiHigh, best.nodes[i].stress.phi);
      EXPECT_LE(s.shmaxLow, shmaxAzimuth(best.nodes[i].stress));
      EXPECT_GE(s.shmaxHigh, shmaxAzimuth(best.nodes[i].stress));
      for (int k = 0; k < 3; ++k) EXPECT_LT(s.cone95[k], 60);
    }
    const GridBootstrap other = bootstrapGrid(grid, options, best, {resamples, 43, 2, {}});
    EXPECT_NE(other.nodes[0].cone95, runs[0].nodes[0].cone95);
  }
}

// A cancel flag set at the first progress report: the resamples begun end,
// no other runs, and the result says cancelled without figures; a flag
// left clear changes nothing.
TEST(GridBootstrap, CancelledEndsWithoutFigures) {
  const Grid grid = gridOf({nodeAt(0, 0, {10, 5, 100, 10, 0.5}, 15, 1, 10), nodeAt(1, 0, {20, 5, 110, 10, 0.5}, 15, 2, 10)},
                           2, 1);
  const GridOptions options;
  const GridResult best = invertGrid(grid, options);
  std::atomic<bool> cancel{false};
  std::size_t reports = 0;
  BootstrapOptions bootstrap{1'000'000, 3, 2, {}, &cancel};
  bootstrap.progress = [&](std::size_t done, std::size_t total) {
    EXPECT_LT(done, total);
    ++reports;
    cancel = true;
  };
  const GridBootstrap cancelled = bootstrapGrid(grid, options, best, bootstrap);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_TRUE(cancelled.nodes.empty());
  EXPECT_EQ(reports, 1u);
  std::atomic<bool> clear{false};
  const GridBootstrap whole = bootstrapGrid(grid, options, best, {20, 3, 2, {}, &clear});
  const GridBootstrap plain = bootstrapGrid(grid, options, best, {20, 3, 2, {}});
  EXPECT_FALSE(whole.cancelled);
  ASSERT_EQ(whole.nodes.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(&whole.nodes[i], &plain.nodes[i], sizeof(GridSpread)), 0) << i;
}

}  // namespace
}  // namespace orvanta::stress
