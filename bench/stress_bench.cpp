// The stress inversion at scale: 100,000 faults slipping along the resolved
// shear of a known tensor with 10 degrees of noise. One inversion (linear
// step and refinement), the bootstrap of 1,000 resamples on every core, and
// beside them, in the same run, the linear step alone written with numpy
// (bench/peers/stress_linear_numpy.py): one inversion and 1,000 resamples.
// Times are wall-clock seconds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "BenchFiles.h"
#include "Synthetic.h"
#include "stress/Bootstrap.h"
#include "stress/Inversion.h"

namespace {

using namespace orvanta;

constexpr int kFaults = 100000;
constexpr std::size_t kResamples = 1000;

const stress::FaultSet& faults() {
  static const stress::FaultSet set = [] {
    const stress::testing::Truth truth{120, 70, 20, 5, 0.35};
    return stress::testing::syntheticFaults(truth.tensor(), kFaults, 2026, 10);
  }();
  return set;
}

void BM_Invert(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(stress::invert(faults()));
  state.counters["faults"] = kFaults;
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Bootstrap(benchmark::State& state) {
  const stress::Inversion best = stress::invert(faults());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        stress::bootstrap(faults(), stress::PlaneChoice::First, best, {kResamples, 1, 0, {}}));
  }
  state.counters["faults"] = kFaults;
  state.counters["resamples"] = kResamples;
  state.counters["threads"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_Bootstrap)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The numpy peer, timed by itself on its numpy work; arg 0: one inversion,
// arg 1: the resamples.
void BM_NumpyLinearStep(benchmark::State& state) {
  static const bench::BenchFolder folder("stress-bench-");
  const std::string table = folder.file("faults.txt");
  {
    std::ofstream out(table);
    out.precision(17);
    for (const stress::Fault& f : faults().faults) {
      out << f.normal.x() << ' ' << f.normal.y() << ' ' << f.normal.z() << ' ' << f.slip.x()
          << ' ' << f.slip.y() << ' ' << f.slip.z() << '\n';
    }
  }
  const std::string command = "/usr/bin/python3 " STRESS_PEERS "/stress_linear_numpy.py " +
                              table + ' ' + std::to_string(state.range(0) == 0 ? 0 : kResamples);
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double one = 0, all = 0;
    const int read = pipe != nullptr ? std::fscanf(pipe, "%lf %lf", &one, &all) : 0;
    if (pipe == nullptr || pclose(pipe) != 0 || read != 2) {
      state.SkipWithError("the numpy peer did not run (python3 with numpy needed)");
      return;
    }
    state.SetIterationTime(state.range(0) == 0 ? one : all);
  }
  state.counters["faults"] = kFaults;
  if (state.range(0) == 1) state.counters["resamples"] = kResamples;
}
BENCHMARK(BM_NumpyLinearStep)
    ->ArgName("resamples")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
