/*
 * Opens an output so that a regular file appears under its name only once it is complete. The
 * constructor creates a hidden temporary file beside the target, and commit() syncs that file and
 * renames it over the name. Standard output is written to directly: this covers "-", a link that
 * leads to descriptor 1, and a stream that is descriptor 1. Other streams, such as FIFOs and
 * devices, are also written to directly, and commit() leaves all of these alone. The destructor
 * closes a descriptor it opened and removes a temporary file that was never committed, so a throw
 * before commit() leaves an existing file as it was.
 */
#include "cli/PendingOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

namespace fs = std::filesystem;

std::string described(const std::string& name) { return "output " + quotedText(name); }

[[noreturn]] void fail(ErrorKind kind, const std::string& name, const std::string& why) {
  throw RuntimeError(kind, described(name) + ": " + why);
}

std::string systemMessage(int error) { return std::generic_category().message(error); }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The umask can only be read by setting it, so it is set to 0 and put back at once.
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

PendingOutput::PendingOutput(std::string name) : name_(std::move(name)) {
  if (name_ == "-") {
    fd_ = STDOUT_FILENO;
    return;
  }
  if (name_.empty()) fail(ErrorKind::BadFileNameOrNumber, name_, "the name is empty");

  struct stat link {};
  struct stat target {};
  // lstat sees a link itself, not its target. ENOENT alone counts as "not there yet", and ENOTDIR
  // means some part of the path is not a folder.
  const bool exists = ::lstat(name_.c_str(), &link) == 0;
  if (!exists && errno != ENOENT) {
    if (errno == ENOTDIR) fail(ErrorKind::PathNotFound, name_, "the folder does not exist");
    fail(ErrorKind::PathFileAccessError, name_, systemMessage(errno));
  }
  if (exists && ::stat(name_.c_str(), &target) == 0) {
    // Standard output named through a link (/dev/stdout), or a stream: a
    // FIFO or a device, written to as it is.
    const bool stream = !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
    struct stat standardOutput {};
    // Same device and inode: /dev/stdout resolves to the very pipe or terminal of descriptor 1,
    // which is then used without being opened or closed.
    if ((stream || S_ISLNK(link.st_mode)) && ::fstat(STDOUT_FILENO, &standardOutput) == 0 &&
        sameFile(standardOutput, target)) {
      fd_ = STDOUT_FILENO;
      return;
    }
    if (stream) {
      do {
        fd_ = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      } while (fd_ < 0 && errno == EINTR);
      if (fd_ < 0) fail(ErrorKind::PathFileAccessError, name_, systemMessage(errno));
      ownsFd_ = true;
      return;
    }
  }
  if (exists && S_ISLNK(link.st_mode)) {
    fail(ErrorKind::PathFileAccessError, name_,
         "is a symbolic link: an output file is never written through a link");
  }
  if (exists && S_ISDIR(link.st_mode)) fail(ErrorKind::PathFileAccessError, name_, "is a folder");

  const fs::path file(name_);
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // For "out/fig.svg" this is "out/.fig.svg.XXXXXX". It lies in the same folder, so the rename in
  // commit() stays within one file system.
  std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      fail(ErrorKind::PathNotFound, name_, "the folder does not exist");
    }
    fail(ErrorKind::PathFileAccessError, name_,
         "no file can be created in its folder: " + systemMessage(error));
  }
  ownsFd_ = true;
  temporary_.assign(buffer.data());
  // An existing file keeps its permission bits; a new one gets 0666 less the umask, which is 0644
  // under umask 022.
  const mode_t mode = exists ? (link.st_mode & 07777) : (0666 & ~currentUmask());
  ::fchmod(fd_, mode);
}

PendingOutput::~PendingOutput() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (!temporary_.empty() && !committed_) ::unlink(temporary_.c_str());
}

void PendingOutput::commit() {
  // Standard output and streams have no temporary file, and a second commit() does nothing.
  if (temporary_.empty() || committed_) return;
  // Synced before the rename, so the name never points at content that is not yet on disk.
  if (::fsync(fd_) != 0) fail(ErrorKind::PathFileAccessError, name_, systemMessage(errno));
  if (::rename(temporary_.c_str(), name_.c_str()) != 0) {
    fail(ErrorKind::PathFileAccessError, name_, "could not be moved into place: " + systemMessage(errno));
  }
  committed_ = true;
}

}  // namespace orvanta::cli
