#include "textrec/Number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "NumberDetail.h"
#include "textrec/RuntimeError.h"

namespace orvanta::textrec {

namespace detail {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal order of magnitude of the first nonzero digit of a number that
// std::from_chars found out of range: 0 or more means too large, below 0 too
// small. Only the sign of the result matters, so the exponent saturates.
long long orderOfMagnitude(std::string_view digits, std::size_t pointAt, long long exponent) {
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] == '.' || digits[i] == '0') continue;
    const long long place = i < pointAt ? static_cast<long long>(pointAt - i) - 1
                                        : -static_cast<long long>(i - pointAt);
    return place + exponent;
  }
  return -1;  // all zeros: never out of range, but reads as 0 anyway
}

}  // namespace

DecimalScan scanDecimal(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissaStart = i;
  std::size_t pointAt = std::string_view::npos;
  // The digits as a whole number while they fit, and how many of them
  // follow the point: most fields are short decimals whose value is that
  // number times an exact power of ten.
  std::uint64_t whole = 0;
  bool lost = false;  // digits beyond what `whole` holds
  const auto take = [&](char c) {
    if (whole < 100'000'000'000'000'000)
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
    else
      lost = true;
  };
  while (i < n && isDigit(text[i])) take(text[i++]);
  std::size_t digits = i - mantissaStart;
  int fractionDigits = 0;
  if (i < n && text[i] == '.') {
    pointAt = i - mantissaStart;
    const std::size_t fractionStart = ++i;
    while (i < n && isDigit(text[i])) take(text[i++]);
    fractionDigits = static_cast<int>(i - fractionStart);
    digits += i - fractionStart;
  }
  if (digits == 0) return {};
  const std::string_view mantissa = text.substr(mantissaStart, i - mantissaStart);
  if (pointAt == std::string_view::npos) pointAt = mantissa.size();

  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    const std::size_t exponentStart = i;
    for (; i < n && isDigit(text[i]); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == exponentStart) return {};
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) return {};

  // A whole number below 2^53 and a power of ten up to 10^22 are both
  // exact doubles, so one multiplication or division rounds correctly and
  // gives the same double as std::from_chars.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << 53;
  const long long scale = exponent - fractionDigits;
  if (!lost && whole <= kExactLimit && scale >= -22 && scale <= 22) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value = static_cast<double>(static_cast<std::int64_t>(whole));  // exact: below 2^53
    if (scale >= 0)
      value *= kPowers[scale];
    else
      value /= kPowers[-scale];
    return {DecimalStatus::Number, negative ? -value : value};
  }

  // std::from_chars takes no leading "+"; the grammar has been checked
  // above, so what it reads is the whole text.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(first, text.data() + n, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (orderOfMagnitude(mantissa, pointAt, exponent) >= 0) return {DecimalStatus::Overflow, 0.0};
    return {DecimalStatus::Number, negative ? -0.0 : 0.0};
  }
  if (ec != std::errc() || end != text.data() + n) return {};
  return {DecimalStatus::Number, value};
}

// The failure of the finite check that both forms share (requireFinite):
// the arithmetic of the programs fails before it yields an infinity or a
// NaN, so none should reach a file or a field; if one does, it is
// reported rather than written.
void failNotFinite(double value) {
  if (std::isnan(value))
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "a result that is not a number");
  throw RuntimeError(ErrorKind::Overflow, "a result too large for a number");
}

}  // namespace detail

