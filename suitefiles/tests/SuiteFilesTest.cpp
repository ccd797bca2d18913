// The readers of the suite's files: the faults a USGS file gives are the
// ones the converter writes, pairs of a pseudo focal file are one event,
// DIRECT.OUT gives its plunge and trend columns, the kind is told from the
// file, and a file of no kind fails naming its line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "suitefiles/SuiteFiles.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"

namespace orvanta::suitefiles {
namespace {

// The folders come from compile definitions. The converter's test files are read here as inputs,
// alongside this reader's own data.
const std::string kConvertData = CONVERT_TEST_DATA;
const std::string kData = SUITEFILES_TEST_DATA;

// This reads faults until nextFault returns nothing, and keeps them in file order.
std::vector<FaultRecord> allFaults(SuiteFileReader& reader) {
  std::vector<FaultRecord> records;
  while (std::optional<FaultRecord> record = reader.nextFault()) records.push_back(*record);
  return records;
}

// The four fields are compared as exact doubles, so a reader must reproduce the written values and
// not just come near them.
void expectSameFault(const convert::FaultSlip& got, const convert::FaultSlip& want, const std::string& what) {
  EXPECT_EQ(got.dip, want.dip) << what;
  EXPECT_EQ(got.dipDirection, want.dipDirection) << what;
  EXPECT_EQ(got.plunge, want.plunge) << what;
  EXPECT_EQ(got.trend, want.trend) << what;
}

TEST(SuiteFiles, AUsgsFileGivesTheFaultsTheConverterWrites) {
  // fault_slip.txt is the converter's output for usgs_focal.txt.
  SuiteFileReader usgs(kConvertData + "/usgs_focal.txt");
  SuiteFileReader slip(kConvertData + "/fault_slip.txt");
  EXPECT_EQ(usgs.kind(), FileKind::Usgs);
  EXPECT_EQ(slip.kind(), FileKind::FaultSlip);
  const std::vector<FaultRecord> fromUsgs = allFaults(usgs);
  const std::vector<FaultRecord> written = allFaults(slip);
  ASSERT_EQ(fromUsgs.size(), 15u);
  ASSERT_EQ(written.size(), 15u);
  for (std::size_t i = 0; i < written.size(); ++i) {
    expectSameFault(fromUsgs[i].fault, written[i].fault, "record " + std::to_string(i + 1));
    EXPECT_EQ(fromUsgs[i].number, i + 1);
    EXPECT_EQ(fromUsgs[i].line, i + 2);
    EXPECT_EQ(written[i].line, i + 2);
    // A fault-slip file holds no focal solution, so its records carry none.
    EXPECT_FALSE(written[i].focal.has_value());
  }
  // The focal solution as read travels with the fault: 45 90 0 is written
  // with the dip 89, and keeps its 90.
  ASSERT_TRUE(fromUsgs[10].focal.has_value());
  EXPECT_EQ(fromUsgs[10].focal->dip, 90);
  EXPECT_EQ(fromUsgs[10].fault.dip, 89);
}

TEST(SuiteFiles, APseudoFocalFileIsReadAsPairsOfOneEvent) {
  SuiteFileReader focal(kConvertData + "/pseudo_focal.txt");
  SuiteFileReader slip(kConvertData + "/fault_slip.txt");
  ASSERT_EQ(focal.kind(), FileKind::PseudoFocal);
  std::uint64_t events = 0;
  while (std::optional<FocalEvent> event = focal.nextEvent()) {
    ++events;
    // Event n pairs records 2n - 1 and 2n on consecutive lines, and its first plane matches fault
    // n of the fault-slip file.
    EXPECT_EQ(event->number, events);
    EXPECT_EQ(event->first.number, 2 * events - 1);
    EXPECT_EQ(event->second.number, 2 * events);
    EXPECT_EQ(event->second.line, event->first.line + 1);
    const std::optional<FaultRecord> fault = slip.nextFault();
    ASSERT_TRUE(fault.has_value());
    expectSameFault(event->first.fault, fault->fault, "event " + std::to_string(events));
    // The second plane of an event read from a fault-slip file is computed:
    // the pair of the pseudo focal file.
    SuiteFileReader once(kConvertData + "/fault_slip.txt");
    // A fresh reader skips the first events - 1 faults, so nextEvent reads the fault matching this
    // event and computes its auxiliary plane.
    for (std::uint64_t i = 1; i < events; ++i) once.nextFault();
    const std::optional<FocalEvent> computed = once.nextEvent();
    ASSERT_TRUE(computed.has_value());
    expectSameFault(computed->second.fault, event->second.fault, "auxiliary of event " + std::to_string(events));
  }
  EXPECT_EQ(events, 15u);
}

TEST(SuiteFiles, DirectOutGivesItsPlungeAndTrendColumns) {
  std::vector<std::string> warnings;
  // Passing nullopt for the kind leaves it to detection. The callback collects warnings so the
  // skipped line can be checked.
  SuiteFileReader direct(kData + "/DIRECT.OUT", std::nullopt,
                         [&](const std::string& warning) { warnings.push_back(warning); });
  ASSERT_EQ(direct.kind(), FileKind::DirectLog);
  std::vector<LineRecord> lines;
  while (std::optional<LineRecord> line = direct.nextLine()) lines.push_back(*line);
  // The file's data lines give three records, and one more line is passed over with a warning.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].plunge, 17.4);
  EXPECT_EQ(lines[0].trend, 70.89);
  EXPECT_EQ(lines[0].line, 2u);
  // The case saved before it was converted is passed over, by its line.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("line 3"), std::string::npos) << warnings[0];
  EXPECT_EQ(lines[1].line, 4u);
  EXPECT_EQ(lines[1].number, 3u);
  EXPECT_EQ(lines[2].plunge, -10);  // an upward line stays as logged
  // A DIRECT.OUT reader gives lines, not faults: asking it for a fault throws.
  EXPECT_THROW(direct.nextFault(), RuntimeError);
}

struct DetectionRow {
  const char* name;
  const char* content;
  std::optional<FileKind> kind;  // nothing: the reader fails
  const char* message;           // part of the failure's detail
};

class Detection : public ::testing::TestWithParam<DetectionRow> {};

// An expected kind is checked on its own. Otherwise construction must throw, and the detail must
// hold both the row's message and the file name followed by a closing quote.
TEST_P(Detection, TellsTheKindFromTheFirstLines) {
  const DetectionRow& row = GetParam();
  testsupport::TempFolder folder;
  folder.write("in.txt", row.content);
  if (row.kind) {
    EXPECT_EQ(SuiteFileReader(folder.pathOf("in.txt")).kind(), *row.kind);
    return;
  }
  try {
    SuiteFileReader reader(folder.pathOf("in.txt"));
    // This is reached only when the constructor accepted a file that was expected to fail.
    ADD_FAILURE() << "taken as " << kindName(reader.kind());
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.detail().find(row.message), std::string::npos) << e.detail();
    EXPECT_NE(e.detail().find("in.txt\""), std::string::npos) << e.detail();
  }
}

// After the count, a record of 3 fields is taken as USGS and one of 4 as fault-slip. Pairs are
// recognised when the second record is the first one's auxiliary plane, even when rounded to a
// degree. A byte order mark or blank lines alone count as empty. The name generator uses each
// row's name, so names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(
    SuiteFiles, Detection,
    ::testing::Values(
        DetectionRow{"Usgs", "2\r\n30 60 -30\r\n30 60 150\r\n", FileKind::Usgs, ""},
        DetectionRow{"UsgsOnTheCountLine", "1 30 60 -30\r\n", FileKind::Usgs, ""},
        DetectionRow{"Slip", "2\r\n60 30 26 316\r\n60 30 -26 136\r\n", FileKind::FaultSlip, ""},
        DetectionRow{"CommasAndEmptyFields", "1\r\n60,30,,316\r\n", FileKind::FaultSlip, ""},
        // The second record is the auxiliary plane of the first.
        DetectionRow{"Pairs", "2\r\n60 30 26 316\r\n64 136 30 210\r\n", FileKind::PseudoFocal, ""},
        DetectionRow{"PairsRoundedToADegree", "2\r\n60 30 26 316\r\n64.4 136 30 209.6\r\n",
                     FileKind::PseudoFocal, ""},
        // An odd count cannot be pairs, whatever its first two records.
        DetectionRow{"OddCountIsNoPairs", "3\r\n60 30 26 316\r\n64 136 30 210\r\n60 30 26 316\r\n",
                     FileKind::FaultSlip, ""},
        DetectionRow{"NoRecords", "0\r\n", FileKind::FaultSlip, ""},
        DetectionRow{"Direct", "line data: angles with vertical-down, horizontal-north,horizontal-east,plunge,trend\r\n",
                     FileKind::DirectLog, ""},
        DetectionRow{"Empty", "", std::nullopt, "line 1: the file is empty"},
        DetectionRow{"ByteOrderMarkAlone", "\xEF\xBB\xBF", std::nullopt, "line 1: the file is empty"},
        DetectionRow{"BlanksAlone", "  \r\n\r\n", std::nullopt, "line 1: the file is empty"},
        // A SATSI table whose first column, the grid index, is 0.
        DetectionRow{"ZeroCountThenATable", "0.0000000e+000 0.0000000e+000 175 65 40\r\n1 0 170 60 30\r\n",
                     std::nullopt, "line 1: the count of records is 0, yet the file goes on (its line 1 holds 5 fields): "
                                   "this looks like a SATSI table"},
        DetectionRow{"ZeroCountThenStrikeDipRake", "0\r\n300 45 -90\r\n", std::nullopt,
                     "the file goes on (its line 2 holds 3 fields): this looks like a table of strike, dip and rake"},
        DetectionRow{"TwoFields", "2\r\n30 60\r\n30 60\r\n", std::nullopt, "line 2: its first record holds 2 fields"},
        DetectionRow{"FiveFields", "1\r\n1 2 3 4 5\r\n", std::nullopt, "line 2: its first record holds 5 fields"},
        DetectionRow{"EmptyLineAfterTheCount", "1\r\n\r\n30 60 -30\r\n", std::nullopt,
                     "line 2: its first record holds 1 field;"},
        DetectionRow{"TextFirst", "faults\r\n1 2 3\r\n", std::nullopt,
                     "line 1: \"faults\" is neither a count of records nor the header of DIRECT.OUT"},
        DetectionRow{"HeaderMisspelt", "line data: angles with vertical-down, horizontal-north,horizontal-east,plunge\r\n",
                     std::nullopt, "line 1: this is not the header of DIRECT.OUT"},
        DetectionRow{"EndsAfterTheCount", "3\r\n", std::nullopt, "line 2: the file ends after its count"}),
    [](const ::testing::TestParamInfo<DetectionRow>& info) { return info.param.name; });

