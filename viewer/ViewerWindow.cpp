/*
 * Builds the viewer's main window and runs its commands: opening suite files, inverting the last
 * file opened for stress, opening and inverting a grid table, and exporting figures. Each handler
 * runs its work inside guard_.run, so a thrown error is reported instead of leaving the event.
 * Reading and inverting run on a worker thread through QtConcurrent, one Job at a time. beginJob
 * disables the commands and starts a timer that polls the job's counters. Each continuation calls
 * endJob, then passes the result to filesRead, inverted or gridInverted on the GUI thread. The
 * panel's widgets are read anew each time a figure is drawn.
 */
#include "ViewerWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <QException>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QHeaderView>
#include <QLineEdit>
#include <QCompleter>
#include <QAbstractItemView>
#include <QTreeView>
#include <QtConcurrent/QtConcurrentRun>

#include "analysis/FigureBuild.h"
#include "analysis/Files.h"
#include "analysis/GridFigure.h"
#include "analysis/GridNodeFigure.h"
#include "stereonet/GridRender.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {
namespace {

// At most this many paths are kept; rememberRecent drops the oldest ones beyond it.
constexpr int kMostRecent = 8;

// Qt's own file dialog (no desktop's dialog under this platform) with its
// detail columns wide enough for their contents (sizes and dates were cut
// to "591...tes") and the dialog large enough to show them.
void fitFileDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(std::max(dialog.width(), 860), std::max(dialog.height(), 520));
  // The tree is found by Qt's own object name. When it is not there, only the size and the detail
  // view apply.
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 0, the name, takes whatever room is left once the other columns fit their contents.
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  }
}
// The QSettings key under which the recent paths are stored as one string list.
const QString kRecentKey = QStringLiteral("recentFiles");

// The combo is owned by parent and its items keep the given order. options and gridOptions rely on
// this, since they read a combo's current index as a position in the list.
QComboBox* comboOf(QWidget* parent, std::initializer_list<const char*> items) {
  auto* combo = new QComboBox(parent);
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  return combo;
}

// How much of each file the folder scan reads: the count and the first
// record of a fault-slip file lie well within it, and a file of gigabytes
// without a line end costs no more than this.
constexpr std::size_t kScanBytes = 16 * 1024;

// Whether a field has the shape of a number, read without the locale (the
// viewer runs under QApplication, which sets LC_NUMERIC from the
// environment). A number too large for a double still has the shape.
bool isNumberField(std::string_view field, double* value = nullptr) {
  // A leading plus is taken off first, because from_chars does not accept one.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty() || !(std::isdigit(static_cast<unsigned char>(field.front())) || field.front() == '.' ||
                         field.front() == '-'))
    return false;  // no "inf", "nan"
  double number = 0;
  // from_chars stops at the first character that cannot continue the number.
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
  // Anything left after the number makes the field fail: "12a" and "1.5.2" are not numbers.
  if (end != field.data() + field.size()) return false;
  // An out-of-range number is reported as HUGE_VAL. For example, "1e999" still counts as at least
  // 1 in beginsAsFaultSlip.
  if (value != nullptr) *value = error == std::errc() ? number : HUGE_VAL;
  // The result is true for a full parse and for a parse that only overflowed its range.
  return error == std::errc() || error == std::errc::result_out_of_range;
}

// The fields of a line split at blanks and commas.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  // A field runs from a character that is not a separator up to the next separator or the line's
  // end. Runs of separators give no empty fields, so "1,, 2" gives just "1" and "2".
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t begin = line.find_first_not_of(" \t\r,", at);
    if (begin == std::string_view::npos) break;
    // npos from find_first_of is clamped to the line's size, so the last field ends at the end of
    // the line.
    const std::size_t end = std::min(line.find_first_of(" \t\r,", begin), line.size());
    fields.push_back(line.substr(begin, end - begin));
    at = end;
  }
  return fields;
}

// A line holding the count alone (at least 1), then a line of four
// numbers, both within the first kScanBytes of the file.
bool beginsAsFaultSlip(const std::filesystem::path& path) {
  // Read in binary, so the line ends are the bytes on disk; a carriage return before the line feed
  // is treated as a separator by fieldsOf.
  std::ifstream in(path, std::ios::binary);
  std::string prefix(kScanBytes, '\0');
  in.read(prefix.data(), static_cast<std::streamsize>(prefix.size()));
  // The string is cut to what was actually read. A shorter file keeps only its own bytes, and a
  // file that failed to open leaves it empty.
  prefix.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t firstEnd = prefix.find('\n');
  // Both line ends must lie within the prefix; a file with fewer than two line ends in its first
  // kScanBytes is not taken.
  if (firstEnd == std::string::npos) return false;
  const std::size_t secondEnd = prefix.find('\n', firstEnd + 1);
  if (secondEnd == std::string::npos) return false;
  const std::string_view text(prefix);
  const std::vector<std::string_view> count = fieldsOf(text.substr(0, firstEnd));
  const std::vector<std::string_view> record = fieldsOf(text.substr(firstEnd + 1, secondEnd - firstEnd - 1));
  double counted = 0;
  // "3\n10 20 30 40\n" passes: a single field counting 3, then four numbers. A count of "0", or
  // five fields on the record line, fails.
  return count.size() == 1 && isNumberField(count[0], &counted) && counted >= 1 && record.size() == 4 &&
         std::all_of(record.begin(), record.end(), [](std::string_view field) { return isNumberField(field); });
}

}  // namespace

// Gives the names, not the paths, of the regular files directly in folder that begin as fault-slip
// files. The error_code overloads make a folder that cannot be opened give an empty list instead
// of throwing.
std::vector<std::string> faultSlipFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && beginsAsFaultSlip(entry.path()))
      names.push_back(entry.path().filename().string());
  // Sorted so the names stand in a stable order in the chooser's filter.
  std::sort(names.begin(), names.end());
  return names;
}

ViewerWindow::ViewerWindow(platform::Platform& platform, const QString& title, QWidget* parent)
    : QMainWindow(parent), platform_(platform), guard_(platform, [] {}) {
  // The steps run in this order because connectEvents needs every action and widget made first.
  // rebuild then draws the empty document with the panel's options.
  setWindowTitle(title);
  setAcceptDrops(true);
  createActions();
  createMenus();
  createNetView();
  createSidePanel();
  createStatusBar();
  connectEvents();
  // readSettings must follow createMenus and createSidePanel, since it fills the recent menu and
  // the show boxes.
  readSettings();
  rebuild();
}

// A run still going is told to stop; its function holds its own Job, and
// its continuations, tied to this window, are not called.
ViewerWindow::~ViewerWindow() {
  if (job_) job_->cancel = true;
}

