#include <stdlib.h>

#include <string>
#include <vector>

#include "cli/Cli.h"
#include "textrec/Process.h"

#include <iostream>

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  // `plot` paints offscreen whatever QT_QPA_PLATFORM and DISPLAY say: a
  // display platform (xcb, wayland) would end the run in Qt's fatal error
  // where there is no display, and a command-line tool shows no window.
  // Set before Qt starts, for every subcommand.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvanta::cli::runCli(args, std::cout, std::cerr);
}
