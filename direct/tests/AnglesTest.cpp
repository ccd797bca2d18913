#include "direct/Angles.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "textrec/RuntimeError.h"

namespace orvanta::direct {
namespace {

// Expected values are the doubles their literals give: every result is
// floor(k) / 100 or floor(k) / 1000 and must match to the last digit.

struct FromAnglesCase {
  const char* name;
  double vertical, north, east;
  double plunge, trend, sum;
};

void PrintTo(const FromAnglesCase& c, std::ostream* os) { *os << c.name; }

class FromAngles : public testing::TestWithParam<FromAnglesCase> {};

TEST_P(FromAngles, PlungeTrendAndSum) {
  const FromAnglesCase& c = GetParam();
  const PlungeTrend result = plungeTrendFromAngles(c.vertical, c.north, c.east);
  EXPECT_EQ(result.plunge, c.plunge);
  EXPECT_EQ(result.trend, c.trend);
  EXPECT_EQ(sumOfSquares(c.vertical, c.north, c.east), c.sum);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FromAngles,
    testing::Values(
        // Trend 70.8973 cut down to 70.89, not rounded up; sum 1.00028.
        FromAnglesCase{"StartUpValues", 72.6, 71.8, 25.6, 17.4, 70.89, 1},
        // The angles of plunge 30, trend 120 cut to hundredths: 119.9883.
        FromAnglesCase{"BackFromPlunge30Trend120", 60, 115.65, 41.4, 30, 119.98, 1},
        FromAnglesCase{"NorthEastQuadrant", 60, 45, 60, 30, 35.26, 1},
        FromAnglesCase{"SouthEastQuadrant", 60, 135, 60, 30, 144.73, 1},
        // Sum 0.9999999999999998, a hair below 1.
        FromAnglesCase{"SouthWestQuadrant", 60, 135, 120, 30, 215.26, 0.999},
        // -35.2644 is cut to -35.27 before 360 is added.
        FromAnglesCase{"NorthWestQuadrant", 60, 45, 120, 30, 324.73, 1},
        // cos V = 1 is replaced by 0.9999999; cE and cN are the same tiny number.
        FromAnglesCase{"StraightDown", 0, 90, 90, 89.97, 45, 1},
        FromAnglesCase{"HorizontalNorth", 90, 0, 90, 0, 0, 1},
        FromAnglesCase{"HorizontalEast", 90, 90, 0, 0, 90, 1},
        FromAnglesCase{"HorizontalSouth", 90, 180, 90, 0, 180, 1},
        FromAnglesCase{"HorizontalWest", 90, 90, 180, 0, 270, 1},
        // Pointing upward; sum 0.9999999999999999.
        FromAnglesCase{"UpwardNorth", 120, 30, 90, -30, 0, 0.999},
        FromAnglesCase{"SteepWestSumBelowOne", 30, 90, 120, 60, 270, 0.999},
        // No real direction: plunge from V, trend from N and E alone; the
        // plunge of V = 10 computes a hair below 80.
        FromAnglesCase{"NotADirection", 10, 20, 30, 79.99, 42.66, 2.602},
        // 90 - 12.34 = 77.66 computes as 7765.999999999999 hundredths.
        FromAnglesCase{"PlungeAHairBelowItsHundredth", 12.34, 90, 77.66, 77.65, 90, 1}),
    [](const testing::TestParamInfo<FromAnglesCase>& info) { return info.param.name; });

struct FromPlungeTrendCase {
  const char* name;
  double plunge, trend;
  double vertical, north, east;
};

void PrintTo(const FromPlungeTrendCase& c, std::ostream* os) { *os << c.name; }

class FromPlungeTrend : public testing::TestWithParam<FromPlungeTrendCase> {};

TEST_P(FromPlungeTrend, EachAngleAndAllThree) {
  const FromPlungeTrendCase& c = GetParam();
  EXPECT_EQ(verticalFromPlungeTrend(c.plunge, c.trend), c.vertical);
  EXPECT_EQ(northFromPlungeTrend(c.plunge, c.trend), c.north);
  EXPECT_EQ(eastFromPlungeTrend(c.plunge, c.trend), c.east);
  const DirectionAngles all = anglesFromPlungeTrend(c.plunge, c.trend);
  EXPECT_EQ(all.vertical, c.vertical);
  EXPECT_EQ(all.north, c.north);
  EXPECT_EQ(all.east, c.east);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FromPlungeTrend,
    testing::Values(
        // Arc cosines 60, 115.6589, 41.4096.
        FromPlungeTrendCase{"Plunge30Trend120", 30, 120, 60, 115.65, 41.4},
        FromPlungeTrendCase{"UpwardNorth", -30, 0, 120, 30, 90},
        FromPlungeTrendCase{"HorizontalNorthEast", 0, 45, 90, 45, 45},
        FromPlungeTrendCase{"UpwardNorthWest", -45, 300, 135, 69.29, 127.76},
        // Back from the start-up plunge and trend: not the start-up angles,
        // which were cut on the way out.
        FromPlungeTrendCase{"StartUpPlungeTrend", 17.4, 70.89, 72.6, 71.79, 25.62},
        // 90 - 33.3 = 56.7 computes a hair below.
        FromPlungeTrendCase{"AngleAHairBelowItsHundredth", 33.3, 10, 56.69, 34.6, 81.65}),
    [](const testing::TestParamInfo<FromPlungeTrendCase>& info) { return info.param.name; });

// A line along an axis: the angle whose cosine is +1 or -1 divides by zero,
// after the angles before it have been computed.
struct AxisCase {
  const char* name;
  double plunge, trend;
  int anglesBeforeFailure;  // 0: fails at V, 1: at N, 2: at E
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class AlongAnAxis : public testing::TestWithParam<AxisCase> {};

TEST_P(AlongAnAxis, FailsAtTheRightAngle) {
  const AxisCase& c = GetParam();
  const std::vector<std::function<double()>> inOrder = {
      [&] { return verticalFromPlungeTrend(c.plunge, c.trend); },
      [&] { return northFromPlungeTrend(c.plunge, c.trend); },
      [&] { return eastFromPlungeTrend(c.plunge, c.trend); },
  };
  for (int i = 0; i < c.anglesBeforeFailure; ++i) {
    SCOPED_TRACE("angle " + std::to_string(i));
    EXPECT_NO_THROW(inOrder[i]());
  }
  try {
    inOrder[c.anglesBeforeFailure]();
    ADD_FAILURE() << "no failure at angle " << c.anglesBeforeFailure;
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::DivisionByZero);
  }
  try {
    anglesFromPlungeTrend(c.plunge, c.trend);
    ADD_FAILURE() << "anglesFromPlungeTrend did not fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::DivisionByZero);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AlongAnAxis,
    testing::Values(AxisCase{"Down", 90, 10, 0}, AxisCase{"Up", -90, 0, 0},
                    AxisCase{"North", 0, 0, 1}, AxisCase{"South", 0, 180, 1},
                    AxisCase{"NorthAgain", 0, 360, 1}, AxisCase{"East", 0, 90, 2},
                    AxisCase{"West", 0, 270, 2}),
    [](const testing::TestParamInfo<AxisCase>& info) { return info.param.name; });

TEST(StraightUp, DividesByZeroForPlungeButNotForTrend) {
  for (const double vertical : {180.0, -180.0, 540.0}) {
    SCOPED_TRACE(vertical);
    for (const auto& convert : std::vector<std::function<void()>>{
             [&] { plungeFromAngles(vertical); },
             [&] { plungeTrendFromAngles(vertical, 90, 90); }}) {
      try {
        convert();
        ADD_FAILURE() << "no failure";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::DivisionByZero);
      }
    }
    EXPECT_EQ(sumOfSquares(vertical, 90, 90), 1);
  }
}

TEST(HugeAngle, IsAnOverflowNotANaN) {
  constexpr double kHuge = 1e308;
  const std::vector<std::function<void()>> conversions = {
      [] { plungeFromAngles(kHuge); },
      [] { trendFromAngles(kHuge, 0); },
      [] { trendFromAngles(0, -kHuge); },
      [] { sumOfSquares(0, 0, kHuge); },
      [] { verticalFromPlungeTrend(kHuge, 0); },
      [] { northFromPlungeTrend(kHuge, 0); },
      [] { eastFromPlungeTrend(0, -kHuge); },
  };
  for (std::size_t i = 0; i < conversions.size(); ++i) {
    SCOPED_TRACE("conversion " + std::to_string(i));
    try {
      conversions[i]();
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Overflow);
    }
  }
}

// A failure's detail names the angle in the user's words and shows the
// numbers given in their compact form, however long their plain form is.
struct DetailCase {
  const char* name;
  std::function<void()> convert;
  ErrorKind kind;
  const char* detail;
};

void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }

