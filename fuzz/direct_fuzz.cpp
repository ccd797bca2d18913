// Property fuzz target for the calculator: its number reader and its three
// angle operations.
//
// The input is three numbers, V, N and E (0 for one that is missing or no
// number); V and N are also the plunge P and the trend T. With the first
// byte even, they are texts separated by line ends, as the user types them
// into the fields: each reads as a finite number or fails as a Type
// mismatch (not a number, the field named) or an Overflow (beyond the
// doubles), and a number is what the grammar reads with the blanks around
// it dropped. With the first byte odd, they are raw doubles of 8 bytes each
// (finite values only: the operations take finite angles).
//
// Every operation either gives finite results in the documented ranges,
// cut down to their decimals (trend 0 to 360, plunge -90 to 90, angles 0 to
// 180, multiples of 0.01; the sum 0 to 3, a multiple of 0.001), or fails
// with a Division by zero for a line along an axis (the angle within a hair
// of its axis) or an Overflow for an angle beyond 10^300, never anything
// else and never a NaN. The combined operations agree with the single
// ones, failure for failure.
//
// Geometry: for angles up to a million degrees each result is its exact
// value, computed again in long double from the frame (plunge arcsin cV,
// trend the azimuth of (cN, cE), V arccos(sin P), N arccos(cos P cos T),
// E arccos(cos P sin T), the sum of the squared cosines), cut down: never
// rounded up or toward zero. A line of moderate plunge converts to angles
// whose squared cosines sum to about 1 and which convert back to about the
// same plunge and trend.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "direct/Angles.h"
#include "direct/NumberText.h"
#include "textrec/RuntimeError.h"

