// Throughput of record files: print statements of fault-slip records in
// zones, and the free-format reader taking them back field by field.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "textrec/Number.h"
#include "textrec/SlotTable.h"

namespace {

using orvanta::textrec::PrintItem;
using orvanta::textrec::Separator;
using orvanta::textrec::SlotTable;

// A folder for the benchmark files, removed at the end of the run.
class BenchFolder {
 public:
  BenchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("textrec-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

const BenchFolder& folder() {
  static const BenchFolder instance;
  return instance;
}

// Writes a file of `records` fault-slip records headed by their count, as
// the converter writes them (dip, dip direction, plunge and trend, the
// first three in zones, one array of items reused); its size.
std::size_t writeRecords(SlotTable& slots, const std::string& path, int records) {
  slots.openOutput(3, path);
  slots.print(3, {{records, Separator::LineEnd}});
  std::array<PrintItem, 4> line = {{{{}, Separator::Zone}, {{}, Separator::Zone}, {{}, Separator::Zone},
                                    {{}, Separator::LineEnd}}};
  for (int i = 0; i < records; ++i) {
    line[0].value = 30.5 + i % 60;
    line[1].value = static_cast<double>(i % 360);
    line[2].value = -26.25 + i % 50;
    line[3].value = (i * 7) % 361;
    slots.print(3, line);
  }
  slots.close(3);
  return std::filesystem::file_size(path);
}

void BM_PrintRecords(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string path = folder().file("print.txt");
  SlotTable slots;
  std::size_t bytes = 0;
  for (auto _ : state) bytes = writeRecords(slots, path, records);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * records);  // records per second
}
BENCHMARK(BM_PrintRecords)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ReadFields(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string path = folder().file("read.txt");
  SlotTable slots;
  const std::size_t bytes = writeRecords(slots, path, records);
  const int fields = 1 + 4 * records;
  for (auto _ : state) {
    slots.openInput(2, path);
    for (int i = 0; i < fields; ++i) benchmark::DoNotOptimize(slots.readField(2));
    slots.close(2);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(state.iterations() * fields);  // fields per second
}
BENCHMARK(BM_ReadFields)->Arg(10'000)->Unit(benchmark::kMillisecond);

// Number rendering: items per second. Arg 0: a mix of whole numbers,
// short decimals, values that need rounding to 15 digits and exponents;
// arg 1: angles to a tenth of a degree, as catalogues hold them.
void BM_PrintForm(benchmark::State& state) {
  std::vector<double> values = {45, -30, 1.0 / 3.0, 180 - 30.1, 1e15, 2.5e-7, 123456.789, 90 - 60.4};
  if (state.range(0) == 1) {
    values.clear();
    for (int i = 0; i < 3600; i += 7) values.push_back(i / 10.0);
  }
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(orvanta::textrec::printForm(values[i++ % values.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintForm)->Arg(0)->Arg(1);

// Field reading of the text alone: the number grammar and its value.
void BM_ParseDecimal(benchmark::State& state) {
  const std::vector<std::string> fields = {"45", "-30", "123.4", "045.50", "1E3", "-.25", "0.333333333333333"};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(orvanta::textrec::parseDecimal(fields[i++ % fields.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseDecimal);

}  // namespace
