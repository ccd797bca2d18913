// Windows-style paths and program starts on a native file system.
//
// The programs build paths the Windows way: "c:\Orvanta", home + "\mivra",
// "write.exe " + a document. This part, free of Qt, turns them into native
// paths and program starts:
// - a backslash separates components like a slash; doubled separators
//   count as one, "." and ".." work;
// - a leading drive letter "X:" names a drive root: ORVANTA_DRIVE_X when
//   set, else for C: the user's home directory; any other drive without a
//   mapping is "Path not found";
// - a component that does not exist with its exact case is replaced by the
//   one entry of its folder that matches it case-insensitively, as Windows
//   would find it; with no match or several the component stays as written;
// - a program start becomes an argument vector and a working folder, never
//   a shell command line.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace orvanta::platform {

// The process environment that path mapping and program search read. Tests
// build one by hand; programs take fromProcess().
struct Environment {
  // Variables by name: HOME, PATH, ORVANTA_DRIVE_<LETTER>,
  // ORVANTA_WINDOW_STYLE.
  std::map<std::string, std::string, std::less<>> variables;
  // The program that opens a document with the desktop's default
  // application, looked up in PATH.
  std::string desktopOpener = defaultDesktopOpener();

  // A variable's value, or "" when it is not set.
  std::string get(std::string_view name) const;

  static Environment fromProcess();
  static std::string defaultDesktopOpener();
};

// The native root folder of drive `letter` (either case), if the drive is
// mapped.
std::optional<std::filesystem::path> driveRoot(char letter, const Environment& env);

// Turns a path as a program wrote it into a native path. `currentDir` is
// the native current directory, for relative paths. A path that starts with
// a separator and has no drive starts at the native root. ".." never climbs
// above the root of the drive it started on. The result need not exist.
// A drive without a mapping is RuntimeError PathNotFound naming the path.
std::filesystem::path mapPath(std::string_view path, const std::filesystem::path& currentDir,
                              const Environment& env);
// The same, with no result for a drive without a mapping.
std::optional<std::filesystem::path> tryMapPath(std::string_view path,
                                                const std::filesystem::path& currentDir,
                                                const Environment& env);

// Joins a path to a Windows-style current directory ("C:\Orvanta") the way
// Windows does, as text: the result is absolute, with an upper-case drive
// letter, components as written, "." and ".." and doubled separators
// resolved, and no trailing backslash except for a drive root ("C:\").
// "X:rest" on the current drive is relative to the current directory, on
// another drive relative to that drive's root.
std::string joinWindowsPath(std::string_view currentDir, std::string_view path);

// The folder in PATH holding an executable file `name`, if any.
std::optional<std::filesystem::path> findInPath(std::string_view name, const Environment& env);

// What a program start runs: argv[0] is the native program file, each
// argument one item; the working folder is the current directory.
struct LaunchPlan {
  std::vector<std::string> argv;
  std::filesystem::path workingDirectory;
  friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

// Maps a path written by a program to a native path.
using PathResolver = std::function<std::filesystem::path(const std::string&)>;

// Plans the start of `command` in the native folder `currentDir`:
// - a program path is resolved; one that does not exist but exists without
//   its ".exe" is taken without it;
// - a bare program name is looked for in the current directory (also
//   case-insensitively and without ".exe"), then in PATH;
// - a Windows program (.exe, .com, or a file that begins with "MZ") runs
//   through `wine`, a batch file (.bat, .cmd) as `wine cmd /c FILE`; without
//   wine in PATH the start fails, saying that Wine is needed;
// - write.exe and excel.exe, when not found, open their documents (mapped
//   to native paths) with the desktop opener;
// - anything else not found, or a native file that may not be executed, is
//   RuntimeError FileNotFound naming the program.
// Arguments other than such documents are passed exactly as given.
LaunchPlan planLaunch(const Command& command, const std::filesystem::path& currentDir,
                      const PathResolver& resolve, const Environment& env);

// The same, with paths mapped by mapPath against `currentDir`.
LaunchPlan planLaunch(const Command& command, const std::filesystem::path& currentDir,
                      const Environment& env);

}  // namespace orvanta::platform
