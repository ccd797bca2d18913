// Numbers as the user meets them in the calculator and on the command line:
// read from what was typed, and shown in messages.
#pragma once

#include <string>
#include <string_view>

#include "textrec/Number.h"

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

// The compact form of a number in a message (see textrec/Number.h): 30,
// 115.65, 1e+308.
using textrec::compactForm;

}  // namespace orvanta::direct
