// The record files of orvanta-cli's conversions: "-" for standard input and
// output, and the stream that stands for the converter's window.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "textrec/SlotTable.h"

namespace orvanta::cli {

// Opens `slot` for input on the file `name`, or on standard input for "-".
void openRecordInput(textrec::SlotTable& slots, int slot, const std::string& name);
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
