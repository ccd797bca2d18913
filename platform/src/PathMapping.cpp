#include "platform/PathMapping.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace orvanta::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDrivePrefix = "ORVANTA_DRIVE_";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && equalsIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

bool hasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && asciiLower(path[0]) >= 'a' && asciiLower(path[0]) <= 'z';
}

std::vector<std::string> splitComponents(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      if (i > start) parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Applies the components of a relative path to `base`: "." stays, ".."
// climbs, but never above the root.
void applyComponents(std::vector<std::string>& base, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!base.empty()) base.pop_back();
      continue;
    }
    base.push_back(part);
  }
}

// An absolute folder path without "." or ".." and without a trailing
// separator.
fs::path normalFolder(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::size_t nativeComponentCount(const fs::path& path) {
  std::size_t count = 0;
  for (const fs::path& part : path.relative_path()) count += part.empty() ? 0 : 1;
  return count;
}

// The entry of `folder` named `name`: exactly, else the one entry that
// matches ignoring case, else `name` itself.
std::string findEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return name;
  std::string found;
  int matches = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (equalsIgnoringCase(entry, name)) {
      found = std::move(entry);
      ++matches;
    }
  }
  return matches == 1 ? found : name;
}

bool isRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool isExecutable(const fs::path& path) {
  std::error_code ec;
  const fs::perms perms = fs::status(path, ec).permissions();
  if (ec) return false;
  return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
         fs::perms::none;
}

bool beginsWithMz(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  char magic[2] = {};
  return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

std::string stripExe(std::string_view name) {
  return std::string(name.substr(0, name.size() - 4));
}

// A program file in `folder` named `name`, or `name` without ".exe".
std::optional<fs::path> findProgramIn(const fs::path& folder, std::string_view name, bool ignoreCase) {
  std::vector<std::string> candidates{std::string(name)};
  if (endsWithIgnoringCase(name, ".exe")) candidates.push_back(stripExe(name));
  for (const std::string& candidate : candidates) {
    const fs::path path = folder / (ignoreCase ? findEntry(folder, candidate) : candidate);
    if (isRegularFile(path)) return path;
  }
  return std::nullopt;
}

std::vector<fs::path> pathFolders(const Environment& env) {
  std::vector<fs::path> folders;
  const std::string list = env.get("PATH");
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || list[i] == ':') {
      // An empty entry would mean the current directory; it is not searched.
      if (i > start) folders.emplace_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return folders;
}

std::optional<fs::path> locateProgram(const std::string& program, const fs::path& currentDir,
                                      const PathResolver& resolve, const Environment& env) {
  if (program.empty()) return std::nullopt;
  const bool bare = !hasDrive(program) &&
                    program.find_first_of("\\/") == std::string::npos;
  if (bare) {
    if (auto found = findProgramIn(currentDir, program, true)) return found;
    for (const fs::path& folder : pathFolders(env)) {
      if (auto found = findProgramIn(folder, program, false); found && isExecutable(*found))
        return found;
    }
    return std::nullopt;
  }
  if (fs::path path = resolve(program); isRegularFile(path)) return path;
  if (endsWithIgnoringCase(program, ".exe")) {
    if (fs::path path = resolve(stripExe(program)); isRegularFile(path)) return path;
  }
  return std::nullopt;
}

std::string fileNameOf(std::string_view program) {
  const std::size_t cut = program.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? program : program.substr(cut + 1));
}

fs::path requireTool(std::string_view tool, const std::string& program, std::string_view why,
                     const Environment& env) {
  if (auto folder = findInPath(tool, env)) return *folder / std::string(tool);
  throw RuntimeError(ErrorKind::FileNotFound, program + ": " + std::string(why));
}

}  // namespace

std::string Environment::get(std::string_view name) const {
  const auto it = variables.find(name);
  return it == variables.end() ? std::string() : it->second;
}

std::string Environment::defaultDesktopOpener() {
#ifdef __APPLE__
  return "open";
#else
  return "xdg-open";
#endif
}

Environment Environment::fromProcess() {
  Environment env;
  auto take = [&env](const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) env.variables[name] = value;
  };
  take("HOME");
  take("PATH");
  take("ORVANTA_WINDOW_STYLE");
  for (char letter = 'A'; letter <= 'Z'; ++letter) take(std::string(kDrivePrefix) + letter);
  return env;
}

std::optional<fs::path> driveRoot(char letter, const Environment& env) {
  const char drive = asciiUpper(letter);
  std::string root = env.get(std::string(kDrivePrefix) + drive);
  if (root.empty() && drive == 'C') root = env.get("HOME");
  if (root.empty()) return std::nullopt;
  return normalFolder(fs::absolute(fs::path(root)));
}

