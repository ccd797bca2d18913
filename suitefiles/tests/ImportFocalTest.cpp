// The focal-mechanism formats: each with and without its optional columns,
// the second plane, the NDK and QuakeML fixtures written by hand after the
// formats' descriptions, every message of the faulty files, and the whole
// import's record file.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "suitefiles/ImportFocal.h"
#include "testsupport/TempFolder.h"
#include "textrec/SlotTable.h"

namespace orvanta::suitefiles {
namespace {

// Folder of the import fixtures: the path named by SUITEFILES_TEST_DATA followed by import/.
const std::string kData = std::string(SUITEFILES_TEST_DATA) + "/import/";

// The records, warnings and tally of one readFocalSolutions call; here the warnings keep what() of
// each RuntimeError.
struct Outcome {
  std::vector<FocalRecord> records;
  std::vector<std::string> warnings;
  ImportTally tally;
};

// Reads text as "in.txt". Plane 0 takes the format's own choice of plane (the first plane, or
// QuakeML's preferred one), while 1 or 2 asks for that plane. With skipBad false the first bad
// line throws out of the helper.
Outcome readText(const std::string& text, FocalFormat format, int plane = 0, bool skipBad = false) {
  std::istringstream in(text);
  Outcome outcome;
  outcome.tally = readFocalSolutions(
      in, "in.txt", {format, plane, skipBad}, [&](const FocalRecord& r) { outcome.records.push_back(r); },
      [&](const RuntimeError& e) { outcome.warnings.push_back(e.what()); });
  return outcome;
}

// Like readText, but on a fixture opened in binary so the reader sees the line ends as stored; the
// bare fixture name is what the messages quote.
Outcome readFile(const std::string& file, FocalFormat format, int plane = 0, bool skipBad = false) {
  std::ifstream in(kData + file, std::ios::binary);
  Outcome outcome;
  outcome.tally = readFocalSolutions(
      in, file, {format, plane, skipBad}, [&](const FocalRecord& r) { outcome.records.push_back(r); },
      [&](const RuntimeError& e) { outcome.warnings.push_back(e.what()); });
  return outcome;
}

// Compares only the plane of each record, exactly; a size mismatch stops before any indexing.
void expectRecords(const std::vector<FocalRecord>& got, const std::vector<FocalRecord>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(got[i].dipDirection, expected[i].dipDirection);
    EXPECT_EQ(got[i].dip, expected[i].dip);
    EXPECT_EQ(got[i].rake, expected[i].rake);
  }
}

// One line of a table format, read alone, with the plane to select and the single plane it must
// give.
struct FormatCase {
  const char* name;
  FocalFormat format;
  int plane;
  const char* text;
  FocalRecord record;
};

TEST(ImportFocal, EachTableFormWithAndWithoutItsOptionalColumns) {
  // The table formats give a strike, and the record holds strike + 90 modulo 360: 203 gives 293,
  // 300 gives 30, and 270 gives 0. Satsi gives the dip direction itself. Optional trailing
  // columns, a title included, leave the plane unchanged, and a lone number before a title does
  // not spoil the line.
  const FormatCase cases[] = {
      {"psmeca-a", FocalFormat::PsmecaA, 0, "143.05 37.52 20.0 203 10 88 7.1", {293, 10, 88}},
      {"psmeca-a with newlon newlat and a title", FocalFormat::PsmecaA, 0,
       "143.05 37.52 20.0 203 10 88 7.1 144.0 38.0 Offshore Honshu", {293, 10, 88}},
      {"psmeca-a with a title alone", FocalFormat::PsmecaA, 0, "143.05,37.52,20.0,203,10,88,7.1,Offshore",
       {293, 10, 88}},
      {"psmeca-a with one number then a title", FocalFormat::PsmecaA, 0, "0 0 10 203 10 88 7.1 1995 Kobe",
       {293, 10, 88}},
      {"strike 300 gives dip direction 30", FocalFormat::PsmecaA, 0, "0 0 10 300 45 -90 5", {30, 45, -90}},
      {"strike 270 gives dip direction 0", FocalFormat::Sdr, 0, "270 30 180", {0, 30, 180}},
      {"psmeca-c, first plane", FocalFormat::PsmecaC, 0, "-118.54 34.21 17.5 122 40 101 288 51 81 1.20 26",
       {212, 40, 101}},
      {"psmeca-c, second plane", FocalFormat::PsmecaC, 2,
       "-118.54 34.21 17.5 122 40 101 288 51 81 1.20 26 -118.0 34.5 Northridge", {18, 51, 81}},
      {"satsi, 5 columns", FocalFormat::Satsi, 0, "1 1 175 60 -90", {175, 60, -90}},
      {"satsi, 7 columns in exponent form", FocalFormat::Satsi, 0,
       "1 1 0 0 1.7500000e+002 6.0000000e+001 -9.0000000e+001", {175, 60, -90}},
      {"sdr, tabs and a decimal", FocalFormat::Sdr, 0, "\t300\t45.50\t-90\t", {30, 45.5, -90}},
  };
  // Each case must give exactly one record, compared by expectRecords.
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = readText(c.text, c.format, c.plane);
    expectRecords(outcome.records, {c.record});
  }
}

