// The ternary diagram, right dihedra and rose diagrams on QPainter.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

#include "stereonet/FocalRender.h"
#include "stereonet/RightDihedra.h"
#include "textrec/Number.h"

namespace orvanta::stereonet {
namespace {


// A net of `radius` at `centre`: from net coordinates (x east, y north).
struct Frame {
  QPointF centre;
  double radius = 1;
  // Same mapping as the ball drawing: scale by radius and flip y, because page y grows downward.
  QPointF at(const Point& p) const { return {centre.x() + radius * p.x, centre.y() - radius * p.y}; }
  QPolygonF polygon(const Polyline& line) const {
    QPolygonF out;
    out.reserve(static_cast<qsizetype>(line.size()));
    // Points are mapped one by one, in order, so the polygon keeps the line's vertex order.
    for (const Point& p : line) out << at(p);
    return out;
  }
};

void drawTitle(QPainter& painter, const std::string& title, QSizeF size, double unit) {
  painter.setPen(Qt::black);
  painter.setFont(focalFont(17 * unit));
  // The title sits in a 26-unit strip along the top-left, as on the catalogue map.
  painter.drawText(QRectF(10 * unit, 6 * unit, size.width() - 20 * unit, 26 * unit), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(title));
}

void drawNorth(QPainter& painter, const Frame& frame, double unit) {
  painter.setPen(QPen(Qt::black, 1.2 * unit));
  // {0, 1} is the north point of the net. The tick runs 8 units up from it, with the N above the
  // tick.
  const QPointF top = frame.at({0, 1});
  painter.drawLine(top, top - QPointF(0, 8 * unit));
  painter.setFont(focalFont(15 * unit));
  painter.drawText(QRectF(top.x() - 20 * unit, top.y() - 28 * unit, 40 * unit, 18 * unit), Qt::AlignCenter,
                   QStringLiteral("N"));
}

// From white to deep red.
QColor shareColour(double t) {
  // Each channel goes linearly from 255 at t = 0 to the deep red at t = 1. t = 0.5 gives (210,
  // 135, 138).
  const auto mix = [&](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
  return {mix(255, 165), mix(255, 15), mix(255, 21)};
}

}  // namespace

QFont focalFont(double pixels) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setStyleHint(QFont::SansSerif);
  // Rounded and kept at one pixel or more, as in the beachball labels.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return f;
}

QColor fmcColour(FmcClass c) {
  // The colours are indexed by the enum's value, seven in the class order, so fmcName and
  // fmcColour line up in the legends.
  static const std::array<QColor, kFmcClasses> colours = {
      QColor(31, 79, 208),  QColor(60, 160, 220), QColor(90, 170, 90), QColor(20, 120, 40),
      QColor(230, 160, 0),  QColor(235, 100, 20), QColor(200, 30, 30)};
  return colours[static_cast<std::size_t>(c)];
}

void paintTernary(QPainter& painter, const std::vector<AxisPlunges>& mechanisms, const std::string& title,
                  QSizeF size) {
  const double side = std::min(size.width(), size.height());
  const double unit = side / 600;
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  drawTitle(painter, title, size, unit);
  // The triangle spans x in +-1.2247 and y from -0.7071 to 1.4142; the
  // legend takes 170 units on the right, the corners' names 70 each side.
  const double scale = std::min((size.width() - 310 * unit) / 2.45, (size.height() - 130 * unit) / 2.12);
  // The centre is placed so the triangle's left corner lands 70 units from the edge and its top 75
  // units from the top.
  const Frame frame{QPointF(70 * unit + 1.2247 * scale, 75 * unit + 1.4142 * scale), scale};
  const std::vector<Point> corners = ternaryCorners();
  painter.setPen(QPen(QColor(150, 150, 150), 1 * unit, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  for (const Polyline& line : frohlichBoundaries()) painter.drawPolyline(frame.polygon(line));
  painter.setPen(QPen(Qt::black, 1.5 * unit));
  painter.drawPolygon(frame.polygon(corners));

  // Dots shrink as the count grows: 6 units / √(n/50 + 1), clamped to 1.2–4.5 units. One mechanism
  // gives about 5.9, clamped to 4.5. Fifty give 4.24, and five thousand give 1.2.
  const double r = std::clamp(6.0 * unit / std::sqrt(std::max<std::size_t>(1, mechanisms.size()) / 50.0 + 1), 1.2 * unit,
                              4.5 * unit);
  std::array<std::size_t, kFmcClasses> counts{};
  painter.setPen(Qt::NoPen);
  for (const AxisPlunges& m : mechanisms) {
    const FmcClass c = fmcClass(m);
    ++counts[static_cast<std::size_t>(c)];
    QColor colour = fmcColour(c);
    // Above 2000 mechanisms the dots are translucent, so dense clusters show as darker patches.
    if (mechanisms.size() > 2000) colour.setAlpha(110);
    painter.setBrush(colour);
    painter.drawEllipse(frame.at(ternaryPoint(m)), r, r);
  }

  painter.setPen(Qt::black);
  painter.setFont(focalFont(15 * unit));
  // The labels go below corners 0 and 2 and above corner 1.
  const QPointF n = frame.at(corners[0]), ss = frame.at(corners[1]), t = frame.at(corners[2]);
  painter.drawText(QRectF(n.x() - 65 * unit, n.y() + 6 * unit, 130 * unit, 20 * unit), Qt::AlignCenter,
                   QStringLiteral("normal (P vertical)"));
  painter.drawText(QRectF(ss.x() - 100 * unit, ss.y() - 26 * unit, 200 * unit, 20 * unit), Qt::AlignCenter,
                   QStringLiteral("strike-slip (B vertical)"));
  painter.drawText(QRectF(t.x() - 65 * unit, t.y() + 6 * unit, 130 * unit, 20 * unit), Qt::AlignCenter,
                   QStringLiteral("thrust (T vertical)"));

  // The legend: the classes with their counts.
  double y = 60 * unit;
  const double x = size.width() - 160 * unit;
  painter.setFont(focalFont(14 * unit));
  painter.drawText(QPointF(x, y), QStringLiteral("FMC class"));
  for (int k = 0; k < kFmcClasses; ++k) {
    y += 22 * unit;
    const auto c = static_cast<FmcClass>(k);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fmcColour(c));
    painter.drawEllipse(QPointF(x + 6 * unit, y - 5 * unit), 5 * unit, 5 * unit);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x + 18 * unit, y),
                     QString::fromUtf8(std::string(fmcName(c)).c_str()) + QStringLiteral("  ") +
                         QString::number(static_cast<qulonglong>(counts[static_cast<std::size_t>(k)])));
  }
  // The key for the dashed class boundaries drawn inside the triangle.
  y += 30 * unit;
  painter.setPen(QPen(QColor(150, 150, 150), 1 * unit, Qt::DashLine));
  painter.drawLine(QPointF(x, y - 5 * unit), QPointF(x + 14 * unit, y - 5 * unit));
  painter.setPen(Qt::black);
  painter.drawText(QPointF(x + 18 * unit, y), QStringLiteral("Frohlich 1992"));
  painter.drawText(QPointF(x, y + 18 * unit), QStringLiteral("B 60, T 50, P 60"));
  painter.drawText(QPointF(x, y + 44 * unit),
                   QString::number(static_cast<qulonglong>(mechanisms.size())) + QStringLiteral(" mechanisms"));
}

