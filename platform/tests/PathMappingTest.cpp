#include "platform/PathMapping.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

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
    tmp_.write("home/Orvanta/mivra/pardex.xls", "sheet");
    tmp_.folder("home/twin");
    tmp_.folder("home/Twin");
    tmp_.folder("other/data");
    tmp_.write("bin/wine", "#!/bin/sh\n", true);
    tmp_.write("bin/xdg-open", "#!/bin/sh\n", true);
    tmp_.write("home/Orvanta/notebox/write", "#!/bin/sh\n", true);
    // Decoys: native programs that a Windows name must never start.
    tmp_.write("bin/tarvo", "#!/bin/sh\n", true);
    tmp_.write("bin/write", "#!/bin/sh\n", true);
    tmp_.write("bin/ls", "#!/bin/sh\n", true);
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

  const fs::path& root() const { return tmp_.path(); }

  testsupport::TempFolder tmp_;
};

TEST_F(PathMappingTest, MapsWindowsPathsToNativeOnes) {
  struct Case {
    std::string path;
    std::string currentDir;  // below the test's folder
    Env env;
    std::string expected;  // below the test's folder, when the mapping succeeds
    std::optional<ErrorKind> failure = std::nullopt;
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
      {"mivra\\Direct", "home/Orvanta", Env::Home, "home/Orvanta/mivra/direct"},
      {"..\\torsk", "home/Orvanta/mivra", Env::Home, "home/Orvanta/torsk"},
      {"", "home/Orvanta", Env::Home, "home/Orvanta"},
      // "\" starts at the root of the drive the current directory lies on.
      {"\\", "home", Env::Home, "home"},
      {"\\Orvanta\\DIRECT.OUT", "home/Orvanta/mivra", Env::Home, "home/Orvanta/DIRECT.OUT"},
      {"\\x", "other/data", Env::Home, "other/x"},
      // On no drive the current drive is C:.
      {"\\Orvanta", "empty", Env::Home, "home/Orvanta"},
      // ".." stops at the root of its drive.
      {"..\\..\\..\\etc", "home/Orvanta/mivra", Env::Home, "home/etc"},
      {"..\\..\\..", "other/data", Env::Home, "other"},
      {"D:..\\..\\x", "home/Orvanta", Env::Home, "other/x"},
      {"E:\\x", "empty", Env::Home, "", ErrorKind::PathNotFound},
      {"\\\\server\\share\\x", "home", Env::Home, "", ErrorKind::PathNotFound},
      {"\\/server/share", "home", Env::Home, "", ErrorKind::PathNotFound},
      {std::string("DIRECT.OUT\0.txt", 15), "home", Env::Home, "", ErrorKind::BadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(quotedText(c.path) + " in " + c.currentDir);
    const PathSpace space(env(c.env), root() / c.currentDir);
    if (!c.failure) {
      EXPECT_EQ(space.resolve(c.path), root() / c.expected);
      EXPECT_TRUE(space.canMap(c.path));
      continue;
    }
    try {
      space.resolve(c.path);
      ADD_FAILURE() << "mapped a path that names no folder";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.kind(), *c.failure);
      EXPECT_EQ(error.detail().rfind(quotedText(c.path), 0), 0u) << error.detail();
    }
    EXPECT_FALSE(space.canMap(c.path));
  }
}

TEST_F(PathMappingTest, NativeAbsolutePathsAreLookedUpIgnoringCase) {
  const std::string written = root().string() + "/HOME\\orvanta/Mivra";
  const PathSpace space(env(Env::Home), root() / "empty");
  EXPECT_EQ(space.resolve(written), root() / "home/Orvanta/mivra");
  // A native path into a drive lands on that drive: "\" is its root then.
  PathSpace moved = space;
  moved.enter(moved.folder(written));
  EXPECT_EQ(moved.current().windowsText(), "C:\\Orvanta\\mivra");
  EXPECT_EQ(moved.resolve("\\Orvanta\\notebox"), root() / "home/Orvanta/notebox");
}

