/*
 * Tests the two record conversions: USGS focal solutions to fault-slip lines, and fault-slip lines
 * to pairs of pseudo focal-plane lines. Each test writes an input file into a temporary folder,
 * opens it on the input slot and an output file on the output slot, runs a conversion, then
 * compares the output bytes, the window's recorded lines and the RunProgress counters. The
 * Conversion fixture shares its folder, slot table, window and progress among its helpers, so open
 * has to come before a run. Expected record lines are built with zoneLine. Further tests cover
 * failures that keep partial output, a round trip over kept fixtures, runs fed by fields read
 * beforehand, and the layout of the format help page.
 */
#include "convert/Conversions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConversionTestSupport.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

using testsupport::TempFolder;

// Slot #2 on "in.txt" holding the given bytes, slot #3 on "out.txt".
class Conversion : public testing::Test {
 protected:
  void open(std::string_view input) {
    folder_.write("in.txt", input);
    // The input file is written before its slot is opened on it, and out.txt is opened for output
    // afresh on each call.
    slots_.openInput(kInputSlot, folder_.pathOf("in.txt"));
    slots_.openOutput(kOutputSlot, folder_.pathOf("out.txt"));
  }
  void usgs(std::string_view input) {
    open(input);
    usgsToFaultSlip(slots_, window_, kFiles, progress_);
  }
  void faultSlip(std::string_view input) {
    open(input);
    faultSlipToPseudoFocal(slots_, window_, kFiles, progress_);
  }
  // The kind of the failure of `run`, which must fail.
  template <typename Run>
  ErrorKind failure(Run run) {
    // Only a RuntimeError is caught; any other exception leaves the test. If `run` returns
    // normally, the test is marked failed and InternalError is returned, so the caller's
    // comparison of kinds also fails unless it expects that kind.
    try {
      run();
    } catch (const RuntimeError& error) {
      return error.kind();
    }
    ADD_FAILURE() << "the run did not fail";
    return ErrorKind::InternalError;
  }
  std::string output() {
    // Every slot is closed before out.txt is read, so the comparison sees the file after the
    // output slot is shut, and the fixture is left with no slot open.
    slots_.closeAll();
    return folder_.read("out.txt");
  }

  // The names the conversions get for their messages: the overflow details quote "in.txt", and the
  // pseudo-focal window line names out.txt.
  static constexpr RunFiles kFiles{"in.txt", "out.txt"};
  TempFolder folder_;
  textrec::SlotTable slots_;
  RecordingWindow window_;
  RunProgress progress_;
};

using Lines = std::vector<std::string>;

// ---- USGS focal solutions to fault-slip records -----------------------------

struct UsgsRecordCase {
  const char* name;
  const char* record;  // DD D R as the input file holds them
  std::vector<std::string_view> written;  // D DD P T
};
void PrintTo(const UsgsRecordCase& c, std::ostream* os) { *os << c.name; }

class UsgsRecord : public Conversion, public testing::WithParamInterface<UsgsRecordCase> {};

// Each case is a file with a count of 1 and a single record. The count is echoed as " 1 " in the
// sign-position layout, and the window shows the record number followed by Done!, with the print
// position on a new empty line.
TEST_P(UsgsRecord, WritesItsFaultSlipLine) {
  const UsgsRecordCase& c = GetParam();
  usgs(std::string("1\r\n") + c.record + "\r\n");
  EXPECT_EQ(output(), " 1 \r\n" + zoneLine(c.written));
  EXPECT_EQ(window_.lines, (Lines{" 1 Done!", ""}));
}

