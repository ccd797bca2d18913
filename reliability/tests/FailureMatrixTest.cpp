// Every failure a user can meet in the converter and the launcher, through
// the real windows on the scripted platform, one row each.
//
// For every row: one message, of the row's kind, that quotes what the user
// typed or chose; the program goes on and its invariants hold (no file
// left open but an input file the user chose before a later choice
// failed, the converter in its folder, the launcher in its home
// directory with the home field agreeing); every file the user did not
// choose as output keeps its bytes; the chosen output holds exactly the
// lines written before the failure. Then the program does a plain command
// successfully, as the user would next.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConversionTestSupport.h"
#include "Form1.h"
#include "LauncherWindow.h"
#include "WindowTestSupport.h"
#include "platform/ScriptedPlatform.h"
#include "testsupport/MenuPath.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"

namespace orvanta::reliability {
namespace {

namespace fs = std::filesystem;
using convert::zoneLine;
using platform::ScriptedPlatform;

const std::string kSuite = "C:\\Orvanta";
const std::string kUsgs = "3\r\n30 60 -30\r\n200 20 45\r\n350 80 120\r\n";
const std::string kFirstTwo = zoneLine({"60", "30", "26", "316"}) + zoneLine({"20", "200", "-14", "67"});
const std::string kAllThree = kFirstTwo + zoneLine({"80", "350", "-59", "97"});

// A drive C: with the suite folder C:\Orvanta holding the converter's
// files and two programs of the launcher, a folder C:\check for the plain
// run after a failure, and a PATH folder with `wine`. The windows are made
// on first use, so that a row can change the drive first.
class Session {
 public:
  Session() {
    drive.folder("Orvanta");
    drive.write("Orvanta/usgs.txt", kUsgs);
    drive.write("Orvanta/short.txt", "3\r\n30 60 -30\r\n200 20 45\r\n");
    drive.write("Orvanta/text.txt", "3\r\n30 60 -30\r\n200 20 45\r\n350 steep 120\r\n");
    drive.write("Orvanta/far.txt", "1000\r\n" + kUsgs.substr(3));
    drive.write("Orvanta/vast.txt", "1E300\r\n" + kUsgs.substr(3));
    drive.write("Orvanta/vast_slip.txt", "1E300\r\n60 30 26 316\r\n");
    drive.write("Orvanta/huge.txt", "2\r\n30 60 -30\r\n30 60 1E308\r\n");
    drive.write("Orvanta/mivra/brell.exe", "MZ");
    drive.write("Orvanta/torsk/peltar.exe", "MZ");
    drive.write("check/usgs.txt", kUsgs);
    drive.write("bin/wine", "", true);
  }

  ScriptedPlatform& platform() {
    if (!platform_) platform_ = std::make_unique<ScriptedPlatform>(drive.path(), kSuite, drive.pathOf("bin"));
    return *platform_;
  }

  // The converter, started in C:\.
  convert::Form1& converter() {
    if (!converter_) {
      platform_ = std::make_unique<ScriptedPlatform>(drive.path(), "C:\\", drive.pathOf("bin"));
      converter_ = std::make_unique<convert::Form1>(*platform_);
      platform_->showFirstWindow(*converter_, platform::WindowStyle::Normal);
    }
    return *converter_;
  }
  // Chooses a converter item, answering its input boxes.
  void choose(const char* name, std::initializer_list<std::string> answers = {}) {
    convert::Form1& window = converter();
    platform_->inputAnswers.insert(platform_->inputAnswers.end(), answers);
    auto* item = window.findChild<QAction*>(QString::fromLatin1(name));
    if (item == nullptr) throw std::logic_error(std::string("no menu item ") + name);
    item->trigger();
  }

  // The launcher, started in C:\Orvanta and activated once.
  launcher::LauncherWindow& launcher() {
    if (!launcher_) {
      launcher_ = std::make_unique<launcher::LauncherWindow>(platform());
      launcher_->show();
      launcher_->activateWindow();
      if (!QTest::qWaitForWindowActive(launcher_.get())) throw std::runtime_error("the launcher never activated");
    }
    return *launcher_;
  }
  // Chooses a launcher item by the captions of its path.
  void chooseMenu(const std::vector<std::string>& path, std::initializer_list<std::string> answers = {}) {
    launcher::LauncherWindow& window = launcher();
    platform_->inputAnswers.insert(platform_->inputAnswers.end(), answers);
    testsupport::menuItem(*window.menuBar(), path).trigger();
  }
  std::string home() {
    return launcher().findChild<QLineEdit*>(QStringLiteral("homedir"))->text().toStdString();
  }

