/*
 * Resamples the events of a fault set with replacement and refines the stress tensor on each
 * resample, starting from a given inversion's tensor, to bound the principal axes and phi. A
 * counter-based random stream, keyed by the seed and the resample index, gives each resample its
 * own draws however the worker threads share the work. Workers take resample indices from an
 * atomic counter and write only their own slot, while the calling thread waits, reports progress
 * and watches for cancellation. The kept resamples then give a 95% cone for each axis and a 2.5 to
 * 97.5 percentile interval for phi.
 */
#include "stress/Bootstrap.h"

#include <Random123/philox.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <numbers>
#include <thread>

#include "Solver.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// Descent tolerance of each resample, looser than the whole set's, since every resample starts
// from the whole set's tensor.
constexpr double kResampleTolerance = 1e-7;

// The value at 1-based rank `rank` of sorted values.
double atRank(const std::vector<double>& sorted, std::size_t rank) {
  // Ranks of 0 or past the end read the first or last value.
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

// The low 32 bits of the resample and of the seed form the key, their high bits two words of the
// counter, and the counter's first word counts blocks, so two different seed and resample pairs
// never use the same key and counter.
ResampleStream::ResampleStream(std::uint64_t seed, std::uint64_t resample)
    : key_{static_cast<std::uint32_t>(resample), static_cast<std::uint32_t>(seed)},
      counter_{0, static_cast<std::uint32_t>(seed >> 32),
               static_cast<std::uint32_t>(resample >> 32), 0} {}

std::uint32_t ResampleStream::next() {
  // A Philox block gives four words, handed out one per call before the next block is made.
  if (used_ == 4) {
    r123::Philox4x32 generator;
    const r123::Philox4x32::ctr_type counter = {{counter_[0], counter_[1], counter_[2],
                                                 counter_[3]}};
    const r123::Philox4x32::key_type key = {{key_[0], key_[1]}};
    const r123::Philox4x32::ctr_type block = generator(counter, key);
    for (int k = 0; k < 4; ++k) words_[k] = block.v[k];
    ++counter_[0];
    used_ = 0;
  }
  return words_[used_++];
}

std::uint32_t ResampleStream::below(std::uint32_t n) {
  // Multiply and shift: the high 32 bits of a word times n lie in 0..n-1.
  std::uint64_t product = static_cast<std::uint64_t>(next()) * n;
  auto low = static_cast<std::uint32_t>(product);
  // Only a low half below n can bias the result; then words whose low half is below 2^32 mod n are
  // redrawn, which leaves every result equally likely. Example: n 3 gives a threshold of 1, so one
  // word value in each of the results' shares is redrawn.
  if (low < n) {
    const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(next()) * n;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

Bootstrap bootstrap(const FaultSet& set, PlaneChoice choice, const Inversion& best,
                    const BootstrapOptions& options) {
  const std::size_t events = set.events();
  if (options.resamples == 0) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion,
                       "a bootstrap needs at least one resample");
  }
  if (events > std::numeric_limits<std::uint32_t>::max()) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion,
                       "a bootstrap draws from at most 4294967295 events");
  }
  const detail::Rows rows = detail::rowsOf(set.faults);
  const Eigen::Matrix3d& t = best.stress.tensor;
  detail::Vector5d start;
  // Every resample descends from the best tensor's xx, xy, xz, yy and yz entries.
  start << t(0, 0), t(0, 1), t(0, 2), t(1, 1), t(1, 2);

  Bootstrap result;
  result.resamples.resize(options.resamples);
  std::atomic<std::size_t> nextResample{0};
  std::atomic<std::size_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  unsigned stopped = 0;  // workers that have left their loop

  const auto work = [&] {
    std::vector<double> counts(events);
    std::vector<double> planeWeights(set.faults.size());
    for (;;) {
      // Indices are handed out atomically, so each resample is solved once; an index past the end
      // or a cancel ends this worker.
      const std::size_t k = nextResample.fetch_add(1);
      if (k >= options.resamples || (options.cancel != nullptr && options.cancel->load())) break;
      // Keyed by k, so the draws of resample k do not depend on which thread runs it.
      ResampleStream stream(options.seed, k);
      std::fill(counts.begin(), counts.end(), 0.0);
      for (std::size_t draw = 0; draw < events; ++draw) {
        // counts holds how often each event is drawn; an event never drawn gets weight 0 and drops
        // out of the sums.
        counts[stream.below(static_cast<std::uint32_t>(events))] += 1.0;
      }
      // planeWeights is this worker's own buffer, reused across its resamples.
      const detail::Refined refined = detail::solve(rows, set.paired, choice, counts, start,
                                                    kResampleTolerance, planeWeights);
      Resample& resample = result.resamples[k];
      // A resample too poor for the tensor (too few different faults, all
      // parallel, a common axis) shows as a rank below 4 in the refinement.
      if (!refined.degenerate && refined.status.converged) {
        const StressState state = stressState(detail::tensorOf(refined.x));
        resample.kept = true;
        resample.axes = state.axes;
        resample.phi = state.phi;
      }
      // Finished resamples are counted whether kept or not, so done reaches resamples unless a
      // cancel stops the workers.
      done.fetch_add(1);
    }
    const std::lock_guard lock(mutex);
    ++stopped;
    finished.notify_all();
  };

  // hardware_concurrency may report 0; the clamp keeps from 1 to resamples threads.
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  threads = static_cast<unsigned>(
      std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, options.resamples)));
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  {
    std::unique_lock lock(mutex);
    // The wait ends when all resamples are done or every worker has left its loop, as after a
    // cancel; every 100 ms progress is called without the lock held, so the callback never blocks
    // a worker that is leaving.
    while (done.load() < options.resamples && stopped < threads) {
      finished.wait_for(lock, std::chrono::milliseconds(100),
                        [&] { return done.load() >= options.resamples || stopped >= threads; });
      if (options.progress) {
        lock.unlock();
        options.progress(done.load(), options.resamples);
        lock.lock();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();
  // Workers leave early only on a cancel, so fewer done than asked means cancelled, and no figures
  // are computed.
  if (done.load() < options.resamples) {
    result.cancelled = true;
    return result;
  }

  std::array<std::vector<double>, 3> angles;
  std::vector<double> phis;
  for (const Resample& resample : result.resamples) {
    if (!resample.kept) {
      ++result.failed;
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      // Axes are lines, so the absolute cosine gives an angle of 0 to 90 degrees; min keeps
      // rounding above 1 out of acos.
      const double cosine = std::min(1.0, std::abs(resample.axes[axis].dot(best.stress.axes[axis])));
      angles[axis].push_back(std::acos(cosine) / kDegree);
    }
    phis.push_back(resample.phi);
  }
  if (phis.empty()) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion,
                       "none of the " + orientation::numberText(static_cast<double>(options.resamples)) +
                           " resamples could be inverted: the set is too small for a bootstrap");
  }
  const std::size_t kept = phis.size();
  const auto rank = [kept](double fraction, bool up) {
    const double position = fraction * static_cast<double>(kept);
    return static_cast<std::size_t>(up ? std::ceil(position) : std::floor(position));
  };
  for (int axis = 0; axis < 3; ++axis) {
    std::sort(angles[axis].begin(), angles[axis].end());
    // The cone is the ceil(0.95 n)-th smallest angle of n kept resamples. Example: n 200 gives
    // rank 190.
    result.cone95[axis] = atRank(angles[axis], rank(0.95, true));
  }
  std::sort(phis.begin(), phis.end());
  // Ranks floor(0.025 n) + 1 and ceil(0.975 n): for n 200 the 6th and 195th values, for n 10 the
  // 1st and 10th.
  result.phiLow = atRank(phis, rank(0.025, false) + 1);
  result.phiHigh = atRank(phis, rank(0.975, true));
  return result;
}

}  // namespace orvanta::stress
