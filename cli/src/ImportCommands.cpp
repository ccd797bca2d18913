// Catalogues and field tables brought into the suite's notations: a USGS
// focal-solution file for the converter, a fault-slip file for the stress
// inversion.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "Options.h"
#include "Subcommand.h"
#include "analysis/Files.h"
#include "analysis/PendingOutput.h"
#include "analysis/ReadAhead.h"
#include "suitefiles/ImportFaults.h"
#include "suitefiles/ImportFocal.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kFormat = "--format";
constexpr std::string_view kPlane = "--plane";
constexpr std::string_view kSkipBad = "--skip-bad";
constexpr std::string_view kSense = "--sense";
constexpr int kOutputSlot = 3;

// The input (any name analysis::InputFile takes: a file, "-", /dev/stdin,
// a FIFO) as a stream read in blocks. A read that fails is a failure naming
// the input, never taken for the end of the file.
class Input : private std::streambuf {
 public:
  explicit Input(const std::string& name) : file_(name), stream_(this) { stream_.exceptions(std::ios::badbit); }
  std::istream& stream() { return stream_; }
  std::string name() const { return file_.shownName(); }
  const analysis::InputFile& file() const { return file_; }

 private:
  int_type underflow() override {
    ssize_t got = 0;
    do {
      got = ::read(file_.descriptor(), buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         quotedText(name()) + ": the file could not be read (" +
                             std::generic_category().message(errno) + ")");
    }
    if (got == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
  }

  analysis::InputFile file_;
  std::array<char, 64 * 1024> buffer_{};
  std::istream stream_;
};

// The folder for a scratch file when the output is a stream: TMPDIR when
// set, else /tmp; one that is no folder is a failure that says so.
std::filesystem::path temporaryFolder() {
  const char* named = std::getenv("TMPDIR");
  const std::string folder = named != nullptr && *named != '\0' ? named : "/tmp";
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    throw RuntimeError(ErrorKind::PathNotFound,
                       "the temporary folder " + quotedText(folder) +
                           (named != nullptr ? " (TMPDIR)" : "") + " is no folder: set TMPDIR to a folder that exists");
  }
  return folder;
}

// The records of a focal import whose records may span lines (NDK,
// QuakeML), or of a stream: for a regular file read on a thread of their own
// (ReadAhead), given to `sink` on the calling thread in file order, and
// its warnings to `warn` among them where they came, while the calling
// thread writes those read before; a stream is read on the calling thread
// as it comes, since the reading could not be stopped while it waits for
// the stream. A failure of the reading reaches the calling thread after
// every record read before it.
template <class Record>
suitefiles::ImportTally readAhead(
    const Input& input,
    const std::function<suitefiles::ImportTally(const std::function<void(const Record&)>&, const suitefiles::Warning&)>&
        read,
    const std::function<void(const Record&)>& sink, const suitefiles::Warning& warn) {
  if (!input.file().identity()) return read(sink, warn);
  constexpr std::size_t kBatch = 1024;
  struct Batch {
    std::vector<std::variant<Record, RuntimeError>> items;  // records and warnings, in file order
    bool empty() const { return items.empty(); }
    void clear() { items.clear(); }
  };
  suitefiles::ImportTally tally;
  analysis::ReadAhead<Batch> ahead([&](typename analysis::ReadAhead<Batch>::Feed& feed) {
    // A reading that the calling thread no longer waits for (it failed)
    // is ended by a failure that nobody reports.
    const auto handOn = [&feed] {
      if (feed.batch().items.size() >= kBatch && !feed.hand())
        throw RuntimeError(ErrorKind::InvalidProcedureCall, "the import stopped reading");
    };
    tally = read(
        [&](const Record& record) {
          feed.batch().items.emplace_back(record);
          handOn();
        },
        [&](const RuntimeError& warning) {
          feed.batch().items.emplace_back(warning);
          handOn();
        });
  });
  while (Batch* batch = ahead.next()) {
    for (const auto& item : batch->items) {
      if (const Record* record = std::get_if<Record>(&item)) {
        sink(*record);
      } else {
        warn(std::get<RuntimeError>(item));
      }
    }
  }
  // The reading has ended (next() waited for it): its tally is complete.
  return tally;
}

