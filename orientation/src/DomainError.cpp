/*
 * Turns a number into message text: NaN, inf or -inf by name, otherwise the shortest digits that
 * read back to the same value.
 */
#include "orientation/DomainError.h"

#include <charconv>
#include <cmath>

namespace orvanta::orientation {

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[32];
  // Adding 0.0 turns -0.0 into 0.0, so zero never prints as "-0".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0);
  return {buffer, result.ptr};
}

}  // namespace orvanta::orientation
