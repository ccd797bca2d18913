// The viewer under the offscreen platform: it opens every kind of the
// suite's files, exports all three formats, names the record under the
// pointer, keeps recent files, and a file that fails leaves what was open.
// Reading and inverting run on a worker: the tests wait for the run with
// the event loop turning, as a user's window would.
#include "ViewerWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ScriptedPlatform.h"
#include "stereonet/GridRender.h"
#include "testsupport/TempFolder.h"

namespace orvanta::stereonet {
namespace {

const std::string kConvertData = CONVERT_TEST_DATA;
const std::string kSuiteData = SUITEFILES_TEST_DATA;
const std::string kStressData = STRESS_TEST_DATA;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "stereonet_viewer_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  // Each test runs in a process of its own, and ctest runs them side by
  // side: each keeps its settings (the recent files) in a folder of its
  // own, so that one test's clearing them cannot reach another's.
  static QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  static QApplication* application = new QApplication(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QApplication::setApplicationName(QStringLiteral("stereonet_viewer_tests"));
  (void)application;
}

// Turns the event loop until the window's run on the worker has ended.
void settle(ViewerWindow& window) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window.busy(); }, 600000)) << "the run did not end";
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Viewer : public testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    QSettings().clear();
  }
  testsupport::TempFolder folder;
  platform::ScriptedPlatform platform{folder.path()};
};

TEST_F(Viewer, OpensEveryKindOfTheSuitesFiles) {
  ViewerWindow window(platform);
  window.resize(1000, 700);
  window.openFiles({kConvertData + "/usgs_focal.txt", kConvertData + "/fault_slip.txt",
                    kConvertData + "/pseudo_focal.txt", kSuiteData + "/DIRECT.OUT"});
  settle(window);
  EXPECT_TRUE(platform.reportedErrors.empty());
  const Figure& figure = window.figure();
  ASSERT_EQ(figure.sources.size(), 4u);
  EXPECT_EQ(figure.sources[0].kindName, "usgs");
  EXPECT_EQ(figure.sources[1].kindName, "slip");
  EXPECT_EQ(figure.sources[2].kindName, "focal");
  EXPECT_EQ(figure.sources[3].kindName, "direct");
  EXPECT_EQ(figure.faults.size(), 15u + 15u + 30u);
  EXPECT_EQ(figure.lines.size(), 3u);
  EXPECT_EQ(window.recentFiles().size(), 4);
}

// Started as peltar: the chooser opens in the current folder with the
// fault-slip files there (pseudo focal files among them) in its first
// filter, and the other files of the folder out of it.
TEST_F(Viewer, InversionChooserListsTheFaultSlipFilesOfTheCurrentFolderFirst) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path work = folder.path() / "torsk";
  std::filesystem::create_directories(work);
  for (const char* name : {"fault_slip.txt", "pseudo_focal.txt", "usgs_focal.txt"})
    std::filesystem::copy_file(kConvertData + "/" + name, work / name);
  std::filesystem::copy_file(kStressData + "/exact_slips.txt", work / "exact_slips.txt");
  std::filesystem::copy_file(kSuiteData + "/DIRECT.OUT", work / "DIRECT.OUT");
  { std::ofstream(work / "notes.txt") << "15\nfaults of the quarry, west wall\n"; }
  std::filesystem::current_path(work);
  EXPECT_EQ(faultSlipFilesIn(work.string()),
            (std::vector<std::string>{"exact_slips.txt", "fault_slip.txt", "pseudo_focal.txt"}));

  ViewerWindow window(platform);
  window.chooseForInversion();
  QFileDialog* chooser = window.inversionChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_EQ(std::filesystem::path(chooser->directory().absolutePath().toStdString()), std::filesystem::canonical(work));
  ASSERT_GE(chooser->nameFilters().size(), 3);
  EXPECT_EQ(chooser->nameFilters().front(), QStringLiteral("Fault-slip files (exact_slips.txt fault_slip.txt pseudo_focal.txt)"));
  EXPECT_EQ(chooser->selectedNameFilter(), chooser->nameFilters().front());

  EXPECT_TRUE(window.showingInversion());

  // Choosing a file opens it and inverts it: exact slips of the tensor
  // with sigma1 at trend 30, plunge 60 and phi 0.35 (cli/tests).
  emit chooser->filesSelected({QString::fromStdString((work / "exact_slips.txt").string())});
  settle(window);  // the reading, then the inversion it starts
  EXPECT_TRUE(platform.reportedErrors.empty());
  EXPECT_EQ(window.figure().faults.size(), 20u);
  EXPECT_TRUE(window.showingInversion());
  const Figure& stressFigure = window.stressView().figure();
  ASSERT_TRUE(stressFigure.stress);
  EXPECT_EQ(stressFigure.stress->fits.size(), 20u);
  EXPECT_NEAR(stressFigure.stress->phi, 0.35, 0.001);
  const TrendPlunge sigma1 = stressFigure.stress->axes[0].axis.trendPlunge();
  EXPECT_NEAR(sigma1.plunge, 60, 0.1);
  EXPECT_NEAR(sigma1.trend, 30, 0.1);
  EXPECT_TRUE(stressFigure.stress->axes[0].cone95);

  // Export writes the view shown: the stress figure with its Mohr diagram.
  const std::string svg = (folder.path() / "stress.svg").string();
  window.exportTo(svg);
  EXPECT_NE(contents(svg).find("Mohr diagram"), std::string::npos);
  chooser->close();
  std::filesystem::current_path(before);
}

