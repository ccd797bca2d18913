// The figures of a damped grid inversion (stereonet/GridFigure.h) drawn
// with QPainter, for the viewer's window and for SVG, PNG and PDF.
//
// Layout: the title across the top, the plot on the left, the legend on
// the right, the caption across the bottom (right under the map of a map
// kind); one unit is the smaller side over 600, every length and pen in
// units, lettering in focalFont.
// - Profile: three panels one above the other over one abscissa (its name
//   under the lowest): trends 0..360 (ticks every 90), plunges 0..90 (every
//   30) of sigma1, sigma2 and sigma3 in their symbols and colours (the
//   stress figure's: red circle, green triangle, blue square), each a
//   little to the side of the node's column so that the bars stay apart,
//   and phi 0..1 (black dots); intervals as vertical bars with caps (a
//   trend interval that passes 0 or 360 is drawn in two pieces, one of a
//   cone that holds the vertical, any trend, as a dotted line); plunges
//   and phi joined node to node by thin lines.
// - Map kinds: x east to the right, y north up, one scale for both, the
//   frame with ticks and labels; a mark in each node's cell
//   (GridMapLayout): Stereonets a small net (white disc, primitive,
//   north tick) with the three axes and their 95% cones (small circles in
//   the axes' colours); Shmax a bar through the node along its SHmax
//   azimuth in its regime's colour (regimeColour), over a pale wedge of its
//   95% interval at both ends; a node whose SHmax is undefined a ring. The
//   nodes of a 4-D grid that share a cell are each labelled with z and t.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <cstddef>
#include <optional>
#include <string>

#include "stereonet/GridFigure.h"
#include "stereonet/Renderer.h"

class QIODevice;
class QPainter;

namespace orvanta::stereonet {

// The colour of a regime on the SHmax map: NF red, NS orange, SS green,
// TS light blue, TF blue, U grey, as the World Stress Map colours them.
QColor regimeColour(GridRegime regime);

// Draws the figure in the rectangle (0, 0, size).
void paintGridFigure(QPainter& painter, const GridFigure& figure, QSizeF size);

// The picture's size for a side of `size`: square for a profile; for a
// map `size` wide and as high as the map, the legend and the caption need,
// at least two thirds of `size` (so the lettering keeps its size).
QSizeF gridFigureSize(const GridFigure& figure, int size);

// Writes the figure, of gridFigureSize in pixels (SVG, PNG) or points
// (PDF), to `device`; `name` for messages: a failure is a RuntimeError
// (Path/File access error) naming it.
void writeGridFigure(const GridFigure& figure, QIODevice& device, ImageFormat format, int size,
                     const std::string& name);

// Where node `index` is drawn in an area of `size`: the square about its
// small net or its bar (a map), or its column across the three panels (a
// profile).
QRectF gridNodeBox(const GridFigure& figure, QSizeF size, std::size_t index);

// The node drawn under `point`: on a map the node whose mark (a disc of its
// radius) lies within `reach` of the point, the nearest; on a profile the
// node whose column lies nearest the point within `reach` across,
// anywhere from the top of the trend panel to the foot of the phi panel.
std::optional<std::size_t> gridNodeAt(const GridFigure& figure, QSizeF size, QPointF point, double reach);

}  // namespace orvanta::stereonet
