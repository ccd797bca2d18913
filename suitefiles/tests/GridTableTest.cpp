// The grid tables of the damped inversion: the turned-over rule on its
// values, the reader's 2-D and 4-D rows in any number form, its messages,
// and the satsi import that turns the same rows over.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "suitefiles/GridTable.h"
#include "suitefiles/ImportFocal.h"
#include "textrec/RuntimeError.h"

namespace orvanta::suitefiles {
namespace {

// One row of the turned-over table: the input plane in degrees and the record turnedOver must
// return, with a name that SCOPED_TRACE prints when the row fails.
struct TurnCase {
  const char* name;
  double dipDirection, dip, rake;
  FocalRecord expected;
};

// Derived by hand: past 90 the dip is 180 - dip, the dip direction turns by
// 180 and the rake changes sign; dip directions are taken modulo 360.
// (The slip vectors of both forms are compared in the stress core's tests.)
TEST(TurnedOver, DipDirectionModulo360AndOverturnedDips) {
  // For "overturned and over 360", dip 98 is past 90, so the dip becomes 180 - 98 = 82, the dip
  // direction 432 + 180 = 612 reduces to 252, and the rake -45 becomes 45. A dip of exactly 90 is
  // not past 90 and stays as given.
  const TurnCase cases[] = {
      {"a plane in range passes", 175, 60, -90, {175, 60, -90}},
      {"over 360", 432, 60, -90, {72, 60, -90}},
      {"exactly 360 is north", 360, 45, 30, {0, 45, 30}},
      {"negative", -10, 30, 10, {350, 30, 10}},
      {"overturned", 90, 120, 90, {270, 60, -90}},
      {"overturned and over 360", 432, 98, -45, {252, 82, 45}},
      {"overturned into 360", 200, 100, 180, {20, 80, -180}},
      {"vertical stays", 10, 90, 30, {10, 90, 30}},
      {"dip 180 is flat, turned", 0, 180, 10, {180, 0, -10}},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional means the plane was refused, so has_value is asserted before any field is
    // read.
    const std::optional<FocalRecord> got = turnedOver(c.dipDirection, c.dip, c.rake);
    ASSERT_TRUE(got.has_value());
    EXPECT_DOUBLE_EQ(got->dipDirection, c.expected.dipDirection);
    EXPECT_DOUBLE_EQ(got->dip, c.expected.dip);
    EXPECT_DOUBLE_EQ(got->rake, c.expected.rake);
  }
  // Inputs turnedOver must refuse: a dip below 0 or above 180, a rake beyond 180, and a NaN dip
  // direction. A dip direction of any finite size is reduced modulo 360 rather than refused.
  const std::tuple<double, double, double> refused[] = {
      {0, -1, 0}, {0, 181, 0}, {0, 45, 181}, {std::nan(""), 45, 0}};
  for (const auto& [dd, dip, rake] : refused) {
    EXPECT_FALSE(turnedOver(dd, dip, rake).has_value()) << dd << ' ' << dip << ' ' << rake;
  }
}

// What one readGridTable call gives back: the table and the what() text of every warning passed to
// its callback.
struct Read {
  GridTable table;
  std::vector<std::string> warnings;
};

// Reads text as a file named "grid.txt"; with skipBad false a bad line throws RuntimeError out of
// this helper, with skipBad true it becomes a warning.
Read readText(const std::string& text, bool skipBad = false) {
  std::istringstream in(text);
  Read read;
  // The lambda captures read by reference, so the warnings land in the same object that is
  // returned.
  read.table = readGridTable(in, "grid.txt", skipBad, [&](const RuntimeError& e) { read.warnings.push_back(e.what()); });
  return read;
}

TEST(GridTable, TwoAndFourDimensionalRowsInAnyNumberForm) {
  // Three data rows: the comment and the blank line are not rows, and columns may be split by
  // spaces, commas or tabs, with numbers in fixed or exponent form.
  const Read two = readText("# x y dd dip rake\n1 2 1.7500000e+002 6.0000000e+001 -9.0000000e+001\n\n"
                            "1,2,432,98,-45\n3\t-1\t10\t20\t30\n");
  // Five columns per row make a 2-D table, whose rows keep z and t as 0 in `at`.
  ASSERT_EQ(two.table.dimensions, 2);
  ASSERT_EQ(two.table.rows.size(), 3u);
  EXPECT_EQ(two.table.rows[0].at, (std::array<double, 4>{1, 2, 0, 0}));
  EXPECT_EQ(two.table.rows[0].plane.dipDirection, 175);
  EXPECT_EQ(two.table.rows[0].plane.dip, 60);
  EXPECT_EQ(two.table.rows[0].line, 2u);
  // The comma row 432, 98, -45 is turned over by the same rule as turnedOver, giving 252, 82, 45.
  EXPECT_EQ(two.table.rows[1].plane.dipDirection, 252);
  EXPECT_EQ(two.table.rows[1].plane.dip, 82);
  EXPECT_EQ(two.table.rows[1].plane.rake, 45);
  EXPECT_EQ(two.table.rows[2].at, (std::array<double, 4>{3, -1, 0, 0}));

  // Seven columns make a 4-D table, with x y z t ahead of the plane.
  const Read four = readText("1 2 3 4 175 60 -90\n1e0 2 3 4.0 10 20 30\n");
  ASSERT_EQ(four.table.dimensions, 4);
  ASSERT_EQ(four.table.rows.size(), 2u);
  EXPECT_EQ(four.table.rows[1].at, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(four.table.rows[1].plane.rake, 30);
}

// Each text holds one faulty line; the message must name the line, quote the file name and say
// what was expected. The second case shows that the first row fixes the column count: a 7-column
// row after a 5-column one is an error.
TEST(GridTable, BadLinesNameTheLineAndAreSkippedOnRequest) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 2 175 60\n", "line 1: expected x y dip-direction dip rake or x y z t"},
      {"1 2 175 60 -90\n1 2 3 4 175 60 -90\n", "line 2: expected x y dip-direction dip rake (5 columns, as"},
      {"1 2 17x5 60 -90\n", "line 1: column 3 (dip-direction) \"17x5\" is"},
      {"1 2 3 4 175 60 1e999\n", "column 7 (rake)"},
      {"1 2 175 190 -90\n", "line 1: the dip must lie from 0 to 180"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      readText(c.text);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_NE(e.detail().find(c.message), std::string::npos) << e.detail();
      EXPECT_NE(e.detail().find("\"grid.txt\""), std::string::npos) << e.detail();
    }
  }
  const Read skipped = readText("1 2 175 190 -90\n1 2 175 60 -90\n", true);
  EXPECT_EQ(skipped.table.rows.size(), 1u);
  ASSERT_EQ(skipped.warnings.size(), 1u);
}

// The satsi import turns the same rows over, where it refused them before.
TEST(GridTable, SatsiImportTurnsOverOverturnedAndOver360Rows) {
  // Four rows: a 5-column row that is overturned and past 360, a 7-column row in exponent form
  // with dip 98, a plain row, and one with dip 181 that cannot be turned over.
  std::istringstream in("1 1 432 98 -45\n1 1 0 0 1.0000000e+002 9.8000000e+001 3.0000000e+001\n1 1 175 60 -90\n"
                        "1 1 175 181 -90\n");
  std::vector<FocalRecord> records;
  std::vector<std::string> warnings;
  // The options are format, plane and skipBad; skipBad true makes the dip of 181 a warning and a
  // count in skippedBad rather than a failure.
  const ImportTally tally = readFocalSolutions(
      in, "in.txt", {FocalFormat::Satsi, 0, true}, [&](const FocalRecord& r) { records.push_back(r); },
      [&](const RuntimeError& e) { warnings.push_back(e.detail()); });
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(tally.skippedBad, 1u);
  // For the second row, dip 98 becomes 82, the dip direction 100 + 180 gives 280, and the rake 30
  // becomes -30.
  const FocalRecord expected[] = {{252, 82, 45}, {280, 82, -30}, {175, 60, -90}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(records[i].dipDirection, expected[i].dipDirection) << i;
    EXPECT_DOUBLE_EQ(records[i].dip, expected[i].dip) << i;
    EXPECT_DOUBLE_EQ(records[i].rake, expected[i].rake) << i;
  }
  ASSERT_EQ(warnings.size(), 1u);
  // The warning states the range of 0 to 180 that turning over allows for the dip.
  EXPECT_NE(warnings[0].find("(0 to 180)"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace orvanta::suitefiles
