// The grid inversion's figures on QPainter.
#include "stereonet/GridRender.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "stereonet/FocalRender.h"
#include "textrec/Number.h"

namespace orvanta::stereonet {
namespace {

const QString kSigmaName[3] = {QStringLiteral("\u03c3\u2081"), QStringLiteral("\u03c3\u2082"),
                                QStringLiteral("\u03c3\u2083")};

// The parts of the page every kind shares.
struct Page {
  double unit = 1;
  QRectF title, plot, legend, caption;
};

Page pageOf(QSizeF size) {
  Page page;
  // A map's picture may be lower than it is wide (gridFigureSize): down to
  // two thirds of its width it keeps the unit of its width.
  page.unit = std::min(size.width(), 1.5 * size.height()) / 600;
  const double u = page.unit;
  const double legendWidth = 150 * u;
  // At 600 by 600 (unit 1) the title is (10, 6, 580, 26), the caption (10, 560, 580, 36), the
  // legend (450, 50, 140, 500) and the plot (70, 45, 365, 470): the plot stops 15 units short of
  // the legend and 90 units above the caption.
  page.title = QRectF(10 * u, 6 * u, size.width() - 20 * u, 26 * u);
  page.caption = QRectF(10 * u, size.height() - 40 * u, size.width() - 20 * u, 36 * u);
  page.legend = QRectF(size.width() - legendWidth, 50 * u, legendWidth - 10 * u, size.height() - 100 * u);
  // Room for the ticks' labels left of and below the plot.
  page.plot = QRectF(70 * u, 45 * u, page.legend.left() - 85 * u, page.caption.top() - 45 * u - 45 * u);
  return page;
}

// A profile's panels and abscissa.
struct ProfilePage {
  std::array<QRectF, 3> panels;  // trend, plunge, phi
  ProfileAbscissa abscissa;
  double from = 0, to = 1;  // the abscissa at the panels' left and right edges
  double column = 6;        // the half-width of a node's column

