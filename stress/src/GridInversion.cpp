/*
 * Inverts a grid of nodes, each holding a set of two-plane mechanisms, for one stress tensor per
 * node, with a damping that pulls the tensors of neighbouring nodes toward each other. gridOf
 * places the occupied nodes on a lattice, fills the gaps between them along each grid line with
 * empty nodes and links each node to its next neighbour along every axis; componentsOf splits the
 * nodes into sets joined by damped links, and each set is solved on its own, by the damped linear
 * step or by a Gauss-Newton descent on unit tensors, with rounds of plane picking under
 * GridPlanes::Best. gridOf puts occupied nodes before empty ones in Grid::nodes, and the rest of
 * the code tells them apart by comparing an index with Grid::occupied. tradeOff runs the linear
 * step over a range of dampings to find the corner of its misfit and length curve, and
 * bootstrapGrid resamples each node's mechanisms from the whole solution to bound its axes, phi
 * and SHmax.
 */
#include "stress/GridInversion.h"

#include <Eigen/Sparse>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "Solver.h"
#include "orientation/Focal.h"
#include "stress/Regime.h"
#include "orientation/DomainError.h"

namespace orvanta::stress {
namespace {

using detail::Vector5d;
using Matrix5d = Eigen::Matrix<double, 5, 5>;
using Tangent = Eigen::Matrix<double, 5, 4>;

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr int kMaxPasses = 2000;
constexpr int kMaxPlaneRounds = 20;
// An LDLT pivot at or below this fraction of the largest counts as a free direction in singular().
constexpr double kRankTolerance = 1e-10;
// A full step shorter than this that 40 halvings cannot make lower ends the joint descent as
// converged, since rounding hides any change.
constexpr double kFlatStep = 1e-6;
// The tighter tolerance is for invertGrid, the looser one for each bootstrap resample, which
// starts from the whole solution.
constexpr double kWholeTolerance = 1e-10;
constexpr double kResampleTolerance = 1e-7;
// How far, as a fraction of a grid step, a coordinate may lie from a lattice point before gridOf
// refuses it.
constexpr double kLatticeTolerance = 1e-6;

[[noreturn]] void refuse(const std::string& why) {
  throw orientation::DomainError(orientation::DomainFailure::StressInversion, "cannot invert the grid for stress: " + why);
}

// Names a node by its first `dimensions` coordinates, for the messages of refusals.
std::string nodeName(const Grid& grid, std::size_t node) {
  std::string text = "node";
  for (int k = 0; k < grid.dimensions; ++k) text += ' ' + orientation::numberText(grid.nodes[node].at[k]);
  return text;
}

// The nodes joined by damped links, each set of them solved together.
struct Component {
  // componentsOf adds nodes in index order, so front() is the component's smallest node.
  std::vector<std::size_t> nodes;  // grid node indices, increasing
  struct Link {
    std::size_t a, b;  // positions in `nodes`
    double weight;
  };
  std::vector<Link> links;
};

// Union-find over the links; a link joins two nodes only when both the damping and its weight are
// positive, so a damping of 0 leaves every node a component of its own. Components are numbered in
// the order of their smallest node, and each link is stored with its two nodes' positions within
// the component.
std::vector<Component> componentsOf(const Grid& grid, double damping) {
  const std::size_t n = grid.nodes.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  // Path halving: each node passed is pointed at its grandparent, which keeps the trees shallow.
  const auto root = [&](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  const auto linked = [&](const GridLink& link) { return damping > 0 && link.weight > 0; };
  for (const GridLink& link : grid.links) {
    if (linked(link)) parent[root(link.a)] = root(link.b);
  }
  std::map<std::size_t, std::size_t> byRoot;  // root -> component, in order of first node
  std::vector<Component> components;
  std::vector<std::size_t> position(n);
  std::vector<std::size_t> componentOf(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A root seen for the first time opens a new component; later nodes with the same root join
    // it.
    const auto [it, added] = byRoot.try_emplace(root(i), components.size());
    if (added) components.emplace_back();
    componentOf[i] = it->second;
    position[i] = components[it->second].nodes.size();
    components[it->second].nodes.push_back(i);
  }
  for (const GridLink& link : grid.links) {
    if (!linked(link)) continue;
    components[componentOf[link.a]].links.push_back({position[link.a], position[link.b], link.weight});
  }
  // A component of empty nodes alone has nothing to solve.
  std::erase_if(components, [&](const Component& c) { return c.nodes.front() >= grid.occupied; });
  return components;
}

// The data every solve of one grid at one damping shares. It keeps a reference to the grid, which
// must outlive it; rows is indexed by node number and holds occupied nodes only.
struct Prepared {
  const Grid& grid;
  double damping;
  std::vector<detail::Rows> rows;  // the occupied nodes'
  std::vector<Component> components;

  Prepared(const Grid& g, double e) : grid(g), damping(e), components(componentsOf(g, e)) {
    for (std::size_t i = 0; i < g.occupied; ++i) rows.push_back(detail::rowsOf(g.nodes[i].set.faults));
  }
};

// Per occupied node: the weight of each mechanism and of each plane.
struct Weights {
  // How often each event is counted: 1 in the whole inversion, 0 or more in a resample.
  std::vector<double> events;
  // Two per event, 2e for its first plane and 2e+1 for its second; a plane of weight 0 is left out
  // of every sum.
  std::vector<double> planes;
};

// Puts each event's whole weight on its first plane and 0 on its second.
void firstPlanes(Weights& w) {
  w.planes.assign(2 * w.events.size(), 0.0);
  for (std::size_t e = 0; e < w.events.size(); ++e) w.planes[2 * e] = w.events[e];
}

// Whether a factorised matrix left a direction free: a pivot at or below
// kRankTolerance of the largest, or a failed factorisation.
bool singular(const Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>>& ldlt) {
  if (ldlt.info() != Eigen::Success) return true;
  const Eigen::VectorXd pivots = ldlt.vectorD();
  const double largest = pivots.maxCoeff();
  // The negated tests make a NaN or non-positive largest pivot, or a NaN smallest one, count as
  // singular too.
  return !(largest > 0) || !(pivots.minCoeff() > kRankTolerance * largest);
}

// The damped linear problem of a component on the plane weights given:
// each node's tensor (empty nodes too), or nothing when it is singular.
std::optional<std::vector<Vector5d>> dampedLinear(const Prepared& p, const Component& c,
                                                  const std::vector<Weights>& weights) {
  // A lone node has no links, so the single inversion's linear step solves it directly.
  if (c.nodes.size() == 1) {
    const std::optional<Vector5d> m = detail::linearStep(p.rows[c.nodes[0]], weights[c.nodes[0]].planes);
    if (!m) return std::nullopt;
    return std::vector<Vector5d>{*m};
  }
  // Otherwise the normal equations of the whole component: per node the weighted A'WA block and
  // A'W times the target, since each plane asks along.m = 1 and across.m = 0, the residuals
  // linearSums measures.
  const auto n = static_cast<Eigen::Index>(c.nodes.size());
  std::vector<Eigen::Triplet<double>> entries;
  Eigen::VectorXd right = Eigen::VectorXd::Zero(5 * n);
  for (Eigen::Index l = 0; l < n; ++l) {
    const std::size_t node = c.nodes[static_cast<std::size_t>(l)];
    Matrix5d block = Matrix5d::Zero();
    if (node < p.grid.occupied) {
      const detail::Rows& rows = p.rows[node];
      const std::vector<double>& w = weights[node].planes;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // Weight 0, such as an event's unpicked plane, adds nothing.
        if (w[i] <= 0) continue;
        Vector5d along, across;
        for (int k = 0; k < 5; ++k) {
          along[k] = rows.along[k][i];
          across[k] = rows.across[k][i];
        }
        block += w[i] * (along * along.transpose() + across * across.transpose());
        right.segment<5>(5 * l) += w[i] * along;
      }
    }
    // Exact zeros are not stored; an empty node's block is all zero, so only its links hold it.
    for (int r = 0; r < 5; ++r) {
      for (int k = 0; k < 5; ++k) {
        if (block(r, k) != 0) entries.emplace_back(5 * l + r, 5 * l + k, block(r, k));
      }
    }
  }
  // Each link adds E^2 w^2 |m_a - m_b|^2 to the objective; its normal-equation terms are d on both
  // diagonal blocks and -d between them, d = E^2 w^2. Example: E 0.1 and w 1 give d 0.01.
  // setFromTriplets sums entries that land on one place.
  const double e2 = p.damping * p.damping;
  for (const Component::Link& link : c.links) {
    const double d = e2 * link.weight * link.weight;
    const auto a = static_cast<Eigen::Index>(link.a), b = static_cast<Eigen::Index>(link.b);
    for (int k = 0; k < 5; ++k) {
      entries.emplace_back(5 * a + k, 5 * a + k, d);
      entries.emplace_back(5 * b + k, 5 * b + k, d);
      entries.emplace_back(5 * a + k, 5 * b + k, -d);
      entries.emplace_back(5 * b + k, 5 * a + k, -d);
    }
  }
  Eigen::SparseMatrix<double> matrix(5 * n, 5 * n);
  matrix.setFromTriplets(entries.begin(), entries.end());
  const Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(matrix);
  // A component whose data and links leave a direction free gives no tensors.
  if (singular(ldlt)) return std::nullopt;
  const Eigen::VectorXd solution = ldlt.solve(right);
  std::vector<Vector5d> m(c.nodes.size());
  // The tensors keep the scale the equations give; refineJoint normalises them before it starts.
  for (Eigen::Index l = 0; l < n; ++l) m[static_cast<std::size_t>(l)] = solution.segment<5>(5 * l);
  return m;
}

// The linear problem's data misfit and model length (squared) at m.
std::pair<double, double> linearSums(const Prepared& p, const Component& c, const std::vector<Weights>& weights,
                                     const std::vector<Vector5d>& m) {
  double misfit = 0;
  for (std::size_t l = 0; l < c.nodes.size(); ++l) {
    const std::size_t node = c.nodes[l];
    if (node >= p.grid.occupied) continue;
    const detail::Rows& rows = p.rows[node];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double w = weights[node].planes[i];
      if (w <= 0) continue;
      // a starts at -1 so that it ends as along.m - 1, the residual against the target 1.
      double a = -1, b = 0;
      for (int k = 0; k < 5; ++k) {
        a += rows.along[k][i] * m[l][k];
        b += rows.across[k][i] * m[l][k];
      }
      misfit += w * (a * a + b * b);
    }
  }
  double length = 0;
  // The length leaves out E^2: once() multiplies it in, and tradeOff reports its square root.
  for (const Component::Link& link : c.links) {
    length += link.weight * link.weight * (m[link.a] - m[link.b]).squaredNorm();
  }
  return {misfit, length};
}

// Four unit vectors at right angles to the unit vector x and to each other:
// the columns other than k of the Householder reflection that takes the
// axis k (x's largest component) to the line of x.
Tangent tangentOf(const Vector5d& x) {
  // Reflecting about v = x + sign(x_k) e_k, with k the largest |x_k| of a unit x, keeps |v|^2 = 2
  // + 2|x_k| at least 2, so the division never nears zero. The reflection is symmetric and
  // orthogonal, so its columns are orthonormal, and column k is -sign(x_k) x. Example: x (0.6,
  // 0.8, 0, 0, 0) gives k 1, v (0.6, 1.8, 0, 0, 0) and |v|^2 3.6.
  Eigen::Index k = 0;
  x.cwiseAbs().maxCoeff(&k);
  Vector5d v = x;
  v[k] += x[k] < 0 ? -1.0 : 1.0;
  const Matrix5d reflection = Matrix5d::Identity() - (2.0 / v.squaredNorm()) * v * v.transpose();
  Tangent tangent;
  for (Eigen::Index c = 0, t = 0; c < 5; ++c) {
    if (c != k) tangent.col(t++) = reflection.col(c);
  }
  return tangent;
}

struct Joint {
  std::vector<Vector5d> x;  // unit, per node of the component
  IterationStatus status;
  bool degenerate = false;
  // The criterion at x: the angular sum plus half the E^2 link terms for the refinement, or the
  // misfit plus E^2 times the length for the linear step.
  double objective = 0;
};

// Gauss-Newton on the damped angular criterion of a component (method
// refined), on fixed plane weights, from unit tensors x.
Joint refineJoint(const Prepared& p, const Component& c, const std::vector<Weights>& weights,
                  std::vector<Vector5d> x, double tolerance) {
  const std::size_t n = c.nodes.size();
  const double e2 = p.damping * p.damping;
  Joint result;
  // The descent works on unit tensors; the scale of the start is removed.
  for (Vector5d& v : x) v.normalize();
  // from and fromObjective hold the last accepted point, to which a failed try returns; delta is
  // each node's step, halved in place.
  std::vector<Vector5d> from = x, delta(n, Vector5d::Zero());
  std::vector<detail::GaussNewton> sums(n);
  double fromObjective = 0, length = 0;
  int halvings = 0;
  bool trying = false;
  // The system's blocks are the same every pass: its ordering and symbolic
  // factorisation are found once.
  const auto size = static_cast<Eigen::Index>(4 * n);
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt;
  std::vector<Eigen::Triplet<double>> entries;
  const auto addBlock = [&](std::size_t a, std::size_t b, const Eigen::Matrix4d& block) {
    for (int r = 0; r < 4; ++r) {
      for (int k = 0; k < 4; ++k) {
        entries.emplace_back(static_cast<Eigen::Index>(4 * a) + r, static_cast<Eigen::Index>(4 * b) + k,
                             block(r, k));
      }
    }
  };
  {
    // Filling each possible block with ones gives analyzePattern the full nonzero pattern of every
    // later pass: each node's diagonal block and both blocks of each link.
    for (std::size_t l = 0; l < n; ++l) addBlock(l, l, Eigen::Matrix4d::Ones());
    for (const Component::Link& link : c.links) {
      addBlock(link.a, link.b, Eigen::Matrix4d::Ones());
      addBlock(link.b, link.a, Eigen::Matrix4d::Ones());
    }
    Eigen::SparseMatrix<double> pattern(size, size);
    pattern.setFromTriplets(entries.begin(), entries.end());
    ldlt.analyzePattern(pattern);
  }
  Eigen::SparseMatrix<double> matrix(size, size);
  // Each pass evaluates the criterion at x; it either tests the last try or, once x is accepted,
  // computes the next step from the same sums.
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    result.status.iterations = pass + 1;
    double objective = 0;
    for (std::size_t l = 0; l < n; ++l) {
      const std::size_t node = c.nodes[l];
      if (node < p.grid.occupied) {
        // Empty nodes have no faults and add nothing; only their links hold them.
        sums[l] = detail::gaussNewton(p.rows[node], weights[node].planes, x[l]);
      } else {
        sums[l] = {0.0, Matrix5d::Zero(), Vector5d::Zero()};
      }
      objective += sums[l].criterion;
    }
    for (const Component::Link& link : c.links) {
      // Half the damping's square: the core's criterion, sum 1 - cos(beta),
      // is half the sum of its squared residuals, and the step below solves
      // for that half-sum's Gauss-Newton system.
      objective += 0.5 * e2 * link.weight * link.weight * (x[link.a] - x[link.b]).squaredNorm();
    }
    result.objective = objective;
    // A try that does not lower the objective is halved toward from; a NaN objective counts as not
    // lower.
    if (trying && !(objective < fromObjective)) {
      // After 40 halvings the descent ends at from, converged only when the full step was below
      // kFlatStep.
      if (++halvings > 40) {
        result.status.converged = length < kFlatStep;
        x = from;
        result.objective = fromObjective;
        break;
      }
      for (std::size_t l = 0; l < n; ++l) {
        delta[l] *= 0.5;
        x[l] = (from[l] + delta[l]).normalized();
      }
      // The halved point is tested by the next pass.
      continue;
    }
    trying = false;
    halvings = 0;
    // The step in the tangent spaces: (P'HP + E^2 links) y = -(P'g + E^2 link terms).
    std::vector<Tangent> tangent(n);
    // Each node's step lies in the four directions at right angles to its unit tensor.
    for (std::size_t l = 0; l < n; ++l) tangent[l] = tangentOf(x[l]);
    entries.clear();
    Eigen::VectorXd gradient = Eigen::VectorXd::Zero(size);
    for (std::size_t l = 0; l < n; ++l) {
      addBlock(l, l, tangent[l].transpose() * sums[l].matrix * tangent[l]);
      gradient.segment<4>(static_cast<Eigen::Index>(4 * l)) += tangent[l].transpose() * sums[l].vector;
    }
    for (const Component::Link& link : c.links) {
      const double d = e2 * link.weight * link.weight;
      const Vector5d difference = x[link.a] - x[link.b];
      addBlock(link.a, link.a, d * Eigen::Matrix4d::Identity());
      addBlock(link.b, link.b, d * Eigen::Matrix4d::Identity());
      const Eigen::Matrix4d cross = -d * tangent[link.a].transpose() * tangent[link.b];
      addBlock(link.a, link.b, cross);
      addBlock(link.b, link.a, cross.transpose());
      gradient.segment<4>(static_cast<Eigen::Index>(4 * link.a)) += d * tangent[link.a].transpose() * difference;
      gradient.segment<4>(static_cast<Eigen::Index>(4 * link.b)) -= d * tangent[link.b].transpose() * difference;
    }
    // The triplets follow the analysed pattern, so only the numeric factorisation is redone.
    matrix.setFromTriplets(entries.begin(), entries.end());
    ldlt.factorize(matrix);
    // A free direction in the tangent system marks the component degenerate and stops the descent.
    if (singular(ldlt)) {
      result.degenerate = true;
      break;
    }
    const Eigen::VectorXd y = ldlt.solve(-gradient);
    double squared = 0;
    for (std::size_t l = 0; l < n; ++l) {
      delta[l] = tangent[l] * y.segment<4>(static_cast<Eigen::Index>(4 * l));
      squared += delta[l].squaredNorm();
    }
    // The step's length over all nodes together decides convergence.
    length = std::sqrt(squared);
    result.status.lastStep = length;
    // A step below the tolerance is taken without a further test and ends the descent as
    // converged.
    if (length < tolerance) {
      for (std::size_t l = 0; l < n; ++l) x[l] = (x[l] + delta[l]).normalized();
      result.status.converged = true;
      break;
    }
    from = x;
    fromObjective = objective;
    // Stepping then normalising keeps each tensor on the unit sphere; the next pass tests this
    // try.
    for (std::size_t l = 0; l < n; ++l) x[l] = (x[l] + delta[l]).normalized();
    trying = true;
  }
  // Running out of passes leaves converged false.
  result.x = std::move(x);
  return result;
}