void ViewerWindow::createActions() {
  open_ = new QAction(tr("&Open..."), this);
  open_->setShortcut(QKeySequence::Open);
  exportFigure_ = new QAction(tr("&Export..."), this);
  exportFigure_->setShortcut(QKeySequence(tr("Ctrl+E")));
  closeAll_ = new QAction(tr("&Close All"), this);
  quit_ = new QAction(tr("&Quit"), this);
  quit_->setShortcut(QKeySequence::Quit);
  invert_ = new QAction(tr("&Invert for Stress"), this);
  invert_->setShortcut(QKeySequence(tr("Ctrl+I")));
  openGrid_ = new QAction(tr("Open &Grid Table..."), this);
  openGrid_->setShortcut(QKeySequence(tr("Ctrl+G")));
  // Enabled only while a grid is held and a node is chosen, by showGridNode.
  exportNode_ = new QAction(tr("Export &Node Figure..."), this);
  exportNode_->setEnabled(false);
}

void ViewerWindow::createMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(open_);
  // Filled from the settings by updateRecentMenu; each of its actions carries its full path as
  // data.
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  file->addAction(openGrid_);
  file->addAction(exportFigure_);
  file->addAction(exportNode_);
  file->addAction(closeAll_);
  file->addSeparator();
  file->addAction(quit_);
  QMenu* stressMenu = menuBar()->addMenu(tr("&Stress"));
  stressMenu->addAction(invert_);
}

void ViewerWindow::createNetView() {
  // Two views, each a Figure through the renderer: the stereonet of the
  // files, and the stress figure of the inversion.
  views_ = new QTabWidget(this);
  // showingInversion and showingGrid compare the current tab with these widgets. currentView falls
  // back to netView_ for every tab but Inversion.
  netView_ = new NetView(views_);
  stressView_ = new NetView(views_);
  stressView_->setObjectName(QStringLiteral("inversionView"));
  views_->addTab(netView_, tr("Stereonet"));
  views_->addTab(stressView_, tr("Inversion"));

  // The grid: its overview, its nodes listed by their places (the
  // keyboard's way to a node), and the stress figure of the node chosen.
  gridTab_ = new QWidget(views_);
  gridTab_->setObjectName(QStringLiteral("gridTab"));
  auto* gridLayout = new QVBoxLayout(gridTab_);
  gridLayout->setContentsMargins(4, 4, 4, 4);
  // The grid inversion's own options, with the tab they act on; the
  // planes, bootstrap and seed are the side panel's Inversion box. Their
  // defaults are orvanta-cli invert-grid's.
  const stress::GridOptions gridDefaults;
  auto* optionRow = new QHBoxLayout;
  // Index 0 is read as the refined method by gridOptions.
  gridMethod_ = comboOf(gridTab_, {"refined", "linear"});
  gridMethod_->setToolTip(tr("Refined: the least angular misfit with the damping between neighbours, from the "
                             "damped linear inversion (linear: that alone)."));
  damping_ = new QDoubleSpinBox(gridTab_);
  damping_->setRange(0, 10000);
  damping_->setDecimals(3);
  damping_->setSingleStep(0.1);
  // The starting damping comes from a default stress::GridOptions, as the spin boxes' defaults
  // here do.
  damping_->setValue(gridDefaults.damping);
  autoDamping_ = new QCheckBox(tr("auto"), gridTab_);
  autoDamping_->setToolTip(tr("The corner of the trade-off curve between model length and data misfit."));
  leastEvents_ = new QSpinBox(gridTab_);
  leastEvents_->setObjectName(QStringLiteral("leastEvents"));
  // A value of 0 leaves no node out, since no node has fewer than zero mechanisms.
  leastEvents_->setRange(0, 1'000'000);
  leastEvents_->setToolTip(tr("Nodes with fewer mechanisms are left out and named in the warnings."));
  invertGridButton_ = new QPushButton(tr("Invert &Grid Again"), gridTab_);
  // Disabled until a grid table has been inverted; gridInverted and endJob enable it while a grid
  // is held.
  invertGridButton_->setEnabled(false);
  // A null label adds the widget with no name of its own; here that is the auto box, placed right
  // after the damping box.
  const std::pair<const char*, QWidget*> options[] = {
      {"&Method:", gridMethod_}, {"&Damping:", damping_}, {nullptr, autoDamping_}, {"&Least mechanisms:", leastEvents_}};
  for (const auto& [label, widget] : options) {
    if (label != nullptr) {
      auto* name = new QLabel(tr(label), gridTab_);
      name->setBuddy(widget);
      optionRow->addWidget(name);
    }
    optionRow->addWidget(widget);
    // Twelve pixels follow each named option except damping, so auto sits next to its spin box.
    // Nothing follows auto either.
    optionRow->addSpacing(label != nullptr && widget != damping_ ? 12 : 0);
  }
  optionRow->addWidget(invertGridButton_);
  optionRow->addStretch(1);
  gridLayout->addLayout(optionRow);
  auto* nodeRow = new QHBoxLayout;
  // showGridOverview casts the current index to GridFigureKind, and gridInverted sets the index
  // from one. These items must therefore follow that enum's order.
  gridKind_ = comboOf(gridTab_, {"profile", "stereonets on the map", "SHmax on the map"});
  gridKind_->setObjectName(QStringLiteral("gridKind"));
  auto* kindLabel = new QLabel(tr("&Overview:"), gridTab_);
  kindLabel->setBuddy(gridKind_);
  nodeRow->addWidget(kindLabel);
  nodeRow->addWidget(gridKind_);
  nodeRow->addSpacing(16);
  gridNode_ = new QComboBox(gridTab_);
  gridNode_->setObjectName(QStringLiteral("gridNode"));
  // The combo widens to the longest node text, so the places are not cut.
  gridNode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  auto* nodeLabel = new QLabel(tr("&Node:"), gridTab_);
  nodeLabel->setBuddy(gridNode_);
  nodeRow->addWidget(nodeLabel);
  nodeRow->addWidget(gridNode_);
  nodeRow->addStretch(1);
  gridLayout->addLayout(nodeRow);
  auto* gridSplitter = new QSplitter(Qt::Horizontal, gridTab_);
  gridSplitter->setObjectName(QStringLiteral("gridSplitter"));
  // The overview goes on the left and the chosen node's stress figure on the right; the user
  // shares the width between them with the splitter.
  gridView_ = new GridView(gridSplitter);
  gridView_->setObjectName(QStringLiteral("gridView"));
  gridSplitter->addWidget(gridView_);
  gridNodeView_ = new NetView(gridSplitter);
  gridNodeView_->setObjectName(QStringLiteral("gridNodeView"));
  gridSplitter->addWidget(gridNodeView_);
  // A stretch of 1 gives the splitter all the height the two option rows leave.
  gridLayout->addWidget(gridSplitter, 1);
  views_->addTab(gridTab_, tr("Grid"));
  setCentralWidget(views_);
}

