#include "SuiteFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "textrec/RuntimeError.h"

namespace orvanta::suite {

namespace fs = std::filesystem;

namespace {

bool isProgram(const fs::directory_entry& entry) {
  const fs::perms perms = entry.status().permissions();
  return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

// Whether anything, even a dangling link, is at `path`.
bool occupied(const fs::path& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }

std::string count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

[[noreturn]] void fail(const char* what, const fs::path& one, const fs::path& two, int error) {
  throw fs::filesystem_error(what, one, two, std::error_code(error, std::generic_category()));
}

// A hidden name beside `path` for what will take its place, another on
// each call: the process and a count, so that neither another start nor
// another thread picks the same.
fs::path hiddenName(const fs::path& path) {
  static std::atomic<unsigned> made{0};
  // Appended piece by piece: GCC 12 misreads the sum of a literal and a
  // temporary string in Release.
  std::string name = ".";
  name += path.filename().string();
  name += '.';
  name += std::to_string(::getpid());
  name += '.';
  name += std::to_string(made++);
  return path.parent_path() / name;
}

// Gives `from` the name `to` unless something is there already: false,
// and `from` removed, when something is (another start was first, or the
// user made it meanwhile).
bool renameUnlessTaken(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // A file system without RENAME_NOREPLACE: a hard link is made only
    // where nothing is, too.
    error = ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    ::unlink(from.c_str());
    if (error == 0) return true;
  } else {
    ::unlink(from.c_str());
  }
  if (error == EEXIST) return false;
  fail("cannot rename", from, to, error);
}

// Copies `from` to `to`, the copy the user's to change, unless something is
// at `to`. The copy is made under a hidden name and renamed when whole: a
// disk that fills up leaves no short file under the final name, which a
// later start would keep as the user's own; a start that races this one
// finds either nothing or the whole copy. The copy takes the installed
// file's mode with the owner's write added, the umask applied as to any
// file the user makes.
bool copyOnce(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) fail("cannot copy file", from, to, errno);
  struct stat status {};
  if (::fstat(in, &status) != 0) {
    const int error = errno;
    ::close(in);
    fail("cannot copy file", from, to, error);
  }
  const mode_t mode = (status.st_mode & 0777) | S_IWUSR;
  fs::path temporary;
  int out = -1;
  while (out < 0) {
    temporary = hiddenName(to);
    out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0 && errno != EEXIST) {
      const int error = errno;
      ::close(in);
      fail("cannot copy file", from, temporary, error);
    }
  }
  int error = 0;
  std::array<char, 64 * 1024> block{};
  while (error == 0) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    for (ssize_t written = 0; written < got && error == 0;) {
      const ssize_t put = ::write(out, block.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) error = errno;
      else written += put;
    }
  }
  ::close(in);
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    fail("cannot copy file", from, to, error);
  }
  return renameUnlessTaken(temporary, to);
}

// Links `link` to `target` unless something is at `link`; false when
// something is (another start was first).
bool linkOnce(const fs::path& target, const fs::path& link) {
  if (::symlink(target.c_str(), link.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  fail("cannot create symlink", target, link, errno);
}

// Points the link `link` at `target`, replacing it in one step: a start
// that races this one sees the old link or the new one, never none.
void relink(const fs::path& target, const fs::path& link) {
  fs::path temporary = hiddenName(link);
  while (::symlink(target.c_str(), temporary.c_str()) != 0) {
    if (errno != EEXIST) fail("cannot create symlink", target, temporary, errno);
    temporary = hiddenName(link);
  }
  if (::rename(temporary.c_str(), link.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    fail("cannot rename", temporary, link, error);
  }
}

// Whether the link `link`, at the place of the program `relative`, points
// into an install of the suite: to <prefix>/<the install's last two
// folders, lib/orvanta>/<relative>, whether that install is still there or
// not. Any other link is the user's own.
bool pointsIntoAnInstall(const fs::path& link, const fs::path& relative, const fs::path& installed) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec) return false;
  const fs::path absolute = (link.parent_path() / target).lexically_normal();
  const fs::path tail = installed.parent_path().filename() / installed.filename() / relative;
  std::vector<fs::path> have(absolute.begin(), absolute.end());
  std::vector<fs::path> want(tail.begin(), tail.end());
  return have.size() > want.size() && std::equal(want.rbegin(), want.rend(), have.rbegin());
}

}  // namespace

