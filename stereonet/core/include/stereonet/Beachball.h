// Focal mechanisms as beachballs: the moment tensor, its principal axes and
// nodal planes, and the regions of compressional and dilatational first
// motion on the lower hemisphere, equal-area, north up and east right.
//
// Frame: north, east, down as in Sphere.h. The Global CMT convention (r up,
// t south, p east) maps as north = -t, east = p, down = -r:
//   M_nn = Mtt, M_ee = Mpp, M_dd = Mrr, M_ne = -Mtp, M_nd = Mrt, M_ed = -Mrp.
// A double couple of strike phi, dip delta and rake lambda (Aki and
// Richards 2002, box 4.4) has the fault normal n (into the hanging block)
// and the slip d of the hanging block
//   n = (-sin delta sin phi, sin delta cos phi, -cos delta)
//   d = (cos lambda cos phi + cos delta sin lambda sin phi,
//        cos lambda sin phi - cos delta sin lambda cos phi, -sin lambda sin delta)
// and the tensor M = n d' + d n' of unit moment.
//
// Regions: the far-field P-wave amplitude on a ray of unit direction g is
// proportional to the quadratic form g' M g (Aki and Richards 2002, eq.
// 4.29). Where it is positive the first motion is a compression, the region
// is drawn dark; where it is negative a dilatation, drawn white. The regions
// are decided by this sign alone, never assembled from the nodal planes, so
// that P and T axes of equal plunge, a pure CLVD and an almost isotropic
// tensor (one sign everywhere) come out right. The tensor is scaled by its
// largest component first, so any common exponent gives the same picture.
//
// The zero line is traced by marching squares on a square grid over the
// projected disc, each crossing on a cell side refined on the sphere (a
// bracketed regula falsi, as sure as bisection and quicker), a saddle cell
// decided by the sign at its centre. The form is even (g and -g give the
// same value), so the grid runs a little past the primitive, where the
// projection continues onto the other end of each ray; nodes beyond it are
// set negative so that every loop closes.
// The loops, positive on their left, are then brought onto the disc: each
// point past the primitive moved onto it along its radius, which keeps the
// loops' winding about every point inside, so that the region is the
// loops filled with the nonzero winding rule even where the zero line runs
// along the primitive (a horizontal nodal plane).
#pragma once

#include <array>
#include <vector>

#include "stereonet/Projection.h"
#include "stereonet/Sphere.h"

namespace orvanta::stereonet {

// A symmetric moment tensor in north, east, down.
struct MomentTensor {
  double nn = 0, ee = 0, dd = 0, ne = 0, nd = 0, ed = 0;

  // The six Global CMT components (any common unit or exponent).
  static MomentTensor fromGlobalCmt(double mrr, double mtt, double mpp, double mrt, double mrp, double mtp);
  // The double couple of unit moment of a nodal plane (degrees).
  static MomentTensor fromStrikeDipRake(double strike, double dip, double rake);
  // The double couple n d' + d n' of a normal and a slip (unit vectors).
  static MomentTensor doubleCouple(const Vector3& normal, const Vector3& slip);

  // g' M g.
  double radiation(const Vector3& g) const;
  // The largest absolute component.
  double largest() const;
  // The tensor over its largest component; a zero tensor stays zero.
  MomentTensor scaled() const;
  // Global CMT components in the order Mrr Mtt Mpp Mrt Mrp Mtp.
  std::array<double, 6> globalCmt() const;
};

// Eigenvalues in ascending order with their axes: P (the most compressive),
// B and T. Each axis is kept as its lower end.
struct PrincipalAxes {
  std::array<double, 3> values{};  // P, B, T
  Axis p, b, t;
};
PrincipalAxes principalAxes(const MomentTensor& m);

// A nodal plane: strike (right-hand rule, dip to the right), dip and rake,
// in degrees: strike [0, 360), dip [0, 90], rake (-180, 180].
struct NodalPlane {
  double strike = 0, dip = 0, rake = 0;
};
// The plane of a normal (either sense) and the slip of its hanging block.
NodalPlane nodalPlaneOf(const Vector3& normal, const Vector3& slip);
// The two nodal planes of the best double couple, from T and P:
// n = (t + p) / sqrt 2, d = (t - p) / sqrt 2 and the pair swapped.
std::array<NodalPlane, 2> nodalPlanes(const PrincipalAxes& axes);
// The plane's normal (into the hanging block) and the slip of its hanging
// block, unit vectors.
Vector3 normalOf(const NodalPlane& plane);
Vector3 slipOf(const NodalPlane& plane);

// The shares, in percent, of the isotropic part, the compensated linear
// vector dipole and the double couple (Jost and Herrmann 1989): with the
// deviatoric eigenvalues ordered by absolute value, epsilon = -smallest /
// |largest|, CLVD = 200 |epsilon| of the deviatoric part, and the isotropic
// share |tr M / 3| over |tr M / 3| + |largest deviatoric|.
struct Decomposition {
  double isotropic = 0, clvd = 0, doubleCouple = 0;
};
Decomposition decompose(const MomentTensor& m);

// The regions of a beachball in net coordinates (primitive radius 1):
// the boundaries of the compressional region, closed loops (last point the
// first) within the primitive, filled together with the nonzero winding
// rule (the windings of all loops summed: 1 inside the region, 0 outside);
// and the nodal lines, the zero line of the radiation inside the
// primitive, cut where it meets it.
struct BeachballShape {
  std::vector<Polyline> compressional;
  std::vector<Polyline> nodalLines;
};
// `cells` grid cells across the disc (at least 8); a cell of about a pixel
// of the drawn ball gives outlines as smooth as the picture. A zero tensor
// is an orientation::DomainError (Argument).
BeachballShape traceBeachball(const MomentTensor& m, int cells);

}  // namespace orvanta::stereonet
