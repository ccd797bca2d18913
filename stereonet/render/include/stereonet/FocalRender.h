// Focal mechanisms drawn with QPainter: a beachball, the picture of one
// mechanism, the ternary diagram of a catalogue, right dihedra and rose
// diagrams, all written as SVG, PNG or PDF by one function.
//
// A beachball is its compressional region filled (the traced loops of
// Beachball.h under the nonzero rule, one path), the nodal lines, and the
// primitive circle; north up, east right, lower hemisphere, equal-area.
#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stereonet/Beachball.h"
#include "stereonet/CatalogueMap.h"
#include "stereonet/Classification.h"
#include "stereonet/Density.h"
#include "stereonet/Renderer.h"
#include "stereonet/Rose.h"

class QIODevice;
class QPainter;

namespace orvanta::stereonet {

// The focal figures' lettering: Liberation Sans (sans serif where it is
// missing) at a size in pixels, at least 1.
QFont focalFont(double pixels);

// Grid cells across a ball of `radius` painter units: about one per unit,
// at least 24 and at most 2400.
int beachballCells(double radius);

// Draws the ball of `shape` at `centre` with `radius`: the compressional
// region in `fill`, the rest white, nodal lines and outline in `outline`
// with a pen `pen` wide.
void drawBeachball(QPainter& painter, const BeachballShape& shape, QPointF centre, double radius, const QColor& fill,
                   double pen, const QColor& outline = Qt::black);

// One mechanism as a picture: the ball alone, centred, unless axes or a
// caption are asked for.
struct BeachballPicture {
  MomentTensor tensor;
  // The two nodal planes of the best double couple, the given plane
  // first when the mechanism came as strike, dip and rake.
  std::array<NodalPlane, 2> planes{};
  QColor fill = Qt::black;
  int faultPlane = 0;  // 1 or 2: that plane drawn bold as the fault (red; blue on a red fill); 0 none
  bool axes = false;   // P, T and B marked
  std::string caption; // empty: none
};
void paintBeachball(QPainter& painter, const BeachballPicture& picture, QSizeF size);
// The caption's lines for a mechanism: the planes (and, for a tensor that
// is not a double couple, its decomposition), the axes.
std::string beachballCaption(const BeachballPicture& picture, bool fromTensor);

// Writes a painting of `size` to `device` as `format` (PNG pixels, SVG
// pixels of its view box, PDF points); `name` for messages, `title` the
// document's. A failure is a RuntimeError (Path/File access error).
void writePicture(QIODevice& device, ImageFormat format, QSizeF size, const std::string& name,
                  const std::string& title, const std::function<void(QPainter&)>& paint);

// The ternary diagram: each mechanism a point coloured by its FMC class,
// Frohlich's boundaries, the corners named.
void paintTernary(QPainter& painter, const std::vector<AxisPlunges>& mechanisms, const std::string& title,
                  QSizeF size);
// A colour for each FMC class, in the order of FmcClass.
QColor fmcColour(FmcClass c);

// Right dihedra on the net: bands every 10 percent from white to red, the
// 50 percent line bold, the primitive with N, the legend.
void paintRightDihedra(QPainter& painter, const DensityGrid& grid, const std::string& title, QSizeF size);

// A rose: each sector a wedge whose area grows with its count (radius as
// the square root), the circle of the largest count, N marked.
void paintRose(QPainter& painter, const Rose& rose, const std::string& title, QSizeF size);

// A catalogue on a map: a beachball at each epicentre, its diameter the
// size of a magnitude-5 ball times magnitude over 5 (as GMT's meca sizes
// them), drawn largest first; the graticule in degrees along the frame, a
// scale bar, shorelines, and a legend of the colours.
struct CatalogueEvent {
  double longitude = 0, latitude = 0, depth = 0, magnitude = 5;
  MomentTensor tensor;
};
enum class CatalogueColour { Plain, Depth, Class };
struct CatalogueMap {
  std::vector<CatalogueEvent> events;
  GeoRegion region;
  MapProjection projection = MapProjection::Mercator;
  double ballSize = 0;  // page units across a magnitude-5 ball; 0: chosen from the map
  CatalogueColour colour = CatalogueColour::Plain;
  QColor fill = Qt::black;
  bool spread = false;  // overlapping balls moved off, with a leader line
  std::vector<Polyline> shorelines;  // (longitude, latitude) polylines
  std::string note;                  // written under the map (no shorelines, ...)
  std::string title;
};
void paintCatalogueMap(QPainter& painter, const CatalogueMap& map, QSizeF size);

// The GSHHG shorelines of a region through GMT's own export (`gmt coast -W
// -M`, the low resolution for regions under 40 degrees, else the crude
// one), run in a temporary folder. Nothing, and `why` says so, when GMT is
// missing or fails.
std::vector<Polyline> gmtShorelines(const GeoRegion& region, std::string& why);

}  // namespace orvanta::stereonet
