// orvanta.invert's result: what `orvanta-cli invert` computes for the same
// input and options, kept whole so that it can also be drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stress/Bootstrap.h"
#include "stress/Faults.h"
#include "stress/Inversion.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::python {

struct InversionRun {
  std::string name;
  suitefiles::FileKind kind = suitefiles::FileKind::FaultSlip;
  stress::FaultSet set;
  std::vector<std::uint64_t> records;  // record number of each fault
  stress::Inversion result;
  std::optional<stress::Bootstrap> spread;
  bool linear = false;  // method "linear": the linear step's tensor is the result
};

}  // namespace orvanta::python
