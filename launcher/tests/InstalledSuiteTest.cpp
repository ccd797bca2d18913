// The suite as `cmake --install` lays it out (ORVANTA_INSTALLED_PREFIX),
// and the launcher starting the real calculator and converter from it
// through the real platform.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "LauncherWindow.h"
#include "platform/QtPlatform.h"

namespace orvanta::launcher {
namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = ORVANTA_INSTALLED_PREFIX;
const fs::path kSuite = kPrefix / "Orvanta";

void ensureApplication() {
  static int argc = 1;
  static char name[] = "launcher_installed_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

bool isExecutableFile(const fs::path& path) {
  return fs::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0;
}

// The keys of a desktop entry's group.
std::map<std::string, std::string> desktopEntry(const fs::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::string> keys;
  std::string line;
  while (std::getline(in, line)) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// The last quoted word of an Exec line: the program.
std::string execProgram(const std::string& exec) {
  const auto close = exec.rfind('"');
  const auto open = exec.rfind('"', close - 1);
  return exec.substr(open + 1, close - open - 1);
}

TEST(InstalledSuite, HoldsTheProgramsTheFoldersAndTheDocuments) {
  EXPECT_TRUE(isExecutableFile(kSuite / "orvanta"));
  EXPECT_TRUE(isExecutableFile(kSuite / "mivra" / "direct"));
  for (const char* folder : {"mivra", "mivra/lavro", "welka", "p_vanes", "torsk", "mar_dek", "notebox", "kursa"})
    EXPECT_TRUE(fs::is_directory(kSuite / folder)) << folder;
  std::ifstream introduction(kSuite / "notebox" / "kivela.wri");
  std::stringstream text;
  text << introduction.rdbuf();
  EXPECT_NE(text.str().find("mivra"), std::string::npos) << "the introduction names what is installed";
}

TEST(InstalledSuite, DesktopEntriesStartTheProgramsWithTheirIcons) {
  struct Entry {
    const char* file;
    fs::path program;
    std::optional<fs::path> folder;
  };
  std::vector<Entry> entries = {{"orvanta.desktop", kSuite / "orvanta", kSuite},
                                {"orvanta-direct.desktop", kSuite / "mivra" / "direct", std::nullopt}};
  if (fs::exists(kSuite / "torsk" / "convert"))
    entries.push_back({"orvanta-convert.desktop", kSuite / "torsk" / "convert", kSuite / "torsk"});
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.file);
    const fs::path file = kPrefix / "share" / "applications" / entry.file;
    ASSERT_TRUE(fs::is_regular_file(file));
    auto keys = desktopEntry(file);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_FALSE(keys["Name"].empty());
    EXPECT_EQ(fs::path(execProgram(keys["Exec"])), entry.program);
    EXPECT_TRUE(isExecutableFile(execProgram(keys["Exec"])));
    EXPECT_TRUE(fs::is_regular_file(keys["Icon"])) << keys["Icon"];
    if (entry.folder) {
      EXPECT_EQ(fs::path(keys["Path"]), *entry.folder);
      // Drive C: holds the suite, so that c:\Orvanta is this folder.
      EXPECT_NE(keys["Exec"].find("\"ORVANTA_DRIVE_C=" + kPrefix.string() + "\""), std::string::npos);
    }
  }
}

// The processes running `program`.
std::set<pid_t> processesOf(const fs::path& program) {
  std::set<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code readError;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", readError);
    if (!readError && exe == program) found.insert(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

std::string environmentOf(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::string variable;
  while (std::getline(in, variable, '\0'))
    if (variable.rfind(name + "=", 0) == 0) return variable.substr(name.size() + 1);
  return {};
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

TEST(InstalledSuite, LauncherStartsOurProgramsInTheirFoldersAndWindows) {
  ensureApplication();
  const fs::path before = fs::current_path();
  fs::current_path(kSuite);

  platform::Environment environment = platform::Environment::fromProcess();
  environment.variables["ORVANTA_DRIVE_C"] = kPrefix.string();
  platform::QtPlatform platform(environment);
  LauncherWindow window(platform);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(fs::path(window.findChild<QLineEdit*>(QStringLiteral("homedir"))->text().toStdString()),
            fs::canonical(kSuite));

  int started = 0;
  for (const StartCase& row : kStarts) {
    SCOPED_TRACE(row.item);
    if (!fs::exists(kSuite / row.program)) continue;  // a program this build does not make
    const fs::path program = fs::canonical(kSuite / row.program);
    const std::set<pid_t> running = processesOf(program);
    QAction* item = menuItem(window, row);
    ASSERT_NE(item, nullptr);
    item->trigger();

    // The start returns at once; the child shows up within seconds.
    pid_t child = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (child == 0 && std::chrono::steady_clock::now() < deadline) {
      for (const pid_t pid : processesOf(program))
        if (!running.contains(pid)) child = pid;
      if (child == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(child, 0) << "the program did not start";
    std::error_code ec;
    const fs::path childDir = fs::read_symlink("/proc/" + std::to_string(child) + "/cwd", ec);
    const std::string style = environmentOf(child, "ORVANTA_WINDOW_STYLE");
    ::kill(child, SIGKILL);
    ++started;

    EXPECT_EQ(childDir, fs::canonical(kSuite / row.folder));
    EXPECT_EQ(style, row.style);
    EXPECT_EQ(fs::current_path(), fs::canonical(kSuite)) << "the launcher is back in its home directory";
  }
  EXPECT_GE(started, 1);
  fs::current_path(before);
}

}  // namespace
}  // namespace orvanta::launcher
