/*
 * Drives the launcher window through a ScriptedPlatform that records directory changes, program
 * starts, message and input boxes and reported errors, and compares each record with fixed
 * expectations. LauncherTest lays out drive C: with every program and document the menus name,
 * opens the window in C:\Orvanta and waits for its first activation, which sets the home
 * directory. Each test picks menu items by caption path, with answers to the prompts queued
 * beforehand. It calls clearRecord first so only its own steps are compared. Table-driven tests
 * cover every item's start, the confirming and folder-asking commands, and the information
 * messages.
 */
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "LauncherWindow.h"
#include "TitlePicture.h"
#include "platform/ScriptedPlatform.h"
#include "testsupport/MenuPath.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"
#include "testsupport/TestApplication.h"

namespace orvanta::launcher {
namespace {

using platform::Command;
using platform::ScriptedPlatform;
using platform::WindowStyle;
// In kStarts only the DIRECTional item starts in a normal window; every other start there is
// maximized.
constexpr WindowStyle kMax = WindowStyle::Maximized;
constexpr WindowStyle kNormal = WindowStyle::Normal;

// Must run before any widget is built, because Qt widgets need an application object to exist.
void ensureApplication() {
  testsupport::ensureApplication<QApplication>("launcher_tests");
}

// Every program file the menus start, where they start it from.
const char* const kPrograms[] = {
    "mivra/brell.exe",   "mivra/kadis.exe",   "mivra/tolm.exe",     "mivra/direct.exe",
    "mivra/mirosal.exe", "mivra/lavro/grimvel.exe", "welka/dorvik.exe", "p_vanes/fendor.exe",
    "p_vanes/marquin.exe", "p_vanes/tarvo.exe", "p_vanes/norix.bat", "p_vanes/spenlo.exe",
    "p_vanes/havrin.exe", "welka/oskal.exe",   "welka/quenda.exe",   "torsk/zebran.exe",
    "torsk/peltar.exe",  "torsk/govane.exe",  "torsk/convert.exe",  "mar_dek/salven1.exe",
    "mar_dek/salven2.exe",
};

// Every document the menus open.
const char* const kDocuments[] = {
    "notebox/kivela.wri", "notebox/zentop.wri",  "notebox/nevrak.wri", "notebox/abriva.wri",
    "notebox/pardex.wri", "notebox/welka.wri",   "notebox/fendor.wri", "notebox/marquin.wri",
    "notebox/norix.wri",  "notebox/torsk.wri",   "notebox/salven.wri", "notebox/tarvo.wri",
    "notebox/tremlo.wri", "notebox/lavro.wri",   "notebox/sorvan.wri", "notebox/ulvik.wri",
    "kursa/pennart.wri",  "kursa/rostam.wri",    "kursa/tesk1.wri",    "kursa/tesk3.wri",
    "kursa/tesk2.wri",    "kursa/fyrna1.wri",    "kursa/fyrna2.wri",   "kursa/fyrna3.wri",
    "kursa/volme1.wri",   "kursa/osktesk.wri",   "kursa/kevo_II.wri",  "kursa/teskmarq.wri",
    "kursa/salven1.wri",  "kursa/salven2.wri",   "kursa/hulvar.wri",   "kursa/lumvar.wri",
    "kursa/kessim.wri",   "mivra/pardex.xls",
};

// A drive C: with a suite in `folder` (Windows programs begin with "MZ"),
// and a PATH folder holding `wine` and the desktop opener, which are never
// run: the scripted platform only plans starts.
void layOutSuite(const testsupport::TempFolder& drive, const std::string& folder) {
  // The same lists can be laid out below any folder, so tests build extra suites under other
  // homes, such as one with blanks in its path or one at the drive root.
  for (const char* program : kPrograms) drive.write(folder + "/" + program, "MZ");
  for (const char* document : kDocuments) drive.write(folder + "/" + document, "document");
}

// The launcher in a scripted platform, started in C:\Orvanta and activated
// once, as a user sees it.
class LauncherTest : public testing::Test {
 protected:
  // Order matters here: the application exists before the window, the files exist before the
  // platform plans anything, and the window is built on the platform it keeps using.
  void SetUp() override {
    ensureApplication();
    layOutSuite(drive_, "Orvanta");
    // wine and the opener must exist in the PATH folder for starts to be planned; the opener test
    // removes xdg-open and rewrites it before each case.
    drive_.write("bin/wine", "", true);
    drive_.write("bin/xdg-open", "", true);
    // Drive C: maps onto the temporary folder, the launcher starts in C:\Orvanta, and the bin
    // folder serves as the PATH folder.
    platform_ = std::make_unique<ScriptedPlatform>(drive_.path(), "C:\\Orvanta", drive_.pathOf("bin"));
    window_ = std::make_unique<LauncherWindow>(*platform_);
    window_->show();
    window_->activateWindow();
    // The first activation is what takes the start-up folder as home, so every test relies on this
    // wait having succeeded.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  // The menu item at `path` (menu, then item or submenu and item).
  QAction& item(const std::vector<std::string>& path) { return testsupport::menuItem(*window_->menuBar(), path); }
  // The action is triggered directly without opening the popup; the tests read the record right
  // after, so the item's work is expected to be done when trigger returns.
  void choose(const std::vector<std::string>& path) { item(path).trigger(); }

  // The home directory is held in a hidden line edit named homedir, so tests read the launcher's
  // remembered home from its text.
  std::string home() const {
    return window_->findChild<QLineEdit*>(QStringLiteral("homedir"))->text().toStdString();
  }
  void setHome(const std::string& answer) {
    // The answer is queued before the item runs because the input box takes it when the prompt
    // appears; an empty answer acts as Cancel.
    platform_->inputAnswers.push_back(answer);
    choose({"Fi&le", "&Set home-directory"});
  }
  // Forgets what the start-up and the steps of a test recorded so far.
  void clearRecord() {
    // reportedErrors is deliberately kept, so errors from earlier steps still count unless a test
    // clears them itself, as the opener test does.
    platform_->directoryChanges.clear();
    platform_->programStarts.clear();
    platform_->messageBoxes.clear();
    platform_->inputBoxes.clear();
  }

  testsupport::TempFolder drive_;
  // Declared before window_ so it is destroyed after it; the window holds on to this platform for
  // its whole life.
  std::unique_ptr<ScriptedPlatform> platform_;
  std::unique_ptr<LauncherWindow> window_;
};

// ---- The window and the home directory --------------------------------------

TEST_F(LauncherTest, OpensWithItsCaptionPictureAndIconAndNoVisibleControl) {
  EXPECT_EQ(window_->windowTitle().toStdString(), "Orvanta - Veldmark");
  const auto* title = dynamic_cast<TitlePicture*>(window_->centralWidget());
  ASSERT_NE(title, nullptr);
  // The title picture keeps a fixed 960 by 720 size and a light grey background.
  EXPECT_EQ(title->picture().size(), QSize(960, 720));
  EXPECT_EQ(title->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  const QList<QSize> sizes = window_->windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(32, 32)) && sizes.contains(QSize(16, 16)));
  // Every child of the picture and the homedir field are hidden, so only the picture and the menus
  // show.
  for (const QWidget* control : title->findChildren<QWidget*>()) EXPECT_FALSE(control->isVisible());
  EXPECT_FALSE(window_->findChild<QLineEdit*>(QStringLiteral("homedir"))->isVisible());

