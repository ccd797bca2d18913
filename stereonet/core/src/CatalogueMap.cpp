/*
 * Fits longitude/latitude points (x longitude, y latitude) onto a page rectangle and spreads
 * beachballs so they do not overlap. regionAround picks a padded box around the points, MapFrame
 * scales that box into a page rectangle, and toPage and unitsPerKm then give page positions and
 * lengths in that frame. graticuleStep and scaleBarKm pick round spacings for grid lines and the
 * scale bar, and spreadBalls moves each ball off its neighbours.
 */
#include "stereonet/CatalogueMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "stereonet/Sphere.h"

namespace orvanta::stereonet {

GeoRegion regionAround(const std::vector<Point>& lonLat, double margin) {
  // No points give a default band of the whole globe.
  if (lonLat.empty()) return {-180, 180, -80, 80};
  const auto span = [&](bool shifted) {
    double lo = 1e9, hi = -1e9;
    for (const Point& p : lonLat) {
      const double x = shifted && p.x < 0 ? p.x + 360 : p.x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    return std::pair{lo, hi};
  };
  // The second span adds 360 to negative longitudes, and the narrower of the two is kept: points
  // at 170 and -170 span 340 plainly but 170 to 190 shifted, so west and east may then pass 180.
  auto [west, east] = span(false);
  const auto [westShifted, eastShifted] = span(true);
  if (eastShifted - westShifted < east - west) {
    west = westShifted;
    east = eastShifted;
  }
  double south = 1e9, north = -1e9;
  for (const Point& p : lonLat) {
    south = std::min(south, p.y);
    north = std::max(north, p.y);
  }
  // At least half a degree of padding, so a single point or a line of points still gets a region
  // of some size.
  const double padX = std::max(0.5, margin * (east - west));
  const double padY = std::max(0.5, margin * (north - south));
  GeoRegion r{west - padX, east + padX, std::max(-85.0, south - padY), std::min(85.0, north + padY)};
  // When padding makes the box wider than the globe, the whole range of longitude is used instead.
  if (r.east - r.west > 360) {
    r.west = -180;
    r.east = 180;
  }
  return r;
}

MapFrame::MapFrame(const GeoRegion& region, MapProjection projection, double left, double top, double width,
                   double height)
    : region_(region), projection_(projection), cosMiddle_(std::cos(radians((region.south + region.north) / 2))) {
  x0_ = projectX(region.west);
  y1_ = projectY(region.north);
  const double w = projectX(region.east) - x0_;
  const double h = y1_ - projectY(region.south);
  // The smaller ratio lets the region fit both ways; left_ and top_ then centre it in the box, and
  // page y grows southward from top_.
  scale_ = std::min(width / w, height / h);
  width_ = w * scale_;
  height_ = h * scale_;
  left_ = left + (width - width_) / 2;
  top_ = top + (height - height_) / 2;
}

double MapFrame::projectX(double longitude) const {
  return projection_ == MapProjection::Mercator ? radians(longitude) : radians(longitude) * cosMiddle_;
}

double MapFrame::projectY(double latitude) const {
  // The clamp keeps the Mercator tangent finite at the poles.
  const double phi = radians(std::clamp(latitude, -89.0, 89.0));
  return projection_ == MapProjection::Mercator ? std::log(std::tan(kPi / 4 + phi / 2)) : phi;
}

Point MapFrame::toPage(double longitude, double latitude) const {
  return {left_ + (projectX(longitude) - x0_) * scale_, top_ + (y1_ - projectY(latitude)) * scale_};
}

double MapFrame::unitsPerKm(double latitude) const {
  // Along the parallel a km spans 1 / (R cos phi) radians of longitude.
  constexpr double kEarthRadiusKm = 6371.0;
  const double radiansPerKm = 1 / (kEarthRadiusKm * std::cos(radians(latitude)));
  return scale_ * radiansPerKm * (projection_ == MapProjection::Mercator ? 1 : cosMiddle_);
}

// The first step giving at most lines + 1 intervals: span 7 with 5 lines gives 70, 35, 28, 14 and
// 7 intervals for the steps up to 1, then 3.5 for 2, so 2.
double graticuleStep(double span, int lines) {
  static const double steps[] = {0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30};
  for (double step : steps)
    if (span / step <= lines + 1) return step;
  return 30;
}

double scaleBarKm(double most) {
  // Zero, negative or NaN input gives 0.
  if (!(most > 0)) return 0;
  // The largest of 5, 2 or 1 times a power of ten not above `most`: 370 gives power 100, 500 is
  // too much, so 200.
  double power = std::pow(10.0, std::floor(std::log10(most)));
  for (double m : {5.0, 2.0, 1.0})
    if (m * power <= most) return m * power;
  return power;
}

// `radius` is read by the index of `at` and needs the same length.
std::vector<Point> spreadBalls(const std::vector<Point>& at, const std::vector<double>& radius, double reach) {
  std::vector<Point> placed = at;
  if (at.empty()) return placed;
  const double largest = *std::max_element(radius.begin(), radius.end());
  // Two balls can overlap only when their centres are nearer than twice the largest radius, so
  // checking the 3 by 3 cells around a point finds every possible overlap.
  const double cell = std::max(1e-9, 2 * largest);
  std::unordered_map<long long, std::vector<std::size_t>> grid;
  const auto key = [&](const Point& p) {
    const auto i = static_cast<long long>(std::floor(p.x / cell));
    const auto j = static_cast<long long>(std::floor(p.y / cell));
    return i * 1000003LL + j;
  };
  const auto clear = [&](const Point& p, double r) {
    const auto i = static_cast<long long>(std::floor(p.x / cell));
    const auto j = static_cast<long long>(std::floor(p.y / cell));
    for (long long di = -1; di <= 1; ++di)
      for (long long dj = -1; dj <= 1; ++dj) {
        const auto found = grid.find((i + di) * 1000003LL + (j + dj));
        if (found == grid.end()) continue;
        for (std::size_t k : found->second) {
          const double dx = placed[k].x - p.x, dy = placed[k].y - p.y;
          const double need = r + radius[k];
          if (dx * dx + dy * dy < need * need) return false;
        }
      }
    return true;
  };
  std::vector<std::size_t> order(at.size());
  std::iota(order.begin(), order.end(), 0);
  // Largest balls are placed first, ties in input order, so big balls stay nearest their places.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return radius[a] > radius[b]; });
  for (std::size_t k : order) {
    const double r = radius[k];
    Point chosen = at[k];
    if (!clear(chosen, r)) {
      bool found = false;
      // Candidates lie on rings r + ring r / 2 from the ball's own point, 12 ring points each;
      // when no clear spot lies within `reach`, the ball keeps its own point.
      for (int ring = 1; !found && ring * r / 2 <= reach; ++ring) {
        const double d = r + ring * r / 2;
        const int points = 12 * ring;
        for (int q = 0; q < points && !found; ++q) {
          const double a = 2 * kPi * q / points;
          const Point p{at[k].x + d * std::cos(a), at[k].y + d * std::sin(a)};
          if (clear(p, r)) {
            chosen = p;
            found = true;
          }
        }
      }
    }
    placed[k] = chosen;
    grid[key(chosen)].push_back(k);
  }
  return placed;
}

}  // namespace orvanta::stereonet
