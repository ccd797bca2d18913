// Beachballs as drawn: the picture rasterised offscreen is dark exactly
// where the P radiation is compressional, at thousands of points away from
// the zero line, for random double couples and moment tensors and the
// cases drawing programs are known to get wrong.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "stereonet/FocalRender.h"

namespace orvanta::stereonet {
namespace {

// Fixed seed 7, so the random tensors and sample points are the same on every run.
class Uniform {
 public:
  // Keeps the top 53 bits of the 64-bit draw and scales by 2^-53, giving a double in [0, 1) that
  // never reaches 1.
  double operator()() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_{7};
};

// A single application object, built on the first call and kept for the whole test run; argc and
// argv are static because Qt requires them to stay valid while the application lives.
QGuiApplication& application() {
  static int argc = 1;
  static char name[] = "focal-render-test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// When t and p are orthogonal unit vectors, (t + p)/sqrt 2 and (t - p)/sqrt 2 are orthogonal unit
// vectors at 45 degrees to both axes, handed to doubleCouple as its pair.
MomentTensor fromAxes(double tPlunge, double tTrend, double pPlunge, double pTrend) {
  const Vector3 t = vectorOf({tTrend, tPlunge});
  const Vector3 p = vectorOf({pTrend, pPlunge});
  const double r = 1 / std::sqrt(2.0);
  return MomentTensor::doubleCouple(r * (t + p), r * (t - p));
}

struct Named {
  std::string name;
  MomentTensor m;
};

TEST(BeachballRender, DarkPixelsAreWhereTheRadiationIsCompressional) {
  application();
  std::vector<Named> tensors = {
      {"P and T of equal plunge (GMT 8009)", fromAxes(45, 180, 45, 0)},
      {"P and T of equal plunge, east-west", fromAxes(45, 90, 45, 270)},
      {"pure CLVD", {-1, -1, 2, 0, 0, 0}},
      {"near-isotropic explosion (ObsPy 2388)", {1, 1.02, 0.97, 0.01, -0.02, 0.005}},
      {"near-isotropic implosion", {-1, -0.99, -1.03, 0.004, 0.01, 0}},
      {"large isotropic part (GMT 2397)", MomentTensor::fromGlobalCmt(5.0, -0.6, 1.9, 0.8, -1.3, 0.4)},
      {"exponent 1e29", MomentTensor::fromGlobalCmt(-0.27e29, -2.13e29, 2.40e29, -0.07e29, -1.32e29, -0.79e29)},
      {"exponent 1e-25", MomentTensor::fromGlobalCmt(0.9e-25, -0.4e-25, -0.5e-25, 0.2e-25, 0.1e-25, 0.3e-25)},
      {"horizontal nodal plane", MomentTensor::fromStrikeDipRake(40, 0, 90)},
  };
  // The same generator continues into the sample points below, so tensors and samples come from
  // one fixed sequence.
  Uniform u;
  for (int k = 0; k < 20; ++k)
    tensors.push_back({"double couple " + std::to_string(k),
                       MomentTensor::fromStrikeDipRake(360 * u(), 90 * u(), 360 * u() - 180)});
  for (int k = 0; k < 20; ++k)
    tensors.push_back({"moment tensor " + std::to_string(k),
                       {2 * u() - 1, 2 * u() - 1, 2 * u() - 1, 2 * u() - 1, 2 * u() - 1, 2 * u() - 1}});

  const Net net;
  const QPointF centre(200, 200);
  const double radius = 190;
  // In unit-disc terms: 3.5 / 190 is about 0.018, i.e. 3.5 pixels.
  const double margin = 3.5 / radius;  // past the nodal line's pen and its smoothing
  for (const Named& tensor : tensors) {
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawBeachball(painter, traceBeachball(tensor.m, beachballCells(radius)), centre, radius, Qt::black, 1.0);
    painter.end();
    const MomentTensor m = tensor.m.scaled();
    int compared = 0, wrong = 0;
    for (int k = 0; k < 4000; ++k) {
      // The square root spreads samples evenly over the disc's area; 0.97 keeps them about 5.7
      // pixels inside the rim, clear of the outline.
      const double r = 0.97 * std::sqrt(u());
      const double a = 2 * kPi * u();
      const Point p{r * std::cos(a), r * std::sin(a)};
      const bool positive = m.radiation(net.inverse(p)) > 0;
      bool clear = true;
      for (int s = 0; s < 16 && clear; ++s) {
        // Each sample is compared only if all 16 points on a ring of `margin` about it share its
        // sign, so pixels near a nodal line, where the pen and antialiasing blur the edge, are
        // skipped.
        const double b = 2 * kPi * s / 16;
        clear = (m.radiation(net.inverse({p.x + margin * std::cos(b), p.y + margin * std::sin(b)})) > 0) == positive;
      }
      if (!clear) continue;
      // Image rows grow downward, so y is flipped; for p = (0.5, 0.5) the pixel is (295, 105).
      const int x = static_cast<int>(std::floor(centre.x() + radius * p.x));
      const int y = static_cast<int>(std::floor(centre.y() - radius * p.y));
      // The ball is drawn in black on white, so grey below 128 reads as filled.
      const bool dark = qGray(image.pixel(x, y)) < 128;
      ++compared;
      if (dark != positive) ++wrong;
    }
    // Requires at least half of the 4000 samples to survive the ring test, so a tensor cannot pass
    // by having almost no comparable points.
    EXPECT_GT(compared, 2000) << tensor.name;
    EXPECT_EQ(wrong, 0) << tensor.name << ": " << wrong << " of " << compared << " pixels";
  }
}

TEST(BeachballRender, FillColourAndTheBallAloneByDefault) {
  application();
  BeachballPicture picture;
  picture.tensor = MomentTensor::fromStrikeDipRake(0, 45, 90);
  picture.fill = QColor(200, 0, 0);
  QImage image(300, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintBeachball(painter, picture, QSizeF(300, 300));
  painter.end();
  // A thrust: the centre compressional in the fill colour, east and west
  // near the rim white; the ball fills the picture, its corners stay white.
  EXPECT_EQ(image.pixel(150, 150), QColor(200, 0, 0).rgb());
  EXPECT_EQ(image.pixel(10, 150), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(290, 150), QColor(Qt::white).rgb());
  EXPECT_EQ(image.pixel(3, 3), QColor(Qt::white).rgb());
  EXPECT_LT(qGray(image.pixel(150, 1)), 160) << "the outline at the top edge";
}

}  // namespace
}  // namespace orvanta::stereonet