// Picks the planes of every node of a component by the instability of its
// tensor; whether any pick changed.
bool pickAll(const Prepared& p, const Component& c, const std::vector<Vector5d>& x, std::vector<Weights>& weights) {
  bool changed = false;
  for (std::size_t l = 0; l < c.nodes.size(); ++l) {
    const std::size_t node = c.nodes[l];
    if (node >= p.grid.occupied) continue;
    // pickPlanes comes first so every node is picked; with changed first, || would skip the
    // remaining nodes once one pick changed.
    changed = detail::pickPlanes(p.rows[node], weights[node].events, x[l], weights[node].planes) || changed;
  }
  return changed;
}

// A snapshot of the occupied nodes' plane weights in component order, by which rounds are compared
// to find a cycle.
std::vector<std::vector<double>> planesOf(const Component& c, const std::vector<Weights>& weights,
                                          std::size_t occupied) {
  std::vector<std::vector<double>> planes;
  for (const std::size_t node : c.nodes) {
    if (node < occupied) planes.push_back(weights[node].planes);
  }
  return planes;
}

// A component solved with the grid's method: its tensors, its status. With
// `best`, rounds of plane picking from `start` (or the linear solution on
// the planes given). `start` (unit tensors per node) begins the refinement
// when given; else the damped linear solution does.
Joint solveComponent(const Prepared& p, const Component& c, GridMethod method, bool best,
                     std::vector<Weights>& weights, const std::vector<Vector5d>* start, double tolerance) {
  // One solve on the current plane weights: the linear method ignores `from` and solves anew; the
  // refined method starts at `from` or at the damped linear solution.
  const auto once = [&](const std::vector<Vector5d>* from) -> Joint {
    Joint joint;
    if (method == GridMethod::Linear) {
      const std::optional<std::vector<Vector5d>> m = dampedLinear(p, c, weights);
      if (!m) {
        joint.degenerate = true;
        return joint;
      }
      joint.x = *m;
      joint.status.converged = true;
      const auto [misfit, length] = linearSums(p, c, weights, joint.x);
      // The damped least-squares sum, which rounds of the linear method compare.
      joint.objective = misfit + p.damping * p.damping * length;
      return joint;
    }
    std::vector<Vector5d> x;
    if (from != nullptr) {
      x = *from;
    } else {
      const std::optional<std::vector<Vector5d>> m = dampedLinear(p, c, weights);
      if (!m) {
        joint.degenerate = true;
        return joint;
      }
      x = *m;
    }
    // A lone node has no links, so the single refinement does its descent.
    if (c.nodes.size() == 1) {
      const detail::Refined refined = detail::refine(p.rows[c.nodes[0]], weights[c.nodes[0]].planes, x[0], tolerance);
      joint.x = {refined.x};
      joint.status = refined.status;
      joint.degenerate = refined.degenerate;
      return joint;
    }
    return refineJoint(p, c, weights, std::move(x), tolerance);
  };
  if (!best) return once(start);

  // Rounds of plane picking: the first picks made with the start (or the
  // linear solution on the first planes).
  std::vector<Vector5d> x;
  if (start != nullptr) {
    x = *start;
  } else {
    const std::optional<std::vector<Vector5d>> m = dampedLinear(p, c, weights);
    if (!m) {
      Joint joint;
      joint.degenerate = true;
      return joint;
    }
    x = *m;
  }
  // Before these first picks the weights are the caller's: first planes in the whole inversion,
  // drawn ones in a resample.
  pickAll(p, c, x, weights);
  struct Round {
    std::vector<std::vector<double>> planes;
    Joint joint;
  };
  std::vector<Round> rounds;
  int steps = 0;
  for (int round = 1; round <= kMaxPlaneRounds; ++round) {
    // The refined method continues from the last round's tensors; the linear method solves anew on
    // the new picks.
    Joint joint = once(method == GridMethod::Linear ? nullptr : &x);
    // Iterations count passes over all rounds so far.
    steps += joint.status.iterations;
    joint.status.iterations = steps;
    joint.status.planeRounds = round;
    // A degenerate or unconverged round ends the rounds with that round's result.
    if (joint.degenerate || !joint.status.converged) return joint;
    // Each round is recorded with the planes it was solved on.
    rounds.push_back({planesOf(c, weights, p.grid.occupied), joint});
    x = joint.x;
    // No pick changed, so this round's tensors and planes agree and it is the result.
    if (!pickAll(p, c, x, weights)) return joint;
    const std::vector<std::vector<double>> picks = planesOf(c, weights, p.grid.occupied);
    // Picks equal to an earlier round's planes mean a cycle.
    const auto earlier =
        std::find_if(rounds.begin(), rounds.end(), [&](const Round& r) { return r.planes == picks; });
    if (earlier != rounds.end()) {
      // The least objective among the rounds from the earlier one on wins, and its planes go back
      // into weights, since nodeResult reads the used plane from them. Example: picks after round
      // 5 equal to round 3's planes compare rounds 3, 4 and 5.
      const auto least = std::min_element(
          earlier, rounds.end(), [](const Round& a, const Round& b) { return a.joint.objective < b.joint.objective; });
      std::size_t k = 0;
      for (const std::size_t node : c.nodes) {
        if (node < p.grid.occupied) weights[node].planes = least->planes[k++];
      }
      Joint result = least->joint;
      result.status.iterations = steps;
      result.status.planeRounds = round;
      return result;
    }
  }
  // Twenty rounds without a settled pick: the last round's tensors, marked unconverged.
  Joint result = rounds.back().joint;
  result.status.converged = false;
  return result;
}

