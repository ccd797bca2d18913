#include "suitefiles/ImportOutput.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "textrec/RuntimeError.h"

namespace orvanta::suitefiles {
namespace {

constexpr std::size_t kCopyBlock = 256 * 1024;

// An anonymous file in `folder`: O_TMPFILE where the file system has it,
// else a named file removed at once.
int scratchFile(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string pattern = (folder / ".orvanta-import-XXXXXX").string();
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) {
    throw RuntimeError(ErrorKind::PathFileAccessError, "no scratch file can be made in the folder " +
                                                           quotedText(folder.string()) + ": " +
                                                           std::strerror(errno));
  }
  ::unlink(pattern.c_str());
  return named;
}

}  // namespace

CountedRecords::Descriptor::~Descriptor() {
  if (fd >= 0) ::close(fd);
}

CountedRecords::CountedRecords(const std::filesystem::path& folder)
    : file_{scratchFile(folder.empty() ? std::filesystem::path(".") : folder)} {
  scratch_.openOutputDescriptor(kSlot, "the scratch file of the records", file_.fd);
}

void CountedRecords::add(std::span<const textrec::PrintItem> line) {
  scratch_.print(kSlot, line);
  ++count_;
}

void CountedRecords::finish(textrec::SlotTable& slots, int outputSlot) {
  scratch_.close(kSlot);
  if (::lseek(file_.fd, 0, SEEK_SET) != 0)
    throw RuntimeError(ErrorKind::PathFileAccessError, std::string("the scratch file of the records: ") +
                                                           std::strerror(errno));
  slots.print(outputSlot, {{static_cast<double>(count_), textrec::Separator::LineEnd}});
  // The records, already laid out in their zones, go over as texts.
  std::array<textrec::PrintItem, 1> block = {{{std::string(), textrec::Separator::Adjacent}}};
  std::string bytes(kCopyBlock, '\0');
  off_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(file_.fd, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0)
      throw RuntimeError(ErrorKind::PathFileAccessError, std::string("the scratch file of the records: ") +
                                                             std::strerror(errno));
    if (got == 0) break;
    // The block copied leaves the scratch file at once, so that the import
    // needs no more room beside the output than the output itself (on a
    // file system that cannot punch holes, twice that).
    (void)::fallocate(file_.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, copied, got);
    copied += got;
    block[0].value = std::string(bytes.data(), static_cast<std::size_t>(got));
    slots.print(outputSlot, block);
  }
}

}  // namespace orvanta::suitefiles
