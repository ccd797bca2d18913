// The two conversions against the geometry of a fault, over a few hundred
// thousand random records run through the conversions as files and read
// back as the files hold them.
//
// Frame: north, east, down; angles in degrees. For a plane of dip D and dip
// direction DD, with strike phi = DD - 90:
//  - the hanging block's unit displacement for rake R is
//      north  cos R cos phi + sin R cos D sin phi
//      east   cos R sin phi - sin R cos D cos phi
//      down  -sin R sin D
//  - the upward normal into the hanging block is
//      (sin D cos DD, sin D sin DD, -cos D);
//  - a slip axis of plunge P (down positive) and trend T is
//      (cos P cos T, cos P sin T, sin P).
//
// The records are drawn from a seeded generator, so a failure repeats; each
// check names the record. The conversions read what the files hold: every
// value is written in its print form and the expectation is computed from
// the value that form reads back as.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ConversionTestSupport.h"
#include "convert/Conversions.h"
#include "convert/FaultSlip.h"
#include "testsupport/TempFolder.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

using Vector = std::array<double, 3>;
using Tensor = std::array<std::array<double, 3>, 3>;

constexpr double kDegree = 3.14159265358979323846 / 180;

// Every record goes through the per-record function whose values the
// conversion writes; the first of them also through the conversion itself,
// as files written and read back. The counts keep each test within a few
// seconds under AddressSanitizer, where a record through files costs about
// as much as ten through the function.
constexpr std::size_t kFocalSolutions = 300000;
constexpr std::size_t kFaultSlips = 200000;
constexpr std::size_t kThroughFiles = 15000;

// A number as its print form reads back: the value a conversion sees.
double asWritten(double value) {
  std::string printed = textrec::printForm(value);
  printed.pop_back();
  return *textrec::parseDecimal(printed[0] == ' ' ? printed.substr(1) : printed);
}

Vector displacement(double dipDirection, double dip, double rake) {
  const double phi = (dipDirection - 90) * kDegree;
  const double d = dip * kDegree;
  const double r = rake * kDegree;
  return {std::cos(r) * std::cos(phi) + std::sin(r) * std::cos(d) * std::sin(phi),
          std::cos(r) * std::sin(phi) - std::sin(r) * std::cos(d) * std::cos(phi), -std::sin(r) * std::sin(d)};
}

Vector upwardNormal(double dip, double dipDirection) {
  return {std::sin(dip * kDegree) * std::cos(dipDirection * kDegree),
          std::sin(dip * kDegree) * std::sin(dipDirection * kDegree), -std::cos(dip * kDegree)};
}

Vector axis(double plunge, double trend) {
  return {std::cos(plunge * kDegree) * std::cos(trend * kDegree),
          std::cos(plunge * kDegree) * std::sin(trend * kDegree), std::sin(plunge * kDegree)};
}

Tensor doubleCouple(const Vector& n, const Vector& s) {
  Tensor m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = n[i] * s[j] + s[i] * n[j];
  return m;
}

// The difference of two angles folded into -180..180.
double angleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

// Whether `written`, a whole number of degrees, is `exact` rounded with
// halves up (floor(x + 0.5)), modulo 360 when `circular`. An exact value
// within `slack` of a half may land on either side: the conversion's own
// arithmetic differs from the vector's by rounding errors of that order.
bool roundsTo(double written, double exact, double slack, bool circular) {
  const double low = std::floor(exact - slack + 0.5);
  const double high = std::floor(exact + slack + 0.5);
  for (const double candidate : {low, high}) {
    const double off = circular ? angleDifference(written, candidate) : written - candidate;
    if (off == 0) return true;
  }
  return false;
}

// The fields of a record file read back: the count, then `perRecord`
// numbers a record.
std::vector<double> readNumbers(const std::string& path) {
  textrec::SlotTable slots;
  slots.openInput(2, path);
  std::vector<double> numbers;
  while (true) {
    try {
      numbers.push_back(slots.readField(2).toNumber());
    } catch (const RuntimeError& error) {
      if (error.kind() != ErrorKind::InputPastEndOfFile) throw;
      return numbers;
    }
  }
}

void convertFile(void (*conversion)(textrec::SlotTable&, textrec::WindowTarget&, const RunFiles&, RunProgress&),
                 const std::string& input, const std::string& output) {
  textrec::SlotTable slots;
  slots.openInput(kInputSlot, input);
  slots.openOutput(kOutputSlot, output);
  RecordingWindow window;
  RunProgress progress;
  conversion(slots, window, {input, output}, progress);
}

