#include "textrec/Number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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
  std::size_t digits = 0;
  std::size_t pointAt = std::string_view::npos;
  for (; i < n; ++i) {
    if (isDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && pointAt == std::string_view::npos) {
      pointAt = i - mantissaStart;
    } else {
      break;
    }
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

// The finite check that both forms share: the arithmetic of the programs
// fails before it yields an infinity or a NaN, so none should reach a file
// or a field; if one does, it is reported rather than written.
void requireFinite(double value) {
  if (std::isnan(value))
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "a result that is not a number");
  if (std::isinf(value)) throw RuntimeError(ErrorKind::Overflow, "a result too large for a number");
}

}  // namespace detail

namespace {

constexpr int kSignificantDigits = 15;
constexpr double kWholeLimit = 1e15;  // whole numbers below it keep all digits

// A nonzero finite magnitude rounded to 15 significant digits: the digits
// without trailing zeros and the decimal exponent of the first one.
struct Rounded {
  std::string digits;
  int exponent = 0;
};

Rounded roundSignificant(double magnitude) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  Rounded rounded;
  for (char c : text.substr(0, e))
    if (c != '.') rounded.digits += c;
  while (rounded.digits.size() > 1 && rounded.digits.back() == '0') rounded.digits.pop_back();
  const std::string_view exponent = text.substr(e + 1);
  std::from_chars(exponent.data() + (exponent[0] == '+' ? 1 : 0), exponent.data() + exponent.size(),
                  rounded.exponent);
  // The doubles from 1.797693134862315E+308 up round to a number above the
  // largest double, which would not read back; they are cut instead.
  constexpr std::string_view kLargestDigits = "179769313486231";
  if (rounded.exponent == 308 && rounded.digits > kLargestDigits) rounded.digits = kLargestDigits;
  return rounded;
}

void appendWhole(std::string& out, double magnitude) {
  char buffer[24];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(magnitude));
  out.append(buffer, result.ptr);
}

void appendPositional(std::string& out, const Rounded& r) {
  if (r.exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-r.exponent - 1), '0');
    out += r.digits;
    return;
  }
  const auto wholeDigits = static_cast<std::size_t>(r.exponent) + 1;
  if (r.digits.size() <= wholeDigits) {
    out += r.digits;
    out.append(wholeDigits - r.digits.size(), '0');
  } else {
    out.append(r.digits, 0, wholeDigits);
    out += '.';
    out.append(r.digits, wholeDigits);
  }
}

void appendExponent(std::string& out, const Rounded& r) {
  out += r.digits[0];
  if (r.digits.size() > 1) {
    out += '.';
    out.append(r.digits, 1);
  }
  out += 'E';
  out += r.exponent < 0 ? '-' : '+';
  const int e = r.exponent < 0 ? -r.exponent : r.exponent;
  if (e < 10) out += '0';
  char buffer[8];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, e);
  out.append(buffer, result.ptr);
}

bool isSmallWhole(double magnitude) {
  return magnitude < kWholeLimit && magnitude == std::floor(magnitude);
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

void detail::appendPrintForm(std::string& out, double value) {
  detail::requireFinite(value);
  out += value < 0 ? '-' : ' ';
  const double magnitude = std::fabs(value);
  if (isSmallWhole(magnitude)) {
    appendWhole(out, magnitude);
  } else {
    const Rounded r = roundSignificant(magnitude);
    if (r.exponent >= 15 || r.exponent < -5)
      appendExponent(out, r);
    else
      appendPositional(out, r);
  }
  out += ' ';
}

std::string printForm(double value) {
  std::string out;
  detail::appendPrintForm(out, value);
  return out;
}

std::string plainForm(double value) {
  detail::requireFinite(value);
  std::string out;
  if (value < 0) out += '-';
  const double magnitude = std::fabs(value);
  if (isSmallWhole(magnitude))
    appendWhole(out, magnitude);
  else
    appendPositional(out, roundSignificant(magnitude));
  return out;
}

}  // namespace orvanta::textrec
