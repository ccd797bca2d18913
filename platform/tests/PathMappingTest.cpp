#include "platform/PathMapping.h"

#include <gtest/gtest.h>

#include <optional>

#include "testsupport/TempFolder.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

// Which environment a case runs in.
enum class Env {
  Home,     // C: is HOME (given with a trailing separator); PATH has wine and xdg-open
  DriveC,   // ORVANTA_DRIVE_C overrides HOME
  NoTools,  // PATH holds neither wine nor xdg-open
};

class PathMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp_.write("home/Orvanta/mivra/direct", "#!/bin/sh\n", true);
    tmp_.write("home/Orvanta/mivra/Brell.exe", "MZ");
    tmp_.write("home/Orvanta/mivra/tool", "MZ\x90");
    tmp_.write("home/Orvanta/mivra/notes.txt", "text");
    tmp_.write("home/Orvanta/p_vanes/norix.bat", "@echo off\r\n");
    tmp_.write("home/Orvanta/torsk/tarvo", "#!/bin/sh\n", true);
    tmp_.write("home/Orvanta/notebox/kivela.wri", "doc");
    tmp_.folder("home/twin");
    tmp_.folder("home/Twin");
    tmp_.folder("other/data");
    tmp_.write("bin/wine", "#!/bin/sh\n", true);
    tmp_.write("bin/xdg-open", "#!/bin/sh\n", true);
    tmp_.write("bin/tarvo", "#!/bin/sh\n", true);
    tmp_.folder("empty");
  }

  Environment env(Env which) const {
    Environment e;
    e.desktopOpener = "xdg-open";
    e.variables["HOME"] = (root() / "home").string() + (which == Env::Home ? "/" : "");
    e.variables["ORVANTA_DRIVE_D"] = (root() / "other").string();
    if (which == Env::DriveC) e.variables["ORVANTA_DRIVE_C"] = (root() / "other").string();
    e.variables["PATH"] = (root() / (which == Env::NoTools ? "empty" : "bin")).string();
    return e;
  }

  // A path written in a table: absolute when it starts with '/', else
  // below the test's folder.
  fs::path expand(const std::string& written) const {
    return !written.empty() && written.front() == '/' ? fs::path(written) : root() / written;
  }

  const fs::path& root() const { return tmp_.path(); }

 private:
  testsupport::TempFolder tmp_;
};

TEST_F(PathMappingTest, MapsWindowsPathsToNativeOnes) {
  struct Case {
    std::string path;
    std::string currentDir;  // below the test's folder
    Env env;
    std::optional<std::string> expected;  // nullopt: Path not found
  };
  const Case cases[] = {
      {"C:\\Orvanta", "empty", Env::Home, "home/Orvanta"},
      {"c:\\orvanta\\MIVRA", "empty", Env::Home, "home/Orvanta/mivra"},
      {"C:\\\\Orvanta\\\\mivra\\", "empty", Env::Home, "home/Orvanta/mivra"},
      {"C:/Orvanta/mivra/BRELL.EXE", "empty", Env::Home, "home/Orvanta/mivra/Brell.exe"},
      {"C:\\Orvanta\\.\\mivra\\..\\torsk", "empty", Env::Home, "home/Orvanta/torsk"},
      {"C:\\..\\..\\Orvanta", "empty", Env::Home, "home/Orvanta"},
      {"C:Orvanta", "empty", Env::Home, "home/Orvanta"},
      {"C:\\twin", "empty", Env::Home, "home/twin"},
      {"C:\\TWIN\\x", "empty", Env::Home, "home/TWIN/x"},
      {"C:\\Orvanta\\Missing\\DIRECT.OUT", "empty", Env::Home, "home/Orvanta/Missing/DIRECT.OUT"},
      {"C:\\Data", "empty", Env::DriveC, "other/data"},
      {"d:\\DATA", "empty", Env::Home, "other/data"},
      {"E:\\x", "empty", Env::Home, std::nullopt},
      {"mivra\\Direct", "home/Orvanta", Env::Home, "home/Orvanta/mivra/direct"},
      {"..\\torsk", "home/Orvanta/mivra", Env::Home, "home/Orvanta/torsk"},
      {"", "home/Orvanta", Env::Home, "home/Orvanta"},
      {"\\", "home", Env::Home, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path currentDir = root() / c.currentDir;
    if (c.expected) {
      EXPECT_EQ(mapPath(c.path, currentDir, env(c.env)), expand(*c.expected));
    } else {
      try {
        mapPath(c.path, currentDir, env(c.env));
        ADD_FAILURE() << "mapped a drive without a mapping";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::PathNotFound);
        EXPECT_EQ(error.detail(), c.path);
      }
      EXPECT_FALSE(tryMapPath(c.path, currentDir, env(c.env)).has_value());
    }
  }
}

TEST_F(PathMappingTest, NativeAbsolutePathsAreLookedUpIgnoringCase) {
  const std::string written = root().string() + "/HOME\\orvanta/Mivra";
  EXPECT_EQ(mapPath(written, root() / "empty", env(Env::Home)), root() / "home/Orvanta/mivra");
}

