// The renderer: an SVG of a small file is XML with one path per plane, a
// PNG has the size asked for and shows a line where a lower-hemisphere,
// north-up net puts it, a PDF page is the figure's size.
#include "stereonet/Renderer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/FigureBuild.h"
#include "testsupport/TempFolder.h"
#include "textrec/RuntimeError.h"
#include "testsupport/TestApplication.h"

namespace orvanta::stereonet {
namespace {

using analysis::buildFigure;
using analysis::showFromList;

const std::string kConvertData = CONVERT_TEST_DATA;

void ensureApplication() {
  testsupport::ensureApplication<QGuiApplication>("stereonet_render_tests");
}

Figure figureOf(const std::string& path, const std::string& show, Net net = Net()) {
  FigureOptions options;
  options.net = net;
  options.show = showFromList(show);
  return buildFigure({path}, std::nullopt, options, {});
}

QByteArray written(const Figure& figure, ImageFormat format, int size) {
  ensureApplication();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writeFigure(figure, buffer, format, size, "figure");
  return bytes;
}

// The elements of an SVG document by name; fails the test when it is no
// well-formed XML.
int countElements(const QByteArray& svg, const QString& element) {
  QXmlStreamReader xml(svg);
  int count = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == element) ++count;
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return count;
}

TEST(Renderer, AnSvgHoldsOnePathPerPlaneDrawn) {
  // 15 faults; the pseudo focal file of the same faults, 30 planes.
  struct Case {
    std::string file;
    int planes;
  };
  for (const Case& c : {Case{"fault_slip.txt", 15}, Case{"pseudo_focal.txt", 30}, Case{"usgs_focal.txt", 15}}) {
    const QByteArray svg = written(figureOf(kConvertData + "/" + c.file, "planes"), ImageFormat::Svg, 600);
    EXPECT_EQ(countElements(svg, QStringLiteral("path")), c.planes) << c.file;
    // Every layer at once still parses.
    const QByteArray all =
        written(figureOf(kConvertData + "/" + c.file, "planes,poles,slip,pt,density"), ImageFormat::Svg, 600);
    EXPECT_GT(countElements(all, QStringLiteral("path")), c.planes) << c.file;
  }
}

TEST(Renderer, APngHasTheSizeAskedForAndShowsNorthUp) {
  // One line plunging 30 towards north: on an equal-area net of the lower
  // hemisphere it lies straight above the centre at sqrt(2) sin 30 = 0.707
  // of the radius; on the upper hemisphere straight below it.
  testsupport::TempFolder folder;
  folder.write("DIRECT.OUT",
               "line data: angles with vertical-down, horizontal-north,horizontal-east,plunge,trend\r\n"
               "60            30            90            30            0\r\n");
  for (const Hemisphere hemisphere : {Hemisphere::Lower, Hemisphere::Upper}) {
    const Figure figure = figureOf(folder.pathOf("DIRECT.OUT"), "lines", Net(Projection::EqualArea, hemisphere));
    const int size = 900;
    QImage image;
    ASSERT_TRUE(image.loadFromData(written(figure, ImageFormat::Png, size), "png"));
    EXPECT_EQ(image.size(), QSize(size, size));
    const FigureLayout layout = layoutFor(QSizeF(size, size));
    const QPointF expected = layout.toPainter(hemisphere == Hemisphere::Lower ? Point{0, std::sqrt(2.0) * 0.5}
                                                                              : Point{0, -std::sqrt(2.0) * 0.5});
    // The green of the line's symbol within the net (the legend has one
    // too), and where it lies.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::hypot(x - layout.centre.x(), y - layout.centre.y()) > layout.radius) continue;
        if (c.green() > 100 && c.red() < 60 && c.blue() < 100) {
          sx += x;
          sy += y;
          ++n;
        }
      }
    ASSERT_GT(n, 0);
    EXPECT_NEAR(sx / n, expected.x(), 1.5);
    EXPECT_NEAR(sy / n, expected.y(), 1.5);
  }
}

