// The stereonet viewer's main window: the files open, the side panel of
// what to show and how, the net, and export through the same renderer.
//
// How a choice reaches the picture: a handler (named after its control and
// event) runs inside the event guard, rebuilds the Figure from the open
// files with the panel's options (stereonet core, no Qt) and hands it to
// the NetView, which paints it with the renderer. A file that fails to read
// is reported with the platform's message and leaves the files open before
// it, and their figure, as they were.
#pragma once

#include <QMainWindow>
#include <optional>
#include <string>
#include <vector>

#include "NetView.h"
#include "platform/EventGuard.h"
#include "platform/Platform.h"
#include "stereonet/Figure.h"
#include "stereonet/Renderer.h"
#include "suitefiles/SuiteFiles.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace orvanta::stereonet {

struct OpenFile {
  std::string path;
  std::optional<suitefiles::FileKind> kind;  // nothing: told from the file
};

// The files in `folder` (not below it) that begin as a fault-slip file
// does: a line holding the count alone, then a line of four numbers (so
// pseudo focal files, fault-slip files in pairs, are among them), sorted by
// name. Only the first 16 KiB of each file is read: a file whose two first
// lines do not end within it is left out, as are files that cannot be read.
std::vector<std::string> faultSlipFilesIn(const std::string& folder);

class ViewerWindow : public QMainWindow {
 public:
  explicit ViewerWindow(platform::Platform& platform, QWidget* parent = nullptr);

  // Opens files as the File menu, the command line and a drop do, each
  // with `kind` or the kind told from it; inside the event guard.
  void openFiles(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind = std::nullopt);
  // Writes the figure to `path` in the format of its extension, through a
  // file that takes the name only when complete; inside the event guard.
  void exportTo(const std::string& path);

  // The inversion's start (the viewer started as peltar): a file chooser in
  // the current folder whose first filter lists the fault-slip files there
  // (those that faultSlipFilesIn finds), the files of the suite and all
  // files after it. The files chosen are opened as openFiles does.
  void chooseForInversion();
  QFileDialog* inversionChooser() const { return inversionChooser_; }
  // Inverts the last file opened for stress (its faults as
  // stereonet/StressLayer.h reads them; two-plane events with the more
  // unstable plane) with the panel's bootstrap, and shows the stress
  // figure in the Inversion tab; inside the event guard.
  void invert();
  NetView& stressView() { return *stressView_; }
  bool showingInversion() const;

  const std::vector<OpenFile>& files() const { return files_; }
  const Figure& figure() const { return netView_->figure(); }
  NetView& netView() { return *netView_; }
  QStringList recentFiles() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void createActions();
  void createMenus();
  void createNetView();
  void createSidePanel();
  void connectEvents();
  void readSettings();

  void open_triggered();
  void exportFigure_triggered();
  void closeAll_triggered();
  void recentFile_triggered(QAction* action);
  void option_changed();
  void show_toggled();
  void inversionChooser_filesSelected(const QStringList& names);
  void invert_triggered();
  void invertNow();
  NetView& currentView();

  // The commands behind openFiles and exportTo, run inside a handler's
  // guard.
  void openNow(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind);
  void exportNow(const std::string& path);

  // Builds the figure of `files` with the panel's options; throws as the
  // readers do.
  Figure build(const std::vector<OpenFile>& files);
  void rebuild();
  FigureOptions options() const;
  void showInPanel(const Show& show);
  void rememberRecent(const std::vector<std::string>& paths);
  void updateRecentMenu();
  void updateFileList();

  platform::Platform& platform_;
  platform::EventGuard guard_;
  std::vector<OpenFile> files_;
  std::vector<std::string> warnings_;
  bool showChosen_ = false;  // the user ticked a layer: no automatic densities

  QAction* open_ = nullptr;
  QAction* exportFigure_ = nullptr;
  QAction* closeAll_ = nullptr;
  QAction* quit_ = nullptr;
  QAction* invert_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  NetView* netView_ = nullptr;
  NetView* stressView_ = nullptr;
  QTabWidget* views_ = nullptr;
  QSpinBox* resamples_ = nullptr;
  QSpinBox* seed_ = nullptr;
  QListWidget* fileList_ = nullptr;
  QComboBox* kind_ = nullptr;
  QComboBox* projection_ = nullptr;
  QComboBox* hemisphere_ = nullptr;
  QComboBox* arrows_ = nullptr;
  QComboBox* kernel_ = nullptr;
  QComboBox* unit_ = nullptr;
  QCheckBox* grid_ = nullptr;
  QCheckBox* showPlanes_ = nullptr;
  QCheckBox* showPoles_ = nullptr;
  QCheckBox* showSlip_ = nullptr;
  QCheckBox* showPt_ = nullptr;
  QCheckBox* showDensity_ = nullptr;
  QCheckBox* showLines_ = nullptr;
  QSpinBox* exportSize_ = nullptr;
  QFileDialog* inversionChooser_ = nullptr;
  QPlainTextEdit* warningsView_ = nullptr;
};

}  // namespace orvanta::stereonet
