#include "platform/PathMapping.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// "\\server\share": a share of another machine.
bool isNetworkPath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && isSeparator(path[1]); }

// Where a component of a path lies in its text: [begin, end).
struct Span {
  std::size_t begin;
  std::size_t end;
};

std::vector<Span> componentSpans(std::string_view text) {
  std::vector<Span> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isSeparator(text[i])) {
      if (i > start) parts.push_back({start, i});
      start = i + 1;
    }
  }
  return parts;
}

// An absolute folder path without "." or ".." and without a trailing
// separator.
fs::path normalFolder(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

std::size_t componentCount(const fs::path& path) {
  std::size_t count = 0;
  for (const fs::path& part : path.relative_path()) count += part.empty() ? 0 : 1;
  return count;
}

// The failure of a file-system call met on the way to `written`.
[[noreturn]] void failLookingIn(std::string_view written, const fs::path& where, int error) {
  const std::string reason = std::generic_category().message(error);
  if (error == ENAMETOOLONG)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber, quotedText(written) + ": " + reason);
  throw RuntimeError(ErrorKind::PathFileAccessError,
                     quotedText(written) + ": " + quotedText(where.string()) + ": " + reason);
}

bool entryExists(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool isFolder(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entry of `folder` named `name`: exactly, else the one entry that
// matches ignoring case, else `name` itself. Where a folder is wanted, only
// folders (or links to them) count. A folder that may not be searched is a
// Path/File access error; one that may be searched but not listed finds
// exact names only.
std::string findEntry(const fs::path& folder, const std::string& name, std::string_view written,
                      bool folderWanted) {
  struct stat info {};
  const fs::path exact = folder / name;
  if (::lstat(exact.c_str(), &info) == 0) {
    if (!folderWanted || isFolder(exact)) return name;
  } else {
    const int error = errno;
    if (error == ENOTDIR) return name;  // a file on the way: the path does not exist
    if (error != ENOENT) failLookingIn(written, exact, error);
  }

  std::error_code ec;
  std::string found;
  int matches = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (!equalsIgnoringCase(entry, name)) continue;
    std::error_code typeError;
    if (folderWanted && !it->is_directory(typeError)) continue;
    found = std::move(entry);
    ++matches;
  }
  return matches == 1 ? found : name;
}

void requireNoNul(std::string_view path) {
  if (path.find('\0') != std::string_view::npos)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber, quotedText(path) + ": a name cannot hold a NUL character");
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

std::string stripExe(std::string_view name) { return std::string(name.substr(0, name.size() - 4)); }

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

// A program file in the folder where a command looks: `name`, or `name`
// without ".exe" (a program of the suite built natively), either found
// ignoring case.
std::optional<fs::path> findSuiteProgram(const fs::path& folder, const std::string& name) {
  std::vector<std::string> candidates{name};
  if (endsWithIgnoringCase(name, ".exe")) candidates.push_back(stripExe(name));
  for (const std::string& candidate : candidates) {
    const fs::path path = folder / findEntry(folder, candidate, candidate, false);
    if (isRegularFile(path)) return path;
  }
  return std::nullopt;
}

std::string notFound(const std::string& shown, const fs::path& lookedFor, bool alsoInPath) {
  return quotedText(shown) + " was looked for as " + quotedText(lookedFor.string()) +
         (alsoInPath ? " and in the folders of PATH" : "");
}

fs::path locateProgram(const std::string& program, const PathSpace& space, const Environment& env) {
  const bool bare = !hasDrive(program) && program.find_first_of("\\/") == std::string::npos;
  if (bare) {
    const fs::path here = space.current().native;
    if (auto found = findSuiteProgram(here, program)) return *found;
    // PATH holds other people's programs: only the name as written counts.
    if (auto folder = findInPath(program, env)) return *folder / program;
    throw RuntimeError(ErrorKind::FileNotFound, notFound(program, here / program, true));
  }
  const fs::path path = space.resolve(program);
  if (isRegularFile(path)) return path;
  if (endsWithIgnoringCase(program, ".exe")) {
    if (fs::path native = space.resolve(stripExe(program)); isRegularFile(native)) return native;
  }
  throw RuntimeError(ErrorKind::FileNotFound, notFound(shownPath(program, space), path, false));
}

// xdg-open's exit statuses (its manual), as a user would read them.
std::string openerReason(const std::string& opener, const ProcessEnd& end) {
  if (end.signal != 0) return "it was ended by signal " + std::to_string(end.signal);
  if (end.exitStatus == kNotExecuted) return "it could not be run";
  std::string reason = "it ended with exit status " + std::to_string(end.exitStatus);
  if (fs::path(opener).filename() == "xdg-open") {
    switch (end.exitStatus) {
      case 2: return reason + " (the file does not exist)";
      case 3: return reason + " (no application is set up to open this kind of file)";
      case 4: return reason + " (the application could not open it)";
      default: break;
    }
  }
  return reason;
}

std::string fileNameOf(std::string_view program) {
  const std::size_t cut = program.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? program : program.substr(cut + 1));
}

