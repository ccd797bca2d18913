/*
 * Checks ScriptedPlatform, which keeps a Windows-style current directory over a native folder
 * mapped as drive C:. It answers message and input boxes from queues the test sets, and records
 * each call in public vectors rather than showing dialogs or running programs. Each test builds it
 * over the fixture's folder, optionally with a starting directory, acts on it, then reads those
 * vectors back. An exhausted or unfitting answer queue throws ScriptError.
 */
#include "platform/ScriptedPlatform.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <stdexcept>

#include "testsupport/TempFolder.h"

namespace orvanta::platform {
namespace {

class ScriptedPlatformTest : public ::testing::Test {
 protected:
  // Orvanta/mivra holds an executable file named direct. direct.exe resolves to it, and it makes
  // 'mivra\direct' a file rather than a folder.
  void SetUp() override {
    driveC_.folder("Orvanta/mivra");
    driveC_.write("Orvanta/mivra/direct", "#!/bin/sh\n", true);
  }
  testsupport::TempFolder driveC_;
};

TEST_F(ScriptedPlatformTest, KeepsAWindowsStyleCurrentDirectory) {
  struct Case {
    std::string from;
    std::string path;
    std::string expected;  // "" when the change fails with Path not found
  };
  // Names match the disk regardless of case but keep the typed spelling, with the drive letter
  // upper case. '..' at the root stays there, doubled and trailing backslashes are dropped, and a
  // leading backslash starts at the drive root. A native path takes the disk's spelling; a file,
  // an unmapped drive or a UNC path fails.
  const Case cases[] = {
      {"C:\\", "c:\\orvanta", "C:\\orvanta"},
      {"C:\\Orvanta", "..", "C:\\"},
      {"C:\\", "..", "C:\\"},
      {"C:\\Orvanta", "MIVRA", "C:\\Orvanta\\MIVRA"},
      {"C:\\", "C:\\\\Orvanta\\\\mivra\\", "C:\\Orvanta\\mivra"},
      {"C:\\Orvanta\\mivra", "\\Orvanta", "C:\\Orvanta"},
      {"C:\\Orvanta", "nowhere", ""},
      {"C:\\Orvanta", "mivra\\direct", ""},
      {"C:\\Orvanta", "D:\\Orvanta", ""},
      // A native path typed into a box lands on the drive it lies in.
      {"C:\\", driveC_.path().string() + "/orvanta//mivra/", "C:\\Orvanta\\mivra"},
      {"C:\\Orvanta", "\\\\server\\share", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.path);
    ScriptedPlatform platform(driveC_.path(), c.from);
    // A failure must leave the directory unchanged and record no change, and its detail must start
    // with the path quoted as written.
    if (c.expected.empty()) {
      try {
        platform.chDir(c.path);
        ADD_FAILURE() << "changed to a folder that does not exist";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::PathNotFound);
        EXPECT_EQ(error.detail().rfind(quotedText(c.path), 0), 0u) << error.detail();
      }
      EXPECT_EQ(platform.curDir(), c.from);
      EXPECT_TRUE(platform.directoryChanges.empty());
    } else {
      platform.chDir(c.path);
      EXPECT_EQ(platform.curDir(), c.expected);
      // directoryChanges records the argument as passed, not the resulting directory.
      EXPECT_EQ(platform.directoryChanges, std::vector<std::string>{c.path});
    }
  }
}

TEST_F(ScriptedPlatformTest, AnswersBoxesFromItsQueuesAndRecordsThem) {
  ScriptedPlatform platform(driveC_.path(), "C:\\Orvanta");
  // Each yes/no box and each input box takes the next queued answer; an Ok-only box is answered Ok
  // without using a queue.
  platform.yesNoAnswers = {kAnswerNo, kAnswerYes};
  platform.inputAnswers = {"C:\\Orvanta\\in.txt", ""};

  EXPECT_EQ(platform.msgBox("Done!", kOkOnly, "T0"), kAnswerOk);
  EXPECT_EQ(platform.msgBox("Run?", kYesNo, "T1"), kAnswerNo);
  EXPECT_EQ(platform.msgBox("Sure?", kYesNo, "T2"), kAnswerYes);
  EXPECT_EQ(platform.inputBox("Enter\rname:", "Input file", "C:\\Orvanta\\", 2000, 2000), "C:\\Orvanta\\in.txt");
  EXPECT_EQ(platform.inputBox("Again:", "Input file", "x", 10, 20), "");

  // Every box is recorded in call order with its arguments and the answer it gave.
  ASSERT_EQ(platform.messageBoxes.size(), 3u);
  EXPECT_EQ(platform.messageBoxes[1].text, "Run?");
  EXPECT_EQ(platform.messageBoxes[1].style, kYesNo);
  EXPECT_EQ(platform.messageBoxes[1].title, "T1");
  EXPECT_EQ(platform.messageBoxes[1].answer, kAnswerNo);
  ASSERT_EQ(platform.inputBoxes.size(), 2u);
  const auto& first = platform.inputBoxes[0];
  EXPECT_EQ(first.prompt, "Enter\rname:");
  EXPECT_EQ(first.title, "Input file");
  EXPECT_EQ(first.defaultText, "C:\\Orvanta\\");
  EXPECT_EQ(first.xTwips, 2000);
  EXPECT_EQ(first.yTwips, 2000);
  EXPECT_EQ(platform.inputBoxes[1].answer, "");

  // An unexpected question fails the test loudly.
  EXPECT_THROW(platform.msgBox("Run?", kYesNo, "T"), ScriptError);
  EXPECT_THROW(platform.inputBox("Name:", "T", "", 0, 0), ScriptError);
  // kAnswerOk is no answer to a yes/no box, so this throws too.
  platform.yesNoAnswers = {kAnswerOk};
  EXPECT_THROW(platform.msgBox("Run?", kYesNo, "T"), ScriptError);
}

TEST_F(ScriptedPlatformTest, ResolvesAndPlansStartsWithoutRunningThem) {
  ScriptedPlatform platform(driveC_.path(), "C:\\Orvanta");
  // A relative name is taken against the emulated current directory and keeps its spelling when no
  // such file exists. A leading backslash roots '\ORVANTA\Mivra' at the drive, and it takes the
  // spelling on disk.
  EXPECT_EQ(platform.resolve("DIRECT.OUT"), driveC_.path() / "Orvanta/DIRECT.OUT");
  EXPECT_EQ(platform.resolve("\\ORVANTA\\Mivra"), driveC_.path() / "Orvanta/mivra");

  const Command command{"C:\\Orvanta\\mivra\\direct.exe", {"a b"}};
  platform.startProgram(command, WindowStyle::Normal);
  ASSERT_EQ(platform.programStarts.size(), 1u);
  const auto& start = platform.programStarts[0];
  EXPECT_EQ(start.command, command);
  EXPECT_EQ(start.style, WindowStyle::Normal);
  EXPECT_EQ(start.currentDir, "C:\\Orvanta");
  // The plan holds the native file 'direct' found for direct.exe, then the arguments unchanged,
  // and runs in the current directory's native folder.
  EXPECT_EQ(start.plan.argv, (std::vector<std::string>{(driveC_.path() / "Orvanta/mivra/direct").string(), "a b"}));
  EXPECT_EQ(start.plan.workingDirectory, driveC_.path() / "Orvanta");

  // Bare names are looked for in the emulated current directory.
  platform.chDir("mivra");
  platform.startProgram({"DIRECT.EXE", {}}, WindowStyle::Maximized);
  ASSERT_EQ(platform.programStarts.size(), 2u);
  EXPECT_EQ(platform.programStarts[1].currentDir, "C:\\Orvanta\\mivra");

  try {
    // brell.exe does not exist in C:\Orvanta\mivra, so the start must fail with FileNotFound and
    // record nothing.
    platform.startProgram({"brell.exe", {}}, WindowStyle::Maximized);
    ADD_FAILURE() << "started a program that does not exist";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::FileNotFound);
    // The message names the program as written and the file looked for.
    EXPECT_NE(error.detail().find("\"brell.exe\""), std::string::npos) << error.detail();
    EXPECT_NE(error.detail().find(quotedText((driveC_.path() / "Orvanta/mivra/brell.exe").string())),
              std::string::npos)
        << error.detail();
  }
  EXPECT_EQ(platform.programStarts.size(), 2u);
}