TEST(Renderer, APngTallerThanABandIsPaintedWholeBandByBand) {
  // The primitive circle's top and bottom lie in different bands of
  // 2048 rows; both are drawn where the layout puts them.
  const Figure figure = figureOf(kConvertData + "/fault_slip.txt", "density");
  const int size = 2600;
  QImage image;
  ASSERT_TRUE(image.loadFromData(written(figure, ImageFormat::Png, size), "png"));
  ASSERT_EQ(image.size(), QSize(size, size));
  const FigureLayout layout = layoutFor(QSizeF(size, size));
  ASSERT_LT(layout.centre.y() - layout.radius, 2048);
  ASSERT_GT(layout.centre.y() + layout.radius, 2048 + 10);
  const int x = static_cast<int>(std::lround(layout.centre.x()));
  for (const double edge : {layout.centre.y() - layout.radius, layout.centre.y() + layout.radius}) {
    int darkest = 255;
    for (int y = static_cast<int>(edge) - 3; y <= static_cast<int>(edge) + 3; ++y)
      darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 80) << "no primitive at row " << edge;
  }
  // The caption's text, above the net, and white below the net's part.
  EXPECT_EQ(image.pixelColor(x, size - 2), QColor(Qt::white));
}

TEST(Renderer, APngThatCannotBeWrittenIsAFailureNamingTheFile) {
  ensureApplication();
  const Figure figure = figureOf(kConvertData + "/fault_slip.txt", "planes");
  QByteArray bytes;
  QBuffer readOnly(&bytes);
  readOnly.open(QIODevice::ReadOnly);
  try {
    writeFigure(figure, readOnly, ImageFormat::Png, 300, "net.png");
    ADD_FAILURE() << "no failure";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::PathFileAccessError);
    EXPECT_NE(std::string(e.what()).find("\"net.png\": the PNG picture could not be written"), std::string::npos)
        << e.what();
  }
}

TEST(Renderer, APdfPageIsTheFiguresSize) {
  const QByteArray pdf = written(figureOf(kConvertData + "/fault_slip.txt", "planes,slip,pt"), ImageFormat::Pdf, 500);
  ASSERT_TRUE(pdf.startsWith("%PDF-"));
  const qsizetype box = pdf.indexOf("/MediaBox [");
  ASSERT_GE(box, 0);
  const QList<QByteArray> corners = pdf.mid(box + 11, pdf.indexOf(']', box) - box - 11).split(' ');
  ASSERT_EQ(corners.size(), 4);
  EXPECT_DOUBLE_EQ(corners[2].toDouble(), 500);
  EXPECT_DOUBLE_EQ(corners[3].toDouble(), 500);
}

TEST(Renderer, TheFormatIsTheNamesExtension) {
  EXPECT_EQ(formatOfName("net.SVG"), ImageFormat::Svg);
  EXPECT_EQ(formatOfName("/tmp/a.b/net.png"), ImageFormat::Png);
  EXPECT_EQ(formatOfName("net.pdf"), ImageFormat::Pdf);
  EXPECT_EQ(formatOfName("net.jpg"), std::nullopt);
  EXPECT_EQ(formatOfName("net"), std::nullopt);
}

TEST(Renderer, HoverNamesTheRecordUnderThePointer) {
  const Figure figure = figureOf(kConvertData + "/fault_slip.txt", "pt");
  const QSizeF size(600, 600);
  const FigureLayout layout = layoutFor(size);
  // Record 5 is 60/45 with slip 60/45 down the dip: its T axis.
  const FigureFault& fault = figure.faults[4];
  const QPointF t = layout.toPainter(figure.net.project(fault.axes.t));
  const std::optional<Hit> hit = hitTest(figure, size, t + QPointF(1, 1), 6);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NE(hit->text.find("T axis of record 5"), std::string::npos) << hit->text;
  EXPECT_FALSE(hitTest(figure, size, QPointF(2, 2), 6).has_value());
}

}  // namespace
}  // namespace orvanta::stereonet
