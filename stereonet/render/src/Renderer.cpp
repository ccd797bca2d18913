#include "stereonet/Renderer.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QSvgGenerator>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {
namespace {

const QColor kPlane(40, 40, 40);
const QColor kAuxiliary(120, 120, 120);
const QColor kGrid(205, 205, 205);
const QColor kPColour(31, 79, 208);
const QColor kTColour(208, 32, 32);
const QColor kLineColour(20, 140, 60);
const QColor kArrow(0, 0, 0);
const QColor kPredicted(232, 120, 0);
const QColor kSigma[3] = {QColor(200, 30, 30), QColor(20, 140, 60), QColor(31, 79, 208)};
const QColor kMohrCircle(60, 60, 60);
const QColor kMohrPoint(120, 50, 160);
const QString kSigmaName[3] = {QStringLiteral("\u03c3\u2081"), QStringLiteral("\u03c3\u2082"),
                                QStringLiteral("\u03c3\u2083")};

QColor rampColour(DensityOf of, double t) {
  // From a pale tint at the lowest level to the full colour at the highest.
  const QColor full = of == DensityOf::PAxes ? kPColour : of == DensityOf::TAxes ? kTColour : QColor(120, 50, 160);
  const auto mix = [&](int c) { return static_cast<int>(std::lround(255 + (c - 255) * (0.15 + 0.75 * t))); };
  return {mix(full.red()), mix(full.green()), mix(full.blue())};
}

QString text(const std::string& s) { return QString::fromStdString(s); }

std::string angle(double value) { return textrec::plainForm(std::round(value * 10) / 10); }
std::string lineText(const Axis& axis) { return trendPlungeText(axis.trendPlunge()); }

QFont fontOf(double pixels) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

QPainterPath pathOf(const Polyline& line, const FigureLayout& layout) {
  QPainterPath path;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const QPointF q = layout.toPainter(line[i]);
    if (i == 0)
      path.moveTo(q);
    else
      path.lineTo(q);
  }
  return path;
}

QPolygonF polygonOf(const Polyline& line, const FigureLayout& layout) {
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(line.size()));
  for (const Point& p : line) polygon << layout.toPainter(p);
  return polygon;
}

// The way the hanging block moves seen from above, on the page (y down),
// unit length; nothing for a vertical slip.
std::optional<QPointF> arrowWay(const Direction& slip) {
  const Vector3& s = slip.vector();
  const double h = std::hypot(s.north, s.east);
  if (h < 1e-6) return std::nullopt;
  return QPointF(s.east / h, -s.north / h);
}

