// Catalogue maps: the projections at points worked by hand, the round
// steps of graticule and scale bar, regions, and balls spread apart.
#include "stereonet/CatalogueMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>


namespace orvanta::stereonet {
namespace {

TEST(CatalogueMap, ProjectionsFitTheRegionToThePage) {
  // Equirectangular about 60 degrees north: a 10-degree square is half as
  // wide as it is high (cos 60), fitted into 1000 x 1000: 500 x 1000.
  const MapFrame flat({0, 10, 55, 65}, MapProjection::Equirectangular, 0, 0, 1000, 1000);
  EXPECT_NEAR(flat.width(), 500, 1e-6);
  EXPECT_NEAR(flat.height(), 1000, 1e-6);
  EXPECT_NEAR(flat.left(), 250, 1e-6);
  const Point corner = flat.toPage(0, 65);
  EXPECT_NEAR(corner.x, 250, 1e-6);
  EXPECT_NEAR(corner.y, 0, 1e-6);
  // Mercator: y = ln tan(45 + phi/2): from 0 to 60 degrees north 1.31696
  // against 60 degrees of longitude, 1.0472 radians.
  const MapFrame mercator({0, 60, 0, 60}, MapProjection::Mercator, 0, 0, 1000, 1000);
  EXPECT_NEAR(mercator.height(), 1000, 1e-6);
  EXPECT_NEAR(mercator.width(), 1000 * 1.0471976 / 1.3169579, 1e-3);
  // 30 degrees north: ln tan 60 = 0.549306 of 1.316958 above the bottom.
  EXPECT_NEAR(mercator.toPage(0, 30).y, 1000 * (1 - 0.549306 / 1.316958), 1e-3);
  // A km along the equator is 1 / 6371 radians.
  EXPECT_NEAR(mercator.unitsPerKm(0), 1000 / 1.3169579 / 6371, 1e-6);
}

TEST(CatalogueMap, RoundSteps) {
  struct Case {
    double span;
    double step;
  };
  for (const Case& c : {Case{3, 0.5}, Case{16, 5}, Case{0.4, 0.1}, Case{100, 30}, Case{10, 2}})
    EXPECT_EQ(graticuleStep(c.span), c.step) << c.span;
  EXPECT_EQ(scaleBarKm(370), 200);
  EXPECT_EQ(scaleBarKm(1000), 1000);
  EXPECT_EQ(scaleBarKm(99), 50);
  EXPECT_EQ(scaleBarKm(1.5), 1);
}

TEST(CatalogueMap, RegionsAroundEvents) {
  const GeoRegion r = regionAround({{140, 30}, {142, 50}});
  EXPECT_NEAR(r.west, 139.5, 1e-9);  // the margin at least half a degree
  EXPECT_NEAR(r.east, 142.5, 1e-9);
  EXPECT_NEAR(r.south, 28.4, 1e-9);  // 8 percent of 20 degrees
  EXPECT_NEAR(r.north, 51.6, 1e-9);
  // Across the antimeridian: 179 east and 179 west lie 2 degrees apart.
  const GeoRegion fiji = regionAround({{179, -17}, {-179, -18}});
  EXPECT_NEAR(fiji.west, 178.5, 1e-9);
  EXPECT_NEAR(fiji.east, 181.5, 1e-9);
}

TEST(CatalogueMap, SpreadBallsOverlapNoMoreAndTheLargestStays) {
  const std::vector<Point> at(6, Point{100, 100});
  const std::vector<double> radius = {5, 10, 5, 5, 8, 5};
  const std::vector<Point> placed = spreadBalls(at, radius, 100);
  EXPECT_EQ(placed[1].x, 100);
  EXPECT_EQ(placed[1].y, 100);
  for (std::size_t i = 0; i < at.size(); ++i)
    for (std::size_t j = i + 1; j < at.size(); ++j)
      EXPECT_GE(std::hypot(placed[i].x - placed[j].x, placed[i].y - placed[j].y), radius[i] + radius[j] - 1e-9)
          << i << " " << j;
  // Balls apart already stay where they are.
  const std::vector<Point> apart = spreadBalls({{0, 0}, {50, 0}}, {10, 10}, 100);
  EXPECT_EQ(apart[1].x, 50);
}

}  // namespace
}  // namespace orvanta::stereonet