  // A linear map from the abscissa to page x; profilePage always makes `to` greater than `from`,
  // so the division is never by zero.
  double xOf(double value, const QRectF& panel) const {
    return panel.left() + (value - from) / (to - from) * panel.width();
  }
  // The hit and highlight box of a node: its abscissa's x across the full height of all three
  // panels, 2 * column wide; `node` must index abscissa.values.
  QRectF columnOf(std::size_t node) const {
    const double x = xOf(abscissa.values[node], panels[0]);
    return {x - column, panels[0].top(), 2 * column, panels[2].bottom() - panels[0].top()};
  }
};

ProfilePage profilePage(const GridFigure& figure, const Page& page) {
  ProfilePage out;
  const double u = page.unit;
  const double gap = 22 * u;
  // The three panels share the plot's height less two gaps, e.g. at unit 1 (470 - 44) / 3 = 142
  // each.
  const double height = (page.plot.height() - 2 * gap) / 3;
  for (std::size_t k = 0; k < 3; ++k)
    out.panels[k] = QRectF(page.plot.left(), page.plot.top() + static_cast<double>(k) * (height + gap),
                           page.plot.width(), height);
  out.abscissa = profileAbscissa(figure.nodes, figure.dimensions);
  // values is read below at every node index, so it is expected to hold one value per node.
  const std::vector<double>& v = out.abscissa.values;
  double low = v.empty() ? 0 : *std::min_element(v.begin(), v.end());
  double high = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
  // No nodes, one node, or all nodes at one abscissa (or a NaN) leave no span: widen by 1 each
  // way, e.g. a single node at 5 gives 4..6, then a margin of 0.1 and panels from 3.9 to 6.1.
  if (!(high > low)) {
    low -= 1;
    high += 1;
  }
  // Five percent of the span on each side keeps the end columns off the panels' frames.
  const double margin = 0.05 * (high - low);
  out.from = low - margin;
  out.to = high + margin;
  // The half-width used both by columnOf and by gridNodeAt's horizontal reach.
  out.column = 7 * u;
  return out;
}

GridMapLayout mapPage(const GridFigure& figure, const Page& page) {
  // Paint, size, box and hit tests all call this with the same plot, so their node positions
  // agree.
  return gridMapLayout(figure.nodes, page.plot.left(), page.plot.top(), page.plot.width(), page.plot.height());
}

// Rounding to six decimals hides drift from summed tick steps (0.1 + 0.2 style noise), and adding
// 0.0 turns a negative zero into zero so no label reads "-0".
QString number(double value) { return QString::fromStdString(textrec::plainForm(std::round(value * 1e6) / 1e6 + 0.0)); }

// Ticks from `from` to `to` every `step`, the values on round multiples.
std::vector<double> ticks(double from, double to, double step) {
  std::vector<double> out;
  // The start is the first multiple of step at or above from, with a small tolerance so a from
  // that is a multiple only up to rounding is kept; e.g. 0..360 step 90 gives 0, 90, 180, 270,
  // 360, the end included by the same tolerance.
  for (double t = std::ceil(from / step - 1e-9) * step; t <= to + 1e-9 * step; t += step) out.push_back(t);
  return out;
}

// A vertical interval bar with caps.
void drawBar(QPainter& painter, double x, double top, double bottom, double cap) {
  // top and bottom are page y; cap is half the width of each cap.
  painter.drawLine(QPointF(x, top), QPointF(x, bottom));
  painter.drawLine(QPointF(x - cap, top), QPointF(x + cap, top));
  painter.drawLine(QPointF(x - cap, bottom), QPointF(x + cap, bottom));
}

void drawPanelFrame(QPainter& painter, const QRectF& panel, double low, double high, double step, const QString& name,
                    const ProfilePage& profile, double u) {
  painter.setBrush(Qt::NoBrush);
  painter.setFont(focalFont(11 * u));
  for (double t : ticks(low, high, step)) {
    // The panel's bottom is `low` and its top `high`; e.g. on the trend panel (0..360) the 90 tick
    // stands a quarter of the height up.
    const double y = panel.bottom() - (t - low) / (high - low) * panel.height();
    painter.setPen(QPen(QColor(225, 225, 225), 0.6 * u));
    painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
    painter.setPen(QPen(Qt::black, 1 * u));
    painter.drawLine(QPointF(panel.left() - 4 * u, y), QPointF(panel.left(), y));
    painter.drawText(QRectF(panel.left() - 44 * u, y - 8 * u, 38 * u, 16 * u), Qt::AlignRight | Qt::AlignVCenter,
                     number(t));
  }
  // Only tick marks on the x axis here; paintProfile labels them once under the lowest panel with
  // the same tickStep, so labels and ticks line up.
  const double xStep = tickStep(profile.to - profile.from);
  for (double t : ticks(profile.from, profile.to, xStep)) {
    const double x = profile.xOf(t, panel);
    painter.setPen(QPen(Qt::black, 1 * u));
    painter.drawLine(QPointF(x, panel.bottom()), QPointF(x, panel.bottom() + 4 * u));
  }
  painter.setPen(QPen(Qt::black, 1.2 * u));
  painter.drawRect(panel);
  // The rotation is undone by restore so later drawing is upright; rotated by -90 the name reads
  // upward, centred 56 units left of the panel.
  painter.save();
  painter.translate(panel.left() - 56 * u, panel.center().y());
  painter.rotate(-90);
  painter.setFont(focalFont(13 * u));
  painter.drawText(QRectF(-panel.height() / 2, -9 * u, panel.height(), 18 * u), Qt::AlignCenter, name);
  painter.restore();
}

void paintProfile(QPainter& painter, const GridFigure& figure, const Page& page) {
  const double u = page.unit;
  const ProfilePage profile = profilePage(figure, page);
  const std::size_t n = figure.nodes.size();
  // The ranges here (360, 90, 1) must match the `high` passed to yIn below, or marks and ticks
  // disagree.
  drawPanelFrame(painter, profile.panels[0], 0, 360, 90, QStringLiteral("trend (\u00b0)"), profile, u);
  drawPanelFrame(painter, profile.panels[1], 0, 90, 30, QStringLiteral("plunge (\u00b0)"), profile, u);
  drawPanelFrame(painter, profile.panels[2], 0, 1, 0.25, QStringLiteral("\u03c6"), profile, u);
  // The abscissa's labels under the lowest panel, and its name.
  const QRectF& lowest = profile.panels[2];
  painter.setFont(focalFont(11 * u));
  painter.setPen(Qt::black);
  for (double t : ticks(profile.from, profile.to, tickStep(profile.to - profile.from))) {
    const double x = profile.xOf(t, lowest);
    painter.drawText(QRectF(x - 30 * u, lowest.bottom() + 5 * u, 60 * u, 14 * u), Qt::AlignCenter, number(t));
  }
  painter.setFont(focalFont(13 * u));
  painter.drawText(QRectF(lowest.left(), lowest.bottom() + 20 * u, lowest.width(), 18 * u), Qt::AlignCenter,
                   QString::fromStdString(profile.abscissa.name));

  // Nodes in the order of the abscissa, for the lines that join them.
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  // Stable, so nodes sharing an abscissa keep their input order and the joining lines are the same
  // on every paint.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return profile.abscissa.values[a] < profile.abscissa.values[b]; });
  const auto yIn = [](const QRectF& panel, double value, double high) {
    // Values outside 0..high are clamped to the panel's edge; every panel starts at 0.
    return panel.bottom() - std::clamp(value, 0.0, high) / high * panel.height();
  };
  // The three axes a little apart in each column: less than a third of
  // the least spacing of the columns.
  double spacing = profile.panels[0].width();
  // spacing starts at the panel's width, which is what a single node keeps; only positive gaps
  // count, so nodes at one abscissa do not shrink it to zero.
  for (std::size_t i = 1; i < n; ++i) {
    const double d = profile.xOf(profile.abscissa.values[order[i]], profile.panels[0]) -
                     profile.xOf(profile.abscissa.values[order[i - 1]], profile.panels[0]);
    if (d > 0) spacing = std::min(spacing, d);
  }
  // Worked example at unit 1 with columns 30 apart: apart = min(4.5, 7.5) = 4.5, symbolUnit =
  // clamp(1.5, 0.35, 0.75) = 0.75, cap = min(3, 3.75) = 3.
  const double apart = std::min(4.5 * u, spacing / 4);
  const double symbolUnit = std::clamp(spacing / 20, 0.35 * u, 0.75 * u);
  const double cap = std::min(3 * u, spacing / 8);

  // Plunges joined node to node, beneath the marks.
  for (std::size_t k = 0; k < 3; ++k) {
    QPolygonF line;
    for (std::size_t i : order)
      line << QPointF(profile.xOf(profile.abscissa.values[i], profile.panels[1]) + (static_cast<double>(k) - 1) * apart,
                      yIn(profile.panels[1], figure.nodes[i].axes[k].trendPlunge().plunge, 90));
    QColor pale = sigmaColour(k);
    // 110 of 255 opacity keeps the joining lines paler than the marks drawn over them.
    pale.setAlpha(110);
    painter.setPen(QPen(pale, 0.8 * u));
    painter.drawPolyline(line);
  }
  {
    QPolygonF line;
    for (std::size_t i : order)
      line << QPointF(profile.xOf(profile.abscissa.values[i], profile.panels[2]),
                      yIn(profile.panels[2], figure.nodes[i].phi, 1));
    painter.setPen(QPen(QColor(90, 90, 90), 0.8 * u));
    painter.drawPolyline(line);
  }

  // Marks go in node index order; unlike the lines, they need no sorting.
  for (std::size_t i = 0; i < n; ++i) {
    const GridNodeMark& node = figure.nodes[i];
    for (std::size_t k = 0; k < 3; ++k) {
      const double x = profile.xOf(profile.abscissa.values[i], profile.panels[0]) + (static_cast<double>(k) - 1) * apart;
      const TrendPlunge line = node.axes[k].trendPlunge();
      painter.setPen(QPen(sigmaColour(k).darker(115), 1 * u));
      // With cones, each axis gets a trend bar and a plunge bar from its k-th cone angle, drawn
      // before the symbols so the symbols sit on top.
      if (node.cones95) {
        const double cone = (*node.cones95)[k];
        const std::array<double, 2> trends = trendInterval(node.axes[k], cone);
        const QRectF& tp = profile.panels[0];
        if (trends[1] - trends[0] >= 360) {
          // The cone holds the vertical: any trend, dotted.
          painter.save();
          QPen dotted(sigmaColour(k).darker(115), 0.9 * u);
          dotted.setDashPattern({1.5, 3});
          painter.setPen(dotted);
          // A dotted line over the trend panel's whole height, from 360 at the top down to 0.
          painter.drawLine(QPointF(x, yIn(tp, 360, 360)), QPointF(x, yIn(tp, 0, 360)));
          painter.restore();
        } else {
          // Within 0..360, in one or two pieces.
          for (double shift : {-360.0, 0.0, 360.0}) {
            // Worked example: trends [350, 370] give [350, 360] at shift 0 and [0, 10] at shift
            // -360, while shift +360 yields lo 710 > hi 360 and draws nothing.
            const double lo = std::max(0.0, trends[0] + shift), hi = std::min(360.0, trends[1] + shift);
            if (lo < hi) drawBar(painter, x, yIn(tp, hi, 360), yIn(tp, lo, 360), cap);
          }
        }
        const std::array<double, 2> plunges = plungeInterval(node.axes[k], cone);
        // The upper plunge end goes to the smaller y, since greater values stand higher in the
        // panel.
        drawBar(painter, x, yIn(profile.panels[1], plunges[1], 90), yIn(profile.panels[1], plunges[0], 90), cap);
      }
      paintSigmaSymbol(painter, k, QPointF(x, yIn(profile.panels[0], line.trend, 360)), symbolUnit);
      paintSigmaSymbol(painter, k, QPointF(x, yIn(profile.panels[1], line.plunge, 90)), symbolUnit);
    }
    const double x = profile.xOf(profile.abscissa.values[i], profile.panels[2]);
    painter.setPen(QPen(Qt::black, 1 * u));
    // The phi interval's upper end is the bar's top; the dot is drawn after it, so it covers the
    // bar's middle.
    if (node.phi95) drawBar(painter, x, yIn(profile.panels[2], (*node.phi95)[1], 1), yIn(profile.panels[2], (*node.phi95)[0], 1), cap);
    painter.setPen(QPen(Qt::white, 0.8 * u));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(x, yIn(profile.panels[2], node.phi, 1)), 4.5 * symbolUnit, 4.5 * symbolUnit);
  }
}

// The frame of a map with its ticks and the names of its axes.
void drawMapFrame(QPainter& painter, const GridMapLayout& map, double u) {
  const QRectF box(map.left, map.top, map.width, map.height);
  painter.setPen(QPen(Qt::black, 1.2 * u));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);
  painter.setFont(focalFont(11 * u));
  const double xStep = tickStep(map.xMax - map.xMin), yStep = tickStep(map.yMax - map.yMin);
  // Worked example: an xStep of 10 and a yStep of 5 give 10 on both axes, so equal data lengths
  // carry equal tick spacing.
  const double step = std::max(xStep, yStep);  // one step on both axes of one scale
  for (double t : ticks(map.xMin, map.xMax, step)) {
    // x ticks hang below the bottom edge (y at yMin) and y ticks stand left of the left edge (x at
    // xMin).
    const Point p = map.toPage(t, map.yMin);
    painter.drawLine(QPointF(p.x, p.y), QPointF(p.x, p.y + 5 * u));
    painter.drawText(QRectF(p.x - 30 * u, p.y + 6 * u, 60 * u, 14 * u), Qt::AlignCenter, number(t));
  }
  for (double t : ticks(map.yMin, map.yMax, step)) {
    const Point p = map.toPage(map.xMin, t);
    painter.drawLine(QPointF(p.x, p.y), QPointF(p.x - 5 * u, p.y));
    painter.drawText(QRectF(p.x - 50 * u, p.y - 7 * u, 43 * u, 14 * u), Qt::AlignRight | Qt::AlignVCenter, number(t));
  }
  painter.setFont(focalFont(13 * u));
  painter.drawText(QRectF(map.left, map.top + map.height + 22 * u, map.width, 18 * u), Qt::AlignCenter,
                   QStringLiteral("x (east)"));
  painter.save();
  painter.translate(map.left - 56 * u, map.top + map.height / 2);
  painter.rotate(-90);
  painter.drawText(QRectF(-map.height / 2, -9 * u, map.height, 18 * u), Qt::AlignCenter, QStringLiteral("y (north)"));
  painter.restore();
}

