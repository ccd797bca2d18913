// The stress figure: the layer carries the inversion's axes, fits and
// bootstrap; the renderer's SVG of it is XML with three Mohr circles and a
// point per fault.
#include "stereonet/StressLayer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QXmlStreamReader>
#include <cmath>
#include <vector>

#include "Synthetic.h"
#include "stereonet/Renderer.h"
#include "testsupport/TestApplication.h"

namespace orvanta::stereonet {
namespace {

void ensureApplication() {
  testsupport::ensureApplication<QGuiApplication>("stereonet_stress_tests");
}

// Elements `element` inside a group whose attribute `attribute` is `value`
// (QSvgGenerator opens a group for each change of pen or brush).
int countIn(const QByteArray& svg, const QString& element, const QString& attribute, const QString& value) {
  QXmlStreamReader xml(svg);
  std::vector<bool> matching{false};
  int count = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const bool here = xml.attributes().value(attribute).toString().compare(value, Qt::CaseInsensitive) == 0;
      if (xml.name() == element && (here || matching.back())) ++count;
      matching.push_back(here || matching.back());
    } else if (xml.isEndElement()) {
      matching.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return count;
}

// The texts of the picture, run together: a glyph from a fallback font (the
// subscripts) is a text element of its own.
QString textOf(const QByteArray& svg) {
  QXmlStreamReader xml(svg);
  QString all;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == QStringLiteral("text")) all += xml.readElementText();
  }
  return all;
}

struct Fixture {
  stress::FaultSet set;
  stress::Inversion result;
};

Fixture fixture(int faults) {
  const stress::testing::Truth truth{30, 70, 200, 10, 0.4};
  Fixture f{stress::testing::syntheticFaults(truth.tensor(), faults, 7, 10), {}};
  f.result = stress::invert(f.set);
  return f;
}

QByteArray svgOf(const Figure& figure) {
  ensureApplication();
  QByteArray svg;
  QBuffer buffer(&svg);
  buffer.open(QIODevice::WriteOnly);
  writeFigure(figure, buffer, ImageFormat::Svg, 600, "stress.svg");
  return svg;
}

// Every fault's point lies where a Mohr diagram allows it: inside the
// sigma3..sigma1 circle and outside the two smaller ones; the values are
// the normalised tensor's.
TEST(StressFigure, TheLayerHoldsTheFitsOnTheMohrDiagram) {
  const Fixture f = fixture(20);
  const StressLayer layer = stressLayer(f.set, f.result);
  ASSERT_EQ(layer.fits.size(), 20u);
  EXPECT_NEAR(layer.values[0] - layer.values[2], 1.0, 1e-9);
  EXPECT_NEAR(layer.values[0] + layer.values[1] + layer.values[2], 0.0, 1e-9);
  const auto distance = [](double sn, double tau, double low, double high) {
    return std::hypot(sn - (low + high) / 2, tau) - (high - low) / 2;
  };
  const auto& v = layer.values;
  for (const StressFit& fit : layer.fits) {
    EXPECT_LE(distance(fit.normalStress, fit.shearStress, v[2], v[0]), 1e-9);
    EXPECT_GE(distance(fit.normalStress, fit.shearStress, v[2], v[1]), -1e-9);
    EXPECT_GE(distance(fit.normalStress, fit.shearStress, v[1], v[0]), -1e-9);
    EXPECT_GE(fit.shearStress, 0);
  }
  EXPECT_FALSE(layer.axes[0].cone95);
  EXPECT_TRUE(layer.axes[0].cloud.empty());
}

TEST(StressFigure, AnSvgHoldsThreeMohrCirclesAndAPointPerFault) {
  struct Case {
    const char* name;
    int faults;
    std::size_t resamples;  // 0: no bootstrap
  };
  for (const Case c : {Case{"small set", 8, 0}, Case{"bootstrapped", 15, 40}}) {
    SCOPED_TRACE(c.name);
    const Fixture f = fixture(c.faults);
    std::optional<stress::Bootstrap> boot;
    if (c.resamples > 0) boot = stress::bootstrap(f.set, stress::PlaneChoice::First, f.result, {c.resamples, 3, 1, {}});
    FigureSource source{"synthetic.txt", "slip", "fault-slip records", static_cast<std::uint64_t>(c.faults), "\"synthetic.txt\""};
    const Figure figure = stressFigure(Net{}, stressLayer(f.set, f.result, boot ? &*boot : nullptr), source);
    const QByteArray svg = svgOf(figure);
    EXPECT_EQ(countIn(svg, QStringLiteral("path"), QStringLiteral("stroke"), QStringLiteral("#3c3c3c")), 3);
    // One point per fault and the legend's.
    EXPECT_EQ(countIn(svg, QStringLiteral("ellipse"), QStringLiteral("fill"), QStringLiteral("#7832a0")) +
                  countIn(svg, QStringLiteral("circle"), QStringLiteral("fill"), QStringLiteral("#7832a0")),
              c.faults + 1);
    // A plane per fault.
    EXPECT_EQ(countIn(svg, QStringLiteral("path"), QStringLiteral("stroke"), QStringLiteral("#282828")), c.faults);
    // The cones: a small circle (one or two pieces) per axis in its colour.
    const int cones = countIn(svg, QStringLiteral("polyline"), QStringLiteral("stroke"), QStringLiteral("#c81e1e"));
    if (c.resamples > 0)
      EXPECT_GE(cones, 1);
    else
      EXPECT_EQ(cones, 0);
    const QString text = textOf(svg);
    for (const char* label : {"\u03c3\u2081", "\u03c3\u2082", "\u03c3\u2083", "\u03c3n", "\u03c4"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
  }
}

}  // namespace
}  // namespace orvanta::stereonet
