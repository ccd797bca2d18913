#include "stress/Bootstrap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Synthetic.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

using testing::axisAngle;
using testing::syntheticFaults;
using testing::Truth;

// Seed 0, resample 0 is Philox4x32-10 at counter 0 and key 0: the known
// answer published with Random123 (its kat_vectors file).
TEST(ResampleStream, FirstBlockIsPhiloxKnownAnswer) {
  ResampleStream stream(0, 0);
  EXPECT_EQ(stream.next(), 0x6627e8d5u);
  EXPECT_EQ(stream.next(), 0xe169c58du);
  EXPECT_EQ(stream.next(), 0xbc57ac4cu);
  EXPECT_EQ(stream.next(), 0x9b00dbd8u);
}

// The first draws of a resample, pinned: a change of the key, the counter or
// the draw changes every seeded bootstrap's figures.
TEST(ResampleStream, FirstDrawsArePinned) {
  ResampleStream stream(20261213, 7);
  std::vector<std::uint32_t> draws;
  for (int k = 0; k < 10; ++k) draws.push_back(stream.below(1000));
  EXPECT_EQ(draws, (std::vector<std::uint32_t>{106, 375, 876, 312, 907, 425, 218, 300, 794, 221}));

  // Seeds and resamples beyond 32 bits reach the counter: no two streams of
  // this table agree on their first word.
  const std::uint64_t high = std::uint64_t{1} << 32;
  const std::uint32_t firsts[] = {ResampleStream(1, 0).next(), ResampleStream(1 + high, 0).next(),
                                  ResampleStream(1, high).next(), ResampleStream(0, 1).next()};
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(firsts[a], firsts[b]) << a << ' ' << b;
  }
}

TEST(ResampleStream, BelowIsUniformOverSmallRanges) {
  ResampleStream stream(5, 5);
  int counts[3] = {};
  for (int k = 0; k < 30000; ++k) ++counts[stream.below(3)];
  for (const int count : counts) EXPECT_NEAR(count, 10000, 400);
  EXPECT_EQ(stream.below(1), 0u);
}

// The same seed gives the same bytes with 1, 2 and 5 threads.
TEST(Bootstrap, SeededRunsAgreeAcrossThreadCounts) {
  const Truth truth{40, 60, 250, 25, 0.4};
  const FaultSet set = syntheticFaults(truth.tensor(), 25, 11, 10);
  const Inversion best = invert(set);
  std::vector<Bootstrap> runs;
  for (const unsigned threads : {1u, 2u, 5u}) {
    runs.push_back(bootstrap(set, PlaneChoice::First, best, {120, 99, threads, {}}));
  }
  for (const Bootstrap& run : runs) {
    ASSERT_EQ(run.resamples.size(), 120u);
    for (std::size_t k = 0; k < run.resamples.size(); ++k) {
      const Resample& a = run.resamples[k];
      const Resample& b = runs[0].resamples[k];
      ASSERT_EQ(a.kept, b.kept);
      EXPECT_EQ(std::memcmp(&a.phi, &b.phi, sizeof(double)), 0) << k;
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(std::memcmp(a.axes[axis].data(), b.axes[axis].data(), 3 * sizeof(double)), 0);
      }
    }
    EXPECT_EQ(run.cone95, runs[0].cone95);
    EXPECT_EQ(run.phiLow, runs[0].phiLow);
    EXPECT_EQ(run.phiHigh, runs[0].phiHigh);
  }
  // Another seed draws other resamples.
  const Bootstrap other = bootstrap(set, PlaneChoice::First, best, {120, 100, 2, {}});
  EXPECT_NE(other.cone95, runs[0].cone95);
}

// Slips turned by 10 degrees of gaussian noise: over twelve data sets the
// true axes lie inside their 95% cones and the true phi inside its interval
// in nearly every set (a 95% region misses about one set in twenty; at
// most two misses in twelve).
TEST(Bootstrap, TrueTensorLiesInsideTheConesAndInterval) {
  const Truth truth{120, 70, 20, 5, 0.35};
  const auto axes = truth.axes();
  int inside[4] = {};
  const int sets = 12;
  for (int seed = 0; seed < sets; ++seed) {
    const FaultSet set = syntheticFaults(truth.tensor(), 30, 1000 + seed, 10);
    const Inversion best = invert(set);
    const Bootstrap result = bootstrap(set, PlaneChoice::First, best, {200, 7, 0, {}});
    EXPECT_EQ(result.failed, 0u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GT(result.cone95[k], 0.5);
      EXPECT_LT(result.cone95[k], 45);
      if (axisAngle(best.stress.axes[k], axes[k]) <= result.cone95[k]) ++inside[k];
    }
    EXPECT_LT(result.phiLow, best.stress.phi);
    EXPECT_GT(result.phiHigh, best.stress.phi);
    if (result.phiLow <= truth.phi && truth.phi <= result.phiHigh) ++inside[3];
  }
  for (int k = 0; k < 4; ++k) EXPECT_GE(inside[k], sets - 2) << (k < 3 ? "sigma" : "phi") << k + 1;
}

TEST(Bootstrap, ProgressIsReportedUpToTheTotal) {
  const Truth truth{40, 60, 250, 25, 0.4};
  const FaultSet set = syntheticFaults(truth.tensor(), 20, 3, 10);
  const Inversion best = invert(set);
  std::size_t last = 0, total = 0;
  bootstrap(set, PlaneChoice::First, best,
            {50, 1, 2, [&](std::size_t done, std::size_t all) {
               EXPECT_GE(done, last);
               last = done;
               total = all;
             }});
  EXPECT_EQ(last, 50u);
  EXPECT_EQ(total, 50u);
  EXPECT_THROW(bootstrap(set, PlaneChoice::First, best, {0, 1, 2, {}}), orientation::DomainError);
}

}  // namespace
}  // namespace orvanta::stress
