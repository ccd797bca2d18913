// The stress inversion of a subcommand's IN, as `invert` runs it and
// `plot --stress` draws it: the shared option group (--kind, --planes,
// --bootstrap N, --seed S) read into the analysis layer's options, and the
// run itself through the analysis layer.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "Subcommand.h"
#include "analysis/Files.h"
#include "analysis/Inversion.h"

namespace orvanta::cli {

// Progress of a long bootstrap on standard error, when it is a terminal:
// nothing during the first second, then the count done on one line, written
// again only when the count changes and wiped when the run ends. A
// RunControl's progress.
class BootstrapProgress {
 public:
  explicit BootstrapProgress(const Call& call);
  BootstrapProgress(const BootstrapProgress&) = delete;
  BootstrapProgress& operator=(const BootstrapProgress&) = delete;
  ~BootstrapProgress();
  void operator()(std::string_view stage, std::size_t done, std::size_t total);

 private:
  bool shown_;
  bool drawn_ = false;
  std::size_t last_ = 0;  // the count on the line
  std::chrono::steady_clock::time_point start_;
};

// The inversion's options of a call (Options.h's group); a bad value is a
// usage error.
analysis::InversionOptions inversionOptions(const Call& call);

// Reads `input` and inverts it; warnings go to standard error as they come;
// a bootstrap of more than a second shows its progress there when it is a
// terminal. A refinement that does not converge or a degenerate set is a
// RuntimeError.
analysis::InversionRun runInversion(Call& call, const analysis::InputFile& input);

}  // namespace orvanta::cli
