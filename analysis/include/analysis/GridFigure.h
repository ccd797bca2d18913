// The figures of a grid inversion from its run: every occupied node's
// axes, phi, SHmax and regime as the stress core gives them (the same
// numbers invert-grid's table prints, before its rounding), with the
// bootstrap's cones and intervals when the run holds them, for the
// renderer (stereonet/GridRender.h). No Qt.
#pragma once

#include <string_view>

#include "analysis/Grid.h"
#include "stereonet/GridFigure.h"

namespace orvanta::analysis {

// The figure of `kind`; `source` names the table in the caption (left out
// when empty). The title says what the kind shows; the caption the nodes,
// the mechanisms, the damping and the resamples.
stereonet::GridFigure gridFigure(const GridRun& run, stereonet::GridFigureKind kind, std::string_view source = {});

// The figure's marks alone, for choosing the kind first
// (stereonet::defaultGridFigureKind).
std::vector<stereonet::GridNodeMark> gridNodeMarks(const GridRun& run);

}  // namespace orvanta::analysis