std::vector<Weights> wholeWeights(const Grid& grid) {
  std::vector<Weights> weights(grid.occupied);
  for (std::size_t i = 0; i < grid.occupied; ++i) {
    weights[i].events.assign(grid.nodes[i].set.events(), 1.0);
    firstPlanes(weights[i]);
  }
  return weights;
}

// Reports a node's tensor with the fit of each event on the plane its weights use: the first when
// its weight is positive, else the second. Example: weights 0 and 1 for event 3 fit fault 7.
GridNodeResult nodeResult(const GridNode& node, const Vector5d& x, const std::vector<double>& planes) {
  GridNodeResult result;
  result.stress = stressState(detail::tensorOf(x));
  double sum = 0;
  for (std::size_t e = 0; e < node.set.events(); ++e) {
    const std::size_t used = planes[2 * e] > 0 ? 2 * e : 2 * e + 1;
    FaultFit fit = fitFault(node.set.faults[used], result.stress.tensor);
    fit.fault = used;
    sum += fit.misfit;
    result.fits.push_back(fit);
  }
  // A node without events reports a mean misfit of 0.
  result.meanMisfit = node.set.events() > 0 ? sum / static_cast<double>(node.set.events()) : 0;
  return result;
}

// The tensor's xx, xy, xz, yy and yz entries scaled to unit norm, the form in which the refinement
// holds its tensors.
Vector5d unknownsOf(const Eigen::Matrix3d& t) {
  Vector5d x;
  x << t(0, 0), t(0, 1), t(0, 2), t(1, 1), t(1, 2);
  return x.normalized();
}

