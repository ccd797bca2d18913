// Catalogue maps on QPainter, and the shorelines read through GMT.
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <future>
#include <numeric>
#include <thread>

#include "stereonet/FocalRender.h"
#include "textrec/Number.h"

namespace orvanta::stereonet {
namespace {


// Rounds to hundredths. For longitudes only (positive 'E'), values above 180 drop by whole turns,
// so 190 prints as 170°W. Zero gets no hemisphere letter, and neither does a longitude of ±180.
QString degreesText(double value, char positive, char negative) {
  double v = std::round(value * 100) / 100;
  while (v > 180 && (positive == 'E')) v -= 360;
  const char hemisphere = v < 0 ? negative : positive;
  const std::string number = textrec::plainForm(std::abs(v) + 0.0);
  return QString::fromStdString(number) + QStringLiteral("\u00b0") +
         (v == 0 || (positive == 'E' && std::abs(v) == 180) ? QString() : QString(QChar(hemisphere)));
}

// Shallow red through yellow and green to deep blue.
QColor depthColour(double t) {
  t = std::clamp(t, 0.0, 1.0);
  static const QColor stops[] = {QColor(215, 25, 28), QColor(253, 174, 97), QColor(171, 221, 164),
                                 QColor(43, 131, 186)};
  // The four stops make three equal segments of t. k is capped at 2, so t = 1 gives k = 2 and f =
  // 1, which is exactly the last stop. t = 0.5 gives x = 1.5, halfway between the second and third
  // stops.
  const double x = t * 3;
  const int k = std::min(2, static_cast<int>(x));
  const double f = x - k;
  const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * f)); };
  return {mix(stops[k].red(), stops[k + 1].red()), mix(stops[k].green(), stops[k + 1].green()),
          mix(stops[k].blue(), stops[k + 1].blue())};
}

}  // namespace

// Runs gmt coast over the region and parses its multisegment text output into polylines of
// (longitude, latitude). On failure it returns no lines and explains why. why is set only when no
// lines result.
std::vector<Polyline> gmtShorelines(const GeoRegion& region, std::string& why) {
  std::vector<Polyline> lines;
  QTemporaryDir folder;
  QProcess gmt;
  // In a temporary folder, any files gmt leaves in its working directory go away with the folder.
  // If the folder could not be made, gmt runs in the current directory.
  if (folder.isValid()) gmt.setWorkingDirectory(folder.path());
  const QString range = QString::number(region.west, 'g', 10) + '/' + QString::number(region.east, 'g', 10) + '/' +
                        QString::number(region.south, 'g', 10) + '/' + QString::number(region.north, 'g', 10);
  // Regions over 40 degrees in either direction use the crude shoreline resolution (-Dc), and
  // others the low one (-Dl). -W asks for shorelines and -M for multisegment text output.
  const bool large = region.east - region.west > 40 || region.north - region.south > 40;
  gmt.start(QStringLiteral("gmt"), {QStringLiteral("coast"), QStringLiteral("-R") + range,
                                    large ? QStringLiteral("-Dc") : QStringLiteral("-Dl"), QStringLiteral("-W"),
                                    QStringLiteral("-M")});
  // Failing to start within 10 seconds is reported as gmt not being installed.
  if (!gmt.waitForStarted(10000)) {
    why = "no shorelines: GMT (the gmt program) is not installed";
    return lines;
  }
  // Closing standard input means gmt never waits for input that will not come.
  gmt.closeWriteChannel();
  // A run longer than two minutes, a crash or a nonzero exit code all fail, and gmt's trimmed
  // standard error goes into the message.
  if (!gmt.waitForFinished(120000) || gmt.exitStatus() != QProcess::NormalExit || gmt.exitCode() != 0) {
    why = "no shorelines: gmt coast failed (" + QString::fromUtf8(gmt.readAllStandardError()).trimmed().toStdString() +
          ")";
    return lines;
  }
  const QByteArray out = gmt.readAllStandardOutput();
  Polyline current;
  for (const QByteArray& line : out.split('\n')) {
    // A '>' header ends one segment. Segments with fewer than two points are dropped, since they
    // cannot be drawn as lines.
    if (line.startsWith('>')) {
      if (current.size() > 1) lines.push_back(std::move(current));
      current.clear();
      continue;
    }
    // simplified collapses runs of whitespace, so splitting on single spaces yields the fields.
    // Blank lines and lines whose first two fields are not numbers are skipped.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    bool okX = false, okY = false;
    const double x = fields[0].toDouble(&okX), y = fields[1].toDouble(&okY);
    if (okX && okY) current.push_back({x, y});
  }
  // The last segment has no header after it, so it is flushed here.
  if (current.size() > 1) lines.push_back(std::move(current));
  // Empty output still counts as success but sets a reason, so the caller can tell the user.
  if (lines.empty()) why = "no shorelines within the region";
  return lines;
}