void paintRightDihedra(QPainter& painter, const DensityGrid& grid, const std::string& title, QSizeF size) {
  const double side = std::min(size.width(), size.height());
  const double unit = side / 600;
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  drawTitle(painter, title, size, unit);
  // The radius fits what remains after 190 units across for the legend and 110 down for the title.
  const double radius = std::min(size.width() - 190 * unit, size.height() - 110 * unit) / 2;
  const Frame frame{QPointF(30 * unit + radius, 70 * unit + radius), radius};
  QPainterPath circle;
  // The filled bands are intersected with this disc, so fills from the grid never show outside the
  // net.
  circle.addEllipse(frame.centre, radius, radius);

  const std::vector<double> levels = rightDihedraLevels();
  std::vector<double> thresholds;
  // Each percentage level becomes a threshold scaled to the number of mechanisms in the grid.
  for (double level : levels) thresholds.push_back(rightDihedraThreshold(level, grid.lines));
  const std::vector<Contour> bands = contours(grid, thresholds);
  painter.setPen(Qt::NoPen);
  for (std::size_t k = 0; k < bands.size(); ++k) {
    QPainterPath region;
    // Odd-even fill leaves holes nested inside a band's loops unfilled.
    region.setFillRule(Qt::OddEvenFill);
    for (const Polyline& loop : bands[k].loops) region.addPolygon(frame.polygon(loop));
    // Band k gets shade (k + 1) / (levels + 1). With three levels, that gives 0.25, 0.5 and 0.75,
    // leaving 0 for the white outside every band.
    painter.setBrush(shareColour((k + 1.0) / static_cast<double>(levels.size() + 1)));
    painter.drawPath(region.intersected(circle));
  }
  for (std::size_t k = 0; k < bands.size(); ++k) {
    const Contour& contour = bands[k];
    const bool half = levels[k] == 50;
    painter.setPen(QPen(QColor(90, 20, 20), (half ? 2.0 : 0.6) * unit));
    for (const Polyline& loop : contour.loops)
      for (const Polyline& piece : insidePrimitive(loop)) painter.drawPolyline(frame.polygon(piece));
  }
  painter.setPen(QPen(Qt::black, 1.5 * unit));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(frame.centre, radius, radius);
  painter.drawLine(frame.centre - QPointF(5 * unit, 0), frame.centre + QPointF(5 * unit, 0));
  painter.drawLine(frame.centre - QPointF(0, 5 * unit), frame.centre + QPointF(0, 5 * unit));
  drawNorth(painter, frame, unit);

  // The legend: a band per level.
  const double x = size.width() - 150 * unit;
  double y = 80 * unit;
  painter.setFont(focalFont(14 * unit));
  painter.drawText(QPointF(x, y), QStringLiteral("pressure dihedra"));
  painter.drawText(QPointF(x, y + 18 * unit), QStringLiteral("holding the node"));
  y += 30 * unit;
  // The legend lists the highest range first. Each range runs from the level below to its own
  // level, with 0 and 100 at the ends. Levels {50} give 50–100% and then 0–50%.
  for (std::size_t k = levels.size() + 1; k-- > 0;) {
    const double low = k == 0 ? 0 : levels[k - 1];
    const double high = k == levels.size() ? 100 : levels[k];
    painter.setPen(QPen(QColor(90, 20, 20), 0.6 * unit));
    painter.setBrush(shareColour(static_cast<double>(k) / static_cast<double>(levels.size() + 1)));
    painter.drawRect(QRectF(x, y, 22 * unit, 16 * unit));
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x + 30 * unit, y + 13 * unit),
                     QString::number(low) + QStringLiteral("-") + QString::number(high) + QStringLiteral("%"));
    y += 18 * unit;
  }
  y += 20 * unit;
  painter.drawText(QPointF(x, y), QString::number(static_cast<qulonglong>(grid.lines)) + QStringLiteral(" mechanisms"));
  painter.drawText(QPointF(x, y + 18 * unit), QStringLiteral("bold: 50%"));
  painter.drawText(QPointF(x, y + 36 * unit), QStringLiteral("lower hemisphere"));
  painter.drawText(QPointF(x, y + 54 * unit), QStringLiteral("equal-area"));
}

