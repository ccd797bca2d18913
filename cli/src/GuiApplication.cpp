#include "GuiApplication.h"

#include <QGuiApplication>
#include <cstdio>

namespace orvanta::cli {

void ensureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "orvanta-cli";
  static char* argv[] = {name, nullptr};
  // Qt's own notes (a missing runtime folder, fonts) are no business of a
  // command-line user: only its critical messages reach standard error.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "orvanta-cli: %s\n", qPrintable(message));
  });
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

}  // namespace orvanta::cli