fs::path suiteFolder(const std::string& driveC, const std::string& home, const fs::path& startFolder) {
  const std::string& drive = driveC.empty() ? home : driveC;
  if (drive.empty()) return {};
  return (startFolder / drive / kSuiteFolderName).lexically_normal();
}

LayOut layOut(const fs::path& installed, const fs::path& suite) {
  LayOut done;
  done.made = fs::create_directories(suite);
  for (auto it = fs::recursive_directory_iterator(installed); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& entry = *it;
    const fs::path relative = entry.path().lexically_relative(installed);
    const fs::path mine = suite / relative;
    if (entry.is_directory()) {
      if (!occupied(mine) && fs::create_directory(mine)) ++done.folders;
      continue;
    }
    if (!entry.is_regular_file()) continue;
    if (!isProgram(entry)) {
      if (!occupied(mine) && copyOnce(entry.path(), mine)) ++done.copies;
      continue;
    }
    if (!occupied(mine)) {
      if (linkOnce(entry.path(), mine)) ++done.links;
    } else if (fs::is_symlink(fs::symlink_status(mine)) && pointsIntoAnInstall(mine, relative, installed)) {
      if (fs::read_symlink(mine) != entry.path()) {
        relink(entry.path(), mine);
        ++done.relinked;
      }
    } else {
      done.kept.push_back(mine);
    }
  }
  return done;
}

std::vector<std::string> programEnvironment(const std::vector<std::string>& environment, std::string_view style,
                                            const fs::path& startFolder) {
  // The folders of drive C:, which the program's own folder would read
  // otherwise.
  static constexpr std::string_view kFolders[] = {"HOME", kDriveCVariable};
  std::vector<std::string> variables;
  for (const std::string& variable : environment) {
    const std::string_view name = std::string_view(variable).substr(0, variable.find('='));
    const std::string_view value = std::string_view(variable).substr(std::min(variable.size(), name.size() + 1));
    if (!style.empty() && name == "ORVANTA_WINDOW_STYLE") continue;
    if (std::find(std::begin(kFolders), std::end(kFolders), name) == std::end(kFolders)) {
      variables.push_back(variable);
      continue;
    }
    // An empty ORVANTA_DRIVE_C names no folder: HOME stands for drive C:.
    if (value.empty() && name == kDriveCVariable) continue;
    if (!value.empty()) {
      variables.push_back(std::string(name) + "=" + (startFolder / value).lexically_normal().string());
      continue;
    }
    variables.push_back(variable);
  }
  if (!style.empty()) variables.push_back("ORVANTA_WINDOW_STYLE=" + std::string(style));
  return variables;
}

std::string report(const LayOut& done, const fs::path& suite) {
  std::vector<std::string> parts;
  if (done.links > 0) parts.push_back(count(done.links, "program linked", "programs linked"));
  if (done.relinked > 0) parts.push_back(count(done.relinked, "program link renewed", "program links renewed"));
  if (done.copies > 0) parts.push_back(count(done.copies, "file copied", "files copied"));
  if (done.folders > 0) parts.push_back(count(done.folders, "folder made", "folders made"));
  if (!done.kept.empty())
    parts.push_back(count(static_cast<int>(done.kept.size()), "file of yours kept where a program link would go",
                          "files of yours kept where program links would go"));
  if (parts.empty() && !done.made) return {};
  std::string line = std::string(done.made ? "orvanta: made your suite folder " : "orvanta: updated your suite folder ") +
                     quotedText(suite.string());
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? ": " : ", ") + parts[i];
  return line;
}

}  // namespace orvanta::suite
