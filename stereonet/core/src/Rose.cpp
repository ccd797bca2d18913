/*
 * Counts azimuths into equal sectors clockwise from north, optionally counting each one at its
 * opposite direction as well.
 */
#include "stereonet/Rose.h"

#include <algorithm>
#include <cmath>

#include "orientation/DomainError.h"

namespace orvanta::stereonet {

std::uint64_t Rose::largest() const { return counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end()); }

Rose rose(const std::vector<double>& azimuths, double width, bool bidirectional) {
  if (!(width >= 1 && width <= 90))
    throw orientation::DomainError(orientation::DomainFailure::Argument, "a rose's sectors are 1 to 90 degrees wide");
  Rose out;
  out.width = width;
  out.bidirectional = bidirectional;
  // A width of 7 gives ceil(51.43) = 52 sectors, the last one narrower; the small offset keeps a
  // width of 10 at 36 sectors rather than 37.
  out.counts.assign(static_cast<std::size_t>(std::ceil(360 / width - 1e-9)), 0);
  const auto count = [&](double a) {
    a = std::fmod(a, 360);
    if (a < 0) a += 360;
    const auto k = std::min(out.counts.size() - 1, static_cast<std::size_t>(a / width));
    ++out.counts[k];
  };
  for (double a : azimuths) {
    if (!std::isfinite(a)) continue;
    count(a);
    // A bidirectional azimuth fills two sectors but is counted only once in azimuths.
    if (bidirectional) count(a + 180);
    ++out.azimuths;
  }
  return out;
}

}  // namespace orvanta::stereonet
