// Throughput of the converter: whole runs of both conversions over a
// catalogue of records (reading, converting and writing), and the
// per-record computations alone; items_per_second is records per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "convert/Conversions.h"
#include "convert/FaultSlip.h"
#include "textrec/SlotTable.h"

namespace {

using namespace orvanta;

// A function-local static, so the folder is made on the first call and removed at exit. All
// benchmarks share it, and so each catalogue is made only once.
const bench::BenchFolder& folder() {
  static const bench::BenchFolder instance("convert-bench-");
  return instance;
}

using bench::NoWindow;

// Each iteration opens a fresh SlotTable on the input and out.txt, so opening the files is timed.
// Items processed are iterations times range(0), the record count the catalogue was made with.
void runConversion(benchmark::State& state, const std::string& input,
                   void (*conversion)(textrec::SlotTable&, textrec::WindowTarget&, const convert::RunFiles&,
                                      convert::RunProgress&)) {
  const std::string output = folder().file("out.txt");
  NoWindow window;
  convert::RunProgress progress;
  for (auto _ : state) {
    textrec::SlotTable slots;
    slots.openInput(convert::kInputSlot, input);
    slots.openOutput(convert::kOutputSlot, output);
    conversion(slots, window, {input, output}, progress);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UsgsToFaultSlip(benchmark::State& state) {
  // The catalogue is made before runConversion's timed loop, so its writing is not counted.
  runConversion(state, bench::usgsCatalogue(folder(), state.range(0)), &convert::usgsToFaultSlip);
}
BENCHMARK(BM_UsgsToFaultSlip)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FaultSlipToPseudoFocal(benchmark::State& state) {
  // faultSlipCatalogue itself runs one usgsToFaultSlip over the USGS catalogue of the same size,
  // outside the timing.
  const std::string slip = bench::faultSlipCatalogue(folder(), state.range(0));
  runConversion(state, slip, &convert::faultSlipToPseudoFocal);
}
BENCHMARK(BM_FaultSlipToPseudoFocal)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FaultSlipFromFocal(benchmark::State& state) {
  double rake = -179;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert::faultSlipFromFocal({123.4, 56.7, rake}));
    // The rake steps by 1.3 from -179 and wraps back to -179 once it passes 178, so each call sees
    // a different input. For example, 275 steps give 178.5, and the next value is -179.
    rake = rake > 178 ? -179 : rake + 1.3;
  }
  state.SetItemsProcessed(state.iterations());  // records per second
}
BENCHMARK(BM_FaultSlipFromFocal);

// A run's slip axes: focal solutions to a tenth of a degree, as catalogues
// write them, one by one with the run's memo, and a batch of them at once.
std::vector<convert::FocalSolution> tenthsCatalogue() {
  // A fixed seed gives the same 4,096 solutions every run: strikes 0 to 359.9, dips 0 to 89.9 and
  // rakes -180 to 179.9, all in tenths.
  std::mt19937 random(20261214);
  std::vector<convert::FocalSolution> focals(4096);
  for (convert::FocalSolution& focal : focals)
    focal = {static_cast<double>(random() % 3600) / 10, static_cast<double>(random() % 900) / 10,
             static_cast<double>(random() % 3600) / 10 - 180};
  return focals;
}

void BM_FaultSlipFromFocalWithMemo(benchmark::State& state) {
  const std::vector<convert::FocalSolution> focals = tenthsCatalogue();
  // The memo outlives the iterations, so every pass after the first runs with whatever the earlier
  // passes left in it.
  convert::SlipAxisMemo memo;
  for (auto _ : state) {
    for (const convert::FocalSolution& focal : focals) benchmark::DoNotOptimize(convert::faultSlipFromFocal(focal, memo));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(focals.size()));
}
BENCHMARK(BM_FaultSlipFromFocalWithMemo);

void BM_FaultSlipsFromFocals(benchmark::State& state) {
  const std::vector<convert::FocalSolution> focals = tenthsCatalogue();
  // The output is sized once to match the input, and each iteration writes into the same buffer.
  std::vector<convert::FaultSlip> slips(focals.size());
  convert::SlipAxisMemo memo;
  for (auto _ : state) {
    convert::faultSlipsFromFocals(focals, memo, slips);
    benchmark::DoNotOptimize(slips.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(focals.size()));
}
BENCHMARK(BM_FaultSlipsFromFocals);

void BM_AuxiliaryPlane(benchmark::State& state) {
  double plunge = -89;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert::auxiliaryPlane({56.7, 123.4, plunge, 301.2}));
    // The plunge wraps the same way, from -89 up to just past 88.
    plunge = plunge > 88 ? -89 : plunge + 1.3;
  }
  state.SetItemsProcessed(state.iterations());  // records per second
}
BENCHMARK(BM_AuxiliaryPlane);

}  // namespace
