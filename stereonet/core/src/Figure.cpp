/*
 * Assembles a stereonet figure from line and fault records. FigureBuilder is fed sources through
 * addSource and then one addLine or addFault call per record. Every record's axis or P and T axes
 * go into the three density counters, whether or not the record itself is kept for drawing. When
 * no show list was given, the builder keeps records only up to kMostRecordsDrawn, then switches to
 * densities alone. finish issues the summary warnings, computes the density grids with their
 * contour levels, and orders the drawing layers. The free functions parse the show list, name the
 * enums and build the caption.
 */
#include "stereonet/Figure.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "orientation/DomainError.h"

namespace orvanta::stereonet {
namespace {

// Caps the per-record off-plane warnings; the records past this count are summed up in one warning
// by finish.
constexpr std::uint64_t kWarningsByRecord = 20;

// Rounds to one decimal before formatting, so 12.345 becomes 12.3.
std::string oneDecimal(double value) { return orientation::numberText(std::round(value * 10) / 10); }

// One contour step for two grids (the P and T axes of a figure), so that a
// band means the same density in both: the step of the higher maximum
// (contourLevels); when that leaves the lower grid fewer than two levels,
// the step of the lower one, the higher then drawn with up to twice the
// usual number of levels (its densest part in the top band).
std::vector<double> sharedLevels(const DensityGrid& a, const DensityGrid& b) {
  constexpr int kMost = 8;
  const DensityGrid& higher = a.maximum >= b.maximum ? a : b;
  const DensityGrid& lower = a.maximum >= b.maximum ? b : a;
  std::vector<double> levels = contourLevels(higher, kMost);
  // Counts only the levels strictly below a maximum, since finish drops every level at or above
  // its grid's maximum.
  const auto below = [](const std::vector<double>& all, double maximum) {
    return std::count_if(all.begin(), all.end(), [&](double level) { return level < maximum; });
  };
  // Example with multiples of a uniform density (least step 1): the higher maximum is 20, so
  // wanted is 2.5 and the step is 5, giving levels 5, 10 and 15. If the lower maximum is 7, only
  // level 5 lies below it, so the code falls through.
  if (levels.empty() || below(levels, lower.maximum) >= 2) return levels;
  const std::vector<double> fine = contourLevels(lower, kMost);
  // fine is empty when the lower maximum does not exceed its first step; the higher grid's own
  // levels are then kept.
  if (fine.empty()) return levels;
  const double step = fine.front();
  levels.clear();
  // Continuing the example, the lower grid's step is 1, and k runs from 1 to 16, every value below
  // 20.
  for (int k = 1; k <= 2 * kMost && k * step < higher.maximum; ++k) levels.push_back(k * step);
  return levels;
}

}  // namespace

// A word with no match sets *unknown when a pointer is given and rejects the whole list. This
// includes the empty word that an empty list, a doubled comma or a trailing comma produces. A
// repeated word only sets its flag again.
std::optional<Show> showFromList(std::string_view list, std::string* unknown) {
  Show show{false, false, false, false, false, false};
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    if (word == "planes") {
      show.planes = true;
    } else if (word == "poles") {
      show.poles = true;
    } else if (word == "slip") {
      show.slip = true;
    } else if (word == "pt") {
      show.pt = true;
    } else if (word == "density") {
      show.density = true;
    } else if (word == "lines") {
      show.lines = true;
    } else {
      if (unknown != nullptr) *unknown = std::string(word);
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return show;
}

std::string_view densityOfText(DensityOf of) {
  switch (of) {
    case DensityOf::PAxes: return "P axes";
    case DensityOf::TAxes: return "T axes";
    case DensityOf::Lines: return "lines";
  }
  // Reached only for a value outside the three enumerators; it gives an empty view.
  return {};
}

std::string_view projectionText(Projection projection) {
  return projection == Projection::EqualArea ? "equal-area (Schmidt)" : "equal-angle (Wulff)";
}

std::string_view hemisphereText(Hemisphere hemisphere) {
  return hemisphere == Hemisphere::Lower ? "lower hemisphere" : "upper hemisphere";
}

// Counts every record passed to addLine or addFault, including the records that keeps refused.
std::uint64_t Figure::recordsRead() const {
  std::uint64_t total = 0;
  for (const FigureSource& source : sources) total += source.records;
  return total;
}

// Counts the marks the kept records would draw: one per fault for each of planes, poles and slip,
// and two for P and T unless the fault is auxiliary, plus one per line. For example, 10
// non-auxiliary faults with planes and pt shown make 30 marks. Past kMostMarksOverDensity, and
// only with densities present, every layer is marked beneath. Layers are appended in a fixed
// order, with densities last.
std::vector<FigureLayer> recordLayers(const Figure& figure) {
  const Show& show = figure.show;
  std::size_t marks = 0;
  for (const FigureFault& f : figure.faults)
    marks += (show.planes ? 1 : 0) + (show.poles ? 1 : 0) + (show.slip ? 1 : 0) + (show.pt && !f.auxiliary ? 2 : 0);
  if (show.lines) marks += figure.lines.size();
  const bool beneath = !figure.densities.empty() && marks > kMostMarksOverDensity;
  std::vector<FigureLayer> layers;
  if (show.planes) layers.push_back(PlanesLayer{beneath});
  if (show.poles) layers.push_back(PolesLayer{beneath});
  if (show.slip) layers.push_back(SlipLayer{figure.arrows, beneath});
  if (show.pt) layers.push_back(AxesLayer{beneath});
  if (show.lines) layers.push_back(LinesLayer{beneath});
  if (show.density) layers.push_back(DensitiesLayer{beneath});
  return layers;
}

std::string caption(const Figure& figure) {
  std::string text;
  for (const FigureSource& source : figure.sources) {
    if (!text.empty()) text += "; ";
    std::string name = source.name;
    const std::size_t slash = name.find_last_of('/');
    // Keeps only the part after the last slash, but a name that ends in a slash stays whole.
    if (slash != std::string::npos && slash + 1 < name.size()) name = name.substr(slash + 1);
    text += name + ": " + std::to_string(source.records) + ' ' + source.kindTitle;
  }
  // With no sources, the whole text is replaced by "no file" before the net's description is
  // appended.
  if (figure.sources.empty()) text = "no file";
  text += ", ";
  text += projectionText(figure.net.projection());
  text += ", ";
  text += hemisphereText(figure.net.hemisphere());
  return text;
}

// Each of the three counters gets its own copy of the net. show_ falls back to a default Show when
// none is given.
FigureBuilder::FigureBuilder(const FigureOptions& options, Warnings warnings)
    : options_(options),
      warnings_(std::move(warnings)),
      show_(options.show.value_or(Show{})),
      p_(options.net),
      t_(options.net),
      lines_(options.net) {
  figure_.net = options.net;
  figure_.arrows = options.arrows;
  figure_.grid = options.grid;
  figure_.kernel = options.kernel;
  figure_.unit = options.unit;
}

// The cap applies only when options_.show is empty. On the first record past it, show_ becomes
// densities only and the kept faults and lines are freed. Every later record is then refused as
// well, while the counters keep counting.
bool FigureBuilder::keeps(bool drawn) {
  if (!drawn) return false;
  if (!options_.show && kept_ >= kMostRecordsDrawn) {
    // Too many to draw one by one: densities instead, and nothing kept.
    if (!tooMany_) {
      tooMany_ = true;
      show_ = Show{false, false, false, false, true, false};
      figure_.faults.clear();
      figure_.faults.shrink_to_fit();
      figure_.lines.clear();
      figure_.lines.shrink_to_fit();
    }
    return false;
  }
  return true;
}

std::size_t FigureBuilder::addSource(FigureSource source) {
  figure_.sources.push_back(std::move(source));
  return figure_.sources.size() - 1;
}

// The axis goes into lines_ before keeps is asked, so the density counts every line even once
// drawing stops.
void FigureBuilder::addLine(std::size_t source, const LineRecordIn& record) {
  ++figure_.sources[source].records;
  FigureLine line{source, record.number, record.line, record.plunge, record.trend,
                  Axis::fromTrendPlunge({record.trend, record.plunge})};
  lines_.add(line.axis);
  if (keeps(show_.lines)) {
    figure_.lines.push_back(line);
    ++kept_;
  }
}

void FigureBuilder::addFault(std::size_t source, const FaultRecordIn& record, bool auxiliary) {
  ++figure_.sources[source].records;
  const FaultVectors vectors = faultVectors(record.fault, record.number);
  // farOff_ grows only for far-off records, and it grows even without a warnings callback, so
  // finish can report the remainder.
  if (vectors.farOffPlane() && ++farOff_ <= kWarningsByRecord && warnings_)
    warnings_(figure_.sources[source].quoted + ", record " + std::to_string(record.number) +
              ": the slip lies " + oneDecimal(vectors.offPlane()) +
              " degrees off its plane; its axes are those of the slip projected onto the plane");
  // The two planes of an event have the same axes: counted once.
  if (!auxiliary) {
    p_.add(pAxis(vectors));
    t_.add(tAxis(vectors));
  }
  // A fault is kept only if at least one fault layer is shown.
  if (!keeps(show_.planes || show_.poles || show_.slip || show_.pt)) return;
  figure_.faults.push_back(
      {source, record.number, record.line, auxiliary, record.fault, record.focal, vectors, kinematicAxes(vectors)});
  ++kept_;
}

// Call order matters here: show_ must be copied into figure_ before recordLayers reads it. The
// figure is moved out, so the builder no longer holds it afterwards.
Figure FigureBuilder::finish() {
  if (farOff_ > kWarningsByRecord && warnings_)
    warnings_("and " + std::to_string(farOff_ - kWarningsByRecord) + " more records whose slip lies more than " +
              oneDecimal(kOffPlaneTolerance) + " degrees off their planes");
  if (tooMany_ && warnings_)
    warnings_(std::to_string(figure_.recordsRead()) + " records are drawn as densities; name the layers to show (" +
              std::string(kShowWords) + ") to draw every record");
  figure_.show = show_;
  if (show_.density) {
    // `levels`: a step shared with another layer, cut to this grid's
    // maximum; none given, the grid's own.
    const auto layer = [](DensityOf of, DensityGrid grid, std::optional<std::vector<double>> levels = {}) {
      DensityLayer d;
      d.of = of;
      d.grid = std::move(grid);
      // A level at or above the grid's maximum would draw no contour, so it is erased. This also
      // cuts shared levels to each grid.
      d.levels = levels ? std::move(*levels) : contourLevels(d.grid);
      std::erase_if(d.levels, [&](double level) { return level >= d.grid.maximum; });
      d.contours = contours(d.grid, d.levels);
      return d;
    };
    // The grids' nodes are shared among the cores. The P and T axes are
    // the same number of lines on the same net: their grids are computed
    // together.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // p_ and t_ are always fed together, so their counts are equal and checking p_ covers both.
    // Equal counters on one net let densities share the node work.
    if (p_.count() > 0) {
      std::vector<DensityGrid> grids = densities({&p_, &t_}, options_.kernel, options_.sigma, options_.unit, threads);
      const std::vector<double> levels = sharedLevels(grids[0], grids[1]);
      figure_.densities.push_back(layer(DensityOf::PAxes, std::move(grids[0]), levels));
      figure_.densities.push_back(layer(DensityOf::TAxes, std::move(grids[1]), levels));
    }
    if (lines_.count() > 0)
      figure_.densities.push_back(
          layer(DensityOf::Lines, densities({&lines_}, options_.kernel, options_.sigma, options_.unit, threads)[0]));
  }
  figure_.layers = recordLayers(figure_);
  return std::move(figure_);
}

}  // namespace orvanta::stereonet
