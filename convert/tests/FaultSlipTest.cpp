#include "convert/FaultSlip.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <ostream>
#include <vector>

#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

// Records and their lines are checked through the conversions; here the
// per-record functions are checked against the geometry they stand for.

struct SpecialCase {
  const char* name;
  FocalSolution in, out;
};
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialValues : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialValues, AreMovedOffInOrder) {
  const SpecialCase& c = GetParam();
  const FocalSolution moved = withoutSpecialValues(c.in);
  EXPECT_EQ(moved.dipDirection, c.out.dipDirection);
  EXPECT_EQ(moved.dip, c.out.dip);
  EXPECT_EQ(moved.rake, c.out.rake);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialValues,
    testing::Values(SpecialCase{"RakeMinus180", {10, 20, -180}, {10, 20, -179.5}},
                    SpecialCase{"AllZero", {0, 0, 0}, {1, 1, 1}},
                    SpecialCase{"NegativeZeroEqualsZero", {-0.0, -0.0, -0.0}, {1, 1, 1}},
                    SpecialCase{"Rake180Dip90", {90, 90, 180}, {89, 89, 179.5}},
                    SpecialCase{"DipDirection180", {180, 45, 30}, {181, 45, 30}},
                    SpecialCase{"DipDirection270", {270, 45, 30}, {269, 45, 30}},
                    SpecialCase{"DipDirection360", {360, 45, 30}, {359, 45, 30}},
                    SpecialCase{"NearValuesPass", {90.5, 0.5, 179.9}, {90.5, 0.5, 179.9}},
                    SpecialCase{"ReplacementsAreNotTestedAgain", {89, 1, 1}, {89, 1, 1}}));

TEST(RoundHalfUp, FloorOfXPlusAHalf) {
  const std::array<std::array<double, 2>, 7> cases = {
      {{-25.7, -26}, {-0.4, 0}, {-1.5, -1}, {1.5, 2}, {359.6, 360}, {0.49, 0}, {-89.5, -89}}};
  for (const auto& [x, rounded] : cases) EXPECT_EQ(roundHalfUp(x), rounded) << x;
}

const double kPi = 4 * std::atan(1.0);
double rad(double degrees) { return degrees * kPi / 180; }

// North, east, down.
using Vector = std::array<double, 3>;

Vector lineVector(double plunge, double trend) {
  return {std::cos(rad(plunge)) * std::cos(rad(trend)), std::cos(rad(plunge)) * std::sin(rad(trend)),
          std::sin(rad(plunge))};
}

// The unit normal of a plane pointing up into its hanging block.
Vector upwardNormal(double dip, double dipDirection) {
  return {std::sin(rad(dip)) * std::cos(rad(dipDirection)), std::sin(rad(dip)) * std::sin(rad(dipDirection)),
          -std::cos(rad(dip))};
}

// The smallest angle between two azimuths, in degrees.
double azimuthGap(double a, double b) {
  const double gap = std::fmod(std::fabs(a - b), 360.0);
  return std::min(gap, 360 - gap);
}

constexpr double kDipDirections[] = {1, 37, 89, 135, 181, 222, 269, 300, 359};
constexpr double kDips[] = {1, 15, 45, 60, 89};
constexpr double kRakes[] = {-179.5, -150, -90, -45, -1, 1, 30, 90, 120, 179.5};

TEST(SlipAxis, IsTheHangingBlockDisplacement) {
  for (const double dd : kDipDirections)
    for (const double d : kDips)
      for (const double r : kRakes) {
        SCOPED_TRACE(testing::Message() << "DD " << dd << " D " << d << " R " << r);
        const double phi = rad(dd - 90);
        const double north = std::cos(rad(r)) * std::cos(phi) + std::sin(rad(r)) * std::cos(rad(d)) * std::sin(phi);
        const double east = std::cos(rad(r)) * std::sin(phi) - std::sin(rad(r)) * std::cos(rad(d)) * std::cos(phi);
        const double down = -std::sin(rad(r)) * std::sin(rad(d));
        const SlipAxis axis = slipAxis({dd, d, r});
        EXPECT_NEAR(axis.plunge, std::asin(down) * 180 / kPi, 1e-9);
        EXPECT_LT(azimuthGap(axis.trend, std::atan2(east, north) * 180 / kPi), 1e-9);
        EXPECT_GE(axis.trend, 0);
        EXPECT_LE(axis.trend, 360);
      }
}

