/*
 * Reads the suite's files into DocumentFile records, builds the stereonet Figure from what was
 * read, and reads and inverts a grid table. readFiles runs on a worker thread. It fills each
 * file's lines or faults by the file's kind and counts its progress in ReadProgress atomics that
 * another thread polls; a set cancel flag drops the whole read. figureOf gives each file to one
 * FigureBuilder as a source of its own. invertGridTable collects the table's warnings, adds a note
 * for each node left out, then appends the run's warnings after them.
 */
#include "Document.h"

#include <utility>

#include "analysis/Faults.h"
#include "analysis/Files.h"
#include "analysis/FigureBuild.h"
#include "textrec/RuntimeError.h"

namespace orvanta::stereonet {

std::optional<std::vector<DocumentFile>> readFiles(const std::vector<std::string>& paths,
                                                   std::optional<suitefiles::FileKind> kind,
                                                   const std::atomic<bool>& cancel, ReadProgress& progress) {
  std::vector<DocumentFile> files;
  // Files are read one after another, and a file is pushed only once all its records are in. A
  // failure in any file ends the call with nothing returned.
  for (const std::string& path : paths) {
    DocumentFile file;
    file.path = path;
    // Opened as every face of the suite opens an input (analysis/Files.h).
    const analysis::InputFile input(path);
    // The reader's warnings go into this file's own list through the callback, so each file keeps
    // its warnings apart and in the order met.
    suitefiles::SuiteFileReader reader = analysis::openReader(
        input, kind, [&file](const std::string& warning) { file.warnings.push_back(warning); });
    file.kind = reader.kind();
    // A DirectLog file gives line records through nextLine; every other kind gives fault records
    // through nextFault. A file therefore fills only one of its two lists.
    if (file.kind == suitefiles::FileKind::DirectLog) {
      while (std::optional<suitefiles::LineRecord> record = reader.nextLine()) {
        // The flag is checked before each record is stored, so a cancel returns nullopt and drops
        // the files already read as well.
        if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
        file.lines.push_back({record->number, record->line, record->plunge, record->trend});
        // Relaxed order is enough here: the counter is only read for a progress label, and no
        // other data is passed through it.
        progress.records.fetch_add(1, std::memory_order_relaxed);
      }
    } else {
      while (std::optional<suitefiles::FaultRecord> record = reader.nextFault()) {
        if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
        file.faults.push_back({record->number, record->line, record->fault, record->focal});
        progress.records.fetch_add(1, std::memory_order_relaxed);
      }
    }
    files.push_back(std::move(file));
    // Counted only after the file is pushed whole, so the count never includes a file still being
    // read.
    progress.files.fetch_add(1);
  }
  return files;
}

stereonet::Figure figureOf(const std::vector<DocumentFile>& files, const stereonet::FigureOptions& options,
                           const stereonet::Warnings& warnings) {
  // One builder takes every file, so all of them land on the same figure.
  stereonet::FigureBuilder builder(options, warnings);
  for (const DocumentFile& file : files) {
    // The index returned ties every record added below to this file's entry among the figure's
    // sources.
    const std::size_t source = builder.addSource(analysis::figureSource(file.path, file.kind));
    analysis::inDomainWords(
        [&] {
          for (const LineRecordIn& record : file.lines) builder.addLine(source, record);
          // A pseudo focal file's records come in pairs, the auxiliary
          // plane second.
          const bool pairs = file.kind == suitefiles::FileKind::PseudoFocal;
          // With pairs, the odd indices are the auxiliary planes: of records 0 to 3, records 1 and
          // 3 are flagged. For any other kind every flag is false.
          for (std::size_t i = 0; i < file.faults.size(); ++i) builder.addFault(source, file.faults[i], pairs && i % 2 == 1);
        },
        quotedText(file.path) + ", ");
  }
  // The Figure is only made here, after every source and record has been added.
  return builder.finish();
}

GridDocument invertGridTable(const std::string& path, const analysis::GridInversionOptions& options,
                             std::uint64_t leastEvents, const analysis::RunControl& control) {
  GridDocument document;
  document.path = path;
  const analysis::InputFile input(path);
  // The table's warnings are taken as their detail texts before any check, so they come first in
  // document.warnings even when the table is refused later.
  const suitefiles::GridTable table = analysis::readGridTable(
      input, [&document](const RuntimeError& warning) { document.warnings.push_back(warning.detail()); });
  // A table with no rows is refused before any nodes are formed from it.
  if (table.rows.empty())
    throw RuntimeError(ErrorKind::InvalidProcedureCall, quotedText(input.shownName()) + " holds no mechanisms");
  analysis::GridNodes nodes = analysis::gridNodesOf(table);
  // Nodes with fewer than leastEvents mechanisms are removed from nodes, and the callback writes
  // one note for each of them. For example, with 2 mechanisms and a least of 5, the note reads
  // "node … left out: 2 mechanisms, fewer than the least of 5".
  analysis::leaveOutSmallNodes(nodes, leastEvents, [&](const stress::GridNode& node) {
    // Appended piece by piece, as analysis::placeText is (GCC 12 misreads
    // a literal plus a temporary string in Release).
    const std::uint64_t events = node.set.events();
    std::string note = "node ";
    note += analysis::placeText(node.at, nodes.dimensions);
    note += " left out: ";
    note += std::to_string(events);
    // The singular is used only for exactly one mechanism; 0 and 3 both take the plural.
    note += events == 1 ? " mechanism" : " mechanisms";
    note += ", fewer than the least of ";
    note += std::to_string(leastEvents);
    document.warnings.push_back(std::move(note));
  });
  // Leaving nodes out may empty the grid; then there is nothing to invert, and the table is
  // refused instead of running on no nodes.
  if (nodes.nodes.empty()) {
    std::string detail = quotedText(input.shownName());
    detail += ": every node has fewer than ";
    detail += std::to_string(leastEvents);
    detail += " mechanisms";
    throw RuntimeError(ErrorKind::InvalidProcedureCall, detail);
  }
  // The nodes are moved into the run. control carries the caller's cancel flag and progress
  // callback to the inversion.
  document.run = analysis::runGridInversion(std::move(nodes), options, control);
  // Appended last, after the table's warnings and the notes of left-out nodes.
  for (const std::string& warning : document.run.warnings) document.warnings.push_back(warning);
  return document;
}

}  // namespace orvanta::stereonet
