// What the two conversion fuzz targets share: one input and one output file
// per process (FuzzSupport.h's scratch files), rewritten for every input, a window that keeps its lines, and
// the checks that hold for any run of a conversion, however it ends.
//
// For any bytes as the input file, a conversion run through the converter's
// core never crashes and fails only with a RuntimeError of the kinds that
// input can cause. Its output file is always a prefix of whole records: the
// count line, then whole record lines, each ending in CR LF, as many as its
// RunProgress says, and the window shows one record number per record read.
// The input bounds the work: every field takes at least one byte, so a
// count of 10^300 ends at input past end after at most one record per byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "convert/Conversions.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::fuzz {

// A window that keeps its lines as text.
class RecordingWindow : public textrec::WindowTarget {
 public:
  void drawText(std::string_view text) override { lines.back().append(text); }
  void endLine() override { lines.emplace_back(); }
  std::vector<std::string> lines{""};
};

// How one run ended.
struct Run {
  std::string output;       // the bytes of the output file after the slots closed
  std::vector<std::string> lines;  // the output split at CR LF
  RecordingWindow window;
  convert::RunProgress progress;
  bool failed = false;
};

using Conversion = void (*)(textrec::SlotTable&, textrec::WindowTarget&, const convert::RunFiles&,
                            convert::RunProgress&);

// Runs `conversion` over `data` as its input file and checks what holds for
// every run: only failures that input can cause, whole lines ending in CR
// LF as many as the progress says, work bounded by the input's length.
inline Run runConversion(Conversion conversion, const std::uint8_t* data, std::size_t size) {
  static const ScratchFile input("conversion-fuzz-in");
  static const ScratchFile output("conversion-fuzz-out");
  Run run;
  {
    textrec::SlotTable slots;
    slots.openInput(convert::kInputSlot, input.write(std::string_view(reinterpret_cast<const char*>(data), size)));
    slots.openOutput(convert::kOutputSlot, output.path());
    try {
      conversion(slots, run.window, {input.path(), output.path()}, run.progress);
    } catch (const RuntimeError& error) {
      run.failed = true;
      switch (error.kind()) {
        case ErrorKind::InputPastEndOfFile:  // the input ends before its count
        case ErrorKind::TypeMismatch:        // a text where a number is needed
        case ErrorKind::Overflow:            // a number too large for a double, or for its radians
        case ErrorKind::OutOfStringSpace:    // a field longer than 64 KiB
          break;
        default:
          fail("a failure the input cannot cause", error.what());
      }
    }
    // What a failed run leaves open is written out as it closes.
    slots.closeAll();
    if (!run.failed && (slots.isOpen(convert::kInputSlot) || slots.isOpen(convert::kOutputSlot)))
      fail("a finished run left a slot open", "");
  }
  run.output = output.contents();
  std::size_t start = 0;
  while (start < run.output.size()) {
    const std::size_t end = run.output.find("\r\n", start);
    if (end == std::string::npos) fail("the output ends inside a line", std::to_string(run.output.size() - start));
    const std::string_view line(run.output.data() + start, end - start);
    if (line.find_first_of("\r\n") != std::string_view::npos) fail("a lone CR or LF in a line", std::string(line));
    run.lines.emplace_back(line);
    start = end + 2;
  }
  const std::size_t expected = (run.progress.firstLineWritten ? 1 : 0) + run.progress.recordsWritten;
  if (run.lines.size() != expected)
    fail("the output lines disagree with the progress",
         std::to_string(run.lines.size()) + " lines, progress " + std::to_string(expected));
  // Every record needs at least one byte, so no count makes more work than
  // the input holds.
  if (run.progress.record > size + 1) fail("more records than the input can hold", std::to_string(run.progress.record));
  return run;
}

// The blank-separated items of a record line.
inline std::vector<std::string_view> items(std::string_view line) {
  std::vector<std::string_view> found;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(line.find(' ', at), line.size());
    found.push_back(line.substr(at, end - at));
    at = end;
  }
  return found;
}

// The item of a line that must be a number, read back.
inline double numberItem(std::string_view item, std::string_view line) {
  const auto value = textrec::parseDecimal(item);
  if (!value) fail("a record item is not a number", std::string(line));
  return *value;
}

// The line that print zones make of numbers, each in its print form: the
// next item at the first zone start beyond the column, the last one ending
// the line. A record line of numbers must read back as exactly this.
inline std::string zoneLayout(const std::vector<double>& numbers) {
  std::string line;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    line += textrec::printForm(numbers[i]);
    if (i + 1 < numbers.size()) line.append((line.size() / 14 + 1) * 14 - line.size(), ' ');
  }
  return line;
}

}  // namespace orvanta::fuzz
