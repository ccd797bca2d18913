// Stereonets on the command line: a plot of a file of the suite as SVG,
// PNG or PDF, and the kinematic axes of fault-slip records as a table.
//
// Only `plot` starts Qt: it makes the QGuiApplication its painting needs,
// on the offscreen platform unless QT_QPA_PLATFORM names another, so that
// it runs without a display and the other subcommands never start Qt.
#include <unistd.h>

#include <QFile>
#include <QGuiApplication>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <future>
#include <optional>
#include <string>

#include "Options.h"
#include "StressRun.h"
#include "GuiApplication.h"
#include "Subcommand.h"
#include "analysis/FigureBuild.h"
#include "analysis/Files.h"
#include "analysis/PendingOutput.h"
#include "stereonet/Figure.h"
#include "stereonet/Kinematics.h"
#include "stereonet/Renderer.h"
#include "stereonet/StressLayer.h"
#include "suitefiles/SuiteFiles.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

using stereonet::Arrows;
using stereonet::DensityUnit;
using stereonet::Hemisphere;
using stereonet::ImageFormat;
using stereonet::Kernel;
using stereonet::Projection;
using suitefiles::FileKind;

// The side of the picture in pixels for SVG and PNG; a PDF takes kDefaultPageSize in points
// instead.
constexpr int kDefaultSize = 1200;     // pixels
constexpr int kDefaultPageSize = 600;  // points
// Off-plane slips beyond this count get no warning of their own; they are summed into one closing
// warning.
constexpr std::uint64_t kWarningsByRecord = 20;

// The format, size, net and layer options are read first, so their usage errors come before any
// file is opened. The output is committed only after the picture has been painted and flushed.
void plot(Call& call) {
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];

  std::optional<ImageFormat> format = wordOption<ImageFormat>(
      call, "--format", {{"svg", ImageFormat::Svg}, {"png", ImageFormat::Png}, {"pdf", ImageFormat::Pdf}});
  // --format wins; otherwise the format comes from the extension of OUT.
  if (!format) format = stereonet::formatOfName(output);
  if (!format)
    throw UsageError("OUT " + quotedText(output) + " ends in none of .svg, .png and .pdf: name the format with --format");
  // A PDF page is measured in points: 600 points is about 21 cm.
  int size = *format == ImageFormat::Pdf ? kDefaultPageSize : kDefaultSize;
  if (const std::optional<std::string> given = call.value("--size")) {
    // The whole text must be the number: "800px" fails because from_chars stops before "px", and
    // "50" fails because it is below 100.
    const auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), size);
    if (error != std::errc() || end != given->data() + given->size() || size < 100 || size > 20000)
      throw UsageError("--size " + quotedText(*given) + " is no whole number of pixels from 100 to 20000");
  }

  stereonet::FigureOptions options;
  // Equal-area on the lower hemisphere unless the options say otherwise.
  options.net = stereonet::Net(
      wordOption<Projection>(call, "--projection",
                             {{"equal-area", Projection::EqualArea}, {"equal-angle", Projection::EqualAngle}})
          .value_or(Projection::EqualArea),
      wordOption<Hemisphere>(call, "--hemisphere", {{"lower", Hemisphere::Lower}, {"upper", Hemisphere::Upper}})
          .value_or(Hemisphere::Lower));
  // Without --show, the layers are those that FigureOptions starts with.
  if (const std::optional<std::string> show = call.value("--show")) options.show = analysis::showFromList(*show);
  options.arrows =
      wordOption<Arrows>(call, "--arrows", {{"plane", Arrows::OnPlane}, {"pole", Arrows::OnPole}}).value_or(Arrows::OnPlane);
  options.grid = call.has("--grid");
  options.kernel = wordOption<Kernel>(call, "--kernel",
                                      {{"exponential-kamb", Kernel::ExponentialKamb}, {"kamb", Kernel::Kamb}})
                       .value_or(Kernel::ExponentialKamb);
  options.unit = wordOption<DensityUnit>(
                     call, "--unit",
                     {{"sigma", DensityUnit::StandardDeviations}, {"uniform", DensityUnit::UniformMultiples}})
                     .value_or(DensityUnit::StandardDeviations);

  const bool stressFigure = call.has("--stress");
  // The inversion's options have no effect without --stress, so naming them is a usage error
  // rather than being silently ignored.
  if (!stressFigure)
    for (const char* option : {"--bootstrap", "--seed", "--planes"})
      if (call.has(option)) throw UsageError(std::string(option) + " is for plot --stress");

  const analysis::InputFile in(input);
  // The output is opened before the work and is given the input, so an output that cannot be made
  // fails first.
  const std::unique_ptr<PendingOutput> out = analysis::openOutput(output, {&in});
  const auto warn = [&call](const std::string& warning) { call.err << "orvanta-cli: warning: " << warning << '\n'; };
  stereonet::Figure figure;
  if (stressFigure) {
    // The inversion of IN: the principal axes, the slips and the Mohr diagram.
    figure = analysis::stressFigure(runInversion(call, in), options.net);
  } else {
    // The file is read and counted on a thread of its own while this one
    // starts Qt for the painting; the warnings are that thread's alone.
    const std::optional<FileKind> kind = kindOption(call, false);
    // The task takes in, kind, options and warn by reference. building.get() waits for it and
    // rethrows whatever it threw. If ensureGuiApplication throws first, the future's destructor
    // still waits for the thread before those variables end.
    std::future<stereonet::Figure> building = std::async(std::launch::async, [&] {
      const analysis::InputFile* inputs[] = {&in};
      return analysis::buildFigure(inputs, kind, options, warn);
    });
    ensureGuiApplication();
    figure = building.get();
  }

  // The --stress path builds without Qt, so Qt is started here for the painting; the other path
  // reaches this line after starting Qt above.
  ensureGuiApplication();
  QFile file;
  // DontCloseHandle leaves closing the descriptor to out; for "-" that descriptor is standard
  // output.
  if (!file.open(out->descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
    throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(output) + ": could not be written");
  stereonet::writeFigure(figure, file, *format, size, output);
  // flush() and error() are checked before commit(), so a failed write throws instead of reaching
  // commit().
  if (!file.flush() || file.error() != QFileDevice::NoError)
    throw RuntimeError(ErrorKind::PathFileAccessError,
                       quotedText(output) + ": could not be written (" + file.errorString().toStdString() + ")");
  file.close();
  out->commit();
}

