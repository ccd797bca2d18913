// The one Qt application of a test program: made on the first call, on the
// offscreen platform unless QT_QPA_PLATFORM names another, and kept until
// the process ends (Qt allows one per process, and widgets outlive tests
// in static fixtures). `App` is QApplication for widgets, QGuiApplication
// for painting alone; `name` is the program name Qt is given. The test
// program links the Qt module of `App`.
#pragma once

#include <QtGlobal>
#include <string>

namespace orvanta::testsupport {

template <typename App>
void ensureApplication(const char* name) {
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static App* application = new App(argc, argv);
  (void)application;
}

}  // namespace orvanta::testsupport