// Input is dip direction, dip, rake; output starts with the dip and the dip direction in swapped
// order, as 30 60 -30 gives 60 30, then a plunge and a trend, 26 and 316 here. The table also pins
// edge outputs: dip directions of 90, 180, 270 and 360 come out as 89, 181, 269 and 359 in their
// cases, a dip of 90 as 89, and values read in print form such as 045.50 and +60 are written as
// 45.5 and 60.
INSTANTIATE_TEST_SUITE_P(
    Table, UsgsRecord,
    testing::Values(
        UsgsRecordCase{"NormalLeftOblique", "30 60 -30", {"60", "30", "26", "316"}},
        UsgsRecordCase{"ReverseRightOblique", "30 60 150", {"60", "30", "-26", "136"}},
        UsgsRecordCase{"ReverseGentle", "200 20 45", {"20", "200", "-14", "67"}},
        UsgsRecordCase{"ReverseSteep", "350 80 120", {"80", "350", "-59", "97"}},
        UsgsRecordCase{"PureNormal", "45 60 -90", {"60", "45", "60", "45"}},
        UsgsRecordCase{"PureReverse", "45 60 90", {"60", "45", "-60", "225"}},
        UsgsRecordCase{"TrendAbove360Corrected", "350 45 45", {"45", "350", "-30", "225"}},
        UsgsRecordCase{"TrendBelow0Corrected", "10 45 -45", {"45", "10", "30", "315"}},
        UsgsRecordCase{"TrendJustBelow360Written360", "1 1 -89", {"1", "1", "1", "360"}},
        UsgsRecordCase{"TrendJustAbove0Written0", "2 49 -89", {"49", "2", "49", "0"}},
        UsgsRecordCase{"Dip90AndRake0", "45 90 0", {"89", "45", "-1", "315"}},
        UsgsRecordCase{"DipDirection90", "90 45 -90", {"45", "89", "45", "89"}},
        UsgsRecordCase{"AllZero", "0 0 0", {"1", "1", "0", "270"}},
        UsgsRecordCase{"DipDirection180Rake-180", "180 45 -180", {"45", "181", "0", "271"}},
        UsgsRecordCase{"DipDirection270Rake180", "270 30 180", {"30", "269", "0", "359"}},
        UsgsRecordCase{"DipDirection360", "360 45 -90", {"45", "359", "45", "359"}},
        UsgsRecordCase{"NearSpecialValuesPassAsRead", "90.5 0.5 -30", {"0.5", "90.5", "0", "30"}},
        UsgsRecordCase{"NumbersWrittenInPrintForm", "045.50 +60 -30", {"60", "45.5", "26", "332"}},
        // Empty fields count as 0 and are moved off to 1 like a 0.
        UsgsRecordCase{"EmptyFieldsWrittenAs1", ",,", {"1", "1", "0", "270"}},
        UsgsRecordCase{"EmptyRakeTakenAs1", "45,90,", {"89", "45", "-1", "315"}}));

TEST_F(Conversion, UsgsColumnsOfAFaultSlipLine) {
  usgs("1\r\n30 60 -30\r\n");
  const std::string out = output();
  // Skips the count line " 1 " and its CR LF, leaving only the record line.
  const std::string line = out.substr(out.find("\r\n") + 2);
  // Zones start at 0, 14, 28 and 42; each number after its sign position.
  EXPECT_EQ(line.size(), 49u);
  // A positive number sits one column after its zone start, its blank sign position first, so the
  // digits are at 1, 15, 29 and 43. " 316 " ends at column 46, and CR LF brings the size to 49.
  EXPECT_EQ(line.substr(1, 2), "60");
  EXPECT_EQ(line.substr(15, 2), "30");
  EXPECT_EQ(line.substr(29, 2), "26");
  EXPECT_EQ(line.substr(43, 3), "316");
  // Column 3 holds the blank after "60"; from there only padding follows up to the blank sign
  // position at 14, so the first non-blank is the 3 of "30" at 15.
  EXPECT_EQ(line.find_first_not_of(' ', 3), 15u);
}

struct UsgsRunCase {
  const char* name;
  const char* input;
  std::string output;
  Lines window;
};
void PrintTo(const UsgsRunCase& c, std::ostream* os) { *os << c.name; }

class UsgsRun : public Conversion, public testing::WithParamInterface<UsgsRunCase> {};

TEST_P(UsgsRun, CountsAndNumbersTheRecords) {
  const UsgsRunCase& c = GetParam();
  usgs(c.input);
  EXPECT_EQ(output(), c.output);
  EXPECT_EQ(window_.lines, c.window);
  // A completed run closes both of its slots.
  EXPECT_FALSE(slots_.isOpen(kInputSlot));
  EXPECT_FALSE(slots_.isOpen(kOutputSlot));
}

// The lines of the records 30 60 -30 and 200 20 45, which are the first two records of several
// runs below.
const std::string kTwoRecords = zoneLine({"60", "30", "26", "316"}) + zoneLine({"20", "200", "-14", "67"});

