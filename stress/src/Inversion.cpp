#include "stress/Inversion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Solver.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace detail {
namespace {

using Matrix5d = Eigen::Matrix<double, 5, 5>;

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kMaxPasses = 2000;
constexpr int kMaxPlaneRounds = 20;
// Squared singular values below this fraction of the largest count as zero.
constexpr double kRankTolerance = 1e-10;
// The least shear (for a tensor of unit norm) by which a fault's predicted
// slip is divided: below it the predicted slip shrinks with the shear instead
// of turning fast around the point where the shear vanishes, so the
// criterion stays continuous there.
constexpr double kLeastShear = 1e-3;
// A step shorter than this that cannot lower the criterion ends at its
// minimum: the criterion's rounding hides the change.
constexpr double kFlatStep = 1e-6;

// Coefficients of u . sigma v over the five unknowns.
std::array<double, 5> bilinear(const Eigen::Vector3d& u, const Eigen::Vector3d& v) {
  return {u.x() * v.x() - u.z() * v.z(), u.x() * v.y() + u.y() * v.x(),
          u.x() * v.z() + u.z() * v.x(), u.y() * v.y() - u.z() * v.z(),
          u.y() * v.z() + u.z() * v.y()};
}

std::string lineWords(const Eigen::Vector3d& axis) {
  const TrendPlunge line = trendPlunge(lowerHemisphere(axis));
  return "trend " + orientation::numberText(std::round(line.trend * 10) / 10) + ", plunge " +
         orientation::numberText(std::round(line.plunge * 10) / 10);
}

// The criterion's sums over the faults, in four lanes added in a fixed order
// (the same bytes with any compiler's vectorisation): the criterion
// sum w |r|^2 of the residuals r (predicted minus observed slip), and with
// derivatives the Gauss-Newton matrix sum w J'J and vector sum w J'r.
struct Sums {
  double criterion = 0;
  Matrix5d matrix = Matrix5d::Zero();
  Vector5d vector = Vector5d::Zero();
};

template <bool kDerivatives>
Sums accumulate(const Rows& rows, const std::vector<double>& weights, const Vector5d& x) {
  constexpr int kLanes = 4;
  constexpr int kTerms = 1 + 15 + 5;
  double lanes[kTerms][kLanes] = {};
  const double x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4];
  const std::size_t n = rows.size();
  const auto add = [&](std::size_t i, int lane) {
    const double w = weights[i];
    const double p = rows.along[0][i] * x0 + rows.along[1][i] * x1 + rows.along[2][i] * x2 +
                     rows.along[3][i] * x3 + rows.along[4][i] * x4;
    const double q = rows.across[0][i] * x0 + rows.across[1][i] * x1 +
                     rows.across[2][i] * x2 + rows.across[3][i] * x3 +
                     rows.across[4][i] * x4;
    const double squared = p * p + q * q;
    if (squared >= kLeastShear * kLeastShear) {
      // Residual: the unit predicted slip minus the observed one, in the
      // plane's frame (p, q)/|tau| - (1, 0); its Jacobian t g', with t the
      // unit vector across the prediction and g = (p dq - q dp)/|tau|^2.
      const double inverseSquared = 1.0 / squared;
      const double inverse = std::sqrt(inverseSquared);
      lanes[0][lane] += w * (2.0 - 2.0 * p * inverse);
      if constexpr (kDerivatives) {
        double u[5];  // g times |tau|^2
        for (int k = 0; k < 5; ++k) u[k] = p * rows.across[k][i] - q * rows.along[k][i];
        const double matrixWeight = w * inverseSquared * inverseSquared;
        int term = 1;
        for (int k = 0; k < 5; ++k) {
          const double wu = matrixWeight * u[k];
          for (int l = k; l < 5; ++l) lanes[term++][lane] += wu * u[l];
        }
        const double vectorWeight = w * inverseSquared * (q * inverse);
        for (int k = 0; k < 5; ++k) lanes[16 + k][lane] += vectorWeight * u[k];
      }
    } else {
      // Residual (p, q)/kLeastShear - (1, 0), linear in x.
      const double a = p / kLeastShear - 1.0;
      const double b = q / kLeastShear;
      lanes[0][lane] += w * (a * a + b * b);
      if constexpr (kDerivatives) {
        const double matrixWeight = w / (kLeastShear * kLeastShear);
        int term = 1;
        for (int k = 0; k < 5; ++k) {
          for (int l = k; l < 5; ++l) {
            lanes[term++][lane] += matrixWeight * (rows.along[k][i] * rows.along[l][i] +
                                                   rows.across[k][i] * rows.across[l][i]);
          }
        }
        const double vectorWeight = w / kLeastShear;
        for (int k = 0; k < 5; ++k) {
          lanes[16 + k][lane] += vectorWeight * (a * rows.along[k][i] + b * rows.across[k][i]);
        }
      }
    }
  };
  std::size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (int lane = 0; lane < kLanes; ++lane) add(i + lane, lane);
  }
  for (int lane = 0; i < n; ++i, ++lane) add(i, lane);

  double total[kTerms];
  for (int t = 0; t < kTerms; ++t) {
    total[t] = (lanes[t][0] + lanes[t][1]) + (lanes[t][2] + lanes[t][3]);
  }
  Sums sums;
  sums.criterion = total[0];
  if constexpr (kDerivatives) {
    int term = 1;
    for (int k = 0; k < 5; ++k) {
      for (int l = k; l < 5; ++l) {
        sums.matrix(k, l) = total[term];
        sums.matrix(l, k) = total[term];
        ++term;
      }
    }
    for (int k = 0; k < 5; ++k) sums.vector[k] = total[16 + k];
  }
  return sums;
}

}  // namespace