// The difference b - a of two axial azimuths (degrees), in -90..90.
double azimuthDifference(double a, double b) {
  // fmod keeps the sign of b - a, so d lies in (-180, 180) and is folded into (-90, 90]. Example:
  // a 170 and b 10 give -160, folded to 20.
  double d = std::fmod(b - a, 180.0);
  if (d > 90) d -= 180;
  if (d <= -90) d += 180;
  return d;
}

// Ranks of 0 or past the end read the first or last value.
double atRank(const std::vector<double>& sorted, std::size_t rank) {
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

}  // namespace

// The two nodal planes of a focal mechanism as Faults in the north, east, down frame: the given
// plane with its slip, then the auxiliary plane.
std::array<Fault, 2> focalPlanes(double dipDirection, double dip, double rake) {
  const auto focal = orientation::FocalSolution::fromDipDirection(dipDirection, dip, rake);
  const orientation::Vector3 n = focal.normal();
  const orientation::Vector3 s = focal.slip();
  const Eigen::Vector3d normal(n.north, n.east, n.down);
  const Eigen::Vector3d slip(s.north, s.east, s.down);
  // The auxiliary plane: normal and slip exchanged, both turned when the
  // new normal would point down.
  const bool turn = slip.z() > 0 || (slip.z() == 0 && normal.z() > 0);
  const Eigen::Vector3d auxiliaryNormal = turn ? Eigen::Vector3d(-slip) : slip;
  const Eigen::Vector3d auxiliarySlip = turn ? Eigen::Vector3d(-normal) : normal;
  return {Fault{normal.normalized(), slip.normalized()},
          Fault{auxiliaryNormal.normalized(), auxiliarySlip.normalized()}};
}

