#include "stereonet/Kinematics.h"

#include <cmath>
#include <string>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {

FaultVectors faultVectors(const convert::FaultSlip& fault, std::uint64_t record) {
  const Vector3 n = planeNormal(fault.dip, fault.dipDirection);
  const Vector3 s0 = lineVector(fault.plunge, fault.trend);
  const Vector3 inPlane = s0 - dot(s0, n) * n;
  const double left = length(inPlane);
  if (left < kAlongNormal)
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "record " + std::to_string(record) + ": the slip " + textrec::plainForm(fault.plunge) + "/" +
                           textrec::plainForm(fault.trend) + " lies along the normal of its plane " +
                           textrec::plainForm(fault.dip) + "/" + textrec::plainForm(fault.dipDirection) +
                           ", so it has no direction in the plane");
  FaultVectors vectors;
  vectors.normal = n;
  vectors.slip = Direction(inPlane);
  vectors.offPlane = degrees(std::asin(std::min(1.0, std::fabs(dot(s0, n)))));
  return vectors;
}

KinematicAxes kinematicAxes(const convert::FaultSlip& fault, std::uint64_t record) {
  return kinematicAxes(faultVectors(fault, record));
}

KinematicAxes kinematicAxes(const FaultVectors& f) {
  const Vector3& n = f.normal;
  const Vector3& s = f.slip.vector();
  KinematicAxes axes;
  axes.p = Axis(n - s);
  axes.t = Axis(n + s);
  axes.b = Axis(cross(n, s));
  axes.offPlane = f.offPlane;
  return axes;
}

}  // namespace orvanta::stereonet