// The records of a table whose records are one line each (`Table`:
// suitefiles::FocalTable or FaultTable), for a regular file: the lines are
// read on a thread of their own, and each batch of them is read into
// records by whichever thread is free, as the conversions share their
// work: reading the fields is the most of an import's work, and so takes
// both cores. The records reach `sink`, and the bad lines `warn` or the
// caller's failure, in file order, as the reading line after line gives
// them; a failure of the reading after every line before it.
template <class Table, class Record>
suitefiles::ImportTally readLinesAhead(Input& input, const Table& table, bool skipBad,
                                       const std::function<void(const Record&)>& sink,
                                       const suitefiles::Warning& warn) {
  constexpr std::size_t kBatch = 1024;
  struct Batch {
    std::string text;  // the lines, one after the other
    std::vector<std::pair<std::size_t, std::uint64_t>> lines;  // where each ends in `text`, its number
    std::vector<suitefiles::TableLine<Record>> read;           // each line read
    bool empty() const { return lines.empty(); }
    void clear() {
      text.clear();
      lines.clear();
      read.clear();
    }
  };
  using Ahead = analysis::ReadAhead<Batch>;
  Ahead ahead(
      [&input, &table](typename Ahead::Feed& feed) {
        suitefiles::forEachLine(input.stream(), input.name(), [&](std::string_view line, std::uint64_t number) {
          if (!table.holdsRecord(line)) return true;
          Batch& batch = feed.batch();
          batch.text.append(line);
          batch.lines.emplace_back(batch.text.size(), number);
          return batch.lines.size() < kBatch || feed.hand();
        });
      },
      [&table](Batch& batch) {
        const std::string_view text(batch.text);
        std::size_t begin = 0;
        for (const auto& [end, number] : batch.lines) {
          batch.read.push_back(table.read(text.substr(begin, end - begin), number));
          begin = end;
        }
      });
  suitefiles::ImportTally tally;
  while (Batch* batch = ahead.next()) {
    for (suitefiles::TableLine<Record>& line : batch->read) {
      if (!line.error) {
        sink(line.record);
        ++tally.written;
        continue;
      }
      if (!skipBad) throw std::move(*line.error);
      warn(*line.error);
      ++tally.skippedBad;
    }
  }
  return tally;
}

// The output under its name only on success; the records wait in a scratch
// file beside it (in the temporary folder for a stream) until the count is
// known.
template <class Import>
void importInto(Call& call, Import import) {
  Input input(call.arguments[0]);
  const std::unique_ptr<PendingOutput> pending = analysis::openOutput(call.arguments[1], {&input.file()});
  PendingOutput& output = *pending;
  const std::filesystem::path beside = std::filesystem::path(output.name()).parent_path();
  const std::filesystem::path scratch = output.streamed() ? temporaryFolder()
                                        : beside.empty()  ? std::filesystem::path(".")
                                                          : beside;
  textrec::SlotTable slots;
  // Messages name the output as the user did: "/dev/full" is a file name.
  slots.openOutputDescriptor(kOutputSlot, output.name() == "-" ? "standard output" : output.name(),
                             output.descriptor(), output.slotFile());
  const suitefiles::Warning warn = [&](const RuntimeError& warning) {
    call.err << "orvanta-cli: warning: " << warning.detail() << '\n';
  };
  const suitefiles::ImportTally tally = import(input, slots, scratch, warn);
  slots.closeAll();
  output.commit();
  const auto counted = [](std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
  };
  if (tally.skippedBad > 0) call.err << "orvanta-cli: " << counted(tally.skippedBad, "bad record", "bad records") << " skipped\n";
  if (tally.withoutMechanism > 0) {
    call.err << "orvanta-cli: " << counted(tally.withoutMechanism, "event", "events")
             << " without a focal mechanism skipped\n";
  }
}

