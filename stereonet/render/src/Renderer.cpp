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
#include <variant>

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

// Text a file gave (its name in the caption) as drawn and as written into a
// document's metadata: bytes that are no UTF-8 become U+FFFD, a C0 control
// character or DEL its picture (U+2400 + c, U+2421), a C1 control U+FFFD.
// So every character is one XML 1.0 allows, and a reader sees that a name
// held a control character.
QString shownText(const std::string& s) {
  QString shown = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  for (QChar& c : shown) {
    const char16_t u = c.unicode();
    if (u < 0x20)
      c = QChar(static_cast<char16_t>(0x2400 + u));
    else if (u == 0x7f)
      c = QChar(char16_t{0x2421});
    else if ((u >= 0x80 && u < 0xa0) || u == 0xfffe || u == 0xffff)
      c = QChar(char16_t{0xfffd});
  }
  return shown;
}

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

// Where marks are drawn. On the net every mark is cut at the primitive
// circle, so that nothing reaches past it onto the N or the legend; the cut
// is made on the shapes themselves, since QSvgGenerator writes no clip
// paths. In the legend (radius 0) nothing is cut.
struct Rim {
  QPointF centre;
  double radius = 0;

  static Rim of(const FigureLayout& layout) { return {layout.centre, layout.radius}; }
  bool holds(QPointF p) const {
    return std::hypot(p.x() - centre.x(), p.y() - centre.y()) <= radius;
  }
  bool holds(const QRectF& r) const {
    return radius <= 0 || (holds(r.topLeft()) && holds(r.topRight()) && holds(r.bottomLeft()) && holds(r.bottomRight()));
  }
  // A filled shape, outlined with the painter's pen: whole, or its part
  // inside the circle.
  void draw(QPainter& painter, const QPainterPath& shape) const {
    if (holds(shape.boundingRect())) {
      painter.drawPath(shape);
      return;
    }
    QPainterPath circle;
    circle.addEllipse(centre, radius, radius);
    const QPainterPath inside = shape.intersected(circle);
    if (!inside.isEmpty()) painter.drawPath(inside);
  }
  // The part of the segment a..b inside the circle.
  void drawLine(QPainter& painter, QPointF a, QPointF b) const {
    if (radius <= 0) {
      painter.drawLine(a, b);
      return;
    }
    // |a + t (b - a) - centre| = radius, for t in 0..1.
    const QPointF d = b - a, f = a - centre;
    const double qa = QPointF::dotProduct(d, d), qb = 2 * QPointF::dotProduct(f, d),
                 qc = QPointF::dotProduct(f, f) - radius * radius;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa <= 0 || disc <= 0) return;
    const double root = std::sqrt(disc);
    const double t0 = std::max(0.0, (-qb - root) / (2 * qa)), t1 = std::min(1.0, (-qb + root) / (2 * qa));
    if (t0 < t1) painter.drawLine(a + d * t0, a + d * t1);
  }
};

// How the marks of records are drawn: in full over the figure, or, when
// many lie beneath densities, small and light so that the contours stay
// readable.
struct MarkStyle {
  double scale = 1;
  bool light = false;

  QColor colour(const QColor& full) const {
    if (!light) return full;
    const auto mix = [](int c) { return static_cast<int>(std::lround(c + (255 - c) * 0.55)); };
    return {mix(full.red()), mix(full.green()), mix(full.blue())};
  }
  QPen outline(double width) const { return light ? QPen(Qt::NoPen) : QPen(Qt::white, width); }
};