// An empty count writes only a line end, while -3 is written without a leading blank because its
// sign fills the sign position. For the 1.5 count, record 1 is read since 0 < 1.5 and record 2
// since 1 < 1.5; after two, the run stops. The count may share a line with the records, the fields
// may be split by commas, and the file may end without a line end.
INSTANTIATE_TEST_SUITE_P(
    Table, UsgsRun,
    testing::Values(
        UsgsRunCase{"CountZero", "0\r\n30 60 -30\r\n", " 0 \r\n", {"Done!", ""}},
        UsgsRunCase{"CountNegative", "-3\r\n", "-3 \r\n", {"Done!", ""}},
        UsgsRunCase{"CountEmpty", "\r\n30 60 -30\r\n", "\r\n", {"Done!", ""}},
        // Records are converted while fewer than the count have been read.
        UsgsRunCase{"CountFractional", "1.5\r\n30 60 -30\r\n200 20 45\r\n",
                    " 1.5 \r\n" + kTwoRecords, {" 1  2 Done!", ""}},
        UsgsRunCase{"CountOnTheRecordLine", "2 30 60 -30 200,20,45", " 2 \r\n" + kTwoRecords,
                    {" 1  2 Done!", ""}},
        UsgsRunCase{"ThreeRecords", "3\r\n30 60 -30\r\n200 20 45\r\n30 60 -30\r\n",
                    " 3 \r\n" + kTwoRecords + zoneLine({"60", "30", "26", "316"}),
                    {" 1  2  3 Done!", ""}}));

// The same rule as the 1.5 count: 2 < 2.5 lets a third record be read, so the fourth record, 45 60
// 90, is never converted.
TEST_F(Conversion, UsgsCountOf2Point5ConvertsThreeRecords) {
  usgs("2.5\r\n30 60 -30\r\n200 20 45\r\n30 60 -30\r\n45 60 90\r\n");
  EXPECT_EQ(output(), " 2.5 \r\n" + kTwoRecords + zoneLine({"60", "30", "26", "316"}));
  EXPECT_EQ(window_.lines, (Lines{" 1  2  3 Done!", ""}));
}

TEST_F(Conversion, UsgsFailuresKeepWhatWasWritten) {
  // Input that ends inside record 3: no number for it, two lines written.
  EXPECT_EQ(failure([&] { usgs("3\r\n30 60 -30\r\n200 20 45\r\n10 20\r\n"); }),
            ErrorKind::InputPastEndOfFile);
  // No Done! and no line end follow, since the run fails before finishing. progress_.record
  // already counts record 3 while recordsWritten stays at the two lines written.
  EXPECT_EQ(window_.lines, (Lines{" 1  2 "}));
  EXPECT_EQ(progress_.record, 3u);
  EXPECT_EQ(progress_.recordsWritten, 2u);
  EXPECT_EQ(output(), " 3 \r\n" + kTwoRecords);
}

TEST_F(Conversion, UsgsTextFieldFailsAfterItsRecordNumber) {
  EXPECT_EQ(failure([&] { usgs("2\r\n30 60 -30\r\n200 steep 45\r\n"); }), ErrorKind::TypeMismatch);
  // Unlike the end of file above, the window does show record 2's number here, though its line is
  // never written.
  EXPECT_EQ(window_.lines, (Lines{" 1  2 "}));
  EXPECT_EQ(progress_.recordsWritten, 1u);
  EXPECT_EQ(output(), " 2 \r\n" + zoneLine({"60", "30", "26", "316"}));
}

TEST_F(Conversion, UsgsTextCountIsWrittenThenFails) {
  // The USGS run writes the count's text as it stands, "many", and records the first line as
  // written before it fails. The fault-slip run at SlipTextCountFailsBeforeWriting writes nothing
  // in the same case.
  EXPECT_EQ(failure([&] { usgs("many\r\n30 60 -30\r\n"); }), ErrorKind::TypeMismatch);
  EXPECT_TRUE(progress_.firstLineWritten);
  EXPECT_EQ(output(), "many\r\n");
}