fs::path requireTool(std::string_view tool, const std::string& program, std::string_view why,
                     const Environment& env) {
  if (auto folder = findInPath(tool, env)) return *folder / std::string(tool);
  throw RuntimeError(ErrorKind::FileNotFound, quotedText(program) + ": " + std::string(why));
}

void requirePassable(const std::string& program, const std::string& argument) {
  if (argument.find('\0') != std::string::npos)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "the argument " + quotedText(argument) + " of " +
                                                            quotedText(program) +
                                                            " holds a NUL character, which no program can receive");
}

// --- Batch files through Wine's cmd ------------------------------------
//
// A batch file runs as `wine cmd /d /e:on /v:off /c SCRIPT ARG...`, and its
// arguments pass through two hands that the native argv does not protect:
//
// 1. Wine rebuilds one Windows command line from the argv it is given
//    (build_command_line): an item that is empty or holds a blank or a tab
//    is wrapped in double quotes, with the backslashes before its closing
//    quote doubled; every double quote inside an item becomes \" ; any
//    other item is copied as it stands, and the items are joined by one
//    blank.
// 2. cmd takes the text after /c as a command line of its own: it expands
//    %NAME% everywhere, even inside quotes; outside double quotes it runs
//    & | < > ( ) as command syntax and the batch file splits its
//    arguments at blanks, commas, semicolons and equal signs. It does not
//    read \" as an escaped quote. When that text begins with a double
//    quote, cmd may strip the first and the last quote of the line.
//
// So what cmd finally sees is built as follows, the form language runtimes
// adopted for batch files in 2024, narrowed to what Wine can carry:
// - SCRIPT is the batch file's path relative to the working folder
//   (".\norix.bat", "..\p_vanes\norix.bat") made of letters, digits and
//   "_-.+~#$" only, so Wine copies it unquoted, cmd strips no quotes from
//   the line, and nothing in it is command syntax; any other file name is
//   refused.
// - An argument that is empty or holds a blank or a tab reaches cmd inside
//   the double quotes Wine puts around it, where & | < > ( ) ^ , ; = ! are
//   plain text. Such an argument may not end with a backslash (Wine would
//   double it).
// - An argument without a blank gets no quotes from Wine, so it may hold
//   only letters, digits, characters outside ASCII and #$*+-./:?@\_ , the
//   characters cmd never reads as syntax or separators.
// - A % sign is refused. The runtimes' escape, each % written as
//   %%cd:~,% (cmd leaves the first % alone outside a batch file and
//   expands %cd:~,% to an empty substring), does reach cmd's line as one
//   %; but Wine's cmd expands the text of %1 again where the batch file
//   uses it (as %1, %~1 or through SET, each differently), so no form
//   brings a % into the batch file as it was written.
// - A double quote (Wine would hand cmd \" ), a line break, a NUL or any
//   other control character cannot pass safely either: such an argument is
//   refused, never altered.
// /d keeps cmd from running a command named in the registry first, /v:off
// keeps ! plain text, /e:on keeps command extensions on.

bool batchNameCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || u >= 0x80 ||
         std::string_view("_-.+~#$").find(c) != std::string_view::npos;
}

bool unquotedBatchCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || u >= 0x80 ||
         std::string_view("#$*+-./:?@\\_").find(c) != std::string_view::npos;
}