// Plunge and trend of the USGS conversion: rakes in all four quadrants,
// dip directions over the whole circle (0 and 360 included), dips from 0
// to 90, with every special value the conversion moves off drawn now and
// then. The written plunge and trend must be the displacement's, rounded
// with halves up; the trend modulo 360, since a trend just below 360 is
// written as 360.
//
// Tolerance: the conversion reaches plunge and trend through tangents and
// arctangents, the vector through sines and cosines; the two agree to about
// 1e-12 degrees. A value within 1e-9 degrees of a half may be written on
// either side. The trend of a nearly vertical displacement moves by that
// error over the length of its horizontal part, so its slack grows as that
// part shrinks, and below 1e-6 (a plunge within 0.0001 degree of 90) the
// trend is not defined well enough to check.
TEST(GeometryProperty, UsgsPlungeAndTrendAreTheHangingBlockDisplacement) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  // A value on a grid of 0.01 degree, or one of the values the conversion
  // moves off, about one time in eight.
  const auto draw = [&](double low, double high, std::initializer_list<double> specials) {
    if (uniform(random) < 0.125) {
      auto it = specials.begin();
      std::advance(it, static_cast<long>(random() % specials.size()));
      return *it;
    }
    return asWritten(std::round((low + uniform(random) * (high - low)) * 100) / 100);
  };

  std::vector<FocalSolution> focals;  // as the file holds them
  std::string input = std::to_string(kThroughFiles) + "\r\n";
  for (std::size_t i = 0; i < kFocalSolutions; ++i) {
    FocalSolution focal;
    focal.dipDirection = draw(0, 360, {0, 90, 180, 270, 360});
    focal.dip = draw(0, 90, {0, 90});
    focal.rake = draw(-180, 180, {-180, 0, 180, -90, 90});
    focals.push_back(focal);
    if (i < kThroughFiles)
      input += textrec::printForm(focal.dipDirection) + textrec::printForm(focal.dip) +
               textrec::printForm(focal.rake) + "\r\n";
  }
  testsupport::TempFolder folder;
  folder.write("usgs.txt", input);
  convertFile(&usgsToFaultSlip, folder.pathOf("usgs.txt"), folder.pathOf("slip.txt"));
  const std::vector<double> out = readNumbers(folder.pathOf("slip.txt"));
  ASSERT_EQ(out.size(), 1 + 4 * kThroughFiles);
  ASSERT_EQ(out[0], kThroughFiles);

  std::array<int, 4> quadrants{};
  int failures = 0;
  for (std::size_t i = 0; i < kFocalSolutions && failures < 10; ++i) {
    const FocalSolution& drawn = focals[i];
    FaultSlip written;
    if (i < kThroughFiles) {
      const double* line = &out[1 + 4 * i];
      written = {line[0], line[1], line[2], line[3]};
    } else {
      written = faultSlipFromFocal(drawn);
    }
    // The values the conversion moves off, by the table of its records.
    double dd = drawn.dipDirection, d = drawn.dip, r = drawn.rake;
    if (r == -180) r = -179.5;
    if (r == 0) r = 1;
    if (r == 180) r = 179.5;
    if (d == 0) d = 1;
    if (d == 90) d = 89;
    if (dd == 0) dd = 1;
    if (dd == 90) dd = 89;
    if (dd == 180) dd = 181;
    if (dd == 270) dd = 269;
    if (dd == 360) dd = 359;
    ++quadrants[r < -90 ? 0 : r < 0 ? 1 : r <= 90 ? 2 : 3];

    const Vector v = displacement(dd, d, r);
    const double plunge = std::asin(std::clamp(v[2], -1.0, 1.0)) / kDegree;
    const double horizontal = std::hypot(v[0], v[1]);
    const double trend = std::atan2(v[1], v[0]) / kDegree;
    const bool ok = written.dip == d && written.dipDirection == dd && roundsTo(written.plunge, plunge, 1e-9, false) &&
                    (horizontal < 1e-6 || roundsTo(written.trend, trend, 1e-9 / horizontal, true)) &&
                    written.trend >= 0 && written.trend <= 360;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "record " << i + 1 << ": DD " << drawn.dipDirection << ", D " << drawn.dip << ", R "
                    << drawn.rake << " wrote " << written.dip << ", " << written.dipDirection << ", "
                    << written.plunge << ", " << written.trend << "; the displacement has plunge " << plunge
                    << " and trend " << trend;
    }
  }
  for (const int count : quadrants) EXPECT_GT(count, static_cast<int>(kFocalSolutions / 8));
}

