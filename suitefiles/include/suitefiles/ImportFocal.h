// Focal-mechanism catalogues read into USGS focal solutions (dip direction,
// dip, rake), the notation the converter reads.
//
// Each format is a row of one table (focalFormats): its name for --format,
// its columns with unit and meaning, whether a title may follow them, and
// an example. The same rows drive the readers and the help text, so the two
// cannot drift apart.
//
// Table formats (psmeca-a, psmeca-c, satsi, sdr) are one record per line,
// fields separated by blanks, tabs or commas. Blank lines and lines whose
// first character that is not a blank is "#" are skipped. A format with
// optional columns takes all of them or none; where a title may follow,
// the longer form is tried first, so "... mag 12 34 Kobe" has newlon 12 and
// newlat 34, and "... mag Kobe" none.
//
// Strikes follow the right-hand rule: the dip direction is strike + 90 in
// [0, 360). Dips (0 to 90) and rakes (-180 to 180, Aki and Richards) pass
// through as read. The stress-inversion tables (satsi) give the dip
// direction themselves, taken modulo 360, and dips to 180: an overturned
// plane is turned over as GridTable.h's turnedOver says. Their grid
// coordinates are checked and left out: a USGS file holds the plane alone.
// A value outside its range is a bad line, as is a line of the wrong shape.
//
// Failures: a bad line is a RuntimeError whose detail names the input, the
// line number, the column and what was expected, and quotes what the line
// held (quotedText). With `skipBad` the same error goes to `warn` and the
// line is left out. A field that is no number is a Type mismatch, one too
// large an Overflow, a file that ends inside an NDK record Input past end
// of file, anything else Invalid procedure call or argument.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <string_view>

#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::suitefiles {

enum class FocalFormat { PsmecaA, PsmecaC, Satsi, Sdr, Ndk, QuakeMl };

// What the reader takes from a column.
enum class ColumnRole { Other, Strike, Dip, Rake, DipDirection, Longitude, Latitude, Depth, Magnitude,
                        MomentMantissa, MomentExponent };

struct Column {
  std::string_view name;     // as the synopsis shows it
  std::string_view unit;     // "" for a pure number
  std::string_view meaning;
  ColumnRole role = ColumnRole::Other;
  int plane = 0;             // 1 or 2 for the nodal plane a role belongs to, else 0
  bool optional = false;     // the optional columns of a form go together
};

struct FocalFormatRow {
  FocalFormat format;
  std::string_view name;      // the --format value
  std::string_view summary;
  std::span<const Column> columns;  // in their order on the line (NDK: line 5's last six)
  bool title = false;         // a title (any text) may follow the columns
  bool twoPlanes = false;     // --plane 1|2 chooses
  std::string_view layout;    // for NDK and QuakeML: where the values stand
  std::string_view example;   // a line (NDK: a record's five lines)
};

std::span<const FocalFormatRow> focalFormats();
// The row named `name`, or nullptr.
const FocalFormatRow* findFocalFormat(std::string_view name);
// The row of `format`.
const FocalFormatRow& focalFormat(FocalFormat format);

// "lon lat depth strike dip rake mag [newlon newlat] [title]".
std::string synopsisOf(const FocalFormatRow& row);
// Every format: its synopsis, its columns with unit and meaning, its
// example; for the help of import-focal.
std::string focalFormatsHelp();

// Where an event lies and how large it is, when its format tells (NaN
// otherwise): degrees east and north, km below the surface, magnitude. A
// scalar moment M0 (psmeca-c, NDK, in dyne-cm; QuakeML in N m) gives the
// moment magnitude Mw = 2/3 log10 M0 - 10.7 (Hanks and Kanamori 1979, M0 in
// dyne-cm). NDK gives the centroid, QuakeML the preferred origin (else the
// first) and the preferred magnitude (else the first).
struct EventPlace {
  double longitude = std::numeric_limits<double>::quiet_NaN();
  double latitude = std::numeric_limits<double>::quiet_NaN();
  double depth = std::numeric_limits<double>::quiet_NaN();
  double magnitude = std::numeric_limits<double>::quiet_NaN();
};

