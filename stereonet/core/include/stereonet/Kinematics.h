// The kinematic axes of a fault-slip record.
//
// Frame and units as in Sphere.h: north, east, down; degrees. A fault-slip
// record is a plane (dip D, dip direction DD) and the slip of its hanging
// block (plunge P, positive downward, and trend T), as the converter writes
// it: a normal fault has P > 0, a reverse fault P < 0.
//
// With n the unit normal of the plane pointing into the hanging block
// (upward, planeNormal) and s the unit slip of the hanging block:
//   T axis (tension)     along n + s
//   P axis (compression) along n - s
//   B axis (null)        along n x s
// each given as a lower-hemisphere line. These are the principal axes of the
// double couple n s' + s n': the pair (n, s) and the auxiliary pair (s, n)
// give the same P, T and B.
//
// The slip is first projected onto the plane, s = unit(s0 - (s0 . n) n):
// the converter writes the slip axis in whole degrees, so a record may lie up
// to about 0.7 degree off its plane (half a degree of plunge and of trend),
// and that is normal input. A slip farther than kOffPlaneTolerance off its
// plane is computed the same way and flagged (offPlane tells by how much),
// so that the caller warns naming the record. A slip along the normal, with
// nothing left of it in the plane (less than kAlongNormal of its length),
// has no axes: orientation::DomainError (FaultGeometry) naming the record.
//
// Worked examples (D, DD, P, T -> P axis, T axis, B axis, as plunge/trend):
//   normal fault 45, 0, slip down-dip 45, 0:
//     n = (0.707, 0, -0.707), s = (0.707, 0, 0.707);
//     n - s = (0, 0, -1.414): P vertical (90/0);
//     n + s = (1.414, 0, 0):  T horizontal along the dip direction (0/0);
//     n x s = (0, -1, 0):     B horizontal along the strike (0/90).
//   reverse fault 45, 0, slip up-dip -45, 180: s = (-0.707, 0, -0.707);
//     P horizontal 0/0, T vertical, B 0/90.
//   vertical fault 90, 90 (strike north), right-lateral: the block east of
//     the plane moves south, s = (-1, 0, 0), n = (0, 1, 0):
//     T along (-1, 1, 0): 0/135; P along (1, 1, 0): 0/45; B vertical.
#pragma once

#include <cstdint>

#include "convert/FaultSlip.h"
#include "stereonet/Sphere.h"

namespace orvanta::stereonet {

// Degrees off its plane beyond which a slip is flagged: twice what the
// converter's whole degrees leave at most, so converted catalogues pass
// without a word and a slip entered with a wrong sign or a swapped field is
// caught.
inline constexpr double kOffPlaneTolerance = 2.0;
// The least length left in the plane of a unit slip (about 0.00006 degree
// off the normal); anything shorter is the slip along the normal.
inline constexpr double kAlongNormal = 1e-6;

// How far a slip lay off its plane, kept as the sine of the angle: the
// angle itself is needed only for the few records shown or warned of.
class OffPlane {
 public:
  OffPlane() = default;
  explicit OffPlane(double sine) : sine_(sine) {}
  double degrees() const;  // 0 to 90
  bool far() const { return sine_ > kSineOfTolerance; }

 private:
  static const double kSineOfTolerance;
  double sine_ = 0;
};

// A fault as vectors: the normal into the hanging block and the slip of
// the hanging block, projected onto the plane.
struct FaultVectors {
  Vector3 normal;
  Direction slip;
  OffPlane off;  // how far the slip lay off its plane
  double offPlane() const { return off.degrees(); }
  bool farOffPlane() const { return off.far(); }
};

struct KinematicAxes {
  Axis p;
  Axis t;
  Axis b;
  OffPlane off;
  double offPlane() const { return off.degrees(); }
  bool farOffPlane() const { return off.far(); }
};

// The vectors of record number `record` (for the message of the failure).
FaultVectors faultVectors(const convert::FaultSlip& fault, std::uint64_t record);
KinematicAxes kinematicAxes(const convert::FaultSlip& fault, std::uint64_t record);
// The axes of vectors already computed.
KinematicAxes kinematicAxes(const FaultVectors& vectors);
// Its P and T axes alone, the same as kinematicAxes gives, for a count.
Axis pAxis(const FaultVectors& vectors);
Axis tAxis(const FaultVectors& vectors);

}  // namespace orvanta::stereonet
