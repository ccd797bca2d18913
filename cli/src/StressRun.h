// The stress inversion of a subcommand's IN, as `invert` runs it and
// `plot --stress` draws it: the shared option group (--kind, --planes,
// --bootstrap N, --seed S) read into the analysis layer's options, and the
// run itself through the analysis layer.
#pragma once

#include "Subcommand.h"
#include "analysis/Files.h"
#include "analysis/Inversion.h"

namespace orvanta::cli {

// The inversion's options of a call (Options.h's group); a bad value is a
// usage error.
analysis::InversionOptions inversionOptions(const Call& call);

// Reads `input` and inverts it; warnings go to standard error as they come;
// a bootstrap of more than a second shows its progress there when it is a
// terminal. A refinement that does not converge or a degenerate set is a
// RuntimeError.
analysis::InversionRun runInversion(Call& call, const analysis::InputFile& input);

}  // namespace orvanta::cli
