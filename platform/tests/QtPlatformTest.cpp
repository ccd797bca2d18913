/*
 * Drives the Qt platform through real dialogs, windows, folders and child processes. Each dialog
 * test arms whenModal before the blocking call, so the check runs inside the dialog's own event
 * loop. The check records what was shown into locals and closes the dialog, and the test then
 * compares those locals and the call's result. Drive letters are mapped to temporary folders
 * through ORVANTA_DRIVE_* variables handed to platformWith. Started programs are scripts that
 * write a record file, which the test polls for, and the fixture restores the process's working
 * directory, which chDir changes.
 */
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace orvanta::platform {
namespace {

namespace fs = std::filesystem;

// Runs `act` on the modal dialog as soon as it is shown, from inside its
// own event loop.
void whenModal(std::function<void(QWidget*)> act, int triesLeft = 500) {
  // The first try is scheduled with no delay, so it fires as soon as the blocking call enters its
  // event loop. Each retry waits 10 ms, so with the default of 500 tries a dialog has about five
  // seconds to appear; a caller passing another count starts at 10 ms.
  QTimer::singleShot(triesLeft == 500 ? 0 : 10, [act = std::move(act), triesLeft]() mutable {
    // When a modal widget is found, act runs while the dialog's exec is still on the stack, and it
    // must close the dialog for the blocking call to return.
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
    } else if (triesLeft > 0) {
      whenModal(std::move(act), triesLeft - 1);
    } else {
      // This uses ADD_FAILURE because it runs inside a timer callback, where an assertion could
      // not end the test.
      ADD_FAILURE() << "no modal dialog appeared";
    }
  });
}

// Joins the parts with '\n', the line break the widgets are expected to show where the platform
// was given '\r'.
QString lines(std::initializer_list<const char*> parts) {
  QStringList list;
  for (const char* part : parts) list << QString::fromUtf8(part);
  return list.join(QChar('\n'));
}

class QtPlatformTest : public ::testing::Test {
 protected:
  // chDir moves the process's real working directory, so each test restores it. TearDown runs
  // before the members are destroyed, so the directory is left before the temporary folder is
  // removed.
  void SetUp() override { saved_ = fs::current_path(); }
  void TearDown() override { fs::current_path(saved_); }

  // Every platform here opens documents through xdg-open, found on whatever PATH the variables
  // give. It is handed exactly the variables listed, such as drive mappings and PATH.
  QtPlatform platformWith(std::initializer_list<std::pair<const std::string, std::string>> variables) {
    Environment env;
    env.desktopOpener = "xdg-open";
    env.variables = variables;
    return QtPlatform(std::move(env));
  }

  testsupport::TempFolder tmp_;
  fs::path saved_;
};

TEST_F(QtPlatformTest, MessageBoxShowsPlainLinesAndAnswers) {
  struct Case {
    int style;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton click;
    int expected;
  };
  // kOkOnly offers only Ok; kYesNo offers Yes and No, and the clicked button decides the answer.
  const Case cases[] = {
      {kOkOnly, QMessageBox::Ok, QMessageBox::Ok, kAnswerOk},
      {kYesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, kAnswerYes},
      {kYesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, kAnswerNo},
  };
  QtPlatform platform = platformWith({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    QString shownText;
    std::optional<Qt::TextFormat> format;
    QString title;
    QMessageBox::StandardButtons buttons;
    // The captures by reference stay valid because msgBox below does not return until the lambda
    // clicks a button.
    whenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      // qt_msgbox_label is the object name Qt gives the message box's text label; if it is not
      // found, shownText stays empty and the comparison below fails.
      if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        shownText = label->text();
        format = label->textFormat();
      }
      title = box->windowTitle();
      buttons = box->standardButtons();
      box->button(c.click)->click();
    });
    // Each '\r' is expected to become a line break, so '\r\r' gives an empty line. Leading spaces
    // and the markup are kept as typed, and the plain-text format keeps '<b>' from being rendered.
    EXPECT_EQ(platform.msgBox("Line one\r   indented <b>not bold</b>\r\rlast", c.style, "Title"), c.expected);
    EXPECT_EQ(shownText, lines({"Line one", "   indented <b>not bold</b>", "", "last"}));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(title, QStringLiteral("Title"));
    EXPECT_EQ(buttons, c.buttons);
  }
}

