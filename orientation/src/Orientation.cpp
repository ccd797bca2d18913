#include "orientation/Orientation.h"

#include <algorithm>
#include <charconv>

namespace orvanta::orientation {
namespace {

constexpr double kHorizontal = 1e-12;

// Trend of a vector in [0, 360).
double trendOf(const Vector3& v) {
  double t = degrees(std::atan2(v.east, v.north));
  if (t < 0) t += 360;
  return t >= 360 ? 0 : t;
}

double plungeOf(const Vector3& v) { return degrees(std::asin(std::clamp(v.down, -1.0, 1.0))); }

}  // namespace

double angleBetween(const Vector3& a, const Vector3& b) {
  // atan2 of the cross and dot products: exact near 0 and 180 degrees,
  // where acos of the dot product loses its digits.
  return degrees(std::atan2(length(cross(a, b)), dot(a, b)));
}

SineCosine sineCosine(double degrees) {
  // Beyond a million turns an angle is left to the library.
  if (!(std::fabs(degrees) < 360e6)) return {std::sin(radians(degrees)), std::cos(radians(degrees))};
  // degrees = 90 q + r with |r| <= 45, r exact: 90 q is a whole number
  // within 45 of degrees, and the difference of two such numbers is exact.
  const double q = std::nearbyint(degrees / 90);
  const double r = radians(degrees - 90 * q);
  // Within 45 degrees the Taylor series to the 17th and 18th powers lie
  // within 1e-19 of the sine and cosine, and Horner's rule adds an ulp or
  // two: as close as the library's functions, without their general
  // argument reduction, in a third of their time. Every fault's four angles
  // pass here.
  const double z = r * r;
  double sine = -1.0 / 355687428096000;  // -1/17!
  sine = sine * z + 1.0 / 1307674368000;
  sine = sine * z - 1.0 / 6227020800;
  sine = sine * z + 1.0 / 39916800;
  sine = sine * z - 1.0 / 362880;
  sine = sine * z + 1.0 / 5040;
  sine = sine * z - 1.0 / 120;
  sine = sine * z + 1.0 / 6;
  const double s = r - r * z * sine;
  double cosine = 1.0 / 6402373705728000;  // 1/18!
  cosine = cosine * z - 1.0 / 20922789888000;
  cosine = cosine * z + 1.0 / 87178291200;
  cosine = cosine * z - 1.0 / 479001600;
  cosine = cosine * z + 1.0 / 3628800;
  cosine = cosine * z - 1.0 / 40320;
  cosine = cosine * z + 1.0 / 720;
  cosine = cosine * z - 1.0 / 24;
  cosine = cosine * z + 0.5;
  const double c = 1 - z * cosine;
  switch (static_cast<long>(q) & 3) {
    case 1: return {c, -s};
    case 2: return {-s, -c};
    case 3: return {-c, s};
    default: return {s, c};
  }
}

std::string trendPlungeText(const TrendPlunge& line) {
  const auto tenth = [](double value, bool trend) {
    double v = std::round(value * 10) / 10;
    if (trend && v >= 360) v -= 360;
    v += 0.0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
  };
  return tenth(line.trend, true) + "/" + tenth(line.plunge, false);
}

Vector3 vectorOf(const TrendPlunge& line) {
  const SineCosine p = sineCosine(line.plunge);
  const SineCosine t = sineCosine(line.trend);
  return {p.cos * t.cos, p.cos * t.sin, p.sin};
}

TrendPlunge trendPlungeOf(const Vector3& v) {
  // A vertical vector has no trend of its own, only that of the rounding
  // left in its horizontal components: it is given as 0.
  const bool vertical = std::hypot(v.north, v.east) < 1e-15;
  return {vertical ? 0.0 : trendOf(v), plungeOf(v)};
}

Direction::Direction(const Vector3& v) : v_(unit(v)) {}

Axis Direction::axis() const { return Axis(v_); }

Axis::Axis(const Vector3& v) : v_(unit(v)) {
  if (v_.down < 0) v_ = -v_;
  if (std::fabs(v_.down) < kHorizontal) {
    // Either end of a horizontal line: the one with its trend in [0, 180).
    v_.down = 0;
    const double t = trendOf(v_);
    if (t >= 180) v_ = -v_;
    v_.down = 0;
  }
}

TrendPlunge Axis::trendPlunge() const {
  if (v_.down > 1 - 1e-12) return {0, 90};
  double trend = trendOf(v_);
  if (v_.down == 0 && trend >= 180) trend -= 180;
  return {trend, plungeOf(v_)};
}

double Plane::strike() const {
  const double s = std::fmod(dipDirection - 90, 360.0);
  return s < 0 ? s + 360 : s;
}

Vector3 Plane::normal() const { return planeNormal(dip, dipDirection); }

Vector3 planeNormal(double dip, double dipDirection) {
  const SineCosine d = sineCosine(dip);
  const SineCosine dd = sineCosine(dipDirection);
  return {d.sin * dd.cos, d.sin * dd.sin, -d.cos};
}

}  // namespace orvanta::orientation
