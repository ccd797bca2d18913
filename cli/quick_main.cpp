// orvanta-cli as it starts: the calculators and the conversions run here,
// in a program without Qt, which starts in a millisecond where loading Qt
// takes four or five; every other subcommand, the help and wrong usage are
// handed to the whole program (orvanta-cli-full) with the same arguments.
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Cli.h"
#include "textrec/Process.h"
#include "textrec/RuntimeError.h"

namespace {

// The whole program: beside this one in the build folder, or where the
// suite installs it. Found from where this program is, never from PATH or
// the environment.
std::filesystem::path wholeProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path() : self.parent_path();
  const std::filesystem::path beside = folder / "orvanta-cli-full";
  if (!folder.empty() && ::access(beside.c_str(), X_OK) == 0) return beside;
  return folder / ORVANTA_CLI_FULL_FROM_BIN;
}

}  // namespace

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (orvanta::cli::runsHere(args)) return orvanta::cli::runCli(args, std::cout, std::cerr);
  const std::filesystem::path whole = wholeProgram();
  char* const fallback[] = {const_cast<char*>("orvanta-cli"), nullptr};
  ::execv(whole.c_str(), argc > 0 ? argv : fallback);
  std::cerr << "orvanta-cli: the whole program " << orvanta::quotedText(whole.string()) << " could not be started ("
            << std::strerror(errno) << ")\n";
  return 1;
}
