// Property fuzz target for the field reader and the print form of numbers.
//
// Whatever bytes a record file holds, reading fields from it until input
// past the end never crashes and always moves on. Every number field prints
// in a form that reads back: to the same double when the number has at most
// 15 significant digits, otherwise to the double of its 15 printed digits,
// which prints the same again.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace {

using orvanta::ErrorKind;
using orvanta::RuntimeError;
using namespace orvanta::textrec;

using orvanta::fuzz::fail;

// The significant digits of the shortest form that reads back as `value`.
std::size_t shortestDigits(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::size_t digits = 0;
  for (const char* p = buffer; p != result.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') ++digits;
  return digits;
}

void checkNumber(double value) {
  const std::string printed = printForm(value);
  if (printed.size() < 3 || printed.back() != ' ' || (printed[0] != ' ' && printed[0] != '-'))
    fail("print form", printed);
  std::string_view field(printed.data(), printed.size() - 1);
  if (field[0] == ' ') field.remove_prefix(1);
  const auto back = parseDecimal(field);
  if (!back) fail("print form is not a number", printed);
  if (printForm(*back) != printed) fail("print form changes when read back", printed);
  // Half a unit in the 15th digit, and the rounding of the read-back double.
  const double tolerance = 5.2e-15 * std::fabs(value) + std::numeric_limits<double>::denorm_min();
  if (std::fabs(*back - value) > tolerance) fail("print form is off by more than its digits", printed);
  if (shortestDigits(value) <= 15 && *back != value) fail("a 15-digit number does not come back", printed);
}

void checkText(const std::string& text) {
  if (text.empty()) fail("an empty text field", text);
  if (text.find_first_of(" \t,\r\n") != std::string::npos) fail("a separator inside a field", text);
  if (parseDecimal(text)) fail("a number read as a text", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orvanta::fuzz::ScratchFile file("fields-fuzz");
  SlotTable slots;
  slots.openInput(2, file.write(std::string_view(reinterpret_cast<const char*>(data), size)));
  // Every field takes at least one character, so the end comes after at
  // most one field per byte.
  for (std::size_t fields = 0;; ++fields) {
    if (fields > size) fail("the reader does not move on", std::to_string(fields));
    Value value;
    try {
      value = slots.readField(2);
    } catch (const RuntimeError& e) {
      if (e.kind() == ErrorKind::InputPastEndOfFile) break;
      if (e.kind() == ErrorKind::Overflow) continue;  // a number field too large
      if (e.kind() == ErrorKind::OutOfStringSpace) break;  // a field of 64 KiB or more ends the input
      fail("unexpected failure", e.what());
    }
    // Outside the reader's failures: a form that does not read back must
    // not pass for a field too large.
    if (value.isNumber())
      checkNumber(value.number());
    else if (value.isText())
      checkText(value.text());
  }
  return 0;
}
