// What a stress tensor tells a map: the azimuth of the largest horizontal
// compressive stress and the faulting regime.
//
// SHmax (Lund and Townend 2007, "Calculating horizontal stress orientations
// with full or partial knowledge of the tensor", Geophys. J. Int. 170,
// 1328-1335): the horizontal direction h = (cos a, sin a, 0) along which the
// normal stress h . sigma h is largest, from the whole tensor, not from
// sigma1's trend. With the tensor's north-east block, a satisfies
//   tan 2a = 2 s12 / (s11 - s22)
// at the maximum: a = atan2(2 s12, s11 - s22) / 2, in degrees 0..180. This
// is Lund and Townend's equation (10) written with the tensor's components
// instead of its axes and R. It is undefined (NaN) where the horizontal
// stresses are equal in every direction (the two eigenvalues of the block
// within 1e-9 of sigma1 - sigma3): sigma1 vertical with phi 0, say.
//
// Regime: the World Stress Map's classes from the plunges of the axes
// (Zoback 1992, "First- and second-order patterns of stress in the
// lithosphere: the World Stress Map Project", J. Geophys. Res. 97, 11703-
// 11728, table 1), plunges in degrees:
//   NF  normal faulting           sigma1 >= 52,              sigma3 <= 35
//   NS  normal with strike slip   40 <= sigma1 < 52,         sigma3 <= 20
//   SS  strike slip               sigma1 < 40, sigma2 >= 45, sigma3 <= 20
//                                 or sigma1 <= 20, sigma2 >= 45, sigma3 < 40
//   TS  thrust with strike slip   sigma1 <= 20,              40 <= sigma3 < 52
//   TF  thrust faulting           sigma1 <= 35,              sigma3 >= 52
//   U   none of these
// The rows are tried in this order; the first that holds names the regime.
#pragma once

#include <Eigen/Dense>
#include <string_view>

#include "stress/Inversion.h"

namespace orvanta::stress {

enum class Regime { NF, NS, SS, TS, TF, U };

// "NF", "NS", ...
std::string_view regimeName(Regime regime);

// The regime of the axes of a stress state (Zoback 1992).
Regime regimeOf(const StressState& state);

// SHmax in degrees, 0 <= a < 180, of a normalised stress state's tensor
// (compression positive); NaN when the horizontal stresses are equal.
double shmaxAzimuth(const StressState& state);

}  // namespace orvanta::stress