void ViewerWindow::createSidePanel() {
  // No parent yet: scroll->setWidget below takes ownership of the panel.
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);

  auto* filesBox = new QGroupBox(tr("Files"), panel);
  auto* filesLayout = new QVBoxLayout(filesBox);
  fileList_ = new QListWidget(filesBox);
  fileList_->setMaximumHeight(90);
  filesLayout->addWidget(fileList_);
  auto* kindForm = new QFormLayout;
  // open_triggered and dropEvent pass this combo's current text, not its index, to kindFromName.
  kind_ = comboOf(filesBox, {"told from the file", "usgs", "slip", "focal", "direct"});
  kindForm->addRow(tr("Kind of files opened:"), kind_);
  filesLayout->addLayout(kindForm);
  layout->addWidget(filesBox);

  auto* netBox = new QGroupBox(tr("Net"), panel);
  auto* netForm = new QFormLayout(netBox);
  // options reads index 0 as equal-area here, and index 0 of hemisphere_ as lower.
  projection_ = comboOf(netBox, {"equal-area (Schmidt)", "equal-angle (Wulff)"});
  hemisphere_ = comboOf(netBox, {"lower", "upper"});
  grid_ = new QCheckBox(tr("10-degree grid"), netBox);
  netForm->addRow(tr("Projection:"), projection_);
  netForm->addRow(tr("Hemisphere:"), hemisphere_);
  netForm->addRow(grid_);
  layout->addWidget(netBox);

  auto* showBox = new QGroupBox(tr("Show"), panel);
  auto* showLayout = new QGridLayout(showBox);
  showPlanes_ = new QCheckBox(tr("fault planes"), showBox);
  showPoles_ = new QCheckBox(tr("poles"), showBox);
  showSlip_ = new QCheckBox(tr("slip arrows"), showBox);
  showPt_ = new QCheckBox(tr("P and T axes"), showBox);
  showDensity_ = new QCheckBox(tr("density contours"), showBox);
  showLines_ = new QCheckBox(tr("lines of DIRECT.OUT"), showBox);
  // Six boxes go in a two-column grid: box k sits at row k/2 and column k%2, filling rows 0 to 2.
  // The form below takes row 3 across both columns.
  int cell = 0;
  for (QCheckBox* box : {showPlanes_, showPoles_, showSlip_, showPt_, showDensity_, showLines_}) {
    showLayout->addWidget(box, cell / 2, cell % 2);
    ++cell;
  }
  auto* showForm = new QFormLayout;
  arrows_ = comboOf(showBox, {"on the plane (Angelier)", "at the pole (Hoeppener)"});
  kernel_ = comboOf(showBox, {"exponential Kamb", "Kamb"});
  unit_ = comboOf(showBox, {"standard deviations", "multiples of uniform"});
  showForm->addRow(tr("Slip arrows:"), arrows_);
  showForm->addRow(tr("Density:"), kernel_);
  showForm->addRow(tr("Contours in:"), unit_);
  showLayout->addLayout(showForm, 3, 0, 1, 2);
  layout->addWidget(showBox);

  // The inversion's options and their defaults are the analysis layer's,
  // the same as orvanta-cli's invert and plot --stress.
  const analysis::InversionOptions defaults;
  auto* stressBox = new QGroupBox(tr("Inversion"), panel);
  auto* stressForm = new QFormLayout(stressBox);
  // At index 0, inversionOptions leaves the planes unset and gridOptions uses the first plane. Any
  // other text goes to planesFromName.
  planes_ = comboOf(stressBox, {"as the file holds them", "first", "best", "random"});
  planes_->setToolTip(tr("Two planes per event: the first listed, the more unstable (best), or one drawn from the "
                         "seed (random). As the file holds them: a fault-slip file fault by fault, a pseudo focal "
                         "or USGS file the more unstable plane."));
  resamples_ = new QSpinBox(stressBox);
  // Zero is shown as "none" by the special value text.
  resamples_->setRange(0, static_cast<int>(analysis::kMostResamples));
  resamples_->setValue(static_cast<int>(analysis::kOfferedResamples));
  resamples_->setSpecialValueText(tr("none"));
  seed_ = new QSpinBox(stressBox);
  // A QSpinBox holds an int, so seeds from 0 to INT_MAX can be chosen here. The default seed is
  // cast to int to fit.
  seed_->setRange(0, std::numeric_limits<int>::max());
  seed_->setValue(static_cast<int>(defaults.seed));
  stressForm->addRow(tr("Planes:"), planes_);
  stressForm->addRow(tr("Bootstrap:"), resamples_);
  stressForm->addRow(tr("Seed:"), seed_);
  invertButton_ = new QPushButton(tr("&Invert"), stressBox);
  stressForm->addRow(invertButton_);
  layout->addWidget(stressBox);


  auto* exportForm = new QFormLayout;
  exportSize_ = new QSpinBox(panel);
  // Its value goes to writeFigure and writeGridFigure at every export.
  exportSize_->setRange(100, 20000);
  exportSize_->setValue(2000);
  exportSize_->setSuffix(tr(" px"));
  exportForm->addRow(tr("Export size:"), exportSize_);
  layout->addLayout(exportForm);

  layout->addWidget(new QLabel(tr("Warnings:"), panel));
  warningsView_ = new QPlainTextEdit(panel);
  warningsView_->setReadOnly(true);
  // A stretch of 1 gives the warnings the height left in the panel.
  layout->addWidget(warningsView_, 1);

  auto* dock = new QDockWidget(tr("Stereonet"), this);
  dock->setObjectName(QStringLiteral("sidePanel"));
  // Movable only: the dock can be neither closed nor floated, so the panel stays in the window.
  dock->setFeatures(QDockWidget::DockWidgetMovable);
  // In a scroll area: the panel's boxes need more height than a laptop's
  // screen gives the window, which must not grow past it.
  auto* scroll = new QScrollArea(dock);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(panel);
  // Wide enough for the panel plus a vertical scroll bar, since horizontal scrolling is off.
  scroll->setMinimumWidth(panel->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
  dock->setWidget(scroll);
  addDockWidget(Qt::RightDockWidgetArea, dock);
}

