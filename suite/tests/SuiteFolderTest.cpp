// Laying out a user's suite folder from an install, without the install:
// a small installed tree made here, laid out with the library the
// `orvanta` command uses. A full disk, the user's own links, starts that
// race one another, and the environment a program is started with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SuiteFolder.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempFolder.h"

namespace orvanta::suite {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

const char* const kPrograms[] = {"orvanta", "mivra/direct", "torsk/convert", "torsk/stereonet"};
constexpr int kDataFiles = 24;
constexpr std::size_t kDataSize = 8192;

// An install below `tmp`: PREFIX/lib/orvanta with the programs, a folder
// of its own and data files of kDataSize bytes each (README.txt among
// them); the path of lib/orvanta.
fs::path makeInstall(const TempFolder& tmp, const std::string& prefix = "prefix") {
  const std::string lib = prefix + "/lib/orvanta/";
  for (const char* program : kPrograms) tmp.write(lib + program, "#!/bin/sh\n", true);
  tmp.folder(lib + "kursa");
  tmp.write(lib + "README.txt", std::string(kDataSize, 'r'));
  for (int i = 1; i < kDataFiles; ++i)
    tmp.write(lib + (i % 2 == 0 ? "torsk/demo" : "notebox/note") + std::to_string(i) + ".txt",
              std::string(kDataSize, static_cast<char>('a' + i % 26)));
  return tmp.path() / prefix / "lib/orvanta";
}

// Hidden files below `folder`: a copy's temporary name left behind.
std::vector<fs::path> hiddenFiles(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".")) found.push_back(entry.path());
  return found;
}

// Every file of the install is in `suite` as a link or a whole copy.
void expectWhole(const TempFolder& tmp, const fs::path& installed, const fs::path& suite) {
  for (const auto& entry : fs::recursive_directory_iterator(installed)) {
    const fs::path relative = entry.path().lexically_relative(installed);
    SCOPED_TRACE(relative.string());
    const fs::path mine = suite / relative;
    if (entry.is_directory()) {
      EXPECT_TRUE(fs::is_directory(mine));
    } else if (::access(entry.path().c_str(), X_OK) == 0) {
      EXPECT_EQ(fs::read_symlink(mine), entry.path());
    } else {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mine)) &&
                  tmp.read(mine.lexically_relative(tmp.path()).string()) ==
                      tmp.read(entry.path().lexically_relative(tmp.path()).string()))
          << "not a whole copy";
    }
  }
}

// A disk that fills up during the first start: the start fails, and no
// copy is left short under its name, where every later start would keep it
// as the user's own; the next start, with room, copies every file whole.
TEST(LayOut, AFullDiskLeavesNoShortCopy) {
  TempFolder tmp;
  const fs::path installed = makeInstall(tmp);
  const fs::path suite = tmp.path() / "home/Orvanta";
  testsupport::withFileSizeLimit(kDataSize / 2, [&] { EXPECT_THROW(layOut(installed, suite), fs::filesystem_error); });
  for (const auto& entry : fs::recursive_directory_iterator(suite)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    ADD_FAILURE() << "a copy under its own name or a temporary one: " << entry.path() << ", "
                  << entry.file_size() << " bytes";
  }
  const LayOut again = layOut(installed, suite);
  EXPECT_EQ(again.copies, kDataFiles);
  expectWhole(tmp, installed, suite);
  EXPECT_EQ(hiddenFiles(suite), std::vector<fs::path>{});
}

// A copy is the user's to change, and as private as the user's umask makes
// any new file: the installed file's mode, the owner's write added.
TEST(LayOut, ACopyTakesTheUsersUmask) {
  TempFolder tmp;
  const fs::path installed = makeInstall(tmp);
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    const fs::path suite = tmp.path() / ("home" + std::to_string(mask)) / "Orvanta";
    const mode_t saved = ::umask(mask);
    layOut(installed, suite);
    ::umask(saved);
    struct stat status {};
    ASSERT_EQ(::stat((suite / "README.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask);
  }
}

// A link at a program's place is the user's unless it points into an
// install of the suite (PREFIX/lib/orvanta/<the program>), even one that
// is gone: those are pointed at this install, the user's are kept.
TEST(LayOut, RenewsOnlyLinksIntoAnInstallOfTheSuite) {
  TempFolder tmp;
  const fs::path installed = makeInstall(tmp);
  const fs::path suite = tmp.path() / "home/Orvanta";
  struct LinkCase {
    const char* program;
    fs::path target;  // what the link at the program's place names
    bool renewed;
  };
  const LinkCase cases[] = {
      {"torsk/convert", tmp.path() / "mybuild/convert", false},               // the user's own build
      {"torsk/stereonet", "../../mybuild/lib/stereonet", false},                // relative, the user's
      {"mivra/direct", tmp.path() / "old/lib/orvanta/mivra/direct", true},     // an install since removed
      {"orvanta", "../../old/lib/orvanta/orvanta", true},                       // relative, into an install
  };
  tmp.write("mybuild/convert", "#!/bin/sh\n", true);
  fs::create_directories(suite / "torsk");
  fs::create_directories(suite / "mivra");
  for (const LinkCase& c : cases) fs::create_symlink(c.target, suite / c.program);

  const LayOut done = layOut(installed, suite);
  int renewed = 0;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.program);
    if (c.renewed) {
      ++renewed;
      EXPECT_EQ(fs::read_symlink(suite / c.program), installed / c.program);
    } else {
      EXPECT_EQ(fs::read_symlink(suite / c.program), c.target);
      EXPECT_NE(std::find(done.kept.begin(), done.kept.end(), suite / c.program), done.kept.end());
    }
  }
  EXPECT_EQ(done.relinked, renewed);
  EXPECT_EQ(done.kept.size(), std::size(cases) - static_cast<std::size_t>(renewed));
}

