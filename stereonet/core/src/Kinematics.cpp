/*
 * Turns a fault's plane and measured slip into unit vectors and derives its kinematic axes from
 * them. faultVectors projects the slip onto the plane and keeps how far it lay off it, and
 * kinematicAxes builds P, T and B from that normal and slip.
 */
#include "stereonet/Kinematics.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "orientation/DomainError.h"

namespace orvanta::stereonet {

// Evaluated once, at static initialisation, from the tolerance in degrees.
const double OffPlane::kSineOfTolerance = std::sin(radians(kOffPlaneTolerance));

// Clamped because rounding can leave the stored sine slightly above 1, where asin gives NaN.
double OffPlane::degrees() const { return stereonet::degrees(std::asin(std::min(1.0, sine_))); }

FaultVectors faultVectors(const convert::FaultSlip& fault, std::uint64_t record) {
  const Vector3 n = planeNormal(fault.dip, fault.dipDirection);
  const Vector3 s0 = vectorOf({fault.trend, fault.plunge});
  const Vector3 inPlane = s0 - dot(s0, n) * n;
  const double left = length(inPlane);
  // The in-plane length is the sine of the slip's angle to the normal; near zero the projection
  // has no usable direction.
  if (left < kAlongNormal)
    throw orientation::DomainError(
        orientation::DomainFailure::FaultGeometry,
        "record " + std::to_string(record) + ": the slip " + orientation::numberText(fault.trend) + "/" +
            orientation::numberText(fault.plunge) + " (trend/plunge) lies along the normal of its plane " +
            orientation::numberText(fault.dip) + "/" + orientation::numberText(fault.dipDirection) +
            " (dip/dip direction), so it has no direction in the plane");
  FaultVectors vectors;
  vectors.normal = n;
  vectors.slip = Direction(inPlane);
  vectors.off = OffPlane(std::fabs(dot(s0, n)));
  return vectors;
}

KinematicAxes kinematicAxes(const convert::FaultSlip& fault, std::uint64_t record) {
  return kinematicAxes(faultVectors(fault, record));
}

KinematicAxes kinematicAxes(const FaultVectors& f) {
  const Vector3& n = f.normal;
  const Vector3& s = f.slip.vector();
  KinematicAxes axes;
  axes.p = pAxis(f);
  axes.t = tAxis(f);
  axes.b = Axis(cross(n, s));
  axes.off = f.off;
  return axes;
}

// With a unit normal and a unit slip perpendicular to it, n - s and n + s each lie 45 degrees from
// both.
Axis pAxis(const FaultVectors& f) { return Axis(f.normal - f.slip.vector()); }

Axis tAxis(const FaultVectors& f) { return Axis(f.normal + f.slip.vector()); }

}  // namespace orvanta::stereonet