[[noreturn]] void refuseBatchArgument(const std::string& argument, const std::string& why) {
  throw RuntimeError(ErrorKind::InvalidProcedureCall,
                     "the argument " + quotedText(argument) + " cannot be passed to a batch file safely: " + why);
}

std::string batchArgument(const std::string& argument) {
  const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
  for (char c : argument) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\0') refuseBatchArgument(argument, "it holds a NUL character");
    if (c == '\r' || c == '\n') refuseBatchArgument(argument, "it holds a line break");
    if ((u < 0x20 && c != '\t') || u == 0x7f) refuseBatchArgument(argument, "it holds a control character");
    if (c == '"') refuseBatchArgument(argument, "it holds a double quote");
    if (c == '%') refuseBatchArgument(argument, "Wine's cmd would expand its % sign inside the batch file");
    if (!quoted && !unquotedBatchCharacter(c))
      refuseBatchArgument(argument, "cmd reads its " + quotedText(std::string(1, c)) +
                                        " as syntax, and an argument without a blank cannot be quoted through Wine");
  }
  if (quoted && !argument.empty() && argument.back() == '\\')
    refuseBatchArgument(argument, "it holds a blank and ends with a backslash");
  return argument;
}

std::string batchScript(const fs::path& file, const fs::path& workingDirectory) {
  std::error_code ec;
  fs::path from = fs::canonical(workingDirectory, ec);
  if (ec) from = workingDirectory;
  fs::path to = fs::canonical(file, ec);
  if (ec) to = file;
  std::string script;
  for (const fs::path& part : to.lexically_relative(from)) {
    const std::string name = part.string();
    bool plain = !name.empty();
    for (char c : name) plain = plain && batchNameCharacter(c);
    if (!plain)
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         quotedText(file.string()) + ": cmd can run a batch file only by a path of letters, digits and "
                                                     "_-.+~#$ from the current directory; this one holds " +
                             quotedText(name));
    if (!script.empty()) script += '\\';
    script += name;
  }
  return script.rfind("..", 0) == 0 ? script : ".\\" + script;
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

std::string Place::windowsText() const {
  if (!drive) return native.string();
  std::string text{*drive, ':', '\\'};
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) text += '\\';
    text += components[i];
  }
  return text;
}

PathSpace::PathSpace(const Environment& env, const fs::path& startDir) {
  const fs::path start = normalFolder(fs::absolute(startDir));
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string root = env.get(std::string(kDrivePrefix) + drive);
    if (root.empty() && drive == 'C') root = env.get("HOME");
    if (root.empty()) continue;
    fs::path native = normalFolder(start / fs::path(root));
    // The real folder, so that a current directory reported by the system
    // (without symbolic links) is found on its drive.
    std::error_code ec;
    if (fs::path real = fs::canonical(native, ec); !ec) native = std::move(real);
    roots_[static_cast<std::size_t>(drive - 'A')] = std::move(native);
  }
  current_.native = start;
  attachDrive(current_);
}

std::optional<fs::path> PathSpace::driveRoot(char letter) const {
  const char drive = asciiUpper(letter);
  if (drive < 'A' || drive > 'Z') return std::nullopt;
  return roots_[static_cast<std::size_t>(drive - 'A')];
}

void PathSpace::attachDrive(Place& place) const {
  std::size_t best = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const auto& root = roots_[static_cast<std::size_t>(drive - 'A')];
    if (!root) continue;
    const fs::path below = place.native.lexically_relative(*root);
    if (below.empty() || *below.begin() == "..") continue;
    const std::size_t depth = componentCount(*root) + 1;
    if (depth <= best) continue;
    best = depth;
    place.drive = drive;
    place.components.clear();
    for (const fs::path& part : below)
      if (part != ".") place.components.push_back(part.string());
  }
}

bool PathSpace::canMap(std::string_view path) const {
  return path.find('\0') == std::string_view::npos && !isNetworkPath(path) &&
         (!hasDrive(path) || driveRoot(path[0]).has_value());
}

std::map<std::string, std::string> PathSpace::driveVariables() const {
  std::map<std::string, std::string> variables;
  for (char drive = 'A'; drive <= 'Z'; ++drive)
    if (const auto& root = roots_[static_cast<std::size_t>(drive - 'A')])
      variables[std::string(kDrivePrefix) + drive] = root->string();
  return variables;
}

