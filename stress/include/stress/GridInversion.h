// The damped stress inversion over a grid of nodes (Hardebeck and Michael
// 2006, "Damped regional-scale stress inversions", J. Geophys. Res. 111,
// B11310), with the bootstrap of its MATLAB wrapper MSATSI (Martinez-Garzon
// et al. 2014, "MSATSI: a MATLAB package for stress inversion combining
// solid classic methodology, a new simplified user-handling, and a
// visualization tool", Seismol. Res. Lett. 85(4), 896-904).
//
// Every node holds the focal mechanisms at one place (and time); its stress
// is allowed to differ from its neighbours' only as far as the data ask:
// the misfit of every node's data plus E^2 times the squared differences of
// neighbouring tensors is made least, E the damping.
//
// Grid: the nodes' coordinates lie on a lattice, each coordinate a whole
// number of grid steps from the least value that coordinate takes; the step
// of a coordinate is the least difference between two of its values. Nodes
// one step apart along one coordinate are neighbours. Empty lattice points
// between two occupied nodes along a grid line are nodes too, with no data,
// tied to their neighbours by the damping alone, so the smoothing reaches
// across gaps. A pair of time neighbours (the fourth coordinate of a 4-D
// grid) is damped by E R, R the time-space ratio.
//
// Method linear: at every node the linear step of Michael (1984; Inversion.h:
// five unknowns, the deviatoric tensor's s11, s12, s13, s22, s23 with
// s33 = -(s11 + s22), the shear traction on every plane set to minus its
// unit slip), and for every pair of neighbours a, b and each of the five
// components a row E w (m_a - m_b) = 0, w 1 (or R), all nodes solved as one
// least-squares problem. It is solved through its normal equations with a
// sparse Cholesky factorisation (Eigen's SimplicialLDLT): the matrix is
// symmetric positive definite, five rows per node whatever the number of
// mechanisms (each node's faults are summed once into a 5x5 block), and the
// bootstrap solves it thousands of times; a QR of the 2 x events rows
// would cost some forty times more for the same answer to rounding.
// A node with no neighbours (or a damping of 0) is the core's linear step
// itself (Solver.h), to the last bit.
//
// Method refined (the default): from the linear solution, Gauss-Newton on
// the angular criterion of Inversion.h (sum of 1 - cos(beta) over the
// events, each tensor at unit norm) plus E^2 w^2 |x_a - x_b|^2 / 2 over the
// pairs of neighbours, x the unit tensors (half the sum of the squared
// residuals 2 sin(beta/2) and E w (x_a - x_b)). Each node's criterion, its
// Gauss-Newton matrix and vector come from the core (Solver.h's
// gaussNewton); a step is taken in the tangent space of every node's unit
// sphere (four unknowns per node), the sparse system solved with
// SimplicialLDLT, halved until the sum falls, as the core's refinement
// does; steps below the tolerance end it. A node without neighbours is
// `invert`'s result exactly (it is solved by `invert`).
//
// Planes: each mechanism is its given plane and the auxiliary plane. First
// takes the given plane; Best picks per event the plane the current tensor
// makes more unstable (Inversion.h, Vavrycuk 2014), in rounds that end when
// no pick changes or the picks come back to an earlier round's (the least
// sum of that cycle wins), at most 20; Random, for the bootstrap, takes
// the given plane of each drawn mechanism with probability F and the
// auxiliary plane otherwise (the whole solution takes the given planes).
//
// --damping auto (tradeOff): the linear problem solved for a range of E;
// for each, the data misfit (the root of the summed squares of the data
// rows) and the model length (the root of the summed squares of
// w (m_a - m_b), without E). The misfit grows and the length falls with E.
// The corner is the E whose point lies nearest the curve's ideal corner
// (least misfit, least length) once both are scaled to 0..1 over the range.
//
// Bootstrap: each resample k draws, at every node in turn, as many
// mechanisms as the node holds, with replacement, from the stream
// ResampleStream(seed, k) (Bootstrap.h), and under Random a word per draw
// for its plane (the given plane when the word is below F 2^32); all nodes
// are then solved together, from the whole solution, to a step of 1e-7.
// Cones and the interval of phi per node as in Bootstrap.h; the interval of
// SHmax from the differences to the whole solution's SHmax, folded to
// -90..90, at the ranks of phi's interval, added to it (so low may be below
// 0 and high above 180). The same seed gives the same bytes on any number of
// threads.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "stress/Bootstrap.h"
#include "stress/Faults.h"
#include "stress/Inversion.h"

