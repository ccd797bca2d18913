// Focal mechanisms on the command line: a beachball of one mechanism, the
// classes of a catalogue's mechanisms, its ternary diagram, right dihedra
// and rose diagrams.
//
// A catalogue comes either as a file of the suite (USGS focal solutions,
// fault-slip records, pseudo focal solutions: one mechanism per event) or,
// with --format, in one of the formats import-focal reads.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <streambuf>
#include <system_error>

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GuiApplication.h"
#include "Subcommand.h"
#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "analysis/PendingOutput.h"
#include "stereonet/Beachball.h"
#include "stereonet/CatalogueMap.h"
#include "stereonet/Classification.h"
#include "stereonet/FocalRender.h"
#include "stereonet/Kinematics.h"
#include "stereonet/RightDihedra.h"
#include "stereonet/Rose.h"
#include "suitefiles/ImportFocal.h"
#include "suitefiles/SuiteFiles.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

using stereonet::ImageFormat;
using stereonet::MomentTensor;
using stereonet::NodalPlane;

constexpr std::string_view kStandardStream = "-";

// An input as a stream read in blocks; a read that fails is a failure
// naming the input, never taken for the end of the file.
class InputStream : private std::streambuf {
 public:
  // stream_ is handed this object as its buffer, and badbit in the exception mask makes a
  // RuntimeError thrown by underflow pass out of the reading code instead of only setting badbit,
  // which a reader could take for the end of the input.
  explicit InputStream(const analysis::InputFile& file) : file_(file), stream_(this) {
    stream_.exceptions(std::ios::badbit);
  }
  std::istream& stream() { return stream_; }

 private:
  // Refills the get area with up to 64 KiB read straight from the input's descriptor. A read cut
  // short by a signal (EINTR) is retried, a read of zero bytes is the end of the input, and any
  // other failure throws with the system's message. The first byte is returned without being
  // consumed, as std::streambuf requires of underflow.
  int_type underflow() override {
    ssize_t got = 0;
    do {
      got = ::read(file_.descriptor(), buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0)
      throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(file_.shownName()) + " could not be read: " +
                                                             std::generic_category().message(errno));
    if (got == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(buffer_[0]);
  }

  // A reference: the InputFile must outlive this stream, as the local InputFile does in
  // readMechanisms and plotCatalogue.
  const analysis::InputFile& file_;
  // Declared before stream_, so the buffer exists by the time the istream is built on it.
  std::array<char, 64 * 1024> buffer_{};
  std::istream stream_;
};

// A run never writes a file it reads: refused before it reads.
void refuseHeld(const std::string& output, const analysis::InputFile& input) {
  // refuseHeldOutput takes a list of inputs; a run here reads just one.
  const analysis::InputFile* inputs[] = {&input};
  analysis::refuseHeldOutput(output, inputs);
}

// Parses a decimal or throws TypeMismatch naming the value's role, such as "DIP" or "--width",
// with the text as given.
double numberArgument(const std::string& text, const std::string& what) {
  const std::optional<double> value = textrec::parseDecimal(text);
  if (!value) throw RuntimeError(ErrorKind::TypeMismatch, what + " " + quotedText(text) + " is not a number");
  return *value;
}

// --region "W/E/S/N" in degrees: four numbers with west < east, south <
// north within +-90 and at most 360 degrees of longitude; latitudes are
// kept within +-85, where the map's projection still holds.
stereonet::GeoRegion regionOption(const std::string& text) {
  // The fields between slashes are parsed in turn until one fails. The loop runs while start <=
  // size, so a trailing slash gives one more, empty, field that still goes to parseDecimal. For
  // "10/20/30/40" the fields are 10, 20, 30 and 40; after the last field start is size + 1 and the
  // loop ends.
  std::vector<double> values;
  std::size_t start = 0;
  bool ok = true;
  while (ok && start <= text.size()) {
    // With no further '/', find gives npos, and min turns that into the end of the text, so the
    // last field runs to the end.
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::optional<double> v = textrec::parseDecimal(std::string_view(text).substr(start, end - start));
    ok = v.has_value();
    if (ok) values.push_back(*v);
    start = end + 1;
  }
  // The comparisons are written as !(a < b) so that a NaN value fails them as well. A span of
  // exactly 360 degrees of longitude still passes.
  if (!ok || values.size() != 4 || !(values[0] < values[1]) || !(values[2] < values[3]) || values[2] < -90 ||
      values[3] > 90 || values[1] - values[0] > 360)
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "--region " + quotedText(text) + " is not WEST/EAST/SOUTH/NORTH in degrees");
  // Only the latitudes are clamped; "-180/180/-90/90" becomes west -180, east 180, south -85,
  // north 85.
  return {values[0], values[1], std::max(-85.0, values[2]), std::min(85.0, values[3])};
}