void drawArrow(QPainter& painter, QPointF at, std::optional<QPointF> way, double unit,
               const QColor& colour = kArrow) {
  painter.setPen(QPen(colour, 1.2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (!way) {
    // Straight down or up: a ring, the slip has no way on the map.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, 3 * unit, 3 * unit);
    return;
  }
  const double length = 16 * unit;
  const QPointF tail = at - *way * (length / 2);
  const QPointF head = at + *way * (length / 2);
  painter.drawLine(tail, head);
  const QPointF side(-way->y(), way->x());
  const QPolygonF tip{head + *way * (2.5 * unit), head - *way * (4 * unit) + side * (3 * unit),
                      head - *way * (4 * unit) - side * (3 * unit)};
  painter.setBrush(colour);
  painter.drawPolygon(tip);
}

// sigma1 a circle, sigma2 a triangle, sigma3 a square.
void drawSigmaSymbol(QPainter& painter, std::size_t k, QPointF at, double unit) {
  painter.setPen(QPen(Qt::white, 1 * unit));
  painter.setBrush(kSigma[k]);
  const double h = 6.5 * unit;
  if (k == 0)
    painter.drawEllipse(at, h, h);
  else if (k == 1)
    painter.drawPolygon(QPolygonF{at + QPointF(0, -1.2 * h), at + QPointF(1.1 * h, 0.8 * h),
                                  at + QPointF(-1.1 * h, 0.8 * h)});
  else
    painter.drawRect(QRectF(at.x() - 0.9 * h, at.y() - 0.9 * h, 1.8 * h, 1.8 * h));
}

void drawPSymbol(QPainter& painter, QPointF at, double unit) {
  painter.setPen(QPen(Qt::white, 0.8 * unit));
  painter.setBrush(kPColour);
  painter.drawEllipse(at, 4.2 * unit, 4.2 * unit);
}

void drawTSymbol(QPainter& painter, QPointF at, double unit) {
  painter.setPen(QPen(Qt::white, 0.8 * unit));
  painter.setBrush(kTColour);
  const double h = 3.8 * unit;
  painter.drawRect(QRectF(at.x() - h, at.y() - h, 2 * h, 2 * h));
}

void drawLineSymbol(QPainter& painter, QPointF at, double unit) {
  painter.setPen(QPen(Qt::white, 0.8 * unit));
  painter.setBrush(kLineColour);
  const double h = 5 * unit;
  painter.drawPolygon(QPolygonF{at + QPointF(0, -h), at + QPointF(h, 0), at + QPointF(0, h), at + QPointF(-h, 0)});
}

void drawPole(QPainter& painter, QPointF at, double unit, bool auxiliary) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(auxiliary ? kAuxiliary : kPlane);
  painter.drawEllipse(at, 2.4 * unit, 2.4 * unit);
}

QPainterPath primitivePath(const FigureLayout& layout) {
  QPainterPath circle;
  circle.addEllipse(layout.centre, layout.radius, layout.radius);
  return circle;
}

void drawDensityBands(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  const QPainterPath circle = primitivePath(layout);
  for (const DensityLayer& layer : figure.densities) {
    const std::size_t count = layer.contours.size();
    for (std::size_t k = 0; k < count; ++k) {
      // The region above a level is the inside of its loops, holes and
      // all: one path of every loop, filled even-odd.
      QPainterPath region;
      region.setFillRule(Qt::OddEvenFill);
      for (const Polyline& loop : layer.contours[k].loops) region.addPolygon(polygonOf(loop, layout));
      const double t = count > 1 ? static_cast<double>(k) / static_cast<double>(count - 1) : 1.0;
      painter.setPen(Qt::NoPen);
      // Translucent, so that the bands of P and T axes show through each
      // other where they meet.
      QColor fill = rampColour(layer.of, t);
      if (figure.densities.size() > 1) fill.setAlpha(170);
      painter.setBrush(fill);
      painter.drawPath(region.intersected(circle));
    }
  }
}

void drawContourLines(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  for (const DensityLayer& layer : figure.densities) {
    const QColor edge = rampColour(layer.of, 1).darker(130);
    painter.setPen(QPen(edge, 0.6 * layout.unit));
    painter.setBrush(Qt::NoBrush);
    for (const Contour& contour : layer.contours)
      for (const Polyline& loop : contour.loops)
        for (const Polyline& piece : insidePrimitive(loop)) painter.drawPolyline(polygonOf(piece, layout));
  }
}

void drawNet(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  const double u = layout.unit;
  if (figure.grid) {
    painter.setPen(QPen(kGrid, 0.5 * u));
    painter.setBrush(Qt::NoBrush);
    for (const Polyline& line : figure.net.grid(10)) painter.drawPolyline(polygonOf(line, layout));
  }
  painter.setPen(QPen(Qt::black, 1.5 * u));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(layout.centre, layout.radius, layout.radius);
  // The centre and the north mark.
  painter.setPen(QPen(Qt::black, 1 * u));
  const QPointF c = layout.centre;
  painter.drawLine(c - QPointF(5 * u, 0), c + QPointF(5 * u, 0));
  painter.drawLine(c - QPointF(0, 5 * u), c + QPointF(0, 5 * u));
  const QPointF top = layout.toPainter({0, 1});
  painter.drawLine(top, top - QPointF(0, 8 * u));
  painter.setFont(fontOf(14 * u));
  painter.setPen(Qt::black);
  painter.drawText(QRectF(top.x() - 20 * u, top.y() - 28 * u, 40 * u, 18 * u), Qt::AlignCenter, QStringLiteral("N"));
}

void drawRecords(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  const double u = layout.unit;
  const Net& net = figure.net;
  if (figure.show.planes) {
    painter.setBrush(Qt::NoBrush);
    for (const FigureFault& f : figure.faults) {
      QPen pen(f.auxiliary ? kAuxiliary : kPlane, 0.9 * u);
      if (f.auxiliary) pen.setDashPattern({5, 3});
      painter.setPen(pen);
      painter.drawPath(pathOf(net.greatCircle(f.vectors.normal), layout));
    }
  }
  if (figure.show.poles)
    for (const FigureFault& f : figure.faults)
      drawPole(painter, layout.toPainter(net.project(Axis(f.vectors.normal))), u, f.auxiliary);
  if (figure.show.slip)
    for (const FigureFault& f : figure.faults) {
      const Point at = figure.arrows == Arrows::OnPole ? net.project(Axis(f.vectors.normal))
                                                       : net.project(f.vectors.slip.axis());
      drawArrow(painter, layout.toPainter(at), arrowWay(f.vectors.slip), u);
    }
  if (figure.show.pt)
    for (const FigureFault& f : figure.faults) {
      if (f.auxiliary) continue;  // the same axes as its fault
      drawPSymbol(painter, layout.toPainter(net.project(f.axes.p)), u);
      drawTSymbol(painter, layout.toPainter(net.project(f.axes.t)), u);
    }
  if (figure.show.lines)
    for (const FigureLine& l : figure.lines) drawLineSymbol(painter, layout.toPainter(net.project(l.axis)), u);
}

void drawStressNet(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  const double u = layout.unit;
  const Net& net = figure.net;
  const StressLayer& layer = *figure.stress;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kPlane, 0.7 * u));
  for (const StressFit& fit : layer.fits) painter.drawPath(pathOf(net.greatCircle(fit.normal), layout));
  for (const StressFit& fit : layer.fits) {
    drawArrow(painter, layout.toPainter(net.project(fit.observed.axis())), arrowWay(fit.observed), u);
    drawArrow(painter, layout.toPainter(net.project(fit.predicted.axis())), arrowWay(fit.predicted), u, kPredicted);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    QColor faint = kSigma[k];
    faint.setAlpha(90);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    for (const Axis& a : layer.axes[k].cloud) painter.drawEllipse(layout.toPainter(net.project(a)), 1.3 * u, 1.3 * u);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    if (!layer.axes[k].cone95) continue;
    painter.setPen(QPen(kSigma[k], 1.3 * u));
    painter.setBrush(Qt::NoBrush);
    for (const Polyline& piece : net.smallCircle(layer.axes[k].axis, *layer.axes[k].cone95))
      painter.drawPolyline(polygonOf(piece, layout));
  }
  painter.setFont(fontOf(13 * u));
  for (std::size_t k = 0; k < 3; ++k) {
    const QPointF at = layout.toPainter(net.project(layer.axes[k].axis));
    drawSigmaSymbol(painter, k, at, u);
    painter.setPen(kSigma[k].darker(140));
    painter.drawText(QRectF(at.x() + 8 * u, at.y() - 22 * u, 40 * u, 18 * u), Qt::AlignLeft | Qt::AlignVCenter,
                     kSigmaName[k]);
  }
}