// Occupied nodes keep their order at the front of Grid::nodes; empty nodes follow them.
Grid gridOf(std::vector<GridNode> occupied, int dimensions, double timeSpaceRatio) {
  Grid grid;
  grid.dimensions = dimensions;
  grid.occupied = occupied.size();
  if (occupied.empty()) return grid;
  const auto axes = static_cast<std::size_t>(dimensions);
  // Each coordinate's least value and step.
  std::array<double, 4> least{}, step{};
  // Each axis's step is the smallest positive gap between its occupied values; an axis where every
  // node has one value keeps step 0 and index 0. Example: x values 0, 2 and 3 give step 1 and
  // indices 0, 2 and 3.
  for (std::size_t a = 0; a < axes; ++a) {
    std::vector<double> values;
    for (const GridNode& node : occupied) values.push_back(node.at[a]);
    std::sort(values.begin(), values.end());
    least[a] = values.front();
    step[a] = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
      const double gap = values[i] - values[i - 1];
      if (gap > 0 && (step[a] == 0 || gap < step[a])) step[a] = gap;
    }
  }
  using Index = std::array<long long, 4>;
  std::map<Index, std::size_t> byIndex;
  const auto indexOf = [&](const GridNode& node, std::size_t which) {
    Index index{};
    for (std::size_t a = 0; a < axes; ++a) {
      if (step[a] == 0) continue;
      const double k = (node.at[a] - least[a]) / step[a];
      // Example: least 0, step 0.5 and value 1.25 give k 2.5, which is refused.
      if (std::abs(k - std::round(k)) > kLatticeTolerance) {
        // Axes are named x, y, z and t in that order.
        refuse("the " + std::string(1, "xyzt"[a]) + " value " + orientation::numberText(node.at[a]) + " of node " +
               std::to_string(which + 1) + " lies off the grid of step " + orientation::numberText(step[a]) + " from " +
               orientation::numberText(least[a]));
      }
      index[a] = std::llround(k);
    }
    return index;
  };
  for (std::size_t i = 0; i < occupied.size(); ++i) {
    // Two nodes on one lattice point are refused; the nodes are moved into the grid first so
    // nodeName can read their coordinates.
    if (!byIndex.emplace(indexOf(occupied[i], i), i).second) {
      grid.nodes = std::move(occupied);
      refuse("two nodes share the place of " + nodeName(grid, i));
    }
  }
  grid.nodes = std::move(occupied);
  // Empty nodes between occupied ones along each grid line.
  std::map<Index, std::size_t> all = byIndex;
  // Only occupied nodes define each line's extent, so gaps are filled between occupied nodes,
  // never beyond them. Example: occupied indices 0 and 3 on a line add empty nodes at 1 and 2.
  for (std::size_t a = 0; a < axes; ++a) {
    std::map<Index, std::pair<long long, long long>> lines;  // the line (index a set to 0) -> extent
    for (const auto& [index, node] : byIndex) {
      Index line = index;
      line[a] = 0;
      const auto [it, added] = lines.try_emplace(line, index[a], index[a]);
      if (!added) {
        it->second.first = std::min(it->second.first, index[a]);
        it->second.second = std::max(it->second.second, index[a]);
      }
    }
    for (const auto& [line, extent] : lines) {
      for (long long k = extent.first + 1; k < extent.second; ++k) {
        Index index = line;
        index[a] = k;
        if (all.contains(index)) continue;
        GridNode empty;
        // An empty node holds no faults; only its links constrain its tensor.
        empty.set.paired = true;
        for (std::size_t b = 0; b < axes; ++b) {
          empty.at[b] = least[b] + static_cast<double>(index[b]) * step[b];
        }
        all.emplace(index, grid.nodes.size());
        grid.nodes.push_back(std::move(empty));
      }
    }
  }
  // Each node links to its neighbour one step up along every axis that has one; the t axis uses
  // timeSpaceRatio as the weight, the others 1.
  for (const auto& [index, node] : all) {
    for (std::size_t a = 0; a < axes; ++a) {
      Index next = index;
      ++next[a];
      const auto found = all.find(next);
      if (found == all.end()) continue;
      grid.links.push_back({node, found->second, a == 3 ? timeSpaceRatio : 1.0});
    }
  }
  // Links are ordered by their node numbers, a then b.
  std::sort(grid.links.begin(), grid.links.end(),
            [](const GridLink& x, const GridLink& y) { return std::tie(x.a, x.b) < std::tie(y.a, y.b); });
  return grid;
}