// Reads an int option that must fill the whole text and lie within least..most inclusive.
// std::from_chars accepts no leading '+' or spaces, so " 5" and "+5" are refused. The fallback is
// returned unchecked, which lets --fault-plane default to 0, outside its 1..2.
int wholeOption(const Call& call, std::string_view option, int fallback, int least, int most) {
  const std::optional<std::string> given = call.value(option);
  if (!given) return fallback;
  int value = 0;
  const auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), value);
  if (error != std::errc() || end != given->data() + given->size() || value < least || value > most)
    throw UsageError(std::string(option) + " " + quotedText(*given) + " is no whole number from " +
                     std::to_string(least) + " to " + std::to_string(most));
  return value;
}

// The picture's format: --image-format, else OUT's extension.
ImageFormat imageFormat(const Call& call, const std::string& output) {
  // An explicit --image-format wins over OUT's extension and must be one of the three lowercase
  // names exactly.
  if (const std::optional<std::string> given = call.value("--image-format")) {
    if (*given == "svg") return ImageFormat::Svg;
    if (*given == "png") return ImageFormat::Png;
    if (*given == "pdf") return ImageFormat::Pdf;
    throw UsageError("--image-format " + quotedText(*given) + " is none of svg|png|pdf");
  }
  if (const std::optional<ImageFormat> format = stereonet::formatOfName(output)) return *format;
  throw RuntimeError(ErrorKind::BadFileNameOrNumber,
                     "OUT " + quotedText(output) + " ends in none of .svg, .png and .pdf: name it with --image-format");
}

// Paints into OUT, which appears only once the picture is complete.
void writeImage(const Call& call, const std::string& output, const analysis::InputFile* input, int defaultSize,
                const std::string& title, const std::function<void(QPainter&, QSizeF)>& paint) {
  // The format and --size (50 to 20000, else the caller's default) are checked before OUT is
  // opened, so a bad option fails without starting an output.
  const ImageFormat format = imageFormat(call, output);
  const int size = wholeOption(call, "--size", defaultSize, 50, 20000);
  // Passing the input lets openOutput refuse an OUT that is the input; beachball has no input and
  // passes none.
  const std::unique_ptr<analysis::PendingOutput> pending =
      input != nullptr ? analysis::openOutput(output, {input}) : analysis::openOutput(output, {});
  analysis::PendingOutput& out = *pending;
  // Qt painting needs a GUI application object; it is ensured here, after every argument check has
  // passed.
  ensureGuiApplication();
  QFile file;
  // The QFile writes to the pending output's descriptor without owning it (DontCloseHandle), so
  // closing the QFile leaves the descriptor to PendingOutput.
  if (!file.open(out.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
    throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(output) + ": could not be written");
  const QSizeF area(size, size);
  analysis::inDomainWords([&] {
    stereonet::writePicture(file, format, area, output, title, [&](QPainter& painter) { paint(painter, area); });
  });
  // QFile buffers its writes, so a failed write may only show at flush; both the flush result and
  // the file's error state are checked.
  if (!file.flush() || file.error() != QFileDevice::NoError)
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       quotedText(output) + ": could not be written (" + file.errorString().toStdString() + ")");
  file.close();
  // Commit comes last: an exception anywhere above leaves the pending output uncommitted.
  out.commit();
}

// ---- one mechanism ----------------------------------------------------------

