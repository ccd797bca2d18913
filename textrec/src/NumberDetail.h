// Number forms for the record-file reader and writer inside textrec.
//
// The reader needs to know whether a field is a number, a text, or a number
// too large for a double without a throw, so that its own failure can name
// the slot; the writer appends print forms straight into its output buffer.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The digits of the whole numbers below 1000, four characters each (the
// digits and what pads them), and how many of them count: most numbers of
// a catalogue are angles, whose digits are copied rather than worked out.
struct SmallWholes {
  char digits[1000][4];
  unsigned char lengths[1000];
  constexpr SmallWholes() : digits(), lengths() {
    for (int n = 0; n < 1000; ++n) {
      const int length = n >= 100 ? 3 : n >= 10 ? 2 : 1;
      for (int i = 0, rest = n; i < length; ++i, rest /= 10)
        digits[n][length - 1 - i] = static_cast<char>('0' + rest % 10);
      lengths[n] = static_cast<unsigned char>(length);
    }
  }
};
inline constexpr SmallWholes kSmallWholes;

inline constexpr double kWholeLimit = 1e15;  // whole numbers below it keep all digits

// A whole number below 10^15 at `p`, which has room for 24 characters.
inline char* writeWholeNumber(char* p, std::int64_t whole) {
  if (whole < 1000) {
    std::memcpy(p, kSmallWholes.digits[whole], 4);
    return p + kSmallWholes.lengths[whole];
  }
  return std::to_chars(p, p + 24, whole).ptr;
}

// A whole magnitude below 10^15.
inline char* writeWhole(char* p, double magnitude) {
  return writeWholeNumber(p, static_cast<std::int64_t>(magnitude));
}

// Whole below 10^15; 2^63 is far above, so the conversion is exact and
// the signed type converts in one instruction.
inline bool isSmallWhole(double magnitude) {
  return magnitude < kWholeLimit && magnitude == static_cast<double>(static_cast<std::int64_t>(magnitude));
}

// The commonest case of rounding to 15 digits and writing them: a
// magnitude m / 10 (m whole, not a multiple of 10) written as the digits
// of m / 10, a point and the last digit, where m / 10 gives the magnitude
// back. Nothing, and nothing written, for any other magnitude.
inline char* writeTenths(char* p, double magnitude) {
  if (!(magnitude >= 1e-5 && magnitude < 1e13)) return nullptr;
  const auto tenths = static_cast<std::int64_t>(magnitude * 10 + 0.5);
  if (static_cast<double>(tenths) / 10 != magnitude || tenths % 10 == 0) return nullptr;
  p = writeWholeNumber(p, tenths / 10);
  *p++ = '.';
  *p++ = static_cast<char>('0' + tenths % 10);
  return p;
}

// Any other magnitude, rounded to 15 digits, at `p`: the end of it.
char* writeRounded(char* p, double magnitude);

// Throws as printForm does for a value that cannot be written (an infinity
// or a NaN), so that a print statement can fail before it writes anything.
[[noreturn]] void failNotFinite(double value);
inline void requireFinite(double value) {
  if (!std::isfinite(value)) [[unlikely]] failNotFinite(value);
}

// Writes printForm(value) at `out`, which has kLongestPrintForm characters
// of room, and returns its length; throws as printForm does. Whole numbers
// and tenths, most of a catalogue's numbers, are written where it is
// called, the rest by writeRounded.
inline std::size_t writePrintForm(char* out, double value) {
  requireFinite(value);
  char* p = out;
  *p++ = value < 0 ? '-' : ' ';
  const double magnitude = std::fabs(value);
  if (isSmallWhole(magnitude)) {
    p = writeWhole(p, magnitude);
  } else if (char* const end = writeTenths(p, magnitude)) {
    p = end;
  } else {
    p = writeRounded(p, magnitude);
  }
  *p++ = ' ';
  return static_cast<std::size_t>(p - out);
}

// Appends printForm(value) to `out`; throws as printForm does.
void appendPrintForm(std::string& out, double value);


}  // namespace orvanta::textrec::detail
