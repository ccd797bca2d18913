// orvanta.plot: the stereonet renderer's figure of a file, a table or an
// inversion, as the bytes of an SVG, PNG or PDF (and written to a file when
// a path is given), drawn as `orvanta-cli plot` draws it. Painting needs a
// QGuiApplication: the module makes one on first use, on the offscreen
// platform unless QT_QPA_PLATFORM names another, and keeps it.
#include <unistd.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QSaveFile>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Inversion.h"
#include "Module.h"
#include "Tables.h"
#include "stereonet/Figure.h"
#include "stereonet/Renderer.h"
#include "analysis/FigureBuild.h"
#include "analysis/Files.h"
#include "textrec/RuntimeError.h"

namespace orvanta::python {
namespace {

using stereonet::ImageFormat;
using suitefiles::FileKind;

// Used when size= is not given: the image size in pixels for SVG and PNG.
constexpr int kDefaultSize = 1200;     // pixels
// The default size for a PDF, which is measured in points rather than pixels.
constexpr int kDefaultPageSize = 600;  // points

// Called before a figure is built or drawn, with the interpreter lock held. Only the first call
// makes the application; later calls return at once, including when Python code has made its own
// application.
void ensureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  // An empty or unset QT_QPA_PLATFORM becomes offscreen, so no display is needed. A value the user
  // set is left as it is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Static because Qt keeps references to argc and argv for the application's lifetime. They must
  // outlive the QGuiApplication, which is never deleted.
  static int argc = 1;
  static char name[] = "orvanta";
  static char* argv[] = {name, nullptr};
  // Only Qt's critical messages reach standard error, as in orvanta-cli.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "orvanta: %s\n", qPrintable(message));
  });
  // The handler is installed before construction, so messages raised while the platform starts are
  // filtered too.
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
}

// Maps a keyword argument's text to its enum value by exact, case-sensitive match. On no match it
// raises InvalidProcedureCall, which reaches Python as ValueError, naming the option and listing
// the accepted words joined by "|". For example, format="tiff" fails with a message ending "none
// of svg|png|pdf".
template <typename T>
T word(const std::string& option, const std::string& given, std::initializer_list<std::pair<std::string_view, T>> words) {
  std::string names;
  for (const auto& [name, value] : words) {
    if (name == given) return value;
    names += names.empty() ? "" : "|";
    names += name;
  }
  throw RuntimeError(ErrorKind::InvalidProcedureCall, option + " " + quotedText(given) + " is none of " + names);
}

struct PlotOptions {
  stereonet::FigureOptions figure;
  ImageFormat format = ImageFormat::Png;
  int size = kDefaultSize;
};

// A table's records in a fault-slip file of the temporary folder, each
// value in the shortest digits that read back as the same double, so that
// the figure is built by the same reader as a file's. Removed when done.
class TableFile {
 public:
  // The file is made with mkstemp and then reopened by path. Its first line is the record count,
  // then one line per record with dip, dip direction, plunge and trend, each followed by a space.
  explicit TableFile(const FaultTable& table) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-table-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw RuntimeError(ErrorKind::PathFileAccessError, "no temporary file for the table could be made");
    ::close(fd);
    path_ = pattern;
    std::ofstream out(path_, std::ios::binary);
    out << table.size() << '\n';
    char buffer[64];
    for (std::size_t i = 0; i < table.size(); ++i) {
      for (const double value : {table.dip[i], table.dipDirection[i], table.plunge[i], table.trend[i]}) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        out.write(buffer, end - buffer).put(' ');
      }
      out.put('\n');
    }
    // The flush makes a failed write show here, before the reader opens the file.
    if (!out.flush()) throw RuntimeError(ErrorKind::PathFileAccessError, "the table's temporary file could not be written");
  }
  // Also runs when buildFigure throws, so the file is removed on failure too.
  ~TableFile() { std::filesystem::remove(path_); }
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Called with the interpreter lock held, because the Python type checks and casts need it. Each
// branch releases the lock only around the building of the figure. Warnings are only collected
// into `warnings`, since Python cannot be called while the lock is released.
stereonet::Figure figureOf(py::object source, const stereonet::FigureOptions& options,
                           const std::optional<std::string>& kind, Warnings& warnings) {
  const auto warn = [&warnings](const std::string& warning) { warnings.add(warning); };
  if (py::isinstance<InversionRun>(source)) {
    const InversionRun& result = source.cast<const InversionRun&>();
    if (result.linear) throw py::value_error("the stress figure draws the refined inversion, not method=\"linear\"");
    py::gil_scoped_release release;
    // Only the net of the options is used here; the show, arrows and density choices play no part
    // in a stress figure.
    return analysis::stressFigure(result.run, options.net);
  }
  if (py::isinstance<FaultTable>(source)) {
    if (kind) throw py::value_error("kind= is for a path; a table knows its kind");
    const FaultTable& table = source.cast<const FaultTable&>();
    py::gil_scoped_release release;
    // A DIRECT.OUT table holds only plunge and trend, so it cannot be written back as fault-slip
    // records; its own file is read again from table.path.
    if (table.kind == FileKind::DirectLog) {
      const analysis::InputFile input(table.path);
      const analysis::InputFile* inputs[] = {&input};
      return analysis::buildFigure(inputs, FileKind::DirectLog, options, warn);
    }
    // `file` is declared before `input`, so the reader is destroyed before the temporary file is
    // removed.
    const TableFile file(table);
    const analysis::InputFile input(file.path());
    const analysis::InputFile* inputs[] = {&input};
    stereonet::Figure figure = analysis::buildFigure(
        inputs, table.kind == FileKind::PseudoFocal ? FileKind::PseudoFocal : FileKind::FaultSlip, options, warn);
    // Replaces the temporary file's name and kind in the captions with the table's own, so the
    // figure names the data the user holds.
    for (stereonet::FigureSource& s : figure.sources) {
      s.name = table.name;
      s.kindName = suitefiles::kindName(table.kind);
      s.kindTitle = suitefiles::kindTitle(table.kind);
      s.quoted = quotedText(table.name);
    }
    return figure;
  }
  // os.fspath accepts a str or any os.PathLike, and raises TypeError for anything else. A bytes
  // path yields bytes, whose str() is a repr.
  const std::string path = py::str(py::module_::import("os").attr("fspath")(source));
  std::optional<FileKind> given;
  // The kind is checked before the lock is released, so a bad name fails before any file is
  // opened.
  if (kind) {
    given = suitefiles::kindFromName(*kind);
    if (!given)
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         "kind " + quotedText(*kind) + " is none of " + std::string(suitefiles::kKindNames));
  }
  py::gil_scoped_release release;
  const analysis::InputFile input(path);
  const analysis::InputFile* inputs[] = {&input};
  return analysis::buildFigure(inputs, given, options, warn);
}

