// Figures built from files and options, for orvanta-cli's `plot`, the
// viewer and the Python module: the suite's readers on one side, the
// stereonet's core (which takes plain records) on the other.
//
// Contract: buildFigure reads every input through the suite's reader (the
// kind told from each file unless given) and draws it as
// stereonet::FigureBuilder does (stereonet/Figure.h: the layers, the
// densities above kMostRecordsDrawn records); the fault-slip records of a
// file are parsed ahead on a thread of their own while the calling thread
// draws those before. Warnings (the reader's, a slip far off its plane, a
// figure drawn as densities) go to `warn` as they come, naming the file.
// stressFigure draws an inversion's run (analysis/Inversion.h): the faults
// inverted, the principal axes with the bootstrap's cones, the Mohr
// diagram, captioned with the file read. Failures are RuntimeErrors naming
// the file and the record.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "analysis/Inversion.h"
#include "stereonet/Figure.h"
#include "stereonet/Kinematics.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::analysis {

stereonet::Figure buildFigure(std::span<const InputFile* const> inputs, std::optional<suitefiles::FileKind> kind,
                              const stereonet::FigureOptions& options, const Warnings& warn = {});
// The same of files by name (InputFile's names).
stereonet::Figure buildFigure(const std::vector<std::string>& names, std::optional<suitefiles::FileKind> kind,
                              const stereonet::FigureOptions& options, const Warnings& warn = {});

// Every record of `reader` into `builder`, as a source of its own.
void addFile(stereonet::FigureBuilder& builder, suitefiles::SuiteFileReader& reader);

// A source of a figure: the file's name and kind, its records.
stereonet::FigureSource figureSource(const std::string& name, suitefiles::FileKind kind, std::uint64_t records = 0);

// The layers of a --show list ("planes,slip"): RuntimeError (Invalid
// procedure call) quoting a word that is none of stereonet::kShowWords.
stereonet::Show showFromList(std::string_view list);

// The kinematic axes of one record of the file named `name`.
stereonet::KinematicAxes kinematicAxesOf(const suitefiles::FaultRecord& record, const std::string& name);

stereonet::Figure stressFigure(const InversionRun& run, const stereonet::Net& net);

}  // namespace orvanta::analysis
