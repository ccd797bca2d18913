/*
 * Main window of a stereonet viewer: a docked panel of options, two tabs each showing a Figure
 * (the net of the open files and the stress figure of an inversion), a list of the open files and
 * a recent-files menu kept in QSettings. files_ holds each opened path with its kind; every change
 * of an option reads all of them again through build and replaces the net view's figure. Failures
 * are thrown as RuntimeError by openNow, invertNow and exportNow, and every caller of these runs
 * them inside guard_.run, built on the platform. The inversion always works on the last file in
 * files_.
 */
#include "ViewerWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSettings>
#include <QSpinBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "stereonet/StressLayer.h"
#include "analysis/FigureBuild.h"
#include "stress/Bootstrap.h"
#include "stress/Inversion.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {
namespace {

// At most eight recent files are kept, under this key in QSettings.
constexpr int kMostRecent = 8;
const QString kRecentKey = QStringLiteral("recentFiles");

// Items keep the order given; options() reads index 0 of each combo as its first item, so the
// order here sets the meaning.
QComboBox* comboOf(QWidget* parent, std::initializer_list<const char*> items) {
  auto* combo = new QComboBox(parent);
  for (const char* item : items) combo->addItem(QString::fromUtf8(item));
  return combo;
}

// The numbers of a line split at blanks and commas, or nothing when any
// field is not a number.
std::optional<std::vector<double>> numbersOf(const std::string& line) {
  // Commas become blanks, so "60,30 90" gives three fields. A line of only blanks gives an empty
  // list, not nothing; a '\r' left by getline counts as a blank.
  std::string spaced = line;
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  std::istringstream in(spaced);
  std::vector<double> numbers;
  std::string field;
  while (in >> field) {
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    // Nothing parsed, or characters left after the number: "30x" makes the whole line nothing.
    // strtod also takes forms such as "1e3" and "inf".
    if (end == field.c_str() || *end != '\0') return std::nullopt;
    numbers.push_back(value);
  }
  return numbers;
}

// True when the first line is one number of at least 1 and the second holds exactly four numbers.
// A file that cannot be opened or has fewer than two lines is false; "15" followed by a line of
// words is false, and so is "2" followed by "60 30".
bool beginsAsFaultSlip(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string count;
  std::string record;
  if (!std::getline(in, count) || !std::getline(in, record)) return false;
  const auto counted = numbersOf(count);
  const auto values = numbersOf(record);
  return counted && counted->size() == 1 && (*counted)[0] >= 1 && values && values->size() == 4;
}

}  // namespace

// Only regular files are tested. The error_code overloads keep a folder or entry that cannot be
// read from throwing: a folder that cannot be opened gives an empty list. Names are sorted by
// bytes, so "exact_slips.txt" comes before "fault_slip.txt".
std::vector<std::string> faultSlipFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && beginsAsFaultSlip(entry.path()))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The order matters: the menus add the actions, connectEvents needs the views and the panel's
// widgets, readSettings fills recentMenu_, and rebuild comes last because it reads the combos and
// writes to the views, the warnings box and the status bar.
ViewerWindow::ViewerWindow(platform::Platform& platform, QWidget* parent)
    : QMainWindow(parent), platform_(platform), guard_(platform, [] {}) {
  setWindowTitle(QStringLiteral("Stereonet"));
  setAcceptDrops(true);
  createActions();
  createMenus();
  createNetView();
  createSidePanel();
  connectEvents();
  readSettings();
  rebuild();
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
}

// recentMenu_ is made empty here and filled by updateRecentMenu.
void ViewerWindow::createMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(open_);
  recentMenu_ = file->addMenu(tr("Open &Recent"));
  file->addAction(exportFigure_);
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
  netView_ = new NetView(views_);
  stressView_ = new NetView(views_);
  // Named, so the inversion view can be found by its object name.
  stressView_->setObjectName(QStringLiteral("inversionView"));
  views_->addTab(netView_, tr("Stereonet"));
  views_->addTab(stressView_, tr("Inversion"));
  setCentralWidget(views_);
}