void drawMohr(QPainter& painter, const StressLayer& layer, const FigureLayout& layout) {
  const double u = layout.unit;
  const QRectF box = layout.mohr;
  const double s1 = layer.values[0], s2 = layer.values[1], s3 = layer.values[2];
  // Equal scales on both axes: sigma n from sigma3 to sigma1 (a span of 1
  // in the normalisation), tau from 0 to half of it.
  const double left = 40 * u, bottom = 30 * u, top = 14 * u;
  const double span = std::max(s1 - s3, 1e-9);
  const double scale = std::min((box.width() - left - 20 * u) / (1.1 * span), (box.height() - bottom - top) / (0.55 * span));
  const double originX = box.left() + left + (box.width() - left - 20 * u - 1.1 * span * scale) / 2 + 0.05 * span * scale;
  const double originY = box.bottom() - bottom;
  const auto at = [&](double sn, double tau) { return QPointF(originX + (sn - s3) * scale, originY - tau * scale); };

  // Axes, with their ticks at the principal stresses.
  painter.setPen(QPen(Qt::black, 1 * u));
  painter.setBrush(Qt::NoBrush);
  const QPointF axisStart = at(s3 - 0.05 * span, 0);
  const QPointF axisEnd = at(s1 + 0.05 * span, 0);
  painter.drawLine(axisStart, axisEnd);
  painter.drawLine(at(s3 - 0.05 * span, 0), at(s3 - 0.05 * span, 0.55 * span));
  painter.setFont(fontOf(10 * u));
  for (std::size_t k = 0; k < 3; ++k) {
    const QPointF tick = at(layer.values[k], 0);
    painter.drawLine(tick, tick + QPointF(0, 4 * u));
    painter.drawText(QRectF(tick.x() - 30 * u, tick.y() + 4 * u, 60 * u, 13 * u), Qt::AlignCenter,
                     kSigmaName[k] + QStringLiteral(" ") + QString::number(layer.values[k], 'f', 2));
  }
  painter.setFont(fontOf(13 * u));
  painter.drawText(QRectF(axisEnd.x() + 3 * u, axisEnd.y() - 9 * u, 30 * u, 18 * u), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("\u03c3n"));
  const QPointF tauTop = at(s3 - 0.05 * span, 0.55 * span);
  painter.drawText(QRectF(tauTop.x() - 34 * u, tauTop.y(), 30 * u, 16 * u), Qt::AlignRight | Qt::AlignTop,
                   QStringLiteral("\u03c4"));

  // The three circles, upper halves.
  painter.setPen(QPen(kMohrCircle, 1.2 * u));
  const std::array<std::array<double, 2>, 3> circles{{{s3, s1}, {s3, s2}, {s2, s1}}};
  for (const auto& [low, high] : circles) {
    const QPointF a = at(low, 0), b = at(high, 0);
    const double r = (b.x() - a.x()) / 2;
    const QRectF round(a.x(), a.y() - r, 2 * r, 2 * r);
    QPainterPath half;
    half.arcMoveTo(round, 0);
    half.arcTo(round, 0, 180);
    painter.drawPath(half);
  }
  // The faults.
  painter.setPen(Qt::NoPen);
  painter.setBrush(kMohrPoint);
  for (const StressFit& fit : layer.fits) painter.drawEllipse(at(fit.normalStress, fit.shearStress), 2.2 * u, 2.2 * u);

  painter.setPen(Qt::black);
  painter.setFont(fontOf(11 * u));
  painter.drawText(QRectF(box.left(), box.top(), box.width(), 16 * u), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Mohr diagram, normalised tensor (trace 0, %1 \u2212 %2 = 1)")
                       .arg(kSigmaName[0], kSigmaName[2]));
}