void beachball(Call& call) {
  // Exactly one of --sdr and --mt: sdr == mt is true both when both are given and when neither is.
  const bool sdr = call.has("--sdr");
  const bool mt = call.has("--mt");
  if (sdr == mt) throw UsageError("beachball needs --sdr or --mt, one of them");
  // Three or six values, then OUT; "--sdr 30 60 -90 normal.svg" is 4 arguments.
  const std::size_t expected = sdr ? 3 : 6;
  if (call.arguments.size() != expected + 1)
    throw UsageError(std::string(sdr ? "--sdr takes STRIKE DIP RAKE" : "--mt takes MRR MTT MPP MRT MRP MTP") +
                           " and OUT: " + std::to_string(expected + 1) + " arguments, not " +
                           std::to_string(call.arguments.size()));
  // Indexed by argument position k, so an error names the value that failed, for example "RAKE".
  static const char* const kSdrNames[] = {"STRIKE", "DIP", "RAKE"};
  static const char* const kMtNames[] = {"MRR", "MTT", "MPP", "MRT", "MRP", "MTP"};
  std::vector<double> values;
  for (std::size_t k = 0; k < expected; ++k)
    values.push_back(numberArgument(call.arguments[k], sdr ? kSdrNames[k] : kMtNames[k]));
  const std::string& output = call.arguments.back();

  stereonet::BeachballPicture picture;
  std::string given;
  if (sdr) {
    if (call.has("--exponent")) throw UsageError("--exponent is for --mt");
    // Written as a negated range test so that a NaN dip is refused too.
    if (!(values[1] >= 0 && values[1] <= 90))
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "DIP " + quotedText(call.arguments[1]) + " is not 0 to 90");
    // Plane 1 as given (the strike within 0 to 360), plane 2 the auxiliary.
    const double strike = std::fmod(values[0], 360.0) + (values[0] < 0 ? 360 : 0);
    // fmod keeps the sign, so -30 becomes 330 and 725 becomes 5. A strike of -360 gives -0 + 360 =
    // 360, which this line turns into 0.
    const NodalPlane plane{strike >= 360 ? 0 : strike, values[1], values[2]};
    picture.tensor = MomentTensor::fromStrikeDipRake(plane.strike, plane.dip, plane.rake);
    // The auxiliary plane is built with the roles of slip and normal swapped, so its normal is the
    // given plane's slip vector.
    picture.planes = {plane, stereonet::nodalPlaneOf(stereonet::slipOf(plane), stereonet::normalOf(plane))};
    // Built from the arguments as typed, not from the normalised strike; it is the picture's title
    // and the caption's first line.
    given = "strike " + call.arguments[0] + ", dip " + call.arguments[1] + ", rake " + call.arguments[2];
  } else {
    // The components are scaled by 10^E. A large E makes scale infinite, and 0 times infinity is
    // NaN; the isfinite check below catches both.
    double scale = 1;
    if (const std::optional<std::string> exponent = call.value("--exponent"))
      scale = std::pow(10.0, numberArgument(*exponent, "--exponent"));
    for (double& v : values) {
      v *= scale;
      if (!std::isfinite(v)) throw RuntimeError(ErrorKind::Overflow, "a component times 10^exponent is too large");
    }
    picture.tensor = MomentTensor::fromGlobalCmt(values[0], values[1], values[2], values[3], values[4], values[5]);
    // The negated test refuses a tensor whose largest() is zero, negative or NaN.
    if (!(picture.tensor.largest() > 0))
      throw RuntimeError(ErrorKind::InvalidProcedureCall, "a moment tensor of zeros has no beachball");
    // With --mt both nodal planes come from the tensor's principal axes, so neither is the given
    // one.
    picture.planes = stereonet::nodalPlanes(stereonet::principalAxes(picture.tensor));
    given = "Mrr " + call.arguments[0] + ", Mtt " + call.arguments[1] + ", Mpp " + call.arguments[2] + ", Mrt " +
            call.arguments[3] + ", Mrp " + call.arguments[4] + ", Mtp " + call.arguments[5];
    // The exponent is shown as typed, after the six components.
    if (const std::optional<std::string> exponent = call.value("--exponent")) given += " (x10^" + *exponent + ")";
  }
  if (const std::optional<std::string> fill = call.value("--fill")) {
    // QColor parses the text; it accepts a colour name or a # form, and anything else gives an
    // invalid colour, which is refused.
    picture.fill = QColor(QString::fromStdString(*fill));
    if (!picture.fill.isValid())
      throw UsageError("--fill " + quotedText(*fill) + " is no colour (a name such as red, or #rrggbb)");
  }
  // 0 when --fault-plane is absent, else 1 or 2.
  picture.faultPlane = wholeOption(call, "--fault-plane", 0, 1, 2);
  picture.axes = call.has("--axes");
  // The caption is the given values on one line, then beachballCaption's text for the picture; mt
  // tells it whether the input was a moment tensor.
  if (call.has("--caption")) picture.caption = given + "\n" + stereonet::beachballCaption(picture, mt);
  // No input file is held, so nullptr; the default side is 400.
  writeImage(call, output, nullptr, 400, given,
             [&](QPainter& painter, QSizeF area) { stereonet::paintBeachball(painter, picture, area); });
}

