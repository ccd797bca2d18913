// The converter's two runs as subcommands, over files or standard streams.
#include <unistd.h>

#include <memory>
#include <string>

#include "Subcommand.h"
#include "analysis/PendingOutput.h"
#include "cli/RecordFiles.h"
#include "convert/Conversions.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kVerbose = "--verbose";
constexpr std::string_view kKeepPartial = "--keep-partial";

using Conversion = void (*)(textrec::SlotTable&, textrec::WindowTarget&, const convert::RunFiles&,
                            convert::RunProgress&);

// Runs a conversion from the file IN to the file OUT through the slots the
// converter uses; the slots are closed, with what was written, however the
// run ends. A failure names the record the run stopped at.
//
// A file OUT is written to a temporary file beside it and takes its name
// only when the run succeeded: after a failure the temporary file is
// removed and an existing OUT is as it was, unless --keep-partial asks for
// the records written before the failure. "-", /dev/stdout and FIFOs are
// written as the records come. Lines after the last record that the count
// announced are not read, as the format has it; how many there were is
// said on standard error.
void convertFile(Call& call, Conversion conversion) {
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];
  refuseReadingItsOwnOutput(input, output);
  if (call.has(kVerbose)) refuseReadingStandardError(input);
  InputStream stream;
  textrec::SlotTable slots;
  openRecordInput(slots, convert::kInputSlot, input, stream);
  // A terminal has no end to wait for: its unread lines are not counted.
  if (stream.descriptor() < 0 || ::isatty(stream.descriptor()) == 0) {
    slots.countUnreadLinesAtClose(convert::kInputSlot);
  }
  // The output outlives this function when the run fails: the guard keeps
  // or removes it once the failure has been reported.
  auto pending = std::make_shared<PendingOutput>(output);
  slots.openOutputDescriptor(convert::kOutputSlot, output == "-" ? std::string("standard output") : output,
                             pending->descriptor(),
                             pending->streamed() ? textrec::SlotTable::DescriptorFile::Shared
                                                 : textrec::SlotTable::DescriptorFile::Own);
  call.onFailure = [pending, keep = call.has(kKeepPartial), &err = call.err] {
    if (pending->streamed()) return;
    if (keep) {
      pending->keep();
      err << "orvanta-cli: " << quotedText(pending->name()) << " keeps the records written before the failure\n";
    } else {
      err << "orvanta-cli: " << quotedText(pending->name())
          << " was not written (--keep-partial keeps the records written before a failure)\n";
    }
  };
  StreamWindow window(call.err, call.has(kVerbose));
  // The progress outlives the run: the failure message reads it after the
  // exception has left this function.
  auto progress = std::make_shared<convert::RunProgress>();
  call.stoppedAt = [progress] {
    if (progress->record == 0) return std::string("the count: ");
    return "record " + std::to_string(progress->record) + ": ";
  };
  conversion(slots, window, {input, output}, *progress);
  // Every record is written: a failure from here on is the output's alone.
  call.stoppedAt = nullptr;
  pending->commit();
  const std::uint64_t unread = slots.unreadLines(convert::kInputSlot);
  if (unread > 0) {
    call.err << "orvanta-cli: " << unread << (unread == 1 ? " line" : " lines") << " of "
             << inputDescription(input) << " after the last record that its count announced "
             << (unread == 1 ? "was" : "were") << " left unread\n";
  }
}

void usgsToSlip(Call& call) { convertFile(call, &convert::usgsToFaultSlip); }
void slipToFocal(Call& call) { convertFile(call, &convert::faultSlipToPseudoFocal); }

}  // namespace

std::vector<Subcommand> conversionSubcommands() {
  const Option verbose{kVerbose, "", "what the converter's window would show, on standard error"};
  const Option keepPartial{kKeepPartial, "", "after a failure, OUT keeps the records written before it"};
  return {
      {"usgs-to-slip", "", {"IN", "OUT"}, false, {verbose, keepPartial},
       "Converts a file of USGS focal solutions (the count, then dip direction,\n"
       "dip and rake per solution) into fault-slip records for PELTAR (the\n"
       "count, then dip, dip direction, slip-axis plunge and trend in whole\n"
       "degrees), byte for byte as the converter's \"Convert USGS\" run does.\n"
       "--verbose prints the record numbers and \"Done!\" on standard error.\n"
       "OUT takes its name only when the run succeeded.\n",
       &usgsToSlip},
      {"slip-to-focal", "", {"IN", "OUT"}, false, {verbose, keepPartial},
       "Converts a file of fault-slip records into pseudo focal-plane\n"
       "solutions for PELTAR: twice the count, then each record as read\n"
       "followed by its auxiliary plane, byte for byte as the converter's\n"
       "\"Fault to Focal convertion\" run does. --verbose prints the\n"
       "converter's closing line on standard error. OUT takes its name only\n"
       "when the run succeeded.\n",
       &slipToFocal},
  };
}

}  // namespace orvanta::cli
