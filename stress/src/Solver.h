// The inversion's machinery, shared by the single inversion, the bootstrap
// and the public refinement: the faults as rows of coefficients, the linear
// step, the local descent, the coarse search, the multistart and the plane
// picking, each over per-fault weights (1 for a fault used once, a
// resample's count, 0 for a plane not picked).
#pragma once

#include <Eigen/Dense>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "stress/Inversion.h"

namespace orvanta::stress::detail {

using Vector5d = Eigen::Matrix<double, 5, 1>;

inline constexpr double kDegree = 0.017453292519943295;  // pi/180
inline constexpr double kSmoothing = kSmoothingShear;
inline constexpr int kGridStarts = 12;
// Passes over the faults after which a descent stops unconverged.
inline constexpr int kMaxPasses = 2000;
inline constexpr std::size_t kScreenEvents = 400;
inline constexpr std::size_t kFullDescents = 2;

// The five unknowns are the coordinates of the deviatoric tensor in an
// orthonormal basis of the symmetric tensors with trace 0 (the Frobenius
// product): E0 = (e1e1' - e2e2')/sqrt 2, E1 = (e1e1' + e2e2' - 2 e3e3')/sqrt 6,
// E2, E3, E4 = (e1e2' + e2e1')/sqrt 2, (e1e3' + ...)/sqrt 2, (e2e3' + ...)/sqrt 2.
// So |x| is the Frobenius norm of the deviatoric tensor, from 0.707 to
// 0.816 times sigma1 - sigma3 (phi 0 or 1 and phi 0.5).
Eigen::Matrix3d tensorOf(const Vector5d& x);
// The coordinates of a tensor's deviatoric part.
Vector5d coordinatesOf(const Eigen::Matrix3d& tensor);

// Per fault, three rows of coefficients over the five unknowns, stored one
// array per unknown so that passes over the faults stream through memory:
//   along(x)  = -slip . sigma n   (the shear along the observed slip)
//   across(x) =  b . sigma n      (b = normal x slip, in the plane)
//   normal(x) =  n . sigma n      (the normal stress)
// (along, across) are the coordinates of -tau in the plane's frame, so
// |tau| = hypot(along, across) and cos(beta) = along / |tau|.
struct Rows {
  std::array<std::vector<double>, 5> along, across, normal;
  std::size_t size() const { return along[0].size(); }
};

Rows rowsOf(const std::vector<Fault>& faults);

// Why a set of weighted faults cannot constrain the tensor, or nothing.
std::optional<std::string> degeneracy(const std::vector<Fault>& faults,
                                      const std::vector<double>& weights);

// The linear step on weighted faults, or nothing when its rank is below 5.
std::optional<Vector5d> linearStep(const Rows& rows, const std::vector<double>& weights);

// The angular criterion of weighted faults at x (unit norm) with the
// Gauss-Newton matrix J'J and vector J'r of its residuals, the sums `refine`
// steps on; for solvers that add terms of their own (the damped grid).
struct GaussNewton {
  double criterion = 0;
  Eigen::Matrix<double, 5, 5> matrix;
  Vector5d vector;
};
GaussNewton gaussNewton(const Rows& rows, const std::vector<double>& weights, const Vector5d& x);

// The refinement's criterion at x (any nonzero scale): sum w (1 - cos b~)
// with the smoothed cosine of Inversion.h.
double criterionAt(const Rows& rows, const std::vector<double>& weights, const Vector5d& x);

struct Refined {
  Vector5d x;  // unit norm
  IterationStatus status;
  bool degenerate = false;  // the refinement's rank fell below 4
  double criterion = 0;     // criterionAt(x) on the planes used
};

// Gauss-Newton on the smoothed angular criterion from x (any nonzero
// scale), steps below `tolerance` ending it. `penalties`, when given, are
// the guard's penalties per fault (Inversion.h).
Refined refine(const Rows& rows, const std::vector<double>& weights, Vector5d x,
               double tolerance, const std::vector<double>* penalties = nullptr,
               int maxPasses = kMaxPasses);

// For paired sets: per event, the weight of the event on the plane that x
// makes more unstable, 0 on the other. Returns whether any pick changed.
bool pickPlanes(const Rows& rows, const std::vector<double>& eventWeights, const Vector5d& x,
                std::vector<double>& planeWeights);

// The refinement of weighted events from `start`, with the plane rounds of
// PlaneChoice::Best for paired sets (picks made with `start` first).
// `planeWeights` ends as the weights of the planes used.
Refined solve(const Rows& rows, bool paired, PlaneChoice choice,
              const std::vector<double>& eventWeights, const Vector5d& start, double tolerance,
              std::vector<double>& planeWeights,
              const std::vector<double>* penalties = nullptr, int maxPasses = kMaxPasses);

// The coarse search: the tensors of a grid over the orientations and phi
// whose criterion is least, at most `count`, each far from the others.
std::vector<Vector5d> coarseStarts(const Rows& rows, bool paired, PlaneChoice choice,
                                   const std::vector<double>& eventWeights, int count);

// The multistart: a descent (solve) from every start, the results best
// first, those that reached the same tensor once. A set of more than
// kScreenEvents events descends from each start on an evenly spaced subset
// of its events first, and on the whole set from the best kFullDescents of
// those only. `planeWeights` ends as those of the first minimum.
struct Minimum {
  Refined refined;
  std::vector<double> planeWeights;
};
std::vector<Minimum> multistart(const Rows& rows, bool paired, PlaneChoice choice,
                                const std::vector<double>& eventWeights,
                                const std::vector<Vector5d>& starts, double tolerance,
                                const std::vector<double>* penalties = nullptr,
                                int maxPasses = kMaxPasses);

// The multistart, then the guard against vanishing shear (Inversion.h):
// the best minimum, and up to three others within 10% of its criterion.
struct Search {
  Minimum best;
  std::vector<Vector5d> alternatives;
};
Search search(const Rows& rows, bool paired, PlaneChoice choice,
              const std::vector<double>& eventWeights, const std::vector<Vector5d>& starts,
              double tolerance, int maxPasses = kMaxPasses);

// A sentence for a descent that did not converge, saying how far it got.
std::optional<std::string> warning(const IterationStatus& status);

}  // namespace orvanta::stress::detail