// The progress of a run on the worker and its Cancel button, shown while
// it runs.
void ViewerWindow::createStatusBar() {
  progressLabel_ = new QLabel(this);
  progressBar_ = new QProgressBar(this);
  progressBar_->setMaximumWidth(220);
  progressBar_->setTextVisible(true);
  cancelButton_ = new QPushButton(tr("Cancel"), this);
  // Added hidden; beginJob shows them and endJob hides them again.
  for (QWidget* widget : std::initializer_list<QWidget*>{progressLabel_, progressBar_, cancelButton_}) {
    statusBar()->addPermanentWidget(widget);
    widget->hide();
  }
  // The timer polls the running job every 100 ms; beginJob starts it and endJob stops it.
  progressTimer_.setInterval(100);
}

void ViewerWindow::connectEvents() {
  connect(open_, &QAction::triggered, this, &ViewerWindow::open_triggered);
  connect(exportFigure_, &QAction::triggered, this, &ViewerWindow::exportFigure_triggered);
  connect(closeAll_, &QAction::triggered, this, &ViewerWindow::closeAll_triggered);
  // Quit closes the window itself.
  connect(quit_, &QAction::triggered, this, &QWidget::close);
  connect(invert_, &QAction::triggered, this, &ViewerWindow::invert_triggered);
  connect(invertButton_, &QPushButton::clicked, this, &ViewerWindow::invert_triggered);
  connect(openGrid_, &QAction::triggered, this, &ViewerWindow::openGrid_triggered);
  connect(exportNode_, &QAction::triggered, this, &ViewerWindow::exportNode_triggered);
  connect(invertGridButton_, &QPushButton::clicked, this, &ViewerWindow::invertGrid_clicked);
  connect(autoDamping_, &QCheckBox::toggled, this, &ViewerWindow::autoDamping_toggled);
  // Either combo's change redraws only a grid part. A click on the overview goes through the node
  // list, which then redraws.
  connect(gridNode_, &QComboBox::currentIndexChanged, this, &ViewerWindow::gridNode_currentIndexChanged);
  connect(gridKind_, &QComboBox::currentIndexChanged, this, &ViewerWindow::gridKind_currentIndexChanged);
  connect(gridView_, &GridView::nodeClicked, this, &ViewerWindow::gridView_nodeClicked);
  connect(cancelButton_, &QPushButton::clicked, this, &ViewerWindow::cancel_clicked);
  connect(&progressTimer_, &QTimer::timeout, this, &ViewerWindow::progressTimer_timeout);
  connect(recentMenu_, &QMenu::triggered, this, &ViewerWindow::recentFile_triggered);
  // Net and density options rebuild the stereonet and redraw the stress and node figures. The show
  // boxes go to show_toggled.
  for (QComboBox* combo : {projection_, hemisphere_, arrows_, kernel_, unit_})
    connect(combo, &QComboBox::currentIndexChanged, this, &ViewerWindow::option_changed);
  connect(grid_, &QCheckBox::toggled, this, &ViewerWindow::option_changed);
  for (QCheckBox* box : {showPlanes_, showPoles_, showSlip_, showPt_, showDensity_, showLines_})
    connect(box, &QCheckBox::toggled, this, &ViewerWindow::show_toggled);
}

void ViewerWindow::readSettings() {
  // Only the recent menu comes from the settings. The show boxes start from a default Show, which
  // rebuild then replaces with what the figure shows.
  updateRecentMenu();
  showInPanel(Show{});
}

// ---- Handlers -----------------------------------------------------------------

