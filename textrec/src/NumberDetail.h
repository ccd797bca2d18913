// Number forms for the record-file reader and writer inside textrec.
//
// The reader needs to know whether a field is a number, a text, or a number
// too large for a double without a throw, so that its own failure can name
// the slot; the writer appends print forms straight into its output buffer.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::textrec::detail {

enum class DecimalStatus {
  NotNumber,  // the text does not follow the grammar: it is a text field
  Number,     // `value` holds the number (a too-small magnitude reads as 0)
  Overflow,   // the grammar holds but the magnitude is too large for a double
};

struct DecimalScan {
  DecimalStatus status = DecimalStatus::NotNumber;
  double value = 0.0;
};

DecimalScan scanDecimal(std::string_view text);

// The room printForm needs at most: the sign position, 21 characters of
// magnitude ("1.79769313486231E+308" or 15 digits with "0.0000" or a
// point), the blank after it.
inline constexpr std::size_t kLongestPrintForm = 32;

// Writes printForm(value) at `out`, which has kLongestPrintForm characters
// of room, and returns its length; throws as printForm does.
std::size_t writePrintForm(char* out, double value);

// Appends printForm(value) to `out`; throws as printForm does.
void appendPrintForm(std::string& out, double value);

// Throws as printForm does for a value that cannot be written (an infinity
// or a NaN), so that a print statement can fail before it writes anything.
[[noreturn]] void failNotFinite(double value);
inline void requireFinite(double value) {
  if (!std::isfinite(value)) [[unlikely]] failNotFinite(value);
}

}  // namespace orvanta::textrec::detail
