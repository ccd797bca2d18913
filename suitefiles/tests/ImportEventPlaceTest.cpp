// What the focal imports keep besides the planes, for maps of catalogues:
// the epicentre, the depth and the magnitude (Mw of a scalar moment where
// the format gives one), and the moment tensor of NDK and QuakeML.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "suitefiles/ImportFocal.h"

namespace orvanta::suitefiles {
namespace {

const std::string kData = std::string(SUITEFILES_TEST_DATA) + "/import/";

std::vector<FocalRecord> read(std::istream& in, FocalFormat format) {
  std::vector<FocalRecord> records;
  readFocalSolutions(
      in, "in", {format, 0, false}, [&](const FocalRecord& r) { records.push_back(r); }, [](const RuntimeError&) {});
  return records;
}

TEST(ImportEventPlace, TablesGiveTheEpicentreAndTheMagnitude) {
  std::istringstream a("143.05 37.52 20.0 203 10 88 7.1 144.0 38.0 Offshore\n");
  const std::vector<FocalRecord> ra = read(a, FocalFormat::PsmecaA);
  ASSERT_EQ(ra.size(), 1u);
  EXPECT_EQ(ra[0].place.longitude, 143.05);
  EXPECT_EQ(ra[0].place.latitude, 37.52);
  EXPECT_EQ(ra[0].place.depth, 20.0);
  EXPECT_EQ(ra[0].place.magnitude, 7.1);
  EXPECT_FALSE(ra[0].tensor.has_value());
  // psmeca-c: M0 = 1.20e26 dyne-cm, Mw = 2/3 * 26.0792 - 10.7 = 6.686.
  std::istringstream c("-118.54 34.21 17.5 122 40 101 288 51 81 1.20 26 Northridge\n");
  const std::vector<FocalRecord> rc = read(c, FocalFormat::PsmecaC);
  ASSERT_EQ(rc.size(), 1u);
  EXPECT_EQ(rc[0].place.longitude, -118.54);
  EXPECT_NEAR(rc[0].place.magnitude, 2.0 / 3.0 * std::log10(1.2e26) - 10.7, 1e-12);
  EXPECT_NEAR(rc[0].place.magnitude, 6.686, 1e-3);
  // sdr tells no place.
  std::istringstream sdr("300 45 -90\n");
  EXPECT_TRUE(std::isnan(read(sdr, FocalFormat::Sdr).at(0).place.longitude));
}

TEST(ImportEventPlace, NdkGivesTheCentroidTheTensorAndMw) {
  std::ifstream in(kData + "two_events.ndk", std::ios::binary);
  const std::vector<FocalRecord> records = read(in, FocalFormat::Ndk);
  ASSERT_EQ(records.size(), 2u);
  // Line 3: CENTROID: -0.3 0.9 13.76 0.06 -89.08 0.09 162.8 12.5 ...
  EXPECT_EQ(records[0].place.latitude, 13.76);
  EXPECT_EQ(records[0].place.longitude, -89.08);
  EXPECT_EQ(records[0].place.depth, 162.8);
  // Line 4: exponent 23, Mrr 0.838, Mtt -0.005, Mpp -0.833, Mrt 1.050,
  // Mrp -0.369, Mtp 0.044 (each followed by its error).
  ASSERT_TRUE(records[0].tensor.has_value());
  const double expected[6] = {0.838e23, -0.005e23, -0.833e23, 1.050e23, -0.369e23, 0.044e23};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR((*records[0].tensor)[k], expected[k], 1e9) << k;
  // Line 5, columns 50-56: scalar moment 1.312 times 10^23 dyne-cm.
  EXPECT_NEAR(records[0].place.magnitude, 2.0 / 3.0 * std::log10(1.312e23) - 10.7, 1e-12);
  EXPECT_EQ(records[1].place.latitude, 42.30);
  EXPECT_NEAR((*records[1].tensor)[0], -2.960e25, 1e11);
}

TEST(ImportEventPlace, QuakeMlGivesThePreferredOriginTheMagnitudeAndTheTensor) {
  std::ifstream in(kData + "event_place.xml", std::ios::binary);
  const std::vector<FocalRecord> records = read(in, FocalFormat::QuakeMl);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].place.latitude, 32.75);
  EXPECT_EQ(records[0].place.longitude, 130.76);
  EXPECT_EQ(records[0].place.depth, 12.0);  // 12000 m
  EXPECT_EQ(records[0].place.magnitude, 7.0);
  ASSERT_TRUE(records[0].tensor.has_value());
  const double expected[6] = {-1.1e19, -2.4e19, 3.5e19, 0.6e19, -0.9e19, -1.7e19};
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ((*records[0].tensor)[k], expected[k]) << k;
  EXPECT_TRUE(std::isnan(records[1].place.latitude));
  EXPECT_FALSE(records[1].tensor.has_value());
  EXPECT_EQ(records[1].dipDirection, 30);
}

}  // namespace
}  // namespace orvanta::suitefiles
