/*
 * Starts the stereonet viewer. It reads an optional --kind and a list of files from the command
 * line, and refuses an unknown kind name with exit code 2 before any window is built. Otherwise it
 * shows the window on the Qt platform, hands it the files, and runs the Qt event loop.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "textrec/RuntimeError.h"

#include "ViewerWindow.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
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
  parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open."), QStringLiteral("[files...]"));
  // Qt's parser exits the program itself on --help, --version or an unknown option.
  parser.process(application);
  // Stays empty when --kind is absent, and is passed to openFiles as it is.
  std::optional<orvanta::suitefiles::FileKind> fileKind;
  if (parser.isSet(kind)) {
    fileKind = orvanta::suitefiles::kindFromName(parser.value(kind).toStdString());
    if (!fileKind) {
      std::fprintf(stderr, "stereonet: --kind %s is none of usgs|slip|focal|direct\n",
                   orvanta::quotedText(parser.value(kind).toStdString()).c_str());
      return 2;
    }
  }

  orvanta::platform::QtPlatform platform;
  orvanta::stereonet::ViewerWindow window(platform);
  window.resize(1100, 780);
  window.show();
  std::vector<std::string> files;
  for (const QString& file : parser.positionalArguments()) files.push_back(file.toStdString());
  // openFiles is called only when at least one file was named.
  if (!files.empty()) window.openFiles(files, fileKind);
  return application.exec();
}
