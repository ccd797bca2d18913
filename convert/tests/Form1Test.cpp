#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Canvas.h"
#include "ConversionTestSupport.h"
#include "Form1.h"
#include "platform/ScriptedPlatform.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"
#include "testsupport/TestApplication.h"

namespace orvanta::convert {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedPlatform;
using Lines = std::vector<std::string>;

void ensureApplication() {
  testsupport::ensureApplication<QApplication>("convert_window_tests");
}

const std::string kThreeRecords = "3\r\n30 60 -30\r\n200 20 45\r\n350 80 120\r\n";
const std::string kThreeSlipLines = " 3 \r\n" + zoneLine({"60", "30", "26", "316"}) +
                                    zoneLine({"20", "200", "-14", "67"}) + zoneLine({"80", "350", "-59", "97"});

// The window in a scripted platform whose drive C: is a temporary folder
// holding the start-up folder C:\Orvanta.
class Form1Test : public testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    drive_.folder("Orvanta");
    start();
  }
  void start(const std::string& startedIn = "C:\\") {
    window_.reset();
    platform_ = std::make_unique<ScriptedPlatform>(drive_.path(), startedIn);
    window_ = std::make_unique<Form1>(*platform_);
    platform_->showFirstWindow(*window_, platform::WindowStyle::Normal);
  }

  QAction& item(const char* name) {
    auto* found = window_->findChild<QAction*>(QString::fromLatin1(name));
    if (found == nullptr) throw std::logic_error(std::string("no menu item ") + name);
    return *found;
  }
  // Chooses a menu item, answering its input boxes from `answers`.
  void choose(const char* name, std::initializer_list<std::string> answers = {}) {
    platform_->inputAnswers.insert(platform_->inputAnswers.end(), answers);
    item(name).trigger();
    EXPECT_TRUE(platform_->inputAnswers.empty()) << name << " left input answers unused";
  }
  const Lines& canvas() { return window_->findChild<Canvas*>(QStringLiteral("canvas"))->lines(); }
  std::vector<ErrorKind> reportedKinds() const {
    std::vector<ErrorKind> kinds;
    for (const RuntimeError& error : platform_->reportedErrors) kinds.push_back(error.kind());
    return kinds;
  }
  std::vector<std::string> messageTitles() const {
    std::vector<std::string> titles;
    for (const auto& box : platform_->messageBoxes) titles.push_back(box.title);
    return titles;
  }
  fs::path inFolder(const char* name) const { return drive_.path() / "Orvanta" / name; }
  std::string read(const char* name) const { return drive_.read(std::string("Orvanta/") + name); }
  void write(const char* name, std::string_view bytes) const { drive_.write(std::string("Orvanta/") + name, bytes); }
  int px(int twips) const { return platform_->twipsToPixels(twips); }

  testsupport::TempFolder drive_;
  std::unique_ptr<ScriptedPlatform> platform_;
  std::unique_ptr<Form1> window_;
};

// ---- The window as it opens -------------------------------------------------

TEST_F(Form1Test, OpensWithItsCaptionPlaceAndCanvas) {
  EXPECT_EQ(window_->windowTitle().toStdString(), "Fault data processing for Orvanta");
  EXPECT_EQ(window_->pos(), QPoint(px(1692), px(2136)));
  // The icon of the converter's desktop entry, drawn: some pixels not blank.
  const QImage icon = window_->windowIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(icon.isNull());
  EXPECT_NE(icon.pixelColor(16, 16).alpha(), 0);
  const auto* canvas = window_->findChild<Canvas*>(QStringLiteral("canvas"));
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->size(), QSize(px(4908), px(3324)));
  EXPECT_EQ(canvas->palette().color(QPalette::Window), QColor(255, 255, 255));
  EXPECT_EQ(canvas->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_EQ(canvas->font().family(), QStringLiteral("Times New Roman"));
  EXPECT_EQ(canvas->font().pointSize(), 12);
  EXPECT_TRUE(canvas->font().bold());
  EXPECT_EQ(canvas->lines(), (Lines{""}));
  EXPECT_EQ(platform_->directoryChanges, (Lines{"c:\\Orvanta"}));
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta");
}

