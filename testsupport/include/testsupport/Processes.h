// Programs run by tests of the installed suite: a program run to its end
// with its own environment and folder, and programs that run on (a
// window) found by their executable file, with their folder and
// environment read from /proc.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvanta::testsupport {

// How a program is run: its arguments, the variables set or (value
// nullopt) removed from this process's environment, its folder, and files
// for its standard output and error ("" for /dev/null).
struct Run {
  std::vector<std::string> argv;
  std::map<std::string, std::optional<std::string>> environment;
  std::filesystem::path folder;
  std::string out;
  std::string err;
};

// The environment of `run` as "NAME=value" items.
inline std::vector<std::string> environmentFor(const Run& run) {
  std::vector<std::string> items;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string item(*v);
    if (!run.environment.contains(item.substr(0, item.find('=')))) items.push_back(item);
  }
  for (const auto& [name, value] : run.environment)
    if (value) items.push_back(name + "=" + *value);
  return items;
}

// Starts `run` and returns its process id; `inChild` runs in the child
// just before the program (for instance to become another user).
inline pid_t start(const Run& run, void (*inChild)() = nullptr) {
  std::vector<std::string> items = environmentFor(run);
  std::vector<char*> envp;
  for (std::string& item : items) envp.push_back(item.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = run.argv;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = run.out.empty() ? "/dev/null" : run.out;
  const std::string err = run.err.empty() ? "/dev/null" : run.err;
  const std::string folder = run.folder.string();
  const pid_t child = ::fork();
  if (child == 0) {
    const int i = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (i < 0 || o < 0 || e < 0) ::_exit(120);
    ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(121);
    if (inChild != nullptr) inChild();
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return child;
}

// The exit status of a started program, 128 + the signal that ended it.
inline int waitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `run` to its end; its exit status.
inline int runToEnd(const Run& run, void (*inChild)() = nullptr) { return waitFor(start(run, inChild)); }

// The processes whose executable file is `program`.
inline std::set<pid_t> processesOf(const std::filesystem::path& program) {
  std::set<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code readError;
    const std::filesystem::path exe = std::filesystem::read_symlink(entry.path() / "exe", readError);
    if (!readError && exe == program) found.insert(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

// Whether a process's exec is done: /proc shows the new program as soon as
// its exec has begun, but its environment only once the exec has set it up.
inline bool execDone(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  return in.get() != std::char_traits<char>::eof();
}

// A process of `program` that is not one of `before`, its exec done (so
// that its environment can be read), waited for up to 30 seconds; 0 when
// none came.
inline pid_t newProcessOf(const std::filesystem::path& program, const std::set<pid_t>& before = {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const pid_t pid : processesOf(program))
      if (!before.contains(pid) && execDone(pid)) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// The current folder of a running process.
inline std::filesystem::path folderOf(pid_t pid) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
}

// A variable of a running process's environment, "" when it is not set.
inline std::string environmentOf(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::string variable;
  while (std::getline(in, variable, '\0'))
    if (variable.rfind(name + "=", 0) == 0) return variable.substr(name.size() + 1);
  return {};
}

}  // namespace orvanta::testsupport
