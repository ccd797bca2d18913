// A file read ahead on a thread of its own, in batches handed over in file
// order, while the calling thread works on those read before: on a large
// file, parsing the text and computing on its records then share two
// cores. The conversions (usgs-to-slip, slip-to-focal), the imports and
// the figures read their files through it (RecordsAhead, at the end, for
// a reader that gives one record at a time).
//
// The reader runs `read`, which fills the batch in hand (Feed::batch) and
// hands it over (Feed::hand); the calling thread takes the batches in the
// order they were handed (next). At most kBatchesAhead batches wait, so
// memory is a few batches whatever the file's length; the storage of the
// batches taken is reused.
//
// `work`, when given, is what must be done to a batch before it is used
// that either thread can do (the USGS records' computation and lines):
// the calling thread does it to a batch it takes, unless the reader has
// done it already. The reader does it only when it would otherwise wait,
// every batch ahead being read, and then to the newest batch not yet
// taken up, so that the two threads share the work as it comes whichever
// is the faster. `work` must not throw.
//
// When `read` ends, by a failure too, the batch in hand is handed over
// first; the failure is thrown by next() once every batch read before it
// has been taken, so a run meets it where it would have reading alone.
// Destruction stops the reader between batches and waits for it: only for
// a regular file, whose reading cannot wait for ever.
//
// Batch: default-constructible, movable, with clear() and empty().
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvanta::analysis {

template <class Batch>
class ReadAhead {
 public:
  static constexpr std::size_t kBatchesAhead = 4;

  class Feed {
   public:
    // The batch being filled.
    Batch& batch() { return batch_; }
    // Hands the batch over (nothing for an empty one) and gives back an
    // empty one; false when the reading should stop: nothing more will
    // be taken.
    bool hand() { return self_.hand(batch_); }

   private:
    friend class ReadAhead;
    explicit Feed(ReadAhead& self) : self_(self) {}
    ReadAhead& self_;
    Batch batch_;
  };

  using Read = std::function<void(Feed&)>;
  using Work = std::function<void(Batch&)>;

  explicit ReadAhead(Read read, Work work = {}) : work_(std::move(work)) {
    reading_ = std::async(std::launch::async, [this, read = std::move(read)] {
      // However the reading ends, what it read is handed over and the
      // reading marked done.
      struct Ending {
        ReadAhead& self;
        Feed& feed;
        ~Ending() { self.end(feed.batch_); }
      } ending{*this, feed_};
      read(feed_);
    });
  }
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

  // The next batch, its work done, valid until the next call; nullptr once
  // the reading has ended and every batch has been taken, or the failure
  // that ended the reading.
  Batch* next() {
    std::unique_lock lock(mutex_);
    if (current_) {
      current_->batch.clear();
      spare_.push_back(std::move(current_));
    }
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    if (ready_.empty()) {
      lock.unlock();
      finish();
      return nullptr;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
    const bool mine = work_ && !current_->claimed;
    current_->claimed = true;
    changed_.notify_all();
    if (mine) {
      lock.unlock();
      work_(current_->batch);
    } else {
      changed_.wait(lock, [this] { return current_->worked || !work_; });
    }
    return &current_->batch;
  }

  // Waits for the reading to end; throws the failure that ended it.
  void finish() {
    if (reading_.valid()) reading_.get();
  }

 private:
  struct Entry {
    Batch batch;
    bool claimed = false;  // its work is being done or done
    bool worked = false;   // its work is done
  };

  bool hand(Batch& batch) {
    // A batch that nobody will take is dropped: memory stays flat however
    // long the reader goes on.
    if (batch.empty() || stopped()) {
      batch.clear();
      return !stopped();
    }
    std::unique_ptr<Entry> entry = take(batch);
    std::unique_lock lock(mutex_);
    ready_.push_back(std::move(entry));
    changed_.notify_all();
    while (!stop_ && ready_.size() >= kBatchesAhead) {
      // Waiting, the reader does the work of the newest batch not taken
      // up; the oldest is about to be taken.
      Entry* idle = nullptr;
      if (work_) {
        for (auto at = ready_.rbegin(); at + 1 != ready_.rend(); ++at) {
          if (!(*at)->claimed) {
            idle = at->get();
            break;
          }
        }
      }
      if (idle == nullptr) {
        changed_.wait(lock);
        continue;
      }
      idle->claimed = true;
      lock.unlock();
      work_(idle->batch);
      lock.lock();
      idle->worked = true;
      changed_.notify_all();
    }
    return !stop_;
  }

  // An entry holding `batch`, which gets the storage of a spare one.
  std::unique_ptr<Entry> take(Batch& batch) {
    std::unique_ptr<Entry> entry;
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        entry = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!entry) entry = std::make_unique<Entry>();
    std::swap(entry->batch, batch);
    entry->claimed = false;
    entry->worked = false;
    return entry;
  }

  bool stopped() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  void end(Batch& batch) {
    std::unique_ptr<Entry> entry = batch.empty() ? nullptr : take(batch);
    {
      std::lock_guard lock(mutex_);
      if (entry) ready_.push_back(std::move(entry));
      done_ = true;
    }
    changed_.notify_all();
  }

  const Work work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Entry>> ready_;   // handed over, in file order
  std::vector<std::unique_ptr<Entry>> spare_;  // taken batches' storage
  std::unique_ptr<Entry> current_;             // the batch the caller holds
  bool done_ = false;                          // the reading has ended
  bool stop_ = false;                          // nothing more will be taken
  Feed feed_{*this};
  std::future<void> reading_;
};

// The records of a reader that gives one at a time (`next()`: the next
// record, or nothing after the last), read ahead in batches of kRecords.
// `next` runs on the reading thread only, and must call back nothing of
// the caller's.
template <class Record>
class RecordsAhead {
 public:
  static constexpr std::size_t kRecords = 4096;

  template <class Next>
  explicit RecordsAhead(Next next)
      : ahead_([next = std::move(next)](typename Ahead::Feed& feed) mutable {
          while (std::optional<Record> record = next()) {
            std::vector<Record>& records = feed.batch().records;
            records.push_back(std::move(*record));
            if (records.size() >= kRecords && !feed.hand()) return;
          }
        }) {}

  // The next batch, valid until the next call; nullptr after the last. A
  // failure of the reading is thrown once the batches before it are taken.
  const std::vector<Record>* next() {
    Batch* batch = ahead_.next();
    return batch == nullptr ? nullptr : &batch->records;
  }

 private:
  struct Batch {
    std::vector<Record> records;
    bool empty() const { return records.empty(); }
    void clear() { records.clear(); }
  };
  using Ahead = ReadAhead<Batch>;
  Ahead ahead_;
};

}  // namespace orvanta::analysis
