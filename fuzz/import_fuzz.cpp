// Property fuzz target for the import readers: focal-mechanism catalogues
// in every format and field tables in every sense.
//
// The first byte chooses the reader (a format of import-focal with plane
// 1 or 2, or import-faults with a sense or the sense column) and whether bad
// lines are skipped; the rest is the input, read from a stream.
//
// Properties:
// - a run ends with the records read or with a RuntimeError; nothing else
//   leaves it;
// - every USGS record holds a finite dip from 0 to 90, a rake from -180 to
//   180 and a dip direction from 0 to 360 (below 360 where it comes from a
//   strike);
// - every fault-slip record holds a finite dip from 0 to 90, a dip
//   direction below 360, and a plunge from -90 to 90 and a trend from 0 to
//   360 in whole degrees;
// - with bad lines skipped, only the failures no line can be skipped past
//   end the run: an NDK record cut short, a line beyond the longest, a
//   QuakeML document that is not well-formed;
// - a line left out is a warning, and the records written plus the lines
//   left out never exceed the lines of the input.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "suitefiles/ImportFaults.h"
#include "suitefiles/ImportFocal.h"
#include "textrec/RuntimeError.h"

namespace {

using orvanta::ErrorKind;
using orvanta::RuntimeError;
using orvanta::fuzz::fail;
namespace sf = orvanta::suitefiles;

bool within(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

std::string describe(double a, double b, double c, double d = 0) {
  return std::to_string(a) + ' ' + std::to_string(b) + ' ' + std::to_string(c) + ' ' + std::to_string(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool skipBad = (choice & 0x80) != 0;
  const int reader = choice & 0x0f;  // 0-5 the formats, 6-10 the senses
  std::uint64_t lines = 1;
  for (const char c : text) lines += c == '\n' || c == '\r';

  std::istringstream in(text);
  std::uint64_t warnings = 0;
  const sf::Warning warn = [&](const RuntimeError&) { ++warnings; };
  sf::ImportTally tally;
  try {
    if (reader <= 5) {
      const auto format = static_cast<sf::FocalFormat>(reader);
      const bool fromStrike = format != sf::FocalFormat::Satsi;
      const int plane = sf::focalFormat(format).twoPlanes ? 1 + ((choice >> 4) & 1) : 0;
      tally = sf::readFocalSolutions(in, "fuzz", {format, plane, skipBad}, [&](const sf::FocalRecord& r) {
        if (!within(r.dip, 0, 90) || !within(r.rake, -180, 180) || !within(r.dipDirection, 0, 360) ||
            (fromStrike && r.dipDirection >= 360))
          fail("a USGS record out of range", describe(r.dipDirection, r.dip, r.rake));
      }, warn);
    } else {
      std::optional<sf::Sense> sense;
      if (reader < 10) sense = static_cast<sf::Sense>(reader - 6);
      tally = sf::readFieldFaults(in, "fuzz", {sense, skipBad}, [&](const orvanta::convert::FaultSlip& s) {
        if (!within(s.dip, 0, 90) || !within(s.dipDirection, 0, 359.999999999) || !within(s.plunge, -90, 90) ||
            !within(s.trend, 0, 360) || s.plunge != std::floor(s.plunge) || s.trend != std::floor(s.trend))
          fail("a fault-slip record out of range", describe(s.dip, s.dipDirection, s.plunge, s.trend));
      }, warn);
    }
  } catch (const RuntimeError& error) {
    const ErrorKind kind = error.kind();
    const bool unskippable = kind == ErrorKind::InputPastEndOfFile || kind == ErrorKind::OutOfStringSpace ||
                             (reader == 5 && error.detail().find(", column ") != std::string::npos);
    if (skipBad && !unskippable) fail("a failure under skipBad", error.what());
    return 0;
  }
  if (tally.skippedBad != warnings) fail("a line left out without a warning", std::to_string(warnings));
  if (reader != 5 && tally.written + tally.skippedBad > lines)
    fail("more records than lines", std::to_string(tally.written));
  return 0;
}
