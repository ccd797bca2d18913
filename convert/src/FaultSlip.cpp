#include "convert/FaultSlip.h"

#include <cmath>
#include <string>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

const double kPi = 4 * std::atan(1.0);

// x degrees in radians, the product first; a product too large for a
// double fails instead of carrying an infinity into the trigonometry.
double radians(double degrees) {
  const double product = degrees * kPi;
  if (!std::isfinite(product))
    throw RuntimeError(ErrorKind::Overflow, textrec::compactForm(degrees) + " degrees is too large an angle");
  return product / 180;
}

double degrees(double radians) { return radians * 180 / kPi; }

// Replaces `value` by `replacement` when it equals `special` exactly;
// true when it did.
bool moveOff(double& value, double special, double replacement) {
  if (value != special) return false;
  value = replacement;
  return true;
}

}  // namespace

FocalSolution withoutSpecialValues(FocalSolution focal) {
  double& r = focal.rake;
  double& d = focal.dip;
  double& dd = focal.dipDirection;
  // Each test sees the value left by the ones before it; no replacement
  // equals a later special value, so stopping at the first is the same.
  moveOff(r, -180, -179.5) || moveOff(r, 0, 1) || moveOff(r, 180, 179.5);
  moveOff(d, 0, 1) || moveOff(d, 90, 89);
  moveOff(dd, 0, 1) || moveOff(dd, 90, 89) || moveOff(dd, 180, 181) || moveOff(dd, 270, 269) ||
      moveOff(dd, 360, 359);
  return focal;
}

SlipAxis slipAxis(const FocalSolution& focal) {
  const double r = focal.rake;
  const double d = focal.dip;
  const double dd = focal.dipDirection;
  if (r == 0)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "a rake of 0 has no slip-axis branch");

  const double x = r <= 90 ? r + 90 : r - 270;
  const double a = std::atan(std::tan(radians(x)) / std::cos(radians(d)));
  const double aDegrees = degrees(a);
  double trend = r > 0 ? (dd + 180) - aDegrees : dd - aDegrees;
  const double q = degrees(std::atan(std::tan(radians(d)) * std::cos(a)));
  const double plunge = r > 0 ? -q : q;

  if (trend > 360) trend = trend - 360;
  if (trend < 0) trend = trend + 360;
  return {plunge, trend};
}

bool turnsIntoRadians(double degrees) { return std::isfinite(degrees * kPi); }

double roundHalfUp(double x) { return std::floor(x + 0.5); }

FaultSlip faultSlipFromFocal(const FocalSolution& focal) {
  const FocalSolution moved = withoutSpecialValues(focal);
  const SlipAxis axis = slipAxis(moved);
  return {moved.dip, moved.dipDirection, roundHalfUp(axis.plunge), roundHalfUp(axis.trend)};
}

FaultSlip auxiliaryPlane(const FaultSlip& fault) {
  const double p = fault.plunge;
  FaultSlip aux;
  aux.dip = 90 - std::fabs(p);
  aux.dipDirection = p <= 0 ? fault.trend : fault.trend - 180;
  if (aux.dipDirection < 0) aux.dipDirection = aux.dipDirection + 360;
  aux.plunge = p > 0 ? 90 - fault.dip : -(90 - fault.dip);
  aux.trend = p <= 0 ? fault.dipDirection : fault.dipDirection - 180;
  if (aux.trend < 0) aux.trend = aux.trend + 360;
  return aux;
}

}  // namespace orvanta::convert