TEST_F(QtPlatformTest, InputBoxSitsAtItsTwipsAndGivesTheAnswer) {
  enum class Act { Accept, Type, Cancel };
  struct Case {
    std::string defaultText;
    QString shownDefault;
    Act act;
    std::string expected;
  };
  // On Linux the separator is '/', so the first case expects the default's trailing backslash to
  // be shown as '/'. The other cases show 'C:\Orvanta' unchanged.
  const QString sep = QDir::separator();
  const Case cases[] = {
      {"/data/Orvanta\\", "/data/Orvanta" + sep, Act::Accept, "/data/Orvanta" + sep.toStdString()},
      {"C:\\Orvanta", "C:\\Orvanta", Act::Type, "new answer"},
      {"C:\\Orvanta", "C:\\Orvanta", Act::Cancel, ""},
  };
  QtPlatform platform = platformWith({});
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
  // Twips are 1/1440 inch, so the 2000-twip position becomes 2000 * dpi / 1440 pixels, rounded: at
  // 96 dpi that is 133.33, giving 133.
  const int pixels = static_cast<int>(std::lround(2000 * dpi / 1440.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultText);
    QString prompt;
    QString title;
    QString shownDefault;
    QPoint position;
    whenModal([&](QWidget* dialog) {
      title = dialog->windowTitle();
      position = dialog->pos();
      // The dialog's parts are found by the object names 'prompt' and 'answer', which the platform
      // is expected to give them.
      auto* label = dialog->findChild<QLabel*>(QStringLiteral("prompt"));
      auto* answer = dialog->findChild<QLineEdit*>(QStringLiteral("answer"));
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      ASSERT_TRUE(label && answer && buttons);
      prompt = label->text();
      shownDefault = answer->text();
      // The Type case types the expected answer before pressing Ok, and the Cancel case presses
      // Cancel, which is expected to yield an empty string.
      if (c.act == Act::Type) QTest::keyClicks(answer, QString::fromStdString(c.expected));
      buttons->button(c.act == Act::Cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
    });
    const std::string result = platform.inputBox("Confirm OR Change the home-directory\rfor Orvanta programs:",
                                                 "Setting Home directory", c.defaultText, 2000, 2000);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(prompt, lines({"Confirm OR Change the home-directory", "for Orvanta programs:"}));
    EXPECT_EQ(title, QStringLiteral("Setting Home directory"));
    EXPECT_EQ(shownDefault, c.shownDefault);
    // The dialog's top-left corner is expected at the converted twip offset from the primary
    // screen's corner, on both axes.
    const QPoint expected = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(pixels, pixels);
    EXPECT_EQ(position.x(), expected.x());
    EXPECT_EQ(position.y(), expected.y());
  }
}

TEST_F(QtPlatformTest, FileDialogOpensInTheMappedFolderShowingAllFiles) {
  // VantaDir has capitals on disk, so the first case checks that 'c:\vantadir' is matched without
  // regard to case.
  const fs::path vantaDir = tmp_.folder("VantaDir");
  struct Case {
    std::string initialFolder;
    fs::path expectedFolder;
  };
  // A folder that does not exist and a drive letter with no mapping both open in the current
  // directory, which chDir below sets to the root of drive C.
  const Case cases[] = {
      {"c:\\vantadir", vantaDir},
      {"c:\\nowhere", tmp_.path()},
      {"E:\\vantadir", tmp_.path()},
  };
  QtPlatform platform = platformWith({{"ORVANTA_DRIVE_C", tmp_.path().string()}});
  platform.chDir("C:\\");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initialFolder);
    QString title;
    QString folder;
    QStringList filters;
    whenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      folder = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      // reject closes the dialog as if cancelled, so nothing is chosen.
      dialog->reject();
    });
    // The filter '*.*' is expected to appear as '*', so files without an extension are listed too.
    platform.showFileOpenDialog({"List files", c.initialFolder, "*.*", "All Files", "*.*"});
    EXPECT_EQ(title, QStringLiteral("List files"));
    EXPECT_EQ(folder.toStdString(), c.expectedFolder.string());
    EXPECT_EQ(filters, QStringList{QStringLiteral("All Files (*)")});
  }
}