// Beneath each mark of a shared cell, its z and t ("z 5, t 1"), when
// there is room for lettering of 5 units.
void labelSharedCells(QPainter& painter, const GridFigure& figure, const GridMapLayout& map, double u) {
  if (!map.shared) return;
  // Worked example at unit 1: a radius of 20 gives 6-pixel lettering and labels are drawn, a
  // radius of 15 gives 4.5 and none are; node.at is read at indices 2 and 3.
  const double pixels = std::min(11 * u, 0.3 * map.radius);
  if (pixels < 5 * u) return;
  painter.setFont(focalFont(pixels));
  painter.setPen(QColor(70, 70, 70));
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    const GridNodeMark& node = figure.nodes[i];
    // centres is read at every node index, one centre per node.
    const Point c = map.centres[i];
    painter.drawText(QRectF(c.x - 2 * map.radius, c.y + map.radius, 4 * map.radius, 1.3 * pixels), Qt::AlignCenter,
                     QStringLiteral("z ") + number(node.at[2]) + QStringLiteral(", t ") + number(node.at[3]));
  }
}

void paintStereonets(QPainter& painter, const GridFigure& figure, const Page& page) {
  const double u = page.unit;
  const GridMapLayout map = mapPage(figure, page);
  drawMapFrame(painter, map, u);
  const double r = map.radius;
  // Symbols scale with the little net, between 0.25 and 0.8 units.
  const double symbolUnit = std::clamp(r / 80, 0.25 * u, 0.8 * u);
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    const GridNodeMark& node = figure.nodes[i];
    const QPointF centre(map.centres[i].x, map.centres[i].y);
    // Maps a point of the unit disc to the page, y flipped: (0, 1) lands at the top of the circle.
    const auto at = [&](const Point& p) { return QPointF(centre.x() + r * p.x, centre.y() - r * p.y); };
    painter.setPen(QPen(Qt::black, std::clamp(r / 40, 0.5 * u, 1.2 * u)));
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, r, r);
    // A north tick rising from the circle's top, at least 2 units long.
    painter.drawLine(at({0, 1}), at({0, 1}) - QPointF(0, std::max(2 * u, r / 10)));
    if (node.cones95) {
      for (std::size_t k = 0; k < 3; ++k) {
        painter.setPen(QPen(sigmaColour(k), std::clamp(r / 45, 0.5 * u, 1.2 * u)));
        painter.setBrush(Qt::NoBrush);
        // Each axis's cone is drawn as a small circle in the axis's colour, possibly in several
        // pieces, before all three symbols so those stay on top.
        for (const Polyline& piece : figure.net.smallCircle(node.axes[k], (*node.cones95)[k])) {
          QPolygonF polygon;
          for (const Point& p : piece) polygon << at(p);
          painter.drawPolyline(polygon);
        }
      }
    }
    for (std::size_t k = 0; k < 3; ++k) paintSigmaSymbol(painter, k, at(figure.net.project(node.axes[k])), symbolUnit);
  }
  labelSharedCells(painter, figure, map, u);
}

