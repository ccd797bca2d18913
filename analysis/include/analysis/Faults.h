// A file of the suite read into the faults the stress inversion takes, with
// the reader's warnings.
//
// Contract: readFaults reads the whole input through the suite's reader
// (the kind told from the file unless given). A fault-slip file gives one
// fault per record, as measured; a pseudo focal or USGS file, or any file
// when `bothPlanes`, two faults per event (the nodal planes, a paired
// FaultSet). Each fault keeps the number of its record. Every warning of
// the reader is kept in FaultInput::warnings, in file order, and also
// handed to `warn` as it comes when given. Failures are RuntimeErrors
// naming the file, the line and the record; DIRECT.OUT holds no faults.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Files.h"
#include "orientation/DomainError.h"
#include "stress/Faults.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::analysis {

// Receives each warning as it comes: one sentence naming the file.
using Warnings = std::function<void(const std::string&)>;

struct FaultInput {
  std::string name;  // how messages and captions name the file
  suitefiles::FileKind kind = suitefiles::FileKind::FaultSlip;
  stress::FaultSet set;
  std::vector<std::uint64_t> records;  // the record number of each fault
  std::vector<std::string> warnings;
};

// The reader of an input (see suitefiles/SuiteFiles.h), over its
// descriptor; `input` must outlive it.
suitefiles::SuiteFileReader openReader(const InputFile& input, std::optional<suitefiles::FileKind> kind,
                                       suitefiles::Warnings warnings);

FaultInput readFaults(const InputFile& input, std::optional<suitefiles::FileKind> kind, bool bothPlanes,
                      const Warnings& warn = {});

// The faults of a reader already open, as readFaults takes them: a
// fault-slip file fault by fault, a pseudo focal or USGS file (or any file
// when `bothPlanes`) as two planes per event. The record number of each
// fault goes to `records` when given.
stress::FaultSet faultSetOf(suitefiles::SuiteFileReader& reader, bool bothPlanes = false,
                            std::vector<std::uint64_t>* records = nullptr);

// Runs `work`, passing a core's failure (orientation::DomainError: a fault
// the geometry cannot take, a set that determines no tensor, a value such
// as a rose's sector width that the computation does not take) on as the
// suite's RuntimeError of the same kind (the last an Invalid procedure
// call), so that each program's one guard
// meets one failure type. Every entry of the analysis layer runs its work
// so. `where`, when given, begins the message (the file quoted: "\"f.txt\", ").
[[noreturn]] void throwAsRuntimeError(const orientation::DomainError& error, const std::string& where = {});

template <typename Work>
decltype(auto) inDomainWords(Work&& work, const std::string& where = {}) {
  try {
    return work();
  } catch (const orientation::DomainError& error) {
    throwAsRuntimeError(error, where);
  }
}

}  // namespace orvanta::analysis
