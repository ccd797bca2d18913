#include <QApplication>

#include "DirectWindow.h"
#include "platform/QtMessages.h"
#include "platform/QtPlatform.h"
#include "textrec/Process.h"

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  orvanta::platform::leaveOutQtNotes();
  QApplication application(argc, argv);
  // The window class (X11) and application id (Wayland) that the suite's
  // desktop entry names, whatever name the program was started by.
  QApplication::setApplicationName(QStringLiteral("direct"));
  QApplication::setDesktopFileName(QStringLiteral("orvanta-direct"));
  orvanta::platform::QtPlatform platform;
  orvanta::direct::DirectWindow window(platform);
  platform.showFirstWindow(window, orvanta::platform::WindowStyle::Normal);
  return application.exec();
}