void paintRose(QPainter& painter, const Rose& rose, const std::string& title, QSizeF size) {
  const double side = std::min(size.width(), size.height());
  const double unit = side / 600;
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  drawTitle(painter, title, size, unit);
  const double radius = std::min(size.width() - 60 * unit, size.height() - 130 * unit) / 2;
  const Frame frame{QPointF(size.width() / 2, 70 * unit + radius), radius};
  // The floor of one keeps the wedge radii finite when every sector is empty.
  const double largest = static_cast<double>(std::max<std::uint64_t>(1, rose.largest()));

  // Rings at a quarter, half and the whole of the largest count (by area).
  painter.setPen(QPen(QColor(190, 190, 190), 0.8 * unit));
  painter.setBrush(Qt::NoBrush);
  for (double share : {0.25, 0.5, 0.75}) {
    // A ring's radius is √share of the full radius, so ring areas scale with count. A quarter of
    // the largest count is at half the radius.
    const double r = radius * std::sqrt(share);
    painter.drawEllipse(frame.centre, r, r);
  }
  for (int a = 0; a < 360; a += 30) {
    const double t = radians(a);
    // Azimuth runs clockwise from north, so x is the sine and y the cosine.
    painter.drawLine(frame.centre, frame.at({std::sin(t), std::cos(t)}));
  }

  painter.setPen(QPen(QColor(60, 20, 20), 0.8 * unit));
  painter.setBrush(QColor(200, 70, 60));
  for (std::size_t k = 0; k < rose.counts.size(); ++k) {
    if (rose.counts[k] == 0) continue;
    // The wedge radius is √(count / largest), so area tracks count, and the largest sector reaches
    // the outer circle.
    const double r = std::sqrt(static_cast<double>(rose.counts[k]) / largest);
    const double from = static_cast<double>(k) * rose.width;
    // The last sector is cut at 360 when the width does not divide 360 evenly.
    const double to = std::min(360.0, from + rose.width);
    QPolygonF wedge;
    wedge << frame.centre;
    // About one vertex per degree, with at least two steps. A 10-degree sector gets 11 arc points
    // plus the centre.
    const int steps = std::max(2, static_cast<int>(std::ceil(to - from)));
    for (int s = 0; s <= steps; ++s) {
      const double t = radians(from + (to - from) * s / steps);
      wedge << frame.at({r * std::sin(t), r * std::cos(t)});
    }
    painter.drawPolygon(wedge);
  }
  painter.setPen(QPen(Qt::black, 1.5 * unit));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(frame.centre, radius, radius);
  drawNorth(painter, frame, unit);
  painter.setFont(focalFont(14 * unit));
  const QString note = QString::number(static_cast<qulonglong>(rose.azimuths)) + QStringLiteral(" azimuths, ") +
                       QString::number(rose.width) + QStringLiteral("\u00b0 sectors") +
                       (rose.bidirectional ? QStringLiteral(", both ends") : QString()) +
                       QStringLiteral("; outer circle ") + QString::number(rose.largest()) +
                       QStringLiteral(", area by count");
  painter.drawText(QRectF(0, size.height() - 30 * unit, size.width(), 24 * unit), Qt::AlignCenter, note);
}

}  // namespace orvanta::stereonet
