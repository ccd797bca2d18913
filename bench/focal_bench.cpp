// Focal mechanisms: a beachball traced at the sizes a map and a figure
// draw, and a catalogue map of 100,000 events painted whole (shorelines
// left out, so that GMT's own time is not counted), as plot-catalogue
// paints it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <random>

#include "stereonet/FocalRender.h"

namespace {

using namespace orvanta::stereonet;

void TraceBeachball(benchmark::State& state) {
  // One fixed tensor is traced at 24, 200 and 1200 cells.
  const MomentTensor m = MomentTensor::fromGlobalCmt(-0.27, -2.13, 2.40, -0.07, -1.32, -0.79);
  const int cells = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(traceBeachball(m, cells));
}
BENCHMARK(TraceBeachball)->Arg(24)->Arg(200)->Arg(1200)->Unit(benchmark::kMicrosecond);

CatalogueMap catalogue(std::size_t count) {
  // A fixed seed places the events in longitude 128 to 148, latitude 28 to 46 and depth 0 to 300.
  // The magnitude is 3 plus 4·u·u, which lies between 3 and 7 and is weighted toward the low end.
  std::mt19937_64 engine(2026);
  std::uniform_real_distribution<double> u(0, 1);
  CatalogueMap map;
  map.region = {128, 148, 28, 46};
  map.colour = CatalogueColour::Depth;
  map.title = "100,000 events";
  for (std::size_t k = 0; k < count; ++k) {
    CatalogueEvent e;
    e.longitude = 128 + 20 * u(engine);
    e.latitude = 28 + 18 * u(engine);
    e.depth = 300 * u(engine);
    e.magnitude = 3 + 4 * u(engine) * u(engine);
    // Every tenth event (k % 10 == 0) gets six random components in [-1, 1). The other 90,000 get
    // double couples from strike, dip and rake.
    if (k % 10 == 0)
      e.tensor = {2 * u(engine) - 1, 2 * u(engine) - 1, 2 * u(engine) - 1, 2 * u(engine) - 1, 2 * u(engine) - 1,
                  2 * u(engine) - 1};
    else
      e.tensor = MomentTensor::fromStrikeDipRake(360 * u(engine), 90 * u(engine), 360 * u(engine) - 180);
    map.events.push_back(e);
  }
  return map;
}

void CatalogueMap100k(benchmark::State& state) {
  const CatalogueMap map = catalogue(100000);
  // The image is made once and reused. A new painter is made each iteration and ends when it goes
  // out of scope.
  QImage image(2000, 2000, QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    paintCatalogueMap(painter, map, QSizeF(2000, 2000));
  }
}
// Three iterations are fixed, since each paints 100,000 events.
BENCHMARK(CatalogueMap100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform is set only when the variable is empty, so a platform already chosen
  // stands.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application lives for the whole run, before any painting starts.
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