TEST_F(PathMappingTest, DriveRootsAreFixedWhenTheProgramStarts) {
  Environment relative = env(Env::Home);
  relative.variables["ORVANTA_DRIVE_C"] = "home";
  PathSpace space(relative, root());
  space.enter(space.folder("C:\\Orvanta\\mivra"));
  EXPECT_EQ(space.resolve("c:\\Orvanta"), root() / "home/Orvanta");
  EXPECT_EQ(space.current().windowsText(), "C:\\Orvanta\\mivra");
}

// Where a folder is needed, a name that differs only in case from a file
// does not stand for that file: the lookup takes the one folder that
// matches, or reports that the folder does not exist.
TEST_F(PathMappingTest, ACaseInsensitiveMatchForAFolderIsAFolder) {
  tmp_.write("suite/orvanta", "#!/bin/sh\n", true);  // the launcher's program file
  tmp_.write("both/orvanta", "#!/bin/sh\n", true);
  tmp_.folder("both/ORVANTA/torsk");
  Environment suite = env(Env::Home);
  suite.variables["ORVANTA_DRIVE_C"] = (root() / "suite").string();
  suite.variables["ORVANTA_DRIVE_D"] = (root() / "both").string();
  const PathSpace space(suite, root());

  EXPECT_EQ(space.folder("D:\\Orvanta").native, root() / "both/ORVANTA");
  EXPECT_EQ(space.resolve("D:\\Orvanta\\torsk\\x.txt"), root() / "both/ORVANTA/torsk/x.txt");
  // The file of exactly that name cannot serve as the folder either.
  EXPECT_EQ(space.folder("d:\\orvanta").native, root() / "both/ORVANTA");
  try {
    space.folder("C:\\Orvanta");
    ADD_FAILURE() << "a file was taken for a folder";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::PathNotFound);
    EXPECT_EQ(error.detail(), "\"C:\\Orvanta\": no such folder");
  }
  // Where a file will do, the file is found as before.
  EXPECT_EQ(space.resolve("C:\\ORVANTA"), root() / "suite/orvanta");
}

// A native folder whose name holds a backslash: its native path, and the
// Windows-style text of a current directory in it, lead back to it, and
// paths built on them go on below it.
TEST_F(PathMappingTest, ANativeNameWithABackslashMapsBack) {
  const fs::path suite = tmp_.folder("home/back\\slash/Orvanta");
  tmp_.folder("home/back\\slash/Orvanta/torsk");
  const PathSpace space(env(Env::Home), suite);
  EXPECT_EQ(space.current().windowsText(), "C:\\back\\slash\\Orvanta");
  for (const std::string& text : {suite.string(), space.current().windowsText()}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(space.folder(text).native, suite);
    EXPECT_EQ(space.folder(text + "\\torsk").native, suite / "torsk");
    EXPECT_EQ(space.resolve(text + "\\TORSK\\convert.exe"), suite / "torsk/convert.exe");
  }
  // An exact folder on the way comes first.
  tmp_.folder("home/back/slash/Orvanta");
  EXPECT_EQ(space.folder("C:\\back\\slash\\Orvanta").native, root() / "home/back/slash/Orvanta");
}

// Programs started from here find the drives where this program found
// them: every drive root, taken against the folder this program started
// in, passes to them as an absolute folder.
TEST_F(PathMappingTest, DriveRootsPassToStartedProgramsAsAbsoluteFolders) {
  Environment relative = env(Env::Home);
  relative.variables["ORVANTA_DRIVE_C"] = "..";
  relative.variables["ORVANTA_DRIVE_E"] = "../other/data/";
  PathSpace space(relative, root() / "home/Orvanta");
  space.enter(space.folder("C:\\Orvanta\\torsk"));
  const std::map<std::string, std::string> expected = {
      {"ORVANTA_DRIVE_C", (root() / "home").string()},
      {"ORVANTA_DRIVE_D", (root() / "other").string()},
      {"ORVANTA_DRIVE_E", (root() / "home/other/data").string()},
  };
  EXPECT_EQ(space.driveVariables(), expected);
}