  // Restored: 9396 by 4296 twips at 1284, 2076; 15 twips a pixel here.
  window_->showNormal();
  // Twips divided by 15 and rounded give the pixels: 1284/15 = 85.6 → 86, 2076/15 = 138.4 → 138,
  // 9396/15 = 626.4 → 626, 4296/15 = 286.4 → 286.
  EXPECT_EQ(window_->geometry(), QRect(86, 138, 626, 286));
}

// The start-up folder becomes home through exactly one recorded change, and no box of any kind is
// shown.
TEST_F(LauncherTest, FirstActivationTakesTheStartUpFolderWithoutAPrompt) {
  EXPECT_EQ(home(), "C:\\Orvanta");
  EXPECT_EQ(platform_->directoryChanges, std::vector<std::string>{"C:\\Orvanta"});
  EXPECT_TRUE(platform_->inputBoxes.empty());
  EXPECT_TRUE(platform_->messageBoxes.empty());

  // Later activations change nothing.
  window_->hide();
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  EXPECT_EQ(platform_->directoryChanges.size(), 1u);
}

TEST_F(LauncherTest, SetHomeDirectoryAsksWithTheCurrentDirectoryAndEntersTheAnswer) {
  // The target must exist; a folder that does not is reported as PathNotFound instead, as a later
  // test shows.
  drive_.folder("Other Suite");
  clearRecord();
  setHome("C:\\Other Suite");

  ASSERT_EQ(platform_->inputBoxes.size(), 1u);
  const auto& box = platform_->inputBoxes[0];
  // A carriage return breaks the lines in this and every other prompt text.
  EXPECT_EQ(box.prompt, "Confirm OR Change the home-directory\rfor Orvanta programs:");
  EXPECT_EQ(box.title, "Setting Home directory");
  EXPECT_EQ(box.defaultText, "C:\\Orvanta");
  EXPECT_EQ(box.xTwips, 2000);
  EXPECT_EQ(box.yTwips, 2000);
  EXPECT_EQ(home(), "C:\\Other Suite");
  // The field and the platform's current directory both move, with exactly one change recorded.
  EXPECT_EQ(platform_->curDir(), "C:\\Other Suite");
  EXPECT_EQ(platform_->directoryChanges, std::vector<std::string>{"C:\\Other Suite"});
}

TEST_F(LauncherTest, SetHomeDirectoryCancelledOrSameFolderChangesNothing) {
  clearRecord();
  // Both answers leave the same text as the current home, and neither changes directory or reports
  // an error.
  setHome("");            // Cancel: the remembered current directory, the same text
  setHome("C:\\Orvanta");  // the folder that already is the home directory
  EXPECT_EQ(home(), "C:\\Orvanta");
  EXPECT_TRUE(platform_->directoryChanges.empty());
  EXPECT_TRUE(platform_->reportedErrors.empty());
}

TEST_F(LauncherTest, AHomeDirectoryThatDoesNotExistIsReportedAndTheLauncherGoesOn) {
  clearRecord();
  // A missing folder is reported with its quoted name in the detail, while the field and the
  // current directory stay at C:\Orvanta.
  setHome("C:\\Nowhere");

  ASSERT_EQ(platform_->reportedErrors.size(), 1u);
  EXPECT_EQ(platform_->reportedErrors[0].kind(), ErrorKind::PathNotFound);
  EXPECT_NE(platform_->reportedErrors[0].detail().find("\"C:\\Nowhere\""), std::string::npos)
      << platform_->reportedErrors[0].detail();
  EXPECT_EQ(home(), "C:\\Orvanta");
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta");

  // The launcher goes on working: the next item starts from the unchanged home and adds no second
  // error.
  choose({"&General", "&BRELL/Dilation of Fractures"});
  ASSERT_EQ(platform_->programStarts.size(), 1u);
  EXPECT_EQ(platform_->programStarts[0].command.program, "C:\\Orvanta\\mivra\\brell.exe");
  EXPECT_EQ(platform_->reportedErrors.size(), 1u);
}

TEST_F(LauncherTest, ARelativeHomeDirectoryNamesTheFolderItLedTo) {
  // A second suite nested below mivra makes the relative answers below lead somewhere real.
  layOutSuite(drive_, "Orvanta/mivra/Suite");
  setHome("C:\\Orvanta\\mivra\\Suite");
  // ".." from C:\Orvanta\mivra\Suite leads to C:\Orvanta\mivra, and the field shows that resolved
  // folder, not the text "..".
  setHome("..");
  EXPECT_EQ(home(), "C:\\Orvanta\\mivra");
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta\\mivra");

  // The same folder for every later command, not one further up each time.
  setHome("Suite");
  clearRecord();
  for (int i = 0; i < 2; ++i) choose({"&General", "&BRELL/Dilation of Fractures"});
  ASSERT_EQ(platform_->programStarts.size(), 2u);
  for (const auto& start : platform_->programStarts) {
    EXPECT_EQ(start.command.program, "C:\\Orvanta\\mivra\\Suite\\mivra\\brell.exe");
    EXPECT_EQ(start.currentDir, "C:\\Orvanta\\mivra\\Suite\\mivra");
  }
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta\\mivra\\Suite");
}

TEST_F(LauncherTest, ExitClosesTheWindowAndStartsNothing) {
  // Exit closes the window without planning any start.
  choose({"Fi&le", "E&xit"});
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(platform_->programStarts.empty());
}

// ---- The menu tree ---------------------------------------------------------------

// Menus, items and submenu items ("- ") in order, captions exact.
const std::vector<std::vector<std::string>> kMenus = {
    {"Fi&le", "S&tart-up information", "&Set home-directory", "&Introduction", "&Print",
     "&Upgrading Orvanta", "E&xit"},
    {"&General", "&BRELL/Dilation of Fractures", "&KADIS Diagrams", "&TOLM strain analysis",
     "&General PARDEX Analysis", "Ge&Orient stereographic/rose plots",
     "Geo&Calculator angular relations", "&DIRECTional cosines conversion",
     "&MIROSAL: Calcite Twinning", "L&AVRO:  stratigraphic sections"},
    {"&Animations", "&Simulate earthquakes"},
    {"&Stress Fields", "&FENDOR: Fault/Dike Stress Field", "&MARQUIN Inclusions",
     "&TARVO: stress field in overthrust", "Dislocations in 3D", "- &NORIX dislocations in 3D",
     "- &SPENLO stress maps of NORIX", "&HAVRIN of Crust"},
    {"&Faulting analysis", "&Fault OSKAL", "&QUENDA Zone", "&ZEBRAN: faulting in 3D strain field",
     "PELTAR &Inversion", "&Support programs for PELTAR", "- &Data Entry and GOVANE",
     "- &CONVERT USGS focal data", "- &VONRA: Fault to Focal Solutions"},
    {"Fol&d/Fault system", "&SALVEN_1: Deformed layers (shear stresses)",
     "&SALVEN_2: Deformed layers (tensile stresses)"},
    {"&Class Assignments", "&Syllabus", "&Rotation of rigid blocks", "Strength of &faults",
     "- &Coulomb's criterion", "- &Reactivation of faults", "Faulting in 3-&D", "Stress &Inversion",
     "- Fault slip data", "- Focal-plane solutions", "- Fault slip and stylolites",
     "&Crustal strength", "Fault &Growth", "&Mode I/Mode II stress fields",
     "&Inclusions: Stiff and Soft ", "&Emplacement of a laccolith", "&Monocline development",
     "&Graben mechanics", "&Overthrust stress fields", "&Dislocations and earthquakes"},
    {"&Help", "S&tart-up information", "&Introduction", "&Help options in Orvanta",
     "Printing &Hard-Copies", "&Stress Analysis, 2D, 3D: KADIS, BRELL",
     "S&train Analysis, 2-D: PARDEX, TOLM", "&Fault Growth: OSKAL, QUENDA",
     "Stress &Fields of a fault/dike, 2D: FENDOR", "Stress &Field in rigid inclusion: MARQUIN",
     "&Dislocation Stress Fields in 3-D: NORIX", "Stress &Inversion: PELTAR, GOVANE",
     "&Layers in Fault-Fold Systems: SALVEN", "Stress field in &overthrust block: TARVO",
     "&Earthquake simulations: DORVIK", "L&AVRO: plotting stratigraphic sections",
     "Source &Codes: *.BAS", "&Bibliography", "&More Software for Structural Analysis ",
     "&About Orvanta"},
};

// The captions are gathered in the same shape as kMenus, with each submenu's items prefixed by "-
// ", so a single comparison checks the order and the exact text.
TEST_F(LauncherTest, MenuBarHoldsTheEightMenusWithExactCaptions) {
  std::vector<std::vector<std::string>> shown;
  for (QAction* menu : window_->menuBar()->actions()) {
    std::vector<std::string> captions{menu->text().toStdString()};
    for (QAction* action : menu->menu()->actions()) {
      captions.push_back(action->text().toStdString());
      // No item is disabled, hidden or checkable, and none has a keyboard shortcut, so access keys
      // are the only way in from the keyboard.
      EXPECT_TRUE(action->isEnabled() && action->isVisible() && !action->isCheckable());
      EXPECT_TRUE(action->shortcut().isEmpty());
      if (action->menu() != nullptr)
        for (QAction* sub : action->menu()->actions()) captions.push_back("- " + sub->text().toStdString());
    }
    shown.push_back(captions);
  }
  EXPECT_EQ(shown, kMenus);
}

TEST_F(LauncherTest, AccessKeysReachTheItems) {
  drive_.folder("Other");
  // The answer is queued first because the prompt appears during the second key press.
  platform_->inputAnswers.push_back("C:\\Other");
  // Alt+L opens Fi&le since L is its marked letter, and the open popup then receives S for &Set
  // home-directory.
  QTest::keyClick(window_.get(), Qt::Key_L, Qt::AltModifier);  // Fi&le
  QWidget* menu = QApplication::activePopupWidget();
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_S);  // &Set home-directory
  EXPECT_EQ(platform_->inputBoxes.size(), 1u);
  EXPECT_EQ(home(), "C:\\Other");
}

// Choosing a menu or a submenu's own action must do nothing: no start, no directory change and no
// box.
TEST_F(LauncherTest, ChoosingASubmenuItselfRunsNothing) {
  clearRecord();
  for (const auto& path : std::vector<std::vector<std::string>>{
           {"&Class Assignments"}, {"&Class Assignments", "Stress &Inversion"},
           {"&Stress Fields", "Dislocations in 3D"}})
    choose(path);
  EXPECT_TRUE(platform_->programStarts.empty());
  EXPECT_TRUE(platform_->directoryChanges.empty());
  EXPECT_TRUE(platform_->messageBoxes.empty());
}

// ---- Every item's start -------------------------------------------------------------

struct StartCase {
  std::vector<std::string> path;
  Command command;
  WindowStyle style;
  // nullptr means the start happens in the first folder of changes, the subfolder the command
  // moved into.
  const char* startedIn;             // current directory at the start
  // Commands that work in a subfolder record the move into it and the move back home, in that
  // order.
  std::vector<std::string> changes;  // directory changes of the command, in order
};

const char* const kHome = "C:\\Orvanta";
const std::vector<std::string> kNoChange = {};

// For example, "\\mivra" gives {"C:\\Orvanta\\mivra", "C:\\Orvanta"}: into the subfolder, then
// back home.
std::vector<std::string> viaSubfolder(const char* subfolder) {
  return {std::string("C:\\Orvanta") + subfolder, "C:\\Orvanta"};
}

// A program named by its full path, maximized, started in its subfolder, for example
// C:\Orvanta\mivra\brell.exe started in C:\Orvanta\mivra.
StartCase inSubfolder(std::vector<std::string> path, const char* subfolder, const char* file) {
  return {std::move(path), {std::string("C:\\Orvanta") + subfolder + "\\" + file, {}}, kMax,
          nullptr, viaSubfolder(subfolder)};
}

// A program named only by file name, with optional arguments, started in its subfolder. PARDEX,
// for example, gives excel.exe with pardex.xls started in C:\Orvanta\mivra.
StartCase byName(std::vector<std::string> path, const char* subfolder, const char* name,
                 std::vector<std::string> arguments = {}) {
  return {std::move(path), {name, std::move(arguments)}, kMax, nullptr, viaSubfolder(subfolder)};
}

// A document opened with write.exe by its full path, maximized, started at home with no directory
// change.
StartCase document(std::vector<std::string> path, const char* file) {
  return {std::move(path), {"write.exe", {std::string("C:\\Orvanta") + file}}, kMax, kHome, kNoChange};
}

// Every item that starts something, with the confirming items answered Yes.
const std::vector<StartCase> kStarts = {
    document({"Fi&le", "&Introduction"}, "\\notebox\\kivela.wri"),
    document({"Fi&le", "&Print"}, "\\notebox\\zentop.wri"),
    document({"Fi&le", "&Upgrading Orvanta"}, "\\notebox\\nevrak.wri"),

    inSubfolder({"&General", "&BRELL/Dilation of Fractures"}, "\\mivra", "brell.exe"),
    inSubfolder({"&General", "&KADIS Diagrams"}, "\\mivra", "kadis.exe"),
    inSubfolder({"&General", "&TOLM strain analysis"}, "\\mivra", "tolm.exe"),
    byName({"&General", "&General PARDEX Analysis"}, "\\mivra", "excel.exe", {"pardex.xls"}),
    {{"&General", "&DIRECTional cosines conversion"}, {"C:\\Orvanta\\mivra\\direct.exe", {}},
     kNormal, kHome, kNoChange},
    inSubfolder({"&General", "&MIROSAL: Calcite Twinning"}, "\\mivra", "mirosal.exe"),
    byName({"&General", "L&AVRO:  stratigraphic sections"}, "\\mivra\\lavro", "grimvel.exe"),

    inSubfolder({"&Animations", "&Simulate earthquakes"}, "\\welka", "dorvik.exe"),

    inSubfolder({"&Stress Fields", "&FENDOR: Fault/Dike Stress Field"}, "\\p_vanes", "fendor.exe"),
    byName({"&Stress Fields", "&MARQUIN Inclusions"}, "\\p_vanes", "marquin.exe"),
    byName({"&Stress Fields", "&TARVO: stress field in overthrust"}, "\\p_vanes", "tarvo.exe"),
    byName({"&Stress Fields", "Dislocations in 3D", "&NORIX dislocations in 3D"}, "\\p_vanes",
           "norix.bat"),
    byName({"&Stress Fields", "Dislocations in 3D", "&SPENLO stress maps of NORIX"}, "\\p_vanes",
           "spenlo.exe"),
    inSubfolder({"&Stress Fields", "&HAVRIN of Crust"}, "\\p_vanes", "havrin.exe"),

    inSubfolder({"&Faulting analysis", "&Fault OSKAL"}, "\\welka", "oskal.exe"),
    inSubfolder({"&Faulting analysis", "&QUENDA Zone"}, "\\welka", "quenda.exe"),
    inSubfolder({"&Faulting analysis", "&ZEBRAN: faulting in 3D strain field"}, "\\torsk", "zebran.exe"),
    inSubfolder({"&Faulting analysis", "PELTAR &Inversion"}, "\\torsk", "peltar.exe"),
    inSubfolder({"&Faulting analysis", "&Support programs for PELTAR", "&Data Entry and GOVANE"},
                "\\torsk", "govane.exe"),
    inSubfolder({"&Faulting analysis", "&Support programs for PELTAR", "&CONVERT USGS focal data"},
                "\\torsk", "convert.exe"),
    inSubfolder({"&Faulting analysis", "&Support programs for PELTAR", "&VONRA: Fault to Focal Solutions"},
                "\\torsk", "convert.exe"),

    inSubfolder({"Fol&d/Fault system", "&SALVEN_1: Deformed layers (shear stresses)"}, "\\mar_dek",
                "salven1.exe"),
    inSubfolder({"Fol&d/Fault system", "&SALVEN_2: Deformed layers (tensile stresses)"}, "\\mar_dek",
                "salven2.exe"),

    document({"&Class Assignments", "&Syllabus"}, "\\kursa\\pennart.wri"),
    document({"&Class Assignments", "&Rotation of rigid blocks"}, "\\kursa\\rostam.wri"),
    document({"&Class Assignments", "Strength of &faults", "&Coulomb's criterion"}, "\\kursa\\tesk1.wri"),
    document({"&Class Assignments", "Strength of &faults", "&Reactivation of faults"}, "\\kursa\\tesk3.wri"),
    document({"&Class Assignments", "Faulting in 3-&D"}, "\\kursa\\tesk2.wri"),
    document({"&Class Assignments", "Stress &Inversion", "Fault slip data"}, "\\kursa\\fyrna1.wri"),
    document({"&Class Assignments", "Stress &Inversion", "Focal-plane solutions"}, "\\kursa\\fyrna2.wri"),
    document({"&Class Assignments", "Stress &Inversion", "Fault slip and stylolites"}, "\\kursa\\fyrna3.wri"),
    document({"&Class Assignments", "&Crustal strength"}, "\\kursa\\volme1.wri"),
    document({"&Class Assignments", "Fault &Growth"}, "\\kursa\\osktesk.wri"),
    document({"&Class Assignments", "&Mode I/Mode II stress fields"}, "\\kursa\\kevo_II.wri"),
    document({"&Class Assignments", "&Inclusions: Stiff and Soft "}, "\\kursa\\teskmarq.wri"),
    document({"&Class Assignments", "&Emplacement of a laccolith"}, "\\kursa\\salven1.wri"),
    document({"&Class Assignments", "&Monocline development"}, "\\kursa\\salven2.wri"),
    document({"&Class Assignments", "&Graben mechanics"}, "\\kursa\\hulvar.wri"),
    document({"&Class Assignments", "&Overthrust stress fields"}, "\\kursa\\lumvar.wri"),
    document({"&Class Assignments", "&Dislocations and earthquakes"}, "\\kursa\\kessim.wri"),

    document({"&Help", "&Introduction"}, "\\notebox\\kivela.wri"),
    document({"&Help", "Printing &Hard-Copies"}, "\\notebox\\zentop.wri"),
    document({"&Help", "&Stress Analysis, 2D, 3D: KADIS, BRELL"}, "\\notebox\\abriva.wri"),
    document({"&Help", "S&train Analysis, 2-D: PARDEX, TOLM"}, "\\notebox\\pardex.wri"),
    document({"&Help", "&Fault Growth: OSKAL, QUENDA"}, "\\notebox\\welka.wri"),
    document({"&Help", "Stress &Fields of a fault/dike, 2D: FENDOR"}, "\\notebox\\fendor.wri"),
    document({"&Help", "Stress &Field in rigid inclusion: MARQUIN"}, "\\notebox\\marquin.wri"),
    document({"&Help", "&Dislocation Stress Fields in 3-D: NORIX"}, "\\notebox\\norix.wri"),
    document({"&Help", "Stress &Inversion: PELTAR, GOVANE"}, "\\notebox\\torsk.wri"),
    document({"&Help", "&Layers in Fault-Fold Systems: SALVEN"}, "\\notebox\\salven.wri"),
    document({"&Help", "Stress field in &overthrust block: TARVO"}, "\\notebox\\tarvo.wri"),
    document({"&Help", "&Earthquake simulations: DORVIK"}, "\\notebox\\tremlo.wri"),
    document({"&Help", "L&AVRO: plotting stratigraphic sections"}, "\\notebox\\lavro.wri"),
    document({"&Help", "&Bibliography"}, "\\notebox\\sorvan.wri"),
    document({"&Help", "&More Software for Structural Analysis "}, "\\notebox\\ulvik.wri"),
};

// Joins the captions with " > ", so {"&General", "&KADIS Diagrams"} becomes "&General > &KADIS
// Diagrams", for the trace of a failing row.
std::string pathText(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& caption : path) text += (text.empty() ? "" : " > ") + caption;
  return text;
}

