/*
 * Draws focal-mechanism beachballs with QPainter and writes any painted figure to a device as SVG,
 * PNG or PDF. drawBeachball puts a white disc down, fills the compressional loops of a traced
 * BeachballShape, then strokes the nodal lines and the rim. paintBeachball lays out a whole
 * picture around that ball. It sizes the ball to leave room for the caption and the annotations,
 * then draws the chosen fault plane, the P, T and B marks, the north label and the caption lines
 * over it. beachballCaption builds the caption text from the two nodal planes, the principal axes
 * and, for tensor input, the decomposition percentages. writePicture opens a painter for the
 * requested format, hands it to the paint callback and throws a RuntimeError naming the file when
 * a stage fails.
 */
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "stereonet/FocalRender.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {
namespace {

// The fault plane red, or blue on a reddish fill, where red would vanish.
QColor faultPlaneColour(const QColor& fill) {
  // Qt returns -1 as the hue of an achromatic colour, so the hue >= 0 test keeps white and greys
  // from counting as reddish.
  const int hue = fill.hsvHue();
  // Reddish means a saturation above 80 (of 255) and a hue within about 40 degrees of red on
  // either side of the wrap. QColor(200, 30, 30) has hue 0, so a fill of that colour gets the blue
  // line.
  const bool reddish = fill.hsvSaturation() > 80 && hue >= 0 && (hue < 40 || hue > 320);
  return reddish ? QColor(25, 90, 210) : QColor(200, 30, 30);
}

QFont labelFont(double pixels) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  // The pixel size is rounded and kept at one or more, so a request for 0.4 pixels gives a 1-pixel
  // font.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  return font;
}

// Rounds to one decimal. Adding 0.0 turns a negative zero, such as the result of rounding -0.04,
// into +0 so it prints without a minus sign.
std::string tenths(double value) { return textrec::plainForm(std::round(value * 10) / 10 + 0.0); }
std::string whole(double value) { return textrec::plainForm(std::round(value) + 0.0); }

std::string planeText(const NodalPlane& plane) {
  // Strike is rounded before the wrap, so 359.6 becomes 360 and then prints as 0.
  double strike = std::round(plane.strike);
  if (strike >= 360) strike -= 360;
  return whole(strike) + "/" + whole(plane.dip) + "/" + whole(plane.rake);
}

std::string axisText(const Axis& axis) {
  const TrendPlunge pt = axis.trendPlunge();
  double trend = std::round(pt.trend);
  if (trend >= 360) trend -= 360;
  // Printed plunge first, then trend, to match the "(plunge/trend)" label in the caption.
  return whole(pt.plunge) + "/" + whole(trend);
}

// Net coordinates are in unit-radius space with y pointing north. Page y grows downward, hence the
// subtraction.
QPointF onBall(const Point& p, QPointF centre, double radius) {
  return {centre.x() + radius * p.x, centre.y() - radius * p.y};
}

}  // namespace

// The trace grid has about two cells per pixel of radius, kept within 24 to 2400. A radius of 5
// gives 24 and a radius of 300 gives 600.
int beachballCells(double radius) { return std::clamp(static_cast<int>(std::lround(2 * radius)), 24, 2400); }