TEST_F(Form1Test, MenuBarHasItsMenusAndItemsInOrder) {
  struct Menu {
    const char* name;
    const char* caption;
    std::vector<std::pair<const char*, const char*>> items;
  };
  const Menu menus[] = {
      {"file2", "&File",
       {{"hodir", "&Set home directory"}, {"in1", "&List files"}, {"close1", "&Close all open files"},
        {"end1", "&Exit"}}},
      {"file1", "&Convert USGS",
       {{"input1", "&Input file (required)"}, {"output1", "&Output file (required)"}, {"run1", "&Run calculations"}}},
      {"dbl1", "&Fault to Focal convertion",
       {{"input2", "&Input file (required)"}, {"output2", "&Output file (required)"}, {"run2", "&Run calculations"}}},
      {"read1", "&Help", {{"read2", "&Convert USGS"}}},
  };
  const QList<QAction*> bar = window_->menuBar()->actions();
  ASSERT_EQ(bar.size(), static_cast<qsizetype>(std::size(menus)));
  for (std::size_t m = 0; m < std::size(menus); ++m) {
    SCOPED_TRACE(menus[m].name);
    QMenu* menu = bar[static_cast<qsizetype>(m)]->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName().toStdString(), menus[m].name);
    EXPECT_EQ(menu->title().toStdString(), menus[m].caption);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].items.size()));
    // No item moves to another menu on any platform (macOS would move
    // "&Exit" by its text).
    EXPECT_EQ(bar[static_cast<qsizetype>(m)]->menuRole(), QAction::NoRole);
    for (std::size_t i = 0; i < menus[m].items.size(); ++i) {
      EXPECT_EQ(items[static_cast<qsizetype>(i)]->objectName().toStdString(), menus[m].items[i].first);
      EXPECT_EQ(items[static_cast<qsizetype>(i)]->text().toStdString(), menus[m].items[i].second);
      EXPECT_EQ(items[static_cast<qsizetype>(i)]->menuRole(), QAction::NoRole) << menus[m].items[i].first;
    }
  }
}

TEST_F(Form1Test, MissingStartFolderIsReportedAndTheProgramStaysWhereItStarted) {
  drive_.folder("elsewhere");
  fs::remove(drive_.path() / "Orvanta");
  start("C:\\elsewhere");
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::PathNotFound});
  // The message says which folder drive C: is here and how to choose another.
  const std::string detail = platform_->reportedErrors[0].detail();
  EXPECT_NE(detail.find("\"c:\\Orvanta\""), std::string::npos) << detail;
  EXPECT_NE(detail.find("\rDrive C: is the folder \"" + drive_.path().string() + "\", so \"c:\\Orvanta\" is \"" +
                        (drive_.path() / "Orvanta").string() + "\"."),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find("\rTo use another folder as drive C:, set the environment variable ORVANTA_DRIVE_C to it"),
            std::string::npos)
      << detail;
  EXPECT_EQ(platform_->curDir(), "C:\\elsewhere");
  choose("read2");
  EXPECT_EQ(canvas().size(), 23u);
}

// ---- The file commands -------------------------------------------------------

TEST_F(Form1Test, FilePromptsOfferTheCurrentDirectoryAndABackslash) {
  struct Prompt {
    const char* item;
    const char* prompt;
    const char* title;
  };
  const Prompt prompts[] = {
      {"input1", "Enter name of input file with data in USGS format:", "Input file"},
      {"output1", "Enter name of output file with data in Orvanta format:", "Output file"},
      {"input2", "Enter name of input file with data in PELTAR format:", "Input file"},
      {"output2", "Enter name of output file with fault data converted to focal-plane solutions:", "Output file"},
  };
  for (const Prompt& p : prompts) choose(p.item, {""});
  choose("hodir", {"\\"});
  for (const Prompt& p : prompts) choose(p.item, {""});

  ASSERT_EQ(platform_->inputBoxes.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    if (i == 4) continue;
    const auto& box = platform_->inputBoxes[i];
    const Prompt& p = prompts[i < 4 ? i : i - 5];
    SCOPED_TRACE(p.item);
    EXPECT_EQ(box.prompt, p.prompt);
    EXPECT_EQ(box.title, p.title);
    // The root of a drive already ends with a backslash.
    EXPECT_EQ(box.defaultText, i < 4 ? "C:\\Orvanta\\" : "C:\\\\");
    EXPECT_EQ(box.xTwips, 2000);
    EXPECT_EQ(box.yTwips, 2000);
  }
  EXPECT_TRUE(platform_->reportedErrors.empty());
}

