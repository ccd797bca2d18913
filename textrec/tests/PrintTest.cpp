// Print statements: the layout of lines in a record file, and the same
// statements aimed at a window.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::textrec {
namespace {

using Statement = std::vector<PrintItem>;
constexpr auto Z = Separator::Zone;
constexpr auto A = Separator::Adjacent;
constexpr auto L = Separator::LineEnd;

class PrintToFile : public ::testing::Test {
 protected:
  // Runs the statements on slot #3 and returns what the file holds.
  std::string printed(const std::vector<Statement>& statements) {
    SlotTable slots;
    slots.openOutput(3, folder.pathOf("out.txt"));
    for (const Statement& s : statements) slots.print(3, s);
    slots.close(3);
    return folder.read("out.txt");
  }

  testsupport::TempFolder folder;
};

TEST_F(PrintToFile, LaysOutItemsInZonesAndRunsThemTogether) {
  struct Case {
    const char* name;
    std::vector<Statement> statements;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"one number and a line end keeps the blank after it", {{{45, L}}}, " 45 \r\n"},
      {"no items is a line end alone", {{}}, "\r\n"},
      {"adjacent numbers and a text", {{{1, A}, {2, A}, {3, A}, {"Done!", L}}}, " 1  2  3 Done!\r\n"},
      {"five texts at the zone starts",
       {{{"72.6", Z}, {"71.8", Z}, {"25.6", Z}, {"Plunge", Z}, {"Trend", L}}},
       "72.6          71.8          25.6          Plunge        Trend\r\n"},
      {"a 14-character text pushes the next item to 28",
       {{{"abcdefghijklmn", Z}, {"x", L}}},
       "abcdefghijklmn              x\r\n"},
      {"a 20-character text pushes the next item to 28",
       {{{"abcdefghijklmnopqrst", Z}, {"x", L}}},
       "abcdefghijklmnopqrst        x\r\n"},
      {"an empty value writes nothing, its zone still counts", {{{Value(), Z}, {Value(), Z}, {7, L}}},
       std::string(28, ' ') + " 7 \r\n"},
      {"texts are written unchanged", {{{" a, \"b\" ", L}}}, " a, \"b\" \r\n"},
      {"the column is kept between statements",
       {{{45, A}}, {{"x", Z}}, {{1, Z}}, {{2, L}}, {{3, Z}, {4, L}}},
       " 45 x" + std::string(9, ' ') + " 1 " + std::string(11, ' ') + " 2 \r\n 3 " + std::string(11, ' ') +
           " 4 \r\n"},
      {"an open line is continued by an empty statement's line end", {{{"a", A}}, {}, {{"b", L}}},
       "a\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(printed(c.statements), c.expected);
  }
}

TEST_F(PrintToFile, FaultSlipLineHasItsDigitsAtTheirColumns) {
  const std::string file = printed({{{45, Z}, {120, Z}, {-30, Z}, {200, L}}});
  ASSERT_EQ(file.size(), 47u + 2u);
  const std::string line = file.substr(0, 47);
  EXPECT_EQ(file.substr(47), "\r\n");
  std::string expected(47, ' ');
  expected.replace(1, 2, "45");
  expected.replace(15, 3, "120");
  expected.replace(28, 3, "-30");
  expected.replace(43, 3, "200");
  EXPECT_EQ(line, expected);
}

TEST_F(PrintToFile, EveryLineEndsWithCrLfAndNeverBreaksByItself) {
  const std::string longText(5000, 'x');
  EXPECT_EQ(printed({{{longText, Z}, {1, L}}, {{2, L}}}),
            longText + std::string(5012 - 5000, ' ') + " 1 \r\n 2 \r\n");
}

// The lines counted in a file are its CR LF pairs wherever they stand:
// lone CRs and LFs, CR CR LF and LF CR among them, pairs at every offset
// of an output longer than the slot's buffer and than a byte can count.
TEST_F(PrintToFile, TheLinesInAFileAreItsCrLfPairs) {
  std::mt19937 random(20261214);
  const std::string pieces[] = {"\r", "\n", "\r\n", "\r\r\n", "\n\r", "x", "yz"};
  std::string text;
  while (text.size() < 300000) text += pieces[random() % std::size(pieces)];
  std::uint64_t pairs = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++pairs;
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("out.txt"));
  slots.print(3, {{text, A}});
  slots.print(3, {{text.substr(0, 4097), L}});
  slots.close(3);
  std::uint64_t more = 0;
  const std::string tail = text.substr(0, 4097) + "\r\n";
  for (std::size_t at = tail.find("\r\n"); at != std::string::npos; at = tail.find("\r\n", at + 2)) ++more;
  // A pair may also span the two statements.
  const std::uint64_t across = text.back() == '\r' && tail.front() == '\n' ? 1 : 0;
  EXPECT_EQ(slots.linesInFile(3), pairs + more + across);
}

