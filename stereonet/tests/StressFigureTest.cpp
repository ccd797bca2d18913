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

// A figure of many faults holds and draws an evenly spaced sample of
// them, and says so; its mean misfit is still that of every fault.
TEST(StressFigure, ManyFaultsAreDrawnAsAStatedSample) {
  const int faults = 5000;
  const Fixture f = fixture(faults);
  // Resamples as a bootstrap leaves them, one in ten failed: the layer
  // samples the kept ones whatever their axes.
  stress::Bootstrap boot;
  boot.resamples.resize(3000);
  for (std::size_t k = 0; k < boot.resamples.size(); ++k) {
    boot.resamples[k].kept = k % 10 != 3;
    boot.resamples[k].axes = f.result.stress.axes;
    boot.failed += boot.resamples[k].kept ? 0 : 1;
  }
  const StressLayer layer = stressLayer(f.set, f.result, &boot);
  EXPECT_EQ(layer.faults, static_cast<std::uint64_t>(faults));
  ASSERT_EQ(layer.fits.size(), kMostFitsDrawn);
  EXPECT_DOUBLE_EQ(layer.meanMisfit, f.result.meanMisfit);
  // Evenly spaced, 2.5 faults apart: 0, 2, 5, 7, 10, ..., 4997.
  const auto isNormalOf = [&](const Vector3& v, std::size_t fault) {
    const Eigen::Vector3d& n = f.set.faults[f.result.fits[fault].fault].normal;
    return v.north == n.x() && v.east == n.y() && v.down == n.z();
  };
  EXPECT_TRUE(isNormalOf(layer.fits[0].normal, 0));
  EXPECT_TRUE(isNormalOf(layer.fits[1].normal, 2));
  EXPECT_TRUE(isNormalOf(layer.fits[2].normal, 5));
  EXPECT_TRUE(isNormalOf(layer.fits.back().normal, faults - 3));
  EXPECT_EQ(layer.resamples, 2700u);
  EXPECT_EQ(layer.failedResamples, 300u);
  for (const StressAxisMark& mark : layer.axes) EXPECT_EQ(mark.cloud.size(), kMostCloudDrawn);

  const FigureSource source{"many.txt", "slip", "fault-slip records", static_cast<std::uint64_t>(faults), "\"many.txt\""};
  const QByteArray svg = svgOf(stressFigure(Net{}, layer, source));
  // The net draws 300 of them, the Mohr diagram all it holds.
  EXPECT_EQ(countIn(svg, QStringLiteral("path"), QStringLiteral("stroke"), QStringLiteral("#282828")), 300);
  EXPECT_EQ(countIn(svg, QStringLiteral("ellipse"), QStringLiteral("fill"), QStringLiteral("#7832a0")) +
                countIn(svg, QStringLiteral("circle"), QStringLiteral("fill"), QStringLiteral("#7832a0")),
            static_cast<int>(kMostFitsDrawn) + 1);
  const QString text = textOf(svg);
  for (const char* words : {"300 of 5000 faults on the net", "2000 in the Mohr diagram", "2000 of 2700 resamples drawn",
                            "300 resamples could not be inverted"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(words))) << words << " in " << text.toStdString();
}

}  // namespace
}  // namespace orvanta::stereonet
