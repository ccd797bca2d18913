// Field lines to fault-slip records: each letter convention, each sense,
// and each error with its line number. Plunges and trends were derived by
// hand from the hanging block's displacement (north cos R cos phi + sin R
// cos D sin phi, east cos R sin phi - sin R cos D cos phi, down -sin R sin D)
// and rounded half up.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suitefiles/ImportFaults.h"

namespace orvanta::suitefiles {
namespace {

// Everything one readFieldFaults call delivers: the records in input order and the detail text of
// each warning.
struct Outcome {
  std::vector<convert::FaultSlip> records;
  std::vector<std::string> warnings;
};

// Reads text as a file named "field.txt"; sense is either one sense for every line or nullopt to
// take it from a fourth column, and without skipBad a bad line throws.
Outcome readLines(const std::string& text, std::optional<Sense> sense, bool skipBad = false) {
  std::istringstream in(text);
  Outcome outcome;
  readFieldFaults(
      in, "field.txt", {sense, skipBad}, [&](const convert::FaultSlip& s) { outcome.records.push_back(s); },
      [&](const RuntimeError& e) { outcome.warnings.push_back(e.detail()); });
  return outcome;
}

// One field line, the sense to apply, and the record expected, whose four numbers are whole
// degrees after rounding, so they are compared exactly.
struct FieldCase {
  const char* name;
  const char* line;
  std::optional<Sense> sense;  // none: the fourth column
  convert::FaultSlip record;   // dip, dip direction, plunge, trend
};

TEST(ImportFaults, FieldLinesInEachConventionAndSense) {
  // Reverse slip on the same striae gives the negated plunge and the trend turned by 180, as
  // 60/120 against -60/300; dextral against sinistral does the same. A striae azimuth on the
  // up-dip side (330) gives the same record as its opposite 150 once the sense is applied.
  const FieldCase cases[] = {
      // Strike N30E: dip direction 120 by the right-hand rule.
      {"quadrant strike, dip letter on the right-hand side, dip line, normal", "N30E 60SE 90S", Sense::Normal,
       {60, 120, 60, 120}},
      {"the same, reverse", "N30E 60SE 90S", Sense::Reverse, {60, 120, -60, 300}},
      {"dip letter on the other side turns the dip direction", "N30E 60NW 90N", Sense::Normal, {60, 300, 60, 300}},
      {"azimuth strike, no letters: right-hand rule", "210 60 90N", Sense::Normal, {60, 300, 60, 300}},
      // Pitch 30 from the N end (strike 30): rake -30 downward.
      {"rake letter at the strike's own end, sinistral", "N30E 60SE 30N", Sense::Sinistral, {60, 120, 26, 46}},
      {"the same striae, dextral", "N30E 60SE 30N", Sense::Dextral, {60, 120, -26, 226}},
      {"rake letter at the other end, normal", "N30E 60SE 30S", Sense::Normal, {60, 120, 26, 194}},
      // Azimuths on the plane 120/60: tan(plunge) = tan 60 cos 30 = 1.5.
      {"striae azimuth right of the dip direction, normal", "30 60 150", Sense::Normal, {60, 120, 56, 150}},
      {"striae azimuth left of the dip direction, normal", "30 60 90", Sense::Normal, {60, 120, 56, 90}},
      {"striae azimuth on the up-dip side, normal", "30 60 330", Sense::Normal, {60, 120, 56, 150}},
      {"striae azimuth, reverse", "30 60 150", Sense::Reverse, {60, 120, -56, 330}},
      // tan(plunge) = tan 60 cos 80.
      {"striae azimuth near the strike, sinistral", "30 60 40", Sense::Sinistral, {60, 120, 17, 40}},
      {"striae azimuth near the strike, dextral", "30 60 40", Sense::Dextral, {60, 120, -17, 220}},
      {"quadrant strike S45W, dip NW, reverse", "S45W 70NW 90W", Sense::Reverse, {70, 315, -70, 135}},
      {"dextral reverse oblique slip", "S45E 50SW 20S", Sense::Dextral, {50, 225, -15, 328}},
      {"sense column N", "N30E 60SE 90S N", std::nullopt, {60, 120, 60, 120}},
      {"sense column R", "N30E 60SE 90S R", std::nullopt, {60, 120, -60, 300}},
      {"sense column I", "N30E 60SE 90S i", std::nullopt, {60, 120, -60, 300}},
      {"sense column S", "N30E 60SE 30N S", std::nullopt, {60, 120, 26, 46}},
      {"sense column D", "N30E 60SE 30N D", std::nullopt, {60, 120, -26, 226}},
      // The converter moves dip 90, dip direction 90 and rake 0 off before
      // computing the slip axis (to 89, 89 and 1: plunge -1, trend 89 - 90
      // + 360); the record keeps the dip and dip direction as read.
      {"the converter's special values", "0 90 0", Sense::Sinistral, {90, 90, -1, 359}},
  };
  // Each line is read alone and must give exactly one record.
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = readLines(c.line, c.sense);
    ASSERT_EQ(outcome.records.size(), 1u);
    const convert::FaultSlip& r = outcome.records[0];
    EXPECT_EQ(r.dip, c.record.dip);
    EXPECT_EQ(r.dipDirection, c.record.dipDirection);
    EXPECT_EQ(r.plunge, c.record.plunge);
    EXPECT_EQ(r.trend, c.record.trend);
  }
}

// One faulty line, the sense it is read with, and a regular expression its detail must match.
struct BadField {
  const char* name;
  const char* line;
  std::optional<Sense> sense;
  const char* detail;  // a regular expression
};

TEST(ImportFaults, EachErrorNamesItsLineAndColumn) {
  // Striae 3 degrees from the horizontal cannot tell normal from reverse, and striae 3 degrees
  // from the dip line cannot tell dextral from sinistral, so both are errors rather than a guess.
  const BadField cases[] = {
      {"a column short", "30 60", Sense::Normal,
       "^\"field.txt\", line 2: expected strike dip striae \\(3 columns\\), found 2; the line holds \"30 60\"$"},
      {"a sense column without --sense column", "30 60 90 N", Sense::Normal,
       "line 2: expected strike dip striae \\(3 columns\\), found 4 \\(a sense column is read with --sense column\\)"},
      {"a sense column missing", "30 60 90", std::nullopt,
       "line 2: expected strike dip striae sense \\(4 columns\\), found 3"},
      {"a quadrant beyond 90", "N95E 60 30N", Sense::Normal, "line 2: column 1 \\(strike\\) \"N95E\" is out of range"},
      {"dip letters along the strike", "N45E 60NE 30N", Sense::Normal,
       "line 2: column 2 \\(dip\\) \"60NE\" has letters that lie along the strike"},
      {"a dip beyond 90", "N30E 95 30N", Sense::Normal, "line 2: column 2 \\(dip\\) \"95\" is out of range"},
      {"a rake letter across the strike", "0 60 90E", Sense::Normal,
       "line 2: column 3 \\(striae\\) \"90E\" has letters that lie along the strike"},
      {"normal slip on striae 3 degrees from the horizontal", "N30E 60SE 3N", Sense::Normal,
       "line 2: column 3 \\(striae\\) \"3N\" leaves the sense of slip undecided"},
      {"dextral slip on striae 3 degrees from the dip line", "N30E 60SE 87N", Sense::Dextral,
       "line 2: column 3 \\(striae\\) \"87N\" leaves the sense of slip undecided"},
      {"an azimuth off the strike of a vertical plane", "30 90 100", Sense::Normal,
       "line 2: column 3 \\(striae\\) \"100\" is a striae azimuth off the strike of a vertical plane"},
      {"an unknown sense letter", "30 60 90 X", std::nullopt,
       "line 2: column 4 \\(sense\\) \"X\" is no sense of slip \\(N, R or I, D, S\\)"},
      {"text for a number", "30 sixty 90", Sense::Normal, "line 2: column 2 \\(dip\\) \"sixty\""},
  };
  for (const BadField& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readLines(std::string("#Strike Dip Rake\n") + c.line, c.sense);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      // regex_search lets the unanchored patterns match part of the message, while those starting
      // with ^ and ending with $ must match the whole detail.
      EXPECT_TRUE(std::regex_search(e.detail(), std::regex(c.detail))) << e.detail();
    }
  }
}