// An angle too large to be turned into radians is an overflow whose message
// names the file, the record and the field, and shows the number in a few
// characters rather than its hundreds of decimal digits.
TEST_F(Conversion, UsgsAngleTooLargeNamesItsRecordAndField) {
  struct Case {
    const char* name;
    const char* record;
    const char* detail;
  };
  // The case named RakeBeforeDip has both a large dip and a large rake, and its expected message
  // names the rake. Numbers appear in exponent form, so 1E308 is shown as 1e+308.
  const Case cases[] = {
      {"Rake", "30 60 1E308", "slot #2, \"in.txt\", record 2, rake: 1e+308 is too large an angle"},
      {"Dip", "30 -1.5E308 45", "slot #2, \"in.txt\", record 2, dip: -1.5e+308 is too large an angle"},
      {"RakeBeforeDip", "30 9E307 -9E307", "slot #2, \"in.txt\", record 2, rake: -9e+307 is too large an angle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closes whatever the previous case's failed run may have left open, before open reopens both
    // slots on the same files.
    slots_.closeAll();
    std::string detail;
    try {
      usgs(std::string("2\r\n30 60 -30\r\n") + c.record + "\r\n");
      ADD_FAILURE() << "the run did not fail";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Overflow);
      detail = e.detail();
    }
    EXPECT_EQ(detail, c.detail);
    EXPECT_EQ(progress_.recordsWritten, 1u);
  }
}

TEST_F(Conversion, UsgsWithoutSlotsFailsBeforeWriting) {
  // With neither slot open the run fails and prints nothing to the window.
  EXPECT_EQ(failure([&] { usgsToFaultSlip(slots_, window_, kFiles, progress_); }),
            ErrorKind::BadFileNameOrNumber);
  EXPECT_EQ(window_.lines, (Lines{""}));
  folder_.write("in.txt", "1\r\n30 60 -30\r\n");
  slots_.openInput(kInputSlot, folder_.pathOf("in.txt"));
  // With only the input slot open, the detail names the missing output slot #3, and the count line
  // is not marked as written.
  std::string detail;
  try {
    usgsToFaultSlip(slots_, window_, kFiles, progress_);
  } catch (const RuntimeError& e) {
    detail = e.detail();
  }
  EXPECT_EQ(detail, "no output file is open (slot #3): choose the output file first");
  EXPECT_FALSE(progress_.firstLineWritten);
}

// ---- Fault-slip records to pseudo focal-plane solutions --------------------

struct SlipRecordCase {
  const char* name;
  const char* record;  // D DD P T as the input file holds them
  std::vector<std::string_view> echo;
  std::vector<std::string_view> auxiliary;
};
void PrintTo(const SlipRecordCase& c, std::ostream* os) { *os << c.name; }

class SlipRecord : public Conversion, public testing::WithParamInterface<SlipRecordCase> {};

// One record gives two lines, an echo and an auxiliary plane, so the count of 1 is written doubled
// as " 2 ". The window gets two empty lines and the ready message, but no record numbers.
TEST_P(SlipRecord, WritesEchoAndAuxiliaryLines) {
  const SlipRecordCase& c = GetParam();
  faultSlip(std::string("1\r\n") + c.record + "\r\n");
  EXPECT_EQ(output(), " 2 \r\n" + zoneLine(c.echo) + zoneLine(c.auxiliary));
  EXPECT_EQ(window_.lines,
            (Lines{"", "", "A new file out.txt of psaudo focal solutions is ready for PELTAR.", ""}));
}

