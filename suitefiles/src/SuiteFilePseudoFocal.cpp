// Pseudo focal-plane solutions: a fault-slip file whose records come in
// pairs, a fault and its auxiliary plane. Told from a slip file by an even
// count (at least 2) and a second record within kPairTolerance of the
// auxiliary plane of the first.
#include <cmath>

#include "SuiteFileState.h"
#include "textrec/Number.h"

namespace orvanta::suitefiles::detail {
namespace {

bool detect(ReaderState& state) {
  return state.count >= 1 && state.fieldsOfFirstRecordLine() == 4 && state.firstTwoRecordsArePairs();
}

void begin(ReaderState& state) {
  if (std::fmod(std::floor(state.count), 2) != 0)
    throw RuntimeError(ErrorKind::TypeMismatch,
                       state.where(state.countField.line) + ": the count " + textrec::plainForm(state.count) +
                           " is odd; a pseudo focal file holds its records in pairs");
}

std::optional<FaultRecord> nextFault(ReaderState& state) { return state.slipRecord(); }

std::optional<FocalEvent> nextEvent(ReaderState& state) {
  std::optional<FaultRecord> first = state.slipRecord();
  if (!first) return std::nullopt;
  FocalEvent event;
  event.number = ++state.eventsRead;
  event.first = std::move(*first);
  // The count is even, so the pair's second record is counted too.
  event.second = *state.slipRecord();
  return event;
}

std::optional<LineRecord> nextLine(ReaderState& state) { state.noLines(); }

}  // namespace

const KindRow kPseudoFocalRow{FileKind::PseudoFocal, "focal", "pseudo focal solutions", &detect, &begin, &nextFault,
                              &nextEvent, &nextLine};

}  // namespace orvanta::suitefiles::detail
