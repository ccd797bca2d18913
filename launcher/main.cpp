#include <QApplication>

#include "LauncherWindow.h"
#include "platform/QtMessages.h"
#include "platform/QtPlatform.h"
#include "textrec/Process.h"

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  orvanta::platform::leaveOutQtNotes();
  QApplication application(argc, argv);
  // Also the window class (X11) that the launcher's desktop entry names; the
  // application id (Wayland) is the entry's name.
  QApplication::setApplicationName(QStringLiteral("Orvanta"));
  QApplication::setDesktopFileName(QStringLiteral("orvanta"));
  orvanta::platform::QtPlatform platform;
  orvanta::launcher::LauncherWindow window(platform);
  window.showMaximized();
  return application.exec();
}
