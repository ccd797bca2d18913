#include "stress/Inversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Solver.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace detail {
namespace {

using Matrix5d = Eigen::Matrix<double, 5, 5>;
using Matrix4d = Eigen::Matrix4d;

constexpr int kMaxPlaneRounds = 20;
// Squared singular values below this fraction of the largest count as zero.
constexpr double kRankTolerance = 1e-10;
// A step shorter than this that cannot lower the criterion ends at its
// minimum: the criterion's rounding hides the change.
constexpr double kFlatStep = 1e-6;
constexpr double kRootHalf = std::numbers::sqrt2 / 2;
constexpr double kRootSixth = 0.40824829046386301637;  // 1/sqrt(6)
// Rounds of the penalty on the faults a result leaves below kLeastShear.
constexpr int kPenaltyRounds = 4;
// The coarse search: sigma1 directions, turns of sigma2 about sigma1, phi
// values, the starts kept and their least distance apart (unit coordinates).
constexpr int kGridAxes = 180;
constexpr int kGridTurns = 16;
constexpr int kGridPhis = 11;
constexpr double kGridSeparation = 0.25;
// Minima closer than this (unit coordinates) are one.
constexpr double kSameMinimum = 1e-6;
// Other minima within this fraction of the best criterion, at most
// kAlternatives of them, are kept for the bootstrap.
constexpr double kAlternativeMargin = 0.1;
constexpr std::size_t kAlternatives = 3;

// Coefficients of u . sigma v over the five unknowns (Solver.h's basis).
std::array<double, 5> bilinear(const Eigen::Vector3d& u, const Eigen::Vector3d& v) {
  const double xx = u.x() * v.x(), yy = u.y() * v.y(), zz = u.z() * v.z();
  return {kRootHalf * (xx - yy), kRootSixth * (xx + yy - 2.0 * zz),
          kRootHalf * (u.x() * v.y() + u.y() * v.x()), kRootHalf * (u.x() * v.z() + u.z() * v.x()),
          kRootHalf * (u.y() * v.z() + u.z() * v.y())};
}

std::string lineWords(const Eigen::Vector3d& axis) {
  const TrendPlunge line = trendPlunge(lowerHemisphere(axis));
  return "trend " + orientation::numberText(std::round(line.trend * 10) / 10) + ", plunge " +
         orientation::numberText(std::round(line.plunge * 10) / 10);
}

// The smoothed cosine's denominator (Inversion.h): the shear s itself from
// the smoothing shear d up, (s^2 + d^2)/(2 d) below it; given s^2 and d.
inline double shearOrSmoothed(double squared, double d) {
  return squared >= d * d ? std::sqrt(squared) : (squared + d * d) / (2.0 * d);
}

// The criterion's sums over the faults, in four lanes added in a fixed order
// (the same bytes with any compiler's vectorisation): the criterion
// sum w (1 - p/r), r = shearOrSmoothed, and with derivatives the gradient
// and a Gauss-Newton matrix over the unknowns. Where r is the shear, the
// residuals (p, q)/s - (1, 0) (half their squares sum to 1 - p/s) give the
// matrix sum w J'J and the gradient sum w J'res; below the smoothing shear
// the gradient is that of 1 - p/r and the matrix w (a a' + b b')/r^2, which
// only scales the step. d is the smoothing shear times |x|, so the
// criterion does not change with scale; its derivative along x is left
// out, as every step is taken at right angles to x.
struct Sums {
  double criterion = 0;
  Matrix5d matrix = Matrix5d::Zero();
  Vector5d vector = Vector5d::Zero();
};

template <bool kDerivatives>
Sums accumulate(const Rows& rows, const std::vector<double>& weights, const Vector5d& x,
                const std::vector<double>* penalties = nullptr) {
  constexpr int kLanes = 4;
  constexpr int kTerms = 1 + 15 + 5;
  double lanes[kTerms][kLanes] = {};
  const double x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4];
  const double norm = x.norm();
  const std::size_t n = rows.size();
  const auto add = [&](std::size_t i, int lane) {
    const double w = weights[i];
    if (w == 0) return;
    const double d = kSmoothing * norm;
    const double d2 = d * d;
    const double p = rows.along[0][i] * x0 + rows.along[1][i] * x1 + rows.along[2][i] * x2 +
                     rows.along[3][i] * x3 + rows.along[4][i] * x4;
    const double q = rows.across[0][i] * x0 + rows.across[1][i] * x1 +
                     rows.across[2][i] * x2 + rows.across[3][i] * x3 +
                     rows.across[4][i] * x4;
    const double squared = p * p + q * q;
    if (squared >= d2) {
      // Jacobian t g'/s^2, t the unit vector across the prediction and
      // g = p b - q a (a, b the rows along and across).
      const double inverseSquared = 1.0 / squared;
      const double inverse = std::sqrt(inverseSquared);
      lanes[0][lane] += w * (1.0 - p * inverse);
      if constexpr (kDerivatives) {
        double g[5];
        for (int k = 0; k < 5; ++k) g[k] = p * rows.across[k][i] - q * rows.along[k][i];
        const double matrixWeight = w * inverseSquared * inverseSquared;
        int term = 1;
        for (int k = 0; k < 5; ++k) {
          const double wg = matrixWeight * g[k];
          for (int l = k; l < 5; ++l) lanes[term++][lane] += wg * g[l];
        }
        const double vectorWeight = w * inverseSquared * (q * inverse);
        for (int k = 0; k < 5; ++k) lanes[16 + k][lane] += vectorWeight * g[k];
      }
    } else {
      // r = (s^2 + d^2)/(2 d): the gradient of 1 - p/r is
      // -a/r + p (p a + q b)/(d r^2).
      const double r = (squared + d2) / (2.0 * d);
      lanes[0][lane] += w * (1.0 - p / r);
      if constexpr (kDerivatives) {
        const double matrixWeight = w / (r * r);
        int term = 1;
        for (int k = 0; k < 5; ++k) {
          for (int l = k; l < 5; ++l) {
            lanes[term++][lane] += matrixWeight * (rows.along[k][i] * rows.along[l][i] +
                                                   rows.across[k][i] * rows.across[l][i]);
          }
        }
        const double bend = w * p / (d * r * r);
        for (int k = 0; k < 5; ++k) {
          lanes[16 + k][lane] += -w / r * rows.along[k][i] +
                                 bend * (p * rows.along[k][i] + q * rows.across[k][i]);
        }
      }
    }
    if (penalties != nullptr && (*penalties)[i] > 0 && squared < d2 && squared > 0) {
      // The guard's penalty w mu (1 - s/d)^2 on a fault's shear s below d:
      // residual sqrt(2 w mu) (1 - s/d), Jacobian -sqrt(2 w mu) grad(s)/d,
      // grad(s) = (p a + q b)/s.
      const double mu = w * (*penalties)[i];
      const double shear = std::sqrt(squared);
      const double shortfall = 1.0 - shear / d;
      lanes[0][lane] += mu * shortfall * shortfall;
      if constexpr (kDerivatives) {
        double g[5];
        for (int k = 0; k < 5; ++k) {
          g[k] = (p * rows.along[k][i] + q * rows.across[k][i]) / (shear * d);
        }
        int term = 1;
        for (int k = 0; k < 5; ++k) {
          for (int l = k; l < 5; ++l) lanes[term++][lane] += 2.0 * mu * g[k] * g[l];
        }
        for (int k = 0; k < 5; ++k) lanes[16 + k][lane] += -2.0 * mu * shortfall * g[k];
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

// Four orthonormal columns at right angles to the unit vector x: the
// Householder reflection that takes x to an axis, without that axis.
Eigen::Matrix<double, 5, 4> tangentBasis(const Vector5d& x) {
  int largest = 0;
  for (int k = 1; k < 5; ++k) {
    if (std::abs(x[k]) > std::abs(x[largest])) largest = k;
  }
  Vector5d v = x;
  v[largest] += x[largest] < 0 ? -1.0 : 1.0;
  const Matrix5d reflection = Matrix5d::Identity() - (2.0 / v.squaredNorm()) * v * v.transpose();
  Eigen::Matrix<double, 5, 4> basis;
  for (int k = 0, column = 0; k < 5; ++k) {
    if (k != largest) basis.col(column++) = reflection.col(k);
  }
  return basis;
}

// The rows of some faults, in the order given.
Rows rowsAt(const Rows& rows, const std::vector<std::size_t>& faults) {
  Rows subset;
  for (int k = 0; k < 5; ++k) {
    for (const std::size_t i : faults) {
      subset.along[k].push_back(rows.along[k][i]);
      subset.across[k].push_back(rows.across[k][i]);
      subset.normal[k].push_back(rows.normal[k][i]);
    }
  }
  return subset;
}

}  // namespace

Eigen::Matrix3d tensorOf(const Vector5d& x) {
  const double a = kRootHalf * x[0], b = kRootSixth * x[1];
  const double xy = kRootHalf * x[2], xz = kRootHalf * x[3], yz = kRootHalf * x[4];
  Eigen::Matrix3d tensor;
  tensor << a + b, xy, xz, xy, -a + b, yz, xz, yz, -2.0 * b;
  return tensor;
}

Vector5d coordinatesOf(const Eigen::Matrix3d& t) {
  Vector5d x;
  x << kRootHalf * (t(0, 0) - t(1, 1)), kRootSixth * (t(0, 0) + t(1, 1) - 2.0 * t(2, 2)),
      kRootHalf * (t(0, 1) + t(1, 0)), kRootHalf * (t(0, 2) + t(2, 0)),
      kRootHalf * (t(1, 2) + t(2, 1));
  return x;
}

double criterionAt(const Rows& rows, const std::vector<double>& weights, const Vector5d& x) {
  return accumulate<false>(rows, weights, x).criterion;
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

GaussNewton gaussNewton(const Rows& rows, const std::vector<double>& weights, const Vector5d& x) {
  const Sums sums = accumulate<true>(rows, weights, x);
  return {sums.criterion, sums.matrix, sums.vector};
}

Refined refine(const Rows& rows, const std::vector<double>& weights, Vector5d x,
               double tolerance, const std::vector<double>* penalties, int maxPasses) {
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
  double criterion = 0;
  for (int pass = 0; pass < maxPasses; ++pass) {
    result.status.iterations = pass + 1;
    const Sums sums = accumulate<true>(rows, weights, x, penalties);
    criterion = sums.criterion;
    if (trying && !(sums.criterion < fromCriterion)) {
      // The step did not lower the criterion: halve it.
      if (++halvings > 40) {
        // No step along the direction lowers the criterion: a minimum, when
        // the step is as short as rounding in the criterion can hide.
        result.status.converged = length < kFlatStep;
        x = from;
        criterion = fromCriterion;
        break;
      }
      delta *= 0.5;
      result.status.lastStep = delta.norm();
      x = (from + delta).normalized();
      continue;
    }
    trying = false;
    halvings = 0;
    // The step at right angles to x: the criterion does not change with
    // scale.
    const Eigen::Matrix<double, 5, 4> basis = tangentBasis(x);
    const Matrix4d matrix = basis.transpose() * sums.matrix * basis;
    const Eigen::Vector4d vector = basis.transpose() * sums.vector;
    const Eigen::SelfAdjointEigenSolver<Matrix4d> eigen(matrix);
    const Eigen::Vector4d values = eigen.eigenvalues();
    if (eigen.info() != Eigen::Success || !(values[3] > 0) ||
        values[0] <= kRankTolerance * values[3]) {
      result.degenerate = true;
      break;
    }
    Eigen::Vector4d step = Eigen::Vector4d::Zero();
    for (int k = 0; k < 4; ++k) {
      const Eigen::Vector4d v = eigen.eigenvectors().col(k);
      step -= v * (v.dot(vector) / values[k]);
    }
    delta = basis * step;
    length = delta.norm();
    result.status.lastStep = length;
    if (length < tolerance) {
      const Vector5d next = (x + delta).normalized();
      const double there = accumulate<false>(rows, weights, next, penalties).criterion;
      if (there <= criterion) {
        x = next;
        criterion = there;
      }
      result.status.converged = true;
      break;
    }
    from = x;
    fromCriterion = sums.criterion;
    x = (x + delta).normalized();
    trying = true;
  }
  if (!result.status.converged && !result.degenerate && trying) {
    // Out of passes with a try not yet tested: the best tensor is the last
    // one tested.
    x = from;
    criterion = fromCriterion;
  }
  result.x = x;
  result.criterion = criterion;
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
              std::vector<double>& planeWeights, const std::vector<double>* penalties,
              int maxPasses) {
  planeWeights.assign(rows.size(), 0.0);
  if (!paired) {
    planeWeights = eventWeights;
    return refine(rows, planeWeights, start, tolerance, penalties, maxPasses);
  }
  for (std::size_t event = 0; event < eventWeights.size(); ++event) {
    planeWeights[2 * event] = eventWeights[event];
  }
  if (choice == PlaneChoice::First) return refine(rows, planeWeights, start, tolerance, penalties, maxPasses);

  // Each round: its picks (which plane of each event carries weight) and
  // the refined tensor. Picks that come back to those of an earlier round
  // close a cycle; its round of least criterion is the result.
  struct Round {
    std::vector<bool> second;
    Refined refined;
  };
  const auto picksOf = [&] {
    std::vector<bool> second(eventWeights.size());
    for (std::size_t event = 0; event < second.size(); ++event) {
      second[event] = planeWeights[2 * event + 1] > 0;
    }
    return second;
  };
  const auto usePicks = [&](const std::vector<bool>& second) {
    for (std::size_t event = 0; event < eventWeights.size(); ++event) {
      planeWeights[2 * event] = second[event] ? 0.0 : eventWeights[event];
      planeWeights[2 * event + 1] = second[event] ? eventWeights[event] : 0.0;
    }
  };
  std::vector<Round> rounds;
  Vector5d x = start;
  pickPlanes(rows, eventWeights, x, planeWeights);
  int steps = 0;
  for (int round = 1; round <= kMaxPlaneRounds; ++round) {
    Refined refined = refine(rows, planeWeights, x, tolerance, penalties, maxPasses);
    steps += refined.status.iterations;
    refined.status.iterations = steps;
    refined.status.planeRounds = round;
    if (refined.degenerate || !refined.status.converged) return refined;
    rounds.push_back({picksOf(), refined});
    x = refined.x;
    if (!pickPlanes(rows, eventWeights, x, planeWeights)) return refined;
    const std::vector<bool> picks = picksOf();
    const auto earlier = std::find_if(rounds.begin(), rounds.end(),
                                      [&](const Round& r) { return r.second == picks; });
    if (earlier != rounds.end()) {
      const auto least = std::min_element(earlier, rounds.end(), [](const Round& a, const Round& b) {
        return a.refined.criterion < b.refined.criterion;
      });
      usePicks(least->second);
      Refined result = least->refined;
      result.status.iterations = steps;
      result.status.planeRounds = round;
      return result;
    }
  }
  // No fixed choice and no cycle: the round of least criterion, not
  // converged.
  const auto least = std::min_element(rounds.begin(), rounds.end(), [](const Round& a, const Round& b) {
    return a.refined.criterion < b.refined.criterion;
  });
  usePicks(least->second);
  Refined result = least->refined;
  result.status.iterations = steps;
  result.status.planeRounds = kMaxPlaneRounds;
  result.status.converged = false;
  return result;
}

std::vector<Vector5d> coarseStarts(const Rows& rows, bool paired, PlaneChoice choice,
                                   const std::vector<double>& eventWeights, int count) {
  // The events searched: all of them, or kScreenEvents evenly spaced among
  // those weighted.
  std::vector<std::size_t> used;
  for (std::size_t event = 0; event < eventWeights.size(); ++event) {
    if (eventWeights[event] > 0) used.push_back(event);
  }
  if (used.size() > kScreenEvents) {
    std::vector<std::size_t> spaced(kScreenEvents);
    for (std::size_t k = 0; k < kScreenEvents; ++k) spaced[k] = used[k * used.size() / kScreenEvents];
    used.swap(spaced);
  }
  // Per event its planes: one, or two for PlaneChoice::Best (the more
  // unstable of them counts, as the descent picks it).
  const bool both = paired && choice == PlaneChoice::Best;
  const std::size_t planes = both ? 2 : 1;
  const std::size_t n = used.size();
  std::vector<std::array<double, 5>> along(n * planes), across(n * planes), normal(n * planes);
  std::vector<double> weight(n);
  for (std::size_t e = 0; e < n; ++e) {
    weight[e] = eventWeights[used[e]];
    for (std::size_t plane = 0; plane < planes; ++plane) {
      const std::size_t i = paired ? 2 * used[e] + plane : used[e];
      for (int k = 0; k < 5; ++k) {
        along[e * planes + plane][k] = rows.along[k][i];
        across[e * planes + plane][k] = rows.across[k][i];
        normal[e * planes + plane][k] = rows.normal[k][i];
      }
    }
  }

  struct Point {
    double criterion;
    Vector5d x;
  };
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(kGridAxes * kGridTurns * kGridPhis));
  const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
  std::array<double, kGridPhis> criteria{};
  for (int a = 0; a < kGridAxes; ++a) {
    // sigma1 on a Fibonacci lattice of the lower hemisphere.
    const double z = (a + 0.5) / kGridAxes;
    const double r = std::sqrt(1.0 - z * z);
    const Eigen::Vector3d sigma1(r * std::cos(golden * a), r * std::sin(golden * a), z);
    const Eigen::Vector3d across1 =
        sigma1.cross(std::abs(sigma1.x()) < 0.9 ? Eigen::Vector3d::UnitX() : Eigen::Vector3d::UnitY())
            .normalized();
    const Eigen::Vector3d other = sigma1.cross(across1);
    const std::array<double, 5> first = bilinear(sigma1, sigma1);
    const Vector5d one = Eigen::Map<const Vector5d>(first.data());
    for (int turn = 0; turn < kGridTurns; ++turn) {
      const double angle = std::numbers::pi * turn / kGridTurns;
      const Eigen::Vector3d sigma2 = std::cos(angle) * across1 + std::sin(angle) * other;
      const std::array<double, 5> second = bilinear(sigma2, sigma2);
      const Vector5d two = Eigen::Map<const Vector5d>(second.data());
      // The tensor sigma1 sigma1' + phi sigma2 sigma2' (values 1, phi, 0):
      // its coordinates, and so each plane's shears, are linear in phi.
      std::array<double, kGridPhis> phis{}, d{};
      for (int f = 0; f < kGridPhis; ++f) {
        phis[f] = static_cast<double>(f) / (kGridPhis - 1);
        d[f] = kSmoothing * (one + phis[f] * two).norm();
        criteria[f] = 0;
      }
      for (std::size_t e = 0; e < n; ++e) {
        double p[2][2] = {}, q[2][2] = {}, s[2][2] = {};
        for (std::size_t plane = 0; plane < planes; ++plane) {
          const std::size_t i = e * planes + plane;
          for (int k = 0; k < 5; ++k) {
            p[plane][0] += along[i][k] * one[k];
            p[plane][1] += along[i][k] * two[k];
            q[plane][0] += across[i][k] * one[k];
            q[plane][1] += across[i][k] * two[k];
            s[plane][0] += normal[i][k] * one[k];
            s[plane][1] += normal[i][k] * two[k];
          }
        }
        for (int f = 0; f < kGridPhis; ++f) {
          double pp = p[0][0] + phis[f] * p[0][1], qq = q[0][0] + phis[f] * q[0][1];
          if (both) {
            const double p2 = p[1][0] + phis[f] * p[1][1], q2 = q[1][0] + phis[f] * q[1][1];
            const double coulomb1 = std::sqrt(pp * pp + qq * qq) -
                                    kFriction * (s[0][0] + phis[f] * s[0][1]);
            const double coulomb2 = std::sqrt(p2 * p2 + q2 * q2) -
                                    kFriction * (s[1][0] + phis[f] * s[1][1]);
            if (coulomb2 > coulomb1) {
              pp = p2;
              qq = q2;
            }
          }
          criteria[f] += weight[e] * (1.0 - pp / shearOrSmoothed(pp * pp + qq * qq, d[f]));
        }
      }
      // phi 0 does not depend on sigma2: once per sigma1.
      for (int f = turn == 0 ? 0 : 1; f < kGridPhis; ++f) {
        points.push_back({criteria[f], (one + phis[f] * two).normalized()});
      }
    }
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const Point& a, const Point& b) { return a.criterion < b.criterion; });
  std::vector<Vector5d> starts;
  for (const Point& point : points) {
    if (static_cast<int>(starts.size()) >= count) break;
    const bool near = std::any_of(starts.begin(), starts.end(), [&](const Vector5d& kept) {
      return (kept - point.x).norm() < kGridSeparation;
    });
    if (!near) starts.push_back(point.x);
  }
  return starts;
}

std::vector<Minimum> multistart(const Rows& rows, bool paired, PlaneChoice choice,
                                const std::vector<double>& eventWeights,
                                const std::vector<Vector5d>& starts, double tolerance,
                                const std::vector<double>* penalties, int maxPasses) {
  std::vector<Minimum> found;
  const auto descend = [&](const Rows& on, const std::vector<double>& weights,
                           const Vector5d& start) {
    Minimum minimum;
    minimum.refined = solve(on, paired, choice, weights, start, tolerance, minimum.planeWeights,
                            &on == &rows ? penalties : nullptr, maxPasses);
    return minimum;
  };
  std::size_t used = 0;
  for (const double w : eventWeights) used += w > 0 ? 1 : 0;
  std::vector<Vector5d> full = starts;
  if (used > kScreenEvents && starts.size() > kFullDescents) {
    // Screening: every start on an evenly spaced subset of the events, the
    // best kFullDescents of the tensors reached go on to the whole set.
    std::vector<std::size_t> events, faults;
    for (std::size_t event = 0; event < eventWeights.size(); ++event) {
      if (eventWeights[event] > 0) events.push_back(event);
    }
    std::vector<double> weights;
    for (std::size_t k = 0; k < kScreenEvents; ++k) {
      const std::size_t event = events[k * events.size() / kScreenEvents];
      weights.push_back(eventWeights[event]);
      if (paired) {
        faults.push_back(2 * event);
        faults.push_back(2 * event + 1);
      } else {
        faults.push_back(event);
      }
    }
    const Rows subset = rowsAt(rows, faults);
    std::vector<Minimum> screened;
    for (const Vector5d& start : starts) screened.push_back(descend(subset, weights, start));
    std::stable_sort(screened.begin(), screened.end(), [](const Minimum& a, const Minimum& b) {
      if (a.refined.degenerate != b.refined.degenerate) return !a.refined.degenerate;
      return a.refined.criterion < b.refined.criterion;
    });
    full.clear();
    for (const Minimum& minimum : screened) {
      if (full.size() >= kFullDescents) break;
      const bool same = std::any_of(full.begin(), full.end(), [&](const Vector5d& x) {
        return (x - minimum.refined.x).norm() < kGridSeparation;
      });
      if (!same) full.push_back(minimum.refined.x);
    }
  }
  for (const Vector5d& start : full) {
    Minimum minimum = descend(rows, eventWeights, start);
    const bool same = std::any_of(found.begin(), found.end(), [&](const Minimum& other) {
      return (other.refined.x - minimum.refined.x).norm() < kSameMinimum;
    });
    if (!same) found.push_back(std::move(minimum));
  }
  // Best first: a descent that found a rank of 4 before any that did not,
  // then the least criterion; equal criteria keep the order of the starts.
  std::stable_sort(found.begin(), found.end(), [](const Minimum& a, const Minimum& b) {
    if (a.refined.degenerate != b.refined.degenerate) return !a.refined.degenerate;
    return a.refined.criterion < b.refined.criterion;
  });
  const int descents = static_cast<int>(starts.size() + (full.size() < starts.size() ? full.size() : 0));
  for (Minimum& minimum : found) minimum.refined.status.starts = descents;
  return found;
}

namespace {

// Penalises every weighted fault whose shear under x lies below
// kLeastShear (per unit of sigma1 - sigma3): a penalty of 1, or ten times
// the one it had; returns whether there was one.
bool penalise(const Rows& rows, const std::vector<double>& weights, const Vector5d& x,
              std::vector<double>& penalties) {
  const Eigen::Vector3d values =
      Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(tensorOf(x), Eigen::EigenvaluesOnly)
          .eigenvalues();
  const double range = values[2] - values[0];
  bool any = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (weights[i] <= 0) continue;
    double p = 0, q = 0;
    for (int k = 0; k < 5; ++k) {
      p += rows.along[k][i] * x[k];
      q += rows.across[k][i] * x[k];
    }
    if (std::hypot(p, q) < kLeastShear * range) {
      penalties[i] = penalties[i] == 0 ? 1.0 : 10.0 * penalties[i];
      any = true;
    }
  }
  return any;
}

}  // namespace

Search search(const Rows& rows, bool paired, PlaneChoice choice,
              const std::vector<double>& eventWeights, const std::vector<Vector5d>& starts,
              double tolerance, int maxPasses) {
  Search result;
  const std::vector<Minimum> found =
      multistart(rows, paired, choice, eventWeights, starts, tolerance, nullptr, maxPasses);
  result.best = found.front();
  // A result that leaves used faults below kLeastShear: descended again
  // from there with a penalty on the shear of those faults below the
  // smoothing shear, ten times heavier each round.
  std::vector<double> penalties(rows.size(), 0.0);
  for (int round = 0; round < kPenaltyRounds && !result.best.refined.degenerate; ++round) {
    if (!penalise(rows, result.best.planeWeights, result.best.refined.x, penalties)) break;
    Minimum again;
    const int descents = result.best.refined.status.starts + 1;
    again.refined = solve(rows, paired, choice, eventWeights, result.best.refined.x, tolerance,
                          again.planeWeights, &penalties, maxPasses);
    again.refined.status.starts = descents;
    if (again.refined.degenerate) break;
    result.best = std::move(again);
  }
  const double margin = found.front().refined.criterion * (1 + kAlternativeMargin);
  for (std::size_t k = 1; k < found.size() && result.alternatives.size() < kAlternatives; ++k) {
    if (!found[k].refined.degenerate && found[k].refined.criterion <= margin) {
      result.alternatives.push_back(found[k].refined.x);
    }
  }
  return result;
}

std::optional<std::string> warning(const IterationStatus& status) {
  if (status.converged) return std::nullopt;
  std::string text = "the refinement stopped before it converged, after " +
                     std::to_string(status.iterations) + " passes over the faults";
  if (status.planeRounds > 1) {
    text += " in " + std::to_string(status.planeRounds) + " rounds of plane picking";
  }
  return text + ", its last step turning the tensor by " +
         orientation::numberText(std::round(status.lastStep / kDegree * 1e4) / 1e4) +
         " degrees: the result is the best tensor it reached";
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
  if (state.phi < kPhiAtEnd) state.undefined = {false, true, true};
  if (state.phi > 1 - kPhiAtEnd) state.undefined = {true, true, false};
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
  // The starts: the linear step, on the second planes too, and the coarse
  // search.
  std::vector<detail::Vector5d> starts{*linear};
  if (set.paired) {
    std::vector<double> second(set.faults.size(), 0.0);
    for (std::size_t event = 0; event < events; ++event) second[2 * event + 1] = 1.0;
    if (const auto other = detail::linearStep(rows, second)) starts.push_back(*other);
  }
  for (const detail::Vector5d& x :
       detail::coarseStarts(rows, set.paired, choice, eventWeights, detail::kGridStarts)) {
    starts.push_back(x);
  }
  const detail::Search found =
      detail::search(rows, set.paired, choice, eventWeights, starts, 1e-12);
  const detail::Refined& refined = found.best.refined;
  if (refined.degenerate) {
    refuse("the faults leave a direction of the tensor free (rank below 4 at the best fit)");
  }
  planeWeights = found.best.planeWeights;
  if (const auto why = detail::degeneracy(set.faults, planeWeights)) refuse(*why);

  Inversion result;
  result.linear = stressState(detail::tensorOf(*linear));
  result.stress = stressState(detail::tensorOf(refined.x));
  result.status = refined.status;
  if (const auto why = detail::warning(refined.status)) result.warnings.push_back(*why);
  double sum = 0;
  for (std::size_t event = 0; event < events; ++event) {
    std::size_t used = event;
    if (set.paired) used = planeWeights[2 * event] > 0 ? 2 * event : 2 * event + 1;
    FaultFit fit = fitFault(set.faults[used], result.stress.tensor);
    fit.fault = used;
    sum += fit.misfit;
    result.criterion += 1.0 - std::cos(fit.misfit * detail::kDegree);
    result.fits.push_back(fit);
  }
  result.meanMisfit = sum / static_cast<double>(events);
  for (const detail::Vector5d& x : found.alternatives) {
    result.alternatives.push_back(stressState(detail::tensorOf(x)).tensor);
  }
  return result;
}

Refinement refineStress(const std::vector<Fault>& faults, const std::vector<double>& weights,
                        const Eigen::Matrix3d& start, const RefineOptions& options) {
  const auto refuse = [](const std::string& why) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion, "cannot refine the stress: " + why);
  };
  if (weights.size() != faults.size()) {
    refuse(orientation::numberText(static_cast<double>(weights.size())) + " weights for " +
           orientation::numberText(static_cast<double>(faults.size())) + " faults");
  }
  for (const double w : weights) {
    if (!(w >= 0) || !std::isfinite(w)) refuse("a weight is negative or not a finite number");
  }
  if (const auto why = detail::degeneracy(faults, weights)) refuse(*why);
  const detail::Rows rows = detail::rowsOf(faults);
  std::vector<detail::Vector5d> starts{detail::coordinatesOf(stressState(start).tensor)};
  if (options.search) {
    if (const auto linear = detail::linearStep(rows, weights)) starts.push_back(*linear);
    for (const detail::Vector5d& x :
         detail::coarseStarts(rows, false, PlaneChoice::First, weights, detail::kGridStarts)) {
      starts.push_back(x);
    }
  }
  const detail::Search found =
      detail::search(rows, false, PlaneChoice::First, weights, starts, options.tolerance,
                     options.maxPasses);
  if (found.best.refined.degenerate) {
    refuse("the faults leave a direction of the tensor free (rank below 4 at the best fit)");
  }
  Refinement result;
  result.stress = stressState(detail::tensorOf(found.best.refined.x));
  result.status = found.best.refined.status;
  if (const auto why = detail::warning(result.status)) result.warnings.push_back(*why);
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (weights[i] <= 0) continue;
    const FaultFit fit = fitFault(faults[i], result.stress.tensor);
    result.criterion += weights[i] * (1.0 - fit.predicted.dot(faults[i].slip));
  }
  return result;
}

double refinementCriterion(const std::vector<Fault>& faults, const std::vector<double>& weights,
                           const Eigen::Matrix3d& tensor) {
  return detail::criterionAt(detail::rowsOf(faults), weights, detail::coordinatesOf(tensor));
}

}  // namespace orvanta::stress