TEST_F(QtPlatformTest, ReportsARuntimeErrorInACriticalBox) {
  QtPlatform platform = platformWith({});
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  whenModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  platform.reportError(RuntimeError(ErrorKind::PathNotFound, "c:\\georient"));
  // The title is the application name, which the test main sets to 'platform_test'.
  EXPECT_EQ(title, QApplication::applicationName());
  // The expected text is the run-time error line, an empty line, the kind's message and then the
  // detail.
  EXPECT_EQ(text, lines({"Run-time error '76':", "", "Path not found", "c:\\georient"}));
  EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(QtPlatformTest, FirstWindowTakesTheStyleItWasStartedWith) {
  struct Case {
    std::string started;
    WindowStyle fallback;
    bool maximized;
  };
  // A started value of '3' maximizes and '1' does not, whatever the fallback; an empty value uses
  // the fallback; '7' leaves the window unmaximized.
  const Case cases[] = {
      {"3", WindowStyle::Normal, true},
      {"1", WindowStyle::Maximized, false},
      {"", WindowStyle::Maximized, true},
      {"", WindowStyle::Normal, false},
      {"7", WindowStyle::Normal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.started);
    QtPlatform platform = platformWith({{kWindowStyleVariable, c.started}});
    QWidget window;
    platform.showFirstWindow(window, c.fallback);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.isMaximized(), c.maximized);
  }
}

TEST_F(QtPlatformTest, ChangingToAMissingFolderFailsAndKeepsTheDirectory) {
  QtPlatform platform = platformWith({{"ORVANTA_DRIVE_C", tmp_.path().string()}});
  platform.chDir("C:\\");
  // A failed change must throw and leave both the process directory and the reported directory at
  // the drive root.
  try {
    platform.chDir("C:\\nowhere");
    ADD_FAILURE() << "changed to a missing folder";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::PathNotFound);
    EXPECT_EQ(error.detail(), "\"C:\\nowhere\": no such folder");
  }
  EXPECT_EQ(fs::current_path(), tmp_.path());
  EXPECT_EQ(platform.curDir(), tmp_.path().string());
}

// A relative drive root is taken against the directory the program started
// in, once: changing directory does not move drive C:.
TEST_F(QtPlatformTest, ARelativeDriveStaysWhereItWasWhenTheProgramStarted) {
  tmp_.folder("drive/Orvanta/mivra");
  fs::current_path(tmp_.path());
  QtPlatform platform = platformWith({{"ORVANTA_DRIVE_C", "drive"}});
  platform.chDir("C:\\Orvanta");
  // A relative name is taken against the current directory C:\Orvanta, giving drive/Orvanta/mivra.
  platform.chDir("mivra");
  // Had the relative root 'drive' been taken against the directory of each call, it would now lie
  // inside drive/Orvanta/mivra. Instead it must stay fixed where the working directory stood when
  // the platform was made.
  EXPECT_EQ(platform.resolve("c:\\Orvanta"), tmp_.path() / "drive/Orvanta");
  platform.chDir("C:\\Orvanta");
  EXPECT_EQ(fs::current_path(), tmp_.path() / "drive/Orvanta");
}

// A relative drive root reaches a started program as the folder it stood
// for when this program started, so the program finds "c:\Orvanta" from
// its own folder too.
TEST_F(QtPlatformTest, StartedProgramsFindTheDrivesWhereTheStarterFoundThem) {
  const fs::path suite = tmp_.folder("suite");
  const fs::path record = tmp_.path() / "drives";
  // The script writes its two drive variables to a '.part' file and then renames it, so the
  // polling loop below never reads a half-written record.
  tmp_.write("suite/Orvanta/torsk/convert",
             "#!/bin/sh\n{ printf '%s\\n' \"$ORVANTA_DRIVE_C\" \"$ORVANTA_DRIVE_D\"; } > '" + record.string() +
                 ".part' && mv '" + record.string() + ".part' '" + record.string() + "'\n",
             true);
  tmp_.folder("data");
  fs::current_path(suite / "Orvanta");
  // Both roots are relative: from suite/Orvanta, '..' is suite and '../../data' is the temporary
  // folder's data.
  QtPlatform platform = platformWith({{"ORVANTA_DRIVE_C", ".."}, {"ORVANTA_DRIVE_D", "../../data"}});
  platform.chDir("C:\\Orvanta\\torsk");
  // 'convert.exe' is expected to start the script 'convert', which has no extension.
  platform.startProgram({"C:\\Orvanta\\torsk\\convert.exe", {}}, WindowStyle::Maximized);
  // Polls for up to 1000 times 10 ms, ten seconds, letting events run meanwhile.
  for (int i = 0; i < 1000 && !fs::exists(record); ++i) QTest::qWait(10);
  std::ifstream in(record);
  std::vector<std::string> drives;
  for (std::string line; std::getline(in, line);) drives.push_back(line);
  // The child must receive the roots as absolute folders, not as the relative text this platform
  // was given.
  EXPECT_EQ(drives, (std::vector<std::string>{suite.string(), (tmp_.path() / "data").string()}));
}