TEST(ImportFaults, SkipBadLeavesOutTheBadLinesWithAWarningEach) {
  const Outcome outcome = readLines("#Strike Dip Rake\n\nN30E 60SE 90S N\nN30E 60SE 3N N\nN30E 60SE 30N S\n30 60 90 X\n",
                                    std::nullopt, true);
  ASSERT_EQ(outcome.records.size(), 2u);
  EXPECT_EQ(outcome.records[1].trend, 46);
  // One warning per skipped line, in input order, each naming its line and the column that failed.
  ASSERT_EQ(outcome.warnings.size(), 2u);
  EXPECT_NE(outcome.warnings[0].find("line 4: column 3"), std::string::npos);
  EXPECT_NE(outcome.warnings[1].find("line 6: column 4"), std::string::npos);
}

TEST(ImportFaults, SenseWordsOfTheCommandLine) {
  // readSenseChoice reports whether the word is known and writes the choice into sense.
  std::optional<Sense> sense;
  EXPECT_TRUE(readSenseChoice("dextral", sense));
  EXPECT_EQ(sense, Sense::Dextral);
  // "column" is accepted and leaves sense empty, which readFieldFaults takes as reading the sense
  // from a fourth column.
  EXPECT_TRUE(readSenseChoice("column", sense));
  EXPECT_FALSE(sense.has_value());
  // The words are matched as written, so "Normal" with a capital is refused.
  EXPECT_FALSE(readSenseChoice("Normal", sense));
}

}  // namespace
}  // namespace orvanta::suitefiles
