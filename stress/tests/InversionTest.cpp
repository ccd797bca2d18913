#include "stress/Inversion.h"

#include <gtest/gtest.h>

#include <string>

#include "Synthetic.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

using testing::axisAngle;
using testing::syntheticFaults;
using testing::Truth;

struct ExactCase {
  const char* name;
  Truth truth;
  int faults;
  std::uint64_t seed;
};

class ExactSlips : public ::testing::TestWithParam<ExactCase> {};

// Faults that slip exactly along the resolved shear, with the spread of
// shear magnitudes that random planes give (0.05 to 0.5 of sigma1 -
// sigma3): the refinement gives the tensor back, the linear step, which
// takes every magnitude as 1, does not.
TEST_P(ExactSlips, RefinementRecoversTheTensorTheLinearStepMisses) {
  const ExactCase& row = GetParam();
  const auto axes = row.truth.axes();
  const FaultSet set = syntheticFaults(row.truth.tensor(), row.faults, row.seed);
  const Inversion result = invert(set);

  EXPECT_TRUE(result.status.converged);
  for (int k = 0; k < 3; ++k) {
    EXPECT_LT(axisAngle(result.stress.axes[k], axes[k]), 0.1) << "sigma" << k + 1;
  }
  EXPECT_NEAR(result.stress.phi, row.truth.phi, 0.005);
  EXPECT_LT(result.meanMisfit, 1e-6);

  // Measured on these rows: the linear step's axes lie 1.2 to 8.5 degrees
  // off and its phi 0.007 to 0.075 off, both beyond what the refinement
  // must meet.
  double linearTilt = 0;
  for (int k = 0; k < 3; ++k) {
    linearTilt = std::max(linearTilt, axisAngle(result.linear.axes[k], axes[k]));
  }
  EXPECT_GT(linearTilt, 1.0);
  EXPECT_GT(std::abs(result.linear.phi - row.truth.phi), 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Tensors, ExactSlips,
    ::testing::Values(
        ExactCase{"normal_regime", {30, 80, 120, 0, 0.5}, 40, 1},
        ExactCase{"strike_slip", {45, 5, 135, 3, 0.3}, 40, 2},
        ExactCase{"reverse", {200, 10, 290, 75, 0.7}, 40, 3},
        ExactCase{"oblique_low_phi", {310, 40, 80, 35, 0.1}, 30, 4},
        ExactCase{"oblique_high_phi", {10, 55, 250, 20, 0.9}, 30, 5},
        ExactCase{"few_faults", {100, 30, 200, 20, 0.4}, 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A textbook case derived by hand. Bott (1959, "The mechanics of
// oblique slip faulting", Geol. Mag. 96, 109-117): in the principal frame
// the shear traction on a plane of unit normal m = (l1, l2, l3) is
// (l1 (s1 - sn), l2 (s2 - sn), l3 (s3 - sn)), sn = sum lk^2 sk, so its
// direction depends only on the plane and the stress ratio. Take the
// principal axes along north (sigma2), east (sigma3) and down (sigma1),
// values 0.5, 0 and 1 (compression positive): an Andersonian normal-faulting
// regime with phi = 0.5. For m = (1, 2, 2)/3 (pointing down, into the
// footwall), sn = (0.5 + 0 + 4)/9 = 1/2 and the shear is
// (1 (1/2 - 1/2), 2 (0 - 1/2), 2 (1 - 1/2))/3, along (0, -1, 1): the hanging
// block slips west and down at 45 degrees, an oblique normal fault. The
// other rows follow the same way (sn given beside each); every slip lies in
// its plane.
TEST(InversionExample, BottRelationInAnAndersonianNormalRegime) {
  struct Row {
    Eigen::Vector3d down;  // normal into the footwall, whole numbers
    Eigen::Vector3d slip;  // hanging block, whole numbers
  };
  const Row rows[] = {
      {{1, 2, 2}, {0, -1, 1}},       // sn 1/2
      {{2, 1, 2}, {-1, -2, 2}},      // sn 2/3
      {{2, -2, 1}, {1, 2, 2}},       // sn 1/3
      {{-2, 3, 6}, {9, -38, 22}},    // sn 38/49
      {{6, -2, 3}, {-5, 18, 22}},    // sn 27/49
      {{3, 6, 2}, {16, -17, 27}},    // sn 17/98
      {{-4, 4, 7}, {11, -38, 28}},   // sn 19/27
      {{8, 4, 1}, {5, -11, 4}},      // sn 11/27
  };
  FaultSet set;
  for (const Row& row : rows) {
    ASSERT_EQ(row.down.dot(row.slip), 0);
    set.faults.push_back({-row.down.normalized(), row.slip.normalized()});
  }
  const Inversion result = invert(set);
  EXPECT_TRUE(result.status.converged);
  EXPECT_LT(axisAngle(result.stress.axes[0], Eigen::Vector3d::UnitZ()), 0.1);
  EXPECT_LT(axisAngle(result.stress.axes[1], Eigen::Vector3d::UnitX()), 0.1);
  EXPECT_LT(axisAngle(result.stress.axes[2], Eigen::Vector3d::UnitY()), 0.1);
  EXPECT_NEAR(result.stress.phi, 0.5, 0.005);
  EXPECT_LT(result.meanMisfit, 1e-6);
  // The normalised values (2 - phi)/3, (2 phi - 1)/3, -(1 + phi)/3.
  EXPECT_NEAR(result.stress.values[0], 0.5, 1e-9);
  EXPECT_NEAR(result.stress.values[1], 0.0, 1e-9);
  EXPECT_NEAR(result.stress.values[2], -0.5, 1e-9);
  // First row: n.sigma n of the normalised tensor is sn - 1/2 (the mean).
  EXPECT_NEAR(result.fits[0].normalStress, 0.0, 1e-9);
  EXPECT_NEAR(result.fits[0].shearStress, std::sqrt(2.0) / 3, 1e-9);
}

// Principal axes by name and sign: sigma1 is the most compressive, every
// axis points into the lower hemisphere, and the tensor is normalised.
TEST(StressState, AxesByNameInTheLowerHemisphere) {
  Eigen::Matrix3d tensor;  // sigma1 (5) up-east, sigma3 (-1) north, sigma2 (2)
  const Eigen::Vector3d up = Eigen::Vector3d(0, 1, -1).normalized();
  const Eigen::Vector3d across = Eigen::Vector3d(0, -1, -1).normalized();
  tensor = 5 * up * up.transpose() + 2 * across * across.transpose() -
           Eigen::Vector3d::UnitX() * Eigen::Vector3d::UnitX().transpose();
  const StressState state = stressState(tensor);
  EXPECT_LT(axisAngle(state.axes[0], up), 1e-9);
  EXPECT_LT(axisAngle(state.axes[1], across), 1e-9);
  EXPECT_LT(axisAngle(state.axes[2], Eigen::Vector3d::UnitX()), 1e-9);
  for (const Eigen::Vector3d& axis : state.axes) EXPECT_GE(axis.z(), 0);
  EXPECT_GT(state.axes[2].x(), 0);  // horizontal: the north end
  EXPECT_NEAR(state.phi, 0.5, 1e-12);
  EXPECT_NEAR(state.tensor.trace(), 0, 1e-12);
  EXPECT_NEAR(state.values[0] - state.values[2], 1, 1e-12);
  EXPECT_THROW(stressState(Eigen::Matrix3d::Identity()), orientation::DomainError);
}

// The auxiliary plane of a fault: the plane normal to its slip, slipping
// along the fault's normal (the same double couple), its normal turned up.
Fault auxiliary(const Fault& fault) {
  if (fault.slip.z() > 0) return {-fault.slip, -fault.normal};
  return {fault.slip, fault.normal};
}

// Focal solutions: the plane that slipped is the more unstable of the two
// under the true tensor, and half the events list the auxiliary plane
// first. PlaneChoice::Best finds the planes and the tensor; First, which
// takes the listed order, fits auxiliary planes and misses.
TEST(TwoPlaneEvents, BestPicksTheMoreUnstablePlanes) {
  const Truth truth{75, 20, 170, 15, 0.45};
  const auto axes = truth.axes();
  const FaultSet faults = syntheticFaults(truth.tensor(), 80, 21);
  FaultSet events{{}, true};
  for (const Fault& fault : faults.faults) {
    const Fault other = auxiliary(fault);
    const auto coulomb = [&](const Fault& f) {
      const FaultFit fit = fitFault(f, truth.tensor());
      return fit.shearStress - kFriction * fit.normalStress;
    };
    if (coulomb(other) >= coulomb(fault)) continue;
    const bool swap = events.faults.size() % 4 == 2;
    events.faults.push_back(swap ? other : fault);
    events.faults.push_back(swap ? fault : other);
  }
  ASSERT_GE(events.events(), 20u);

  const Inversion best = invert(events, PlaneChoice::Best);
  EXPECT_TRUE(best.status.converged);
  EXPECT_GE(best.status.planeRounds, 2);
  for (int k = 0; k < 3; ++k) EXPECT_LT(axisAngle(best.stress.axes[k], axes[k]), 0.1);
  EXPECT_NEAR(best.stress.phi, truth.phi, 0.005);
  for (std::size_t e = 0; e < best.fits.size(); ++e) {
    EXPECT_EQ(best.fits[e].fault, e % 2 == 1 ? 2 * e + 1 : 2 * e) << "event " << e;
  }

  const Inversion first = invert(events, PlaneChoice::First);
  EXPECT_GT(first.meanMisfit, 5.0);
  EXPECT_GT(axisAngle(first.stress.axes[0], axes[0]), 1.0);
}

// Sets that cannot constrain the tensor: each refusal says why.
struct DegenerateCase {
  const char* name;
  std::vector<Fault> faults;
  const char* why;
};

Fault fault(double dip, double dipDirection, double plunge, double trend) {
  return faultFromRecord(dip, dipDirection, plunge, trend, "record");
}

class DegenerateSets : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateSets, AreRefusedWithTheReason) {
  const DegenerateCase& row = GetParam();
  try {
    invert({row.faults, false});
    FAIL() << "no error";
  } catch (const orientation::DomainError& error) {
    EXPECT_EQ(error.kind(), orientation::DomainFailure::StressInversion);
    EXPECT_NE(error.detail().find(row.why), std::string::npos) << error.detail();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, DegenerateSets,
    ::testing::Values(
        DegenerateCase{"three_faults",
                       {fault(60, 90, 60, 90), fault(50, 200, 50, 200), fault(70, 330, -70, 150)},
                       "3 faults: the tensor has four unknowns"},
        DegenerateCase{"three_faults_repeated",
                       {fault(60, 90, 60, 90), fault(50, 200, 50, 200), fault(70, 330, -70, 150),
                        fault(60, 90, 60, 90), fault(50, 200, 50, 200), fault(70, 330, -70, 150)},
                       "only 3 different faults among 6"},
        DegenerateCase{"parallel",
                       {fault(90, 90, 60, 0), fault(90, 90, 30, 180), fault(90, 90, 0, 0),
                        fault(90, 90, -45, 0), fault(90, 90, 80, 180)},
                       "all faults are parallel (pole trend 90, plunge 0)"},
        // Every plane strikes north and every slip is dip slip: the faults
        // hold the north axis and slip at right angles to it.
        DegenerateCase{"common_axis",
                       {fault(60, 90, 60, 90), fault(30, 270, 30, 270), fault(45, 90, -45, 270),
                        fault(80, 270, -80, 90), fault(20, 90, 20, 90)},
                       "every fault holds the axis trend 0, plunge 0 and slips at right angles"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvanta::stress
