/*
 * Checks numberFromText and compactForm against tables of cases. A text either reads as a number
 * or throws a RuntimeError of kind TypeMismatch. Its detail names the field and quotes the text,
 * with control characters and quotes escaped. A very long text is cut in the middle of the quote,
 * and a number out of range throws an Overflow instead. Each compact text must match exactly and
 * must read back through parseDecimal to the same value.
 */
#include "direct/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::direct {
namespace {

struct TextCase {
  std::string text;
  std::optional<double> number;  // nothing: not a number
  // Left null, the expected quote is the text between plain double quotes.
  const char* quoted = nullptr;  // as the message quotes it, when not "text" as it stands
};

TEST(NumberFromText, ReadsTheWholeTextWithBlanksAround) {
  const TextCase cases[] = {
      {"72.6", 72.6},     {" -30 ", -30},  {"\t1E3  ", 1000}, {".5", 0.5},
      {"045.50", 45.5},   {"+7", 7},       {"", std::nullopt}, {"   ", std::nullopt},
      {"Plunge", std::nullopt}, {"1 2", std::nullopt}, {"1,5", std::nullopt},
      {"12abc", std::nullopt},  {"inf", std::nullopt},
      // What the user typed is shown, never sent raw to the message box.
      {"30\n45", std::nullopt, R"("30\n45")"},
      {"\x1b[2J30", std::nullopt, R"("\x1b[2J30")"},
      {"say \"30\"", std::nullopt, R"("say \"30\"")"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    if (c.number) {
      // Exact equality holds because reading "72.6" gives the nearest double, which is also what
      // the literal 72.6 gives.
      EXPECT_EQ(numberFromText(c.text, "the plunge (DIP)"), *c.number);
      continue;
    }
    try {
      numberFromText(c.text, "the plunge (DIP)");
      // Reached only when no exception was thrown for a text that should fail.
      ADD_FAILURE() << "read as a number";
    } catch (const RuntimeError& e) {
      const std::string quoted = c.quoted != nullptr ? c.quoted : "\"" + c.text + "\"";
      EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
      EXPECT_EQ(e.detail(), "the plunge (DIP) holds " + quoted + ", not a number");
    }
  }
}

TEST(NumberFromText, ALongTextIsShortenedInTheMessage) {
  // The text is 100,004 characters and starts with digits, so a reader that stopped after "30"
  // would wrongly accept it.
  const std::string text = "30" + std::string(100'000, 'x') + "45";
  try {
    numberFromText(text, "argument P");
    ADD_FAILURE() << "read as a number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
    // The detail keeps the head and tail of the text around "..." and stays under 200 characters.
    EXPECT_LT(e.detail().size(), 200u);
    EXPECT_EQ(e.detail().rfind("argument P holds \"30x", 0), 0u) << e.detail();
    EXPECT_NE(e.detail().find("xxx...xxx"), std::string::npos) << e.detail();
    EXPECT_TRUE(e.detail().ends_with("xxx45\", not a number")) << e.detail();
  }
}

TEST(NumberFromText, TooLargeIsAnOverflow) {
  try {
    // 1E999 lies beyond the largest double, about 1.8e308, so it is an Overflow rather than a
    // TypeMismatch.
    numberFromText(" 1E999 ", "DIP");
    ADD_FAILURE() << "read as a number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Overflow);
  }
}

struct CompactCase {
  const char* name;
  double value;
  const char* text;
};

TEST(CompactForm, ShortestTextThatReadsBack) {
  // AHairAbove, the next double above 115.65, needs all 17 significant digits to read back.
  const CompactCase cases[] = {
      {"Whole", 30, "30"},
      {"Hundredths", 115.65, "115.65"},
      {"Negative", -30.01, "-30.01"},
      {"BelowOne", 0.999, "0.999"},
      {"NegativeZero", -0.0, "0"},
      {"AHairAbove", std::nextafter(115.65, 200.0), "115.65000000000002"},
      {"Subnormal", 1e-320, "1e-320"},
      {"Huge", 1e308, "1e+308"},
      {"Largest", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {"Smallest", -std::numeric_limits<double>::denorm_min(), "-5e-324"},
  };
  for (const CompactCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compactForm(c.value), c.text);
    // Negative zero prints as "0", so its read-back value is expected as 0.0.
    EXPECT_EQ(textrec::parseDecimal(compactForm(c.value)), c.value == 0 ? 0.0 : c.value);
  }
  // Infinity and NaN get no read-back check; NaN never compares equal to itself.
  EXPECT_EQ(compactForm(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(compactForm(std::nan("")), "nan");
}

}  // namespace
}  // namespace orvanta::direct