// The lines of a legend, one under the other: the caller draws a line's
// symbol at the height y, then label writes its words beside it and moves
// down a line.
struct LegendLines {
  QPainter& painter;
  QRectF box;
  double unit;
  double y = box.top();
  double height = 17 * unit;

  void label(const QString& words) {
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + 22 * unit, y - height / 2, box.width() - 22 * unit, height),
                     Qt::AlignLeft | Qt::AlignVCenter, words);
    y += height;
  }
};

void drawStressLegend(QPainter& painter, const StressLayer& layer, const FigureLayout& layout) {
  const double u = layout.unit;
  const QRectF box = layout.legend;
  LegendLines lines{painter, box, u};
  const QFont font = fontOf(11 * u);
  painter.setFont(font);
  const double symbolX = box.left() + 9 * u;
  for (std::size_t k = 0; k < 3; ++k) {
    drawSigmaSymbol(painter, k, QPointF(symbolX, lines.y), u * 0.8);
    QString words = kSigmaName[k] + QStringLiteral(" ") + text(lineText(layer.axes[k].axis));
    if (layer.axes[k].cone95) words += QStringLiteral(", cone %1\u00b0").arg(text(angle(*layer.axes[k].cone95)));
    lines.label(words);
  }
  painter.setFont(fontOf(9 * u));
  lines.label(QStringLiteral("  trend/plunge"));
  painter.setFont(font);
  QString phi = QStringLiteral("\u03c6 %1").arg(layer.phi, 0, 'f', 3);
  if (layer.phi95) phi += QStringLiteral(" (%1\u2013%2)").arg((*layer.phi95)[0], 0, 'f', 3).arg((*layer.phi95)[1], 0, 'f', 3);
  lines.label(phi);
  lines.label(QStringLiteral("mean misfit %1\u00b0").arg(text(angle(layer.meanMisfit))));
  lines.y += lines.height * 0.5;
  drawArrow(painter, QPointF(symbolX, lines.y), QPointF(1, 0), u * 0.8);
  lines.label(QStringLiteral("observed slip"));
  drawArrow(painter, QPointF(symbolX, lines.y), QPointF(1, 0), u * 0.8, kPredicted);
  lines.label(QStringLiteral("predicted slip"));
  if (layer.axes[0].cone95) {
    painter.setPen(QPen(Qt::black, 1.2 * u));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(symbolX, lines.y), 6 * u, 6 * u);
    lines.label(QStringLiteral("95% cone, bootstrap"));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kMohrPoint);
  painter.drawEllipse(QPointF(symbolX, lines.y), 2.2 * u, 2.2 * u);
  lines.label(QStringLiteral("fault (Mohr diagram)"));
}

