// One fault at a time: the slip axis of a focal solution and the auxiliary
// plane of a fault-slip record.
//
// Frame: north, east and down. Angles are in degrees throughout.
// - A focal solution (USGS notation) is a fault plane with its dip direction
//   DD (clockwise from north, the azimuth the plane dips towards), its dip D
//   (below the horizontal) and the rake R of the hanging block's slip,
//   measured in the plane anticlockwise from the strike, which lies 90
//   degrees anticlockwise from the dip direction (right hand on the plane,
//   fingers down-dip, thumb along strike). Normal faults have rakes from
//   -180 (right-lateral) to -0 (left-lateral), reverse faults from 0
//   (left-lateral) to 180 (right-lateral).
// - A fault-slip record (PELTAR notation) is the fault's dip D, its dip
//   direction DD, and the plunge P and trend T of the slip axis: the
//   direction in which the hanging block moves, P positive downward (normal
//   faults), negative for reverse faults, whose hanging block moves up; T is
//   the azimuth of that direction itself.
//
// Arithmetic: IEEE double, pi = 4*atan(1), degrees to radians as (x*pi)/180
// (the product first), radians to degrees as (y*180)/pi. The order of
// evaluation below is part of the contract: results are compared to the
// last digit, and the library is built without fused multiply-add.
//
// Inputs must be finite. A value so large that turning it into radians
// overflows fails with RuntimeError Overflow. The functions keep no state.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace orvanta::convert {

// pi as the arithmetic above takes it, 4*atan(1): the double nearest pi.
inline constexpr double kPi = 3.141592653589793;

struct FocalSolution {
  double dipDirection = 0;  // DD
  double dip = 0;           // D
  double rake = 0;          // R
};

struct SlipAxis {
  double plunge = 0;  // positive downward
  double trend = 0;   // clockwise from north
};

struct FaultSlip {
  double dip = 0;           // D
  double dipDirection = 0;  // DD
  double plunge = 0;        // P, of the slip axis
  double trend = 0;         // T, of the slip axis
};

// ---- USGS focal solution to fault-slip record ------------------------------

// The exact values the slip-axis formulas cannot take are moved off, each
// test for exact equality, in this order, each seeing the values left by
// those before it:
//   R: -180 -> -179.5, 0 -> 1, 180 -> 179.5;
//   D: 0 -> 1, 90 -> 89;
//   DD: 0 -> 1, 90 -> 89, 180 -> 181, 270 -> 269, 360 -> 359.
// No replacement equals a later test's value, so at most one applies to
// each of R, D and DD; afterwards R is never 0. -0 equals 0 and becomes 1.
// Values near the special ones pass unchanged: DD 90.5 stays 90.5.
FocalSolution withoutSpecialValues(FocalSolution focal);

// The slip axis of a focal solution whose values have been moved off the
// special ones, before any rounding:
//   X = R + 90 for R <= 90, X = R - 270 for R > 90;
//   A = atan(tan(X*pi/180) / cos(D*pi/180)) (radians), A deg = A*180/pi;
//   T = (DD + 180) - A deg for R > 0, T = DD - A deg for R < 0;
//   Q = atan(tan(D*pi/180) * cos(A)) * 180/pi;
//   P = -Q for R > 0, P = Q for R < 0;
// then the trend correction, each step at most once: T > 360 gives T - 360,
// then T < 0 gives T + 360. A trend of exactly 360 stays 360.
// Up to rounding this is the plunge and trend of the hanging block's unit
// displacement with strike phi = DD - 90:
//   north  cos R cos phi + sin R cos D sin phi
//   east   cos R sin phi - sin R cos D cos phi
//   down  -sin R sin D
// for rakes in all four quadrants and dip directions from 0 to 360.
// A rake of exactly 0 has no branch and fails with RuntimeError
// InvalidProcedureCall (withoutSpecialValues never leaves one).
SlipAxis slipAxis(const FocalSolution& focal);

// The tangents and cosines that slipAxis takes of the rake's X and of the
// dip, kept as they are computed, for a run over many records: catalogues
// write angles in whole degrees or tenths, so a million records bring a
// few thousand of them, and each is computed once. A table of a fixed
// size (about 110 KiB) where an angle keeps its place until another takes
// it: each tenth of a degree near 0 has a place of its own, other angles
// the place a hash gives them; the same doubles as computing them each
// time. For one thread: each thread of a run has its own.
class SlipAxisMemo {
 public:
  SlipAxisMemo();
  // tan(X*pi/180).
  double rakeTangent(double x);
  // tan(D*pi/180) and cos(D*pi/180).
  struct DipTerms {
    double tangent = 0;
    double cosine = 0;
  };
  const DipTerms& dipTerms(double d);