void ViewerWindow::createSidePanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);

  auto* filesBox = new QGroupBox(tr("Files"), panel);
  auto* filesLayout = new QVBoxLayout(filesBox);
  fileList_ = new QListWidget(filesBox);
  fileList_->setMaximumHeight(110);
  filesLayout->addWidget(fileList_);
  auto* kindForm = new QFormLayout;
  // The chosen item's text is passed by name to suitefiles::kindFromName when files are opened by
  // the dialog or by a drop, so these texts are tied to the names it knows.
  kind_ = comboOf(filesBox, {"told from the file", "usgs", "slip", "focal", "direct"});
  kindForm->addRow(tr("Kind of files opened:"), kind_);
  filesLayout->addLayout(kindForm);
  layout->addWidget(filesBox);

  auto* netBox = new QGroupBox(tr("Net"), panel);
  auto* netForm = new QFormLayout(netBox);
  projection_ = comboOf(netBox, {"equal-area (Schmidt)", "equal-angle (Wulff)"});
  hemisphere_ = comboOf(netBox, {"lower", "upper"});
  grid_ = new QCheckBox(tr("10-degree grid"), netBox);
  netForm->addRow(tr("Projection:"), projection_);
  netForm->addRow(tr("Hemisphere:"), hemisphere_);
  netForm->addRow(grid_);
  layout->addWidget(netBox);

  auto* showBox = new QGroupBox(tr("Show"), panel);
  auto* showLayout = new QVBoxLayout(showBox);
  showPlanes_ = new QCheckBox(tr("fault planes"), showBox);
  showPoles_ = new QCheckBox(tr("poles"), showBox);
  showSlip_ = new QCheckBox(tr("slip arrows"), showBox);
  showPt_ = new QCheckBox(tr("P and T axes"), showBox);
  showDensity_ = new QCheckBox(tr("density contours"), showBox);
  showLines_ = new QCheckBox(tr("lines of DIRECT.OUT"), showBox);
  for (QCheckBox* box : {showPlanes_, showPoles_, showSlip_, showPt_, showDensity_, showLines_})
    showLayout->addWidget(box);
  auto* showForm = new QFormLayout;
  arrows_ = comboOf(showBox, {"on the plane (Angelier)", "at the pole (Hoeppener)"});
  kernel_ = comboOf(showBox, {"exponential Kamb", "Kamb"});
  unit_ = comboOf(showBox, {"standard deviations", "multiples of uniform"});
  showForm->addRow(tr("Slip arrows:"), arrows_);
  showForm->addRow(tr("Density:"), kernel_);
  showForm->addRow(tr("Contours in:"), unit_);
  showLayout->addLayout(showForm);
  layout->addWidget(showBox);

  auto* stressBox = new QGroupBox(tr("Inversion"), panel);
  auto* stressForm = new QFormLayout(stressBox);
  resamples_ = new QSpinBox(stressBox);
  // At 0 the box shows "none", and invertNow then runs no bootstrap.
  resamples_->setRange(0, 100000);
  resamples_->setValue(500);
  resamples_->setSpecialValueText(tr("none"));
  seed_ = new QSpinBox(stressBox);
  // The bootstrap's seed, so the same seed and count repeat a spread.
  seed_->setRange(0, 1000000);
  stressForm->addRow(tr("Bootstrap:"), resamples_);
  stressForm->addRow(tr("Seed:"), seed_);
  auto* invertButton = new QPushButton(tr("&Invert"), stressBox);
  connect(invertButton, &QPushButton::clicked, this, &ViewerWindow::invert_triggered);
  stressForm->addRow(invertButton);
  layout->addWidget(stressBox);

  auto* exportForm = new QFormLayout;
  exportSize_ = new QSpinBox(panel);
  // The export size in pixels, used by exportNow for every format.
  exportSize_->setRange(100, 20000);
  exportSize_->setValue(2000);
  exportSize_->setSuffix(tr(" px"));
  exportForm->addRow(tr("Export size:"), exportSize_);
  layout->addLayout(exportForm);

  layout->addWidget(new QLabel(tr("Warnings:"), panel));
  warningsView_ = new QPlainTextEdit(panel);
  warningsView_->setReadOnly(true);
  // Stretch 1 gives the warnings box the panel's spare height.
  layout->addWidget(warningsView_, 1);

  auto* dock = new QDockWidget(tr("Stereonet"), this);
  dock->setObjectName(QStringLiteral("sidePanel"));
  // Movable only: the panel can be neither closed nor floated.
  dock->setFeatures(QDockWidget::DockWidgetMovable);
  dock->setWidget(panel);
  addDockWidget(Qt::RightDockWidgetArea, dock);
}