void drawLegend(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  const double u = layout.unit;
  const QRectF box = layout.legend;
  LegendLines lines{painter, box, u};
  const QFont font = fontOf(11 * u);
  painter.setFont(font);
  const QPointF symbolAt(box.left() + 9 * u, 0);
  const bool faults = !figure.faults.empty();
  bool auxiliary = false;
  for (const FigureFault& f : figure.faults) auxiliary = auxiliary || f.auxiliary;
  if (faults && figure.show.planes) {
    painter.setPen(QPen(kPlane, 0.9 * u));
    painter.drawLine(QPointF(box.left(), lines.y), QPointF(box.left() + 18 * u, lines.y));
    lines.label(QStringLiteral("fault planes"));
    if (auxiliary) {
      QPen pen(kAuxiliary, 0.9 * u);
      pen.setDashPattern({5, 3});
      painter.setPen(pen);
      painter.drawLine(QPointF(box.left(), lines.y), QPointF(box.left() + 18 * u, lines.y));
      lines.label(QStringLiteral("auxiliary planes"));
    }
  }
  if (faults && figure.show.poles) {
    drawPole(painter, QPointF(symbolAt.x(), lines.y), u, false);
    lines.label(QStringLiteral("poles of the planes"));
  }
  if (faults && figure.show.slip) {
    drawArrow(painter, QPointF(symbolAt.x(), lines.y), QPointF(1, 0), u * 0.8);
    lines.label(figure.arrows == Arrows::OnPole ? QStringLiteral("slip at the pole (Hoeppener)")
                                          : QStringLiteral("slip on the plane (Angelier)"));
    painter.setFont(fontOf(9 * u));
    lines.label(QStringLiteral("  arrows: hanging block's motion"));
    painter.setFont(font);
  }
  if (faults && figure.show.pt) {
    drawPSymbol(painter, QPointF(symbolAt.x(), lines.y), u);
    lines.label(QStringLiteral("P axis (shortening)"));
    drawTSymbol(painter, QPointF(symbolAt.x(), lines.y), u);
    lines.label(QStringLiteral("T axis (extension)"));
  }
  if (!figure.lines.empty() && figure.show.lines) {
    drawLineSymbol(painter, QPointF(symbolAt.x(), lines.y), u);
    lines.label(QStringLiteral("lines (DIRECT.OUT)"));
  }
  for (const DensityLayer& layer : figure.densities) {
    lines.y += lines.height * 0.5;
    painter.setFont(fontOf(11 * u));
    lines.label(QStringLiteral("Density of %1").arg(QString::fromUtf8(densityOfText(layer.of))));
    painter.setFont(fontOf(9 * u));
    lines.label(QStringLiteral("%1, %2 lines")
              .arg(QString::fromUtf8(kernelText(figure.kernel)), QString::number(layer.grid.lines)));
    lines.label(QStringLiteral("in %1").arg(QString::fromUtf8(unitText(layer.grid.unit))));
    lines.label(QStringLiteral("uniform %1, highest %2")
              .arg(text(angle(layer.grid.uniformValue)), text(angle(layer.grid.maximum))));
    const std::size_t count = layer.levels.size();
    for (std::size_t k = 0; k < count; ++k) {
      const double t = count > 1 ? static_cast<double>(k) / static_cast<double>(count - 1) : 1.0;
      painter.setPen(QPen(rampColour(layer.of, 1).darker(130), 0.6 * u));
      painter.setBrush(rampColour(layer.of, t));
      painter.drawRect(QRectF(box.left(), lines.y - 5 * u, 18 * u, 10 * u));
      lines.label(QStringLiteral("%1 and above").arg(text(textrec::plainForm(layer.levels[k]))));
    }
    if (count == 0) lines.label(QStringLiteral("no level below the highest"));
    painter.setFont(font);
  }
}

}  // namespace

