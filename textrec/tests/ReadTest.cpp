// Input statements: free-format fields read from a record file.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::textrec {
namespace {

class ReadFields : public ::testing::Test {
 protected:
  // Opens slot #2 on a file holding `content`.
  void open(SlotTable& slots, const std::string& content) {
    folder.write("in.txt", content);
    slots.openInput(2, folder.pathOf("in.txt"));
  }

  // The values of input statements of the given sizes, one after another.
  std::vector<Value> read(const std::string& content, const std::vector<int>& statements) {
    SlotTable slots;
    open(slots, content);
    std::vector<Value> values;
    for (int count : statements) {
      const std::vector<Value> got = slots.input(2, count);
      EXPECT_EQ(got.size(), static_cast<std::size_t>(count));
      values.insert(values.end(), got.begin(), got.end());
    }
    return values;
  }

  testsupport::TempFolder folder;
};

TEST_F(ReadFields, TakesFreeFormatFieldsWhateverTheLines) {
  const Value empty;
  const std::vector<Value> countAndRecord = {3, 10, 20, 30};
  struct Case {
    const char* name;
    std::string content;
    std::vector<int> statements;
    std::vector<Value> expected;
  };
  const std::vector<Case> cases = {
      {"count line, then a record line", " 3 \r\n10 20 30\r\n", {1, 3}, countAndRecord},
      {"commas and a line end", "3,10,20\r\n30\r\n", {1, 3}, countAndRecord},
      {"blanks around commas", "3\r\n10 , 20 , 30\r\n", {1, 3}, countAndRecord},
      {"the count statement leaves the rest of its line", "3 10 20 30\r\n", {1, 3}, countAndRecord},
      {"no line end at the end of the file", "3 10 20 30", {1, 3}, countAndRecord},
      {"lone LF line ends", "3\n10 20 30\n", {1, 3}, countAndRecord},
      {"lone CR line ends", "3\r10 20 30\r", {1, 3}, countAndRecord},
      {"tabs count as blanks", "3\t10\t 20,\t30\r\n", {1, 3}, countAndRecord},
      {"an empty line is one empty field, shifting the rest",
       "1\r\n10 20 30\r\n\r\n40 50 60\r\n", {1, 3, 3}, {1, 10, 20, 30, empty, 40, 50}},
      {"an empty line with a lone LF is one empty field too", "10\n\n20", {3}, {10, empty, 20}},
      {"an empty line with a lone CR is one empty field too", "10\r\r20", {3}, {10, empty, 20}},
      {"a line of blanks is one empty field", "10\r\n   \r\n20", {3}, {10, empty, 20}},
      {"nothing between two commas is one empty field", "10,,20", {3}, {10, empty, 20}},
      {"a leading comma is an empty field", ",5", {2}, {empty, 5}},
      {"a comma before the line end leaves an empty field", "3,\r\n10", {3}, {3, empty, 10}},
      {"LF then CR are two line ends", "1\n\r2", {3}, {1, empty, 2}},
      {"number forms", "045.50 .5 -.25 5. 1E3 +7 1e-2", {7}, {45.5, 0.5, -0.25, 5, 1000, 7, 0.01}},
      {"texts", "Plunge 1E inf 0x10 N/A 12a", {6}, {"Plunge", "1E", "inf", "0x10", "N/A", "12a"}},
      {"a quote is a character like any other", "\"a b\"", {2}, {"\"a", "b\""}},
      {"8-bit bytes are taken as they are", "\xe9t\xe9 5\r\n", {2}, {"\xe9t\xe9", 5}},
      {"a too-small magnitude reads as 0", "1e-400", {1}, {0.0}},
      // An editor's UTF-8 byte-order mark is skipped at the very start only.
      {"a byte-order mark at the start is skipped", "\xEF\xBB\xBF" "3\r\n10 20 30\r\n", {1, 3}, countAndRecord},
      {"a byte-order mark before an empty line", "\xEF\xBB\xBF\r\n5", {2}, {empty, 5}},
      {"a byte-order mark after the start is a character", "3 \xEF\xBB\xBF" "10", {2}, {3, "\xEF\xBB\xBF" "10"}},
      {"a second byte-order mark is a character", "\xEF\xBB\xBF\xEF\xBB\xBF" "3", {1}, {"\xEF\xBB\xBF" "3"}},
      {"the first two bytes of a mark are a character", "\xEF\xBB" "3", {1}, {"\xEF\xBB" "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.content, c.statements), c.expected);
  }
}

TEST_F(ReadFields, InputPastTheEndFailsAtTheMissingField) {
  SlotTable slots;
  open(slots, "10 20\r\n   ");
  slots.openOutput(3, folder.pathOf("out.txt"));
  slots.print(3, {{"written before", Separator::LineEnd}});
  try {
    slots.input(2, 3);
    ADD_FAILURE() << "three fields from two";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::InputPastEndOfFile);
    EXPECT_EQ(e.detail(), "slot #2, \"" + folder.pathOf("in.txt") + "\"");
  }
  // The two fields were taken: the next statement finds nothing either.
  EXPECT_THROW(slots.readField(2), RuntimeError);
  // What was printed before the failure reaches its file.
  slots.closeAll();
  EXPECT_EQ(folder.read("out.txt"), "written before\r\n");
}

TEST_F(ReadFields, AnEmptyFileHasNoField) {
  SlotTable slots;
  open(slots, "");
  EXPECT_TRUE(slots.input(2, 0).empty());
  try {
    slots.readField(2);
    ADD_FAILURE() << "a field from an empty file";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::InputPastEndOfFile);
  }
}

TEST_F(ReadFields, TellsTheLineOfEachFieldAndTheEnd) {
  // Every kind of line end counts once; an empty line is a field of its own
  // line; blanks at the end leave nothing to read.
  SlotTable slots;
  open(slots, "3 10\r\n20,30\n\r\n\r40 \r\n  ");
  struct Expected {
    Value value;
    std::uint64_t line;  // where the field stands
  };
  const Expected fields[] = {{3, 1}, {10, 1}, {20, 2}, {30, 2}, {{}, 3}, {{}, 4}, {40, 5}};
  for (const Expected& field : fields) {
    EXPECT_FALSE(slots.atEndOfInput(2));
    EXPECT_EQ(slots.inputLine(2), field.line);
    EXPECT_EQ(slots.readField(2), field.value) << "line " << field.line;
  }
  EXPECT_EQ(slots.inputLine(2), 6u);
  EXPECT_TRUE(slots.atEndOfInput(2));
  EXPECT_THROW(slots.readField(2), RuntimeError);

  // The same in one call per field.
  SlotTable again;
  open(again, "3 10\r\n20,30\n\r\n\r40 \r\n  ");
  const bool ends[] = {false, true, false, true, true, true, true};
  Value value;
  SlotTable::FieldPlace place;
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    ASSERT_TRUE(again.readFieldIfAny(2, value, place));
    EXPECT_EQ(value, fields[i].value);
    EXPECT_EQ(place.line, fields[i].line);
    EXPECT_EQ(place.endedLine, ends[i]) << "field " << i;
  }
  EXPECT_FALSE(again.readFieldIfAny(2, value, place));
}

