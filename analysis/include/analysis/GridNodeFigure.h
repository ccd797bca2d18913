// The stress figure of one node of a grid inversion (analysis/Grid.h), as
// the viewer shows a node chosen on the grid's overview: the node's
// mechanisms on the net with the plane each was inverted on, the observed
// and predicted slips, the node's principal axes with their 95% cones and
// the interval of phi when the run was bootstrapped, and the Mohr diagram
// of its planes (stereonet::stressLayer, the same drawing as `invert`'s
// stress figure). The grid's bootstrap keeps no resampled axes, so the
// figure has cones but no clouds.
#pragma once

#include <cstddef>
#include <string>

#include "analysis/Grid.h"
#include "stereonet/Figure.h"

namespace orvanta::analysis {

// The figure of occupied node `node` of `run` on `net`, captioned with
// `tableName` and the node's place. A node past the occupied ones is a
// RuntimeError (Invalid procedure call).
stereonet::Figure gridNodeFigure(const GridRun& run, std::size_t node, const stereonet::Net& net,
                                 const std::string& tableName);

// How the node is named to a user: its place as the table writes it and
// its count of mechanisms ("1 0, 8 mechanisms").
std::string gridNodeText(const GridRun& run, std::size_t node);

}  // namespace orvanta::analysis
