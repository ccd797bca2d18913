#include "stereonet/Sphere.h"

#include <algorithm>

namespace orvanta::stereonet {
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

Axis Axis::fromPlungeTrend(double plunge, double trend) { return Axis(lineVector(plunge, trend)); }

PlungeTrend Axis::plungeTrend() const {
  // A vertical line has no trend of its own, only that of the rounding
  // left in its horizontal components: it is given as 0.
  if (v_.down > 1 - 1e-12) return {90, 0};
  double trend = trendOf(v_);
  if (v_.down == 0 && trend >= 180) trend -= 180;
  return {plungeOf(v_), trend};
}

Direction::Direction(const Vector3& v) : v_(unit(v)) {}

Direction Direction::fromPlungeTrend(double plunge, double trend) { return Direction(lineVector(plunge, trend)); }

PlungeTrend Direction::plungeTrend() const { return {plungeOf(v_), trendOf(v_)}; }

Vector3 lineVector(double plunge, double trend) {
  const SineCosine p = sineCosine(plunge);
  const SineCosine t = sineCosine(trend);
  return {p.cos * t.cos, p.cos * t.sin, p.sin};
}

Vector3 planeNormal(double dip, double dipDirection) {
  const SineCosine d = sineCosine(dip);
  const SineCosine dd = sineCosine(dipDirection);
  return {d.sin * dd.cos, d.sin * dd.sin, -d.cos};
}

}  // namespace orvanta::stereonet
