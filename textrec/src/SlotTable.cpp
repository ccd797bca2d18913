#include "textrec/SlotTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "NumberDetail.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace fs = std::filesystem;

namespace orvanta::textrec {

namespace {

constexpr std::size_t kZoneWidth = 14;
// Output pending before it is handed to the file: large blocks, so that a
// long conversion makes few writes; programs also write out what is
// pending at the end of every event.
constexpr std::size_t kFlushSize = 256 * 1024;
// The input buffer and the longest field it takes. A field longer than
// that (a file of something else, /dev/zero's kin) fails instead of
// growing memory without bound. The buffer starts as large as the file
// (most record files are small, and a block taken and touched for every
// file opened would cost more than reading it) and grows to its full size
// for a file that grows while open, a pipe, or a long field.
constexpr std::size_t kInputBufferSize = 256 * 1024;
constexpr std::size_t kSmallestInputBuffer = 4 * 1024;
constexpr std::size_t kLongestField = 64 * 1024;
constexpr std::string_view kLineEnd = "\r\n";

// The CR LF pairs in a text (two never overlap): every character compared
// with the next, counted in blocks of 255 in a byte, which the compiler
// does many characters at a time, where a search from one line end to the
// next costs a call per line.
std::uint64_t countLineEnds(std::string_view text) {
  std::uint64_t count = 0;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 1;
  while (i < n) {
    const std::size_t stop = n - i > 255 ? i + 255 : n;
    unsigned char block = 0;
    for (; i < stop; ++i) block = static_cast<unsigned char>(block + ((bytes[i - 1] == '\r') & (bytes[i] == '\n')));
    count += block;
  }
  return count;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool endsField(char c) { return isBlank(c) || c == ',' || isLineEnd(c); }

std::string slotText(int slot) { return "slot #" + std::to_string(slot); }

std::string describe(int slot, const std::string& path) { return slotText(slot) + ", " + quotedText(path); }

std::string systemMessage(int error) { return std::generic_category().message(error); }

// Whether two absolute paths name the same file: the same inode when both
// exist, otherwise the same normalised path.
bool samePath(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  std::error_code ecA, ecB;
  const fs::path canonicalA = fs::weakly_canonical(a, ecA);
  const fs::path canonicalB = fs::weakly_canonical(b, ecB);
  if (ecA || ecB) return a.lexically_normal() == b.lexically_normal();
  return canonicalA == canonicalB;
}

// The failure of an open(2) that returned `error`, in the user's terms.
[[noreturn]] void failOpen(int slot, const std::string& path, const fs::path& file, int error, bool forOutput) {
  const std::string where = describe(slot, path);
  switch (error) {
    case ENOENT: {
      if (forOutput) throw RuntimeError(ErrorKind::PathNotFound, where + ": the folder does not exist");
      // A missing file in a folder that is there, or a missing folder;
      // a folder that cannot be searched is an access error.
      struct stat folder {};
      if (::stat(file.parent_path().c_str(), &folder) == 0)
        throw RuntimeError(ErrorKind::FileNotFound, where + ": the file does not exist");
      const int folderError = errno;
      if (folderError == ENOENT || folderError == ENOTDIR)
        throw RuntimeError(ErrorKind::PathNotFound, where + ": the folder does not exist");
      throw RuntimeError(ErrorKind::PathFileAccessError, where + ": " + systemMessage(folderError));
    }
    case ENOTDIR: throw RuntimeError(ErrorKind::PathNotFound, where + ": the folder does not exist");
    case EISDIR: throw RuntimeError(ErrorKind::PathFileAccessError, where + " is a folder");
    case ELOOP:
      if (!forOutput) throw RuntimeError(ErrorKind::PathFileAccessError, where + ": " + systemMessage(error));
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         where + " is a symbolic link: an output file is never written through a link");
    case ENXIO:
    case ENODEV:
    case EOPNOTSUPP:
      throw RuntimeError(ErrorKind::PathFileAccessError, where + " is not a regular file");
    case ENAMETOOLONG: throw RuntimeError(ErrorKind::BadFileNameOrNumber, where + ": the name is too long");
    default: throw RuntimeError(ErrorKind::PathFileAccessError, where + ": " + systemMessage(error));
  }
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd = -1;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The open(2) error that stands for a file of this type, or 0 for a
// regular file, the only kind a slot takes.
int typeError(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return 0;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (S_ISLNK(status.st_mode)) return ELOOP;
  return ENXIO;
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the name for real, without blocking, and checks that it is still the
// file whose status was looked at. Where the system cannot reopen a
// descriptor of its own (no /proc), this is the best there is: the name may
// change between the look and the open, and the look then only keeps the
// slot from taking what it opened.
int openLookedAt(const fs::path& file, int flags, const struct stat& looked, int& failure) {
  const int fd = openRetrying(file.c_str(), flags | O_NONBLOCK);
  if (fd < 0) {
    failure = errno;
    return -1;
  }
  struct stat status {};
  failure = ::fstat(fd, &status) != 0 ? errno : (sameInode(status, looked) ? typeError(status) : ENXIO);
  // Back to blocking reads and writes.
  if (failure == 0 && ::fcntl(fd, F_SETFL, 0) != 0) failure = errno;
  if (failure != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens `file` only when it is a regular file, looking at its type before
// anything is opened: opening a device or a FIFO can have effects of its
// own (a FIFO's writer goes on, a tape rewinds), so a slot never opens one.
// For output a link in the last component is never followed and a missing
// file is created new; an existing file is emptied only once it has been
// opened as the regular file it was seen to be. Every descriptor is closed
// on exec, so that programs started later do not inherit it.
//
// On Linux the name is first opened as a path only (O_PATH, which opens
// nothing for reading or writing), its type read through that descriptor,
// and the very file looked at then opened through /proc/self/fd, whatever
// has become of the name meanwhile.
int openRegularFile(int slot, const std::string& path, const fs::path& file, bool forOutput) {
  const int access = (forOutput ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY;
  const int noFollow = forOutput ? O_NOFOLLOW : 0;
  int fd = -1;
  bool created = false;
  while (fd < 0) {
    struct stat status {};
    int failure = 0;
#ifdef O_PATH
    const int pathFd = openRetrying(file.c_str(), O_PATH | O_CLOEXEC | noFollow);
    const int lookError = pathFd < 0 ? errno : (::fstat(pathFd, &status) != 0 ? errno : 0);
#else
    const int lookError =
        (forOutput ? ::lstat(file.c_str(), &status) : ::stat(file.c_str(), &status)) != 0 ? errno : 0;
#endif
    if (lookError == ENOENT && forOutput) {
      // A new file: created here, so it can be nothing but a regular file.
      fd = openRetrying(file.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
      created = fd >= 0;
      // EEXIST: made by someone else since the look; look at it again.
      if (fd < 0 && errno != EEXIST) failOpen(slot, path, file, errno, forOutput);
      continue;
    }
    failure = lookError != 0 ? lookError : typeError(status);
#ifdef O_PATH
    if (failure == 0) {
      fd = openRetrying(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), access);
      if (fd < 0 && errno == ENOENT) fd = openLookedAt(file, access | noFollow, status, failure);
      else if (fd < 0) failure = errno;
    }
    if (pathFd >= 0) ::close(pathFd);
#else
    if (failure == 0) fd = openLookedAt(file, access | noFollow, status, failure);
#endif
    if (failure != 0) failOpen(slot, path, file, failure, forOutput);
  }
  if (forOutput && !created && ::ftruncate(fd, 0) != 0) {
    const int failure = errno;
    ::close(fd);
    failOpen(slot, path, file, failure, forOutput);
  }
  return fd;
}

}  // namespace

struct SlotTable::Slot {
  Slot(int number, Mode mode, std::string name, fs::path file, int fd, bool ownsFd, bool ownsFile)
      : number(number), mode(mode), name(std::move(name)), file(std::move(file)), fd(fd), ownsFd(ownsFd),
        ownsFile(ownsFile) {
    // Output pending grows as lines come, up to the flush size.
    if (mode == Mode::Input) {
      capacity = kSmallestInputBuffer;
      struct stat status {};
      if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        capacity = std::clamp(static_cast<std::size_t>(status.st_size) + 1, kSmallestInputBuffer, kInputBufferSize);
      buffer = std::make_unique_for_overwrite<char[]>(capacity);
    }
  }
  ~Slot() {
    if (ownsFd && fd >= 0) ::close(fd);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  std::string describe() const { return orvanta::textrec::describe(number, name); }

  // --- Output ---------------------------------------------------------

  // Hands the pending output to the file. After the first failed write the
  // slot writes nothing more: every later statement and the close report
  // that failure again, so no line lands after a gap. A block the file took
  // only in part is cut back to its last line end, so that the file holds
  // whole lines, and lines counts them.
  void writePending() {
    if (!failure.empty()) throw RuntimeError(ErrorKind::PathFileAccessError, failure);
    const char* data = pending.data();
    std::size_t left = pending.size();
    while (left > 0) {
      const ssize_t written = ::write(fd, data, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        const int error = written < 0 ? errno : EIO;
        const std::string_view taken(pending.data(), pending.size() - left);
        const std::size_t lastEnd = taken.rfind(kLineEnd);
        const std::size_t whole = lastEnd == std::string_view::npos ? 0 : lastEnd + kLineEnd.size();
        if (whole < taken.size() && ownsFile) (void)::ftruncate(fd, static_cast<off_t>(bytes + whole));
        lines += countLineEnds(taken.substr(0, whole));
        bytes += whole;
        pending.clear();
        failure = describe() + ": the file could not be written (" + systemMessage(error) +
                  "); nothing after the lines already in it was written";
        throw RuntimeError(ErrorKind::PathFileAccessError, failure);
      }
      data += written;
      left -= static_cast<std::size_t>(written);
    }
    lines += countLineEnds(pending);
    bytes += pending.size();
    pending.clear();
  }

  void write(std::string_view text) {
    if (!failure.empty()) throw RuntimeError(ErrorKind::PathFileAccessError, failure);
    pending.append(text);
    if (pending.size() >= kFlushSize) writePending();
  }

  // Writes out what is pending and closes the file. A file removed while it
  // was open (its folder deleted, say) has no name left: its lines are
  // lost, and that is a failure, not a quiet success.
  void finish() {
    const int closing = std::exchange(fd, -1);
    std::string problem;
    if (mode == Mode::Output) {
      try {
        fd = closing;
        writePending();
        fd = -1;
      } catch (const RuntimeError& error) {
        fd = -1;
        problem = error.detail();
      }
      struct stat status {};
      if (problem.empty() && ownsFile && ::fstat(closing, &status) == 0 && status.st_nlink == 0) {
        problem = describe() + ": the file was removed while it was open; the lines written to it are lost";
        lines = 0;
      }
    }
    if (mode == Mode::Input && countUnread) {
      fd = closing;
      unread = countLinesLeft();
      fd = -1;
    }
    if (ownsFd && ::close(closing) != 0 && problem.empty() && mode == Mode::Output)
      problem = describe() + ": the file could not be written completely (" + systemMessage(errno) + ")";
    if (!problem.empty()) throw RuntimeError(ErrorKind::PathFileAccessError, problem);
  }

  // --- Input ----------------------------------------------------------

  // The lines left after the read position that hold something besides
  // blanks, read to the end of the file a block at a time. A read that
  // fails ends the count.
  std::uint64_t countLinesLeft() {
    std::uint64_t count = 0;
    bool filled = false;  // the line in hand holds something
    while (true) {
      for (const char* at = buffer.get() + begin, *stop = buffer.get() + end; at != stop; ++at) {
        if (isLineEnd(*at)) {
          // CR LF ends one line: the LF finds the line empty.
          count += filled ? 1 : 0;
          filled = false;
        } else if (!isBlank(*at)) {
          filled = true;
        }
      }
      begin = end;
      try {
        if (!refill()) break;
      } catch (const RuntimeError&) {
        break;
      }
    }
    return count + (filled ? 1 : 0);
  }

  // Reads more of the file behind the unread bytes [begin, end); false at
  // the end of the file. The unread bytes move to the front first.
  bool refill() {
    if (atEnd) return false;
    if (begin > 0) {
      std::memmove(buffer.get(), buffer.get() + begin, end - begin);
      end -= begin;
      begin = 0;
    }
    if (end == capacity && capacity < kInputBufferSize) {
      const std::size_t larger = std::min(2 * capacity, kInputBufferSize);
      auto grown = std::make_unique_for_overwrite<char[]>(larger);
      std::memcpy(grown.get(), buffer.get(), end);
      buffer = std::move(grown);
      capacity = larger;
    }
    while (true) {
      const ssize_t got = ::read(fd, buffer.get() + end, capacity - end);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0)
        throw RuntimeError(ErrorKind::PathFileAccessError,
                           describe() + ": the file could not be read (" + systemMessage(errno) + ")");
      if (got == 0) {
        atEnd = true;
        return false;
      }
      end += static_cast<std::size_t>(got);
      return true;
    }
  }

  // The byte at begin + offset, reading more as needed; -1 past the end.
  int peek(std::size_t offset) {
    while (begin + offset >= end)
      if (!refill()) return -1;
    return static_cast<unsigned char>(buffer[begin + offset]);
  }

  // Skips blanks; the next byte, or -1 at the end of the file.
  int skipBlanks() {
    // A byte-order mark alone is no field: a file of nothing else is at
    // its end.
    if (!startSeen) [[unlikely]] skipByteOrderMark();
    while (true) {
      const char* at = buffer.get() + begin;
      const char* const stop = buffer.get() + end;
      while (at != stop && (*at == ' ' || *at == '\t')) ++at;
      begin = static_cast<std::size_t>(at - buffer.get());
      if (at != stop) return static_cast<unsigned char>(*at);
      if (!refill()) return -1;
    }
  }

  // Past a line end at the read position: CR LF counts as one line end, as
  // do a lone CR and a lone LF.
  void skipLineEnd() {
    const bool cr = buffer[begin] == '\r';
    ++begin;
    ++lineEndsRead;
    if (cr && peek(0) == '\n') ++begin;
  }

  // An editor may begin a file with the UTF-8 byte-order mark (EF BB BF):
  // it is no part of the first field, and is skipped once, at the very
  // start of the file.
  void skipByteOrderMark() {
    startSeen = true;
    if (peek(0) == 0xEF && peek(1) == 0xBB && peek(2) == 0xBF) begin += 3;
  }

  // One field of an input statement, as SlotTable::readField describes.
  Value takeField() {
    if (!startSeen) skipByteOrderMark();
    int c = skipBlanks();
    if (c < 0) throw RuntimeError(ErrorKind::InputPastEndOfFile, describe());
    if (c == ',') {
      ++begin;
      return {};
    }
    if (isLineEnd(static_cast<char>(c))) {
      skipLineEnd();
      return {};
    }

    if (const std::optional<double> number = takeShortDecimal()) return *number;

    // The field: the run up to a blank, a comma, a line end or the end.
    // Scanned in the buffer; only a field that reaches the end of what has
    // been read makes the buffer read more.
    std::size_t length = 0;
    while (true) {
      const char* const first = buffer.get() + begin;
      const char* at = first + length;
      const char* const stop = buffer.get() + end;
      while (at != stop && !endsField(*at)) ++at;
      length = static_cast<std::size_t>(at - first);
      // A field of kLongestField characters is read, one more fails,
      // wherever it lies in the file and however much the buffer holds.
      if (length > kLongestField)
        throw RuntimeError(ErrorKind::OutOfStringSpace,
                           describe() + ": a field longer than " + std::to_string(kLongestField) +
                               " characters; this is no record file");
      if (at != stop) break;
      if (!refill()) break;
    }
    const std::string_view field(buffer.get() + begin, length);
    const detail::DecimalScan scan = detail::scanDecimal(field);
    // The text of the field is taken before the reader moves on, which may
    // read more into the buffer.
    if (scan.status == detail::DecimalStatus::Number) {
      begin += length;
      skipFieldEnd();
      return scan.value;
    }
    std::string text(field);
    begin += length;
    skipFieldEnd();
    if (scan.status == detail::DecimalStatus::Overflow)
      throw RuntimeError(ErrorKind::Overflow, describe() + ": " + quotedText(text) + " is too large for a number");
    return text;
  }

  // The next field when it is a short decimal (takeShortDecimal), read
  // as takeField reads it; nothing, and nothing read but the blanks before
  // it, when it is anything else: an empty field, the end of the file, a
  // text, a longer number, or a field whose end the buffer does not hold.
  std::optional<double> takeShortNumber() {
    if (!startSeen) [[unlikely]] skipByteOrderMark();
    const int c = skipBlanks();
    if (c < 0 || c == ',' || isLineEnd(static_cast<char>(c))) return std::nullopt;
    return takeShortDecimal();
  }

  // The digits of a field of at most seven digits and a point, read from
  // the eight bytes at `at` (after the sign) together, without a test per
  // digit: fields of varying lengths are what makes a scan slow. Gives the
  // digits before and after the point as one whole number and their
  // counts, and returns the characters taken (the point too); -1 for a
  // field whose digits go on beyond the eight bytes, which the scan digit
  // by digit takes. Reads the eight bytes only.
  static int eightBytesAt(const char* at, std::int64_t& whole, std::ptrdiff_t& wholeDigits,
                          std::ptrdiff_t& fractionDigits) {
    if constexpr (std::endian::native != std::endian::little) return -1;
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, at, sizeof bytes);
    // Per byte, in the string's order from the lowest: its digit value,
    // and the high bit of notDigit where it is no digit (above 9, or
    // wrapped below 0). A borrow or a carry between bytes comes only out of
    // a byte so marked and spoils only the bytes after it.
    const auto digitsOf = [](std::uint64_t eight, std::uint64_t& notDigit) {
      const std::uint64_t values = eight - 0x30 * kOnes;
      notDigit = (values | (values + 0x76 * kOnes)) & (0x80 * kOnes);
      return values;
    };
    std::uint64_t notDigit = 0;
    const std::uint64_t values = digitsOf(bytes, notDigit);
    if (notDigit == 0) return -1;  // eight digits or more
    const int before = std::countr_zero(notDigit) / 8;
    const auto low = [](std::uint64_t value, int count) {
      return count == 0 ? 0 : value & (~std::uint64_t{0} >> (64 - 8 * count));
    };
    std::uint64_t digits = low(values, before);
    int after = 0;
    int taken = before;
    if (at[before] == '.') {
      // The bytes after the point, read again: the point's borrow spoiled them.
      if (before == 7) return -1;
      std::uint64_t notFraction = 0;
      const std::uint64_t fraction = digitsOf(bytes >> (8 * (before + 1)), notFraction);
      after = std::countr_zero(notFraction) / 8;
      if (before + 1 + after == 8) return -1;  // the digits may go on
      digits |= low(fraction, after) << (8 * before);
      taken = before + 1 + after;
    }
    const int count = before + after;
    // The digits to the top bytes, zeros before them; then pairs, fours
    // and the eight as whole numbers (Lemire's eight-digit reading).
    digits = count == 0 ? 0 : digits << (8 * (8 - count));
    digits = (digits * 2561) >> 8;
    digits = ((digits & 0x00FF00FF00FF00FF) * 6553601) >> 16;
    digits = ((digits & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
    whole = static_cast<std::int64_t>(digits);
    wholeDigits = before;
    fractionDigits = after;
    return taken;
  }

  // Most fields of a catalogue are short decimals: a sign, at most 15
  // digits and a point, "234.2" or "-30". Such a field, when the buffer
  // holds its end, is read in one pass: its digits as a whole number below
  // 10^15 divided by an exact power of ten, rounded once, which is the
  // value the number grammar gives it. Anything else is left to the
  // general reader: nothing then.
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6, 1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  // A sign, 15 digits, a point, the character after them and a line end:
  // with this much in the buffer the scans need no test for its end.
  static constexpr std::size_t kRoom = 20;

  std::optional<double> takeShortDecimal() {
    constexpr std::ptrdiff_t kMostDigits = 15;
    const char* at = buffer.get() + begin;
    const char* const stop = buffer.get() + end;
    // Far from the end of what has been read, the scans do not test for it.
    const char* const limit = end - begin >= kRoom ? nullptr : stop;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    std::int64_t whole = 0;
    std::ptrdiff_t wholeDigits = 0;
    std::ptrdiff_t fractionDigits = 0;
    if (const int taken = limit == nullptr ? eightBytesAt(at, whole, wholeDigits, fractionDigits) : -1; taken >= 0) {
      at += taken;
    } else {
      const char* const first = at;
      while (at != limit && isDigit(*at) && at - first < kMostDigits) whole = whole * 10 + (*at++ - '0');
      wholeDigits = at - first;
      if (at != limit && *at == '.') {
        const char* const fraction = ++at;
        while (at != limit && isDigit(*at) && wholeDigits + (at - fraction) < kMostDigits)
          whole = whole * 10 + (*at++ - '0');
        fractionDigits = at - fraction;
      }
    }
    if (wholeDigits + fractionDigits == 0 || at == stop || !endsField(*at)) return std::nullopt;
    const double value = static_cast<double>(whole) / kPowers[fractionDigits];
    // The field's end, most often one blank or a CR LF that the buffer
    // holds (the room above): taken here; anything else as skipFieldEnd
    // takes it.
    if (limit == nullptr && at[0] == ' ' && !isBlank(at[1]) && at[1] != ',' && !isLineEnd(at[1])) {
      ++at;
    } else if (limit == nullptr && at[0] == '\r' && at[1] == '\n') {
      at += 2;
      ++lineEndsRead;
    } else {
      begin = static_cast<std::size_t>(at - buffer.get());
      skipFieldEnd();
      return negative ? -value : value;
    }
    begin = static_cast<std::size_t>(at - buffer.get());
    return negative ? -value : value;
  }

  // The commonest statement of a catalogue, a line of up to four short
  // decimals of at most eight characters with one blank between them
  // ("234.2 60.4 -37.6" and its line end), read whole when the buffer
  // holds its first 32 characters and more. One look at those characters
  // gives where each field ends, its sign and point, and whether all of
  // them are digits, so that the fields are read side by side rather than
  // each after the one before; a field's digits are read as eightBytesAt
  // reads them. Gives the same numbers, and leaves the reader where
  // takeShortNumbers leaves it; false, having read nothing, for a statement
  // of any other form, which that reads field by field.
  bool takeShortStatement(std::span<double> numbers) {
#if defined(__SSE2__)
    constexpr int kWindow = 32;
    // The window and the eight bytes read from a field's first digit,
    // which stands inside it.
    if (numbers.empty() || numbers.size() > 4 || end - begin < 2 * kWindow) return false;
    const char* const at = buffer.get() + begin;
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    // One bit per character of the window, the first character lowest.
    const auto bits = [](__m128i lowHalf, __m128i highHalf) {
      return static_cast<std::uint32_t>(_mm_movemask_epi8(lowHalf)) |
             static_cast<std::uint32_t>(_mm_movemask_epi8(highHalf)) << 16;
    };
    const auto where = [&](char c) {
      const __m128i wanted = _mm_set1_epi8(c);
      return bits(_mm_cmpeq_epi8(low, wanted), _mm_cmpeq_epi8(high, wanted));
    };
    const auto digitsIn = [](__m128i half) {
      return _mm_and_si128(_mm_cmpgt_epi8(half, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(half, _mm_set1_epi8('9' + 1)));
    };
    const std::uint32_t spaces = where(' ');
    const std::uint32_t blanks = spaces | where('\t');
    const std::uint32_t returns = where('\r');
    const std::uint32_t feeds = where('\n');
    const std::uint32_t digits = bits(digitsIn(low), digitsIn(high));
    const std::uint32_t points = where('.');
    const std::uint32_t signs = where('-') | where('+');
    // The characters that end a field (endsField), after the blanks
    // before the first.
    const int first = std::countr_zero(~blanks);
    if (first == kWindow) return false;
    std::uint32_t ends = (blanks | returns | feeds | where(',')) & (~std::uint32_t{0} << first);
    int start = first;
    int taken = 0;
    bool lineEnd = false;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (ends == 0) return false;
      const int fieldEnd = std::countr_zero(ends);
      ends &= ends - 1;
      // The field: a sign first or none, digits, at most one point, at
      // most eight characters after the sign.
      const std::uint32_t field = (std::uint32_t{1} << fieldEnd) - (std::uint32_t{1} << start);
      const std::uint32_t sign = signs & (std::uint32_t{1} << start);
      const std::uint32_t point = points & field;
      const int firstDigit = start + (sign != 0 ? 1 : 0);
      const int length = fieldEnd - firstDigit;
      if ((field & ~(digits | point | sign)) != 0 || (point & (point - 1)) != 0 || (digits & field) == 0 ||
          length > 8)
        return false;
      // The characters' low four bits, the field's last at the top byte and
      // zeros below its first; then the point taken out, the digits below
      // it moved up into its place.
      std::uint64_t raw = 0;
      std::memcpy(&raw, at + firstDigit, sizeof raw);
      std::uint64_t value = (raw & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - length));
      int fractionDigits = 0;
      if (point != 0) {
        fractionDigits = fieldEnd - 1 - std::countr_zero(point);
        const std::uint64_t fraction = (~std::uint64_t{0} << (8 * (7 - fractionDigits))) << 8;
        value = (value & fraction) | ((value << 8) & ~fraction);
      }
      // Lemire's eight-digit reading, as in eightBytesAt.
      value = (value * 2561) >> 8;
      value = ((value & 0x00FF00FF00FF00FF) * 6553601) >> 16;
      value = ((value & 0x0000FFFF0000FFFF) * 42949672960001) >> 32;
      const double magnitude = static_cast<double>(static_cast<std::int64_t>(value)) / kPowers[fractionDigits];
      numbers[i] = std::bit_cast<double>(std::bit_cast<std::uint64_t>(magnitude) |
                                         static_cast<std::uint64_t>(*(at + start) == '-') << 63);
      // What ends the field, as skipFieldEnd takes it: one blank before
      // the next field (no other end follows it), or after the last a
      // line end.
      const std::uint32_t bit = std::uint32_t{1} << fieldEnd;
      if ((spaces & bit) != 0 && fieldEnd + 1 < kWindow && (ends & (bit << 1)) == 0) {
        start = fieldEnd + 1;
        taken = start;
      } else if (i + 1 == numbers.size() && (returns & bit) != 0 && (feeds & (bit << 1)) != 0) {
        taken = fieldEnd + 2;
        lineEnd = true;
      } else if (i + 1 == numbers.size() && (feeds & bit) != 0) {
        taken = fieldEnd + 1;
        lineEnd = true;
      } else {
        return false;
      }
    }
    begin += static_cast<std::size_t>(taken);
    lineEndsRead += lineEnd ? 1 : 0;
    return true;
#else
    static_cast<void>(numbers);
    return false;
#endif
  }

  // takeShortNumber for the fields of a statement, up to numbers.size():
  // how many it read. The same pass over the buffer takes the blanks, the
  // field and what ends it, far from the end of what has been read.
  std::size_t takeShortNumbers(std::span<double> numbers) {
    if (!startSeen) [[unlikely]] skipByteOrderMark();
    if (takeShortStatement(numbers)) return numbers.size();
    std::size_t read = 0;
    while (read < numbers.size()) {
      const char* const base = buffer.get();
      const char* const stop = base + end;
      const char* at = base + begin;
      while (at != stop && isBlank(*at)) ++at;
      begin = static_cast<std::size_t>(at - base);
      std::int64_t whole = 0;
      std::ptrdiff_t wholeDigits = 0;
      std::ptrdiff_t fractionDigits = 0;
      const bool negative = at != stop && *at == '-';
      const char* const digits = at + (at != stop && (*at == '-' || *at == '+') ? 1 : 0);
      const int taken = static_cast<std::size_t>(stop - at) >= kRoom
                            ? eightBytesAt(digits, whole, wholeDigits, fractionDigits)
                            : -1;
      if (taken < 0) {
        // Near the end of what has been read, or a longer field.
        const std::optional<double> number = takeShortNumber();
        if (!number) break;
        numbers[read++] = *number;
        continue;
      }
      at = digits + taken;
      // Not a short decimal (an empty field, a text): left to input().
      if (wholeDigits + fractionDigits == 0 || !endsField(*at)) break;
      const double magnitude = static_cast<double>(whole) / kPowers[fractionDigits];
      numbers[read++] = negative ? -magnitude : magnitude;
      // What ends the field, as skipFieldEnd takes it: most often one
      // blank before the next field, or CR LF.
      if (at[0] == ' ' && !isBlank(at[1]) && at[1] != ',' && !isLineEnd(at[1])) {
        begin = static_cast<std::size_t>(at + 1 - base);
      } else if (at[0] == '\r' && at[1] == '\n') {
        begin = static_cast<std::size_t>(at + 2 - base);
        ++lineEndsRead;
      } else {
        begin = static_cast<std::size_t>(at - base);
        skipFieldEnd();
      }
    }
    return read;
  }

  // After a field: blanks, then one comma or one line end.
  void skipFieldEnd() {
    const int c = skipBlanks();
    if (c == ',')
      ++begin;
    else if (c == '\r' || c == '\n')
      skipLineEnd();
  }

  const int number;
  const Mode mode;
  const std::string name;  // the path as the program gave it, for messages
  const fs::path file;     // the absolute native path; empty for a descriptor
  int fd;
  const bool ownsFd;
  const bool ownsFile;  // written from its start by this slot alone

  // Open for output.
  std::string pending;
  std::size_t column = 0;  // characters written since the last line end
  std::string failure;     // the first failed write, once there was one
  std::uint64_t lines = 0;  // line ends in the file
  std::uint64_t bytes = 0;  // bytes in the file

  // Open for input: a window on the file and the unread part of it.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool atEnd = false;
  bool startSeen = false;  // the byte-order mark has been looked for
  bool countUnread = false;
  std::uint64_t unread = 0;  // lines left unread, counted at close
  std::uint64_t lineEndsRead = 0;
};

namespace {

// A statement with a number that cannot be written fails before any of its
// items is written: a file or a window never holds half of it.
void requireWritable(std::span<const PrintItem> items) {
  for (const PrintItem& item : items)
    if (item.value.isNumber()) detail::requireFinite(item.value.number());
}

}  // namespace

std::string render(const Value& value) {
  if (value.isText()) return value.text();
  if (value.isNumber()) return printForm(value.number());
  return {};
}

SlotTable::SlotTable() : SlotTable([](const std::string& path) { return fs::path(path); }) {}

SlotTable::SlotTable(PathResolver resolve)
    : resolve_(std::move(resolve)), slots_(kSlotCount), closedLines_(kSlotCount, 0), unreadLines_(kSlotCount, 0) {}

SlotTable::~SlotTable() {
  // Output reaches its file; a failed write has no one left to report to.
  for (auto& slot : slots_) {
    if (!slot) continue;
    // Nobody asks for the count any more: the rest of the input stays unread.
    slot->countUnread = false;
    try {
      slot->finish();
    } catch (const RuntimeError&) {
    }
  }
}

std::unique_ptr<SlotTable::Slot>& SlotTable::entry(int slot) {
  if (slot < 1 || slot > kSlotCount)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber, slotText(slot) + " is not a file slot");
  return slots_[static_cast<std::size_t>(slot - 1)];
}

SlotTable::Slot& SlotTable::openSlot(int slot, Mode mode) {
  auto& s = entry(slot);
  if (!s) throw RuntimeError(ErrorKind::BadFileNameOrNumber, slotText(slot) + " is not open");
  if (s->mode != mode)
    throw RuntimeError(ErrorKind::BadFileMode, s->describe() + (mode == Mode::Output
                                                                    ? " is open for input, not for output"
                                                                    : " is open for output, not for input"));
  return *s;
}

SlotTable::Slot* SlotTable::holderOf(const fs::path& file) {
  for (auto& slot : slots_)
    if (slot && samePath(slot->file, file)) return slot.get();
  return nullptr;
}

void SlotTable::checkClosed(int slot, const std::string& name) {
  if (const auto& s = entry(slot))
    throw RuntimeError(ErrorKind::FileAlreadyOpen,
                       describe(slot, name) + ": the slot already holds " + quotedText(s->name));
}

// The checks that come before any file is touched: the slot number, the slot
// being closed, and a file name at all.
fs::path SlotTable::nativePath(int slot, const std::string& path) {
  checkClosed(slot, path);
  if (path.empty()) throw RuntimeError(ErrorKind::BadFileNameOrNumber, slotText(slot) + ": no file name");
  if (path.find('\0') != std::string::npos)
    throw RuntimeError(ErrorKind::BadFileNameOrNumber,
                       describe(slot, path) + ": a file name cannot hold a NUL character");
  std::error_code ec;
  fs::path file = fs::absolute(resolve_(path), ec);
  if (ec) throw RuntimeError(ErrorKind::BadFileNameOrNumber, describe(slot, path) + ": " + ec.message());
  return file;
}

void SlotTable::openInput(int slot, const std::string& path) {
  fs::path file = nativePath(slot, path);
  // Lines printed so far to the same file through another slot belong to it.
  if (Slot* writer = holderOf(file); writer != nullptr && writer->mode == Mode::Output) writer->writePending();
  const int fd = openRegularFile(slot, path, file, false);
  entry(slot) = std::make_unique<Slot>(slot, Mode::Input, path, std::move(file), fd, true, true);
}

void SlotTable::refuseHeld(int slot, const std::string& path, const fs::path& file) {
  if (const Slot* holder = holderOf(file))
    throw RuntimeError(ErrorKind::FileAlreadyOpen,
                       describe(slot, path) + ": the file is open in " + slotText(holder->number));
}

void SlotTable::requireNotHeld(int slot, const std::string& path) { refuseHeld(slot, path, nativePath(slot, path)); }

void SlotTable::openOutput(int slot, const std::string& path) {
  fs::path file = nativePath(slot, path);
  refuseHeld(slot, path, file);
  const int fd = openRegularFile(slot, path, file, true);
  entry(slot) = std::make_unique<Slot>(slot, Mode::Output, path, std::move(file), fd, true, true);
}

void SlotTable::openInputDescriptor(int slot, const std::string& name, int fd) {
  checkClosed(slot, name);
  entry(slot) = std::make_unique<Slot>(slot, Mode::Input, name, fs::path(), fd, false, false);
}

void SlotTable::openOutputDescriptor(int slot, const std::string& name, int fd, DescriptorFile file) {
  checkClosed(slot, name);
  entry(slot) =
      std::make_unique<Slot>(slot, Mode::Output, name, fs::path(), fd, false, file == DescriptorFile::Own);
}

void SlotTable::countUnreadLinesAtClose(int slot) { openSlot(slot, Mode::Input).countUnread = true; }

std::uint64_t SlotTable::unreadLines(int slot) const {
  if (slot < 1 || slot > kSlotCount) return 0;
  return unreadLines_[static_cast<std::size_t>(slot - 1)];
}

void SlotTable::keepCounts(const Slot& slot) {
  const auto index = static_cast<std::size_t>(slot.number - 1);
  closedLines_[index] = slot.lines;
  unreadLines_[index] = slot.unread;
}

void SlotTable::close(int slot) {
  auto& s = entry(slot);
  if (!s) return;
  const std::unique_ptr<Slot> closing = std::move(s);
  try {
    closing->finish();
  } catch (const RuntimeError&) {
    keepCounts(*closing);
    throw;
  }
  keepCounts(*closing);
}

void SlotTable::closeAll() {
  std::optional<RuntimeError> failure;
  for (auto& s : slots_) {
    if (!s) continue;
    const std::unique_ptr<Slot> closing = std::move(s);
    try {
      closing->finish();
    } catch (const RuntimeError& error) {
      if (!failure) failure = error;
    }
    keepCounts(*closing);
  }
  if (failure) throw *failure;
}

void SlotTable::flushAll() {
  for (auto& s : slots_)
    if (s && s->mode == Mode::Output && !s->pending.empty()) s->writePending();
}

std::uint64_t SlotTable::linesInFile(int slot) const {
  if (slot < 1 || slot > kSlotCount) return 0;
  const auto index = static_cast<std::size_t>(slot - 1);
  return slots_[index] ? slots_[index]->lines : closedLines_[index];
}

bool SlotTable::isOpen(int slot) const {
  return slot >= 1 && slot <= kSlotCount && slots_[static_cast<std::size_t>(slot - 1)] != nullptr;
}

namespace {

// The room a number item and its separator take at most.
constexpr std::size_t kPiece = detail::kLongestPrintForm + kZoneWidth + kLineEnd.size();
static_assert(kPiece <= kLongestRenderedItem);

// Lays out the separator that follows an item, from `column`, at `out`;
// returns the end of what it wrote.
char* laySeparator(Separator separator, std::size_t& column, char* out) {
  switch (separator) {
    case Separator::Zone: {
      // Blanks up to the next zone start beyond the column: from column
      // 14 the next item starts at 28, not at 14.
      const std::size_t next = (column / kZoneWidth + 1) * kZoneWidth;
      // From 1 to 14 blanks, copied as 16: the room of an item takes them.
      static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
      std::memcpy(out, kBlanks, sizeof kBlanks);
      out += next - column;
      column = next;
      break;
    }
    case Separator::Adjacent: break;
    case Separator::LineEnd:
      out += kLineEnd.copy(out, kLineEnd.size());
      column = 0;
      break;
  }
  return out;
}

// Lays out an item that is no text (a number or an empty value) and its
// separator from `column` at `out`, which has kPiece characters of room.
char* layNumber(double number, Separator separator, std::size_t& column, char* out) {
  const std::size_t written = detail::writePrintForm(out, number);
  column += written;
  return laySeparator(separator, column, out + written);
}
char* layItem(const PrintItem& item, std::size_t& column, char* out) {
  if (item.value.isNumber()) return layNumber(item.value.number(), item.separator, column, out);
  return laySeparator(item.separator, column, out);
}

}  // namespace

std::size_t renderNumbers(std::span<const PrintItem> items, char* out) {
  requireWritable(items);
  std::size_t column = 0;
  char* end = out;
  for (const PrintItem& item : items) {
    if (item.value.isText())
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "renderNumbers lays out numbers, not texts");
    end = layItem(item, column, end);
  }
  return static_cast<std::size_t>(end - out);
}

std::size_t renderNumbers(std::span<const double> numbers, std::span<const Separator> separators, char* out) {
  for (const double number : numbers) detail::requireFinite(number);
  if (numbers.size() != separators.size())
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "renderNumbers takes a separator for every number");
  std::size_t column = 0;
  char* end = out;
  for (std::size_t i = 0; i < numbers.size(); ++i) end = layNumber(numbers[i], separators[i], column, end);
  return static_cast<std::size_t>(end - out);
}

void SlotTable::print(int slot, std::span<const PrintItem> items) {
  Slot& s = openSlot(slot, Mode::Output);
  requireWritable(items);
  if (items.empty()) {
    s.write(kLineEnd);
    s.column = 0;
    return;
  }
  // The whole statement is rendered into the pending output, then handed on
  // at most once: a statement is never half in the buffer.
  if (!s.failure.empty()) throw RuntimeError(ErrorKind::PathFileAccessError, s.failure);
  std::string& out = s.pending;
  // Numbers, the blanks up to the next zone and the line end are laid out
  // in `line` and appended a line at a time; a text goes straight out.
  char line[8 * kPiece];
  std::size_t length = 0;
  for (const PrintItem& item : items) {
    if (length > sizeof line - kPiece) {
      out.append(line, length);
      length = 0;
    }
    if (item.value.isText()) {
      out.append(line, length);
      length = 0;
      out += item.value.text();
      s.column += item.value.text().size();
      length = static_cast<std::size_t>(laySeparator(item.separator, s.column, line) - line);
    } else {
      length = static_cast<std::size_t>(layItem(item, s.column, line + length) - line);
    }
  }
  out.append(line, length);
  if (out.size() >= kFlushSize) s.writePending();
}

void SlotTable::printRendered(int slot, std::string_view text) {
  Slot& s = openSlot(slot, Mode::Output);
  if (!s.failure.empty()) throw RuntimeError(ErrorKind::PathFileAccessError, s.failure);
  if (s.column != 0 || text.size() < kLineEnd.size() || !text.ends_with(kLineEnd))
    throw RuntimeError(ErrorKind::InvalidProcedureCall, s.describe() + ": a rendered line must start and end a line");
  s.pending.append(text);
  if (s.pending.size() >= kFlushSize) s.writePending();
}

std::size_t SlotTable::roomBeforeFlush(int slot) {
  const Slot& s = openSlot(slot, Mode::Output);
  return s.pending.size() < kFlushSize ? kFlushSize - s.pending.size() : 1;
}

void SlotTable::print(WindowTarget& window, std::span<const PrintItem> items) {
  requireWritable(items);
  if (!window.shows()) return;
  if (items.empty()) {
    window.endLine();
    return;
  }
  char number[detail::kLongestPrintForm];
  for (const PrintItem& item : items) {
    if (item.value.isText()) {
      window.drawText(item.value.text());
    } else if (item.value.isNumber()) {
      window.drawText(std::string_view(number, detail::writePrintForm(number, item.value.number())));
    }
    // A window has no print zones in this suite: no statement aims a zone
    // separator at one, so a zone separator there is taken as adjacent.
    if (item.separator == Separator::LineEnd) window.endLine();
  }
}

Value SlotTable::readField(int slot) { return openSlot(slot, Mode::Input).takeField(); }

std::uint64_t SlotTable::inputLine(int slot) { return openSlot(slot, Mode::Input).lineEndsRead + 1; }

bool SlotTable::atEndOfInput(int slot) { return openSlot(slot, Mode::Input).skipBlanks() < 0; }

bool SlotTable::readFieldIfAny(int slot, Value& value, FieldPlace& place) {
  return readFieldsIfAny(slot, std::span(&value, 1), std::span(&place, 1)) == 1;
}

std::size_t SlotTable::readFieldsIfAny(int slot, std::span<Value> values, std::span<FieldPlace> places) {
  Slot& s = openSlot(slot, Mode::Input);
  const std::size_t count = std::min(values.size(), places.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (s.skipBlanks() < 0) return i;
    places[i].line = s.lineEndsRead + 1;
    values[i] = s.takeField();
    places[i].endedLine = s.lineEndsRead + 1 != places[i].line;
  }
  return count;
}

std::size_t SlotTable::inputNumbers(int slot, std::span<double> numbers) {
  return openSlot(slot, Mode::Input).takeShortNumbers(numbers);
}

void SlotTable::input(int slot, int count, std::vector<Value>& values) {
  values.clear();
  Slot& s = openSlot(slot, Mode::Input);
  if (count < 0)
    throw RuntimeError(ErrorKind::InvalidProcedureCall, slotText(slot) + ": a negative field count");
  for (int i = 0; i < count; ++i) values.push_back(s.takeField());
}

std::vector<Value> SlotTable::input(int slot, int count) {
  std::vector<Value> values;
  input(slot, count, values);
  return values;
}

}  // namespace orvanta::textrec