TEST(JoinWindowsPath, KeepsANormalisedWindowsText) {
  struct Case {
    std::string currentDir;
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"C:\\Orvanta", "..", "C:\\"},
      {"C:\\", "..", "C:\\"},
      {"C:\\Orvanta", "mivra", "C:\\Orvanta\\mivra"},
      {"C:\\Orvanta", "c:\\x", "C:\\x"},
      {"C:\\Orvanta", "\\mivra", "C:\\mivra"},
      {"C:\\", "C:\\\\mivra", "C:\\mivra"},
      {"C:\\Orvanta", "Sub\\.\\..\\Other\\", "C:\\Orvanta\\Other"},
      {"C:\\Orvanta", "a/b", "C:\\Orvanta\\a\\b"},
      {"C:\\Orvanta", "c:tmp", "C:\\Orvanta\\tmp"},
      {"C:\\Orvanta", "d:tmp", "D:\\tmp"},
      {"c:\\orvanta\\", ".", "C:\\orvanta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currentDir + " + " + c.path);
    EXPECT_EQ(joinWindowsPath(c.currentDir, c.path), c.expected);
  }
}

TEST_F(PathMappingTest, PlansProgramStartsAsArgumentVectors) {
  struct Case {
    std::string currentDir;  // below the test's folder
    Command command;
    Env env;
    // Items starting with '@' are paths below the test's folder.
    std::vector<std::string> argv;
    // When argv is empty: the start fails with File not found and a detail
    // that contains this.
    std::string failure;
  };
  const Case cases[] = {
      {"home", {"C:\\Orvanta\\mivra\\direct.exe", {}}, Env::Home, {"@home/Orvanta/mivra/direct"}, ""},
      {"home", {"c:\\ORVANTA\\Mivra\\DIRECT.EXE", {"a b", "$(touch x);"}}, Env::Home,
       {"@home/Orvanta/mivra/direct", "a b", "$(touch x);"}, ""},
      {"home", {"C:\\Orvanta\\mivra\\brell.exe", {"-x"}}, Env::Home,
       {"@bin/wine", "@home/Orvanta/mivra/Brell.exe", "-x"}, ""},
      {"home/Orvanta/mivra", {"BRELL.exe", {}}, Env::Home, {"@bin/wine", "@home/Orvanta/mivra/Brell.exe"}, ""},
      {"home/Orvanta/mivra", {"Direct.exe", {}}, Env::Home, {"@home/Orvanta/mivra/direct"}, ""},
      {"home/Orvanta/mivra", {"tool", {}}, Env::Home, {"@bin/wine", "@home/Orvanta/mivra/tool"}, ""},
      {"home/Orvanta/torsk", {"tarvo.exe", {}}, Env::Home, {"@home/Orvanta/torsk/tarvo"}, ""},
      {"home/Orvanta", {"tarvo.exe", {}}, Env::Home, {"@bin/tarvo"}, ""},
      {"home/Orvanta/p_vanes", {"norix.bat", {}}, Env::Home,
       {"@bin/wine", "cmd", "/c", "@home/Orvanta/p_vanes/norix.bat"}, ""},
      {"home", {"write.exe", {"C:\\Orvanta\\notebox\\KIVELA.WRI"}}, Env::Home,
       {"@bin/xdg-open", "@home/Orvanta/notebox/kivela.wri"}, ""},
      {"home/Orvanta/mivra", {"excel.exe", {"pardex.xls"}}, Env::Home,
       {"@bin/xdg-open", "@home/Orvanta/mivra/pardex.xls"}, ""},
      {"home/Orvanta/mivra", {"brell.exe", {}}, Env::NoTools, {}, "Wine is needed"},
      {"home/Orvanta/p_vanes", {"norix.bat", {}}, Env::NoTools, {}, "Wine is needed"},
      {"home", {"write.exe", {"C:\\Orvanta\\notebox\\kivela.wri"}}, Env::NoTools, {}, "xdg-open"},
      {"home", {"write.exe", {}}, Env::Home, {}, "write.exe"},
      {"home", {"C:\\Orvanta\\mivra\\missing.exe", {}}, Env::Home, {}, "C:\\Orvanta\\mivra\\missing.exe"},
      {"home/Orvanta", {"brell.exe", {}}, Env::Home, {}, "brell.exe"},
      {"home", {"C:\\Orvanta\\mivra\\notes.txt", {}}, Env::Home, {}, "notes.txt"},
      {"home", {"C:\\Orvanta\\mivra", {}}, Env::Home, {}, "mivra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.program + " in " + c.currentDir);
    const fs::path currentDir = root() / c.currentDir;
    if (!c.argv.empty()) {
      std::vector<std::string> expected;
      for (const std::string& item : c.argv)
        expected.push_back(item.front() == '@' ? (root() / item.substr(1)).string() : item);
      const LaunchPlan plan = planLaunch(c.command, currentDir, env(c.env));
      EXPECT_EQ(plan.argv, expected);
      EXPECT_EQ(plan.workingDirectory, currentDir);
      continue;
    }
    try {
      planLaunch(c.command, currentDir, env(c.env));
      ADD_FAILURE() << "planned a start that must fail";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::FileNotFound);
      EXPECT_NE(error.detail().find(c.failure), std::string::npos) << error.detail();
    }
  }
}

TEST(RuntimeErrorMessage, NamesNumberKindAndDetail) {
  EXPECT_EQ(runtimeErrorMessage(RuntimeError(ErrorKind::PathNotFound, "c:\\georient")),
            "Run-time error '76':\r\rPath not found\rc:\\georient");
  EXPECT_EQ(runtimeErrorMessage(RuntimeError(ErrorKind::DivisionByZero, "")),
            "Run-time error '11':\r\rDivision by zero");
}

}  // namespace
}  // namespace orvanta::platform