TEST_F(ReadFields, AFailingStatementGivesTheFieldsReadBeforeIt) {
  SlotTable slots;
  open(slots, "1 10 20");
  std::vector<Value> values;
  slots.input(2, 1, values);
  EXPECT_EQ(values, (std::vector<Value>{1}));
  EXPECT_THROW(slots.input(2, 3, values), RuntimeError);
  EXPECT_EQ(values, (std::vector<Value>{10, 20}));
}

TEST_F(ReadFields, ANumberTooLargeFailsAndTheReaderMovesPastIt) {
  SlotTable slots;
  open(slots, "1E999, 5\r\n");
  try {
    slots.readField(2);
    ADD_FAILURE() << "1E999 was read";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Overflow);
    EXPECT_NE(e.detail().find("slot #2"), std::string::npos) << e.detail();
    EXPECT_NE(e.detail().find("\"1E999\""), std::string::npos) << e.detail();
  }
  EXPECT_EQ(slots.readField(2), Value(5));
}

TEST_F(ReadFields, WhatIsPrintedReadsBackAsTheSameValues) {
  const std::vector<Value> values = {45,       -30,  1.0 / 3.0, 180 - 30.1,        0.5,   1e15,
                                     2.5e-7,   72.6, "Plunge",  123456789012345.0, -0.001};
  {
    SlotTable slots;
    slots.openOutput(3, folder.pathOf("round.txt"));
    std::vector<PrintItem> line;
    for (const Value& v : values) line.push_back({v, Separator::Zone});
    line.back().separator = Separator::LineEnd;
    slots.print(3, line);
  }  // the table writes out the slot as it goes
  SlotTable slots;
  slots.openInput(2, folder.pathOf("round.txt"));
  const std::vector<Value> back = slots.input(2, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    if (values[i].isNumber() && back[i].isNumber())
      EXPECT_EQ(printForm(back[i].number()), printForm(values[i].number()));
    else
      EXPECT_EQ(back[i], values[i]);
  }
}

