// What the viewer has read: each file's records and warnings, and the last
// inversion, held so that a change of how to draw them (projection, layers,
// densities) draws again from memory without reading the files again.
// No Qt: the reading runs on a worker thread (ViewerWindow), the figure is
// built on the GUI thread.
//
// Memory: a record is kept as the reader gives it (about 100 bytes), so a
// file of a million records holds about 100 MB while it is open.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Grid.h"
#include "analysis/Inversion.h"
#include "stereonet/Figure.h"
#include "suitefiles/SuiteFiles.h"

namespace orvanta::stereonet {

struct DocumentFile {
  std::string path;
  suitefiles::FileKind kind = suitefiles::FileKind::FaultSlip;
  std::vector<FaultRecordIn> faults;  // as nextFault gives them (pairs of a focal file in order)
  std::vector<LineRecordIn> lines;    // DIRECT.OUT
  std::vector<std::string> warnings;            // the reader's, in file order
};

// How far a read has come, for a progress bar on another thread.
struct ReadProgress {
  std::atomic<std::uint64_t> records{0};
  std::atomic<std::size_t> files{0};  // files read whole
};

// Reads the files at `paths` whole, each opened as analysis::InputFile
// opens an input and read with `kind` or the kind told from it. A failure
// is the reader's RuntimeError; when `cancel` is set the
// reading stops at the next record and nothing is returned.
std::optional<std::vector<DocumentFile>> readFiles(const std::vector<std::string>& paths,
                                                   std::optional<suitefiles::FileKind> kind,
                                                   const std::atomic<bool>& cancel, ReadProgress& progress);

// The stereonet of files read before, with `options`; warnings of the
// drawing (slips off their planes, densities instead of records) go to
// `warnings`.
stereonet::Figure figureOf(const std::vector<DocumentFile>& files, const stereonet::FigureOptions& options,
                           const stereonet::Warnings& warnings);

// A grid table inverted (analysis/Grid.h): the run and what the user is
// told of it, the reader's warnings, the nodes left out and the run's
// warnings, in that order.
struct GridDocument {
  std::string path;
  analysis::GridRun run;
  std::vector<std::string> warnings;
};

// Reads the grid table at `path`, leaves out the nodes of fewer than
// `leastEvents` mechanisms and inverts the rest as orvanta-cli's
// invert-grid does, with `control`'s progress and cancellation. A table
// without mechanisms, or whose every node is left out, is a RuntimeError.
GridDocument invertGridTable(const std::string& path, const analysis::GridInversionOptions& options,
                             std::uint64_t leastEvents, const analysis::RunControl& control);

}  // namespace orvanta::stereonet
