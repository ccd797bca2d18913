/*
 * Reads faults from a suite file into a FaultSet: a fault-slip file gives one fault per record,
 * and any other kind, or any file when pairAlways is set, gives two faults per event, first then
 * second, so event e holds faults 2e and 2e+1. Each fault passes through faultFromRecord with the
 * file name, record number and line for its message, and the record numbers go to `records` when
 * it is given.
 */
#include "stress/FaultFile.h"

#include <optional>
#include <string>

#include "textrec/RuntimeError.h"

namespace orvanta::stress {

FaultSet faultSetOf(suitefiles::SuiteFileReader& reader, bool pairAlways,
                    std::vector<std::uint64_t>* records) {
  if (reader.kind() == suitefiles::FileKind::DirectLog) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       quotedText(reader.name()) + " holds lines of DIRECT.OUT, not faults");
  }
  FaultSet set;
  const auto add = [&](const suitefiles::FaultRecord& record) {
    const convert::FaultSlip& f = record.fault;
    set.faults.push_back(faultFromRecord(f.dip, f.dipDirection, f.plunge, f.trend,
                                         quotedText(reader.name()) + ", record " +
                                             std::to_string(record.number) + " (line " +
                                             std::to_string(record.line) + ")"));
    if (records != nullptr) records->push_back(record.number);
  };
  set.paired = pairAlways || reader.kind() != suitefiles::FileKind::FaultSlip;
  if (set.paired) {
    while (const std::optional<suitefiles::FocalEvent> event = reader.nextEvent()) {
      add(event->first);
      add(event->second);
    }
  } else {
    while (const std::optional<suitefiles::FaultRecord> record = reader.nextFault()) add(*record);
  }
  return set;
}

}  // namespace orvanta::stress