struct FailureRow {
  const char* name;
  const char* content;
  std::optional<FileKind> kind;
  ErrorKind error;
  const char* message;
};

class Failures : public ::testing::TestWithParam<FailureRow> {};

// Each row must throw before all its faults are read, with the expected error kind and a message
// naming the line and, where there is one, the record.
TEST_P(Failures, NameTheLineAndTheRecord) {
  const FailureRow& row = GetParam();
  testsupport::TempFolder folder;
  folder.write("in.txt", row.content);
  try {
    SuiteFileReader reader(folder.pathOf("in.txt"), row.kind);
    while (reader.nextFault()) {
    }
    ADD_FAILURE() << "read to the end";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), row.error) << e.detail();
    EXPECT_NE(e.detail().find(row.message), std::string::npos) << e.detail();
  }
}

// A kind given in the row overrides detection. In OddPairs, detection would take the file as
// fault-slip, yet forcing PseudoFocal fails on the odd count. In NotDirect, forcing DirectLog on a
// USGS text fails at the header.
INSTANTIATE_TEST_SUITE_P(
    SuiteFiles, Failures,
    ::testing::Values(
        FailureRow{"TextInARecord", "2\r\n30 60 -30\r\n30 sixty 150\r\n", std::nullopt, ErrorKind::TypeMismatch,
                   "line 3, record 2, the dip: \"sixty\" is not a number"},
        FailureRow{"TextCount", "many\r\n30 60 -30\r\n", FileKind::Usgs, ErrorKind::TypeMismatch,
                   "line 1, the count: \"many\" is not a number"},
        FailureRow{"EndsInsideARecord", "2\r\n60 30 26 316\r\n60 30\r\n", std::nullopt, ErrorKind::InputPastEndOfFile,
                   "line 3: the file ends here, before the plunge of record 2"},
        FailureRow{"OddPairs", "3\r\n60 30 26 316\r\n64 136 30 210\r\n60 30 26 316\r\n", FileKind::PseudoFocal,
                   ErrorKind::TypeMismatch, "line 1: the count 3 is odd"},
        FailureRow{"NotDirect", "1\r\n30 60 -30\r\n", FileKind::DirectLog, ErrorKind::TypeMismatch,
                   "line 1: this is not the header of DIRECT.OUT"}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return info.param.name; });