void drawArrow(QPainter& painter, QPointF at, std::optional<QPointF> way, double unit, const QColor& colour = kArrow,
               const Rim& rim = {}, const MarkStyle& style = {}) {
  const double u = unit * style.scale;
  const QColor shown = style.colour(colour);
  painter.setPen(QPen(shown, 1.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (!way) {
    // Straight down or up: a ring, the slip has no way on the map.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, 3 * u, 3 * u);
    return;
  }
  const double length = 16 * u;
  const QPointF tail = at - *way * (length / 2);
  const QPointF head = at + *way * (length / 2);
  rim.drawLine(painter, tail, head);
  const QPointF side(-way->y(), way->x());
  QPainterPath tip;
  tip.addPolygon(QPolygonF{head + *way * (2.5 * u), head - *way * (4 * u) + side * (3 * u),
                           head - *way * (4 * u) - side * (3 * u)});
  tip.closeSubpath();
  painter.setBrush(shown);
  rim.draw(painter, tip);
}

// sigma1 a circle, sigma2 a triangle, sigma3 a square.
void drawSigmaSymbol(QPainter& painter, std::size_t k, QPointF at, double unit, const Rim& rim = {}) {
  painter.setPen(QPen(Qt::white, 1 * unit));
  painter.setBrush(kSigma[k]);
  const double h = 6.5 * unit;
  QPainterPath shape;
  if (k == 0) {
    shape.addEllipse(at, h, h);
  } else if (k == 1) {
    shape.addPolygon(QPolygonF{at + QPointF(0, -1.2 * h), at + QPointF(1.1 * h, 0.8 * h),
                               at + QPointF(-1.1 * h, 0.8 * h)});
    shape.closeSubpath();
  } else {
    shape.addRect(QRectF(at.x() - 0.9 * h, at.y() - 0.9 * h, 1.8 * h, 1.8 * h));
  }
  rim.draw(painter, shape);
}

void drawPSymbol(QPainter& painter, QPointF at, double unit, const Rim& rim = {}, const MarkStyle& style = {}) {
  const double u = unit * style.scale;
  painter.setPen(style.outline(0.8 * u));
  painter.setBrush(style.colour(kPColour));
  const double r = 4.2 * u;
  if (rim.holds(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r))) {
    painter.drawEllipse(at, r, r);  // the common case, without a path
    return;
  }
  QPainterPath shape;
  shape.addEllipse(at, r, r);
  rim.draw(painter, shape);
}

void drawTSymbol(QPainter& painter, QPointF at, double unit, const Rim& rim = {}, const MarkStyle& style = {}) {
  const double u = unit * style.scale;
  painter.setPen(style.outline(0.8 * u));
  painter.setBrush(style.colour(kTColour));
  const double h = 3.8 * u;
  const QRectF square(at.x() - h, at.y() - h, 2 * h, 2 * h);
  if (rim.holds(square)) {
    painter.drawRect(square);
    return;
  }
  QPainterPath shape;
  shape.addRect(square);
  rim.draw(painter, shape);
}

void drawLineSymbol(QPainter& painter, QPointF at, double unit, const Rim& rim = {}, const MarkStyle& style = {}) {
  const double u = unit * style.scale;
  painter.setPen(style.outline(0.8 * u));
  painter.setBrush(style.colour(kLineColour));
  const double h = 5 * u;
  QPainterPath shape;
  shape.addPolygon(QPolygonF{at + QPointF(0, -h), at + QPointF(h, 0), at + QPointF(0, h), at + QPointF(-h, 0)});
  shape.closeSubpath();
  rim.draw(painter, shape);
}

void drawPole(QPainter& painter, QPointF at, double unit, bool auxiliary, const Rim& rim = {},
              const MarkStyle& style = {}) {
  const double u = unit * style.scale;
  painter.setPen(Qt::NoPen);
  painter.setBrush(style.colour(auxiliary ? kAuxiliary : kPlane));
  const double r = 2.4 * u;
  if (rim.holds(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r))) {
    painter.drawEllipse(at, r, r);
    return;
  }
  QPainterPath shape;
  shape.addEllipse(at, r, r);
  rim.draw(painter, shape);
}

QPainterPath primitivePath(const FigureLayout& layout) {
  QPainterPath circle;
  circle.addEllipse(layout.centre, layout.radius, layout.radius);
  return circle;
}

// The P and T densities of a figure share their contour step (Figure.h),
// so level k is one value in every layer: its colour is the k-th of a ramp
// as long as the layer with the most levels.
std::size_t mostLevels(const Figure& figure) {
  std::size_t most = 0;
  for (const DensityLayer& layer : figure.densities) most = std::max(most, layer.levels.size());
  return most;
}

