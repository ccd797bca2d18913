// What every reader of the suite's file kinds shares: the slot over the
// file, the fields that detection read ahead, the count, and the table of
// kinds. Each kind is one row (KindRow) in a file of its own
// (SuiteFileUsgs.cpp, SuiteFileSlip.cpp, SuiteFilePseudoFocal.cpp,
// SuiteFileDirect.cpp); SuiteFiles.cpp chooses the row, given or detected,
// and hands the reader's calls to it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>

#include "suitefiles/SuiteFiles.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"
#include "textrec/Value.h"

namespace orvanta::suitefiles::detail {

inline constexpr int kSlot = 1;

// One field with where it stood.
struct Field {
  textrec::Value value;
  std::uint64_t line = 0;
  bool endsLine = false;  // the field was the last of its line
};

std::string fieldCount(std::size_t count);

struct ReaderState;

// One file kind: its names, how it is told from the start of a file, and
// how its records are read.
struct KindRow {
  FileKind kind;
  std::string_view name;   // as a user gives it: "usgs"
  std::string_view title;  // for captions: "USGS focal solutions"
  // True when a file whose count has been read is of this kind; may read
  // ahead (the fields stay for the records). Rows are asked in table order.
  bool (*detect)(ReaderState& state);
  // Run once the kind is settled (given or detected): checks of the start.
  void (*begin)(ReaderState& state);
  std::optional<FaultRecord> (*nextFault)(ReaderState& state);
  std::optional<FocalEvent> (*nextEvent)(ReaderState& state);
  std::optional<LineRecord> (*nextLine)(ReaderState& state);
};

// The rows, one per file, in the order detection asks them.
extern const KindRow kUsgsRow;
extern const KindRow kSlipRow;
extern const KindRow kPseudoFocalRow;
extern const KindRow kDirectRow;

struct ReaderState {
  textrec::SlotTable slots;
  std::string name;
  Warnings warnings;
  const KindRow* row = nullptr;
  std::deque<Field> ahead;  // fields detection read, not yet taken
  Field countField;         // the first field, the count (not for direct files)
  double count = 0;         // the count as read
  double recordsRead = 0;   // records taken so far, compared with the count
  std::uint64_t eventsRead = 0;
  std::uint64_t lastLine = 1;  // of the last field a record took
  std::optional<std::size_t> recordLineFields;  // detection's count of the first record's line
  std::array<Field, 4> fields;  // of the record in hand
  std::array<textrec::Value, 4> values;
  std::array<textrec::SlotTable::FieldPlace, 4> places;

  std::string where(std::uint64_t line) const { return quotedText(name) + ", line " + std::to_string(line); }
  [[noreturn]] void failKind(std::uint64_t line, const std::string& what) const;
  [[noreturn]] void endsBefore(double record, const char* what) const;

  bool atEnd() { return ahead.empty() && slots.atEndOfInput(kSlot); }
  // The next field, from those detection kept or from the file; false at
  // the end of the file.
  bool next(Field& field);
  // The next field of the file itself, past those kept; the caller knows
  // there is one.
  Field read();
  // The fields of a record into fields[0..count), the end of the file
  // naming the record and the field.
  void takeRecord(std::size_t count, double record, const std::array<const char*, 4>& what);
  double numberOf(const Field& field, std::uint64_t record, const char* what) const;

  // Detection's questions, each read at most once: how many fields the
  // line of the first record holds (the file ending after its count is a
  // failure here), and whether the second record is the auxiliary plane of
  // the first.
  std::size_t fieldsOfFirstRecordLine();
  bool firstTwoRecordsArePairs();
  // The count's rule of the converter's loops: a USGS file reads while
  // fewer than N have been read, the others for i from 1 to N.
  bool moreWhileFewer() const { return recordsRead < count; }
  bool moreUpToCount() const { return recordsRead + 1 <= count; }

  // A fault-slip record of four fields (slip and pseudo focal files).
  std::optional<FaultRecord> slipRecord();
  // One event: a record and its auxiliary plane.
  std::optional<FocalEvent> recordWithAuxiliary();
  [[noreturn]] void noLines() const;
};

}  // namespace orvanta::suitefiles::detail
