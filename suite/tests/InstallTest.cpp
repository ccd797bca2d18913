// The suite as `cmake --install` puts it on a machine: the platform's
// layout and its manifest, desktop entries that hold for any prefix and
// start the programs for real, the user's own suite folder that `orvanta`
// lays out, and a user who cannot write the install starting the suite
// from another folder and saving a case.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "DirectWindow.h"
#include "LauncherWindow.h"
#include "platform/QtPlatform.h"
#include "testsupport/MenuPath.h"
#include "testsupport/Processes.h"
#include "testsupport/TempFolder.h"

namespace orvanta::suite {
namespace {

namespace fs = std::filesystem;
using testsupport::Run;
using testsupport::TempFolder;

const fs::path kBuild = ORVANTA_BUILD_DIR;
const fs::path kInstalled = ORVANTA_INSTALLED_PREFIX;
constexpr uid_t kOtherUser = 65534;

// The programs of the suite, below lib/orvanta and below a suite folder.
const char* const kPrograms[] = {"orvanta", "mivra/direct", "torsk/convert"};

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Installs the build into `prefix` (as typed, from `folder`); the exit
// status of cmake --install.
int install(const std::string& prefix, const fs::path& folder) {
  return testsupport::runToEnd(
      {{ORVANTA_CMAKE_COMMAND, "--install", kBuild.string(), "--prefix", prefix}, {}, folder, "", ""});
}

// Runs the installed `orvanta` command.
struct CommandRun {
  int status;
  std::string out;
};
CommandRun runOrvanta(const fs::path& prefix, const std::vector<std::string>& args, const fs::path& folder,
                      const fs::path& home, std::optional<std::string> driveC = std::nullopt) {
  Run run{{(prefix / "bin/orvanta").string()}, {{"HOME", home.string()}, {"ORVANTA_DRIVE_C", driveC}},
          folder, (folder.parent_path() / "orvanta-out.txt").string(), ""};
  run.argv.insert(run.argv.end(), args.begin(), args.end());
  CommandRun result{testsupport::runToEnd(run), readFile(run.out)};
  return result;
}

// ---- The layout ------------------------------------------------------------------

TEST(InstalledSuite, FollowsThePlatformsLayoutAndItsManifestListsEveryFile) {
  TempFolder tmp;
  const fs::path prefix = tmp.path() / "usr";
  ASSERT_EQ(install(prefix.string(), tmp.path()), 0);

  auto executable = [](const fs::path& file) { return fs::is_regular_file(file) && ::access(file.c_str(), X_OK) == 0; };
  EXPECT_TRUE(executable(prefix / "bin/orvanta"));
  EXPECT_TRUE(executable(prefix / "bin/orvanta-cli"));
  // orvanta-cli hands what it does not run itself to the whole program,
  // which it finds in libexec from its own folder.
  EXPECT_TRUE(executable(prefix / "libexec/orvanta/orvanta-cli-full"));
  testsupport::Run cliHelp{{(prefix / "bin/orvanta-cli").string(), "help", "plot"}, {}, tmp.path(),
                           (tmp.path() / "cli-help.txt").string(), ""};
  EXPECT_EQ(testsupport::runToEnd(cliHelp), 0);
  EXPECT_TRUE(readFile(cliHelp.out).starts_with("Usage: orvanta-cli plot ")) << readFile(cliHelp.out);
  for (const char* program : kPrograms) EXPECT_TRUE(executable(prefix / "lib/orvanta" / program)) << program;
  for (const char* folder : {"mivra", "mivra/lavro", "welka", "p_vanes", "torsk", "mar_dek", "notebox", "kursa"})
    EXPECT_TRUE(fs::is_directory(prefix / "lib/orvanta" / folder)) << folder;
  EXPECT_NE(readFile(prefix / "lib/orvanta/notebox/kivela.wri").find("mivra"), std::string::npos);
  for (const char* id : {"orvanta", "orvanta-convert", "orvanta-direct"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/applications" / (std::string(id) + ".desktop"))) << id;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps" / (std::string(id) + ".svg")))
        << id;
  }

