// Property fuzz target for the input statement, over arbitrary bytes and
// over bytes printed to a slot that is still open for output.
//
// A model reader written here from the free-format rules splits a file into
// the fields that input statements must give: blanks (and tabs) skipped, a
// comma or a line end (CR LF, a lone CR or LF) alone is an empty field, any
// other run up to a blank, comma, line end or the end is a number when it
// follows the grammar and a text otherwise, and one comma or line end after
// it is consumed; a UTF-8 byte-order mark (EF BB BF) at the very start of
// the file is skipped.
//
// The first byte chooses the mode.
// - Input (bit 7 clear): the rest is the file. Statements alternate between
//   two field counts from 0 to 7 (bits 0-2 and 3-5); with bit 6 a statement
//   with a negative count comes first (an InvalidProcedureCall that reads
//   nothing) and a field read after the end fails again. Each statement
//   gives the model's next fields; one that fails has given `values` the
//   fields before the failing one: a number too large is an Overflow and
//   the reader moves past it, the end of the file is
//   InputPastEndOfFile, a field longer than 64 KiB is "Out of string
//   space", which ends the input. Nothing else fails. The first byte 0x7F
//   with at most 4 more puts a field of about 64 KiB (its length from the
//   second byte) in front of the rest, for the longest fields.
// - Printed (bit 7 set): the rest is a script of print statements aimed at
//   slot #3 (see Script below). While slot #3 is still open, slot #2 opens
//   the same file for input: the reader sees every line printed so far and
//   gives the fields of the rendering that the model prints. After both are
//   closed the file holds exactly that rendering. A statement that fails (a
//   number that is not finite) writes nothing at all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace {

using orvanta::ErrorKind;
using orvanta::RuntimeError;
using orvanta::fuzz::fail;
using orvanta::fuzz::ScratchFile;
using namespace orvanta::textrec;

constexpr std::size_t kLongField = 64 * 1024;  // the longest field the reader takes

// ---- The model reader ------------------------------------------------------

