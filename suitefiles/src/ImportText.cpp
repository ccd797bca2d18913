#include "ImportText.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "suitefiles/ImportFocal.h"

namespace orvanta::suitefiles::detail {
namespace {

// The first block is small, for the many short inputs; a stream that needs
// a second one gets larger blocks, which cost fewer reads.
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kBlock = 256 * 1024;

// The field separators, as a table: the field splitter's inner loop.
constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> table{};
  table[static_cast<unsigned char>(' ')] = table[static_cast<unsigned char>('\t')] =
      table[static_cast<unsigned char>(',')] = true;
  return table;
}();
bool isSeparator(char c) { return kSeparators[static_cast<unsigned char>(c)]; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

LineReader::LineReader(std::istream& in, std::string_view name) : in_(in), name_(name), buffer_(kFirstBlock, '\0') {}

bool LineReader::fill() {
  if (eof_) return false;
  // Keep the line begun, moved to the front, and read after it.
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (buffer_.size() < kBlock && end_ > 0) buffer_.resize(kBlock);
  if (end_ == buffer_.size()) {
    if (buffer_.size() >= kLongestLine + 2)
      throw RuntimeError(ErrorKind::OutOfStringSpace,
                         "line " + std::to_string(number_ + 1) + " is longer than " +
                             std::to_string(kLongestLine) + " characters");
    buffer_.resize(buffer_.size() * 2);
  }
  in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
  const auto got = static_cast<std::size_t>(in_.gcount());
  if (in_.bad())
    throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name_) + ": the file could not be read");
  end_ += got;
  if (!in_) eof_ = true;
  return got > 0;
}

bool LineReader::next(std::string_view& line) {
  if (number_ == 0 && begin_ == 0) {
    // A byte-order mark that editors put before the first line is no part
    // of it.
    while (end_ < 3 && fill()) {
    }
    if (end_ >= 3 && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) begin_ = 3;
  }
  std::size_t searched = begin_;
  for (;;) {
    const char* data = buffer_.data();
    // The first LF, then the first CR before it (memchr scans many bytes at
    // a time): CR LF and a lone CR both end the line at the CR.
    const char* lf = static_cast<const char*>(std::memchr(data + searched, '\n', end_ - searched));
    const char* stop = lf != nullptr ? lf : data + end_;
    const char* cr = static_cast<const char*>(std::memchr(data + searched, '\r', static_cast<std::size_t>(stop - (data + searched))));
    const char* found = cr != nullptr ? cr : stop;
    const auto at = static_cast<std::size_t>(found - data);
    if (at < end_) {
      // A CR at the end of the bytes read may be the first half of CR LF.
      if (*found == '\r' && at + 1 == end_ && !eof_) {
        const std::size_t offset = at - begin_;
        fill();
        searched = begin_ + offset;  // the CR again, now with what follows it
        continue;
      }
      line = std::string_view(data + begin_, at - begin_);
      std::size_t after = at + 1;
      if (*found == '\r' && after < end_ && data[after] == '\n') ++after;
      begin_ = after;
      ++number_;
      return true;
    }
    if (eof_) {
      if (begin_ == end_) return false;
      line = std::string_view(data + begin_, end_ - begin_);
      begin_ = end_;
      ++number_;
      return true;
    }
    const std::size_t offset = end_ - begin_;
    fill();
    searched = begin_ + offset;
  }
}

bool isCommentOrBlank(std::string_view line) {
  for (const char c : line) {
    if (isBlank(c) || c == '\r') continue;
    return c == '#';
  }
  return true;
}

bool isSegmentHeader(std::string_view line) {
  for (const char c : line) {
    if (isBlank(c)) continue;
    return c == '>';
  }
  return false;
}

void splitFields(std::string_view line, LineFields& fields) {
  fields.count = 0;
  fields.more = false;
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && isSeparator(line[i])) ++i;
    if (i == n) return;
    if (fields.count == LineFields::kMaxFields) {
      fields.more = true;
      return;
    }
    const std::size_t start = i;
    while (i < n && !isSeparator(line[i])) ++i;
    fields.field[fields.count++] = line.substr(start, i - start);
  }
}

RuntimeError lineError(ErrorKind kind, std::string_view name, std::uint64_t line, const std::string& what,
                       std::string_view held) {
  return RuntimeError(kind, quotedText(name) + ", line " + std::to_string(line) + ": " + what +
                                "; the line holds " + quotedText(held));
}

ErrorKind kindOf(FieldProblem problem) {
  switch (problem) {
    case FieldProblem::NotANumber: return ErrorKind::TypeMismatch;
    case FieldProblem::TooLarge: return ErrorKind::Overflow;
    default: return ErrorKind::InvalidProcedureCall;
  }
}

FieldProblem checkRange(ColumnRole role, double value) {
  bool inside = true;
  switch (role) {
    case ColumnRole::Strike: inside = value >= -360 && value <= 360; break;
    case ColumnRole::Dip: inside = value >= 0 && value <= 90; break;
    case ColumnRole::Rake: inside = value >= -180 && value <= 180; break;
    case ColumnRole::DipDirection: inside = value >= 0 && value <= 360; break;
    case ColumnRole::Longitude: inside = value >= -360 && value <= 360; break;
    case ColumnRole::Latitude: inside = value >= -90 && value <= 90; break;
    default: break;
  }
  return inside ? FieldProblem::None : FieldProblem::OutOfRange;
}

std::string_view rangeText(ColumnRole role) {
  switch (role) {
    case ColumnRole::Strike: return " (-360 to 360)";
    case ColumnRole::Dip: return " (0 to 90)";
    case ColumnRole::Rake: return " (-180 to 180)";
    case ColumnRole::DipDirection: return " (0 to 360)";
    case ColumnRole::Longitude: return " (-360 to 360)";
    case ColumnRole::Latitude: return " (-90 to 90)";
    default: break;
  }
  return "";
}

}  // namespace orvanta::suitefiles::detail