FigureLayout layoutFor(QSizeF size, bool stress) {
  FigureLayout layout;
  const double w = size.width(), h = size.height();
  layout.unit = std::min(w, h) / 600;
  const double u = layout.unit;
  layout.caption = QRectF(10 * u, 6 * u, w - 20 * u, 34 * u);
  const double legendWidth = std::min(w * 0.34, 200 * u);
  const double top = layout.caption.bottom() + 30 * u;
  const double netWidth = w - legendWidth - 20 * u;
  // The height of the net's part: all of it, or 62% above the Mohr diagram.
  const double netHeight = stress ? (h - top) * 0.62 : h - top - 10 * u;
  layout.radius = std::max(1.0, std::min(netWidth, netHeight) / 2 - 8 * u);
  layout.centre = QPointF(10 * u + netWidth / 2, top + netHeight / 2);
  layout.legend = QRectF(w - legendWidth, top + 10 * u, legendWidth - 10 * u, netHeight - 10 * u);
  if (stress) layout.mohr = QRectF(10 * u, top + netHeight + 6 * u, w - 20 * u, h - top - netHeight - 12 * u);
  return layout;
}

void paint(QPainter& painter, const Figure& figure, QSizeF size) {
  const FigureLayout layout = layoutFor(size, figure.stress.has_value());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  if (figure.stress) {
    drawNet(painter, figure, layout);
    drawStressNet(painter, figure, layout);
    drawStressLegend(painter, *figure.stress, layout);
    drawMohr(painter, *figure.stress, layout);
  } else {
    drawDensityBands(painter, figure, layout);
    drawNet(painter, figure, layout);
    drawContourLines(painter, figure, layout);
    drawRecords(painter, figure, layout);
    drawLegend(painter, figure, layout);
  }
  painter.setPen(Qt::black);
  painter.setFont(fontOf(12 * layout.unit));
  painter.drawText(layout.caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text(caption(figure)));
  painter.restore();
}

std::optional<ImageFormat> formatOfName(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(name.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "svg") return ImageFormat::Svg;
  if (ext == "png") return ImageFormat::Png;
  if (ext == "pdf") return ImageFormat::Pdf;
  return std::nullopt;
}

namespace {

void pngError(png_structp png, png_const_charp text);
void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep data, std::size_t length);

void pngFlush(png_structp) {}

