// Classes by the plunges of P, B and T, the ternary diagram's points, and
// rose diagrams' sectors, on cases worked out by hand.
#include "stereonet/Classification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "orientation/DomainError.h"
#include "stereonet/Beachball.h"
#include "stereonet/Rose.h"

namespace orvanta::stereonet {
namespace {

AxisPlunges plungesOf(double strike, double dip, double rake) {
  const PrincipalAxes axes = principalAxes(MomentTensor::fromStrikeDipRake(strike, dip, rake));
  return {axes.p.trendPlunge().plunge, axes.b.trendPlunge().plunge, axes.t.trendPlunge().plunge};
}

TEST(Classification, FrohlichAndFmcClassesOfPlungesWorkedOutByHand) {
  // Each row's plunges satisfy sin^2 P + sin^2 B + sin^2 T = 1.
  struct Case {
    AxisPlunges plunges;
    FrohlichClass frohlich;
    FmcClass fmc;
  };
  const auto b = [](double p, double t) {
    const double s = 1 - std::pow(std::sin(radians(p)), 2) - std::pow(std::sin(radians(t)), 2);
    return degrees(std::asin(std::sqrt(std::max(0.0, s))));
  };
  const Case cases[] = {
      {{0, 0, 90}, FrohlichClass::Thrust, FmcClass::Reverse},
      {{90, 0, 0}, FrohlichClass::Normal, FmcClass::Normal},
      {{0, 90, 0}, FrohlichClass::StrikeSlip, FmcClass::StrikeSlip},
      // T at 51: a thrust for Frohlich; for FMC T steepest below 67.5 with
      // B second: reverse with strike-slip.
      {{10, b(10, 51), 51}, FrohlichClass::Thrust, FmcClass::ReverseStrikeSlip},
      // P at 55, T at 0: B at 35. Odd for Frohlich, N-SS for FMC.
      {{55, b(55, 0), 0}, FrohlichClass::Odd, FmcClass::NormalStrikeSlip},
      // P at 50, T at 30: B at 23.8. P steepest with T second: N.
      {{50, b(50, 30), 30}, FrohlichClass::Odd, FmcClass::Normal},
      // B at 61 with P at 25 above T: strike-slip; SS-N.
      {{25, 61, b(25, 61)}, FrohlichClass::StrikeSlip, FmcClass::StrikeSlipNormal},
      // B at 55 with T at 30 above P: odd; SS-R.
      {{b(30, 55), 55, 30}, FrohlichClass::Odd, FmcClass::StrikeSlipReverse},
      // P at 61: normal; P below 67.5 with B second: N-SS.
      {{61, b(61, 5), 5}, FrohlichClass::Normal, FmcClass::NormalStrikeSlip},
      // T at 70: pure R.
      {{b(70, 15), 15, 70}, FrohlichClass::Thrust, FmcClass::Reverse},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frohlichClass(c.plunges), c.frohlich) << c.plunges.p << " " << c.plunges.b << " " << c.plunges.t;
    EXPECT_EQ(fmcClass(c.plunges), c.fmc) << c.plunges.p << " " << c.plunges.b << " " << c.plunges.t;
  }
}

TEST(Classification, MechanismsFromTheirPlanes) {
  EXPECT_EQ(frohlichClass(plungesOf(0, 45, 90)), FrohlichClass::Thrust);
  EXPECT_EQ(frohlichClass(plungesOf(0, 45, -90)), FrohlichClass::Normal);
  EXPECT_EQ(frohlichClass(plungesOf(20, 90, 0)), FrohlichClass::StrikeSlip);
  // A 30-degree rake on a vertical plane: B plunges 60 exactly, not more.
  EXPECT_EQ(fmcName(fmcClass(plungesOf(20, 90, 30))), "SS-R");
}

TEST(Classification, TernaryCornersAndCentre) {
  const std::vector<Point> corners = ternaryCorners();
  ASSERT_EQ(corners.size(), 3u);
  EXPECT_NEAR(corners[0].x, -std::sqrt(1.5), 1e-9);
  EXPECT_NEAR(corners[0].y, -std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(corners[1].x, 0, 1e-9);
  EXPECT_NEAR(corners[1].y, std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(corners[2].x, std::sqrt(1.5), 1e-9);
  EXPECT_NEAR(corners[2].y, -std::sqrt(0.5), 1e-9);
  // All three at 35.26 degrees: the centre.
  const double equal = degrees(std::asin(1 / std::sqrt(3.0)));
  const Point centre = ternaryPoint({equal, equal, equal});
  EXPECT_NEAR(centre.x, 0, 1e-9);
  EXPECT_NEAR(centre.y, 0, 1e-9);
  // Frohlich's boundaries run between two sides of the triangle.
  for (const Polyline& line : frohlichBoundaries()) EXPECT_EQ(line.size(), 91u);
}

TEST(Rose, SectorsAndBothEnds) {
  struct Case {
    std::vector<double> azimuths;
    double width;
    bool bidirectional;
    std::vector<std::pair<std::size_t, std::uint64_t>> counts;  // sector, count; others 0
    std::size_t sectors;
  };
  const Case cases[] = {
      {{5, 15, 355, 185, 360, -5}, 10, false, {{0, 2}, {1, 1}, {18, 1}, {35, 2}}, 36},
      {{5, 95}, 30, true, {{0, 1}, {3, 1}, {6, 1}, {9, 1}}, 12},
      {{10, 10, 200}, 45, false, {{0, 2}, {4, 1}}, 8},
      {{100}, 50, false, {{2, 1}}, 8},  // the last sector is 10 degrees wide
  };
  for (const Case& c : cases) {
    const Rose r = rose(c.azimuths, c.width, c.bidirectional);
    ASSERT_EQ(r.counts.size(), c.sectors);
    std::vector<std::uint64_t> expected(c.sectors, 0);
    for (const auto& [k, n] : c.counts) expected[k] = n;
    EXPECT_EQ(r.counts, expected) << c.width;
    EXPECT_EQ(r.azimuths, c.azimuths.size());
  }
  for (const double width : {0.5, 91.0, std::nan("")})
    EXPECT_THROW(rose({10}, width, false), orientation::DomainError) << width;
}

}  // namespace
}  // namespace orvanta::stereonet