// ---- catalogues -------------------------------------------------------------

struct Mechanism {
  // With --format, a running count from 1 in reading order; for a suite file, the event's own
  // number.
  std::uint64_t number = 0;
  MomentTensor tensor;
  std::array<NodalPlane, 2> planes{};  // the given (or fault) plane first
};

// The plunges in P, B, T order, the order classify prints and the classifiers take.
stereonet::AxisPlunges plungesOf(const MomentTensor& m) {
  const stereonet::PrincipalAxes axes = stereonet::principalAxes(m);
  return {axes.p.trendPlunge().plunge, axes.b.trendPlunge().plunge, axes.t.trendPlunge().plunge};
}

// Every mechanism of `input`, in file order.
void readMechanisms(Call& call, const analysis::InputFile& input, const std::function<void(const Mechanism&)>& each) {
  // Warnings go to standard error, prefixed, while reading goes on.
  const auto warn = [&call](const std::string& warning) { call.err << "orvanta-cli: warning: " << warning << '\n'; };
  // With --format the catalogue reader is used and --kind is never looked at: this branch returns
  // before it.
  if (const std::optional<std::string> formatName = call.value("--format")) {
    const suitefiles::FocalFormatRow* row = suitefiles::findFocalFormat(*formatName);
    if (row == nullptr)
      throw UsageError("--format " + quotedText(*formatName) + " is none of psmeca-a, psmeca-c, satsi, sdr, ndk, quakeml");
    suitefiles::FocalOptions options;
    options.format = row->format;
    InputStream in(input);
    std::uint64_t number = 0;
    suitefiles::readFocalSolutions(
        in.stream(), input.shownName(), options,
        [&](const suitefiles::FocalRecord& record) {
          // Strike is dip direction minus 90, wrapped once below zero: a dip direction of 120
          // gives 30, one of 30 gives 300.
          const NodalPlane plane{record.dipDirection - 90 < 0 ? record.dipDirection + 270 : record.dipDirection - 90,
                                 record.dip, record.rake};
          Mechanism m;
          m.number = ++number;
          m.tensor = MomentTensor::fromStrikeDipRake(plane.strike, plane.dip, plane.rake);
          // Same auxiliary-plane construction as beachball's --sdr path, so both paths put the
          // given plane first.
          m.planes = {plane, stereonet::nodalPlaneOf(stereonet::slipOf(plane), stereonet::normalOf(plane))};
          each(m);
        },
        [&](const RuntimeError& warning) { warn(warning.detail()); });
    return;
  }
  // Left empty when --kind is absent, and openReader is given it as is.
  std::optional<suitefiles::FileKind> kind;
  if (const std::optional<std::string> given = call.value("--kind")) {
    kind = suitefiles::kindFromName(*given);
    if (!kind) throw UsageError("--kind " + quotedText(*given) + " is none of " + std::string(suitefiles::kKindNames));
  }
  suitefiles::SuiteFileReader reader = analysis::openReader(input, kind, warn);
  // nextEvent yields one event at a time until it returns nothing; only the first fault of each
  // event is used.
  while (const std::optional<suitefiles::FocalEvent> event = reader.nextEvent()) {
    const stereonet::FaultVectors v = stereonet::faultVectors(event->first.fault, event->first.number);
    Mechanism m;
    m.number = event->number;
    m.tensor = MomentTensor::doubleCouple(v.normal, v.slip.vector());
    // The first plane has v.normal as its normal and the second swaps normal and slip, so the
    // fault plane comes first and the auxiliary plane second.
    m.planes = {stereonet::nodalPlaneOf(v.normal, v.slip.vector()), stereonet::nodalPlaneOf(v.slip.vector(), v.normal)};
    each(m);
  }
}

// Rounds to a tenth; adding 0.0 turns -0.0 into +0.0, so -0.04 gives the same text as 0.
std::string tenth(double value) { return textrec::plainForm(std::round(value * 10) / 10 + 0.0); }