  // Every file installed is in the manifest, and only those: removing the
  // manifest's files uninstalls the suite.
  std::set<fs::path> listed;
  std::ifstream manifest(kBuild / "install_manifest.txt");
  for (std::string line; std::getline(manifest, line);) listed.insert(line);
  std::set<fs::path> installed;
  for (const auto& entry : fs::recursive_directory_iterator(prefix))
    if (!entry.is_directory()) installed.insert(entry.path());
  EXPECT_EQ(installed, listed);
}

// ---- Desktop entries -------------------------------------------------------------

std::map<std::string, std::string> desktopEntry(const fs::path& file) {
  std::ifstream in(file);
  std::map<std::string, std::string> keys;
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

// The arguments of an Exec value as the freedesktop.org desktop entry standard reads
// them: string escapes first, then double-quoted arguments with \" \` \$
// \\ escaped, then %% for one %.
std::vector<std::string> execArguments(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      text += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    } else {
      text += value[i];
    }
  }
  std::vector<std::string> arguments;
  std::string current;
  bool quoted = false;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      current += text[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) arguments.push_back(current);
      current.clear();
      any = false;
    } else if (c == '%' && i + 1 < text.size() && text[i + 1] == '%') {
      current += '%';
      ++i;
      any = true;
    } else {
      current += c;
      any = true;
    }
  }
  if (any) arguments.push_back(current);
  return arguments;
}

struct EntryCase {
  const char* id;
  const char* argument;     // of `orvanta`, "" for none
  const char* wmClass;
  const char* program;      // below lib/orvanta and the suite folder
  const char* folder;       // where it works once open, below the suite folder
  const char* style;        // ORVANTA_WINDOW_STYLE it gets
};
const EntryCase kEntries[] = {
    {"orvanta", "", "Orvanta", "orvanta", ".", ""},
    // The converter is started in torsk and enters C:\Orvanta, its working
    // folder, as its window opens.
    {"orvanta-convert", "convert", "convert", "torsk/convert", ".", "3"},
    {"orvanta-direct", "direct", "direct", "mivra/direct", ".", "1"},
};

// Prefixes that a shell, env, the Exec field codes or a naive quoting would
// misread, and a relative one: each entry validates, reads back as the
// program and its argument, and starts the program in its folder and
// window style.
TEST(DesktopEntries, HoldForAnyPrefixAndStartTheProgramsForReal) {
  TempFolder tmp;
  ::chmod(tmp.path().c_str(), 0755);
  struct PrefixCase {
    std::string typed;   // as given to --prefix, from tmp
    fs::path absolute;
  };
  // (CMake itself cannot install to a prefix with a backslash or a
  // semicolon, its list separator; a prefix with % is refused, below.)
  const std::string odd = "lab = \"q\" 'a' & $HOME `x` #";
  const PrefixCase prefixes[] = {
      {(tmp.path() / odd).string(), tmp.path() / odd},
      {"relative prefix=1", tmp.path() / "relative prefix=1"},
  };
  for (const PrefixCase& p : prefixes) {
    SCOPED_TRACE(p.typed);
    ASSERT_EQ(install(p.typed, tmp.path()), 0);
    const fs::path home = tmp.folder("home of " + p.absolute.filename().string());
    for (const EntryCase& e : kEntries) {
      SCOPED_TRACE(e.id);
      const fs::path file = p.absolute / "share/applications" / (std::string(e.id) + ".desktop");
      ASSERT_TRUE(fs::is_regular_file(file));
      const fs::path report = tmp.path() / "validate.txt";
      EXPECT_EQ(testsupport::runToEnd({{"/usr/bin/desktop-file-validate", file.string()}, {}, {}, report.string(),
                                       report.string()}),
                0)
          << readFile(report);
      EXPECT_EQ(readFile(report), "");

      auto keys = desktopEntry(file);
      std::vector<std::string> expected{(p.absolute / "bin/orvanta").string()};
      if (*e.argument != '\0') expected.push_back(e.argument);
      EXPECT_EQ(execArguments(keys["Exec"]), expected) << keys["Exec"];
      EXPECT_EQ(keys["Icon"], e.id);
      EXPECT_EQ(keys["StartupWMClass"], e.wmClass);
      EXPECT_FALSE(keys.contains("Path"));

      // A real start, as the desktop does it.
      const fs::path program = fs::canonical(p.absolute / "lib/orvanta" / e.program);
      const auto before = testsupport::processesOf(program);
      const fs::path log = tmp.path() / "launch.txt";
      testsupport::Run launch{{"/usr/bin/gio", "launch", file.string()},
                 {{"HOME", home.string()}, {"ORVANTA_DRIVE_C", std::nullopt}},
                 tmp.path(), log.string(), log.string()};
      const pid_t launcher = testsupport::start(launch);
      EXPECT_EQ(testsupport::waitFor(launcher), 0) << readFile(log);
      const pid_t started = testsupport::newProcessOf(program, before);
      ASSERT_NE(started, 0) << "nothing started: " << readFile(log);
      // A program that moves on to its working folder as it opens has done
      // so only some time after it started: its folder is waited for.
      const fs::path expectedFolder = fs::canonical(home / "Orvanta" / e.folder);
      fs::path folder = testsupport::folderOf(started);
      for (int wait = 0; folder != expectedFolder && wait < 200; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        folder = testsupport::folderOf(started);
      }
      const std::string style = testsupport::environmentOf(started, "ORVANTA_WINDOW_STYLE");
      ::kill(started, SIGKILL);
      EXPECT_EQ(folder, expectedFolder);
      if (*e.style != '\0') {
        EXPECT_EQ(style, e.style);
      }
    }
  }
}

