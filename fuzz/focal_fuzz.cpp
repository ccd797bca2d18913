// Fuzz target for the conversion of fault-slip records to pseudo focal-plane
// solutions, over any bytes as its input file (see ConversionFuzz.h for what
// every run must keep).
//
// Besides: the first line is 2N alone; records come in pairs, the echo line
// (at most four items as read) and the auxiliary line (two to four numbers:
// its dip direction and trend may be left empty, and where the echo is four
// numbers it is four numbers in their print zones); a run that finished
// wrote whole pairs and closed with the name of its output file, a run that
// failed did not.
#include <cmath>
#include <cstdint>
#include <string>

#include "ConversionFuzz.h"

namespace {

using namespace orvanta::fuzz;

void checkAuxiliaryLine(const std::string& echo, const std::string& line) {
  const auto found = items(line);
  if (found.size() < 2 || found.size() > 4) fail("an auxiliary line without two to four items", line);
  for (const auto item : found) numberItem(item, line);
  const auto echoed = items(echo);
  // Only where the echo is four numbers is the auxiliary line four numbers
  // too, in their zones.
  if (echoed.size() == 4 && found.size() == 4) {
    std::vector<double> numbers;
    for (const auto item : found) numbers.push_back(numberItem(item, line));
    if (zoneLayout(numbers) != line) fail("an auxiliary line out of its zones", line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Run run = runConversion(&orvanta::convert::faultSlipToPseudoFocal, data, size);
  if (!run.lines.empty()) {
    const auto count = items(run.lines[0]);
    if (count.size() != 1) fail("a count line that is not one number", run.lines[0]);
    numberItem(count[0], run.lines[0]);
  }
  for (std::size_t i = 1; i < run.lines.size(); ++i) {
    if (i % 2 == 1) {
      if (items(run.lines[i]).size() > 4) fail("an echo line of more than four items", run.lines[i]);
    } else {
      checkAuxiliaryLine(run.lines[i - 1], run.lines[i]);
    }
  }
  if (!run.failed) {
    if (run.progress.recordsWritten % 2 != 0) fail("a finished run with half a pair", run.output);
    const auto& lines = run.window.lines;
    if (lines.size() != 4 || !lines[0].empty() || !lines[1].empty() || !lines[3].empty() ||
        !lines[2].starts_with("A new file ") || !lines[2].ends_with(" of psaudo focal solutions is ready for PELTAR."))
      fail("the closing lines of a finished run", lines.size() > 2 ? lines[2] : "");
  } else if (run.window.lines.size() > 2) {
    fail("a failed run printed its closing lines", run.window.lines.back());
  }
  return 0;
}
