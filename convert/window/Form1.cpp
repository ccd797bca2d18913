#include "Form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <filesystem>
#include <functional>
#include <system_error>

#include "Canvas.h"
#include "textrec/RuntimeError.h"

namespace orvanta::convert {
namespace {

constexpr const char* kStartFolder = "c:\\Orvanta";
constexpr int kBoxLeft = 2000;  // twips, for every input box
constexpr int kBoxTop = 2000;

constexpr const char* kUsgsInputPrompt = "Enter name of input file with data in USGS format:";
constexpr const char* kOrvantaOutputPrompt = "Enter name of output file with data in Orvanta format:";
constexpr const char* kPeltarInputPrompt = "Enter name of input file with data in PELTAR format:";
constexpr const char* kFocalOutputPrompt =
    "Enter name of output file with fault data converted to focal-plane solutions:";

// The file-open dialog of "List files" only lets the user look at files.
const platform::FileDialogSettings kCommonDialog1 = {
    "List files", "c:\\vantadir", "*.*", "All Files", "*.*"};

// The font the canvas prints in; Liberation Serif has the same metrics
// where Times New Roman is not installed.
QFont canvasFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
  font.setStyleHint(QFont::Serif);
  font.setPointSize(12);
  font.setBold(true);
  return font;
}

// Runs a step when the scope ends, however it ends.
class AtScopeExit {
 public:
  explicit AtScopeExit(std::function<void()> step) : step_(std::move(step)) {}
  ~AtScopeExit() { step_(); }
  AtScopeExit(const AtScopeExit&) = delete;
  AtScopeExit& operator=(const AtScopeExit&) = delete;

 private:
  std::function<void()> step_;
};

// Whether a file the output answer names holds data that opening it for
// output would throw away: a regular file (not followed through a link,
// which the slot refuses anyway) that is not empty.
bool holdsData(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  return !ec && size > 0;
}

std::string recordsText(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

}  // namespace

Form1::Form1(platform::Platform& platform, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      // A failed conversion closes both slots; printed lines reach their
      // files at the end of every event.
      guard_(platform, [this] { restoreAfterFailure(); }, [this] { slots_.flushAll(); }),
      slots_([&platform](const std::string& path) { return platform.resolve(path); }) {
  createWindow();
  createCanvas();
  createMenus();
  connectEvents();
  startUp();
}

Form1::~Form1() = default;

void Form1::createWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Fault data processing for Orvanta"));
  setWindowIcon(QIcon(QStringLiteral(":/convert/convert.svg")));
  move(platform_.twipsToPixels(1692), platform_.twipsToPixels(2136));
}

void Form1::createCanvas() {
  canvas_ = new Canvas(this);
  canvas_->setObjectName(QStringLiteral("canvas"));
  QPalette palette = canvas_->palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 255));
  palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
  canvas_->setPalette(palette);
  canvas_->setFont(canvasFont());
  setCentralWidget(canvas_);
}

void Form1::createMenus() {
  file2_ = addMenu("file2", "&File");
  hodir_ = addItem(*file2_, "hodir", "&Set home directory");
  in1_ = addItem(*file2_, "in1", "&List files");
  close1_ = addItem(*file2_, "close1", "&Close all open files");
  end1_ = addItem(*file2_, "end1", "&Exit");

  file1_ = addMenu("file1", "&Convert USGS");
  input1_ = addItem(*file1_, "input1", "&Input file (required)");
  output1_ = addItem(*file1_, "output1", "&Output file (required)");
  run1_ = addItem(*file1_, "run1", "&Run calculations");

  dbl1_ = addMenu("dbl1", "&Fault to Focal convertion");
  input2_ = addItem(*dbl1_, "input2", "&Input file (required)");
  output2_ = addItem(*dbl1_, "output2", "&Output file (required)");
  run2_ = addItem(*dbl1_, "run2", "&Run calculations");

  read1_ = addMenu("read1", "&Help");
  read2_ = addItem(*read1_, "read2", "&Convert USGS");

  // The client area below the menu bar has the window's size.
  resize(platform_.twipsToPixels(4908), menuBar()->sizeHint().height() + platform_.twipsToPixels(3324));
}

