// The field conventions one by one: tables of hand-derived cases, and the
// striae-to-slip chain checked against the geometry of the hanging block's
// displacement over a grid of planes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "convert/FaultSlip.h"
#include "suitefiles/ImportNotation.h"
#include "textrec/Number.h"

namespace orvanta::suitefiles {
namespace {

using P = FieldProblem;

struct NumberCase {
  const char* name;
  const char* text;
  double value;
  FieldProblem problem;
};

// The table covers what the field grammar takes and refuses. Exponent forms, a single leading sign
// and a point with digits on only one side are accepted. A value too small for a double reads as 0
// with no problem, while one too large is TooLarge. Infinity, hexadecimal, trailing letters, the
// empty text and any doubled sign are NotANumber.
TEST(ImportNotation, ReadsNumbersOfTheFieldGrammar) {
  const NumberCase cases[] = {
      {"whole", "175", 175, P::None},
      {"exponent form of the inversion tables", "1.7500000e+002", 175, P::None},
      {"plus sign", "+12", 12, P::None},
      {"no digit before the point", "-.5", -0.5, P::None},
      {"no digit after the point", "5.", 5, P::None},
      {"short decimal", "-123.456", -123.456, P::None},
      {"more digits than a short decimal", "0.1234567890123456789", 0.1234567890123456789, P::None},
      {"a long whole number", "123456789012345678", 123456789012345678.0, P::None},
      {"too small reads as zero", "1e-999", 0, P::None},
      {"too large", "1e999", 0, P::TooLarge},
      {"exponent without digits", "1e", 0, P::NotANumber},
      {"infinity", "inf", 0, P::NotANumber},
      {"hexadecimal", "0x10", 0, P::NotANumber},
      {"letters after", "45S", 0, P::NotANumber},
      {"empty", "", 0, P::NotANumber},
      {"two signs", "+-5", 0, P::NotANumber},
      {"two signs, a long number", "+-5.00000000000000001", 0, P::NotANumber},
      {"two minus signs", "--5", 0, P::NotANumber},
      {"minus then plus", "-+5", 0, P::NotANumber},
  };
  // SCOPED_TRACE tags every failure with the row's name, so a failing case in the table can be
  // found.
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Read<double> n = readNumber(c.text);
    EXPECT_EQ(n.problem, c.problem);
    // Rows that expect a problem are checked on the problem alone. Good reads are compared with
    // EXPECT_EQ, not EXPECT_NEAR, so readNumber must land on the very double the compiler makes of
    // the literal, e.g. for 0.1234567890123456789.
    if (c.problem == P::None) {
      EXPECT_EQ(n.value, c.value);
    }
  }
}

// The dip direction as a record file writes it: in [0, 360) after the
// rounding to 15 digits too.
TEST(ImportNotation, DipDirectionsAreWrittenFrom0ToBelow360) {
  struct DipDirectionCase {
    double strike;
    const char* written;
  };
  // The dip direction is the strike plus 90, wrapped: 300 gives 390, written as 30.
  // 269.9999999999999 gives 359.9999999999999, which 15 digits would print as 360, so it must come
  // out as 0. 269.999999999999 gives 359.999999999999, which fits in 15 digits and stays.
  const DipDirectionCase cases[] = {
      {300, " 30 "},
      {270, " 0 "},
      {-90, " 0 "},
      {269.9999999999999, " 0 "},        // 359.9999999999999, 360 in 15 digits
      {-90.0000000000001, " 0 "},        // the same from below -90
      {269.999999999999, " 359.999999999999 "},
      {269.99999999, " 359.99999999 "},
      {-90.00000000000001, " 0 "},       // a hair below 0 wraps to 360, that is 0
  };
  for (const DipDirectionCase& c : cases) {
    SCOPED_TRACE(textrec::compactForm(c.strike));
    const double dipDirection = dipDirectionFromStrike(c.strike);
    // printForm writes the number with a blank on each side, hence the spaces in the expected
    // texts.
    EXPECT_EQ(textrec::printForm(dipDirection), c.written);
    // This checks the double itself and not only its print. Values that would print as 360 must
    // therefore be returned as 0, and not as a value just below 360.
    EXPECT_TRUE(dipDirection >= 0 && dipDirection < 360);
  }
}

// Every number reads to the double the suite's field reader gives it, over
// decimals of every length and with exponents.
TEST(ImportNotation, NumbersReadAsTheFieldReaderReadsThem) {
  // A fixed seed gives the same 20000 texts on every run, so a failure can be reproduced.
  std::mt19937 random(5);
  // choice gives 0 to 5; each test choice(random) == 0 is a one-in-six chance of a minus sign, of
  // no point and of an exponent.
  std::uniform_int_distribution<int> length(1, 20), digit(0, 9), choice(0, 5);
  int compared = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string text = choice(random) == 0 ? "-" : "";
    const int digits = length(random);
    // A point of -1, or equal to digits, never matches i inside the loop, so no point is written.
    // A point of 0 writes it before the first digit, as in ".123".
    const int point = choice(random) == 0 ? -1 : std::uniform_int_distribution<int>(0, digits)(random);
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    // Exponents run from -30 to 30. The texts stay within the range of a double, so both readers
    // must succeed on every one.
    if (choice(random) == 0) text += "e" + std::to_string(std::uniform_int_distribution<int>(-30, 30)(random));
    // parseDecimal is the reference: readNumber must return exactly its double for every generated
    // text.
    const std::optional<double> expected = textrec::parseDecimal(text);
    const Read<double> got = readNumber(text);
    ASSERT_TRUE(expected.has_value()) << text;
    ASSERT_TRUE(got.ok()) << text;
    EXPECT_EQ(got.value, *expected) << text;
    ++compared;
  }
  EXPECT_EQ(compared, 20000);
}

