#include "analysis/PendingOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>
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

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The hidden name to remove when a signal ends the program (Ctrl-C, a
// kill, a hangup) while the output has one: an interrupted program leaves
// no hidden file behind. One at a time, which is all a run makes; the
// handler only unlinks and ends the program by the same signal, so the
// status it leaves is the signal's.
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
    // A signal the shell had the program ignore stays ignored; the handler
    // is put in once.
    if (current.sa_handler == SIG_IGN || current.sa_handler == &removePendingAndEnd) continue;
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

// A short hidden name in `folder`: ".orvanta-" and six random letters and
// digits, whatever the length of the output's own name.
std::string hiddenName(const std::string& folder) {
  static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>((now >> (8 * i)) ^ ::getpid());
  }
  std::string name = ".orvanta-";
  for (const unsigned char r : random) name += kLetters[r % kLetters.size()];
  return (fs::path(folder) / name).string();
}

// Refuses an existing output that `>` could not write: one the user cannot
// open for writing, with the system's reason (a file of mode 444, another
// user's file, an immutable file), and one with other names. Opening for
// writing a regular file, without emptying it, changes nothing in it.
void requireReplaceable(const std::string& name, const struct stat& status) {
  const int probe = openRetrying(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (probe < 0) fail(ErrorKind::PathFileAccessError, name, systemMessage(errno));
  ::close(probe);
  if (status.st_nlink > 1) {
    fail(ErrorKind::PathFileAccessError, name,
         "has " + std::to_string(status.st_nlink) +
             " names (hard links): a new file under this name would leave the others with the old data; "
             "write to a name of its own");
  }
}

// The file's last line end (CR LF or a lone LF) and what precedes it stay;
// a partial line after it is cut off.
void cutToWholeLines(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return;
  off_t end = status.st_size;
  char block[4096];
  while (end > 0) {
    const off_t start = end > static_cast<off_t>(sizeof block) ? end - static_cast<off_t>(sizeof block) : 0;
    const ssize_t got = ::pread(fd, block, static_cast<std::size_t>(end - start), start);
    if (got <= 0) return;
    for (ssize_t i = got; i > 0; --i) {
      if (block[i - 1] == '\n') {
        if (start + i < status.st_size) (void)::ftruncate(fd, start + i);
        return;
      }
    }
    end = start;
  }
  (void)::ftruncate(fd, 0);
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
    if (errno == ENAMETOOLONG) fail(ErrorKind::BadFileNameOrNumber, name_, "the name is too long");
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
      fd_ = openRetrying(name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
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
  if (exists) requireReplaceable(name_, link);

  const fs::path file(name_);
  folder_ = file.has_parent_path() ? file.parent_path().string() : std::string(".");
  // The permissions of the file it replaces, or those `>` gives a new
  // file; never set-user-ID, set-group-ID or sticky. Open for reading too,
  // so that keep() can find the last line end.
  const mode_t mode = exists ? (link.st_mode & 0777) : (0666 & ~currentUmask());
  int error = 0;
#ifdef O_TMPFILE
  fd_ = openRetrying(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  error = fd_ < 0 ? errno : 0;
  // A file system without anonymous files says so in one of these ways.
  const bool noAnonymousFiles = error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
#else
  const bool noAnonymousFiles = true;
#endif
  if (fd_ < 0 && noAnonymousFiles) {
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      temporary_ = hiddenName(folder_);
      fd_ = openRetrying(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      error = fd_ < 0 ? errno : 0;
      if (fd_ < 0 && error != EEXIST) break;
    }
    if (fd_ < 0) temporary_.clear();
  }
  if (fd_ < 0) {
    if (error == ENOENT || error == ENOTDIR) {
      fail(ErrorKind::PathNotFound, name_, "the folder does not exist");
    }
    fail(ErrorKind::PathFileAccessError, name_,
         "no file can be created in its folder: " + systemMessage(error));
  }
  ownsFd_ = true;
  pending_ = true;
  if (!temporary_.empty()) removeOnSignal(temporary_);
  if (exists) {
    // As `>` would leave them: the owner and group where the system lets
    // this user give them, else the group alone, else the user's own.
    if (::fchown(fd_, link.st_uid, link.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), link.st_gid);
  }
  // After the owner: a change of owner clears bits the mode sets.
  ::fchmod(fd_, mode);
  startWriteBack();
}

PendingOutput::~PendingOutput() {
  stopWriteBack();
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (!temporary_.empty() && !committed_) {
    ::unlink(temporary_.c_str());
    removeOnSignal({});
  }
}

void PendingOutput::startWriteBack() {
  writeBack_ = std::thread([this] {
    constexpr off_t kLeast = 4 << 20;  // below this, left to commit()
    off_t synced = 0;
    std::unique_lock lock(writeBackMutex_);
    while (!writeBackStop_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; })) {
      struct stat status {};
      if (::fstat(fd_, &status) != 0) return;
      if (status.st_size - synced < kLeast) continue;
      // What has been written so far goes to the disk, and the disk's own
      // cache is flushed, while the run writes on: the flush is most of
      // what a sync waits for, and commit() then waits only for the last
      // part. A failure is kept for commit(): the system reports a lost
      // write once, to whichever sync meets it first.
      lock.unlock();
      const int result = ::fdatasync(fd_);
      const int error = errno;
      lock.lock();
      if (result != 0) {
        writeBackError_ = error;
        return;
      }
      synced = status.st_size;
    }
  });
}

void PendingOutput::stopWriteBack() {
  if (!writeBack_.joinable()) return;
  {
    std::lock_guard lock(writeBackMutex_);
    stopping_ = true;
  }
  writeBackStop_.notify_all();
  writeBack_.join();
}

void PendingOutput::keep() {
  if (pending_ && !committed_) cutToWholeLines(fd_);
  commit();
}

void PendingOutput::commit() {
  if (!pending_ || committed_) return;
  stopWriteBack();
  if (writeBackError_ != 0) fail(ErrorKind::PathFileAccessError, name_, systemMessage(writeBackError_));
  if (::fdatasync(fd_) != 0) fail(ErrorKind::PathFileAccessError, name_, systemMessage(errno));
  // What is under the name now must still be a file `>` could replace.
  struct stat now {};
  const bool exists = ::lstat(name_.c_str(), &now) == 0;
  if (exists && S_ISLNK(now.st_mode)) {
    fail(ErrorKind::PathFileAccessError, name_, "is a symbolic link: an output file is never written through a link");
  }
  if (exists && S_ISDIR(now.st_mode)) fail(ErrorKind::PathFileAccessError, name_, "is a folder");
  if (exists) requireReplaceable(name_, now);
  const std::string folderRemoved = "its folder was removed while it was written; nothing was written";

  if (temporary_.empty()) {
    // The anonymous file takes the name: directly when there is none,
    // else under a hidden name first, then over the old file in one rename.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const auto linkTo = [&](const std::string& to) {
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
      const int error = errno;
      // Without /proc, root can link the descriptor itself.
      if (error != ENOENT || ::access("/proc/self/fd", X_OK) == 0) return error;
      return ::linkat(fd_, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    };
    int error = exists ? EEXIST : linkTo(name_);
    if (error == EEXIST) {
      std::string hidden;
      for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        hidden = hiddenName(folder_);
        removeOnSignal(hidden);
        error = linkTo(hidden);
      }
      if (error == 0 && ::rename(hidden.c_str(), name_.c_str()) != 0) {
        error = errno;
        ::unlink(hidden.c_str());
      }
      removeOnSignal({});
    }
    if (error == ENOENT) fail(ErrorKind::PathFileAccessError, name_, folderRemoved);
    if (error != 0) fail(ErrorKind::PathFileAccessError, name_, "could not be moved into place: " + systemMessage(error));
  } else {
    struct stat status {};
    if (::fstat(fd_, &status) == 0 && status.st_nlink == 0) fail(ErrorKind::PathFileAccessError, name_, folderRemoved);
    if (::rename(temporary_.c_str(), name_.c_str()) != 0) {
      fail(ErrorKind::PathFileAccessError, name_, "could not be moved into place: " + systemMessage(errno));
    }
    removeOnSignal({});
  }
  committed_ = true;
  // The folder's entry reaches the disk too.
  const int folder = openRetrying(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    if (synced != 0 && error != EINVAL && error != EROFS)
      fail(ErrorKind::PathFileAccessError, name_, "its folder could not be synced: " + systemMessage(error));
  }
}

}  // namespace orvanta::analysis
