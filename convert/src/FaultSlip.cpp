#include "convert/FaultSlip.h"

#include <bit>
#include <cmath>
#include <cstdint>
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

namespace {

// The slip axis with tan(X*pi/180), cos(D*pi/180) and tan(D*pi/180) from
// `terms` (computed or remembered), taken in this order.
template <class Terms>
SlipAxis slipAxisWith(const FocalSolution& focal, Terms&& terms) {
  const double r = focal.rake;
  const double d = focal.dip;
  const double dd = focal.dipDirection;
  if (r == 0)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "a rake of 0 has no slip-axis branch");

  const double x = r <= 90 ? r + 90 : r - 270;
  const double tanX = terms.rakeTangent(x);
  const auto [tanD, cosD] = terms.dipTerms(d);
  const double a = std::atan(tanX / cosD);
  const double aDegrees = degrees(a);
  double trend = r > 0 ? (dd + 180) - aDegrees : dd - aDegrees;
  const double q = degrees(std::atan(tanD * std::cos(a)));
  const double plunge = r > 0 ? -q : q;

  if (trend > 360) trend = trend - 360;
  if (trend < 0) trend = trend + 360;
  return {plunge, trend};
}

// The terms computed each time.
struct ComputedTerms {
  static double rakeTangent(double x) { return std::tan(radians(x)); }
  static SlipAxisMemo::DipTerms dipTerms(double d) {
    const double radiansD = radians(d);
    return {std::tan(radiansD), std::cos(radiansD)};
  }
};

constexpr int kRakeBits = 13;  // 8192 places; X to a tenth of a degree: 3600 angles
constexpr int kDipBits = 11;   // 2048 places; D to a tenth: 900 angles
// A key no angle has: a NaN.
constexpr std::uint64_t kNoAngle = 0x7ff8dead00000000;

std::uint64_t keyOf(double angle) { return std::bit_cast<std::uint64_t>(angle); }
// The place of a key in a table of 2^bits entries: the high bits of a
// Fibonacci hash, which every bit of the key reaches.
std::size_t placeOf(std::uint64_t key, int bits) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15) >> (64 - bits));
}

}  // namespace

SlipAxisMemo::SlipAxisMemo() : rakes_(std::size_t{1} << kRakeBits, {kNoAngle, 0}), dips_(std::size_t{1} << kDipBits, {kNoAngle, {}}) {}

double SlipAxisMemo::rakeTangent(double x) {
  const std::uint64_t key = keyOf(x);
  RakeEntry& entry = rakes_[placeOf(key, kRakeBits)];
  if (entry.key != key) entry = {key, ComputedTerms::rakeTangent(x)};
  return entry.tangent;
}

const SlipAxisMemo::DipTerms& SlipAxisMemo::dipTerms(double d) {
  const std::uint64_t key = keyOf(d);
  DipEntry& entry = dips_[placeOf(key, kDipBits)];
  if (entry.key != key) entry = {key, ComputedTerms::dipTerms(d)};
  return entry.terms;
}

SlipAxis slipAxis(const FocalSolution& focal) { return slipAxisWith(focal, ComputedTerms{}); }
SlipAxis slipAxis(const FocalSolution& focal, SlipAxisMemo& memo) { return slipAxisWith(focal, memo); }

bool turnsIntoRadians(double degrees) { return std::isfinite(degrees * kPi); }

double roundHalfUp(double x) { return std::floor(x + 0.5); }

FaultSlip faultSlipFromFocal(const FocalSolution& focal) {
  const FocalSolution moved = withoutSpecialValues(focal);
  const SlipAxis axis = slipAxis(moved);
  return {moved.dip, moved.dipDirection, roundHalfUp(axis.plunge), roundHalfUp(axis.trend)};
}

FaultSlip faultSlipFromFocal(const FocalSolution& focal, SlipAxisMemo& memo) {
  const FocalSolution moved = withoutSpecialValues(focal);
  const SlipAxis axis = slipAxis(moved, memo);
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
