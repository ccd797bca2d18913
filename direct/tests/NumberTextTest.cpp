#include "direct/NumberText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "textrec/RuntimeError.h"

namespace orvanta::direct {
namespace {

struct TextCase {
  std::string text;
  std::optional<double> number;  // nothing: not a number
};

TEST(NumberFromText, ReadsTheWholeTextWithBlanksAround) {
  const TextCase cases[] = {
      {"72.6", 72.6},     {" -30 ", -30},  {"\t1E3  ", 1000}, {".5", 0.5},
      {"045.50", 45.5},   {"+7", 7},       {"", std::nullopt}, {"   ", std::nullopt},
      {"Plunge", std::nullopt}, {"1 2", std::nullopt}, {"1,5", std::nullopt},
      {"12abc", std::nullopt},  {"inf", std::nullopt},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    if (c.number) {
      EXPECT_EQ(numberFromText(c.text, "tk1"), *c.number);
      continue;
    }
    try {
      numberFromText(c.text, "tk1");
      ADD_FAILURE() << "read as a number";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
      EXPECT_NE(e.detail().find("tk1"), std::string::npos) << e.detail();
      EXPECT_NE(e.detail().find("\"" + c.text + "\""), std::string::npos) << e.detail();
    }
  }
}

TEST(NumberFromText, TooLargeIsAnOverflow) {
  try {
    numberFromText(" 1E999 ", "DIP");
    ADD_FAILURE() << "read as a number";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Overflow);
  }
}

}  // namespace
}  // namespace orvanta::direct