GridResult invertGrid(const Grid& grid, const GridOptions& options) {
  const Prepared p(grid, options.damping);
  std::vector<Weights> weights = wholeWeights(grid);
  const bool best = options.planes == GridPlanes::Best;
  GridResult result;
  result.nodes.resize(grid.occupied);
  // Over components, converged holds only if every component converged, and iterations and
  // planeRounds take the largest; planeRounds is raised to at least 1 at the end.
  result.status.converged = true;
  result.status.planeRounds = 0;
  for (const Component& c : p.components) {
    // invert runs its own multistart search for such a node, not a descent from the damped linear
    // step.
    if (c.nodes.size() == 1 && options.method == GridMethod::Refined) {
      // A node without neighbours: the single inversion itself.
      // The sets invert refuses at its start are named by their node here.
      const std::size_t node = c.nodes[0];
      if (const auto why = detail::degeneracy(grid.nodes[node].set.faults, weights[node].planes)) {
        refuse(nodeName(grid, node) + ", a node without neighbours: " + *why);
      }
      if (!detail::linearStep(p.rows[node], weights[node].planes)) {
        refuse(nodeName(grid, node) + ", a node without neighbours: its mechanisms leave a direction of the "
               "tensor free (rank below 5)");
      }
      const Inversion single = invert(grid.nodes[node].set, best ? PlaneChoice::Best : PlaneChoice::First);
      result.nodes[node] = {single.stress, single.fits, single.meanMisfit};
      result.status.converged = result.status.converged && single.status.converged;
      result.status.iterations = std::max(result.status.iterations, single.status.iterations);
      result.status.planeRounds = std::max(result.status.planeRounds, single.status.planeRounds);
      continue;
    }
    // A lone node under the linear method gets the same degeneracy check before its linear step.
    if (c.nodes.size() == 1) {
      if (const auto why = detail::degeneracy(grid.nodes[c.nodes[0]].set.faults, weights[c.nodes[0]].planes)) {
        refuse(nodeName(grid, c.nodes[0]) + ", a node without neighbours: " + *why);
      }
    }
    // weights start on first planes; under GridPlanes::Best solveComponent leaves its picks in
    // them, which nodeResult then reads.
    const Joint joint = solveComponent(p, c, options.method, best, weights, nullptr, kWholeTolerance);
    if (joint.degenerate) {
      refuse("the mechanisms of " + nodeName(grid, c.nodes[0]) + " and the nodes damped with it leave a "
             "direction of the tensors free; a larger damping or --min-events may help");
    }
    result.status.converged = result.status.converged && joint.status.converged;
    result.status.iterations = std::max(result.status.iterations, joint.status.iterations);
    result.status.planeRounds = std::max(result.status.planeRounds, joint.status.planeRounds);
    for (std::size_t l = 0; l < c.nodes.size(); ++l) {
      const std::size_t node = c.nodes[l];
      // Empty nodes get no result.
      if (node < grid.occupied) result.nodes[node] = nodeResult(grid.nodes[node], joint.x[l], weights[node].planes);
    }
  }
  result.status.planeRounds = std::max(result.status.planeRounds, 1);
  return result;
}

// 41 dampings from 0.01 to 100, ten to a decade: 10^(k/10) for k from -20 to 20.
std::vector<double> defaultDampings() {
  std::vector<double> dampings;
  for (int k = -20; k <= 20; ++k) dampings.push_back(std::pow(10.0, k / 10.0));
  return dampings;
}