namespace {

using detail::isSmallWhole;
using detail::requireFinite;
using detail::writeWhole;

constexpr int kSignificantDigits = 15;

// A nonzero finite magnitude rounded to 15 significant digits: the digits
// without trailing zeros and the decimal exponent of the first one.
struct Rounded {
  char digits[kSignificantDigits + 2];
  std::size_t count = 0;
  int exponent = 0;
  std::string_view view() const { return {digits, count}; }
};

// Takes the digits and the exponent of std::to_chars' scientific form
// ("d.ddde+XX"), trailing zeros dropped.
void takeScientific(std::string_view text, Rounded& rounded) {
  const std::size_t e = text.find('e');
  rounded.count = 0;
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] == '.') continue;
    rounded.digits[rounded.count++] = text[i];
  }
  while (rounded.count > 1 && rounded.digits[rounded.count - 1] == '0') --rounded.count;
  const std::string_view exponent = text.substr(e + 1);
  std::from_chars(exponent.data() + (exponent[0] == '+' ? 1 : 0), exponent.data() + exponent.size(),
                  rounded.exponent);
}

// Exact powers of ten as doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of roundSignificant, for magnitudes from 1E-5 up to below
// 1E+15, without formatting: the magnitude times the power of ten that
// puts its first digit in the 10^14 place is a product of two exact
// doubles, rounded once, so it is off the exact product by at most half
// a unit in its last place. Rounded to a whole number it gives the same
// 15 digits as exact rounding unless its fraction lies within that error
// of one half; false then, and for magnitudes outside the range.
bool roundQuickly(double magnitude, Rounded& rounded) {
  if (!(magnitude >= 1e-5 && magnitude < 1e15)) return false;
  // The order of magnitude; below 1 the powers are not exact and it may
  // be one off, which the range check of the product catches.
  int order = 0;
  if (magnitude >= 1) {
    while (order < 14 && magnitude >= kPowersOfTen[order + 1]) ++order;
  } else {
    order = -1;
    while (order > -5 && magnitude * kPowersOfTen[-order] < 1) --order;
  }
  const double scaled = magnitude * kPowersOfTen[kSignificantDigits - 1 - order];
  if (!(scaled >= 1e14 && scaled < 1e15)) return false;
  // Below 2^63, so the conversions take the signed type, one instruction each.
  const auto truncated = static_cast<std::int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(truncated);  // exact
  const double error = scaled * 0x1p-52;                            // twice the bound
  if (fraction - 0.5 <= error && 0.5 - fraction <= error) return false;
  auto whole = static_cast<std::uint64_t>(truncated) + (fraction > 0.5 ? 1 : 0);
  if (whole >= 1'000'000'000'000'000) return false;
  // Trailing zeros go before the digits are written: most values have few.
  // 14 of them at most: 8 + 4 + 2 + 1 strips any number of them.
  if (whole % 100'000'000 == 0) whole /= 100'000'000;
  if (whole % 10'000 == 0) whole /= 10'000;
  if (whole % 100 == 0) whole /= 100;
  if (whole % 10 == 0) whole /= 10;
  const auto end = std::to_chars(rounded.digits, rounded.digits + sizeof rounded.digits, whole).ptr;
  rounded.count = static_cast<std::size_t>(end - rounded.digits);
  rounded.exponent = order;
  return true;
}

// The commonest case, values with one or two decimals such as 60.4: when
// the whole number m nearest to the magnitude times 10^k (k = 1, 2) gives
// the magnitude back as m / 10^k, a division of exact doubles rounded
// once, the decimal m * 10^-k of at most 15 digits reads as the magnitude,
// and so it is also the magnitude rounded to 15 digits. False otherwise.
bool roundShort(double magnitude, Rounded& rounded) {
  if (!(magnitude >= 1e-5 && magnitude < 1e13)) return false;
  for (int k = 1; k <= 2; ++k) {
    const auto whole = static_cast<std::int64_t>(magnitude * kPowersOfTen[k] + 0.5);
    if (static_cast<double>(whole) / kPowersOfTen[k] != magnitude) continue;
    const auto end = std::to_chars(rounded.digits, rounded.digits + sizeof rounded.digits, whole).ptr;
    const auto count = static_cast<int>(end - rounded.digits);
    rounded.exponent = count - 1 - k;
    rounded.count = static_cast<std::size_t>(count);
    while (rounded.count > 1 && rounded.digits[rounded.count - 1] == '0') --rounded.count;
    return true;
  }
  return false;
}

Rounded roundSignificant(double magnitude) {
  Rounded rounded;
  if (roundShort(magnitude, rounded) || roundQuickly(magnitude, rounded)) return rounded;
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  takeScientific(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)), rounded);
  // The doubles from 1.797693134862315E+308 up round to a number above the
  // largest double, which would not read back; they are cut instead.
  constexpr std::string_view kLargestDigits = "179769313486231";
  if (rounded.exponent == 308 && rounded.view() > kLargestDigits) {
    kLargestDigits.copy(rounded.digits, kLargestDigits.size());
    rounded.count = kLargestDigits.size();
  }
  return rounded;
}

