// The stress figure of a stress inversion: the stress core's result put
// into the stereonet's Figure for the renderer.
#pragma once

#include <span>
#include <string>

#include "stereonet/Figure.h"
#include "stress/Bootstrap.h"
#include "stress/Inversion.h"

namespace orvanta::stereonet {

// The layer of `result`, the inversion of `set` (the fit of each event
// names the plane used), with the axes and the cones of `bootstrap` when
// given.
StressLayer stressLayer(const stress::FaultSet& set, const stress::Inversion& result,
                        const stress::Bootstrap* bootstrap = nullptr);
// The layer of one stress state and the fits of `set`'s faults under it,
// without cones (a node of the grid inversion, stress/GridInversion.h).
StressLayer stressLayer(const stress::FaultSet& set, const stress::StressState& state,
                        std::span<const stress::FaultFit> fits, double meanMisfit);

// A stress figure: `layer` on `net`, the source named for the caption.
Figure stressFigure(const Net& net, StressLayer layer, const FigureSource& source);

}  // namespace orvanta::stereonet
