// Inputs and outputs as a user names them, for every face of the suite
// (orvanta-cli, the viewer, the Python module).
//
// Contract:
// - An input is opened by its name: "-" is standard input; a name that
//   leads to standard input (/dev/stdin, /proc/self/fd/0) reads standard
//   input; a FIFO (a shell's process substitution `<(zcat f.gz)`, a named
//   pipe) is opened for reading and read as the stream it is; a regular
//   file is opened for reading. A folder, a device or a socket is refused
//   and never opened. Failures are RuntimeErrors in the user's words:
//   "no input file" (File not found), a missing folder (Path not found), a
//   folder or an unreadable file (Path/File access error); never a slot.
// - The held-file rule: a run never writes a file it reads. An output whose
//   name leads to a regular file that is one of the run's inputs (compared
//   by device and inode, so every spelling of one file is caught: a second
//   name, a hard link, standard input or output redirected from or to it)
//   is refused with File already open before anything is created, and the
//   input is left untouched.
// - An output is a PendingOutput (analysis/PendingOutput.h): it takes its
//   name only when the run commits it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/PendingOutput.h"

namespace orvanta::analysis {

// "-": standard input or output.
inline constexpr std::string_view kStandardStream = "-";

// A regular file as the system knows it.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// One input, open for reading from its first byte. Movable, not copyable;
// closes what it opened (standard input stays open).
class InputFile {
 public:
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The name as given.
  const std::string& name() const { return name_; }
  // How readers and messages call it: "standard input" for "-", else the
  // name as given (messages quote it).
  std::string shownName() const;
  int descriptor() const { return fd_; }
  // The regular file behind the input, or nothing for a stream.
  const std::optional<FileIdentity>& identity() const { return identity_; }

 private:
  std::string name_;
  int fd_ = -1;
  bool owned_ = false;
  std::optional<FileIdentity> identity_;
};

// The regular file an output name leads to now (links followed; standard
// output for "-"), or nothing: a missing file, a stream, a device.
std::optional<FileIdentity> outputIdentity(const std::string& output);

// Throws RuntimeError (File already open) naming both when `output` is one
// of `inputs` (held-file rule above).
void refuseHeldOutput(const std::string& output, std::span<const InputFile* const> inputs);

// The held-file rule, then the pending output of that name.
std::unique_ptr<PendingOutput> openOutput(const std::string& output, std::span<const InputFile* const> inputs);
std::unique_ptr<PendingOutput> openOutput(const std::string& output, std::initializer_list<const InputFile*> inputs);

}  // namespace orvanta::analysis
