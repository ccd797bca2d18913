// The stress figure of a large set, as plot --stress and the viewer draw it:
// N faults inverted with 100 resamples, the layer made and written as SVG
// and as a PNG of 1200 pixels. The layer keeps an evenly spaced sample of
// the faults (stereonet/Figure.h kMostFitsDrawn), so what grows with N is
// the fault set the inversion needs; svg_MiB stays put, and peak_rss_MiB
// (the process's peak after the benchmark; the sizes run smallest first)
// grows by the set alone. items_per_second is faults per second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QGuiApplication>

#include "Synthetic.h"
#include "stereonet/Renderer.h"
#include "stereonet/StressLayer.h"
#include "stress/Bootstrap.h"

namespace {

using namespace orvanta;

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_StressFigure(benchmark::State& state) {
  const int faults = static_cast<int>(state.range(0));
  const stress::testing::Truth truth{30, 60, 120, 0, 0.4};
  const stress::FaultSet set = stress::testing::syntheticFaults(truth.tensor(), faults, 11, 12);
  double svgBytes = 0;
  for (auto _ : state) {
    const stress::Inversion result = stress::invert(set);
    const stress::Bootstrap spread = stress::bootstrap(set, stress::PlaneChoice::First, result, {100, 0, 0, {}});
    const stereonet::Figure figure = stereonet::stressFigure(
        stereonet::Net{}, stereonet::stressLayer(set, result, &spread),
        {"synthetic.txt", "slip", "fault-slip records", static_cast<std::uint64_t>(faults), "\"synthetic.txt\""});
    for (const stereonet::ImageFormat format : {stereonet::ImageFormat::Svg, stereonet::ImageFormat::Png}) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      stereonet::writeFigure(figure, buffer, format, 1200, "stress");
      if (format == stereonet::ImageFormat::Svg) svgBytes = static_cast<double>(bytes.size());
      benchmark::DoNotOptimize(bytes.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * faults);
  state.counters["svg_MiB"] = svgBytes / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_StressFigure)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
