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
//    inversion): five unknowns, the deviatoric tensor
//    with trace 0 (s11, s12, s13, s22, s23; s33 = -s11 - s22), and for each
//    fault the linear equations tau = -slip, which assume the same shear
//    magnitude, 1, on every fault. Solved as least squares by Householder
//    QR with column pivoting; each fault gives two equations, along its
//    slip and along the in-plane direction at right angles to it (the third
//    component, along the normal, is 0 = 0).
// 2. The refinement: the misfit angle beta_i between the observed slip and
//    the predicted one, -tau_i/|tau_i|, does not depend on |tau_i|. The
//    refinement minimises sum_i |s_i + tau_i/|tau_i||^2 = sum_i 4
//    sin^2(beta_i / 2), the angular criterion of Angelier (1979,
//    "Determination of the mean principal directions of stresses for a given
//    fault population", Tectonophysics 56, T17-T26), by Gauss-Newton from
//    the linear step's tensor, kept at unit norm (the norm of the five
//    unknowns; the criterion does not change with scale, so each step is
//    taken at right angles to the current tensor and the scale direction of
//    the Gauss-Newton matrix is left out), each step halved until the
//    criterion falls (each try is tested by the pass over the faults that
//    computes the next step). Where a fault's shear |tau_i| falls below 1e-3 of the
//    unit tensor, -tau_i/1e-3 stands for the predicted slip, so that the
//    criterion stays continuous where that fault's shear vanishes (a fault
//    far off the others would otherwise draw the tensor there).
//    Faults that slip exactly along the resolved shear of a tensor have
//    criterion 0 there, so the refinement gives that tensor back whatever
//    their shear magnitudes; the linear step alone does not, and its bias
//    in phi and the axes grows with the spread of the magnitudes.
//    Stop rule: a Gauss-Newton step below 1e-12 is convergence, and so is a
//    step below 1e-6 halved 40 times without lowering the criterion (its
//    rounding hides any change); a longer step that cannot lower it, or 2000
//    passes over the faults (scattered data converge slowly: Gauss-Newton
//    is linear when the misfits are large), end the refinement as not
//    converged, with the tensor reached.
//
// Two-plane events (`FaultSet::paired`): PlaneChoice::First uses the first
// plane of each event. PlaneChoice::Best follows the iterative joint
// inversion of Vavrycuk (2014, "Iterative joint inversion for stress and
// fault orientations from focal mechanisms", Geophys. J. Int. 199, 69-77):
// starting from the linear step on the first planes, each round
// picks per event the plane that the current tensor makes more unstable,
// the one with the larger Coulomb stress tau - mu sigma_n (normalised
// tensor, mu = 0.6; Vavrycuk's instability I is an increasing linear
// function of it for a given tensor, and the isotropic part and the scale
// cancel between the two planes of an event), then refines on the picked
// planes; the rounds end when no pick changes, or when the picks come back
// to those of an earlier round (a cycle, met with scattered data): the
// round of that cycle whose refined tensor has the least criterion is then
// the result. 20 rounds without either are reported as not converged.
//
// Degenerate sets are orientation::DomainError (StressInversion) saying why, never a
// number: fewer than four events, fewer than four different faults, all
// faults parallel, all faults holding one axis and slipping at right angles
// to it (the stress along that axis is free), or any other set whose
// equations leave a direction of the tensor free (a rank below 5 in the
// linear step or below 4 in the refinement, at a relative tolerance of
// 1e-10 on the squared singular values).
#pragma once

#include <Eigen/Dense>
#include <array>
#include <cstddef>
#include <vector>

#include "stress/Faults.h"

namespace orvanta::stress {

enum class PlaneChoice { First, Best };

// Coulomb friction for PlaneChoice::Best.
inline constexpr double kFriction = 0.6;

// A stress tensor in the normalisation above, its principal axes by name
// (0: sigma1, 1: sigma2, 2: sigma3; unit vectors, lower hemisphere as
// Faults.h's lowerHemisphere fixes them), their principal values and phi.
struct StressState {
  Eigen::Matrix3d tensor = Eigen::Matrix3d::Zero();
  std::array<Eigen::Vector3d, 3> axes{};
  std::array<double, 3> values{};
  double phi = 0;
};

// The normalised stress state of any symmetric compression-positive tensor
// whose sigma1 and sigma3 differ. Fails with orientation::DomainError
// (StressInversion) for an isotropic tensor.
StressState stressState(const Eigen::Matrix3d& tensor);

// How the refinement ended.
struct IterationStatus {
  bool converged = false;
  int iterations = 0;      // passes over the faults (steps and tries), over all rounds
  int planeRounds = 1;     // rounds of plane picking (1 without PlaneChoice::Best)
  double lastStep = 0;     // norm of the last step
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
  double meanMisfit = 0;       // degrees
};

// Inverts a set of faults. Throws orientation::DomainError for a degenerate set (above).
Inversion invert(const FaultSet& set, PlaneChoice choice = PlaneChoice::First);

// The fit of one fault to a tensor (any scale; the stresses are reported for
// the tensor as given).
FaultFit fitFault(const Fault& fault, const Eigen::Matrix3d& tensor);

}  // namespace orvanta::stress
