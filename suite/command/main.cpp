// orvanta: the suite's command. Lays out the user's own suite folder from
// the installed suite (see SuiteFolder.h), then starts the launcher in it,
// or one of the suite's programs the way the launcher starts it, from
// whatever folder the command was typed in.
//
//   orvanta                 the launcher, its home directory the suite folder
//   orvanta convert         the converter, maximized, in the suite's torsk
//   orvanta direct          the calculator, in the suite folder (DIRECT.OUT)
//   orvanta --no-start      lay out or update the suite folder only
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "SuiteFolder.h"
#include "textrec/Process.h"
#include "textrec/RuntimeError.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace orvanta::suite;
using orvanta::quotedText;

// What `orvanta NAME` starts: the program below the suite folder, the
// folder it runs in and its window style (ORVANTA_WINDOW_STYLE; "" keeps the
// program's own), as the launcher's menu starts it.
struct Start {
  std::string_view name;
  std::string_view program;
  std::string_view folder;
  std::string_view style;
};

constexpr Start kStarts[] = {
    {"orvanta", "orvanta", ".", ""},
    {"convert", "torsk/convert", "torsk", "3"},
    {"direct", "mivra/direct", ".", "1"},
    {"stereonet", "torsk/stereonet", "torsk", "1"},
};

constexpr std::string_view kUsage =
    "Usage: orvanta [--no-start] [convert | direct | stereonet]\n"
    "Lays out your suite folder (~/Orvanta, or $ORVANTA_DRIVE_C/Orvanta) from the\n"
    "installed suite and starts the launcher in it, or the converter or the\n"
    "calculator as the launcher starts them. --no-start only lays out the folder.\n";

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The installed suite: lib/orvanta beside this command's bin folder.
fs::path installedSuite(const char* argv0) {
  std::error_code ec;
  fs::path self = fs::canonical("/proc/self/exe", ec);
  if (ec) self = fs::canonical(argv0, ec);
  if (ec) return {};
  return self.parent_path().parent_path() / ORVANTA_INSTALLED_SUITE;
}

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "orvanta: " << message << '\n';
  std::exit(1);
}

// Replaces this process with `program`, run in `folder` with the window
// style set and a relative HOME or drive C: made absolute (the folder
// changes).
[[noreturn]] void startIn(const fs::path& program, const fs::path& folder, std::string_view style,
                          const fs::path& startFolder) {
  std::vector<std::string> current;
  for (char** v = environ; *v != nullptr; ++v) current.emplace_back(*v);
  std::vector<std::string> variables = programEnvironment(current, style, startFolder);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string argv0 = program.string();
  char* argv[] = {argv0.data(), nullptr};

  std::error_code ec;
  fs::current_path(folder, ec);
  if (ec) fail("cannot enter " + quotedText(folder.string()) + ": " + ec.message());
  ::execve(argv0.c_str(), argv, envp.data());
  fail("cannot start " + quotedText(argv0) + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  orvanta::textrec::prepareProcess();
  bool start = true;
  const Start* what = &kStarts[0];
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "-h" || arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--no-start") {
      start = false;
      continue;
    }
    const Start* found = nullptr;
    for (const Start& one : kStarts)
      if (arg == one.name && arg != "orvanta") found = &one;
    if (found == nullptr || what != &kStarts[0]) {
      std::cerr << "orvanta: unknown argument " << quotedText(arg) << "\n" << kUsage;
      return 2;
    }
    what = found;
  }

  const fs::path installed = installedSuite(argv[0]);
  std::error_code ec;
  if (installed.empty() || !fs::is_directory(installed, ec))
    fail("the installed suite is missing: " + quotedText(installed.string()));
  const fs::path startFolder = fs::current_path(ec);
  if (ec) fail("the current folder is gone: " + ec.message());
  const fs::path suite = suiteFolder(variable(kDriveCVariable), variable("HOME"), startFolder);
  if (suite.empty()) fail("neither HOME nor ORVANTA_DRIVE_C names a folder for drive C:, which holds the suite folder");

  LayOut done;
  try {
    done = layOut(installed, suite);
  } catch (const fs::filesystem_error& error) {
    fail("cannot lay out the suite folder " + quotedText(suite.string()) + ": " + error.what());
  }
  if (const std::string line = report(done, suite); !line.empty()) std::cout << line << std::endl;
  if (!start) return 0;
  startIn(installed / what->program, suite / what->folder, what->style, startFolder);
}
