// Stereonets of a large catalogue beside its conversion, in one run: the P
// and T axes of 1,000,000 fault-slip records projected, counted on the
// density grid, contoured and drawn into a PNG of 2000 x 2000 pixels
// through orvanta-cli's entry point, next to orvanta-cli usgs-to-slip of
// the same catalogue, each alone and then the two in turns. The
// application is made once here, so the plot's own start of Qt is not in
// these times. items_per_second is records per second. Then the
// plot's stages alone (reading with the axes and the count, the density
// grids with their contours, the picture), and the plot of 10,000 records:
// peak_rss_MB, the process's peak resident memory after each benchmark,
// shows that the plot of a million records needs no more memory than that
// of ten thousand (the benchmarks run in the order written here).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchFiles.h"
#include "cli/Cli.h"
#include "analysis/FigureBuild.h"
#include "stereonet/Figure.h"
#include "suitefiles/SuiteFiles.h"
#include "stereonet/Renderer.h"

namespace {

using namespace orvanta;

constexpr long kRecords = 1'000'000;
constexpr long kFewRecords = 10'000;

const bench::BenchFolder& folder() {
  static const bench::BenchFolder instance("stereonet-bench-");
  return instance;
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void cli(benchmark::State& state, const std::vector<std::string>& args, long records) {
  for (auto _ : state) {
    std::ostringstream out, err;
    if (cli::runCli(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * records);
  state.counters["peak_rss_MB"] = peakMegabytes();
}

std::vector<std::string> plotArgs(long records) {
  return {"plot", bench::faultSlipCatalogue(folder(), records), folder().file("pt.png"), "--show", "density",
          "--size", "2000"};
}

void BM_CliPlotPTDensityFewRecords(benchmark::State& state) { cli(state, plotArgs(kFewRecords), kFewRecords); }
BENCHMARK(BM_CliPlotPTDensityFewRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

void BM_CliPlotPTDensity(benchmark::State& state) { cli(state, plotArgs(kRecords), kRecords); }
BENCHMARK(BM_CliPlotPTDensity)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_CliUsgsToFaultSlip(benchmark::State& state) {
  cli(state, {"usgs-to-slip", bench::usgsCatalogue(folder(), kRecords), folder().file("slip-out.txt")}, kRecords);
}
BENCHMARK(BM_CliUsgsToFaultSlip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The plot and the conversion in turns, a pair an iteration, so that a
// machine whose speed drifts during the run slows both alike. The time is
// the pair's; plot_ms and conversion_ms are each one's mean wall-clock
// time and plot_over_conversion the ratio of their totals.
void BM_PlotBesideConversion(benchmark::State& state) {
  const std::vector<std::string> plot = plotArgs(kRecords);
  const std::vector<std::string> conversion = {"usgs-to-slip", bench::usgsCatalogue(folder(), kRecords),
                                               folder().file("slip-out.txt")};
  const auto seconds = [&state](const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const auto start = std::chrono::steady_clock::now();
    if (cli::runCli(args, out, err) != 0) state.SkipWithError(err.str().c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double plotSeconds = 0, conversionSeconds = 0;
  for (auto _ : state) {
    conversionSeconds += seconds(conversion);
    plotSeconds += seconds(plot);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plot_ms"] = 1000 * plotSeconds / n;
  state.counters["conversion_ms"] = 1000 * conversionSeconds / n;
  state.counters["plot_over_conversion"] = plotSeconds / conversionSeconds;
}
BENCHMARK(BM_PlotBesideConversion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);

stereonet::FigureOptions densityOnly() {
  stereonet::FigureOptions options;
  options.show = analysis::showFromList("density");
  return options;
}

// Reading, the axes of every record and their count on the grids.
void BM_StageReadAndCount(benchmark::State& state) {
  const std::string catalogue = bench::faultSlipCatalogue(folder(), kRecords);
  for (auto _ : state) {
    // Nothing shown: every record is read, its axes computed and counted,
    // and no grid is computed at the end.
    stereonet::FigureOptions options;
    options.show = stereonet::Show{false, false, false, false, false, false};
    benchmark::DoNotOptimize(analysis::buildFigure(std::vector<std::string>{catalogue}, std::nullopt, options, {}));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_StageReadAndCount)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The two density grids of a million axes each, and their contours.
void BM_StageDensityGrids(benchmark::State& state) {
  stereonet::DensityCounter p{stereonet::Net()}, t{stereonet::Net()};
  {
    // The counters of the catalogue's axes, filled once.
    suitefiles::SuiteFileReader reader(bench::faultSlipCatalogue(folder(), kRecords));
    while (const auto record = reader.nextFault()) {
      const stereonet::KinematicAxes axes = stereonet::kinematicAxes(record->fault, record->number);
      p.add(axes.p);
      t.add(axes.t);
    }
  }
  // Computed as the figure computes them: together, on every core.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (auto _ : state)
    for (const stereonet::DensityGrid& grid : stereonet::densities(
             {&p, &t}, stereonet::Kernel::ExponentialKamb, 3, stereonet::DensityUnit::StandardDeviations, threads))
      benchmark::DoNotOptimize(stereonet::contours(grid, stereonet::contourLevels(grid)));
}
BENCHMARK(BM_StageDensityGrids)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Drawing the figure of densities into a 2000-pixel PNG, in memory.
void BM_StagePicture(benchmark::State& state) {
  const stereonet::Figure figure =
      analysis::buildFigure(std::vector<std::string>{bench::faultSlipCatalogue(folder(), kRecords)}, std::nullopt, densityOnly(), {});
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    stereonet::writeFigure(figure, buffer, stereonet::ImageFormat::Png, 2000, "memory");
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(BM_StagePicture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
