// Files of the benchmarks: a folder removed at the end of the run, and
// seeded catalogues of USGS focal solutions and of the fault-slip records
// converted from them, made once per size and run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "convert/Conversions.h"
#include "textrec/SlotTable.h"

namespace orvanta::bench {

class BenchFolder {
 public:
  explicit BenchFolder(const std::string& prefix) {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A window that shows nothing, like orvanta-cli without --verbose.
class NoWindow : public textrec::WindowTarget {
 public:
  void drawText(std::string_view) override {}
  void endLine() override {}
};

// `count` USGS focal solutions in `folder` with angles to a tenth of a
// degree, as catalogues give them; made once.
inline std::string usgsCatalogue(const BenchFolder& folder, long count) {
  const std::string name = folder.file("usgs-" + std::to_string(count) + ".txt");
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

// The fault-slip records of the same catalogue; made once.
inline std::string faultSlipCatalogue(const BenchFolder& folder, long count) {
  const std::string name = folder.file("slip-" + std::to_string(count) + ".txt");
  if (std::filesystem::exists(name)) return name;
  textrec::SlotTable table;
  NoWindow window;
  convert::RunProgress progress;
  table.openInput(convert::kInputSlot, usgsCatalogue(folder, count));
  table.openOutput(convert::kOutputSlot, name);
  convert::usgsToFaultSlip(table, window, {}, progress);
  return name;
}

}  // namespace orvanta::bench