TEST_F(Form1Test, SetHomeDirectoryOffersTheFolderAndCancelStays) {
  drive_.folder("Orvanta/torsk");
  choose("hodir", {"torsk"});
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta\\torsk");
  choose("hodir", {""});
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta\\torsk");
  ASSERT_EQ(platform_->inputBoxes.size(), 2u);
  const auto& box = platform_->inputBoxes[0];
  EXPECT_EQ(box.prompt, "Confirm OR Change the home-directory\rfor Orvanta programs:");
  EXPECT_EQ(box.title, "Setting Home directory");
  EXPECT_EQ(box.defaultText, "C:\\Orvanta");
  EXPECT_EQ(platform_->inputBoxes[1].defaultText, "C:\\Orvanta\\torsk");
  EXPECT_EQ(platform_->directoryChanges.back(), "C:\\Orvanta\\torsk");

  choose("hodir", {"nowhere"});
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::PathNotFound});
  EXPECT_EQ(platform_->curDir(), "C:\\Orvanta\\torsk");
}

TEST_F(Form1Test, ListFilesShowsTheDialogWithItsSettings) {
  choose("in1");
  ASSERT_EQ(platform_->fileDialogs.size(), 1u);
  EXPECT_EQ(platform_->fileDialogs[0],
            (platform::FileDialogSettings{"List files", "c:\\vantadir", "*.*", "All Files", "*.*"}));
  EXPECT_TRUE(platform_->reportedErrors.empty());
}

TEST_F(Form1Test, CancelledInputLeavesSlot2Closed) {
  write("usgs.txt", kThreeRecords);
  choose("input1", {"usgs.txt"});
  choose("input1", {""});
  choose("output1", {"slip.txt"});
  choose("run1");
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::BadFileNameOrNumber});
  EXPECT_NE(platform_->reportedErrors[0].detail().find("no input file is open"), std::string::npos);
  EXPECT_EQ(canvas(), (Lines{""}));
  EXPECT_EQ(read("slip.txt"), "");
}

TEST_F(Form1Test, DefaultTextConfirmedIsNoFile) {
  choose("input1", {"C:\\Orvanta\\"});
  ASSERT_EQ(platform_->reportedErrors.size(), 1u);
  EXPECT_NE(platform_->reportedErrors[0].detail().find("C:\\Orvanta\\"), std::string::npos);
}

TEST_F(Form1Test, OutputChosenTwiceLeavesTheFirstEmpty) {
  write("usgs.txt", kThreeRecords);
  write("first.txt", "old contents\r\n");
  choose("input1", {"usgs.txt"});
  platform_->yesNoAnswers = {platform::kAnswerYes};
  choose("output1", {"first.txt"});
  choose("output1", {"second.txt"});
  choose("run1");
  EXPECT_EQ(read("first.txt"), "");
  EXPECT_EQ(read("second.txt"), kThreeSlipLines);
}

// The input and the output file are never the same file, whichever is
// chosen first and however the second answer spells it; the file keeps its
// bytes and the slot chosen first stays open on it.
TEST_F(Form1Test, InputAndOutputAreNeverTheSameFileInEitherOrder) {
  drive_.folder("Orvanta/sub");
  write("same.txt", kThreeRecords);
  fs::create_symlink(inFolder("same.txt"), inFolder("link.txt"));
  const std::string spellings[] = {
      "same.txt", "SAME.TXT", ".\\same.txt", "sub\\..\\same.txt", "C:\\Orvanta\\Same.txt", "\\orvanta\\same.txt",
      inFolder("same.txt").string(), "link.txt",
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    // Output first (the file holds data: the user agrees to replace it),
    // then the same file as input.
    write("same.txt", kThreeRecords);
    platform_->yesNoAnswers = {platform::kAnswerYes};
    choose("output1", {"same.txt"});
    choose("input1", {spelling});
    ASSERT_EQ(reportedKinds(), std::vector{ErrorKind::FileAlreadyOpen});
    EXPECT_EQ(platform_->reportedErrors[0].detail(),
              "slot #2, " + quotedText(spelling) + ": the file is open in slot #3");
    platform_->reportedErrors.clear();
    // Slot #3 is still open on it, slot #2 closed.
    choose("run1");
    EXPECT_NE(platform_->reportedErrors.at(0).detail().find("no input file is open"), std::string::npos);
    platform_->reportedErrors.clear();

    // Input first, then the same file as output: refused before any question.
    write("same.txt", kThreeRecords);
    choose("input1", {"same.txt"});
    const std::size_t boxes = platform_->messageBoxes.size();
    choose("output1", {spelling});
    ASSERT_EQ(reportedKinds(), std::vector{ErrorKind::FileAlreadyOpen});
    EXPECT_EQ(platform_->messageBoxes.size(), boxes);
    EXPECT_EQ(read("same.txt"), kThreeRecords);
    platform_->reportedErrors.clear();
    choose("close1");
  }
}

