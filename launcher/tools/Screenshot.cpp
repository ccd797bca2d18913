// Writes pictures of the launcher for reviewing the artwork: the window at
// the given size with its home directory taken, and the window icon at 32
// and 16 pixels. Usage: orvanta_screenshot WINDOW.png ICON32.png ICON16.png
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "LauncherWindow.h"
#include "platform/QtPlatform.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 4) {
    std::fputs("usage: orvanta_screenshot WINDOW.png ICON32.png ICON16.png\n", stderr);
    return 2;
  }
  orvanta::platform::QtPlatform platform;
  orvanta::launcher::LauncherWindow window(platform);
  window.resize(1100, 800);
  window.show();
  QApplication::processEvents();
  const QIcon icon = window.windowIcon();
  const bool saved = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG") &&
                     icon.pixmap(32, 32).save(QString::fromLocal8Bit(argv[2]), "PNG") &&
                     icon.pixmap(16, 16).save(QString::fromLocal8Bit(argv[3]), "PNG");
  if (!saved) {
    std::fputs("orvanta_screenshot: cannot write the pictures\n", stderr);
    return 1;
  }
  return 0;
}
