// The current-directory part of the platform, run against both
// implementations: each must land in the same real folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>

#include "testsupport/TempFolder.h"
#include "platform/QtPlatform.h"
#include "platform/ScriptedPlatform.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

struct Implementation {
  std::string name;
  std::function<std::unique_ptr<Platform>(const fs::path& driveC)> make;
};

void PrintTo(const Implementation& implementation, std::ostream* out) { *out << implementation.name; }

class PlatformInterfaceTest : public ::testing::TestWithParam<Implementation> {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    driveC_.folder("Orvanta/mivra");
  }
  void TearDown() override { fs::current_path(saved_); }

  std::unique_ptr<Platform> platformAtDriveRoot() {
    auto platform = GetParam().make(driveC_.path());
    platform->chDir("C:\\");
    return platform;
  }

  testsupport::TempFolder driveC_;

 private:
  fs::path saved_;
};

TEST_P(PlatformInterfaceTest, ChangesToTheMappedFolder) {
  struct Case {
    std::vector<std::string> steps;
    std::optional<std::string> expected;  // below drive C:; nullopt when the last step fails
  };
  const Case cases[] = {
      {{"c:\\orvanta"}, "Orvanta"},
      {{"C:\\\\Orvanta\\\\MIVRA\\"}, "Orvanta/mivra"},
      {{"Orvanta", "mivra", ".."}, "Orvanta"},
      {{"Orvanta\\mivra", "C:\\"}, ""},
      {{"Orvanta", "nowhere"}, std::nullopt},
      {{"E:\\Orvanta"}, std::nullopt},
      {{"\\\\server\\share"}, std::nullopt},
      {{std::string("Orvanta\0mivra", 13)}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.back());
    auto platform = platformAtDriveRoot();
    for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) platform->chDir(c.steps[i]);
    const std::string before = platform->curDir();
    if (!c.expected) {
      EXPECT_THROW(platform->chDir(c.steps.back()), RuntimeError);
      EXPECT_EQ(platform->curDir(), before);
      continue;
    }
    platform->chDir(c.steps.back());
    const fs::path expected = c.expected->empty() ? driveC_.path() : driveC_.path() / *c.expected;
    EXPECT_EQ(platform->resolve(platform->curDir()), expected) << platform->curDir();
    EXPECT_EQ(platform->resolve("DIRECT.OUT"), expected / "DIRECT.OUT");
  }
}

// Both platforms map the same paths to the same folders; the current
// directory is C:\Orvanta\mivra, or a native folder on no drive.
TEST_P(PlatformInterfaceTest, MapsPathsTheSameWay) {
  testsupport::TempFolder elsewhere;
  struct Case {
    std::string name;
    std::string path;
    bool onNoDrive;  // the current directory is a native folder outside the drives
    std::string expected;  // below drive C:, when the mapping succeeds
    std::optional<ErrorKind> failure = std::nullopt;
  };
  const Case cases[] = {
      {"rooted", "\\Orvanta\\DIRECT.OUT", false, "Orvanta/DIRECT.OUT"},
      {"climbing out of the drive", "..\\..\\..\\etc", false, "etc"},
      {"climbing from the root", "C:\\..\\..\\Orvanta", false, "Orvanta"},
      {"relative", "DIRECT.OUT", false, "Orvanta/mivra/DIRECT.OUT"},
      {"native absolute", driveC_.path().string() + "/ORVANTA", false, "Orvanta"},
      {"rooted on no drive", "\\Orvanta", true, "Orvanta"},
      {"network share", "\\\\server\\share\\x", false, "", ErrorKind::PathNotFound},
      {"unmapped drive", "E:\\x", false, "", ErrorKind::PathNotFound},
      {"NUL", std::string("DIRECT.OUT\0.txt", 15), false, "", ErrorKind::BadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto platform = platformAtDriveRoot();
    platform->chDir(c.onNoDrive ? elsewhere.path().string() : "Orvanta\\mivra");
    if (!c.failure) {
      EXPECT_EQ(platform->resolve(c.path), c.expected.empty() ? driveC_.path() : driveC_.path() / c.expected);
      continue;
    }
    try {
      platform->resolve(c.path);
      ADD_FAILURE() << "mapped " << quotedText(c.path);
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.kind(), *c.failure);
      EXPECT_EQ(error.detail().rfind(quotedText(c.path), 0), 0u) << error.detail();
    }
  }
}

// A folder that may be listed but not searched: mapping a name in it or
// changing to it is a Path/File access error, never "File not found".
// Permission bits bind only an unprivileged user, so the checks run in a
// child process that drops to one when the tests run as root.
TEST_P(PlatformInterfaceTest, AFolderWithoutSearchPermissionIsAnAccessError) {
  fs::permissions(driveC_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  const fs::path locked = driveC_.folder("Orvanta/locked");
  driveC_.write("Orvanta/locked/DIRECT.OUT", "1\r\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  auto platform = platformAtDriveRoot();
  platform->chDir("Orvanta");

  enum Outcome { kAccessError = 0, kNoFailure = 1, kOtherFailure = 2, kCannotDropPrivileges = 3, kUnreachable = 4 };
  auto outcome = [](const std::function<void()>& act) {
    try {
      act();
    } catch (const RuntimeError& error) {
      return error.kind() == ErrorKind::PathFileAccessError ? kAccessError : kOtherFailure;
    }
    return kNoFailure;
  };
  const std::function<void()> probes[] = {
      [&] { platform->resolve("locked\\DIRECT.OUT"); },
      [&] { platform->resolve("C:\\Orvanta\\LOCKED\\direct.out"); },
      [&] { platform->chDir("locked"); },
  };
  for (std::size_t i = 0; i < std::size(probes); ++i) {
    SCOPED_TRACE(i);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      if (geteuid() == 0 && (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0))
        _exit(kCannotDropPrivileges);
      // The folder beside the locked one must be usable, or the probe
      // would fail for another reason.
      if (outcome([&] { platform->chDir("C:\\Orvanta\\.."); }) != kNoFailure) _exit(kUnreachable);
      platform->chDir("C:\\Orvanta");
      _exit(outcome(probes[i]));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user";
    if (WEXITSTATUS(status) == kUnreachable) GTEST_SKIP() << "the test folder is out of an unprivileged user's reach";
    EXPECT_EQ(WEXITSTATUS(status), kAccessError) << "1: no failure, 2: another failure";
  }
  fs::permissions(locked, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, PlatformInterfaceTest,
    ::testing::Values(Implementation{"Scripted",
                                     [](const fs::path& driveC) -> std::unique_ptr<Platform> {
                                       return std::make_unique<ScriptedPlatform>(driveC);
                                     }},
                      Implementation{"Qt",
                                     [](const fs::path& driveC) -> std::unique_ptr<Platform> {
                                       Environment env;
                                       env.variables["ORVANTA_DRIVE_C"] = driveC.string();
                                       return std::make_unique<QtPlatform>(std::move(env));
                                     }}),
    [](const ::testing::TestParamInfo<Implementation>& info) { return info.param.name; });

}  // namespace
}  // namespace orvanta::platform
