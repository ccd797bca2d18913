// Building a figure from a long file: the records reach the counts and the
// warnings in file order across the batches read ahead, a failure comes
// after the warnings of every record before it, and a failure of the
// computation stops the reading without waiting for the end of the file.
#include "analysis/FigureBuild.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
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

// The P and T densities of one figure are contoured with one step, that
// of the higher maximum: a band means the same density in both. Normal
// faults dipping 30 to 70 degrees towards azimuths 0 to 89: P axes crowd
// near the centre, T axes spread along a quarter of the rim, so their
// maxima differ.
TEST(FigureBuilder, ThePAndTDensitiesShareOneContourStep) {
  testsupport::TempFolder folder;
  std::string text = "360\r\n";
  for (int k = 0; k < 360; ++k) {
    const int dip = 30 + (k * 7) % 41;
    const std::string azimuth = std::to_string(k % 90);
    text += std::to_string(dip) + " " + azimuth + " " + std::to_string(dip) + " " + azimuth + "\r\n";
  }
  folder.write("normal.txt", text);
  std::vector<std::string> warnings;
  const Figure figure = densities(folder.pathOf("normal.txt"), warnings);
  ASSERT_EQ(figure.densities.size(), 2u);
  const DensityLayer& p = figure.densities[0];
  const DensityLayer& t = figure.densities[1];
  ASSERT_NE(p.grid.maximum, t.grid.maximum);
  SCOPED_TRACE("maxima " + std::to_string(p.grid.maximum) + " and " + std::to_string(t.grid.maximum));
  const DensityLayer& higher = p.grid.maximum > t.grid.maximum ? p : t;
  const DensityLayer& lower = p.grid.maximum > t.grid.maximum ? t : p;
  // The step of the higher maximum would leave T one level or none: the
  // step is T's own, P has more levels than usual.
  ASSERT_GE(lower.levels.size(), 2u);
  EXPECT_GT(higher.levels.size(), 8u);
  EXPECT_LE(higher.levels.size(), 16u);
  // The lower one's levels are the first of the higher one's, all below
  // its own maximum.
  for (std::size_t k = 0; k < lower.levels.size(); ++k) {
    EXPECT_EQ(lower.levels[k], higher.levels[k]);
    EXPECT_LT(lower.levels[k], lower.grid.maximum);
  }
  EXPECT_EQ(lower.contours.size(), lower.levels.size());
}

// The layers of a figure as words, in order; a layer drawn beneath the
// densities ends in "~" (the densities over such records in "^").
std::string layerWords(const Figure& figure) {
  struct Word {
    std::string operator()(const PlanesLayer& l) const { return l.beneath ? "planes~" : "planes"; }
    std::string operator()(const PolesLayer& l) const { return l.beneath ? "poles~" : "poles"; }
    std::string operator()(const SlipLayer& l) const {
      return std::string(l.arrows == Arrows::OnPole ? "slip@pole" : "slip") + (l.beneath ? "~" : "");
    }
    std::string operator()(const AxesLayer& l) const { return l.beneath ? "pt~" : "pt"; }
    std::string operator()(const LinesLayer& l) const { return l.beneath ? "lines~" : "lines"; }
    std::string operator()(const DensitiesLayer& l) const { return l.overMarks ? "density^" : "density"; }
    std::string operator()(const StressMarks&) const { return "stress"; }
  };
  std::string words;
  for (const FigureLayer& layer : figure.layers) words += (words.empty() ? "" : " ") + std::visit(Word{}, layer);
  return words;
}

// The layers come in one order whatever the order of the words asked for;
// records give way to the densities past 300 marks (P and T count two).
TEST(FigureBuilder, LayersInOrderAndRecordsBeneathManyMarks) {
  struct Case {
    int faults;
    const char* show;
    Arrows arrows;
    const char* layers;
  };
  const Case cases[] = {
      {10, "density,pt,planes", Arrows::OnPlane, "planes pt density"},
      {10, "lines,slip,poles", Arrows::OnPole, "poles slip@pole lines"},
      {75, "planes,slip,pt,density", Arrows::OnPlane, "planes slip pt density"},  // 300 marks
      {76, "planes,slip,pt,density", Arrows::OnPlane, "planes~ slip~ pt~ density^"},
      {300, "planes,density", Arrows::OnPlane, "planes density"},
      {301, "planes,density", Arrows::OnPlane, "planes~ density^"},
      {400, "planes,slip,pt", Arrows::OnPlane, "planes slip pt"},  // no densities to give way to
  };
  testsupport::TempFolder folder;
  for (const Case& c : cases) {
    folder.write("slip.txt", slipFile(c.faults, {}));
    FigureOptions options;
    options.show = showFromList(c.show);
    options.arrows = c.arrows;
    const Figure figure = buildFigure({folder.pathOf("slip.txt")}, suitefiles::FileKind::FaultSlip, options, {});
    EXPECT_EQ(layerWords(figure), c.layers) << c.faults << " faults, " << c.show;
  }
}

}  // namespace
}  // namespace orvanta::stereonet
