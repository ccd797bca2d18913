// The stereonet viewer's main window (peltar is the same window in its
// inversion view): the files open, the side panel of what to show and how,
// the net, the stress figure, and export through the same renderer.
//
// How a choice reaches the picture: the document (Document.h) holds what
// was read. Reading and the inversion run on a worker thread (QtConcurrent)
// through the analysis layer, with a progress bar and a Cancel button in
// the status bar; the window goes on answering meanwhile. A change of how
// to draw (projection, layers, densities) builds the figure again from the
// document on the GUI thread, without reading. Handlers are named after
// their control and event and run inside the event guard; a failure on the
// worker comes back to the GUI thread and is reported there by the guard,
// leaving the files open before it, and their figure, as they were.
//
// A grid table (File > Open Grid Table, or --grid on the command line) is
// read and inverted over its nodes on the worker in the same way
// (analysis/Grid.h, with the panel's grid options and the inversion's
// planes, bootstrap and seed); the Grid tab shows the grid's overview (a
// profile, small stereonets on a map, or the SHmax map) beside the node
// chosen on it or in its list of nodes: that node's stress figure, drawn
// as the Inversion tab's.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Document.h"
#include "GridView.h"
#include "NetView.h"
#include "analysis/Inversion.h"
#include "platform/EventGuard.h"
#include "platform/Platform.h"
#include "stereonet/Figure.h"
#include "stereonet/Renderer.h"
#include "suitefiles/SuiteFiles.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QIODevice;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace orvanta::stereonet {

// The files in `folder` (not below it) that begin as a fault-slip file
// does: a line holding the count alone, then a line of four numbers (so
// pseudo focal files, fault-slip files in pairs, are among them), sorted by
// name. Only the first 16 KiB of each file is read: a file whose two first
// lines do not end within it is left out, as are files that cannot be read.
std::vector<std::string> faultSlipFilesIn(const std::string& folder);

class ViewerWindow : public QMainWindow {
 public:
  // `title`: the window's title, "Stereonet", or "Peltar" when started as
  // the suite's inversion program.
  explicit ViewerWindow(platform::Platform& platform, const QString& title = QStringLiteral("Stereonet"),
                        QWidget* parent = nullptr);
  ~ViewerWindow() override;

  // Opens files as the File menu, the command line and a drop do, each
  // with `kind` or the kind told from it: read on the worker, then added
  // to the document; `thenInvert` inverts the last of them once read.
  void openFiles(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind = std::nullopt,
                 bool thenInvert = false);
  // Writes the figure to `path` in the format of its extension, through a
  // file that takes the name only when complete; inside the event guard.
  void exportTo(const std::string& path);

  // The inversion's start (the viewer started as peltar): a file chooser in
  // the current folder whose first filter lists the fault-slip files there
  // (those that faultSlipFilesIn finds), the files of the suite and all
  // files after it. The files chosen are opened and the last is inverted.
  void chooseForInversion();
  QFileDialog* inversionChooser() const { return inversionChooser_; }
  // Inverts the last file opened through the analysis layer with the
  // panel's planes, bootstrap and seed, on the worker, and shows the
  // stress figure in the Inversion tab.
  void invert();
  // Reads the grid table at `path` and inverts it over its nodes on the
  // worker with the panel's options, then shows the Grid tab; the table
  // open before stays when this one fails or is cancelled.
  void openGrid(const std::string& path);
  // The grid table open, inverted again with the panel's options.
  void invertGrid();
  // The grid inverted last, and the Grid tab's list of its nodes and the
  // view of the node chosen there.
  const std::optional<GridDocument>& grid() const { return gridDocument_; }
  QComboBox& gridNodeChooser() { return *gridNode_; }
  QComboBox& gridKindChooser() { return *gridKind_; }
  GridView& gridView() { return *gridView_; }
  NetView& gridNodeView() { return *gridNodeView_; }
  bool showingGrid() const;
  // Writes the figure of the grid's node chosen, as exportTo writes.
  void exportNodeTo(const std::string& path);
  // Whether a reading or an inversion runs; the Cancel button ends it.
  bool busy() const { return job_ != nullptr; }
  QProgressBar& progressBar() { return *progressBar_; }
  QPushButton& cancelButton() { return *cancelButton_; }
  NetView& stressView() { return *stressView_; }
  bool showingInversion() const;
  // The inversion shown, and whether the last one was cancelled.
  const std::optional<analysis::InversionRun>& inversion() const { return run_; }
  bool lastRunCancelled() const { return lastRunCancelled_; }