// The arithmetic's pi, which the header writes as a number, is 4*atan(1).
TEST(FaultSlipArithmetic, PiIsFourTimesTheArctangentOfOne) { EXPECT_EQ(kPi, 4 * std::atan(1.0)); }

// A run's faultSlipFromFocal with a memo (tangents and cosines kept, a
// quick arctangent where the rounding is sure) writes the record the exact
// one writes, bit for bit: focal solutions to a tenth of a degree, to many
// digits, the special values, dip directions far outside 0..360, and the
// rounding halves the quick path must leave to the exact one.
TEST(SlipAxisMemo, GivesTheRecordsOfTheExactComputation) {
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(0, 1);
  const double specials[] = {0, 90, 180, 270, 360, -180, -90, 89.5, 0.5, 1e-300, -0.0};
  const auto angle = [&](double low, double high) {
    switch (random() % 4) {
      case 0: return std::round((low + (high - low) * unit(random)) * 10) / 10;
      case 1: return low + (high - low) * unit(random);
      case 2: return specials[random() % std::size(specials)];
      default: return (low + (high - low) * unit(random)) * 1e3;
    }
  };
  SlipAxisMemo memo;
  // An odd count: a batch's last block ends in a record without a partner.
  std::vector<FocalSolution> focals(200001);
  for (FocalSolution& focal : focals) focal = {angle(0, 360), angle(0, 90), angle(-180, 180)};
  std::vector<FaultSlip> batch(focals.size());
  faultSlipsFromFocals(focals, memo, batch);
  int differences = 0;
  for (std::size_t i = 0; i < focals.size(); ++i) {
    const FocalSolution& focal = focals[i];
    const FaultSlip exact = faultSlipFromFocal(focal);
    const FaultSlip kept = faultSlipFromFocal(focal, memo);
    if ((std::memcmp(&exact, &kept, sizeof exact) != 0 || std::memcmp(&exact, &batch[i], sizeof exact) != 0) &&
        ++differences <= 5) {
      ADD_FAILURE() << "DD " << focal.dipDirection << " D " << focal.dip << " R " << focal.rake;
    }
  }
  // Plunges and trends that are halves, or nearly: the worked example of a
  // trend just below 360 and rakes that give a plunge of exactly 45.
  for (const FocalSolution& focal : {FocalSolution{1, 1, -89}, FocalSolution{0, 45, -90}, FocalSolution{90, 90, 90},
                                     FocalSolution{30, 45, 90}, FocalSolution{359.5, 60, -90}}) {
    const FaultSlip exact = faultSlipFromFocal(focal);
    const FaultSlip kept = faultSlipFromFocal(focal, memo);
    EXPECT_EQ(std::memcmp(&exact, &kept, sizeof exact), 0) << focal.dipDirection << " " << focal.dip;
  }
  EXPECT_EQ(differences, 0);
}

TEST(SlipAxis, RakeZeroHasNoBranch) {
  try {
    slipAxis({30, 60, 0});
    ADD_FAILURE() << "a rake of 0 gave a slip axis";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::InvalidProcedureCall);
  }
}

TEST(SlipAxis, HugeAngleOverflows) {
  try {
    slipAxis({30, 1e308, -30});
    ADD_FAILURE() << "an angle of 1e308 degrees gave a slip axis";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Overflow);
  }
}

TEST(AuxiliaryPlane, DescribesTheSameDoubleCouple) {
  for (const double dd : kDipDirections)
    for (const double d : kDips)
      for (const double r : kRakes) {
        SCOPED_TRACE(testing::Message() << "DD " << dd << " D " << d << " R " << r);
        const SlipAxis axis = slipAxis({dd, d, r});
        const FaultSlip fault{d, dd, axis.plunge, axis.trend};
        const FaultSlip aux = auxiliaryPlane(fault);
        EXPECT_EQ(aux.plunge >= 0, fault.plunge > 0) << "the sense of slip changed";
        const Vector n = upwardNormal(fault.dip, fault.dipDirection);
        const Vector s = lineVector(fault.plunge, fault.trend);
        const Vector n2 = upwardNormal(aux.dip, aux.dipDirection);
        const Vector s2 = lineVector(aux.plunge, aux.trend);
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(n[i] * s[j] + s[i] * n[j], n2[i] * s2[j] + s2[i] * n2[j], 1e-9) << i << j;
      }
}

}  // namespace
}  // namespace orvanta::convert
