#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

// A message as the programs build it, with each CR a line break.
QString displayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QChar(kLineBreak), QChar('\n'));
  return shown;
}

// The directory the program started in; the root when it no longer
// exists.
fs::path startDirectory() {
  std::error_code ec;
  fs::path current = fs::current_path(ec);
  return ec ? fs::path("/") : current;
}

// The file dialog's filters from the stored "description|pattern|..." text;
// a description without a pattern, like "All Files", shows every file, and
// so does the pattern "*.*".
QStringList nameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QChar('|'));
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    if (parts[i].isEmpty() && i + 1 >= parts.size()) continue;
    QString pattern = i + 1 < parts.size() ? parts[i + 1] : QString();
    QStringList patterns = pattern.split(QChar(';'), Qt::SkipEmptyParts);
    for (QString& one : patterns) {
      one = one.trimmed();
      if (one == QLatin1String("*.*")) one = QStringLiteral("*");
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    filters << parts[i] + QStringLiteral(" (") + patterns.join(QChar(' ')) + QChar(')');
  }
  return filters;
}

// A program started through a middle process that waits for it and then
// writes how it ended (a ProcessEnd) to `fd`. The program is not a child of
// this process, so it outlives it, as a detached start does.
struct Watched {
  pid_t middle = -1;
  int fd = -1;
};

Watched startWatched(const LaunchPlan& plan, const QStringList& environment) {
  // Everything the processes need is made before fork(): after it, in a
  // program with threads, only async-signal-safe calls are allowed.
  std::vector<std::string> items(plan.argv.begin(), plan.argv.end());
  std::vector<std::string> variables;
  for (const QString& variable : environment) variables.push_back(variable.toStdString());
  std::vector<char*> argv;
  for (std::string& item : items) argv.push_back(item.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const std::string folder = plan.workingDirectory.string();

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t middle = ::fork();
  if (middle == 0) {
    ProcessEnd end{kNotExecuted, 0};
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(folder.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
      ::_exit(kNotExecuted);
    }
    int status = 0;
    if (child > 0) {
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      end = WIFSIGNALED(status) ? ProcessEnd{0, WTERMSIG(status)} : ProcessEnd{WEXITSTATUS(status), 0};
    }
    [[maybe_unused]] const ssize_t written = ::write(fds[1], &end, sizeof end);
    ::_exit(0);
  }
  ::close(fds[1]);
  if (middle < 0) {
    ::close(fds[0]);
    return {};
  }
  return {middle, fds[0]};
}

}  // namespace

struct QtPlatform::OpenerWatch {
  LaunchPlan plan;
  Watched process;
  std::unique_ptr<QSocketNotifier> notifier;
};

QtPlatform::QtPlatform(Environment environment)
    : environment_(std::move(environment)), space_(environment_, startDirectory()) {}

QtPlatform::~QtPlatform() {
  // Openers still running go on; nobody is left to hear how they end.
  for (const auto& watch : openers_) {
    watch->notifier.reset();
    ::close(watch->process.fd);
  }
}

int QtPlatform::msgBox(const std::string& text, int style, const std::string& title) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(displayText(text));
  if (style == kYesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return kAnswerOk;
}

std::string QtPlatform::inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText, int xTwips, int yTwips) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromStdString(title));

  auto* label = new QLabel(displayText(prompt), &dialog);
  label->setObjectName(QStringLiteral("prompt"));
  label->setTextFormat(Qt::PlainText);

  QString offered = QString::fromStdString(defaultText);
  if (offered.endsWith(QChar('\\'))) offered.back() = QDir::separator();
  auto* answer = new QLineEdit(offered, &dialog);
  answer->setObjectName(QStringLiteral("answer"));
  answer->selectAll();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(answer);
  layout->addWidget(buttons);

  QPoint origin;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) origin = screen->geometry().topLeft();
  dialog.move(origin + QPoint(twipsToPixels(xTwips), twipsToPixels(yTwips)));

  if (dialog.exec() != QDialog::Accepted) return {};
  return answer->text().toStdString();
}

std::string QtPlatform::curDir() { return space_.current().native.string(); }

void QtPlatform::chDir(const std::string& path) {
  Place place = space_.folder(path);
  std::error_code ec;
  fs::current_path(place.native, ec);
  if (ec)
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       quotedText(path) + ": " + quotedText(place.native.string()) + ": " + ec.message());
  space_.enter(std::move(place));
}

fs::path QtPlatform::resolve(const std::string& path) { return space_.resolve(path); }