// For each damping, the damped linear step on first planes; misfit and length are summed over
// components and reported as square roots.
TradeOff tradeOff(const Grid& grid, const std::vector<double>& dampings) {
  TradeOff result;
  const std::vector<Weights> weights = wholeWeights(grid);
  for (const double damping : dampings) {
    const Prepared p(grid, damping);
    TradeOffPoint point{damping, 0, 0};
    for (const Component& c : p.components) {
      const std::optional<std::vector<Vector5d>> m = dampedLinear(p, c, weights);
      if (!m) refuse("the linear problem at a damping of " + orientation::numberText(damping) + " is singular");
      const auto [misfit, length] = linearSums(p, c, weights, *m);
      point.misfit += misfit;
      point.length += length;
    }
    point.misfit = std::sqrt(point.misfit);
    point.length = std::sqrt(point.length);
    result.points.push_back(point);
  }
  if (result.points.empty()) return result;
  const auto [misfitLow, misfitHigh] = std::minmax_element(
      result.points.begin(), result.points.end(), [](const auto& a, const auto& b) { return a.misfit < b.misfit; });
  const auto [lengthLow, lengthHigh] = std::minmax_element(
      result.points.begin(), result.points.end(), [](const auto& a, const auto& b) { return a.length < b.length; });
  const double misfitRange = misfitHigh->misfit - misfitLow->misfit;
  const double lengthRange = lengthHigh->length - lengthLow->length;
  const double misfitFrom = misfitLow->misfit, lengthFrom = lengthLow->length;
  // The corner is the point nearest the origin once misfit and length are each scaled to 0..1 over
  // all points; a range of 0 puts that axis at 0, and a tie keeps the earlier point. Example:
  // misfits 1, 2, 5 with lengths 4, 1, 0 scale to (0, 1), (0.25, 0.25) and (1, 0), squared
  // distances 1, 0.125 and 1, so point 1 is the corner.
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < result.points.size(); ++i) {
    const double u = misfitRange > 0 ? (result.points[i].misfit - misfitFrom) / misfitRange : 0;
    const double v = lengthRange > 0 ? (result.points[i].length - lengthFrom) / lengthRange : 0;
    if (u * u + v * v < nearest) {
      nearest = u * u + v * v;
      result.corner = i;
    }
  }
  return result;
}

