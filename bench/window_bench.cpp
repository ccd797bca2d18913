// The converter's window against orvanta-cli, in one run: both conversions
// of a catalogue of a million records chosen and run through the menus of
// Form1 on the scripted platform (offscreen), the same conversions through
// orvanta-cli's entry point, and a repaint of the canvas after a run, whose
// first line holds all the record numbers. items_per_second is records per
// second; a repaint should stay within a frame (16 ms). With
// ORVANTA_BENCH_PICTURE=file.png the window after the run is saved there.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "Canvas.h"
#include "Form1.h"
#include "cli/Cli.h"
#include "platform/ScriptedPlatform.h"

namespace {

using namespace orvanta;

constexpr long kRecords = 1'000'000;

const bench::BenchFolder& folder() {
  static const bench::BenchFolder instance("window-bench-");
  return instance;
}

// The converter's window on a scripted platform whose drive C: is the
// benchmark folder; C:\Orvanta holds the catalogues.
class Converter {
 public:
  Converter() {
    std::filesystem::create_directories(folder().path() / "Orvanta");
    platform_ = std::make_unique<platform::ScriptedPlatform>(folder().path(), "C:\\");
    window_ = std::make_unique<convert::Form1>(*platform_);
    platform_->showFirstWindow(*window_, platform::WindowStyle::Normal);
    QApplication::processEvents();
  }

  // Chooses a menu item, answering its input boxes with `answers`.
  void choose(const char* name, std::vector<std::string> answers = {}) {
    platform_->inputAnswers.insert(platform_->inputAnswers.end(), answers.begin(), answers.end());
    window_->findChild<QAction*>(QString::fromLatin1(name))->trigger();
  }
  convert::Canvas& canvas() { return *window_->findChild<convert::Canvas*>(QStringLiteral("canvas")); }
  bool failed() const { return !platform_->reportedErrors.empty(); }

 private:
  std::unique_ptr<platform::ScriptedPlatform> platform_;
  std::unique_ptr<convert::Form1> window_;
};

// The catalogue `name` in C:\Orvanta, copied there from the bench folder.
std::string inOrvanta(const std::string& source, const char* name) {
  const auto target = folder().path() / "Orvanta" / name;
  std::filesystem::create_directories(target.parent_path());
  if (!std::filesystem::exists(target)) std::filesystem::copy_file(source, target);
  return name;
}

// The output file of a run, new: a file that holds data would be asked
// about first.
std::string freshOutput() {
  std::filesystem::remove(folder().path() / "Orvanta" / "out.txt");
  return "out.txt";
}

// One conversion through the menus: the input and output files are chosen
// outside the timing, the run inside it, up to its closing message box.
void windowRun(benchmark::State& state, const char* input, const char* output, const char* run,
               const std::string& catalogue) {
  for (auto _ : state) {
    state.PauseTiming();
    auto converter = std::make_unique<Converter>();
    converter->choose(input, {catalogue});
    converter->choose(output, {freshOutput()});
    state.ResumeTiming();
    converter->choose(run);
    state.PauseTiming();
    if (converter->failed()) state.SkipWithError("the run failed");
    converter.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_WindowUsgsToFaultSlip(benchmark::State& state) {
  windowRun(state, "input1", "output1", "run1", inOrvanta(bench::usgsCatalogue(folder(), kRecords), "usgs.txt"));
}
BENCHMARK(BM_WindowUsgsToFaultSlip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_WindowFaultSlipToPseudoFocal(benchmark::State& state) {
  windowRun(state, "input2", "output2", "run2",
            inOrvanta(bench::faultSlipCatalogue(folder(), kRecords), "slip.txt"));
}
BENCHMARK(BM_WindowFaultSlipToPseudoFocal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The same conversion through orvanta-cli's entry point, files named as
// on its command line.
void cliRun(benchmark::State& state, const char* subcommand, const std::string& catalogue) {
  const std::vector<std::string> args = {subcommand, catalogue, folder().file("cli-out.txt")};
  for (auto _ : state) {
    std::ostringstream out, err;
    if (cli::runCli(args, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_CliUsgsToFaultSlip(benchmark::State& state) {
  cliRun(state, "usgs-to-slip", bench::usgsCatalogue(folder(), kRecords));
}
BENCHMARK(BM_CliUsgsToFaultSlip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_CliFaultSlipToPseudoFocal(benchmark::State& state) {
  cliRun(state, "slip-to-focal", bench::faultSlipCatalogue(folder(), kRecords));
}
BENCHMARK(BM_CliFaultSlipToPseudoFocal)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A whole repaint of the canvas after a run of a million records: the
// first line holds " 1  2  3 ... 1000000 Done!".
void BM_CanvasRepaintAfterRun(benchmark::State& state) {
  Converter converter;
  converter.choose("input1", {inOrvanta(bench::usgsCatalogue(folder(), kRecords), "usgs.txt")});
  converter.choose("output1", {freshOutput()});
  converter.choose("run1");
  if (converter.failed()) state.SkipWithError("the run failed");
  convert::Canvas& canvas = converter.canvas();
  // The canvas keeps what can reach the right edge of the widest window.
  state.counters["line bytes kept"] = static_cast<double>(canvas.lines().front().size());
  state.counters["line bytes printed"] =
      static_cast<double>(canvas.lines().front().size() + canvas.droppedBytes());
  for (auto _ : state) canvas.repaint();
  // A picture of the window after the run, for looking at what the repaint drew.
  if (const char* picture = std::getenv("ORVANTA_BENCH_PICTURE"))
    canvas.window()->grab().save(QString::fromLocal8Bit(picture), "PNG");
}
BENCHMARK(BM_CanvasRepaintAfterRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// Record numbers printed on one line of a canvas that is not shown, as a
// run prints them: items_per_second is numbers per second, and "kept bytes"
// what the canvas holds of the line afterwards, the same for a thousand
// numbers as for ten million.
void BM_CanvasPrintsRecordNumbers(benchmark::State& state) {
  const auto count = state.range(0);
  std::size_t kept = 0;
  for (auto _ : state) {
    convert::Canvas canvas;
    std::array<textrec::PrintItem, 1> number = {{{{}, textrec::Separator::Adjacent}}};
    for (std::int64_t k = 1; k <= count; ++k) {
      number[0].value = static_cast<double>(k);
      textrec::SlotTable::print(canvas, number);
    }
    kept = canvas.lines().front().size();
  }
  state.counters["kept bytes"] = static_cast<double>(kept);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CanvasPrintsRecordNumbers)->Arg(1'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Offscreen whatever the environment says, so that the benchmark runs
  // the same on a desktop, over ssh and in CI.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
