// What a stereonet shows, as a value: the net, the records drawn and the
// densities, built from plain records without Qt (the analysis layer reads
// the suite's files into it: analysis/FigureBuild.h). The renderer draws a
// Figure; the viewer holds one and the command line builds one from its
// options.
//
// The figure is drawn as a list of layers (Figure::layers, in order), each
// drawn from the records, densities or stress result the figure holds.
// The layers a user names (Show): planes (great circles of the faults),
// poles (of the faults), slip (an arrow for each fault, the way its
// hanging block moves: on the plane at the slip line, Angelier, or at the
// pole, Hoeppener), pt (the P and T axes of each fault), density (contours
// of the P and T axes of the faults, or of the lines of DIRECT.OUT) and
// lines (the lines of DIRECT.OUT). A pseudo focal file gives both planes
// of each event, the second marked as the auxiliary plane.
//
// Records are kept only for the layers that draw each record; a figure of
// densities alone keeps the density grids and nothing per record, so its
// memory does not grow with the file. Without an explicit choice of layers,
// a file of more than kMostRecordsDrawn records is drawn as densities (with
// a warning saying so), since a million great circles hide one another.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "stereonet/Density.h"
#include "stereonet/Kinematics.h"
#include "stereonet/Projection.h"

namespace orvanta::stereonet {

struct Show {
  bool planes = true;
  bool poles = false;
  bool slip = true;
  bool pt = true;
  bool density = false;
  bool lines = true;

  friend bool operator==(const Show&, const Show&) = default;
};

// "planes,poles,slip,pt,density,lines": the words of a --show list.
inline constexpr std::string_view kShowWords = "planes,poles,slip,pt,density,lines";
// A comma-separated list of those words, or nothing when a word is none of
// them (`unknown` then holds it).
std::optional<Show> showFromList(std::string_view list, std::string* unknown = nullptr);

inline constexpr std::uint64_t kMostRecordsDrawn = 5000;

enum class Arrows { OnPlane, OnPole };  // Angelier, Hoeppener

struct FigureOptions {
  Net net;
  std::optional<Show> show;  // nothing: the default, densities for large files
  Arrows arrows = Arrows::OnPlane;
  bool grid = false;  // the 10 degree net
  Kernel kernel = Kernel::ExponentialKamb;
  double sigma = 3;
  DensityUnit unit = DensityUnit::StandardDeviations;
};

// One fault drawn, with what a reader asks of it.
struct FigureFault {
  std::size_t source = 0;    // index into Figure::sources
  std::uint64_t record = 0;  // record number in its file
  std::uint64_t line = 0;
  bool auxiliary = false;    // the second plane of a pseudo focal pair
  convert::FaultSlip fault;
  std::optional<convert::FocalSolution> focal;  // from a USGS file
  FaultVectors vectors;
  KinematicAxes axes;
};

struct FigureLine {
  std::size_t source = 0;
  std::uint64_t record = 0;
  std::uint64_t line = 0;
  double plunge = 0;  // as logged (negative: pointing up)
  double trend = 0;
  Axis axis;
};

enum class DensityOf { PAxes, TAxes, Lines };
std::string_view densityOfText(DensityOf of);  // "P axes", "T axes", "lines"

// The P and T axes of a figure share one contour step, so that a band
// means the same density in both: that of the higher maximum, or, when it
// would leave the lower grid fewer than two levels, that of the lower (the
// higher then has up to 16 levels).
struct DensityLayer {
  DensityOf of = DensityOf::PAxes;
  DensityGrid grid;
  std::vector<double> levels;
  std::vector<Contour> contours;
};

// A file drawn: its name, its kind as the user names it ("slip") and as a
// caption says it ("fault-slip records"), and how messages quote it.
struct FigureSource {
  std::string name;
  std::string kindName;
  std::string kindTitle;
  std::uint64_t records = 0;  // read from the file
  std::string quoted;         // the name as warnings quote it
};

// One fault-slip record to draw; from a USGS file with the focal solution
// it came from.
struct FaultRecordIn {
  std::uint64_t number = 0;
  std::uint64_t line = 0;
  convert::FaultSlip fault;
  std::optional<convert::FocalSolution> focal;
};

// One line of DIRECT.OUT to draw, as logged.
struct LineRecordIn {
  std::uint64_t number = 0;
  std::uint64_t line = 0;
  double plunge = 0;
  double trend = 0;
};

// A stress inversion's result as drawn (stereonet/StressLayer.h builds it
// from the stress core's): the principal axes with their resampled axes and
// 95% cones when bootstrapped, and per fault its plane, the observed slip
// beside the predicted one, and its normal and shear stress under the
// normalised tensor (trace 0, sigma1 - sigma3 = 1) for the Mohr diagram.
struct StressAxisMark {
  Axis axis;
  std::optional<double> cone95;  // degrees
  std::vector<Axis> cloud;       // resampled axes
};

struct StressFit {
  Vector3 normal;     // of the plane used
  Direction observed;  // the hanging block's slip
  Direction predicted;
  double misfit = 0;  // degrees
  double normalStress = 0;
  double shearStress = 0;
};

// A figure of many faults draws an evenly spaced sample of them (the fits
// and the resampled axes held are that sample; the counts say of how many),
// so that its memory and its drawing do not grow with the file.
inline constexpr std::size_t kMostFitsDrawn = 2000;
inline constexpr std::size_t kMostCloudDrawn = 2000;  // resampled axes per principal axis

struct StressLayer {
  std::array<StressAxisMark, 3> axes;  // sigma1, sigma2, sigma3
  std::array<double, 3> values{};      // principal stresses, normalised
  double phi = 0;
  std::optional<std::array<double, 2>> phi95;
  std::vector<StressFit> fits;  // all of them, or a sample of kMostFitsDrawn
  std::uint64_t faults = 0;     // fits in the inversion
  std::uint64_t resamples = 0;  // resamples kept, of which a cloud holds all or a sample
  std::uint64_t failedResamples = 0;
  double meanMisfit = 0;
};

// The layers of a figure, drawn in the order of Figure::layers, each from
// the records or results the figure holds. A layer of records is drawn in
// full over the net, or, when more than kMostMarksOverDensity marks would
// hide densities, small and light beneath them (`beneath`).
inline constexpr std::size_t kMostMarksOverDensity = 300;  // P and T axes count two each

struct PlanesLayer {  // great circles of the faults, auxiliary planes dashed
  bool beneath = false;
};
struct PolesLayer {
  bool beneath = false;
};
struct SlipLayer {  // an arrow per fault, on the plane or at the pole
  Arrows arrows = Arrows::OnPlane;
  bool beneath = false;
};
struct AxesLayer {  // the P and T axes of each fault (once per pseudo focal pair)
  bool beneath = false;
};
struct LinesLayer {  // the lines of DIRECT.OUT
  bool beneath = false;
};
struct DensitiesLayer {  // Figure::densities: bands beneath the net, contour lines over it
  bool overMarks = false;  // records drawn light beneath the bands
};
struct StressMarks {  // Figure::stress on the net, and its Mohr diagram below it
};
using FigureLayer =
    std::variant<PlanesLayer, PolesLayer, SlipLayer, AxesLayer, LinesLayer, DensitiesLayer, StressMarks>;

struct Figure {
  Net net;
  Show show;  // the layers asked for (FigureBuilder turns them into `layers`)
  Arrows arrows = Arrows::OnPlane;
  bool grid = false;
  Kernel kernel = Kernel::ExponentialKamb;
  DensityUnit unit = DensityUnit::StandardDeviations;
  std::vector<FigureSource> sources;
  std::vector<FigureFault> faults;
  std::vector<FigureLine> lines;
  std::vector<DensityLayer> densities;
  // The result of a stress inversion: with it the figure is laid out with
  // a Mohr diagram below the net (drawn by a StressMarks layer).
  std::optional<StressLayer> stress;
  // What is drawn, in order; the legend lists the layers in the same order.
  std::vector<FigureLayer> layers;