TEST_F(PathMappingTest, KeepsTheCurrentDirectoryAsWritten) {
  struct Case {
    std::vector<std::string> steps;
    std::string expected;
  };
  const Case cases[] = {
      {{"C:\\Orvanta", ".."}, "C:\\"},
      {{"C:\\", ".."}, "C:\\"},
      {{"C:\\Orvanta", "mivra"}, "C:\\Orvanta\\mivra"},
      {{"c:\\orvanta\\", "."}, "C:\\orvanta"},
      {{"C:\\Orvanta\\mivra", "\\Orvanta"}, "C:\\Orvanta"},
      {{"C:\\", "C:\\\\Orvanta\\\\MIVRA\\"}, "C:\\Orvanta\\MIVRA"},
      {{"C:\\Orvanta", "mivra\\.\\..\\torsk\\"}, "C:\\Orvanta\\torsk"},
      {{"C:\\Orvanta", "c:mivra"}, "C:\\Orvanta\\mivra"},
      {{"C:\\Orvanta", "d:data"}, "D:\\data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps.back());
    PathSpace space(env(Env::Home), root() / "empty");
    for (const std::string& step : c.steps) space.enter(space.folder(step));
    EXPECT_EQ(space.current().windowsText(), c.expected);
  }
}

TEST_F(PathMappingTest, PlansProgramStartsAsArgumentVectors) {
  struct Case {
    std::string currentDir;  // below the test's folder
    Command command;
    Env env;
    // Items starting with '@' are paths below the test's folder.
    std::vector<std::string> argv;
    // When argv is empty: the start fails with this kind and a detail
    // that holds each of these texts; '@' marks a path below the test's
    // folder, quoted.
    std::vector<std::string> failure = {};
    ErrorKind kind = ErrorKind::FileNotFound;
  };
  const Case cases[] = {
      {"home", {"C:\\Orvanta\\mivra\\direct.exe", {}}, Env::Home, {"@home/Orvanta/mivra/direct"}},
      {"home", {"c:\\ORVANTA\\Mivra\\DIRECT.EXE", {"a b", "$(touch x);", "\"&echo x&\""}}, Env::Home,
       {"@home/Orvanta/mivra/direct", "a b", "$(touch x);", "\"&echo x&\""}},
      {"home", {"C:\\Orvanta\\mivra\\brell.exe", {"-x", "%PATH%"}}, Env::Home,
       {"@bin/wine", "@home/Orvanta/mivra/Brell.exe", "-x", "%PATH%"}},
      {"home/Orvanta/mivra", {"BRELL.exe", {}}, Env::Home, {"@bin/wine", "@home/Orvanta/mivra/Brell.exe"}},
      {"home/Orvanta/mivra", {"Direct.exe", {}}, Env::Home, {"@home/Orvanta/mivra/direct"}},
      {"home/Orvanta/mivra", {"tool", {}}, Env::Home, {"@bin/wine", "@home/Orvanta/mivra/tool"}},
      {"home/Orvanta/torsk", {"tarvo.exe", {}}, Env::Home, {"@home/Orvanta/torsk/tarvo"}},
      {"home/Orvanta/p_vanes", {"norix.bat", {}}, Env::Home,
       {"@bin/wine", "cmd", "/d", "/e:on", "/v:off", "/c", ".\\norix.bat"}},
      {"home", {"C:\\Orvanta\\p_vanes\\NORIX.BAT", {"a b"}}, Env::Home,
       {"@bin/wine", "cmd", "/d", "/e:on", "/v:off", "/c", ".\\Orvanta\\p_vanes\\norix.bat", "a b"}},
      {"home/Orvanta/p_vanes", {"norix.bat", {"\"&echo x&\""}}, Env::Home, {},
       {"\"\\\"&echo x&\\\"\""}, ErrorKind::InvalidProcedureCall},
      {"home", {"write.exe", {"C:\\Orvanta\\notebox\\KIVELA.WRI"}}, Env::Home,
       {"@bin/xdg-open", "@home/Orvanta/notebox/kivela.wri"}},
      {"home/Orvanta/mivra", {"excel.exe", {"pardex.xls"}}, Env::Home,
       {"@bin/xdg-open", "@home/Orvanta/mivra/pardex.xls"}},
      // write.exe opens its document even beside a native "write".
      {"home/Orvanta/notebox", {"WRITE.EXE", {"kivela.wri"}}, Env::Home,
       {"@bin/xdg-open", "@home/Orvanta/notebox/kivela.wri"}},
      {"home", {"C:\\Orvanta\\notebox\\write.exe", {"\\Orvanta\\notebox\\kivela.wri"}}, Env::Home,
       {"@bin/xdg-open", "@home/Orvanta/notebox/kivela.wri"}},
      // A Windows name never finds a native program of PATH.
      {"home/Orvanta", {"tarvo.exe", {}}, Env::Home, {}, {"\"tarvo.exe\"", "@home/Orvanta/tarvo.exe", "PATH"}},
      {"home", {"ls.exe", {}}, Env::Home, {}, {"\"ls.exe\""}},
      {"home/Orvanta/mivra", {"brell.exe", {}}, Env::NoTools, {}, {"Wine is needed"}},
      {"home/Orvanta/p_vanes", {"norix.bat", {}}, Env::NoTools, {}, {"Wine is needed"}},
      // A document that is not there, and no opener: named as written and
      // natively, the opener by its name.
      {"home", {"write.exe", {"C:\\Orvanta\\notebox\\kivela.wri"}}, Env::NoTools, {},
       {"\"C:\\Orvanta\\notebox\\kivela.wri\"", "@home/Orvanta/notebox/kivela.wri", "\"xdg-open\""}},
      {"home", {"write.exe", {"C:\\Orvanta\\notebox\\zentop.wri"}}, Env::Home, {},
       {"\"C:\\Orvanta\\notebox\\zentop.wri\"", "@home/Orvanta/notebox/zentop.wri"}},
      {"home", {"write.exe", {"C:\\Orvanta\\notebox"}}, Env::Home, {}, {"@home/Orvanta/notebox"}},
      {"home/Orvanta/notebox", {"excel.exe", {"pardex.xls"}}, Env::Home, {}, {"\"pardex.xls\""}},
      {"home", {"write.exe", {}}, Env::Home, {}, {"\"write.exe\""}},
      {"home", {"C:\\Orvanta\\mivra\\missing.exe", {}}, Env::Home, {},
       {"\"C:\\Orvanta\\mivra\\missing.exe\"", "@home/Orvanta/mivra/missing.exe"}},
      {"home/Orvanta", {"brell.exe", {}}, Env::Home, {}, {"\"brell.exe\"", "@home/Orvanta/brell.exe"}},
      {"home", {"C:\\Orvanta\\mivra\\notes.txt", {}}, Env::Home, {}, {"notes.txt"}},
      {"home", {"C:\\Orvanta\\mivra", {}}, Env::Home, {}, {"mivra"}},
      {"home", {std::string("C:\\Orvanta\\mivra\\direct\0.exe", 28), {}}, Env::Home, {}, {"\\x00"},
       ErrorKind::BadFileNameOrNumber},
      {"home", {"C:\\Orvanta\\mivra\\direct.exe", {std::string("a\0b", 3)}}, Env::Home, {}, {"\"a\\x00b\""},
       ErrorKind::InvalidProcedureCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(quotedText(c.command.program) + " in " + c.currentDir);
    const PathSpace space(env(c.env), root() / c.currentDir);
    if (!c.argv.empty()) {
      std::vector<std::string> expected;
      for (const std::string& item : c.argv)
        expected.push_back(item.front() == '@' ? (root() / item.substr(1)).string() : item);
      const LaunchPlan plan = planLaunch(c.command, space, env(c.env));
      EXPECT_EQ(plan.argv, expected);
      EXPECT_EQ(plan.workingDirectory, root() / c.currentDir);
      continue;
    }
    try {
      planLaunch(c.command, space, env(c.env));
      ADD_FAILURE() << "planned a start that must fail";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      for (const std::string& text : c.failure) {
        const std::string wanted = text.front() == '@' ? quotedText((root() / text.substr(1)).string()) : text;
        EXPECT_NE(error.detail().find(wanted), std::string::npos) << error.detail() << "\nlacks " << wanted;
      }
    }
  }
}

// The Windows command line that Wine builds from an argv: an item that is
// empty or holds a blank or a tab is wrapped in double quotes (backslashes
// before the closing quote doubled), a double quote becomes \", and the
// items are joined by one blank.
std::string wineCommandLine(const std::vector<std::string>& items) {
  std::string line;
  for (const std::string& item : items) {
    if (!line.empty()) line += ' ';
    const bool wrap = item.empty() || item.find_first_of(" \t") != std::string::npos;
    if (wrap) line += '"';
    std::size_t backslashes = 0;
    for (char c : item) {
      if (c == '"') line.append(backslashes + 1, '\\');
      backslashes = c == '\\' ? backslashes + 1 : 0;
      line += c;
    }
    if (wrap) line.append(backslashes, '\\') += '"';
  }
  return line;
}

TEST_F(PathMappingTest, BatchFileArgumentsReachCmdQuotedOrAreRefused) {
  struct Case {
    std::string name;
    std::string argument;
    std::string cmdSees;  // the line after the batch file, "" when refused
  };
  const Case cases[] = {
      {"plain", "data.txt", "data.txt"},
      {"path", "C:\\Orvanta\\in.dat", "C:\\Orvanta\\in.dat"},
      {"folder", "C:\\data\\", "C:\\data\\"},
      {"blank", "my data.txt", "\"my data.txt\""},
      {"empty", "", "\"\""},
      {"tab", "a\tb", "\"a\tb\""},
      {"letters beyond ASCII", "\xc3\x9c" "bung", "\xc3\x9c" "bung"},
      {"syntax inside quotes", "a & b | c > d (e) ^f ,g; h=i !j", "\"a & b | c > d (e) ^f ,g; h=i !j\""},
      {"variable", "%PATH% now", ""},
      {"percent", "50%", ""},
      {"quote injection", "\"&echo x&\"", ""},
      {"quote", "say \"hi\"", ""},
      {"command without blank", "&calc&", ""},
      {"separator without blank", "a,b", ""},
      {"assignment without blank", "x=1", ""},
      {"caret without blank", "a^b", ""},
      {"line feed", "one\ntwo", ""},
      {"carriage return", "one\r", ""},
      {"NUL", std::string("a\0b", 3), ""},
      {"escape sequence", "\x1b[2J", ""},
      {"blank and trailing backslash", "C:\\My Data\\", ""},
  };
  const fs::path script = root() / "home/Orvanta/p_vanes/norix.bat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path here = script.parent_path();
    if (!c.cmdSees.empty()) {
      const std::string line = wineCommandLine(batchCommand(script, here, {c.argument}));
      EXPECT_EQ(line, "cmd /d /e:on /v:off /c .\\norix.bat " + c.cmdSees);
      continue;
    }
    try {
      batchCommand(script, here, {c.argument});
      ADD_FAILURE() << "passed an argument that cmd would misread";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::InvalidProcedureCall);
      EXPECT_NE(error.detail().find(quotedText(c.argument)), std::string::npos) << error.detail();
    }
  }
}

