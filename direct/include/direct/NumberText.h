// Numbers as the user meets them in the calculator and on the command line:
// read from what was typed, and shown in messages.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::direct {

// The number that `text` holds: blanks (spaces and tabs) around it are
// dropped and the rest must be one decimal number as textrec::parseDecimal
// reads it ("72.6", " -30 ", ".5", "1E3"). Anything else, the empty text
// included, throws RuntimeError TypeMismatch whose detail names `source` as
// the user knows it ("the angle with HORIZONTAL-NORTH axis (tk2)",
// "argument V") and quotes the text with quotedText: control characters
// escaped, a long text shortened. A magnitude beyond the double range
// throws RuntimeError Overflow.
double numberFromText(std::string_view text, std::string_view source);

// The compact form of a number in a message: the shortest text that reads
// back as the same double, in plain or exponent form, whichever is shorter
// (std::to_chars without a precision). Ordinary numbers stay as typed
// (30, 115.65, -30.01, 0.5), while 1e-320 or 1e+308 take a few characters
// where their plain decimal form takes hundreds. Negative zero is "0";
// an infinity or a NaN is "inf" or "nan".
std::string compactForm(double value);

}  // namespace orvanta::direct
