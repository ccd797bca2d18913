// Windows-style paths and program starts on a native file system.
//
// The programs build paths the Windows way: "c:\Orvanta", home + "\mivra",
// "write.exe " + a document. This part, free of Qt, turns them into native
// paths and program starts, the same way for the real platform and for the
// scripted one of the tests:
// - a backslash separates components like a slash; doubled separators
//   count as one, "." and ".." work;
// - a leading drive letter "X:" names a drive root: ORVANTA_DRIVE_X when
//   set, else for C: the user's home directory; any other drive without a
//   mapping is "Path not found". Drive roots are fixed when the program
//   starts (a relative ORVANTA_DRIVE_X is taken against the directory the
//   program started in), so a change of directory never moves a drive;
// - "\x" starts at the root of the current drive, the drive the current
//   directory lies on. A current directory on no mapped drive (a program
//   started in /tmp with C: at home) counts as being on drive C:, the
//   drive a Windows program starts on, so "\x" never names a folder at the
//   top of the native file system;
// - ".." stops at the root of its drive, as on Windows: "..\..\..\etc"
//   never leaves drive C:. Below a current directory on no drive, ".."
//   stops at the native root;
// - "/x" is a native absolute path, as a Linux or macOS user types it into
//   an input box;
// - "\\server\share\x" names a network share; shares are not mapped, so it
//   is "Path not found" with a message that says so;
// - a component that does not exist with its exact case is replaced by the
//   one entry of its folder that matches it case-insensitively, as Windows
//   would find it; with no match or several the component stays as written.
//   Where a folder is needed (a component with more after it, or the folder
//   a change of directory enters) only folders count: a file of that name
//   neither stands for the folder nor hides the one folder that matches;
// - a native name may hold a backslash ("back\slash"): a component that
//   does not exist is joined with the ones after it across the backslashes
//   written between them while that names an existing entry, so a native
//   path, and the current directory as the platforms report it, lead back
//   to their folder;
// - a name with a NUL character is "Bad file name or number"; a folder
//   that may not be searched is "Path/File access error";
// - a program start becomes an argument vector and a working folder, never
//   a shell command line.
#pragma once

#include <array>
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

// A folder as the programs see it: the drive it lies on with the
// components below the drive's root as they were written ("C:\orvanta"),
// and the native folder they name.
struct Place {
  std::optional<char> drive;            // upper case; none: on no mapped drive
  std::vector<std::string> components;  // below the drive's root, as written
  std::filesystem::path native;         // absolute

  // "C:\Orvanta", "C:\" for a drive's root; the native path on no drive.
  std::string windowsText() const;
};

// The drive roots and the current directory of one program, and the
// mapping of paths against them.
class PathSpace {
 public:
  // Drive roots from `env`, made absolute against `startDir` once; the
  // current directory is the native folder `startDir`.
  PathSpace(const Environment& env, const std::filesystem::path& startDir);

  // The native root folder of drive `letter` (either case), if mapped.
  std::optional<std::filesystem::path> driveRoot(char letter) const;

  // Where a path as a program wrote it leads. The result need not exist.
  // Throws RuntimeError: PathNotFound for a drive without a mapping or a
  // network path, BadFileNameOrNumber for a NUL character,
  // PathFileAccessError for a folder on the way that may not be searched.
  Place map(std::string_view path) const;
  std::filesystem::path resolve(std::string_view path) const { return map(path).native; }
  // Whether `path` names a place at all: no NUL, no network path, no drive
  // without a mapping.
  bool canMap(std::string_view path) const;

  // The folder a change of directory to `path` enters: it must exist
  // (else PathNotFound) and may be entered (else PathFileAccessError).
  Place folder(std::string_view path) const;
  // Makes `place` the current directory; changes nothing outside.
  void enter(Place place) { current_ = std::move(place); }

  const Place& current() const { return current_; }

  // The drive roots as the environment variables of a program started from
  // here: ORVANTA_DRIVE_<X> for every mapped drive, with its absolute
  // folder, so that the program finds the drives where this one found
  // them, whatever its own folder.
  std::map<std::string, std::string> driveVariables() const;

 private:
  // Gives a place found by its native path the drive it lies in.
  void attachDrive(Place& place) const;
  Place map(std::string_view path, bool folderWanted) const;

  std::array<std::optional<std::filesystem::path>, 26> roots_;
  Place current_;
};

// The folder in PATH holding an executable file `name`, if any.
std::optional<std::filesystem::path> findInPath(std::string_view name, const Environment& env);

// What a program start runs: argv[0] is the native program file, each
// argument one item; the working folder is the current directory.
struct LaunchPlan {
  std::vector<std::string> argv;
  std::filesystem::path workingDirectory;
  // When the start hands documents to the desktop opener: each document as
  // messages name it (see shownPath), in the order of argv[1...]. Only the
  // opener's exit status tells whether they opened, so the platform
  // watches it (openerFailure).
  std::vector<std::string> documents;
  friend bool operator==(const LaunchPlan&, const LaunchPlan&) = default;
};

// How a started process ended: its exit status, or the signal that ended
// it.
struct ProcessEnd {
  int exitStatus = 0;
  int signal = 0;
};

// The exit status of a watched start whose program could not be executed.
inline constexpr int kNotExecuted = 127;

// What a desktop opener that ended as `end` means for the documents of
// `plan`: nothing when it exited with status 0; else the failure to
// report, naming each document (as written and native) and the opener.
std::optional<RuntimeError> openerFailure(const LaunchPlan& plan, const ProcessEnd& end);

// A path as messages name it: as the program wrote it, with one kind of
// separator. A Windows-style path ("C:\Orvanta\mivra\brell.exe") is shown
// as written; one that begins at a native folder and goes on the Windows
// way ("/home/u/Orvanta\mivra\brell.exe", home joined with a subfolder)
// is shown Windows-style from its drive ("C:\Orvanta\mivra\brell.exe"), or
// natively when it lies on no drive.
std::string shownPath(std::string_view written, const PathSpace& space);

// Plans the start of `command` in the current directory of `space`:
// - write.exe and excel.exe, wherever they are written to be, always open
//   their documents (mapped to native paths) with the desktop opener; a
//   document that is not a file is FileNotFound naming it as written and
//   natively, and so is a desktop opener missing from PATH;
// - a program path is mapped; one that does not exist but exists without
//   its ".exe" in the same folder is taken without it (the suite's own
//   programs are native);
// - a bare program name is looked for in the current directory (also
//   case-insensitively and without ".exe"), then in PATH under exactly the
//   name given: a Windows name never finds an unrelated native program;
// - a Windows program (.exe, .com, or a file that begins with "MZ") runs
//   through `wine`, a batch file (.bat, .cmd) through `wine cmd` with each
//   argument quoted for cmd or refused (see batchCommand); without wine in
//   PATH the start fails, saying that Wine is needed;
// - a program not found is RuntimeError FileNotFound naming the path as
//   written and the native file looked for; a native file that may not be
//   executed is FileNotFound too.
// Arguments of native and Windows programs are passed exactly as given;
// one holding a NUL character, which no program could receive, is
// InvalidProcedureCall.
LaunchPlan planLaunch(const Command& command, const PathSpace& space, const Environment& env);

// The argv items after `wine` that make cmd run the batch file `file`
// from `workingDirectory` with `arguments`, or RuntimeError
// InvalidProcedureCall naming an argument that cannot be passed safely.
std::vector<std::string> batchCommand(const std::filesystem::path& file,
                                      const std::filesystem::path& workingDirectory,
                                      const std::vector<std::string>& arguments);

}  // namespace orvanta::platform
