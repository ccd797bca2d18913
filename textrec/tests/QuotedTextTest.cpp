/*
 * Tests quotedText, which wraps a user-typed string in double quotes, escapes newlines, control
 * bytes, quotes and NUL as backslash sequences, leaves backslashes and bytes above 127 unchanged,
 * and cuts a long text in its middle down to a given length.
 */
#include <gtest/gtest.h>

#include <string>

#include "textrec/RuntimeError.h"

namespace orvanta {
namespace {

TEST(QuotedText, ShowsWhatTheUserTypedSafely) {
  struct Row {
    const char* name;
    std::string typed;
    std::string shown;
  };
  const Row rows[] = {
      {"a Windows path keeps its backslashes", "C:\\Orvanta\\in.txt", "\"C:\\Orvanta\\in.txt\""},
      {"a newline is escaped", "in\n.txt", "\"in\\n.txt\""},
      {"an escape sequence is escaped", "\x1b[2Jx", "\"\\x1b[2Jx\""},
      {"a quote is escaped", "a\"b", "\"a\\\"b\""},
      {"an embedded NUL is shown", std::string("a\0b", 3), "\"a\\x00b\""},
      {"bytes above 127 pass unchanged", "B\xc3\xa9zier", "\"B\xc3\xa9zier\""},
  };
  for (const Row& row : rows) EXPECT_EQ(quotedText(row.typed), row.shown) << row.name;
}

TEST(QuotedText, ShortensALongTextInItsMiddle) {
  const std::string typed = std::string(100, 'a') + std::string(100, 'z');
  const std::string shown = quotedText(typed, 21);
  // With a limit of 21, the 200-character text keeps nine characters from each end around three
  // dots: 9 + 3 + 9 = 21 inside the quotes.
  EXPECT_EQ(shown, "\"aaaaaaaaa...zzzzzzzzz\"");
  // A text exactly at the limit is kept whole, with no dots.
  EXPECT_EQ(quotedText(std::string(21, 'x'), 21), "\"" + std::string(21, 'x') + "\"");
}

}  // namespace
}  // namespace orvanta
