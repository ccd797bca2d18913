/*
 * Sorts a stress state into a regime by the plunges of its three axes, names each regime, and
 * finds the azimuth of the greatest horizontal stress from the tensor's north and east components.
 */
#include "stress/Regime.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace orvanta::stress {

std::string_view regimeName(Regime regime) {
  switch (regime) {
    case Regime::NF: return "NF";
    case Regime::NS: return "NS";
    case Regime::SS: return "SS";
    case Regime::TS: return "TS";
    case Regime::TF: return "TF";
    case Regime::U: break;
  }
  return "U";
}

Regime regimeOf(const StressState& state) {
  const double p1 = trendPlunge(state.axes[0]).plunge;
  const double p2 = trendPlunge(state.axes[1]).plunge;
  const double p3 = trendPlunge(state.axes[2]).plunge;
  // Plunges are in degrees and the tests run in order, so the first match wins: for example p1 45,
  // p3 15 fails NF and gives NS.
  if (p1 >= 52 && p3 <= 35) return Regime::NF;
  if (p1 >= 40 && p1 < 52 && p3 <= 20) return Regime::NS;
  if ((p1 < 40 && p2 >= 45 && p3 <= 20) || (p1 <= 20 && p2 >= 45 && p3 < 40)) return Regime::SS;
  if (p1 <= 20 && p3 >= 40 && p3 < 52) return Regime::TS;
  if (p1 <= 35 && p3 >= 52) return Regime::TF;
  return Regime::U;
}

double shmaxAzimuth(const StressState& state) {
  const Eigen::Matrix3d& s = state.tensor;
  const double difference = s(0, 0) - s(1, 1);
  const double shear = 2 * s(0, 1);
  // The two horizontal eigenvalues differ by hypot(difference, shear).
  const double range = state.values[0] - state.values[2];
  // Equal horizontal stresses, relative to sigma1 minus sigma3, leave SHmax undefined.
  if (std::hypot(difference, shear) <= 1e-9 * range) return std::numeric_limits<double>::quiet_NaN();
  // Half the angle of the horizontal block points at its larger eigenvalue: difference 2, shear 0
  // gives 0, north.
  double azimuth = 0.5 * std::atan2(shear, difference) * 180 / std::numbers::pi;
  if (azimuth < 0) azimuth += 180;
  // A tiny negative angle plus 180 can round to exactly 180.
  if (azimuth >= 180) azimuth -= 180;
  // Adding 0.0 turns a negative zero into positive zero.
  return azimuth + 0.0;
}

}  // namespace orvanta::stress
