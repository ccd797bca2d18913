// A platform for tests: it answers boxes from queues, records everything a
// program asks of it, and emulates Windows-style current directories on a
// real folder that stands for drive C:.
//
// Paths and program starts go through the same PathSpace as QtPlatform's
// (see PathMapping.h), so they map to the same folders and a missing
// folder or program fails with the same RuntimeError. It differs only in
// where the drives are, in keeping the process's real directory, in
// showing its current directory Windows-style and in never starting
// anything: a desktop opener ends as the script says, once the program is
// back in its event loop, and its failure is reported as a real one is.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PathMapping.h"
#include "platform/Platform.h"

class QObject;

namespace orvanta::platform {

// A box the test script did not expect. It is not a std::exception, so it
// passes through a program's event guard to the test instead of being shown
// as a failure of the program.
struct ScriptError {
  std::string what;
};

class ScriptedPlatform : public Platform {
 public:
  struct MessageBox {
    std::string text;
    int style;
    std::string title;
    int answer;
  };
  struct InputBox {
    std::string prompt;
    std::string title;
    std::string defaultText;
    int xTwips;
    int yTwips;
    std::string answer;
  };
  struct ProgramStart {
    Command command;
    WindowStyle style;
    std::string currentDir;  // Windows-style, at the moment of the start
    LaunchPlan plan;         // what a real start would run
  };

  // `driveC` is the real folder that stands for drive C:; it must exist,
  // and a relative one is taken against the process's directory now.
  // `currentDir` is the Windows-style current directory to start in,
  // relative ones below C:\.
  // Program search uses `path` as PATH (folders separated by ':'); Windows
  // programs need an executable file named `wine` in one of its folders,
  // as they do on a real host.
  explicit ScriptedPlatform(std::filesystem::path driveC, const std::string& currentDir = "C:\\",
                            const std::string& path = {});
  ~ScriptedPlatform() override;

  // --- The script -------------------------------------------------------
  // Answers to Yes/No message boxes (kAnswerYes or kAnswerNo), in order.
  // OK-only boxes take nothing from it and answer kAnswerOk.
  std::deque<int> yesNoAnswers;
  // Answers to input boxes, in order; "" stands for Cancel.
  std::deque<std::string> inputAnswers;
  // The window style the program was started with, as a starter would set
  // it; showFirstWindow uses it, or its fallback when empty.
  std::optional<WindowStyle> startedWith;
  // How the desktop opener of each start that opens documents ends, in
  // order; with nothing left, it exits with status 0.
  std::deque<ProcessEnd> openerEnds;
  // The environment used for program search (PATH, the desktop opener).
  // The drives are fixed at construction: only C:, at `driveC`.
  Environment environment;

  // --- The record -------------------------------------------------------
  std::vector<MessageBox> messageBoxes;
  std::vector<InputBox> inputBoxes;
  std::vector<ProgramStart> programStarts;
  std::vector<std::string> directoryChanges;  // each successful chDir, as passed
  std::vector<FileDialogSettings> fileDialogs;
  std::vector<RuntimeError> reportedErrors;
  std::vector<WindowStyle> firstWindowStyles;

  // A Yes/No box or an input box with nothing left in its queue throws
  // ScriptError: the test did not expect it.
  int msgBox(const std::string& text, int style, const std::string& title) override;
  std::string inputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText, int xTwips, int yTwips) override;

  // The Windows-style current directory, e.g. "C:\Orvanta" or "C:\",
  // with its components as the program wrote them; the native path when
  // the program changed to a native folder on no drive.
  std::string curDir() override;
  // Accepts absolute ("c:\x"), rooted ("\x"), relative ("..", "sub") and
  // native ("/tmp/x") paths; the mapped folder must exist, else
  // RuntimeError PathNotFound. The process's directory stays as it is.
  void chDir(const std::string& path) override;
  std::filesystem::path resolve(const std::string& path) override;

  // Plans the start as a real one would (a missing program or document is
  // the same RuntimeError) and records it; a desktop opener then ends as
  // `openerEnds` says.
  void startProgram(const Command& command, WindowStyle style) override;
  void showFileOpenDialog(const FileDialogSettings& settings) override;
  void reportError(const RuntimeError& error) override;
  // Records the style and shows the window in it.
  void showFirstWindow(QWidget& window, WindowStyle fallback) override;
  // 15 twips per pixel, as on a 96 DPI screen.
  int twipsToPixels(int twips) const override;

 private:
  PathSpace space_;
  // Keeps the scripted ends of openers from outliving the platform.
  std::unique_ptr<QObject> openers_;
};

}  // namespace orvanta::platform