TEST(ImportFocal, SkipsCommentsAndBlankLinesWhateverTheLineEnds) {
  // Line ends may be LF, CR LF or a lone CR. The CR after "300 45 -90" ends that line, so the
  // indented comment is a line of its own, and the last line is read without any line end; 120
  // gives dip direction 210.
  const Outcome outcome = readText("# strike dip rake\r\n\r\n   \r\n300 45 -90\r  # indented comment\n120 45 -90", FocalFormat::Sdr);
  expectRecords(outcome.records, {{30, 45, -90}, {210, 45, -90}});
}

// The reader takes its input in blocks, the first of 64 KiB: a CR LF split between
// two blocks is one line end, and a line longer than a block is one line.
// A wrong count of lines shows in the line number of the message.
TEST(ImportFocal, LinesAcrossTheReadersBlocks) {
  constexpr std::size_t kBlock = 64 * 1024;
  // With kBlock - 1, the comment's CR is the last byte of the first block and its LF the first
  // byte of the next; with kBlock - 2 both fall inside the first block; the other two lengths make
  // the comment longer than one block.
  for (const std::size_t commentLength : {kBlock - 1, kBlock - 2, kBlock + 100, 3 * kBlock}) {
    SCOPED_TRACE(commentLength);
    const std::string text = "#" + std::string(commentLength - 1, 'x') + "\r\n300 45 -90\r\nbad\r\n";
    try {
      readText(text, FocalFormat::Sdr);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_NE(e.detail().find("line 3: expected strike dip rake"), std::string::npos) << e.detail();
    }
  }
}

TEST(ImportFocal, ToleratesAByteOrderMarkAndGmtSegmentHeaders) {
  // A UTF-8 byte order mark before the first line is skipped, not read as part of the strike.
  expectRecords(readText("\xEF\xBB\xBF" "300 45 -90\n", FocalFormat::Sdr).records, {{30, 45, -90}});
  // In psmeca-a, a line starting with ">" is a segment header and is skipped, even when indented.
  expectRecords(readText("> segment 1\n0 0 10 300 45 -90 5\n  > segment 2\n0 0 10 120 45 -90 5\n",
                         FocalFormat::PsmecaA).records,
                {{30, 45, -90}, {210, 45, -90}});
  // Only GMT's tables have segments.
  EXPECT_THROW(readText(">\n300 45 -90\n", FocalFormat::Sdr), RuntimeError);
}

// One faulty input, the ErrorKind it must raise, and a regular expression its detail must match.
struct BadLine {
  const char* name;
  FocalFormat format;
  const char* text;
  ErrorKind kind;
  const char* detail;  // a regular expression
};

