// Fault-slip records: the count N, then records 1 to N of four fields (dip,
// dip direction, slip plunge, slip trend). Also a file whose count is below
// 1 and that holds nothing after it.
#include "SuiteFileState.h"

namespace orvanta::suitefiles::detail {
namespace {

bool detect(ReaderState& state) { return state.count < 1 || state.fieldsOfFirstRecordLine() == 4; }

void begin(ReaderState&) {}

std::optional<FaultRecord> nextFault(ReaderState& state) { return state.slipRecord(); }

std::optional<FocalEvent> nextEvent(ReaderState& state) { return state.recordWithAuxiliary(); }

std::optional<LineRecord> nextLine(ReaderState& state) { state.noLines(); }

}  // namespace

const KindRow kSlipRow{FileKind::FaultSlip, "slip", "fault-slip records", &detect, &begin, &nextFault, &nextEvent,
                       &nextLine};

}  // namespace orvanta::suitefiles::detail