void ViewerWindow::open_triggered() {
  // A modal dialog: a cancel or an empty choice opens nothing.
  guard_.run([&] {
    QFileDialog dialog(this, tr("Open files of the suite"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({tr("Files of the suite (*.txt *.TXT *.OUT *.out *.dat)"), tr("All files (*)")});
    fitFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> paths;
    for (const QString& name : dialog.selectedFiles()) paths.push_back(name.toStdString());
    // Every path is read with the kind chosen in the panel, and no inversion follows.
    if (!paths.empty()) openNow(paths, suitefiles::kindFromName(kind_->currentText().toStdString()), false);
  });
}

void ViewerWindow::chooseForInversion() {
  // Shows the fault-slip files of the working folder as the first filter of a chooser that is kept
  // between calls. open() shows it window-modal and returns at once, so the choice arrives through
  // filesSelected. The Inversion tab is shown while the chooser is open.
  const QString folder = QDir::currentPath();
  QString slipNames;
  for (const std::string& name : faultSlipFilesIn(folder.toStdString())) {
    // Names with blanks or pattern characters cannot stand in a name filter.
    if (name.find_first_of(" *?[]()") != std::string::npos) continue;
    // The names are joined by single blanks into one filter, for example "a.txt b.txt".
    slipNames += (slipNames.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(name);
  }
  // The chooser is created, and its signals connected, only on the first call; later calls reuse
  // it.
  if (inversionChooser_ == nullptr) {
    inversionChooser_ = new QFileDialog(this, tr("Open fault-slip files for the inversion"));
    inversionChooser_->setObjectName(QStringLiteral("inversionChooser"));
    inversionChooser_->setFileMode(QFileDialog::ExistingFiles);
    fitFileDialog(*inversionChooser_);
    connect(inversionChooser_, &QFileDialog::filesSelected, this, &ViewerWindow::inversionChooser_filesSelected);
    connect(inversionChooser_, &QFileDialog::finished, this, &ViewerWindow::inversionChooser_finished);
  }
  inversionChooser_->setDirectory(folder);
  QStringList filters;
  // With no fault-slip file found, the filter of the suite's files comes first and is the one
  // selected.
  if (!slipNames.isEmpty()) filters << tr("Fault-slip files (%1)").arg(slipNames);
  filters << tr("Files of the suite (*.txt *.TXT *.OUT *.out *.dat)") << tr("All files (*)");
  inversionChooser_->setNameFilters(filters);
  inversionChooser_->selectNameFilter(filters.front());
  inversionChooser_->open();
  views_->setCurrentWidget(stressView_);
}

void ViewerWindow::inversionChooser_filesSelected(const QStringList& names) {
  guard_.run([&] {
    std::vector<std::string> paths;
    for (const QString& name : names) paths.push_back(name.toStdString());
    // Files chosen here are read with the kind told from each file, then inverted.
    if (!paths.empty()) openNow(paths, std::nullopt, true);
  });
}

// The name field's completer keeps its popup, a window of its own, after
// the chooser closes: it would stay over the net.
void ViewerWindow::inversionChooser_finished() {
  for (QLineEdit* edit : inversionChooser_->findChildren<QLineEdit*>())
    if (edit->completer() != nullptr) edit->completer()->popup()->hide();
}

void ViewerWindow::invert_triggered() {
  guard_.run([&] { invertNow(); });
}

// The same inversion as the Invert action and button, reached from outside the menus.
void ViewerWindow::invert() {
  guard_.run([&] { invertNow(); });
}

void ViewerWindow::openGrid_triggered() {
  guard_.run([&] {
    QFileDialog dialog(this, tr("Open a grid table of focal mechanisms"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr("Grid tables (*.txt *.dat *.csv *.sat)"), tr("All files (*)")});
    fitFileDialog(dialog);
    // Only the first selected path is used.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      openGridNow(dialog.selectedFiles().front().toStdString());
  });
}

void ViewerWindow::openGrid(const std::string& path) {
  guard_.run([&] { openGridNow(path); });
}

void ViewerWindow::invertGrid_clicked() { invertGrid(); }

void ViewerWindow::invertGrid() {
  guard_.run([&] {
    // Reads and inverts the held table again from its path, so the file is read anew with the grid
    // options and least count set now.
    if (!gridDocument_)
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "no grid table is open: open one with File > Open Grid Table");
    openGridNow(gridDocument_->path);
  });
}

// While automatic damping is on, the damping typed in is not used, so its box is disabled.
void ViewerWindow::autoDamping_toggled(bool on) { damping_->setEnabled(!on); }

void ViewerWindow::gridNode_currentIndexChanged(int) {
  guard_.run([&] { showGridNode(); });
}

void ViewerWindow::gridKind_currentIndexChanged(int) {
  guard_.run([&] { showGridOverview(); });
}

// A node clicked on the overview is chosen in the list, whose change
// shows its figure.
void ViewerWindow::gridView_nodeClicked(int node) {
  // The node is chosen in the list instead of being drawn here, so a click and the list both reach
  // showGridNode by one path.
  guard_.run([&] { guard_.raise([&] { gridNode_->setCurrentIndex(node); }); });
}

void ViewerWindow::exportNode_triggered() {
  guard_.run([&] {
    QFileDialog dialog(this, tr("Export the node's figure"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("SVG (*.svg)"), tr("PNG (*.png)"), tr("PDF (*.pdf)")});
    // Only a default name: the extension of the name finally chosen decides the format, in
    // exportWith.
    dialog.selectFile(QStringLiteral("node.svg"));
    fitFileDialog(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      exportFigureNow(gridNodeView_->figure(), dialog.selectedFiles().front().toStdString());
  });
}

void ViewerWindow::cancel_clicked() {
  // This only sets the flag. The worker sees it at its next check and ends, and its continuation
  // then calls endJob.
  if (job_) job_->cancel = true;
  // Disabled so that further clicks do nothing until the job ends.
  cancelButton_->setEnabled(false);
  progressLabel_->setText(tr("Cancelling..."));
}

void ViewerWindow::progressTimer_timeout() {
  if (!job_) return;
  // Stage 0 is reading, 1 is inverting and 2 is bootstrap. Reading and inverting show a busy bar
  // with range 0 to 0. Bootstrap shows done of total: 40 of 200 fills a fifth of the bar.
  const int stage = job_->stage.load();
  if (stage == 0) {
    progressLabel_->setText(tr("Reading: %1 records").arg(job_->read.records.load()));
    progressBar_->setRange(0, 0);
  } else if (stage == 1) {
    progressLabel_->setText(tr("Inverting"));
    progressBar_->setRange(0, 0);
  } else {
    progressLabel_->setText(tr("Bootstrap: %1 of %2").arg(job_->done.load()).arg(job_->total.load()));
    progressBar_->setRange(0, static_cast<int>(job_->total.load()));
    progressBar_->setValue(static_cast<int>(job_->done.load()));
  }
  // A pending cancel overrides the stage text until the job ends.
  if (job_->cancel) progressLabel_->setText(tr("Cancelling..."));
}

bool ViewerWindow::showingInversion() const { return views_->currentWidget() == stressView_; }

bool ViewerWindow::showingGrid() const { return views_->currentWidget() == gridTab_; }

// Every tab but Inversion, the Grid tab included, gives the stereonet view.
NetView& ViewerWindow::currentView() { return showingInversion() ? *stressView_ : *netView_; }

void ViewerWindow::exportFigure_triggered() {
  guard_.run([&] {
    QFileDialog dialog(this, tr("Export the figure"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("SVG (*.svg)"), tr("PNG (*.png)"), tr("PDF (*.pdf)")});
    // The default name follows the tab shown.
    dialog.selectFile(showingGrid()        ? QStringLiteral("grid.svg")
                      : showingInversion() ? QStringLiteral("stress.svg")
                                           : QStringLiteral("stereonet.svg"));
    fitFileDialog(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      exportNow(dialog.selectedFiles().front().toStdString());
  });
}

void ViewerWindow::closeAll_triggered() {
  guard_.run([&] {
    // Files and grid are dropped but run_ is kept, so the Inversion tab still shows the last
    // stress figure.
    files_.clear();
    gridDocument_.reset();
    // Clearing the list emits currentIndexChanged with -1, and showGridNode then draws an empty
    // node view.
    gridNode_->clear();
    // With gridDocument_ reset, the overview is drawn blank.
    showGridOverview();
    invertGridButton_->setEnabled(false);
    rebuild();
    updateFileList();
  });
}

void ViewerWindow::recentFile_triggered(QAction* action) {
  // The path stored in the action's data is read with the kind told from the file, not the panel's
  // kind.
  guard_.run([&] { openNow({action->data().toString().toStdString()}, std::nullopt, false); });
}

void ViewerWindow::option_changed() {
  guard_.run([&] {
    rebuild();
    // The stress figure on the new net, from the inversion held.
    if (run_) stressView_->setFigure(analysis::stressFigure(*run_, options().net));
    // The node's figure also depends on the net, so it is drawn again.
    showGridNode();
  });
}

void ViewerWindow::show_toggled() {
  guard_.run([&] {
    // From the first toggle on, options takes the show flags from the boxes instead of leaving
    // FigureOptions' default.
    showChosen_ = true;
    rebuild();
  });
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  // A single URL that is not a local file refuses the whole drop.
  for (const QUrl& url : event->mimeData()->urls())
    if (!url.isLocalFile()) return;
  event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  // Not wrapped in guard_ here, because openFiles runs its own guard.
  openFiles(paths, suitefiles::kindFromName(kind_->currentText().toStdString()));
}

// ---- Commands -----------------------------------------------------------------

void ViewerWindow::openFiles(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind,
                             bool thenInvert) {
  guard_.run([&] { openNow(paths, kind, thenInvert); });
}

void ViewerWindow::exportTo(const std::string& path) {
  guard_.run([&] { exportNow(path); });
}

void ViewerWindow::exportNodeTo(const std::string& path) {
  guard_.run([&] { exportFigureNow(gridNodeView_->figure(), path); });
}

void ViewerWindow::beginJob() {
  // Only one job runs at a time: starting another while job_ is set throws before anything
  // changes, and the caller's guard reports it.
  if (job_)
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "a reading or an inversion is still running: wait for it or cancel it first");
  job_ = std::make_shared<Job>();
  progressBar_->setRange(0, 0);
  progressBar_->setValue(0);
  progressLabel_->setText(QString());
  cancelButton_->setEnabled(true);
  for (QWidget* widget : std::initializer_list<QWidget*>{progressLabel_, progressBar_, cancelButton_}) widget->show();
  // Commands that start a job or change the files are disabled. Exports and the panel's options
  // stay available.
  for (QAction* action : {open_, invert_, closeAll_, openGrid_}) action->setEnabled(false);
  invertButton_->setEnabled(false);
  invertGridButton_->setEnabled(false);
  progressTimer_.start();
  // Called once right away, so the label and bar show the stage before the first tick.
  progressTimer_timeout();
}

void ViewerWindow::endJob() {
  // The worker keeps its own shared_ptr to the Job, so resetting job_ here does not free it under
  // the worker.
  job_.reset();
  progressTimer_.stop();
  for (QWidget* widget : std::initializer_list<QWidget*>{progressLabel_, progressBar_, cancelButton_}) widget->hide();
  for (QAction* action : {open_, invert_, closeAll_, openGrid_}) action->setEnabled(true);
  invertButton_->setEnabled(true);
  // Re-enabled only while a grid is held.
  invertGridButton_->setEnabled(gridDocument_.has_value());
}

// A failure on the worker comes back as the future's exception, wrapped by
// QtConcurrent; it is unwrapped here and reported by the guard on the GUI
// thread, as a failure of an event. A run cancelled or failed leaves the
// document as it was.
void ViewerWindow::openNow(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind,
                           bool thenInvert) {
  // beginJob throws when a job is running, before anything is read.
  beginJob();
  // The worker lambda captures this copy, so the Job lives until the worker returns even after
  // endJob or the destructor.
  std::shared_ptr<Job> job = job_;
  // paths and kind are copied into the lambda, because the worker may still run after this call
  // returns.
  QtConcurrent::run([paths, kind, job] { return readFiles(paths, kind, job->cancel, job->read); })
      .then(this,
            [this, paths, thenInvert](std::optional<std::vector<DocumentFile>> read) {
              // endJob runs before the result is handled, so the invertNow called from filesRead
              // can start a job of its own.
              endJob();
              guard_.run([&] {
                if (read)
                  filesRead(std::move(*read), paths, thenInvert);
                else
                  statusBar()->showMessage(tr("Reading cancelled: no file was added"), 5000);
              });
            })
      .onFailed(this, [this](const QUnhandledException& failure) {
        endJob();
        // The worker's exception is thrown again here, so guard_ reports it as it would any
        // handler's failure.
        guard_.run([&] { std::rethrow_exception(failure.exception()); });
      });
}

void ViewerWindow::filesRead(std::vector<DocumentFile> read, const std::vector<std::string>& paths,
                             bool thenInvert) {
  // New files are appended after the files already open; nothing is replaced.
  for (DocumentFile& file : read) files_.push_back(std::move(file));
  rebuild();
  updateFileList();
  // Paths are remembered only after the read has succeeded.
  rememberRecent(paths);
  statusBar()->showMessage(QString::fromStdString(caption(netView_->figure())));
  // The file inverted is the last one held, which is the last of the files just read.
  if (thenInvert) invertNow();
}

void ViewerWindow::invertNow() {
  if (files_.empty())
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "no file is open to invert: open a fault-slip file first");
  // Only the last file opened is inverted. It is read again from its path on the worker, not taken
  // from the records held.
  const std::string path = files_.back().path;
  const std::optional<suitefiles::FileKind> kind = files_.back().kind;
  analysis::InversionOptions options = inversionOptions();
  // The kind held for the file is passed on, so the file is read the same way it was when opened.
  options.kind = kind;
  // Options are checked before beginJob, so bad options fail without starting a job.
  analysis::checkOptions(options);
  beginJob();
  // The job starts at stage 1, so no reading count is shown.
  job_->stage = 1;
  std::shared_ptr<Job> job = job_;
  QtConcurrent::run([path, options, job] {
    analysis::RunControl control;
    control.cancel = &job->cancel;
    control.progress = [&job](std::string_view stage, std::size_t done, std::size_t total) {
      // Stage names map to the timer's numbers; any other name is shown as reading.
      job->stage = stage == "bootstrap" ? 2 : stage == "inverting" ? 1 : 0;
      job->done = done;
      job->total = total;
    };
    const analysis::InputFile input(path);
    return analysis::runInversion(input, options, control);
  })
      .then(this,
            [this](analysis::InversionRun run) {
              endJob();
              guard_.run([&] { inverted(std::move(run)); });
            })
      .onFailed(this, [this](const QUnhandledException& failure) {
        endJob();
        guard_.run([&] { std::rethrow_exception(failure.exception()); });
      });
}

void ViewerWindow::inverted(analysis::InversionRun run) {
  // Recorded for both outcomes. A cancelled run leaves run_ and the stress figure as they were.
  lastRunCancelled_ = run.cancelled;
  if (run.cancelled) {
    statusBar()->showMessage(tr("Inversion cancelled: the figure shown is the one before"), 5000);
    return;
  }
  run_ = std::move(run);
  // The figure is drawn on the net chosen now.
  stressView_->setFigure(analysis::stressFigure(*run_, options().net));
  views_->setCurrentWidget(stressView_);
  showWarnings();
  QString message = tr("Inverted %1: mean misfit %2 degrees")
                        .arg(QString::fromStdString(quotedText(run_->input.name)))
                        .arg(run_->result.meanMisfit, 0, 'f', 1);
  // The resamples inverted are the resamples less the failed ones: 200 resamples with 3 failed
  // show as 197 of 200.
  if (run_->spread)
    message += tr("; %1 of %2 resamples inverted")
                   .arg(run_->spread->resamples.size() - run_->failedResamples)
                   .arg(run_->spread->resamples.size());
  statusBar()->showMessage(message);
}

// The table read and inverted on the worker, as invertNow inverts; a
// failure comes back to the guard and leaves the grid shown before.
void ViewerWindow::openGridNow(const std::string& path) {
  // Options are read on the GUI thread before the job starts, and the worker gets copies of them.
  const analysis::GridInversionOptions options = gridOptions();
  const auto leastEvents = static_cast<std::uint64_t>(leastEvents_->value());
  beginJob();
  job_->stage = 1;
  // The Grid tab while the grid is read and inverted: the grid held before
  // stays there until the new one comes.
  views_->setCurrentWidget(gridTab_);
  std::shared_ptr<Job> job = job_;
  QtConcurrent::run([path, options, leastEvents, job] {
    analysis::RunControl control;
    control.cancel = &job->cancel;
    control.progress = [&job](std::string_view stage, std::size_t done, std::size_t total) {
      // Every stage but bootstrap is shown as inverting; there is no reading stage here.
      job->stage = stage == "bootstrap" ? 2 : 1;
      job->done = done;
      job->total = total;
    };
    return invertGridTable(path, options, leastEvents, control);
  })
      .then(this,
            [this](GridDocument document) {
              endJob();
              guard_.run([&] { gridInverted(std::move(document)); });
            })
      .onFailed(this, [this](const QUnhandledException& failure) {
        endJob();
        guard_.run([&] { std::rethrow_exception(failure.exception()); });
      });
}

void ViewerWindow::gridInverted(GridDocument document) {
  lastRunCancelled_ = document.run.cancelled;
  if (document.run.cancelled) {
    statusBar()->showMessage(tr("Grid inversion cancelled: the grid shown is the one before"), 5000);
    return;
  }
  // The same table inverted again keeps the overview's kind and the node
  // chosen, when its nodes are still the same; another table starts at
  // its own kind (a profile for nodes on a line) and its first node.
  const std::vector<std::string> before = [&] {
    // The list's texts from before the change, compared below with the new node texts.
    std::vector<std::string> items;
    for (int i = 0; i < gridNode_->count(); ++i) items.push_back(gridNode_->itemText(i).toStdString());
    return items;
  }();
  // Same table means the same path string.
  const bool sameTable = gridDocument_ && gridDocument_->path == document.path;
  gridDocument_ = std::move(document);
  invertGridButton_->setEnabled(true);
  std::vector<std::string> items;
  for (std::size_t node = 0; node < gridDocument_->run.grid.occupied; ++node)
    items.push_back(analysis::gridNodeText(gridDocument_->run, node));
  // The same path with the same texts in the same order keeps the chosen node. Any difference
  // starts again at node 0.
  const bool sameNodes = sameTable && items == before;
  {
    // Signals are blocked so that the kind, clear and add steps do not redraw one by one.
    // showGridOverview and showGridNode run once, afterwards.
    const QSignalBlocker kindBlocker(gridKind_);
    if (!sameTable)
      gridKind_->setCurrentIndex(static_cast<int>(
          defaultGridFigureKind(analysis::gridNodeMarks(gridDocument_->run), gridDocument_->run.dimensions)));
    const QSignalBlocker blocker(gridNode_);
    const int chosen = sameNodes ? gridNode_->currentIndex() : 0;
    gridNode_->clear();
    for (const std::string& item : items) gridNode_->addItem(QString::fromStdString(item));
    // An empty list's current index is -1; std::max makes it 0.
    gridNode_->setCurrentIndex(std::max(chosen, 0));
  }
  showGridOverview();
  showGridNode();
  views_->setCurrentWidget(gridTab_);
  showWarnings();
  statusBar()->showMessage(tr("Inverted %1: %2 nodes, damping %3")
                               .arg(QString::fromStdString(quotedText(gridDocument_->path)))
                               .arg(gridDocument_->run.grid.occupied)
                               .arg(QString::fromStdString(textrec::plainForm(gridDocument_->run.damping))));
}

// The stress figure of the node chosen in the list, on the panel's net.
void ViewerWindow::showGridNode() {
  const int node = gridNode_->currentIndex();
  // Exporting is offered only while a grid is held and a node is chosen.
  exportNode_->setEnabled(gridDocument_ && node >= 0);
  // -1, the index of an empty list, removes the frame.
  gridView_->setChosen(node >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(node)) : std::nullopt);
  if (!gridDocument_ || node < 0) {
    gridNodeView_->setFigure(Figure{});
    return;
  }
  gridNodeView_->setFigure(
      analysis::gridNodeFigure(gridDocument_->run, static_cast<std::size_t>(node), options().net, gridDocument_->path));
}

// The overview of the grid held, of the kind chosen.
void ViewerWindow::showGridOverview() {
  if (!gridDocument_) {
    // An empty GridFigure makes the view paint a plain white area.
    gridView_->setFigure(GridFigure{});
    return;
  }
  // The table by its name, as the node's figure names it.
  gridView_->setFigure(analysis::gridFigure(gridDocument_->run, static_cast<GridFigureKind>(gridKind_->currentIndex()),
                                            std::filesystem::path(gridDocument_->path).filename().string()));
}

// The tab shown: in the Grid tab its overview (the node's figure has an
// export of its own).
void ViewerWindow::exportNow(const std::string& path) {
  if (showingGrid()) {
    // The Grid tab exports its overview only; with no table held there is nothing to export.
    if (!gridDocument_)
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "no grid is open to export: open a grid table first");
    const GridFigure& overview = gridView_->figure();
    // The overview is exported as drawn now, in the kind shown.
    exportWith(path, [&](QIODevice& device, ImageFormat format) {
      writeGridFigure(overview, device, format, exportSize_->value(), path);
    });
    return;
  }
  // Any other tab exports the Figure of the view shown.
  exportFigureNow(currentView().figure(), path);
}