// A prefix that no desktop entry can name so that every desktop loads it
// (GLib looks for the program of Exec before it turns %% back into %) is
// refused before anything is installed, with a message that says why.
TEST(DesktopEntries, APrefixTheyCannotNameIsRefusedBeforeAnythingIsInstalled) {
  TempFolder tmp;
  struct RefusedCase {
    std::string prefix;
    std::string why;
  };
  const RefusedCase cases[] = {
      {"lab %d %i %% %U", "holds a %: desktops built on GLib load no desktop entry"},
      {"50%", "holds a %"},
      {"line\nfeed", "holds a control character"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.prefix);
    const fs::path prefix = tmp.path() / c.prefix;
    const fs::path log = tmp.path() / "install.txt";
    EXPECT_NE(testsupport::runToEnd({{ORVANTA_CMAKE_COMMAND, "--install", kBuild.string(), "--prefix", prefix.string()},
                                     {},
                                     tmp.path(),
                                     log.string(),
                                     log.string()}),
              0);
    // CMake wraps a message's lines: read it with its blanks as one.
    std::string said;
    for (const char ch : readFile(log))
      if (!std::isspace(static_cast<unsigned char>(ch)) || (!said.empty() && said.back() != ' '))
        said += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_NE(said.find("Nothing was installed"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(prefix));
  }
}

// ---- The user's suite folder -------------------------------------------------------

TEST(SuiteFolder, IsLaidOutOnFirstStartReusedLaterAndNeverOverwritten) {
  TempFolder tmp;
  const fs::path home = tmp.folder("home");
  const fs::path elsewhere = tmp.folder("work/elsewhere");
  const fs::path suite = home / "Orvanta";
  const fs::path lib = fs::canonical(kInstalled / "lib/orvanta");

  // First start: the whole layout, said in one line.
  CommandRun first = runOrvanta(kInstalled, {"--no-start"}, elsewhere, home);
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_EQ(first.out.rfind("orvanta: made your suite folder " + quotedText(suite.string()) + ": ", 0), 0u)
      << first.out;
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 1) << first.out;
  for (const auto& entry : fs::recursive_directory_iterator(lib)) {
    const fs::path relative = entry.path().lexically_relative(lib);
    const fs::path mine = suite / relative;
    SCOPED_TRACE(relative.string());
    if (entry.is_directory()) {
      EXPECT_TRUE(fs::is_directory(mine));
    } else if (::access(entry.path().c_str(), X_OK) == 0) {
      EXPECT_EQ(fs::read_symlink(mine), entry.path()) << "a program is linked";
    } else {
      EXPECT_FALSE(fs::is_symlink(mine));
      EXPECT_EQ(readFile(mine), readFile(entry.path())) << "a file is copied";
      EXPECT_EQ(::access(mine.c_str(), W_OK), 0) << "the user may change the copy";
    }
  }
  EXPECT_FALSE(fs::exists(elsewhere / "Orvanta"));

  // The user's own changes survive every later start.
  std::ofstream(suite / "torsk/usgs_focal_solutions.txt") << "mine\n";
  fs::remove(suite / "README.txt");
  fs::remove(suite / "mivra/direct");
  std::ofstream(suite / "mivra/direct") << "my own program\n";
  CommandRun second = runOrvanta(kInstalled, {"--no-start"}, elsewhere, home);
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, "orvanta: updated your suite folder " + quotedText(suite.string()) +
                            ": 1 file copied, 1 file of yours kept where a program link would go\n");
  EXPECT_EQ(readFile(suite / "torsk/usgs_focal_solutions.txt"), "mine\n");
  EXPECT_EQ(readFile(suite / "mivra/direct"), "my own program\n");
  EXPECT_TRUE(fs::is_regular_file(suite / "README.txt"));

  // Nothing to do: nothing said.
  fs::remove(suite / "mivra/direct");
  fs::create_symlink(lib / "mivra/direct", suite / "mivra/direct");
  CommandRun third = runOrvanta(kInstalled, {"--no-start"}, elsewhere, home);
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(third.out, "");

  // A newer install elsewhere: its `orvanta` points the links at it.
  const fs::path newer = tmp.path() / "newer";
  ASSERT_EQ(install(newer.string(), tmp.path()), 0);
  CommandRun fourth = runOrvanta(newer, {"--no-start"}, elsewhere, home);
  EXPECT_EQ(fourth.status, 0);
  // Every program of this build's install is linked: kPrograms and those of
  // the optional components (the stereonet viewer, peltar).
  int installedPrograms = 0;
  for (const auto& entry : fs::recursive_directory_iterator(newer / "lib/orvanta"))
    if (entry.is_regular_file() && ::access(entry.path().c_str(), X_OK) == 0) ++installedPrograms;
  EXPECT_GE(installedPrograms, static_cast<int>(std::size(kPrograms)));
  EXPECT_EQ(fourth.out, "orvanta: updated your suite folder " + quotedText(suite.string()) + ": " +
                            std::to_string(installedPrograms) + " program links renewed\n");
  for (const char* program : kPrograms)
    EXPECT_EQ(fs::read_symlink(suite / program), fs::canonical(newer / "lib/orvanta" / program)) << program;
  EXPECT_EQ(readFile(suite / "torsk/usgs_focal_solutions.txt"), "mine\n");

  // Drive C: named relative to the folder the command is typed in.
  CommandRun drive = runOrvanta(kInstalled, {"--no-start"}, elsewhere, home, "drive c");
  EXPECT_EQ(drive.status, 0);
  EXPECT_TRUE(fs::is_symlink(elsewhere / "drive c/Orvanta/torsk/convert"));
}

