#include "Document.h"

#include <utility>

#include "analysis/Faults.h"
#include "analysis/Files.h"

namespace orvanta::stereonet {

std::optional<std::vector<DocumentFile>> readFiles(const std::vector<std::string>& paths,
                                                   std::optional<suitefiles::FileKind> kind,
                                                   const std::atomic<bool>& cancel, ReadProgress& progress) {
  std::vector<DocumentFile> files;
  for (const std::string& path : paths) {
    DocumentFile file;
    file.path = path;
    // Opened as every face of the suite opens an input (analysis/Files.h).
    const analysis::InputFile input(path);
    suitefiles::SuiteFileReader reader = analysis::openReader(
        input, kind, [&file](const std::string& warning) { file.warnings.push_back(warning); });
    file.kind = reader.kind();
    if (file.kind == suitefiles::FileKind::DirectLog) {
      while (std::optional<suitefiles::LineRecord> record = reader.nextLine()) {
        if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
        file.lines.push_back(*record);
        progress.records.fetch_add(1, std::memory_order_relaxed);
      }
    } else {
      while (std::optional<suitefiles::FaultRecord> record = reader.nextFault()) {
        if (cancel.load(std::memory_order_relaxed)) return std::nullopt;
        file.faults.push_back(std::move(*record));
        progress.records.fetch_add(1, std::memory_order_relaxed);
      }
    }
    files.push_back(std::move(file));
    progress.files.fetch_add(1);
  }
  return files;
}

stereonet::Figure figureOf(const std::vector<DocumentFile>& files, const stereonet::FigureOptions& options,
                           const stereonet::Warnings& warnings) {
  stereonet::FigureBuilder builder(options, warnings);
  for (const DocumentFile& file : files) builder.add(file.path, file.kind, file.faults, file.lines);
  return builder.finish();
}

}  // namespace orvanta::stereonet