double rampAt(std::size_t k, std::size_t count) {
  return count > 1 ? static_cast<double>(k) / static_cast<double>(count - 1) : 1.0;
}

void drawDensityBands(QPainter& painter, const Figure& figure, const FigureLayout& layout, bool overMarks) {
  const QPainterPath circle = primitivePath(layout);
  const std::size_t most = mostLevels(figure);
  for (const DensityLayer& layer : figure.densities) {
    const std::size_t count = layer.contours.size();
    for (std::size_t k = 0; k < count; ++k) {
      // The region above a level is the inside of its loops, holes and
      // all: one path of every loop, filled even-odd.
      QPainterPath region;
      region.setFillRule(Qt::OddEvenFill);
      for (const Polyline& loop : layer.contours[k].loops) region.addPolygon(polygonOf(loop, layout));
      painter.setPen(Qt::NoPen);
      // Translucent, so that the bands of P and T axes show through each
      // other where they meet, and the records beneath show through them.
      QColor fill = rampColour(layer.of, rampAt(k, most));
      if (figure.densities.size() > 1 || overMarks) fill.setAlpha(170);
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

// The primitive circle, the centre, and a tick and a letter at north, east,
// south and west.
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
  painter.setPen(QPen(Qt::black, 1 * u));
  const QPointF c = layout.centre;
  painter.drawLine(c - QPointF(5 * u, 0), c + QPointF(5 * u, 0));
  painter.drawLine(c - QPointF(0, 5 * u), c + QPointF(0, 5 * u));
  struct Mark {
    Point at;
    QPointF out;  // away from the centre on the page
    const char* letter;
  };
  painter.setFont(fontOf(14 * u));
  for (const Mark& m : {Mark{{0, 1}, {0, -1}, "N"}, Mark{{1, 0}, {1, 0}, "E"}, Mark{{0, -1}, {0, 1}, "S"},
                        Mark{{-1, 0}, {-1, 0}, "W"}}) {
    const QPointF rim = layout.toPainter(m.at);
    painter.setPen(QPen(Qt::black, 1 * u));
    painter.drawLine(rim, rim + m.out * (5 * u));
    const QPointF middle = rim + m.out * (13 * u);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(middle.x() - 10 * u, middle.y() - 9 * u, 20 * u, 18 * u), Qt::AlignCenter,
                     QString::fromLatin1(m.letter));
  }
}

void drawPlanes(QPainter& painter, const Figure& figure, const FigureLayout& layout, const MarkStyle& style) {
  painter.setBrush(Qt::NoBrush);
  for (const FigureFault& f : figure.faults) {
    QColor colour = style.colour(f.auxiliary ? kAuxiliary : kPlane);
    if (style.light) colour.setAlpha(60);  // a thousand planes beneath still leave the bands readable
    QPen pen(colour, 0.9 * layout.unit * style.scale);
    if (f.auxiliary) pen.setDashPattern({5, 3});
    painter.setPen(pen);
    painter.drawPath(pathOf(figure.net.greatCircle(f.vectors.normal), layout));
  }
}

void drawPoles(QPainter& painter, const Figure& figure, const FigureLayout& layout, const MarkStyle& style) {
  for (const FigureFault& f : figure.faults)
    drawPole(painter, layout.toPainter(figure.net.project(Axis(f.vectors.normal))), layout.unit, f.auxiliary,
             Rim::of(layout), style);
}

// Where a fault's slip arrow stands: at the slip line on the plane
// (Angelier) or at the pole (Hoeppener).
Point slipPoint(const Net& net, const FigureFault& f, Arrows arrows) {
  return arrows == Arrows::OnPole ? net.project(Axis(f.vectors.normal)) : net.project(f.vectors.slip.axis());
}

void drawSlips(QPainter& painter, const Figure& figure, const FigureLayout& layout, Arrows arrows,
               const MarkStyle& style) {
  for (const FigureFault& f : figure.faults)
    drawArrow(painter, layout.toPainter(slipPoint(figure.net, f, arrows)), arrowWay(f.vectors.slip), layout.unit,
              kArrow, Rim::of(layout), style);
}

void drawAxes(QPainter& painter, const Figure& figure, const FigureLayout& layout, const MarkStyle& style) {
  for (const FigureFault& f : figure.faults) {
    if (f.auxiliary) continue;  // the same axes as its fault
    drawPSymbol(painter, layout.toPainter(figure.net.project(f.axes.p)), layout.unit, Rim::of(layout), style);
    drawTSymbol(painter, layout.toPainter(figure.net.project(f.axes.t)), layout.unit, Rim::of(layout), style);
  }
}

void drawLines(QPainter& painter, const Figure& figure, const FigureLayout& layout, const MarkStyle& style) {
  for (const FigureLine& l : figure.lines)
    drawLineSymbol(painter, layout.toPainter(figure.net.project(l.axis)), layout.unit, Rim::of(layout), style);
}

// A label on a white ground, so that it reads over clouds and planes.
void drawLabel(QPainter& painter, const QRectF& box, int flags, const QString& words, const QColor& colour) {
  const QRectF used = painter.boundingRect(box, flags, words);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 215));
  const double pad = used.height() * 0.12;
  painter.drawRect(used.adjusted(-pad, 0, pad, 0));
  painter.setPen(colour);
  painter.drawText(box, flags, words);
}

