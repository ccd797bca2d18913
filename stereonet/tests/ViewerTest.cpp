// The viewer under the offscreen platform: it opens every kind of the
// suite's files, exports all three formats, names the record under the
// pointer, keeps recent files, and a file that fails leaves what was open.
#include "ViewerWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QSettings>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ScriptedPlatform.h"
#include "testsupport/TempFolder.h"

namespace orvanta::stereonet {
namespace {

// Each data folder comes from a compile-time definition; the tests read the sample files of the
// convert, suite-file and stress sets from them.
const std::string kConvertData = CONVERT_TEST_DATA;
const std::string kSuiteData = SUITEFILES_TEST_DATA;
const std::string kStressData = STRESS_TEST_DATA;

// Builds one QApplication for the whole program on the first call. The statics keep argc and argv
// alive as long as the application, which QApplication needs. The offscreen platform is set only
// when the environment names none, and before the application is built, since the platform is
// picked at construction. Standard paths switch to their test variants. The organisation and
// application names decide where a plain QSettings() reads and writes.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "stereonet_viewer_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  // Built once and never deleted; later calls only set the names again.
  static QApplication* application = new QApplication(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QApplication::setApplicationName(QStringLiteral("stereonet_viewer_tests"));
  (void)application;
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, since the
// failed stream yields no characters.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Viewer : public testing::Test {
 protected:
  // Clearing the settings before each test lets every test count recent files from zero.
  void SetUp() override {
    ensureApplication();
    QSettings().clear();
  }
  // Declared before the platform, so the folder exists when the platform is built from its path.
  testsupport::TempFolder folder;
  platform::ScriptedPlatform platform{folder.path()};
};

// No kind is passed, so each file's kind is told from its contents: 15 + 15 + 30 faults from the
// three fault files and 3 lines from DIRECT.OUT, and one recent entry per path.
TEST_F(Viewer, OpensEveryKindOfTheSuitesFiles) {
  ViewerWindow window(platform);
  window.resize(1000, 700);
  window.openFiles({kConvertData + "/usgs_focal.txt", kConvertData + "/fault_slip.txt",
                    kConvertData + "/pseudo_focal.txt", kSuiteData + "/DIRECT.OUT"});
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
  // The working folder is process-wide, so it is saved here and restored at the end.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path work = folder.path() / "torsk";
  std::filesystem::create_directories(work);
  for (const char* name : {"fault_slip.txt", "pseudo_focal.txt", "usgs_focal.txt"})
    std::filesystem::copy_file(kConvertData + "/" + name, work / name);
  std::filesystem::copy_file(kStressData + "/exact_slips.txt", work / "exact_slips.txt");
  std::filesystem::copy_file(kSuiteData + "/DIRECT.OUT", work / "DIRECT.OUT");
  { std::ofstream(work / "notes.txt") << "15\nfaults of the quarry, west wall\n"; }
  std::filesystem::current_path(work);
  // The names come back sorted, so exact_slips.txt leads.
  EXPECT_EQ(faultSlipFilesIn(work.string()),
            (std::vector<std::string>{"exact_slips.txt", "fault_slip.txt", "pseudo_focal.txt"}));

  ViewerWindow window(platform);
  window.chooseForInversion();
  QFileDialog* chooser = window.inversionChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(chooser->isVisible());
  // Compared in canonical form, since the dialog reports the folder as the process's resolved
  // working folder.
  EXPECT_EQ(std::filesystem::path(chooser->directory().absolutePath().toStdString()), std::filesystem::canonical(work));
  // The fault-slip filter, then the suite's files and all files.
  ASSERT_GE(chooser->nameFilters().size(), 3);
  EXPECT_EQ(chooser->nameFilters().front(), QStringLiteral("Fault-slip files (exact_slips.txt fault_slip.txt pseudo_focal.txt)"));
  EXPECT_EQ(chooser->selectedNameFilter(), chooser->nameFilters().front());

  // The inversion tab is shown as soon as the chooser opens, before any file is chosen.
  EXPECT_TRUE(window.showingInversion());

  // Choosing a file opens it and inverts it: exact slips of the tensor
  // with sigma1 at trend 30, plunge 60 and phi 0.35 (cli/tests).
  emit chooser->filesSelected({QString::fromStdString((work / "exact_slips.txt").string())});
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
  // The cone is there because the panel's default of 500 resamples runs a bootstrap.
  EXPECT_TRUE(stressFigure.stress->axes[0].cone95);

  // Export writes the view shown: the stress figure with its Mohr diagram.
  const std::string svg = (folder.path() / "stress.svg").string();
  // exportTo writes currentView's figure, which is the stress view while the inversion tab is
  // shown.
  window.exportTo(svg);
  EXPECT_NE(contents(svg).find("Mohr diagram"), std::string::npos);
  // Closes the chooser and gives the process back its working folder.
  chooser->close();
  std::filesystem::current_path(before);
}

TEST_F(Viewer, ExportsSvgPngAndPdfThroughTheRenderer) {
  ViewerWindow window(platform);
  window.openFiles({kConvertData + "/fault_slip.txt"});
  // With the panel's default export size of 2000, the PNG comes out 2000 by 2000.
  for (const char* name : {"net.svg", "net.png", "net.pdf"}) window.exportTo(folder.pathOf(name));
  // The message shows the first error only when one was reported.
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
  folder.write("broken.txt", "2\r\n60 30\r\n");
  window.openFiles({folder.pathOf("broken.txt")});
  ASSERT_EQ(platform.reportedErrors.size(), 1u);
  EXPECT_NE(platform.reportedErrors[0].detail().find("line 2: its first record holds 2 fields"), std::string::npos)
      << platform.reportedErrors[0].detail();
  // openNow throws inside build, before files_, the view or the recent list change, so all three
  // stay as the first open left them.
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
  // The drop opens the file with the kind taken from the panel's combo.
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  ASSERT_EQ(window.files().size(), 1u);
  EXPECT_EQ(window.figure().sources[0].kindName, "focal");
  // A link to the web is no file to open.
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/faults.txt"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  // Acceptance is cleared first, so the result depends only on the window's handler, which returns
  // early for a link that is not a local file.
  refused.setAccepted(false);
  QApplication::sendEvent(&window, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

TEST_F(Viewer, HoverNamesTheRecordUnderThePointer) {
  ViewerWindow window(platform);
  window.resize(1000, 700);
  // Shown and sized, so the view's size gives the same layout the view paints with.
  window.show();
  window.openFiles({kSuiteData + "/DIRECT.OUT"});
  NetView& view = window.netView();
  const FigureLayout layout = layoutFor(QSizeF(view.size()));
  // The first case: plunge 17.4, trend 70.89.
  const QPointF at = layout.toPainter(window.figure().net.project(window.figure().lines[0].axis));
  const std::optional<Hit> hit = view.hitAt(at.toPoint());
  ASSERT_TRUE(hit.has_value());
  EXPECT_NE(hit->text.find("Line of case 1 (line 2 of DIRECT.OUT)\ntrend 70.89, plunge 17.4"), std::string::npos)
      << hit->text;
}

}  // namespace
}  // namespace orvanta::stereonet