Eigen::Matrix3d tensorOf(const Vector5d& x) {
  Eigen::Matrix3d tensor;
  tensor << x[0], x[1], x[2], x[1], x[3], x[4], x[2], x[4], -x[0] - x[3];
  return tensor;
}

Rows rowsOf(const std::vector<Fault>& faults) {
  Rows rows;
  for (int k = 0; k < 5; ++k) {
    rows.along[k].resize(faults.size());
    rows.across[k].resize(faults.size());
    rows.normal[k].resize(faults.size());
  }
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const Fault& fault = faults[i];
    const Eigen::Vector3d across = fault.normal.cross(fault.slip);
    const std::array<double, 5> along = bilinear(fault.slip, fault.normal);
    const std::array<double, 5> sideways = bilinear(across, fault.normal);
    const std::array<double, 5> normal = bilinear(fault.normal, fault.normal);
    for (int k = 0; k < 5; ++k) {
      rows.along[k][i] = -along[k];
      rows.across[k][i] = sideways[k];
      rows.normal[k][i] = normal[k];
    }
  }
  return rows;
}

std::optional<std::string> degeneracy(const std::vector<Fault>& faults,
                                      const std::vector<double>& weights) {
  std::vector<std::size_t> different;  // up to four faults that differ
  std::size_t used = 0;
  bool parallel = true;
  const Fault* first = nullptr;
  Eigen::Matrix3d spread = Eigen::Matrix3d::Zero();
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (weights[i] <= 0) continue;
    const Fault& fault = faults[i];
    ++used;
    if (first == nullptr) first = &fault;
    if (parallel && fault.normal.cross(first->normal).norm() > 1e-9) parallel = false;
    if (different.size() < 4) {
      const bool known = std::any_of(different.begin(), different.end(), [&](std::size_t j) {
        return (faults[j].normal - fault.normal).norm() < 1e-9 &&
               (faults[j].slip - fault.slip).norm() < 1e-9;
      });
      if (!known) different.push_back(i);
    }
    spread += fault.normal * fault.normal.transpose() + fault.slip * fault.slip.transpose();
  }
  if (used < 4) {
    return orientation::numberText(static_cast<double>(used)) +
           " faults: the tensor has four unknowns (three angles and phi) and needs at least "
           "four faults";
  }
  if (different.size() < 4) {
    return "only " + orientation::numberText(static_cast<double>(different.size())) +
           " different faults among " + orientation::numberText(static_cast<double>(used)) +
           ": the tensor needs at least four independent faults";
  }
  if (parallel) {
    return "all faults are parallel (pole " + lineWords(first->normal) +
           "): one plane cannot constrain the tensor";
  }
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> axes(spread);
  if (axes.info() == Eigen::Success && axes.eigenvalues()[0] <= 1e-12 * axes.eigenvalues()[2]) {
    return "every fault holds the axis " + lineWords(axes.eigenvectors().col(0)) +
           " and slips at right angles to it: the stress along that axis is not resolved";
  }
  return std::nullopt;
}

std::optional<Vector5d> linearStep(const Rows& rows, const std::vector<double>& weights) {
  std::size_t used = 0;
  for (const double w : weights) used += w > 0 ? 1 : 0;
  Eigen::MatrixXd matrix(2 * used, 5);
  Eigen::VectorXd right = Eigen::VectorXd::Zero(2 * used);
  std::size_t row = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (weights[i] <= 0) continue;
    const double root = std::sqrt(weights[i]);
    for (int k = 0; k < 5; ++k) {
      matrix(row, k) = root * rows.along[k][i];
      matrix(row + 1, k) = root * rows.across[k][i];
    }
    right[row] = root;
    row += 2;
  }
  Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(matrix);
  qr.setThreshold(std::sqrt(kRankTolerance));
  if (qr.rank() < 5) return std::nullopt;
  return Vector5d(qr.solve(right));
}

