/*
 * Formats a run-time error as a header with its number, two line breaks, the kind's text, then a
 * line break and the detail when there is one.
 */
#include "platform/Platform.h"

#include <charconv>

namespace orvanta::platform {

std::string runtimeErrorMessage(const RuntimeError& error) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, error.number());
  std::string text = "Run-time error '" + std::string(digits, end) + "':";
  text += kLineBreak;
  text += kLineBreak;
  text += kindText(error.kind());
  if (!error.detail().empty()) {
    text += kLineBreak;
    text += error.detail();
  }
  return text;
}

}  // namespace orvanta::platform