void ViewerWindow::connectEvents() {
  connect(open_, &QAction::triggered, this, &ViewerWindow::open_triggered);
  connect(exportFigure_, &QAction::triggered, this, &ViewerWindow::exportFigure_triggered);
  connect(closeAll_, &QAction::triggered, this, &ViewerWindow::closeAll_triggered);
  connect(quit_, &QAction::triggered, this, &QWidget::close);
  connect(invert_, &QAction::triggered, this, &ViewerWindow::invert_triggered);
  connect(recentMenu_, &QMenu::triggered, this, &ViewerWindow::recentFile_triggered);
  // Any change of projection, hemisphere, arrows, kernel, unit or grid rebuilds the whole figure
  // from files_.
  for (QComboBox* combo : {projection_, hemisphere_, arrows_, kernel_, unit_})
    connect(combo, &QComboBox::currentIndexChanged, this, &ViewerWindow::option_changed);
  connect(grid_, &QCheckBox::toggled, this, &ViewerWindow::option_changed);
  // The show boxes go through show_toggled, which also marks the boxes as the user's choice.
  for (QCheckBox* box : {showPlanes_, showPoles_, showSlip_, showPt_, showDensity_, showLines_})
    connect(box, &QCheckBox::toggled, this, &ViewerWindow::show_toggled);
}

// Fills the recent menu from QSettings and shows a default Show in the boxes, without raising
// their events.
void ViewerWindow::readSettings() {
  updateRecentMenu();
  showInPanel(Show{});
}

// ---- Handlers -----------------------------------------------------------------

void ViewerWindow::open_triggered() {
  guard_.run([&] {
    const QStringList names = QFileDialog::getOpenFileNames(
        this, tr("Open files of the suite"), QString(),
        tr("Files of the suite (*.txt *.TXT *.OUT *.out *.dat);;All files (*)"));
    std::vector<std::string> paths;
    for (const QString& name : names) paths.push_back(name.toStdString());
    // A cancelled dialog gives no names, and nothing is opened.
    if (!paths.empty()) openNow(paths, suitefiles::kindFromName(kind_->currentText().toStdString()));
  });
}

// Builds a filter of the current folder's fault-slip files, then opens the chooser. The dialog is
// made once and reused, so its signal is connected only once; open() returns at once, and the
// choice arrives later through filesSelected. The inversion tab is shown straight away.
void ViewerWindow::chooseForInversion() {
  const QString folder = QDir::currentPath();
  QString slipNames;
  for (const std::string& name : faultSlipFilesIn(folder.toStdString())) {
    // Names with blanks or pattern characters cannot stand in a name filter.
    if (name.find_first_of(" *?[]()") != std::string::npos) continue;
    slipNames += (slipNames.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(name);
  }
  if (inversionChooser_ == nullptr) {
    inversionChooser_ = new QFileDialog(this, tr("Open fault-slip files for the inversion"));
    inversionChooser_->setObjectName(QStringLiteral("inversionChooser"));
    inversionChooser_->setFileMode(QFileDialog::ExistingFiles);
    connect(inversionChooser_, &QFileDialog::filesSelected, this, &ViewerWindow::inversionChooser_filesSelected);
  }
  inversionChooser_->setDirectory(folder);
  QStringList filters;
  // For example "Fault-slip files (exact_slips.txt fault_slip.txt pseudo_focal.txt)"; when the
  // folder has none, the suite's filter comes first.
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
    if (paths.empty()) return;
    // openNow appends the chosen files, so invertNow, which takes files_.back(), inverts the last
    // of them; if opening throws, no inversion runs.
    openNow(paths, std::nullopt);
    invertNow();
  });
}

void ViewerWindow::invert_triggered() {
  guard_.run([&] { invertNow(); });
}

void ViewerWindow::invert() {
  guard_.run([&] { invertNow(); });
}

bool ViewerWindow::showingInversion() const { return views_->currentWidget() == stressView_; }

NetView& ViewerWindow::currentView() { return showingInversion() ? *stressView_ : *netView_; }

// Inverts the file opened last, read again from its path. Paired sets let the inversion pick the
// better plane of each pair; other sets use the first. A refinement that does not converge throws
// with the count of steps. A bootstrap runs only when resamples_ is above 0, with the panel's
// seed. The stress figure uses the panel's net, so its projection and hemisphere match the net
// view, and its tab is then brought to the front.
void ViewerWindow::invertNow() {
  if (files_.empty())
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "no file is open to invert: open a fault-slip file first");
  const OpenFile& file = files_.back();
  // Warnings are dropped here; build has already listed them in the panel.
  suitefiles::SuiteFileReader reader(file.path, file.kind, [](const std::string&) {});
  const stress::FaultSet set = analysis::faultSetOf(reader);
  const stress::PlaneChoice choice = set.paired ? stress::PlaneChoice::Best : stress::PlaneChoice::First;
  const stress::Inversion result = stress::invert(set, choice);
  if (!result.status.converged)
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       quotedText(file.path) + ": the refinement did not converge after " +
                           std::to_string(result.status.iterations) + " steps");
  std::optional<stress::Bootstrap> spread;
  if (resamples_->value() > 0)
    spread = stress::bootstrap(set, choice, result,
                               {static_cast<std::size_t>(resamples_->value()),
                                static_cast<std::uint64_t>(seed_->value()), 0, {}});
  const std::uint64_t records = set.events();
  stressView_->setFigure(stressFigure(options().net, stressLayer(set, result, spread ? &*spread : nullptr),
                                      analysis::figureSource(file.path, reader.kind(), records)));
  views_->setCurrentWidget(stressView_);
  statusBar()->showMessage(tr("Inverted %1: mean misfit %2 degrees")
                               .arg(QString::fromStdString(quotedText(file.path)))
                               .arg(result.meanMisfit, 0, 'f', 1));
}