TEST_F(Form1Test, OutputNamingTheInputFailsAndTheInputKeepsItsBytes) {
  write("usgs.txt", kThreeRecords);
  choose("input1", {"usgs.txt"});
  choose("output1", {"USGS.TXT"});
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::FileAlreadyOpen});
  EXPECT_EQ(read("usgs.txt"), kThreeRecords);
  // Slot #2 still reads it.
  choose("output1", {"slip.txt"});
  choose("run1");
  EXPECT_EQ(read("slip.txt"), kThreeSlipLines);
}

// An output answer that names a file holding data asks first; No leaves the
// file as it was and slot #3 closed. A new or empty file opens at once.
TEST_F(Form1Test, OutputOnAFileThatHoldsDataAsksFirst) {
  write("usgs.txt", kThreeRecords);
  write("data.txt", "precious\r\n");
  write("empty.txt", "");
  choose("input1", {"usgs.txt"});

  platform_->yesNoAnswers = {platform::kAnswerNo};
  choose("output1", {"DATA.txt"});
  ASSERT_EQ(platform_->messageBoxes.size(), 1u);
  const auto& box = platform_->messageBoxes[0];
  EXPECT_EQ(box.style, platform::kYesNo);
  EXPECT_EQ(box.title, "Output file");
  EXPECT_EQ(box.text, "\"DATA.txt\" names the file \"" + inFolder("data.txt").string() + "\", which holds data." +
                          "\rChosen as the output file, it is emptied now and the next run replaces its contents." +
                          "\rReplace it?");
  EXPECT_TRUE(platform_->yesNoAnswers.empty());
  EXPECT_EQ(read("data.txt"), "precious\r\n");
  choose("run1");
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::BadFileNameOrNumber});
  EXPECT_NE(platform_->reportedErrors[0].detail().find("no output file is open"), std::string::npos);

  // New and empty files ask nothing.
  for (const char* name : {"new.txt", "empty.txt"}) {
    SCOPED_TRACE(name);
    choose("input2", {"usgs.txt"});
    const std::size_t boxes = platform_->messageBoxes.size();
    choose("output2", {name});
    EXPECT_EQ(platform_->messageBoxes.size(), boxes);
    choose("run1");
    EXPECT_EQ(read(name), kThreeSlipLines);
  }

  // Yes replaces it.
  choose("input1", {"usgs.txt"});
  platform_->yesNoAnswers = {platform::kAnswerYes};
  choose("output1", {"data.txt"});
  EXPECT_TRUE(platform_->yesNoAnswers.empty());
  choose("run1");
  EXPECT_EQ(read("data.txt"), kThreeSlipLines);
  EXPECT_EQ(reportedKinds().size(), 1u);
}

// ---- The conversions --------------------------------------------------------

TEST_F(Form1Test, UsgsRunNumbersTheRecordsAndSaysDone) {
  write("usgs.txt", kThreeRecords);
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  choose("run1");
  EXPECT_EQ(canvas(), (Lines{" 1  2  3 Done!", ""}));
  EXPECT_EQ(read("slip.txt"), kThreeSlipLines);
  ASSERT_EQ(platform_->messageBoxes.size(), 1u);
  EXPECT_EQ(platform_->messageBoxes[0].text, "Job is done! End?");
  EXPECT_EQ(platform_->messageBoxes[0].title, "Finish");
  EXPECT_EQ(platform_->messageBoxes[0].style, platform::kOkOnly);

  // Both slots were closed: a second run fails at its first read, and the
  // message says what to do in the user's words.
  choose("run1");
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::BadFileNameOrNumber});
  EXPECT_EQ(platform_->reportedErrors[0].detail(),
            "no input file is open (slot #2): choose the input file first");
  EXPECT_EQ(canvas(), (Lines{" 1  2  3 Done!", ""}));
  EXPECT_EQ(platform_->messageBoxes.size(), 1u);
}

TEST_F(Form1Test, AFileSavedWithAByteOrderMarkConvertsAsOneWithout) {
  // An editor may begin a file with the UTF-8 byte-order mark: the count
  // behind it is still a number.
  write("usgs.txt", "\xEF\xBB\xBF" + std::string(kThreeRecords));
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  choose("run1");
  EXPECT_EQ(reportedKinds(), std::vector<ErrorKind>{});
  EXPECT_EQ(read("slip.txt"), kThreeSlipLines);
}

