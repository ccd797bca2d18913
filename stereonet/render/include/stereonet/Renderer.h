// Drawing a Figure with QPainter: one paint function serves the viewer's
// window, SVG (QSvgGenerator), PNG (a QImage) and PDF (QPdfWriter).
//
// Layout: the caption across the top, the net below it on the left, the
// legend (symbols and colour scales) on the right. North is up. Lengths are
// in the painter's units and scale with the figure's size: one "unit" is
// the smaller side over 600 (a point on a PDF page of 600 points), and
// every pen is at least that wide, never a cosmetic pen.
//
// Order of drawing: the figure's layers (Figure::layers) in their order,
// in passes: what lies beneath the net (density bands, filled and cut at
// the primitive; records drawn small and light beneath them), the
// 10-degree grid and the primitive circle with its N, E, S and W marks,
// contour lines, then the marks in full: fault planes (each one
// QPainterPath: one SVG path per plane, auxiliary planes dashed), poles,
// slip arrows (at the slip line on the plane, Angelier, or at the pole,
// Hoeppener; each pointing the way the hanging block moves seen from
// above: away from the centre for normal slip, towards it for reverse
// slip), P axes (blue circles), T axes (red squares), lines of DIRECT.OUT
// (green diamonds); then each layer's lines of the legend, and the caption.
//
// The stress layer (StressMarks, of Figure::stress) draws on the net: the planes,
// for each fault its observed slip (black arrow) beside the predicted one
// (orange arrow, at the predicted slip line on the same plane), the
// resampled principal axes as faint dots and their 95% cones (small
// circles), then sigma1 (red circle), sigma2 (green triangle) and sigma3
// (blue square), each labelled; and below the net the Mohr diagram of the
// normalised tensor: the three half circles on sigma3..sigma1,
// sigma3..sigma2 and sigma2..sigma1 (one SVG path each), one point per
// fault at its normal and shear stress, axes labelled sigma n and tau.
#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <string>
#include <string_view>

#include "stereonet/Figure.h"

class QIODevice;
class QPainter;

namespace orvanta::stereonet {

// Where the parts of a figure lie in an area of `size`.
struct FigureLayout {
  double unit = 1;
  QPointF centre;  // of the net
  double radius = 1;
  QRectF caption;
  QRectF legend;
  QRectF mohr;  // the Mohr diagram of a stress figure, else empty

  QPointF toPainter(const Point& p) const { return {centre.x() + radius * p.x, centre.y() - radius * p.y}; }
  Point toNet(const QPointF& q) const { return {(q.x() - centre.x()) / radius, (centre.y() - q.y()) / radius}; }
};
// A stress figure (`stress`) gives the net the upper part and the Mohr
// diagram the lower part, across the whole width.
FigureLayout layoutFor(QSizeF size, bool stress = false);

// Draws the whole figure in the rectangle (0, 0, size).
void paint(QPainter& painter, const Figure& figure, QSizeF size);

// The principal stresses as every stress figure marks them (k 0, 1, 2):
// sigma1 a red circle, sigma2 a green triangle, sigma3 a blue square, about
// 13 `unit`s across with a white edge.
QColor sigmaColour(std::size_t k);
void paintSigmaSymbol(QPainter& painter, std::size_t k, QPointF at, double unit);

enum class ImageFormat { Svg, Png, Pdf };
// The format a file name asks for by its extension (.svg, .png, .pdf, any
// case), or nothing.
std::optional<ImageFormat> formatOfName(std::string_view name);

// Writes the figure to `device` (open for writing): SVG and PNG `size`
// pixels square, PDF a page `size` points square. `name` is the file for
// messages: a failure to paint or to write is a RuntimeError (Path/File
// access error) naming it.
void writeFigure(const Figure& figure, QIODevice& device, ImageFormat format, int size, const std::string& name);

// What lies under a point of the area: the nearest symbol (pole, slip
// point, P or T axis, line) within `reach`, else the nearest plane; its
// record and values, as lines of text.
struct Hit {
  QPointF at;
  std::string text;
};
std::optional<Hit> hitTest(const Figure& figure, QSizeF size, QPointF point, double reach);

}  // namespace orvanta::stereonet