void ViewerWindow::exportFigure_triggered() {
  guard_.run([&] {
    // The default name follows the tab shown; a cancelled dialog gives an empty name, and nothing
    // is written.
    const QString name = QFileDialog::getSaveFileName(this, tr("Export the figure"),
                                                      showingInversion() ? QStringLiteral("stress.svg")
                                                                         : QStringLiteral("stereonet.svg"),
                                                      tr("SVG (*.svg);;PNG (*.png);;PDF (*.pdf)"));
    if (!name.isEmpty()) exportNow(name.toStdString());
  });
}

void ViewerWindow::closeAll_triggered() {
  // The recent list is kept; the figure is rebuilt with no files.
  guard_.run([&] {
    files_.clear();
    rebuild();
  });
}

void ViewerWindow::recentFile_triggered(QAction* action) {
  // updateRecentMenu stores the absolute path in the action's data; the kind is told from the
  // file.
  guard_.run([&] { openNow({action->data().toString().toStdString()}, std::nullopt); });
}

void ViewerWindow::option_changed() {
  guard_.run([&] { rebuild(); });
}

void ViewerWindow::show_toggled() {
  guard_.run([&] {
    // Once a box is toggled, options() takes the boxes from then on; before that the figure's own
    // Show decides what is drawn.
    showChosen_ = true;
    rebuild();
  });
}

void ViewerWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted only when every URL is a local file: a drop of one local file and one web link is
  // refused whole.
  if (!event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls())
    if (!url.isLocalFile()) return;
  event->acceptProposedAction();
}

void ViewerWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  // Only drops whose enter event was accepted reach here, and those hold local files only.
  for (const QUrl& url : event->mimeData()->urls()) paths.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  openFiles(paths, suitefiles::kindFromName(kind_->currentText().toStdString()));
}

// ---- Commands -----------------------------------------------------------------

void ViewerWindow::openFiles(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind) {
  guard_.run([&] { openNow(paths, kind); });
}

void ViewerWindow::exportTo(const std::string& path) {
  guard_.run([&] { exportNow(path); });
}

// The new list is built on a copy, and files_ is replaced only after build returns. With one file
// open and a broken one added, build throws, and files_, the view, the panel and the recent list
// keep their earlier state. Recent files are remembered only after a successful read.
void ViewerWindow::openNow(const std::vector<std::string>& paths, std::optional<suitefiles::FileKind> kind) {
  std::vector<OpenFile> files = files_;
  for (const std::string& path : paths) files.push_back({path, kind});
  // Read first: a file that fails leaves the ones open as they were.
  Figure figure = build(files);
  files_ = std::move(files);
  netView_->setFigure(std::move(figure));
  // The boxes follow what the builder chose to show, with their events blocked.
  showInPanel(netView_->figure().show);
  updateFileList();
  rememberRecent(paths);
  statusBar()->showMessage(QString::fromStdString(caption(netView_->figure())));
}

void ViewerWindow::exportNow(const std::string& path) {
  {
    // The format is checked before the file is opened, so a name of no format creates nothing.
    const std::optional<ImageFormat> format = formatOfName(path);
    if (!format)
      throw RuntimeError(ErrorKind::BadFileNameOrNumber,
                         quotedText(path) + " ends in none of .svg, .png and .pdf");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an earlier file of that name in place.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         quotedText(path) + ": could not be written (" + file.errorString().toStdString() + ")");
    // The figure of the tab shown: the net or the stress figure.
    writeFigure(currentView().figure(), file, *format, exportSize_->value(), path);
    if (!file.commit())
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         quotedText(path) + ": could not be written (" + file.errorString().toStdString() + ")");
    statusBar()->showMessage(tr("Exported %1").arg(QString::fromStdString(path)), 5000);
  }
}