suitefiles::FocalOptions focalOptions(const Call& call) {
  const std::optional<std::string> format = requiredOption(call, kFormat);
  const suitefiles::FocalFormatRow* row = suitefiles::findFocalFormat(*format);
  if (row == nullptr) {
    std::string names;
    for (const suitefiles::FocalFormatRow& r : suitefiles::focalFormats()) names += ' ' + std::string(r.name);
    throw UsageError("no format " + quotedText(*format) + "; the formats are" + names);
  }
  suitefiles::FocalOptions options{row->format, 0, call.has(kSkipBad)};
  if (const std::optional<std::string> plane = call.value(kPlane)) {
    if (*plane != "1" && *plane != "2")
      throw UsageError("--plane is 1 or 2, not " + quotedText(*plane));
    if (!row->twoPlanes && *plane == "2")
      throw UsageError("the format " + std::string(row->name) + " has one plane");
    options.plane = *plane == "1" ? 1 : 2;
  }
  return options;
}

void importFocal(Call& call) {
  const suitefiles::FocalOptions options = focalOptions(call);
  importInto(call, [&](Input& input, textrec::SlotTable& slots, const std::filesystem::path& scratch,
                       const suitefiles::Warning& warn) {
    const std::optional<suitefiles::FocalTable> table = suitefiles::FocalTable::of(input.name(), options);
    return suitefiles::importFocalSolutions(
        [&](const suitefiles::FocalSink& sink) {
          if (table && input.file().identity()) return readLinesAhead(input, *table, options.skipBad, sink, warn);
          return readAhead<suitefiles::FocalRecord>(
              input,
              [&](const suitefiles::FocalSink& readSink, const suitefiles::Warning& readWarn) {
                return suitefiles::readFocalSolutions(input.stream(), input.name(), options, readSink, readWarn);
              },
              sink, warn);
        },
        slots, kOutputSlot, scratch);
  });
}

void importFaults(Call& call) {
  const std::optional<std::string> sense = requiredOption(call, kSense);
  suitefiles::FaultOptions options{std::nullopt, call.has(kSkipBad)};
  if (!suitefiles::readSenseChoice(*sense, options.sense)) {
    throw UsageError("no sense " + quotedText(*sense) + "; the senses are normal reverse dextral sinistral column");
  }
  importInto(call, [&](Input& input, textrec::SlotTable& slots, const std::filesystem::path& scratch,
                       const suitefiles::Warning& warn) {
    const suitefiles::FaultTable table(input.name(), options);
    return suitefiles::importFieldFaults(
        [&](const suitefiles::FaultSink& sink) {
          if (input.file().identity()) return readLinesAhead(input, table, options.skipBad, sink, warn);
          return suitefiles::readFieldFaults(input.stream(), input.name(), options, sink, warn);
        },
        slots, kOutputSlot, scratch);
  });
}

}  // namespace

std::vector<Subcommand> importSubcommands() {
  const Option skipBad{kSkipBad, "", "a bad line is a warning on standard error and is left out"};
  return {
      {"import-focal", "", {"IN", "OUT"}, false,
       {{kFormat, "FORMAT", "the format of IN (Formats, above)"},
        {kPlane, "1|2", "the nodal plane of the two-plane formats"},
        skipBad},
       "Writes a USGS focal-solution file, as convert and usgs-to-slip read it, from a\n"
       "focal-mechanism catalogue: the count of records, then dip direction, dip and rake\n"
       "per record in print zones. Strikes follow the right-hand rule (dip direction =\n"
       "strike + 90, in [0, 360)); dip and rake pass through as read. Blank lines and lines\n"
       "beginning with # are skipped; a line that fits no record of its format is a failure\n"
       "naming its line number. OUT appears, with the count first, only when IN has been\n"
       "read to its end.\n"
       "Formats (--format):\n" +
           suitefiles::focalFormatsHelp(),
       &importFocal},
      {"import-faults", "", {"IN", "OUT"}, false,
       {{kSense, "SENSE", "normal, reverse, dextral or sinistral for every line, or column"}, skipBad},
       "Writes a fault-slip file, as slip-to-focal and the stress inversion read it, from\n"
       "field measurements: the count, then dip, dip direction, slip-axis plunge and trend\n"
       "per record (plunge positive downward for the hanging block's slip; plunge and trend\n"
       "in whole degrees as the converter rounds them). A line is\n" +
           suitefiles::fieldNotationHelp() +
           "Blank lines and lines beginning with # (a column header such as #Strike Dip Rake)\n"
           "are skipped.\n",
       &importFaults},
  };
}

}  // namespace orvanta::cli
