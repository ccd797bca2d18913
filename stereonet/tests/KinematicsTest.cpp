// Kinematic axes of fault-slip records, worked by hand (frame north, east,
// down; n the upward normal into the hanging block, s the hanging block's
// slip; T along n + s, P along n - s, B along n x s).
#include "stereonet/Kinematics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "convert/FaultSlip.h"
#include "orientation/DomainError.h"

namespace orvanta::stereonet {
namespace {

constexpr double kTolerance = 1e-9;  // degrees

// The hand-worked cases below give each axis as plunge, then trend.
struct PlungeTrend {
  double plunge = 0;
  double trend = 0;
};

// A line compared by plunge and trend; the trend of a vertical line is
// not compared.
void expectLine(const Axis& got, double plunge, double trend, const std::string& what) {
  const TrendPlunge pt = got.trendPlunge();
  EXPECT_NEAR(pt.plunge, plunge, kTolerance) << what;
  if (plunge < 90 - 1e-6) {
    double d = std::fmod(std::fabs(pt.trend - trend), 360.0);
    EXPECT_LT(std::min(d, 360 - d), kTolerance) << what << ": trend " << pt.trend << ", expected " << trend;
  }
}

struct AxesCase {
  const char* name;
  convert::FaultSlip fault;  // dip, dip direction, slip plunge, slip trend
  PlungeTrend p, t, b;
  double offPlane;
};

void PrintTo(const AxesCase& c, std::ostream* os) { *os << c.name; }

class Axes : public testing::TestWithParam<AxesCase> {};

TEST_P(Axes, PTAndBOfTheRecord) {
  const AxesCase& c = GetParam();
  const KinematicAxes axes = kinematicAxes(c.fault, 1);
  expectLine(axes.p, c.p.plunge, c.p.trend, "P");
  expectLine(axes.t, c.t.plunge, c.t.trend, "T");
  expectLine(axes.b, c.b.plunge, c.b.trend, "B");
  EXPECT_NEAR(axes.offPlane(), c.offPlane, 1e-9);
  EXPECT_EQ(axes.farOffPlane(), c.offPlane > kOffPlaneTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Axes,
    testing::Values(
        // n = (.707, 0, -.707), s = (.707, 0, .707): n - s straight up,
        // n + s north, n x s = (0, -1, 0), a horizontal line 090/270.
        AxesCase{"NormalDownDip", {45, 0, 45, 0}, {90, 0}, {0, 0}, {0, 90}, 0},
        // The same plane, hanging block up the dip: P and T swap.
        AxesCase{"ReverseUpDip", {45, 0, -45, 180}, {0, 0}, {90, 0}, {0, 90}, 0},
        // A plane dipping 60 east, slip down the dip: n = (0, .866, -.5),
        // s = (0, .5, .866); n - s = (0, .366, -1.366): P plunges 75 west
        // (its lower end); n + s = (0, 1.366, .366): T plunges 15 east;
        // n x s = (1, 0, 0): B along the strike, north.
        AxesCase{"NormalSixtyEast", {60, 90, 60, 90}, {75, 270}, {15, 90}, {0, 0}, 0},
        // Vertical, striking north, n = (0, 1, 0): the east block moves
        // south (right-lateral), s = (-1, 0, 0). T along (-1, 1, 0) 135,
        // P along (1, 1, 0) 045, B vertical.
        AxesCase{"VerticalRightLateral", {90, 90, 0, 180}, {0, 45}, {0, 135}, {90, 0}, 0},
        // The east block moves north: left-lateral, P and T swap.
        AxesCase{"VerticalLeftLateral", {90, 90, 0, 0}, {0, 135}, {0, 45}, {90, 0}, 0},
        // Strike-slip on a plane dipping 45 north, the hanging block moving
        // east: n = (.707, 0, -.707), s = (0, 1, 0); n + s = (.707, 1, -.707),
        // of length sqrt(2), has lower end (-.707, -1, .707): T plunges
        // asin(.5) = 30 towards 180 + atan(1 / .707) = 234.74; n - s, lower
        // end (-.707, 1, .707): P 30 towards 125.26; n x s = (.707, 0, .707):
        // B 45 north.
        AxesCase{"StrikeSlipOnADippingPlane", {45, 0, 0, 90}, {30, 125.26438968275466}, {30, 234.73561031724534},
                 {45, 0}, 0},
        // A vertical plane with vertical slip, the block east of it (n
        // points east) moving down: P along (0, 1, -1), T along (0, 1, 1).
        AxesCase{"VerticalDipSlip", {90, 90, 90, 0}, {45, 270}, {45, 90}, {0, 0}, 0},
        // A degree off the plane, in the vertical plane of the dip line:
        // projected, the slip is down-dip again; the axes are the normal
        // fault's, and no warning.
        AxesCase{"ADegreeOffItsPlane", {45, 0, 44, 0}, {90, 0}, {0, 0}, {0, 90}, 1},
        // Five degrees off: the same axes, flagged.
        AxesCase{"FiveDegreesOff", {45, 0, 40, 0}, {90, 0}, {0, 0}, {0, 90}, 5}));

TEST(Kinematics, ASlipAlongTheNormalIsAnErrorNamingTheRecord) {
  // The upward normal of 45/000 plunges -45 towards 000; its pole (the
  // downward normal) plunges 45 towards 180. Neither has a direction in
  // the plane.
  for (const convert::FaultSlip fault : {convert::FaultSlip{45, 0, -45, 0}, convert::FaultSlip{45, 0, 45, 180},
                                         convert::FaultSlip{0, 0, 90, 0}}) {
    try {
      kinematicAxes(fault, 17);
      ADD_FAILURE() << "axes for a slip along the normal";
    } catch (const orientation::DomainError& e) {
      EXPECT_NE(e.detail().find("record 17"), std::string::npos) << e.detail();
      EXPECT_NE(e.detail().find("along the normal"), std::string::npos) << e.detail();
    }
  }
}

TEST(Kinematics, TheAuxiliaryPlaneGivesTheSameAxes) {
  // The double couple is the same for a fault and its auxiliary plane, so
  // the converter's auxiliary record must give the same P, T and B, and
  // the three are at right angles. Records the converter wrote for focal
  // solutions (whole degrees of slip) and an exact one.
  for (const convert::FaultSlip fault : {convert::FaultSlip{60, 30, 26, 316}, convert::FaultSlip{20, 200, -14, 67},
                                         convert::FaultSlip{80, 350, -59, 97}, convert::FaultSlip{45, 90, 45, 90},
                                         convert::FaultSlip{49, 2, 49, 0}}) {
    const KinematicAxes a = kinematicAxes(fault, 1);
    const KinematicAxes b = kinematicAxes(convert::auxiliaryPlane(fault), 2);
    // Rounded slips lie up to 0.7 degree off the plane, so the two agree
    // to about that.
    EXPECT_LT(angleBetween(a.p.vector(), b.p.vector()), 1.0);
    EXPECT_LT(angleBetween(a.t.vector(), b.t.vector()), 1.0);
    EXPECT_LT(a.offPlane(), 0.71);
    EXPECT_NEAR(dot(a.p.vector(), a.t.vector()), 0, 1e-12);
    EXPECT_NEAR(dot(a.p.vector(), a.b.vector()), 0, 1e-12);
  }
}

TEST(SineCosine, RightAnglesAreExactAndOtherAnglesAreTheLibrarys) {
  struct Case {
    double degrees, sin, cos;
  };
  for (const Case c : {Case{0, 0, 1}, Case{90, 1, 0}, Case{180, 0, -1}, Case{270, -1, 0}, Case{360, 0, 1},
                       Case{-90, -1, 0}, Case{450, 1, 0}, Case{-720, 0, 1}}) {
    const SineCosine sc = sineCosine(c.degrees);
    EXPECT_EQ(sc.sin, c.sin) << c.degrees;
    EXPECT_EQ(sc.cos, c.cos) << c.degrees;
  }
  for (const double degrees : {0.1, 30.0, 44.9, 45.0, 45.1, 134.6, 200.25, 315.0, 359.9, -17.3, -300.0, 1234.5, 1e7}) {
    const SineCosine sc = sineCosine(degrees);
    EXPECT_NEAR(sc.sin, std::sin(radians(degrees)), 4e-15 * std::max(1.0, std::fabs(degrees) / 360)) << degrees;
    EXPECT_NEAR(sc.cos, std::cos(radians(degrees)), 4e-15 * std::max(1.0, std::fabs(degrees) / 360)) << degrees;
  }
}

}  // namespace
}  // namespace orvanta::stereonet