// A net holds fewer planes and arrows than a Mohr diagram holds points
// before they hide one another: at most kMostFitsOnNet of the layer's
// fits, evenly spaced.
constexpr std::size_t kMostFitsOnNet = 300;

std::vector<const StressFit*> fitsOnNet(const StressLayer& layer) {
  std::vector<const StressFit*> fits;
  const std::size_t n = layer.fits.size();
  const std::size_t most = std::min(n, kMostFitsOnNet);
  fits.reserve(most);
  for (std::size_t j = 0; j < most; ++j) fits.push_back(&layer.fits[j * n / most]);
  return fits;
}

void drawStressNet(QPainter& painter, const Figure& figure, const FigureLayout& layout) {
  const double u = layout.unit;
  const Net& net = figure.net;
  const StressLayer& layer = *figure.stress;
  const Rim rim = Rim::of(layout);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kPlane, 0.7 * u));
  const std::vector<const StressFit*> onNet = fitsOnNet(layer);
  for (const StressFit* fit : onNet) painter.drawPath(pathOf(net.greatCircle(fit->normal), layout));
  for (const StressFit* fit : onNet) {
    drawArrow(painter, layout.toPainter(net.project(fit->observed.axis())), arrowWay(fit->observed), u, kArrow, rim);
    drawArrow(painter, layout.toPainter(net.project(fit->predicted.axis())), arrowWay(fit->predicted), u, kPredicted,
              rim);
  }
  for (std::size_t k = 0; k < 3; ++k) {
    QColor faint = kSigma[k];
    faint.setAlpha(90);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faint);
    for (const Axis& a : layer.axes[k].cloud) {
      const QPointF at = layout.toPainter(net.project(a));
      if (rim.holds(QRectF(at.x() - 1.3 * u, at.y() - 1.3 * u, 2.6 * u, 2.6 * u)))
        painter.drawEllipse(at, 1.3 * u, 1.3 * u);
      else {
        QPainterPath dot;
        dot.addEllipse(at, 1.3 * u, 1.3 * u);
        rim.draw(painter, dot);
      }
    }
  }
  for (std::size_t k = 0; k < 3; ++k) {
    if (!layer.axes[k].cone95) continue;
    painter.setPen(QPen(kSigma[k], 1.3 * u));
    painter.setBrush(Qt::NoBrush);
    for (const Polyline& piece : net.smallCircle(layer.axes[k].axis, *layer.axes[k].cone95))
      painter.drawPolyline(polygonOf(piece, layout));
  }
  // The symbols, then their labels above everything: a label stands to the
  // right of its symbol, or to the left when that is nearer the centre
  // (an axis near the east rim), on a white ground.
  for (std::size_t k = 0; k < 3; ++k) drawSigmaSymbol(painter, k, layout.toPainter(net.project(layer.axes[k].axis)), u, rim);
  painter.setFont(fontOf(13 * u));
  for (std::size_t k = 0; k < 3; ++k) {
    const QPointF at = layout.toPainter(net.project(layer.axes[k].axis));
    const bool left = at.x() > layout.centre.x() + 0.5 * layout.radius;
    const QRectF box = left ? QRectF(at.x() - 48 * u, at.y() - 24 * u, 40 * u, 18 * u)
                            : QRectF(at.x() + 8 * u, at.y() - 24 * u, 40 * u, 18 * u);
    drawLabel(painter, box, (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, kSigmaName[k],
              kSigma[k].darker(140));
  }
}