void Form1::connectEvents() {
  connect(hodir_, &QAction::triggered, this, &Form1::hodir_triggered);
  connect(in1_, &QAction::triggered, this, &Form1::in1_triggered);
  connect(close1_, &QAction::triggered, this, &Form1::close1_triggered);
  connect(end1_, &QAction::triggered, this, &Form1::end1_triggered);
  connect(input1_, &QAction::triggered, this, &Form1::input1_triggered);
  connect(output1_, &QAction::triggered, this, &Form1::output1_triggered);
  connect(run1_, &QAction::triggered, this, &Form1::run1_triggered);
  connect(input2_, &QAction::triggered, this, &Form1::input2_triggered);
  connect(output2_, &QAction::triggered, this, &Form1::output2_triggered);
  connect(run2_, &QAction::triggered, this, &Form1::run2_triggered);
  connect(read2_, &QAction::triggered, this, &Form1::read2_triggered);
}

void Form1::startUp() {
  // A missing folder is reported, with where drive C: is and how to move
  // it; the program stays where it started.
  startingUp_ = true;
  guard_.run([this] {
    startFolderNative_ = platform_.resolve(kStartFolder).string();
    driveCNative_ = platform_.resolve("c:\\").string();
    platform_.chDir(kStartFolder);
  });
  startingUp_ = false;
}

std::string Form1::startFolderHelp() const {
  std::string text;
  if (!driveCNative_.empty()) {
    text += "Drive C: is the folder " + quotedText(driveCNative_) + ", so " + quotedText(kStartFolder) + " is " +
            quotedText(startFolderNative_) + ".";
    text += platform::kLineBreak;
  }
  text += "To use another folder as drive C:, set the environment variable ORVANTA_DRIVE_C to it before "
          "starting the program.";
  return text;
}

void Form1::restoreAfterFailure() {
  if (startingUp_) guard_.addToReport(startFolderHelp());
  finishFailedRun();
}

QMenu* Form1::addMenu(const char* name, const char* caption) {
  QMenu* menu = menuBar()->addMenu(QString::fromLatin1(caption));
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setMenuRole(QAction::NoRole);
  return menu;
}

QAction* Form1::addItem(QMenu& menu, const char* name, const char* caption) {
  QAction* item = menu.addAction(QString::fromLatin1(caption));
  item->setObjectName(QString::fromLatin1(name));
  // "&Exit" stays in "&File": on macOS Qt would move it, by its text, into
  // the application menu.
  item->setMenuRole(QAction::NoRole);
  return item;
}

// ---- The commands -----------------------------------------------------------

std::string Form1::fileDefault() { return platform_.curDir() + "\\"; }

void Form1::chooseInputFile(const char* prompt) {
  slots_.close(kInputSlot);
  const std::string answer = platform_.inputBox(prompt, "Input file", fileDefault(), kBoxLeft, kBoxTop);
  if (answer.empty()) return;
  // The output file, however it is spelt, is never read: opening it for
  // output has emptied it.
  slots_.requireNotHeld(kInputSlot, answer);
  slots_.openInput(kInputSlot, answer);
  inputName_ = answer;
}

void Form1::chooseOutputFile(const char* prompt) {
  slots_.close(kOutputSlot);
  const std::string answer = platform_.inputBox(prompt, "Output file", fileDefault(), kBoxLeft, kBoxTop);
  if (answer.empty()) return;
  // A file open in slot #2 is refused before it is touched, and before any
  // question about it.
  slots_.requireNotHeld(kOutputSlot, answer);
  if (!replaceAgreed(answer)) return;
  slots_.openOutput(kOutputSlot, answer);
  outputName_ = answer;
}

