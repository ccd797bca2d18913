// Rose diagrams: how many azimuths (strikes or dip directions of planes,
// trends of lines) fall in each sector of the compass.
//
// Sectors of `width` degrees (a divisor of 360 is best; any width from 1
// to 90 works, the last sector then narrower) start at north and run
// clockwise. A bidirectional rose counts each azimuth twice, at a and a +
// 180, as strikes and the trends of lines without sense are read; the rose
// is then symmetric about the centre.
#pragma once

#include <cstdint>
#include <vector>

namespace orvanta::stereonet {

struct Rose {
  double width = 10;
  bool bidirectional = false;
  std::vector<std::uint64_t> counts;  // sector k: [k width, (k + 1) width)
  std::uint64_t azimuths = 0;         // azimuths counted (each once)
  std::uint64_t largest() const;
};

// A width outside 1 to 90 degrees is an orientation::DomainError (Argument).
Rose rose(const std::vector<double>& azimuths, double width, bool bidirectional);

}  // namespace orvanta::stereonet
