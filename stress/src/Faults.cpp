/*
 * Turns measured dips, dip directions, trends and plunges into Faults, a unit normal with a unit
 * slip in its plane, and refuses values that are not finite, a dip outside 0 to 90 degrees or a
 * slip too far off its plane, naming the record and all four values. It also passes vectors, axes
 * and trends and plunges to and from the orientation library.
 */
#include "stress/Faults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

using orientation::DomainError;
using orientation::DomainFailure;
using orientation::numberText;

std::string valueText(double value) { return numberText(value); }

[[noreturn]] void refuse(const std::string& where, const std::string& why, double dip,
                         double dipDirection, double plunge, double trend) {
  throw DomainError(DomainFailure::FaultGeometry,
                     where + " (dip " + valueText(dip) + ", dip direction " +
                         valueText(dipDirection) + ", plunge " + valueText(plunge) +
                         ", trend " + valueText(trend) +
                         "): " + why);
}

}  // namespace

Eigen::Vector3d unitVector(double trend, double plunge) { return toEigen(orientation::vectorOf({trend, plunge})); }

Fault faultFromRecord(double dip, double dipDirection, double plunge, double trend,
                      const std::string& where) {
  if (!std::isfinite(dip) || !std::isfinite(dipDirection) || !std::isfinite(plunge) ||
      !std::isfinite(trend)) {
    refuse(where, "a value is not a finite number", dip, dipDirection, plunge, trend);
  }
  if (dip < 0 || dip > 90) {
    refuse(where, "the dip must lie from 0 to 90 degrees", dip, dipDirection, plunge, trend);
  }
  const Eigen::Vector3d normal = toEigen(orientation::planeNormal(dip, dipDirection));
  const Eigen::Vector3d measured = unitVector(trend, plunge);
  // asin of |slip . normal| is the slip's angle to the plane; min keeps rounding from taking asin
  // past 1.
  const double offPlane = std::asin(std::min(1.0, std::abs(measured.dot(normal)))) / kDegree;
  if (offPlane > kMaxSlipOffPlane) {
    // The angle is shown to one decimal.
    refuse(where,
           "the slip lies " + numberText(std::round(offPlane * 10) / 10) +
               " degrees off the fault plane (at most " + numberText(kMaxSlipOffPlane) +
               " are taken as measuring error)",
           dip, dipDirection, plunge, trend);
  }
  // A slip within the allowance is projected onto the plane and normalised, so the returned slip
  // lies exactly in the plane: a slip that passes 2 degrees off the plane, say, is turned by those
  // 2 degrees into it.
  const Eigen::Vector3d inPlane = measured - measured.dot(normal) * normal;
  return {normal, inPlane.normalized()};
}

Eigen::Vector3d lowerHemisphere(const Eigen::Vector3d& axis) {
  // + 0.0 turns a negative zero positive, so a vertical axis has trend 0.
  return toEigen(orientation::Axis(toOrientation(axis)).vector()) + Eigen::Vector3d::Zero();
}

TrendPlunge trendPlunge(const Eigen::Vector3d& unit) { return orientation::trendPlungeOf(toOrientation(unit)); }

}  // namespace orvanta::stress
