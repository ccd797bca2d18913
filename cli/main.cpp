#include <string>
#include <vector>

#include "cli/Cli.h"
#include "textrec/Process.h"

#include <iostream>

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvanta::cli::runCli(args, std::cout, std::cerr);
}
