// Fuzz target for the conversion of USGS focal solutions to fault-slip
// records, over any bytes as its input file (see ConversionFuzz.h for what
// every run must keep).
//
// Besides: the first line is the count as read, alone; every record line is
// four numbers in print zones, dip, dip direction, then plunge and trend in
// whole degrees with the plunge from -90 to 90; the window shows the record
// numbers 1, 2, ... one per record read, and "Done!" exactly when the run
// finished.
#include <cmath>
#include <cstdint>
#include <string>

#include "ConversionFuzz.h"

namespace {

using namespace orvanta::fuzz;

void checkRecordLine(const std::string& line) {
  const auto found = items(line);
  if (found.size() != 4) fail("a fault-slip line without four items", line);
  std::vector<double> numbers;
  for (const auto item : found) numbers.push_back(numberItem(item, line));
  if (zoneLayout(numbers) != line) fail("a fault-slip line out of its zones", line);
  const double plunge = numbers[2];
  const double trend = numbers[3];
  if (plunge != std::floor(plunge) || trend != std::floor(trend)) fail("plunge or trend not whole degrees", line);
  if (std::fabs(plunge) > 90) fail("a plunge beyond 90 degrees", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Run run = runConversion(&orvanta::convert::usgsToFaultSlip, data, size);
  if (!run.lines.empty() && items(run.lines[0]).size() > 1) fail("a count line of several items", run.lines[0]);
  for (std::size_t i = 1; i < run.lines.size(); ++i) checkRecordLine(run.lines[i]);

  // The window: the numbers of the records read, then "Done!" on success.
  // A record that failed while it was read has no number yet; one that
  // failed in its conversion has.
  std::string numbers;
  for (std::uint64_t k = 1; k < run.progress.record; ++k)
    numbers += orvanta::textrec::printForm(static_cast<double>(k));
  const std::string& shown = run.window.lines.front();
  if (run.failed) {
    const std::string withLast =
        run.progress.record == 0 ? numbers : numbers + orvanta::textrec::printForm(static_cast<double>(run.progress.record));
    if (shown != numbers && shown != withLast) fail("the window's record numbers", shown);
  } else {
    if (run.progress.record > 0) numbers += orvanta::textrec::printForm(static_cast<double>(run.progress.record));
    if (shown != numbers + "Done!") fail("the window's record numbers", shown);
  }
  if (run.window.lines.size() != (run.failed ? 1u : 2u)) fail("the window's lines", std::to_string(run.window.lines.size()));
  if (!run.failed && run.progress.recordsWritten != run.progress.record)
    fail("a finished run skipped a record", std::to_string(run.progress.record));
  return 0;
}
