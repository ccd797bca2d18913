// The grid figures as drawn: every node's mark lies where gridNodeAt finds
// it, a bar is drawn along its SHmax azimuth in its regime's colour, the
// small nets hold their axes, a profile's columns hold the three axes and
// phi; checked on the pixels of the painted picture.
#include "stereonet/GridRender.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>

#include "testsupport/TestApplication.h"

namespace orvanta::stereonet {
namespace {

constexpr int kSide = 600;

QImage painted(const GridFigure& figure) {
  testsupport::ensureApplication<QGuiApplication>("stereonet_grid_render_tests");
  QImage image(kSide, kSide, QImage::Format_RGB32);
  QPainter painter(&image);
  paintGridFigure(painter, figure, QSizeF(kSide, kSide));
  painter.end();
  return image;
}

bool near(QColor a, QColor b, int tolerance = 8) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor at(const QImage& image, QPointF p) { return image.pixelColor(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))); }

// A 3 x 2 map, one node per regime, SHmax 30 at the first.
GridFigure map(GridFigureKind kind) {
  GridFigure figure;
  figure.kind = kind;
  figure.title = "grid";
  const double shmax[] = {30, 75, 120, 160, 5, 95};
  for (int i = 0; i < 6; ++i) {
    GridNodeMark node;
    node.at = {10.0 * (i % 3), 10.0 * (i / 3), 0, 0};
    node.events = 40;
    node.axes = {Axis::fromTrendPlunge({30.0 * i, 60}), Axis::fromTrendPlunge({30.0 * i + 180, 20}),
                 Axis::fromTrendPlunge({30.0 * i + 90, 0})};
    node.phi = 0.1 * i;
    node.shmax = shmax[i];
    node.regime = static_cast<GridRegime>(i);
    figure.nodes.push_back(node);
  }
  return figure;
}

QPointF centreOf(const GridFigure& figure, std::size_t i) {
  return gridNodeBox(figure, QSizeF(kSide, kSide), i).center();
}

TEST(GridRender, ShmaxBarsLieAlongTheirAzimuthInTheirRegimesColour) {
  const GridFigure figure = map(GridFigureKind::Shmax);
  const QImage image = painted(figure);
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const QRectF box = gridNodeBox(figure, QSizeF(kSide, kSide), i);
    const QPointF c = box.center();
    const double r = box.width() / 2;
    EXPECT_EQ(gridNodeAt(figure, QSizeF(kSide, kSide), c, 0), i);
    EXPECT_EQ(gridNodeAt(figure, QSizeF(kSide, kSide), c + QPointF(0.9 * r, 0), 0), i);
    const double a = radians(*figure.nodes[i].shmax);
    const QPointF along(std::sin(a), -std::cos(a));  // north up on the page
    const QColor colour = regimeColour(figure.nodes[i].regime);
    for (double t : {-0.8, -0.4, 0.4, 0.8}) EXPECT_TRUE(near(at(image, c + along * (t * r)), colour)) << t;
    const QPointF across(-along.y(), along.x());
    EXPECT_TRUE(near(at(image, c + across * (0.5 * r)), Qt::white));
  }
  // SHmax 30: 30 degrees east of north, and not at 0 or 60.
  const QPointF c = centreOf(figure, 0);
  const double r = gridNodeBox(figure, QSizeF(kSide, kSide), 0).width() / 2;
  const auto onBar = [&](double azimuth) {
    const double a = radians(azimuth);
    return near(at(image, c + QPointF(std::sin(a), -std::cos(a)) * (0.7 * r)), regimeColour(GridRegime::NF));
  };
  EXPECT_TRUE(onBar(30));
  EXPECT_TRUE(onBar(210));
  EXPECT_FALSE(onBar(0));
  EXPECT_FALSE(onBar(60));
  // The colours of the regimes differ from one another.
  for (int a = 0; a < kGridRegimes; ++a)
    for (int b = a + 1; b < kGridRegimes; ++b)
      EXPECT_FALSE(near(regimeColour(static_cast<GridRegime>(a)), regimeColour(static_cast<GridRegime>(b)), 30));
}

