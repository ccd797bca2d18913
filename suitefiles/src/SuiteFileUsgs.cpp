// USGS focal solutions: the count N, then records of three fields (dip
// direction, dip, rake), read while fewer than N have been read, each turned
// into the fault-slip record the converter writes for it.
#include "SuiteFileState.h"

namespace orvanta::suitefiles::detail {
namespace {

bool detect(ReaderState& state) { return state.count >= 1 && state.fieldsOfFirstRecordLine() == 3; }

void begin(ReaderState&) {}

std::optional<FaultRecord> nextFault(ReaderState& state) {
  if (!state.moreWhileFewer()) return std::nullopt;
  const double number = state.recordsRead + 1;
  const auto n = static_cast<std::uint64_t>(number);
  state.takeRecord(3, number, {"dip direction", "dip", "rake", ""});
  FaultRecord record;
  record.number = n;
  record.line = state.fields[0].line;
  convert::FocalSolution focal;
  focal.dipDirection = state.numberOf(state.fields[0], n, "dip direction");
  focal.dip = state.numberOf(state.fields[1], n, "dip");
  focal.rake = state.numberOf(state.fields[2], n, "rake");
  record.focal = focal;
  record.fault = convert::faultSlipFromFocal(focal);
  state.recordsRead = number;
  return record;
}

std::optional<FocalEvent> nextEvent(ReaderState& state) { return state.recordWithAuxiliary(); }

std::optional<LineRecord> nextLine(ReaderState& state) { state.noLines(); }

}  // namespace

const KindRow kUsgsRow{FileKind::Usgs, "usgs", "USGS focal solutions", &detect, &begin, &nextFault, &nextEvent, &nextLine};

}  // namespace orvanta::suitefiles::detail
