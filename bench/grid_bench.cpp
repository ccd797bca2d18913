// The damped grid inversion at the size of a published regional study: a
// synthetic map of 5 x 4 nodes holding 3,256 focal mechanisms (nodes of 35
// to 450), the stress turning smoothly across the map, slips with 10
// degrees of noise, damping 2. One damped solve (linear and refined), the
// trade-off curve of --damping auto, and the bootstrap of 2,000 resamples
// (every node resampled, all nodes solved together per resample) on every
// core, for the given planes and for random planes with F 0.5. Times are
// wall-clock seconds; run it under /usr/bin/time -v for the peak memory.
#include <benchmark/benchmark.h>

#include <array>
#include <numeric>
#include <thread>

#include "Synthetic.h"
#include "stress/GridInversion.h"

namespace {

using namespace orvanta;

constexpr std::size_t kResamples = 2000;
// Mechanisms per node, placed over the map out of order.
constexpr std::array<int, 20> kSizes = {398, 35, 141, 60, 305, 83, 450, 70, 196, 35,
                                        58, 265, 80, 349, 99, 50, 228, 118, 69, 167};
static_assert(std::accumulate(kSizes.begin(), kSizes.end(), 0) == 3256);

stress::FaultSet paired(const stress::FaultSet& set) {
  stress::FaultSet result;
  result.paired = true;
  for (const stress::Fault& fault : set.faults) {
    result.faults.push_back(fault);
    const bool turn = fault.slip.z() > 0;
    result.faults.push_back({turn ? Eigen::Vector3d(-fault.slip) : fault.slip,
                             turn ? Eigen::Vector3d(-fault.normal) : fault.normal});
  }
  return result;
}

const stress::Grid& grid() {
  static const stress::Grid map = [] {
    std::vector<stress::GridNode> nodes;
    for (int i = 0; i < 20; ++i) {
      const int x = i % 5, y = i / 5;
      const double trend = 20.0 + 8 * x + 5 * y;
      const stress::testing::Truth truth{trend, 10 + 3.0 * y, trend + 90, 20, 0.3 + 0.05 * x};
      stress::GridNode node;
      node.at = {static_cast<double>(x), static_cast<double>(y), 0, 0};
      node.set = paired(stress::testing::syntheticFaults(truth.tensor(), kSizes[i], 500 + i, 10));
      nodes.push_back(std::move(node));
    }
    return stress::gridOf(std::move(nodes), 2, 1);
  }();
  return map;
}

void BM_DampedSolve(benchmark::State& state) {
  const auto method = state.range(0) == 0 ? stress::GridMethod::Linear : stress::GridMethod::Refined;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stress::invertGrid(grid(), {method, 2, stress::GridPlanes::First, 0.5}));
  }
  state.counters["mechanisms"] = 3256;
}
BENCHMARK(BM_DampedSolve)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

void BM_TradeOff(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(stress::tradeOff(grid(), stress::defaultDampings()));
}
BENCHMARK(BM_TradeOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

// Arg 0: the given planes; 1: random planes, F 0.5.
void BM_Bootstrap(benchmark::State& state) {
  const stress::GridOptions options{stress::GridMethod::Refined, 2,
                                    state.range(0) == 0 ? stress::GridPlanes::First : stress::GridPlanes::Random,
                                    0.5};
  const stress::GridResult best = stress::invertGrid(grid(), options);
  std::size_t failed = 0;
  for (auto _ : state) {
    const stress::GridBootstrap spread = stress::bootstrapGrid(grid(), options, best, {kResamples, 1, 0, {}});
    failed = spread.failed;
    benchmark::DoNotOptimize(spread);
  }
  state.counters["resamples"] = kResamples;
  state.counters["failed"] = static_cast<double>(failed);
  state.counters["threads"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_Bootstrap)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
