// The conversions evaluate their expressions in exactly the written order;
// this file is compiled with -ffp-contract=off so that no fused multiply-add
// changes a last digit and with it a cut result.
#include "direct/Angles.h"

#include <cmath>
#include <string>

#include "direct/NumberText.h"
#include "textrec/RuntimeError.h"

namespace orvanta::direct {
namespace {

// The names of the angles in messages, as the window's captions and the
// command line's help call them.
constexpr const char* kVertical = "angle with the vertical-down axis";
constexpr const char* kNorth = "angle with the horizontal-north axis";
constexpr const char* kEast = "angle with the horizontal-east axis";

double pi() { return 4 * std::atan(1.0); }

// x degrees as radians, the product first. An angle so large that the
// product leaves the double range is an overflow, not a silent NaN; the
// message names the angle and shows the value given, `given`, which is
// `degrees` unless the caller shifted it.
double radians(double degrees, const char* what, double given) {
  const double r = degrees * pi() / 180;
  if (!std::isfinite(r)) {
    throw RuntimeError(ErrorKind::Overflow, std::string("the ") + what + " " +
                                                compactForm(given) +
                                                " is too large for a conversion");
  }
  return r;
}
double radians(double degrees, const char* what) { return radians(degrees, what, degrees); }

// floor(100 * 180 * r / pi) / 100, evaluated as 18000 * r, / pi, floored,
// / 100: the cut used for trend and plunge.
double cutDegrees(double r) { return std::floor(18000 * r / pi()) / 100; }

// One direction angle from its cosine: the arc cosine in the arc-tangent
// form, then floor(100 * a * 180 / pi) / 100.
double angleFromCosine(double x, const char* what, double plunge, double trend) {
  const double root = std::sqrt(1 - x * x);
  if (root == 0) {
    throw RuntimeError(ErrorKind::DivisionByZero,
                       std::string("the ") + what + " of the line with plunge " +
                           compactForm(plunge) + " and trend " + compactForm(trend) +
                           " (a line along an axis)");
  }
  const double a = std::atan(-x / root) + 2 * std::atan(1.0);
  return std::floor(100 * a * 180 / pi()) / 100;
}

// d = (P + 90) * pi / 180, the angle of the line from the up axis.
double fromUp(double plunge) { return radians(plunge + 90, "plunge", plunge); }

}  // namespace

double trendFromAngles(double north, double east) {
  const double cN = std::cos(radians(north, kNorth));
  const double cE = std::cos(radians(east, kEast));
  if (cN == 0) {
    throw RuntimeError(ErrorKind::DivisionByZero, std::string("the trend of the line whose ") +
                                                      kNorth + " is " + compactForm(north));
  }
  double t = std::atan(cE / cN);
  if (cN < 0) t = pi() + t;
  double trend = cutDegrees(t);
  if (trend < 0) trend = 360 + trend;
  return trend;
}

double plungeFromAngles(double vertical) {
  double cV = std::cos(radians(vertical, kVertical));
  if (cV == 1) cV = 0.9999999;
  const double root = std::sqrt(1 - cV * cV);
  if (root == 0) {
    throw RuntimeError(ErrorKind::DivisionByZero,
                       std::string("the plunge of the line whose ") + kVertical + " is " +
                           compactForm(vertical) + " (a line pointing straight up)");
  }
  return cutDegrees(std::atan(cV / root));
}

PlungeTrend plungeTrendFromAngles(double vertical, double north, double east) {
  PlungeTrend result;
  result.trend = trendFromAngles(north, east);
  result.plunge = plungeFromAngles(vertical);
  return result;
}

double verticalFromPlungeTrend(double plunge, double trend) {
  const double x = -std::cos(fromUp(plunge));
  return angleFromCosine(x, kVertical, plunge, trend);
}

double northFromPlungeTrend(double plunge, double trend) {
  const double x = std::cos(radians(trend, "trend")) * std::sin(fromUp(plunge));
  return angleFromCosine(x, kNorth, plunge, trend);
}

double eastFromPlungeTrend(double plunge, double trend) {
  const double x = std::sin(radians(trend, "trend")) * std::sin(fromUp(plunge));
  return angleFromCosine(x, kEast, plunge, trend);
}

DirectionAngles anglesFromPlungeTrend(double plunge, double trend) {
  DirectionAngles result;
  result.vertical = verticalFromPlungeTrend(plunge, trend);
  result.north = northFromPlungeTrend(plunge, trend);
  result.east = eastFromPlungeTrend(plunge, trend);
  return result;
}

double sumOfSquares(double vertical, double north, double east) {
  const double cV = std::cos(radians(vertical, kVertical));
  const double cN = std::cos(radians(north, kNorth));
  const double cE = std::cos(radians(east, kEast));
  const double s = (cV * cV + cN * cN) + cE * cE;
  return std::floor(1000 * s) / 1000;
}

}  // namespace orvanta::direct
