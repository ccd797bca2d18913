/*
 * Builds stereonet figures from input files. Each file is opened through openReader and registered
 * as a source of the FigureBuilder. Its records are then streamed into the builder as lines for
 * DIRECT.OUT, or as faults, with each pseudo-focal event giving two faults; finish() makes the
 * figure. The file also turns a show list into a Show, computes the kinematic axes of one record,
 * and draws the figure of an inversion run.
 */
#include "analysis/FigureBuild.h"

#include "analysis/ReadAhead.h"
#include "stereonet/StressLayer.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

// Copies a reader's record into the builder's input form: number, line, fault and focal data, in
// that order.
stereonet::FaultRecordIn plain(const suitefiles::FaultRecord& record) {
  return {record.number, record.line, record.fault, record.focal};
}

}  // namespace

// The last field is the file's quoted name, ready for messages.
stereonet::FigureSource figureSource(const std::string& name, suitefiles::FileKind kind, std::uint64_t records) {
  return {name, std::string(suitefiles::kindName(kind)), std::string(suitefiles::kindTitle(kind)), records,
          quotedText(name)};
}

void addFile(stereonet::FigureBuilder& builder, suitefiles::SuiteFileReader& reader) {
  const std::size_t source = builder.addSource(figureSource(reader.name(), reader.kind()));
  // Any domain error raised while records are added comes out as a RuntimeError prefixed with the
  // file's quoted name and ", ".
  inDomainWords([&] {
    if (reader.kind() == suitefiles::FileKind::DirectLog) {
      while (const std::optional<suitefiles::LineRecord> record = reader.nextLine())
        builder.addLine(source, {record->number, record->line, record->plunge, record->trend});
      return;
    }
    // Fault-slip records are parsed ahead on a thread of their own while
    // this one computes their axes and counts them.
    if (reader.kind() == suitefiles::FileKind::PseudoFocal) {
      // RecordsAhead pulls events through the lambda and hands them over in batches; a null batch
      // ends the loop.
      RecordsAhead<suitefiles::FocalEvent> events([&reader] { return reader.nextEvent(); });
      while (const std::vector<suitefiles::FocalEvent>* batch = events.next())
        for (const suitefiles::FocalEvent& event : *batch) {
          // Of each event, the first plane goes in with the flag false and the second with it
          // true.
          builder.addFault(source, plain(event.first), false);
          builder.addFault(source, plain(event.second), true);
        }
      return;
    }
    RecordsAhead<suitefiles::FaultRecord> records([&reader] { return reader.nextFault(); });
    while (const std::vector<suitefiles::FaultRecord>* batch = records.next())
      for (const suitefiles::FaultRecord& record : *batch) builder.addFault(source, plain(record), false);
  }, quotedText(reader.name()) + ", ");
}

// The files are opened and added in the order given, all into one builder, so an error in any file
// throws and no figure is returned. This form takes inputs that are already open.
stereonet::Figure buildFigure(std::span<const InputFile* const> inputs, std::optional<suitefiles::FileKind> kind,
                              const stereonet::FigureOptions& options, const Warnings& warn) {
  stereonet::FigureBuilder builder(options, warn);
  for (const InputFile* input : inputs) {
    suitefiles::SuiteFileReader reader = openReader(*input, kind, warn);
    addFile(builder, reader);
  }
  return builder.finish();
}

stereonet::Figure buildFigure(const std::vector<std::string>& names, std::optional<suitefiles::FileKind> kind,
                              const stereonet::FigureOptions& options, const Warnings& warn) {
  stereonet::FigureBuilder builder(options, warn);
  for (const std::string& name : names) {
    // Each name is opened as an InputFile only for its own pass of the loop, so at most one of
    // these descriptors is open at a time.
    const InputFile input(name);
    suitefiles::SuiteFileReader reader = openReader(input, kind, warn);
    addFile(builder, reader);
  }
  return builder.finish();
}

stereonet::Show showFromList(std::string_view list) {
  std::string unknown;
  // On failure, showFromList leaves the word it did not know in `unknown`, and the error quotes it
  // beside the accepted words.
  if (const std::optional<stereonet::Show> show = stereonet::showFromList(list, &unknown)) return *show;
  throw RuntimeError(ErrorKind::InvalidProcedureCall, "what to show: " + quotedText(unknown) + " is none of " +
                                                          std::string(stereonet::kShowWords));
}

stereonet::KinematicAxes kinematicAxesOf(const suitefiles::FaultRecord& record, const std::string& name) {
  return inDomainWords([&] { return stereonet::kinematicAxes(record.fault, record.number); }, quotedText(name) + ", ");
}

// When the run has a bootstrap spread, a pointer to it goes into the layer; otherwise null is
// passed. The source's count is run.set.events().
stereonet::Figure stressFigure(const InversionRun& run, const stereonet::Net& net) {
  return stereonet::stressFigure(net,
                                 stereonet::stressLayer(run.set, run.result, run.spread ? &*run.spread : nullptr),
                                 figureSource(run.input.name, run.input.kind, run.set.events()));
}

}  // namespace orvanta::analysis
