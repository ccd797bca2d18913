#include <QApplication>

#include "LauncherWindow.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvanta"));
  orvanta::platform::QtPlatform platform;
  orvanta::launcher::LauncherWindow window(platform);
  window.showMaximized();
  return application.exec();
}
