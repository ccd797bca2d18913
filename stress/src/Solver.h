// The inversion's machinery, shared by the single inversion and the
// bootstrap: the faults as rows of coefficients, the linear step, the
// refinement and the plane picking, each over per-fault weights (1 for a
// fault used once, a resample's count, 0 for a plane not picked).
#pragma once

#include <Eigen/Dense>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "stress/Inversion.h"

namespace orvanta::stress::detail {

using Vector5d = Eigen::Matrix<double, 5, 1>;

// The tensor of five unknowns (s11, s12, s13, s22, s23; s33 = -s11 - s22).
Eigen::Matrix3d tensorOf(const Vector5d& x);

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

struct Refined {
  Vector5d x;  // unit norm
  IterationStatus status;
  bool degenerate = false;  // the refinement's rank fell below 4
};

// Gauss-Newton on the angular criterion from x (any nonzero scale), steps
// below `tolerance` ending it.
Refined refine(const Rows& rows, const std::vector<double>& weights, Vector5d x,
               double tolerance);

// For paired sets: per event, the weight of the event on the plane that x
// makes more unstable, 0 on the other. Returns whether any pick changed.
bool pickPlanes(const Rows& rows, const std::vector<double>& eventWeights, const Vector5d& x,
                std::vector<double>& planeWeights);

// The refinement of weighted events from `start`, with the plane rounds of
// PlaneChoice::Best for paired sets (picks made with `start` first).
// `planeWeights` ends as the weights of the planes used.
Refined solve(const Rows& rows, bool paired, PlaneChoice choice,
              const std::vector<double>& eventWeights, const Vector5d& start, double tolerance,
              std::vector<double>& planeWeights);

}  // namespace orvanta::stress::detail