// Four first starts at once (a double-click, two windows): each lays out
// the folder or finds it laid out, none fails, and the folder is whole.
// The command is started as it is from the desktop, with a relative HOME
// too, which it takes from the folder it was typed in.
TEST(SuiteFolder, FirstStartsAtTheSameTimeNeverFail) {
  TempFolder tmp;
  const fs::path lib = fs::canonical(kInstalled / "lib/orvanta");
  constexpr int kRounds = 10;
  constexpr int kStarts = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string home = "home" + std::to_string(round);
    std::vector<pid_t> starts;
    for (int i = 0; i < kStarts; ++i) {
      const fs::path log = tmp.path() / ("start" + std::to_string(i) + ".txt");
      starts.push_back(testsupport::start({{(kInstalled / "bin/orvanta").string(), "--no-start"},
                                           {{"HOME", home}, {"ORVANTA_DRIVE_C", std::nullopt}},
                                           tmp.path(),
                                           log.string(),
                                           log.string()}));
    }
    for (int i = 0; i < kStarts; ++i) {
      const fs::path log = tmp.path() / ("start" + std::to_string(i) + ".txt");
      EXPECT_EQ(testsupport::waitFor(starts[static_cast<std::size_t>(i)]), 0) << readFile(log);
    }
    const fs::path suite = tmp.path() / home / "Orvanta";
    for (const auto& entry : fs::recursive_directory_iterator(lib)) {
      const fs::path mine = suite / entry.path().lexically_relative(lib);
      if (entry.is_directory()) {
        EXPECT_TRUE(fs::is_directory(mine)) << mine;
      } else if (::access(entry.path().c_str(), X_OK) == 0) {
        EXPECT_EQ(fs::read_symlink(mine), entry.path());
      } else {
        EXPECT_TRUE(readFile(mine) == readFile(entry.path())) << mine;
      }
    }
  }
}