// An 8-bit RGB PNG written row by row from Format_RGB32 images, through
// libpng rather than Qt's writer, which tries every row filter on every
// row at zlib's level 6: a figure is mostly flat colour, which unfiltered
// rows at level 3 compress within a few percent of that in a quarter of
// the time. Each call returns false once libpng has failed (message()
// says why); no C++ object lives across libpng's long jump.
class PngStream {
 public:
  PngStream(QIODevice& device, int width, int height) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, pngError, pngWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) {
      std::strcpy(message_, "libpng could not begin");
      failed_ = true;
      return;
    }
    failed_ = !begin(device, width, height);
  }
  ~PngStream() {
    if (png_ != nullptr) png_destroy_write_struct(&png_, info_ == nullptr ? nullptr : &info_);
  }
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  // The first `count` rows of `image`.
  bool rows(const QImage& image, int count) {
    if (failed_ || setjmp(png_jmpbuf(png_)) != 0) return !(failed_ = true);
    for (int y = 0; y < count; ++y) png_write_row(png_, image.constScanLine(y));
    return true;
  }
  bool finish() {
    if (failed_ || setjmp(png_jmpbuf(png_)) != 0) return !(failed_ = true);
    png_write_end(png_, info_);
    return true;
  }
  const char* message() const { return message_; }

 private:
  friend void pngError(png_structp png, png_const_charp text);
  friend void pngWrite(png_structp png, png_bytep data, std::size_t length);

  // Bytes to the device; on a failure the device's reason is kept. Every
  // Qt object here is gone before libpng is told and jumps.
  bool put(const png_bytep data, std::size_t length) {
    if (device_->write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) ==
        static_cast<qint64>(length))
      return true;
    const QByteArray why = device_->errorString().toUtf8();
    std::strncpy(message_, why.isEmpty() ? "a write failed" : why.constData(), sizeof message_ - 1);
    return false;
  }

  bool begin(QIODevice& device, int width, int height) {
    if (setjmp(png_jmpbuf(png_)) != 0) return false;
    device_ = &device;
    png_set_write_fn(png_, this, pngWrite, pngFlush);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png_, 3);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png_, info_);
    // A pixel of Format_RGB32 is the word 0xffRRGGBB: in memory B, G, R
    // and the filler on a little-endian machine, the filler first on a
    // big one.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
      png_set_bgr(png_);
      png_set_filler(png_, 0, PNG_FILLER_AFTER);
    } else {
      png_set_filler(png_, 0, PNG_FILLER_BEFORE);
    }
    return true;
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  QIODevice* device_ = nullptr;
  bool failed_ = false;
  char message_[200] = "";
};

void pngError(png_structp png, png_const_charp text) {
  PngStream* stream = static_cast<PngStream*>(png_get_error_ptr(png));
  // A failed write has told its own reason already.
  if (stream->message_[0] == '\0') std::strncpy(stream->message_, text, sizeof stream->message_ - 1);
  png_longjmp(png, 1);
}

void pngWrite(png_structp png, png_bytep data, std::size_t length) {
  if (!static_cast<PngStream*>(png_get_io_ptr(png))->put(data, length)) png_error(png, "a write failed");
}

// A white image for painting into, its memory asked of the system in huge
// pages where it grants them: a fresh picture of millions of pixels
// otherwise costs a page fault every 4 KB on first touch, more than
// painting it.
QImage freshImage(int width, int height) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePage, whole) != 0) return {};
#ifdef MADV_HUGEPAGE
  madvise(memory, whole, MADV_HUGEPAGE);
#endif
  QImage image(static_cast<uchar*>(memory), width, height, width * 4, QImage::Format_RGB32,
               [](void* data) { std::free(data); }, memory);
  image.fill(Qt::white);
  return image;
}

// Rows painted at a time for a PNG: a picture of up to this many rows is
// painted whole; a taller one band by band into one image of this height,
// each band encoded as soon as it is painted, so that the largest picture
// needs no more memory than this (32 MB at 4096 pixels across). Painting
// a band costs the whole drawing again, so the bands are tall.
constexpr int kBandRows = 2048;

}  // namespace

