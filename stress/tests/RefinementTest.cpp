// The refinement's search: the best minimum of the criterion over the
// orientation and phi, never a tensor that sits where a fault's shear
// vanishes, phi at 0 and 1 as results.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>

#include "Synthetic.h"
#include "stress/Bootstrap.h"
#include "stress/Inversion.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

using testing::axisAngle;
using testing::syntheticFaults;
using testing::Truth;

double leastShear(const Inversion& result) {
  double least = std::numeric_limits<double>::infinity();
  for (const FaultFit& fit : result.fits) least = std::min(least, fit.shearStress);
  return least;
}

// The two USGS files of 70 mechanisms on which the refinement once stopped
// on a spike (a fault of shear 0.0003 that the printed axes missed by 141
// degrees, sum 1 - cos beta 28.89 where a smooth minimum has 24.24, sigma1
// 321.3/28.7, sigma3 228.3/5.4, phi 0.94, mean misfit 42.0: an independent
// multistart search of the same criterion) and did not converge at all.
TEST(Reproductions, SpikeFileReachesTheSmoothMinimum) {
  const FaultSet set = testing::usgsEvents(STRESS_TEST_DATA "/spike_70_mechanisms.usgs");
  ASSERT_EQ(set.events(), 70u);
  const Inversion result = invert(set, PlaneChoice::First);
  EXPECT_TRUE(result.status.converged);
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_LT(result.criterion, 24.25);
  EXPECT_GE(leastShear(result), kLeastShear);
  EXPECT_LT(axisAngle(result.stress.axes[0], unitVector(321.3, 28.7)), 2.0);
  EXPECT_LT(axisAngle(result.stress.axes[2], unitVector(228.3, 5.4)), 2.0);
  EXPECT_NEAR(result.stress.phi, 0.94, 0.01);
  EXPECT_NEAR(result.meanMisfit, 42.0, 0.1);
  // The printed figures are those of the printed tensor.
  double sum = 0;
  for (const FaultFit& fit : result.fits) {
    const FaultFit again = fitFault(set.faults[fit.fault], result.stress.tensor);
    EXPECT_EQ(again.misfit, fit.misfit);
    sum += 1 - std::cos(fit.misfit * std::numbers::pi / 180);
  }
  EXPECT_NEAR(result.criterion, sum, 1e-9);
}

TEST(Reproductions, NoConvergenceFileGivesAResultWithEitherPlaneChoice) {
  const FaultSet set = testing::usgsEvents(STRESS_TEST_DATA "/no_convergence_70_mechanisms.usgs");
  ASSERT_EQ(set.events(), 70u);
  for (const PlaneChoice choice : {PlaneChoice::First, PlaneChoice::Best}) {
    const Inversion result = invert(set, choice);
    EXPECT_TRUE(result.status.converged);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_GE(leastShear(result), kLeastShear);
    // Its best fit on the first planes lies close to phi = 1 (measured:
    // 0.994).
    if (choice == PlaneChoice::First) {
      EXPECT_GT(result.stress.phi, 0.98);
    }
  }
}

// Exact slips on 30 faults and, with them, faults whose plane is nearly a
// principal plane of the tensor (shear 0.0005 to 0.002 of sigma1 -
// sigma3), where a tensor's predicted slip turns fast. No fault is left
// below kLeastShear, whether those faults slip along their tiny shear
// (consistent; one per principal plane) or any way at all (six of them, a
// sixth of the data: the tensor turns to fit them as the criterion asks).
// Consistent, they move the tensor a little: the criterion counts a fault
// of shear below d as partly misfit and lifting three such faults off their
// singular points turns the axes by up to 1.7 degrees and the predicted
// slips of faults of small shear by up to 9.3 degrees (measured).
TEST(VanishingShear, FaultsNearPrincipalPlanesLeaveNoShearBelowTheLeast) {
  struct Case {
    Truth truth;
    std::uint64_t seed;
    bool consistent;
  };
  for (const Case& row :
       {Case{{30, 80, 120, 0, 0.5}, 1, true}, Case{{200, 10, 290, 75, 0.7}, 2, true},
        Case{{10, 55, 250, 20, 0.3}, 3, true}, Case{{30, 80, 120, 0, 0.5}, 1, false},
        Case{{200, 10, 290, 75, 0.7}, 2, false}, Case{{10, 55, 250, 20, 0.3}, 3, false}}) {
    SCOPED_TRACE(std::to_string(row.seed) + (row.consistent ? " consistent" : " any slip"));
    const auto axes = row.truth.axes();
    FaultSet set = syntheticFaults(row.truth.tensor(), 30, row.seed);
    testing::Draws draws(row.seed + 100);
    for (int k = 0; k < (row.consistent ? 3 : 6); ++k) {
      // A plane tilted 0.05 to 0.2 degrees off the plane normal to an axis.
      const Eigen::Vector3d axis = axes[k % 3];
      Eigen::Vector3d normal =
          (axis + 0.001 * (1 + draws.uniform()) * draws.direction()).normalized();
      if (normal.z() > 0) normal = -normal;
      const FaultFit truth = fitFault({normal, Eigen::Vector3d::UnitX()}, row.truth.tensor());
      ASSERT_LT(truth.shearStress, 0.003);
      const Eigen::Vector3d any = draws.direction();
      const Eigen::Vector3d slip =
          row.consistent ? truth.predicted : (any - any.dot(normal) * normal).normalized();
      set.faults.push_back({normal, slip});
    }
    const Inversion result = invert(set);
    EXPECT_TRUE(result.status.converged);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_GE(leastShear(result), kLeastShear);
    if (row.consistent) {
      for (int k = 0; k < 3; ++k) EXPECT_LT(axisAngle(result.stress.axes[k], axes[k]), 2.0) << k;
      EXPECT_NEAR(result.stress.phi, row.truth.phi, 0.03);
      for (std::size_t i = 0; i < 30; ++i) EXPECT_LT(result.fits[i].misfit, 10.0) << i;
    }
  }
}

