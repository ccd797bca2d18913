// An output file of orvanta-cli that takes its name only when the run
// succeeded.
//
// The data go to a temporary file created beside the named file (in the same
// folder, so that moving it into place is one rename that either happens
// whole or not at all). commit() renames it over the name; an output that is
// destroyed without commit() removes its temporary file, so a failed run
// leaves an existing file of that name exactly as it was and adds no file.
// keep() is commit() for a failed run whose records so far are wanted
// (--keep-partial).
//
// Outputs that are streams, not files to replace, are written straight
// through and have nothing to commit or remove: "-" and a name that leads to
// the process's own standard output (/dev/stdout) write to descriptor 1; a
// FIFO (a shell's process substitution), a terminal or another character
// device is opened for writing. A symbolic link to anything else, a folder,
// a block device or a missing folder is refused, as the converter's slots
// refuse them.
//
// A signal that ends the program (Ctrl-C, kill, hangup, a closed pipe)
// while a temporary file is pending removes it first.
#pragma once

#include <string>

namespace orvanta::analysis {

class PendingOutput {
 public:
  // Throws RuntimeError naming `name`: "Path not found" for a missing
  // folder, "Path/File access error" for a folder, a link, or a folder in
  // which no file can be created.
  explicit PendingOutput(std::string name);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Where to write; owned by this object (descriptor 1 for standard output).
  int descriptor() const { return fd_; }
  const std::string& name() const { return name_; }
  // True when the output is a stream written straight through.
  bool streamed() const { return temporary_.empty(); }

  // Moves the temporary file into place under the name. A new file gets the
  // permissions 0666 less the umask, a replaced file keeps its own. Throws
  // RuntimeError when the data cannot be synced or renamed; the temporary
  // file is then removed.
  void commit();
  void keep() { commit(); }

 private:
  std::string name_;
  std::string temporary_;  // empty when streamed
  int fd_ = -1;
  bool ownsFd_ = false;
  bool committed_ = false;
};

}  // namespace orvanta::analysis