  bool isConverter() const { return converter_ != nullptr; }

  testsupport::TempFolder drive;

 private:
  std::unique_ptr<ScriptedPlatform> platform_;
  std::unique_ptr<convert::Form1> converter_;
  std::unique_ptr<launcher::LauncherWindow> launcher_;
};

struct FailureCase {
  const char* name;
  std::function<void(Session&)> layOut;  // changes to the drive before the program starts
  std::function<void(Session&)> act;     // the commands, the last of which fails
  ErrorKind kind;
  std::string quoted;      // what the message must name, as it quotes it
  std::string output;      // the chosen output file below the suite folder, if any
  std::string outputHolds; // its bytes after the failure
  std::string currentDir;  // where the program is afterwards
  // A file the user chose as input that stays open when a later choice
  // fails: the input file still serves once another output is chosen.
  std::string stillOpen = {};
};

const FailureCase kFailures[] = {
    {"converter: a run with no input file chosen", {},
     [](Session& s) { s.choose("run1"); },
     ErrorKind::BadFileNameOrNumber, "slot #2", "", "", kSuite},
    {"converter: a run with no output file chosen", {},
     [](Session& s) {
       s.choose("input1", {"usgs.txt"});
       s.choose("run1");
     },
     ErrorKind::BadFileNameOrNumber, "slot #3", "", "", kSuite},
    {"converter: a second run without choosing the files again", {},
     [](Session& s) {
       s.choose("input1", {"usgs.txt"});
       s.choose("output1", {"out.txt"});
       s.choose("run1");
       s.choose("run2");
     },
     ErrorKind::BadFileNameOrNumber, "slot #2", "out.txt", " 3 \r\n" + kAllThree, kSuite},
    {"converter: input past end", {},
     [](Session& s) {
       s.choose("input1", {"short.txt"});
       s.choose("output1", {"out.txt"});
       s.choose("run1");
     },
     ErrorKind::InputPastEndOfFile, quotedText("short.txt"), "out.txt", " 3 \r\n" + kFirstTwo, kSuite},
    {"converter: a text where a number is needed", {},
     [](Session& s) {
       s.choose("input2", {"text.txt"});
       s.choose("output2", {"out.txt"});
       s.choose("run1");
     },
     ErrorKind::TypeMismatch, quotedText("steep"), "out.txt", " 3 \r\n" + kFirstTwo, kSuite},
    {"converter: an input file that does not exist", {},
     [](Session& s) { s.choose("input1", {"missing.txt"}); },
     ErrorKind::FileNotFound, quotedText("missing.txt"), "", "", kSuite},
    {"converter: the output folder missing", {},
     [](Session& s) {
       s.choose("input1", {"usgs.txt"});
       s.choose("output1", {"nofolder\\out.txt"});
     },
     ErrorKind::PathNotFound, quotedText("nofolder\\out.txt"), "", "", kSuite, "Orvanta/usgs.txt"},
    {"converter: the output file held open for input", {},
     [](Session& s) {
       s.choose("input1", {"usgs.txt"});
       s.choose("output1", {"usgs.txt"});
     },
     ErrorKind::FileAlreadyOpen, quotedText("usgs.txt"), "", "", kSuite, "Orvanta/usgs.txt"},
    {"converter: the input file held open for output", {},
     [](Session& s) {
       s.choose("output1", {"out.txt"});
       s.choose("input1", {"OUT.TXT"});
     },
     ErrorKind::FileAlreadyOpen, quotedText("OUT.TXT"), "out.txt", "", kSuite, "Orvanta/out.txt"},
    {"converter: a rake too large for an angle", {},
     [](Session& s) {
       s.choose("input1", {"huge.txt"});
       s.choose("output1", {"out.txt"});
       s.choose("run1");
     },
     ErrorKind::Overflow, quotedText("huge.txt") + ", record 2, rake: 1e+308", "out.txt",
     " 2 \r\n" + zoneLine({"60", "30", "26", "316"}), kSuite},
    {"converter: a count far larger than the records", {},
     [](Session& s) {
       s.choose("input1", {"far.txt"});
       s.choose("output1", {"out.txt"});
       s.choose("run1");
     },
     ErrorKind::InputPastEndOfFile, quotedText("far.txt"), "out.txt", " 1000 \r\n" + kAllThree, kSuite},
    {"converter: a count of 10^300", {},
     [](Session& s) {
       s.choose("input1", {"vast.txt"});
       s.choose("output1", {"out.txt"});
       s.choose("run1");
     },
     ErrorKind::InputPastEndOfFile, quotedText("vast.txt"), "out.txt", " 1E+300 \r\n" + kAllThree, kSuite},
    {"converter: a count of 10^300 of fault-slip records", {},
     [](Session& s) {
       s.choose("input2", {"vast_slip.txt"});
       s.choose("output2", {"out.txt"});
       s.choose("run2");
     },
     ErrorKind::InputPastEndOfFile, quotedText("vast_slip.txt"), "out.txt",
     " 2E+300 \r\n" + zoneLine({"60", "30", "26", "316"}) + zoneLine({"64", "136", "30", "210"}), kSuite},
    {"converter: the start-up folder missing",
     [](Session& s) { fs::remove_all(s.drive.path() / "Orvanta"); },
     [](Session& s) { s.converter(); },
     ErrorKind::PathNotFound, quotedText("c:\\Orvanta"), "", "", "C:\\"},
    {"converter: a home directory that does not exist", {},
     [](Session& s) { s.choose("hodir", {"C:\\Nowhere"}); },
     ErrorKind::PathNotFound, quotedText("C:\\Nowhere"), "", "", kSuite},
    {"launcher: a program that does not exist",
     [](Session& s) { fs::remove(s.drive.path() / "Orvanta/mivra/brell.exe"); },
     [](Session& s) { s.chooseMenu({"&General", "&BRELL/Dilation of Fractures"}); },
     ErrorKind::FileNotFound, quotedText("C:\\Orvanta\\mivra\\brell.exe"), "", "", kSuite},
    {"launcher: a folder that does not exist",
     [](Session& s) { fs::remove_all(s.drive.path() / "Orvanta/mivra"); },
     [](Session& s) { s.chooseMenu({"&General", "&BRELL/Dilation of Fractures"}); },
     ErrorKind::PathNotFound, quotedText("C:\\Orvanta\\mivra"), "", "", kSuite},
    {"launcher: a home directory that does not exist", {},
     [](Session& s) { s.chooseMenu({"Fi&le", "&Set home-directory"}, {"C:\\Nowhere"}); },
     ErrorKind::PathNotFound, quotedText("C:\\Nowhere"), "", "", kSuite},
};

TEST(FailureMatrix, EveryFailureIsReportedOnceAndTheProgramGoesOnUnharmed) {
  ensureApplication();
  for (const FailureCase& row : kFailures) {
    SCOPED_TRACE(row.name);
    Session session;
    if (row.layOut) row.layOut(session);
    auto before = filesBelow(session.drive);
    const std::string output = row.output.empty() ? "" : "Orvanta/" + row.output;
    before.erase(output);

    row.act(session);

    ScriptedPlatform& platform = session.platform();
    ASSERT_EQ(platform.reportedErrors.size(), 1u);
    const RuntimeError& error = platform.reportedErrors[0];
    EXPECT_EQ(error.kind(), row.kind) << error.what();
    EXPECT_NE(error.detail().find(row.quoted), std::string::npos) << error.detail();
    EXPECT_TRUE(platform.messageBoxes.empty() || platform.messageBoxes.back().title == "Finish")
        << "only the failure's message";

    auto after = filesBelow(session.drive);
    if (!output.empty()) {
      ASSERT_TRUE(after.contains(output));
      EXPECT_EQ(after[output], row.outputHolds);
      after.erase(output);
    }
    EXPECT_EQ(after, before) << "a file the user did not choose as output changed";
    std::vector<std::string> open;
    if (!row.stillOpen.empty()) open.push_back((session.drive.path() / row.stillOpen).string());
    EXPECT_EQ(openFilesBelow(session.drive.path()), open) << "a slot left open";
    EXPECT_EQ(platform.curDir(), row.currentDir);

    // The user goes on.
    const std::size_t starts = platform.programStarts.size();
    if (session.isConverter()) {
      session.choose("input1", {"C:\\check\\usgs.txt"});
      session.choose("output1", {"C:\\check\\slip.txt"});
      session.choose("run1");
      EXPECT_EQ(session.drive.read("check/slip.txt"), " 3 \r\n" + kAllThree);
      ASSERT_FALSE(platform.messageBoxes.empty());
      EXPECT_EQ(platform.messageBoxes.back().text, "Job is done! End?");
    } else {
      EXPECT_EQ(session.home(), kSuite);
      session.chooseMenu({"&Faulting analysis", "PELTAR &Inversion"});
      EXPECT_EQ(platform.programStarts.size(), starts + 1);
      EXPECT_EQ(platform.curDir(), kSuite);
    }
    EXPECT_EQ(platform.reportedErrors.size(), 1u);
    EXPECT_TRUE(platform.inputAnswers.empty());
  }
}

}  // namespace
}  // namespace orvanta::reliability