void ViewerWindow::exportFigureNow(const Figure& figure, const std::string& path) {
  exportWith(path, [&](QIODevice& device, ImageFormat format) {
    writeFigure(figure, device, format, exportSize_->value(), path);
  });
}

void ViewerWindow::exportWith(const std::string& path, const std::function<void(QIODevice&, ImageFormat)>& write) {
  // The format comes from the ending of the file name alone.
  const std::optional<ImageFormat> format = formatOfName(path);
  if (!format)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber, quotedText(path) + " ends in none of .svg, .png and .pdf");
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
  // while writing leaves any earlier file in place.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly))
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       quotedText(path) + ": could not be written (" + file.errorString().toStdString() + ")");
  // If write throws, the file is never committed, and QSaveFile discards what was written.
  write(file, *format);
  if (!file.commit())
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       quotedText(path) + ": could not be written (" + file.errorString().toStdString() + ")");
  statusBar()->showMessage(tr("Exported %1").arg(QString::fromStdString(quotedText(path))), 5000);
}

// The stereonet again from the document, with the panel's options.
void ViewerWindow::rebuild() {
  std::vector<std::string> warnings;
  // The drawing's warnings are collected here, then kept in figureWarnings_ for showWarnings.
  netView_->setFigure(figureOf(files_, options(), [&](const std::string& w) { warnings.push_back(w); }));
  figureWarnings_ = std::move(warnings);
  // The boxes are set from what the figure shows, without raising their events.
  showInPanel(netView_->figure().show);
  showWarnings();
  statusBar()->showMessage(QString::fromStdString(caption(netView_->figure())));
}