struct ModelField {
  enum class Kind { Empty, Number, Text, TooLarge } kind = Kind::Empty;
  double number = 0;
  std::string_view text;      // in the file's bytes
  bool tooLong = false;       // longer than 64 KiB: "Out of string space"
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

std::vector<ModelField> modelFields(std::string_view file) {
  std::vector<ModelField> fields;
  std::size_t i = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::size_t n = file.size();
  const auto skipLineEnd = [&] {
    const bool cr = file[i] == '\r';
    ++i;
    if (cr && i < n && file[i] == '\n') ++i;
  };
  while (true) {
    while (i < n && isBlank(file[i])) ++i;
    if (i == n) return fields;
    ModelField field;
    if (file[i] == ',') {
      ++i;
    } else if (isLineEnd(file[i])) {
      skipLineEnd();
    } else {
      std::size_t j = i;
      while (j < n && !isBlank(file[j]) && file[j] != ',' && !isLineEnd(file[j])) ++j;
      field.text = file.substr(i, j - i);
      field.tooLong = field.text.size() > kLongField;
      field.kind = ModelField::Kind::Text;
      if (orvanta::fuzz::matchesNumberGrammar(field.text)) {
        try {
          field.number = *parseDecimal(field.text);
          field.kind = ModelField::Kind::Number;
        } catch (const RuntimeError&) {
          field.kind = ModelField::Kind::TooLarge;
        }
      }
      i = j;
      while (i < n && isBlank(file[i])) ++i;
      if (i < n && file[i] == ',')
        ++i;
      else if (i < n && isLineEnd(file[i]))
        skipLineEnd();
    }
    fields.push_back(std::move(field));
  }
}

bool sameField(const Value& value, const ModelField& field) {
  switch (field.kind) {
    case ModelField::Kind::Empty: return value.isEmpty();
    case ModelField::Kind::Text: return value.isText() && value.text() == field.text;
    case ModelField::Kind::Number:
      return value.isNumber() && value.number() == field.number &&
             std::signbit(value.number()) == std::signbit(field.number);
    case ModelField::Kind::TooLarge: return false;
  }
  return false;
}

std::string describe(const ModelField& field) {
  switch (field.kind) {
    case ModelField::Kind::Empty: return "(empty)";
    case ModelField::Kind::Number: return "number" + printForm(field.number);
    case ModelField::Kind::Text: return "text \"" + std::string(field.text.substr(0, 40)) + "\"";
    case ModelField::Kind::TooLarge: return "too large \"" + std::string(field.text.substr(0, 40)) + "\"";
  }
  return {};
}

// ---- Input statements over a file -----------------------------------------

// Runs input statements of the counts `counts` (in turn) on slot 2 until the
// reader stops, checking each against the model. Returns the fields given.
std::size_t readStatements(SlotTable& slots, const std::vector<ModelField>& model, const int counts[2],
                           bool negativeFirst) {
  std::vector<Value> values;
  if (negativeFirst) {
    values.push_back(Value("left over"));
    try {
      slots.input(2, -1, values);
      fail("a negative field count was taken", "");
    } catch (const RuntimeError& e) {
      if (e.kind() != ErrorKind::InvalidProcedureCall) fail("a negative count is no invalid procedure call", e.what());
    }
    if (!values.empty()) fail("a failed statement left old values", "");
  }
  std::size_t next = 0;  // the model's next field
  // Statements of 0 fields move nothing: at most as many as there are fields.
  for (std::size_t statement = 0; statement < 2 * model.size() + 4; ++statement) {
    const int count = counts[statement % 2];
    std::optional<RuntimeError> failure;
    try {
      slots.input(2, count, values);
    } catch (const RuntimeError& e) {
      failure = e;
    }
    // What the model expects: the fields up to the first that fails.
    std::size_t given = 0;
    std::optional<ErrorKind> expected;
    bool ends = false;
    for (; given < static_cast<std::size_t>(count); ++given) {
      const std::size_t at = next + given;
      if (at == model.size()) {
        expected = ErrorKind::InputPastEndOfFile;
        ends = true;
        break;
      }
      if (model[at].tooLong) {
        expected = ErrorKind::OutOfStringSpace;
        ends = true;
        break;
      }
      if (model[at].kind == ModelField::Kind::TooLarge) {
        expected = ErrorKind::Overflow;
        break;
      }
    }
    if (failure.has_value() != expected.has_value())
      fail(failure ? "an input statement failed where it should not" : "an input statement did not fail",
           failure ? failure->what() : "");
    if (failure && failure->kind() != *expected) fail("an input statement failed of another kind", failure->what());
    if (values.size() != given) fail("a statement gave another number of fields", std::to_string(values.size()));
    for (std::size_t i = 0; i < given; ++i)
      if (!sameField(values[i], model[next + i]))
        fail("a field read differs from the model's", describe(model[next + i]));
    if (ends) return next + given;
    next += given + (expected ? 1 : 0);  // the reader moves past a number too large
  }
  if (counts[0] != 0 || counts[1] != 0) fail("the reader does not come to an end", "");
  return next;
}

void inputMode(const ScratchFile& file, std::uint8_t mode, std::string_view bytes) {
  std::string stretched;
  if (mode == 0x7F && !bytes.empty() && bytes.size() <= 4) {
    // One field of about 64 KiB (from 16 characters below to 15 above) in
    // front of at most 3 more bytes: reading it takes as long as thousands
    // of short inputs, so there are few such inputs to spend runs on.
    stretched.assign(kLongField - 16 + static_cast<std::uint8_t>(bytes[0]) % 32, 'x');
    stretched.append(bytes.substr(1));
    bytes = stretched;
  }
  const std::vector<ModelField> model = modelFields(bytes);
  SlotTable slots;
  // Through the descriptor: opening by name is the printed mode's part.
  file.write(bytes);
  slots.openInputDescriptor(2, file.path(), file.rewound());
  const int counts[2] = {mode & 7, (mode >> 3) & 7};
  const bool failuresFirstAndLast = (mode & 0x40) != 0;
  readStatements(slots, model, counts, failuresFirstAndLast);
  // Reading on after the end fails the same way again (only with bit 6:
  // a failure costs more than the rest of a run).
  if (failuresFirstAndLast && (counts[0] != 0 || counts[1] != 0)) {
    try {
      slots.readField(2);
      fail("a field after the end", "");
    } catch (const RuntimeError& e) {
      if (e.kind() != ErrorKind::InputPastEndOfFile && e.kind() != ErrorKind::OutOfStringSpace)
        fail("after the end, another failure", e.what());
    }
  }
}

// ---- Print statements, read back while still open -------------------------

// The script: bytes are the characters of a text item, except
//   0x01, 0x02, 0x03  end the item with a zone, adjacent or line-end separator
//                     (a line end also ends the statement),
//   0x04              ends the statement (its last item, if any, adjacent),
//   0x05              a statement with no items (a line end alone),
//   0x06              a number item of the next 8 bytes as a double.
struct Statement {
  std::vector<PrintItem> items;
};

std::vector<Statement> parseScript(std::string_view script) {
  std::vector<Statement> statements(1);
  std::string text;
  bool pending = false;  // `text` is an item still open
  const auto endItem = [&](Separator separator) {
    statements.back().items.push_back({Value(text), separator});
    text.clear();
    pending = false;
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    switch (c) {
      case '\x01': endItem(Separator::Zone); break;
      case '\x02': endItem(Separator::Adjacent); break;
      case '\x03':
        endItem(Separator::LineEnd);
        statements.emplace_back();
        break;
      case '\x04':
      case '\x05':
        if (pending) endItem(Separator::Adjacent);
        if (!statements.back().items.empty()) statements.emplace_back();
        if (c == '\x05') statements.emplace_back();  // stays empty
        break;
      case '\x06': {
        if (pending) endItem(Separator::Adjacent);
        double number = 0;
        const std::size_t take = std::min(sizeof number, script.size() - i - 1);
        std::memcpy(&number, script.data() + i + 1, take);
        i += take;
        statements.back().items.push_back({Value(number), Separator::Adjacent});
        break;
      }
      default:
        text += c;
        pending = true;
    }
  }
  if (pending) endItem(Separator::Adjacent);
  if (statements.back().items.empty()) statements.pop_back();
  return statements;
}

// The model's print statement: the rendering appended to `out`, the column
// kept in `column`. Nothing is appended for a statement that cannot be
// printed (a number that is not finite); returns whether it can.
bool modelPrint(const Statement& statement, std::string& out, std::size_t& column) {
  std::string line;
  std::size_t col = column;
  if (statement.items.empty()) {
    line = "\r\n";
    col = 0;
  }
  for (const PrintItem& item : statement.items) {
    if (item.value.isNumber()) {
      if (!std::isfinite(item.value.number())) return false;
      line += printForm(item.value.number());
      col += printForm(item.value.number()).size();
    } else {
      line += item.value.text();
      col += item.value.text().size();
    }
    if (item.separator == Separator::Zone) {
      const std::size_t next = (col / 14 + 1) * 14;
      line.append(next - col, ' ');
      col = next;
    } else if (item.separator == Separator::LineEnd) {
      line += "\r\n";
      col = 0;
    }
  }
  out += line;
  column = col;
  return true;
}

void printedMode(const ScratchFile& file, std::string_view script) {
  const std::vector<Statement> statements = parseScript(script);
  std::string expected;
  std::size_t column = 0;
  SlotTable slots;
  slots.openOutput(3, file.path());
  for (const Statement& statement : statements) {
    const bool printable = modelPrint(statement, expected, column);
    try {
      slots.print(3, statement.items);
      if (!printable) fail("a number that is not finite was printed", "");
    } catch (const RuntimeError& e) {
      if (printable) fail("a print statement failed", e.what());
      if (e.kind() != ErrorKind::Overflow && e.kind() != ErrorKind::InvalidProcedureCall)
        fail("a number that is not finite failed of another kind", e.what());
    }
  }
  // Slot #3 is still open: opening the file for input writes out what is
  // pending, and the reader sees every line printed so far.
  slots.openInput(2, file.path());
  const std::vector<ModelField> model = modelFields(expected);
  const int counts[2] = {1, 3};
  if (readStatements(slots, model, counts, false) != model.size())
    fail("the fields read back are not all the fields printed", "");
  slots.close(2);
  slots.close(3);
  if (file.contents() != expected) fail("the file is not the rendering of the print statements", expected);
}

// Only the first bytes of an input are used: longer inputs make more of the
// same fields and statements, not new cases, and slow the run down.
constexpr std::size_t kLongestInput = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile file("input-fuzz");
  if (size == 0) return 0;
  size = std::min(size, kLongestInput);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 0x80) != 0)
    printedMode(file, rest);
  else
    inputMode(file, data[0], rest);
  return 0;
}
