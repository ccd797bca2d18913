#include "stress/Faults.h"

#include <gtest/gtest.h>

#include <string>

#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

// Records (dip, dip direction, plunge, trend) as the converter writes them,
// and the vectors the inversion takes from them (north, east, down).
struct RecordCase {
  const char* name;
  double dip, dipDirection, plunge, trend;
  Eigen::Vector3d normal, slip;
};

class Records : public ::testing::TestWithParam<RecordCase> {};

TEST_P(Records, GiveTheNormalIntoTheHangingBlockAndItsSlip) {
  const RecordCase& row = GetParam();
  const Fault fault = faultFromRecord(row.dip, row.dipDirection, row.plunge, row.trend, "r");
  EXPECT_LT((fault.normal - row.normal.normalized()).norm(), 1e-7);
  EXPECT_LT((fault.slip - row.slip.normalized()).norm(), 1e-3);
  EXPECT_NEAR(fault.slip.dot(fault.normal), 0, 1e-15);
}

const double h = std::sqrt(0.5);
INSTANTIATE_TEST_SUITE_P(
    Faults, Records,
    ::testing::Values(
        RecordCase{"normal_dip_slip", 45, 90, 45, 90, {0, h, -h}, {0, h, h}},
        RecordCase{"reverse_dip_slip", 45, 90, -45, 270, {0, h, -h}, {0, -h, -h}},
        RecordCase{"strike_slip_vertical", 90, 0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        // A whole-degree record of the converter (focal 30, 60, -30): its
        // slip lies 0.27 degrees off the plane and is projected onto it.
        RecordCase{"converter_record", 60, 30, 26, 316,
                   {0.75, 0.4330127, -0.5},
                   {0.6500, -0.6224, 0.4361}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadRecord {
  const char* name;
  double dip, dipDirection, plunge, trend;
  const char* why;
};

class BadRecords : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BadRecords, AreRefusedNamingTheRecordAndItsValues) {
  const BadRecord& row = GetParam();
  try {
    faultFromRecord(row.dip, row.dipDirection, row.plunge, row.trend, "record 7");
    FAIL() << "no error";
  } catch (const orientation::DomainError& error) {
    EXPECT_EQ(error.detail().rfind("record 7 (dip ", 0), 0u) << error.detail();
    EXPECT_NE(error.detail().find(row.why), std::string::npos) << error.detail();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadRecords,
    ::testing::Values(
        BadRecord{"slip_off_plane", 60, 90, 0, 90, "the slip lies 60 degrees off the fault plane"},
        BadRecord{"columns_swapped", 90, 60, 60, 90, "degrees off the fault plane"},
        BadRecord{"dip_beyond_90", 95, 90, 60, 90, "the dip must lie from 0 to 90 degrees"},
        BadRecord{"not_finite", 60, 90, std::numeric_limits<double>::quiet_NaN(), 90,
                  "not a finite number"},
        // A number in a message takes its shortest form, not 301 digits.
        BadRecord{"dip_of_1e300", 1e300, 90, 60, 90, "(dip 1e+300, dip direction 90,"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Axes, LowerHemisphereAndTrendPlunge) {
  struct Row {
    Eigen::Vector3d axis;
    double trend, plunge;
  } rows[] = {
      {{0, 0, -1}, 0, 90},          // up becomes down
      {{-1, 0, 0}, 0, 0},           // horizontal: the north end
      {{0, -1, 0}, 90, 0},          // horizontal east-west: the east end
      {{-1, -1, 1}, 225, 35.2644},  // already down
      {{1, 1, -1}, 225, 35.2644},   // its opposite
  };
  for (const Row& row : rows) {
    const TrendPlunge line = trendPlunge(lowerHemisphere(row.axis));
    EXPECT_NEAR(line.trend, row.trend, 1e-4) << row.axis.transpose();
    EXPECT_NEAR(line.plunge, row.plunge, 1e-4) << row.axis.transpose();
  }
  EXPECT_LT((unitVector(225, 35.2644) - Eigen::Vector3d(-1, -1, 1).normalized()).norm(), 1e-6);
}

}  // namespace
}  // namespace orvanta::stress