// The readers' warnings, the drawing's, and the inversion's (failed
// resamples among them).
void ViewerWindow::showWarnings() {
  QString text;
  for (const DocumentFile& file : files_)
    for (const std::string& warning : file.warnings) text += QString::fromStdString(warning) + '\n';
  for (const std::string& warning : figureWarnings_) text += QString::fromStdString(warning) + '\n';
  // run_->warnings begins with the input's warnings, which are skipped: with 2 input warnings
  // among 5, entries 2 to 4 are shown.
  if (run_) {
    // The reader's warnings of the file inverted are among the files'.
    for (std::size_t k = run_->input.warnings.size(); k < run_->warnings.size(); ++k)
      text += tr("Inversion: %1\n").arg(QString::fromStdString(run_->warnings[k]));
  }
  // The grid's warnings come last, in their document's order.
  if (gridDocument_)
    for (const std::string& warning : gridDocument_->warnings) text += tr("Grid: %1\n").arg(QString::fromStdString(warning));
  warningsView_->setPlainText(text);
}

QString ViewerWindow::warningsText() const { return warningsView_->toPlainText(); }

FigureOptions ViewerWindow::options() const {
  FigureOptions o;
  o.net = Net(projection_->currentIndex() == 0 ? Projection::EqualArea : Projection::EqualAngle,
              hemisphere_->currentIndex() == 0 ? Hemisphere::Lower : Hemisphere::Upper);
  // Until a show box is toggled, o.show keeps the default of FigureOptions.
  if (showChosen_)
    o.show = Show{showPlanes_->isChecked(), showPoles_->isChecked(),   showSlip_->isChecked(),
                  showPt_->isChecked(),     showDensity_->isChecked(), showLines_->isChecked()};
  o.arrows = arrows_->currentIndex() == 0 ? Arrows::OnPlane : Arrows::OnPole;
  o.grid = grid_->isChecked();
  o.kernel = kernel_->currentIndex() == 0 ? Kernel::ExponentialKamb : Kernel::Kamb;
  o.unit = unit_->currentIndex() == 0 ? DensityUnit::StandardDeviations : DensityUnit::UniformMultiples;
  return o;
}

