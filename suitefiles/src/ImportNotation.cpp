#include "suitefiles/ImportNotation.h"

#include "textrec/Number.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <system_error>

namespace orvanta::suitefiles {
namespace {

const double kPi = 4 * std::atan(1.0);

double radians(double degrees) { return degrees * kPi / 180; }
double degrees(double radians) { return radians * 180 / kPi; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The angle between two azimuths, in [0, 180].
double angleBetween(double a, double b) {
  const double d = azimuthIn360(a - b);
  return d > 180 ? 360 - d : d;
}

// The number at the start of `field` and the letters after it: "61SW" ->
// "61", "SW". The number ends at the first letter that cannot continue it
// (an E followed by a digit or sign continues it as an exponent).
std::pair<std::string_view, std::string_view> numberThenLetters(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size()) {
    const char c = field[i];
    if (isDigit(c) || c == '.' || ((c == '-' || c == '+') && i == 0)) {
      ++i;
    } else {
      break;
    }
  }
  return {field.substr(0, i), field.substr(i)};
}

bool hasLetters(std::string_view field) {
  for (const char c : field)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// A number in [low, high], or its problem.
Read<double> numberIn(std::string_view text, double low, double high) {
  Read<double> n = readNumber(text);
  if (n.ok() && !(n.value >= low && n.value <= high)) n.problem = FieldProblem::OutOfRange;
  return n;
}

}  // namespace

std::string_view problemText(FieldProblem problem) {
  switch (problem) {
    case FieldProblem::None: return "";
    case FieldProblem::NotANumber: return "is not a number";
    case FieldProblem::TooLarge: return "is too large for a number";
    case FieldProblem::OutOfRange: return "is out of range";
    case FieldProblem::UnknownLetters: return "has letters that are no compass direction (N, NE, E, SE, S, SW, W, NW)";
    case FieldProblem::LettersAlongStrike: return "has letters that lie along the strike, on neither side";
    case FieldProblem::AzimuthOnVerticalPlane:
      return "is a striae azimuth off the strike of a vertical plane, which cannot give their pitch";
    case FieldProblem::SenseUnknown: return "is no sense of slip (N, R or I, D, S)";
    case FieldProblem::SenseNotShown: return "leaves the sense of slip undecided: the striae lie too near the horizontal "
                                             "for normal or reverse slip, or too near the dip line for dextral or "
                                             "sinistral slip (within 5 degrees)";
  }
  return "";
}

Read<double> readNumber(std::string_view text) {
  // Short decimals without an exponent, most fields of a catalogue: their
  // digits (at most 15) as a whole number and a power of ten up to 10^15 are
  // both exact doubles, so one division rounds correctly and gives the
  // double std::from_chars gives.
  {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const bool negative = n > 0 && text[0] == '-';
    if (n > 0 && (text[0] == '-' || text[0] == '+')) ++i;
    std::uint64_t whole = 0;
    int digits = 0;
    int fraction = -1;  // digits after the point; -1 without a point
    for (; i < n && digits < 15; ++i) {
      const char c = text[i];
      if (isDigit(c)) {
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
        if (fraction >= 0) ++fraction;
      } else if (c == '.' && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
    }
    if (i == n && digits > 0) {
      static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                           1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      double value = static_cast<double>(whole);
      if (fraction > 0) value /= kPowers[fraction];
      return {negative ? -value : value, FieldProblem::None};
    }
  }
  std::string_view digits = text;
  // from_chars takes no plus sign; the field grammar does. One sign only:
  // "+-5" is no number.
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  const std::string_view unsigned_ = !plus && !digits.empty() && digits.front() == '-' ? digits.substr(1) : digits;
  // "inf", "nan" and the like begin with a letter; the grammar wants a digit or point.
  if (unsigned_.empty() || !(isDigit(unsigned_.front()) || unsigned_.front() == '.'))
    return {0, FieldProblem::NotANumber};
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                         std::chars_format::general);
  if (end != digits.data() + digits.size()) return {0, FieldProblem::NotANumber};
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as 0 with its sign: a negative exponent, or no
    // non-zero digit before the point.
    bool tiny = false;
    for (std::size_t i = 0; i + 1 < unsigned_.size(); ++i)
      if (upper(unsigned_[i]) == 'E' && unsigned_[i + 1] == '-') tiny = true;
    if (!tiny) {
      tiny = true;
      for (const char c : unsigned_) {
        if (c == '.' || upper(c) == 'E') break;
        if (c != '0') tiny = false;
      }
    }
    if (!tiny) return {0, FieldProblem::TooLarge};
    return {digits.front() == '-' ? -0.0 : 0.0, FieldProblem::None};
  }
  if (ec != std::errc()) return {0, FieldProblem::NotANumber};
  return {value, FieldProblem::None};
}

bool isNumber(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    if (isDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i == n) return true;
  if (upper(text[i]) != 'E') return false;
  ++i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t exponentStart = i;
  while (i < n && isDigit(text[i])) ++i;
  return i == n && i > exponentStart;
}

double azimuthIn360(double azimuth) {
  // Most azimuths are at most one turn off: no division for them.
  if (azimuth >= 0 && azimuth < 360) return azimuth + 0.0;
  if (azimuth >= 360 && azimuth < 720) return azimuth - 360;
  double a = std::fmod(azimuth, 360.0);
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;  // a hair below 0 lands on 360
  return a + 0.0;          // -0 + 0 is +0
}

double dipDirectionFromStrike(double strike) {
  const double dipDirection = azimuthIn360(strike + 90);
  // A hair below 360 is written as 360 by the record files' 15 digits: it
  // is north, 0, as the range [0, 360) of a dip direction has it.
  if (dipDirection > 359.99999999 && textrec::printForm(dipDirection) == " 360 ") return 0;
  return dipDirection;
}

Read<double> compassAzimuth(std::string_view letters) {
  static constexpr std::array<std::string_view, 8> kPoints = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  if (letters.size() > 2) return {0, FieldProblem::UnknownLetters};
  const std::array<char, 2> up = {letters.empty() ? '\0' : upper(letters[0]),
                                  letters.size() < 2 ? '\0' : upper(letters[1])};
  const std::string_view key(up.data(), letters.size());
  for (std::size_t i = 0; i < kPoints.size(); ++i)
    if (kPoints[i] == key) return {45.0 * static_cast<double>(i), FieldProblem::None};
  return {0, FieldProblem::UnknownLetters};
}

Read<double> readStrike(std::string_view field) {
  if (field.empty() || !hasLetters(field) || isDigit(field.front()) || field.front() == '.' ||
      field.front() == '-' || field.front() == '+') {
    // An azimuth, or a number the grammar reads with an exponent ("3E2").
    Read<double> azimuth = numberIn(field, 0, 360);
    if (azimuth.ok()) azimuth.value = azimuthIn360(azimuth.value);
    return azimuth;
  }
  // Quadrant form: N|S angle E|W.
  const char from = upper(field.front());
  const char towards = upper(field.back());
  if ((from != 'N' && from != 'S') || (towards != 'E' && towards != 'W') || field.size() < 3)
    return {0, FieldProblem::UnknownLetters};
  const Read<double> angle = numberIn(field.substr(1, field.size() - 2), 0, 90);
  if (!angle.ok()) return angle;
  const double a = angle.value;
  double azimuth = 0;
  if (from == 'N') azimuth = towards == 'E' ? a : 360 - a;
  else azimuth = towards == 'E' ? 180 - a : 180 + a;
  return {azimuthIn360(azimuth), FieldProblem::None};
}

Read<DipField> readDip(std::string_view field) {
  // A whole number is a dip without letters, even in exponent form ("6E1").
  const bool whole = readNumber(field).problem != FieldProblem::NotANumber;
  const auto [number, letters] = whole ? std::pair(field, std::string_view()) : numberThenLetters(field);
  const Read<double> dip = numberIn(number, 0, 90);
  if (!dip.ok()) return {{}, dip.problem};
  DipField result{dip.value, std::nullopt};
  if (!letters.empty()) {
    const Read<double> side = compassAzimuth(letters);
    if (!side.ok()) return {{}, side.problem};
    result.side = side.value;
  }
  return {result, FieldProblem::None};
}

Read<double> dipDirectionFromSide(double strike, std::optional<double> side) {
  const double rightHand = dipDirectionFromStrike(strike);
  if (!side) return {rightHand, FieldProblem::None};
  const double off = angleBetween(*side, rightHand);
  if (off == 90) return {0, FieldProblem::LettersAlongStrike};
  return {off < 90 ? rightHand : azimuthIn360(rightHand + 180), FieldProblem::None};
}

Read<StriaeField> readStriae(std::string_view field) {
  // A whole number, even in exponent form ("1.2E2"), is an azimuth.
  const bool whole = readNumber(field).problem != FieldProblem::NotANumber;
  const auto [number, letters] = whole ? std::pair(field, std::string_view()) : numberThenLetters(field);
  if (letters.empty()) {
    const Read<double> azimuth = numberIn(field, 0, 360);
    if (!azimuth.ok()) return {{}, azimuth.problem};
    return {{azimuth.value, std::nullopt}, FieldProblem::None};
  }
  const Read<double> pitch = numberIn(number, 0, 90);
  if (!pitch.ok()) return {{}, pitch.problem};
  const Read<double> end = compassAzimuth(letters);
  if (!end.ok()) return {{}, end.problem};
  return {{pitch.value, end.value}, FieldProblem::None};
}

Read<double> downwardRakeFromPitch(double dipDirection, double pitch, double end) {
  const double strike = dipDirection - 90;
  const double off = angleBetween(end, strike);
  if (off == 90) return {0, FieldProblem::LettersAlongStrike};
  return {off < 90 ? -pitch : pitch - 180, FieldProblem::None};
}

Read<double> downwardRakeFromAzimuth(double dipDirection, double dip, double azimuth) {
  const double strike = dipDirection - 90;
  double beta = azimuthIn360(azimuth - strike);
  if (beta > 180) beta -= 180;  // the up-dip direction of the same striae
  const double b = radians(beta);
  if (dip == 90) {
    if (beta == 0 || beta == 180) return {-beta, FieldProblem::None};
    return {0, FieldProblem::AzimuthOnVerticalPlane};
  }
  if (beta == 0 || beta == 180) return {-beta, FieldProblem::None};
  return {-degrees(std::atan2(std::sin(b), std::cos(b) * std::cos(radians(dip)))), FieldProblem::None};
}

Read<Sense> readSense(std::string_view field) {
  if (field.size() != 1) return {Sense::Normal, FieldProblem::SenseUnknown};
  switch (upper(field.front())) {
    case 'N': return {Sense::Normal, FieldProblem::None};
    case 'R':
    case 'I': return {Sense::Reverse, FieldProblem::None};
    case 'D': return {Sense::Dextral, FieldProblem::None};
    case 'S': return {Sense::Sinistral, FieldProblem::None};
    default: return {Sense::Normal, FieldProblem::SenseUnknown};
  }
}

Read<double> slipRake(double downwardRake, Sense sense) {
  // The pitch of the striae from the horizontal, within the plane.
  const double pitch = std::min(-downwardRake, 180 + downwardRake);
  const bool dipSlip = sense == Sense::Normal || sense == Sense::Reverse;
  if (dipSlip ? pitch < kSenseThreshold : pitch > 90 - kSenseThreshold)
    return {0, FieldProblem::SenseNotShown};
  const double upward = downwardRake + 180;
  // The downward direction has a sinistral strike component (cos R > 0)
  // when it points towards the strike's own end.
  const bool downwardIsSinistral = downwardRake > -90;
  switch (sense) {
    case Sense::Normal: return {downwardRake, FieldProblem::None};
    case Sense::Reverse: return {upward, FieldProblem::None};
    case Sense::Sinistral: return {downwardIsSinistral ? downwardRake : upward, FieldProblem::None};
    case Sense::Dextral: return {downwardIsSinistral ? upward : downwardRake, FieldProblem::None};
  }
  return {0, FieldProblem::SenseUnknown};
}

}  // namespace orvanta::suitefiles