void paintShmax(QPainter& painter, const GridFigure& figure, const Page& page) {
  const double u = page.unit;
  const GridMapLayout map = mapPage(figure, page);
  drawMapFrame(painter, map, u);
  const double r = map.radius;
  const double width = std::clamp(r / 9, 1.5 * u, 4 * u);
  // A unit page vector for an azimuth clockwise from north: 0 gives (0, -1), up the page, and 90
  // gives (1, 0), to the right.
  const auto way = [](double azimuth) {
    const double a = radians(azimuth);
    return QPointF(std::sin(a), -std::cos(a));
  };
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    const GridNodeMark& node = figure.nodes[i];
    const QPointF centre(map.centres[i].x, map.centres[i].y);
    const QColor colour = regimeColour(node.regime);
    // A node without SHmax gets a ring of a third of the radius in its regime's colour, and
    // nothing else.
    if (!node.shmax) {
      painter.setPen(QPen(colour, width / 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(centre, r / 3, r / 3);
      continue;
    }
    if (node.shmax95) {
      QColor pale = colour;
      pale.setAlpha(110);
      painter.setPen(Qt::NoPen);
      painter.setBrush(pale);
      const double lo = (*node.shmax95)[0], hi = (*node.shmax95)[1];
      // The wedge is drawn at both ends of the axis, 180 degrees apart, since SHmax is a line and
      // not a way.
      for (double end : {0.0, 180.0}) {
        QPolygonF wedge;
        wedge << centre;
        // About one step per degree, at least two: lo 20 and hi 35 give 15 steps.
        const int steps = std::max(2, static_cast<int>(std::ceil(hi - lo)));
        for (int s = 0; s <= steps; ++s) wedge << centre + way(end + lo + (hi - lo) * s / steps) * r;
        painter.drawPolygon(wedge);
      }
    }
    // Flat caps keep the line, 2r long through the centre, ending at the circle's radius.
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    const QPointF along = way(*node.shmax) * r;
    painter.drawLine(centre - along, centre + along);
  }
  labelSharedCells(painter, figure, map, u);
}

// The words start 22 units right of x, leaving the symbol's room; callers passing x - 22u put a
// heading flush with the symbol column.
void legendLine(QPainter& painter, double x, double& y, double u, const QString& words) {
  painter.setPen(Qt::black);
  painter.drawText(QRectF(x + 22 * u, y - 8 * u, 140 * u, 16 * u), Qt::AlignLeft | Qt::AlignVCenter, words);
  y += 20 * u;
}

void paintLegend(QPainter& painter, const GridFigure& figure, const Page& page) {
  const double u = page.unit;
  const double x = page.legend.left();
  double y = page.legend.top() + 8 * u;
  painter.setFont(focalFont(12 * u));
  // Only cones95 is tested, and the one flag decides the interval key of every kind, SHmax
  // included.
  const bool intervals = std::any_of(figure.nodes.begin(), figure.nodes.end(),
                                     [](const GridNodeMark& n) { return n.cones95.has_value(); });
  if (figure.kind == GridFigureKind::Shmax) {
    legendLine(painter, x - 22 * u, y, u, QStringLiteral("SHmax by regime"));
    // A line for every regime, with its node count even when that is zero.
    for (int k = 0; k < kGridRegimes; ++k) {
      const auto regime = static_cast<GridRegime>(k);
      const auto count = std::count_if(figure.nodes.begin(), figure.nodes.end(),
                                        [&](const GridNodeMark& n) { return n.regime == regime; });
      painter.setPen(QPen(regimeColour(regime), 4 * u, Qt::SolidLine, Qt::FlatCap));
      painter.drawLine(QPointF(x, y), QPointF(x + 16 * u, y));
      legendLine(painter, x, y, u,
                 QString::fromUtf8(std::string(gridRegimeName(regime)).c_str()) + QStringLiteral("  ") +
                     QString::number(static_cast<qlonglong>(count)));
    }
    y += 6 * u;
    if (intervals) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 0, 50));
      // Qt's pie angles are in sixteenths of a degree: a 60-degree slice starting at 60 degrees.
      painter.drawPie(QRectF(x - 2 * u, y - 10 * u, 20 * u, 20 * u), 60 * 16, 60 * 16);
      legendLine(painter, x, y, u, QStringLiteral("95% interval"));
    }
    return;
  }
  // Stereonet and profile figures share the three sigma keys; the SHmax branch has already
  // returned.
  for (std::size_t k = 0; k < 3; ++k) {
    paintSigmaSymbol(painter, k, QPointF(x + 8 * u, y), 0.8 * u);
    legendLine(painter, x, y, u, kSigmaName[k]);
  }
  if (figure.kind == GridFigureKind::Profile) {
    painter.setPen(QPen(Qt::white, 0.8 * u));
    painter.setBrush(Qt::black);
    painter.drawEllipse(QPointF(x + 8 * u, y), 3.5 * u, 3.5 * u);
    legendLine(painter, x, y, u, QStringLiteral("\u03c6"));
  }
  if (intervals) {
    painter.setPen(QPen(Qt::black, 1 * u));
    painter.setBrush(Qt::NoBrush);
    // The key matches the figure: a capped bar on the profile, a ring for the cones on the nets.
    if (figure.kind == GridFigureKind::Profile)
      drawBar(painter, x + 8 * u, y - 7 * u, y + 7 * u, 3 * u);
    else
      painter.drawEllipse(QPointF(x + 8 * u, y), 6 * u, 6 * u);
    legendLine(painter, x, y, u, figure.kind == GridFigureKind::Profile ? QStringLiteral("95% interval")
                                                                      : QStringLiteral("95% cone"));
  }
  if (figure.kind == GridFigureKind::Stereonets) {
    y += 6 * u;
    legendLine(painter, x - 22 * u, y, u, QStringLiteral("equal-area,"));
    legendLine(painter, x - 22 * u, y, u, QStringLiteral("lower hemisphere"));
  }
}

}  // namespace