// The planes, bootstrap and seed of the inversion's box: a grid table
// holds its mechanisms' given planes, so "as the file holds them" is the
// first.
analysis::GridInversionOptions ViewerWindow::gridOptions() const {
  analysis::GridInversionOptions o;
  // Index 0 is refined, as listed in createNetView.
  o.grid.method = gridMethod_->currentIndex() == 0 ? stress::GridMethod::Refined : stress::GridMethod::Linear;
  o.grid.damping = damping_->value();
  o.automaticDamping = autoDamping_->isChecked();
  // Index 0 gives no planes, and so does any text planesFromName does not map; both fall through
  // to First below.
  const std::optional<analysis::Planes> planes =
      planes_->currentIndex() > 0 ? analysis::planesFromName(planes_->currentText().toStdString()) : std::nullopt;
  o.grid.planes = planes == analysis::Planes::Best     ? stress::GridPlanes::Best
                  : planes == analysis::Planes::Random ? stress::GridPlanes::Random
                                                       : stress::GridPlanes::First;
  o.resamples = static_cast<std::uint64_t>(resamples_->value());
  o.seed = static_cast<std::uint64_t>(seed_->value());
  return o;
}

analysis::InversionOptions ViewerWindow::inversionOptions() const {
  analysis::InversionOptions o;
  // At index 0, o.planes keeps its default, and the file's kind decides, as the tooltip says.
  if (planes_->currentIndex() > 0) o.planes = analysis::planesFromName(planes_->currentText().toStdString());
  o.resamples = static_cast<std::uint64_t>(resamples_->value());
  o.seed = static_cast<std::uint64_t>(seed_->value());
  return o;
}

// The boxes show what the figure shows, without raising their events.
void ViewerWindow::showInPanel(const Show& show) {
  const std::pair<QCheckBox*, bool> boxes[] = {{showPlanes_, show.planes}, {showPoles_, show.poles},
                                               {showSlip_, show.slip},     {showPt_, show.pt},
                                               {showDensity_, show.density}, {showLines_, show.lines}};
  for (const auto& [box, on] : boxes) {
    // Blocked per box, so setting it neither raises show_toggled nor sets showChosen_.
    const QSignalBlocker blocker(box);
    box->setChecked(on);
  }
}

QStringList ViewerWindow::recentFiles() const {
  // Read from the default QSettings on each call; the list is empty when nothing is stored.
  return QSettings().value(kRecentKey).toStringList();
}

void ViewerWindow::rememberRecent(const std::vector<std::string>& paths) {
  QStringList recent = recentFiles();
  for (const std::string& path : paths) {
    // Paths are stored absolute, so one file opened by two relative paths makes a single entry.
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    recent.removeAll(absolute);
    // Each path is moved to the front. Opening a then b over an older list x gives b, a, x.
    recent.prepend(absolute);
  }
  while (recent.size() > kMostRecent) recent.removeLast();
  // Saved at once, so another window or a later run sees the new list.
  QSettings().setValue(kRecentKey, recent);
  updateRecentMenu();
}

void ViewerWindow::updateRecentMenu() {
  recentMenu_->clear();
  const QStringList recent = recentFiles();
  for (const QString& path : recent) {
    QAction* action = recentMenu_->addAction(QFileInfo(path).fileName());
    // The full path in the data is what recentFile_triggered opens; the menu shows only the file's
    // name.
    action->setData(path);
    action->setToolTip(path);
  }
  // With nothing remembered, the submenu is disabled.
  recentMenu_->setEnabled(!recent.isEmpty());
}

void ViewerWindow::updateFileList() {
  fileList_->clear();
  // Listed from the figure's sources, one line per source as "name (kind, records)", with the
  // record count the figure made.
  for (const FigureSource& source : netView_->figure().sources)
    fileList_->addItem(QStringLiteral("%1 (%2, %3)")
                           .arg(QFileInfo(QString::fromStdString(source.name)).fileName(),
                                QString::fromStdString(source.kindName))
                           .arg(source.records));
}

}  // namespace orvanta::stereonet
