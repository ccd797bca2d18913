// Lines and fields of the imported text formats, and the messages that name
// where a line went wrong.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "suitefiles/ImportFocal.h"
#include "suitefiles/ImportNotation.h"
#include "textrec/RuntimeError.h"

namespace orvanta::suitefiles::detail {

// The lines of a stream, read in blocks, one at a time: LF, CR LF and a
// lone CR end a line; the last line needs no end; a UTF-8 byte-order mark
// before the first line is dropped. A line longer than
// kLongestLine fails with Out of string space. A read error fails naming
// the input `name` (Path/File access error), never taken for the end of the
// stream; a stream whose buffer throws on a read error, with badbit in its
// exception mask, fails with that buffer's own error.
class LineReader {
 public:
  static constexpr std::size_t kLongestLine = 1 << 20;

  LineReader(std::istream& in, std::string_view name);
  // The next line without its end, valid until the next call; false at the
  // end of the stream.
  bool next(std::string_view& line);
  // The number of the line last given, from 1.
  std::uint64_t number() const { return number_; }

 private:
  bool fill();  // more bytes after end_; false at the end of the stream

  std::istream& in_;
  std::string_view name_;
  std::string buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  std::uint64_t number_ = 0;
};

// A line with nothing but blanks, or whose first character that is not a
// blank is "#".
bool isCommentOrBlank(std::string_view line);
// A segment header of GMT's tables: the first character that is not a
// blank is ">".
bool isSegmentHeader(std::string_view line);

// Up to kMaxFields fields of a line, separated by blanks, tabs and commas.
struct LineFields {
  static constexpr std::size_t kMaxFields = 16;
  std::array<std::string_view, kMaxFields> field;
  std::size_t count = 0;
  bool more = false;  // fields beyond kMaxFields follow
};
void splitFields(std::string_view line, LineFields& fields);

// "<name>, line 12: <what>; the line holds "<line>"" as an error.
RuntimeError lineError(ErrorKind kind, std::string_view name, std::uint64_t line, const std::string& what,
                       std::string_view held);

// The kind of error of a field problem.
ErrorKind kindOf(FieldProblem problem);

}  // namespace orvanta::suitefiles::detail

namespace orvanta::suitefiles::detail {

// OutOfRange when `value` lies outside what a column of `role` allows:
// strike -360 to 360, dip 0 to 90, rake -180 to 180, dip direction 0 to 360.
FieldProblem checkRange(ColumnRole role, double value);
// " (0 to 90)" for a dip, and so on; "" for other columns.
std::string_view rangeText(ColumnRole role);

}  // namespace orvanta::suitefiles::detail