TEST(SuiteFiles, CountsAsTheConverterDoes) {
  // A count of 2.5 converts three USGS records and two fault-slip records;
  // the fields after them are not read.
  testsupport::TempFolder folder;
  // The text after the third USGS record is never reached, so it raises no error.
  folder.write("usgs.txt", "2.5\r\n30 60 -30\r\n30 60 150\r\n200 20 45\r\nrest of the file\r\n");
  folder.write("slip.txt", "2.5\r\n60 30 26 316\r\n60 30 -26 136\r\n20 200 -14 67\r\n");
  SuiteFileReader usgs(folder.pathOf("usgs.txt"));
  SuiteFileReader slip(folder.pathOf("slip.txt"));
  // The same count of 2.5 yields three USGS records but two fault-slip records.
  EXPECT_EQ(allFaults(usgs).size(), 3u);
  EXPECT_EQ(allFaults(slip).size(), 2u);
}

TEST(SuiteFiles, ReadsAPipeWithTheKindDetected) {
  // Detection keeps what it read: nothing is read twice.
  int fds[2];
  // The content fits in the pipe's buffer, and closing the writing end lets the reader see the end
  // of the file. A pipe cannot be rewound, so the records read must include those consumed by
  // detection.
  ASSERT_EQ(::pipe(fds), 0);
  const std::string content = "2\r\n60 30 26 316\r\n64 136 30 210\r\n";
  ASSERT_EQ(::write(fds[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(fds[1]);
  SuiteFileReader reader = SuiteFileReader::fromDescriptor("-", fds[0]);
  EXPECT_EQ(reader.kind(), FileKind::PseudoFocal);
  const std::vector<FaultRecord> records = allFaults(reader);
  ASSERT_EQ(records.size(), 2u);
  // The second record's trend of 210 shows that the records consumed by detection are still handed
  // out.
  EXPECT_EQ(records[1].fault.trend, 210);
  ::close(fds[0]);
}

TEST(SuiteFiles, KindNamesGoBothWays) {
  // Each kind must survive a round trip through its name.
  for (const FileKind kind : {FileKind::Usgs, FileKind::FaultSlip, FileKind::PseudoFocal, FileKind::DirectLog})
    EXPECT_EQ(kindFromName(kindName(kind)), kind);
  // "USGS" gives no kind, so it is not the name kindName gives to Usgs.
  EXPECT_EQ(kindFromName("USGS"), std::nullopt);
}

}  // namespace
}  // namespace orvanta::suitefiles