 private:
  struct RakeEntry {
    std::uint64_t key;
    double tangent;
  };
  struct DipEntry {
    std::uint64_t key;
    DipTerms terms;
  };
  std::vector<RakeEntry> rakes_;
  std::vector<DipEntry> dips_;
};

// slipAxis with its tangents and cosines from a memo: the same results.
SlipAxis slipAxis(const FocalSolution& focal, SlipAxisMemo& memo);
// faultSlipFromFocal for a run over many records: the same record, bit for
// bit. The slip axis is first taken with a quicker arctangent (a table of
// the C library's and a series: table-driven argument reduction, J.-M.
// Muller, Elementary Functions: Algorithms and Implementation, 3rd ed.
// 2016, ch. 6) and cos(atan v) as 1/sqrt(1 + v^2); it stays within 1e-10
// degrees of slipAxis where it is used, and it is used only where the
// plunge and trend lie more than 1e-7 degrees from a rounding half and the
// trend from 0 and 360, so that roundHalfUp gives both the same. Elsewhere,
// and for a dip direction beyond 1e4 degrees or tan X / cos D beyond 1e4,
// slipAxis decides.
FaultSlip faultSlipFromFocal(const FocalSolution& focal, SlipAxisMemo& memo);
// faultSlipFromFocal(focals[i], memo) into slips[i] for every record of a
// run's batch (slips as long as focals): the same records, bit for bit.
// The quick slip axes of a block of records are taken side by side, two in
// one vector register, without a branch, which is what makes a batch
// quicker than the records one by one. A record that fails (an angle too
// large) fails the call as it fails faultSlipFromFocal; `slips` is then
// not whole.
void faultSlipsFromFocals(std::span<const FocalSolution> focals, SlipAxisMemo& memo, std::span<FaultSlip> slips);

// Whether an angle of `degrees` can be turned into radians (x*pi stays a
// finite double); slipAxis fails with Overflow on a rake or dip that
// cannot, so a caller that knows where the value came from checks first to
// say so.
inline bool turnsIntoRadians(double degrees) { return std::isfinite(degrees * kPi); }

// The whole record: withoutSpecialValues, slipAxis, then plunge and trend
// rounded as floor(x + 0.5): halves go up (-1.5 -> -1, 1.5 -> 2, -0.4 ->
// 0), and a trend just below 360 gives 360, not 0. D and DD are the values
// left by withoutSpecialValues. Worked examples (DD, D, R -> D, DD, P, T):
//   30, 60, -30   -> 60, 30, 26, 316
//   30, 60, 150   -> 60, 30, -26, 136
//   350, 45, 45   -> 45, 350, -30, 225  (trend first above 360)
//   10, 45, -45   -> 45, 10, 30, 315    (trend first below 0)
//   1, 1, -89     -> 1, 1, 1, 360       (a trend just below 360)
//   45, 90, 0     -> 89, 45, -1, 315    (dip 90 written 89, rake 0 taken as 1)
//   0, 0, 0       -> 1, 1, 0, 270
FaultSlip faultSlipFromFocal(const FocalSolution& focal);

// floor(x + 0.5).
double roundHalfUp(double x);

// ---- Fault-slip record to its auxiliary plane -------------------------------

// The auxiliary plane of a fault-slip record, the second nodal plane of the
// same double couple, written as a fault-slip record, no value rounded:
//   D'  = 90 - |P|;
//   DD' = T for P <= 0, T - 180 for P > 0; then + 360 when below 0;
//   P'  = 90 - D for P > 0, -(90 - D) for P <= 0;
//   T'  = DD for P <= 0, DD - 180 for P > 0; then + 360 when below 0.
// A plunge of 0 (pure strike slip) goes with P <= 0: the auxiliary plane is
// vertical with dip direction T. Nothing is folded into 0..360 beyond that
// one step: a trend of 360 stays 360. The slip axis is not checked to lie
// in the fault plane; when it does, n s' + s n' (n the upward normal into
// the hanging block, s the slip) is the same tensor for both planes.
// Worked examples (D, DD, P, T -> D', DD', P', T'):
//   45, 90, 45, 90    -> 45, 270, 45, 270
//   60, 120, 30, 150  -> 60, 330, 30, 300  (DD' and T' first negative)
//   80, 10, 0, 100    -> 90, 100, -10, 10  (plunge 0 goes with P <= 0)
//   60, 30, 26, 316   -> 64, 136, 30, 210
//   60, 0, 0, 360     -> 90, 360, -30, 0
FaultSlip auxiliaryPlane(const FaultSlip& fault);

}  // namespace orvanta::convert
