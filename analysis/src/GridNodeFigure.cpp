/*
 * Draws and describes one node of a grid run. checkNode refuses an index past the occupied nodes
 * or past the results. gridNodeFigure builds the node's stress layer from its fault set and
 * result, adding the bootstrap cones and phi interval when the run has them. gridNodeText gives a
 * short line of place and count.
 */
#include "analysis/GridNodeFigure.h"

#include "stereonet/StressLayer.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

void checkNode(const GridRun& run, std::size_t node) {
  // The index is zero-based but the message shows it one-based; node 5 of a grid with 5 occupied
  // nodes reads "no node 6 of 5".
  if (node < run.grid.occupied && node < run.result.nodes.size()) return;
  // Appended piece by piece, as placeText is (GCC 12 misreads a literal
  // plus a temporary string in Release).
  std::string detail = "the grid has no node ";
  detail += std::to_string(node + 1);
  detail += " of ";
  detail += std::to_string(run.grid.occupied);
  throw RuntimeError(ErrorKind::InvalidProcedureCall, detail);
}

}  // namespace

stereonet::Figure gridNodeFigure(const GridRun& run, std::size_t node, const stereonet::Net& net,
                                 const std::string& tableName) {
  checkNode(run, node);
  const stress::GridNode& place = run.grid.nodes[node];
  const stress::GridNodeResult& result = run.result.nodes[node];
  stereonet::StressLayer layer = stereonet::stressLayer(place.set, result.stress, result.fits, result.meanMisfit);
  // The node's spread is used whenever the bootstrap has an entry for it; only the axis cones and
  // the phi interval are copied into the layer.
  if (run.spread && node < run.spread->nodes.size()) {
    const stress::GridSpread& spread = run.spread->nodes[node];
    for (std::size_t k = 0; k < 3; ++k) layer.axes[k].cone95 = spread.cone95[k];
    layer.phi95 = std::array<double, 2>{spread.phiLow, spread.phiHigh};
  }
  // The caption names the table and the place: "grid.txt, node 1 0: 8
  // focal mechanisms".
  std::string name = tableName;
  name += ", node ";
  name += placeText(place.at, run.dimensions);
  const std::uint64_t events = place.set.events();
  return stereonet::stressFigure(net, std::move(layer),
                                 {name, "grid", "focal mechanisms", events, quotedText(tableName)});
}

std::string gridNodeText(const GridRun& run, std::size_t node) {
  checkNode(run, node);
  const std::uint64_t events = run.grid.nodes[node].set.events();
  std::string text = placeText(run.grid.nodes[node].at, run.dimensions);
  text += ", ";
  text += std::to_string(events);
  // A place of "1 0" with 8 events gives "1 0, 8 mechanisms".
  text += events == 1 ? " mechanism" : " mechanisms";
  return text;
}

}  // namespace orvanta::analysis
