// Writes a picture of the calculator's window at start-up to the PNG file
// named on the command line, for reviewing the layout.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "DirectWindow.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: direct_screenshot FILE.png\n", stderr);
    return 2;
  }
  orvanta::platform::QtPlatform platform;
  orvanta::direct::DirectWindow window(platform);
  window.show();
  QApplication::processEvents();
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "direct_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