TEST_F(LauncherTest, EveryItemStartsItsCommandAndReturnsToHome) {
  for (const StartCase& row : kStarts) {
    SCOPED_TRACE(pathText(row.path));
    clearRecord();
    // One Yes is queued for every row. Only items that confirm first consume it, so an empty queue
    // afterwards means a yes/no box was shown.
    platform_->yesNoAnswers = {platform::kAnswerYes};
    choose(row.path);
    const bool confirmed = platform_->yesNoAnswers.empty();
    // Leftover answers are dropped so that an unconfirming row cannot hand its Yes to the next
    // row.
    platform_->yesNoAnswers.clear();

    ASSERT_EQ(platform_->programStarts.size(), 1u);
    const auto& start = platform_->programStarts[0];
    EXPECT_EQ(start.command.program, row.command.program);
    EXPECT_EQ(start.command.arguments, row.command.arguments);
    EXPECT_EQ(start.style, row.style);
    // A row without its own start folder expects the start in the first directory change, its
    // subfolder.
    EXPECT_EQ(start.currentDir, row.startedIn != nullptr ? row.startedIn : row.changes.front());
    EXPECT_EQ(platform_->directoryChanges, row.changes);
    // Every command ends back at C:\Orvanta, in the platform and in the field alike.
    EXPECT_EQ(platform_->curDir(), kHome);
    EXPECT_EQ(home(), kHome);
    // A message box appears exactly for the rows whose Yes was consumed.
    EXPECT_EQ(confirmed, !platform_->messageBoxes.empty());
    EXPECT_TRUE(platform_->inputBoxes.empty());
    EXPECT_TRUE(platform_->reportedErrors.empty());
  }
}

