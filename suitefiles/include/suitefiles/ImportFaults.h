// Field measurements of faults read into fault-slip records (dip, dip
// direction, slip-axis plunge and trend), the notation of the stress
// inversion.
//
// A line is `strike dip striae [sense]`, fields separated by blanks, tabs or
// commas (ImportNotation.h has each convention with its examples):
// - strike: an azimuth (300) or quadrant form (N30E, S45W);
// - dip: 0 to 90, optionally with the letters of the side it dips to (61S,
//   45NW); without letters the right-hand rule holds, letters on the other
//   side turn the dip direction by 180;
// - striae: their rake (pitch) 0 to 90 from the end of the strike its
//   letters name (80E, 58W, 50S), or a bare number, their azimuth;
// - sense, when the file's sense is `column`: N, R or I, D, S.
// Blank lines and lines whose first character that is not a blank is "#"
// (the column header of such tables, "#Strike Dip Rake", among them) are
// skipped.
//
// The record: the dip as read, the dip direction as derived, and the slip
// axis of the hanging block, the direction along the striae that the sense
// selects (slipRake), as the converter computes and rounds it
// (convert::faultSlipFromFocal on dip direction, dip and that rake): plunge
// positive downward, plunge and trend in whole degrees. For the exact values
// the converter moves off (rake 0 and +-180, dip 0 and 90, dip direction 0,
// 90, 180, 270, 360) its moved values give the slip axis, so that a field
// table and the USGS file made from it convert to the same slip axes.
//
// Failures as for ImportFocal.h: a bad line names the input, its number,
// the column and what was expected, and quotes the line; with skipBad it is
// a warning and the line is left out.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "convert/FaultSlip.h"
#include "suitefiles/ImportFocal.h"
#include "suitefiles/ImportNotation.h"

namespace orvanta::suitefiles {

struct FaultOptions {
  std::optional<Sense> sense;  // the sense of every line; none: a fourth column per line
  bool skipBad = false;
};

// "normal", "reverse", "dextral", "sinistral" give that sense for the whole
// file, "column" none (read per line); anything else is false.
bool readSenseChoice(std::string_view word, std::optional<Sense>& sense);

// One line's fields as a fault-slip record: the record, or the column (from
// 1) and its problem.
struct FieldLine {
  convert::FaultSlip slip;
  std::size_t column = 0;
  FieldProblem problem = FieldProblem::None;
};
FieldLine faultSlipFromFields(std::string_view strike, std::string_view dip, std::string_view striae,
                              Sense sense);

// The lines of a field table one by one, as readFieldFaults reads them:
// whether a line holds a record (not blank or a comment), and the record of
// such a line or the error that makes it bad.
class FaultTable {
 public:
  FaultTable(std::string_view name, const FaultOptions& options);
  bool holdsRecord(std::string_view line) const;
  TableLine<convert::FaultSlip> read(std::string_view line, std::uint64_t number) const;

 private:
  std::string name_;
  std::optional<Sense> sense_;
};

using FaultSink = std::function<void(const convert::FaultSlip&)>;

ImportTally readFieldFaults(std::istream& in, std::string_view name, const FaultOptions& options,
                            const FaultSink& sink, const Warning& warn);

// The whole import as importFocalSolutions does it: the count line, then
// dip, dip direction, plunge, trend per record in print zones.
ImportTally importFieldFaults(std::istream& in, std::string_view name, const FaultOptions& options,
                              textrec::SlotTable& slots, int outputSlot, const std::filesystem::path& scratchFolder,
                              const Warning& warn);
// The same over a reading that gives the records to its sink in file
// order and returns its tally (readFieldFaults, or a reader on another
// thread standing for it).
using FaultReading = std::function<ImportTally(const FaultSink&)>;
ImportTally importFieldFaults(const FaultReading& read, textrec::SlotTable& slots, int outputSlot,
                              const std::filesystem::path& scratchFolder);

// The field notation for the help of import-faults.
std::string fieldNotationHelp();

}  // namespace orvanta::suitefiles