// The echo repeats the input fields in print form: 045.50 as 45.5, -0 as 0 and 1E2 as 100. The
// auxiliary line is the other plane: feeding back the first conversion's 60 30 26 316 gives 64 136
// 30 210. A trend of 360 is kept as 360 in both lines.
INSTANTIATE_TEST_SUITE_P(
    Table, SlipRecord,
    testing::Values(
        SlipRecordCase{"Normal", "45 90 45 90", {"45", "90", "45", "90"}, {"45", "270", "45", "270"}},
        SlipRecordCase{"Reverse", "45 90 -45 270", {"45", "90", "-45", "270"}, {"45", "270", "-45", "90"}},
        SlipRecordCase{"NegativeCorrectedBy360", "60 120 30 150", {"60", "120", "30", "150"},
                       {"60", "330", "30", "300"}},
        SlipRecordCase{"ReverseOblique", "30 300 -20 10", {"30", "300", "-20", "10"},
                       {"70", "10", "-60", "300"}},
        SlipRecordCase{"PlungeZeroGoesWithNegative", "80 10 0 100", {"80", "10", "0", "100"},
                       {"90", "100", "-10", "10"}},
        SlipRecordCase{"VerticalFaultPositivePlunge", "90 200 40 10", {"90", "200", "40", "10"},
                       {"50", "190", "0", "20"}},
        SlipRecordCase{"LineOfTheFirstConversion", "60 30 26 316", {"60", "30", "26", "316"},
                       {"64", "136", "30", "210"}},
        SlipRecordCase{"360NotFolded", "60 0 0 360", {"60", "0", "0", "360"}, {"90", "360", "-30", "0"}},
        SlipRecordCase{"EchoedInPrintForm", "045.50 +90 -0 1E2", {"45.5", "90", "0", "100"},
                       {"90", "100", "-44.5", "90"}},
        // Taken over unchanged, an empty trend or dip direction stays empty.
        SlipRecordCase{"EmptyTakenOverStaysEmpty", "60,,0,", {"60", "", "0", ""}, {"90", "", "-30", ""}},
        SlipRecordCase{"EmptyComputedCountsAs0", "60,,30,", {"60", "", "30", ""}, {"60", "180", "30", "180"}},
        SlipRecordCase{"EmptyPlungeAndDip", ",90,,270", {"", "90", "", "270"}, {"90", "270", "-90", "90"}}));

struct SlipRunCase {
  const char* name;
  const char* input;
  std::string output;
};
void PrintTo(const SlipRunCase& c, std::ostream* os) { *os << c.name; }

class SlipRun : public Conversion, public testing::WithParamInterface<SlipRunCase> {};

// The written count is twice the input count, 0.9 giving 1.8 and 2.5 giving 5, and an empty count
// is written as " 0 " where the USGS run writes only a line end. With 0.9 no record is converted,
// since its whole part is 0.
TEST_P(SlipRun, WritesTwiceTheCount) {
  const SlipRunCase& c = GetParam();
  faultSlip(c.input);
  EXPECT_EQ(output(), c.output);
  EXPECT_FALSE(slots_.isOpen(kInputSlot));
  EXPECT_FALSE(slots_.isOpen(kOutputSlot));
}

// The echo line and the auxiliary line of the record 45 90 45 90.
const std::string kNormalPair = zoneLine({"45", "90", "45", "90"}) + zoneLine({"45", "270", "45", "270"});

INSTANTIATE_TEST_SUITE_P(
    Table, SlipRun,
    testing::Values(SlipRunCase{"CountZero", "0\r\n45 90 45 90\r\n", " 0 \r\n"},
                    SlipRunCase{"CountEmpty", "\r\n45 90 45 90\r\n", " 0 \r\n"},
                    SlipRunCase{"CountBelowOne", "0.9\r\n45 90 45 90\r\n", " 1.8 \r\n"},
                    // The bound is the whole part: 2.5 converts two records.
                    SlipRunCase{"CountFractional", "2.5\r\n45 90 45 90\r\n45 90 45 90\r\n45 90 45 90\r\n",
                                " 5 \r\n" + kNormalPair + kNormalPair}));

TEST_F(Conversion, SlipCountAbove2000IsConvertedInFull) {
  // No table limits the run: record 2001 and beyond are converted too.
  std::string input = "2500\r\n";
  for (int i = 0; i < 2500; ++i) input += "45 90 45 90\r\n";
  faultSlip(input);
  const std::string out = output();
  // Seven characters reach the CR of the count line; the size check then adds its LF and one pair
  // of lines for each of the 2500 records.
  EXPECT_EQ(out.substr(0, 7), " 5000 \r");
  EXPECT_EQ(out.size(), std::string(" 5000 \r\n").size() + 2500 * kNormalPair.size());
  EXPECT_EQ(out.substr(out.size() - kNormalPair.size()), kNormalPair);
}

TEST_F(Conversion, SlipTextFieldFailsAfterTheEchoLine) {
  EXPECT_EQ(failure([&] { faultSlip("2\r\n45 90 45 90\r\n60 30 steep 316\r\n"); }), ErrorKind::TypeMismatch);
  EXPECT_EQ(progress_.record, 2u);
  // Three lines are written: record 1's pair and record 2's echo.
  EXPECT_EQ(progress_.recordsWritten, 3u);
  // The echo line is written, the text as it stands; no auxiliary line.
  EXPECT_EQ(output(), " 4 \r\n" + kNormalPair + " 60" + std::string(11, ' ') + " 30" + std::string(11, ' ') +
                          "steep" + std::string(9, ' ') + " 316 \r\n");
}

