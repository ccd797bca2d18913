// The two conversions of the fault-data converter, and its format help page.
//
// Both read free-format fields from the input file in slot #2 and write a
// record file to the output file in slot #3 through textrec; what they show
// the user (the running record numbers, the closing lines) goes to a
// WindowTarget, which is the converter's canvas, standard error, or nothing.
//
// They stream: one record is read, converted and written before the next
// is read, with one field vector and one array of print items kept for the
// whole run, so memory does not grow with the number of records and a
// record costs no allocation (a text field aside). Any count is converted:
// there is no table and no upper limit.
//
// Failures are RuntimeErrors, thrown where the step that fails is; nothing
// is caught here. The caller learns how far the run came from the
// RunProgress it passes in, which is kept up to date line by line, so that
// after a failure it can say what the output file holds. Output written
// before a failure stays; the slots are left as they were at the failure
// (the caller closes them).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/FaultSlip.h"
#include "textrec/SlotTable.h"

namespace orvanta::convert {

inline constexpr int kInputSlot = 2;
inline constexpr int kOutputSlot = 3;

// The names of the files in slots #2 and #3 as the user gave them: the
// input name for messages, the output name for the closing line of the
// fault-to-focal conversion.
struct RunFiles {
  std::string_view input;
  std::string_view output;
};

// How far a run came.
struct RunProgress {
  bool firstLineWritten = false;  // the count line is in the output file
  std::uint64_t recordsWritten = 0;  // record lines written after the count line
  std::uint64_t record = 0;  // the record being read or converted; 0 while the count
};

// USGS focal solutions (count N, then DD D R per record) to fault-slip
// records (count N, then D DD P T per record, P and T in whole degrees; see
// faultSlipFromFocal). In this order:
//  - read the count N; write it as read, alone on the first line;
//  - while fewer than N records have been read (so a count of 2.5 converts
//    three, 0 or below none; an empty count counts as 0, a text count fails
//    with Type mismatch here, after the first line): read DD, D, R; print
//    the record number with no line end on `window`; convert (a text field
//    fails here with Type mismatch, after the number and before the line);
//    write D, DD, P, T in print zones;
//  - close both slots; print "Done!" with a line end on `window`.
// Three records leave " 1  2  3 Done!" on the window.
void usgsToFaultSlip(textrec::SlotTable& slots, textrec::WindowTarget& window, const RunFiles& files,
                     RunProgress& progress);

// Fault-slip records (count N, then D DD P T) to pseudo focal-plane
// solutions: every record echoed as read, followed by its auxiliary plane
// (see auxiliaryPlane), no value rounded. In this order:
//  - print an empty line on `window`;
//  - read the count N; write 2N alone on the first line (a text count
//    fails here with Type mismatch, before anything is written);
//  - for i from 1 to N (the bound taken once; 2.5 converts two records):
//    read D, DD, P, T; write the echo line as read (texts and empties
//    included); then a text field fails with Type mismatch, before the
//    auxiliary line; write the auxiliary line. An empty field counts as 0;
//    an empty T or DD that the auxiliary line takes over unchanged (P <= 0)
//    stays empty and writes nothing in its zone;
//  - close both slots; print an empty line and "A new file <output> of
//    psaudo focal solutions is ready for PELTAR." on `window`.
void faultSlipToPseudoFocal(textrec::SlotTable& slots, textrec::WindowTarget& window,
                            const RunFiles& files, RunProgress& progress);

// Where a run takes its fields from: the run given only the slot table
// reads slot #2 itself, one input statement at a time; orvanta-cli gives
// the statements read ahead on another thread (readInputOfRun).
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  // The next input statement: `count` fields into `values` (emptied
  // first), as SlotTable::input gives them, or the failure it met.
  virtual void input(int count, std::vector<textrec::Value>& values) = 0;
  // The next input statement of the USGS run's loop (three fields): the
  // run's output line of the record when the source rendered it ahead
  // (appendUsgsLinesAhead), `values` then untouched; else, as input(3,
  // values) gives them, the fields, and an empty line.
  virtual std::string_view inputUsgsRecord(std::vector<textrec::Value>& values) {
    input(3, values);
    return {};
  }
  // The lines of the next records of that loop, when the source rendered
  // them ahead: as many as follow one another, at most `most`, the last
  // the first whose line brings their length to `room` or beyond; their
  // count in `records`. None (0, nothing taken) where the next record was
  // not rendered ahead: inputUsgsRecord then gives it.
  virtual std::string_view inputUsgsLines(std::uint64_t most, std::size_t room, std::uint64_t& records) {
    static_cast<void>(most);
    static_cast<void>(room);
    records = 0;
    return {};
  }
};

// The lines that the USGS run writes for records whose three fields are
// these numbers (dip direction, dip, rake), as SlotTable::print would lay
// them out, rendered ahead of the run by a reader that may do it on a
// thread of its own (textrec::renderNumbers) and appended to `lines` in
// their order, their slip axes taken side by side (faultSlipsFromFocals):
// ends[i] (as many as records) is where records[i]'s line ends in `lines`,
// the same as where it begins where the run would fail on the record
// instead (an angle too large) and nothing was appended. `memo` is the
// calling thread's.
void appendUsgsLinesAhead(std::span<const FocalSolution> records, SlipAxisMemo& memo, std::string& lines,
                          std::span<std::size_t> ends);

// The two runs over a source of fields: as above, with slot #2 replaced by
// `input`; `slots` holds the output slot #3 (and slot #2 when `input`
// reads it), and is closed at the end.
void usgsToFaultSlipOf(FieldSource& input, textrec::SlotTable& slots, textrec::WindowTarget& window,
                       const RunFiles& files, RunProgress& progress);
void faultSlipToPseudoFocalOf(FieldSource& input, textrec::SlotTable& slots, textrec::WindowTarget& window,
                              const RunFiles& files, RunProgress& progress);

enum class RunKind { UsgsToFaultSlip, FaultSlipToPseudoFocal };

// One input statement as a reader ahead of the run reads it: its first
// fields, as long as they are short decimals, as plain numbers (no Value
// is made for them: most records are all numbers), the rest as Values
// (SlotTable::inputNumbers, then SlotTable::input).
struct ReadStatement {
  static constexpr std::size_t kMostFields = 4;
  int count = 0;            // its fields
  std::size_t numbers = 0;  // of them read into `number`
  std::array<double, kMostFields> number{};
  std::vector<textrec::Value> values;  // the fields after them
  // The statement as SlotTable::input gives it, into `fields`.
  void valuesInto(std::vector<textrec::Value>& fields) const;
};

// The input statements of a run, read from slot #2 of `slots` in the
// run's order and handed to `take` one at a time: the count, then the
// records for as long as the run's loop goes on (none after a count that
// is a text, which the run fails on). A statement that fails throws here,
// as it would in the run. A reader ahead of the run reads exactly this,
// so the lines after the last record are left unread as the run leaves
// them. `take` may move the values out; the reading stops early when it
// returns false.
void readInputOfRun(RunKind conversion, textrec::SlotTable& slots,
                    const std::function<bool(ReadStatement&)>& take);

// The 22-line page that describes the USGS input and the PELTAR output
// notations of the first conversion, printed on `window` from its print
// position: one text with a line end per text line, a line end alone for
// each of the three blank lines (2, 15 and 22).
void printFormatHelp(textrec::WindowTarget& window);

}  // namespace orvanta::convert
