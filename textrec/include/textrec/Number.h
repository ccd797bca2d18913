// Numbers as text, without the locale.
//
// Record files and the calculator's fields hold numbers in plain decimal
// notation with a point as the separator, whatever the user's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta::textrec {

// The decimal-number grammar of a field: an optional sign, at least one
// digit with at most one decimal point before, among or after the digits,
// then optionally E or e and an integer with an optional sign. ".5", "-.25",
// "5.", "045.50" and "1E3" are numbers; "1E", "inf", "0x10", "" are not.
// Returns nothing when `text` (taken whole, no blanks) is not such a number.
// A number whose magnitude is too large for a double throws RuntimeError
// Overflow; one too small for a double reads as 0 with its sign.
std::optional<double> parseDecimal(std::string_view text);

// The print form of a number in a record file: the sign position ("-" or
// one blank), the magnitude, one trailing blank. Whole numbers below 10^15
// in magnitude are written with all their digits; any other value rounded
// to at most 15 significant digits, trailing zeros dropped, a 0 before the
// point below 1. 45 -> " 45 ", -30 -> "-30 ", 0 -> " 0 ", -0 -> " 0 ".
// Magnitudes from 10^15 up, and below 10^-5, use an exponent ("1E+15"):
// the rounded digits with a point after the first one (none when it is the
// only one), E, the exponent's sign and at least two exponent digits, as in
// " 1.23456789012346E+15 " and "-2.5E-07 ". The limits apply to the value
// rounded to 15 digits: 999999999999999.9 rounds up to " 1E+15 ".
// Every form reads back through parseDecimal: the few doubles that would
// round up past the largest double are cut to 1.79769313486231E+308.
// An infinity throws RuntimeError Overflow and a NaN InvalidProcedureCall:
// the programs' arithmetic fails before it makes either, so one is never
// written.
std::string printForm(double value);

// The plain form of a number in a text field: at most 15 significant
// digits, never an exponent, no leading blank, no trailing zeros and no
// point for whole numbers, a 0 before the point below 1, a hyphen-minus for
// negative values: 60, 115.65, 41.4, -30.01, 0.999. Negative zero is "0".
// Large and small magnitudes are padded with zeros instead of an exponent:
// 1e20 -> "100000000000000000000", 1e-7 -> "0.0000001". Infinity and NaN
// throw as for printForm.
std::string plainForm(double value);

// The compact form of a number in a message: the shortest text that reads
// back as the same double, in plain or exponent form, whichever is shorter
// (std::to_chars without a precision). Ordinary numbers stay as typed
// (30, 115.65, -30.01, 0.5), while 1e-320 or 1e+308 take a few characters
// where their plain decimal form takes hundreds. Negative zero is "0";
// an infinity or a NaN is "inf" or "nan".
std::string compactForm(double value);

}  // namespace orvanta::textrec
