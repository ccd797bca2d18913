#include "analysis/PendingOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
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

// The temporary file to remove when a signal ends the program (Ctrl-C, a
// kill, a hangup) before the output was moved into place: a program that
// is interrupted leaves no hidden file behind. One at a time, which is all
// a run makes; the handler only unlinks and ends the program by the same
// signal, so the status it leaves is the signal's.
char pendingTemporary[4096];
volatile sig_atomic_t pendingSet = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT};

void removePendingAndEnd(int signal) {
  if (pendingSet != 0) ::unlink(pendingTemporary);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void removeOnSignal(const std::string& temporary) {
  pendingSet = 0;
  if (temporary.empty() || temporary.size() >= sizeof pendingTemporary) return;
  temporary.copy(pendingTemporary, temporary.size());
  pendingTemporary[temporary.size()] = '\0';
  pendingSet = 1;
  for (const int signal : kEndingSignals) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    // A signal the shell had the program ignore stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &removePendingAndEnd;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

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
  const bool exists = ::lstat(name_.c_str(), &link) == 0;
  if (!exists && errno != ENOENT) {
    if (errno == ENOTDIR) fail(ErrorKind::PathNotFound, name_, "the folder does not exist");
    fail(ErrorKind::PathFileAccessError, name_, systemMessage(errno));
  }
  if (exists && ::stat(name_.c_str(), &target) == 0) {
    // Standard output named through a link (/dev/stdout), or a stream: a
    // FIFO or a character device (a terminal, /dev/null), written to as it
    // is. A block device (a disk) is no output of a conversion.
    if (S_ISBLK(target.st_mode) || S_ISSOCK(target.st_mode)) {
      fail(ErrorKind::PathFileAccessError, name_, "is not a regular file, a FIFO or a terminal");
    }
    const bool stream = S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode);
    struct stat standardOutput {};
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
  // Built by appends: GCC 12 misreads "." + name + ".XXXXXX" as an
  // overlapping copy in Release builds (-Wrestrict).
  std::string hidden(".");
  hidden.append(file.filename().string()).append(".XXXXXX");
  std::string pattern = (folder / hidden).string();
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
  removeOnSignal(temporary_);
  const mode_t mode = exists ? (link.st_mode & 07777) : (0666 & ~currentUmask());
  ::fchmod(fd_, mode);
}

PendingOutput::~PendingOutput() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (!temporary_.empty() && !committed_) {
    ::unlink(temporary_.c_str());
    removeOnSignal({});
  }
}

void PendingOutput::commit() {
  if (temporary_.empty() || committed_) return;
  if (::fsync(fd_) != 0) fail(ErrorKind::PathFileAccessError, name_, systemMessage(errno));
  struct stat status {};
  if (::fstat(fd_, &status) == 0 && status.st_nlink == 0) {
    fail(ErrorKind::PathFileAccessError, name_,
         "its folder was removed while it was written; nothing was written");
  }
  if (::rename(temporary_.c_str(), name_.c_str()) != 0) {
    fail(ErrorKind::PathFileAccessError, name_, "could not be moved into place: " + systemMessage(errno));
  }
  committed_ = true;
  removeOnSignal({});
}

}  // namespace orvanta::analysis