// Starts that race one another (a double-click, several windows at once)
// each lay out the folder without failing, and between them every file is
// copied and every program linked exactly once.
TEST(LayOut, StartsAtTheSameTimeShareTheWork) {
  TempFolder tmp;
  const fs::path installed = makeInstall(tmp);
  constexpr int kRounds = 25;
  constexpr int kStarts = 4;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path suite = tmp.path() / ("home" + std::to_string(round)) / "Orvanta";
    std::vector<std::optional<LayOut>> done(kStarts);
    std::vector<std::string> failures(kStarts);
    std::atomic<int> ready{0};
    std::vector<std::thread> starts;
    for (int i = 0; i < kStarts; ++i) {
      starts.emplace_back([&, i] {
        ++ready;
        while (ready.load() < kStarts) {
        }
        try {
          done[static_cast<std::size_t>(i)] = layOut(installed, suite);
        } catch (const fs::filesystem_error& error) {
          failures[static_cast<std::size_t>(i)] = error.what();
        }
      });
    }
    for (std::thread& start : starts) start.join();
    int copies = 0;
    int links = 0;
    int made = 0;
    for (int i = 0; i < kStarts; ++i) {
      const auto at = static_cast<std::size_t>(i);
      ASSERT_EQ(failures[at], "");
      copies += done[at]->copies;
      links += done[at]->links;
      made += done[at]->made ? 1 : 0;
      EXPECT_EQ(done[at]->relinked, 0);
      EXPECT_EQ(done[at]->kept, std::vector<fs::path>{});
    }
    EXPECT_EQ(copies, kDataFiles);
    EXPECT_EQ(links, static_cast<int>(std::size(kPrograms)));
    EXPECT_EQ(made, 1);
    expectWhole(tmp, installed, suite);
    EXPECT_EQ(hiddenFiles(suite), std::vector<fs::path>{});
  }
}

// The environment of a program `orvanta` starts in another folder: the
// folders of drive C: (HOME, ORVANTA_DRIVE_C) absolute against the folder
// the command was typed in, the window style set when there is one.
TEST(ProgramEnvironment, NamesTheDriveAbsolutelyAndSetsTheWindowStyle) {
  struct EnvironmentCase {
    const char* what;
    std::vector<std::string> given;
    const char* style;
    std::vector<std::string> expected;
  };
  const EnvironmentCase cases[] = {
      {"relative home", {"HOME=relhome", "PATH=/bin"}, "", {"PATH=/bin", "HOME=/start/relhome"}},
      {"home with dots", {"HOME=../up/./me"}, "", {"HOME=/up/me"}},
      {"absolute home", {"HOME=/home/me", "LANG=C"}, "", {"LANG=C", "HOME=/home/me"}},
      {"relative drive C:", {"ORVANTA_DRIVE_C=drive c", "HOME=/home/me"}, "", {"HOME=/home/me", "ORVANTA_DRIVE_C=/start/drive c"}},
      {"empty home", {"HOME="}, "", {"HOME="}},
      {"window style replaced", {"ORVANTA_WINDOW_STYLE=9", "HOME=h"}, "3", {"HOME=/start/h", "ORVANTA_WINDOW_STYLE=3"}},
      {"window style kept", {"ORVANTA_WINDOW_STYLE=9"}, "", {"ORVANTA_WINDOW_STYLE=9"}},
      {"a name that only begins like HOME", {"HOMEPAGE=x"}, "", {"HOMEPAGE=x"}},
  };
  for (const EnvironmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got = programEnvironment(c.given, c.style, "/start");
    std::vector<std::string> expected = c.expected;
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
}  // namespace orvanta::suite
