// Projections: the centre, the primitive and radii derived by hand
// (equal-area sqrt(2) sin(theta / 2), equal-angle tan(theta / 2), theta the
// angle from the vertical), the upper hemisphere as the antipode, and
// circles that lie where they should on the sphere.
#include "stereonet/Projection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvanta::stereonet {
namespace {

constexpr double kTolerance = 1e-12;  // in primitive radii

struct ProjectionCase {
  const char* name;
  double plunge, trend;
  Point equalArea, equalAngle;  // lower hemisphere
};

void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class Projects : public testing::TestWithParam<ProjectionCase> {};

TEST_P(Projects, LowerAndUpperHemisphere) {
  const ProjectionCase& c = GetParam();
  const Axis line = Axis::fromTrendPlunge({c.trend, c.plunge});
  for (const auto& [projection, want] :
       {std::pair{Projection::EqualArea, c.equalArea}, std::pair{Projection::EqualAngle, c.equalAngle}}) {
    const Net lower(projection, Hemisphere::Lower);
    const Point p = lower.project(line);
    EXPECT_NEAR(p.x, want.x, kTolerance);
    EXPECT_NEAR(p.y, want.y, kTolerance);
    // The upper hemisphere shows the line's upper end: the antipode. A
    // horizontal line lies on the primitive in both, at either end.
    const Point q = Net(projection, Hemisphere::Upper).project(line);
    if (c.plunge > 0) {
      EXPECT_NEAR(q.x, -want.x, kTolerance);
      EXPECT_NEAR(q.y, -want.y, kTolerance);
    } else {
      EXPECT_NEAR(std::hypot(q.x, q.y), 1, kTolerance);
    }
    // And back.
    const Vector3 back = lower.inverse(p);
    EXPECT_LT(angleBetween(back, line.vector()), 1e-9);
  }
}

const double kRoot2 = std::sqrt(2.0);

INSTANTIATE_TEST_SUITE_P(
    Table, Projects,
    testing::Values(
        ProjectionCase{"Centre", 90, 0, {0, 0}, {0, 0}},
        ProjectionCase{"PrimitiveEast", 0, 90, {1, 0}, {1, 0}},
        ProjectionCase{"PrimitiveNorth", 0, 0, {0, 1}, {0, 1}},
        // theta 60: sqrt(2) sin 30 = 0.7071, tan 30 = 0.5774; north is up.
        ProjectionCase{"Plunge30North", 30, 0, {0, kRoot2 * 0.5}, {0, 1 / std::sqrt(3.0)}},
        // theta 45, south: sqrt(2) sin 22.5, tan 22.5 = sqrt(2) - 1.
        ProjectionCase{"Plunge45South", 45, 180, {0, -kRoot2 * std::sin(kPi / 8)}, {0, -(kRoot2 - 1)}},
        // theta 30, west: sqrt(2) sin 15, tan 15 = 2 - sqrt(3).
        ProjectionCase{"Plunge60West", 60, 270, {-kRoot2 * std::sin(kPi / 12), 0}, {-(2 - std::sqrt(3.0)), 0}},
        // theta 80 towards 045: the radius along the diagonal.
        ProjectionCase{"Plunge10NorthEast", 10, 45,
                       {kRoot2 * std::sin(radians(40)) / kRoot2, kRoot2 * std::sin(radians(40)) / kRoot2},
                       {std::tan(radians(40)) / kRoot2, std::tan(radians(40)) / kRoot2}}));

TEST(Projection, AGreatCircleLiesInItsPlaneAndEndsOnThePrimitive) {
  for (const Projection projection : {Projection::EqualArea, Projection::EqualAngle})
    for (const Hemisphere hemisphere : {Hemisphere::Lower, Hemisphere::Upper}) {
      const Net net(projection, hemisphere);
      for (const auto& [dip, dipDirection] : {std::pair{30.0, 120.0}, std::pair{90.0, 0.0}, std::pair{0.0, 0.0}}) {
        const Vector3 n = planeNormal(dip, dipDirection);
        const Polyline line = net.greatCircle(n);
        ASSERT_EQ(line.size(), 361u);
        for (const Point& p : line) {
          EXPECT_NEAR(dot(net.inverse(p), n), 0, 1e-12);
          EXPECT_LE(std::hypot(p.x, p.y), 1 + 1e-12);
        }
        EXPECT_NEAR(std::hypot(line.front().x, line.front().y), 1, 1e-12);
        EXPECT_NEAR(std::hypot(line.back().x, line.back().y), 1, 1e-12);
      }
      // A vertical plane striking north is the north-south diameter.
      for (const Point& p : net.greatCircle(planeNormal(90, 90))) EXPECT_NEAR(p.x, 0, 1e-12);
    }
  // Its deepest point is the dip line: a plane dipping 30 east reaches
  // sqrt(2) sin 30 on the east axis, equal-area.
  double east = 0;
  for (const Point& p : Net().greatCircle(planeNormal(30, 90))) east = std::max(east, p.x);
  EXPECT_NEAR(east, kRoot2 * 0.5, 1e-5);
}

TEST(Projection, ASmallCircleKeepsItsAngleAndIsCutAtThePrimitive) {
  const Net net;
  // About a vertical axis: one whole circle, closed.
  const std::vector<Polyline> whole = net.smallCircle(Axis::fromTrendPlunge({0, 90}), 30);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_NEAR(whole[0].front().x, whole[0].back().x, 1e-12);
  EXPECT_NEAR(whole[0].front().y, whole[0].back().y, 1e-12);
  for (const Point& p : whole[0]) EXPECT_NEAR(std::hypot(p.x, p.y), kRoot2 * std::sin(radians(15)), 1e-12);
  // About a line plunging 20: the cone of 40 crosses the primitive near
  // the line's end and comes back in at the other end; every piece keeps
  // the angle, and ends on the primitive.
  const Axis axis = Axis::fromTrendPlunge({60, 20});
  const std::vector<Polyline> pieces = net.smallCircle(axis, 40);
  ASSERT_EQ(pieces.size(), 2u);
  for (const Polyline& piece : pieces) {
    for (const Point& p : piece) {
      const double angle = angleBetween(net.inverse(p), axis.vector());
      EXPECT_NEAR(std::min(angle, 180 - angle), 40, 1e-6);
    }
    EXPECT_NEAR(std::hypot(piece.front().x, piece.front().y), 1, 1e-9);
    EXPECT_NEAR(std::hypot(piece.back().x, piece.back().y), 1, 1e-9);
  }
}

}  // namespace
}  // namespace orvanta::stereonet