TEST(ImportFocal, ABadLineNamesItsNumberTheColumnAndWhatWasExpected) {
  // The messages quote the file, name the line and the column with its meaning, give the expected
  // column list and quote the line. Text for a number is TypeMismatch, a number too large for a
  // double is Overflow, and a missing or out-of-range column is InvalidProcedureCall. Satsi takes
  // 5 or 7 columns only, so 6 is an error.
  const BadLine cases[] = {
      {"text for a number", FocalFormat::PsmecaA, "# header\n1 2 3 abc 10 88 7", ErrorKind::TypeMismatch,
       "^\"in.txt\", line 2: column 4 \\(strike\\) \"abc\" is not a number; expected lon lat depth strike dip rake "
       "mag \\[newlon newlat\\] \\[title\\]; the line holds \"1 2 3 abc 10 88 7\"$"},
      {"too few columns", FocalFormat::PsmecaA, "1 2 3 4 5", ErrorKind::InvalidProcedureCall,
       "^\"in.txt\", line 1: column 6 \\(rake\\) is missing; expected lon lat"},
      {"dip out of range", FocalFormat::Sdr, "300 45 -90\n\n300 95 -90", ErrorKind::InvalidProcedureCall,
       "^\"in.txt\", line 3: column 2 \\(dip\\) \"95\" is out of range \\(0 to 90\\); expected strike dip rake;"},
      {"rake out of range", FocalFormat::PsmecaC, "0 0 10 122 40 101 288 51 181 1.2 26",
       ErrorKind::InvalidProcedureCall, "line 1: column 9 \\(rake2\\) \"181\" is out of range \\(-180 to 180\\)"},
      {"six columns of a five-or-seven form", FocalFormat::Satsi, "1 1 0 175 60 -90",
       ErrorKind::InvalidProcedureCall,
       "^\"in.txt\", line 1: expected x y \\[z t\\] dip-direction dip rake \\(5 or 7 columns\\), found 6;"},
      {"a number too large", FocalFormat::Sdr, "300 45 1e999", ErrorKind::Overflow, "line 1: column 3 \\(rake\\)"},
      {"a tab in the quoted line is escaped", FocalFormat::Sdr, "300\t45", ErrorKind::InvalidProcedureCall,
       "the line holds \"300\\\\t45\"$"},
  };
  for (const BadLine& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readText(c.text, c.format);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      // The kind is checked as well as the text, so the same message under another ErrorKind fails
      // here.
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_TRUE(std::regex_search(e.detail(), std::regex(c.detail))) << e.detail();
    }
  }
}

TEST(ImportFocal, SkipBadWarnsPerLineAndCountsOnlyTheRecordsWritten) {
  const Outcome outcome = readText("300 45 -90\n300 95 -90\n120 45 -90\nx y z\n", FocalFormat::Sdr, 0, true);
  expectRecords(outcome.records, {{30, 45, -90}, {210, 45, -90}});
  ASSERT_EQ(outcome.warnings.size(), 2u);
  EXPECT_NE(outcome.warnings[0].find("line 2: column 2 (dip)"), std::string::npos) << outcome.warnings[0];
  EXPECT_NE(outcome.warnings[1].find("line 4: column 1 (strike)"), std::string::npos) << outcome.warnings[1];
  // written counts only the records delivered and skippedBad the lines left out, so here they add
  // up to the four data lines.
  EXPECT_EQ(outcome.tally.written, 2u);
  EXPECT_EQ(outcome.tally.skippedBad, 2u);
}

// two_events.ndk follows the description that comes with the global CMT
// catalogue ("allorder.ndk_explained"): its first record is the example
// of that description, the second one written after it.
TEST(ImportFocal, NdkRecordsGiveEitherPlane) {
  // Plane 0 gives each NDK record's first plane; plane 2 gives its second.
  expectRecords(readFile("two_events.ndk", FocalFormat::Ndk).records, {{99, 29, 142}, {30, 45, -90}});
  expectRecords(readFile("two_events.ndk", FocalFormat::Ndk, 2).records, {{223, 72, 66}, {210, 45, -90}});
}

TEST(ImportFocal, EveryMessageOfAFaultyNdkFile) {
  // Record 1 (lines 1-5) holds a dip of 95, record 2 (lines 6-10) has no
  // CENTROID line, and the file ends three lines into record 3.
  const Outcome outcome = [] {
    // The whole file is expected to throw even with skipBad set, because its third record is cut
    // off by the end of the file. The message names the last line read and the line where that
    // record began.
    try {
      readFile("faulty.ndk", FocalFormat::Ndk, 0, true);
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::InputPastEndOfFile);
      EXPECT_EQ(e.detail(), "\"faulty.ndk\", line 13: the NDK record that begins on line 11 ends after 3 of its five lines");
    }
    Outcome warned;
    std::ifstream in(kData + "faulty.ndk");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching from offset 10 passes over the "PDE  2005" at the very start of the file, so the
    // cut falls at a later one, leaving the records the comment above describes.
    all = all.substr(0, all.find("PDE  2005", 10));  // the first two records only
    std::istringstream two(all);
    // With the cut-off third record gone, both bad records become warnings and no failure ends the
    // read.
    warned.tally = readFocalSolutions(two, "faulty.ndk", {FocalFormat::Ndk, 0, true}, [](const FocalRecord&) {},
                                      [&](const RuntimeError& e) { warned.warnings.push_back(e.detail()); });
    return warned;
  }();
  ASSERT_EQ(outcome.warnings.size(), 2u);
  EXPECT_TRUE(std::regex_search(outcome.warnings[0],
                                std::regex("^\"faulty.ndk\", line 5: dip1 \"95\" is out of range \\(0 to 90\\); expected "
                                           "line 5 of an NDK record with strike1 dip1 rake1 strike2 dip2 rake2 in "
                                           "columns 58-80; the line holds \"V10 ")))
      << outcome.warnings[0];
  EXPECT_TRUE(std::regex_search(outcome.warnings[1],
                                std::regex("^\"faulty.ndk\", line 8: line 3 of an NDK record: expected \"CENTROID:\" "
                                           "in columns 1-9; the line holds \"CENTRE:")))
      << outcome.warnings[1];
  // Neither record is written, because a bad line spoils its whole record.
  EXPECT_EQ(outcome.tally.written, 0u);
  EXPECT_EQ(outcome.tally.skippedBad, 2u);
}