void drawMohr(QPainter& painter, const StressLayer& layer, const FigureLayout& layout) {
  const double u = layout.unit;
  const QRectF box = layout.mohr;
  const double s1 = layer.values[0], s2 = layer.values[1], s3 = layer.values[2];
  // Equal scales on both axes: sigma n from sigma3 to sigma1 (a span of 1
  // in the normalisation), tau from 0 to half of it.
  const double left = 48 * u, bottom = 36 * u, top = 34 * u;
  const double span = std::max(s1 - s3, 1e-9);
  const double scale = std::min((box.width() - left - 20 * u) / (1.1 * span), (box.height() - bottom - top) / (0.55 * span));
  const double originX = box.left() + left + (box.width() - left - 20 * u - 1.1 * span * scale) / 2 + 0.05 * span * scale;
  const double originY = box.bottom() - bottom;
  const auto at = [&](double sn, double tau) { return QPointF(originX + (sn - s3) * scale, originY - tau * scale); };

  // Axes: sigma n with its ticks at the principal stresses, tau with a
  // tick every tenth of sigma1 - sigma3.
  painter.setPen(QPen(Qt::black, 1 * u));
  painter.setBrush(Qt::NoBrush);
  const double tauAxisSn = s3 - 0.05 * span;
  const QPointF axisStart = at(tauAxisSn, 0);
  const QPointF axisEnd = at(s1 + 0.05 * span, 0);
  painter.drawLine(axisStart, axisEnd);
  painter.drawLine(at(tauAxisSn, 0), at(tauAxisSn, 0.55 * span));
  painter.setFont(fontOf(10 * u));
  const double tauStep = 0.1 * span;
  for (int i = 0; i * tauStep <= 0.5 * span + 1e-12; ++i) {
    const QPointF tick = at(tauAxisSn, i * tauStep);
    painter.drawLine(tick, tick - QPointF(4 * u, 0));
    if (i % 2 == 0)
      painter.drawText(QRectF(tick.x() - 40 * u, tick.y() - 7 * u, 34 * u, 14 * u), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(i * tauStep, 'f', 1));
  }
  // The principal stresses' labels, sigma3 to sigma1 along the axis: a
  // label that would run into the one before it goes a row lower, its tick
  // drawn down to it (a small phi puts sigma2 next to sigma3, a large one
  // next to sigma1).
  const QFontMetricsF metrics(painter.font());
  const double row = 13 * u;
  QRectF before;
  int rowOfBefore = 0;
  for (std::size_t k : {std::size_t{2}, std::size_t{1}, std::size_t{0}}) {
    const QPointF tick = at(layer.values[k], 0);
    const QString words = kSigmaName[k] + QStringLiteral(" ") + QString::number(layer.values[k], 'f', 2);
    const double width = metrics.horizontalAdvance(words) + 4 * u;
    int rowHere = 0;
    QRectF box(tick.x() - width / 2, tick.y() + 4 * u, width, row);
    if (!before.isNull() && box.left() < before.right() && rowOfBefore == 0) {
      rowHere = 1;
      box.translate(0, row);
    }
    painter.drawLine(tick, tick + QPointF(0, 4 * u + rowHere * row));
    painter.drawText(box, Qt::AlignCenter, words);
    before = box;
    rowOfBefore = rowHere;
  }
  painter.setFont(fontOf(13 * u));
  painter.drawText(QRectF(axisEnd.x() + 3 * u, axisEnd.y() - 9 * u, 30 * u, 18 * u), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("\u03c3n"));
  const QPointF tauTop = at(tauAxisSn, 0.55 * span);
  painter.drawText(QRectF(tauTop.x() - 34 * u, tauTop.y() - 16 * u, 30 * u, 16 * u), Qt::AlignRight | Qt::AlignBottom,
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

void drawStressLegend(QPainter& painter, const StressLayer& layer, const FigureLayout& layout, LegendLines& lines) {
  const double u = layout.unit;
  const QRectF box = layout.legend;
  const QFont font = fontOf(11 * u);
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
  // What a figure of many faults leaves out (StressLayer's sample).
  painter.setFont(fontOf(9 * u));
  const std::size_t onNet = std::min(layer.fits.size(), kMostFitsOnNet);
  if (onNet < layer.faults) {
    lines.label(QStringLiteral("%1 of %2 faults on the net,").arg(onNet).arg(layer.faults));
    if (layer.fits.size() < layer.faults)
      lines.label(QStringLiteral("%1 in the Mohr diagram, evenly spaced").arg(layer.fits.size()));
    else
      lines.label(QStringLiteral("all in the Mohr diagram"));
  }
  if (layer.axes[0].cloud.size() < layer.resamples)
    lines.label(
        QStringLiteral("%1 of %2 resamples drawn").arg(layer.axes[0].cloud.size()).arg(layer.resamples));
  if (layer.failedResamples > 0)
    lines.label(QStringLiteral("%1 resamples could not be inverted").arg(layer.failedResamples));
  painter.setFont(font);
}

// The legend: each layer's lines in the order of the layers, one under the
// other, from the top of the legend's box.
struct LegendOfLayers {
  QPainter& painter;
  const Figure& figure;
  const FigureLayout& layout;
  LegendLines& lines;
  double u = layout.unit;
  QRectF box = layout.legend;
  QFont font = fontOf(11 * u);
  QPointF symbolAt = QPointF(box.left() + 9 * u, 0);
  bool faults = !figure.faults.empty();

  void operator()(const PlanesLayer&) const {
    if (!faults) return;
    bool auxiliary = false;
    for (const FigureFault& f : figure.faults) auxiliary = auxiliary || f.auxiliary;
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
  void operator()(const PolesLayer&) const {
    if (!faults) return;
    drawPole(painter, QPointF(symbolAt.x(), lines.y), u, false);
    lines.label(QStringLiteral("poles of the planes"));
  }
  void operator()(const SlipLayer& layer) const {
    if (!faults) return;
    drawArrow(painter, QPointF(symbolAt.x(), lines.y), QPointF(1, 0), u * 0.8);
    lines.label(layer.arrows == Arrows::OnPole ? QStringLiteral("slip at the pole (Hoeppener)")
                                               : QStringLiteral("slip on the plane (Angelier)"));
    painter.setFont(fontOf(9 * u));
    lines.label(QStringLiteral("  arrows: hanging block's motion"));
    painter.setFont(font);
  }
  void operator()(const AxesLayer&) const {
    if (!faults) return;
    drawPSymbol(painter, QPointF(symbolAt.x(), lines.y), u);
    lines.label(QStringLiteral("P axis (shortening)"));
    drawTSymbol(painter, QPointF(symbolAt.x(), lines.y), u);
    lines.label(QStringLiteral("T axis (extension)"));
  }
  void operator()(const LinesLayer&) const {
    if (figure.lines.empty()) return;
    drawLineSymbol(painter, QPointF(symbolAt.x(), lines.y), u);
    lines.label(QStringLiteral("lines (DIRECT.OUT)"));
  }
  void operator()(const DensitiesLayer& densities) const {
    if (!figure.densities.empty() && densities.overMarks) {
      painter.setFont(fontOf(9 * u));
      lines.label(QStringLiteral("  drawn light, beneath the densities"));
      painter.setFont(font);
    }
    for (const DensityLayer& layer : figure.densities) {
      lines.y += lines.height * 0.5;
      painter.setFont(fontOf(11 * u));
      lines.label(QStringLiteral("Density of %1").arg(QString::fromUtf8(densityOfText(layer.of))));
      painter.setFont(fontOf(9 * u));
      lines.label(QStringLiteral("%1, %2 lines")
                      .arg(QString::fromUtf8(kernelText(figure.kernel)), QString::number(layer.grid.lines)));
      lines.label(QStringLiteral("in %1").arg(QString::fromUtf8(unitText(layer.grid.unit))));
      // What the numbers mean: the value the whole net would have if the
      // axes were spread evenly over it, and the value at the densest point.
      lines.label(QStringLiteral("%1 if spread evenly,").arg(text(angle(layer.grid.uniformValue))));
      lines.label(QStringLiteral("%1 at the densest point").arg(text(angle(layer.grid.maximum))));
      const std::size_t count = layer.levels.size();
      const std::size_t most = mostLevels(figure);
      // More than eight levels (a step shared with a sparser layer) stand in
      // half-height rows, every other one labelled.
      const bool dense = count > 8;
      const double rowHeight = lines.height;
      if (dense) lines.height = rowHeight / 2;
      for (std::size_t k = 0; k < count; ++k) {
        painter.setPen(QPen(rampColour(layer.of, 1).darker(130), 0.6 * u));
        painter.setBrush(rampColour(layer.of, rampAt(k, most)));
        painter.drawRect(QRectF(box.left(), lines.y - lines.height * 0.3, 18 * u, lines.height * 0.6));
        lines.label(dense && k % 2 == 1
                        ? QString()
                        : QStringLiteral("%1 and above").arg(text(textrec::plainForm(layer.levels[k]))));
      }
      lines.height = rowHeight;
      if (count == 0) lines.label(QStringLiteral("no level below the highest"));
      painter.setFont(font);
    }
  }
  // The stress layer's legend, and below the net its Mohr diagram.
  void operator()(const StressMarks&) const {
    if (!figure.stress) return;
    drawStressLegend(painter, *figure.stress, layout, lines);
    drawMohr(painter, *figure.stress, layout);
  }
};

// The passes over the layers, each in the order of the layers: what lies
// beneath the net's circle and letters (density bands, records drawn light
// beneath them), then the net, the contour lines over it, the marks drawn
// in full (records, the stress layer's net), and what stands beside the net
// (the legend, the Mohr diagram).
enum class Pass { BeneathNet, Contours, Marks };

struct LayerOnNet {
  QPainter& painter;
  const Figure& figure;
  const FigureLayout& layout;
  Pass pass;

  // A layer of records is drawn in one pass: in full, or small and light
  // beneath the densities.
  bool drawnNow(bool beneath) const { return pass == (beneath ? Pass::BeneathNet : Pass::Marks); }
  static MarkStyle style(bool beneath) { return beneath ? MarkStyle{0.6, true} : MarkStyle{}; }

  void operator()(const PlanesLayer& l) const {
    if (drawnNow(l.beneath)) drawPlanes(painter, figure, layout, style(l.beneath));
  }
  void operator()(const PolesLayer& l) const {
    if (drawnNow(l.beneath)) drawPoles(painter, figure, layout, style(l.beneath));
  }
  void operator()(const SlipLayer& l) const {
    if (drawnNow(l.beneath)) drawSlips(painter, figure, layout, l.arrows, style(l.beneath));
  }
  void operator()(const AxesLayer& l) const {
    if (drawnNow(l.beneath)) drawAxes(painter, figure, layout, style(l.beneath));
  }
  void operator()(const LinesLayer& l) const {
    if (drawnNow(l.beneath)) drawLines(painter, figure, layout, style(l.beneath));
  }
  void operator()(const DensitiesLayer& l) const {
    if (pass == Pass::BeneathNet) drawDensityBands(painter, figure, layout, l.overMarks);
    if (pass == Pass::Contours) drawContourLines(painter, figure, layout);
  }
  void operator()(const StressMarks&) const {
    if (pass == Pass::Marks && figure.stress) drawStressNet(painter, figure, layout);
  }
};

}  // namespace

FigureLayout layoutFor(QSizeF size, bool stress) {
  FigureLayout layout;
  const double w = size.width(), h = size.height();
  layout.unit = std::min(w, h) / 600;
  const double u = layout.unit;
  layout.caption = QRectF(10 * u, 6 * u, w - 20 * u, 34 * u);
  const double legendWidth = std::min(w * 0.34, 200 * u);
  const double top = layout.caption.bottom() + 4 * u;
  const double netWidth = w - legendWidth - 20 * u;
  // The height of the net's part: all of it, or 62% above the Mohr diagram.
  const double netHeight = stress ? (h - top) * 0.62 : h - top - 4 * u;
  // Room around the primitive for the letters N, E, S and W.
  layout.radius = std::max(1.0, std::min(netWidth, netHeight) / 2 - 22 * u);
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
  const auto onNet = [&](Pass pass) {
    for (const FigureLayer& layer : figure.layers) std::visit(LayerOnNet{painter, figure, layout, pass}, layer);
  };
  onNet(Pass::BeneathNet);
  drawNet(painter, figure, layout);
  onNet(Pass::Contours);
  onNet(Pass::Marks);
  LegendLines lines{painter, layout.legend, layout.unit};
  painter.setFont(fontOf(11 * layout.unit));
  for (const FigureLayer& layer : figure.layers) std::visit(LegendOfLayers{painter, figure, layout, lines}, layer);
  painter.setPen(Qt::black);
  painter.setFont(fontOf(12 * layout.unit));
  painter.drawText(layout.caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, shownText(caption(figure)));
  painter.restore();
}

QColor sigmaColour(std::size_t k) { return kSigma[k]; }

void paintSigmaSymbol(QPainter& painter, std::size_t k, QPointF at, double unit) {
  drawSigmaSymbol(painter, k, at, unit);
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
      // QSvgGenerator writes the description into <desc> as it is given:
      // escaped here, so that a name holding & or < stays text.
      generator.setDescription(shownText(caption(figure)).toHtmlEscaped());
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
      writer.setTitle(shownText(caption(figure)));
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
  // The symbols of the layers drawn: poles, slip points, P and T axes, lines.
  bool poles = false, axes = false, lines = false, planes = false;
  std::optional<Arrows> slip;
  for (const FigureLayer& layer : figure.layers) {
    poles = poles || std::holds_alternative<PolesLayer>(layer);
    axes = axes || std::holds_alternative<AxesLayer>(layer);
    lines = lines || std::holds_alternative<LinesLayer>(layer);
    planes = planes || std::holds_alternative<PlanesLayer>(layer);
    if (const SlipLayer* s = std::get_if<SlipLayer>(&layer)) slip = s->arrows;
  }
  for (const FigureFault& f : figure.faults) {
    if (poles) consider(net.project(Axis(f.vectors.normal)), [&] { return faultText(f, "Pole"); });
    if (slip) consider(slipPoint(net, f, *slip), [&] { return faultText(f, "Slip"); });
    if (axes && !f.auxiliary) {
      consider(net.project(f.axes.p), [&] { return faultText(f, "P axis"); });
      consider(net.project(f.axes.t), [&] { return faultText(f, "T axis"); });
    }
  }
  if (lines)
    for (const FigureLine& l : figure.lines)
      consider(net.project(l.axis), [&] {
        return "Line of case " + std::to_string(l.record) + " (line " + std::to_string(l.line) + " of " +
               source(l.source) + ")\ntrend " + textrec::plainForm(l.trend) + ", plunge " +
               textrec::plainForm(l.plunge);
      });
  if (hit || !planes) return hit;
  // No symbol near: the nearest plane, within the same reach.
  for (const FigureFault& f : figure.faults)
    for (const Point& p : net.greatCircle(f.vectors.normal)) consider(p, [&] { return faultText(f, "Plane"); });
  if (hit) hit->at = point;
  return hit;
}

}  // namespace orvanta::stereonet