  std::uint64_t recordsRead() const;
};

// The layers of a figure of records: planes, poles, slip, P and T axes,
// lines as `show` asks, then densities; the records drawn beneath the
// densities when they would make more than kMostMarksOverDensity marks.
std::vector<FigureLayer> recordLayers(const Figure& figure);

// The caption: the files, the projection, the hemisphere and the number of
// records drawn, e.g. "faults.txt: 12 fault-slip records, equal-area
// (Schmidt), lower hemisphere".
std::string caption(const Figure& figure);
std::string_view projectionText(Projection projection);  // "equal-area (Schmidt)", ...
std::string_view hemisphereText(Hemisphere hemisphere);  // "lower hemisphere", ...

using Warnings = std::function<void(const std::string&)>;

// Builds a figure record by record, source by source. Warnings: a slip far
// off its plane (the first twenty by record, then how many more), a figure
// drawn as densities.
class FigureBuilder {
 public:
  FigureBuilder(const FigureOptions& options, Warnings warnings);
  // A new source; its records follow. Gives its index.
  std::size_t addSource(FigureSource source);
  // A record of a source; `auxiliary` for the second plane of a pseudo
  // focal pair. A slip along its plane's normal fails as faultVectors says.
  void addFault(std::size_t source, const FaultRecordIn& record, bool auxiliary);
  void addLine(std::size_t source, const LineRecordIn& record);
  Figure finish();

 private:
  // Whether a record of a layer drawn or not is kept for drawing one by
  // one; past kMostRecordsDrawn without a choice of layers, none is kept
  // and densities are drawn.
  bool keeps(bool drawn);

  FigureOptions options_;
  Warnings warnings_;
  Figure figure_;
  Show show_;
  DensityCounter p_, t_, lines_;
  std::uint64_t farOff_ = 0;
  std::uint64_t kept_ = 0;
  bool tooMany_ = false;
};

}  // namespace orvanta::stereonet
