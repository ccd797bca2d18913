// Numbers as record files and text fields write them, and the field grammar
// that reads them back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/Value.h"

namespace orvanta::textrec {
namespace {

// One expected rendering: printing `value` must give exactly `expected`, and `name` labels the
// case when it fails.
struct FormCase {
  const char* name;
  double value;
  const char* expected;
};

// printForm keeps a sign position, which is a blank for zero or positive values and '-' for
// negative ones, and it always ends with one blank. Magnitudes from 10^-5 up to just below 10^15
// are written plainly with at most 15 significant digits. Outside that range it uses an exponent
// with a sign and at least two digits, so 1e-7 gives " 1E-07 ".
TEST(PrintForm, RendersSignMagnitudeAndTrailingBlank) {
  const std::vector<FormCase> cases = {
      {"positive whole", 45, " 45 "},
      {"negative whole", -30, "-30 "},
      {"one digit, two, three, four", 9, " 9 "},
      {"two digits", 10, " 10 "},
      {"three digits", 999, " 999 "},
      {"four digits", 1000, " 1000 "},
      {"tenths below 1", 0.7, " 0.7 "},
      {"tenths of three whole digits", -999.9, "-999.9 "},
      {"tenths of four whole digits", 1000.5, " 1000.5 "},
      {"zero", 0.0, " 0 "},
      {"negative zero takes the blank", -0.0, " 0 "},
      {"one third, 15 significant digits", 1.0 / 3.0, " 0.333333333333333 "},
      {"inexact difference rounds back", 180 - 30.1, " 149.9 "},
      {"half", 0.5, " 0.5 "},
      {"negative fraction", -0.25, "-0.25 "},
      {"largest whole with all digits", 123456789012345.0, " 123456789012345 "},
      {"negative large whole", -999999999999999.0, "-999999999999999 "},
      {"fraction keeps 15 digits", 123456.7890123456, " 123456.789012346 "},
      {"fraction rounding to a whole", 2.0000000000000004, " 2 "},
      {"10^15 takes an exponent", 1e15, " 1E+15 "},
      {"large with digits", 1234567890123456789.0, " 1.23456789012346E+18 "},
      {"just below 10^15 rounds up", 999999999999999.9, " 1E+15 "},
      {"largest double is cut, not rounded past itself", std::numeric_limits<double>::max(),
       " 1.79769313486231E+308 "},
      {"just below where the cut starts", 1.797693134862314e308, " 1.79769313486231E+308 "},
      {"smallest plain magnitude", 1e-5, " 0.00001 "},
      {"small fraction", 0.000123, " 0.000123 "},
      {"below 10^-5 takes an exponent", 1e-7, " 1E-07 "},
      {"negative small", -2.5e-7, "-2.5E-07 "},
      {"subnormal", std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-324 "},
  };
  // SCOPED_TRACE puts the case name into any failure message, because one test runs many cases.
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printForm(c.value), c.expected);
  }
}

TEST(PrintForm, WritesAFieldBackInItsOwnForm) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"045.50", " 45.5 "}, {"+7", " 7 "}, {"-.25", "-0.25 "}, {"5.", " 5 "},
      {"1E3", " 1000 "},    {"-0", " 0 "}, {"2.50e-1", " 0.25 "},
  };
  for (const auto& [field, expected] : cases) {
    SCOPED_TRACE(field);
    // A field that is not a number yields no value, so the ASSERT stops this case before the
    // dereference below.
    const auto value = parseDecimal(field);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(printForm(*value), expected);
  }
}

// plainForm has no sign blank and no trailing blank, and it writes every digit out in place of an
// exponent. It still keeps 15 significant digits, so 123456789012345678901 ends in six zeros and
// 1e20 is a 1 followed by twenty zeros.
TEST(PlainForm, NeverUsesAnExponent) {
  const std::vector<FormCase> cases = {
      {"whole", 60, "60"},
      {"fraction", 115.65, "115.65"},
      {"computed fraction", 115.65000000000001, "115.65"},
      {"negative", -30.01, "-30.01"},
      {"below one", 0.999, "0.999"},
      {"zero", 0.0, "0"},
      {"negative zero", -0.0, "0"},
      {"one third", 1.0 / 3.0, "0.333333333333333"},
      {"10^20 padded with zeros", 1e20, "100000000000000000000"},
      {"large, 15 digits then zeros", 123456789012345678901.0, "123456789012346000000"},
      {"10^-7", 1e-7, "0.0000001"},
      {"small with digits", -1.25e-9, "-0.00000000125"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plainForm(c.value), c.expected);
  }
}

TEST(NumberForms, NonFiniteValuesAreFailuresNotText) {
  // Both forms run through the same checks: infinity must throw Overflow and NaN must throw
  // InvalidProcedureCall, so neither reaches a file as text.
  for (const auto& form : {printForm, plainForm}) {
    try {
      form(std::numeric_limits<double>::infinity());
      ADD_FAILURE() << "infinity was written";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Overflow);
    }
    try {
      form(std::numeric_limits<double>::quiet_NaN());
      ADD_FAILURE() << "NaN was written";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::InvalidProcedureCall);
    }
  }
}

