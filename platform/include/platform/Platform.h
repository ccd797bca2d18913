// The seam between the suite's programs and the operating system.
//
// The programs were written for a desktop with message boxes, input boxes,
// a file-open dialog, a current directory and a program start that takes a
// window style. Everything they need of it passes through this interface:
// QtPlatform gives the real thing, ScriptedPlatform answers from a script
// and records what was asked, for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "textrec/RuntimeError.h"

class QWidget;

namespace orvanta::platform {

// Message box button styles and answers.
inline constexpr int kOkOnly = 0;
inline constexpr int kYesNo = 4;
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// The character that joins the lines of a message.
inline constexpr char kLineBreak = '\r';

enum class WindowStyle { Normal = 1, Maximized = 3 };

// The environment variable that carries the window style to a started
// program of the suite: "1" or "3".
inline constexpr const char* kWindowStyleVariable = "ORVANTA_WINDOW_STYLE";

// A program to start and its arguments, kept apart: never passed through a
// shell and never split at blanks.
struct Command {
  std::string program;
  std::vector<std::string> arguments;
  friend bool operator==(const Command&, const Command&) = default;
};

// The stored settings of a file-open dialog.
struct FileDialogSettings {
  std::string title;
  std::string initialFolder;
  std::string fileName;
  std::string filter;
  std::string defaultExtension;
  friend bool operator==(const FileDialogSettings&, const FileDialogSettings&) = default;
};

// The text of the run-time error message: "Run-time error 'N':", an empty
// line, the kind, and the detail on a line of its own; lines joined by CR.
std::string runtimeErrorMessage(const RuntimeError& error);

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows `text` (lines joined by CR, shown as plain text with leading
  // blanks kept) with button style 0 (OK) or 4 (Yes/No). Returns 1 for OK,
  // 6 for Yes, 7 for No.
  virtual int msgBox(const std::string& text, int style, const std::string& title) = 0;

  // Shows an input box whose top-left corner sits at the given twips from
  // the screen's top-left corner. Returns the confirmed text, "" on Cancel.
  virtual std::string inputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText, int xTwips, int yTwips) = 0;

  // The current directory as the programs see it: without a trailing
  // separator, except for the root of a drive.
  virtual std::string curDir() = 0;
  // Changes the current directory; a folder that does not exist is a
  // RuntimeError "Path not found", one that may not be entered "Path/File
  // access error".
  virtual void chDir(const std::string& path) = 0;
  // Turns a path as a program wrote it into a native path (see
  // PathMapping.h); relative paths are taken relative to the current
  // directory.
  virtual std::filesystem::path resolve(const std::string& path) = 0;

  // Starts a program with a window style and returns at once; a program
  // that cannot be found or started is a RuntimeError "File not found"
  // that names the path as written and the native file looked for; an
  // argument that cannot be passed safely is "Invalid procedure call or
  // argument".
  virtual void startProgram(const Command& command, WindowStyle style) = 0;

  // Shows the file-open dialog with its stored settings; returns when the
  // user closes it. Nothing chosen is used.
  virtual void showFileOpenDialog(const FileDialogSettings& settings) = 0;

  // Shows the run-time error message for a failure.
  virtual void reportError(const RuntimeError& error) = 0;

  // Shows a program's first window in the style the program was started
  // with (normal unless the starter asked for another), else `fallback`.
  virtual void showFirstWindow(QWidget& window, WindowStyle fallback) = 0;

  // Screen pixels for a length in twips (1440 per logical inch).
  virtual int twipsToPixels(int twips) const = 0;
};

}  // namespace orvanta::platform
