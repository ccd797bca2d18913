// Orientations worked by hand: the frame, the order of trend and plunge,
// the lower-hemisphere rule, planes, focal solutions and moment tensors.
#include <gtest/gtest.h>

#include "orientation/Focal.h"
#include "orientation/Orientation.h"

namespace orvanta::orientation {
namespace {

constexpr double kTight = 1e-12;

void expectVector(const Vector3& v, double n, double e, double d) {
  EXPECT_NEAR(v.north, n, kTight);
  EXPECT_NEAR(v.east, e, kTight);
  EXPECT_NEAR(v.down, d, kTight);
}

TEST(Orientation, TrendThenPlungeInTheNorthEastDownFrame) {
  const double h = std::sqrt(0.5);
  struct Case {
    TrendPlunge line;
    double n, e, d;
  };
  const Case cases[] = {
      {{90, 30}, 0, std::sqrt(3.0) / 2, 0.5},
      {{0, 0}, 1, 0, 0},
      {{225, 0}, -h, -h, 0},
      {{0, 90}, 0, 0, 1},
      {{180, -45}, -h, 0, -h},
  };
  for (const Case& c : cases) {
    expectVector(vectorOf(c.line), c.n, c.e, c.d);
    const TrendPlunge back = Direction(vectorOf(c.line)).trendPlunge();
    EXPECT_NEAR(back.trend, c.line.plunge == 90 ? 0 : c.line.trend, 1e-9);
    EXPECT_NEAR(back.plunge, c.line.plunge, 1e-9);
  }
}

TEST(Orientation, AnAxisIsShownByItsLowerEndAndAHorizontalOneByItsEasternHalf) {
  struct Case {
    Vector3 either;
    double trend, plunge;
  };
  const Case cases[] = {
      {{0, 0, -1}, 0, 90},           // vertical, given upward
      {{-1, 0, -1}, 0, 45},          // upward to the south: its lower end points north
      {{0, -1, 0}, 90, 0},           // east-west, given westward: 090/0
      {{0, 1, 0}, 90, 0},            // east-west, given eastward
      {{-1, 0, 0}, 0, 0},            // north-south, given southward: 000/0
      {{-1, -1, 0}, 45, 0},          // south-west: its other end, 045/0
      {{1, -1, 1e-13}, 135, 0},      // within 1e-12 of the horizontal
  };
  for (const Case& c : cases) {
    const TrendPlunge tp = Axis(c.either).trendPlunge();
    EXPECT_NEAR(tp.trend, c.trend, 1e-9) << c.either.north << ' ' << c.either.east << ' ' << c.either.down;
    EXPECT_NEAR(tp.plunge, c.plunge, 1e-9);
  }
}

TEST(Orientation, ALineReadsTrendThenPlunge) {
  struct Case {
    TrendPlunge line;
    const char* text;
  };
  const Case cases[] = {
      {{199.84, 58.76}, "199.8/58.8"}, {{90, 0}, "90/0"}, {{359.96, 12}, "0/12"}, {{-0.01, -0.01}, "0/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(trendPlungeText(c.line), c.text);
}

TEST(Orientation, PlanesTheirNormalsStrikesAndPoles) {
  const double h = std::sqrt(0.5);
  const Plane plane{0, 45};
  expectVector(plane.normal(), h, 0, -h);
  EXPECT_DOUBLE_EQ(plane.strike(), 270);
  const TrendPlunge pole = plane.pole().trendPlunge();
  EXPECT_NEAR(pole.trend, 180, 1e-9);
  EXPECT_NEAR(pole.plunge, 45, 1e-9);
  expectVector(Plane{123, 0}.normal(), 0, 0, -1);
}

TEST(Focal, StrikeAndDipDirectionNameOnePlane) {
  const FocalSolution focal = FocalSolution::fromDipDirection(30, 60, -90);
  EXPECT_DOUBLE_EQ(focal.strike, 300);
  EXPECT_DOUBLE_EQ(focal.dipDirection(), 30);
  // The plane's normal is the one Plane gives for its dip direction.
  const Vector3 a = focal.normal();
  const Vector3 b = focal.plane().normal();
  expectVector(a, b.north, b.east, b.down);
}

TEST(Focal, SlipsOfTheRakesOfAkiAndRichards) {
  const double h = std::sqrt(0.5);
  // Strike 0, dip 45 (dipping east): rake 90 reverse, the hanging block up
  // the dip (west and up); rake -90 normal; rake 0 along the strike.
  expectVector(FocalSolution{0, 45, 90}.slip(), 0, -h, -h);
  expectVector(FocalSolution{0, 45, -90}.slip(), 0, h, h);
  expectVector(FocalSolution{0, 45, 0}.slip(), 1, 0, 0);
  // The slip lies in the plane.
  for (const double rake : {-150.0, -20.0, 35.0, 170.0}) {
    const FocalSolution f{217, 38, rake};
    EXPECT_NEAR(dot(f.slip(), f.normal()), 0, kTight);
  }
}

TEST(Focal, TheDoubleCoupleOfAVerticalStrikeSlipFault) {
  const MomentTensor m = doubleCouple({0, 90, 0});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m(i, j), (i + j == 1) ? 1.0 : 0.0, kTight) << i << j;
  // A 45-degree thrust striking north: M_ee = -1, M_dd = +1 (east-west
  // compression, vertical tension; Aki and Richards' Mzz = sin 2d sin l).
  const MomentTensor thrust = doubleCouple({0, 45, 90});
  EXPECT_NEAR(thrust(1, 1), -1, kTight);
  EXPECT_NEAR(thrust(2, 2), 1, kTight);
  EXPECT_NEAR(thrust(0, 0), 0, kTight);
}

}  // namespace
}  // namespace orvanta::orientation