// The grammar is an optional sign, then digits with at most one point and at least one digit on
// some side of it, then optionally E or e, an optional sign and digits. An exponent with many
// leading zeros still counts as its value: "1e0000000000000000000001" is 10.
TEST(ParseDecimal, AcceptsTheFieldGrammar) {
  const std::vector<std::pair<const char*, double>> cases = {
      {"0", 0.0},        {"45", 45.0},      {"-30", -30.0},     {"+7", 7.0},
      {".5", 0.5},       {"-.25", -0.25},   {"+.25", 0.25},     {"5.", 5.0},
      {"045.50", 45.5},  {"1E3", 1000.0},   {"1e3", 1000.0},    {"1E+3", 1000.0},
      {"25E-1", 2.5},    {"-1.5e-2", -0.015}, {".5E1", 5.0},    {"5.E1", 50.0},
      {"00000", 0.0},    {"1e0000000000000000000001", 10.0},
      {"0.1", 0.1},      {"149.9", 149.9},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    const auto value = parseDecimal(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, expected);
  }
}

// Any text outside the grammar gives no value and stays text. This includes blanks before or
// after, a comma as the point, hex digits, names of infinity or NaN, a lone sign or point, and an
// exponent without digits.
TEST(ParseDecimal, RejectsEverythingElseAsText) {
  const std::vector<const char*> cases = {
      "",      "+",     "-",    ".",     "+.",   "E3",    ".E3",   "1E",    "1E+",  "1e-",
      "1E3.5", "1..2",  "1.2.", "--1",   "+-1",  "1-",    "inf",   "-inf",  "nan",  "Infinity",
      "0x10",  "1d3",   " 1",   "1 ",    "1,5",  "12a",   "Plunge", "N/A",  "1E3E3", "\t1",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseDecimal(text).has_value());
  }
}

TEST(ParseDecimal, TooLargeIsOverflowAndTooSmallIsZero) {
  // A magnitude past the largest double throws Overflow, with the field text in the detail. An
  // exponent with more digits than an integer holds still overflows.
  for (const char* text : {"1E309", "-1e400", "1.8e308", "99999999999999999999e300", "1e99999999999999999999"}) {
    SCOPED_TRACE(text);
    try {
      parseDecimal(text);
      ADD_FAILURE() << "no overflow";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Overflow);
      EXPECT_NE(e.detail().find(text), std::string::npos) << e.detail();
    }
  }
  // A magnitude below the smallest subnormal reads as zero without failing, and a leading minus
  // keeps the sign bit, so "-1e-400" gives -0.0.
  const std::vector<std::pair<const char*, bool>> tiny = {
      {"1e-400", false}, {"-1e-400", true}, {"0.0000001e-330", false}, {"1e-99999999999999999999", false}};
  for (const auto& [text, negative] : tiny) {
    SCOPED_TRACE(text);
    const auto value = parseDecimal(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 0.0);
    EXPECT_EQ(std::signbit(*value), negative);
  }
}

TEST(ParseDecimal, ReadsBackEveryPrintForm) {
  // The field inside a print form: without the blank of the sign position
  // and the trailing blank.
  const auto field = [](const std::string& printed) {
    // This drops the trailing blank, so " 45.5 " becomes " 45.5" and "-30 " becomes "-30".
    const std::string_view f(printed.data(), printed.size() - 1);
    // This drops the sign blank only when it is a blank, so " 45.5" becomes "45.5" and a minus
    // sign stays.
    return f[0] == ' ' ? f.substr(1) : f;
  };
  // Values of at most 15 significant digits come back exactly; others come
  // back as the value of their 15 digits, which prints the same again.
  const std::vector<double> exact = {45.5, -30.0, 1e15, -1.23456789012345e18, 2.5e-7, 1e-5,
                                     0.1, 123456789012345.0, 1e300, -7e-300, 0.5};
  // These values have more than 15 significant digits, so they read back as a different double
  // that gives the same print form.
  const std::vector<double> rounded = {1.0 / 3.0,         180 - 30.1, -2.0 / 3.0 * 1e-9, 1.0 / 7.0 * 1e20,
                                       1.019744873046875, std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::denorm_min()};
  for (const auto* values : {&exact, &rounded}) {
    for (double value : *values) {
      const std::string printed = printForm(value);
      SCOPED_TRACE(printed);
      const auto back = parseDecimal(field(printed));
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(printForm(*back), printed);
      // Only values from the exact list must come back bit for bit.
      if (values == &exact) {
        EXPECT_EQ(*back, value);
      }
      // The plain form must also read back to a value whose plain form is the same text.
      const auto plainBack = parseDecimal(plainForm(value));
      ASSERT_TRUE(plainBack.has_value());
      EXPECT_EQ(plainForm(*plainBack), plainForm(value));
    }
  }
}

// An empty value counts as 0 and numbers pass through unchanged, while text fails with
// TypeMismatch and its detail quotes the text.
TEST(Value, ToNumberCountsEmptyAsZeroAndRefusesText) {
  EXPECT_EQ(Value().toNumber(), 0.0);
  EXPECT_EQ(Value(-12.5).toNumber(), -12.5);
  EXPECT_EQ(Value(7).toNumber(), 7.0);
  try {
    Value("Plunge").toNumber();
    ADD_FAILURE() << "a text gave a number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
    EXPECT_NE(e.detail().find("\"Plunge\""), std::string::npos) << e.detail();
  }
  // A text that looks like a number is still a text: only the reader turns
  // fields into numbers.
  EXPECT_THROW(Value("45").toNumber(), RuntimeError);
}

}  // namespace
}  // namespace orvanta::textrec
