// The fault-data converter's window.
//
// The user chooses an input file (slot #2) and an output file (slot #3)
// through the input-file and output-file items of either conversion menu,
// then "Run calculations": "Convert USGS" turns USGS focal solutions into
// fault-slip records, "Fault to Focal convertion" turns fault-slip records
// into pseudo focal-plane solutions. The conversions print their record
// numbers and closing lines on the canvas, which keeps every line printed
// for as long as the program runs; the help menu prints the format page
// there too. "File" sets the working folder, lists files, closes both slots
// and ends the program.
//
// The state lives in the slots, the current directory and the canvas; the
// window keeps only the names the slots were opened with, for messages and
// for the closing line of the second conversion. Every handler runs inside
// the program's one event guard: a failure is reported and the program
// goes on. A conversion that fails closes both slots and says what the
// output file holds.
#pragma once

#include <QMainWindow>
#include <optional>
#include <string>

#include "convert/Conversions.h"
#include "platform/EventGuard.h"
#include "platform/Platform.h"
#include "textrec/SlotTable.h"

class QAction;
class QCloseEvent;
class QMenu;

namespace orvanta::convert {

class Canvas;

class Form1 : public QMainWindow {
 public:
  // The window with its menus and an empty canvas, both slots closed, the
  // current directory changed to "c:\Orvanta" (a folder that does not
  // exist is reported and the program stays where it started).
  explicit Form1(platform::Platform& platform, QWidget* parent = nullptr);
  ~Form1() override;

 protected:
  // Closing the window ends the program as "Exit" does.
  void closeEvent(QCloseEvent* event) override;

 private:
  // A conversion in progress: whether its output file was open when it
  // started, under which name, and how far it came.
  struct Run {
    bool outputOpen = false;
    std::string outputName;
    RunProgress progress;
  };

  void createWindow();
  void createCanvas();
  void createMenus();
  void connectEvents();
  void startUp();

  QMenu* addMenu(const char* name, const char* caption);
  QAction* addItem(QMenu& menu, const char* name, const char* caption);

  // The commands.
  void hodir_triggered();    // Set home directory
  void in1_triggered();      // List files
  void close1_triggered();   // Close all open files
  void end1_triggered();     // Exit
  void input1_triggered();   // input file, USGS prompt
  void output1_triggered();  // output file, Orvanta prompt
  void run1_triggered();     // USGS focal solutions to fault-slip records
  void input2_triggered();   // input file, PELTAR prompt
  void output2_triggered();  // output file, focal-plane prompt
  void run2_triggered();     // fault-slip records to pseudo focal-plane solutions
  void read2_triggered();    // the format help page

  void chooseInputFile(const char* prompt);
  void chooseOutputFile(const char* prompt);
  // Before an output answer that names a file holding data empties it:
  // asks in a Yes/No box whether to replace it; true for Yes, or when the
  // file is new or empty.
  bool replaceAgreed(const std::string& answer);
  // Runs one conversion on the slots and the canvas, then says it is done.
  template <typename Conversion>
  void runConversion(Conversion conversion);
  // The guard's restore step: after a failed start-up the message says
  // where drive C: is; a conversion that was running closes both slots.
  void restoreAfterFailure();
  // The lines that explain a missing start-up folder.
  std::string startFolderHelp() const;
  // After a failure: a conversion that was running closes both slots and
  // says what its output file holds.
  void finishFailedRun();
  // Ends the program when its window was closed during a run.
  void closeIfAsked();
  // The line of the failure's message that says what the output file of a
  // failed run holds, once its slot has closed.
  std::string outputReport(const Run& run) const;
  // The default text of the file prompts: the current directory and "\".
  std::string fileDefault();

  platform::Platform& platform_;
  platform::EventGuard guard_;
  textrec::SlotTable slots_;
  std::string inputName_;   // the text slot #2 was last opened with
  std::string outputName_;  // the text slot #3 was last opened with
  std::optional<Run> run_;
  bool closeAsked_ = false;  // the window was closed while a run went on
  bool startingUp_ = false;
  std::string startFolderNative_;  // where "c:\Orvanta" is, for messages
  std::string driveCNative_;       // where drive C: is, for messages

  Canvas* canvas_ = nullptr;
  QMenu* file2_ = nullptr;
  QMenu* file1_ = nullptr;
  QMenu* dbl1_ = nullptr;
  QMenu* read1_ = nullptr;
  QAction* hodir_ = nullptr;
  QAction* in1_ = nullptr;
  QAction* close1_ = nullptr;
  QAction* end1_ = nullptr;
  QAction* input1_ = nullptr;
  QAction* output1_ = nullptr;
  QAction* run1_ = nullptr;
  QAction* input2_ = nullptr;
  QAction* output2_ = nullptr;
  QAction* run2_ = nullptr;
  QAction* read2_ = nullptr;
};

}  // namespace orvanta::convert
