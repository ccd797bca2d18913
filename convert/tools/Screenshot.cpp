// Writes pictures of the converter's window to the PNG files named on the
// command line, for reviewing the look: after a run of the first
// conversion, then after the help page below it. The boxes are answered
// by a scripted platform on a temporary drive C:.
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Form1.h"
#include "platform/ScriptedPlatform.h"

namespace {

bool save(QWidget& window, const char* file) {
  QApplication::processEvents();
  if (window.grab().save(QString::fromLocal8Bit(file), "PNG")) return true;
  std::fprintf(stderr, "convert_screenshot: cannot write %s\n", file);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: convert_screenshot AFTER_RUN.png AFTER_HELP.png\n", stderr);
    return 2;
  }
  QTemporaryDir drive;
  const std::filesystem::path home = std::filesystem::path(drive.path().toStdString()) / "Orvanta";
  std::filesystem::create_directory(home);
  std::ofstream(home / "quakes.txt", std::ios::binary)
      << "3\r\n30 60 -30\r\n200 20 45\r\n350 80 120\r\n";

  orvanta::platform::ScriptedPlatform platform(home.parent_path(), "C:\\");
  orvanta::convert::Form1 window(platform);
  window.show();
  const auto trigger = [&](const char* item) {
    window.findChild<QAction*>(QString::fromLatin1(item))->trigger();
  };
  platform.inputAnswers = {"quakes.txt", "faults.txt"};
  trigger("input1");
  trigger("output1");
  trigger("run1");
  if (!save(window, argv[1])) return 1;
  trigger("read2");
  return save(window, argv[2]) ? 0 : 1;
}