struct StrikeCase {
  const char* text;
  double azimuth;
  FieldProblem problem;
};

// A quadrant strike is measured from N or S toward E or W. N30E is 30, N30W is 360 - 30 = 330,
// S45W is 180 + 45 = 225 and S45E is 180 - 45 = 135. An azimuth of 360 wraps to 0, and letters may
// be lower case. A quadrant angle over 90 and an azimuth of 400 are OutOfRange, while letters in
// the order E..N, or letters with no angle, are UnknownLetters.
TEST(ImportNotation, ReadsStrikesAsAzimuthsOrQuadrants) {
  const StrikeCase cases[] = {
      {"300", 300, P::None},     {"360", 0, P::None},       {"N30E", 30, P::None},
      {"N30W", 330, P::None},    {"S45W", 225, P::None},    {"S45E", 135, P::None},
      {"n90e", 90, P::None},     {"S0E", 180, P::None},     {"N95E", 0, P::OutOfRange},
      {"E30N", 0, P::UnknownLetters}, {"400", 0, P::OutOfRange}, {"NE", 0, P::UnknownLetters},
  };
  for (const StrikeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Read<double> strike = readStrike(c.text);
    EXPECT_EQ(strike.problem, c.problem);
    if (c.problem == P::None) {
      EXPECT_EQ(strike.value, c.azimuth);
    }
  }
}

struct SideCase {
  const char* name;
  double strike;
  const char* dip;
  double dipDirection;
  FieldProblem problem;
};

// With no letters the right-hand rule adds 90 to the strike. Letters pick whichever of strike + 90
// and strike - 90 lies within 90 degrees of their compass direction. With strike 30, NE (45) is 75
// from 120 and N (0) is 60 from 300. With strike 45, NE lies 90 from both sides, so it is
// LettersAlongStrike. With strike 300, "s" (180) is 30 from 210.
TEST(ImportNotation, DipLettersChooseTheSideOfTheStrike) {
  const SideCase cases[] = {
      {"no letters: right-hand rule", 30, "60", 120, P::None},
      {"strike 300 gives dip direction 30", 300, "60", 30, P::None},
      {"letters on the right-hand side", 30, "60SE", 120, P::None},
      {"letters 75 degrees off the right-hand side", 30, "60NE", 120, P::None},
      {"letters on the other side", 30, "60NW", 300, P::None},
      {"one letter on the other side", 30, "61N", 300, P::None},
      {"lower case", 300, "45s", 210, P::None},
      {"letters along the strike", 45, "60NE", 0, P::LettersAlongStrike},
      {"no compass direction", 30, "60X", 0, P::UnknownLetters},
      {"dip beyond 90", 30, "95SE", 0, P::OutOfRange},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Read<DipField> dip = readDip(c.dip);
    // The result starts out holding readDip's problem. A dip that fails to read (60X, 95SE) is
    // then checked against the expected problem without calling dipDirectionFromSide.
    Read<double> dipDirection{0, dip.problem};
    if (dip.ok()) dipDirection = dipDirectionFromSide(c.strike, dip.value.side);
    EXPECT_EQ(dipDirection.problem, c.problem);
    if (c.problem == P::None) {
      EXPECT_EQ(dipDirection.value, c.dipDirection);
    }
  }
}

struct StriaeCase {
  const char* name;
  double dipDirection;
  double dip;
  const char* striae;
  double downwardRake;
  FieldProblem problem;
};