  const std::vector<DocumentFile>& files() const { return files_; }
  const Figure& figure() const { return netView_->figure(); }
  NetView& netView() { return *netView_; }
  QStringList recentFiles() const;
  QString warningsText() const;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // One run on the worker: its cancel flag and its progress, shared with
  // the worker's function, which may outlive the window's interest.
  struct Job {
    std::atomic<bool> cancel{false};
    ReadProgress read;
    std::atomic<int> stage{0};  // 0 reading, 1 inverting, 2 bootstrap
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
  };

  void createActions();
  void createMenus();
  void createNetView();
  void createSidePanel();
  void createStatusBar();
  void connectEvents();
  void readSettings();

  void open_triggered();
  void exportFigure_triggered();
  void closeAll_triggered();
  void recentFile_triggered(QAction* action);
  void option_changed();
  void show_toggled();
  void inversionChooser_filesSelected(const QStringList& names);
  void inversionChooser_finished();
  void invert_triggered();
  void openGrid_triggered();
  void invertGrid_clicked();
  void autoDamping_toggled(bool on);
  void gridNode_currentIndexChanged(int index);
  void gridKind_currentIndexChanged(int index);
  void gridView_nodeClicked(int node);
  void exportNode_triggered();
  void cancel_clicked();
  void progressTimer_timeout();
  NetView& currentView();

  // The commands behind the handlers, run inside a handler's guard.
  void openNow(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind, bool thenInvert);
  void invertNow();
  void exportNow(const std::string& path);
  void beginJob();
  void endJob();
  void filesRead(std::vector<DocumentFile> read, const std::vector<std::string>& paths, bool thenInvert);
  void inverted(analysis::InversionRun run);
  void openGridNow(const std::string& path);
  void gridInverted(GridDocument document);
  void showGridNode();
  void showGridOverview();
  void exportFigureNow(const Figure& figure, const std::string& path);
  void exportWith(const std::string& path, const std::function<void(QIODevice&, ImageFormat)>& write);

  void rebuild();
  void showWarnings();
  FigureOptions options() const;
  analysis::InversionOptions inversionOptions() const;
  analysis::GridInversionOptions gridOptions() const;
  void showInPanel(const Show& show);
  void rememberRecent(const std::vector<std::string>& paths);
  void updateRecentMenu();
  void updateFileList();

  platform::Platform& platform_;
  platform::EventGuard guard_;
  std::vector<DocumentFile> files_;
  std::optional<analysis::InversionRun> run_;
  std::optional<GridDocument> gridDocument_;
  std::vector<std::string> figureWarnings_;
  bool lastRunCancelled_ = false;
  bool showChosen_ = false;  // the user ticked a layer: no automatic densities
  std::shared_ptr<Job> job_;
  QTimer progressTimer_;

  QAction* open_ = nullptr;
  QAction* exportFigure_ = nullptr;
  QAction* closeAll_ = nullptr;
  QAction* quit_ = nullptr;
  QAction* invert_ = nullptr;
  QAction* openGrid_ = nullptr;
  QAction* exportNode_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  NetView* netView_ = nullptr;
  NetView* stressView_ = nullptr;
  QTabWidget* views_ = nullptr;
  QWidget* gridTab_ = nullptr;
  QComboBox* gridNode_ = nullptr;
  QComboBox* gridKind_ = nullptr;
  GridView* gridView_ = nullptr;
  NetView* gridNodeView_ = nullptr;
  QComboBox* gridMethod_ = nullptr;
  QDoubleSpinBox* damping_ = nullptr;
  QCheckBox* autoDamping_ = nullptr;
  QSpinBox* leastEvents_ = nullptr;
  QPushButton* invertGridButton_ = nullptr;
  QComboBox* planes_ = nullptr;
  QSpinBox* resamples_ = nullptr;
  QSpinBox* seed_ = nullptr;
  QPushButton* invertButton_ = nullptr;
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
  QLabel* progressLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace orvanta::stereonet
