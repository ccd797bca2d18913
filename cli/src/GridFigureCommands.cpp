// invert-grid's figure, painted by the stereonet's renderer.
#include <QFile>

#include "GridFigureOutput.h"
#include "GuiApplication.h"
#include "Options.h"
#include "analysis/GridFigure.h"
#include "analysis/PendingOutput.h"
#include "stereonet/GridRender.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

using stereonet::GridFigureKind;
using stereonet::ImageFormat;

// Defaults for --figure-size: pixels for SVG and PNG, points for a PDF page.
constexpr int kDefaultSize = 1200;     // pixels
constexpr int kDefaultPageSize = 600;  // points

// Holds the figure options read before the run and the pending output opened then; write paints
// into the unnamed output after the run, and commit then gives it its name.
class FileFigure final : public GridFigureOutput {
 public:
  FileFigure(std::string name, ImageFormat format, std::optional<GridFigureKind> kind, int size,
             std::unique_ptr<PendingOutput> out)
      : name_(std::move(name)), format_(format), kind_(kind), size_(size), out_(std::move(out)) {}

  void write(const analysis::GridRun& run, const std::string& source) override {
    // A --figure-kind given by the user wins; otherwise the kind is chosen from the run's node
    // marks and dimensions.
    const GridFigureKind kind =
        kind_.value_or(stereonet::defaultGridFigureKind(analysis::gridNodeMarks(run), run.dimensions));
    const stereonet::GridFigure figure = analysis::gridFigure(run, kind, source);
    // The GUI application is made only here, when a figure is actually painted, so a run without
    // --figure never starts it.
    ensureGuiApplication();
    QFile file;
    // The QFile borrows the pending output's descriptor; DontCloseHandle leaves it open after
    // close(), so out_ keeps ownership and commit can still name the file.
    if (!file.open(out_->descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
      throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name_) + ": could not be written");
    stereonet::writeGridFigure(figure, file, format_, size_, name_);
    // Buffered bytes reach the descriptor only on flush, so a write failure such as a full disk
    // shows up here rather than passing silently.
    if (!file.flush() || file.error() != QFileDevice::NoError)
      throw RuntimeError(ErrorKind::PathFileAccessError,
                         quotedText(name_) + ": could not be written (" + file.errorString().toStdString() + ")");
    file.close();
  }
  void commit() override { out_->commit(); }

 private:
  std::string name_;
  ImageFormat format_;
  std::optional<GridFigureKind> kind_;
  int size_;
  std::unique_ptr<PendingOutput> out_;
};

}  // namespace

// Returns nullptr without --figure. With it, the kind, the format taken from OUT's ending and the
// size are all checked before OUT is opened, so a usage error leaves no output behind.
std::unique_ptr<GridFigureOutput> gridFigureOutput(const Call& call, const analysis::InputFile& input) {
  const std::optional<std::string> name = call.value("--figure");
  if (!name) {
    // A figure option without --figure is a usage error rather than being ignored.
    for (const char* option : {"--figure-kind", "--figure-size"})
      if (call.has(option)) throw UsageError(std::string(option) + " is for --figure OUT");
    return nullptr;
  }
  const std::optional<GridFigureKind> kind = wordOption<GridFigureKind>(
      call, "--figure-kind",
      {{"profile", GridFigureKind::Profile}, {"stereonets", GridFigureKind::Stereonets}, {"shmax", GridFigureKind::Shmax}});
  const std::optional<ImageFormat> format = stereonet::formatOfName(*name);
  if (!format) throw UsageError("--figure " + quotedText(*name) + " ends in none of .svg, .png and .pdf");
  // A PDF page is measured in points: 600 points is about 21 cm.
  const auto size = static_cast<int>(
      countOption(call, "--figure-size", 100, 20000).value_or(*format == ImageFormat::Pdf ? kDefaultPageSize : kDefaultSize));
  // With no --figure-size, out.pdf gets 600 points and out.png gets 1200 pixels; a size outside
  // 100 to 20000 has already failed in countOption. The input is passed along so that an OUT
  // naming it is refused.
  return std::make_unique<FileFigure>(*name, *format, kind, size, analysis::openOutput(*name, {&input}));
}

// Description, value name and default for each figure option, shown in invert-grid's help.
std::vector<Option> gridFigureOptionRows() {
  return {{"--figure", "OUT", "a figure of the nodes into OUT (.svg, .png or .pdf)"},
          {"--figure-kind", "profile|stereonets|shmax",
           "the figure's kind (profile when the nodes lie on one line, else stereonets)"},
          {"--figure-size", "N", "the figure's width: pixels (SVG, PNG; 1200) or points (PDF; 600)"}};
}

}  // namespace orvanta::cli
