/*
 * Cuts spaces and tabs off both ends of the text, parses the rest with textrec::parseDecimal and
 * turns a rejection into a TypeMismatch that quotes the text untrimmed.
 */
#include "direct/NumberText.h"

#include <optional>
#include <string>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::direct {

double numberFromText(std::string_view text, std::string_view source) {
  constexpr std::string_view kBlanks = " \t";
  std::string_view trimmed = text;
  const auto first = trimmed.find_first_not_of(kBlanks);
  trimmed = first == std::string_view::npos ? std::string_view{} : trimmed.substr(first);
  // All blank: npos + 1 wraps to 0, leaving the slice empty.
  trimmed = trimmed.substr(0, trimmed.find_last_not_of(kBlanks) + 1);

  const std::optional<double> number = textrec::parseDecimal(trimmed);
  if (!number) {
    throw RuntimeError(ErrorKind::TypeMismatch,
                       std::string(source) + " holds " + quotedText(text) + ", not a number");
  }
  return *number;
}

}  // namespace orvanta::direct
