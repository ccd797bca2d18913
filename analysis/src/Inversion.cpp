/*
 * Runs one stress inversion, from a fault file or from faults already read. After the options are
 * checked, a paired set may be cut to one random plane per event, the plane choice is fixed, and
 * stress::invert runs. When resamples are asked for, a bootstrap then gives the spread. Progress
 * goes to control.progress stage by stage and warnings go both into the run and to control.warn.
 * The cancel flag is checked between stages; when set, it leaves run.cancelled set and skips the
 * later stages.
 */
#include "analysis/Inversion.h"

#include <array>
#include <string>
#include <utility>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

struct PlanesRow {
  Planes planes;
  std::string_view name;
};
// planesFromName and planesName both search this table, one by name and one by value, so a row
// added here works both ways.
constexpr std::array<PlanesRow, 3> kPlanes = {{
    {Planes::First, "first"},
    {Planes::Best, "best"},
    {Planes::Random, "random"},
}};

// A null cancel pointer means the run cannot be cancelled.
bool cancelled(const RunControl& control) { return control.cancel != nullptr && control.cancel->load(); }

void report(const RunControl& control, std::string_view stage, std::size_t done, std::size_t total) {
  if (control.progress) control.progress(stage, done, total);
}

// Per event one of its two planes, drawn from the seed's own stream; the
// result is a set of single faults, used as measured.
void drawPlanes(InversionRun& run, std::uint64_t seed) {
  // The stream is made from the run's seed together with kRandomPlanesStream.
  stress::ResampleStream stream(seed, kRandomPlanesStream);
  stress::FaultSet drawn;
  std::vector<std::uint64_t> records;
  const std::size_t events = run.set.events();
  drawn.faults.reserve(events);
  records.reserve(events);
  for (std::size_t event = 0; event < events; ++event) {
    // Event k owns faults 2k and 2k+1 and below(2) picks one of them, so event 3 takes fault 6 or
    // 7. The record number follows the same pick, so records stay aligned with faults.
    const std::size_t fault = 2 * event + stream.below(2);
    drawn.faults.push_back(run.set.faults[fault]);
    records.push_back(run.records[fault]);
  }
  run.set = std::move(drawn);
  run.records = std::move(records);
}

}  // namespace

std::optional<Planes> planesFromName(std::string_view name) {
  for (const PlanesRow& row : kPlanes)
    if (row.name == name) return row.planes;
  return std::nullopt;
}

std::string_view planesName(Planes planes) {
  for (const PlanesRow& row : kPlanes)
    if (row.planes == planes) return row.name;
  // A value not in the table gives an empty view.
  return {};
}

// Both runInversion overloads call this, so the options are checked whether the faults come from a
// file or were read already.
void checkOptions(const InversionOptions& options) {
  if (options.resamples > kMostResamples) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "a bootstrap of " + std::to_string(options.resamples) + " resamples: at most " +
                           std::to_string(kMostResamples) + " are taken");
  }
  if (options.kind == suitefiles::FileKind::DirectLog) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "DIRECT.OUT holds lines, not faults: nothing to invert");
  }
}

InversionRun runInversion(const InputFile& input, const InversionOptions& options, const RunControl& control) {
  checkOptions(options);
  report(control, "reading", 0, 0);
  // Asking for a choice of planes reads the file as two-plane events, even a FaultSlip file.
  return runInversion(readFaults(input, options.kind, options.planes.has_value(), control.warn), options, control);
}

InversionRun runInversion(FaultInput faults, const InversionOptions& options, const RunControl& control) {
  checkOptions(options);
  InversionRun run;
  run.input = std::move(faults);
  run.warnings = run.input.warnings;
  run.set = run.input.set;
  run.records = run.input.records;
  // An explicit choice of planes needs a paired set; with no choice given, single faults are
  // inverted with First.
  if (options.planes && !run.set.paired) {
    // Faults read one by one stand for events of a fault and its
    // auxiliary plane only when read so; read again with the planes.
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "the planes " + std::string(planesName(*options.planes)) + " need the faults read as events of two planes");
  }
  const Planes planes = options.planes.value_or(Planes::Best);
  if (run.set.paired && planes == Planes::Random) {
    drawPlanes(run, options.seed);
  }
  // Best applies only to a paired set with Planes::Best; every other case inverts with First.
  run.choice = run.set.paired && planes == Planes::Best ? stress::PlaneChoice::Best : stress::PlaneChoice::First;
  if (cancelled(control)) {
    run.cancelled = true;
    return run;
  }
  report(control, "inverting", 0, 0);
  run.result = inDomainWords([&] { return stress::invert(run.set, run.choice); });
  // A point inversion that does not converge is an error here, whereas the grid run gives a
  // warning for it.
  if (!run.result.status.converged) {
    throw RuntimeError(ErrorKind::StressInversion,
                       "the refinement did not converge after " + std::to_string(run.result.status.iterations) +
                           " steps (" + std::to_string(run.result.status.planeRounds) + " rounds of plane picking)");
  }
  if (options.resamples == 0) return run;
  if (cancelled(control)) {
    run.cancelled = true;
    return run;
  }
  stress::BootstrapOptions bootstrap{options.resamples, options.seed, 0, nullptr, control.cancel};
  if (control.progress) {
    bootstrap.progress = [&control](std::size_t done, std::size_t total) {
      control.progress("bootstrap", done, total);
    };
  }
  // The bootstrap resamples run.set, so after random drawing it resamples the drawn planes, not
  // both planes of each event.
  run.spread = inDomainWords([&] { return stress::bootstrap(run.set, run.choice, run.result, bootstrap); });
  if (run.spread->cancelled) {
    run.spread.reset();
    run.cancelled = true;
    return run;
  }
  // The failed count is kept in the run as well as reported in the warning.
  run.failedResamples = run.spread->failed;
  if (run.failedResamples > 0) {
    const std::string warning = std::to_string(run.failedResamples) + " of " + std::to_string(options.resamples) +
                                " resamples could not be inverted and are left out";
    run.warnings.push_back(warning);
    if (control.warn) control.warn(warning);
  }
  return run;
}

}  // namespace orvanta::analysis