// A downward rake is never positive in these rows. A pitch from the strike's own end (N or E here)
// is negated: 30N gives -30. A pitch from the other end is taken from 180 first: 30S gives -(180 -
// 30) = -150. For an azimuth, beta is measured from the strike. At 45, tan 45 / cos 60 = 2, and
// atan 2 = 63.43, so the rake is -63.43. An up-dip azimuth names the same line as the dip
// direction, so it gives -90 too. On a vertical plane, cos 90 is 0, so only azimuths along the
// strike are accepted.
TEST(ImportNotation, StriaeGiveTheRakeOfTheirDownwardDirection) {
  const StriaeCase cases[] = {
      // Strike 30: its ends are 30 (named by N or E) and 210 (S or W).
      {"pitch from the strike's own end", 120, 60, "30N", -30, P::None},
      {"pitch from the other end", 120, 60, "30S", -150, P::None},
      {"E names the end at 30", 120, 60, "80E", -80, P::None},
      {"W names the end at 210", 120, 60, "80W", -100, P::None},
      {"the dip line from either end", 120, 60, "90W", -90, P::None},
      {"a letter across the strike", 90, 60, "30E", 0, P::LettersAlongStrike},
      {"a pitch beyond 90", 120, 60, "95N", 0, P::OutOfRange},
      // Azimuths on the plane DD 90, D 60 (strike 0): tan(pitch) = tan(beta) / cos(60).
      {"azimuth of the dip direction", 90, 60, "90", -90, P::None},
      {"azimuth left of the dip direction", 90, 60, "45", -63.43494882292201, P::None},
      {"azimuth right of the dip direction", 90, 60, "135", -116.56505117707799, P::None},
      {"azimuth of the up-dip direction", 90, 60, "270", -90, P::None},
      {"azimuth along the strike", 90, 60, "0", 0, P::None},
      {"azimuth along the strike's other end", 90, 60, "180", -180, P::None},
      {"horizontal striae on a vertical plane", 90, 90, "180", -180, P::None},
      {"azimuth off the strike of a vertical plane", 90, 90, "100", 0, P::AzimuthOnVerticalPlane},
  };
  for (const StriaeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Read<StriaeField> striae = readStriae(c.striae);
    Read<double> rake{0, striae.problem};
    if (striae.ok()) {
      // A striae field with a named end is a pitch and needs only the dip direction. One with no
      // end is an azimuth, which also needs the dip to project it onto the plane.
      rake = striae.value.end ? downwardRakeFromPitch(c.dipDirection, striae.value.angle, *striae.value.end)
                              : downwardRakeFromAzimuth(c.dipDirection, c.dip, striae.value.angle);
    }
    EXPECT_EQ(rake.problem, c.problem);
    if (c.problem == P::None) {
      // The rake is compared within 1e-9 and not exactly, because the azimuth cases pass through
      // trigonometry.
      EXPECT_NEAR(rake.value, c.downwardRake, 1e-9);
    }
  }
}

struct SenseCase {
  double downwardRake;
  Sense sense;
  double rake;
  FieldProblem problem;
};

// Normal keeps a downward rake and Reverse adds 180 to it: -30 becomes 150. Sinistral keeps it
// when its horizontal part points to the strike's end, as with -30 (cosine positive), and flips it
// when the part points the other way: -150 becomes 30. Dextral does the opposite. Normal and
// Reverse need a pitch at least 5 from the horizontal (-4.9 and -175.1 fail). Dextral and
// Sinistral need one at least 5 from the dip line (-85.1 and -94.9 fail).
TEST(ImportNotation, TheSenseSelectsTheDirectionAlongTheStriae) {
  const SenseCase cases[] = {
      {-30, Sense::Normal, -30, P::None},     {-30, Sense::Reverse, 150, P::None},
      {-30, Sense::Sinistral, -30, P::None},  {-30, Sense::Dextral, 150, P::None},
      {-150, Sense::Normal, -150, P::None},   {-150, Sense::Reverse, 30, P::None},
      {-150, Sense::Sinistral, 30, P::None},  {-150, Sense::Dextral, -150, P::None},
      // The threshold: 5 degrees of pitch from the horizontal or the dip line.
      {-5, Sense::Normal, -5, P::None},       {-4.9, Sense::Normal, 0, P::SenseNotShown},
      {-175.1, Sense::Reverse, 0, P::SenseNotShown}, {0, Sense::Reverse, 0, P::SenseNotShown},
      {-85, Sense::Dextral, 95, P::None},     {-85.1, Sense::Sinistral, 0, P::SenseNotShown},
      {-94.9, Sense::Dextral, 0, P::SenseNotShown},  {-90, Sense::Normal, -90, P::None},
  };
  for (const SenseCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.downwardRake) + " sense " + std::to_string(static_cast<int>(c.sense)));
    const Read<double> rake = slipRake(c.downwardRake, c.sense);
    EXPECT_EQ(rake.problem, c.problem);
    if (c.problem == P::None) {
      EXPECT_EQ(rake.value, c.rake);
    }
  }
  // Sense letters are read by readSense: "i" gives Reverse, and a letter it does not know gives
  // SenseUnknown.
  EXPECT_EQ(readSense("i").value, Sense::Reverse);
  EXPECT_EQ(readSense("X").problem, P::SenseUnknown);
}