py::tuple plot(py::object source, const std::optional<std::string>& path, const std::optional<std::string>& format,
               std::optional<int> size, const std::optional<std::string>& show, const std::string& projection,
               const std::string& hemisphere, const std::string& arrows, bool grid, const std::string& kernel,
               const std::string& unit, const std::optional<std::string>& kind) {
  using namespace stereonet;
  PlotOptions options;
  std::optional<ImageFormat> chosen;
  // The format comes from format= first, then from the extension of path. With neither, it is PNG.
  // For example, plot(t, "a.pdf") gives PDF at 600 points, and plot(t) gives PNG at 1200 pixels.
  if (format) chosen = word<ImageFormat>("format", *format, {{"svg", ImageFormat::Svg}, {"png", ImageFormat::Png}, {"pdf", ImageFormat::Pdf}});
  else if (path) {
    chosen = formatOfName(*path);
    if (!chosen)
      throw RuntimeError(ErrorKind::BadFileNameOrNumber,
                         quotedText(*path) + " ends in none of .svg, .png and .pdf: name the format with format=");
  }
  options.format = chosen.value_or(ImageFormat::Png);
  options.size = size.value_or(options.format == ImageFormat::Pdf ? kDefaultPageSize : kDefaultSize);
  // The range check also covers a size that came from the defaults.
  if (options.size < 100 || options.size > 20000)
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "size " + std::to_string(options.size) + " is no whole number of pixels from 100 to 20000");
  FigureOptions& figure = options.figure;
  figure.net = Net(word<Projection>("projection", projection,
                                    {{"equal-area", Projection::EqualArea}, {"equal-angle", Projection::EqualAngle}}),
                   word<Hemisphere>("hemisphere", hemisphere, {{"lower", Hemisphere::Lower}, {"upper", Hemisphere::Upper}}));
  if (show) figure.show = analysis::showFromList(*show);
  figure.arrows = word<Arrows>("arrows", arrows, {{"plane", Arrows::OnPlane}, {"pole", Arrows::OnPole}});
  figure.grid = grid;
  figure.kernel = word<Kernel>("kernel", kernel, {{"exponential-kamb", Kernel::ExponentialKamb}, {"kamb", Kernel::Kamb}});
  figure.unit = word<DensityUnit>("unit", unit, {{"sigma", DensityUnit::StandardDeviations},
                                                 {"uniform", DensityUnit::UniformMultiples}});

  // The figure options are all checked before the application is made or any input is read, so a
  // bad word fails without side effects.
  Warnings warnings;
  ensureGuiApplication();
  const Figure drawn = figureOf(source, figure, kind, warnings);
  QByteArray bytes;
  {
    // The picture is rendered into memory first and the same bytes are returned. A given path
    // receives exactly those bytes.
    py::gil_scoped_release release;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const std::string name = path.value_or("the picture");
    writeFigure(drawn, buffer, options.format, options.size, name);
    if (path) {
      // QSaveFile writes to a temporary file and renames it only on commit. An existing file at
      // path is therefore replaced only when the whole write succeeds.
      QSaveFile file(QString::fromStdString(*path));
      if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RuntimeError(ErrorKind::PathFileAccessError,
                           quotedText(*path) + ": could not be written (" + file.errorString().toStdString() + ")");
    }
  }
  // Issued only after the file is written. A warnings filter set to "error" thus raises here with
  // the file already in place.
  warnings.issue();
  const char* formatName = options.format == ImageFormat::Svg ? "svg" : options.format == ImageFormat::Png ? "png" : "pdf";
  return py::make_tuple(py::bytes(bytes.constData(), static_cast<std::size_t>(bytes.size())), formatName);
}

}  // namespace

void bindPlotting(py::module_& module) {
  // source and path are positional; everything after py::kw_only() must be named.
  module.def("plot", &plot, py::arg("source"), py::arg("path") = py::none(), py::kw_only(),
             py::arg("format") = py::none(), py::arg("size") = py::none(), py::arg("show") = py::none(),
             py::arg("projection") = "equal-area", py::arg("hemisphere") = "lower", py::arg("arrows") = "plane",
             py::arg("grid") = false, py::arg("kernel") = "exponential-kamb", py::arg("unit") = "sigma",
             py::arg("kind") = py::none());
}

}  // namespace orvanta::python
