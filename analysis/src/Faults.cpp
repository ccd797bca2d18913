/*
 * Turns fault files into the fault sets of the stress inversion. openReader wraps an InputFile's
 * descriptor in a SuiteFileReader, and faultSetOf drains that reader into a FaultSet, either as
 * single faults or as two planes per event. readFaults chains the two and keeps the reader's name,
 * kind, warnings and record numbers beside the set. throwAsRuntimeError rethrows domain errors
 * from the orientation code as RuntimeError, with the place put in front of the message.
 */
#include "analysis/Faults.h"

#include <string>
#include <utility>

#include "textrec/RuntimeError.h"

namespace orvanta::analysis {

// Maps each DomainFailure to the ErrorKind the run reports. The message is `where` followed
// directly by the error's text, so callers pass a prefix that ends in its own separator, such as
// the quoted name and ", ".
void throwAsRuntimeError(const orientation::DomainError& error, const std::string& where) {
  // Stays FaultGeometry when the kind matches none of the cases.
  ErrorKind kind = ErrorKind::FaultGeometry;
  switch (error.kind()) {
    case orientation::DomainFailure::FaultGeometry: kind = ErrorKind::FaultGeometry; break;
    case orientation::DomainFailure::StressInversion: kind = ErrorKind::StressInversion; break;
    case orientation::DomainFailure::Argument: kind = ErrorKind::InvalidProcedureCall; break;
  }
  throw RuntimeError(kind, where + error.what());
}

suitefiles::SuiteFileReader openReader(const InputFile& input, std::optional<suitefiles::FileKind> kind,
                                       suitefiles::Warnings warnings) {
  return suitefiles::SuiteFileReader::fromDescriptor(input.shownName(), input.descriptor(), kind, std::move(warnings));
}

// DIRECT.OUT input is refused before anything is read. When `records` is not null it gets one
// record number per fault pushed, in the same order, so records[i] names set.faults[i].
stress::FaultSet faultSetOf(suitefiles::SuiteFileReader& reader, bool bothPlanes, std::vector<std::uint64_t>* records) {
  if (reader.kind() == suitefiles::FileKind::DirectLog) {
    throw RuntimeError(ErrorKind::TypeMismatch,
                       quotedText(reader.name()) + " holds lines of DIRECT.OUT, not faults: nothing to invert");
  }
  stress::FaultSet set;
  const auto add = [&](const suitefiles::FaultRecord& record) {
    const convert::FaultSlip& f = record.fault;
    // Each fault carries a label of the file's quoted name, its record number and its line, so a
    // geometry error says exactly which record failed.
    set.faults.push_back(inDomainWords([&] {
      return stress::faultFromRecord(f.dip, f.dipDirection, f.plunge, f.trend,
                                     quotedText(reader.name()) + ", record " + std::to_string(record.number) +
                                         " (line " + std::to_string(record.line) + ")");
    }));
    if (records != nullptr) records->push_back(record.number);
  };
  // A paired set holds two faults per event, so faults 2k and 2k+1 share event k. Every kind but
  // FaultSlip is read as events, and FaultSlip is read so only when bothPlanes asks.
  set.paired = bothPlanes || reader.kind() != suitefiles::FileKind::FaultSlip;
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

FaultInput readFaults(const InputFile& input, std::optional<suitefiles::FileKind> kind, bool bothPlanes,
                      const Warnings& warn) {
  FaultInput faults;
  // Each warning is kept in the result and also passed on at once to warn, if one is given.
  suitefiles::SuiteFileReader reader = openReader(input, kind, [&](const std::string& warning) {
    faults.warnings.push_back(warning);
    if (warn) warn(warning);
  });
  faults.name = reader.name();
  faults.kind = reader.kind();
  faults.set = faultSetOf(reader, bothPlanes, &faults.records);
  return faults;
}

}  // namespace orvanta::analysis
