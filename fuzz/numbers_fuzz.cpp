// Property fuzz target for the number forms: a field's text to a number,
// the number to its print form and plain form, and back.
//
// The input is taken twice. As text, it is a number exactly when the field
// grammar (written out again in FuzzSupport.h) says so; its value is the C
// library's correctly rounded reading, a magnitude beyond the doubles is an
// Overflow failure and one below them may read as 0 with its sign. Its first
// 8 bytes, as a double, must print as well: a finite value like any other,
// an infinity as an Overflow failure, a NaN as an InvalidProcedureCall.
//
// Every finite value prints as at most 15 significant digits, the value
// rounded to nearest at the 15th digit (an exact tie may go either way; the
// few doubles that would round past the largest double are cut to it);
// whole numbers below 10^15 keep all their digits, and the print form takes
// an exponent exactly from 10^15 up and below 10^-5. Both forms follow the
// grammar and read back to the double of those digits, which prints the
// same again; a value of at most 15 significant digits comes back exactly.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace {

using orvanta::ErrorKind;
using orvanta::RuntimeError;
using orvanta::fuzz::fail;
using orvanta::fuzz::matchesNumberGrammar;
using orvanta::fuzz::significantDigits;
using orvanta::textrec::parseDecimal;
using orvanta::textrec::plainForm;
using orvanta::textrec::printForm;

// A decimal as its significant digits (no leading or trailing zeros) and
// the decimal exponent of the first of them: 0.00120 is {"12", -3}.
struct Decimal {
  std::string digits;
  int exponent = 0;
  bool operator==(const Decimal&) const = default;
};

Decimal decimalOf(std::string_view number) {
  const std::size_t e = number.find_first_of("Ee");
  const std::string_view mantissa = number.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view text = number.substr(e + 1);
    if (text[0] == '+') text.remove_prefix(1);
    std::from_chars(text.data(), text.data() + text.size(), exponent);
  }
  std::size_t point = mantissa.find('.');
  if (point == std::string_view::npos) point = mantissa.size();
  Decimal d;
  int firstPlace = 0;
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    const char c = mantissa[i];
    if (c < '0' || c > '9') continue;
    if (d.digits.empty() && c == '0') continue;
    if (d.digits.empty()) firstPlace = i < point ? static_cast<int>(point - i) - 1 : -static_cast<int>(i - point);
    d.digits += c;
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  d.exponent = firstPlace + exponent;
  return d;
}

// The magnitude of `value` rounded to nearest at the 15th significant
// digit, as the C library prints it.
Decimal rounded15(double magnitude) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", magnitude);
  return decimalOf(buffer);
}

// Whether the magnitude lies exactly halfway between two 15-digit
// decimals: its exact expansion is the 15 digits, a 5, then only zeros.
bool isTieAt15(double magnitude) {
  static char buffer[1100];
  std::snprintf(buffer, sizeof buffer, "%.800e", magnitude);
  const std::string_view text(buffer);
  const std::string_view tail = text.substr(16, text.find('e') - 16);  // digits 16 on
  return tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string_view::npos;
}

// The decimal one unit of the 15th digit away from `d` (up or down), in
// the same normal form.
Decimal neighbour(const Decimal& d, bool up) {
  std::string digits = d.digits;
  digits.resize(15, '0');
  long long n = std::stoll(digits) + (up ? 1 : -1);
  int exponent = d.exponent;
  if (n == 1'000'000'000'000'000) {
    n = 100'000'000'000'000;
    ++exponent;
  } else if (n == 99'999'999'999'999) {
    n = 999'999'999'999'999;
    --exponent;
  }
  Decimal result{std::to_string(n), exponent};
  while (result.digits.back() == '0') result.digits.pop_back();
  return result;
}

// Reads a form back; it must be a number of the grammar and in range.
double readBack(std::string_view field, const std::string& form) {
  if (!matchesNumberGrammar(field)) fail("a form outside the field grammar", form);
  if (significantDigits(field) > 15) fail("more than 15 significant digits", form);
  std::optional<double> back;
  try {
    back = parseDecimal(field);
  } catch (const RuntimeError& e) {
    fail("a form does not read back", form + ": " + e.what());
  }
  if (!back) fail("a form does not read back", form);
  return *back;
}

