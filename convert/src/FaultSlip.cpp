#include "convert/FaultSlip.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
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

constexpr int kRakeBits = 12;  // 4096 places; X to a tenth of a degree: 3601 angles
constexpr int kDipBits = 11;   // 2048 places; D to a tenth: 901 angles
// A key no angle has: a NaN.
constexpr std::uint64_t kNoAngle = 0x7ff8dead00000000;

std::uint64_t keyOf(double angle) { return std::bit_cast<std::uint64_t>(angle); }
// The place of an angle in a table of 2^bits entries. Within the tenths
// the table spans around 0 (-204.8 to 204.7 degrees for X), the nearest
// tenth: every angle written to a tenth has a place of its own, where a
// hash would make a third of them share one and take turns computing it.
// Elsewhere the high bits of a Fibonacci hash of the key, which every bit
// of it reaches.
std::size_t placeOf(double angle, std::uint64_t key, int bits) {
  const double half = static_cast<double>(std::size_t{1} << (bits - 1));
  const double tenths = angle * 10 + half;
  if (tenths >= 0.5 && tenths < 2 * half - 0.5)
    return static_cast<std::size_t>(tenths + 0.5) & ((std::size_t{1} << bits) - 1);
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15) >> (64 - bits));
}

}  // namespace

SlipAxisMemo::SlipAxisMemo() : rakes_(std::size_t{1} << kRakeBits, {kNoAngle, 0}), dips_(std::size_t{1} << kDipBits, {kNoAngle, {}}) {}

double SlipAxisMemo::rakeTangent(double x) {
  const std::uint64_t key = keyOf(x);
  RakeEntry& entry = rakes_[placeOf(x, key, kRakeBits)];
  if (entry.key != key) entry = {key, ComputedTerms::rakeTangent(x)};
  return entry.tangent;
}

const SlipAxisMemo::DipTerms& SlipAxisMemo::dipTerms(double d) {
  const std::uint64_t key = keyOf(d);
  DipEntry& entry = dips_[placeOf(d, key, kDipBits)];
  if (entry.key != key) entry = {key, ComputedTerms::dipTerms(d)};
  return entry.terms;
}

namespace {

// The arctangent by a table and a series (table-driven argument reduction,
// J.-M. Muller, Elementary Functions: Algorithms and Implementation, 3rd
// ed. 2016, ch. 6): for |x| > 1, atan x = pi/2 - atan(1/x); then with c
// the nearest multiple of 1/64, atan y = atan c + atan r, r = (y - c) /
// (1 + y c), |r| <= 1/128, whose series r - r^3/3 + ... + r^9/9 leaves out
// less than 1e-23; atan c is the C library's. Off the C library's atan by
// a few units in the last place: 1e-15 radians at most.
class Arctangent {
 public:
  Arctangent() {
    for (int k = 0; k <= kSteps; ++k) table_[k] = std::atan(static_cast<double>(k) / kSteps);
  }
  double operator()(double x) const {
    const double magnitude = std::fabs(x);
    const bool inverted = magnitude > 1;
    const double y = inverted ? 1 / magnitude : magnitude;
    const int k = static_cast<int>(y * kSteps + 0.5);
    const double c = static_cast<double>(k) * (1.0 / kSteps);
    const double r = (y - c) / (1 + y * c);
    const double r2 = r * r;
    const double series = r + r * r2 * (-1.0 / 3 + r2 * (1.0 / 5 + r2 * (-1.0 / 7 + r2 * (1.0 / 9))));
    double angle = table_[k] + series;
    if (inverted) angle = kHalfPi - angle;
    return x < 0 ? -angle : angle;
  }

 private:
  static constexpr int kSteps = 64;
  static constexpr double kHalfPi = 1.5707963267948966;  // the double nearest pi/2
  double table_[kSteps + 1];
};

const Arctangent quickArctangent;

// How far the quick slip axis may stand from the exact one before it is
// trusted: far more than the 1e-10 degrees the two can differ by where it
// is used (a dip direction within 1e4 degrees, a ratio tan X / cos D within
// 1e4, so that the C library's cos of its own arctangent keeps 12 digits),
// and far less than any rounding of the plunge and trend.
constexpr double kTrusted = 1e-7;

// Whether x is within kTrusted of a value where the rounding or a branch
// of the slip axis changes: a half for roundHalfUp, `edge` for a test.
bool nearHalf(double x) {
  const double y = x + 0.5;
  const double fraction = y - std::floor(y);
  return fraction < kTrusted || fraction > 1 - kTrusted;
}
bool near(double x, double edge) { return std::fabs(x - edge) < kTrusted; }

// slipAxis by quickArctangent, and cos(atan v) as 1 / sqrt(1 + v^2), for
// the values whose rounded plunge and trend it gives as slipAxis does:
// nothing where it cannot tell (near a half or a branch of the trend, or
// outside the range above), and slipAxis then decides.
std::optional<SlipAxis> quickSlipAxis(const FocalSolution& focal, SlipAxisMemo& memo) {
  const double r = focal.rake;
  const double d = focal.dip;
  const double dd = focal.dipDirection;
  constexpr double kLargest = 1e4;
  if (r == 0 || !(std::fabs(dd) <= kLargest)) return std::nullopt;
  const double x = r <= 90 ? r + 90 : r - 270;
  const double tanX = memo.rakeTangent(x);
  const auto [tanD, cosD] = memo.dipTerms(d);
  const double v = tanX / cosD;
  if (!(std::fabs(v) <= kLargest)) return std::nullopt;
  constexpr double kDegrees = 180 / 3.141592653589793;
  const double aDegrees = quickArctangent(v) * kDegrees;
  double trend = r > 0 ? (dd + 180) - aDegrees : dd - aDegrees;
  const double q = quickArctangent(tanD / std::sqrt(1 + v * v)) * kDegrees;
  const double plunge = r > 0 ? -q : q;
  if (near(trend, 360) || near(trend, 0)) return std::nullopt;
  if (trend > 360) trend = trend - 360;
  if (trend < 0) trend = trend + 360;
  if (nearHalf(plunge) || nearHalf(trend)) return std::nullopt;
  return SlipAxis{plunge, trend};
}

}  // namespace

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
  // The quick slip axis where its rounding is sure to be the exact one's.
  std::optional<SlipAxis> axis = quickSlipAxis(moved, memo);
  if (!axis) axis = slipAxis(moved, memo);
  return {moved.dip, moved.dipDirection, roundHalfUp(axis->plunge), roundHalfUp(axis->trend)};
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