// Ten records, the sixth missing one of its five lines: with --skip-bad
// the sixth is the one bad record, and the four after it are read, whichever
// line it lacks; without, the failure names the sixth.
TEST(ImportFocal, AnNdkRecordMissingALineSpoilsNoLaterRecord) {
  // The first five lines of two_events.ndk make one whole record, which is copied ten times below.
  std::ifstream in(kData + "two_events.ndk", std::ios::binary);
  std::vector<std::string> record;
  for (std::string line; record.size() < 5 && std::getline(in, line);) record.push_back(line + "\n");
  ASSERT_EQ(record.size(), 5u);
  // Each pass drops a different one of the five lines, from the sixth copy only.
  for (std::size_t missing = 0; missing < 5; ++missing) {
    SCOPED_TRACE("line " + std::to_string(missing + 1) + " missing");
    std::string text;
    for (int r = 1; r <= 10; ++r)
      for (std::size_t line = 0; line < 5; ++line)
        if (r != 6 || line != missing) text += record[line];
    const Outcome outcome = readText(text, FocalFormat::Ndk, 0, true);
    // Nine records written shows that the short sixth record does not shift the lines of records 7
    // to 10 out of place.
    EXPECT_EQ(outcome.tally.written, 9u);
    EXPECT_EQ(outcome.records.size(), 9u);
    EXPECT_EQ(outcome.tally.skippedBad, 1u);
    ASSERT_EQ(outcome.warnings.size(), 1u);
    // The sixth record holds lines 26 to 29.
    EXPECT_TRUE(std::regex_search(outcome.warnings[0], std::regex("\"in.txt\", line 2[6-9]: "))) << outcome.warnings[0];
    // Without skipBad, the first failure is in the sixth record, within the same line range.
    try {
      readText(text, FocalFormat::Ndk);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeError& e) {
      EXPECT_TRUE(std::regex_search(e.detail(), std::regex("^\"in.txt\", line 2[6-9]: "))) << e.detail();
    }
  }
}

// three_events.xml is written after the QuakeML 1.2 BED schema (see its
// header comment).
TEST(ImportFocal, QuakeMlTakesThePreferredMechanismAndPlane) {
  // Plane 0 takes each event's preferred mechanism and, within it, its preferred plane, falling
  // back to plane 1 where no plane is preferred.
  const Outcome preferred = readFile("three_events.xml", FocalFormat::QuakeMl);
  // Event 1: mechanism 1b (preferred, though listed second), its preferred
  // plane 2; event 2 has no mechanism; event 3: plane 1, none preferred.
  expectRecords(preferred.records, {{18, 51, 81}, {30, 45, -90}});
  // The event without a mechanism gives no record and is counted in withoutMechanism, so three
  // events give two records.
  EXPECT_EQ(preferred.tally.withoutMechanism, 1u);
  // Asking for plane 1 or 2 replaces the preferred plane: event 1 gives 212/40/101 or 18/51/81,
  // and event 3 its first or its second plane.
  expectRecords(readFile("three_events.xml", FocalFormat::QuakeMl, 1).records, {{212, 40, 101}, {30, 45, -90}});
  expectRecords(readFile("three_events.xml", FocalFormat::QuakeMl, 2).records, {{18, 51, 81}, {210, 45, -90}});
}

