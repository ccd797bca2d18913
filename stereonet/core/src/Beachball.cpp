#include "stereonet/Beachball.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "orientation/DomainError.h"

namespace orvanta::stereonet {

MomentTensor MomentTensor::fromGlobalCmt(double mrr, double mtt, double mpp, double mrt, double mrp, double mtp) {
  return {mtt, mpp, mrr, -mtp, mrt, -mrp};
}

MomentTensor MomentTensor::doubleCouple(const Vector3& n, const Vector3& d) {
  return {2 * n.north * d.north, 2 * n.east * d.east, 2 * n.down * d.down, n.north * d.east + d.north * n.east,
          n.north * d.down + d.north * n.down, n.east * d.down + d.east * n.down};
}

MomentTensor MomentTensor::fromStrikeDipRake(double strike, double dip, double rake) {
  const NodalPlane plane{strike, dip, rake};
  return doubleCouple(normalOf(plane), slipOf(plane));
}

double MomentTensor::radiation(const Vector3& g) const {
  return nn * g.north * g.north + ee * g.east * g.east + dd * g.down * g.down +
         2 * (ne * g.north * g.east + nd * g.north * g.down + ed * g.east * g.down);
}

double MomentTensor::largest() const {
  double big = 0;
  for (double c : {nn, ee, dd, ne, nd, ed}) big = std::max(big, std::abs(c));
  return big;
}

MomentTensor MomentTensor::scaled() const {
  const double big = largest();
  if (!(big > 0)) return *this;
  const double s = 1 / big;
  return {s * nn, s * ee, s * dd, s * ne, s * nd, s * ed};
}

std::array<double, 6> MomentTensor::globalCmt() const { return {dd, nn, ee, nd, -ed, -ne}; }

PrincipalAxes principalAxes(const MomentTensor& m0) {
  const MomentTensor m = m0.scaled();
  Eigen::Matrix3d a;
  a << m.nn, m.ne, m.nd, m.ne, m.ee, m.ed, m.nd, m.ed, m.dd;
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(a);
  const double scale = m0.largest();
  PrincipalAxes axes;
  Axis* out[3] = {&axes.p, &axes.b, &axes.t};
  for (int k = 0; k < 3; ++k) {
    axes.values[static_cast<std::size_t>(k)] = solver.eigenvalues()(k) * (scale > 0 ? scale : 1);
    const Eigen::Vector3d v = solver.eigenvectors().col(k);
    *out[k] = Axis(Vector3{v(0), v(1), v(2)});
  }
  return axes;
}

Vector3 normalOf(const NodalPlane& plane) {
  const SineCosine f = sineCosine(plane.strike);
  const SineCosine delta = sineCosine(plane.dip);
  return {-delta.sin * f.sin, delta.sin * f.cos, -delta.cos};
}

Vector3 slipOf(const NodalPlane& plane) {
  const SineCosine f = sineCosine(plane.strike);
  const SineCosine delta = sineCosine(plane.dip);
  const SineCosine lambda = sineCosine(plane.rake);
  return {lambda.cos * f.cos + delta.cos * lambda.sin * f.sin, lambda.cos * f.sin - delta.cos * lambda.sin * f.cos,
          -lambda.sin * delta.sin};
}

NodalPlane nodalPlaneOf(const Vector3& normal, const Vector3& slip) {
  Vector3 n = unit(normal);
  Vector3 d = unit(slip);
  // The normal upward, into the hanging block; the pair turned together
  // leaves the double couple as it was.
  if (n.down > 0 || (n.down == 0 && (n.north > 0 || (n.north == 0 && n.east < 0)))) {
    n = -n;
    d = -d;
  }
  NodalPlane plane;
  plane.dip = degrees(std::acos(std::clamp(-n.down, -1.0, 1.0)));
  const double horizontal = std::hypot(n.north, n.east);
  // A horizontal plane has no strike of its own: north.
  plane.strike = horizontal < 1e-12 ? 0 : degrees(std::atan2(-n.north, n.east));
  if (plane.strike < 0) plane.strike += 360;
  if (plane.strike >= 360) plane.strike -= 360;
  const SineCosine f = sineCosine(plane.strike);
  const Vector3 along{f.cos, f.sin, 0};
  const Vector3 updip = cross(n, along);
  plane.rake = degrees(std::atan2(dot(d, updip), dot(d, along)));
  if (plane.rake <= -180) plane.rake += 360;
  plane.strike += 0.0;
  plane.rake += 0.0;
  return plane;
}

std::array<NodalPlane, 2> nodalPlanes(const PrincipalAxes& axes) {
  const Vector3& t = axes.t.vector();
  const Vector3& p = axes.p.vector();
  const double r = 1 / std::sqrt(2.0);
  const Vector3 n = r * (t + p);
  const Vector3 d = r * (t - p);
  return {nodalPlaneOf(n, d), nodalPlaneOf(d, n)};
}

Decomposition decompose(const MomentTensor& m) {
  const PrincipalAxes axes = principalAxes(m.scaled());
  const double iso = (axes.values[0] + axes.values[1] + axes.values[2]) / 3;
  std::array<double, 3> dev{axes.values[0] - iso, axes.values[1] - iso, axes.values[2] - iso};
  std::sort(dev.begin(), dev.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
  Decomposition out;
  const double largest = std::abs(dev[2]);
  if (largest + std::abs(iso) == 0) return out;
  out.isotropic = 100 * std::abs(iso) / (std::abs(iso) + largest);
  const double epsilon = largest > 0 ? -dev[0] / largest : 0;
  out.clvd = 2 * std::abs(epsilon) * (100 - out.isotropic);
  out.doubleCouple = 100 - out.isotropic - out.clvd;
  return out;
}

namespace {

constexpr int kPad = 3;            // cells past the primitive on each side
constexpr int kIterations = 60;    // at most, along a cell side

// The radiation over the net: its value at a point of the disc (and a
// little past it), read on the sphere.
class Field {
 public:
  Field(const MomentTensor& m, int cells)
      : m_(m), h_(2.0 / cells), n_(cells + 2 * kPad), origin_(-1 - kPad * h_), reach_(1 + 2 * h_) {}

  int cellsAcross() const { return n_; }
  Point node(int i, int j) const { return {origin_ + i * h_, origin_ + j * h_}; }
  bool real(const Point& p) const { return p.x * p.x + p.y * p.y <= reach_ * reach_; }
  double at(const Point& p) const { return real(p) ? m_.radiation(net_.inverse(p)) : -1; }
  double onSphere(const Point& p) const { return m_.radiation(net_.inverse(p)); }

  // Where the sign changes between two nodes of opposite sign, `a` before
  // `b` in the grid's order so that both cells sharing the side find the
  // same point.
  Point crossing(const Point& a, double va, const Point& b, double vb) const {
    if (!real(a) || !real(b)) {
      const double t = va / (va - vb);
      return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    // The root along the side by the Illinois form of regula falsi
    // (Dowell and Jarratt 1971): superlinear, and bracketed like
    // bisection, so it never leaves the side.
    double lo = 0, hi = 1;
    double flo = va, fhi = vb;
    int kept = 0;  // which end stayed last: -1 lo, +1 hi
    for (int k = 0; k < kIterations && hi - lo > 1e-13; ++k) {
      const double t = (lo * fhi - hi * flo) / (fhi - flo);
      const double mid = t > lo && t < hi ? t : (lo + hi) / 2;
      const double fm = onSphere({a.x + mid * (b.x - a.x), a.y + mid * (b.y - a.y)});
      if (fm == 0) {
        lo = hi = mid;
        break;
      }
      if ((fm > 0) == (flo > 0)) {
        lo = mid;
        flo = fm;
        if (kept == 1) fhi /= 2;
        kept = 1;
      } else {
        hi = mid;
        fhi = fm;
        if (kept == -1) flo /= 2;
        kept = -1;
      }
    }
    const double t = (lo + hi) / 2;
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  }

 private:
  MomentTensor m_;
  Net net_;
  double h_;
  int n_;
  double origin_;
  double reach_;
};

struct Segment {
  std::int64_t from = 0;  // edge ids
  std::int64_t to = 0;
  Point start;
};

// The zero line as closed loops with the positive side on their left.
std::vector<Polyline> traceLoops(const Field& field) {
  const int n = field.cellsAcross();
  const std::int64_t stride = n + 1;
  const auto horizontalEdge = [&](int i, int j) { return 2 * (j * stride + i); };
  const auto verticalEdge = [&](int i, int j) { return 2 * (j * stride + i) + 1; };

  std::vector<double> below(static_cast<std::size_t>(n + 1)), above(static_cast<std::size_t>(n + 1));
  for (int i = 0; i <= n; ++i) below[static_cast<std::size_t>(i)] = field.at(field.node(i, 0));
  std::vector<Segment> segments;
  std::unordered_map<std::int64_t, std::size_t> startingAt;

  for (int j = 0; j < n; ++j) {
    for (int i = 0; i <= n; ++i) above[static_cast<std::size_t>(i)] = field.at(field.node(i, j + 1));
    for (int i = 0; i < n; ++i) {
      const auto ui = static_cast<std::size_t>(i);
      // Corners counter-clockwise from the lower left.
      const double v[4] = {below[ui], below[ui + 1], above[ui + 1], above[ui]};
      const bool pos[4] = {v[0] > 0, v[1] > 0, v[2] > 0, v[3] > 0};
      if (pos[0] == pos[1] && pos[1] == pos[2] && pos[2] == pos[3]) continue;
      const Point c[4] = {field.node(i, j), field.node(i + 1, j), field.node(i + 1, j + 1), field.node(i, j + 1)};
      const std::int64_t edge[4] = {horizontalEdge(i, j), verticalEdge(i + 1, j), horizontalEdge(i, j + 1),
                                    verticalEdge(i, j)};
      // The side from corner k to corner k + 1; its grid order runs from
      // the lower or left node.
      const auto sidePoint = [&](int k) {
        const int a = k, b = (k + 1) % 4;
        return k < 2 ? field.crossing(c[a], v[a], c[b], v[b]) : field.crossing(c[b], v[b], c[a], v[a]);
      };
      int crossings[4];
      int count = 0;
      for (int k = 0; k < 4; ++k)
        if (pos[k] != pos[(k + 1) % 4]) crossings[count++] = k;
      bool centrePositive = true;
      if (count == 4) {
        const Point mid{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        centrePositive = field.at(mid) > 0;
      }
      for (int q = 0; q < count; ++q) {
        const int k = crossings[q];
        if (!pos[k]) continue;  // an entering side
        const int other = crossings[(q + (centrePositive ? 1 : count - 1)) % count];
        startingAt.emplace(edge[k], segments.size());
        segments.push_back({edge[k], edge[other], sidePoint(k)});
      }
    }
    std::swap(below, above);
  }

  std::vector<Polyline> loops;
  std::vector<bool> used(segments.size(), false);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    if (used[s]) continue;
    Polyline loop;
    std::size_t at = s;
    while (!used[at]) {
      used[at] = true;
      loop.push_back(segments[at].start);
      const auto next = startingAt.find(segments[at].to);
      if (next == startingAt.end()) break;
      at = next->second;
    }
    if (loop.size() >= 3) {
      loop.push_back(loop.front());
      loops.push_back(std::move(loop));
    }
  }
  return loops;
}

// The loop with every point outside the primitive moved onto it along its
// radius, and the point where a side crosses the primitive added. The
// move is a retraction of the plane onto the disc that never passes over a
// point inside, so every loop winds about each point inside as often as
// before: the sum of the windings, 1 inside the region and 0 outside it,
// is kept, and the loops drawn with the nonzero rule fill the region's part
// of the disc, however closely the zero line follows the primitive.
Polyline ontoDisc(const Polyline& loop) {
  const auto outside = [](const Point& p) { return p.x * p.x + p.y * p.y > 1; };
  const auto onRim = [](const Point& p) {
    const double r = std::hypot(p.x, p.y);
    return Point{p.x / r, p.y / r};
  };
  Polyline out;
  out.reserve(loop.size() + 8);
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const Point& b = loop[k];
    if (k > 0) {
      const Point& a = loop[k - 1];
      if (outside(a) != outside(b)) {
        // |a + t (b - a)| = 1 for t in [0, 1]: the root between them.
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double qa = dx * dx + dy * dy;
        const double qb = 2 * (a.x * dx + a.y * dy);
        const double qc = a.x * a.x + a.y * a.y - 1;
        const double root = std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc));
        const double t = std::clamp(outside(a) ? (-qb - root) / (2 * qa) : (-qb + root) / (2 * qa), 0.0, 1.0);
        out.push_back(onRim({a.x + t * dx, a.y + t * dy}));
      }
    }
    out.push_back(outside(b) ? onRim(b) : b);
  }
  return out;
}

}  // namespace

BeachballShape traceBeachball(const MomentTensor& m, int cells) {
  const double big = m.largest();
  if (!(big > 0) || !std::isfinite(big))
    throw orientation::DomainError(orientation::DomainFailure::Argument,
                                   "a moment tensor of zeros, or not finite, has no beachball");
  const Field field(m.scaled(), std::max(cells, 16));
  BeachballShape shape;
  for (const Polyline& loop : traceLoops(field)) {
    for (Polyline& piece : insidePrimitive(loop)) shape.nodalLines.push_back(std::move(piece));
    shape.compressional.push_back(ontoDisc(loop));
  }
  return shape;
}

}  // namespace orvanta::stereonet
