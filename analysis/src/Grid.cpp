/*
 * Prepares and runs grid stress inversions. A grid table is read whole from an InputFile, and
 * gridNodesOf groups its rows by place into nodes that hold both focal planes of each mechanism.
 * leaveOutSmallNodes drops nodes with too few events. runGridInversion then builds the grid, can
 * take the damping from a trade-off curve, inverts, and may bootstrap. Warnings go both into the
 * run and to control.warn, and a set cancel flag stops the run before or during the bootstrap with
 * run.cancelled set.
 */
#include "analysis/Grid.h"

#include <unistd.h>

#include <cerrno>
#include <map>
#include <sstream>
#include <utility>

#include "analysis/Faults.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {

// The whole table (grid tables are small), read from any input name.
suitefiles::GridTable readGridTable(const InputFile& input, const suitefiles::Warning& warn) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    // Reads 64 KiB at a time until end of file, retrying a read cut short by a signal, so a pipe
    // or standard input is read the same way as a file.
    const ssize_t got = ::read(input.descriptor(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(input.shownName()) + " could not be read");
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  std::istringstream in(std::move(bytes));
  return suitefiles::readGridTable(in, input.shownName(), false, warn);
}

GridNodes gridNodesOf(const suitefiles::GridTable& table) {
  GridNodes out;
  out.dimensions = table.dimensions;
  // Rows are keyed by all four coordinates, so two rows form one node only when every coordinate
  // compares equal. Nodes keep the order in which their place first appears.
  std::map<std::array<double, 4>, std::size_t> byPlace;
  for (const suitefiles::GridRow& row : table.rows) {
    const auto [it, added] = byPlace.try_emplace(row.at, out.nodes.size());
    if (added) {
      out.nodes.emplace_back();
      out.nodes.back().at = row.at;
      // Each row adds both planes from focalPlanes, so every node's set is paired and faults 2k
      // and 2k+1 share event k.
      out.nodes.back().set.paired = true;
      out.lines.emplace_back();
    }
    const auto planes = stress::focalPlanes(row.plane.dipDirection, row.plane.dip, row.plane.rake);
    out.nodes[it->second].set.faults.push_back(planes[0]);
    out.nodes[it->second].set.faults.push_back(planes[1]);
    // lines[i] holds the table line of each row of node i, in row order, kept parallel to nodes.
    out.lines[it->second].push_back(row.line);
  }
  return out;
}

// Keeps, in their order, the nodes with at least `least` events, and keeps lines aligned with
// them. For example, with least 3 a node of 2 mechanisms is passed to leftOut and then dropped.
void leaveOutSmallNodes(GridNodes& nodes, std::uint64_t least,
                        const std::function<void(const stress::GridNode& node)>& leftOut) {
  GridNodes kept;
  kept.dimensions = nodes.dimensions;
  for (std::size_t i = 0; i < nodes.nodes.size(); ++i) {
    if (nodes.nodes[i].set.events() < least) {
      if (leftOut) leftOut(nodes.nodes[i]);
      continue;
    }
    kept.nodes.push_back(std::move(nodes.nodes[i]));
    kept.lines.push_back(std::move(nodes.lines[i]));
  }
  nodes = std::move(kept);
}

GridRun runGridInversion(GridNodes nodes, const GridInversionOptions& options, const RunControl& control) {
  if (nodes.nodes.empty()) throw RuntimeError(ErrorKind::InvalidProcedureCall, "the grid has no nodes");
  GridRun run;
  run.dimensions = nodes.dimensions;
  run.lines = std::move(nodes.lines);
  // The warning is taken by value, so it can be handed to control.warn and then moved into
  // run.warnings.
  const auto warn = [&](std::string warning) {
    if (control.warn) control.warn(warning);
    run.warnings.push_back(std::move(warning));
  };
  // The node lines were moved out above, and the nodes themselves are moved into gridOf here, so
  // `nodes` is not used after this call.
  run.grid = inDomainWords([&] { return stress::gridOf(std::move(nodes.nodes), run.dimensions, options.timeSpaceRatio); });
  stress::GridOptions grid = options.grid;
  if (options.automaticDamping) {
    const stress::TradeOff curve = inDomainWords([&] { return stress::tradeOff(run.grid, stress::defaultDampings()); });
    // The damping at the curve's corner replaces options.grid.damping, for the inversion and for
    // the bootstrap alike.
    grid.damping = curve.points[curve.corner].damping;
  }
  run.damping = grid.damping;
  run.result = inDomainWords([&] { return stress::invertGrid(run.grid, grid); });
  // A descent out of passes is a result with a warning, as invert's is.
  if (!run.result.status.converged) {
    warn("the damped refinement did not converge after " + std::to_string(run.result.status.iterations) + " steps (" +
         std::to_string(run.result.status.planeRounds) + " rounds of plane picking); its last tensors are given");
  }
  if (options.resamples > 0) {
    // Checked once before the bootstrap starts; the same flag also goes into the bootstrap options
    // so that it can stop partway.
    if (control.cancel != nullptr && control.cancel->load()) {
      run.cancelled = true;
      return run;
    }
    stress::BootstrapOptions bootstrap{options.resamples, options.seed, 0, {}, control.cancel};
    if (control.progress) {
      bootstrap.progress = [&control](std::size_t done, std::size_t total) { control.progress("bootstrap", done, total); };
    }
    run.spread = inDomainWords([&] { return stress::bootstrapGrid(run.grid, grid, run.result, bootstrap); });
    if (run.spread->cancelled) {
      // A cancelled bootstrap leaves no partial spread, only the point result.
      run.spread.reset();
      run.cancelled = true;
    } else if (run.spread->failed > 0) {
      warn("in " + std::to_string(run.spread->failed) + " of " + std::to_string(options.resamples) +
           " resamples some node could not be inverted; each node's figures leave its failures out");
    }
  }
  return run;
}

// Writes the first `dimensions` coordinates, separated by single spaces; with 2 dimensions and a
// place of 1 and 0 this gives "1 0".
std::string placeText(const std::array<double, 4>& at, int dimensions) {
  std::string text;
  // Appended piece by piece: GCC 12 misreads the sum of a literal and a
  // temporary string in Release.
  for (int k = 0; k < dimensions; ++k) {
    if (k > 0) text += ' ';
    text += textrec::plainForm(at[static_cast<std::size_t>(k)]);
  }
  return text;
}

}  // namespace orvanta::analysis