Refined refine(const Rows& rows, const std::vector<double>& weights, Vector5d x,
               double tolerance) {
  Refined result;
  x.normalize();
  // A step is tried by the next pass over the faults, which computes the
  // criterion at the new tensor along with the next step: one pass per try.
  Vector5d from = x;
  Vector5d delta = Vector5d::Zero();
  double fromCriterion = 0;
  double length = 0;
  int halvings = 0;
  bool trying = false;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    result.status.iterations = pass + 1;
    const Sums sums = accumulate<true>(rows, weights, x);
    if (trying && !(sums.criterion < fromCriterion)) {
      // The step did not lower the criterion: halve it.
      if (++halvings > 40) {
        // No step along the direction lowers the criterion: a minimum, when
        // the step is as short as rounding in the criterion can hide.
        result.status.converged = length < kFlatStep;
        x = from;
        break;
      }
      delta *= 0.5;
      result.status.lastStep = delta.norm();
      x = (from + delta).normalized();
      continue;
    }
    trying = false;
    halvings = 0;
    const Eigen::SelfAdjointEigenSolver<Matrix5d> eigen(sums.matrix);
    const Vector5d values = eigen.eigenvalues();
    // One eigenvalue is zero: the criterion does not change with scale.
    if (eigen.info() != Eigen::Success || !(values[4] > 0) ||
        values[1] <= kRankTolerance * values[4]) {
      result.degenerate = true;
      break;
    }
    delta.setZero();
    for (int k = 1; k < 5; ++k) {
      const Vector5d v = eigen.eigenvectors().col(k);
      delta -= v * (v.dot(sums.vector) / values[k]);
    }
    delta -= x * x.dot(delta);
    length = delta.norm();
    result.status.lastStep = length;
    if (length < tolerance) {
      x = (x + delta).normalized();
      result.status.converged = true;
      break;
    }
    from = x;
    fromCriterion = sums.criterion;
    x = (x + delta).normalized();
    trying = true;
  }
  result.x = x;
  return result;
}

bool pickPlanes(const Rows& rows, const std::vector<double>& eventWeights, const Vector5d& x,
                std::vector<double>& planeWeights) {
  const auto coulomb = [&](std::size_t i) {
    double p = 0, q = 0, normal = 0;
    for (int k = 0; k < 5; ++k) {
      p += rows.along[k][i] * x[k];
      q += rows.across[k][i] * x[k];
      normal += rows.normal[k][i] * x[k];
    }
    return std::sqrt(p * p + q * q) - kFriction * normal;
  };
  bool changed = false;
  for (std::size_t event = 0; event < eventWeights.size(); ++event) {
    const bool second = coulomb(2 * event + 1) > coulomb(2 * event);
    const double firstWeight = second ? 0.0 : eventWeights[event];
    const double secondWeight = second ? eventWeights[event] : 0.0;
    if (eventWeights[event] > 0 && (planeWeights[2 * event] != firstWeight ||
                                    planeWeights[2 * event + 1] != secondWeight)) {
      changed = true;
    }
    planeWeights[2 * event] = firstWeight;
    planeWeights[2 * event + 1] = secondWeight;
  }
  return changed;
}

Refined solve(const Rows& rows, bool paired, PlaneChoice choice,
              const std::vector<double>& eventWeights, const Vector5d& start, double tolerance,
              std::vector<double>& planeWeights) {
  planeWeights.assign(rows.size(), 0.0);
  if (!paired) {
    planeWeights = eventWeights;
    return refine(rows, planeWeights, start, tolerance);
  }
  for (std::size_t event = 0; event < eventWeights.size(); ++event) {
    planeWeights[2 * event] = eventWeights[event];
  }
  if (choice == PlaneChoice::First) return refine(rows, planeWeights, start, tolerance);

  // Each round: its picks (which plane of each event carries weight), the
  // refined tensor and its criterion. Picks that come back to those of an
  // earlier round close a cycle; its round of least criterion is the result.
  struct Round {
    std::vector<bool> second;
    Refined refined;
    double criterion = 0;
  };
  const auto picksOf = [&] {
    std::vector<bool> second(eventWeights.size());
    for (std::size_t event = 0; event < second.size(); ++event) {
      second[event] = planeWeights[2 * event + 1] > 0;
    }
    return second;
  };
  std::vector<Round> rounds;
  Vector5d x = start;
  pickPlanes(rows, eventWeights, x, planeWeights);
  int steps = 0;
  for (int round = 1; round <= kMaxPlaneRounds; ++round) {
    Refined refined = refine(rows, planeWeights, x, tolerance);
    steps += refined.status.iterations;
    refined.status.iterations = steps;
    refined.status.planeRounds = round;
    if (refined.degenerate || !refined.status.converged) return refined;
    rounds.push_back({picksOf(), refined, accumulate<false>(rows, planeWeights, refined.x).criterion});
    x = refined.x;
    if (!pickPlanes(rows, eventWeights, x, planeWeights)) return refined;
    const std::vector<bool> picks = picksOf();
    const auto earlier = std::find_if(rounds.begin(), rounds.end(),
                                      [&](const Round& r) { return r.second == picks; });
    if (earlier != rounds.end()) {
      const auto least = std::min_element(
          earlier, rounds.end(),
          [](const Round& a, const Round& b) { return a.criterion < b.criterion; });
      for (std::size_t event = 0; event < eventWeights.size(); ++event) {
        planeWeights[2 * event] = least->second[event] ? 0.0 : eventWeights[event];
        planeWeights[2 * event + 1] = least->second[event] ? eventWeights[event] : 0.0;
      }
      Refined result = least->refined;
      result.status.iterations = steps;
      result.status.planeRounds = round;
      return result;
    }
  }
  Refined result = rounds.back().refined;
  result.status.converged = false;
  return result;
}

}  // namespace detail

