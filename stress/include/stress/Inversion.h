// The stress inversion: from faults and their slips to the principal
// stresses and the shape ratio of one uniform stress tensor.
//
// Model (Wallace 1951, Bott 1959): every fault slips along the shear
// traction that one uniform stress tensor resolves on its plane.
//
// Sign and frame: stresses are compression positive, as geologists count
// them; sigma1 is the most compressive principal stress (the largest
// eigenvalue), sigma3 the least. Frame north, east, down as in Faults.h.
// With n the fault's normal up into the hanging block, the traction is
// t = sigma n, its shear part tau = t - (n.t) n, and the hanging block
// slips along -tau: compression pushes the hanging block down a normal
// fault whose sigma1 is vertical.
//
// Normalisation: the isotropic part and the scale of the tensor leave every
// slip direction unchanged and cannot be resolved. The tensor reported is
// the deviatoric one with trace 0 and sigma1 - sigma3 = 1, so its principal
// values are (2 - phi)/3, (2 phi - 1)/3 and -(1 + phi)/3, with the shape
// ratio phi = (sigma2 - sigma3)/(sigma1 - sigma3) from 0 (sigma2 = sigma3)
// to 1 (sigma2 = sigma1). The Mohr diagram's normal and shear stresses are
// those of this tensor.
//
// Method, in two steps:
// 1. The linear step of Michael (1984, "Determination of stress from slip
//    data: faults and folds", J. Geophys. Res. 89(B13), 11517-11526, its linear
//    inversion): five unknowns, the deviatoric tensor with trace 0 (its
//    coordinates in an orthonormal basis of such tensors), and for each
//    fault the linear equations tau = -slip, which assume the same shear
//    magnitude, 1, on every fault. Solved as least squares by Householder
//    QR with column pivoting; each fault gives two equations, along its
//    slip and along the in-plane direction at right angles to it (the third
//    component, along the normal, is 0 = 0).
// 2. The refinement: the least of the angular criterion of Angelier (1979,
//    "Determination of the mean principal directions of stresses for a given
//    fault population", Tectonophysics 56, T17-T26), sum_i w_i (1 - cos
//    beta_i), beta_i the angle between the observed slip and the predicted
//    one, -tau_i/|tau_i|, over the orientation and phi: the best minimum
//    the search reaches, not the one nearest the linear step.
//    Where a fault's shear vanishes the predicted slip is undefined and
//    cos beta takes every value from -1 to 1 around that tensor (a singular
//    point: the tensor can settle there with that fault's misfit anywhere).
//    The rule: cos beta = along/|tau| is taken as along/r, r = |tau| from
//    the smoothing shear d = kSmoothingShear (0.005 of the Frobenius norm of
//    the deviatoric tensor, 0.0035 to 0.0041 of sigma1 - sigma3) up, and
//    r = (|tau|^2 + d^2)/(2 d) below it (r >= d/2, equal to |tau| with its
//    derivative at |tau| = d): the cosine weighted by 2 d |tau|/(|tau|^2 +
//    d^2) where the shear is small, in the way Delvaux and Sperner (2003,
//    "New aspects of tectonic stress inversion with reference to the TENSOR
//    program", Geol. Soc. London Spec. Publ. 212, 75-100, their function
//    F5) weigh the misfit by the shear stress so that planes of vanishing
//    shear do not decide the tensor. The criterion is then continuous with
//    its first derivatives everywhere; a fault of vanishing shear counts as
//    misfit by 90 degrees (1 - cos = 1, the mean over the directions the
//    predicted slip takes around that point), so the tensor gains nothing
//    by settling there; and a fault of shear d or more counts exactly, so
//    faults that slip along the resolved shear of a tensor give that tensor
//    back. A result that still leaves used faults below kLeastShear (0.003
//    of sigma1 - sigma3; the pull of the other faults can hold a fault
//    within d of its singular point) is descended again from there with an
//    exterior penalty (Fiacco and McCormick 1968, "Nonlinear Programming:
//    Sequential Unconstrained Minimization Techniques", Wiley) on the shear
//    s of each such fault, mu w (1 - s/d)^2 for s below d, which leaves
//    the direction of its slip free: mu 1, then ten times heavier each
//    round for the faults still below, up to four rounds.
//    The search, after the grid search of Gephart and Forsyth (1984, "An
//    improved method for determining the regional stress tensor using
//    earthquake focal mechanism data", J. Geophys. Res. 89(B11), 9305-9320)
//    and the rotational search of Delvaux and Sperner (2003): starts at the
//    linear step (for two-plane events also the linear step on the second
//    planes) and at the best 12 points of a coarse grid, sigma1 along 180
//    directions of a hemisphere (a Fibonacci lattice, 10.7 degrees apart),
//    sigma2 turned about it in 16 steps of 11.25 degrees, phi 0, 0.1, .., 1,
//    each point at least 0.25 (about 14 degrees of turn) in the unit
//    coordinates from those kept before it; a local descent from each start;
//    the least criterion kept. Cost: the grid is 29,000 evaluations of the
//    criterion over at most kScreenEvents (400) events (an evenly spaced
//    subset of a larger set), and 14 descents: 25 to 80 ms for 70 events in
//    a Release build; a set of more than 400 events descends from every
//    start on that subset and on the whole set from the best two only (for
//    100,000 faults 0.1 to 0.2 s of CPU in all). The bootstrap descends
//    from the whole set's minima only (Bootstrap.h).
//    The local descent: Gauss-Newton on the residuals (p, q)/|tau| - (1, 0)
//    (p, q the shear along and across the observed slip; half their squares
//    sum to 1 - cos beta), below d on the gradient of the smoothed term
//    with w (a a' + b b')/r^2 as its matrix, kept at unit norm, each step
//    taken at right angles to the current tensor, halved until the
//    criterion falls (each try is tested by the pass over the faults that
//    computes the next step). Stop rule: a step below the tolerance (1e-12)
//    is convergence, and so is a step below 1e-6 halved 40 times without
//    lowering the criterion (its rounding hides any change); a longer step
//    that cannot lower it, or 2000 passes over the faults, end the descent
//    with the best tensor reached and a warning saying how far it got.
//
// phi at 0 or 1 is a result like any other: the two equal principal values
// leave their axes undefined (sigma2 and sigma3 at phi 0, sigma1 and sigma2
// at phi 1; only the plane at right angles to the third axis is known).
// StressState::undefined marks them when phi lies within 0.0005 of 0 or 1
// (phi printed to three decimals reads 0.000 or 1.000).
//
// Two-plane events (`FaultSet::paired`): PlaneChoice::First uses the first
// plane of each event. PlaneChoice::Best follows the iterative joint
// inversion of Vavrycuk (2014, "Iterative joint inversion for stress and
// fault orientations from focal mechanisms", Geophys. J. Int. 199, 69-77):
// starting from each start of the search, each round
// picks per event the plane that the current tensor makes more unstable,
// the one with the larger Coulomb stress tau - mu sigma_n (normalised
// tensor, mu = 0.6; Vavrycuk's instability I is an increasing linear
// function of it for a given tensor, and the isotropic part and the scale
// cancel between the two planes of an event), then refines on the picked
// planes; the rounds end when no pick changes, or when the picks come back
// to those of an earlier round (a cycle, met with scattered data): the
// round of that cycle whose refined tensor has the least criterion is then
// the result. 20 rounds without either are reported as not converged
// (the best round's tensor, with a warning). Each start of the search runs
// its own rounds; the criteria compared are those on each start's planes.
//
// Degenerate sets are orientation::DomainError (StressInversion) saying why, never a
// number: fewer than four events, fewer than four different faults, all
// faults parallel, all faults holding one axis and slipping at right angles
// to it (the stress along that axis is free), or any other set whose
// equations leave a direction of the tensor free (a rank below 5 in the
// linear step or below 4 in the refinement at every start, at a relative
// tolerance of 1e-10 on the squared singular values).
#pragma once

