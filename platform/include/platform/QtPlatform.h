// The platform for real use, on Qt Widgets: modal boxes and dialogs, the
// process's current directory, and program starts through QProcess with
// the argument vector that PathMapping plans.
#pragma once

#include <memory>
#include <vector>

#include "platform/PathMapping.h"
#include "platform/Platform.h"

namespace orvanta::platform {

class QtPlatform : public Platform {
 public:
  // `environment` supplies the drive mapping, PATH and the window style the
  // program was started with. Drive roots are fixed here, against the
  // directory the program starts in.
  explicit QtPlatform(Environment environment = Environment::fromProcess());
  ~QtPlatform() override;
  QtPlatform(QtPlatform&&) = delete;
  QtPlatform& operator=(QtPlatform&&) = delete;

  int msgBox(const std::string& text, int style, const std::string& title) override;
  // A default text that ends in a backslash is offered ending in the
  // native separator.
  std::string inputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText, int xTwips, int yTwips) override;
  // The native current directory.
  std::string curDir() override;
  // Changes the process's directory too, so that what the program and the
  // system see agree.
  void chDir(const std::string& path) override;
  std::filesystem::path resolve(const std::string& path) override;
  // Starts detached, in the current directory, with ORVANTA_WINDOW_STYLE
  // set to the style and every drive root (PathSpace::driveVariables) as
  // an absolute folder in the program's environment. A start of the desktop
  // opener is watched without waiting for it: when the opener ends with a
  // failure, later, the failure is reported like any other (openerFailure);
  // the opener, and what it starts, outlive the program.
  void startProgram(const Command& command, WindowStyle style) override;
  void showFileOpenDialog(const FileDialogSettings& settings) override;
  // A critical message box titled with the application's name.
  void reportError(const RuntimeError& error) override;
  void showFirstWindow(QWidget& window, WindowStyle fallback) override;
  // Uses the primary screen's logical DPI.
  int twipsToPixels(int twips) const override;

  const Environment& environment() const { return environment_; }

 private:
  struct OpenerWatch;
  void opener_ended(OpenerWatch* watch);

  Environment environment_;
  PathSpace space_;
  std::vector<std::unique_ptr<OpenerWatch>> openers_;
};

}  // namespace orvanta::platform
