// Synthetic fault sets for the stress tests: a tensor of known axes and phi,
// faults of random orientation that slip exactly along its resolved shear,
// and slips turned in their planes by random angles.
#pragma once

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "convert/FaultSlip.h"

#include "stress/Bootstrap.h"
#include "stress/Faults.h"
#include "stress/Inversion.h"

namespace orvanta::stress::testing {

// A known stress state: sigma1 and (roughly) sigma3 by trend and plunge,
// sigma3 made orthogonal to sigma1; principal values 1, phi, 0.
struct Truth {
  double trend1, plunge1, trend3, plunge3, phi;

  std::array<Eigen::Vector3d, 3> axes() const {
    const Eigen::Vector3d a1 = unitVector(trend1, plunge1);
    const Eigen::Vector3d guess = unitVector(trend3, plunge3);
    const Eigen::Vector3d a3 = (guess - guess.dot(a1) * a1).normalized();
    return {a1, a3.cross(a1).normalized(), a3};
  }
  Eigen::Matrix3d tensor() const {
    const auto a = axes();
    return a[0] * a[0].transpose() + phi * a[1] * a[1].transpose();
  }
};

// Uniform numbers from a stream of the core's own generator, so that the
// data are the same with every standard library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : stream_(seed, 0xD47A) {}
  double uniform() { return (stream_.next() + 0.5) / 4294967296.0; }
  double gaussian() {  // Box-Muller
    const double r = std::sqrt(-2 * std::log(uniform()));
    return r * std::cos(2 * std::numbers::pi * uniform());
  }
  Eigen::Vector3d direction() {
    const double z = 2 * uniform() - 1;
    const double a = 2 * std::numbers::pi * uniform();
    const double r = std::sqrt(1 - z * z);
    return {r * std::cos(a), r * std::sin(a), z};
  }

 private:
  ResampleStream stream_;
};

// `count` faults of random orientation slipping along the resolved shear of
// `tensor`, each slip then turned in its plane by a gaussian angle of
// `noiseDegrees`. Planes with a resolved shear below 0.05 of sigma1 -
// sigma3, whose slip direction a tensor hardly fixes, are drawn again.
inline FaultSet syntheticFaults(const Eigen::Matrix3d& tensor, int count, std::uint64_t seed,
                                double noiseDegrees = 0) {
  Draws draws(seed);
  FaultSet set;
  while (static_cast<int>(set.faults.size()) < count) {
    Eigen::Vector3d normal = draws.direction();
    if (normal.z() > 0) normal = -normal;
    const FaultFit fit = fitFault({normal, Eigen::Vector3d::UnitX()}, tensor);
    if (fit.shearStress < 0.05) continue;
    const double turn = noiseDegrees * std::numbers::pi / 180 * draws.gaussian();
    const Eigen::Vector3d slip =
        std::cos(turn) * fit.predicted + std::sin(turn) * normal.cross(fit.predicted);
    set.faults.push_back({normal, slip.normalized()});
  }
  return set;
}

// Angle in degrees between two axes (a line and its opposite are one).
inline double axisAngle(const Eigen::Vector3d& a, const Eigen::Vector3d& b) {
  return std::acos(std::min(1.0, std::abs(a.normalized().dot(b.normalized())))) * 180 /
         std::numbers::pi;
}

// The events of a USGS file (the count, then dip direction, dip and rake
// per record) as the suite's reader gives them: each record converted to
// its fault-slip record, plunge and trend rounded, with its auxiliary plane
// second. An empty set when the file cannot be read.
inline FaultSet usgsEvents(const std::string& path) {
  std::ifstream in(path);
  FaultSet set{{}, true};
  std::size_t count = 0;
  if (!(in >> count)) return set;
  for (std::size_t k = 0; k < count; ++k) {
    convert::FocalSolution focal;
    if (!(in >> focal.dipDirection >> focal.dip >> focal.rake)) return {{}, true};
    const convert::FaultSlip first = convert::faultSlipFromFocal(focal);
    const convert::FaultSlip second = convert::auxiliaryPlane(first);
    for (const convert::FaultSlip& f : {first, second}) {
      set.faults.push_back(faultFromRecord(f.dip, f.dipDirection, f.plunge, f.trend,
                                           "record " + std::to_string(k + 1)));
    }
  }
  return set;
}

}  // namespace orvanta::stress::testing
