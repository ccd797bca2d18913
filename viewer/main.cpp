/*
 * Starts the stereonet viewer, or peltar when the program file is named so, from its command line.
 * The options are checked first and a bad --kind or a --grid given with files ends the program
 * with code 2 before any window exists. The window is then shown and given at most one start: the
 * files named (the last inverted in the inversion view), else the inversion chooser, else the grid
 * table. The Qt event loop then runs the window until it closes.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "textrec/Process.h"
#include "textrec/RuntimeError.h"

#include "ViewerWindow.h"
#include "platform/QtMessages.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  orvanta::platform::leaveOutQtNotes();
  QApplication application(argc, argv);
  // QSettings built with no arguments, as the window's recent files are, find their store through
  // these names.
  QApplication::setOrganizationName(QStringLiteral("Orvanta"));
  QApplication::setApplicationName(QStringLiteral("stereonet"));
  QApplication::setApplicationVersion(QStringLiteral(ORVANTA_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Stereonets of the suite's files: USGS focal solutions, fault-slip records, pseudo focal "
                     "solutions and DIRECT.OUT."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption kind(QStringLiteral("kind"),
                                QStringLiteral("The kind of the files named: usgs, slip, focal or direct."),
                                QStringLiteral("kind"));
  parser.addOption(kind);
  // Started as peltar (the launcher's inversion item), the viewer opens in
  // its inversion view.
  const QCommandLineOption inversion(
      QStringLiteral("inversion"),
      QStringLiteral("Open in the inversion view: a chooser of the fault-slip files in the current folder when no "
                     "file is named. Implied when started as peltar."));
  parser.addOption(inversion);
  const QCommandLineOption grid(
      QStringLiteral("grid"),
      QStringLiteral("Open a grid table of focal mechanisms (x y [z t] dip-direction dip rake, one a line) and "
                     "invert it over its nodes, as orvanta-cli invert-grid does."),
      QStringLiteral("table"));
  parser.addOption(grid);
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open."), QStringLiteral("[files...]"));
  // Qt prints the help or version and exits here for --help and --version, and exits with an error
  // for an unknown option.
  parser.process(application);
  std::optional<orvanta::suitefiles::FileKind> fileKind;
  if (parser.isSet(kind)) {
    fileKind = orvanta::suitefiles::kindFromName(parser.value(kind).toStdString());
    // An empty result means the name matched none of the four kinds.
    if (!fileKind) {
      std::fprintf(stderr, "stereonet: --kind %s is none of usgs|slip|focal|direct\n",
                   orvanta::quotedText(parser.value(kind).toStdString()).c_str());
      return 2;
    }
  }

  // One run on the worker at a time: the grid table is read and inverted
  // alone.
  if (parser.isSet(grid) && !parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "stereonet: --grid opens the grid table alone: name no other file with it\n");
    return 2;
  }

  // Only the exact file name counts: "/usr/bin/peltar" matches, while "peltar.exe" or "Peltar"
  // does not.
  const bool asPeltar = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() == QStringLiteral("peltar");
  orvanta::platform::QtPlatform platform;
  orvanta::stereonet::ViewerWindow window(platform, asPeltar ? QStringLiteral("Peltar") : QStringLiteral("Stereonet"));
  window.resize(1200, 820);
  window.show();
  std::vector<std::string> files;
  for (const QString& file : parser.positionalArguments()) files.push_back(file.toStdString());
  const bool inverting = asPeltar || parser.isSet(inversion);
  if (!files.empty())
    window.openFiles(files, fileKind, inverting);
  else if (inverting && !parser.isSet(grid))
    window.chooseForInversion();
  // Files and --grid never come together here, so this starts the only run on the worker.
  if (parser.isSet(grid)) window.openGrid(parser.value(grid).toStdString());
  return application.exec();
}