QColor regimeColour(GridRegime regime) {
  static const QColor colours[kGridRegimes] = {QColor(215, 25, 28),  QColor(240, 130, 40), QColor(30, 150, 60),
                                               QColor(70, 170, 220), QColor(31, 79, 208),  QColor(90, 90, 90)};
  // The regime's integer value indexes the table, so it must lie below kGridRegimes.
  return colours[static_cast<int>(regime)];
}

void paintGridFigure(QPainter& painter, const GridFigure& figure, QSizeF size) {
  // Save and restore leave the caller's painter as it was; the white fill covers the whole size
  // before any figure is drawn.
  painter.save();
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const Page page = pageOf(size);
  switch (figure.kind) {
    case GridFigureKind::Profile: paintProfile(painter, figure, page); break;
    case GridFigureKind::Stereonets: paintStereonets(painter, figure, page); break;
    case GridFigureKind::Shmax: paintShmax(painter, figure, page); break;
  }
  paintLegend(painter, figure, page);
  painter.setPen(Qt::black);
  painter.setFont(focalFont(17 * page.unit));
  painter.drawText(page.title, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(figure.title));
  // The caption under a map, or at the foot of the page.
  QRectF caption = page.caption;
  if (figure.kind != GridFigureKind::Profile) {
    const GridMapLayout map = mapPage(figure, page);
    // A map's caption moves up to 48 units below the map when the map ends higher than the page's
    // caption box, but never lower than that box; gridFigureSize counts the same 48 units.
    caption.moveTop(std::min(caption.top(), map.top + map.height + 48 * page.unit));
  }
  painter.setFont(focalFont(12 * page.unit));
  painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(figure.caption));
  painter.restore();
}

