/*
 * Drives the calculator window through its widgets and checks what it shows, computes and writes.
 * Each test builds a DirectWindow on a ScriptedPlatform rooted in a temporary folder and finds
 * controls by object name. Tests type with setText, start conversions by double-click and work the
 * log by button click. Failures are read afterwards from the platform's reportedErrors list, in
 * order, and the field texts are checked afterwards to see which fields were written before a
 * failure. Geometry is given in twips and turned into pixels through the platform, and the log
 * file is read back from disk byte for byte.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DirectWindow.h"
#include "platform/ScriptedPlatform.h"
#include "textrec/RuntimeError.h"
#include "testsupport/TestApplication.h"

namespace orvanta::direct {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedPlatform;

// Widgets can be made only once a QApplication exists; SetUp calls this before it builds any
// window.
void ensureApplication() {
  testsupport::ensureApplication<QApplication>("direct_window_tests");
}

// The fields whose texts a case checks, in this order.
const char* const kFields[] = {"tk1", "tk2", "tk3", "sumk", "DIP", "ALPHA"};
using Texts = std::vector<std::string>;
// The six fields at start-up, in kFields order: sumk, DIP and ALPHA hold captions, not numbers, so
// a conversion that reads them at once fails, as StartUpPlungeIsNoNumber shows.
const Texts kStartUpTexts = {"72.6", "71.8", "25.6", "Sum Squares", "Plunge", "Trend"};

// The window in a scripted platform whose current directory C:\Orvanta is a
// temporary folder.
class DirectWindowTest : public testing::Test {
 protected:
  // The folder is created before the platform and the window exist, so the start-up directory is
  // there when the window opens; an invalid temporary folder stops the test at once.
  void SetUp() override {
    ensureApplication();
    ASSERT_TRUE(drive_.isValid());
    fs::create_directory(folder());
    platform_ = std::make_unique<ScriptedPlatform>(drive_.path().toStdString(), "C:\\Orvanta");
    restart();
  }

  // The window is destroyed before the check, so a directory change made while it is torn down is
  // caught too.
  void TearDown() override {
    window_.reset();
    EXPECT_TRUE(platform_->directoryChanges.empty()) << "the program changed directory";
  }

  // make_unique builds the new window before the assignment destroys the old one; the platform,
  // with its list of reported errors, stays the same across restarts.
  void restart() {
    window_ = std::make_unique<DirectWindow>(*platform_);
    platform_->showFirstWindow(*window_, platform::WindowStyle::Normal);
  }

  // The folder set up for C:\Orvanta, and DIRECT.OUT inside it, where the log is looked for.
  fs::path folder() const { return fs::path(drive_.path().toStdString()) / "Orvanta"; }
  fs::path logPath() const { return folder() / "DIRECT.OUT"; }

  // Searches every descendant by object name; a missing name throws, so a renamed control fails
  // the test with its name instead of dereferencing null.
  QLineEdit& field(const char* name) {
    auto* found = window_->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (found == nullptr) throw std::logic_error(std::string("no field ") + name);
    return *found;
  }
  void click(const char* button) {
    auto* found = window_->findChild<QPushButton*>(QString::fromLatin1(button));
    if (found == nullptr) throw std::logic_error(std::string("no button ") + button);
    QTest::mouseClick(found, Qt::LeftButton);
  }
  // Conversions start on a double-click of a field, not on a button.
  void doubleClick(const char* name) { QTest::mouseDClick(&field(name), Qt::LeftButton); }

  // The texts in kFields order, so one vector comparison shows every field at once.
  Texts texts() {
    Texts result;
    for (const char* name : kFields) result.push_back(field(name).text().toStdString());
    return result;
  }
  // Only the kinds, in the order reported; details are compared separately where a case gives one.
  std::vector<ErrorKind> reportedKinds() const {
    std::vector<ErrorKind> kinds;
    for (const RuntimeError& error : platform_->reportedErrors) kinds.push_back(error.kind());
    return kinds;
  }
  // nullopt when DIRECT.OUT is no regular file, which tells a missing log, or a folder of that
  // name, from an empty one; binary mode keeps each \r\n as written.
  std::optional<std::string> logText() const {
    if (!fs::is_regular_file(logPath())) return std::nullopt;
    std::ifstream file(logPath(), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }
  // The tables give positions and sizes in twips; converting through the platform keeps the
  // expectations at whatever scale it uses.
  int px(int twips) const { return platform_->twipsToPixels(twips); }

  // Destroyed in reverse order: the window first, then the platform, then the temporary folder,
  // which QTemporaryDir removes with its contents.
  QTemporaryDir drive_;
  std::unique_ptr<ScriptedPlatform> platform_;
  std::unique_ptr<DirectWindow> window_;
};

// ---- The window as it opens -------------------------------------------------

struct ControlCase {
  const char* name;
  const char* text;
  int left, top, width, height;  // twips
};

// One row for each direct child of the window; Label8's caption is the exact concatenation, blank
// padding included, so a changed space fails the text check.
const ControlCase kControls[] = {
    {"Label5", "Directional angles of a LINE", 120, 120, 3135, 375},
    {"Label8",
    "Enter input data:                            "
    "3 angles OR plunge/trend.        "
    "Then:                            "
    "double-click opposite  green label",
     4080, 120, 3495, 1335},
    {"tk1", "72.6", 3240, 600, 615, 375},
    {"Label1", "Angle with VERTICAL-DOWN axis", 480, 720, 2535, 255},
    {"tk2", "71.8", 3240, 1200, 615, 375},
    {"Label2", "Angle with HORIZONTAL-NORTH axis", 360, 1320, 2895, 255},
    {"Label7", "Saving input/output to a file named  DIRECT.OUT", 4920, 1560, 1815, 495},
    {"tk3", "25.6", 3240, 1800, 615, 375},
    {"Label3", "Angle with HORIZONTAL-EAST axis", 360, 1920, 2655, 255},
    {"Command2", "OPEN", 4920, 2160, 855, 375},
    {"Command3", "CLOSE", 5880, 2160, 855, 375},
    {"Label6", "Sum of squares (=1.0)", 840, 2280, 1695, 255},
    {"sumk", "Sum Squares", 2760, 2280, 1095, 375},
    {"Command4", "Save Last Case", 4920, 2640, 1815, 375},
    {"Label4", "Plunge / Trend ", 360, 3000, 1815, 255},
    {"DIP", "Plunge", 2400, 3000, 615, 375},
    {"ALPHA", "Trend", 3240, 3000, 735, 375},
    {"Command1", "EXIT", 6840, 3240, 1095, 495},
};

// Any other widget type gives a marker text, so a control of the wrong kind fails the comparison
// instead of being skipped.
QString controlText(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (const auto* field = qobject_cast<const QLineEdit*>(&control)) return field->text();
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) return button->text();
  return QStringLiteral("<not a label, field or button>");
}

TEST_F(DirectWindowTest, OpensWithItsCaptionSizeAndControls) {
  EXPECT_EQ(window_->windowTitle().toStdString(),
            "Two-way conversion between Directional Angles  &  Plunge / Trend of a line");
  // Left 180, top 3180, width 8160 and height 3828 twips, each turned into pixels on its own.
  EXPECT_EQ(window_->geometry(), QRect(px(180), px(3180), px(8160), px(3828)));
  // The window was shown as the first window exactly once, in the Normal style.
  EXPECT_EQ(platform_->firstWindowStyles, std::vector{platform::WindowStyle::Normal});
  // The icon of the calculator's desktop entry, drawn: some pixels not blank.
  const QImage icon = window_->windowIcon().pixmap(32, 32).toImage();
  ASSERT_FALSE(icon.isNull());
  // The centre pixel of a 32 by 32 rendering must not be fully transparent, so an icon that loaded
  // blank fails.
  EXPECT_NE(icon.pixelColor(16, 16).alpha(), 0);

  // Direct children only, so the count says the window holds exactly the table's controls and no
  // extra one.
  const auto children = window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  EXPECT_EQ(children.size(), std::size(kControls));
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    const auto* control = window_->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(controlText(*control).toStdString(), c.text);
    EXPECT_EQ(control->geometry(), QRect(px(c.left), px(c.top), px(c.width), px(c.height)));
  }
}

TEST_F(DirectWindowTest, ControlsHaveTheirColoursFontsAndAlignment) {
  struct Colour {
    const char* name;
    QPalette::ColorRole role;
    QColor colour;
  };
  const Colour colours[] = {
      {"Label5", QPalette::Window, QColor(255, 0, 0)},
      {"Label8", QPalette::Window, QColor(0, 0, 255)},
      {"Label8", QPalette::WindowText, QColor(255, 255, 255)},
      {"tk1", QPalette::Base, QColor(0, 255, 0)},
      {"Label7", QPalette::Window, QColor(255, 255, 0)},
      {"Label6", QPalette::Window, QColor(255, 0, 0)},
      {"Label4", QPalette::Window, QColor(128, 255, 255)},
      {"DIP", QPalette::Base, QColor(0, 255, 0)},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.name);
    const auto* control = window_->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->palette().color(c.role), c.colour);
    // A Window colour shows only when the control fills its background, so the palette alone would
    // pass an unpainted label.
    if (c.role == QPalette::Window) {
      EXPECT_TRUE(control->autoFillBackground());
    }
  }
  // tk2 must not share tk1's green, so the colour is set per field and not for every line edit.
  EXPECT_NE(field("tk2").palette().color(QPalette::Base), QColor(0, 255, 0));

  for (const char* name : {"Label5", "Label8", "Label4"}) {
    SCOPED_TRACE(name);
    const QFont font = window_->findChild<QLabel*>(QString::fromLatin1(name))->font();
    EXPECT_EQ(font.family(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_TRUE(font.bold());
  }
  for (const char* name : {"Label5", "Label7", "Label4"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(window_->findChild<QLabel*>(QString::fromLatin1(name))->alignment() &
                Qt::AlignHCenter);
  }
  EXPECT_TRUE(field("tk1").alignment() & Qt::AlignHCenter);
  const auto* instructions = window_->findChild<QLabel*>(QStringLiteral("Label8"));
  EXPECT_TRUE(instructions->wordWrap());
  EXPECT_EQ(instructions->frameShape(), QFrame::Box);
}

// A one-line caption is drawn whole inside its box and centred in it, at
// scale 1 and 2: no descender cut off at the bottom (the "g" of "Plunge /
// Trend "), no letter set against the top (the "(" of "Sum of squares
// (=1.0)").
TEST_F(DirectWindowTest, OneLineCaptionsAreCentredInTheirBoxes) {
  // A row holds ink when any pixel differs from the label's own background; with a box 17 rows
  // high and ink on rows 4 to 12, room above is 4 and below is 17 - 1 - 12 = 4.
  for (const char* name : {"Label5", "Label1", "Label2", "Label3", "Label6", "Label4"}) {
    auto* label = window_->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr);
    const QRgb background = label->palette().color(QPalette::Window).rgb();
    // Scale 2 renders at twice the resolution, so rows and room are counted in device pixels.
    for (const int scale : {1, 2}) {
      SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(scale));
      QImage image(label->size() * scale, QImage::Format_RGB32);
      image.setDevicePixelRatio(scale);
      label->render(&image);
      std::vector<int> inkRows;
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          if (image.pixel(x, y) != background) {
            inkRows.push_back(y);
            break;
          }
        }
      }
      ASSERT_FALSE(inkRows.empty()) << "no caption drawn";
      const int roomAbove = inkRows.front();
      const int roomBelow = image.height() - 1 - inkRows.back();
      EXPECT_GE(roomAbove, 1) << "the caption touches the top of its box";
      EXPECT_GE(roomBelow, 1) << "the caption is cut at the bottom";
      EXPECT_LE(std::abs(roomAbove - roomBelow), 1)
          << "room above " << roomAbove << ", below " << roomBelow << " (device pixels)";
    }
  }
}

// Walks the focus chain from tk1 and keeps the controls that take tab focus, stopping on the
// return to tk1 or after 20 names in case the chain never closes.
TEST_F(DirectWindowTest, FocusStartsInTk1AndFollowsTheTabOrder) {
  EXPECT_EQ(window_->focusWidget(), &field("tk1"));
  std::vector<std::string> order;
  QWidget* control = &field("tk1");
  do {
    if (control->focusPolicy() & Qt::TabFocus) order.push_back(control->objectName().toStdString());
    control = control->nextInFocusChain();
  } while (control != &field("tk1") && order.size() < 20);
  // Not the order on screen: EXIT (Command1) comes right after ALPHA and before the sum field and
  // the log buttons.
  const std::vector<std::string> expected = {"tk1",      "tk2",      "tk3",      "DIP",
                                             "ALPHA",    "Command1", "sumk",     "Command2",
                                             "Command3", "Command4"};
  EXPECT_EQ(order, expected);
}

// ---- Conversions ------------------------------------------------------------

struct ConversionCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> typed;  // field, text
  std::vector<const char*> doubleClicks;
  Texts expected;                     // tk1, tk2, tk3, sumk, DIP, ALPHA
  std::optional<ErrorKind> failure;   // reported once
  const char* detail;                 // its detail, where the case checks it
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class Conversion : public DirectWindowTest, public testing::WithParamInterface<ConversionCase> {};

// Texts are checked even when a conversion fails, which shows the fields written before the
// failure, such as V in AlongTheNorthAxis.
TEST_P(Conversion, WritesTheFieldsInOrder) {
  const ConversionCase& c = GetParam();
  // Every text is set before any double-click, so all of a case's conversions see the typed
  // values.
  for (const auto& [name, text] : c.typed) field(name).setText(QString::fromLatin1(text));
  for (const char* name : c.doubleClicks) doubleClick(name);
  EXPECT_EQ(texts(), c.expected);
  if (!c.failure) {
    EXPECT_TRUE(platform_->reportedErrors.empty());
    return;
  }
  // Exactly one report of the expected kind; a second report, or none, fails here before the
  // detail is read.
  ASSERT_EQ(reportedKinds(), std::vector{*c.failure});
  if (c.detail != nullptr) {
    EXPECT_EQ(platform_->reportedErrors[0].detail(), c.detail);
  }
  EXPECT_TRUE(window_->isVisible()) << "a failure does not end the program";
}

// A DIP double-click fills the sum field while a tk1 double-click leaves it as it was, as
// StartUpAngles and Plunge30Trend120 show; ThereAndBack gives trend 119.98 because the angles were
// cut on the way out; BlanksAroundNumbers shows that the fields read keep their blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversion,
    testing::Values(
        ConversionCase{"StartUpAngles", {}, {"DIP"},
                       {"72.6", "71.8", "25.6", "1", "17.4", "70.89"}, {}, nullptr},
        ConversionCase{"Plunge30Trend120", {{"DIP", "30"}, {"ALPHA", "120"}}, {"tk1"},
                       {"60", "115.65", "41.4", "Sum Squares", "30", "120"}, {}, nullptr},
        ConversionCase{"ThereAndBack", {{"DIP", "30"}, {"ALPHA", "120"}}, {"tk1", "DIP"},
                       {"60", "115.65", "41.4", "1", "30", "119.98"}, {}, nullptr},
        ConversionCase{"BlanksAroundNumbers", {{"DIP", " 30 "}, {"ALPHA", "120  "}}, {"tk1"},
                       {"60", "115.65", "41.4", "Sum Squares", " 30 ", "120  "}, {}, nullptr},
        // Messages name a field by the words the window shows for it.
        ConversionCase{"StartUpPlungeIsNoNumber", {}, {"tk1"}, kStartUpTexts,
                       ErrorKind::TypeMismatch,
                       R"(the plunge (DIP) holds "Plunge", not a number)"},
        ConversionCase{"TrendIsText", {{"DIP", "30"}, {"ALPHA", "abc"}}, {"tk1"},
                       {"72.6", "71.8", "25.6", "Sum Squares", "30", "abc"},
                       ErrorKind::TypeMismatch, R"(the trend (ALPHA) holds "abc", not a number)"},
        ConversionCase{"EmptyAngle", {{"tk2", ""}}, {"DIP"},
                       {"72.6", "", "25.6", "Sum Squares", "Plunge", "Trend"},
                       ErrorKind::TypeMismatch,
                       R"(the angle with HORIZONTAL-NORTH axis (tk2) holds "", not a number)"},
        ConversionCase{"FirstAngleIsText", {{"tk1", "up"}}, {"DIP"},
                       {"up", "71.8", "25.6", "Sum Squares", "Plunge", "Trend"},
                       ErrorKind::TypeMismatch,
                       R"(the angle with VERTICAL-DOWN axis (tk1) holds "up", not a number)"},
        // Pasted or typed control characters are shown escaped, never raw.
        ConversionCase{"NewlineInAnAngle", {{"tk3", "25.6\n1"}}, {"DIP"},
                       {"72.6", "71.8", "25.6\n1", "Sum Squares", "Plunge", "Trend"},
                       ErrorKind::TypeMismatch,
                       R"(the angle with HORIZONTAL-EAST axis (tk3) holds "25.6\n1", )"
                       "not a number"},
        ConversionCase{"EscapeSequenceInTheTrend", {{"DIP", "30"}, {"ALPHA", "\x1b[2J120"}},
                       {"tk1"}, {"72.6", "71.8", "25.6", "Sum Squares", "30", "\x1b[2J120"},
                       ErrorKind::TypeMismatch,
                       R"(the trend (ALPHA) holds "\x1b[2J120", not a number)"},
        // 1e-320 + 90 is 90: along the north axis, after V is written. The
        // message shows the plunge as typed, not its 330-character plain form.
        ConversionCase{"TinyPlungeAlongTheNorthAxis", {{"DIP", "1e-320"}, {"ALPHA", "0"}},
                       {"tk1"}, {"90", "71.8", "25.6", "Sum Squares", "1e-320", "0"},
                       ErrorKind::DivisionByZero,
                       "the angle with the horizontal-north axis of the line with plunge 1e-320 "
                       "and trend 0 (a line along an axis)"},
        // V is written before N divides by zero.
        ConversionCase{"AlongTheNorthAxis", {{"DIP", "0"}, {"ALPHA", "0"}}, {"tk1"},
                       {"90", "71.8", "25.6", "Sum Squares", "0", "0"},
                       ErrorKind::DivisionByZero, nullptr},
        ConversionCase{"AlongTheEastAxis", {{"DIP", "0"}, {"ALPHA", "90"}}, {"tk1"},
                       {"90", "90", "25.6", "Sum Squares", "0", "90"},
                       ErrorKind::DivisionByZero, nullptr},
        ConversionCase{"StraightDownFromPlunge", {{"DIP", "90"}, {"ALPHA", "10"}}, {"tk1"},
                       {"72.6", "71.8", "25.6", "Sum Squares", "90", "10"},
                       ErrorKind::DivisionByZero, nullptr},
        // The sum is refreshed before the plunge divides by zero.
        ConversionCase{"StraightUpFromAngles", {{"tk1", "180"}, {"tk2", "90"}, {"tk3", "90"}},
                       {"DIP"}, {"180", "90", "90", "1", "Plunge", "Trend"},
                       ErrorKind::DivisionByZero, nullptr}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// QSignalSpy counts every textChanged of sumk from here on; one DIP double-click must change it
// exactly once.
TEST_F(DirectWindowTest, TheSumFieldRefreshesOnceAndSameTextRaisesNoChange) {
  QSignalSpy changes(&field("sumk"), &QLineEdit::textChanged);
  doubleClick("DIP");
  EXPECT_EQ(changes.count(), 1);
  // The nested refresh relies on this: assigning the text a field already
  // shows raises no change event.
  field("sumk").setText(field("sumk").text());
  EXPECT_EQ(changes.count(), 1);
}

// Whatever touches the sum field, it shows the check value of the angles.
TEST_F(DirectWindowTest, TheSumFieldCannotBeEdited) {
  struct Touch {
    const char* name;
    std::function<void(QLineEdit&)> touch;
  };
  const Touch touches[] = {
      {"click", [](QLineEdit& f) { QTest::mouseClick(&f, Qt::LeftButton); }},
      {"digit key", [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_5); }},
      {"typed text", [](QLineEdit& f) { QTest::keyClicks(&f, "5x"); }},
      {"backspace", [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_Backspace); }},
      {"pasted text", [](QLineEdit& f) { f.insert(QStringLiteral("5")); }},
  };
  // Each touch runs on a fresh window: with angles 60, 45, 60 the squared cosines give 0.25 + 0.5
  // + 0.25 = 1, and with tk3 = 0 they give 0.25 + 0.5 + 1 = 1.75.
  for (const Touch& t : touches) {
    SCOPED_TRACE(t.name);
    restart();
    field("tk1").setText(QStringLiteral("60"));
    field("tk2").setText(QStringLiteral("45"));
    field("tk3").setText(QStringLiteral("60"));
    t.touch(field("sumk"));
    EXPECT_EQ(field("sumk").text().toStdString(), "1");
    field("tk3").setText(QStringLiteral("0"));
    t.touch(field("sumk"));
    EXPECT_EQ(field("sumk").text().toStdString(), "1.75");
  }
  // Checked once after every restart, since the platform and its list outlive each window, so a
  // report from any touch fails here.
  EXPECT_TRUE(platform_->reportedErrors.empty());
}

// ---- The case log -----------------------------------------------------------

enum class Step { Open, Save, Close, Exit, CloseWindow };

struct Failure {
  ErrorKind kind;
  const char* detail = nullptr;  // checked where given
};

// lines holds the expected file line by line without line ends; an empty vector would mean an
// empty file, unlike nullopt.
struct LogCase {
  const char* name;
  bool folderInTheWay;  // a folder named DIRECT.OUT
  std::vector<Step> steps;
  std::vector<Failure> failures;
  std::optional<std::vector<std::string>> lines;  // nothing: no file
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

const std::string kHeader =
    "line data: angles with vertical-down, horizontal-north,horizontal-east,plunge,trend";
// The start-up texts at columns 0, 14, 28, 42 and 56.
const std::string kStartUpCase = "72.6          71.8          25.6          Plunge        Trend";
// The log's failures as the user sees them: the file and the button to click.
const Failure kNotOpen{ErrorKind::BadFileNameOrNumber,
                       "the log DIRECT.OUT is not open: click OPEN first"};
const Failure kAlreadyOpen{ErrorKind::FileAlreadyOpen,
                           "the log DIRECT.OUT is already open: click CLOSE first"};

class CaseLog : public DirectWindowTest, public testing::WithParamInterface<LogCase> {};

// Runs the clicks in order, then checks the reported kinds and their details, the bytes of
// DIRECT.OUT, whether the window is still shown, and that no field changed.
TEST_P(CaseLog, HoldsTheLinesWritten) {
  const LogCase& c = GetParam();
  // A folder named DIRECT.OUT is made before any click, so opening the log cannot create the file.
  if (c.folderInTheWay) fs::create_directory(logPath());
  for (const Step step : c.steps) {
    switch (step) {
      case Step::Open: click("Command2"); break;
      case Step::Save: click("Command4"); break;
      case Step::Close: click("Command3"); break;
      case Step::Exit: click("Command1"); break;
      case Step::CloseWindow: window_->close(); break;
    }
  }
  std::vector<ErrorKind> kinds;
  for (const Failure& failure : c.failures) kinds.push_back(failure.kind);
  ASSERT_EQ(reportedKinds(), kinds);
  // Indexing by i holds because the assertion above made the report count equal to the failure
  // count.
  for (std::size_t i = 0; i < c.failures.size(); ++i) {
    if (c.failures[i].detail != nullptr) {
      EXPECT_EQ(platform_->reportedErrors[i].detail(), c.failures[i].detail);
    }
  }
  std::optional<std::string> expected;
  if (c.lines) {
    expected.emplace();
    // Every line in the log ends with \r\n, the last one included.
    for (const std::string& line : *c.lines) *expected += line + "\r\n";
  }
  EXPECT_EQ(logText(), expected);
  // Only a run whose last step is EXIT or closing the window ends with the window hidden; any
  // other sequence leaves it shown, failures included.
  const bool ended = !c.steps.empty() &&
                     (c.steps.back() == Step::Exit || c.steps.back() == Step::CloseWindow);
  EXPECT_EQ(window_->isVisible(), !ended);
  EXPECT_EQ(texts(), kStartUpTexts) << "the log reads and writes no field";
}

using enum Step;
// OpenTwiceKeepsTheLog: the second OPEN is refused and the later save goes into the same log,
// header not repeated; ReopenStartsEmpty: opening after CLOSE leaves only the new header;
// LogCannotBeCreated: the failed OPEN leaves the log closed, so SAVE then reports it is not open.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseLog,
    testing::Values(
        LogCase{"OpenSaveSaveClose", false, {Open, Save, Save, Close}, {},
                std::vector{kHeader, kStartUpCase, kStartUpCase}},
        LogCase{"OpenWritesTheHeaderAtOnce", false, {Open, Close}, {}, std::vector{kHeader}},
        // A saved case is on disk when the click ends, so a program that is
        // killed afterwards loses nothing.
        LogCase{"SavedCasesReachTheDiskBeforeClose", false, {Open, Save, Save}, {},
                std::vector{kHeader, kStartUpCase, kStartUpCase}},
        LogCase{"SaveBeforeOpen", false, {Save}, {kNotOpen}, std::nullopt},
        LogCase{"SaveAfterClose", false, {Open, Close, Save}, {kNotOpen}, std::vector{kHeader}},
        LogCase{"OpenTwiceKeepsTheLog", false, {Open, Save, Open, Save, Close}, {kAlreadyOpen},
                std::vector{kHeader, kStartUpCase, kStartUpCase}},
        LogCase{"ReopenStartsEmpty", false, {Open, Save, Close, Open, Close}, {},
                std::vector{kHeader}},
        LogCase{"CloseWithNothingOpen", false, {Close, Close}, {}, std::nullopt},
        LogCase{"ExitKeepsEverySavedLine", false, {Open, Save, Save, Exit}, {},
                std::vector{kHeader, kStartUpCase, kStartUpCase}},
        LogCase{"ClosingTheWindowKeepsEverySavedLine", false, {Open, Save, CloseWindow}, {},
                std::vector{kHeader, kStartUpCase}},
        LogCase{"LogCannotBeCreated", true, {Open, Save},
                {{ErrorKind::PathFileAccessError}, kNotOpen}, std::nullopt}),
    [](const testing::TestParamInfo<LogCase>& info) { return info.param.name; });

// Unreadable texts are saved without any report and the sum field is not written; "not a number"
// ends at column 26, then 2 blanks reach tk3's column 28 and the empty tk3 still takes 14, so
// "thirty" starts at 42.
TEST_F(DirectWindowTest, SaveWritesTheTextsAsTheyStand) {
  field("tk1").setText(QStringLiteral("  60"));
  field("tk2").setText(QStringLiteral("not a number"));
  field("tk3").setText(QString());
  field("DIP").setText(QStringLiteral("thirty"));
  click("Command2");
  click("Command4");
  click("Command3");
  EXPECT_EQ(logText(), kHeader + "\r\n" + "  60          not a number                thirty        Trend\r\n");
  EXPECT_TRUE(platform_->reportedErrors.empty());
}

}  // namespace
}  // namespace orvanta::direct
