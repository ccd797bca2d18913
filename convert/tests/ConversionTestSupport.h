// Helpers of the conversion tests: a window that keeps its lines as text,
// and record lines laid out in print zones.
#pragma once

#include <vector>
#include <string>
#include <string_view>
#include <vector>

#include "textrec/SlotTable.h"

namespace orvanta::convert {

// A window target that keeps what is printed, one text per line; the last
// line is the one the print position is on.
class RecordingWindow : public textrec::WindowTarget {
 public:
  void drawText(std::string_view text) override { lines.back().append(text); }
  void endLine() override { lines.emplace_back(); }
  std::vector<std::string> lines{""};
};

// A record-file line of numbers as the files show them ("60", "-26", "",
// "2.5"): each after its sign position with one blank after it, padded to
// the next 14-column zone, the last followed by CR LF.
inline std::string zoneLine(const std::vector<std::string_view>& numbers) {
  std::string line;
  std::size_t count = 0;
  for (const std::string_view number : numbers) {
    if (!number.empty()) {
      if (number.front() != '-') line += ' ';
      line.append(number);
      line += ' ';
    }
    if (++count == numbers.size()) break;
    line.append((line.size() / 14 + 1) * 14 - line.size(), ' ');
  }
  return line + "\r\n";
}

}  // namespace orvanta::convert
