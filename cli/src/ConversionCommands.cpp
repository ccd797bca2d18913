// The converter's two runs as subcommands, over files or standard streams.
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Subcommand.h"
#include "analysis/PendingOutput.h"
#include "cli/RecordFiles.h"
#include "convert/Conversions.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kVerbose = "--verbose";
constexpr std::string_view kKeepPartial = "--keep-partial";

using Run = void (*)(convert::FieldSource&, textrec::SlotTable&, textrec::WindowTarget&, const convert::RunFiles&,
                     convert::RunProgress&);

// A run's input statements read from slot #2 of a slot table of their own
// on the calling thread: for a stream, whose next line may never come.
class FieldsHere : public convert::FieldSource {
 public:
  explicit FieldsHere(textrec::SlotTable& slots) : slots_(slots) {}
  void input(int count, std::vector<textrec::Value>& values) override {
    slots_.input(convert::kInputSlot, count, values);
  }

 private:
  textrec::SlotTable& slots_;
};

// A run's input statements read and parsed ahead on a thread of their own,
// in batches handed over in file order, while the calling thread converts
// and prints those read before: on a large file the two halves of the work
// share two cores. The USGS records are converted on the reading thread
// too, where that cannot fail (convert::usgsRecordAhead), whenever the run
// has batches in hand, so the two threads share the work as it comes; the
// run checks each record's fields as before and fails where it did, and
// converts itself what comes unconverted. The reader reads exactly what
// the run reads (convert::readInputOfRun), then closes slot #2, counting
// the lines left unread. A failure of the reading reaches the run where it
// happened, after every statement read before it, so the run fails as it
// would reading record by record. Memory is a few batches, whatever the
// file's length. Only for a regular file: the reading is stopped between
// batches, and waited for, which a terminal or a pipe could make wait for
// ever.
class FieldsReadAhead : public convert::FieldSource {
 public:
  static constexpr std::size_t kBatch = 1024;  // statements
  static constexpr std::size_t kBatchesAhead = 3;

  FieldsReadAhead(convert::RunKind conversion, textrec::SlotTable& slots) {
    reading_ = std::async(std::launch::async, [this, conversion, &slots] { read(conversion, slots); });
  }
  ~FieldsReadAhead() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (reading_.valid()) reading_.wait();
  }
  FieldsReadAhead(const FieldsReadAhead&) = delete;
  FieldsReadAhead& operator=(const FieldsReadAhead&) = delete;

  void input(int count, std::vector<textrec::Value>& values) override {
    while (statement_ == current_.sizes.size()) nextBatch();
    // The run asks for what the reader read, statement by statement.
    if (current_.sizes[statement_] != count) {
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "the run and its reader ahead disagree on the fields");
    }
    values.resize(static_cast<std::size_t>(count));
    for (textrec::Value& value : values) {
      textrec::Value& field = current_.fields[field_++];
      if (field.isNumber()) {
        value = field.number();
      } else {
        value = std::move(field);
      }
    }
    last_ = current_.converted[statement_] != 0 ? &current_.records[statement_] : nullptr;
    ++statement_;
  }
  const convert::FaultSlip* recordAhead() const override { return last_; }

  // Waits for the reader to have closed slot #2 (its count of the lines
  // left unread is then in the slot table).
  void finish() {
    if (reading_.valid()) reading_.get();
  }

 private:
  struct Batch {
    std::vector<textrec::Value> fields;
    std::vector<int> sizes;  // fields per statement
    // Per statement: its USGS record converted ahead, when it was.
    std::vector<convert::FaultSlip> records;
    std::vector<unsigned char> converted;
    void clear() {
      fields.clear();
      sizes.clear();
      records.clear();
      converted.clear();
    }
  };

  void read(convert::RunKind conversion, textrec::SlotTable& slots) {
    // Whatever ends the reading, the end of the run's input, a failure or
    // a stop, the batch in hand is handed over and the reading marked done.
    struct Handover {
      FieldsReadAhead& self;
      Batch batch;
      bool handed = false;
      void hand() {
        if (std::exchange(handed, true)) return;
        {
          std::lock_guard lock(self.mutex_);
          if (!batch.sizes.empty()) self.ready_.push_back(std::move(batch));
          self.done_ = true;
        }
        self.changed_.notify_all();
      }
      ~Handover() { hand(); }
    } handover{*this, {}};
    bool stopped = false;
    const bool usgs = conversion == convert::RunKind::UsgsToFaultSlip;
    bool convertAhead = false;
    convert::readInputOfRun(conversion, slots, [&](std::vector<textrec::Value>& statement) {
      Batch& batch = handover.batch;
      // The USGS run's computation too, where it cannot fail, while the
      // run has batches in hand: the two threads share the work as it
      // comes (the run converts what comes without).
      const std::optional<convert::FaultSlip> record =
          convertAhead ? convert::usgsRecordAhead(statement) : std::nullopt;
      batch.records.push_back(record.value_or(convert::FaultSlip{}));
      batch.converted.push_back(record ? 1 : 0);
      for (textrec::Value& field : statement) batch.fields.push_back(std::move(field));
      batch.sizes.push_back(static_cast<int>(statement.size()));
      if (batch.sizes.size() < kBatch) return true;
      std::unique_lock lock(mutex_);
      ready_.push_back(std::move(batch));
      changed_.notify_all();
      // The run is behind when it has more than this batch in hand.
      convertAhead = usgs && ready_.size() > 1;
      changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatchesAhead; });
      stopped = stop_;
      if (!spare_.empty()) {
        batch = std::move(spare_.back());
        spare_.pop_back();
      } else {
        batch = {};
      }
      batch.clear();
      return !stopped;
    });
    // The run has every statement; the lines after its last record are
    // counted as the slot closes, while it converts the last ones.
    handover.hand();
    if (!stopped) slots.close(convert::kInputSlot);
  }

  // The next batch in hand; a failure of the reading is thrown once every
  // batch read before it has been taken.
  void nextBatch() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || done_; });
    if (ready_.empty()) {
      lock.unlock();
      finish();
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "the run read past what its reader read");
    }
    current_.clear();
    spare_.push_back(std::move(current_));
    current_ = std::move(ready_.front());
    ready_.pop_front();
    statement_ = 0;
    field_ = 0;
    lock.unlock();
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;   // read, in file order
  std::vector<Batch> spare_;  // taken batches' storage, for reuse
  bool done_ = false;         // the reading has ended
  bool stop_ = false;         // the run wants no more
  std::future<void> reading_;
  Batch current_;  // the batch the run takes statements from
  std::size_t statement_ = 0;
  std::size_t field_ = 0;
  const convert::FaultSlip* last_ = nullptr;  // of the statement given last
};

