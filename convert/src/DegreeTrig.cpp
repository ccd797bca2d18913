#include "convert/DegreeTrig.h"

#include <cmath>

namespace orvanta::convert {
namespace {

const double kPi = 4 * std::atan(1.0);

// Sine and cosine of |r| <= pi/4 by their Taylor series: within 1e-19 of
// the functions there, and Horner's rule adds an ulp or two.
SineCosine kernel(double r) {
  const double z = r * r;
  double sine = -1.0 / 355687428096000;  // -1/17!
  sine = sine * z + 1.0 / 1307674368000;
  sine = sine * z - 1.0 / 6227020800;
  sine = sine * z + 1.0 / 39916800;
  sine = sine * z - 1.0 / 362880;
  sine = sine * z + 1.0 / 5040;
  sine = sine * z - 1.0 / 120;
  sine = sine * z + 1.0 / 6;
  const double s = r - r * z * sine;
  double cosine = 1.0 / 6402373705728000;  // 1/18!
  cosine = cosine * z - 1.0 / 20922789888000;
  cosine = cosine * z + 1.0 / 87178291200;
  cosine = cosine * z - 1.0 / 479001600;
  cosine = cosine * z + 1.0 / 3628800;
  cosine = cosine * z - 1.0 / 40320;
  cosine = cosine * z + 1.0 / 720;
  cosine = cosine * z - 1.0 / 24;
  cosine = cosine * z + 0.5;
  const double c = 1 - z * cosine;
  return {s, c};
}

// The sine and cosine of q quarter turns plus r.
SineCosine turned(long q, const SineCosine& r) {
  switch (q & 3) {
    case 1: return {r.cos, -r.sin};
    case 2: return {-r.sin, -r.cos};
    case 3: return {-r.cos, r.sin};
    default: return r;
  }
}

}  // namespace

SineCosine sineCosine(double degrees) {
  // Beyond a million turns an angle is left to the library.
  if (!(std::fabs(degrees) < 360e6)) {
    const double x = degrees * kPi / 180;
    return {std::sin(x), std::cos(x)};
  }
  // degrees = 90 q + r with |r| <= 45, r exact: 90 q is a whole number
  // within 45 of degrees, and the difference of two such numbers is exact.
  const double q = std::nearbyint(degrees / 90);
  return turned(static_cast<long>(q), kernel((degrees - 90 * q) * kPi / 180));
}

}  // namespace orvanta::convert
