/*
 * Builds a focal solution's plane normal and slip vector from strike, dip and rake through
 * sineCosine, then forms the unit double couple from the two; strike and dip direction convert by
 * 90 degrees.
 */
#include "orientation/Focal.h"

#include <cmath>

namespace orvanta::orientation {

FocalSolution FocalSolution::fromDipDirection(double dipDirection, double dip, double rake) {
  // Plane::strike subtracts 90 and wraps, so dip direction 30 gives strike 300.
  return {Plane{dipDirection, dip}.strike(), dip, rake};
}

double FocalSolution::dipDirection() const {
  // fmod keeps the sign of its argument, so strike -100 gives -10, wrapped to 350.
  const double dd = std::fmod(strike + 90, 360.0);
  return dd < 0 ? dd + 360 : dd;
}

Vector3 FocalSolution::normal() const {
  const SineCosine d = sineCosine(dip);
  const SineCosine phi = sineCosine(strike);
  return {-d.sin * phi.sin, d.sin * phi.cos, -d.cos};
}

Vector3 FocalSolution::slip() const {
  const SineCosine d = sineCosine(dip);
  const SineCosine phi = sineCosine(strike);
  const SineCosine l = sineCosine(rake);
  return {l.cos * phi.cos + l.sin * d.cos * phi.sin, l.cos * phi.sin - l.sin * d.cos * phi.cos, -l.sin * d.sin};
}

MomentTensor doubleCouple(const FocalSolution& focal) {
  const Vector3 n = focal.normal();
  const Vector3 s = focal.slip();
  const double nv[3] = {n.north, n.east, n.down};
  const double sv[3] = {s.north, s.east, s.down};
  MomentTensor tensor;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tensor.m[i][j] = nv[i] * sv[j] + sv[i] * nv[j];
  return tensor;
}

}  // namespace orvanta::orientation
