// Throughput of the converter: whole runs of both conversions over a
// catalogue of records (reading, converting and writing), and the
// per-record computations alone; items_per_second is records per second.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchFiles.h"
#include "convert/Conversions.h"
#include "convert/FaultSlip.h"
#include "textrec/SlotTable.h"

namespace {

using namespace orvanta;

const bench::BenchFolder& folder() {
  static const bench::BenchFolder instance("convert-bench-");
  return instance;
}

using bench::NoWindow;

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
  runConversion(state, bench::usgsCatalogue(folder(), state.range(0)), &convert::usgsToFaultSlip);
}
BENCHMARK(BM_UsgsToFaultSlip)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FaultSlipToPseudoFocal(benchmark::State& state) {
  const std::string slip = bench::faultSlipCatalogue(folder(), state.range(0));
  runConversion(state, slip, &convert::faultSlipToPseudoFocal);
}
BENCHMARK(BM_FaultSlipToPseudoFocal)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FaultSlipFromFocal(benchmark::State& state) {
  double rake = -179;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert::faultSlipFromFocal({123.4, 56.7, rake}));
    rake = rake > 178 ? -179 : rake + 1.3;
  }
  state.SetItemsProcessed(state.iterations());  // records per second
}
BENCHMARK(BM_FaultSlipFromFocal);

void BM_AuxiliaryPlane(benchmark::State& state) {
  double plunge = -89;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert::auxiliaryPlane({56.7, 123.4, plunge, 301.2}));
    plunge = plunge > 88 ? -89 : plunge + 1.3;
  }
  state.SetItemsProcessed(state.iterations());  // records per second
}
BENCHMARK(BM_AuxiliaryPlane);

}  // namespace
