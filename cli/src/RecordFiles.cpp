#include "cli/RecordFiles.h"

#include <unistd.h>

namespace orvanta::cli {
namespace {

constexpr std::string_view kStandardStream = "-";
constexpr std::size_t kWriteSize = 64 * 1024;

}  // namespace

// Standard input and output stay open after their slots close: the
// process owns them.
void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name) {
  if (name == kStandardStream) {
    slots.openInputDescriptor(slot, "standard input", STDIN_FILENO);
  } else {
    slots.openInput(slot, name);
  }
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
  flush();
}

void StreamWindow::flush() {
  if (pending_.empty()) return;
  stream_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  stream_.flush();
  pending_.clear();
}

}  // namespace orvanta::cli