// Reads every file again and gathers the builder's and the readers' warnings in one list. If a
// reader throws, warnings_ and the warnings box keep their earlier text, since both are set only
// after finish returns.
Figure ViewerWindow::build(const std::vector<OpenFile>& files) {
  std::vector<std::string> warnings;
  FigureBuilder builder(options(), [&](const std::string& warning) { warnings.push_back(warning); });
  for (const OpenFile& file : files) {
    suitefiles::SuiteFileReader reader(file.path, file.kind,
                                       [&](const std::string& warning) { warnings.push_back(warning); });
    analysis::addFile(builder, reader);
  }
  Figure figure = builder.finish();
  warnings_ = std::move(warnings);
  QString text;
  for (const std::string& warning : warnings_) text += QString::fromStdString(warning) + '\n';
  warningsView_->setPlainText(text);
  return figure;
}

void ViewerWindow::rebuild() {
  // setFigure is reached only after build returns, so a file that fails to read keeps the earlier
  // figure in the view.
  netView_->setFigure(build(files_));
  showInPanel(netView_->figure().show);
  statusBar()->showMessage(QString::fromStdString(caption(netView_->figure())));
}

FigureOptions ViewerWindow::options() const {
  FigureOptions o;
  o.net = Net(projection_->currentIndex() == 0 ? Projection::EqualArea : Projection::EqualAngle,
              hemisphere_->currentIndex() == 0 ? Hemisphere::Lower : Hemisphere::Upper);
  // Until a box has been toggled, show stays at FigureOptions' default, leaving the choice to the
  // builder.
  if (showChosen_)
    o.show = Show{showPlanes_->isChecked(), showPoles_->isChecked(),   showSlip_->isChecked(),
                  showPt_->isChecked(),     showDensity_->isChecked(), showLines_->isChecked()};
  o.arrows = arrows_->currentIndex() == 0 ? Arrows::OnPlane : Arrows::OnPole;
  o.grid = grid_->isChecked();
  o.kernel = kernel_->currentIndex() == 0 ? Kernel::ExponentialKamb : Kernel::Kamb;
  o.unit = unit_->currentIndex() == 0 ? DensityUnit::StandardDeviations : DensityUnit::UniformMultiples;
  return o;
}

// The boxes show what the figure shows, without raising their events.
void ViewerWindow::showInPanel(const Show& show) {
  const std::pair<QCheckBox*, bool> boxes[] = {{showPlanes_, show.planes}, {showPoles_, show.poles},
                                               {showSlip_, show.slip},     {showPt_, show.pt},
                                               {showDensity_, show.density}, {showLines_, show.lines}};
  for (const auto& [box, on] : boxes) {
    // The blocker lives for one pass of the loop, so setChecked raises no toggled event, which
    // would set showChosen_ and rebuild.
    const QSignalBlocker blocker(box);
    box->setChecked(on);
  }
}

QStringList ViewerWindow::recentFiles() const {
  // Read from QSettings on every call; an empty list when nothing is stored.
  return QSettings().value(kRecentKey).toStringList();
}

// Each path is stored absolute, moved to the front, and its earlier copies removed, so the last
// path of one call ends first. With [b, c] stored, opening a and b gives [a, b, c] and then [b, a,
// c]. The list is then cut to eight.
void ViewerWindow::rememberRecent(const std::vector<std::string>& paths) {
  QStringList recent = recentFiles();
  for (const std::string& path : paths) {
    const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    recent.removeAll(absolute);
    recent.prepend(absolute);
  }
  while (recent.size() > kMostRecent) recent.removeLast();
  QSettings().setValue(kRecentKey, recent);
  updateRecentMenu();
}

void ViewerWindow::updateRecentMenu() {
  recentMenu_->clear();
  const QStringList recent = recentFiles();
  for (const QString& path : recent) {
    // Shows the file's name; the full path rides in the data and the tooltip, and the menu is
    // disabled when empty.
    QAction* action = recentMenu_->addAction(QFileInfo(path).fileName());
    action->setData(path);
    action->setToolTip(path);
  }
  recentMenu_->setEnabled(!recent.isEmpty());
}

void ViewerWindow::updateFileList() {
  fileList_->clear();
  for (const FigureSource& source : netView_->figure().sources)
    fileList_->addItem(QStringLiteral("%1 (%2, %3)")
                           .arg(QFileInfo(QString::fromStdString(source.name)).fileName(),
                                QString::fromStdString(source.kindName))
                           .arg(source.records));
}

}  // namespace orvanta::stereonet