StressState stressState(const Eigen::Matrix3d& tensor) {
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eigen(tensor);
  const Eigen::Vector3d values = eigen.eigenvalues();  // increasing: sigma3, sigma2, sigma1
  const double range = values[2] - values[0];
  if (eigen.info() != Eigen::Success || !(range > 1e-12 * values.cwiseAbs().maxCoeff())) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion,
                       "the stress tensor is isotropic: it has no principal axes");
  }
  const double mean = tensor.trace() / 3;
  StressState state;
  state.tensor = (tensor - mean * Eigen::Matrix3d::Identity()) / range;
  for (int k = 0; k < 3; ++k) {
    state.axes[k] = lowerHemisphere(eigen.eigenvectors().col(2 - k));
    state.values[k] = (values[2 - k] - mean) / range;
  }
  state.phi = (values[1] - values[0]) / range;
  return state;
}

FaultFit fitFault(const Fault& fault, const Eigen::Matrix3d& tensor) {
  FaultFit fit;
  const Eigen::Vector3d traction = tensor * fault.normal;
  fit.normalStress = fault.normal.dot(traction);
  const Eigen::Vector3d shear = traction - fit.normalStress * fault.normal;
  fit.shearStress = shear.norm();
  fit.predicted = fit.shearStress > 0 ? Eigen::Vector3d(-shear / fit.shearStress)
                                      : Eigen::Vector3d::Zero();
  fit.misfit = std::acos(std::clamp(fit.predicted.dot(fault.slip), -1.0, 1.0)) /
               detail::kDegree;
  return fit;
}

Inversion invert(const FaultSet& set, PlaneChoice choice) {
  const auto refuse = [](const std::string& why) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion, "cannot invert for stress: " + why);
  };
  if (set.paired && set.faults.size() % 2 != 0) {
    refuse("a file of two planes per event holds an odd number of planes (" +
           orientation::numberText(static_cast<double>(set.faults.size())) + ")");
  }
  const std::size_t events = set.events();
  const std::vector<double> eventWeights(events, 1.0);
  std::vector<double> planeWeights(set.faults.size(), 0.0);
  for (std::size_t event = 0; event < events; ++event) {
    planeWeights[set.paired ? 2 * event : event] = 1.0;
  }
  if (const auto why = detail::degeneracy(set.faults, planeWeights)) refuse(*why);

  const detail::Rows rows = detail::rowsOf(set.faults);
  const std::optional<detail::Vector5d> linear = detail::linearStep(rows, planeWeights);
  if (!linear) refuse("the faults leave a direction of the tensor free (rank below 5)");
  const detail::Refined refined = detail::solve(rows, set.paired, choice, eventWeights,
                                                *linear, 1e-12, planeWeights);
  if (refined.degenerate) {
    refuse("the faults leave a direction of the tensor free (rank below 4 at the best fit)");
  }
  if (const auto why = detail::degeneracy(set.faults, planeWeights)) refuse(*why);

  Inversion result;
  result.linear = stressState(detail::tensorOf(*linear));
  result.stress = stressState(detail::tensorOf(refined.x));
  result.status = refined.status;
  double sum = 0;
  for (std::size_t event = 0; event < events; ++event) {
    std::size_t used = event;
    if (set.paired) used = planeWeights[2 * event] > 0 ? 2 * event : 2 * event + 1;
    FaultFit fit = fitFault(set.faults[used], result.stress.tensor);
    fit.fault = used;
    sum += fit.misfit;
    result.fits.push_back(fit);
  }
  result.meanMisfit = sum / static_cast<double>(events);
  return result;
}

}  // namespace orvanta::stress
