#include "convert/FaultSlip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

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

// Two doubles side by side, and the masks their comparisons give (every bit
// set where true): one SSE2 register on x86-64, two lanes that each
// instruction works on at once (GCC's and Clang's vector extensions).
using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 2;

constexpr std::int64_t kMagnitudeBits = 0x7fffffffffffffff;
constexpr std::int64_t kSignBit = std::numeric_limits<std::int64_t>::min();

Pair select(PairMask where, Pair yes, Pair no) {
  return std::bit_cast<Pair>((where & std::bit_cast<PairMask>(yes)) | (~where & std::bit_cast<PairMask>(no)));
}
Pair magnitude(Pair x) { return std::bit_cast<Pair>(std::bit_cast<PairMask>(x) & kMagnitudeBits); }
// |x| with the sign of s.
Pair withSignOf(Pair x, Pair s) {
  return std::bit_cast<Pair>((std::bit_cast<PairMask>(x) & kMagnitudeBits) | (std::bit_cast<PairMask>(s) & kSignBit));
}
// floor x for |x| below 2^52: the truncation, one less where it went up;
// 0 for larger x, which no whole number of 64 bits need hold.
Pair floorOf(Pair x) {
  x = select(magnitude(x) < 0x1p52, x, Pair{});
  const Pair truncated = __builtin_convertvector(__builtin_convertvector(x, PairMask), Pair);
  return truncated - std::bit_cast<Pair>((truncated > x) & std::bit_cast<PairMask>(Pair{1, 1}));
}