TEST_F(LauncherTest, AHomeDirectoryWithBlanksStartsTheIntendedFiles) {
  layOutSuite(drive_, "Program Files/Orvanta Suite");
  setHome("C:\\Program Files\\Orvanta Suite");
  clearRecord();
  choose({"&General", "&DIRECTional cosines conversion"});
  choose({"Fi&le", "&Introduction"});
  ASSERT_EQ(platform_->programStarts.size(), 2u);
  // The command keeps the Windows path with its blank, while the planned argv ends with the host
  // path below the drive as one argument, blank included.
  EXPECT_EQ(platform_->programStarts[0].command,
            (Command{"C:\\Program Files\\Orvanta Suite\\mivra\\direct.exe", {}}));
  EXPECT_EQ(platform_->programStarts[0].plan.argv.back(),
            drive_.pathOf("Program Files/Orvanta Suite/mivra/direct.exe"));
  EXPECT_EQ(platform_->programStarts[1].command,
            (Command{"write.exe", {"C:\\Program Files\\Orvanta Suite\\notebox\\kivela.wri"}}));
  EXPECT_EQ(platform_->programStarts[1].plan.argv.back(),
            drive_.pathOf("Program Files/Orvanta Suite/notebox/kivela.wri"));
}

// Home at the drive root gives "C:\\" + "\\mivra", so the program path and the subfolder change
// both carry a doubled backslash, and the return goes to "C:\\" itself.
TEST_F(LauncherTest, AHomeDirectoryAtADriveRootDoublesTheBackslash) {
  layOutSuite(drive_, ".");
  setHome("C:\\");
  clearRecord();
  choose({"&General", "&BRELL/Dilation of Fractures"});
  ASSERT_EQ(platform_->programStarts.size(), 1u);
  EXPECT_EQ(platform_->programStarts[0].command.program, "C:\\\\mivra\\brell.exe");
  EXPECT_EQ(platform_->directoryChanges, (std::vector<std::string>{"C:\\\\mivra", "C:\\"}));
}