bool isRegularFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

void convertFile(Call& call, convert::RunKind conversion, Run run) {
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];
  refuseReadingItsOwnOutput(input, output);
  if (call.has(kVerbose)) refuseReadingStandardError(input);
  InputStream stream;
  // The input's slot #2 in a table of its own, which the reader ahead uses
  // on its thread; the output's slot #3 in the run's table.
  textrec::SlotTable inputSlots;
  textrec::SlotTable slots;
  openRecordInput(inputSlots, convert::kInputSlot, input, stream);
  // A terminal has no end to wait for: its unread lines are not counted.
  if (stream.descriptor() < 0 || ::isatty(stream.descriptor()) == 0) {
    inputSlots.countUnreadLinesAtClose(convert::kInputSlot);
  }
  // The output outlives this function when the run fails: the guard keeps
  // or removes it once the failure has been reported.
  auto pending = std::make_shared<PendingOutput>(output);
  slots.openOutputDescriptor(convert::kOutputSlot, output == "-" ? std::string("standard output") : output,
                             pending->descriptor(), pending->slotFile());
  call.onFailure = [pending, keep = call.has(kKeepPartial), &err = call.err] {
    if (pending->streamed()) return;
    if (keep) {
      pending->keep();
      err << "orvanta-cli: " << quotedText(pending->name()) << " keeps the records written before the failure\n";
    } else {
      err << "orvanta-cli: " << quotedText(pending->name())
          << " was not written (--keep-partial keeps the records written before a failure)\n";
    }
  };
  StreamWindow window(call.err, call.has(kVerbose));
  // The progress outlives the run: the failure message reads it after the
  // exception has left this function.
  auto progress = std::make_shared<convert::RunProgress>();
  call.stoppedAt = [progress] {
    if (progress->record == 0) return std::string("the count: ");
    return "record " + std::to_string(progress->record) + ": ";
  };
  std::optional<FieldsReadAhead> ahead;
  std::optional<FieldsHere> here;
  if (stream.descriptor() < 0 || isRegularFile(stream.descriptor())) {
    ahead.emplace(conversion, inputSlots);
    run(*ahead, slots, window, {input, output}, *progress);
  } else {
    here.emplace(inputSlots);
    run(*here, slots, window, {input, output}, *progress);
    inputSlots.close(convert::kInputSlot);
  }
  // Every record is written: a failure from here on is the output's alone.
  call.stoppedAt = nullptr;
  pending->commit();
  if (ahead) ahead->finish();
  const std::uint64_t unread = inputSlots.unreadLines(convert::kInputSlot);
  if (unread > 0) {
    call.err << "orvanta-cli: " << unread << (unread == 1 ? " line" : " lines") << " of "
             << inputDescription(input) << " after the last record that its count announced "
             << (unread == 1 ? "was" : "were") << " left unread\n";
  }
}

void usgsToSlip(Call& call) {
  convertFile(call, convert::RunKind::UsgsToFaultSlip, &convert::usgsToFaultSlipOf);
}
void slipToFocal(Call& call) {
  convertFile(call, convert::RunKind::FaultSlipToPseudoFocal, &convert::faultSlipToPseudoFocalOf);
}

}  // namespace

std::vector<Subcommand> conversionSubcommands() {
  const Option verbose{kVerbose, "", "what the converter's window would show, on standard error"};
  const Option keepPartial{kKeepPartial, "", "after a failure, OUT keeps the records written before it"};
  return {
      {"usgs-to-slip", "", {"IN", "OUT"}, false, {verbose, keepPartial},
       "Converts a file of USGS focal solutions (the count, then dip direction,\n"
       "dip and rake per solution) into fault-slip records for PELTAR (the\n"
       "count, then dip, dip direction, slip-axis plunge and trend in whole\n"
       "degrees), byte for byte as the converter's \"Convert USGS\" run does.\n"
       "--verbose prints the record numbers and \"Done!\" on standard error.\n"
       "OUT takes its name only when the run succeeded.\n",
       &usgsToSlip},
      {"slip-to-focal", "", {"IN", "OUT"}, false, {verbose, keepPartial},
       "Converts a file of fault-slip records into pseudo focal-plane\n"
       "solutions for PELTAR: twice the count, then each record as read\n"
       "followed by its auxiliary plane, byte for byte as the converter's\n"
       "\"Fault to Focal convertion\" run does. --verbose prints the\n"
       "converter's closing line on standard error. OUT takes its name only\n"
       "when the run succeeded.\n",
       &slipToFocal},
  };
}

}  // namespace orvanta::cli
