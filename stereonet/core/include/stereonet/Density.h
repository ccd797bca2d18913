// Density of many lines on the sphere, and its contours.
//
// Lines are axes (no sense). The density is counted on a square grid of
// nodes over the net, a little past the primitive, each node standing for
// the line Net::inverse gives it; it is never a count over pairs of lines.
// Adding a line costs one projection: it is counted in the bin of its
// nearest node. The density at a node is then the kernel summed over the
// bins near it (and near its antipode, which matters at the rim), weighted
// by their counts. Memory is the grid, whatever the number of lines.
//
// Kernels (n lines, sigma the significance parameter, usually 3; c the
// cosine of the angle between a node and a line, taken as |c| since lines
// have no sense):
// - Kamb: the count of lines within a cone of area A, a fraction of the
//   hemisphere, A = sigma^2 / (n + sigma^2) (Kamb 1959): 1 - c <= A.
//   Standard deviation of a uniform count: sqrt(n A (1 - A)).
// - exponential Kamb (Vollmer 1995): the sum of exp(f (|c| - 1)) with
//   f = 2 (1 + n / sigma^2); standard deviation sqrt(n (f/2 - 1) / f^2).
// Both give sigma standard deviations for a uniform density. A cone or a
// kernel narrower than the grid would count between the nodes: the area A
// is never below that of a cone of kMinimumSpread radians, nor 1/sqrt(f)
// below kMinimumSpread; with many lines (some thousands) the kernel stops
// narrowing, and a uniform density then reads more than sigma standard
// deviations (uniformValue says how many).
//
// Units (a value in a table with its unit, for the legend):
// - StandardDeviations: the kernel sum over its uniform standard deviation
//   ("standard deviations"; contours at 2, 4, 6, ...).
// - UniformMultiples: the kernel sum over its uniform expectation
//   ("multiples of a uniform density"; contours at 1, 2, 3, ...).
//
// Contours are closed loops: the grid is surrounded by nodes below every
// level, so a contour that crosses the primitive runs on past it and closes
// outside; whoever draws them clips them to the primitive circle, and a
// contour never breaks at the rim.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "stereonet/Projection.h"

namespace orvanta::stereonet {

enum class Kernel { Kamb, ExponentialKamb };
enum class DensityUnit { StandardDeviations, UniformMultiples };

// "standard deviations", "multiples of a uniform density".
std::string_view unitText(DensityUnit unit);
// "Kamb", "exponential Kamb".
std::string_view kernelText(Kernel kernel);

inline constexpr double kMinimumSpread = 0.04;  // radians, about 2.3 degrees
inline constexpr int kGridNodes = 161;          // nodes across the grid
inline constexpr double kGridHalfWidth = 1.08;  // the grid spans -1.08 .. 1.08

// Densities at the nodes of the grid: value(i, j) is the node at
// x = -half + i * spacing, y = -half + j * spacing. Nodes farther than a
// few nodes past the primitive hold -1, below every level.
struct DensityGrid {
  int nodes = 0;
  double half = 0;
  double spacing = 0;
  std::vector<double> values;  // nodes * nodes, row j after row j - 1
  std::uint64_t lines = 0;     // lines counted
  DensityUnit unit = DensityUnit::StandardDeviations;
  double uniformValue = 0;     // what a uniform density reads in the unit
  double maximum = 0;          // the largest value inside the primitive
  Point maximumAt;             // where it is

  double value(int i, int j) const { return values[static_cast<std::size_t>(j) * nodes + i]; }
  Point at(int i, int j) const { return {-half + i * spacing, -half + j * spacing}; }
};

class DensityCounter;

// The densities of counters on the same net that counted the same number
// of lines (the P and T axes of a set of faults), each as its density()
// gives it, computed together: the kernel's weight of a bin near a node
// once for all of them, and the nodes shared among `threads` threads.
// Counters that differ are each computed alone.
std::vector<DensityGrid> densities(const std::vector<const DensityCounter*>& counters, Kernel kernel, double sigma,
                                   DensityUnit unit, unsigned threads = 1);

class DensityCounter {
 public:
  explicit DensityCounter(Net net, int nodes = kGridNodes);
  void add(const Axis& line);
  std::uint64_t count() const { return count_; }
  const Net& net() const { return net_; }
  DensityGrid density(Kernel kernel, double sigma, DensityUnit unit) const;

 private:
  friend std::vector<DensityGrid> densities(const std::vector<const DensityCounter*>&, Kernel, double, DensityUnit,
                                            unsigned);

  Net net_;
  int nodes_;
  double spacing_;
  double perSpacing_;
  std::vector<std::uint32_t> bins_;      // lines per node
  std::vector<std::uint32_t> occupied_;  // nodes whose bin holds lines, first come first
  std::uint64_t count_ = 0;
};

// Levels a reader can follow: multiples of a round step (2 standard
// deviations or 1 uniform multiple at least; 1, 2 or 5 times a power of ten
// beyond), starting at one step, at most `most` of them below the maximum.
std::vector<double> contourLevels(const DensityGrid& grid, int most = 8);

struct Contour {
  double level = 0;
  std::vector<Polyline> loops;  // closed: the last point is the first
};
std::vector<Contour> contours(const DensityGrid& grid, const std::vector<double>& levels);

}  // namespace orvanta::stereonet
