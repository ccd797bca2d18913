#include "LauncherWindow.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QVariant>
#include <filesystem>
#include <system_error>

#include "Artwork.h"
#include "TitlePicture.h"
#include "textrec/RuntimeError.h"

namespace orvanta::launcher {
namespace {

using platform::WindowStyle;

// The restored window: client area and position on the screen, in twips.
constexpr int kLeft = 1284;
constexpr int kTop = 2076;
constexpr int kWidth = 9396;
constexpr int kHeight = 4296;

const QColor kLightGrey(0xC0, 0xC0, 0xC0);

constexpr const char* kStartUpText = "Click here to start";
constexpr const char* kHomePrompt1 = "Confirm OR Change the home-directory";
constexpr const char* kHomePrompt2 = "for Orvanta programs:";
constexpr const char* kHomeTitle = "Setting Home directory";

// The menu rows' index, kept on each item's action.
constexpr const char* kRowProperty = "menuRow";

}  // namespace

LauncherWindow::LauncherWindow(platform::Platform& platform, QWidget* parent)
    : QMainWindow(parent), platform_(platform), guard_(platform, [this] { restoreHome(); }) {
  createWindow();
  createTitlePicture();
  createHomeField();
  createMenus();
  connectEvents();
}

LauncherWindow::~LauncherWindow() = default;

void LauncherWindow::createWindow() {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Orvanta - Veldmark"));
  setWindowIcon(globeIcon());
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kLightGrey);
  setPalette(palette);
  setAutoFillBackground(true);
  setGeometry(platform_.twipsToPixels(kLeft), platform_.twipsToPixels(kTop),
              platform_.twipsToPixels(kWidth), platform_.twipsToPixels(kHeight));
}

void LauncherWindow::createTitlePicture() {
  // 10 by 7.5 inches, unscaled: 960 by 720 pixels at 96 dots per inch.
  const QSize size(platform_.twipsToPixels(14400), platform_.twipsToPixels(10800));
  setCentralWidget(new TitlePicture(titlePicture(size), kLightGrey, this));
}

void LauncherWindow::createHomeField() {
  homedir_ = new QLineEdit(QString::fromLatin1(kStartUpText), centralWidget());
  homedir_->setObjectName(QStringLiteral("homedir"));
  homedir_->setVisible(false);
}

void LauncherWindow::createMenus() {
  // The menu that rows of each level go into: a level-0 row opens the one
  // for level 1, a submenu row the one for the level below it.
  QMenu* into[3] = {};
  const auto rows = menuTree();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MenuRow& row = rows[i];
    const QString caption = QString::fromUtf8(row.caption.data(), qsizetype(row.caption.size()));
    QAction* item = nullptr;
    if (row.level == 0) {
      into[1] = menuBar()->addMenu(caption);
      item = into[1]->menuAction();
    } else if (row.action.kind == Kind::Submenu) {
      into[row.level + 1] = into[row.level]->addMenu(caption);
      item = into[row.level + 1]->menuAction();
    } else {
      item = into[row.level]->addAction(caption);
      item->setProperty(kRowProperty, QVariant::fromValue(int(i)));
    }
    // Every item stays in its menu: on macOS Qt would move "E&xit" and
    // "&About Orvanta" (by their text) into the application menu.
    item->setMenuRole(QAction::NoRole);
  }
}

void LauncherWindow::connectEvents() {
  connect(homedir_, &QLineEdit::textChanged, this, &LauncherWindow::homedir_textChanged);
  connect(menuBar(), &QMenuBar::triggered, this, &LauncherWindow::menuBar_triggered);
}

bool LauncherWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    Form_activated();
  }
  return handled;
}

// ---- The home directory ------------------------------------------------------

std::string LauncherWindow::home() const { return homedir_->text().toStdString(); }

void LauncherWindow::assignHome(const std::string& folder) {
  guard_.raise([&] { homedir_->setText(QString::fromStdString(folder)); });
}

void LauncherWindow::Form_activated() {
  guard_.run([this] { assignHome(platform_.curDir()); });
}

