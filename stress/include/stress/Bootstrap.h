// The bootstrap: how far the principal axes and phi move when the events
// are resampled with replacement.
//
// Each resample k (0 <= k < N) draws as many events as the set holds, with
// replacement, from its own random stream: Philox4x32-10 (Random123) with
// the key (k mod 2^32, seed mod 2^32) and the counter (block, seed / 2^32,
// k / 2^32, 0), four 32-bit words per block, and an event index drawn from
// a word by Lemire's multiply-and-reject method (no library distribution,
// whose bytes differ between standard libraries). The resample is inverted
// like the whole set (Inversion.h) from the whole set's tensor, to a step
// of 1e-7 (a few millionths of a degree); its axes and phi are stored at index k, and the cones and the
// interval are computed from them in index order. So a seed gives the same
// figures on every machine and with any number of threads.
//
// A resample whose refinement finds a rank below 4 (too few different
// faults drawn, all parallel, a common axis) or does not converge is left
// out and counted in `failed`.
//
// 95% cone of an axis: the angle (degrees, 0..90; an axis and its opposite
// are one) between the whole set's axis and the resampled one, sorted
// increasing over the M resamples kept, at rank ceil(0.95 M) (counted from
// 1): the smallest angle that holds 95% of the resampled axes. 95% interval
// of phi: the values at ranks floor(0.025 M) + 1 and ceil(0.975 M).
//
// Memory: the faults' coefficients once, one count and one weight per event
// and plane for each thread, and the stored axes of the resamples.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "stress/Inversion.h"

namespace orvanta::stress {

// The random words of one resample.
class ResampleStream {
 public:
  ResampleStream(std::uint64_t seed, std::uint64_t resample);

  // The next 32-bit word: the four words of block 0, then of block 1, ...
  std::uint32_t next();
  // A whole number uniform in 0 .. n-1 (n >= 1), Lemire's method: the high
  // word of next() * n, drawing again while the low word is below 2^32 mod n.
  std::uint32_t below(std::uint32_t n);

 private:
  std::array<std::uint32_t, 2> key_;
  std::array<std::uint32_t, 4> counter_;
  std::array<std::uint32_t, 4> words_{};
  int used_ = 4;
};

struct BootstrapOptions {
  std::size_t resamples = 1000;
  std::uint64_t seed = 0;
  unsigned threads = 0;  // 0: every core
  // Called on the calling thread about ten times a second while the
  // resamples run, with the number done and the number in all.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // When set (by any thread), the resamples not yet begun are not run and
  // the result says `cancelled`, with no cones.
  const std::atomic<bool>* cancel = nullptr;
};

struct Resample {
  bool kept = false;
  std::array<Eigen::Vector3d, 3> axes{};  // sigma1, sigma2, sigma3, lower hemisphere
  double phi = 0;
};

struct Bootstrap {
  std::vector<Resample> resamples;  // by index
  std::array<double, 3> cone95{};   // degrees, sigma1, sigma2, sigma3
  double phiLow = 0;
  double phiHigh = 0;
  std::size_t failed = 0;
  bool cancelled = false;
};

// Resamples `set` about `best`, the inversion of the whole set with the same
// plane choice. Fails with orientation::DomainError (StressInversion) when no
// resample could be inverted or N is 0.
Bootstrap bootstrap(const FaultSet& set, PlaneChoice choice, const Inversion& best,
                    const BootstrapOptions& options);

}  // namespace orvanta::stress
