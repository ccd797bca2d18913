#include "cli/RecordFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kStandardStream = "-";
constexpr std::size_t kWriteSize = 64 * 1024;

// Standard input and output are reached by their /dev names until the slot
// table can take a descriptor that the caller owns. Opened for output by
// name, a regular file would be opened afresh: refuse one that the shell
// opened for appending (">>"), which that would empty.
void checkStandardOutput() {
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) != 0)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber, "standard output is not open");
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (S_ISREG(status.st_mode) && flags != -1 && (flags & O_APPEND) != 0)
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       "standard output is a file opened for appending; name the output file instead of \"-\"");
}

}  // namespace

void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name) {
  slots.openInput(slot, name == kStandardStream ? std::string("/dev/stdin") : name);
}

void openRecordOutput(textrec::SlotTable& slots, int slot, const std::string& name) {
  if (name != kStandardStream) {
    slots.openOutput(slot, name);
    return;
  }
  checkStandardOutput();
  slots.openOutput(slot, "/dev/stdout");
}

void StreamWindow::drawText(std::string_view text) {
  if (!shown_) return;
  pending_.append(text);
  if (pending_.size() >= kWriteSize) flush();
}

void StreamWindow::endLine() {
  if (!shown_) return;
  pending_ += '\n';
  flush();
}

void StreamWindow::flush() {
  if (pending_.empty()) return;
  stream_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  stream_.flush();
  pending_.clear();
}

}  // namespace orvanta::cli
