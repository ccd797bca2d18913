// The stress inversion from options, as every face runs it: orvanta-cli's
// `invert` and `plot --stress`, the viewer and peltar, the Python module,
// the grid inversion.
//
// Contract:
// - One set of defaults (InversionOptions as constructed): the kind told
//   from the file; the planes as the file holds them (a fault-slip file
//   fault by fault as measured, a pseudo focal or USGS file the more
//   unstable plane of each event, Planes::Best); no bootstrap; seed 0. A
//   face that offers a bootstrap offers kOfferedResamples first.
// - planes: First, the plane listed first; Best, per event the plane with
//   the larger Coulomb stress, iterated to a fixed choice (Vavrycuk 2014,
//   stress/Inversion.h); Random, per event one plane drawn from the seed's
//   own stream (stress::ResampleStream with the index kRandomPlanesStream),
//   then used as measured, in the inversion and in every resample. Any
//   choice given treats a fault-slip file as events of a record and its
//   auxiliary plane.
// - resamples: 0 for none, else at most kMostResamples (their axes are
//   kept in memory: about 90 bytes each); more is a RuntimeError that
//   states the bound, before anything is read.
// - progress is called on the calling thread with the stage ("reading",
//   "inverting", "bootstrap") and, for the bootstrap, the resamples done
//   of all, about ten times a second. `cancel`, when set by another thread,
//   ends the run at the next stage or within the bootstrap: the result then
//   says `cancelled` and holds what was done.
// - The result keeps the reader's warnings and the count of resamples that
//   could not be inverted (a warning is added for them too). A refinement
//   that does not converge, a degenerate set or a bad option is a
//   RuntimeError in the domain's words.
// - The numbers are the stress core's, unchanged: the same options and seed
//   give the same figures on every machine and every face.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "stress/Bootstrap.h"
#include "stress/Inversion.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::analysis {

enum class Planes { First, Best, Random };

// "first|best|random", for help texts and messages.
inline constexpr std::string_view kPlanesNames = "first|best|random";
std::optional<Planes> planesFromName(std::string_view name);
std::string_view planesName(Planes planes);

inline constexpr std::uint64_t kMostResamples = 1'000'000;
inline constexpr std::uint64_t kOfferedResamples = 1000;
// The stream of the seed that draws Planes::Random's planes: an index no
// resample uses.
inline constexpr std::uint64_t kRandomPlanesStream = ~std::uint64_t{0};

struct InversionOptions {
  std::optional<suitefiles::FileKind> kind;  // nothing: told from the file
  std::optional<Planes> planes;              // nothing: as the file holds them
  std::uint64_t resamples = 0;               // 0: no bootstrap
  std::uint64_t seed = 0;
};

// Throws RuntimeError when the options cannot run (too many resamples,
// DIRECT.OUT as the kind).
void checkOptions(const InversionOptions& options);

struct RunControl {
  std::function<void(std::string_view stage, std::size_t done, std::size_t total)> progress;
  const std::atomic<bool>* cancel = nullptr;
  Warnings warn;  // each warning as it comes, besides those kept
};

struct InversionRun {
  FaultInput input;                         // the faults as read, with their warnings
  stress::FaultSet set;                     // the faults inverted (Random: the planes drawn)
  std::vector<std::uint64_t> records;       // the record of each fault of `set`
  stress::PlaneChoice choice = stress::PlaneChoice::First;
  stress::Inversion result;
  std::optional<stress::Bootstrap> spread;  // with resamples
  std::size_t failedResamples = 0;
  std::vector<std::string> warnings;        // the reader's, then the run's
  bool cancelled = false;
};

// Reads `input` and inverts it.
InversionRun runInversion(const InputFile& input, const InversionOptions& options, const RunControl& control = {});
// Inverts faults read before (a document that changes an option without
// reading again); options.kind is not used.
InversionRun runInversion(FaultInput faults, const InversionOptions& options, const RunControl& control = {});

}  // namespace orvanta::analysis