class FailureDetail : public testing::TestWithParam<DetailCase> {};

TEST_P(FailureDetail, NamesTheAngleAndShowsTheNumbers) {
  const DetailCase& c = GetParam();
  try {
    c.convert();
    ADD_FAILURE() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), c.kind);
    EXPECT_EQ(e.detail(), c.detail);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailureDetail,
    testing::Values(
        // 1e-320 + 90 is 90: along the north axis. Its plain form has 330 digits.
        DetailCase{"TinyPlungeAlongNorth", [] { northFromPlungeTrend(1e-320, 0); },
                   ErrorKind::DivisionByZero,
                   "the angle with the horizontal-north axis of the line with plunge 1e-320 "
                   "and trend 0 (a line along an axis)"},
        DetailCase{"AlongTheDownAxis", [] { verticalFromPlungeTrend(90, 115.65); },
                   ErrorKind::DivisionByZero,
                   "the angle with the vertical-down axis of the line with plunge 90 and "
                   "trend 115.65 (a line along an axis)"},
        DetailCase{"AlongTheWestAxis", [] { anglesFromPlungeTrend(-0.0, 270); },
                   ErrorKind::DivisionByZero,
                   "the angle with the horizontal-east axis of the line with plunge 0 and "
                   "trend 270 (a line along an axis)"},
        DetailCase{"StraightUp", [] { plungeTrendFromAngles(180, 90, 90); },
                   ErrorKind::DivisionByZero,
                   "the plunge of the line whose angle with the vertical-down axis is 180 "
                   "(a line pointing straight up)"},
        DetailCase{"HugeTrend", [] { eastFromPlungeTrend(0, -1e308); }, ErrorKind::Overflow,
                   "the trend -1e+308 is too large for a conversion"},
        DetailCase{"HugePlunge", [] { verticalFromPlungeTrend(1.5e308, 0); },
                   ErrorKind::Overflow, "the plunge 1.5e+308 is too large for a conversion"},
        DetailCase{"HugeEastAngle", [] { sumOfSquares(0, 0, 1.5e308); }, ErrorKind::Overflow,
                   "the angle with the horizontal-east axis 1.5e+308 is too large for a "
                   "conversion"}),
    [](const testing::TestParamInfo<DetailCase>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta::direct