TEST_F(LauncherTest, AProgramThatIsMissingIsReportedAndTheLauncherIsHomeAgain) {
  // Removing the program makes the start fail with FileNotFound, yet the launcher is home again
  // afterwards.
  std::filesystem::remove(drive_.path() / "Orvanta/torsk/peltar.exe");
  clearRecord();
  choose({"&Faulting analysis", "PELTAR &Inversion"});
  ASSERT_EQ(platform_->reportedErrors.size(), 1u);
  EXPECT_EQ(platform_->reportedErrors[0].kind(), ErrorKind::FileNotFound);
  EXPECT_EQ(platform_->curDir(), kHome);
  EXPECT_EQ(home(), kHome);

  // The next item starts normally and adds no error, so the failure left nothing behind.
  choose({"&Faulting analysis", "&ZEBRAN: faulting in 3D strain field"});
  EXPECT_EQ(platform_->programStarts.size(), 1u);
  EXPECT_EQ(platform_->reportedErrors.size(), 1u);
}

// Documents are not ours either: one that is missing is reported like a
// missing program, and so is a desktop opener that is missing or fails; no
// start is taken for done that did not happen.
TEST_F(LauncherTest, AMissingDocumentOrAFailingOpenerIsReportedAndTheLauncherGoesOn) {
  struct Case {
    const char* name;
    std::vector<std::string> item;
    std::function<void()> arrange;
    ErrorKind kind;
    // Texts starting with '@' are turned into the quoted host path below drive C: before they are
    // searched for in the detail.
    std::vector<std::string> named;  // in the message; '@' marks a path below drive C:
  };
  // The first three cases remove a document, the fourth removes the opener, and the last makes the
  // opener end with status 3.
  const Case cases[] = {
      {"a missing print document", {"Fi&le", "&Print"},
       [&] { std::filesystem::remove(drive_.path() / "Orvanta/notebox/zentop.wri"); }, ErrorKind::FileNotFound,
       {"\"C:\\Orvanta\\notebox\\zentop.wri\"", "@Orvanta/notebox/zentop.wri"}},
      {"a missing syllabus", {"&Class Assignments", "&Syllabus"},
       [&] { std::filesystem::remove(drive_.path() / "Orvanta/kursa/pennart.wri"); }, ErrorKind::FileNotFound,
       {"\"C:\\Orvanta\\kursa\\pennart.wri\"", "@Orvanta/kursa/pennart.wri"}},
      {"a missing help document", {"&Help", "&Bibliography"},
       [&] { std::filesystem::remove(drive_.path() / "Orvanta/notebox/sorvan.wri"); }, ErrorKind::FileNotFound,
       {"\"C:\\Orvanta\\notebox\\sorvan.wri\"", "@Orvanta/notebox/sorvan.wri"}},
      {"no desktop opener", {"&Help", "&Introduction"},
       [&] { std::filesystem::remove(drive_.path() / "bin/xdg-open"); }, ErrorKind::FileNotFound,
       {"\"C:\\Orvanta\\notebox\\kivela.wri\"", "@Orvanta/notebox/kivela.wri", "\"xdg-open\""}},
      {"an opener that fails", {"&Help", "&Introduction"},
       [&] { platform_->openerEnds = {{3, 0}}; }, ErrorKind::PathFileAccessError,
       {"\"C:\\Orvanta\\notebox\\kivela.wri\"", "@Orvanta/notebox/kivela.wri", "@bin/xdg-open",
        "exit status 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first restores the opener and every document, since an earlier case may have
    // removed one of them.
    drive_.write("bin/xdg-open", "", true);
    for (const char* document : kDocuments) drive_.write(std::string("Orvanta/") + document, "document");
    clearRecord();
    // clearRecord keeps errors, so they are cleared here to let each case expect exactly one.
    platform_->reportedErrors.clear();
    c.arrange();
    choose(c.item);
    // The opener's end is reported after the command returns, so a short wait lets that failure
    // arrive before it is checked.
    QTest::qWait(20);  // an opener ends after the command
    ASSERT_EQ(platform_->reportedErrors.size(), 1u);
    const RuntimeError& error = platform_->reportedErrors[0];
    EXPECT_EQ(error.kind(), c.kind);
    for (const std::string& text : c.named) {
      // For example, "@bin/xdg-open" becomes the quoted host path of drive_'s bin/xdg-open.
      const std::string wanted = text.front() == '@' ? quotedText(drive_.pathOf(text.substr(1))) : text;
      EXPECT_NE(error.detail().find(wanted), std::string::npos) << error.detail() << "\nlacks " << wanted;
    }
    EXPECT_EQ(platform_->curDir(), kHome);
    EXPECT_EQ(home(), kHome);

    // The launcher goes on: the next item starts its program.
    choose({"&Faulting analysis", "&ZEBRAN: faulting in 3D strain field"});
    // A new start is planned for ZEBRAN and the error count stays at one.
    EXPECT_EQ(platform_->programStarts.back().command.program, "C:\\Orvanta\\torsk\\zebran.exe");
    EXPECT_EQ(platform_->reportedErrors.size(), 1u);
  }
}

// Qt moves items whose text begins with "Exit", "About", "Preferences" and
// the like into the application menu on macOS; the suite's items stay where
// the menu tree puts them.
TEST_F(LauncherTest, EveryItemKeepsItsMenuOnEveryPlatform) {
  int items = 0;
  // Recurses into submenus so every nested action is checked and counted.
  std::function<void(QMenu*)> visit = [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      ++items;
      EXPECT_EQ(action->menuRole(), QAction::NoRole) << action->text().toStdString();
      if (action->menu() != nullptr) visit(action->menu());
    }
  };
  for (QAction* menu : window_->menuBar()->actions()) {
    ++items;
    // The top-level menu actions are counted and checked too, because the tree's size includes
    // them.
    EXPECT_EQ(menu->menuRole(), QAction::NoRole) << menu->text().toStdString();
    visit(menu->menu());
  }
  // One entry in menuTree per menu, item and submenu item, so the count proves that nothing was
  // added or lost while the bar was built.
  EXPECT_EQ(items, int(menuTree().size()));
}

// ---- The commands that ask first ---------------------------------------------------------

struct ConfirmCase {
  std::vector<std::string> path;
  const char* title;
  const char* text;
  // The subfolder the command changes into before asking, and leaves again whatever the answer.
  const char* folder;
};

const ConfirmCase kConfirms[] = {
    {{"&General", "&General PARDEX Analysis"}, "Strain Analysis",
     "PARDEX.XLS is a spreadsheet for EXCEL 5.0.  If EXCEL directory is under PATH command, hit YES "
     "below and start the strain analysis.\r\rIf it does not work, run EXCEL as usual and Open "
     "PARDEX.XLS in subdirectory MIVRA in the home-directory of Orvanta.",
     "C:\\Orvanta\\mivra"},
    {{"&General", "L&AVRO:  stratigraphic sections"}, "Running LAVRO", nullptr,
     "C:\\Orvanta\\mivra\\lavro"},
    {{"&Stress Fields", "Dislocations in 3D", "&NORIX dislocations in 3D"}, "Running NORIX",
     "NORIX calculates the deformation fields associated with dislocations in an elastic "
     "half-space. Using NORIX requires a manual (read the HELP file on NORIX).\r\rChoose YES to "
     "run NORIX (demo or yours input file), \rchoose NO to return to Orvanta.",
     "C:\\Orvanta\\p_vanes"},
    {{"&Stress Fields", "Dislocations in 3D", "&SPENLO stress maps of NORIX"}, "Running SPENLO",
     "SPENLO plots maps of stress and displacement calcualted by the enclosed version of NORIX "
     "(read HELP).\r\rFirst, run NORIX (demo or yours input file; check HELP).\rIf you did so "
     "choose YES to plot NORIX results,\rchoose NO to return to Orvanta.",
     "C:\\Orvanta\\p_vanes"},
};

// Each confirming command is run twice, once answered Yes and once No; both runs record the move
// into its folder and back home, but only Yes starts the program.
TEST_F(LauncherTest, ConfirmThenRunAsksInItsSubfolderAndStartsOnlyOnYes) {
  for (const ConfirmCase& row : kConfirms) {
    for (const int answer : {platform::kAnswerYes, platform::kAnswerNo}) {
      SCOPED_TRACE(pathText(row.path) + (answer == platform::kAnswerYes ? " Yes" : " No"));
      clearRecord();
      platform_->yesNoAnswers = {answer};
      choose(row.path);
      ASSERT_EQ(platform_->messageBoxes.size(), 1u);
      const auto& box = platform_->messageBoxes[0];
      EXPECT_EQ(box.style, platform::kYesNo);
      EXPECT_EQ(box.title, row.title);
      // Rows with a null text are the LAVRO box, checked by its opening words, its fixed tail and
      // exactly three carriage returns, so four lines.
      if (row.text != nullptr) {
        EXPECT_EQ(box.text, row.text);
      } else {
        // The credit line is ours; the rest is fixed.
        EXPECT_EQ(box.text.rfind("LAVRO was written by ", 0), 0u);
        EXPECT_NE(box.text.find(".\rRead Help file under Help menu.\r\rYES to run LAVRO, NO to return "
                                "to Orvanta."),
                  std::string::npos);
        EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\r'), 3);
      }
      EXPECT_EQ(platform_->directoryChanges, (std::vector<std::string>{row.folder, kHome}));
      EXPECT_EQ(platform_->programStarts.size(), answer == platform::kAnswerYes ? 1u : 0u);
      EXPECT_EQ(platform_->curDir(), kHome);
    }
  }
}

struct AskCase {
  std::vector<std::string> path;
  const char* title;
  const char* line1Start;
  const char* line4;
  const char* line8;
  const char* program;
};

const AskCase kAsks[] = {
    {{"&General", "Ge&Orient stereographic/rose plots"}, "Using GeOrient", "GeOreint was written by ",
     "To run GeOrient under Orvanta:", "Now, varify directory of GeOrient and hit OK to run it",
     "\\georient.exe"},
    {{"&General", "Geo&Calculator angular relations"}, "Using GeoCalculator", "Geocalc was written by ",
     "To run GeoCalc under Orvanta:", "Varify directory of GeoCalc and hit OK to run GeoCalc",
     "\\geocalc.exe"},
};

// The prompt's lines; line 1 and the reference in line 5 are ours.
std::vector<std::string> lines(const std::string& text) {
  // Starts with one empty line, so text without a carriage return yields one line; "a\r\rb" gives
  // {"a", "", "b"}, and a trailing carriage return adds an empty last line.
  std::vector<std::string> result(1);
  for (const char c : text) {
    if (c == '\r') {
      result.emplace_back();
    } else {
      result.back() += c;
    }
  }
  return result;
}

TEST_F(LauncherTest, AskFolderThenRunOffersTheToolFolderAndStartsTheProgramInTheAnswer) {
  for (const AskCase& row : kAsks) {
    SCOPED_TRACE(pathText(row.path));
    // Skipping the first character drops the leading backslash, so "\\georient.exe" becomes
    // "georient.exe".
    const std::string file = row.program + 1;  // without its backslash
    // The tool exists both in its default folder and in the folder the first answer names.
    drive_.write("georient/" + file, "MZ");
    drive_.write("Tools/" + file, "MZ");
    clearRecord();
    // The first run answers a folder with a trailing backslash, and the second run cancels with an
    // empty answer.
    platform_->inputAnswers = {"C:\\Tools\\", ""};
    choose(row.path);
    choose(row.path);

    ASSERT_EQ(platform_->inputBoxes.size(), 2u);
    const auto& box = platform_->inputBoxes[0];
    EXPECT_EQ(box.title, row.title);
    // With the tool's folder present the default reads C:\georient, while the next test, where the
    // folder is missing, expects c:\georient.
    EXPECT_EQ(box.defaultText, "C:\\georient");
    EXPECT_EQ(box.xTwips, 2000);
    EXPECT_EQ(box.yTwips, 2000);
    const std::vector<std::string> shown = lines(box.prompt);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].rfind(row.line1Start, 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], " (see Help on More Software...).");
    EXPECT_EQ(shown[2], "");
    EXPECT_EQ(shown[3], row.line4);
    EXPECT_EQ(shown[4].rfind("1. Get it from ", 0), 0u);
    EXPECT_EQ(shown[4].substr(shown[4].size() - 31), " (see Help on More Software...)");
    EXPECT_EQ(shown[5], "2. Install in C:\\GEORIENT.");
    EXPECT_EQ(shown[6], "");
    EXPECT_EQ(shown[7], row.line8);

    // A folder with a trailing backslash doubles it; Cancel starts nothing.
    ASSERT_EQ(platform_->programStarts.size(), 1u);
    // "C:\\Tools\\" plus "\\georient.exe" leaves a doubled backslash in the program path.
    EXPECT_EQ(platform_->programStarts[0].command, (Command{std::string("C:\\Tools\\") + row.program, {}}));
    EXPECT_EQ(platform_->programStarts[0].style, kMax);
    // The start happens in the tool's default folder, not in the answered one.
    EXPECT_EQ(platform_->programStarts[0].currentDir, "C:\\georient");
    // Both runs, the cancelled one included, move into the tool's folder and back home, giving
    // four changes.
    EXPECT_EQ(platform_->directoryChanges,
              (std::vector<std::string>{"c:\\georient", kHome, "c:\\georient", kHome}));
    EXPECT_EQ(platform_->curDir(), kHome);
  }
}

