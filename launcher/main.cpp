#include <QApplication>

#include "LauncherWindow.h"
#include "platform/QtPlatform.h"
#include "textrec/Process.h"

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvanta"));
  orvanta::platform::QtPlatform platform;
  orvanta::launcher::LauncherWindow window(platform);
  window.showMaximized();
  return application.exec();
}
