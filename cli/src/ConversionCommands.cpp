// The converter's two runs as subcommands, over files or standard streams.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Subcommand.h"
#include "analysis/PendingOutput.h"
#include "analysis/ReadAhead.h"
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

// A run's input statements read and parsed ahead on a thread of their own
// (ReadAhead), in batches handed over in file order, while the calling
// thread converts and prints those read before: on a large file the work
// shares two cores. The fields that are short decimals travel as plain
// numbers. The USGS records' lines are computed and rendered as a batch's
// work (convert::appendUsgsLinesAhead), by whichever thread is free, for
// the records where that cannot fail; the run checks nothing more for
// those and prints their lines, and converts the rest itself, failing
// where it did. The reader reads exactly what the run reads
// (convert::readInputOfRun), then closes slot #2, counting the lines left
// unread. A failure of the reading reaches the run where it happened,
// after every statement read before it, so the run fails as it would
// reading record by record. Only for a regular file: the reading is
// stopped between batches, and waited for, which a terminal or a pipe
// could make wait for ever.
class FieldsReadAhead : public convert::FieldSource {
 public:
  static constexpr std::size_t kBatch = 1024;  // statements

  FieldsReadAhead(convert::RunKind conversion, textrec::SlotTable& slots)
      : ahead_([conversion, &slots](Ahead::Feed& feed) { read(conversion, slots, feed); },
               conversion == convert::RunKind::UsgsToFaultSlip ? Ahead::Work(&renderLines) : Ahead::Work()) {}

  void input(int count, std::vector<textrec::Value>& values) override {
    const Statement& statement = next(count);
    values.clear();
    for (std::size_t i = 0; i < statement.numbers; ++i) values.emplace_back(batch_->numbers[number_++]);
    for (std::size_t i = statement.numbers; i < static_cast<std::size_t>(count); ++i) {
      textrec::Value& field = batch_->values[value_++];
      if (field.isNumber()) {
        values.emplace_back(field.number());
      } else {
        values.push_back(std::move(field));
      }
    }
  }

  std::string_view inputUsgsRecord(std::vector<textrec::Value>& values) override {
    const Statement& statement = peek(3);
    if (statement.lineEnd == statement.lineBegin) {
      input(3, values);
      return {};
    }
    ++statement_;
    number_ += 3;
    return std::string_view(batch_->lines).substr(statement.lineBegin, statement.lineEnd - statement.lineBegin);
  }

  std::string_view inputUsgsLines(std::uint64_t most, std::size_t room, std::uint64_t& records) override {
    records = 0;
    const Statement& first = peek(3);
    const std::uint32_t begin = first.lineBegin;
    std::uint32_t end = begin;
    // Rendered lines of records one after another lie one after another.
    for (const std::vector<Statement>& statements = batch_->statements;
         records < most && statement_ < statements.size() && end - begin < room; ++records) {
      const Statement& statement = statements[statement_];
      if (statement.count != 3 || statement.lineEnd == statement.lineBegin) break;
      end = statement.lineEnd;
      ++statement_;
      number_ += 3;
    }
    return std::string_view(batch_->lines).substr(begin, end - begin);
  }

  // Waits for the reader to have closed slot #2 (its count of the lines
  // left unread is then in the slot table).
  void finish() { ahead_.finish(); }

 private:
  struct Statement {
    std::uint32_t lineBegin = 0;  // its line in `lines`, when rendered
    std::uint32_t lineEnd = 0;
    int count = 0;
    std::size_t numbers = 0;  // its first fields, in `numbers`; the rest in `values`
  };
  struct Batch {
    std::vector<Statement> statements;
    std::vector<double> numbers;
    std::vector<textrec::Value> values;
    std::string lines;  // the USGS records' lines rendered ahead
    bool empty() const { return statements.empty(); }
    void clear() {
      statements.clear();
      numbers.clear();
      values.clear();
      lines.clear();
    }
  };
  using Ahead = analysis::ReadAhead<Batch>;

  static void read(convert::RunKind conversion, textrec::SlotTable& slots, Ahead::Feed& feed) {
    bool stopped = false;
    convert::readInputOfRun(conversion, slots, [&](convert::ReadStatement& read) {
      Batch& batch = feed.batch();
      batch.statements.push_back({0, 0, read.count, read.numbers});
      batch.numbers.insert(batch.numbers.end(), read.number.begin(),
                           read.number.begin() + static_cast<std::ptrdiff_t>(read.numbers));
      for (textrec::Value& field : read.values) batch.values.push_back(std::move(field));
      if (batch.statements.size() < kBatch) return true;
      stopped = !feed.hand();
      return !stopped;
    });
    // The run has every statement; the lines after its last record are
    // counted as the slot closes, while it converts the last ones.
    if (!stopped && feed.hand()) slots.close(convert::kInputSlot);
  }

  // The lines of a batch's USGS records that are all numbers.
  static void renderLines(Batch& batch) {
    // Each thread that renders keeps the trigonometry of the angles it met,
    // and its room for a batch's records.
    thread_local convert::SlipAxisMemo memo;
    thread_local std::vector<convert::FocalSolution> records;
    thread_local std::vector<std::size_t> ends;
    records.clear();
    const double* number = batch.numbers.data();
    for (const Statement& statement : batch.statements) {
      if (statement.count == 3 && statement.numbers == 3) records.push_back({number[0], number[1], number[2]});
      number += statement.numbers;
    }
    ends.resize(records.size());
    std::size_t begin = batch.lines.size();
    convert::appendUsgsLinesAhead(records, memo, batch.lines, ends);
    std::size_t record = 0;
    for (Statement& statement : batch.statements) {
      if (statement.count == 3 && statement.numbers == 3) {
        statement.lineBegin = static_cast<std::uint32_t>(begin);
        statement.lineEnd = static_cast<std::uint32_t>(ends[record]);
        begin = ends[record++];
      }
    }
  }

  // The next statement, which must have `count` fields, not yet taken.
  const Statement& peek(int count) {
    while (batch_ == nullptr || statement_ == batch_->statements.size()) {
      batch_ = ahead_.next();
      if (batch_ == nullptr) {
        throw RuntimeError(ErrorKind::InvalidProcedureCall, "the run read past what its reader read");
      }
      statement_ = 0;
      number_ = 0;
      value_ = 0;
    }
    const Statement& statement = batch_->statements[statement_];
    // The run asks for what the reader read, statement by statement.
    if (statement.count != count) {
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "the run and its reader ahead disagree on the fields");
    }
    return statement;
  }
  const Statement& next(int count) {
    const Statement& statement = peek(count);
    ++statement_;
    return statement;
  }

  Ahead ahead_;
  Batch* batch_ = nullptr;  // the batch the run takes statements from
  std::size_t statement_ = 0;
  std::size_t number_ = 0;
  std::size_t value_ = 0;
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
