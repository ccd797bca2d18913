#include "stereonet/Projection.h"

#include <algorithm>
#include <cmath>

namespace orvanta::stereonet {
namespace {

constexpr int kHalfCircleSteps = 360;  // 0.5 degree apart
constexpr double kStep = kPi / kHalfCircleSteps;

// A unit vector normal to `a` (unit), horizontal when `a` is not vertical.
Vector3 normalTo(const Vector3& a) {
  const Vector3 horizontal = cross(a, Vector3{0, 0, 1});
  if (length(horizontal) > 1e-9) return unit(horizontal);
  return {1, 0, 0};
}

}  // namespace

Point Net::projectVector(const Vector3& v) const {
  const double c = side() * v.down;
  const double scale = projection_ == Projection::EqualArea ? 1 / std::sqrt(1 + c) : 1 / (1 + c);
  return {scale * v.east, scale * v.north};
}

Point Net::projectEnd(const Vector3& v) const { return projectVector(side() * v.down < 0 ? -v : v); }

Vector3 Net::inverse(const Point& p) const {
  const double r2 = p.x * p.x + p.y * p.y;
  double c = 0;
  double scale = 0;  // horizontal length over r
  if (projection_ == Projection::EqualArea) {
    c = 1 - r2;
    scale = std::sqrt(std::max(0.0, 2 - r2));
  } else {
    c = (1 - r2) / (1 + r2);
    scale = 2 / (1 + r2);
  }
  return {scale * p.y, scale * p.x, side() * c};
}

Polyline Net::greatCircle(const Vector3& normal) const {
  const Vector3 n = unit(normal);
  // a: the strike, horizontal; b: the dip line, in the viewed hemisphere.
  const Vector3 a = normalTo(n);
  Vector3 b = cross(n, a);
  if (side() * b.down < 0) b = -b;
  Polyline line;
  line.reserve(kHalfCircleSteps + 1);
  for (int i = 0; i <= kHalfCircleSteps; ++i) {
    const double phi = i * kStep;
    line.push_back(projectVector(std::cos(phi) * a + std::sin(phi) * b));
  }
  return line;
}

std::vector<Polyline> Net::smallCircle(const Axis& axis, double angle) const {
  std::vector<Polyline> pieces;
  const double alpha = radians(angle);
  for (const Vector3& centre : {axis.vector(), -axis.vector()}) {
    const Vector3 u = normalTo(centre);
    const Vector3 w = cross(centre, u);
    const auto on = [&](double phi) {
      return std::cos(alpha) * centre + std::sin(alpha) * (std::cos(phi) * u + std::sin(phi) * w);
    };
    Polyline piece;
    // Around the full circle from a point outside the viewed hemisphere if
    // there is one, so that a piece never wraps over the start.
    int start = 0;
    for (int i = 0; i < 2 * kHalfCircleSteps; ++i) {
      if (side() * on(i * kStep).down < 0) {
        start = i;
        break;
      }
    }
    Vector3 previous{};
    for (int k = 0; k <= 2 * kHalfCircleSteps; ++k) {
      const double phi = (start + k) * kStep;
      const Vector3 v = on(phi);
      const bool inside = side() * v.down >= 0;
      if (k > 0) {
        const bool wasInside = side() * previous.down >= 0;
        if (inside != wasInside) {
          // Where the circle meets the horizon, on the primitive: halving
          // the step between the two points.
          double low = phi - kStep, high = phi;
          for (int i = 0; i < 40; ++i) {
            const double mid = (low + high) / 2;
            ((side() * on(mid).down >= 0) == wasInside ? low : high) = mid;
          }
          Vector3 rim = on((low + high) / 2);
          rim.down = 0;
          piece.push_back(projectVector(unit(rim)));
          if (!inside) {
            pieces.push_back(std::move(piece));
            piece.clear();
          }
        }
      }
      if (inside) piece.push_back(projectVector(v));
      previous = v;
    }
    if (piece.size() > 1) pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::vector<Polyline> Net::grid(double step) const {
  std::vector<Polyline> lines;
  // Great circles striking north-south, dipping east and west.
  for (double dip = step; dip < 90 - 1e-9; dip += step) {
    lines.push_back(greatCircle(planeNormal(dip, 90)));
    lines.push_back(greatCircle(planeNormal(dip, 270)));
  }
  lines.push_back(greatCircle(planeNormal(90, 90)));
  // Small circles about the north-south axis.
  const Axis northSouth = Axis::fromTrendPlunge({0, 0});
  for (double angle = step; angle < 90 - 1e-9; angle += step)
    for (Polyline& piece : smallCircle(northSouth, angle)) lines.push_back(std::move(piece));
  return lines;
}

std::vector<Polyline> insidePrimitive(const Polyline& line) {
  std::vector<Polyline> pieces;
  Polyline piece;
  const auto inside = [](const Point& p) { return p.x * p.x + p.y * p.y <= 1; };
  // Where the segment from a to b meets the circle: the root in [0, 1] of
  // |a + t (b - a)| = 1.
  const auto crossing = [](const Point& a, const Point& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double qa = dx * dx + dy * dy, qb = 2 * (a.x * dx + a.y * dy), qc = a.x * a.x + a.y * a.y - 1;
    const double root = std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc));
    double t = (-qb + root) / (2 * qa);
    if (t < 0 || t > 1) t = (-qb - root) / (2 * qa);
    t = std::clamp(t, 0.0, 1.0);
    return Point{a.x + t * dx, a.y + t * dy};
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const Point& p = line[i];
    const bool in = inside(p);
    if (i > 0 && in != inside(line[i - 1])) {
      piece.push_back(crossing(line[i - 1], p));
      if (!in) {
        pieces.push_back(std::move(piece));
        piece.clear();
      }
    }
    if (in) piece.push_back(p);
  }
  if (piece.size() > 1) pieces.push_back(std::move(piece));
  // A closed line that starts inside: its last piece runs on into its first.
  if (pieces.size() > 1 && !line.empty() && inside(line.front()) && line.front().x == line.back().x &&
      line.front().y == line.back().y) {
    Polyline& last = pieces.back();
    last.insert(last.end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.front() = std::move(last);
    pieces.pop_back();
  }
  return pieces;
}

}  // namespace orvanta::stereonet