void classify(Call& call) {
  const analysis::InputFile input(call.arguments[0]);
  std::string line;
  // Each line is written as soon as its mechanism is read, so output starts before the input ends;
  // classify writes to standard output only, so it has no output to refuse.
  readMechanisms(call, input, [&](const Mechanism& m) {
    const stereonet::AxisPlunges p = plungesOf(m.tensor);
    // Fields: the mechanism's number, its Frohlich class, its FMC class, then the plunges of P, B
    // and T.
    line = std::to_string(m.number) + ' ' + std::string(stereonet::frohlichName(stereonet::frohlichClass(p))) + ' ' +
           std::string(stereonet::fmcName(stereonet::fmcClass(p))) + ' ' + tenth(p.p) + ' ' + tenth(p.b) + ' ' +
           tenth(p.t) + '\n';
    call.out << line;
  });
}

// --title wins. Otherwise the input's last path component is used: "data/cat.txt" gives "Ternary
// diagram of cat.txt". With no '/', rfind gives npos, npos + 1 wraps to 0, and the whole name is
// kept.
std::string titleOf(const Call& call, const std::string& what) {
  if (const std::optional<std::string> title = call.value("--title")) return *title;
  const std::string& input = call.arguments[0];
  return what + " of " + (input == kStandardStream ? std::string("standard input") : input.substr(input.rfind('/') + 1));
}

void ternary(Call& call) {
  const analysis::InputFile input(call.arguments[0]);
  // Refused before any reading, so a clash costs no work.
  refuseHeld(call.arguments[1], input);
  std::vector<stereonet::AxisPlunges> plunges;
  // Every mechanism is read before OUT is opened in writeImage.
  readMechanisms(call, input, [&](const Mechanism& m) { plunges.push_back(plungesOf(m.tensor)); });
  const std::string title = titleOf(call, "Ternary diagram");
  writeImage(call, call.arguments[1], &input, 800, title,
             [&](QPainter& painter, QSizeF area) { stereonet::paintTernary(painter, plunges, title, area); });
}

void rightDihedra(Call& call) {
  const analysis::InputFile input(call.arguments[0]);
  refuseHeld(call.arguments[1], input);
  std::vector<MomentTensor> tensors;
  readMechanisms(call, input, [&](const Mechanism& m) { tensors.push_back(m.tensor); });
  // The density over the whole net is computed from all tensors before OUT is opened.
  const stereonet::DensityGrid grid = stereonet::rightDihedra(tensors, stereonet::Net());
  const std::string title = titleOf(call, "Right dihedra");
  writeImage(call, call.arguments[1], &input, 800, title,
             [&](QPainter& painter, QSizeF area) { stereonet::paintRightDihedra(painter, grid, title, area); });
}

void roseDiagram(Call& call) {
  // The enumerators' order matches kNames below, which is indexed by the enum's value.
  enum class Of { Strike, DipDirection, Slip, P, T };
  Of of = Of::Strike;
  const std::optional<std::string> given = call.value("--of");
  if (given) {
    if (*given == "strike") of = Of::Strike;
    else if (*given == "dip-direction") of = Of::DipDirection;
    else if (*given == "slip") of = Of::Slip;
    else if (*given == "p") of = Of::P;
    else if (*given == "t") of = Of::T;
    else
      throw UsageError("--of " + quotedText(*given) + " is none of strike|dip-direction|slip|p|t");
  }
  double width = 10;
  if (const std::optional<std::string> w = call.value("--width")) width = numberArgument(*w, "--width");
  // Strikes and the trends of P and T have no sense of their own: both ends
  // unless asked otherwise; dip directions and slips have one.
  const bool bidirectional = call.has("--bidirectional") || of == Of::Strike || of == Of::P || of == Of::T;
  const analysis::InputFile input(call.arguments[0]);
  refuseHeld(call.arguments[1], input);
  std::vector<double> azimuths;
  readMechanisms(call, input, [&](const Mechanism& m) {
    // Only the first nodal plane counts: the given plane, or the fault plane of a suite file.
    const NodalPlane& plane = m.planes[0];
    switch (of) {
      case Of::Strike: azimuths.push_back(plane.strike); break;
      // Not wrapped here: a strike of 300 gives 390.
      case Of::DipDirection: azimuths.push_back(plane.strike + 90); break;
      case Of::Slip: {
        const stereonet::Vector3 s = stereonet::slipOf(plane);
        // A slip with almost no horizontal part, such as a pure dip-slip on a vertical plane, has
        // no trend and is left out, so the rose can count fewer lines than there are mechanisms.
        // atan2(east, north) gives an azimuth clockwise from north within -180 to 180.
        if (std::hypot(s.north, s.east) > 1e-9) azimuths.push_back(stereonet::degrees(std::atan2(s.east, s.north)));
        break;
      }
      case Of::P:
      case Of::T: {
        const stereonet::PrincipalAxes axes = stereonet::principalAxes(m.tensor);
        azimuths.push_back((of == Of::P ? axes.p : axes.t).trendPlunge().trend);
        break;
      }
    }
  });
  // The rose is built from every collected azimuth, with the given width and sense.
  const stereonet::Rose r = analysis::inDomainWords([&] { return stereonet::rose(azimuths, width, bidirectional); });
  static const char* const kNames[] = {"Strikes", "Dip directions", "Slip trends", "P-axis trends", "T-axis trends"};
  const std::string title = titleOf(call, kNames[static_cast<int>(of)]);
  writeImage(call, call.arguments[1], &input, 700, title,
             [&](QPainter& painter, QSizeF area) { stereonet::paintRose(painter, r, title, area); });
}

