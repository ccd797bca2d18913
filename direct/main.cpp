#include <QApplication>

#include "DirectWindow.h"
#include "platform/QtPlatform.h"
#include "textrec/Process.h"

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  QApplication application(argc, argv);
  orvanta::platform::QtPlatform platform;
  orvanta::direct::DirectWindow window(platform);
  platform.showFirstWindow(window, orvanta::platform::WindowStyle::Normal);
  return application.exec();
}