TEST(GridRender, SmallNetsHoldTheirAxesWhereGridNodeAtFindsThem) {
  GridFigure figure = map(GridFigureKind::Stereonets);
  const QImage image = painted(figure);
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const QRectF box = gridNodeBox(figure, QSizeF(kSide, kSide), i);
    const double r = box.width() / 2;
    EXPECT_EQ(gridNodeAt(figure, QSizeF(kSide, kSide), box.center(), 0), i);
    for (std::size_t k = 0; k < 3; ++k) {
      const Point p = figure.net.project(figure.nodes[i].axes[k]);
      // The symbol's middle; sigma3 is horizontal, on the rim: just inside.
      const double inside = k == 2 ? 0.97 : 1.0;
      const QPointF q = box.center() + QPointF(p.x, -p.y) * (r * inside);
      EXPECT_TRUE(near(at(image, q), sigmaColour(k), 12)) << k;
    }
  }
  // Between the cells, past every net: no node.
  const QPointF corner = (centreOf(figure, 0) + centreOf(figure, 4)) / 2;
  EXPECT_FALSE(gridNodeAt(figure, QSizeF(kSide, kSide), corner, 0).has_value());
}

TEST(GridRender, ProfileColumnsHoldTheAxesAndPhi) {
  GridFigure figure = map(GridFigureKind::Profile);
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) figure.nodes[i].at = {2.0 * static_cast<double>(i), 0, 0, 0};
  figure.nodes[2].cones95 = std::array<double, 3>{10, 20, 15};
  figure.nodes[2].phi95 = std::array<double, 2>{0.1, 0.35};
  const QImage image = painted(figure);
  for (std::size_t i = 0; i < figure.nodes.size(); ++i) {
    SCOPED_TRACE(i);
    const QRectF column = gridNodeBox(figure, QSizeF(kSide, kSide), i);
    EXPECT_EQ(gridNodeAt(figure, QSizeF(kSide, kSide), column.center(), 0), i);
    // In the column: red, green and blue marks, and black for phi.
    std::array<bool, 4> seen{};
    for (int y = static_cast<int>(column.top()); y < static_cast<int>(column.bottom()); ++y)
      for (int x = static_cast<int>(column.left()); x < static_cast<int>(column.right()); ++x) {
        const QColor c = image.pixelColor(x, y);
        for (std::size_t k = 0; k < 3; ++k) seen[k] = seen[k] || near(c, sigmaColour(k), 4);
        seen[3] = seen[3] || near(c, Qt::black, 4);
      }
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(seen[k]) << k;
  }
  // Halfway between two columns, no node within a reach of 2.
  const QPointF between = (centreOf(figure, 0) + centreOf(figure, 1)) / 2;
  EXPECT_FALSE(gridNodeAt(figure, QSizeF(kSide, kSide), between, 2).has_value());
  // Above the panels, no node.
  EXPECT_FALSE(gridNodeAt(figure, QSizeF(kSide, kSide), QPointF(centreOf(figure, 0).x(), 5), 2).has_value());
}

TEST(GridRender, WritesSvgOfEveryKind) {
  testsupport::ensureApplication<QGuiApplication>("stereonet_grid_render_tests");
  for (GridFigureKind kind : {GridFigureKind::Profile, GridFigureKind::Stereonets, GridFigureKind::Shmax}) {
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    writeGridFigure(map(kind), buffer, ImageFormat::Svg, 500, "grid.svg");
    QXmlStreamReader xml(svg);
    int paths = 0;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && (xml.name() == QStringLiteral("path") || xml.name() == QStringLiteral("polyline")))
        ++paths;
    }
    EXPECT_FALSE(xml.hasError()) << gridFigureKindName(kind);
    EXPECT_GT(paths, 6) << gridFigureKindName(kind);
    // A profile is square; a map of 3 x 2 nodes as high as it needs, not
    // less than two thirds of its width.
    const QSizeF size = gridFigureSize(map(kind), 600);
    EXPECT_EQ(size.width(), 600);
    if (kind == GridFigureKind::Profile)
      EXPECT_EQ(size.height(), 600);
    else
      EXPECT_TRUE(size.height() >= 400 && size.height() < 600) << size.height();
  }
}

}  // namespace
}  // namespace orvanta::stereonet
