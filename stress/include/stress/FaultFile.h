// The faults of a file of the suite, read through its one reader, as the
// inversion takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "stress/Faults.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::stress {

// A fault-slip file fault by fault as measured; a pseudo focal or USGS file,
// or any file when `pairAlways`, as two planes per event (FaultSet::paired).
// The record number of each fault goes to `records` when given. DIRECT.OUT
// holds no faults: InvalidProcedureCall. A slip far off its plane fails as
// faultFromRecord says.
FaultSet faultSetOf(suitefiles::SuiteFileReader& reader, bool pairAlways = false,
                    std::vector<std::uint64_t>* records = nullptr);

}  // namespace orvanta::stress