// ---- kinematic-axes ---------------------------------------------------------

// Writes whole blocks to a descriptor; a failed write names the output.
class BlockWriter {
 public:
  // The descriptor is only borrowed: BlockWriter never closes it.
  BlockWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void append(std::string_view text) {
    pending_.append(text);
    // Text is queued and written in blocks of at least 64 KiB rather than record by record.
    if (pending_.size() >= 64 * 1024) flush();
  }
  void flush() {
    std::string_view rest = pending_;
    // write() may take fewer bytes than asked. The loop goes on from where it stopped, retries an
    // interrupted call, and throws on an error or a write of nothing.
    while (!rest.empty()) {
      const ssize_t wrote = ::write(fd_, rest.data(), rest.size());
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0)
        throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name_) + ": could not be written");
      rest.remove_prefix(static_cast<std::size_t>(wrote));
    }
    pending_.clear();
  }

 private:
  int fd_;
  std::string name_;
  std::string pending_;
};

// An angle to a tenth of a degree: "12.3"; a trend that rounds to 360 is
// 0, and no negative zero.
void appendTenths(std::string& line, double value, bool trend) {
  // For example, 359.97 rounds to 360.0 and, as a trend, becomes 0.0, while a plunge of 90.0 stays
  // 90.0.
  double v = std::round(value * 10) / 10;
  if (trend && v >= 360) v -= 360;
  // Adding 0.0 turns -0.0, as from -0.04, into 0.0.
  v += 0.0;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
  line.append(buffer, result.ptr);
}