// The folder scan reads a bounded prefix of each file: a count and a first
// record placed after megabytes of blanks (a file it would otherwise take
// as a fault-slip file) are not reached, and a file of megabytes without a
// line end is passed over.
TEST_F(Viewer, TheFolderScanReadsABoundedPrefixOfEachFile) {
  const std::string blanks(4 << 20, ' ');
  folder.write("late_count.txt", blanks + "1\n60 30 45 120\n");
  folder.write("no_line_end.txt", std::string(3 << 20, '7'));
  folder.write("early.txt", "1\n60 30 45 120\n" + blanks);
  folder.write("padded.txt", "  2 \r\n60,30, 45 ,120\r\n50 10 40 80\r\n");
  EXPECT_EQ(faultSlipFilesIn(folder.path().string()), (std::vector<std::string>{"early.txt", "padded.txt"}));
}

TEST_F(Viewer, ExportsSvgPngAndPdfThroughTheRenderer) {
  ViewerWindow window(platform);
  window.openFiles({kConvertData + "/fault_slip.txt"});
  settle(window);
  for (const char* name : {"net.svg", "net.png", "net.pdf"}) window.exportTo(folder.pathOf(name));
  ASSERT_TRUE(platform.reportedErrors.empty()) << platform.reportedErrors.front().what();
  EXPECT_NE(contents(folder.pathOf("net.svg")).find("</svg>"), std::string::npos);
  EXPECT_EQ(QImage(QString::fromStdString(folder.pathOf("net.png"))).size(), QSize(2000, 2000));
  EXPECT_EQ(contents(folder.pathOf("net.pdf")).rfind("%PDF-", 0), 0u);
  // A name of no format is an error naming it, and writes nothing.
  window.exportTo(folder.pathOf("net.jpg"));
  ASSERT_EQ(platform.reportedErrors.size(), 1u);
  EXPECT_NE(platform.reportedErrors[0].detail().find("net.jpg\" ends in none of"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder.pathOf("net.jpg")));
}

TEST_F(Viewer, AFileThatFailsLeavesWhatWasOpen) {
  ViewerWindow window(platform);
  window.openFiles({kConvertData + "/fault_slip.txt"});
  settle(window);
  folder.write("broken.txt", "2\r\n60 30\r\n");
  window.openFiles({folder.pathOf("broken.txt")});
  settle(window);
  ASSERT_EQ(platform.reportedErrors.size(), 1u);
  EXPECT_NE(platform.reportedErrors[0].detail().find("line 2: its first record holds 2 fields"), std::string::npos)
      << platform.reportedErrors[0].detail();
  EXPECT_EQ(window.files().size(), 1u);
  EXPECT_EQ(window.figure().faults.size(), 15u);
  EXPECT_EQ(window.recentFiles().size(), 1);
}