// The writers below put their text at `p` and return the end of it; the
// caller provides the room.

char* writeRepeated(char* p, char c, std::size_t count) {
  std::memset(p, c, count);
  return p + count;
}

char* writeDigits(char* p, std::string_view digits) {
  std::memcpy(p, digits.data(), digits.size());
  return p + digits.size();
}

// Up to 1 + 309 digits and a point, or "0." and 323 zeros before the
// digits; at most 16 + 6 in the range the print form writes so.
char* writePositional(char* p, const Rounded& r) {
  const std::string_view digits = r.view();
  if (r.exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    p = writeRepeated(p, '0', static_cast<std::size_t>(-r.exponent - 1));
    return writeDigits(p, digits);
  }
  const auto wholeDigits = static_cast<std::size_t>(r.exponent) + 1;
  if (digits.size() <= wholeDigits) {
    p = writeDigits(p, digits);
    return writeRepeated(p, '0', wholeDigits - digits.size());
  }
  p = writeDigits(p, digits.substr(0, wholeDigits));
  *p++ = '.';
  return writeDigits(p, digits.substr(wholeDigits));
}

// At most 16 + 5 characters: "1.79769313486231E+308".
char* writeExponent(char* p, const Rounded& r) {
  const std::string_view digits = r.view();
  *p++ = digits[0];
  if (digits.size() > 1) {
    *p++ = '.';
    p = writeDigits(p, digits.substr(1));
  }
  *p++ = 'E';
  *p++ = r.exponent < 0 ? '-' : '+';
  const int e = r.exponent < 0 ? -r.exponent : r.exponent;
  if (e < 10) *p++ = '0';
  return std::to_chars(p, p + 8, e).ptr;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
  const detail::DecimalScan scan = detail::scanDecimal(text);
  switch (scan.status) {
    case detail::DecimalStatus::Number: return scan.value;
    case detail::DecimalStatus::Overflow:
      throw RuntimeError(ErrorKind::Overflow, quotedText(text) + " is too large for a number");
    case detail::DecimalStatus::NotNumber: break;
  }
  return std::nullopt;
}

char* detail::writeRounded(char* p, double magnitude) {
  const Rounded r = roundSignificant(magnitude);
  if (r.exponent >= 15 || r.exponent < -5) return writeExponent(p, r);
  return writePositional(p, r);
}

void detail::appendPrintForm(std::string& out, double value) {
  char buffer[kLongestPrintForm];
  out.append(buffer, writePrintForm(buffer, value));
}

std::string printForm(double value) {
  char buffer[detail::kLongestPrintForm];
  return std::string(buffer, detail::writePrintForm(buffer, value));
}

std::string plainForm(double value) {
  requireFinite(value);
  char buffer[400];
  char* p = buffer;
  if (value < 0) *p++ = '-';
  const double magnitude = std::fabs(value);
  if (isSmallWhole(magnitude))
    p = writeWhole(p, magnitude);
  else
    p = writePositional(p, roundSignificant(magnitude));
  return std::string(buffer, p);
}

std::string compactForm(double value) {
  if (value == 0) value = 0;  // no "-0"
  char digits[32];            // the longest shortest form is 24 characters
  const std::to_chars_result end = std::to_chars(std::begin(digits), std::end(digits), value);
  return std::string(digits, end.ptr);
}

}  // namespace orvanta::textrec