TEST_F(PathMappingTest, BatchFileIsNamedFromTheWorkingFolder) {
  tmp_.write("home/my folder/run.bat", "@echo off\r\n");
  tmp_.write("home/a&b/run.bat", "@echo off\r\n");
  struct Case {
    std::string file;
    std::string workingDirectory;
    std::string expected;  // "" when refused
  };
  const Case cases[] = {
      {"home/Orvanta/p_vanes/norix.bat", "home/Orvanta/p_vanes", ".\\norix.bat"},
      {"home/Orvanta/p_vanes/norix.bat", "home", ".\\Orvanta\\p_vanes\\norix.bat"},
      {"home/Orvanta/p_vanes/norix.bat", "home/Orvanta/mivra", "..\\p_vanes\\norix.bat"},
      {"home/my folder/run.bat", "home", ""},
      {"home/a&b/run.bat", "home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " from " + c.workingDirectory);
    const fs::path file = root() / c.file;
    if (!c.expected.empty()) {
      EXPECT_EQ(batchCommand(file, root() / c.workingDirectory, {}).back(), c.expected);
    } else {
      EXPECT_THROW(batchCommand(file, root() / c.workingDirectory, {}), RuntimeError);
    }
  }
}

// Home directories as the real platform holds them are native folders, so
// the paths the menus build from them go on the Windows way: messages show
// them with one kind of separator.
TEST_F(PathMappingTest, MessagesShowPathsWithOneKindOfSeparator) {
  const PathSpace space(env(Env::Home), root() / "home");
  const std::string home = (root() / "home").string();
  const struct {
    std::string written;
    std::string shown;
  } cases[] = {
      {"C:\\Orvanta\\mivra\\brell.exe", "C:\\Orvanta\\mivra\\brell.exe"},
      {"C:\\\\mivra\\brell.exe", "C:\\\\mivra\\brell.exe"},
      {home + "/Orvanta\\mivra\\brell.exe", "C:\\Orvanta\\mivra\\brell.exe"},
      {home + "/Orvanta\\..\\Orvanta\\torsk\\", "C:\\Orvanta\\torsk"},
      {(root() / "other").string() + "\\data\\x.wri", "D:\\data\\x.wri"},
      {(root() / "elsewhere").string() + "\\x.wri", (root() / "elsewhere/x.wri").string()},
      {home + "/Orvanta/mivra/brell.exe", home + "/Orvanta/mivra/brell.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(shownPath(c.written, space), c.shown) << c.written;

  // The message of a missing program, as the real platform's menus build it.
  try {
    planLaunch({home + "/Orvanta\\mivra\\missing.exe", {}}, space, env(Env::Home));
    ADD_FAILURE() << "planned a start of a missing program";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.detail(), "\"C:\\Orvanta\\mivra\\missing.exe\" was looked for as " +
                                  quotedText((root() / "home/Orvanta/mivra/missing.exe").string()));
  }
}

TEST_F(PathMappingTest, AnOpenerThatFailsNamesTheDocumentAndTheOpener) {
  const PathSpace space(env(Env::Home), root() / "home");
  const LaunchPlan plan = planLaunch({"write.exe", {"C:\\Orvanta\\notebox\\kivela.wri"}}, space, env(Env::Home));
  ASSERT_EQ(plan.documents, std::vector<std::string>{"C:\\Orvanta\\notebox\\kivela.wri"});
  const std::string document = "\"C:\\Orvanta\\notebox\\kivela.wri\" (" +
                               quotedText((root() / "home/Orvanta/notebox/kivela.wri").string()) + ")";
  const std::string opener = quotedText((root() / "bin/xdg-open").string());
  const struct {
    ProcessEnd end;
    std::optional<ErrorKind> kind;
    std::string reason;
  } cases[] = {
      {{0, 0}, std::nullopt, ""},
      {{3, 0}, ErrorKind::PathFileAccessError,
       "failed, it ended with exit status 3 (no application is set up to open this kind of file)"},
      {{2, 0}, ErrorKind::FileNotFound, "failed, it ended with exit status 2 (the file does not exist)"},
      {{1, 0}, ErrorKind::PathFileAccessError, "failed, it ended with exit status 1"},
      {{0, 9}, ErrorKind::PathFileAccessError, "failed, it was ended by signal 9"},
      {{kNotExecuted, 0}, ErrorKind::FileNotFound, "failed, it could not be run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto failure = openerFailure(plan, c.end);
    ASSERT_EQ(failure.has_value(), c.kind.has_value());
    if (!failure) continue;
    EXPECT_EQ(failure->kind(), *c.kind);
    EXPECT_EQ(failure->detail(), document + " was not opened: the desktop opener " + opener + " " + c.reason);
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