// The auxiliary plane of the pseudo focal conversion, for fault-slip
// records whose slip axis lies in the fault plane (drawn as a plane and a
// rake): the echo line and the auxiliary line give the same tensor
// n s' + s n', and the auxiliary line converted again gives back the echo
// line, angles modulo 360. Pure strike slip (plunge 0, both signs of the
// rake) is drawn now and then.
//
// Tolerance: the records are written with 15 significant digits, so the
// slip lies in the plane to about 1e-14; tensors agree to 1e-9 and angles
// to 1e-9 degrees. Vertical faults (dip 90) are their own mirror: the
// auxiliary line of one with a normal slip converts back to the same fault
// seen from its other side (dip direction and trend turned by 180, the
// plunge negated), which the tensor check covers but the round trip does
// not; they are drawn only for the tensor.
TEST(GeometryProperty, AuxiliaryPlaneIsTheSameDoubleCoupleAndConvertsBack) {
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);

  std::vector<FaultSlip> records;  // as the file holds them
  std::string input = std::to_string(kThroughFiles) + "\r\n";
  for (std::size_t i = 0; i < kFaultSlips; ++i) {
    const double dd = 360 * uniform(random);
    const double d = uniform(random) < 0.01 ? 90 : 0.001 + 89.998 * uniform(random);
    const double pick = uniform(random);
    const double r = pick < 0.02 ? 0 : pick < 0.04 ? 180 : -180 + 360 * uniform(random);
    const Vector s = displacement(dd, d, r);
    const double p = pick < 0.04 ? 0 : std::asin(std::clamp(s[2], -1.0, 1.0)) / kDegree;
    double t = std::atan2(s[1], s[0]) / kDegree;
    if (t < 0) t += 360;
    records.push_back({asWritten(d), asWritten(dd), asWritten(p), asWritten(t)});
    if (i < kThroughFiles)
      input += textrec::printForm(d) + textrec::printForm(dd) + textrec::printForm(p) + textrec::printForm(t) + "\r\n";
  }
  testsupport::TempFolder folder;
  folder.write("slip.txt", input);
  convertFile(&faultSlipToPseudoFocal, folder.pathOf("slip.txt"), folder.pathOf("focal.txt"));
  // The output is a fault-slip file itself: converted again, each
  // auxiliary line gets an auxiliary line of its own.
  convertFile(&faultSlipToPseudoFocal, folder.pathOf("focal.txt"), folder.pathOf("again.txt"));
  const std::vector<double> focal = readNumbers(folder.pathOf("focal.txt"));
  const std::vector<double> again = readNumbers(folder.pathOf("again.txt"));
  ASSERT_EQ(focal.size(), 1 + 8 * kThroughFiles);
  ASSERT_EQ(again.size(), 1 + 16 * kThroughFiles);

  int failures = 0;
  for (std::size_t i = 0; i < kFaultSlips && failures < 10; ++i) {
    FaultSlip echo, aux, back;
    if (i < kThroughFiles) {
      const double* e = &focal[1 + 8 * i];
      EXPECT_EQ(e[0], records[i].dip);
      echo = {e[0], e[1], e[2], e[3]};
      aux = {e[4], e[5], e[6], e[7]};
      // In the second run, record 2i is this auxiliary line; its own
      // auxiliary line follows it.
      const double* b = &again[1 + 8 * (2 * i + 1) + 4];
      back = {b[0], b[1], b[2], b[3]};
    } else {
      echo = records[i];
      aux = auxiliaryPlane(echo);
      back = auxiliaryPlane(aux);
    }
    const Tensor m = doubleCouple(upwardNormal(echo.dip, echo.dipDirection), axis(echo.plunge, echo.trend));
    const Tensor m2 = doubleCouple(upwardNormal(aux.dip, aux.dipDirection), axis(aux.plunge, aux.trend));
    double worst = 0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) worst = std::max(worst, std::fabs(m[a][b] - m2[a][b]));
    // A normal fault has a normal auxiliary plane, a reverse one a reverse
    // one; the auxiliary plane of a vertical fault slips horizontally.
    bool ok = worst < 1e-9 && (echo.plunge > 0 ? aux.plunge >= 0 : echo.plunge < 0 ? aux.plunge <= 0 : true);
    if (echo.dip != 90) {
      ok = ok && std::fabs(angleDifference(back.dip, echo.dip)) < 1e-9 &&
           std::fabs(angleDifference(back.dipDirection, echo.dipDirection)) < 1e-9 &&
           std::fabs(angleDifference(back.plunge, echo.plunge)) < 1e-9 &&
           std::fabs(angleDifference(back.trend, echo.trend)) < 1e-9;
    }
    if (!ok) {
      ++failures;
      ADD_FAILURE() << "record " << i + 1 << ": " << echo.dip << ", " << echo.dipDirection << ", " << echo.plunge
                    << ", " << echo.trend << " has the auxiliary line " << aux.dip << ", " << aux.dipDirection
                    << ", " << aux.plunge << ", " << aux.trend << " (tensors differ by " << worst
                    << "), which converts back to " << back.dip << ", " << back.dipDirection << ", "
                    << back.plunge << ", " << back.trend;
    }
  }
}

}  // namespace
}  // namespace orvanta::convert
