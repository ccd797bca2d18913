// An output file of orvanta-cli that takes its name only when the run
// succeeded.
//
// The data go to a file without a name in the named file's folder (an
// anonymous file, O_TMPFILE), so that however the program ends before
// commit() (a failure, Ctrl-C, SIGKILL, the OOM killer) nothing is left
// behind. commit() makes the data durable and links the file into place:
// under a new name directly, over an existing file through a short hidden
// name ".orvanta-XXXXXX" and one rename, which either happens whole or not
// at all. Where the file system has no anonymous files, the data go to a
// hidden file of that short name from the start, which a signal that ends
// the program (Ctrl-C, kill, hangup, a closed pipe) removes first. Either
// way no hidden name is longer than the limit of any name the user gives.
// An output that is destroyed without commit() leaves an existing file of
// that name exactly as it was and adds no file. keep() is commit() for a
// failed run whose records so far are wanted (--keep-partial): a partial
// line at the end is cut off first.
//
// The new file replaces only what `>` could write: an existing output that
// the user cannot open for writing (mode 444 as an ordinary user, another
// user's file in the user's folder) is refused before anything is written,
// with the system's reason, as the shell would refuse it. A replaced file
// keeps its permissions (never set-user-ID or set-group-ID bits), and its
// owner and group where the system lets the user give them. An output with
// other names (hard links) is refused: a new file under one name would
// leave the others holding the old records.
//
// Outputs that are streams, not files to replace, are written straight
// through and have nothing to commit or remove: "-" and a name that leads to
// the process's own standard output (/dev/stdout) write to descriptor 1; a
// FIFO (a shell's process substitution), a terminal or another character
// device is opened for writing. A symbolic link to anything else, a folder,
// a block device or a missing folder is refused, as the converter's slots
// refuse them.
//
// A slot over descriptor() is opened as SlotTable::DescriptorFile::Shared
// (see slotFile()): until commit() the file has no name, which a slot that
// owns its file would report as a file removed while it was open.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "textrec/SlotTable.h"

namespace orvanta::analysis {

class PendingOutput {
 public:
  // Throws RuntimeError naming `name`: "Path not found" for a missing
  // folder, "Path/File access error" for a folder, a link, a folder in
  // which no file can be created, an existing file that cannot be opened
  // for writing or that has other names.
  explicit PendingOutput(std::string name);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Where to write; owned by this object (descriptor 1 for standard output).
  int descriptor() const { return fd_; }
  const std::string& name() const { return name_; }
  // True when the output is a stream written straight through.
  bool streamed() const { return !pending_; }
  // How a slot over descriptor() is to be opened.
  textrec::SlotTable::DescriptorFile slotFile() const { return textrec::SlotTable::DescriptorFile::Shared; }

  // Moves the file into place under the name. A new file gets the
  // permissions 0666 less the umask, a replaced file keeps its own. The
  // data reach the disk first (fdatasync) and the folder's entry after
  // (fsync of the folder), so a finished run's output survives a crash.
  // Throws RuntimeError when the data cannot be synced or linked, or when
  // the name now holds a file that cannot be replaced; the pending file is
  // then dropped.
  void commit();
  // Cuts the file back to its last line end, then commit().
  void keep();

 private:
  // Syncs what has been written so far while the run goes on, so that
  // commit() waits only for the last part.
  void startWriteBack();
  void stopWriteBack();

  std::string name_;
  std::string folder_;     // the output's folder
  std::string temporary_;  // the hidden name, when the file has one
  int fd_ = -1;
  bool ownsFd_ = false;
  bool pending_ = false;  // a file to commit, not a stream
  bool committed_ = false;

  // The write-back thread: wakes every few milliseconds while the file is
  // pending and syncs what has been written since (fdatasync), keeping the
  // first failure for commit().
  std::thread writeBack_;
  std::mutex writeBackMutex_;
  std::condition_variable writeBackStop_;
  bool stopping_ = false;
  int writeBackError_ = 0;  // errno of a failed sync of the thread
};

}  // namespace orvanta::analysis
