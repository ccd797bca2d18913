// The record files of orvanta-cli's conversions: "-" for standard input and
// output, and the stream that stands for the converter's window.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "textrec/SlotTable.h"

namespace orvanta::cli {

// Refuses a run that would write the file it reads, before anything is
// opened for output: the file behind the input (the named file, or
// standard input for "-") and the file behind the output (the named file
// when it exists, or standard output for "-" and /dev/stdout) are compared
// by device and inode, as `cat` does, so every spelling of one file is
// caught: `usgs-to-slip - x.txt < x.txt` would replace the input it has
// not read yet, `usgs-to-slip y.txt - >> y.txt` would read its own output
// without end. Only regular files are compared: a terminal or a pipe on
// both sides is no such file. Throws RuntimeError (File already open)
// naming both.
void refuseReadingItsOwnOutput(const std::string& input, const std::string& output);
// The same for standard error, where --verbose writes the window's lines.
void refuseReadingStandardError(const std::string& input);

// How a conversion's input is named in messages: "standard input" for "-",
// else the name quoted.
std::string inputDescription(const std::string& name);

// Opens `slot` for input on the file `name`, or on standard input for "-".
void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name);

// An input named on the command line that is a stream, not a file: a FIFO
// such as a shell's process substitution (`<(zcat quakes.txt.gz)`), opened
// here for reading, or standard input named /dev/stdin. Closed when
// destroyed; standard input stays open.
class InputStream {
 public:
  InputStream() = default;
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  int descriptor() const { return fd_; }

 private:
  friend void openRecordInput(textrec::SlotTable&, int, const std::string&, InputStream&);
  int fd_ = -1;
  bool owned_ = false;
};

// As above, and a name that leads to standard input or to a FIFO is read
// as the stream it is, held by `stream`; any other name goes through the
// slot's own checks (a regular file only, a device never opened).
void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name, InputStream& stream);
// Opens `slot` for output on the file `name`, or on standard output for "-".
void openRecordOutput(textrec::SlotTable& slots, int slot, const std::string& name);

// What the converter would show on its window, written to a stream (one
// text line per line) when `shown`, else dropped. Record numbers are
// gathered into large writes; a line end writes what is gathered.
class StreamWindow : public textrec::WindowTarget {
 public:
  StreamWindow(std::ostream& stream, bool shown) : stream_(stream), shown_(shown) {}
  ~StreamWindow() override { flush(); }
  StreamWindow(const StreamWindow&) = delete;
  StreamWindow& operator=(const StreamWindow&) = delete;

  void drawText(std::string_view text) override;
  void endLine() override;
  bool shows() const override { return shown_; }

 private:
  void flush();

  std::ostream& stream_;
  const bool shown_;
  std::string pending_;
};

}  // namespace orvanta::cli