GridBootstrap bootstrapGrid(const Grid& grid, const GridOptions& options, const GridResult& best,
                            const BootstrapOptions& bootstrap) {
  if (bootstrap.resamples == 0) {
    throw orientation::DomainError(orientation::DomainFailure::StressInversion, "a bootstrap needs at least one resample");
  }
  const Prepared p(grid, options.damping);
  const std::size_t occupied = grid.occupied;
  // Each node's draws go through stream.below, which takes a 32-bit bound.
  for (std::size_t i = 0; i < occupied; ++i) {
    if (grid.nodes[i].set.events() > std::numeric_limits<std::uint32_t>::max()) {
      refuse(nodeName(grid, i) + " holds more than 4294967295 mechanisms");
    }
  }
  // The whole solution's unit tensors, to start every resample from.
  std::vector<Vector5d> start(grid.nodes.size(), Vector5d::Zero());
  for (std::size_t i = 0; i < occupied; ++i) start[i] = unknownsOf(best.nodes[i].stress.tensor);
  // Empty nodes start from the mean of their occupied neighbours, or any.
  for (std::size_t i = occupied; i < grid.nodes.size(); ++i) {
    Vector5d sum = Vector5d::Zero();
    for (const GridLink& link : grid.links) {
      // Links store each pair once, so both ends are checked.
      if (link.a == i && link.b < occupied) sum += start[link.b];
      if (link.b == i && link.a < occupied) sum += start[link.a];
    }
    start[i] = sum.norm() > 0 ? Vector5d(sum.normalized()) : start[0];
  }
  // Starts are gathered per component in the order of its nodes, as solveComponent reads them.
  std::vector<std::vector<Vector5d>> componentStarts;
  for (const Component& c : p.components) {
    std::vector<Vector5d> x;
    for (const std::size_t node : c.nodes) x.push_back(start[node]);
    componentStarts.push_back(std::move(x));
  }
  std::vector<double> bestShmax(occupied);
  // SHmax of the whole solution per node; NaN where its horizontal stresses are equal.
  for (std::size_t i = 0; i < occupied; ++i) bestShmax[i] = shmaxAzimuth(best.nodes[i].stress);

  struct NodeDraw {
    bool kept = false;
    std::array<Eigen::Vector3d, 3> axes{};
    double phi = 0;
    double shmax = 0;
  };
  // One slot per resample and occupied node, at k * occupied + node; each resample writes only its
  // own slots, so workers need no lock for them.
  std::vector<NodeDraw> draws(bootstrap.resamples * occupied);
  const bool random = options.planes == GridPlanes::Random;
  const bool pick = options.planes == GridPlanes::Best;
  // fractionValid as a 32-bit threshold: a uniform word below it keeps the given plane. Example:
  // 0.75 gives 3221225472, about three words in four; 1 gives 2^32, above every word, so the given
  // plane always.
  const auto threshold = static_cast<std::uint64_t>(
      std::llround(std::clamp(options.fractionValid, 0.0, 1.0) * 4294967296.0));

  std::atomic<std::size_t> nextResample{0};
  std::atomic<std::size_t> done{0};
  std::mutex mutex;
  std::condition_variable finished;
  const auto work = [&] {
    std::vector<Weights> weights(occupied);
    for (;;) {
      // Cancellation is checked before a new resample is taken, so a begun one runs to its end.
      if (bootstrap.cancel != nullptr && bootstrap.cancel->load()) break;
      const std::size_t k = nextResample.fetch_add(1);
      if (k >= bootstrap.resamples) break;
      // Keyed by the resample index, so a resample draws the same events whichever thread runs it;
      // the nodes draw from the one stream in index order.
      ResampleStream stream(bootstrap.seed, k);
      for (std::size_t i = 0; i < occupied; ++i) {
        const std::size_t events = grid.nodes[i].set.events();
        Weights& w = weights[i];
        w.events.assign(events, 0.0);
        w.planes.assign(2 * events, 0.0);
        for (std::size_t draw = 0; draw < events; ++draw) {
          const std::uint32_t event = stream.below(static_cast<std::uint32_t>(events));
          w.events[event] += 1.0;
          // Outside GridPlanes::Random every draw goes to the first plane; under it, one more word
          // decides the plane.
          const bool given = !random || stream.next() < threshold;
          w.planes[2 * event + (given ? 0 : 1)] += 1.0;
        }
      }
      for (std::size_t ci = 0; ci < p.components.size(); ++ci) {
        const Component& c = p.components[ci];
        Joint joint;
        if (c.nodes.size() == 1 && options.method == GridMethod::Refined) {
          const std::size_t node = c.nodes[0];
          std::vector<double>& planes = weights[node].planes;
          // Under Best a lone refined node goes through detail::solve with PlaneChoice::Best from
          // its whole-solution tensor; otherwise one descent on the drawn planes.
          const detail::Refined refined =
              pick ? detail::solve(p.rows[node], true, PlaneChoice::Best, weights[node].events, start[node],
                                   kResampleTolerance, planes)
                   : detail::refine(p.rows[node], planes, start[node], kResampleTolerance);
          joint.x = {refined.x};
          joint.status = refined.status;
          joint.degenerate = refined.degenerate;
        } else {
          joint = solveComponent(p, c, options.method, pick, weights, &componentStarts[ci], kResampleTolerance);
        }
        // A degenerate or unconverged solve keeps no draw for any node of the component.
        const bool kept = !joint.degenerate && joint.status.converged;
        for (std::size_t l = 0; l < c.nodes.size(); ++l) {
          const std::size_t node = c.nodes[l];
          if (node >= occupied || !kept) continue;
          const Eigen::Matrix3d tensor = detail::tensorOf(joint.x[l]);
          NodeDraw& d = draws[k * occupied + node];
          // An isotropic tensor (all its stresses equal) is no draw.
          const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eigen(tensor, Eigen::EigenvaluesOnly);
          const Eigen::Vector3d values = eigen.eigenvalues();
          // A spread of principal values at or below 1e-12 of the largest magnitude, or a NaN, is
          // skipped, since stressState refuses an isotropic tensor.
          if (!(values[2] - values[0] > 1e-12 * values.cwiseAbs().maxCoeff())) continue;
          const StressState state = stressState(tensor);
          d.kept = true;
          d.axes = state.axes;
          d.phi = state.phi;
          d.shmax = shmaxAzimuth(state);
        }
      }
      // done counts finished resamples, with draws or without.
      done.fetch_add(1);
    }
    const std::lock_guard lock(mutex);
    // Wakes the waiting thread as a worker leaves.
    finished.notify_all();
  };
  unsigned threads = bootstrap.threads != 0 ? bootstrap.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may report 0; the clamp keeps from 1 to resamples threads.
  threads = static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, bootstrap.resamples));
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
  {
    const auto cancelled = [&] { return bootstrap.cancel != nullptr && bootstrap.cancel->load(); };
    std::unique_lock lock(mutex);
    // The wait wakes each 100 ms so progress can be called, without the lock held.
    while (done.load() < bootstrap.resamples && !cancelled()) {
      finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load() >= bootstrap.resamples; });
      if (bootstrap.progress) {
        lock.unlock();
        bootstrap.progress(done.load(), bootstrap.resamples);
        lock.lock();
      }
    }
  }
  for (std::thread& worker : workers) worker.join();

  GridBootstrap result;
  // Cancelled: the resamples begun have ended; no figures.
  if (bootstrap.cancel != nullptr && bootstrap.cancel->load() && done.load() < bootstrap.resamples) {
    result.cancelled = true;
    return result;
  }
  result.nodes.resize(occupied);
  // failed counts the resamples without a draw at one or more nodes, each resample once.
  for (std::size_t k = 0; k < bootstrap.resamples; ++k) {
    for (std::size_t i = 0; i < occupied; ++i) {
      if (!draws[k * occupied + i].kept) {
        ++result.failed;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < occupied; ++i) {
    std::array<std::vector<double>, 3> angles;
    std::vector<double> phis, shmaxes;
    for (std::size_t k = 0; k < bootstrap.resamples; ++k) {
      const NodeDraw& d = draws[k * occupied + i];
      if (!d.kept) continue;
      for (int axis = 0; axis < 3; ++axis) {
        // Axes are lines, so the absolute cosine gives an angle of 0 to 90 degrees; min keeps
        // rounding above 1 out of acos.
        const double cosine = std::min(1.0, std::abs(d.axes[axis].dot(best.nodes[i].stress.axes[axis])));
        angles[axis].push_back(std::acos(cosine) / kDegree);
      }
      phis.push_back(d.phi);
      // SHmax differences are kept only where both azimuths are defined, so there may be fewer of
      // them than kept draws.
      if (!std::isnan(d.shmax) && !std::isnan(bestShmax[i])) {
        shmaxes.push_back(azimuthDifference(bestShmax[i], d.shmax));
      }
    }
    if (phis.empty()) {
      refuse("none of the " + orientation::numberText(static_cast<double>(bootstrap.resamples)) +
             " resamples could be inverted at " + nodeName(grid, i));
    }
    GridSpread& spread = result.nodes[i];
    spread.kept = phis.size();
    const auto rank = [](std::size_t count, double fraction, bool up) {
      const double position = fraction * static_cast<double>(count);
      return static_cast<std::size_t>(up ? std::ceil(position) : std::floor(position));
    };
    for (int axis = 0; axis < 3; ++axis) {
      std::sort(angles[axis].begin(), angles[axis].end());
      // The cone is the ceil(0.95 n)-th smallest angle: for n 200, rank 190.
      spread.cone95[axis] = atRank(angles[axis], rank(phis.size(), 0.95, true));
    }
    std::sort(phis.begin(), phis.end());
    // Ranks floor(0.025 n) + 1 and ceil(0.975 n): for n 200 the 6th and 195th values, for n 10 the
    // 1st and 10th.
    spread.phiLow = atRank(phis, rank(phis.size(), 0.025, false) + 1);
    spread.phiHigh = atRank(phis, rank(phis.size(), 0.975, true));
    if (shmaxes.empty()) {
      spread.shmaxLow = spread.shmaxHigh = std::numeric_limits<double>::quiet_NaN();
    } else {
      std::sort(shmaxes.begin(), shmaxes.end());
      // The bounds are the best azimuth plus the signed differences' percentiles, not wrapped into
      // 0..180: best 175 with differences -5 and 8 gives 170 to 183.
      spread.shmaxLow = bestShmax[i] + atRank(shmaxes, rank(shmaxes.size(), 0.025, false) + 1);
      spread.shmaxHigh = bestShmax[i] + atRank(shmaxes, rank(shmaxes.size(), 0.975, true));
    }
  }
  return result;
}

}  // namespace orvanta::stress
