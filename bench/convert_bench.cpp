// Throughput of the converter: whole runs of both conversions over a
// catalogue of records, and the per-record computations alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "convert/Conversions.h"
#include "convert/FaultSlip.h"
#include "textrec/SlotTable.h"

namespace {

using namespace orvanta;

// A folder for the benchmark files, removed at the end of the run.
class BenchFolder {
 public:
  BenchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("convert-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

const BenchFolder& folder() {
  static const BenchFolder instance;
  return instance;
}

// A window that shows nothing, like orvanta-cli without --verbose.
class NoWindow : public textrec::WindowTarget {
 public:
  void drawText(std::string_view) override {}
  void endLine() override {}
};

// A catalogue of `count` USGS focal solutions with varied angles.
std::string usgsCatalogue(long count) {
  const std::string name = folder().file("usgs-" + std::to_string(count) + ".txt");
  if (std::filesystem::exists(name)) return name;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> azimuth(0, 3599), dip(1, 899), rake(-1799, 1799);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fprintf(f, "%ld\r\n", count);
  for (long i = 0; i < count; ++i)
    std::fprintf(f, "%.1f %.1f %.1f\r\n", azimuth(random) / 10.0, dip(random) / 10.0, rake(random) / 10.0);
  std::fclose(f);
  return name;
}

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
  runConversion(state, usgsCatalogue(state.range(0)), &convert::usgsToFaultSlip);
}
BENCHMARK(BM_UsgsToFaultSlip)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FaultSlipToPseudoFocal(benchmark::State& state) {
  // The fault-slip records of the same catalogue.
  const std::string slip = folder().file("slip-" + std::to_string(state.range(0)) + ".txt");
  if (!std::filesystem::exists(slip)) {
    textrec::SlotTable slots;
    NoWindow window;
    convert::RunProgress progress;
    slots.openInput(convert::kInputSlot, usgsCatalogue(state.range(0)));
    slots.openOutput(convert::kOutputSlot, slip);
    convert::usgsToFaultSlip(slots, window, {}, progress);
  }
  runConversion(state, slip, &convert::faultSlipToPseudoFocal);
}
BENCHMARK(BM_FaultSlipToPseudoFocal)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FaultSlipFromFocal(benchmark::State& state) {
  double rake = -179;
  for (auto _ : state) {
    benchmark::DoNotOptimize(convert::faultSlipFromFocal({123.4, 56.7, rake}));
    rake = rake > 178 ? -179 : rake + 1.3;
  }
}
BENCHMARK(BM_FaultSlipFromFocal);

}  // namespace
