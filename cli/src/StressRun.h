// The stress inversion of a subcommand's IN, as `invert` runs it and
// `plot --stress` draws it: the options --kind, --planes, --bootstrap N and
// --seed S, the faults read, the inversion and the bootstrap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Subcommand.h"
#include "stress/Bootstrap.h"
#include "stress/Faults.h"
#include "stress/Inversion.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::cli {

struct StressRun {
  std::string name;  // of IN, for messages and captions
  suitefiles::FileKind kind = suitefiles::FileKind::FaultSlip;
  stress::FaultSet set;
  std::vector<std::uint64_t> records;  // record number of each fault
  stress::Inversion result;
  std::optional<stress::Bootstrap> spread;  // with --bootstrap
};

// Reads IN (call.arguments[0]) and inverts it; a refinement that does not
// converge, a degenerate set or a bad option is a RuntimeError. Warnings go
// to standard error; a bootstrap of more than a second shows its progress
// there when it is a terminal.
StressRun runInversion(Call& call);

}  // namespace orvanta::cli