void kinematicAxes(Call& call) {
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];
  const std::optional<FileKind> kind = kindOption(call, false);
  const analysis::InputFile in(input);
  const std::unique_ptr<PendingOutput> out = analysis::openOutput(output, {&in});
  const auto warn = [&call](const std::string& warning) { call.err << "orvanta-cli: warning: " << warning << '\n'; };
  suitefiles::SuiteFileReader reader = analysis::openReader(in, kind, warn);
  BlockWriter writer(out->descriptor(), output);
  std::string line;
  // Counts every record whose slip lies too far off its plane, including those that get no warning
  // of their own.
  std::uint64_t farOff = 0;
  // nextFault gives nothing at the end of the file. Each record's line is built afresh in line and
  // queued in the writer.
  while (const std::optional<suitefiles::FaultRecord> record = reader.nextFault()) {
    const stereonet::KinematicAxes axes = analysis::kinematicAxesOf(*record, reader.name());
    // farOff grows only for a far-off slip, and only the first kWarningsByRecord of them get their
    // own warning.
    if (axes.farOffPlane() && ++farOff <= kWarningsByRecord)
      warn(quotedText(reader.name()) + ", record " + std::to_string(record->number) + ": the slip lies " +
           textrec::plainForm(std::round(axes.offPlane() * 10) / 10) + " degrees off its plane; its axes are those of the slip projected onto the plane");
    line.clear();
    // The axes come in the order P, T, B, two numbers each, giving six numbers per line, e.g.
    // "120.0 10.5 300.0 79.5 30.0 0.0".
    for (const stereonet::Axis* axis : {&axes.p, &axes.t, &axes.b}) {
      const stereonet::TrendPlunge pt = axis->trendPlunge();
      if (!line.empty()) line += ' ';
      appendTenths(line, pt.trend, true);
      line += ' ';
      appendTenths(line, pt.plunge, false);
    }
    line += '\n';
    writer.append(line);
  }
  // For example, 25 far-off records give 20 warnings, then "and 5 more records ...".
  if (farOff > kWarningsByRecord)
    warn("and " + std::to_string(farOff - kWarningsByRecord) + " more records whose slip lies more than " +
         textrec::plainForm(stereonet::kOffPlaneTolerance) + " degrees off their planes");
  // The last block, which is under 64 KiB, is written before the output is committed.
  writer.flush();
  out->commit();
}

}  // namespace

// One --kind row, built once, serves both subcommands; each entry ends with the function that runs
// it.
std::vector<Subcommand> stereonetSubcommands() {
  const Option kind = kindOptionRow(false);
  return {
      {"plot", "", {"IN", "OUT"}, false,
       {{"--projection", "PROJECTION", "equal-area (Schmidt, the default) or equal-angle (Wulff)"},
        {"--hemisphere", "HEMISPHERE", "lower (the default) or upper"},
        {"--show", "LAYERS", "of planes,poles,slip,pt,density,lines (default planes,slip,pt,lines)"},
        {"--arrows", "WHERE", "slip arrows on the plane (Angelier, the default) or at the pole"},
        {"--grid", "", "the 10-degree net under the data"},
        {"--kernel", "KERNEL", "density: exponential-kamb (the default) or kamb"},
        {"--unit", "UNIT", "density: sigma (standard deviations, the default) or uniform"},
        kind,
        {"--size", "PIXELS", "the picture's side: pixels (SVG, PNG; 1200) or points (PDF; 600)"},
        {"--format", "FORMAT", "svg, png or pdf, when OUT does not end in one"},
        {"--stress", "", "the stress inversion of IN: principal axes, slips, Mohr diagram"},
        planesOptionRow("--stress: "), bootstrapOptionRow("--stress: "), seedOptionRow("--stress: ")},
       "Draws a file of the suite (USGS focal solutions, fault-slip records,\n"
       "pseudo focal solutions or DIRECT.OUT) on a stereonet, north up, into\n"
       "OUT as SVG, PNG or PDF by its extension: fault planes, their poles,\n"
       "the slip of each hanging block as an arrow, P and T axes, density\n"
       "contours of the P and T axes (or of the lines of DIRECT.OUT), with a\n"
       "legend and a caption. A file of more than 5000 records is drawn as\n"
       "densities unless --show names the layers. Needs no display. OUT\n"
       "appears only when the picture is complete.\n"
       "With --stress, the stress figure of IN's inversion (as invert runs it):\n"
       "the planes with each observed slip (black) beside the predicted one\n"
       "(orange), sigma1, sigma2 and sigma3 with, after --bootstrap N, their\n"
       "resampled axes and 95% cones, and below the net the Mohr diagram of\n"
       "the normalised tensor (trace 0, sigma1 - sigma3 = 1) with every\n"
       "fault's normal and shear stress.\n",
       &plot},
      {"kinematic-axes", "", {"IN", "OUT"}, false, {kind},
       "Writes the P, T and B axes of every fault-slip record of IN (a\n"
       "fault-slip, pseudo focal or USGS file), one line per record of six\n"
       "numbers separated by blanks: P trend, P plunge, T trend, T plunge,\n"
       "B trend, B plunge, in degrees to a tenth, each axis by its lower end (a\n"
       "horizontal axis by its end whose trend lies in [0, 180)).\n"
       "A slip more than 2 degrees off its plane is warned about on standard\n"
       "error and taken projected onto the plane; a slip along the plane's\n"
       "normal stops the run, naming the record.\n",
       &kinematicAxes},
  };
}

}  // namespace orvanta::cli
