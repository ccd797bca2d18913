// The current-directory part of the platform, run against both
// implementations: each must land in the same real folder.
#include <gtest/gtest.h>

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
