// orvanta.invert's result: the analysis layer's run, the one `orvanta-cli
// invert` and the viewer make of the same input and options, kept whole so
// that it can also be drawn.
#pragma once

#include "analysis/Inversion.h"

namespace orvanta::python {

struct InversionRun {
  analysis::InversionRun run;
  bool linear = false;  // method "linear": the linear step's tensor is the result
};

}  // namespace orvanta::python
