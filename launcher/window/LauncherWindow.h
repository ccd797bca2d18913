// The launcher's main window.
//
// One maximized window with the title picture on a light grey field and the
// menu bar built from the menu tree (launcher/MenuTree.h); no visible
// control. The hidden field `homedir` is the only store of the home
// directory: every command reads its text when it needs the home
// directory, and every change of its text changes the current directory at
// once (homedir_textChanged). Between commands the current directory is
// the home directory.
//
// Every command runs inside the launcher's one event guard. After a
// failure (a folder or program that does not exist) the guard shows the
// run-time error message and the launcher returns to its home directory:
// the current directory is the home directory again and the field agrees
// with it. The launcher goes on running.
#pragma once

#include <QMainWindow>
#include <string>

#include "launcher/MenuTree.h"
#include "platform/EventGuard.h"
#include "platform/Platform.h"

class QAction;
class QCloseEvent;
class QLineEdit;

namespace orvanta::launcher {

class LauncherWindow : public QMainWindow {
 public:
  // The window with its menus; the home directory is taken from the
  // current directory when the window first becomes active.
  explicit LauncherWindow(platform::Platform& platform, QWidget* parent = nullptr);
  ~LauncherWindow() override;

 protected:
  bool event(QEvent* event) override;

 private:
  void createWindow();
  void createTitlePicture();
  void createHomeField();
  void createMenus();
  void connectEvents();

  // The events.
  void Form_activated();                     // the first activation takes the start-up folder
  void homedir_textChanged();                // the change rule: enter the new home directory
  void menuBar_triggered(QAction* action);   // any menu item: its row's command

  // The commands of the menu items, by kind.
  void runCommand(const Action& action);
  void runInSubfolder(const Action& action);
  void runFromHome(const Action& action);
  void confirmThenRun(const Action& action);
  void askFolderThenRun(const Action& action);
  void setHomeDirectory();
  void showStartUpInformation(const Action& action);
  void showInformation(const Action& action);

  // The home directory: the text of `homedir`.
  std::string home() const;
  // Assigns the field; a failure of its change event ends the command.
  void assignHome(const std::string& folder);
  // After a failure: back to the home directory, or, when the failure was
  // entering a new home directory, the field back to the folder still
  // current.
  void restoreHome();

  platform::Platform& platform_;
  platform::EventGuard guard_;
  QLineEdit* homedir_ = nullptr;
  bool activated_ = false;
  // Set while the field holds a home directory that could not be entered.
  bool homeNotEntered_ = false;
};

}  // namespace orvanta::launcher