// ---- catalogue maps ---------------------------------------------------------

void plotCatalogue(Call& call) {
  const std::optional<std::string> formatName = call.value("--format");
  // --format is required here: only a catalogue reader supplies epicentres, and no suite file is
  // accepted.
  if (!formatName) throw UsageError("plot-catalogue needs --format FORMAT");
  const suitefiles::FocalFormatRow* row = suitefiles::findFocalFormat(*formatName);
  // SATSI and SDR rows are refused along with unknown names.
  if (row == nullptr || row->format == suitefiles::FocalFormat::Satsi || row->format == suitefiles::FocalFormat::Sdr)
    throw UsageError("--format " + quotedText(*formatName) + " is none of psmeca-a|psmeca-c|ndk|quakeml (" +
                     "a format that gives epicentres)");
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];
  stereonet::CatalogueMap map;
  if (const std::optional<std::string> colour = call.value("--colour")) {
    if (*colour == "depth") map.colour = stereonet::CatalogueColour::Depth;
    else if (*colour == "class") map.colour = stereonet::CatalogueColour::Class;
    else throw UsageError("--colour " + quotedText(*colour) + " is none of depth|class");
  }
  if (const std::optional<std::string> projection = call.value("--projection")) {
    if (*projection == "mercator") map.projection = stereonet::MapProjection::Mercator;
    else if (*projection == "equirectangular") map.projection = stereonet::MapProjection::Equirectangular;
    else
      throw UsageError("--projection " + quotedText(*projection) + " is none of mercator|equirectangular");
  }
  if (const std::optional<std::string> fill = call.value("--fill")) {
    map.fill = QColor(QString::fromStdString(*fill));
    if (!map.fill.isValid())
      throw UsageError("--fill " + quotedText(*fill) + " is no colour");
  }
  if (const std::optional<std::string> ball = call.value("--ball-size")) {
    map.ballSize = numberArgument(*ball, "--ball-size");
    // The open range 0 to 1000; the negated test also refuses NaN.
    if (!(map.ballSize > 0 && map.ballSize < 1000))
      throw UsageError("--ball-size " + quotedText(*ball) + " is not 0 to 1000");
  }
  map.spread = call.has("--spread");

  const analysis::InputFile in(input);
  // The input is held against OUT before the stream reads anything.
  refuseHeld(output, in);
  InputStream stream(in);
  suitefiles::FocalOptions options;
  options.format = row->format;
  // placeless counts events skipped for lacking an epicentre; tensors counts events drawn from a
  // moment tensor.
  std::uint64_t placeless = 0;
  std::uint64_t tensors = 0;
  suitefiles::readFocalSolutions(
      stream.stream(), in.shownName(), options,
      [&](const suitefiles::FocalRecord& record) {
        // An event with a non-finite longitude or latitude is counted and skipped instead of
        // placed.
        if (!std::isfinite(record.place.longitude) || !std::isfinite(record.place.latitude)) {
          ++placeless;
          return;
        }
        stereonet::CatalogueEvent event;
        event.longitude = record.place.longitude;
        event.latitude = record.place.latitude;
        event.depth = record.place.depth;
        event.magnitude = record.place.magnitude;
        const auto& t = record.tensor;
        // A tensor is used only when the record holds one with some non-zero component; an
        // all-zero or absent one falls back to the double couple.
        if (t && std::any_of(t->begin(), t->end(), [](double v) { return v != 0; })) {
          event.tensor = MomentTensor::fromGlobalCmt((*t)[0], (*t)[1], (*t)[2], (*t)[3], (*t)[4], (*t)[5]);
          ++tensors;
        } else {
          // Strike is dip direction minus 90: a dip direction of 30 gives -60 here.
          event.tensor = MomentTensor::fromStrikeDipRake(record.dipDirection - 90, record.dip, record.rake);
        }
        map.events.push_back(event);
      },
      [&](const RuntimeError& warning) { call.err << "orvanta-cli: warning: " << warning.detail() << '\n'; });
  // Reported once after reading, with the count, instead of one warning per event.
  if (placeless > 0)
    call.err << "orvanta-cli: " << placeless << (placeless == 1 ? " event" : " events") << " without an epicentre left out\n";
  if (const std::optional<std::string> region = call.value("--region")) {
    map.region = regionOption(*region);
  } else {
    std::vector<stereonet::Point> places;
    places.reserve(map.events.size());
    for (const stereonet::CatalogueEvent& e : map.events) places.push_back({e.longitude, e.latitude});
    // Without --region, regionAround fits the region to every placed event.
    map.region = stereonet::regionAround(places);
  }
  // Events across the antimeridian drawn on the side the region lies.
  for (stereonet::CatalogueEvent& e : map.events)
    if (e.longitude < map.region.west) e.longitude += 360;
  if (!call.has("--no-shorelines")) {
    // gmtShorelines writes into map.note what it has to report; a non-empty note is printed as a
    // warning and the map is still drawn.
    map.shorelines = stereonet::gmtShorelines(map.region, map.note);
    if (!map.note.empty()) call.err << "orvanta-cli: warning: " << map.note << '\n';
  }
  map.title = titleOf(call, "Focal mechanisms");
  // The title says how many balls are moment tensors, when any are.
  if (tensors > 0) map.title += " (" + std::to_string(tensors) + " moment tensors)";
  writeImage(call, output, &in, 1000, map.title,
             [&](QPainter& painter, QSizeF area) { stereonet::paintCatalogueMap(painter, map, area); });
}

}  // namespace

