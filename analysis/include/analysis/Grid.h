// The damped grid inversion from a grid table, as every face runs it
// (orvanta-cli's `invert-grid`, the Python module's invert_grid): the table
// read whole, its rows gathered into nodes, the small nodes left out, the
// grid built, the damping chosen, the nodes inverted together and
// bootstrapped (stress/GridInversion.h, Hardebeck and Michael 2006).
//
// Contract:
// - readGridTable reads the whole input (any input name, standard input
//   too) through the suite's grid reader (suitefiles/GridTable.h), its
//   warnings to `warn`.
// - gridNodesOf gathers the rows of equal coordinates into a node, in the
//   order the nodes first come; each node's set is paired, each mechanism
//   its given plane then its auxiliary plane (stress::focalPlanes), and
//   `lines` keeps each mechanism's line in the table.
// - leaveOutSmallNodes drops the nodes of fewer than `least` mechanisms,
//   handing each to `leftOut` before it goes; the face words the note and
//   the failure when no node is left, in the names of its own options.
// - runGridInversion builds the grid (failures in the domain's words), takes
//   the trade-off corner for the damping when `automaticDamping`, inverts,
//   and bootstraps when `resamples` > 0, with progress reports ("bootstrap",
//   done, total) on the calling thread. `control.cancel`, set by another
//   thread, ends the bootstrap between resamples: the run then says
//   `cancelled` and holds the whole solution without a spread. A refinement cut short and
//   resamples that failed at some node are warnings (kept, and handed to
//   `control.warn` as they come), not failures.
// - The numbers are the stress core's, unchanged: the same table, options
//   and seed give the same figures on every face.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Files.h"
#include "analysis/Inversion.h"
#include "stress/GridInversion.h"
#include "suitefiles/GridTable.h"

namespace orvanta::analysis {

suitefiles::GridTable readGridTable(const InputFile& input, const suitefiles::Warning& warn);

struct GridNodes {
  int dimensions = 2;
  std::vector<stress::GridNode> nodes;
  std::vector<std::vector<std::uint64_t>> lines;  // per node, the table line of each mechanism
};

GridNodes gridNodesOf(const suitefiles::GridTable& table);

void leaveOutSmallNodes(GridNodes& nodes, std::uint64_t least,
                        const std::function<void(const stress::GridNode& node)>& leftOut);

struct GridInversionOptions {
  stress::GridOptions grid;       // method, damping, planes, Random's fraction
  bool automaticDamping = false;  // the trade-off corner instead of grid.damping
  double timeSpaceRatio = 1;
  std::uint64_t resamples = 0;    // 0: no bootstrap
  std::uint64_t seed = 0;
};

struct GridRun {
  int dimensions = 2;
  stress::Grid grid;                              // the occupied nodes first, in the nodes' order
  std::vector<std::vector<std::uint64_t>> lines;  // per occupied node, as GridNodes::lines
  double damping = 0;                             // the damping used (the corner's when automatic)
  stress::GridResult result;
  std::optional<stress::GridBootstrap> spread;    // with resamples
  std::vector<std::string> warnings;
  bool cancelled = false;
};

// Throws RuntimeError when `nodes` is empty.
GridRun runGridInversion(GridNodes nodes, const GridInversionOptions& options, const RunControl& control = {});

// The coordinates of a place as the table writes them ("0 0", "1 2 0 3").
std::string placeText(const std::array<double, 4>& at, int dimensions);

}  // namespace orvanta::analysis