// The current directory the platform reports leads back to the same
// folder, even where a folder's native name holds a backslash.
TEST_F(QtPlatformTest, TheCurrentDirectoryMapsBackToItsFolder) {
  // On Linux a backslash is an ordinary character in a folder name, so this folder's native name
  // does not map one-to-one onto a Windows path.
  const fs::path suite = tmp_.folder("back\\slash/Orvanta");
  tmp_.folder("back\\slash/Orvanta/torsk");
  fs::current_path(suite);
  QtPlatform platform = platformWith({{"ORVANTA_DRIVE_C", tmp_.path().string()}});
  const std::string here = platform.curDir();
  EXPECT_EQ(platform.resolve(here), suite);
  // The reported directory must work as a prefix for a subfolder as well as on its own.
  platform.chDir(here + "\\torsk");
  EXPECT_EQ(fs::current_path(), suite / "torsk");
  platform.chDir(here);
  EXPECT_EQ(fs::current_path(), suite);
  EXPECT_EQ(platform.curDir(), here);
}

// Programs are really started, through fake wine and xdg-open scripts that
// record their working folder, window style and arguments. The drive sits
// in a folder whose name a shell would run.
TEST_F(QtPlatformTest, StartsExactlyTheMeantFileWithoutAShell) {
  // If any start went through a shell, the command substitution in this name would create a file
  // called x, which the scan at the end looks for.
  const fs::path drive = tmp_.folder("my home $(touch x); echo hi");
  const fs::path records = tmp_.folder("records");
  auto recorder = [&](const std::string& relative, const std::string& name) {
    const std::string record = (records / name).string();
    // Each recorder writes its physical working folder, the ORVANTA_WINDOW_STYLE variable and each
    // argument on its own line. It then renames the file into place, so the file is read only when
    // complete.
    tmp_.write(relative,
              "#!/bin/sh\nrecord='" + record +
                  "'\n{ pwd -P; printf '%s\\n' \"$ORVANTA_WINDOW_STYLE\"; for a in \"$@\"; do printf '%s\\n' "
                  "\"$a\"; done; } > \"$record.part\" && mv \"$record.part\" \"$record\"\n",
              true);
  };
  recorder("my home $(touch x); echo hi/torsk/convert", "convert");
  recorder("bin/wine", "wine");
  recorder("bin/xdg-open", "xdg-open");
  // Native programs on PATH that a Windows program name must never start.
  for (const char* decoy : {"bin/write", "bin/ls", "bin/tarvo", "bin/excel"}) recorder(decoy, "decoy");
  // Brell.exe holds 'MZ'; the second case expects it to run through wine under its spelling on
  // disk, although the command writes it in lower case.
  tmp_.write("my home $(touch x); echo hi/mivra/Brell.exe", "MZ");
  tmp_.write("my home $(touch x); echo hi/p_vanes/norix.bat", "@echo off\r\n");
  tmp_.write("my home $(touch x); echo hi/notebox/kivela.wri", "doc");

  struct Case {
    std::string folder;  // where the start happens
    Command command;
    WindowStyle style;
    std::string record;
    // Items starting with '@' are paths below the drive.
    std::vector<std::string> expected;
  };
  const std::string home = drive.string();
  // In order: convert.exe runs the native script directly; brell.exe runs through wine; norix.bat
  // runs through wine's cmd with the listed switches and '.\norix.bat'. write.exe and excel.exe
  // with a document run the desktop opener on its native path, found regardless of case, never the
  // PATH decoys of those names. Maximized reaches the child as 3 and Normal as 1.
  const Case cases[] = {
      {"C:\\torsk", {"C:\\torsk\\convert.exe", {"one two", "$(touch y)", ";"}}, WindowStyle::Maximized, "convert",
       {"@torsk", "3", "one two", "$(touch y)", ";"}},
      {"C:\\", {home + "\\mivra\\brell.exe", {}}, WindowStyle::Normal, "wine", {"@", "1", "@mivra/Brell.exe"}},
      {"C:\\p_vanes", {"norix.bat", {"two & words", "C:\\data\\"}}, WindowStyle::Maximized, "wine",
       {"@p_vanes", "3", "cmd", "/d", "/e:on", "/v:off", "/c", ".\\norix.bat", "two & words", "C:\\data\\"}},
      {"C:\\", {"write.exe", {home + "\\notebox\\KIVELA.WRI"}}, WindowStyle::Maximized, "xdg-open",
       {"@", "3", "@notebox/kivela.wri"}},
      {"C:\\notebox", {"excel.exe", {"KIVELA.wri"}}, WindowStyle::Maximized, "xdg-open",
       {"@notebox", "3", "@notebox/kivela.wri"}},
  };
  QtPlatform platform = platformWith(
      {{"ORVANTA_DRIVE_C", home}, {"PATH", (tmp_.path() / "bin").string()}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.program);
    const fs::path record = records / c.record;
    // Removing the old record first makes the poll wait for this start's record rather than
    // finding an earlier one.
    fs::remove(record);
    platform.chDir(c.folder);
    platform.startProgram(c.command, c.style);
    for (int i = 0; i < 1000 && !fs::exists(record); ++i) QTest::qWait(10);
    ASSERT_TRUE(fs::exists(record)) << "the started program left no record";

    std::vector<std::string> recorded;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) recorded.push_back(line);
    std::vector<std::string> expected;
    for (const std::string& item : c.expected) {
      // '@' alone is replaced by the drive folder and '@name' by a path below it, so the expected
      // lines can be written without knowing the drive's path.
      if (item == "@") expected.push_back(drive.string());
      else if (item.front() == '@') expected.push_back((drive / item.substr(1)).string());
      else expected.push_back(item);
    }
    EXPECT_EQ(recorded, expected);
  }
  // Windows names that exist only as decoys on PATH start nothing.
  platform.chDir("C:\\p_vanes");
  // tarvo.exe and ls.exe exist nowhere on the drive, only as native names on PATH, so starting
  // them must throw.
  for (const char* name : {"tarvo.exe", "ls.exe"})
    EXPECT_THROW(platform.startProgram({name, {}}, WindowStyle::Maximized), RuntimeError) << name;
  // Gives any wrongly started decoy time to write its record before the check.
  QTest::qWait(200);
  EXPECT_FALSE(fs::exists(records / "decoy")) << "a decoy on PATH was started";
  // Scans the whole temporary tree for x or y, the files the command substitutions in the folder
  // name and in the arguments would have made.
  for (const auto& entry : fs::recursive_directory_iterator(tmp_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "x" && name != "y") << "a shell ran: " << entry.path();
  }
}