void checkFiniteValue(double value) {
  const double magnitude = std::fabs(value);
  const std::string printed = printForm(value);
  if (printed.size() < 3 || printed.back() != ' ') fail("print form without its trailing blank", printed);
  if (printed[0] != (value < 0 ? '-' : ' ')) fail("print form with a wrong sign position", printed);
  // The field as a reader takes it: without the blank of the sign position
  // and the trailing blank; a minus stays.
  const std::string_view field = value < 0 ? std::string_view(printed.data(), printed.size() - 1)
                                           : std::string_view(printed.data() + 1, printed.size() - 2);
  const double back = readBack(field, printed);
  if (printForm(back) != printed) fail("print form changes when read back", printed + " / " + printForm(back));

  // The digits: all of a whole number below 10^15, otherwise the value
  // rounded to 15 significant digits.
  if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
    char whole[32];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    if (field.substr(value < 0 ? 1 : 0) != whole)
      fail("a whole number below 10^15 not written with all its digits", printed);
  }
  if (magnitude != 0) {
    const Decimal written = decimalOf(field);
    Decimal expected = rounded15(magnitude);
    constexpr std::string_view kLargest = "179769313486231";
    if (expected.exponent == 308 && expected.digits > kLargest) expected.digits = std::string(kLargest);
    if (written != expected) {
      const bool tie = isTieAt15(magnitude) && (written == neighbour(expected, true) ||
                                                written == neighbour(expected, false));
      if (!tie) fail("print form is not the value rounded to 15 digits", printed);
    }
    // An exponent for magnitudes that round to 10^15 or more, or below
    // 10^-5, and for no other.
    const bool whole = magnitude < 1e15 && magnitude == std::floor(magnitude);
    const bool exponentForm = !whole && (written.exponent >= 15 || written.exponent < -5);
    if ((field.find('E') != std::string_view::npos) != exponentForm)
      fail("print form with an exponent where it needs none, or without one where it does", printed);
  } else if (field != "0") {
    fail("zero not written as 0", printed);
  }

  // A value of at most 15 significant digits comes back exactly.
  char shortest[64];
  const auto end = std::to_chars(shortest, shortest + sizeof shortest, magnitude, std::chars_format::scientific);
  if (significantDigits(std::string_view(shortest, static_cast<std::size_t>(end.ptr - shortest))) <= 15 &&
      back != value)
    fail("a number of at most 15 digits does not come back", printed);

  // The plain form: the same digits without an exponent, never a blank.
  const std::string plain = plainForm(value);
  std::string_view plainField = plain;
  if (value < 0) {
    if (plain[0] != '-') fail("plain form of a negative value without its minus", plain);
    plainField.remove_prefix(1);
  }
  if (plainField.find_first_of("Ee+- ") != std::string_view::npos) fail("plain form with an exponent or a blank", plain);
  const double plainBack = readBack(plain, plain);
  if (plainBack != back) fail("plain form and print form read back differently", plain + " / " + printed);
  if (plainForm(plainBack) != plain) fail("plain form changes when read back", plain);
}

void expectFailure(ErrorKind kind, double value, const char* what) {
  for (const auto& form : {printForm, plainForm}) {
    try {
      form(value);
    } catch (const RuntimeError& e) {
      if (e.kind() != kind) fail(what, e.what());
      continue;
    }
    fail(what, "written as a number");
  }
}

void checkBits(const std::uint8_t* data) {
  double value = 0;
  std::memcpy(&value, data, sizeof value);
  if (std::isnan(value))
    expectFailure(ErrorKind::InvalidProcedureCall, value, "a NaN is not an invalid procedure call");
  else if (std::isinf(value))
    expectFailure(ErrorKind::Overflow, value, "an infinity is not an overflow");
  else
    checkFiniteValue(value);
}

void checkText(std::string_view text) {
  std::optional<double> value;
  bool overflow = false;
  try {
    value = parseDecimal(text);
  } catch (const RuntimeError& e) {
    if (e.kind() != ErrorKind::Overflow) fail("a failure other than overflow", e.what());
    overflow = true;
  }
  const std::string copy(text);
  if (!matchesNumberGrammar(text)) {
    if (value || overflow) fail("a number outside the field grammar", copy);
    return;
  }
  if (!value && !overflow) fail("a number of the field grammar read as a text", copy);

  // The C library's reading takes the grammar whole and rounds correctly.
  char* end = nullptr;
  errno = 0;
  const double expected = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) fail("the C library stops inside a number", copy);
  if (std::isinf(expected)) {
    if (!overflow) fail("a magnitude beyond the doubles is not an overflow", copy);
    return;
  }
  if (overflow) fail("an overflow for a number in range", copy);
  const bool tiny = std::fabs(expected) < std::numeric_limits<double>::min();
  const bool negative = copy[0] == '-';
  const bool sameDouble = *value == expected && std::signbit(*value) == std::signbit(expected);
  const bool zeroWithSign = *value == 0 && std::signbit(*value) == negative;
  if (!sameDouble && !(tiny && zeroWithSign)) fail("a number read as another value", copy);
  checkFiniteValue(*value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (size >= sizeof(double)) checkBits(data);
  return 0;
}
