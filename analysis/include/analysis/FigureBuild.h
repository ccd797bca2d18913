// Figures built from files and options, for orvanta-cli's `plot`, the
// viewer and the Python module.
//
// Contract: buildFigure reads every input through the suite's reader (the
// kind told from each file unless given) and draws it as
// stereonet::FigureBuilder does (stereonet/Figure.h: the layers, the
// densities above kMostRecordsDrawn records); warnings go to `warn` as they
// come. stressFigure draws an inversion's run (analysis/Inversion.h):
// the faults inverted, the principal axes with the bootstrap's cones, the
// Mohr diagram, captioned with the file read. Failures are RuntimeErrors
// naming the file.
#pragma once

#include <optional>
#include <span>

#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "analysis/Inversion.h"
#include "stereonet/Figure.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::analysis {

stereonet::Figure buildFigure(std::span<const InputFile* const> inputs, std::optional<suitefiles::FileKind> kind,
                              const stereonet::FigureOptions& options, const Warnings& warn = {});

stereonet::Figure stressFigure(const InversionRun& run, const stereonet::Net& net);

}  // namespace orvanta::analysis
