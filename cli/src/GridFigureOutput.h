// invert-grid's figure (--figure OUT, --figure-kind, --figure-size): the
// options read and OUT opened before the run, under the held-file rule,
// the figure painted after it (stereonet/GridRender.h). A build without
// the stereonet has no such options.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Subcommand.h"
#include "analysis/Files.h"
#include "analysis/Grid.h"

namespace orvanta::cli {

class GridFigureOutput {
 public:
  virtual ~GridFigureOutput() = default;
  // Paints the figure of `run` into OUT, which still has no name; `source`
  // names the table in the caption.
  virtual void write(const analysis::GridRun& run, const std::string& source) = 0;
  // OUT takes its name.
  virtual void commit() = 0;
};

// Nothing when --figure is not given. A kind that is none of the words, a
// size out of bounds or an OUT that ends in none of .svg, .png and .pdf is
// a usage error; an OUT that cannot be written, or that is `input`, a
// RuntimeError naming it.
std::unique_ptr<GridFigureOutput> gridFigureOutput(const Call& call, const analysis::InputFile& input);

// The options' rows in invert-grid's help.
std::vector<Option> gridFigureOptionRows();

}  // namespace orvanta::cli
