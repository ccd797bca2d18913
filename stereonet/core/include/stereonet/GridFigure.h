// The figures of a damped grid inversion (stress/GridInversion.h), as a
// value without Qt: what each node shows and where it stands. The analysis
// layer fills it from a run (analysis/GridFigure.h); the renderer draws it
// (stereonet/GridRender.h).
//
// Three kinds:
// - Profile: three panels over one abscissa, the distance along the
//   profile: the trends of sigma1, sigma2 and sigma3 (0 to 360 as the table
//   writes them, not unwrapped: an axis near the horizontal may jump by
//   180), their plunges (0 to 90), and phi (0 to 1), each with its interval
//   from the bootstrap where there is one.
// - Stereonets: a map (x east, y north, one scale for both) with a small
//   equal-area, lower-hemisphere net at every node holding the three axes
//   and their 95% cones.
// - Shmax: the same map with a bar through every node along its SHmax
//   azimuth, coloured by its regime (Zoback 1992's classes), and a wedge of
//   its interval from the bootstrap.
//
// Intervals of a profile: the plunges within a cone of half-angle c about
// an axis of plunge p run from max(0, p - c) to min(90, p + c); its trends
// lie within asin(sin c / cos p) of the axis's trend, all trends when the
// cone holds the vertical (c >= 90 - p). A cone that reaches past the
// horizon is counted by the end the axis shows (the lines beyond it would
// show their other end, 180 degrees away).
//
// Worked examples: nodes at x 0, 1, 2 and y 5 give the abscissa 0, 1, 2
// (the x of each node: only x varies); nodes at (0, 0), (3, 4), (6, 8) lie
// on one line and give 0, 5, 10 (the distance along it); both are drawn as
// a profile by default, the nodes (0, 0), (1, 0), (0, 1) as stereonets. A
// cone of 20 degrees about a line of plunge 60 gives plunges 40..80 and
// trends within asin(sin 20 / cos 60) = 43.2 degrees of its trend.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stereonet/Projection.h"
#include "stereonet/Sphere.h"

namespace orvanta::stereonet {

// The World Stress Map's faulting regimes (Zoback 1992), in the order of
// stress::Regime: normal, normal with strike slip, strike slip, thrust
// with strike slip, thrust, unknown.
enum class GridRegime { NF, NS, SS, TS, TF, U };
inline constexpr int kGridRegimes = 6;
std::string_view gridRegimeName(GridRegime regime);  // "NF", ...
std::string_view gridRegimeTitle(GridRegime regime); // "normal faulting", ...

// One node as drawn: its place, its count and its stress.
struct GridNodeMark {
  std::array<double, 4> at{};  // x y (z t); z and t 0 in a 2-D grid
  std::uint64_t events = 0;
  std::array<Axis, 3> axes{};  // sigma1, sigma2, sigma3
  std::optional<std::array<double, 3>> cones95;  // degrees, with a bootstrap
  double phi = 0;
  std::optional<std::array<double, 2>> phi95;
  std::optional<double> shmax;                    // degrees 0..180; nothing where undefined
  std::optional<std::array<double, 2>> shmax95;   // low may be below 0, high above 180
  GridRegime regime = GridRegime::U;
};

enum class GridFigureKind { Profile, Stereonets, Shmax };
std::string_view gridFigureKindName(GridFigureKind kind);  // "profile", "stereonets", "shmax"

struct GridFigure {
  GridFigureKind kind = GridFigureKind::Profile;
  int dimensions = 2;  // 2: x y; 4: x y z t
  Net net;             // of the small nets: equal-area, lower hemisphere
  std::vector<GridNodeMark> nodes;
  std::string title;    // across the top
  std::string caption;  // under the figure: the file, the counts, the damping
};

// Profile when the nodes lie on one line (in all their coordinates; one or
// two nodes always do), Stereonets otherwise.
GridFigureKind defaultGridFigureKind(const std::vector<GridNodeMark>& nodes, int dimensions);

// The abscissa of a profile, one value per node, and its name: the
// coordinate itself ("x", "y", "z" or "t") when the nodes differ in that
// one coordinate alone; otherwise "distance along the profile", each node's
// distance (in the table's units, all coordinates alike) along the line
// through the two nodes farthest apart, from the least. Nodes off that line
// are projected onto it. All nodes at one place give 0 and "x".
struct ProfileAbscissa {
  std::vector<double> values;
  std::string name;
};
ProfileAbscissa profileAbscissa(const std::vector<GridNodeMark>& nodes, int dimensions);

// The plunges and trends within a cone (above), in degrees: the trend
// interval may run below 0 or past 360; a cone holding the vertical gives
// the axis's trend -180..+180.
std::array<double, 2> plungeInterval(const Axis& axis, double cone);
std::array<double, 2> trendInterval(const Axis& axis, double cone);

// A round step for the ticks of an axis: 1, 2 or 5 times a power of ten,
// giving at most about `ticks` steps over `span` (> 0).
double tickStep(double span, int ticks = 6);

// The places of the map kinds, in page units (x right, y down): the
// nodes' x and y fitted into the rectangle with one scale for both, half a
// grid step (the least spacing of the x or the y values) of margin round
// them, centred across and at the rectangle's top; a cell of one grid step
// about every node, in which the nodes that share their x and y (the
// depths and times of a 4-D grid) are set side by side in rows, in the
// order of their z then t. A mark's radius is 0.45 of its (sub-)cell, or
// 0.36 where cells are shared, leaving room beneath each mark for its z
// and t (`shared`).
struct GridMapLayout {
  double left = 0, top = 0, width = 0, height = 0;  // the map's frame
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;    // the coordinates at its edges
  double scale = 1;                                 // page units per unit of x and y
  double step = 1;                                  // the grid step, in x and y units
  std::vector<Point> centres;                       // per node, where its mark is drawn
  double radius = 1;                                // of a mark: a small net, half a bar
  bool shared = false;                              // some cell holds more than one node

  Point toPage(double x, double y) const { return {left + (x - xMin) * scale, top + (yMax - y) * scale}; }
};
GridMapLayout gridMapLayout(const std::vector<GridNodeMark>& nodes, double left, double top, double width,
                            double height);

}  // namespace orvanta::stereonet