TEST_F(Viewer, OpensFilesDroppedOnIt) {
  ViewerWindow window(platform);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(kConvertData + "/pseudo_focal.txt"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  settle(window);
  ASSERT_EQ(window.files().size(), 1u);
  EXPECT_EQ(window.figure().sources[0].kindName, "focal");
  // A link to the web is no file to open.
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/faults.txt"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  refused.setAccepted(false);
  QApplication::sendEvent(&window, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(Viewer, HoverNamesTheRecordUnderThePointer) {
  ViewerWindow window(platform);
  window.resize(1000, 700);
  window.show();
  window.openFiles({kSuiteData + "/DIRECT.OUT"});
  settle(window);
  NetView& view = window.netView();
  const FigureLayout layout = layoutFor(QSizeF(view.size()));
  // The first case: plunge 17.4, trend 70.89.
  const QPointF at = layout.toPainter(window.figure().net.project(window.figure().lines[0].axis));
  const std::optional<Hit> hit = view.hitAt(at.toPoint());
  ASSERT_TRUE(hit.has_value());
  EXPECT_NE(hit->text.find("Line of case 1 (line 2 of DIRECT.OUT)\ntrend 70.89, plunge 17.4"), std::string::npos)
      << hit->text;
}

// The window's control that offers `item`.
QComboBox* comboOffering(ViewerWindow& window, const char* item) {
  for (QComboBox* combo : window.findChildren<QComboBox*>())
    if (combo->findText(QString::fromUtf8(item)) >= 0) return combo;
  ADD_FAILURE() << "no control offers " << item;
  return nullptr;
}

QSpinBox* bootstrapBox(ViewerWindow& window) {
  for (QSpinBox* box : window.findChildren<QSpinBox*>())
    if (box->specialValueText() == QStringLiteral("none")) return box;
  ADD_FAILURE() << "no bootstrap box";
  return nullptr;
}

// `copies` times the records of exact_slips.txt (20 faults of one tensor).
void writeExactSlips(const std::string& path, int copies) {
  std::ifstream in(kStressData + "/exact_slips.txt");
  std::string count, record;
  std::getline(in, count);
  std::vector<std::string> records;
  while (std::getline(in, record))
    if (!record.empty()) records.push_back(record);
  std::ofstream out(path, std::ios::binary);
  out << records.size() * static_cast<std::size_t>(copies) << "\r\n";
  for (int copy = 0; copy < copies; ++copy)
    for (const std::string& r : records) out << r << "\n";
}

// A change of how to draw uses what was read: the file is gone, the figure
// is drawn again on the other projection with its records.
TEST_F(Viewer, AnOptionChangeDrawsAgainWithoutReading) {
  ViewerWindow window(platform);
  std::filesystem::copy_file(kConvertData + "/fault_slip.txt", folder.path() / "gone.txt");
  window.openFiles({folder.pathOf("gone.txt")});
  settle(window);
  std::filesystem::remove(folder.path() / "gone.txt");
  QComboBox* projection = comboOffering(window, "equal-angle (Wulff)");
  ASSERT_NE(projection, nullptr);
  projection->setCurrentIndex(projection->findText(QStringLiteral("equal-angle (Wulff)")));
  EXPECT_FALSE(window.busy());
  EXPECT_TRUE(platform.reportedErrors.empty());
  EXPECT_EQ(window.figure().net.projection(), Projection::EqualAngle);
  EXPECT_EQ(window.figure().faults.size(), 15u);
}

// A bootstrap of 100,000 faults runs on the worker: the event loop keeps
// turning (a timer keeps firing) while the progress bar counts the
// resamples, and Cancel ends the run, leaving no inversion shown.
TEST_F(Viewer, ABootstrapOfManyFaultsLeavesTheWindowAnsweringAndCancelEndsIt) {
  writeExactSlips(folder.pathOf("many.txt"), 5000);
  ViewerWindow window(platform);
  window.openFiles({folder.pathOf("many.txt")});
  settle(window);
  ASSERT_EQ(window.figure().recordsRead(), 100000u);
  bootstrapBox(window)->setValue(1000);

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(10);
  window.invert();
  ASSERT_TRUE(window.busy());
  EXPECT_TRUE(window.cancelButton().isVisible() || !window.isVisible());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.progressBar().maximum() == 1000 && window.progressBar().value() > 0; }, 600000))
      << "no resample counted";
  // Seen while the run goes on: the loop turned during it.
  EXPECT_TRUE(window.busy());
  EXPECT_GT(ticks, 0);
  const int value = window.progressBar().value();
  EXPECT_LT(value, 1000);
  QTest::mouseClick(&window.cancelButton(), Qt::LeftButton);
  settle(window);
  EXPECT_TRUE(platform.reportedErrors.empty()) << platform.reportedErrors.front().what();
  EXPECT_TRUE(window.lastRunCancelled());
  EXPECT_FALSE(window.inversion().has_value());
  EXPECT_FALSE(window.stressView().figure().stress.has_value());
}

