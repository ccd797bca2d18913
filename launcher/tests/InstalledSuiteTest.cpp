// The suite as `cmake --install` installs it (ORVANTA_INSTALLED_PREFIX) and
// `orvanta` lays out a user's suite folder from it, and the launcher
// starting the real calculator and converter in that folder through the
// real platform.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "LauncherWindow.h"
#include "platform/QtPlatform.h"
#include "testsupport/Processes.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestApplication.h"

namespace orvanta::launcher {
namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = ORVANTA_INSTALLED_PREFIX;

void ensureApplication() {
  testsupport::ensureApplication<QApplication>("launcher_installed_tests");
}

bool isExecutableFile(const fs::path& path) {
  return fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0;
}

// A user's suite folder, drive C:'s Orvanta, laid out by the installed
// `orvanta` command.
class SuiteFolder : public testing::Test {
 protected:
  void SetUp() override {
    const int status = testsupport::runToEnd({{(kPrefix / "bin/orvanta").string(), "--no-start"},
                                              {{"ORVANTA_DRIVE_C", drive_.path().string()}},
                                              drive_.path(), "", ""});
    ASSERT_EQ(status, 0);
  }
  fs::path suite() const { return drive_.path() / "Orvanta"; }

  testsupport::TempFolder drive_;
};

TEST_F(SuiteFolder, HoldsTheProgramsTheFoldersAndTheDocuments) {
  EXPECT_TRUE(isExecutableFile(suite() / "orvanta"));
  EXPECT_TRUE(isExecutableFile(suite() / "mivra" / "direct"));
  for (const char* folder : {"mivra", "mivra/lavro", "welka", "p_vanes", "torsk", "mar_dek", "notebox", "kursa"})
    EXPECT_TRUE(fs::is_directory(suite() / folder)) << folder;
  std::ifstream introduction(suite() / "notebox" / "kivela.wri");
  std::stringstream text;
  text << introduction.rdbuf();
  EXPECT_NE(text.str().find("mivra"), std::string::npos) << "the introduction names what is installed";
}

// Menu items that start programs of ours, where they should run and in
// what window.
struct StartCase {
  const char* menu;
  const char* submenu;  // or nullptr
  const char* item;
  const char* program;  // below the suite's folder
  const char* folder;   // the child's current directory, below the suite's folder
  const char* style;    // ORVANTA_WINDOW_STYLE of the child
};

const StartCase kStarts[] = {
    {"&General", nullptr, "&DIRECTional cosines conversion", "mivra/direct", ".", "1"},
    {"&Faulting analysis", "&Support programs for PELTAR", "&CONVERT USGS focal data",
     "torsk/convert", "torsk", "3"},
    {"&Faulting analysis", "&Support programs for PELTAR", "&VONRA: Fault to Focal Solutions",
     "torsk/convert", "torsk", "3"},
    {"&Faulting analysis", nullptr, "PELTAR &Inversion", "torsk/peltar", "torsk", "3"},
};

QAction* menuItem(LauncherWindow& window, const StartCase& row) {
  QAction* found = nullptr;
  for (QAction* menu : window.menuBar()->actions()) {
    if (menu->text() != QString::fromUtf8(row.menu)) continue;
    QList<QAction*> actions = menu->menu()->actions();
    if (row.submenu != nullptr)
      for (QAction* action : menu->menu()->actions())
        if (action->text() == QString::fromUtf8(row.submenu)) actions = action->menu()->actions();
    for (QAction* action : actions)
      if (action->text() == QString::fromUtf8(row.item)) found = action;
  }
  return found;
}

TEST_F(SuiteFolder, LauncherStartsOurProgramsInTheirFoldersAndWindows) {
  ensureApplication();
  const fs::path before = fs::current_path();
  fs::current_path(suite());

  platform::Environment environment = platform::Environment::fromProcess();
  environment.variables["ORVANTA_DRIVE_C"] = drive_.path().string();
  platform::QtPlatform platform(environment);
  LauncherWindow window(platform);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(fs::path(window.findChild<QLineEdit*>(QStringLiteral("homedir"))->text().toStdString()), suite());

  int started = 0;
  for (const StartCase& row : kStarts) {
    SCOPED_TRACE(row.item);
    if (!fs::exists(suite() / row.program)) continue;  // a program this build does not make
    const fs::path program = fs::canonical(suite() / row.program);
    const std::set<pid_t> running = testsupport::processesOf(program);
    QAction* item = menuItem(window, row);
    ASSERT_NE(item, nullptr);
    item->trigger();

    // The start returns at once; the child shows up within seconds.
    const pid_t child = testsupport::newProcessOf(program, running);
    ASSERT_NE(child, 0) << "the program did not start";
    const fs::path childDir = testsupport::folderOf(child);
    const std::string style = testsupport::environmentOf(child, "ORVANTA_WINDOW_STYLE");
    ::kill(child, SIGKILL);
    ++started;

    EXPECT_EQ(childDir, fs::canonical(suite() / row.folder));
    EXPECT_EQ(style, row.style);
    EXPECT_EQ(fs::current_path(), suite()) << "the launcher is back in its home directory";
  }
  EXPECT_GE(started, 1);
  fs::current_path(before);
}

}  // namespace
}  // namespace orvanta::launcher