TEST_F(Conversion, SlipFailuresKeepWhatWasWritten) {
  // The input ends inside record 2, so the doubled count " 6 " and record 1's pair are all that
  // stay written, with no partial echo.
  EXPECT_EQ(failure([&] { faultSlip("3\r\n45 90 45 90\r\n60 30 26\r\n"); }), ErrorKind::InputPastEndOfFile);
  EXPECT_EQ(progress_.recordsWritten, 2u);
  EXPECT_EQ(output(), " 6 \r\n" + kNormalPair);
}

TEST_F(Conversion, SlipWithoutInputPrintsTheEmptyLineFirst) {
  EXPECT_EQ(failure([&] { faultSlipToPseudoFocal(slots_, window_, kFiles, progress_); }),
            ErrorKind::BadFileNameOrNumber);
  // The window line is ended before the failure, so the print position sits on a second empty
  // line.
  EXPECT_EQ(window_.lines, (Lines{"", ""}));
}

TEST_F(Conversion, SlipTextCountFailsBeforeWriting) {
  // Unlike the USGS run, a text count here fails before anything reaches the output file.
  EXPECT_EQ(failure([&] { faultSlip("many\r\n"); }), ErrorKind::TypeMismatch);
  EXPECT_FALSE(progress_.firstLineWritten);
  EXPECT_EQ(output(), "");
}

// ---- The file round trip ----------------------------------------------------

TEST(RoundTrip, UsgsToFaultSlipToPseudoFocal) {
  const TempFolder folder;
  const auto fixture = [](const char* name) {
    std::FILE* f = std::fopen((std::string(CONVERT_TEST_DATA) + "/" + name).c_str(), "rb");
    // A missing fixture ends the test with std::runtime_error rather than with an empty
    // comparison.
    if (f == nullptr) throw std::runtime_error(std::string("no fixture ") + name);
    std::string bytes;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
    return bytes;
  };
  textrec::SlotTable slots;
  RecordingWindow window;
  RunProgress progress;

  folder.write("usgs.txt", fixture("usgs_focal.txt"));
  slots.openInput(kInputSlot, folder.pathOf("usgs.txt"));
  slots.openOutput(kOutputSlot, folder.pathOf("slip.txt"));
  usgsToFaultSlip(slots, window, {"usgs.txt", "slip.txt"}, progress);
  EXPECT_EQ(folder.read("slip.txt"), fixture("fault_slip.txt"));

  // Reopening both slots needs no closeAll, since a completed run closes them, as UsgsRun and
  // SlipRun check. The first run's output becomes the second run's input.
  slots.openInput(kInputSlot, folder.pathOf("slip.txt"));
  slots.openOutput(kOutputSlot, folder.pathOf("focal.txt"));
  faultSlipToPseudoFocal(slots, window, {"slip.txt", "focal.txt"}, progress);
  EXPECT_EQ(folder.read("focal.txt"), fixture("pseudo_focal.txt"));
}

// ---- Fields read ahead of the run -------------------------------------------

// The statements readInputOfRun read, and the failure that ended it, given
// back to a run in their order, as a reader on another thread hands them.
// With `renderAhead`, the USGS records' lines are rendered ahead where
// appendUsgsLinesAhead takes them, as orvanta-cli's reader does.
class ReplayedFields : public FieldSource {
 public:
  void input(int count, std::vector<textrec::Value>& values) override {
    // Once every statement has been handed out, the recorded failure is thrown again, so the run
    // fails at the same point as a run over the slot.
    if (next_ == statements.size()) std::rethrow_exception(failure);
    values = statements[next_++];
    EXPECT_EQ(values.size(), static_cast<std::size_t>(count));
  }
  std::string_view inputUsgsRecord(std::vector<textrec::Value>& values) override {
    // When rendering ahead, a next statement of exactly three numbers is rendered through
    // appendUsgsLinesAhead and consumed as a whole line. If `end` stays 0, no line was produced
    // and the fields are read in the usual way instead.
    if (renderAhead && next_ < statements.size()) {
      const std::vector<textrec::Value>& fields = statements[next_];
      if (fields.size() == 3 && fields[0].isNumber() && fields[1].isNumber() && fields[2].isNumber()) {
        const FocalSolution record{fields[0].number(), fields[1].number(), fields[2].number()};
        line_.clear();
        std::size_t end = 0;
        appendUsgsLinesAhead({&record, 1}, memo_, line_, {&end, 1});
        if (end != 0) {
          ++next_;
          ++rendered;
          // The view points into line_, which the next rendering clears and overwrites.
          return line_;
        }
      }
    }
    return FieldSource::inputUsgsRecord(values);
  }
  // Filled in order by the readInputOfRun callback, one entry for each read statement.
  std::vector<std::vector<textrec::Value>> statements;
  std::exception_ptr failure;
  bool renderAhead = false;
  int rendered = 0;