// The planes chosen reach the inversion, and the resamples that could not
// be inverted are counted in the warnings (six faults: resamples drawing
// fewer than four different ones fail).
TEST_F(Viewer, ThePlanesChoiceReachesTheInversionAndFailedResamplesAreShown) {
  std::ifstream in(kStressData + "/exact_slips.txt");
  std::string line;
  std::getline(in, line);
  std::string six = "6\r\n";
  for (int k = 0; k < 6 && std::getline(in, line); ++k) six += line + "\n";
  folder.write("six.txt", six);
  ViewerWindow window(platform);
  QComboBox* planes = comboOffering(window, "random");
  ASSERT_NE(planes, nullptr);
  planes->setCurrentIndex(planes->findText(QStringLiteral("first")));
  bootstrapBox(window)->setValue(300);
  window.openFiles({folder.pathOf("six.txt")}, std::nullopt, true);
  settle(window);
  ASSERT_TRUE(platform.reportedErrors.empty()) << platform.reportedErrors.front().what();
  ASSERT_TRUE(window.inversion().has_value());
  const analysis::InversionRun& run = *window.inversion();
  // A fault-slip file inverted with a choice of planes: each record and its
  // auxiliary plane, the first taken.
  EXPECT_TRUE(run.set.paired);
  EXPECT_EQ(run.set.faults.size(), 12u);
  EXPECT_EQ(run.choice, stress::PlaneChoice::First);
  ASSERT_GT(run.failedResamples, 0u);
  EXPECT_TRUE(window.warningsText().contains(
      QStringLiteral("Inversion: %1 of 300 resamples could not be inverted").arg(run.failedResamples)))
      << window.warningsText().toStdString();
  ASSERT_TRUE(window.stressView().figure().stress);
  EXPECT_EQ(window.stressView().figure().stress->failedResamples, run.failedResamples);
}

// ---- The grid -------------------------------------------------------------------

// Three nodes of eight mechanisms along a profile, exact slips of one
// tensor (cli/tests).
const std::string kGridTable = kStressData + "/grid_exact_slips.txt";

