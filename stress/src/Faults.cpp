#include "stress/Faults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stress {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// A value as a message shows it; plainForm takes finite numbers only.
std::string valueText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return textrec::plainForm(value);
}

[[noreturn]] void refuse(const std::string& where, const std::string& why, double dip,
                         double dipDirection, double plunge, double trend) {
  throw RuntimeError(ErrorKind::InvalidProcedureCall,
                     where + " (dip " + valueText(dip) + ", dip direction " +
                         valueText(dipDirection) + ", plunge " + valueText(plunge) +
                         ", trend " + valueText(trend) +
                         "): " + why);
}

}  // namespace

Eigen::Vector3d unitVector(double trend, double plunge) {
  const double t = trend * kDegree;
  const double p = plunge * kDegree;
  return {std::cos(p) * std::cos(t), std::cos(p) * std::sin(t), std::sin(p)};
}

Fault faultFromRecord(double dip, double dipDirection, double plunge, double trend,
                      const std::string& where) {
  if (!std::isfinite(dip) || !std::isfinite(dipDirection) || !std::isfinite(plunge) ||
      !std::isfinite(trend)) {
    refuse(where, "a value is not a finite number", dip, dipDirection, plunge, trend);
  }
  if (dip < 0 || dip > 90) {
    refuse(where, "the dip must lie from 0 to 90 degrees", dip, dipDirection, plunge, trend);
  }
  const double d = dip * kDegree;
  const double dd = dipDirection * kDegree;
  const Eigen::Vector3d normal(std::sin(d) * std::cos(dd), std::sin(d) * std::sin(dd),
                               -std::cos(d));
  const Eigen::Vector3d measured = unitVector(trend, plunge);
  const double offPlane = std::asin(std::min(1.0, std::abs(measured.dot(normal)))) / kDegree;
  if (offPlane > kMaxSlipOffPlane) {
    refuse(where,
           "the slip lies " + textrec::plainForm(std::round(offPlane * 10) / 10) +
               " degrees off the fault plane (at most " + textrec::plainForm(kMaxSlipOffPlane) +
               " are taken as measuring error)",
           dip, dipDirection, plunge, trend);
  }
  const Eigen::Vector3d inPlane = measured - measured.dot(normal) * normal;
  return {normal, inPlane.normalized()};
}

Eigen::Vector3d lowerHemisphere(const Eigen::Vector3d& axis) {
  const Eigen::Vector3d unit = axis.normalized();
  bool flip = false;
  if (std::abs(unit.z()) >= 1e-12) {
    flip = unit.z() < 0;
  } else if (unit.x() != 0) {
    flip = unit.x() < 0;
  } else {
    flip = unit.y() < 0;
  }
  // + 0.0 turns a negative zero positive, so a vertical axis has trend 0.
  return (flip ? Eigen::Vector3d(-unit) : unit) + Eigen::Vector3d::Zero();
}

TrendPlunge trendPlunge(const Eigen::Vector3d& unit) {
  const double plunge = std::asin(std::clamp(unit.z(), -1.0, 1.0)) / kDegree;
  const bool vertical = std::hypot(unit.x(), unit.y()) < 1e-15;
  double trend = vertical ? 0.0 : std::atan2(unit.y(), unit.x()) / kDegree;
  if (trend < 0) trend += 360;
  if (trend >= 360) trend -= 360;
  return {trend, plunge};
}

}  // namespace orvanta::stress
