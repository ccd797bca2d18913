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
        file.lines.push_back({record->number, record->line, record->plunge, record->trend});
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
    progress.files.fetch_add(1);
  }
  return files;
}

stereonet::Figure figureOf(const std::vector<DocumentFile>& files, const stereonet::FigureOptions& options,
                           const stereonet::Warnings& warnings) {
  stereonet::FigureBuilder builder(options, warnings);
  for (const DocumentFile& file : files) {
    const std::size_t source = builder.addSource(analysis::figureSource(file.path, file.kind));
    analysis::inDomainWords(
        [&] {
          for (const LineRecordIn& record : file.lines) builder.addLine(source, record);
          // A pseudo focal file's records come in pairs, the auxiliary
          // plane second.
          const bool pairs = file.kind == suitefiles::FileKind::PseudoFocal;
          for (std::size_t i = 0; i < file.faults.size(); ++i) builder.addFault(source, file.faults[i], pairs && i % 2 == 1);
        },
        quotedText(file.path) + ", ");
  }
  return builder.finish();
}

}  // namespace orvanta::stereonet