// A missing tool folder still leads to the prompt, with no error reported and nothing started
// after Cancel.
TEST_F(LauncherTest, AskFolderThenRunAsksEvenWhereTheToolFolderIsMissing) {
  clearRecord();
  platform_->inputAnswers = {""};
  choose({"&General", "Ge&Orient stereographic/rose plots"});
  ASSERT_EQ(platform_->inputBoxes.size(), 1u);
  EXPECT_EQ(platform_->inputBoxes[0].defaultText, "c:\\georient");
  EXPECT_TRUE(platform_->reportedErrors.empty());
  EXPECT_TRUE(platform_->programStarts.empty());
  EXPECT_EQ(platform_->curDir(), kHome);
}

// ---- Information messages ------------------------------------------------------------------

struct MessageCase {
  std::vector<std::string> path;
  const char* title;
  // Lines marked kOurs are checked only by their form, since their text is not fixed here.
  std::vector<std::string> lines;  // joined by CR; author lines checked apart
};

// Only compared by address with row.lines entries; the text itself is never shown or searched for.
const char* const kOurs = "<author line>";

const MessageCase kMessages[] = {
    {{"Fi&le", "S&tart-up information"},
     "Start-up Information",
     {"                              Orvanta", "       Veldmark", kOurs,
      "                     Version 1.6, May, 2000", "", "     ", "", "", "         Start with:",
      "1. 'Set home-directory' under File menu", "2. 'Introduction' under the File menu"}},
    {{"&Help", "S&tart-up information"},
     "Start-up Information",
     {"                              Orvanta", "       Veldmark", kOurs,
      "                     Version 1.6, May, 2000", "", "     ", "", "", "         Start with:",
      "1. 'Setting home directory' under File menu", "2. 'Introduction' under the File menu"}},
    {{"&Help", "&Help options in Orvanta"},
     "About Help",
     {"Current help includes background files with general information.", "",
      "Search and Context HELP Options are not available for this version."}},
    {{"&Help", "Source &Codes: *.BAS"},
     "Source Codes",
     {"Most programs in Orvanta were written in QuickBasic 4.0. Source codes (ASCII format) of these "
      "programs appear in directory 'trunval' (in home directory of Orvanta).",
      "",
      "The author appreciates comments on bugs and errors, as well as suggestions for improvements."}},
    {{"&Help", "&About Orvanta"},
     "About Orvanta",
     {"                              Orvanta", "VELDMARK", kOurs,
      "                        Version 1.6, May, 2000",
      "    Most programs written in QuickBasic 4.0 for DOS", "", "      ", ""}},
};

