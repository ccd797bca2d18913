// Lines and planes as unit vectors.
//
// Frame: north, east and down, a right-handed frame (north x east = down).
// Angles are in degrees. A line of plunge p (below the horizontal, positive
// downward) and trend t (clockwise from north) is
//   (cos p cos t, cos p sin t, sin p).
// A plane of dip d and dip direction dd (the azimuth it dips towards) has
// the upward unit normal
//   n = (sin d cos dd, sin d sin dd, -cos d),
// which points into the hanging block, the block above the plane; its pole,
// the lower-hemisphere line normal to it, is -n: plunge 90 - d, trend
// dd + 180. Worked examples:
//   plunge 30, trend 90          -> (0, 0.866, 0.5)
//   plane dip 45, dip direction 0 -> n = (0.707, 0, -0.707), pole plunge 45
//                                    trend 180
//   horizontal plane (dip 0)     -> n = (0, 0, -1), pole straight down
//
// Two kinds of orientation, kept apart by type:
// - an Axis has no sense: a line through the centre of the sphere (P, T and
//   B axes, poles). It is kept as its lower end (down >= 0).
// - a Direction has a sense: a slip, the way the hanging block moves.
//
// A line given back as plunge and trend is its lower end: plunge 0 to 90
// and trend in [0, 360); a horizontal line (|down| below 1e-12) has its
// trend in [0, 180), so that either end of it reads the same, and a
// vertical line (down above 1 - 1e-12, within 0.0001 degree) the trend 0.
#pragma once

#include <cmath>

#include "convert/DegreeTrig.h"

namespace orvanta::stereonet {

inline constexpr double kPi = 3.14159265358979323846;
inline double radians(double degrees) { return degrees * kPi / 180; }
inline double degrees(double radians) { return radians * 180 / kPi; }

struct Vector3 {
  double north = 0;
  double east = 0;
  double down = 0;

  friend Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.north + b.north, a.east + b.east, a.down + b.down};
  }
  friend Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.north - b.north, a.east - b.east, a.down - b.down};
  }
  friend Vector3 operator-(const Vector3& a) { return {-a.north, -a.east, -a.down}; }
  friend Vector3 operator*(double s, const Vector3& a) { return {s * a.north, s * a.east, s * a.down}; }
};

inline double dot(const Vector3& a, const Vector3& b) { return a.north * b.north + a.east * b.east + a.down * b.down; }
inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.east * b.down - a.down * b.east, a.down * b.north - a.north * b.down, a.north * b.east - a.east * b.north};
}
inline double length(const Vector3& a) { return std::sqrt(dot(a, a)); }
// `a` scaled to unit length; `a` must not be the zero vector.
inline Vector3 unit(const Vector3& a) { return (1 / length(a)) * a; }
// The angle between two vectors in degrees, 0 to 180.
double angleBetween(const Vector3& a, const Vector3& b);

struct PlungeTrend {
  double plunge = 0;  // degrees below the horizontal
  double trend = 0;   // degrees clockwise from north
};

// A line without sense, kept as its lower end.
class Axis {
 public:
  Axis() = default;
  // Either end of the line; `v` need not be of unit length but not zero.
  explicit Axis(const Vector3& v);
  static Axis fromPlungeTrend(double plunge, double trend);
  const Vector3& vector() const { return v_; }  // unit, down >= 0
  PlungeTrend plungeTrend() const;               // plunge 0..90, trend [0, 360)

 private:
  Vector3 v_{0, 0, 1};
};

// A line with its sense.
class Direction {
 public:
  Direction() = default;
  explicit Direction(const Vector3& v);  // not zero; scaled to unit length
  static Direction fromPlungeTrend(double plunge, double trend);
  const Vector3& vector() const { return v_; }
  Axis axis() const { return Axis(v_); }
  PlungeTrend plungeTrend() const;  // plunge -90..90 (negative: upward), trend [0, 360)

 private:
  Vector3 v_{0, 0, 1};
};

// The sine and cosine of an angle in degrees, taken of the angle brought
// within 45 degrees of a multiple of 90, so that a right angle gives exact
// zeros and ones: the suite's one helper (convert/DegreeTrig.h).
using convert::SineCosine;
using convert::sineCosine;

// The unit vector of plunge and trend (any plunge, downward positive).
Vector3 lineVector(double plunge, double trend);
// The upward unit normal of a plane, into its hanging block.
Vector3 planeNormal(double dip, double dipDirection);
// The pole of a plane: the lower end of its normal.
inline Axis poleOf(double dip, double dipDirection) { return Axis(planeNormal(dip, dipDirection)); }

}  // namespace orvanta::stereonet
