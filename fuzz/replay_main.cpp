// Runs a fuzz target's entry point over every file of a corpus folder, so
// that saved inputs replay as an ordinary test in every build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Defined by whichever fuzz target this file is linked with; its return value is ignored below.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  // Sorting gives a fixed replay order whatever order the folder listing returns, so a failing
  // input turns up at the same point each run.
  std::sort(inputs.begin(), inputs.end());
  // A folder with no regular files exits with 1 rather than passing as zero inputs.
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs in %s\n", argv[1]);
    return 1;
  }
  for (const auto& input : inputs) {
    std::FILE* f = std::fopen(input.c_str(), "rb");
    if (f == nullptr) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    // The file is gathered in 4096-byte chunks until fread returns 0; an empty file still replays
    // with a size of 0.
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(f);
    // The name is printed before the call, so the last name printed identifies an input that
    // aborts the target.
    std::printf("%s (%zu bytes)\n", input.filename().c_str(), bytes.size());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return 0;
}