namespace {

using orvanta::ErrorKind;
using orvanta::RuntimeError;
using orvanta::fuzz::fail;
using namespace orvanta::direct;

constexpr std::size_t kNumbers = 3;

// The number in a field's text, or nothing when it is no number.
std::optional<double> readField(std::string_view text) {
  std::string_view trimmed = text;
  while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
  try {
    const double value = numberFromText(text, "tk1");
    if (!std::isfinite(value)) fail("a field read as a number that is not finite", text);
    if (!orvanta::fuzz::matchesNumberGrammar(trimmed)) fail("a text outside the grammar read as a number", text);
    return value;
  } catch (const RuntimeError& e) {
    const bool number = orvanta::fuzz::matchesNumberGrammar(trimmed);
    if (e.kind() == ErrorKind::TypeMismatch) {
      if (number) fail("a number of the grammar is a type mismatch", text);
      if (e.detail().find("tk1") == std::string::npos) fail("a type mismatch does not name its field", e.what());
    } else if (e.kind() != ErrorKind::Overflow || !number) {
      fail("a field failed of another kind", e.what());
    }
    return std::nullopt;
  }
}

// The outcome of one operation: its results, or the kind it failed with.
struct Outcome {
  std::vector<double> results;
  std::optional<ErrorKind> failure;
  bool operator==(const Outcome&) const = default;
};

Outcome run(const std::function<std::vector<double>()>& operation) {
  Outcome outcome;
  try {
    outcome.results = operation();
  } catch (const RuntimeError& e) {
    if (e.kind() != ErrorKind::DivisionByZero && e.kind() != ErrorKind::Overflow)
      fail("an operation failed of another kind", e.what());
    outcome.failure = e.kind();
  }
  return outcome;
}

// A result cut down to `scale` (100 or 1000) is a whole number of units, as
// computed: 360 + T adds the cut T to 360 in doubles, which need not give
// the double nearest the hundredth, only one within a rounding of it.
bool isCut(double value, double scale) {
  return std::fabs(value * scale - std::nearbyint(value * scale)) <= 1e-9 * std::fmax(1, std::fabs(value * scale));
}

void checkRange(const char* what, double value, double low, double high, bool highIncluded, double scale) {
  if (!std::isfinite(value)) fail(what, "not finite");
  if (value < low || value > high || (!highIncluded && value == high)) fail(what, std::to_string(value));
  if (!isCut(value, scale)) fail(what, "not cut to its decimals: " + std::to_string(value));
}

void checkTrend(double t) { checkRange("trend out of 0 to 360", t, 0, 360, false, 100); }
void checkPlunge(double p) { checkRange("plunge out of -90 to 90", p, -90, 90, true, 100); }
void checkAngle(double a) { checkRange("angle out of 0 to 180", a, 0, 180, true, 100); }

// ---- The same geometry in long double, written from the frame -------------
//
// For angles up to a million degrees, every result is the exact value cut
// DOWN to its decimals: it lies at most one unit below the exact value and
// never above it (a hair of slack either way for the rounding of doubles; a
// value that is exactly a whole unit may show the unit below).

const long double kPi = std::acos(-1.0L);
long double radians(double degrees) { return static_cast<long double>(degrees) * kPi / 180; }
long double degrees(long double radians) { return radians * 180 / kPi; }
bool ordinary(std::initializer_list<double> angles) {
  for (double angle : angles)
    if (std::fabs(angle) > 1e6) return false;
  return true;
}

void checkCutDown(const char* what, double result, long double exact, double unit, long double slack,
                  bool circular = false) {
  long double below = exact - result;  // how far the cut went down
  if (circular) below = std::remainder(below, 360.0L);
  if (below < -slack || below > unit + slack)
    fail(what, std::to_string(result) + " for " + std::to_string(static_cast<double>(exact)));
}

void checkGeometry(double v, double n, double e, const Outcome& plunge, const Outcome& trend,
                   const Outcome& vertical, const Outcome& north, const Outcome& east, const Outcome& sum) {
  const double p = v, t = n;
  const long double cV = std::cos(radians(v)), cN = std::cos(radians(n)), cE = std::cos(radians(e));
  if (!plunge.failure && ordinary({v}) && cV < 0.9999999L)
    checkCutDown("plunge is not arcsin cV cut down", plunge.results[0], degrees(std::asin(cV)), 0.01, 1e-6L);
  // The trend of a line that is nearly vertical rests on cosines too small
  // to compare.
  if (!trend.failure && ordinary({n, e}) && std::fabs(cN) + std::fabs(cE) > 1e-6L)
    checkCutDown("trend is not the azimuth cut down", trend.results[0], degrees(std::atan2(cE, cN)), 0.01, 1e-6L,
                 true);
  if (ordinary({p, t})) {
    const long double sinP = std::sin(radians(p)), cosP = std::cos(radians(p));
    const long double cosT = std::cos(radians(t)), sinT = std::sin(radians(t));
    // Near an axis the arc cosine magnifies the rounding of its argument.
    if (!vertical.failure)
      checkCutDown("V is not arccos(sin P) cut down", vertical.results[0], degrees(std::acos(sinP)), 0.01, 1e-5L);
    if (!north.failure)
      checkCutDown("N is not arccos(cos P cos T) cut down", north.results[0], degrees(std::acos(cosP * cosT)), 0.01,
                   1e-5L);
    if (!east.failure)
      checkCutDown("E is not arccos(cos P sin T) cut down", east.results[0], degrees(std::acos(cosP * sinT)), 0.01,
                   1e-5L);
  }
  if (!sum.failure && ordinary({v, n, e}))
    checkCutDown("the sum of squares is not cut down", sum.results[0], cV * cV + cN * cN + cE * cE, 0.001, 1e-9L);
}

// The smallest difference of two trends, in degrees.
double trendDifference(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

// Whether `angle` lies within a hair (10^-5 degrees) of `target` modulo
// `period`. A cosine evaluates to exactly 0, 1 or -1 only there; for angles
// beyond a million degrees the reduction to radians blurs that, so any
// such angle may.
bool near(double angle, double target, double period) {
  return std::fabs(angle) > 1e6 || std::fabs(std::remainder(angle - target, period)) < 1e-5;
}

// A failure only where it is documented: a division by zero for a line
// along an axis (`alongAnAxis`), an overflow for an angle too large to be
// turned into radians.
void checkFailure(const char* operation, const Outcome& outcome, bool alongAnAxis,
                  std::initializer_list<double> angles) {
  if (outcome.failure == ErrorKind::DivisionByZero && !alongAnAxis)
    fail("a division by zero for a line along no axis", operation);
  if (outcome.failure == ErrorKind::Overflow) {
    bool huge = false;
    for (double angle : angles) huge = huge || std::fabs(angle) > 1e300;
    if (!huge) fail("an overflow for angles of ordinary size", operation);
  }
}

void checkOperations(const double v, const double n, const double e) {
  const double p = v, t = n;

  const Outcome trend = run([&] { return std::vector{trendFromAngles(n, e)}; });
  const Outcome plunge = run([&] { return std::vector{plungeFromAngles(v)}; });
  const Outcome both = run([&] {
    const PlungeTrend r = plungeTrendFromAngles(v, n, e);
    return std::vector{r.plunge, r.trend};
  });
  if (!trend.failure) checkTrend(trend.results[0]);
  if (!plunge.failure) checkPlunge(plunge.results[0]);
  checkFailure("trend from angles", trend, near(n, 90, 180), {n, e});
  checkFailure("plunge from angles", plunge, near(v, 180, 360), {v});
  // The trend comes first: its failure is the combined failure.
  const Outcome expectedBoth = trend.failure   ? trend
                               : plunge.failure ? plunge
                                                : Outcome{{plunge.results[0], trend.results[0]}, std::nullopt};
  if (!(both == expectedBoth)) fail("plunge and trend differ from their single operations", "");

  const Outcome vertical = run([&] { return std::vector{verticalFromPlungeTrend(p, t)}; });
  const Outcome north = run([&] { return std::vector{northFromPlungeTrend(p, t)}; });
  const Outcome east = run([&] { return std::vector{eastFromPlungeTrend(p, t)}; });
  const Outcome angles = run([&] {
    const DirectionAngles r = anglesFromPlungeTrend(p, t);
    return std::vector{r.vertical, r.north, r.east};
  });
  for (const Outcome* single : {&vertical, &north, &east})
    if (!single->failure) checkAngle(single->results[0]);
  checkFailure("angle V from plunge and trend", vertical, near(p, 90, 180), {p});
  checkFailure("angle N from plunge and trend", north, near(p, 0, 180) && near(t, 0, 180), {p, t});
  checkFailure("angle E from plunge and trend", east, near(p, 0, 180) && near(t, 90, 180), {p, t});
  const Outcome expectedAngles =
      vertical.failure ? vertical
      : north.failure  ? north
      : east.failure   ? east
                       : Outcome{{vertical.results[0], north.results[0], east.results[0]}, std::nullopt};
  if (!(angles == expectedAngles)) fail("the angles differ from their single operations", "");

  const Outcome sum = run([&] { return std::vector{sumOfSquares(v, n, e)}; });
  checkFailure("sum of squares", sum, false, {v, n, e});
  if (!sum.failure) checkRange("sum of squares out of 0 to 3", sum.results[0], 0, 3, true, 1000);
  checkGeometry(v, n, e, plunge, trend, vertical, north, east, sum);

  // A line of moderate plunge and its angles, there and back.
  if (!angles.failure && std::fabs(p) <= 80 && t >= 0 && t <= 360) {
    const double tv = angles.results[0], tn = angles.results[1], te = angles.results[2];
    const Outcome check = run([&] { return std::vector{sumOfSquares(tv, tn, te)}; });
    if (check.failure || std::fabs(check.results[0] - 1) > 0.01)
      fail("the angles of a line are no direction", std::to_string(p) + " " + std::to_string(t));
    const Outcome back = run([&] {
      const PlungeTrend r = plungeTrendFromAngles(tv, tn, te);
      return std::vector{r.plunge, r.trend};
    });
    if (back.failure) fail("the angles of a line do not convert back", std::to_string(p) + " " + std::to_string(t));
    if (std::fabs(back.results[0] - p) > 0.03 || trendDifference(back.results[1], t) > 0.2)
      fail("the angles of a line convert back to another line",
           std::to_string(p) + " " + std::to_string(t) + " -> " + std::to_string(back.results[0]) + " " +
               std::to_string(back.results[1]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<double> numbers;
  if ((data[0] & 1) == 0) {
    // The first three lines are the fields; one that is no number counts
    // as 0 for the operations.
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (std::size_t field = 0; field < kNumbers; ++field) {
      const std::size_t end = rest.find('\n');
      numbers.push_back(readField(rest.substr(0, end)).value_or(0.0));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  } else {
    for (std::size_t at = 1; at + sizeof(double) <= size && numbers.size() < kNumbers; at += sizeof(double)) {
      double number = 0;
      std::memcpy(&number, data + at, sizeof number);
      if (std::isfinite(number)) numbers.push_back(number);
    }
  }
  numbers.resize(kNumbers, 0.0);
  checkOperations(numbers[0], numbers[1], numbers[2]);
  return 0;
}