fs::path mapPath(std::string_view path, const fs::path& currentDir, const Environment& env) {
  if (auto native = tryMapPath(path, currentDir, env)) return *native;
  throw RuntimeError(ErrorKind::PathNotFound, std::string(path));
}

std::optional<fs::path> tryMapPath(std::string_view path, const fs::path& currentDir, const Environment& env) {
  fs::path native;
  std::string_view rest = path;
  std::size_t climbable = 0;  // levels ".." may climb above the starting folder
  if (hasDrive(path)) {
    auto root = driveRoot(path[0], env);
    if (!root) return std::nullopt;
    native = *root;
    rest = path.substr(2);
  } else if (!path.empty() && isSeparator(path.front())) {
    native = "/";
  } else {
    native = normalFolder(fs::absolute(currentDir));
    climbable = nativeComponentCount(native);
  }
  std::size_t added = 0;
  for (const std::string& part : splitComponents(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      if (added > 0) {
        --added;
      } else if (climbable > 0) {
        --climbable;
      } else {
        continue;
      }
      native = native.parent_path();
      continue;
    }
    native /= findEntry(native, part);
    ++added;
  }
  return native;
}

std::string joinWindowsPath(std::string_view currentDir, std::string_view path) {
  const char currentDrive = hasDrive(currentDir) ? asciiUpper(currentDir[0]) : 'C';
  char drive = currentDrive;
  std::vector<std::string> components;
  std::string_view rest = path;
  if (hasDrive(path)) {
    drive = asciiUpper(path[0]);
    rest = path.substr(2);
    if (drive == currentDrive && (rest.empty() || !isSeparator(rest.front())))
      components = splitComponents(currentDir.substr(2));
  } else if (path.empty() || !isSeparator(path.front())) {
    components = splitComponents(hasDrive(currentDir) ? currentDir.substr(2) : currentDir);
  }
  std::vector<std::string> clean;
  applyComponents(clean, components);
  applyComponents(clean, splitComponents(rest));

  std::string text{drive, ':', '\\'};
  for (std::size_t i = 0; i < clean.size(); ++i) {
    if (i > 0) text += '\\';
    text += clean[i];
  }
  return text;
}

std::optional<fs::path> findInPath(std::string_view name, const Environment& env) {
  for (const fs::path& folder : pathFolders(env)) {
    const fs::path candidate = folder / std::string(name);
    if (isRegularFile(candidate) && isExecutable(candidate)) return folder;
  }
  return std::nullopt;
}

LaunchPlan planLaunch(const Command& command, const fs::path& currentDir, const PathResolver& resolve,
                      const Environment& env) {
  LaunchPlan plan;
  plan.workingDirectory = currentDir;
  const std::string& program = command.program;

  if (const auto file = locateProgram(program, currentDir, resolve, env)) {
    const std::string name = fileNameOf(file->string());
    const bool batch = endsWithIgnoringCase(name, ".bat") || endsWithIgnoringCase(name, ".cmd");
    const bool windows = endsWithIgnoringCase(name, ".exe") || endsWithIgnoringCase(name, ".com") ||
                         (!batch && beginsWithMz(*file));
    if (batch || windows) {
      plan.argv.push_back(requireTool("wine", program, "Wine is needed to start this Windows program", env).string());
      if (batch) plan.argv.insert(plan.argv.end(), {"cmd", "/c"});
    } else if (!isExecutable(*file)) {
      throw RuntimeError(ErrorKind::FileNotFound, program + ": not an executable program");
    }
    plan.argv.push_back(file->string());
    plan.argv.insert(plan.argv.end(), command.arguments.begin(), command.arguments.end());
    return plan;
  }

  const std::string name = fileNameOf(program);
  if ((equalsIgnoringCase(name, "write.exe") || equalsIgnoringCase(name, "excel.exe")) &&
      !command.arguments.empty()) {
    plan.argv.push_back(
        requireTool(env.desktopOpener, program, "no " + env.desktopOpener + " to open the document", env)
            .string());
    for (const std::string& document : command.arguments) plan.argv.push_back(resolve(document).string());
    return plan;
  }
  throw RuntimeError(ErrorKind::FileNotFound, program);
}

LaunchPlan planLaunch(const Command& command, const fs::path& currentDir, const Environment& env) {
  return planLaunch(
      command, currentDir, [&](const std::string& path) { return mapPath(path, currentDir, env); }, env);
}

}  // namespace orvanta::platform