void writeFigure(const Figure& figure, QIODevice& device, ImageFormat format, int size, const std::string& name) {
  const auto fail = [&](const std::string& why) {
    throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name) + ": " + why);
  };
  const QSizeF area(size, size);
  switch (format) {
    case ImageFormat::Svg: {
      QSvgGenerator generator;
      generator.setOutputDevice(&device);
      generator.setSize(QSize(size, size));
      generator.setViewBox(QRectF(QPointF(0, 0), area));
      generator.setTitle(QStringLiteral("Stereonet"));
      generator.setDescription(text(caption(figure)));
      QPainter painter;
      if (!painter.begin(&generator)) fail("the SVG picture could not be begun");
      paint(painter, figure, area);
      if (!painter.end()) fail("the SVG picture could not be finished");
      break;
    }
    case ImageFormat::Png: {
      QImage band = freshImage(size, std::min(size, kBandRows));
      if (band.isNull()) fail("no image of " + std::to_string(size) + " pixels across could be made");
      PngStream png(device, size, size);
      for (int top = 0; top < size; top += band.height()) {
        QPainter painter;
        if (!painter.begin(&band)) fail("the PNG picture could not be begun");
        painter.translate(0, -top);
        paint(painter, figure, area);
        painter.end();
        if (!png.rows(band, std::min(band.height(), size - top))) break;
      }
      if (!png.finish()) fail("the PNG picture could not be written (" + std::string(png.message()) + ")");
      break;
    }
    case ImageFormat::Pdf: {
      QPdfWriter writer(&device);
      writer.setResolution(72);
      writer.setPageLayout(QPageLayout(QPageSize(area, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
      writer.setTitle(text(caption(figure)));
      writer.setCreator(QStringLiteral("Orvanta stereonet"));
      QPainter painter;
      if (!painter.begin(&writer)) fail("the PDF page could not be begun");
      paint(painter, figure, area);
      if (!painter.end()) fail("the PDF page could not be finished");
      break;
    }
  }
}

std::optional<Hit> hitTest(const Figure& figure, QSizeF size, QPointF point, double reach) {
  const FigureLayout layout = layoutFor(size, figure.stress.has_value());
  const Net& net = figure.net;
  double best = reach * reach;
  std::optional<Hit> hit;
  const auto source = [&](std::size_t index) {
    std::string name = figure.sources[index].name;
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
  };
  const auto faultText = [&](const FigureFault& f, const std::string& what) {
    std::string t = what + " of record " + std::to_string(f.record) + " (line " + std::to_string(f.line) + " of " +
                    source(f.source) + (f.auxiliary ? ", the auxiliary plane" : "") + ")\n";
    if (f.focal)
      t += "focal solution " + textrec::plainForm(f.focal->dipDirection) + " " + textrec::plainForm(f.focal->dip) +
           " " + textrec::plainForm(f.focal->rake) + " (dip direction, dip, rake)\n";
    t += "plane " + textrec::plainForm(f.fault.dip) + "/" + textrec::plainForm(f.fault.dipDirection) +
         " (dip/dip direction), slip " + textrec::plainForm(f.fault.trend) + "/" + textrec::plainForm(f.fault.plunge) +
         " (trend/plunge)\n";
    t += "P " + lineText(f.axes.p) + ", T " + lineText(f.axes.t) + ", B " + lineText(f.axes.b);
    if (f.axes.offPlane() > 0.05) t += "\nslip " + angle(f.axes.offPlane()) + " degrees off the plane";
    return t;
  };
  const auto consider = [&](const Point& p, const std::function<std::string()>& describe) {
    const QPointF q = layout.toPainter(p);
    const double dx = q.x() - point.x(), dy = q.y() - point.y();
    const double d2 = dx * dx + dy * dy;
    if (d2 < best) {
      best = d2;
      hit = Hit{q, {}};
      hit->text = describe();
    }
  };
  for (const FigureFault& f : figure.faults) {
    if (figure.show.poles) consider(net.project(Axis(f.vectors.normal)), [&] { return faultText(f, "Pole"); });
    if (figure.show.slip) {
      const Point at = figure.arrows == Arrows::OnPole ? net.project(Axis(f.vectors.normal))
                                                       : net.project(f.vectors.slip.axis());
      consider(at, [&] { return faultText(f, "Slip"); });
    }
    if (figure.show.pt && !f.auxiliary) {
      consider(net.project(f.axes.p), [&] { return faultText(f, "P axis"); });
      consider(net.project(f.axes.t), [&] { return faultText(f, "T axis"); });
    }
  }
  if (figure.show.lines)
    for (const FigureLine& l : figure.lines)
      consider(net.project(l.axis), [&] {
        return "Line of case " + std::to_string(l.record) + " (line " + std::to_string(l.line) + " of " +
               source(l.source) + ")\ntrend " + textrec::plainForm(l.trend) + ", plunge " +
               textrec::plainForm(l.plunge);
      });
  if (hit || !figure.show.planes) return hit;
  // No symbol near: the nearest plane, within the same reach.
  for (const FigureFault& f : figure.faults)
    for (const Point& p : net.greatCircle(f.vectors.normal)) consider(p, [&] { return faultText(f, "Plane"); });
  if (hit) hit->at = point;
  return hit;
}

}  // namespace orvanta::stereonet