TEST_F(LauncherTest, InformationMessagesShowTheirExactTexts) {
  for (const MessageCase& row : kMessages) {
    SCOPED_TRACE(pathText(row.path));
    clearRecord();
    choose(row.path);
    ASSERT_EQ(platform_->messageBoxes.size(), 1u);
    const auto& box = platform_->messageBoxes[0];
    // Information messages use an OK-only box and must neither start anything nor move the current
    // directory.
    EXPECT_EQ(box.style, platform::kOkOnly);
    EXPECT_EQ(box.title, row.title);
    const std::vector<std::string> shown = lines(box.text);
    // The line count is asserted first so that the loop below cannot index past either list.
    ASSERT_EQ(shown.size(), row.lines.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (row.lines[i] == kOurs) {
        // "by " + author + ", " (or ", e-mail: ") + address; no real person.
        EXPECT_NE(shown[i].find("by "), std::string::npos) << shown[i];
        // A marked line must contain "by " and the fixed mail domain; its other words are not
        // checked.
        EXPECT_NE(shown[i].find("@example.org"), std::string::npos) << shown[i];
      } else {
        EXPECT_EQ(shown[i], row.lines[i]) << "line " << i + 1;
      }
    }
    EXPECT_TRUE(platform_->programStarts.empty());
    EXPECT_TRUE(platform_->directoryChanges.empty());
    EXPECT_EQ(home(), kHome);
  }
}

// Start-up information copies the platform's current directory into the home field and records a
// change into it, even when that folder is not the home.
TEST_F(LauncherTest, StartUpInformationResetsTheHomeFieldToTheCurrentDirectory) {
  for (const char* menu : {"Fi&le", "&Help"}) {
    SCOPED_TRACE(menu);
    // The platform is moved into kursa behind the launcher's back before the item is chosen.
    platform_->chDir("C:\\Orvanta\\kursa");
    clearRecord();
    choose({menu, "S&tart-up information"});
    EXPECT_EQ(home(), "C:\\Orvanta\\kursa");
    EXPECT_EQ(platform_->directoryChanges, std::vector<std::string>{"C:\\Orvanta\\kursa"});
    // Home is restored in the platform and in the field, so the second menu starts from the same
    // state as the first.
    platform_->chDir(kHome);
    setHome(kHome);
  }
}

}  // namespace
}  // namespace orvanta::launcher