// The arctangent of num / den for num, den >= 0 by a table and a series
// (table-driven argument reduction, J.-M. Muller, Elementary Functions:
// Algorithms and Implementation, 3rd ed. 2016, ch. 6): the smaller of the
// two over the larger gives y in [0, 1], and atan(num / den) = pi/2 -
// atan y where num is the larger; then with c the nearest multiple of 1/64,
// atan y = atan c + atan r, r = (y - c) / (1 + y c), |r| <= 1/128, whose
// series r - r^3/3 + ... + r^9/9 leaves out less than 1e-23; atan c is the
// C library's. Off the C library's atan by a few units in the last place:
// 1e-15 radians at most. Without a branch, so that records side by side
// take the same steps.
class Arctangent {
 public:
  Arctangent() {
    for (int k = 0; k <= kSteps; ++k) table_[k] = std::atan(static_cast<double>(k) / kSteps);
  }
  Pair ofRatio(Pair num, Pair den) const {
    const PairMask inverted = num > den;
    const Pair ratio = select(inverted, den, num) / select(inverted, num, den);
    // 0 / 0, of no record that is trusted, read as 0: every place is in the table.
    const Pair y = select(ratio == ratio, ratio, Pair{});
    const PairMask k = __builtin_convertvector(y * kSteps + 0.5, PairMask);
    const Pair c = __builtin_convertvector(k, Pair) * (1.0 / kSteps);
    const Pair r = (y - c) / (1 + y * c);
    const Pair r2 = r * r;
    const Pair series = r + r * r2 * (-1.0 / 3 + r2 * (1.0 / 5 + r2 * (-1.0 / 7 + r2 * (1.0 / 9))));
    Pair atanC;
    for (std::size_t lane = 0; lane < kLanes; ++lane) atanC[lane] = table_[k[lane]];
    const Pair angle = atanC + series;
    return select(inverted, kHalfPi - angle, angle);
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

// Where x is within kTrusted of a half, where roundHalfUp changes.
PairMask nearHalf(Pair x) {
  const Pair y = x + 0.5;
  const Pair fraction = y - floorOf(y);
  return (fraction < kTrusted) | (fraction > 1 - kTrusted);
}

// The inputs of the quick slip axes of a block of records, one array per
// value, moved off the special values, with the tangents and cosines from
// the memo.
template <std::size_t kBlock>
struct QuickBlock {
  static constexpr std::size_t kSize = kBlock;
  alignas(16) double rake[kBlock];
  alignas(16) double dipDirection[kBlock];
  alignas(16) double rakeTangent[kBlock];
  alignas(16) double dipTangent[kBlock];
  alignas(16) double dipCosine[kBlock];
  // Out: the slip axis before rounding, and whether it is trusted.
  alignas(16) double plunge[kBlock];
  alignas(16) double trend[kBlock];
  alignas(16) std::int64_t trusted[kBlock];
};

Pair pairAt(const double* values) {
  Pair pair;
  std::memcpy(&pair, values, sizeof pair);
  return pair;
}

// slipAxis by quickArctangent, and cos(atan v) as 1 / sqrt(1 + v^2), v =
// tan X / cos D, written as the arctangent of |tan D| |cos D| over
// sqrt(cos^2 D + tan^2 X); trusted for the values whose rounded plunge and
// trend it gives as slipAxis does: none where it cannot tell (near a half
// or a branch of the trend, or outside the range above), and slipAxis then
// decides. Records side by side, two at a time: `count` rounded up to a
// whole number of pairs.
template <class Block>
void quickSlipAxes(Block& block, std::size_t count) {
  constexpr double kLargest = 1e4;
  constexpr double kDegrees = 180 / kPi;
  for (std::size_t i = 0; i < count; i += kLanes) {
    const Pair r = pairAt(block.rake + i);
    const Pair dd = pairAt(block.dipDirection + i);
    const Pair tanX = pairAt(block.rakeTangent + i);
    const Pair tanD = pairAt(block.dipTangent + i);
    const Pair cosD = pairAt(block.dipCosine + i);
    const Pair tanXSize = magnitude(tanX);
    const Pair cosDSize = magnitude(cosD);
    PairMask trusted =
        (r != 0) & (magnitude(dd) <= kLargest) & (cosDSize > 0) & (tanXSize <= kLargest * cosDSize);
    // A = atan(tan X / cos D) in degrees.
    const Pair aDegrees = withSignOf(quickArctangent.ofRatio(tanXSize, cosDSize), tanX * cosD) * kDegrees;
    const PairMask reverse = r > 0;
    Pair trend = select(reverse, (dd + 180) - aDegrees, dd - aDegrees);
    Pair hypotenuse = cosDSize * cosDSize + tanXSize * tanXSize;
    for (std::size_t lane = 0; lane < kLanes; ++lane) hypotenuse[lane] = std::sqrt(hypotenuse[lane]);
    const Pair q = withSignOf(quickArctangent.ofRatio(magnitude(tanD) * cosDSize, hypotenuse), tanD) * kDegrees;
    const Pair plunge = select(reverse, -q, q);
    trusted &= ~(magnitude(trend - 360) < kTrusted) & ~(magnitude(trend) < kTrusted);
    trend = select(trend > 360, trend - 360, trend);
    trend = select(trend < 0, trend + 360, trend);
    trusted &= ~nearHalf(plunge) & ~nearHalf(trend);
    std::memcpy(block.plunge + i, &plunge, sizeof plunge);
    std::memcpy(block.trend + i, &trend, sizeof trend);
    std::memcpy(block.trusted + i, &trusted, sizeof trusted);
  }
}

}  // namespace

SlipAxis slipAxis(const FocalSolution& focal) { return slipAxisWith(focal, ComputedTerms{}); }
SlipAxis slipAxis(const FocalSolution& focal, SlipAxisMemo& memo) { return slipAxisWith(focal, memo); }

double roundHalfUp(double x) { return std::floor(x + 0.5); }

FaultSlip faultSlipFromFocal(const FocalSolution& focal) {
  const FocalSolution moved = withoutSpecialValues(focal);
  const SlipAxis axis = slipAxis(moved);
  return {moved.dip, moved.dipDirection, roundHalfUp(axis.plunge), roundHalfUp(axis.trend)};
}

namespace {

// faultSlipsFromFocals a block of `Block` records at a time: 64 for a
// batch, one pair for a record alone, which then gathers no more than it
// computes.
template <class Block>
void slipsByBlocks(std::span<const FocalSolution> focals, SlipAxisMemo& memo, std::span<FaultSlip> slips) {
  constexpr std::size_t kBlock = Block::kSize;
  Block block;
  FocalSolution moved[kBlock];
  for (std::size_t first = 0; first < focals.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, focals.size() - first);
    for (std::size_t i = 0; i < count; ++i) {
      moved[i] = withoutSpecialValues(focals[first + i]);
      const double r = moved[i].rake;
      block.rake[i] = r;
      block.dipDirection[i] = moved[i].dipDirection;
      // X as slipAxis takes it, without a branch on the rake's side.
      const std::int64_t low = -static_cast<std::int64_t>(r <= 90);
      const double x = std::bit_cast<double>((std::bit_cast<std::int64_t>(r + 90) & low) |
                                             (std::bit_cast<std::int64_t>(r - 270) & ~low));
      block.rakeTangent[i] = memo.rakeTangent(x);
      const SlipAxisMemo::DipTerms& dip = memo.dipTerms(moved[i].dip);
      block.dipTangent[i] = dip.tangent;
      block.dipCosine[i] = dip.cosine;
    }
    // An odd record out: its lane beside it computes a copy of it.
    if (count % kLanes != 0) {
      for (double* values : {block.rake, block.dipDirection, block.rakeTangent, block.dipTangent, block.dipCosine})
        values[count] = values[count - 1];
    }
    quickSlipAxes(block, count);
    for (std::size_t i = 0; i < count; ++i) {
      // The quick slip axis where its rounding is sure to be the exact one's.
      const SlipAxis axis =
          block.trusted[i] != 0 ? SlipAxis{block.plunge[i], block.trend[i]} : slipAxis(moved[i], memo);
      slips[first + i] = {moved[i].dip, moved[i].dipDirection, roundHalfUp(axis.plunge), roundHalfUp(axis.trend)};
    }
  }
}

}  // namespace

void faultSlipsFromFocals(std::span<const FocalSolution> focals, SlipAxisMemo& memo, std::span<FaultSlip> slips) {
  slipsByBlocks<QuickBlock<64>>(focals, memo, slips);
}

FaultSlip faultSlipFromFocal(const FocalSolution& focal, SlipAxisMemo& memo) {
  FaultSlip slip;
  slipsByBlocks<QuickBlock<kLanes>>({&focal, 1}, memo, {&slip, 1});
  return slip;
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