TEST_F(Form1Test, FilesChosenInOneMenuServeTheOther) {
  write("slip.txt", " 1 \r\n60 30 26 316\r\n");
  choose("input1", {"slip.txt"});
  choose("output1", {"C:\\Orvanta\\focal.txt"});
  choose("run2");
  EXPECT_EQ(canvas(), (Lines{"", "", "A new file C:\\Orvanta\\focal.txt of psaudo focal solutions is ready for PELTAR.", ""}));
  EXPECT_EQ(read("focal.txt"), " 2 \r\n" + zoneLine({"60", "30", "26", "316"}) + zoneLine({"64", "136", "30", "210"}));
  EXPECT_EQ(messageTitles(), (Lines{"Finish"}));
}

TEST_F(Form1Test, FailedRunClosesBothSlotsAndSaysWhatTheOutputHolds) {
  write("usgs.txt", "3\r\n30 60 -30\r\n200 20 45\r\n350 steep 120\r\n");
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  choose("run1");
  ASSERT_EQ(reportedKinds(), std::vector{ErrorKind::TypeMismatch});
  EXPECT_NE(platform_->reportedErrors[0].detail().find("\"usgs.txt\""), std::string::npos);
  EXPECT_NE(platform_->reportedErrors[0].detail().find("record 3"), std::string::npos);
  EXPECT_EQ(canvas(), (Lines{" 1  2  3 "}));
  // One message for the failure: the kind, the record, and what the output
  // file holds.
  EXPECT_TRUE(messageTitles().empty());
  EXPECT_NE(platform_->reportedErrors[0].detail().find("\"slip.txt\" is incomplete: it holds 2 records"),
            std::string::npos);
  EXPECT_EQ(read("slip.txt"), " 3 \r\n" + zoneLine({"60", "30", "26", "316"}) + zoneLine({"20", "200", "-14", "67"}));

  // Both slots are closed: the output file can be chosen as input now.
  choose("input2", {"slip.txt"});
  choose("output2", {"focal.txt"});
  choose("run2");
  EXPECT_EQ(reportedKinds().size(), 2u);  // the count said 3
  EXPECT_NE(platform_->reportedErrors.back().detail().find("it holds 4 records"), std::string::npos);
}

TEST_F(Form1Test, RunOf5000Records) {
  std::string input = "5000\r\n";
  for (int i = 0; i < 5000; ++i) input += "30 60 -30\r\n";
  write("usgs.txt", input);
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  choose("run1");
  EXPECT_TRUE(platform_->reportedErrors.empty());
  const std::string line = zoneLine({"60", "30", "26", "316"});
  const std::string out = read("slip.txt");
  EXPECT_EQ(out.size(), std::string(" 5000 \r\n").size() + 5000 * line.size());
  EXPECT_EQ(out.substr(out.size() - line.size()), line);
  ASSERT_EQ(canvas().size(), 2u);
  EXPECT_EQ(canvas()[0].substr(0, 12), " 1  2  3  4 ");
  // The line holds every record number and "Done!"; what the canvas keeps
  // of it and what it only counts make up the whole.
  std::size_t numbers = 0;
  for (int i = 1; i <= 5000; ++i) numbers += std::to_string(i).size() + 2;
  const auto* area = window_->findChild<Canvas*>(QStringLiteral("canvas"));
  EXPECT_EQ(canvas()[0].size() + area->droppedBytes(), numbers + 5);
  // The canvas draws its lines without laying out the whole of them.
  EXPECT_FALSE(window_->grab().isNull());
}

