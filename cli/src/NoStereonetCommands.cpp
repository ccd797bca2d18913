// A build without the stereonet component: no plot, no kinematic-axes.
#include "Subcommand.h"

namespace orvanta::cli {

std::vector<Subcommand> stereonetSubcommands() { return {}; }
std::vector<Subcommand> focalSubcommands() { return {}; }

}  // namespace orvanta::cli
