#include "analysis/FigureBuild.h"

#include "stereonet/StressLayer.h"

namespace orvanta::analysis {

stereonet::Figure buildFigure(std::span<const InputFile* const> inputs, std::optional<suitefiles::FileKind> kind,
                              const stereonet::FigureOptions& options, const Warnings& warn) {
  stereonet::FigureBuilder builder(options, warn);
  for (const InputFile* input : inputs) {
    suitefiles::SuiteFileReader reader = openReader(*input, kind, warn);
    builder.add(reader);
  }
  return builder.finish();
}

stereonet::Figure stressFigure(const InversionRun& run, const stereonet::Net& net) {
  return stereonet::stressFigure(net,
                                 stereonet::stressLayer(run.set, run.result, run.spread ? &*run.spread : nullptr),
                                 {run.input.name, run.input.kind, run.set.events()});
}

}  // namespace orvanta::analysis