// Fields of every length up to the reader's limits, far from the end of
// what has been read and at the very end of the file, read as the number
// grammar reads them on its own (parseDecimal): the reader's quick passes
// over short decimals give the same doubles, and leave the same fields to
// the general reader.
TEST_F(ReadFields, ShortDecimalsReadAsTheNumberGrammarReadsThem) {
  const std::vector<std::string> fields = {
      "7",        "45",        "0",         "-0",         "+3",        "270.5",      "-179.5",    ".5",
      "-.25",     "5.",        "0.05",      "1234567",    "12345678",  "123456.7",   "1234567.8", "12.34567",
      "1.234567", "123.4567",  "0.000001",  "-9999999",   "045.50",    "00000000.5", "99999999999999.9",
      "1e2",      "4.5e+1",    "123456789012345", "1234567890123456", "x7",         "7x",        "1.2.3",
      "-",        "+.",        "."};
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    const auto expected = [&]() -> Value {
      if (const auto number = parseDecimal(field)) return *number;
      return field;
    }();
    // Far from the end: the field, a blank and more after it; at the end
    // of the file, with and without a line end.
    for (const std::string& after : {std::string(" 1 2 3 4 5 6 7 8 9 10 11 12\r\n"), std::string("\r\n"),
                                      std::string()}) {
      SCOPED_TRACE(after.size());
      const std::vector<Value> got = read(field + after, {1});
      ASSERT_EQ(got.size(), 1u);
      if (expected.isNumber() && got[0].isNumber()) {
        EXPECT_EQ(std::signbit(got[0].number()), std::signbit(expected.number()));
        EXPECT_EQ(got[0].number(), expected.number());
      } else {
        EXPECT_EQ(got[0], expected);
      }
    }
  }
}

// inputNumbers reads the leading short decimals of a statement and leaves
// the rest, blanks before it aside, to input(): together they read what
// input() alone reads, line ends and all.
TEST_F(ReadFields, NumbersFirstThenTheRestReadsTheSameStatements) {
  const std::string content =
      "3\r\n30 60 -30\r\n10,x,30\r\n\r\n1e2 .5 7\n  12.5\t-4 ,\r\n0 0 0\rtext 1 2\r\n";
  const std::vector<int> statements = {1, 3, 3, 1, 3, 3, 3, 3};
  std::vector<Value> whole;
  std::vector<std::uint64_t> wholeLines;
  {
    SlotTable slots;
    open(slots, content);
    for (int count : statements) {
      const std::vector<Value> got = slots.input(2, count);
      whole.insert(whole.end(), got.begin(), got.end());
      wholeLines.push_back(slots.inputLine(2));
    }
  }
  SlotTable slots;
  open(slots, content);
  std::vector<Value> byParts;
  std::vector<std::uint64_t> lines;
  for (int count : statements) {
    double numbers[3] = {};
    const std::size_t taken = slots.inputNumbers(2, std::span(numbers, static_cast<std::size_t>(count)));
    for (std::size_t i = 0; i < taken; ++i) byParts.emplace_back(numbers[i]);
    const std::vector<Value> rest = slots.input(2, count - static_cast<int>(taken));
    byParts.insert(byParts.end(), rest.begin(), rest.end());
    lines.push_back(slots.inputLine(2));
  }
  EXPECT_EQ(byParts, whole);
  EXPECT_EQ(lines, wholeLines);
  EXPECT_EQ(whole[5], Value("x"));
  EXPECT_TRUE(slots.atEndOfInput(2));
}