// phi at and near its ends, exact slips: phi 0 and 1 are results whose
// equal axes are marked undefined; the axis left defined and phi are
// recovered; phi near the ends leaves every axis defined.
TEST(PhiAtItsEnds, IsAResultWithItsEqualAxesUndefined) {
  struct Case {
    double phi;
    std::array<bool, 3> undefined;
  };
  for (const Case& row : {Case{0.0, {false, true, true}}, Case{0.02, {false, false, false}},
                          Case{0.98, {false, false, false}}, Case{1.0, {true, true, false}}}) {
    SCOPED_TRACE(row.phi);
    const Truth truth{75, 20, 170, 15, row.phi};
    const auto axes = truth.axes();
    const FaultSet set = syntheticFaults(truth.tensor(), 30, 8);
    const Inversion result = invert(set);
    EXPECT_TRUE(result.status.converged);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_NEAR(result.stress.phi, row.phi, 0.0005);
    EXPECT_EQ(result.stress.undefined, row.undefined);
    for (int k = 0; k < 3; ++k) {
      if (!row.undefined[k]) {
        EXPECT_LT(axisAngle(result.stress.axes[k], axes[k]), 0.1) << k;
      }
    }
    EXPECT_LT(result.meanMisfit, 0.01);
  }
}

// The bootstrap of a set whose phi is 1: the cones of sigma1 and sigma2,
// which the set leaves undefined, hold the whole hemisphere; sigma3's is
// the spread of its resamples, none with exact slips.
TEST(PhiAtItsEnds, BootstrapConesOfUndefinedAxesAreWhole) {
  const Truth truth{75, 20, 170, 15, 1.0};
  const FaultSet set = syntheticFaults(truth.tensor(), 30, 9);
  const Inversion best = invert(set);
  ASSERT_TRUE(best.stress.undefined[0]) << best.stress.phi;
  const Bootstrap spread = bootstrap(set, PlaneChoice::First, best, {60, 3, 2, {}});
  EXPECT_EQ(spread.cone95[0], 90);
  EXPECT_EQ(spread.cone95[1], 90);
  EXPECT_LT(spread.cone95[2], 0.01);
}

// The refinement's criterion (sum w (1 - cos), the cosine smoothed as
// Inversion.h states) over a dense grid: sigma1 along 1,500 directions of
// a hemisphere (about 3.7 degrees apart), sigma2 turned about it in steps
// of 3 degrees, phi in steps of 0.02. Plain arrays: the test build is slow.
double denseGridLeast(const FaultSet& set) {
  const std::size_t n = set.faults.size();
  std::vector<double> pa(n), pb(n), qa(n), qb(n);
  const int axesCount = 1500, turns = 60, phis = 51;
  const double golden = std::numbers::pi * (3 - std::sqrt(5.0));
  double least = std::numeric_limits<double>::infinity();
  // u . (v v' - I/3) m, the coefficient of a principal value v on a plane.
  const auto resolved = [](const Eigen::Vector3d& u, const Eigen::Vector3d& v,
                           const Eigen::Vector3d& m) { return u.dot(v) * v.dot(m) - u.dot(m) / 3; };
  for (int a = 0; a < axesCount; ++a) {
    const double z = (a + 0.5) / axesCount;
    const double r = std::sqrt(1 - z * z);
    const Eigen::Vector3d s1(r * std::cos(golden * a), r * std::sin(golden * a), z);
    const Eigen::Vector3d e = s1.cross(Eigen::Vector3d::UnitX()).normalized();
    const Eigen::Vector3d f = s1.cross(e);
    for (std::size_t i = 0; i < n; ++i) {
      const Fault& fault = set.faults[i];
      pa[i] = -resolved(fault.slip, s1, fault.normal);
      qa[i] = resolved(fault.normal.cross(fault.slip), s1, fault.normal);
    }
    for (int t = 0; t < turns; ++t) {
      const double angle = std::numbers::pi * t / turns;
      const Eigen::Vector3d s2 = std::cos(angle) * e + std::sin(angle) * f;
      for (std::size_t i = 0; i < n; ++i) {
        const Fault& fault = set.faults[i];
        pb[i] = -resolved(fault.slip, s2, fault.normal);
        qb[i] = resolved(fault.normal.cross(fault.slip), s2, fault.normal);
      }
      // |s1 s1' - I/3|^2 = 2/3, likewise for s2, and their product -1/3.
      for (int k = 0; k < phis; ++k) {
        const double phi = static_cast<double>(k) / (phis - 1);
        const double d = kSmoothingShear * std::sqrt(2.0 / 3 - 2 * phi / 3 + 2 * phi * phi / 3);
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
          const double p = pa[i] + phi * pb[i], q = qa[i] + phi * qb[i];
          const double s2q = p * p + q * q;
          sum += 1 - p / (s2q >= d * d ? std::sqrt(s2q) : (s2q + d * d) / (2 * d));
        }
        least = std::min(least, sum);
      }
    }
  }
  return least;
}