// HOME and drive C: named relative to the folder the command is typed in:
// the program started in the suite folder gets them absolute, so that it
// finds C:\Orvanta where the command laid it out.
TEST(SuiteFolder, ARelativeHomeReachesTheProgramAbsolute) {
  TempFolder tmp;
  const fs::path program = fs::canonical(kInstalled / "lib/orvanta/mivra/direct");
  struct RelativeCase {
    std::map<std::string, std::optional<std::string>> environment;
    fs::path home;    // HOME the program gets
    fs::path driveC;  // ORVANTA_DRIVE_C it gets, "" for none
  };
  const RelativeCase cases[] = {
      {{{"HOME", "relhome"}, {"ORVANTA_DRIVE_C", std::nullopt}}, tmp.path() / "relhome", ""},
      {{{"HOME", "./a/../relhome"}, {"ORVANTA_DRIVE_C", "drive c"}}, tmp.path() / "relhome", tmp.path() / "drive c"},
  };
  for (const RelativeCase& c : cases) {
    const auto before = testsupport::processesOf(program);
    const fs::path log = tmp.path() / "start.txt";
    auto environment = c.environment;
    environment["QT_QPA_PLATFORM"] = "offscreen";
    const pid_t command = testsupport::start(
        {{(kInstalled / "bin/orvanta").string(), "direct"}, environment, tmp.path(), log.string(), log.string()});
    const pid_t started = testsupport::newProcessOf(program, before);
    ASSERT_NE(started, 0) << readFile(log);
    const std::string home = testsupport::environmentOf(started, "HOME");
    const std::string driveC = testsupport::environmentOf(started, "ORVANTA_DRIVE_C");
    const fs::path folder = testsupport::folderOf(started);
    ::kill(started, SIGKILL);
    testsupport::waitFor(command);
    EXPECT_EQ(home, c.home.string());
    EXPECT_EQ(driveC, c.driveC.string());
    EXPECT_EQ(folder, (c.driveC.empty() ? c.home : c.driveC) / "Orvanta");
  }
}

// ---- A user of a lab -------------------------------------------------------------------

void ensureApplication() {
  static int argc = 1;
  static char name[] = "suite_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

void becomeTheOtherUser() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(122);
}