TEST(ImportFocal, QuakeMlMessagesCarryLineAndColumn) {
  try {
    readFile("bad_rake.xml", FocalFormat::QuakeMl);
    ADD_FAILURE() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
    EXPECT_TRUE(std::regex_search(e.detail(), std::regex("^\"bad_rake.xml\", line 8, column [0-9]+: event "
                                                         "\"smi:local/event/1\", focal mechanism \"smi:local/fm/1\", "
                                                         "nodal plane 1, rake \"steep\" is not a number$")))
        << e.detail();
  }
  const Outcome skipped = readFile("bad_rake.xml", FocalFormat::QuakeMl, 0, true);
  expectRecords(skipped.records, {{120, 60, -30}});
  ASSERT_EQ(skipped.warnings.size(), 2u);
  EXPECT_NE(skipped.warnings[1].find("line 14, column"), std::string::npos) << skipped.warnings[1];
  EXPECT_NE(skipped.warnings[1].find("nodal plane 1 has no rake value"), std::string::npos) << skipped.warnings[1];
  try {
    readFile("not_well_formed.xml", FocalFormat::QuakeMl);
    ADD_FAILURE() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_TRUE(std::regex_search(e.detail(), std::regex("^\"not_well_formed.xml\", line 5, column [0-9]+: ")))
        << e.detail();
  }
}

TEST(ImportFocal, TheImportWritesTheCountFirstAndNothingOnAFailure) {
  // TempFolder gives a folder that serves both for the output file and as the import's scratch
  // folder.
  testsupport::TempFolder folder;
  const std::string output = folder.pathOf("usgs.txt");
  {
    std::istringstream in("# two\n300 45 -90\n203 10 88.5\n");
    textrec::SlotTable slots;
    slots.openOutput(3, output);
    // Slot 3 is opened on the output before the import writes to it, and closeAll is called before
    // the file is read back.
    const ImportTally tally = importFocalSolutions(in, "in", {FocalFormat::Sdr, 0, false}, slots, 3, folder.path(), {});
    slots.closeAll();
    EXPECT_EQ(tally.written, 2u);
  }
  std::ifstream written(output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  // The count line comes first, then one row per record, each ending in CR LF. The row 203 10 88.5
  // is written with dip direction 293 and keeps its decimal rake.
  EXPECT_EQ(bytes,
            " 2 \r\n"
            " 30            45           -90 \r\n"
            " 293           10            88.5 \r\n");

  std::istringstream bad("300 45 -90\n300 45 -900\n");
  textrec::SlotTable slots;
  slots.openOutput(3, output);
  EXPECT_THROW(importFocalSolutions(bad, "in", {FocalFormat::Sdr, 0, false}, slots, 3, folder.path(), {}),
               RuntimeError);
  slots.closeAll();
  // The output stays empty although a record was read before the failure, and afterwards the
  // folder holds only the output file, so the scratch file made there is gone.
  EXPECT_EQ(std::filesystem::file_size(output), 0u);
  // The scratch file leaves nothing behind in its folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(ImportFocal, AScratchFolderWithoutRoomIsNamed) {
  testsupport::TempFolder folder;
  std::istringstream in("300 45 -90\n");
  textrec::SlotTable slots;
  slots.openOutput(3, folder.pathOf("usgs.txt"));
  try {
    // A scratch folder that does not exist is a PathFileAccessError whose message quotes that
    // folder's path.
    importFocalSolutions(in, "in", {FocalFormat::Sdr, 0, false}, slots, 3, folder.path() / "missing", {});
    ADD_FAILURE() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::PathFileAccessError);
    EXPECT_NE(e.detail().find("no scratch file can be made in the folder \"" + folder.pathOf("missing") + "\""),
              std::string::npos)
        << e.detail();
  }
}

TEST(ImportFocal, TheHelpShowsEveryFormatItsColumnsAndAnExample) {
  // The help must cover every row of focalFormats: its name at the start of a line followed by ":
  // ", the first line of its example, and every column meaning.
  const std::string help = focalFormatsHelp();
  for (const FocalFormatRow& row : focalFormats()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_NE(help.find("\n" + std::string(row.name) + ": "), std::string::npos);
    EXPECT_NE(help.find(std::string(row.example.substr(0, row.example.find('\n')))), std::string::npos);
    for (const Column& column : row.columns) EXPECT_NE(help.find(std::string(column.meaning)), std::string::npos);
  }
  // The psmeca-a column list shows as its own indented line, with the optional columns in
  // brackets.
  EXPECT_NE(help.find("  lon lat depth strike dip rake mag [newlon newlat] [title]\n"), std::string::npos);
  // The examples read as their formats.
  for (const FocalFormatRow& row : focalFormats()) {
    // The QuakeML row is left out of the check that each example reads as one record.
    if (row.format == FocalFormat::QuakeMl) continue;
    SCOPED_TRACE(std::string(row.name));
    // Each remaining example, read in its own format, gives exactly one record.
    EXPECT_EQ(readText(std::string(row.example), row.format).records.size(), 1u);
  }
}

}  // namespace
}  // namespace orvanta::suitefiles