Place PathSpace::map(std::string_view path) const { return map(path, false); }

Place PathSpace::map(std::string_view path, bool folderWanted) const {
  requireNoNul(path);
  if (isNetworkPath(path))
    throw RuntimeError(ErrorKind::PathNotFound,
                       quotedText(path) + ": network paths (\\\\server\\share) are not mapped to folders");

  Place place;
  std::size_t floor = 0;  // native components that ".." may not remove
  std::string_view rest = path;
  auto startAtRoot = [&](char drive) {
    const auto root = driveRoot(drive);
    if (!root)
      throw RuntimeError(ErrorKind::PathNotFound, quotedText(path) + ": no folder stands for drive " +
                                                      std::string{drive, ':'});
    place = Place{drive, {}, *root};
    floor = componentCount(*root);
  };
  auto startAtCurrent = [&] {
    place = current_;
    floor = place.drive ? componentCount(place.native) - place.components.size() : 0;
  };

  if (hasDrive(path)) {
    const char drive = asciiUpper(path[0]);
    rest = path.substr(2);
    if (drive == current_.drive && (rest.empty() || !isSeparator(rest.front()))) {
      startAtCurrent();
    } else {
      startAtRoot(drive);
    }
  } else if (!path.empty() && path.front() == '/') {
    place = Place{std::nullopt, {}, fs::path("/")};
  } else if (!path.empty() && path.front() == '\\') {
    startAtRoot(current_.drive.value_or('C'));
  } else {
    startAtCurrent();
  }

  const std::vector<Span> parts = componentSpans(rest);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part(rest.substr(parts[i].begin, parts[i].end - parts[i].begin));
    if (part == ".") continue;
    if (part == "..") {
      if (componentCount(place.native) > floor) {
        place.native = place.native.parent_path();
        if (!place.components.empty()) place.components.pop_back();
      }
      continue;
    }
    // A native name that holds backslashes, written out in full.
    if (!entryExists(place.native / part)) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        const std::string_view joined = rest.substr(parts[i].begin, parts[j].end - parts[i].begin);
        if (joined.find('/') != std::string_view::npos) break;
        if (entryExists(place.native / std::string(joined))) {
          part = joined;
          i = j;
          break;
        }
      }
    }
    const bool last = i + 1 == parts.size();
    place.native /= findEntry(place.native, part, path, folderWanted || !last);
    place.components.push_back(part);
  }
  if (!place.drive) attachDrive(place);
  return place;
}

Place PathSpace::folder(std::string_view path) const {
  Place place = map(path, true);
  struct stat info {};
  if (::stat(place.native.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR)
      throw RuntimeError(ErrorKind::PathNotFound, quotedText(path) + ": no such folder");
    failLookingIn(path, place.native, error);
  }
  if (!S_ISDIR(info.st_mode)) throw RuntimeError(ErrorKind::PathNotFound, quotedText(path) + ": not a folder");
  if (::access(place.native.c_str(), X_OK) != 0) failLookingIn(path, place.native, errno);
  return place;
}

std::optional<fs::path> findInPath(std::string_view name, const Environment& env) {
  for (const fs::path& folder : pathFolders(env)) {
    const fs::path candidate = folder / std::string(name);
    if (isRegularFile(candidate) && isExecutable(candidate)) return folder;
  }
  return std::nullopt;
}

std::optional<RuntimeError> openerFailure(const LaunchPlan& plan, const ProcessEnd& end) {
  if (end.signal == 0 && end.exitStatus == 0) return std::nullopt;
  std::string named;
  for (std::size_t i = 0; i < plan.documents.size(); ++i) {
    if (i > 0) named += ", ";
    named += quotedText(plan.documents[i]);
    if (i + 1 < plan.argv.size()) named += " (" + quotedText(plan.argv[i + 1]) + ")";
  }
  const std::string opener = plan.argv.empty() ? std::string() : plan.argv.front();
  const ErrorKind kind = end.signal == 0 && (end.exitStatus == 2 || end.exitStatus == kNotExecuted)
                             ? ErrorKind::FileNotFound
                             : ErrorKind::PathFileAccessError;
  return RuntimeError(kind, named + " was not opened: the desktop opener " + quotedText(opener) + " failed, " +
                                openerReason(opener, end));
}

