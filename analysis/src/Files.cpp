/*
 * Opens inputs and guards outputs. InputFile resolves a name to a read descriptor.
 * kStandardStream, or any non-regular path that is standard input, gives STDIN_FILENO without
 * owning it; regular files and FIFOs are opened and closed on destruction, and every other kind is
 * refused with a RuntimeError naming the reason. For the file opened, when it is regular,
 * InputFile records the device and inode, which refuseHeldOutput compares with the output's;
 * openOutput runs that check before making a PendingOutput.
 */
#include "analysis/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

// generic_category turns an errno value into the system's text for it.
std::string systemMessage(int error) { return std::generic_category().message(error); }

// Two stats name the same file when device and inode both match, whatever paths led to them.
bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::string inputWords(const std::string& name) {
  return name == kStandardStream ? std::string("standard input") : "the input " + quotedText(name);
}

std::string outputWords(const std::string& name) {
  return name == kStandardStream ? std::string("standard output") : "the output " + quotedText(name);
}

// Retries only when a signal interrupts the open. O_CLOEXEC keeps the descriptor from child
// programs, and O_NOCTTY keeps a terminal from becoming the controlling one.
int openForReading(const std::string& name) {
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    throw RuntimeError(ErrorKind::PathFileAccessError, inputWords(name) + " cannot be read: " + systemMessage(errno));
  }
  return fd;
}

}  // namespace

// The name is checked with stat before any open, so that a missing file, a missing folder and a
// folder given as input each get their own ErrorKind.
InputFile::InputFile(const std::string& name) : name_(name) {
  if (name_ == kStandardStream) {
    fd_ = STDIN_FILENO;
  } else {
    if (name_.empty()) throw RuntimeError(ErrorKind::BadFileNameOrNumber, "an input's name is empty");
    struct stat named {};
    if (::stat(name_.c_str(), &named) != 0) {
      // errno is saved at once, because building the messages below may change it.
      const int error = errno;
      if (error == ENOENT) throw RuntimeError(ErrorKind::FileNotFound, "no input file " + quotedText(name_));
      if (error == ENOTDIR) {
        throw RuntimeError(ErrorKind::PathNotFound, "the folder of the input " + quotedText(name_) + " does not exist");
      }
      throw RuntimeError(ErrorKind::PathFileAccessError, inputWords(name_) + ": " + systemMessage(error));
    }
    if (S_ISDIR(named.st_mode)) {
      throw RuntimeError(ErrorKind::PathFileAccessError, inputWords(name_) + " is a folder");
    }
    struct stat standard {};
    // Only a non-regular file is compared with standard input, so a regular file that is also
    // redirected into standard input is still opened by name and owned.
    if (!S_ISREG(named.st_mode) && ::fstat(STDIN_FILENO, &standard) == 0 && sameFile(named, standard)) {
      // Standard input under another name: /dev/stdin, /proc/self/fd/0.
      fd_ = STDIN_FILENO;
    } else if (S_ISFIFO(named.st_mode) || S_ISREG(named.st_mode)) {
      fd_ = openForReading(name_);
      owned_ = true;
    } else {
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         inputWords(name_) + " is a device or a socket, not a file, a FIFO or standard input");
    }
  }
  struct stat opened {};
  // identity_ stays empty when the descriptor is not a regular file, for example a FIFO or a
  // terminal, so refuseHeldOutput never matches such an input.
  if (::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode)) identity_ = identityOf(opened);
}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

// The moved-from object is left with fd -1 and owned false, so its destructor closes nothing.
InputFile::InputFile(InputFile&& other) noexcept
    : name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)),
      identity_(std::move(other.identity_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    // The descriptor this object owns is closed before it takes the other's.
    if (owned_ && fd_ >= 0) ::close(fd_);
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
    identity_ = std::move(other.identity_);
  }
  return *this;
}

std::string InputFile::shownName() const { return name_ == kStandardStream ? std::string("standard input") : name_; }

// Empty when the output does not exist yet or is not a regular file, such as a terminal on
// standard output; then no input can match it.
std::optional<FileIdentity> outputIdentity(const std::string& output) {
  struct stat status {};
  const int result = output == kStandardStream ? ::fstat(STDOUT_FILENO, &status) : ::stat(output.c_str(), &status);
  if (result != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return identityOf(status);
}

void refuseHeldOutput(const std::string& output, std::span<const InputFile* const> inputs) {
  const std::optional<FileIdentity> written = outputIdentity(output);
  if (!written) return;
  for (const InputFile* input : inputs) {
    // Null entries are skipped. An input with no identity compares unequal to the engaged
    // identity, so it is skipped too.
    if (input == nullptr || input->identity() != written) continue;
    throw RuntimeError(ErrorKind::FileAlreadyOpen, outputWords(output) + " and " + inputWords(input->name()) +
                                                       " are the same file: a run never writes a file it reads");
  }
}

std::unique_ptr<PendingOutput> openOutput(const std::string& output, std::span<const InputFile* const> inputs) {
  refuseHeldOutput(output, inputs);
  return std::make_unique<PendingOutput>(output);
}

// Lets a caller pass a braced list such as {&a, &b}, which is viewed as a span for the length of
// the call.
std::unique_ptr<PendingOutput> openOutput(const std::string& output, std::initializer_list<const InputFile*> inputs) {
  return openOutput(output, std::span<const InputFile* const>(inputs.begin(), inputs.size()));
}

}  // namespace orvanta::analysis