void LauncherWindow::homedir_textChanged() {
  guard_.run([this] {
    const std::string folder = home();
    homeNotEntered_ = true;
    std::error_code ec;
    if (!std::filesystem::is_directory(platform_.resolve(folder), ec))
      throw RuntimeError(ErrorKind::PathNotFound, "home directory " + quotedText(folder));
    platform_.chDir(folder);
    homeNotEntered_ = false;
    // A relative folder ("..") names the folder it led to from here; kept
    // as typed, it would lead somewhere else from every later folder.
    if (isRelativeFolder(folder)) assignHome(platform_.curDir());
  });
}

void LauncherWindow::restoreHome() {
  if (homeNotEntered_) {
    // The current directory is still the last home directory entered.
    const std::string current = platform_.curDir();
    if (home() == current) {
      homeNotEntered_ = false;
      return;
    }
    assignHome(current);
    return;
  }
  platform_.chDir(home());
}

void LauncherWindow::setHomeDirectory() {
  const std::string remembered = platform_.curDir();
  const std::string prompt = std::string(kHomePrompt1) + platform::kLineBreak + kHomePrompt2;
  std::string answer =
      platform_.inputBox(prompt, kHomeTitle, remembered, kInputBoxTwips, kInputBoxTwips);
  if (answer.empty()) answer = remembered;
  assignHome(answer);
}

// ---- The menu commands ---------------------------------------------------------

void LauncherWindow::menuBar_triggered(QAction* action) {
  const QVariant row = action->property(kRowProperty);
  if (!row.isValid()) return;
  guard_.run([this, index = row.toInt()] { runCommand(menuTree()[std::size_t(index)].action); });
}

void LauncherWindow::runCommand(const Action& action) {
  switch (action.kind) {
    case Kind::Submenu:
      return;
    case Kind::RunInSubfolder:
    case Kind::RunByName:
      return runInSubfolder(action);
    case Kind::RunFromHome:
    case Kind::OpenDocument:
      return runFromHome(action);
    case Kind::ConfirmThenRun:
      return confirmThenRun(action);
    case Kind::AskFolderThenRun:
      return askFolderThenRun(action);
    case Kind::SetHomeDirectory:
      return setHomeDirectory();
    case Kind::Exit:
      close();
      return;
    case Kind::StartUpInformation:
      return showStartUpInformation(action);
    case Kind::Information:
      return showInformation(action);
  }
}

void LauncherWindow::runInSubfolder(const Action& action) {
  platform_.chDir(subfolder(home(), action));
  platform_.startProgram(startCommand(home(), action), WindowStyle::Maximized);
  platform_.chDir(home());
}

void LauncherWindow::runFromHome(const Action& action) {
  platform_.startProgram(startCommand(home(), action), action.style);
}

void LauncherWindow::confirmThenRun(const Action& action) {
  platform_.chDir(subfolder(home(), action));
  if (platform_.msgBox(joinLines(action.lines), platform::kYesNo, std::string(action.title)) ==
      platform::kAnswerYes)
    platform_.startProgram(startCommand(home(), action), WindowStyle::Maximized);
  platform_.chDir(home());
}

void LauncherWindow::askFolderThenRun(const Action& action) {
  // The question is shown even where the tool is not installed, with its
  // usual folder offered, so that the user can name another one.
  std::string offered(kToolFolder);
  std::error_code ec;
  if (std::filesystem::is_directory(platform_.resolve(offered), ec)) {
    platform_.chDir(offered);
    offered = platform_.curDir();
  }
  const std::string folder = platform_.inputBox(joinLines(action.lines), std::string(action.title),
                                                offered, kInputBoxTwips, kInputBoxTwips);
  if (!folder.empty()) platform_.startProgram(toolCommand(folder, action), WindowStyle::Maximized);
  platform_.chDir(home());
}

void LauncherWindow::showStartUpInformation(const Action& action) {
  showInformation(action);
  assignHome(platform_.curDir());
}

void LauncherWindow::showInformation(const Action& action) {
  platform_.msgBox(joinLines(action.lines), platform::kOkOnly, std::string(action.title));
}

}  // namespace orvanta::launcher