TEST_F(ScriptedPlatformTest, RecordsDialogsErrorsAndTheFirstWindowStyle) {
  ScriptedPlatform platform(driveC_.path());
  const FileDialogSettings settings{"List files", "c:\\vantadir", "*.*", "All Files", "*.*"};
  platform.showFileOpenDialog(settings);
  platform.reportError(RuntimeError(ErrorKind::FileNotFound, "x"));
  EXPECT_EQ(platform.fileDialogs, std::vector<FileDialogSettings>{settings});
  ASSERT_EQ(platform.reportedErrors.size(), 1u);
  EXPECT_EQ(platform.reportedErrors[0].kind(), ErrorKind::FileNotFound);

  QWidget normal;
  QWidget maximized;
  platform.showFirstWindow(normal, WindowStyle::Normal);
  // Setting startedWith overrides the fallback given to showFirstWindow, and the style actually
  // used is the one recorded.
  platform.startedWith = WindowStyle::Maximized;
  platform.showFirstWindow(maximized, WindowStyle::Normal);
  EXPECT_EQ(platform.firstWindowStyles,
            (std::vector<WindowStyle>{WindowStyle::Normal, WindowStyle::Maximized}));
  EXPECT_TRUE(normal.isVisible());
  EXPECT_TRUE(maximized.isMaximized());
  EXPECT_FALSE(normal.isMaximized());

  // Twips are 1/1440 inch. At 96 dpi, 2000 twips are 133.33 pixels, given as 133, and 1440 twips
  // are 96.
  EXPECT_EQ(platform.twipsToPixels(2000), 133);
  EXPECT_EQ(platform.twipsToPixels(1440), 96);
}

}  // namespace
}  // namespace orvanta::platform