std::vector<Subcommand> focalSubcommands() {
  // Option rows shared by several subcommands below, so their texts stay the same everywhere.
  const Option formatIn{"--format", "FORMAT",
                        "IN as a catalogue: psmeca-a|psmeca-c|satsi|sdr|ndk|quakeml (else a suite file)"};
  const Option kind{"--kind", "KIND", "usgs|slip|focal: the kind of IN, else told from the file"};
  const Option size{"--size", "PIXELS", "the picture's side: pixels (SVG, PNG) or points (PDF)"};
  const Option format{"--image-format", "FORMAT", "svg, png or pdf, when OUT does not end in one"};
  const Option title{"--title", "TEXT", "the picture's title"};
  // Each entry names the subcommand, its arguments, its option rows, its help text and the
  // function that runs it.
  return {
      {"beachball", "", {"VALUES...", "OUT"}, false,
       {{"--sdr", "", "VALUES are STRIKE DIP RAKE (degrees, Aki and Richards)"},
        {"--mt", "", "VALUES are MRR MTT MPP MRT MRP MTP (Global CMT: r up, t south, p east)"},
        {"--exponent", "E", "--mt: the components' common power of ten"},
        size, format,
        {"--fill", "COLOUR", "the compressional quadrants' colour (black; a name or #rrggbb)"},
        {"--fault-plane", "1|2", "marks that nodal plane, bold, as the plane that slipped"},
        {"--axes", "", "marks P, T and B and north"},
        {"--caption", "", "writes the mechanism's numbers under the ball"}},
       "Draws one focal mechanism as a beachball into OUT (SVG, PNG or PDF\n"
       "by its extension): lower hemisphere, equal-area, north up and east to\n"
       "the right, compressional quadrants dark, dilatational ones white, the\n"
       "nodal lines and the outline. Each region is the sign of the P-wave\n"
       "radiation, so a moment tensor shows its non-double-couple part as it\n"
       "is (an almost isotropic one all dark or all white). A negative value\n"
       "is a value, never an option:\n"
       "  orvanta-cli beachball --sdr 30 60 -90 normal.svg\n"
       "  orvanta-cli beachball --mt -0.27 -2.13 2.40 -0.07 -1.32 -0.79 --exponent 25 m.png\n"
       "Nodal plane 1 is the given plane with --sdr; with --mt the planes of\n"
       "the best double couple.\n",
       &beachball, true},
      {"classify", "", {"IN"}, false, {formatIn, kind},
       "Prints one line per mechanism of IN: its number, its class after\n"
       "Frohlich (1992) by the plunges of P, B and T (strike-slip: B over 60\n"
       "degrees; thrust: T over 50; normal: P over 60; else odd), its class\n"
       "among FMC's seven (N, N-SS, SS-N, SS, SS-R, R-SS, R; Alvarez-Gomez\n"
       "2014), and the plunges of P, B and T in degrees to a tenth.\n",
       &classify},
      {"ternary", "", {"IN", "OUT"}, false, {formatIn, kind, size, format, title},
       "Draws the ternary diagram of IN's mechanisms (Frohlich 1992, in the\n"
       "projection of Kaverina et al. 1996): normal, strike-slip and thrust at\n"
       "the corners, each mechanism a point coloured by its FMC class, the\n"
       "boundaries of Frohlich's classes dashed.\n",
       &ternary},
      {"right-dihedra", "", {"IN", "OUT"}, false, {formatIn, kind, size, format, title},
       "Draws the right dihedra of IN's mechanisms (Angelier and Mechler\n"
       "1977) on the lower hemisphere, equal-area: at each node of the net the\n"
       "share of mechanisms whose pressure dihedra (the quadrants that hold P)\n"
       "hold it, contoured every 10 percent; sigma 1 lies in the highest\n"
       "share, sigma 3 in the lowest.\n",
       &rightDihedra},
      {"rose", "", {"IN", "OUT"}, false,
       {formatIn, kind,
        {"--of", "WHAT", "strike (the default), dip-direction, slip (trends), p or t (axes' trends)"},
        {"--width", "DEGREES", "the sectors' width, 1 to 90 (10)"},
        {"--bidirectional", "", "counts dip directions and slips at both ends too"},
        size, format, title},
       "Draws a rose diagram of IN's first nodal planes or lines: sectors\n"
       "from north clockwise, each wedge's area growing with its count.\n"
       "Strikes and the trends of P and T count at both ends.\n",
       &roseDiagram},
      {"plot-catalogue", "", {"IN", "OUT"}, false,
       {{"--format", "FORMAT", "psmeca-a|psmeca-c|ndk|quakeml: the catalogue's format (needed)"},
        {"--region", "W/E/S/N", "the map's region in degrees (else the events' with a margin)"},
        {"--projection", "NAME", "mercator (the default) or equirectangular"},
        {"--ball-size", "UNITS", "the diameter of a magnitude-5 ball (else chosen from the count)"},
        {"--colour", "BY", "depth or class (FMC) instead of one fill"},
        {"--fill", "COLOUR", "the compressional quadrants' colour (black)"},
        {"--spread", "", "moves overlapping balls off their epicentres, with a leader line"},
        {"--no-shorelines", "", "draws no shorelines (GMT is not run)"},
        size, format, title},
       "Draws a catalogue's focal mechanisms on a map into OUT (SVG, PNG or\n"
       "PDF): a beachball at each epicentre (NDK: centroid), its size by\n"
       "magnitude (psmeca-c and NDK: Mw of the scalar moment), a moment tensor\n"
       "where the catalogue holds one (NDK, QuakeML) with its non-double-couple\n"
       "part, the graticule in degrees, a scale bar, and the GSHHG shorelines\n"
       "through GMT (gmt coast, from Debian's gmt and gmt-gshhg-low); without\n"
       "GMT the map is drawn without them and says so.\n"
       "  orvanta-cli plot-catalogue --format ndk --colour depth jan76_dec20.ndk map.png\n",
       &plotCatalogue},
  };
}

}  // namespace orvanta::cli
