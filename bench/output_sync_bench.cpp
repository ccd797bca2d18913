// What making a finished output durable costs, way by way: a file of the
// size of usgs-to-slip's output for 1,000,000 records (48.7 MB) written in
// the slot's 256 KiB blocks at the pace of a conversion (the writes spread
// over a given time, the processor busy between them), then made durable
// and linked into place as PendingOutput does, in turns:
//   none                  no sync at all (the floor: not durable)
//   fsync                 fsync of the file, then of the folder
//   fdatasync             fdatasync of the file, then fsync of the folder
//   sync_file_range       as fdatasync, with the write-back of what was
//                         written started every 20 ms meanwhile on a
//                         thread of its own (the disk's cache is flushed
//                         only at the end)
//   PendingOutput         the real class: as fdatasync, with what was
//                         written synced every 20 ms meanwhile (fdatasync
//                         on a thread of its own)
// For each: the seconds waited after the last write (what a user waits for
// beyond the work), fastest and median of the turns.
//
//   build/bench/bench/output_sync_bench [FOLDER [TURNS [MEGABYTES [PACE_SECONDS]]]]
//   defaults: the build folder's bench/, 5 turns, 48.7 MB, 0.15 s
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "analysis/PendingOutput.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Way { None, Fsync, Fdatasync, SyncFileRange, Pending };
constexpr const char* kNames[] = {"none", "fsync", "fdatasync", "sync_file_range", "PendingOutput"};

void busyUntil(Clock::time_point until) {
  while (Clock::now() < until) {
  }
}

// Writes `bytes` in 256 KiB blocks spread over `pace`, then makes the file
// durable the given way and gives it the name `name` in `folder`; the
// seconds from the last write to the end.
double run(Way way, const std::string& folder, std::size_t bytes, double pace) {
  const std::string name = folder + "/sync-bench.txt";
  std::filesystem::remove(name);
  std::vector<char> block(256 * 1024, ' ');
  for (std::size_t i = 78; i < block.size(); i += 80) block[i] = '\n';
  const std::size_t blocks = bytes / block.size();
  const auto start = Clock::now();
  const auto paced = [&](int fd) {
    for (std::size_t i = 0; i < blocks; ++i) {
      busyUntil(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(pace * i / blocks)));
      if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::exit(2);
    }
  };
  if (way == Way::Pending) {
    orvanta::analysis::PendingOutput output(name);
    paced(output.descriptor());
    const auto written = Clock::now();
    output.commit();
    return std::chrono::duration<double>(Clock::now() - written).count();
  }
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) std::exit(3);
  std::atomic<bool> writing{true};
  std::thread writeBack;
  if (way == Way::SyncFileRange) {
    writeBack = std::thread([&] {
      off_t started = 0;
      while (writing) {
        // 20 ms, or less when the writing ends.
        for (int ms = 0; ms < 20 && writing; ++ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        struct stat status {};
        if (::fstat(fd, &status) != 0) return;
        if (status.st_size - started < (4 << 20)) continue;
        ::sync_file_range(fd, started, status.st_size - started, SYNC_FILE_RANGE_WRITE);
        started = status.st_size;
      }
    });
  }
  paced(fd);
  const auto written = Clock::now();
  writing = false;
  if (writeBack.joinable()) writeBack.join();
  if (way == Way::Fsync) ::fsync(fd);
  if (way == Way::Fdatasync || way == Way::SyncFileRange) ::fdatasync(fd);
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) std::exit(4);
  if (way != Way::None) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
  ::close(fd);
  return std::chrono::duration<double>(Clock::now() - written).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : std::filesystem::current_path().string();
  const int turns = argc > 2 ? std::atoi(argv[2]) : 5;
  const double megabytes = argc > 3 ? std::atof(argv[3]) : 48.7;
  const double pace = argc > 4 ? std::atof(argv[4]) : 0.15;
  const auto bytes = static_cast<std::size_t>(megabytes * 1e6);
  constexpr int kWays = 5;
  std::vector<std::vector<double>> waits(kWays);
  for (int turn = 0; turn < turns; ++turn)
    for (int way = 0; way < kWays; ++way) waits[way].push_back(run(static_cast<Way>(way), folder, bytes, pace));
  std::filesystem::remove(folder + "/sync-bench.txt");
  std::printf("%.1f MB written over %.2f s in %s, %d turns: seconds waited after the last write\n", megabytes, pace,
              folder.c_str(), turns);
  std::printf("%-24s %9s %9s\n", "way", "fastest", "median");
  for (int way = 0; way < kWays; ++way) {
    std::vector<double>& w = waits[way];
    std::sort(w.begin(), w.end());
    std::printf("%-24s %9.4f %9.4f\n", kNames[way], w.front(), w[w.size() / 2]);
  }
  return 0;
}