// The displacement of the hanging block of the plane (DD, D) with rake R.
struct Vector {
  // Down is positive downward, so normal slip, which moves the hanging block down, has a positive
  // down component.
  double north, east, down;
};
// The vector is cos r along the strike plus sin r along the up-dip line. The strike unit is (cos
// phi, sin phi, 0) with phi = DD - 90, and the up-dip unit is (sin phi cos d, -cos phi cos d, -sin
// d). A rake of -90 thus gives the down-dip line, with down = sin d > 0.
Vector slipVector(double dipDirection, double dip, double rake) {
  // 4 atan(1) is pi, so k turns degrees into radians.
  const double k = 4 * std::atan(1.0) / 180;
  const double phi = (dipDirection - 90) * k, d = dip * k, r = rake * k;
  return {std::cos(r) * std::cos(phi) + std::sin(r) * std::cos(d) * std::sin(phi),
          std::cos(r) * std::sin(phi) - std::sin(r) * std::cos(d) * std::cos(phi), -std::sin(r) * std::sin(d)};
}

// Over a grid of planes and striae azimuths, the slip a sense selects lies
// along the striae (its trend is their azimuth or its opposite), and moves
// the hanging block down for normal, up for reverse, along the strike for
// sinistral and against it for dextral.
TEST(ImportNotation, SlipFromAnAzimuthLiesAlongTheStriaeWithItsSense) {
  const double k = 4 * std::atan(1.0) / 180;
  int checked = 0;
  // There are 10 dip directions (3 to 336), 4 dips and 16 azimuths (1 to 346), so with four senses
  // at most 2560 slips are checked.
  for (double dipDirection = 3; dipDirection < 360; dipDirection += 37) {
    for (const double dip : {10.0, 35.0, 60.0, 85.0}) {
      for (double azimuth = 1; azimuth < 360; azimuth += 23) {
        const Read<double> downward = downwardRakeFromAzimuth(dipDirection, dip, azimuth);
        // No dip in the grid is 90, so every azimuth must give a downward rake.
        ASSERT_TRUE(downward.ok());
        for (const Sense sense : {Sense::Normal, Sense::Reverse, Sense::Dextral, Sense::Sinistral}) {
          const Read<double> rake = slipRake(downward.value, sense);
          // A sense that the rake cannot show within the 5-degree thresholds is passed over, not
          // counted.
          if (!rake.ok()) continue;
          const Vector s = slipVector(dipDirection, dip, rake.value);
          const double trend = std::atan2(s.east, s.north) / k;
          // Taking the absolute difference modulo 180 folds opposite trends together. A trend of
          // -179 against azimuth 1 gives 180 + 360 = 540, and 540 mod 180 = 0. An offset just
          // under 180 counts as aligned too.
          const double off = std::fmod(std::fabs(trend - azimuth) + 360, 180.0);
          EXPECT_TRUE(off < 1e-6 || off > 180 - 1e-6) << dipDirection << ' ' << dip << ' ' << azimuth;
          // This projects the slip onto the strike's unit vector, at azimuth DD - 90.
          const double alongStrike = s.north * std::cos((dipDirection - 90) * k) + s.east * std::sin((dipDirection - 90) * k);
          switch (sense) {
            case Sense::Normal: EXPECT_GT(s.down, 0); break;
            case Sense::Reverse: EXPECT_LT(s.down, 0); break;
            case Sense::Sinistral: EXPECT_GT(alongStrike, 0); break;
            case Sense::Dextral: EXPECT_LT(alongStrike, 0); break;
          }
          ++checked;
        }
      }
    }
  }
  // Requiring over 2000 of the 2560 checks the skipped senses cannot hollow out the test.
  EXPECT_GT(checked, 2000);
}

}  // namespace
}  // namespace orvanta::suitefiles
