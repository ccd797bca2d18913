// Numbers typed by the user: the calculator's fields and the command line.
#pragma once

#include <string_view>

namespace orvanta::direct {

// The number that `text` holds: blanks (spaces and tabs) around it are
// dropped and the rest must be one decimal number as textrec::parseDecimal
// reads it ("72.6", " -30 ", ".5", "1E3"). Anything else, the empty text
// included, throws RuntimeError TypeMismatch whose detail names `source`
// (the field or argument) and quotes the text. A magnitude beyond the double
// range throws RuntimeError Overflow.
double numberFromText(std::string_view text, std::string_view source);

}  // namespace orvanta::direct
