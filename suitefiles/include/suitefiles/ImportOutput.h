// The output of an import: a record file whose first line is the count of
// the records, which is known only when the input has been read to its end.
//
// The records go to a scratch file as they come (an anonymous file in a
// folder the caller names, removed by the system however the program ends),
// and `finish` prints the count line and then copies the records into the
// output slot, freeing each block of the scratch file as it is copied, so
// that an import needs no more room beside its output than the output
// takes. Nothing reaches the output before `finish`, so a failed import
// leaves no file with a wrong count, and standard output works.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "textrec/SlotTable.h"

namespace orvanta::suitefiles {

class CountedRecords {
 public:
  // Opens the scratch file in `folder` through a slot table of its own. A
  // folder where no file can be made fails with RuntimeError Path/File
  // access error, naming the folder.
  explicit CountedRecords(const std::filesystem::path& folder);
  CountedRecords(const CountedRecords&) = delete;
  CountedRecords& operator=(const CountedRecords&) = delete;

  // One record line: a print statement on the scratch file.
  void add(std::span<const textrec::PrintItem> line);
  std::uint64_t count() const { return count_; }

  // The count alone on a line, then the records, printed to `outputSlot`
  // of `slots` (open for output).
  void finish(textrec::SlotTable& slots, int outputSlot);

 private:
  static constexpr int kSlot = 1;
  // Closed after the slot table, which leaves the descriptor open.
  struct Descriptor {
    int fd = -1;
    ~Descriptor();
  };
  Descriptor file_;
  textrec::SlotTable scratch_;
  std::uint64_t count_ = 0;
};

}  // namespace orvanta::suitefiles
