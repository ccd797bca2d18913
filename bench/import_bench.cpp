// The imports against the converter, side by side in one run: a psmeca file
// of N lines imported into a USGS file (what orvanta-cli import-focal does)
// and a USGS file of N records converted into fault-slip records (what
// orvanta-cli usgs-to-slip does), both from file to file; a field table
// imported into a fault-slip file; and a QuakeML document of N events read
// as a stream. items_per_second is records per second; peak_rss_MiB is the
// process's peak resident memory after the benchmark, which stays put from
// the smaller to the larger N when memory is flat in the record count (the
// sizes run smallest first).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "BenchFiles.h"
#include "convert/Conversions.h"
#include "suitefiles/ImportFaults.h"
#include "suitefiles/ImportFocal.h"
#include "textrec/SlotTable.h"

namespace {

using namespace orvanta;

const bench::BenchFolder& folder() {
  static const bench::BenchFolder instance("import-bench-");
  return instance;
}

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// `count` psmeca-a lines (angles to a tenth, a title on every third line,
// the plotting position on every fifth), made once.
std::string psmecaFile(long count) {
  const std::string name = folder().file("psmeca-" + std::to_string(count) + ".txt");
  if (std::filesystem::exists(name)) return name;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> azimuth(0, 3599), dip(1, 899), rake(-1799, 1799), position(0, 99999);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fprintf(f, "# lon lat depth strike dip rake mag\n");
  for (long i = 0; i < count; ++i) {
    std::fprintf(f, "%.3f %.3f %.1f %.1f %.1f %.1f %.1f", position(random) / 1000.0, position(random) / 2000.0,
                 position(random) / 1000.0, azimuth(random) / 10.0, dip(random) / 10.0, rake(random) / 10.0,
                 3 + position(random) / 25000.0);
    if (i % 5 == 0) std::fprintf(f, " %.2f %.2f", position(random) / 1000.0, position(random) / 2000.0);
    if (i % 3 == 0) std::fprintf(f, " Event_%ld", i);
    std::fputc('\n', f);
  }
  std::fclose(f);
  return name;
}

// `count` field lines with a sense column, made once.
std::string fieldFile(long count) {
  const std::string name = folder().file("field-" + std::to_string(count) + ".txt");
  if (std::filesystem::exists(name)) return name;
  std::mt19937 random(13);
  std::uniform_int_distribution<int> azimuth(0, 359), dip(10, 85), pitch(10, 80), end(0, 3);
  static const char* const kEnds[] = {"N", "E", "S", "W"};
  static const char* const kSenses[] = {"N", "R", "D", "S"};
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fprintf(f, "#Strike Dip Rake Sense\n");
  for (long i = 0; i < count; ++i) {
    const int strike = azimuth(random);
    // A rake letter on neither end of a north-south or east-west strike
    // would be refused: keep those strikes off the exact axes.
    std::fprintf(f, "%d %d %d%s %s\n", strike % 90 == 0 ? strike + 1 : strike, dip(random), pitch(random),
                 kEnds[end(random)], kSenses[end(random)]);
  }
  std::fclose(f);
  return name;
}

// `count` QuakeML events, each with one focal mechanism, made once.
std::string quakeMlFile(long count) {
  const std::string name = folder().file("events-" + std::to_string(count) + ".xml");
  if (std::filesystem::exists(name)) return name;
  std::mt19937 random(17);
  std::uniform_int_distribution<int> azimuth(0, 3599), dip(1, 899), rake(-1799, 1799);
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fprintf(f, "<?xml version=\"1.0\"?>\n<q:quakeml xmlns:q=\"http://quakeml.org/xmlns/quakeml/1.2\" "
                  "xmlns=\"http://quakeml.org/xmlns/bed/1.2\">\n<eventParameters publicID=\"smi:b/c\">\n");
  for (long i = 0; i < count; ++i) {
    std::fprintf(f,
                 "<event publicID=\"smi:b/e%ld\"><preferredFocalMechanismID>smi:b/f%ld</preferredFocalMechanismID>"
                 "<focalMechanism publicID=\"smi:b/f%ld\"><nodalPlanes preferredPlane=\"1\"><nodalPlane1>"
                 "<strike><value>%.1f</value></strike><dip><value>%.1f</value></dip><rake><value>%.1f</value></rake>"
                 "</nodalPlane1></nodalPlanes></focalMechanism></event>\n",
                 i, i, i, azimuth(random) / 10.0, dip(random) / 10.0, rake(random) / 10.0);
  }
  std::fprintf(f, "</eventParameters>\n</q:quakeml>\n");
  std::fclose(f);
  return name;
}

template <class Import>
void runImport(benchmark::State& state, const std::string& input, Import import) {
  const std::string output = folder().file("out.txt");
  for (auto _ : state) {
    std::ifstream in(input, std::ios::binary);
    textrec::SlotTable slots;
    slots.openOutput(3, output);
    import(in, slots);
    slots.closeAll();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_rss_MiB"] = peakMiB();
}

void BM_ImportFocalPsmeca(benchmark::State& state) {
  runImport(state, psmecaFile(state.range(0)), [](std::istream& in, textrec::SlotTable& slots) {
    suitefiles::importFocalSolutions(in, "psmeca", {suitefiles::FocalFormat::PsmecaA, 0, false}, slots, 3,
                                     folder().path(), {});
  });
}
BENCHMARK(BM_ImportFocalPsmeca)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// orvanta-cli usgs-to-slip's run: the converter's core from file to file.
void BM_UsgsToSlip(benchmark::State& state) {
  const std::string input = bench::usgsCatalogue(folder(), state.range(0));
  const std::string output = folder().file("out.txt");
  bench::NoWindow window;
  convert::RunProgress progress;
  for (auto _ : state) {
    textrec::SlotTable slots;
    slots.openInput(convert::kInputSlot, input);
    slots.openOutput(convert::kOutputSlot, output);
    convert::usgsToFaultSlip(slots, window, {input, output}, progress);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["peak_rss_MiB"] = peakMiB();
}
BENCHMARK(BM_UsgsToSlip)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ImportFaultsField(benchmark::State& state) {
  runImport(state, fieldFile(state.range(0)), [](std::istream& in, textrec::SlotTable& slots) {
    suitefiles::importFieldFaults(in, "field", {std::nullopt, false}, slots, 3, folder().path(), {});
  });
}
BENCHMARK(BM_ImportFaultsField)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ImportFocalQuakeMl(benchmark::State& state) {
  runImport(state, quakeMlFile(state.range(0)), [](std::istream& in, textrec::SlotTable& slots) {
    suitefiles::importFocalSolutions(in, "events", {suitefiles::FocalFormat::QuakeMl, 0, false}, slots, 3,
                                     folder().path(), {});
  });
}
BENCHMARK(BM_ImportFocalQuakeMl)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
