// Focal solutions and moment tensors as plain values, in the frame of
// Orientation.h (north, east, down; degrees).
//
// A focal solution is one nodal plane and the slip on it as a rake, in the
// convention of Aki and Richards (2002, "Quantitative Seismology", 2nd ed.,
// section 4.2 and box 4.4): strike phi (the plane dips to its right), dip
// delta, rake lambda (-180..180, the angle in the plane from the strike to
// the hanging block's slip; 90 reverse, -90 normal, 0 left-lateral). The
// suite's USGS files give the dip direction instead of the strike
// (dip direction = strike + 90); both are read here.
//
//   normal n = (-sin d sin phi, sin d cos phi, -cos d)     (upward)
//   slip   s = (cos l cos phi + sin l cos d sin phi,
//               cos l sin phi - sin l cos d cos phi,
//               -sin l sin d)
//
// The moment tensor of a double couple of unit scalar moment is
// M = n s' + s n' (Aki and Richards, eq. 3.21), here in north, east, down.
// Worked example: strike 0, dip 90, rake 0 (a vertical north-striking fault,
// its east block moving north): n = (0, 1, 0), s = (1, 0, 0), M has
// M_ne = M_en = 1 and nothing else.
#pragma once

#include <array>

#include "orientation/Orientation.h"

namespace orvanta::orientation {

struct FocalSolution {
  double strike = 0;
  double dip = 0;
  double rake = 0;

  // From dip direction, dip and rake (a USGS focal-solution record).
  static FocalSolution fromDipDirection(double dipDirection, double dip, double rake);
  double dipDirection() const;  // strike + 90, in [0, 360)
  Plane plane() const { return {dipDirection(), dip}; }
  Vector3 normal() const;  // upward, into the hanging block
  Vector3 slip() const;    // unit, the hanging block's slip
};

// A symmetric moment tensor in north, east, down: rows and columns in that
// order.
struct MomentTensor {
  std::array<std::array<double, 3>, 3> m{};

  double operator()(int row, int column) const { return m[row][column]; }
};

// The double couple of unit scalar moment of a focal solution.
MomentTensor doubleCouple(const FocalSolution& focal);

}  // namespace orvanta::orientation
