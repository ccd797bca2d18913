// Records read ahead on a thread of their own, in batches, while the
// calling thread works on those read before: on a large file, parsing the
// text and computing on its records then share two cores. The records
// reach the caller in file order. A failure of the reading reaches the
// caller where it happened, after every record read before it, so the
// caller sees what it would have seen reading record by record.
//
// `next` runs on the reading thread only, and must call back nothing of
// the caller's (a reader of fault-slip records warns of nothing). Memory is
// a few batches, whatever the length of the file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta::analysis {

template <typename Record>
class ReadAhead {
 public:
  static constexpr std::size_t kBatch = 4096;
  static constexpr std::size_t kBatchesAhead = 3;

  // `next()` gives the next record, or nothing after the last.
  template <typename Next>
  explicit ReadAhead(Next next) {
    reading_ = std::async(std::launch::async, [this, next = std::move(next)]() mutable { read(next); });
  }

  // Stops the reading at its next batch and waits for it.
  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (reading_.valid()) reading_.wait();
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next batch into `batch` (its old storage is reused for reading),
  // false after the last one. A failure of the reading is thrown here once
  // the batches read before it are taken.
  bool next(std::vector<Record>& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    if (!ready_.empty()) {
      if (batch.capacity() > 0) {
        batch.clear();
        spare_.push_back(std::move(batch));
      }
      batch = std::move(ready_.front());
      ready_.pop_front();
      lock.unlock();
      changed_.notify_all();
      return true;
    }
    lock.unlock();
    // Rethrows what ended the reading, if anything did.
    if (reading_.valid()) reading_.get();
    return false;
  }

 private:
  template <typename Next>
  void read(Next& next) {
    // Whatever ends the reading, the end of the file, a failure or a stop,
    // the batch in hand is handed over and the reading marked done.
    struct Handover {
      ReadAhead& self;
      std::vector<Record> batch;
      ~Handover() {
        {
          std::lock_guard lock(self.mutex_);
          if (!batch.empty()) self.ready_.push_back(std::move(batch));
          self.done_ = true;
        }
        self.changed_.notify_all();
      }
    } handover{*this, {}};
    while (true) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
        if (stop_) return;
        if (!spare_.empty()) {
          handover.batch.swap(spare_.back());
          spare_.pop_back();
        }
      }
      handover.batch.clear();
      handover.batch.reserve(kBatch);
      while (handover.batch.size() < kBatch) {
        std::optional<Record> record = next();
        if (!record) return;
        handover.batch.push_back(std::move(*record));
      }
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(handover.batch));
      }
      changed_.notify_all();
      handover.batch = {};
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<Record>> ready_;  // read, in file order
  std::vector<std::vector<Record>> spare_;  // taken batches' storage, for reuse
  bool done_ = false;                       // the reading has ended
  bool stop_ = false;                       // the caller wants no more
  std::future<void> reading_;
};

}  // namespace orvanta::analysis