// One focal solution as a USGS record writes it, with its event's place
// and, where the catalogue holds one (NDK line 4, QuakeML's momentTensor),
// the moment tensor: Mrr Mtt Mpp Mrt Mrp Mtp in the Global CMT convention
// (r up, t south, p east), in the catalogue's unit.
struct FocalRecord {
  double dipDirection = 0;
  double dip = 0;
  double rake = 0;
  EventPlace place = {};
  std::optional<std::array<double, 6>> tensor = std::nullopt;
};
// Mw of a scalar moment in dyne-cm.
double momentMagnitude(double dyneCm);

struct FocalOptions {
  FocalFormat format = FocalFormat::PsmecaA;
  int plane = 0;          // 0: the format's choice (plane 1; QuakeML: the preferred plane)
  bool skipBad = false;
};

struct ImportTally {
  std::uint64_t written = 0;           // records given to the sink
  std::uint64_t skippedBad = 0;        // bad lines or events left out under skipBad
  std::uint64_t withoutMechanism = 0;  // QuakeML events without a focal mechanism
};

using FocalSink = std::function<void(const FocalRecord&)>;
using Warning = std::function<void(const RuntimeError&)>;

// Reads `in` (`name` for messages) in `options.format`, record by record,
// memory independent of the record count, and gives each record to `sink`.
ImportTally readFocalSolutions(std::istream& in, std::string_view name, const FocalOptions& options,
                               const FocalSink& sink, const Warning& warn);

// One line of a table read by itself: its record, or the error that makes
// it bad (the line then has no record).
template <class Record>
struct TableLine {
  Record record{};
  std::optional<RuntimeError> error = std::nullopt;
};

// Gives every line of `in` (`name` for messages) and its number, from 1,
// to `each` until `each` returns false; the line is valid during the call.
// The lines as every text import reads them: LF, CR LF and a lone CR end a
// line, a byte-order mark before the first is dropped, a line longer than
// 1 MiB or a read error fails.
void forEachLine(std::istream& in, std::string_view name,
                 const std::function<bool(std::string_view line, std::uint64_t number)>& each);

// The formats whose records are one line each (all but NDK and QuakeML),
// line by line: whether a line holds a record (not blank, a comment or a
// segment header), and the record of such a line. readFocalSolutions reads
// these formats through the same two, line after line; a reader on other
// threads may read the lines apart and deliver them in file order.
class FocalTable {
 public:
  // Nothing for a format whose records span lines.
  static std::optional<FocalTable> of(std::string_view name, const FocalOptions& options);
  bool holdsRecord(std::string_view line) const;
  TableLine<FocalRecord> read(std::string_view line, std::uint64_t number) const;

 private:
  FocalTable(std::string_view name, const FocalOptions& options);
  std::string name_;
  const FocalFormatRow* row_;
  int plane_;
  bool segmentHeaders_;  // GMT's ">" lines between segments
};

// The whole import: the records of readFocalSolutions written to a scratch
// file in `scratchFolder` as they come, then, once the input has been read
// to its end without a failure, the count alone on the first line of
// `outputSlot` followed by the records (dip direction, dip, rake in print
// zones). A failure writes nothing to `outputSlot`.
ImportTally importFocalSolutions(std::istream& in, std::string_view name, const FocalOptions& options,
                                 textrec::SlotTable& slots, int outputSlot,
                                 const std::filesystem::path& scratchFolder, const Warning& warn);

// The same over a reading that gives the records to its sink in file
// order and returns its tally (readFocalSolutions, or a reader on another
// thread standing for it).
using FocalReading = std::function<ImportTally(const FocalSink&)>;
ImportTally importFocalSolutions(const FocalReading& read, textrec::SlotTable& slots, int outputSlot,
                                 const std::filesystem::path& scratchFolder);

}  // namespace orvanta::suitefiles