QSizeF gridFigureSize(const GridFigure& figure, int size) {
  const QSizeF square(size, size);
  if (figure.kind == GridFigureKind::Profile) return square;
  const Page page = pageOf(square);
  const GridMapLayout map = mapPage(figure, page);
  // Worked example at size 600 (unit 1): a map ending at 400 uses 400 + 98 = 498 rows; one ending
  // at 300 gives 398, raised to the floor of 400; one past the page is held to 600.
  const double used = map.top + map.height + 48 * page.unit + 50 * page.unit;
  return {square.width(), std::ceil(std::clamp(used, size / 1.5, square.height()))};
}

void writeGridFigure(const GridFigure& figure, QIODevice& device, ImageFormat format, int size,
                     const std::string& name) {
  // The size is computed once and used both to size the picture and to paint it, so the two agree.
  const QSizeF area = gridFigureSize(figure, size);
  writePicture(device, format, area, name, figure.title,
               [&](QPainter& painter) { paintGridFigure(painter, figure, area); });
}

QRectF gridNodeBox(const GridFigure& figure, QSizeF size, std::size_t index) {
  const Page page = pageOf(size);
  // The box for a node, from the same layout as painting at this size; index must be below the
  // node count.
  if (figure.kind == GridFigureKind::Profile) return profilePage(figure, page).columnOf(index);
  const GridMapLayout map = mapPage(figure, page);
  const Point c = map.centres[index];
  return {c.x - map.radius, c.y - map.radius, 2 * map.radius, 2 * map.radius};
}

