/*
 * Helpers for subcommands that read record files: they name inputs, refuse to read a file that is
 * also written, open record slots on files or standard streams, and buffer window text onto a
 * stream. Throughout, "-" names standard input or standard output. An input is compared with an
 * output by the device and inode of the files behind them, links followed, and only two regular
 * files count as the same. A pipe or terminal shared by standard input and output is therefore
 * allowed. The openRecordInput that takes an InputStream gives streams to the slot table as
 * descriptors: standard input reached through a name, or a FIFO. InputStream closes only a
 * descriptor it opened itself.
 */
#include "cli/RecordFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kStandardStream = "-";
// A stream window queues text and writes it in blocks of this size.
constexpr std::size_t kWriteSize = 64 * 1024;

// The status of the file behind `name`, links followed, or behind the
// standard descriptor `standard` for "-"; nothing when there is none.
std::optional<struct stat> fileBehind(const std::string& name, int standard) {
  struct stat status {};
  // "-" has no path, so the status of its descriptor is taken instead.
  const int result = name == kStandardStream ? ::fstat(standard, &status) : ::stat(name.c_str(), &status);
  if (result != 0) return std::nullopt;
  return status;
}

}  // namespace

std::string inputDescription(const std::string& name) {
  return name == kStandardStream ? std::string("standard input") : quotedText(name);
}

namespace {

// Throws when the file read and the file written are one regular file.
void refuseSameFile(const std::optional<struct stat>& read, const std::optional<struct stat>& written,
                    const std::string& readName, const std::string& writtenName) {
  // A missing status or any non-regular file passes: a terminal that is both standard input and
  // standard output is one inode, yet it is never refused.
  if (!read || !written || !S_ISREG(read->st_mode) || !S_ISREG(written->st_mode)) return;
  if (read->st_dev != written->st_dev || read->st_ino != written->st_ino) return;
  throw RuntimeError(ErrorKind::FileAlreadyOpen,
                     writtenName + " and " + readName + " are the same file: a conversion never writes the file it reads");
}

std::string readName(const std::string& input) {
  return input == kStandardStream ? std::string("standard input") : "the input " + quotedText(input);
}

}  // namespace

void refuseReadingItsOwnOutput(const std::string& input, const std::string& output) {
  refuseSameFile(fileBehind(input, STDIN_FILENO), fileBehind(output, STDOUT_FILENO), readName(input),
                 output == kStandardStream ? std::string("standard output") : "the output " + quotedText(output));
}

void refuseReadingStandardError(const std::string& input) {
  struct stat error {};
  // A closed standard error gives no status, and so there is nothing to compare.
  const auto written = ::fstat(STDERR_FILENO, &error) == 0 ? std::optional(error) : std::nullopt;
  refuseSameFile(fileBehind(input, STDIN_FILENO), written, readName(input), "standard error");
}

// Standard input and output stay open after their slots close: the
// process owns them.
void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name) {
  if (name == kStandardStream) {
    slots.openInputDescriptor(slot, "standard input", STDIN_FILENO);
  } else {
    slots.openInput(slot, name);
  }
}

InputStream::~InputStream() {
  if (owned_) ::close(fd_);
}

void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name, InputStream& stream) {
  const auto named = name == kStandardStream ? std::nullopt : fileBehind(name, STDIN_FILENO);
  const auto standard = fileBehind(std::string(kStandardStream), STDIN_FILENO);
  if (name == kStandardStream) {
    stream.fd_ = STDIN_FILENO;
    slots.openInputDescriptor(slot, "standard input", STDIN_FILENO);
    return;
  }
  // A name that leads to the non-regular file of descriptor 0, as /dev/stdin does on a pipe,
  // reuses descriptor 0. The stream does not own that descriptor.
  if (named && standard && !S_ISREG(named->st_mode) && named->st_dev == standard->st_dev &&
      named->st_ino == standard->st_ino) {
    stream.fd_ = STDIN_FILENO;
  } else if (named && S_ISFIFO(named->st_mode)) {
    // A FIFO is opened here, retried if interrupted, and marked owned so that ~InputStream closes
    // it; the slot reads through this descriptor.
    int fd = -1;
    do {
      fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         "slot #" + std::to_string(slot) + ", " + quotedText(name) + ": " +
                             std::generic_category().message(errno));
    }
    stream.fd_ = fd;
    stream.owned_ = true;
  } else {
    // Regular files, names with no status and anything else go through the slot table's own
    // opening.
    openRecordInput(slots, slot, name);
    return;
  }
  slots.openInputDescriptor(slot, name, stream.fd_);
}

void openRecordOutput(textrec::SlotTable& slots, int slot, const std::string& name) {
  if (name == kStandardStream) {
    slots.openOutputDescriptor(slot, "standard output", STDOUT_FILENO);
  } else {
    slots.openOutput(slot, name);
  }
}

void StreamWindow::drawText(std::string_view text) {
  if (!shown_) return;
  pending_.append(text);
  if (pending_.size() >= kWriteSize) flush();
}

void StreamWindow::endLine() {
  if (!shown_) return;
  pending_ += '\n';
  // A whole line is flushed at once, while drawText alone writes only once 64 KiB are queued.
  flush();
}

void StreamWindow::flush() {
  if (pending_.empty()) return;
  stream_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  stream_.flush();
  pending_.clear();
}

}  // namespace orvanta::cli