bool Form1::replaceAgreed(const std::string& answer) {
  const std::filesystem::path file = platform_.resolve(answer);
  if (!holdsData(file)) return true;
  std::string text = quotedText(answer) + " names the file " + quotedText(file.string()) + ", which holds data.";
  text += platform::kLineBreak;
  text += "Chosen as the output file, it is emptied now and the next run replaces its contents.";
  text += platform::kLineBreak;
  text += "Replace it?";
  return platform_.msgBox(text, platform::kYesNo, "Output file") == platform::kAnswerYes;
}

template <typename Conversion>
void Form1::runConversion(Conversion conversion) {
  run_ = Run{slots_.isOpen(kOutputSlot), outputName_, {}};
  {
    // The window shows the record numbers as they come.
    canvas_->beginRun();
    const AtScopeExit ended([this] { canvas_->endRun(); });
    conversion(slots_, *canvas_, RunFiles{inputName_, outputName_}, run_->progress);
  }
  run_.reset();
  platform_.msgBox("Job is done! End?", platform::kOkOnly, "Finish");
}

void Form1::finishFailedRun() {
  if (!run_) return;
  const Run run = std::move(*run_);
  run_.reset();
  if (!run.outputOpen) {
    slots_.closeAll();
    return;
  }
  // What the output file holds is known once the slots have closed: a
  // write that fails (a full disk) leaves fewer lines than were printed.
  // Closing may fail in turn; its failure is reported after this message.
  const AtScopeExit report([this, &run] { guard_.addToReport(outputReport(run)); });
  slots_.closeAll();
}

std::string Form1::outputReport(const Run& run) const {
  std::string text = "The conversion stopped; the input and output files are closed.";
  text += platform::kLineBreak;
  text += "The output file " + quotedText(run.outputName) + " is incomplete: ";
  const std::uint64_t lines = slots_.linesInFile(kOutputSlot);
  if (lines == 0) {
    text += "it is empty.";
  } else {
    text += "it holds " + recordsText(lines - 1) + " after its first line.";
  }
  return text;
}

void Form1::hodir_triggered() {
  guard_.run([this] {
    const std::string remembered = platform_.curDir();
    std::string answer = platform_.inputBox(
        std::string("Confirm OR Change the home-directory") + platform::kLineBreak + "for Orvanta programs:",
        "Setting Home directory", remembered, kBoxLeft, kBoxTop);
    if (answer.empty()) answer = remembered;
    platform_.chDir(answer);
  });
}

void Form1::in1_triggered() {
  guard_.run([this] { platform_.showFileOpenDialog(kCommonDialog1); });
}

void Form1::close1_triggered() {
  guard_.run([this] { slots_.closeAll(); });
}

void Form1::end1_triggered() {
  guard_.run([this] { slots_.closeAll(); });
  close();
}

void Form1::input1_triggered() {
  guard_.run([this] { chooseInputFile(kUsgsInputPrompt); });
}

void Form1::output1_triggered() {
  guard_.run([this] { chooseOutputFile(kOrvantaOutputPrompt); });
}

void Form1::run1_triggered() {
  guard_.run([this] { runConversion(&usgsToFaultSlip); });
  closeIfAsked();
}

void Form1::input2_triggered() {
  guard_.run([this] { chooseInputFile(kPeltarInputPrompt); });
}

void Form1::output2_triggered() {
  guard_.run([this] { chooseOutputFile(kFocalOutputPrompt); });
}

void Form1::run2_triggered() {
  guard_.run([this] { runConversion(&faultSlipToPseudoFocal); });
  closeIfAsked();
}

void Form1::read2_triggered() {
  guard_.run([this] { printFormatHelp(*canvas_); });
}

void Form1::closeEvent(QCloseEvent* event) {
  // The canvas lets the window repaint while a run goes on; a close asked
  // for then waits until the run has ended.
  if (run_) {
    closeAsked_ = true;
    event->ignore();
    return;
  }
  guard_.run([this] { slots_.closeAll(); });
  event->accept();
}

void Form1::closeIfAsked() {
  if (!closeAsked_) return;
  closeAsked_ = false;
  close();
}

}  // namespace orvanta::convert