 private:
  std::size_t next_ = 0;
  // Passed to every rendering, so it persists across all the records of one replay.
  SlipAxisMemo memo_;
  std::string line_;
};

// How a run ended: the output, the window, the failure's message, the
// lines its input slot left unread.
struct RunEnd {
  std::string output;
  std::vector<std::string> window;
  std::string failure;
  std::uint64_t unread = 0;
  // The defaulted comparison covers all four fields, while operator<< below prints every field
  // except the window.
  bool operator==(const RunEnd&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RunEnd& end) {
  return out << "output [" << end.output << "] failure [" << end.failure << "] unread " << end.unread;
}

// For each conversion and case, the conversion runs once over its slot, then again over fields
// gathered by readInputOfRun, both with and without USGS lines rendered ahead, and all three
// RunEnds must match. Both conversions get the same inputs, so records of three or four fields are
// valid for one conversion and not for the other.
TEST(ReadAhead, ARunOverTheFieldsReadAheadEndsAsTheRunOverItsSlot) {
  struct Case {
    const char* name;
    const char* input;
  };
  const Case cases[] = {
      {"three records and a line after them", "3\r\n30 60 -30\r\n10 20 30 40\r\n0 0 0 0\r\nnotes\r\n"},
      {"a count of 2.5", "2.5\r\n30 60 -30 1\r\n10 20 30 2\r\n0 0 0 3\r\n5 5 5 5\r\nnotes\r\n"},
      {"a count that is a text", "many\r\n30 60 -30 1\r\n"},
      {"an empty count", ",30 60 -30 1\r\n"},
      {"a count below 0", "-1\r\n30 60 -30 1\r\n"},
      {"fewer records than the count", "3\r\n30 60 -30 1\r\n"},
      {"a field that is a text", "2\r\n30 x -30 1\r\n10 20 30 40\r\n"},
      {"an angle too large", "1\r\n30 1e308 -30 1\r\n"},
      {"special values and an angle too large after them",
       "6\r\n0 0 0 0\r\n90 90 180 1\r\n360 45 -180 2\r\n270.0 89.9 -0 3\r\n180 30 1e308 4\r\n1 1 1 5\r\n"},
  };
  const TempFolder folder;
  for (const RunKind conversion : {RunKind::UsgsToFaultSlip, RunKind::FaultSlipToPseudoFocal}) {
    const auto run = [conversion](FieldSource& input, textrec::SlotTable& slots, RecordingWindow& window,
                                  RunProgress& progress) {
      if (conversion == RunKind::UsgsToFaultSlip) {
        usgsToFaultSlipOf(input, slots, window, {"in.txt", "out.txt"}, progress);
      } else {
        faultSlipToPseudoFocalOf(input, slots, window, {"in.txt", "out.txt"}, progress);
      }
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      folder.write("in.txt", c.input);
      // The run over its slot.
      RunEnd bySlot;
      {
        textrec::SlotTable slots;
        RecordingWindow window;
        RunProgress progress;
        slots.openInput(kInputSlot, folder.pathOf("in.txt"));
        // Lines left unread, such as the trailing "notes", are counted when the slot closes, so
        // unreadLines can report them after the run.
        slots.countUnreadLinesAtClose(kInputSlot);
        slots.openOutput(kOutputSlot, folder.pathOf("out.txt"));
        try {
          if (conversion == RunKind::UsgsToFaultSlip) {
            usgsToFaultSlip(slots, window, {"in.txt", "out.txt"}, progress);
          } else {
            faultSlipToPseudoFocal(slots, window, {"in.txt", "out.txt"}, progress);
          }
          // Recorded only when the run completes; a failed run leaves unread at 0 in both RunEnds.
          bySlot.unread = slots.unreadLines(kInputSlot);
        } catch (const RuntimeError& error) {
          bySlot.failure = error.what();
        }
        slots.closeAll();
        bySlot.output = folder.read("out.txt");
        bySlot.window = window.lines;
      }
      // The same over what readInputOfRun reads, from a slot of its own,
      // with and without the USGS lines rendered ahead.
      for (const bool render : {false, true}) {
        SCOPED_TRACE(render ? "lines rendered ahead" : "fields alone");
        RunEnd ahead;
        {
          textrec::SlotTable inputSlots;
          inputSlots.openInput(kInputSlot, folder.pathOf("in.txt"));
          inputSlots.countUnreadLinesAtClose(kInputSlot);
          ReplayedFields replayed;
          replayed.renderAhead = render;
          try {
            readInputOfRun(conversion, inputSlots, [&](ReadStatement& statement) {
              // Returning true keeps reading, and each statement's values go into a new entry.
              statement.valuesInto(replayed.statements.emplace_back());
              return true;
            });
            // Closing the input slot here counts its unread lines before the replayed run starts.
            inputSlots.close(kInputSlot);
          } catch (const RuntimeError&) {
            // The reader's error is kept whole, so input can throw the same message during the
            // replay.
            replayed.failure = std::current_exception();
          }
          textrec::SlotTable slots;
          RecordingWindow window;
          RunProgress progress;
          // This table holds only the output slot; all input comes from `replayed`.
          slots.openOutput(kOutputSlot, folder.pathOf("out.txt"));
          try {
            run(replayed, slots, window, progress);
            ahead.unread = inputSlots.unreadLines(kInputSlot);
          } catch (const RuntimeError& error) {
            ahead.failure = error.what();
          }
          slots.closeAll();
          ahead.output = folder.read("out.txt");
          ahead.window = window.lines;
          // A USGS run that wrote any record must have taken at least one rendered line, or the
          // rendering path would go untested.
          if (render && conversion == RunKind::UsgsToFaultSlip && progress.recordsWritten > 0) {
            EXPECT_GT(replayed.rendered, 0);
          }
        }
        EXPECT_EQ(ahead, bySlot);
      }
    }
  }
}

// ---- The format help page ---------------------------------------------------

TEST(FormatHelp, TwentyTwoLinesWithTheirBlanks) {
  // Blank lines are empty; each text has its leading and trailing blanks.
  struct Line {
    int number;
    std::size_t before, after;
  };
  const Line lines[] = {{1, 16, 0},  {3, 0, 0},   {4, 1, 1},   {5, 1, 1},   {6, 3, 0},  {7, 3, 0},
                        {8, 3, 0},   {9, 11, 0},  {10, 7, 1},  {11, 11, 0}, {12, 19, 0}, {13, 11, 0},
                        {14, 19, 0}, {16, 1, 0},  {17, 2, 0},  {18, 2, 1},  {19, 4, 0}, {20, 6, 0},
                        {21, 6, 0}};
  RecordingWindow window;
  printFormatHelp(window);
  ASSERT_EQ(window.lines.size(), 23u);  // 22 lines, then the print position
  for (const int blank : {2, 15, 22}) EXPECT_EQ(window.lines[blank - 1], "") << "line " << blank;
  for (const Line& line : lines) {
    const std::string& text = window.lines[line.number - 1];
    SCOPED_TRACE("line " + std::to_string(line.number) + ": [" + text + "]");
    // A line longer than its blank counts cannot be all blanks, so both searches below find a
    // character.
    ASSERT_GT(text.size(), line.before + line.after);
    EXPECT_EQ(text.find_first_not_of(' '), line.before);
    // Trailing blanks are the size less one less the last non-blank index: "ab " has size 3 and
    // last index 1, which gives 1.
    EXPECT_EQ(text.size() - 1 - text.find_last_not_of(' '), line.after);
  }
  EXPECT_EQ(window.lines[0], "                Conversion of focal-plane data");
  EXPECT_EQ(window.lines[11], "                   to -0 for LEFT-LATERAL slip;");
  EXPECT_EQ(window.lines.back(), "");
}

}  // namespace
}  // namespace orvanta::convert
