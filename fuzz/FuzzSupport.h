// What the property fuzz targets share: how a broken property stops the
// run, the one file a process reads and writes its inputs through, and the
// decimal-number grammar of a field written out a second time, so that a
// target checks the reader against it rather than against itself.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace orvanta::fuzz {

// A property that does not hold: the message, then an abort, so that
// libFuzzer keeps the input as a crash and the replay test fails.
[[noreturn]] inline void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "property broken: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// The one file of a process through which its inputs reach a slot, rewritten
// in place for every input: creating, emptying and removing a file for every
// input would cost more than the input itself. It lies in /dev/shm when there
// is one (memory, no disk) and is removed when the process ends.
class ScratchFile {
 public:
  explicit ScratchFile(std::string_view target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                ? fs::path("/dev/shm")
                                : fs::temp_directory_path();
    removeStale(folder, std::string(target) + "-");
    path_ = (folder / (std::string(target) + "-" + std::to_string(::getpid()) + ".txt")).string();
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) fail("cannot create the scratch file", path_);
  }
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

  // The file holds exactly `bytes` afterwards.
  const std::string& write(std::string_view bytes) const {
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
      fail("cannot write the scratch file", path_);
    return path_;
  }

  // The file's own descriptor, at its first byte: a slot opened on it
  // reads the file without opening it again.
  int rewound() const {
    if (::lseek(fd_, 0, SEEK_SET) != 0) fail("cannot rewind the scratch file", path_);
    return fd_;
  }

  // What the file holds now, however it was written.
  std::string contents() const {
    std::string bytes;
    char block[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd_, block, sizeof block, at);
      if (got < 0) fail("cannot read the scratch file", path_);
      if (got == 0) return bytes;
      bytes.append(block, static_cast<std::size_t>(got));
      at += got;
    }
  }

 private:
  // Removes the files of processes of the target that are gone without
  // removing theirs: one that crashed, a fork-mode job its parent stopped.
  static void removeStale(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
          name.compare(name.size() - 4, 4, ".txt") != 0)
        continue;
      const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      if (::kill(static_cast<pid_t>(std::stol(digits)), 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
    }
  }

  std::string path_;
  int fd_ = -1;
};

inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal-number grammar of a field: an optional sign, digits with at
// most one point among them (at least one digit), then optionally E or e,
// an optional sign and at least one digit. Written as a split at the first
// E rather than as a scan, so that it shares no structure with the reader.
inline bool matchesNumberGrammar(std::string_view text) {
  const std::size_t e = text.find_first_of("Ee");
  std::string_view mantissa = text.substr(0, e);
  if (!mantissa.empty() && (mantissa[0] == '+' || mantissa[0] == '-')) mantissa.remove_prefix(1);
  std::size_t digits = 0, points = 0;
  for (char c : mantissa) {
    if (isAsciiDigit(c))
      ++digits;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  if (digits == 0 || points > 1) return false;
  if (e == std::string_view::npos) return true;
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
  if (exponent.empty()) return false;
  for (char c : exponent)
    if (!isAsciiDigit(c)) return false;
  return true;
}

// The significant digits of a number as written: from the first nonzero
// digit of the mantissa to its last nonzero digit.
inline std::size_t significantDigits(std::string_view number) {
  const std::string_view mantissa = number.substr(0, number.find_first_of("Ee"));
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  const std::size_t last = mantissa.find_last_of("123456789");
  std::size_t digits = 0;
  for (std::size_t i = first; i <= last; ++i)
    if (isAsciiDigit(mantissa[i])) ++digits;
  return digits;
}

}  // namespace orvanta::fuzz
