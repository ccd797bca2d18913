// Beachballs: the radiation's sign for mechanisms whose quadrants are known
// by hand, the nodal planes and the decomposition of tensors worked out on
// paper, and the traced regions against the sign itself at thousands of
// points for random double couples and moment tensors, the awkward cases
// included (P and T of equal plunge, a pure CLVD, almost isotropic
// tensors, huge and tiny exponents).
#include "stereonet/Beachball.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "orientation/DomainError.h"
#include "stereonet/RightDihedra.h"

namespace orvanta::stereonet {
namespace {

class Uniform {
 public:
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_{20261214};
};

Vector3 ray(double plunge, double trend) { return vectorOf({trend, plunge}); }

// The tensor t t' - p p' of a T and a P axis (plunge, trend).
MomentTensor fromAxes(double tPlunge, double tTrend, double pPlunge, double pTrend) {
  const Vector3 t = ray(tPlunge, tTrend);
  const Vector3 p = ray(pPlunge, pTrend);
  const double r = 1 / std::sqrt(2.0);
  return MomentTensor::doubleCouple(r * (t + p), r * (t - p));
}

struct Quadrant {
  const char* name;
  MomentTensor m;
  double plunge, trend;  // a ray
  int sign;              // +1 compressional, -1 dilatational
};

TEST(Beachball, RadiationHasTheQuadrantsWorkedOutByHand) {
  const MomentTensor thrust = MomentTensor::fromStrikeDipRake(0, 45, 90);
  const MomentTensor normal = MomentTensor::fromStrikeDipRake(0, 45, -90);
  // Vertical plane striking north, rake 0: the eastern block moves north,
  // left-lateral; T lies at 45, P at 135.
  const MomentTensor sinistral = MomentTensor::fromStrikeDipRake(0, 90, 0);
  const MomentTensor dextral = MomentTensor::fromStrikeDipRake(0, 90, 180);
  // Global CMT: Mrr > 0 puts T vertical, Mtt < 0 puts P north-south.
  const MomentTensor cmtThrust = MomentTensor::fromGlobalCmt(1, -1, 0, 0, 0, 0);
  // Mtp < 0 is M_ne > 0: T north-east.
  const MomentTensor cmtStrikeSlip = MomentTensor::fromGlobalCmt(0, 0, 0, 0, 0, -1);
  const MomentTensor equalPlunges = fromAxes(45, 180, 45, 0);
  const MomentTensor clvd{-1, -1, 2, 0, 0, 0};
  const std::vector<Quadrant> table = {
      {"thrust, centre", thrust, 90, 0, +1},       {"thrust, east", thrust, 0, 90, -1},
      {"thrust, west", thrust, 0, 270, -1},        {"normal, centre", normal, 90, 0, -1},
      {"normal, east", normal, 0, 90, +1},         {"sinistral, NE", sinistral, 0, 45, +1},
      {"sinistral, SE", sinistral, 0, 135, -1},    {"dextral, NE", dextral, 0, 45, -1},
      {"dextral, SE", dextral, 10, 135, +1},       {"CMT thrust, centre", cmtThrust, 90, 0, +1},
      {"CMT thrust, north", cmtThrust, 0, 0, -1},  {"CMT thrust, east", cmtThrust, 0, 90, +0},
      {"CMT strike-slip, NE", cmtStrikeSlip, 0, 45, +1},
      {"CMT strike-slip, NW", cmtStrikeSlip, 0, 315, -1},
      {"equal plunges, at T", equalPlunges, 45, 180, +1},
      {"equal plunges, at P", equalPlunges, 45, 0, -1},
      {"equal plunges, south rim", equalPlunges, 5, 180, +1},
      {"equal plunges, north rim", equalPlunges, 5, 0, -1},
      {"CLVD, centre", clvd, 90, 0, +1},           {"CLVD, rim", clvd, 0, 30, -1},
      {"CLVD, inside the cone", clvd, 40, 200, +1}, {"CLVD, outside the cone", clvd, 30, 200, -1},
  };
  for (const Quadrant& q : table) {
    const double value = q.m.radiation(ray(q.plunge, q.trend));
    if (q.sign == 0)
      EXPECT_NEAR(value, 0, 1e-12) << q.name;
    else
      EXPECT_GT(q.sign * value, 0) << q.name;
  }
}

TEST(Beachball, NodalPlanesAreTheGivenPlaneAndItsAuxiliary) {
  struct Case {
    NodalPlane given, auxiliary;
  };
  const Case cases[] = {
      {{0, 45, 90}, {180, 45, 90}},
      {{30, 60, -90}, {210, 30, -90}},
      {{0, 90, 0}, {270, 90, 180}},
      {{90, 90, 180}, {0, 90, 0}},
  };
  for (const Case& c : cases) {
    const std::array<NodalPlane, 2> planes =
        nodalPlanes(principalAxes(MomentTensor::fromStrikeDipRake(c.given.strike, c.given.dip, c.given.rake)));
    // A vertical plane reads the same from the other end of its strike
    // with the rake's sign turned (the normal and the strike both reversed).
    const auto same = [](const NodalPlane& a, const NodalPlane& b) {
      const auto close = [](double x, double y) {
        const double d = std::fmod(std::abs(x - y), 360.0);
        return std::min(d, 360 - d) < 1e-6;
      };
      if (b.dip == 90 && std::abs(a.dip - 90) < 1e-6 && close(a.strike, b.strike + 180)) return close(a.rake, -b.rake);
      return close(a.strike, b.strike) && std::abs(a.dip - b.dip) < 1e-6 && close(a.rake, b.rake);
    };
    const std::string label = std::to_string(c.given.strike) + "/" + std::to_string(c.given.dip) + "/" +
                              std::to_string(c.given.rake);
    EXPECT_TRUE((same(planes[0], c.given) && same(planes[1], c.auxiliary)) ||
                (same(planes[1], c.given) && same(planes[0], c.auxiliary)))
        << label << ": " << planes[0].strike << "/" << planes[0].dip << "/" << planes[0].rake << " and "
        << planes[1].strike << "/" << planes[1].dip << "/" << planes[1].rake;
  }
}

TEST(Beachball, GlobalCmtComponentsComeBackAsGiven) {
  const MomentTensor m = MomentTensor::fromGlobalCmt(-0.27, -2.13, 2.40, -0.07, -1.32, -0.79);
  const std::array<double, 6> back = m.globalCmt();
  const double given[6] = {-0.27, -2.13, 2.40, -0.07, -1.32, -0.79};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(back[k], given[k]);
}

TEST(Beachball, DecompositionOfPureTensors) {
  struct Case {
    const char* name;
    MomentTensor m;
    Decomposition expected;
  };
  const Case cases[] = {
      {"double couple", MomentTensor::fromStrikeDipRake(10, 70, 30), {0, 0, 100}},
      {"CLVD", {-1, -1, 2, 0, 0, 0}, {0, 100, 0}},
      {"explosion", {3, 3, 3, 0, 0, 0}, {100, 0, 0}},
      // diag(1, 0, 0): isotropic 1/3, deviatoric (2/3, -1/3, -1/3), a pure
      // CLVD: 1/3 over 1/3 + 2/3 is isotropic, the rest CLVD.
      {"uniaxial", {1, 0, 0, 0, 0, 0}, {100.0 / 3, 200.0 / 3, 0}},
  };
  for (const Case& c : cases) {
    const Decomposition d = decompose(c.m);
    EXPECT_NEAR(d.isotropic, c.expected.isotropic, 1e-9) << c.name;
    EXPECT_NEAR(d.clvd, c.expected.clvd, 1e-9) << c.name;
    EXPECT_NEAR(d.doubleCouple, c.expected.doubleCouple, 1e-9) << c.name;
  }
}

// The nonzero rule: the windings of all loops about the point summed.
bool insideShape(const BeachballShape& shape, const Point& p) {
  int winding = 0;
  for (const Polyline& loop : shape.compressional) {
    for (std::size_t k = 0; k + 1 < loop.size(); ++k) {
      const Point& a = loop[k];
      const Point& b = loop[k + 1];
      const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
      if (a.y <= p.y && b.y > p.y && side > 0) ++winding;
      if (a.y > p.y && b.y <= p.y && side < 0) --winding;
    }
  }
  return winding != 0;
}

// The sign at `p` when it holds on a ring of `margin` about it, else 0.
int clearSign(const MomentTensor& m, const Point& p, double margin) {
  const Net net;
  const double centre = m.radiation(net.inverse(p));
  for (int k = 0; k < 16; ++k) {
    const double a = 2 * kPi * k / 16;
    const Point q{p.x + margin * std::cos(a), p.y + margin * std::sin(a)};
    if ((m.radiation(net.inverse(q)) > 0) != (centre > 0)) return 0;
  }
  return centre > 0 ? 1 : -1;
}

struct Named {
  std::string name;
  MomentTensor m;
};

std::vector<Named> awkwardAndRandomTensors() {
  std::vector<Named> out = {
      {"P and T of equal plunge", fromAxes(45, 180, 45, 0)},
      {"P and T of equal plunge, turned", fromAxes(45, 73, 45, 253)},
      {"pure CLVD", {-1, -1, 2, 0, 0, 0}},
      {"pure CLVD, inverted and tilted", {0.8, -1.2, 0.4, 0.9, -0.3, 0.2}},
      {"almost an explosion", {1, 1.01, 0.99, 0.001, 0, 0.002}},
      {"almost an implosion", {-1, -1.02, -0.98, 0, 0.003, 0}},
      {"large isotropic part", MomentTensor::fromGlobalCmt(3.5, -0.5, 1.2, 0.4, -0.9, 0.7)},
      {"exponent 1e27", MomentTensor::fromGlobalCmt(-0.27e27, -2.13e27, 2.40e27, -0.07e27, -1.32e27, -0.79e27)},
      {"exponent 1e-30", MomentTensor::fromGlobalCmt(-0.27e-30, -2.13e-30, 2.40e-30, -0.07e-30, -1.32e-30, -0.79e-30)},
      {"horizontal nodal plane", MomentTensor::fromStrikeDipRake(0, 0, 90)},
      {"vertical strike-slip", MomentTensor::fromStrikeDipRake(0, 90, 0)},
  };
  Uniform u;
  for (int k = 0; k < 25; ++k)
    out.push_back({"random double couple " + std::to_string(k),
                   MomentTensor::fromStrikeDipRake(360 * u(), 90 * u(), 360 * u() - 180)});
  for (int k = 0; k < 25; ++k) {
    MomentTensor m{2 * u() - 1, 2 * u() - 1, 2 * u() - 1, 2 * u() - 1, 2 * u() - 1, 2 * u() - 1};
    out.push_back({"random moment tensor " + std::to_string(k), m});
  }
  return out;
}

TEST(Beachball, TracedRegionsFollowTheSignOfTheRadiation) {
  Uniform u;
  for (const Named& tensor : awkwardAndRandomTensors()) {
    const BeachballShape shape = traceBeachball(tensor.m, 200);
    int compared = 0;
    int wrong = 0;
    for (int k = 0; k < 3000; ++k) {
      const double r = 0.995 * std::sqrt(u());
      const double a = 2 * kPi * u();
      const Point p{r * std::cos(a), r * std::sin(a)};
      const int sign = clearSign(tensor.m.scaled(), p, 0.012);
      if (sign == 0) continue;
      ++compared;
      if (insideShape(shape, p) != (sign > 0)) ++wrong;
    }
    EXPECT_GT(compared, 1500) << tensor.name;
    EXPECT_EQ(wrong, 0) << tensor.name << ": " << wrong << " of " << compared << " points on the wrong side";
  }
}

TEST(Beachball, OneSignedTensorsFillAllOrNothing) {
  const BeachballShape explosion = traceBeachball({1, 1.01, 0.99, 0.001, 0, 0.002}, 64);
  ASSERT_EQ(explosion.compressional.size(), 1u);
  EXPECT_TRUE(explosion.nodalLines.empty());
  EXPECT_TRUE(insideShape(explosion, {0.99, 0}));
  const BeachballShape implosion = traceBeachball({-1, -1, -1, 0, 0, 0}, 64);
  EXPECT_TRUE(implosion.compressional.empty());
  EXPECT_TRUE(implosion.nodalLines.empty());
}

TEST(Beachball, NodalLinesLieOnTheZeroLine) {
  const Net net;
  for (const Named& tensor : awkwardAndRandomTensors()) {
    const MomentTensor m = tensor.m.scaled();
    for (const Polyline& line : traceBeachball(m, 100).nodalLines)
      for (const Point& p : line) {
        if (std::hypot(p.x, p.y) > 0.999) continue;  // where a line meets the rim, cut straight
        EXPECT_NEAR(m.radiation(net.inverse(p)), 0, 1e-9) << tensor.name;
      }
  }
}

TEST(Beachball, ZeroTensorHasNoBeachball) {
  for (const MomentTensor& m : {MomentTensor{0, 0, 0, 0, 0, 0}, MomentTensor{std::nan(""), 0, 0, 0, 0, 0}}) {
    try {
      traceBeachball(m, 64);
      ADD_FAILURE() << "a tensor of zeros, or not finite, was traced";
    } catch (const orientation::DomainError& e) {
      EXPECT_EQ(e.kind(), orientation::DomainFailure::Argument);
      EXPECT_STREQ(e.what(), "a moment tensor of zeros, or not finite, has no beachball");
    }
  }
}

TEST(RightDihedra, OneMechanismGivesNoneOrAll) {
  const Net net;
  const MomentTensor thrust = MomentTensor::fromStrikeDipRake(0, 45, 90);
  for (const std::vector<MomentTensor>& set : {std::vector<MomentTensor>{thrust},
                                                std::vector<MomentTensor>{thrust, thrust}}) {
    const DensityGrid grid = rightDihedra(set, net, 41);
    for (int j = 0; j < grid.nodes; ++j)
      for (int i = 0; i < grid.nodes; ++i) {
        const Point p = grid.at(i, j);
        if (std::hypot(p.x, p.y) > 1) continue;
        const double value = grid.value(i, j);
        // Off the planes (x = 0 and x = +-0.5412 on the east-west line,
        // farther than the ramp) all or nothing.
        const Vector3 g = net.inverse(p);
        const Vector3 n = normalOf({0, 45, 90}), s = slipOf({0, 45, 90});
        if (std::min(std::abs(dot(n, g)), std::abs(dot(s, g))) > kRampNodes * grid.spacing) {
          EXPECT_TRUE(value == 0 || value == 100) << value;
        } else {
          EXPECT_TRUE(value >= 0 && value <= 100) << value;
        }
        // The thrust's P axis is horizontal east-west: the pressure dihedra
        // hold the east and west rims, the tension dihedra the centre.
        if (std::abs(p.x) > 0.9 && std::abs(p.y) < 0.2) {
          EXPECT_EQ(value, 100);
        }
        if (std::hypot(p.x, p.y) < 0.3) {
          EXPECT_EQ(value, 0);
        }
      }
  }
}

TEST(RightDihedra, AThrustAndANormalFaultShareHalfEverywhere) {
  const DensityGrid grid = rightDihedra(
      {MomentTensor::fromStrikeDipRake(0, 45, 90), MomentTensor::fromStrikeDipRake(0, 45, -90)}, Net(), 41);
  for (int j = 0; j < grid.nodes; ++j)
    for (int i = 0; i < grid.nodes; ++i) {
      const Point p = grid.at(i, j);
      const double r = std::hypot(p.x, p.y);
      // Off the nodal planes: the vertical north-south plane (x = 0) and
      // the planes dipping 45 degrees east and west.
      if (r > 1 || std::abs(p.x) < 0.05 || std::abs(std::abs(p.x) - 0.5412) < 0.05) continue;
      EXPECT_NEAR(grid.value(i, j), 50, 1e-9) << p.x << " " << p.y;
    }
}

TEST(RightDihedra, ContoursStandOnThePlanesBetweenWholeShares) {
  // 15 mechanisms: shares are multiples of 6.67; 20 percent or more is 3
  // of 15 or more, bounded where the ramp reads 2.5 of 15.
  EXPECT_NEAR(rightDihedraThreshold(20, 15), 2.5 * 100 / 15, 1e-12);
  EXPECT_NEAR(rightDihedraThreshold(10, 15), 1.5 * 100 / 15, 1e-12);
  EXPECT_NEAR(rightDihedraThreshold(50, 2), 25, 1e-12);  // 1 of 2
  // One mechanism: every level is its planes.
  for (double level : rightDihedraLevels()) EXPECT_NEAR(rightDihedraThreshold(level, 1), 50, 1e-12);
  EXPECT_EQ(rightDihedraThreshold(30, 0), 30);
}

TEST(RightDihedra, TwoOrthogonalStrikeSlipsPeakOnTheirSharedPressureSector) {
  // Dextral on a north-striking plane (P at 45) and sinistral on an
  // east-striking plane: its P lies at 45 too. Both hold 45 degrees.
  const DensityGrid grid = rightDihedra(
      {MomentTensor::fromStrikeDipRake(0, 90, 180), MomentTensor::fromStrikeDipRake(90, 90, 0)}, Net(), 81);
  EXPECT_EQ(grid.maximum, 100);
  const Point at = grid.maximumAt;
  EXPECT_GT(at.x * at.y, 0) << "the peak lies north-east or south-west";
}

}  // namespace
}  // namespace orvanta::stereonet
