// The calculator's case log "DIRECT.OUT": its header line word for word,
// then one case per line of five fields, the plunge and trend of the line
// last; a case line that holds no such numbers is passed over with a
// warning.
#include "SuiteFileState.h"

namespace orvanta::suitefiles::detail {
namespace {

// The header line of "DIRECT.OUT" as the input statement splits it.
constexpr std::array<std::string_view, 9> kDirectHeader = {
    "line", "data:", "angles", "with", "vertical-down", "horizontal-north", "horizontal-east", "plunge", "trend"};

bool detect(ReaderState& state) {
  const Field& first = state.ahead.front();
  return first.value.isText() && first.value.text() == kDirectHeader[0];
}

// The first line must be the header, word for word.
void begin(ReaderState& state) {
  std::size_t words = 0;
  bool matches = true;
  Field field;
  while (state.next(field)) {
    matches = matches && words < kDirectHeader.size() && field.value.isText() &&
              field.value.text() == kDirectHeader[words];
    ++words;
    if (field.endsLine) break;
  }
  if (!matches || words != kDirectHeader.size()) state.failKind(1, "this is not the header of DIRECT.OUT");
}

[[noreturn]] void noFaults(const ReaderState& state) {
  throw RuntimeError(ErrorKind::InvalidProcedureCall,
                     quotedText(state.name) + " holds lines of DIRECT.OUT, not fault-slip records");
}

std::optional<FaultRecord> nextFault(ReaderState& state) { noFaults(state); }

std::optional<FocalEvent> nextEvent(ReaderState& state) { noFaults(state); }

std::optional<LineRecord> nextLine(ReaderState& state) {
  std::array<textrec::Value, 5> fields;
  while (!state.atEnd()) {
    std::size_t n = 0;
    std::uint64_t line = 0;
    Field field;
    while (state.next(field)) {
      line = field.line;
      if (n < fields.size()) fields[n] = std::move(field.value);
      ++n;
      if (field.endsLine) break;
    }
    const bool numbers = n == fields.size() && fields[3].isNumber() && fields[4].isNumber();
    if (numbers) return LineRecord{line - 1, line, fields[3].number(), fields[4].number()};
    if (state.warnings)
      state.warnings(state.where(line) + ": passed over, " +
                     (n == fields.size() ? std::string("its plunge and trend are not numbers")
                                         : "it holds " + fieldCount(n) + ", not the five of a case"));
  }
  return std::nullopt;
}

}  // namespace

const KindRow kDirectRow{FileKind::DirectLog, "direct", "lines of DIRECT.OUT", &detect, &begin, &nextFault, &nextEvent,
                         &nextLine};

}  // namespace orvanta::suitefiles::detail