TEST_F(PrintToFile, AStatementWithANumberThatCannotBeWrittenWritesNothing) {
  // The items before the infinity or NaN are not written either, and the
  // column stays where the statements before left it.
  const double notWritable[] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (const double value : notWritable) {
    SCOPED_TRACE(value);
    SlotTable slots;
    slots.openOutput(3, folder.pathOf("out.txt"));
    slots.print(3, {{"a", Z}});
    EXPECT_THROW(slots.print(3, {{"x", Z}, {1, A}, {value, L}}), RuntimeError);
    slots.print(3, {{"b", L}});
    slots.close(3);
    EXPECT_EQ(folder.read("out.txt"), "a" + std::string(13, ' ') + "b\r\n");
  }
}

// A statement of numbers laid out apart from any slot (renderNumbers) and
// printed with printRendered writes what print writes; printRendered
// takes only whole lines on a slot at the start of a line.
TEST_F(PrintToFile, NumbersRenderedAheadPrintAsTheStatementDoes) {
  const std::vector<Statement> statements = {
      {{45, Z}, {120, Z}, {-30, Z}, {200, L}},
      {{60.4, Z}, {359.9, Z}, {0.5, Z}, {-0.25, L}},
      {{1234567890123.5, Z}, {1e15, Z}, {-2.5e-7, A}, {1.0 / 3.0, L}},
      {{Value(), Z}, {7, A}, {Value(), L}},
      {{0.1, A}, {99999999999999.9, L}},
  };
  for (const Statement& statement : statements) {
    SCOPED_TRACE(printed({statement}));
    std::vector<char> text(statement.size() * kLongestRenderedItem);
    const std::size_t length = renderNumbers(statement, text.data());
    {
      SlotTable slots;
      slots.openOutput(3, folder.pathOf("rendered.txt"));
      slots.printRendered(3, std::string_view(text.data(), length));
      slots.printRendered(3, std::string_view(text.data(), length));
    }
    EXPECT_EQ(folder.read("rendered.txt"), printed({statement, statement}));
  }
  char text[2 * kLongestRenderedItem];
  EXPECT_THROW(renderNumbers(std::vector<PrintItem>{{"a", L}}, text), RuntimeError);
  EXPECT_THROW(renderNumbers(std::vector<PrintItem>{{std::numeric_limits<double>::infinity(), L}}, text),
               RuntimeError);
  SlotTable slots;
  slots.openOutput(3, folder.pathOf("out.txt"));
  EXPECT_THROW(slots.printRendered(3, " 1 "), RuntimeError);  // no line end
  slots.print(3, {{"a", Z}});
  EXPECT_THROW(slots.printRendered(3, " 1 \r\n"), RuntimeError);  // not at the start of a line
}

// A window that records what a print statement asks of it.
class RecordingWindow : public WindowTarget {
 public:
  void drawText(std::string_view text) override { calls.push_back("draw[" + std::string(text) + "]"); }
  void endLine() override { calls.push_back("endLine"); }
  std::vector<std::string> calls;
};

TEST(PrintToWindow, DrawsItemsAndEndsLines) {
  struct Case {
    const char* name;
    std::vector<Statement> statements;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"record numbers run on, then Done! ends the line",
       {{{1, A}}, {{2, A}}, {{3, A}}, {{"Done!", L}}},
       {"draw[ 1 ]", "draw[ 2 ]", "draw[ 3 ]", "draw[Done!]", "endLine"}},
      {"no items is a line end alone", {{}}, {"endLine"}},
      {"a text with leading blanks is drawn whole", {{{"   Direction", L}}}, {"draw[   Direction]", "endLine"}},
      {"texts and a number on one line",
       {{{"A new file ", A}, {"out.txt", A}, {" is ready.", L}}},
       {"draw[A new file ]", "draw[out.txt]", "draw[ is ready.]", "endLine"}},
      {"an empty value draws nothing", {{{Value(), A}, {Value(), L}}}, {"endLine"}},
      {"a zone separator adds no blanks at a window", {{{"a", Z}, {"b", L}}},
       {"draw[a]", "draw[b]", "endLine"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingWindow window;
    for (const Statement& s : c.statements) SlotTable::print(window, s);
    EXPECT_EQ(window.calls, c.expected);
  }
  RecordingWindow window;
  EXPECT_THROW(SlotTable::print(window, {{"x", A}, {std::numeric_limits<double>::infinity(), L}}), RuntimeError);
  EXPECT_TRUE(window.calls.empty()) << "half a statement drawn";
}

}  // namespace
}  // namespace orvanta::textrec