// A catalogue line of short decimals is read as a whole statement when the
// reader holds enough after it; each form below stands where that is so,
// and inputNumbers with input() must read what input() alone reads, the
// sign of a zero, the line reached and the fields left for later alike.
TEST_F(ReadFields, WholeStatementsReadAsFieldByField) {
  struct Case {
    const char* lines;
    std::vector<int> statements;
  };
  const std::vector<Case> cases = {
      {"234.2 60.4 -37.6\r\n", {3}},
      {"1 2 3\n", {3}},                      // LF alone
      {"-0 +5 .5\r\n", {3}},                // signs, a zero's sign, no whole digits
      {"5. -0.0 1234567\r\n", {3}},         // no fraction digits, seven digits
      {"12345678 1 2\r\n", {3}},            // eight digits
      {"1.2345678 1 2\r\n", {3}},           // eight digits and a point
      {"1  2 3\r\n", {3}},                  // two blanks
      {"1\t2 3\r\n", {3}},                  // a tab
      {"1 2 3 \r\n", {3}},                  // a blank before the line end
      {"1 2 3\r4 5 6\r\n", {3, 3}},         // a CR alone
      {"1,2,3\r\n", {3}},                   // commas
      {"  7 8 9\r\n", {3}},                 // blanks first
      {"1 2 3 4 5 6\r\n", {3, 3}},          // two statements on a line
      {"1 2 3 4\r\n", {4}},                 // four fields
      {"1.2.3 4 5\r\n", {3}},               // a text
      {"1 2\r\n3\r\n", {3}},                // a statement over two lines
      {"- 1 2\r\n", {3}},                   // a sign alone
      {"1e2 3 4\r\n", {3}},                 // an exponent
      {"3 4 1e2\r\n", {3}},                 // an exponent last
      {"1 2 3,\r\n", {3}},                  // a comma after the last field
      {"10 20 30\r\n\r\n", {3, 1}},        // an empty line after
      {"1 2 3\r\n", {1, 1, 1}},             // one field a statement
  };
  // After each case, lines enough that the reader holds more than the
  // window it reads a statement in.
  const std::string after = "0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n0 0 0\r\n";
  // A value with its number's bits, so that -0 and 0 differ.
  const auto shown = [](const Value& value) {
    if (!value.isNumber()) return value.isText() ? "text " + value.text() : std::string("empty");
    return "number " + std::to_string(std::bit_cast<std::uint64_t>(value.number()));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string content = std::string(c.lines) + after;
    std::vector<int> statements = c.statements;
    statements.insert(statements.end(), 10, 3);
    std::vector<std::string> whole;
    std::vector<std::uint64_t> wholeLines;
    {
      SlotTable slots;
      open(slots, content);
      for (int count : statements) {
        for (const Value& value : slots.input(2, count)) whole.push_back(shown(value));
        wholeLines.push_back(slots.inputLine(2));
      }
    }
    SlotTable slots;
    open(slots, content);
    std::vector<std::string> byParts;
    std::vector<std::uint64_t> lines;
    for (int count : statements) {
      double numbers[4] = {};
      const std::size_t taken = slots.inputNumbers(2, std::span(numbers, static_cast<std::size_t>(count)));
      for (std::size_t i = 0; i < taken; ++i) byParts.push_back(shown(Value(numbers[i])));
      for (const Value& value : slots.input(2, count - static_cast<int>(taken))) byParts.push_back(shown(value));
      lines.push_back(slots.inputLine(2));
    }
    EXPECT_EQ(byParts, whole);
    EXPECT_EQ(lines, wholeLines);
  }
}

}  // namespace
}  // namespace orvanta::textrec
