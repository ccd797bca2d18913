// Projections of the sphere onto the net, and the circles drawn on it.
//
// The net: a point is (x, y) with x east and y north, in units of the
// primitive circle's radius (the primitive is x^2 + y^2 = 1); north is up.
// The lower hemisphere is viewed from above by default; the upper
// hemisphere, also viewed from above, shows each line by its upper end, so
// that an axis appears at the antipode of where the lower hemisphere shows
// it.
//
// With theta the angle of a line's end in the viewed hemisphere from the
// vertical (down for the lower hemisphere, up for the upper), its point lies
// at the line's trend, at the radius
//   equal-area (Schmidt):  r = sqrt(2) sin(theta / 2)
//   equal-angle (Wulff):   r = tan(theta / 2)
// so the vertical is the centre and a horizontal line lies on the
// primitive. Worked examples (lower hemisphere):
//   plunge 90                 -> (0, 0)
//   plunge 0, trend 90        -> (1, 0)        both projections
//   plunge 30, trend 0        -> (0, 0.7071)   equal-area (theta 60: sqrt(2) sin 30)
//                             -> (0, 0.5774)   equal-angle (tan 30)
//   plunge 45, trend 180      -> (0, -0.5412)  equal-area (sqrt(2) sin 22.5)
// For a unit vector (n, e, c) with c >= 0 the depth below the viewed
// horizon, this is (e, n) / sqrt(1 + c) and (e, n) / (1 + c): no
// trigonometry and no division by zero. The same formulas continue past the
// primitive for c < 0 (a line's other end): equal-area reaches radius
// sqrt(2) at the opposite vertical; density grids use this to be computed a
// little past the rim.
//
// Circles come back as polylines of points 0.5 degree apart on the sphere,
// smooth at 2000 pixels across (the chord of 0.5 degree on a net of radius
// 1000 pixels departs from the arc by less than 0.05 pixel).
#pragma once

#include <vector>

#include "stereonet/Sphere.h"

namespace orvanta::stereonet {

enum class Projection { EqualArea, EqualAngle };
enum class Hemisphere { Lower, Upper };

struct Point {
  double x = 0;  // east
  double y = 0;  // north
};
using Polyline = std::vector<Point>;

class Net {
 public:
  Net() = default;
  Net(Projection projection, Hemisphere hemisphere) : projection_(projection), hemisphere_(hemisphere) {}
  Projection projection() const { return projection_; }
  Hemisphere hemisphere() const { return hemisphere_; }

  // The point of a line: its end in the viewed hemisphere.
  Point project(const Axis& axis) const { return projectEnd(axis.vector()); }
  // The point of a unit vector taken as it is, even outside the viewed
  // hemisphere (then past the primitive). A vector pointing straight out of
  // the viewed hemisphere (the upward vertical, viewing the lower one) has
  // no point: the equal-area formula gives radius sqrt(2) along north, the
  // equal-angle formula infinity.
  Point projectVector(const Vector3& v) const;
  // The point of a line's end in the viewed hemisphere.
  Point projectEnd(const Vector3& v) const;
  // The unit vector at a point: in the viewed hemisphere inside the
  // primitive, past it outside (radius up to sqrt(2) equal-area; any radius
  // equal-angle).
  Vector3 inverse(const Point& p) const;

  // The half of the great circle normal to `normal` (not zero) that lies in
  // the viewed hemisphere, from one end of the plane's strike to the other:
  // 361 points. A horizontal plane is the primitive circle.
  Polyline greatCircle(const Vector3& normal) const;
  // The cone of lines at `angle` degrees (0 to 90) from an axis: the
  // pieces of the two circles about its two ends that lie in the viewed
  // hemisphere, each a polyline; a piece is cut where it meets the primitive.
  std::vector<Polyline> smallCircle(const Axis& axis, double angle) const;
  // The net's grid, every `step` degrees: the great circles through north
  // and south, and the small circles about the north-south axis.
  std::vector<Polyline> grid(double step) const;

 private:
  // +1 viewing the lower hemisphere, -1 the upper.
  double side() const { return hemisphere_ == Hemisphere::Lower ? 1 : -1; }

  Projection projection_ = Projection::EqualArea;
  Hemisphere hemisphere_ = Hemisphere::Lower;
};

// The pieces of a polyline inside the primitive circle, each cut where it
// crosses the circle (the crossing on the circle itself). Contours computed
// past the rim are drawn through this, so that no picture format depends
// on a clip path.
std::vector<Polyline> insidePrimitive(const Polyline& line);

}  // namespace orvanta::stereonet
