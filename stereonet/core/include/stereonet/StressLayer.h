// The stress figure of a stress inversion: the stress core's result put
// into the stereonet's Figure for the renderer.
#pragma once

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

// The faults of a reader's file for the inversion: a fault-slip file fault
// by fault as measured, a pseudo focal or USGS file as two planes per event
// (FaultSet::paired). DIRECT.OUT holds no faults: InvalidProcedureCall.
// A slip far off its plane fails as stress::faultFromRecord says.
stress::FaultSet faultSetOf(suitefiles::SuiteFileReader& reader);

// A stress figure: `layer` on `net`, the source named for the caption.
Figure stressFigure(const Net& net, StressLayer layer, const FigureSource& source);

}  // namespace orvanta::stereonet
