// A build without the stereonet component: no plot, no kinematic-axes, no
// figure of invert-grid.
#include "GridFigureOutput.h"
#include "Subcommand.h"

namespace orvanta::cli {

std::vector<Subcommand> stereonetSubcommands() { return {}; }
std::vector<Subcommand> focalSubcommands() { return {}; }
std::unique_ptr<GridFigureOutput> gridFigureOutput(const Call&, const analysis::InputFile&) { return nullptr; }
std::vector<Option> gridFigureOptionRows() { return {}; }

}  // namespace orvanta::cli