void QtPlatform::startProgram(const Command& command, WindowStyle style) {
  const LaunchPlan plan = planLaunch(command, space_, environment_);
  QStringList arguments;
  for (std::size_t i = 1; i < plan.argv.size(); ++i) arguments << QString::fromStdString(plan.argv[i]);

  QProcessEnvironment childEnvironment = QProcessEnvironment::systemEnvironment();
  // The drives where this program found them, as absolute folders: a
  // relative root taken against the child's own folder would name another.
  for (const auto& [name, root] : space_.driveVariables())
    childEnvironment.insert(QString::fromStdString(name), QString::fromStdString(root));
  childEnvironment.insert(QString::fromLatin1(kWindowStyleVariable),
                          style == WindowStyle::Maximized ? QStringLiteral("3") : QStringLiteral("1"));

  const std::string notStarted =
      quotedText(shownPath(command.program, space_)) + ": " + quotedText(plan.argv.front()) + " could not be started";
  if (!plan.documents.empty()) {
    // The opener's exit status is the only word on whether the documents
    // opened: watch for it without waiting.
    const Watched process = startWatched(plan, childEnvironment.toStringList());
    if (process.middle < 0) throw RuntimeError(ErrorKind::FileNotFound, notStarted);
    auto watch = std::make_unique<OpenerWatch>(OpenerWatch{plan, process, nullptr});
    watch->notifier = std::make_unique<QSocketNotifier>(process.fd, QSocketNotifier::Read);
    OpenerWatch* watched = watch.get();
    QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, watch->notifier.get(),
                     [this, watched] { opener_ended(watched); });
    openers_.push_back(std::move(watch));
    return;
  }

  QProcess process;
  process.setProgram(QString::fromStdString(plan.argv.front()));
  process.setArguments(arguments);
  process.setWorkingDirectory(QString::fromStdString(plan.workingDirectory.string()));
  process.setProcessEnvironment(childEnvironment);
  if (!process.startDetached()) throw RuntimeError(ErrorKind::FileNotFound, notStarted);
}

void QtPlatform::opener_ended(OpenerWatch* watch) {
  watch->notifier->setEnabled(false);
  ProcessEnd end;
  const bool heard = ::read(watch->process.fd, &end, sizeof end) == static_cast<ssize_t>(sizeof end);
  ::close(watch->process.fd);
  // The middle process ends as soon as it has written.
  while (::waitpid(watch->process.middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  const LaunchPlan plan = std::move(watch->plan);
  watch->notifier.release()->deleteLater();
  std::erase_if(openers_, [watch](const auto& one) { return one.get() == watch; });
  // A middle process that was killed leaves nothing to report.
  if (!heard) return;
  if (const auto failure = openerFailure(plan, end)) reportError(*failure);
}

void QtPlatform::showFileOpenDialog(const FileDialogSettings& settings) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(settings.title));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(nameFilters(settings.filter));

  // The initial folder when it exists, else the current directory.
  const fs::path& current = space_.current().native;
  std::optional<fs::path> initial;
  if (space_.canMap(settings.initialFolder)) initial = space_.resolve(settings.initialFolder);
  std::error_code ec;
  const fs::path& folder = initial && fs::is_directory(*initial, ec) ? *initial : current;
  dialog.setDirectory(QString::fromStdString(folder.string()));
  // A file name with wildcards, like "*.*", is a pattern, not a name to
  // preselect; the filters already show every file.
  if (settings.fileName.find_first_of("*?") == std::string::npos)
    dialog.selectFile(QString::fromStdString(settings.fileName));
  dialog.exec();
}

void QtPlatform::reportError(const RuntimeError& error) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(QMessageBox::Critical);
  box.setWindowTitle(QApplication::applicationName());
  box.setTextFormat(Qt::PlainText);
  box.setText(displayText(runtimeErrorMessage(error)));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void QtPlatform::showFirstWindow(QWidget& window, WindowStyle fallback) {
  const std::string started = environment_.get(kWindowStyleVariable);
  WindowStyle style = fallback;
  if (started == "3") style = WindowStyle::Maximized;
  if (started == "1") style = WindowStyle::Normal;
  if (style == WindowStyle::Maximized) {
    window.showMaximized();
  } else {
    window.showNormal();
  }
  window.raise();
  window.activateWindow();
}

int QtPlatform::twipsToPixels(int twips) const {
  constexpr double kTwipsPerInch = 1440.0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

}  // namespace orvanta::platform