namespace orvanta::stress {

// The two nodal planes of a focal mechanism given by dip direction, dip
// (0..90) and rake (Aki and Richards; strike = dip direction - 90): the
// given plane and the auxiliary plane (normal and slip exchanged), each
// with its normal pointing up into its hanging block; the vectors are the
// orientation library's (orientation/Focal.h).
std::array<Fault, 2> focalPlanes(double dipDirection, double dip, double rake);

struct GridNode {
  std::array<double, 4> at{};  // x y (z t): z and t 0 in a 2-D grid
  FaultSet set;                // paired: each mechanism's given, then auxiliary plane
};

struct GridLink {
  std::size_t a = 0, b = 0;
  double weight = 1;  // 1, or R between time neighbours
};

struct Grid {
  int dimensions = 2;
  std::vector<GridNode> nodes;  // the occupied nodes as given, then the empty ones between them
  std::size_t occupied = 0;
  std::vector<GridLink> links;
};

// The grid of the occupied nodes (dimensions 2 or 4): lattice, empty nodes
// and links as above. Fails with orientation::DomainError (StressInversion) when a
// coordinate lies off its lattice or two nodes share their coordinates.
Grid gridOf(std::vector<GridNode> occupied, int dimensions, double timeSpaceRatio);

enum class GridMethod { Linear, Refined };
enum class GridPlanes { First, Best, Random };

struct GridOptions {
  GridMethod method = GridMethod::Refined;
  double damping = 1;
  GridPlanes planes = GridPlanes::First;
  double fractionValid = 0.5;  // Random's F
};

struct GridNodeResult {
  StressState stress;
  std::vector<FaultFit> fits;  // one per mechanism, the plane used
  double meanMisfit = 0;       // degrees
};

struct GridResult {
  std::vector<GridNodeResult> nodes;  // the occupied nodes, in order
  IterationStatus status;             // all nodes: converged when every one did
};

// The damped inversion. Throws orientation::DomainError (StressInversion), naming the
// node, when a node without neighbours cannot be inverted (Inversion.h), or
// when the damped problem leaves a direction of the tensors free.
GridResult invertGrid(const Grid& grid, const GridOptions& options);

struct TradeOffPoint {
  double damping = 0;
  double misfit = 0;
  double length = 0;
};

struct TradeOff {
  std::vector<TradeOffPoint> points;  // by increasing damping
  std::size_t corner = 0;
};

// 41 values from 0.01 to 100, ten to a decade.
std::vector<double> defaultDampings();

// The trade-off curve of the linear problem on the given planes, and its
// corner (above).
TradeOff tradeOff(const Grid& grid, const std::vector<double>& dampings);

struct GridSpread {
  std::size_t kept = 0;             // resamples in which the node was inverted
  std::array<double, 3> cone95{};   // degrees
  double phiLow = 0, phiHigh = 0;
  double shmaxLow = 0, shmaxHigh = 0;  // NaN where SHmax is undefined
};

struct GridBootstrap {
  std::vector<GridSpread> nodes;  // the occupied nodes; none when cancelled
  std::size_t failed = 0;         // resamples left out at some node
  bool cancelled = false;         // BootstrapOptions::cancel set before every resample ran
};

// The bootstrap about `best`, the whole solution with the same options.
// BootstrapOptions' progress is reported and its cancel flag honoured: set,
// the resamples not yet begun are not run and the result says `cancelled`.
// Fails with orientation::DomainError (StressInversion) when N is 0 or some node
// could be inverted in no resample.
GridBootstrap bootstrapGrid(const Grid& grid, const GridOptions& options, const GridResult& best,
                            const BootstrapOptions& bootstrap);

}  // namespace orvanta::stress
