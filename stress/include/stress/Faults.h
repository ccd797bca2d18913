// Faults as vectors: the fault-slip records of the suite turned into the
// unit vectors the inversion works with, and axes turned back into trend and
// plunge.
//
// Frame, order and hemisphere are the orientation library's
// (orientation/Orientation.h): north, east, down (x1 north, x2 east, x3
// down); angles in degrees; a line as trend then plunge.
// - A fault-slip record is the fault's dip D (0..90 below the horizontal),
//   its dip direction DD (clockwise from north), and the plunge P and trend
//   T of the hanging block's slip: P positive downward (normal faults),
//   negative upward (reverse faults), T the azimuth of the slip itself.
// - `normal` is the unit normal that points up into the hanging block:
//   (sin D cos DD, sin D sin DD, -cos D). For a vertical fault the hanging
//   block is the one on the side of DD.
// - `slip` is the unit vector of the hanging block's displacement:
//   (cos P cos T, cos P sin T, sin P), projected onto the fault plane
//   (records in whole degrees are up to about a degree off the plane).
//
// Example: D 60, DD 90, P 60, T 90 (a north-striking normal fault dipping
// east, pure dip slip): normal (0, 0.866, -0.5), slip (0, 0.5, 0.866).
#pragma once

#include <Eigen/Dense>
#include <cstddef>
#include <string>
#include <vector>

#include "orientation/Orientation.h"

namespace orvanta::stress {

struct Fault {
  Eigen::Vector3d normal;  // unit, up into the hanging block
  Eigen::Vector3d slip;    // unit, the hanging block's slip, in the plane
};

// The largest angle, in degrees, by which a record's slip may leave its
// fault plane before the record is refused.
inline constexpr double kMaxSlipOffPlane = 10.0;

// The fault of one record. `where` names the record in messages ("record
// 3"). Fails with orientation::DomainError (FaultGeometry), naming the record and
// its values, when a value is not finite, the dip is outside 0..90, or the
// slip lies more than kMaxSlipOffPlane degrees off the plane.
Fault faultFromRecord(double dip, double dipDirection, double plunge, double trend,
                      const std::string& where);

// A set of faults for the inversion. With `paired` set, the faults come in
// pairs 2k, 2k+1: the two nodal planes of event k, each with its slip (a
// focal solution or a pseudo focal-plane file), of which the inversion uses
// one; otherwise every fault is an event of its own, used as it is.
struct FaultSet {
  std::vector<Fault> faults;
  bool paired = false;

  std::size_t events() const { return paired ? faults.size() / 2 : faults.size(); }
};

// A line in trend (0 <= T < 360, clockwise from north) and plunge.
using orientation::TrendPlunge;

// Eigen's vectors and the orientation library's, component by component.
inline orientation::Vector3 toOrientation(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }
inline Eigen::Vector3d toEigen(const orientation::Vector3& v) { return {v.north, v.east, v.down}; }

// The lower-hemisphere end of an axis, by the orientation library's rule
// (orientation::Axis): the vector or its opposite, whichever points down
// (x3 > 0); of a horizontal axis (|x3| below 1e-12), the end whose trend
// lies in [0, 180). The input need not be unit length; the result is.
Eigen::Vector3d lowerHemisphere(const Eigen::Vector3d& axis);

// Trend and plunge of a unit vector, as it points (not folded to the lower
// hemisphere): plunge = asin(x3) (negative upward), trend = atan2(x2, x1) in
// 0..360 (orientation::trendPlungeOf).
TrendPlunge trendPlunge(const Eigen::Vector3d& unit);

// The unit vector of a trend and plunge (plunge positive downward).
Eigen::Vector3d unitVector(double trend, double plunge);

}  // namespace orvanta::stress
