// Orientations in one frame, one order and one hemisphere, for every part
// of the suite that turns angles into vectors and back (the stereonet, the
// stress inversion, the analysis layer, the viewer). Standard library only.
//
// Frame: north, east, down (x1 north, x2 east, x3 down), right-handed
// (north x east = down). Angles in degrees.
//
// Order: a line is written trend then plunge, "trend/plunge" (199.8/58.8):
// the trend clockwise from north in [0, 360), the plunge below the
// horizontal, positive downward. Every text a user reads (invert's output,
// the legends, the viewer's tooltips and labels, kinematic-axes) keeps this
// order; TrendPlunge holds the two in it.
//
// A line of trend t and plunge p is (cos p cos t, cos p sin t, sin p).
// A plane of dip d and dip direction dd (the azimuth it dips towards; its
// strike, by the right-hand rule, is dd - 90) has the upward unit normal
//   n = (sin d cos dd, sin d sin dd, -cos d),
// which points into the hanging block; its pole is the lower end of n:
// trend dd + 180, plunge 90 - d.
//
// Two kinds of line, kept apart by type:
// - a Direction has a sense (a slip, the way the hanging block moves);
//   given back with a plunge from -90 to 90 (negative: upward);
// - an Axis has none (P, T and B axes, principal stresses, poles) and is
//   shown by its lower end: plunge 0 to 90. The lower-hemisphere rule for a
//   horizontal axis (|down| below 1e-12): the end whose trend lies in
//   [0, 180), so that either end reads the same (an east-west axis is
//   090/0, never 270/0; a north-south one 000/0). A vertical axis (down
//   above 1 - 1e-12, within 0.0001 degree) has trend 0.
//
// Worked examples:
//   trend 90, plunge 30           -> (0, 0.866, 0.5)
//   plane dip 45, dip direction 0 -> n = (0.707, 0, -0.707), pole 180/45
//   horizontal plane (dip 0)      -> n = (0, 0, -1), pole vertical
#pragma once

#include <cmath>
#include <string>

namespace orvanta::orientation {

inline constexpr double kPi = 3.14159265358979323846;
inline double radians(double degrees) { return degrees * kPi / 180; }
inline double degrees(double radians) { return radians * 180 / kPi; }

// The sine and cosine of an angle in degrees, taken of the angle brought
// within 45 degrees of a multiple of 90: the library's quickest case, and a
// right angle gives exact zeros and ones.
struct SineCosine {
  double sin = 0;
  double cos = 1;
};
SineCosine sineCosine(double degrees);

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

// A line as a user reads it: trend first, then plunge.
struct TrendPlunge {
  double trend = 0;   // degrees clockwise from north
  double plunge = 0;  // degrees below the horizontal
};

// "trend/plunge" to a tenth of a degree, as every text a user reads
// writes a line: "199.8/58.8", "90/0" (no trailing zeros; a trend that
// rounds to 360 is 0; no "-0").
std::string trendPlungeText(const TrendPlunge& line);

// The unit vector of a trend and plunge (any plunge, downward positive).
Vector3 vectorOf(const TrendPlunge& line);
// Trend and plunge of a vector as it points: trend in [0, 360) (0 for a
// vertical vector, within 1e-15 of the vertical), plunge -90..90.
TrendPlunge trendPlungeOf(const Vector3& v);

class Axis;

// A line with its sense.
class Direction {
 public:
  Direction() = default;
  explicit Direction(const Vector3& v);  // not zero; scaled to unit length
  const Vector3& vector() const { return v_; }
  TrendPlunge trendPlunge() const { return trendPlungeOf(v_); }
  Axis axis() const;  // the line without its sense

 private:
  Vector3 v_{0, 0, 1};
};

// A line without sense, kept as its lower end (the rule above).
class Axis {
 public:
  Axis() = default;
  // Either end of the line; `v` need not be of unit length but not zero.
  explicit Axis(const Vector3& v);
  static Axis fromTrendPlunge(const TrendPlunge& line) { return Axis(vectorOf(line)); }
  const Vector3& vector() const { return v_; }  // unit, down >= 0
  TrendPlunge trendPlunge() const;               // trend [0, 360), plunge 0..90

 private:
  Vector3 v_{0, 0, 1};
};

// A plane by its dip direction and dip.
struct Plane {
  double dipDirection = 0;  // degrees clockwise from north
  double dip = 0;           // 0..90

  // The strike by the right-hand rule, dip direction - 90, in [0, 360).
  double strike() const;
  // The upward unit normal, into the hanging block.
  Vector3 normal() const;
  Axis pole() const { return Axis(normal()); }
};

// The upward unit normal of a plane (Plane::normal).
Vector3 planeNormal(double dip, double dipDirection);

// A fault and the slip of its hanging block, as measured.
struct FaultSlip {
  Plane plane;
  TrendPlunge slip;  // plunge > 0: the hanging block moves down (normal)

  Vector3 normal() const { return plane.normal(); }
  Direction slipDirection() const { return Direction(vectorOf(slip)); }
};

}  // namespace orvanta::orientation