void drawBeachball(QPainter& painter, const BeachballShape& shape, QPointF centre, double radius, const QColor& fill,
                   double pen, const QColor& outline) {
  // save and restore keep the pen, brush and antialiasing changes from leaking into the caller's
  // painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  // The white disc is the background that the dilatational quadrants keep.
  painter.drawEllipse(centre, radius, radius);
  QPainterPath region;
  // Winding fill makes overlapping or nested compressional loops add together instead of
  // cancelling, as they would under odd-even filling.
  region.setFillRule(Qt::WindingFill);
  for (const Polyline& loop : shape.compressional) {
    for (std::size_t k = 0; k < loop.size(); ++k) {
      const QPointF q = onBall(loop[k], centre, radius);
      if (k == 0)
        region.moveTo(q);
      else
        region.lineTo(q);
    }
    // Each loop is closed so that the fill encloses it even when its last point differs from its
    // first.
    region.closeSubpath();
  }
  painter.setBrush(fill);
  painter.drawPath(region);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(outline, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath lines;
  // Each nodal line starts its own subpath with moveTo, so no stray segment joins the end of one
  // line to the start of the next.
  for (const Polyline& line : shape.nodalLines) {
    for (std::size_t k = 0; k < line.size(); ++k) {
      const QPointF q = onBall(line[k], centre, radius);
      if (k == 0)
        lines.moveTo(q);
      else
        lines.lineTo(q);
    }
  }
  painter.drawPath(lines);
  // The rim is stroked last so it covers the ragged edge of the fill and the ends of the lines.
  painter.drawEllipse(centre, radius, radius);
  painter.restore();
}

std::string beachballCaption(const BeachballPicture& picture, bool fromTensor) {
  std::string text;
  for (int k = 0; k < 2; ++k) {
    // faultPlane is 1-based. Any other value, 0 included, labels both planes as nodal.
    const bool fault = picture.faultPlane == k + 1;
    text += (fault ? "fault plane " : "nodal plane ") + std::to_string(k + 1) + ": " +
            planeText(picture.planes[static_cast<std::size_t>(k)]) + " (strike/dip/rake)\n";
  }
  const PrincipalAxes axes = principalAxes(picture.tensor);
  text += "P " + axisText(axes.p) + "  T " + axisText(axes.t) + "  B " + axisText(axes.b) + " (plunge/trend)";
  // Only tensor input gets the double-couple, CLVD and isotropic percentages line.
  if (fromTensor) {
    const Decomposition d = decompose(picture.tensor);
    text += "\nDC " + tenths(d.doubleCouple) + "%  CLVD " + tenths(d.clvd) + "%  ISO " + tenths(d.isotropic) + "%";
  }
  return text;
}

void paintBeachball(QPainter& painter, const BeachballPicture& picture, QSizeF size) {
  const double side = std::min(size.width(), size.height());
  // Every length is in units of 1/600 of the shorter side, so a 600-pixel picture has a unit of 1
  // and the layout scales with the size.
  const double unit = side / 600;
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const bool annotated = picture.axes || !picture.caption.empty();
  const QStringList captionLines =
      picture.caption.empty() ? QStringList() : QString::fromStdString(picture.caption).split('\n');
  const double fontPixels = 16 * unit;
  // Each caption line takes 1.3 font heights, with 0.6 more as padding. Two lines at 600 pixels
  // take (2.6 + 0.6) × 16 = 51.2 pixels.
  const double captionHeight = captionLines.isEmpty() ? 0 : (captionLines.size() * 1.3 + 0.6) * fontPixels;
  const double pen = std::max(1.0, 1.5 * unit);
  // Annotated pictures get a 30-unit margin for the N label and the axis marks. Otherwise the
  // margin only keeps the rim pen inside the picture.
  const double margin = annotated ? 30 * unit : pen;
  // For example, 600×600 with two caption lines, annotated, gives min(600, 548.8) / 2 − 30 =
  // 244.4, with 1 as the floor.
  const double radius = std::max(1.0, (std::min(size.width(), size.height() - captionHeight) / 2) - margin);
  const QPointF centre(size.width() / 2, (size.height() - captionHeight) / 2);
  drawBeachball(painter, traceBeachball(picture.tensor, beachballCells(radius)), centre, radius, picture.fill, pen);

  const Net net;
  // The fault plane is drawn as the great circle of that plane's normal, over the ball and 3.5
  // times as thick as the outline pen.
  if (picture.faultPlane == 1 || picture.faultPlane == 2) {
    const Polyline line = net.greatCircle(normalOf(picture.planes[static_cast<std::size_t>(picture.faultPlane - 1)]));
    QPainterPath path;
    for (std::size_t k = 0; k < line.size(); ++k) {
      const QPointF q = onBall(line[k], centre, radius);
      if (k == 0)
        path.moveTo(q);
      else
        path.lineTo(q);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(faultPlaneColour(picture.fill), 3.5 * pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
  }
  if (picture.axes) {
    const PrincipalAxes axes = principalAxes(picture.tensor);
    // These pointers point into the local axes, which outlive the loop below.
    const std::pair<const Axis*, QString> marks[] = {
        {&axes.p, QStringLiteral("P")}, {&axes.t, QStringLiteral("T")}, {&axes.b, QStringLiteral("B")}};
    painter.setFont(labelFont(14 * unit));
    for (const auto& [axis, name] : marks) {
      const QPointF at = onBall(net.project(*axis), centre, radius);
      const double r = 11 * unit;
      painter.setPen(QPen(Qt::black, pen));
      painter.setBrush(Qt::white);
      painter.drawEllipse(at, r, r);
      painter.drawText(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r), Qt::AlignCenter, name);
    }
  }
  if (annotated) {
    painter.setPen(Qt::black);
    painter.setFont(labelFont(14 * unit));
    // The N sits in a box that ends 4 units above the rim and is aligned to the box's bottom, so
    // the label stays clear of the circle.
    const double r = radius + 4 * unit;
    painter.drawText(QRectF(centre.x() - 20 * unit, centre.y() - r - 22 * unit, 40 * unit, 20 * unit),
                     Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("N"));
  }
  if (!captionLines.isEmpty()) {
    painter.setPen(Qt::black);
    painter.setFont(labelFont(fontPixels));
    // The first line starts 0.3 font heights into the caption band, which is half of the 0.6
    // padding.
    double y = size.height() - captionHeight + 0.3 * fontPixels;
    for (const QString& line : captionLines) {
      painter.drawText(QRectF(0, y, size.width(), 1.3 * fontPixels), Qt::AlignHCenter | Qt::AlignVCenter, line);
      y += 1.3 * fontPixels;
    }
  }
}

void writePicture(QIODevice& device, ImageFormat format, QSizeF size, const std::string& name,
                  const std::string& title, const std::function<void(QPainter&)>& paint) {
  const auto fail = [&](const std::string& why) {
    throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name) + ": " + why);
  };
  switch (format) {
    case ImageFormat::Svg: {
      QSvgGenerator generator;
      generator.setOutputDevice(&device);
      // The SVG size is a whole number of pixels. The view box keeps the fractional size, so
      // painted coordinates map one to one.
      generator.setSize(size.toSize());
      generator.setViewBox(QRectF(QPointF(0, 0), size));
      generator.setTitle(QString::fromStdString(title));
      QPainter painter;
      if (!painter.begin(&generator)) fail("the SVG picture could not be begun");
      paint(painter);
      if (!painter.end()) fail("the SVG picture could not be finished");
      break;
    }
    case ImageFormat::Png: {
      // toSize rounds to whole pixels. The format has no alpha, and the white fill gives a defined
      // background before painting.
      QImage image(size.toSize(), QImage::Format_RGB32);
      // A null image comes from an empty size or one too large to allocate.
      if (image.isNull()) fail("no image of that size could be made");
      image.fill(Qt::white);
      QPainter painter;
      if (!painter.begin(&image)) fail("the PNG picture could not be begun");
      paint(painter);
      // The painter is ended before the write so that all painting has reached the image.
      painter.end();
      QImageWriter writer(&device, "png");
      if (!writer.write(image)) fail("the PNG picture could not be written (" + writer.errorString().toStdString() + ")");
      break;
    }
    case ImageFormat::Pdf: {
      QPdfWriter writer(&device);
      // At 72 dpi one painter unit is one PDF point, so a page sized in points with no margins
      // matches the painted coordinates.
      writer.setResolution(72);
      writer.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
      writer.setTitle(QString::fromStdString(title));
      writer.setCreator(QStringLiteral("Orvanta"));
      QPainter painter;
      if (!painter.begin(&writer)) fail("the PDF page could not be begun");
      paint(painter);
      if (!painter.end()) fail("the PDF page could not be finished");
      break;
    }
  }
}

}  // namespace orvanta::stereonet