// A grid table opened is inverted over its nodes on the worker; the Grid
// tab draws its overview and lists the nodes by place, and a node chosen
// there or clicked on the overview shows its own stress figure: its
// mechanisms, its axes and cones, phi and its interval. A node too small
// is left out and named in the warnings. Export writes the overview in
// the Grid tab; the node's figure has its own.
TEST_F(Viewer, AGridTableIsInvertedAndANodeChosenShowsItsStressFigure) {
  std::string table = contents(kGridTable);
  table += "7 0 10 40 90\n";  // a node of one mechanism
  folder.write("grid.txt", table);
  ViewerWindow window(platform);
  window.resize(1200, 820);
  window.show();
  bootstrapBox(window)->setValue(50);
  QSpinBox* least = window.findChild<QSpinBox*>(QStringLiteral("leastEvents"));
  ASSERT_NE(least, nullptr);
  least->setValue(2);
  window.openGrid(folder.pathOf("grid.txt"));
  settle(window);
  ASSERT_TRUE(platform.reportedErrors.empty()) << platform.reportedErrors.front().what();
  ASSERT_TRUE(window.grid());
  EXPECT_TRUE(window.showingGrid());
  const analysis::GridRun& run = window.grid()->run;
  ASSERT_TRUE(run.spread);
  QComboBox& nodes = window.gridNodeChooser();
  ASSERT_EQ(nodes.count(), 3);
  EXPECT_EQ(nodes.itemText(0), QStringLiteral("0 0, 8 mechanisms"));
  // Nodes along x: a profile, one column per node.
  EXPECT_EQ(window.gridView().figure().nodes.size(), 3u);
  EXPECT_EQ(window.gridView().figure().kind, GridFigureKind::Profile);
  EXPECT_EQ(window.gridKindChooser().currentIndex(), 0);
  EXPECT_TRUE(window.warningsText().contains(
      QStringLiteral("Grid: node 7 0 left out: 1 mechanism, fewer than the least of 2")))
      << window.warningsText().toStdString();

  // The keyboard's way to the second node.
  nodes.setFocus();
  QTest::keyClick(&nodes, Qt::Key_Down);
  ASSERT_EQ(nodes.currentIndex(), 1);
  const Figure figure = window.gridNodeView().figure();
  ASSERT_TRUE(figure.stress);
  ASSERT_EQ(figure.sources.size(), 1u);
  EXPECT_NE(figure.sources[0].name.find("grid.txt, node 1 0"), std::string::npos) << figure.sources[0].name;
  EXPECT_EQ(figure.stress->fits.size(), 8u);
  const stress::GridNodeResult& node = run.result.nodes[1];
  for (std::size_t k = 0; k < 3; ++k) {
    const stress::TrendPlunge expected = stress::trendPlunge(stress::lowerHemisphere(node.stress.axes[k]));
    EXPECT_NEAR(figure.stress->axes[k].axis.trendPlunge().trend, expected.trend, 1e-9) << k;
    EXPECT_NEAR(figure.stress->axes[k].axis.trendPlunge().plunge, expected.plunge, 1e-9) << k;
    EXPECT_EQ(figure.stress->axes[k].cone95, run.spread->nodes[1].cone95[k]) << k;
  }
  EXPECT_EQ(figure.stress->phi, node.stress.phi);
  // The exact slips of one tensor: every node finds it.
  EXPECT_NEAR(figure.stress->axes[0].axis.trendPlunge().plunge, 60, 0.5);
  EXPECT_NEAR(figure.stress->phi, 0.35, 0.01);

  // A click on the third node's column of the profile, and on its small
  // net once the overview shows the map's stereonets.
  GridView& overview = window.gridView();
  const auto clickNode = [&](std::size_t node) {
    const QPointF at = gridNodeBox(overview.figure(), QSizeF(overview.size()), node).center();
    ASSERT_EQ(gridNodeAt(overview.figure(), QSizeF(overview.size()), at, 6), node);
    QTest::mouseClick(&overview, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  };
  clickNode(2);
  EXPECT_EQ(nodes.currentIndex(), 2);
  EXPECT_NE(window.gridNodeView().figure().sources[0].name.find("grid.txt, node 2 0"), std::string::npos);
  EXPECT_EQ(window.gridNodeView().figure().stress->phi, run.result.nodes[2].stress.phi);
  window.gridKindChooser().setCurrentIndex(1);
  EXPECT_EQ(overview.figure().kind, GridFigureKind::Stereonets);
  clickNode(0);
  EXPECT_EQ(nodes.currentIndex(), 0);
  EXPECT_NE(window.gridNodeView().figure().sources[0].name.find("grid.txt, node 0 0"), std::string::npos);
  EXPECT_EQ(window.gridNodeView().figure().stress->phi, run.result.nodes[0].stress.phi);
  window.exportTo(folder.pathOf("overview.svg"));
  EXPECT_NE(contents(folder.pathOf("overview.svg")).find("Principal stresses at the nodes"), std::string::npos);
  nodes.setCurrentIndex(1);

  // The node's figure follows the net chosen, and is exported with its
  // Mohr diagram.
  QComboBox* projection = comboOffering(window, "equal-angle (Wulff)");
  ASSERT_NE(projection, nullptr);
  projection->setCurrentIndex(1);
  EXPECT_EQ(window.gridNodeView().figure().net.projection(), Projection::EqualAngle);
  EXPECT_NE(window.gridNodeView().figure().sources[0].name.find("grid.txt, node 1 0"), std::string::npos);
  window.exportNodeTo(folder.pathOf("node.svg"));
  EXPECT_NE(contents(folder.pathOf("node.svg")).find("Mohr diagram"), std::string::npos);
  EXPECT_TRUE(platform.reportedErrors.empty());
}

// Cancel during the grid's bootstrap ends the run and leaves the grid
// shown before; the window inverts again afterwards. A table that cannot
// be read is reported through the guard, naming the line, and leaves the
// grid shown before too.
TEST_F(Viewer, ACancelledOrFailedGridRunLeavesTheGridShownBefore) {
  ViewerWindow window(platform);
  bootstrapBox(window)->setValue(0);
  window.openGrid(kGridTable);
  settle(window);
  ASSERT_TRUE(window.grid());
  ASSERT_FALSE(window.grid()->run.spread);
  window.gridNodeChooser().setCurrentIndex(2);
  window.gridKindChooser().setCurrentIndex(2);  // the SHmax map

  bootstrapBox(window)->setValue(1'000'000);
  window.invertGrid();
  ASSERT_TRUE(window.busy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.progressBar().maximum() == 1'000'000 && window.progressBar().value() > 0; },
                              600000))
      << "no resample counted";
  QTest::mouseClick(&window.cancelButton(), Qt::LeftButton);
  settle(window);
  EXPECT_TRUE(platform.reportedErrors.empty()) << platform.reportedErrors.front().what();
  EXPECT_TRUE(window.lastRunCancelled());
  ASSERT_TRUE(window.grid());
  EXPECT_FALSE(window.grid()->run.spread);
  EXPECT_EQ(window.gridNodeChooser().currentIndex(), 2);
  EXPECT_NE(window.gridNodeView().figure().sources.at(0).name.find("node 2 0"), std::string::npos);

  folder.write("bad.txt", "0 0 10 30 5\n1 0 10 30\n");
  window.openGrid(folder.pathOf("bad.txt"));
  settle(window);
  ASSERT_EQ(platform.reportedErrors.size(), 1u);
  EXPECT_NE(platform.reportedErrors[0].detail().find("line 2"), std::string::npos) << platform.reportedErrors[0].detail();
  EXPECT_NE(platform.reportedErrors[0].detail().find("found 4 columns"), std::string::npos)
      << platform.reportedErrors[0].detail();
  ASSERT_TRUE(window.grid());
  EXPECT_EQ(window.grid()->path, kGridTable);
  EXPECT_EQ(window.gridNodeChooser().count(), 3);

  // Usable after both: a bootstrap of a few resamples runs to its end,
  // and the same table inverted again keeps the node and the overview
  // chosen.
  bootstrapBox(window)->setValue(20);
  window.invertGrid();
  settle(window);
  EXPECT_EQ(platform.reportedErrors.size(), 1u);
  EXPECT_FALSE(window.lastRunCancelled());
  ASSERT_TRUE(window.grid()->run.spread);
  EXPECT_EQ(window.gridNodeChooser().currentIndex(), 2);
  EXPECT_NE(window.gridNodeView().figure().sources.at(0).name.find("node 2 0"), std::string::npos);
  EXPECT_TRUE(window.gridNodeView().figure().stress->axes[0].cone95);
  EXPECT_EQ(window.gridView().figure().kind, GridFigureKind::Shmax);
  EXPECT_TRUE(window.gridView().figure().nodes.at(2).shmax95);
}

}  // namespace
}  // namespace orvanta::stereonet