void paintCatalogueMap(QPainter& painter, const CatalogueMap& map, QSizeF size) {
  const double unit = std::min(size.width(), size.height()) / 600;
  painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // A legend column of 120 units is reserved only when the balls are coloured by depth or by
  // class.
  const bool legend = map.colour != CatalogueColour::Plain;
  const double legendWidth = legend ? 120 * unit : 0;
  const MapFrame frame(map.region, map.projection, 55 * unit, 40 * unit, size.width() - 75 * unit - legendWidth,
                       size.height() - 115 * unit);
  const QRectF box(frame.left(), frame.top(), frame.width(), frame.height());
  const auto page = [&](double lon, double lat) {
    const Point p = frame.toPage(lon, lat);
    return QPointF(p.x, p.y);
  };

  painter.setPen(Qt::black);
  painter.setFont(focalFont(17 * unit));
  painter.drawText(QRectF(10 * unit, 6 * unit, size.width() - 20 * unit, 26 * unit), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(map.title));

  // The sea, the shorelines and the graticule, within the frame.
  painter.fillRect(box, QColor(234, 243, 250));
  painter.save();
  // The clip keeps shorelines and grid lines inside the frame. The restore below removes it before
  // the balls are drawn.
  painter.setClipRect(box);
  painter.setPen(QPen(QColor(90, 90, 90), 0.8 * unit));
  painter.setBrush(Qt::NoBrush);
  for (const Polyline& line : map.shorelines) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(line.size()));
    for (const Point& p : line) polygon << page(p.x, p.y);
    painter.drawPolyline(polygon);
  }
  const GeoRegion& r = map.region;
  const double step = graticuleStep(std::max(r.east - r.west, r.north - r.south));
  painter.setPen(QPen(QColor(170, 170, 170), 0.5 * unit, Qt::DashLine));
  // The small offset stops floating-point error from pushing an edge that is already a multiple of
  // the step on to the next line. The loops' +1e-9 likewise keeps the east and north edges. A west
  // edge of -10 with step 5 starts at -10.
  const double firstLon = std::ceil(r.west / step - 1e-9) * step;
  const double firstLat = std::ceil(r.south / step - 1e-9) * step;
  for (double lon = firstLon; lon <= r.east + 1e-9; lon += step)
    painter.drawLine(page(lon, r.south), page(lon, r.north));
  for (double lat = firstLat; lat <= r.north + 1e-9; lat += step) {
    QPolygonF parallel;
    // A meridian is one straight segment, while each parallel is drawn through 51 points spread
    // across the region.
    for (int k = 0; k <= 50; ++k) parallel << page(r.west + (r.east - r.west) * k / 50, lat);
    painter.drawPolyline(parallel);
  }
  painter.restore();

  // The balls: their sizes by magnitude, largest first.
  const std::size_t n = map.events.size();
  double ballSize = map.ballSize;
  // A size that is not positive, or is NaN, selects an automatic one: frame width / √n / 2,
  // clamped to 4–30 units. With 100 events and a 400-unit frame, that is 20. No events counts as
  // one.
  if (!(ballSize > 0)) ballSize = std::clamp(frame.width() / std::sqrt(static_cast<double>(std::max<std::size_t>(n, 1))) / 2,
                                             4 * unit, 30 * unit);
  std::vector<Point> at(n);
  std::vector<double> radius(n);
  double shallow = 1e300, deep = -1e300;
  for (std::size_t k = 0; k < n; ++k) {
    const CatalogueEvent& e = map.events[k];
    at[k] = frame.toPage(e.longitude, e.latitude);
    // Unknown magnitude counts as 5. The radius is ballSize × magnitude / 10, so magnitude 5 has a
    // diameter of ballSize. With ballSize 20, magnitude 6 gives radius 12, and no radius falls
    // below 1.5 units.
    const double magnitude = std::isfinite(e.magnitude) ? e.magnitude : 5;
    radius[k] = std::max(1.5 * unit, ballSize * magnitude / 5 / 2);
    if (std::isfinite(e.depth)) {
      shallow = std::min(shallow, e.depth);
      deep = std::max(deep, e.depth);
    }
  }
  // When every depth is equal or none is known, the range is widened by one, so the division in
  // the depth colouring never divides by zero.
  if (!(deep > shallow)) deep = shallow + 1;
  const std::vector<Point> drawnAt = map.spread ? spreadBalls(at, radius, 6 * ballSize) : at;
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Largest first, so smaller balls are painted over larger ones and stay visible. The stable sort
  // keeps catalogue order among equal sizes.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return radius[a] > radius[b]; });
  if (map.spread) {
    for (std::size_t k : order) {
      // Tie lines are drawn only for moved balls, and before any ball, so the balls cover their
      // own ends.
      if (drawnAt[k].x == at[k].x && drawnAt[k].y == at[k].y) continue;
      painter.setPen(QPen(QColor(40, 40, 40), 0.8 * unit));
      painter.drawLine(QPointF(at[k].x, at[k].y), QPointF(drawnAt[k].x, drawnAt[k].y));
    }
  }
  // The balls traced a batch at a time on every core, then painted in
  // order: memory for one batch of shapes, whatever the count.
  constexpr std::size_t kBatch = 4096;
  // hardware_concurrency can report 0, hence the floor of one thread. The cap is eight.
  const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  // One batch of shapes is reused for every batch. A batch overwrites its first count entries, and
  // later entries are never read.
  std::vector<BeachballShape> shapes(kBatch);
  for (std::size_t first = 0; first < n; first += kBatch) {
    const std::size_t count = std::min(kBatch, n - first);
    std::vector<std::future<void>> work;
    for (unsigned t = 0; t < threads; ++t)
      work.push_back(std::async(std::launch::async, [&, t] {
        for (std::size_t i = t; i < count; i += threads) {
          const std::size_t k = order[first + i];
          shapes[i] = traceBeachball(map.events[k].tensor, beachballCells(radius[k]));
        }
      }));
    // get waits for each thread and rethrows any exception thrown while tracing.
    for (std::future<void>& w : work) w.get();
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t k = order[first + i];
      const CatalogueEvent& e = map.events[k];
      const QPointF centre(drawnAt[k].x, drawnAt[k].y);
      // A ball is skipped when its centre lies farther outside the frame than its own radius.
      if (!box.adjusted(-radius[k], -radius[k], radius[k], radius[k]).contains(centre)) continue;
      QColor fill = map.fill;
      if (map.colour == CatalogueColour::Depth)
        fill = depthColour(std::isfinite(e.depth) ? (e.depth - shallow) / (deep - shallow) : 0);
      if (map.colour == CatalogueColour::Class) {
        const PrincipalAxes axes = principalAxes(e.tensor);
        // The plunges are passed in P, B, T order.
        fill = fmcColour(
            fmcClass({axes.p.trendPlunge().plunge, axes.b.trendPlunge().plunge, axes.t.trendPlunge().plunge}));
      }
      drawBeachball(painter, shapes[i], centre, radius[k], fill,
                    std::max(0.3 * unit, std::min(0.8 * unit, radius[k] / 12)), QColor(30, 30, 30));
    }
  }

  // The epicentres of balls moved off them, over the balls.
  if (map.spread) {
    // The epicentre dots come after all the balls so they stay on top. They mark the true
    // positions of moved balls.
    painter.setBrush(QColor(40, 40, 40));
    painter.setPen(QPen(Qt::white, 0.5 * unit));
    for (std::size_t k = 0; k < n; ++k)
      if (drawnAt[k].x != at[k].x || drawnAt[k].y != at[k].y)
        painter.drawEllipse(QPointF(at[k].x, at[k].y), 2 * unit, 2 * unit);
  }

  // The frame, its degrees, the scale bar.
  painter.setPen(QPen(Qt::black, 1.2 * unit));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(box);
  painter.setFont(focalFont(12 * unit));
  for (double lon = firstLon; lon <= r.east + 1e-9; lon += step) {
    const QPointF p = page(lon, r.south);
    painter.drawLine(p, p + QPointF(0, 5 * unit));
    painter.drawText(QRectF(p.x() - 40 * unit, p.y() + 6 * unit, 80 * unit, 16 * unit), Qt::AlignCenter,
                     degreesText(lon, 'E', 'W'));
  }
  for (double lat = firstLat; lat <= r.north + 1e-9; lat += step) {
    const QPointF p = page(r.west, lat);
    painter.drawLine(p, p - QPointF(5 * unit, 0));
    painter.drawText(QRectF(p.x() - 56 * unit, p.y() - 8 * unit, 49 * unit, 16 * unit), Qt::AlignRight | Qt::AlignVCenter,
                     degreesText(lat, 'N', 'S'));
  }
  const double middle = (r.south + r.north) / 2;
  // The bar starts from the kilometres that 30% of the frame spans at the middle latitude,
  // converted back to page units. The label names that latitude, because the scale is taken there.
  const double km = scaleBarKm(0.3 * frame.width() / frame.unitsPerKm(middle));
  const double barLength = km * frame.unitsPerKm(middle);
  const QPointF barStart(frame.left(), frame.top() + frame.height() + 40 * unit);
  painter.setPen(QPen(Qt::black, 1.5 * unit));
  painter.drawLine(barStart, barStart + QPointF(barLength, 0));
  painter.drawLine(barStart - QPointF(0, 4 * unit), barStart + QPointF(0, 4 * unit));
  painter.drawLine(barStart + QPointF(barLength, -4 * unit), barStart + QPointF(barLength, 4 * unit));
  painter.drawText(QRectF(barStart.x() + barLength + 8 * unit, barStart.y() - 8 * unit, 200 * unit, 16 * unit),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(textrec::plainForm(km)) + QStringLiteral(" km at ") +
                       degreesText(middle, 'N', 'S'));
  std::string footer = std::to_string(n) + (n == 1 ? " mechanism" : " mechanisms") +
                       "; lower hemisphere; diameter in proportion to magnitude" +
                       (map.projection == MapProjection::Mercator ? "; Mercator" : "; equirectangular");
  painter.drawText(QRectF(frame.left(), barStart.y() + 12 * unit, size.width() - frame.left() - 10 * unit, 18 * unit),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(footer));
  if (!map.note.empty())
    painter.drawText(QRectF(frame.left(), barStart.y() + 30 * unit, size.width() - frame.left() - 10 * unit, 18 * unit),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(map.note));

  if (legend) {
    // The legend sits 20 units right of the frame, but no farther right than 5 units inside its
    // reserved column.
    const double x = std::min(size.width() - legendWidth + 5 * unit, frame.left() + frame.width() + 20 * unit);
    double y = frame.top() + 10 * unit;
    painter.setFont(focalFont(13 * unit));
    painter.setPen(Qt::black);
    if (map.colour == CatalogueColour::Depth) {
      painter.drawText(QPointF(x, y), QStringLiteral("depth (km)"));
      y += 10 * unit;
      // The bar is at most 200 units tall and 40 less than the frame. Slice k takes k/49, so the
      // last of the 50 slices is exactly the deepest colour. The extra half unit overlaps slices
      // to hide seams.
      const double barHeight = std::min(200 * unit, frame.height() - 40 * unit);
      for (int k = 0; k < 50; ++k) {
        painter.fillRect(QRectF(x, y + barHeight * k / 50, 16 * unit, barHeight / 50 + 0.5), depthColour(k / 49.0));
      }
      painter.setPen(QPen(Qt::black, 0.6 * unit));
      painter.drawRect(QRectF(x, y, 16 * unit, barHeight));
      // Five labels at 0, 25, 50, 75 and 100% of the depth range, shallow at the top, each rounded
      // to whole kilometres.
      for (int k = 0; k <= 4; ++k) {
        const double depth = shallow + (deep - shallow) * k / 4;
        painter.drawText(QPointF(x + 22 * unit, y + barHeight * k / 4 + 4 * unit),
                         QString::fromStdString(textrec::plainForm(std::round(depth))));
      }
    } else {
      painter.drawText(QPointF(x, y), QStringLiteral("FMC class"));
      // Every class is listed, 20 units apart, whether or not any ball has it.
      for (int k = 0; k < kFmcClasses; ++k) {
        y += 20 * unit;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fmcColour(static_cast<FmcClass>(k)));
        painter.drawEllipse(QPointF(x + 6 * unit, y - 5 * unit), 6 * unit, 6 * unit);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + 18 * unit, y), QString::fromUtf8(std::string(fmcName(static_cast<FmcClass>(k))).c_str()));
      }
    }
  }
}

}  // namespace orvanta::stereonet
