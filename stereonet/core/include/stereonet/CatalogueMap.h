// A catalogue of focal mechanisms on a map: the region, its projection
// onto the page, the graticule's and the scale bar's round steps, and
// beachballs moved off their epicentres where they would overlap.
//
// Projections (Snyder 1987, Map projections: a working manual, USGS PP
// 1395): Mercator, x = lambda, y = ln tan(pi/4 + phi/2) (eq. 7-2), and the
// equirectangular projection about the region's middle latitude phi0,
// x = lambda cos phi0, y = phi (eq. 12-1); both with north up, scaled to
// fit the page and centred on it.
//
// Overlapping balls (as GMT's meca offsets them, drawn with a leader
// line): the largest first keep their places; each smaller ball that
// would overlap a ball already placed tries points on rings around its
// epicentre, a ring every half of its radius out to `reach`, twelve points
// on the first ring and more on the later ones, and takes the first point
// clear of every placed ball; a ball with no clear point stays on its
// epicentre.
#pragma once

#include <vector>

#include "stereonet/Projection.h"

namespace orvanta::stereonet {

struct GeoRegion {
  double west = 0, east = 0, south = 0, north = 0;  // degrees; east > west (east may pass 180)
};
// The region holding every (longitude, latitude) with a margin of
// `margin` of its span (at least half a degree), latitudes within +-85. A
// set spread over more than 180 degrees of longitude across the
// antimeridian is taken with longitudes from 0 to 360.
GeoRegion regionAround(const std::vector<Point>& lonLat, double margin = 0.08);

enum class MapProjection { Mercator, Equirectangular };

// The region fitted into a rectangle of the page (x right, y down).
class MapFrame {
 public:
  MapFrame(const GeoRegion& region, MapProjection projection, double left, double top, double width, double height);
  Point toPage(double longitude, double latitude) const;
  const GeoRegion& region() const { return region_; }
  double left() const { return left_; }
  double top() const { return top_; }
  double width() const { return width_; }    // of the map itself
  double height() const { return height_; }
  // Page units per km along the parallel of `latitude`.
  double unitsPerKm(double latitude) const;

 private:
  double projectX(double longitude) const;
  double projectY(double latitude) const;

  GeoRegion region_;
  MapProjection projection_;
  double cosMiddle_ = 1;
  double scale_ = 1;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  double x0_ = 0, y1_ = 0;  // projected west and north
};

// A round step of graticule, in degrees, giving about `lines` lines over
// `span` degrees: one of 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30.
double graticuleStep(double span, int lines = 5);
// A round length for a scale bar no longer than `most` km: 1, 2 or 5
// times a power of ten.
double scaleBarKm(double most);

// Where each ball is drawn: `at` the epicentres on the page, `radius`
// each ball's radius.
std::vector<Point> spreadBalls(const std::vector<Point>& at, const std::vector<double>& radius, double reach);

}  // namespace orvanta::stereonet