std::optional<std::size_t> gridNodeAt(const GridFigure& figure, QSizeF size, QPointF point, double reach) {
  const Page page = pageOf(size);
  std::optional<std::size_t> found;
  double best = 0;
  if (figure.kind == GridFigureKind::Profile) {
    const ProfilePage profile = profilePage(figure, page);
    // A profile hit is judged by x alone, once the point is within reach of the panels' vertical
    // span.
    if (point.y() < profile.panels[0].top() - reach || point.y() > profile.panels[2].bottom() + reach) return found;
    for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
      const double d = std::abs(profile.xOf(profile.abscissa.values[i], profile.panels[0]) - point.x());
      // Worked example: a column of 7 and a reach of 3 accept points up to 10 pixels away
      // horizontally; on equal distance, the first node found stays.
      if (d <= profile.column + reach && (!found || d < best)) {
        found = i;
        best = d;
      }
    }
    return found;
  }
  const GridMapLayout map = mapPage(figure, page);
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    const double d = std::hypot(map.centres[i].x - point.x(), map.centres[i].y - point.y());
    // On a map the point must lie within the little net's radius plus reach of its centre; the
    // nearest centre wins.
    if (d <= map.radius + reach && (!found || d < best)) {
      found = i;
      best = d;
    }
  }
  return found;
}

}  // namespace orvanta::stereonet
