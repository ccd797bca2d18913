/*
 * Starts the converter: prepares the process before the QApplication exists, shows Form1 through
 * the Qt platform as the first window, then runs the event loop.
 */
#include <QApplication>

#include "Form1.h"
#include "platform/QtPlatform.h"
#include "textrec/Process.h"

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  QApplication application(argc, argv);
  orvanta::platform::QtPlatform platform;
  orvanta::convert::Form1 window(platform);
  platform.showFirstWindow(window, orvanta::platform::WindowStyle::Normal);
  return application.exec();
}