// The desktop opener runs on after the start returns; when it ends with a
// failure, later, the failure is shown naming the document and the opener,
// and an opener that succeeds shows nothing.
TEST_F(QtPlatformTest, AnOpenerThatFailsLaterIsReported) {
  const fs::path drive = tmp_.folder("drive");
  tmp_.write("drive/notebox/kivela.wri", "doc");
  const fs::path go = tmp_.path() / "go";
  // The fake opener waits until the go file exists and exits with the status written in it, so the
  // test decides when and how the opener ends.
  tmp_.write("bin/xdg-open",
             "#!/bin/sh\nwhile [ ! -e '" + go.string() + "' ]; do sleep 0.02; done\nexit \"$(cat '" + go.string() +
                 "')\"\n",
             true);
  QtPlatform platform = platformWith({{"ORVANTA_DRIVE_C", drive.string()}, {"PATH", (tmp_.path() / "bin").string()}});
  platform.chDir("C:\\");
  // A failing status comes first, then a success. go is removed at the start of each round so that
  // each opener waits again.
  for (const char* status : {"3", "0"}) {
    SCOPED_TRACE(status);
    fs::remove(go);
    std::optional<QString> shown;
    platform.startProgram({"write.exe", {"C:\\notebox\\kivela.wri"}}, WindowStyle::Maximized);
    // While the opener still waits, no box may appear, because startProgram has returned without
    // waiting for it.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "reported before the opener ended";
    if (std::string(status) == "0") {
      std::ofstream(go) << status;
      QTest::qWait(500);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a success was reported";
      continue;
    }
    // The handler is armed before go is written, so its retries catch the box shown once the
    // opener fails.
    whenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    std::ofstream(go) << status;
    // Waits up to three seconds for the box, processing events meanwhile so the platform can
    // notice the opener's end.
    for (int i = 0; i < 300 && !shown; ++i) QTest::qWait(10);
    ASSERT_TRUE(shown) << "the failure was not reported";
    const std::string text = shown->toStdString();
    // The message must hold the error name, the document as written, the document's native path
    // and the opener's path (both quoted), and the exit status.
    EXPECT_NE(text.find("Path/File access error"), std::string::npos) << text;
    EXPECT_NE(text.find("\"C:\\notebox\\kivela.wri\""), std::string::npos) << text;
    EXPECT_NE(text.find(quotedText((drive / "notebox/kivela.wri").string())), std::string::npos) << text;
    EXPECT_NE(text.find(quotedText((tmp_.path() / "bin/xdg-open").string())), std::string::npos) << text;
    EXPECT_NE(text.find("exit status 3"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace orvanta::platform