// Run by the next test as another user, from a folder of no importance,
// with a home of that user's own and the install read-only to them.
TEST(AsAnotherUserSession, StartsTheSuiteAndSavesACase) {
  const char* installed = std::getenv("ORVANTA_SESSION_PREFIX");
  if (installed == nullptr) GTEST_SKIP() << "the session of AsAnotherUser.StartsTheSuiteFromAnyFolderAndSavesInTheirOwnSuiteFolder";
  const fs::path prefix = installed;
  const fs::path home = std::getenv("HOME");
  const fs::path suite = home / "Orvanta";
  const fs::path typedIn = fs::current_path();

  // `orvanta`, typed in some folder, lays out the suite folder and becomes
  // the launcher there.
  const fs::path launcher = fs::canonical(prefix / "lib/orvanta/orvanta");
  const fs::path out = home / "orvanta-out.txt";
  const pid_t command = testsupport::start({{(prefix / "bin/orvanta").string()}, {}, typedIn, out.string(), ""});
  pid_t running = 0;
  for (int i = 0; i < 600 && running == 0; ++i) {
    if (testsupport::processesOf(launcher).contains(command)) running = command;
    else QTest::qWait(50);
  }
  ASSERT_EQ(running, command) << "the launcher did not start: " << readFile(out);
  EXPECT_EQ(testsupport::folderOf(command), suite);
  ::kill(command, SIGKILL);
  testsupport::waitFor(command);
  EXPECT_EQ(readFile(out).rfind("orvanta: made your suite folder " + quotedText(suite.string()), 0), 0u)
      << readFile(out);

  // The launcher in that folder starts the calculator there.
  ensureApplication();
  fs::current_path(suite);
  platform::QtPlatform platform;
  {
    launcher::LauncherWindow window(platform);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const fs::path calculator = fs::canonical(prefix / "lib/orvanta/mivra/direct");
    const auto before = testsupport::processesOf(calculator);
    testsupport::menuItem(*window.menuBar(), {"&General", "&DIRECTional cosines conversion"}).trigger();
    const pid_t started = testsupport::newProcessOf(calculator, before);
    ASSERT_NE(started, 0) << "the calculator did not start";
    EXPECT_EQ(testsupport::folderOf(started), suite);
    ::kill(started, SIGKILL);
  }

  // The calculator, running there, saves a case: OPEN, Save Last Case, CLOSE.
  direct::DirectWindow calculator(platform);
  calculator.show();
  for (const char* button : {"Command2", "Command4", "Command3"})
    QTest::mouseClick(calculator.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  const std::string log = readFile(suite / "DIRECT.OUT");
  EXPECT_NE(log.find("line data:"), std::string::npos) << log;
  EXPECT_NE(log.find("72.6"), std::string::npos) << log;
}

TEST(AsAnotherUser, StartsTheSuiteFromAnyFolderAndSavesInTheirOwnSuiteFolder) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can become another user here";
  TempFolder tmp;
  ::chmod(tmp.path().c_str(), 0755);
  const fs::path prefix = tmp.path() / "lab install";
  ASSERT_EQ(install(prefix.string(), tmp.path()), 0);
  const fs::path home = tmp.folder("home of a student");
  ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherUser), 0);
  const fs::path typedIn = tmp.folder("some folder");  // the student may not write here either
  std::set<fs::path> before;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) before.insert(entry.path());

  // The other user runs a copy of this test program from the temporary
  // folder: the build folder itself may lie where that user cannot reach
  // (a clone in a private folder).
  // So does the leak checker's list of library leaks, when one is named.
  const fs::path session = tmp.path() / "session_tests";
  fs::copy_file(fs::canonical("/proc/self/exe"), session);
  std::string leakOptions = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
  if (const std::size_t at = leakOptions.find("suppressions="); at != std::string::npos) {
    const std::size_t from = at + std::string_view("suppressions=").size();
    const std::size_t to = std::min(leakOptions.find(':', from), leakOptions.size());
    const fs::path copy = tmp.path() / "lsan.supp";
    fs::copy_file(leakOptions.substr(from, to - from), copy);
    leakOptions.replace(from, to - from, copy.string());
  }
  const fs::path err = tmp.path() / "session.txt";
  const int status = testsupport::runToEnd(
      {{session.string(), "--gtest_filter=AsAnotherUserSession.*"},
       {{"LSAN_OPTIONS", leakOptions},
        {"ORVANTA_SESSION_PREFIX", prefix.string()},
        {"HOME", home.string()},
        {"ORVANTA_DRIVE_C", std::nullopt},
        {"XDG_RUNTIME_DIR", std::nullopt},
        {"QT_QPA_PLATFORM", "offscreen"}},
       typedIn, err.string(), err.string()},
      becomeTheOtherUser);
  if (status == 122) GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(status, 0) << readFile(err);

  // The case is in the student's own suite folder, nowhere else.
  const fs::path log = home / "Orvanta/DIRECT.OUT";
  ASSERT_TRUE(fs::is_regular_file(log)) << readFile(err);
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kOtherUser);
  std::set<fs::path> after;
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) after.insert(entry.path());
  EXPECT_EQ(after, before) << "the install changed";
  EXPECT_TRUE(fs::is_empty(typedIn));
}

}  // namespace
}  // namespace orvanta::suite