std::string shownPath(std::string_view written, const PathSpace& space) {
  const bool mixed = !written.empty() && written.front() == '/' && written.find('\\') != std::string_view::npos;
  if (!mixed) return std::string(written);
  // Worked out from the text alone: a message never fails.
  std::string native(written);
  for (char& c : native)
    if (c == '\\') c = '/';
  const fs::path path = fs::path(native).lexically_normal();
  std::string shown = native;
  std::size_t best = 0;
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    const auto root = space.driveRoot(drive);
    if (!root) continue;
    const fs::path below = path.lexically_relative(*root);
    if (below.empty() || *below.begin() == ".." || componentCount(*root) + 1 <= best) continue;
    best = componentCount(*root) + 1;
    shown = std::string{drive, ':', '\\'};
    bool first = true;
    for (const fs::path& part : below) {
      if (part == "." || part.empty()) continue;
      if (!first) shown += '\\';
      shown += part.string();
      first = false;
    }
  }
  return shown;
}

std::vector<std::string> batchCommand(const fs::path& file, const fs::path& workingDirectory,
                                      const std::vector<std::string>& arguments) {
  std::vector<std::string> items{"cmd", "/d", "/e:on", "/v:off", "/c", batchScript(file, workingDirectory)};
  for (const std::string& argument : arguments) items.push_back(batchArgument(argument));
  return items;
}

LaunchPlan planLaunch(const Command& command, const PathSpace& space, const Environment& env) {
  LaunchPlan plan;
  plan.workingDirectory = space.current().native;
  const std::string& program = command.program;
  requireNoNul(program);
  if (program.empty()) throw RuntimeError(ErrorKind::FileNotFound, "no program named");

  const std::string name = fileNameOf(program);
  if (equalsIgnoringCase(name, "write.exe") || equalsIgnoringCase(name, "excel.exe")) {
    if (command.arguments.empty())
      throw RuntimeError(ErrorKind::FileNotFound, quotedText(program) + ": no document to open");
    // Each document must be there: the opener would only fail later, out of
    // sight of the user.
    std::vector<std::string> natives;
    for (const std::string& document : command.arguments) {
      const fs::path native = space.resolve(document);
      plan.documents.push_back(shownPath(document, space));
      if (!isRegularFile(native))
        throw RuntimeError(ErrorKind::FileNotFound, notFound(plan.documents.back(), native, false));
      natives.push_back(native.string());
    }
    const auto opener = findInPath(env.desktopOpener, env);
    if (!opener)
      throw RuntimeError(ErrorKind::FileNotFound,
                         quotedText(plan.documents.front()) + " (" + quotedText(natives.front()) +
                             ") cannot be opened: the desktop opener " + quotedText(env.desktopOpener) +
                             " is not in the folders of PATH");
    plan.argv.push_back((*opener / env.desktopOpener).string());
    plan.argv.insert(plan.argv.end(), natives.begin(), natives.end());
    return plan;
  }

  const fs::path file = locateProgram(program, space, env);
  const std::string found = file.filename().string();
  const bool batch = endsWithIgnoringCase(found, ".bat") || endsWithIgnoringCase(found, ".cmd");
  const bool windows = endsWithIgnoringCase(found, ".exe") || endsWithIgnoringCase(found, ".com") ||
                       (!batch && beginsWithMz(file));
  if (batch) {
    std::vector<std::string> items = batchCommand(file, plan.workingDirectory, command.arguments);
    plan.argv.push_back(requireTool("wine", program, "Wine is needed to start this batch file", env).string());
    plan.argv.insert(plan.argv.end(), items.begin(), items.end());
    return plan;
  }
  for (const std::string& argument : command.arguments) requirePassable(program, argument);
  if (windows) {
    plan.argv.push_back(requireTool("wine", program, "Wine is needed to start this Windows program", env).string());
  } else if (!isExecutable(file)) {
    throw RuntimeError(ErrorKind::FileNotFound,
                       quotedText(program) + ": " + quotedText(file.string()) + " is not an executable program");
  }
  plan.argv.push_back(file.string());
  plan.argv.insert(plan.argv.end(), command.arguments.begin(), command.arguments.end());
  return plan;
}

}  // namespace orvanta::platform
