#include "analysis/Faults.h"

#include <string>
#include <utility>

#include "textrec/RuntimeError.h"

namespace orvanta::analysis {

suitefiles::SuiteFileReader openReader(const InputFile& input, std::optional<suitefiles::FileKind> kind,
                                       suitefiles::Warnings warnings) {
  return suitefiles::SuiteFileReader::fromDescriptor(input.shownName(), input.descriptor(), kind, std::move(warnings));
}

FaultInput readFaults(const InputFile& input, std::optional<suitefiles::FileKind> kind, bool bothPlanes,
                      const Warnings& warn) {
  FaultInput faults;
  suitefiles::SuiteFileReader reader = openReader(input, kind, [&](const std::string& warning) {
    faults.warnings.push_back(warning);
    if (warn) warn(warning);
  });
  faults.name = reader.name();
  faults.kind = reader.kind();
  if (faults.kind == suitefiles::FileKind::DirectLog) {
    throw RuntimeError(ErrorKind::TypeMismatch,
                       quotedText(faults.name) + " holds lines of DIRECT.OUT, not faults: nothing to invert");
  }
  stress::FaultSet& set = faults.set;
  const auto add = [&](const suitefiles::FaultRecord& record) {
    const convert::FaultSlip& f = record.fault;
    set.faults.push_back(stress::faultFromRecord(f.dip, f.dipDirection, f.plunge, f.trend,
                                                 quotedText(faults.name) + ", record " + std::to_string(record.number) +
                                                     " (line " + std::to_string(record.line) + ")"));
    faults.records.push_back(record.number);
  };
  set.paired = bothPlanes || faults.kind != suitefiles::FileKind::FaultSlip;
  if (set.paired) {
    while (const std::optional<suitefiles::FocalEvent> event = reader.nextEvent()) {
      add(event->first);
      add(event->second);
    }
  } else {
    while (const std::optional<suitefiles::FaultRecord> record = reader.nextFault()) add(*record);
  }
  return faults;
}

}  // namespace orvanta::analysis