// Small noisy sets, where the criterion has several minima: no point of the
// dense grid lies lower than the refinement's minimum (to rounding, 1e-9).
TEST(BestMinimum, NoDenseGridPointLiesBelowTheRefinement) {
  struct Case {
    Truth truth;
    int faults;
    double noise;
    std::uint64_t seed;
  };
  for (const Case& row : {Case{{30, 80, 120, 0, 0.5}, 8, 30, 41}, Case{{45, 5, 135, 3, 0.9}, 10, 25, 42},
                          Case{{200, 10, 290, 75, 0.1}, 9, 40, 43},
                          Case{{310, 40, 80, 35, 0.6}, 12, 20, 44}}) {
    SCOPED_TRACE(row.seed);
    const FaultSet set = syntheticFaults(row.truth.tensor(), row.faults, row.seed, row.noise);
    const Inversion result = invert(set);
    const double reached =
        refinementCriterion(set.faults, std::vector<double>(set.faults.size(), 1.0), result.stress.tensor);
    const double grid = denseGridLeast(set);
    EXPECT_LE(reached, grid + 1e-9) << "grid " << grid;
  }
}

// The refinement by itself from a tensor far from the best one: with the
// search it reaches invert's minimum; without, it descends to the minimum
// nearest its start. Weights count faults as often as they say.
TEST(RefineStress, SearchesFromAnyStartAndWeighsTheFaults) {
  const Truth truth{120, 70, 20, 5, 0.35};
  const FaultSet set = syntheticFaults(truth.tensor(), 40, 12, 10);
  const Inversion whole = invert(set);
  const Eigen::Matrix3d far = Truth{30, 0, 120, 60, 0.5}.tensor();
  const std::vector<double> ones(set.faults.size(), 1.0);
  const Refinement searched = refineStress(set.faults, ones, far);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(axisAngle(searched.stress.axes[k], whole.stress.axes[k]), 1e-4) << k;
  }
  EXPECT_NEAR(searched.criterion, whole.criterion, 1e-9);

  // Doubling a weight is listing the fault twice.
  std::vector<double> weights = ones;
  FaultSet twice = set;
  for (std::size_t i = 0; i < set.faults.size(); i += 3) {
    weights[i] = 2;
    twice.faults.push_back(set.faults[i]);
  }
  const Refinement weighted = refineStress(set.faults, weights, whole.stress.tensor, {false});
  const Inversion listed = invert(twice);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(axisAngle(weighted.stress.axes[k], listed.stress.axes[k]), 1e-4) << k;
  }
  EXPECT_NEAR(weighted.stress.phi, listed.stress.phi, 1e-6);

  // A descent cut short: its best tensor, lower than the start, with a
  // warning that says how far it got.
  const Refinement cut = refineStress(set.faults, ones, far, {false, 1e-12, 3});
  EXPECT_FALSE(cut.status.converged);
  EXPECT_EQ(cut.status.iterations, 3);
  EXPECT_LT(refinementCriterion(set.faults, ones, cut.stress.tensor),
            refinementCriterion(set.faults, ones, far));
  ASSERT_EQ(cut.warnings.size(), 1u);
  EXPECT_NE(cut.warnings[0].find("stopped before it converged, after 3 passes"), std::string::npos)
      << cut.warnings[0];

  EXPECT_THROW(refineStress(set.faults, std::vector<double>(3, 1.0), far), orientation::DomainError);
  std::vector<double> three(set.faults.size(), 0.0);
  three[0] = three[1] = three[2] = 1;
  EXPECT_THROW(refineStress(set.faults, three, far), orientation::DomainError);
}

}  // namespace
}  // namespace orvanta::stress