// The canvas keeps of a line only what can reach the right edge of the
// widest window and counts the rest, so its memory does not grow with the
// number of records printed on one line.
TEST_F(Form1Test, CanvasMemoryStaysFlatWhateverTheRecordCount) {
  Canvas canvas;
  canvas.setFont(window_->findChild<Canvas*>(QStringLiteral("canvas"))->font());
  std::uint64_t printed = 0;
  std::size_t keptAfter[2] = {};
  std::uint64_t record = 1;
  for (int half = 0; half < 2; ++half) {
    for (int i = 0; i < 200000; ++i, ++record) {
      const std::string number = " " + std::to_string(record) + " ";
      canvas.drawText(number);
      printed += number.size();
    }
    keptAfter[half] = canvas.lines().front().size();
  }
  canvas.endLine();
  canvas.drawText("Done!");
  EXPECT_EQ(keptAfter[0], keptAfter[1]);
  EXPECT_EQ(canvas.lines().front().size() + canvas.droppedBytes(), printed);
  EXPECT_EQ(canvas.lines().front().substr(0, 12), " 1  2  3  4 ");
  EXPECT_EQ(canvas.lines().back(), "Done!");
  // What is kept still reaches beyond the right edge of the screen.
  const QFontMetrics metrics(canvas.font());
  const int screenWidth = QGuiApplication::primaryScreen()->availableVirtualGeometry().width();
  EXPECT_GT(metrics.horizontalAdvance(QString::fromStdString(canvas.lines().front())), screenWidth);
  EXPECT_LT(keptAfter[0], 64u * 1024);
}

// While a run goes on the window shows how far it came, and a request to
// close the window waits for the run to end: nothing else runs inside it.
TEST_F(Form1Test, ALongRunRepaintsAsItGoesAndClosesOnlyAfterwards) {
  constexpr int kRecords = 1500;
  std::string input = std::to_string(kRecords) + "\r\n";
  for (int i = 0; i < kRecords; ++i) input += "30 60 -30\r\n";
  write("usgs.txt", input);
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});

  auto* canvas = window_->findChild<Canvas*>(QStringLiteral("canvas"));
  canvas->setRefreshInterval(std::chrono::milliseconds(0));
  struct PaintWatch : QObject {
    std::vector<std::string> shown;  // the first line at each paint
    const Canvas* canvas = nullptr;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) shown.push_back(canvas->lines().front());
      return false;
    }
  } watch;
  watch.canvas = canvas;
  canvas->installEventFilter(&watch);
  // A close request that arrives while the run goes on.
  bool closedDuringRun = false;
  QTimer::singleShot(0, window_.get(), [this, &closedDuringRun] {
    window_->close();
    closedDuringRun = !window_->isVisible();
  });
  choose("run1");
  canvas->removeEventFilter(&watch);

  EXPECT_TRUE(platform_->reportedErrors.empty());
  EXPECT_FALSE(closedDuringRun);
  const std::string line = zoneLine({"60", "30", "26", "316"});
  EXPECT_EQ(read("slip.txt").size(), std::string(" 1500 \r\n").size() + kRecords * line.size());
  // Paints came while the record numbers were still being printed.
  const auto midRun = std::count_if(watch.shown.begin(), watch.shown.end(),
                                    [](const std::string& first) { return first.find("Done!") == std::string::npos; });
  EXPECT_GE(midRun, 2);
  // The close asked for during the run came after it: the run said it was
  // done, then the window closed.
  EXPECT_EQ(messageTitles(), (Lines{"Finish"}));
  EXPECT_FALSE(window_->isVisible());
}

// ---- The help page and the end ----------------------------------------------

TEST_F(Form1Test, HelpPagePrintedTwiceFollowsTheRun) {
  write("usgs.txt", "1\r\n30 60 -30\r\n");
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  choose("run1");
  choose("read2");
  choose("read2");
  const Lines& lines = canvas();
  ASSERT_EQ(lines.size(), 1u + 22 + 22 + 1);
  EXPECT_EQ(lines[0], " 1 Done!");
  EXPECT_EQ(lines[1], "                Conversion of focal-plane data");
  EXPECT_EQ(lines[22], "");
  EXPECT_EQ(lines[23], lines[1]);
  EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 23), Lines(lines.begin() + 23, lines.begin() + 45));
  EXPECT_EQ(lines.back(), "");
}

TEST_F(Form1Test, CloseAllAndExitWriteOutAndCloseTheSlots) {
  write("usgs.txt", kThreeRecords);
  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  choose("close1");
  choose("run1");
  EXPECT_EQ(reportedKinds(), std::vector{ErrorKind::BadFileNameOrNumber});

  choose("input1", {"usgs.txt"});
  choose("output1", {"slip.txt"});
  ASSERT_TRUE(window_->isVisible());
  choose("end1");
  EXPECT_FALSE(window_->isVisible());
  // Nothing is open any more: the input file can be written again.
  platform_->yesNoAnswers = {platform::kAnswerYes};
  choose("output1", {"usgs.txt"});
  EXPECT_EQ(reportedKinds().size(), 1u);
}

}  // namespace
}  // namespace orvanta::convert
