// Building a figure from a long file: the records reach the counts and the
// warnings in file order across the batches read ahead, a failure comes
// after the warnings of every record before it, and a failure of the
// computation stops the reading without waiting for the end of the file.
#include "analysis/FigureBuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {
namespace {

using analysis::buildFigure;
using analysis::showFromList;

// A fault-slip file of `count` normal faults slipping down their dip,
// with some records replaced.
std::string slipFile(int count, const std::vector<std::pair<int, std::string>>& replaced) {
  std::string text = std::to_string(count) + "\r\n";
  for (int record = 1; record <= count; ++record) {
    std::string line = "45 0 45 0";
    for (const auto& [number, fields] : replaced)
      if (number == record) line = fields;
    text += line + "\r\n";
  }
  return text;
}

Figure densities(const std::string& path, std::vector<std::string>& warnings) {
  FigureOptions options;
  options.show = showFromList("density");
  return buildFigure({path}, suitefiles::FileKind::FaultSlip, options,
                     [&warnings](const std::string& w) { warnings.push_back(w); });
}

TEST(FigureBuilder, CountsEveryRecordOfALongFileAndWarnsInFileOrder) {
  testsupport::TempFolder folder;
  // 40 and 50 degrees of plunge lie 5 degrees off the plane.
  folder.write("slip.txt", slipFile(20000, {{3, "45 0 40 0"}, {9000, "45 0 50 0"}, {19999, "45 0 40 0"}}));
  std::vector<std::string> warnings;
  const Figure figure = densities(folder.pathOf("slip.txt"), warnings);
  EXPECT_EQ(figure.recordsRead(), 20000u);
  ASSERT_EQ(figure.densities.size(), 2u);
  EXPECT_EQ(figure.densities[0].grid.lines, 20000u);
  EXPECT_EQ(figure.densities[1].grid.lines, 20000u);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_NE(warnings[0].find("record 3:"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("record 9000:"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("record 19999:"), std::string::npos) << warnings[2];
}

TEST(FigureBuilder, AFailureComesAfterTheWarningsOfEveryRecordBeforeIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> replaced;
    std::string failure;
  };
  // A field that is no number fails in the reading; a slip along the
  // normal (plunge -45 towards 0 is the normal of 45/0) in the axes.
  for (const Case& c : {Case{"reading", {{6000, "45 0 40 0"}, {9000, "x 0 45 0"}}, "record 9000, the dip: \"x\""},
                        Case{"axes", {{6000, "45 0 40 0"}, {9000, "45 0 -45 0"}}, "record 9000: the slip"}}) {
    testsupport::TempFolder folder;
    folder.write("slip.txt", slipFile(50000, c.replaced));
    std::vector<std::string> warnings;
    try {
      densities(folder.pathOf("slip.txt"), warnings);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const RuntimeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << c.name << ": " << e.what();
    }
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    EXPECT_NE(warnings[0].find("record 6000:"), std::string::npos) << c.name << ": " << warnings[0];
  }
}

TEST(FigureBuilder, AFailureEarlyInAPseudoFocalFileStopsTheReading) {
  testsupport::TempFolder folder;
  std::string text = "40000\r\n";
  for (int record = 1; record <= 40000; ++record) text += record == 7 ? "45 0 -45 0\r\n" : "45 0 45 0\r\n";
  folder.write("focal.txt", text);
  std::vector<std::string> warnings;
  FigureOptions options;
  options.show = showFromList("planes");
  EXPECT_THROW(buildFigure({folder.pathOf("focal.txt")}, suitefiles::FileKind::PseudoFocal, options, {}),
               RuntimeError);
}

}  // namespace
}  // namespace orvanta::stereonet
