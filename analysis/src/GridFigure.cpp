/*
 * Turns a finished grid run into figure data. gridNodeMarks gives one mark per occupied node with
 * its place, event count, principal axes, phi, SHmax azimuth and regime. It adds 95% intervals
 * when the bootstrap has exactly one entry per occupied node. gridFigure wraps those marks with a
 * title for the figure kind and a caption that sums nodes and mechanisms and names the damping.
 */
#include "analysis/GridFigure.h"

#include <cmath>
#include <string>

#include "stress/Faults.h"
#include "stress/Regime.h"
#include "textrec/Number.h"

namespace orvanta::analysis {
namespace {

// Maps each regime to the matching value; the trailing return covers a value outside the listed
// enumerators.
stereonet::GridRegime regimeOf(stress::Regime regime) {
  switch (regime) {
    case stress::Regime::NF: return stereonet::GridRegime::NF;
    case stress::Regime::NS: return stereonet::GridRegime::NS;
    case stress::Regime::SS: return stereonet::GridRegime::SS;
    case stress::Regime::TS: return stereonet::GridRegime::TS;
    case stress::Regime::TF: return stereonet::GridRegime::TF;
    case stress::Regime::U: return stereonet::GridRegime::U;
  }
  return stereonet::GridRegime::U;
}

// The singular is used only for exactly 1: 0 gives "0 nodes" and 1 gives "1 node".
std::string counted(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<stereonet::GridNodeMark> gridNodeMarks(const GridRun& run) {
  std::vector<stereonet::GridNodeMark> marks;
  // Intervals are added only when the spread has one entry per occupied node, so a spread of any
  // other size gives marks without them.
  const bool spread = run.spread && run.spread->nodes.size() == run.grid.occupied;
  for (std::size_t i = 0; i < run.grid.occupied; ++i) {
    const stress::StressState& state = run.result.nodes[i].stress;
    stereonet::GridNodeMark mark;
    mark.at = run.grid.nodes[i].at;
    mark.events = run.grid.nodes[i].set.events();
    for (std::size_t k = 0; k < 3; ++k)
      mark.axes[k] = stereonet::Axis(stress::toOrientation(state.axes[k]));
    mark.phi = state.phi;
    const double shmax = stress::shmaxAzimuth(state);
    // shmax stays unset when the azimuth is NaN, and shmax95 is then left unset as well.
    if (!std::isnan(shmax)) mark.shmax = shmax;
    mark.regime = regimeOf(stress::regimeOf(state));
    if (spread) {
      const stress::GridSpread& s = run.spread->nodes[i];
      mark.cones95 = s.cone95;
      mark.phi95 = std::array<double, 2>{s.phiLow, s.phiHigh};
      // The SHmax interval is added only when there is an azimuth and both of its ends are
      // numbers.
      if (mark.shmax && !std::isnan(s.shmaxLow) && !std::isnan(s.shmaxHigh))
        mark.shmax95 = std::array<double, 2>{s.shmaxLow, s.shmaxHigh};
    }
    marks.push_back(mark);
  }
  return marks;
}

stereonet::GridFigure gridFigure(const GridRun& run, stereonet::GridFigureKind kind, std::string_view source) {
  stereonet::GridFigure figure;
  figure.kind = kind;
  figure.dimensions = run.dimensions;
  figure.nodes = gridNodeMarks(run);
  switch (kind) {
    case stereonet::GridFigureKind::Profile: figure.title = "Principal stresses and \u03c6 along the profile"; break;
    case stereonet::GridFigureKind::Stereonets: figure.title = "Principal stresses at the nodes"; break;
    case stereonet::GridFigureKind::Shmax: figure.title = "SHmax and the faulting regime"; break;
  }
  std::uint64_t events = 0;
  for (const stereonet::GridNodeMark& mark : figure.nodes) events += mark.events;
  std::string caption = source.empty() ? std::string() : std::string(source) + ": ";
  // With source "grid.txt", 3 nodes and 12 mechanisms, the caption begins "grid.txt: 3 nodes, 12
  // mechanisms; damping " and then gives the damping.
  caption += counted(figure.nodes.size(), "node", "nodes") + ", " + counted(events, "mechanism", "mechanisms") +
             "; damping " + textrec::plainForm(run.damping);
  if (run.spread && !run.spread->nodes.empty()) {
    std::size_t kept = 0;
    // The caption counts the largest kept number over all nodes, since nodes can keep different
    // numbers of resamples.
    for (const stress::GridSpread& s : run.spread->nodes) kept = std::max(kept, s.kept);
    caption += "; 95% intervals of " + counted(kept, "resample", "resamples");
  }
  if (kind == stereonet::GridFigureKind::Shmax)
    caption += "; SHmax after Lund and Townend (2007), regimes after Zoback (1992)";
  else if (kind == stereonet::GridFigureKind::Stereonets)
    caption += "; equal-area, lower hemisphere";
  figure.caption = caption;
  return figure;
}

}  // namespace orvanta::analysis