#include <Eigen/Dense>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "stress/Faults.h"

namespace orvanta::stress {

enum class PlaneChoice { First, Best };

// Coulomb friction for PlaneChoice::Best.
inline constexpr double kFriction = 0.6;

// A stress tensor in the normalisation above, its principal axes by name
// (0: sigma1, 1: sigma2, 2: sigma3; unit vectors, lower hemisphere as
// Faults.h's lowerHemisphere fixes them), their principal values and phi.
// `undefined` marks the axes that phi at 0 or 1 leaves undefined (above);
// their `axes` are then one choice among the lines of a plane.
struct StressState {
  Eigen::Matrix3d tensor = Eigen::Matrix3d::Zero();
  std::array<Eigen::Vector3d, 3> axes{};
  std::array<double, 3> values{};
  double phi = 0;
  std::array<bool, 3> undefined{};
};

// How close phi must come to 0 or 1 for StressState::undefined.
inline constexpr double kPhiAtEnd = 0.0005;
// The least shear (of the tensor normalised to sigma1 - sigma3 = 1) a used
// fault keeps under a result, and the shear d (per unit of the deviatoric
// tensor's Frobenius norm) that smooths the refinement's cosine.
inline constexpr double kLeastShear = 0.003;
inline constexpr double kSmoothingShear = 0.005;

// The normalised stress state of any symmetric compression-positive tensor
// whose sigma1 and sigma3 differ. Fails with orientation::DomainError
// (StressInversion) for an isotropic tensor.
StressState stressState(const Eigen::Matrix3d& tensor);

// How the refinement ended.
// (The descent that gave the result; `starts` counts the descents run.)
struct IterationStatus {
  bool converged = false;
  int iterations = 0;      // passes over the faults (steps and tries), over all rounds
  int planeRounds = 1;     // rounds of plane picking (1 without PlaneChoice::Best)
  double lastStep = 0;     // norm of the last step (unit tensor; radians of turn)
  int starts = 1;          // descents of the search
};

// One event as the tensor fits it.
struct FaultFit {
  std::size_t fault = 0;              // index into FaultSet::faults of the plane used
  Eigen::Vector3d predicted;          // unit, the predicted slip of the hanging block
  double misfit = 0;                  // degrees, 0..180, observed to predicted slip
  double normalStress = 0;            // n . sigma n of the normalised tensor
  double shearStress = 0;             // |tau| of the normalised tensor
};

struct Inversion {
  StressState linear;   // the linear step alone
  StressState stress;   // the refined tensor: the result
  IterationStatus status;
  std::vector<FaultFit> fits;  // one per event, in order
  double meanMisfit = 0;       // degrees, of `stress`
  double criterion = 0;        // sum over the events of 1 - cos(misfit), of `stress`
  // Sentences for the user: a descent that ran out of passes or rounds.
  std::vector<std::string> warnings;
  // The other minima the search reached whose criterion lies within 10%
  // of the result's, the best three at most: the bootstrap descends from
  // them too.
  std::vector<Eigen::Matrix3d> alternatives;
};

// Inverts a set of faults. Throws orientation::DomainError for a degenerate set (above).
Inversion invert(const FaultSet& set, PlaneChoice choice = PlaneChoice::First);

// The refinement by itself, for a caller with a tensor of its own (the
// refined method of the grid inversion): faults used as they are, each with
// its weight (0 leaves it out; any weight >= 0), from `start` (any symmetric
// tensor whose sigma1 and sigma3 differ, compression positive). With
// `search`, the multistart above from `start`, the linear step of the
// weighted faults and the coarse search; without, the local descent from
// `start` alone. The result's criterion is sum w (1 - cos beta) of the
// returned tensor; a descent that runs out of passes returns its best tensor
// with a warning. Throws orientation::DomainError (StressInversion) for weighted
// faults that cannot constrain the tensor (as invert does).
struct RefineOptions {
  bool search = true;
  double tolerance = 1e-12;  // the step (unit tensor) that ends a descent
  int maxPasses = 2000;      // passes over the faults that end a descent unconverged
};
struct Refinement {
  StressState stress;
  IterationStatus status;
  double criterion = 0;
  std::vector<std::string> warnings;
};
Refinement refineStress(const std::vector<Fault>& faults, const std::vector<double>& weights,
                        const Eigen::Matrix3d& start, const RefineOptions& options = {});

// The criterion the refinement minimises, sum w (1 - cos b~) with the
// smoothed cosine above, of weighted faults under a tensor of any scale.
double refinementCriterion(const std::vector<Fault>& faults, const std::vector<double>& weights,
                           const Eigen::Matrix3d& tensor);

// The fit of one fault to a tensor (any scale; the stresses are reported for
// the tensor as given).
FaultFit fitFault(const Fault& fault, const Eigen::Matrix3d& tensor);

}  // namespace orvanta::stress
