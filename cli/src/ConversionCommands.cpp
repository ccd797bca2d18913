// The converter's two runs as subcommands, over files or standard streams.
#include <memory>
#include <string>

#include "Subcommand.h"
#include "cli/RecordFiles.h"
#include "convert/Conversions.h"
#include "textrec/SlotTable.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kVerbose = "--verbose";

using Conversion = void (*)(textrec::SlotTable&, textrec::WindowTarget&, const convert::RunFiles&,
                            convert::RunProgress&);

// Runs a conversion from the file IN to the file OUT through the slots the
// converter uses; the slots are closed, with what was written, however the
// run ends. A failure names the record the run stopped at.
void convertFile(Call& call, Conversion conversion) {
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];
  textrec::SlotTable slots;
  openRecordInput(slots, convert::kInputSlot, input);
  openRecordOutput(slots, convert::kOutputSlot, output);
  StreamWindow window(call.err, call.has(kVerbose));
  // The progress outlives the run: the failure message reads it after the
  // exception has left this function.
  auto progress = std::make_shared<convert::RunProgress>();
  call.stoppedAt = [progress] {
    if (progress->record == 0) return std::string("the count: ");
    return "record " + std::to_string(progress->record) + ": ";
  };
  conversion(slots, window, {input, output}, *progress);
}

void usgsToSlip(Call& call) { convertFile(call, &convert::usgsToFaultSlip); }
void slipToFocal(Call& call) { convertFile(call, &convert::faultSlipToPseudoFocal); }

}  // namespace

std::vector<Subcommand> conversionSubcommands() {
  const Option verbose{kVerbose, "", "what the converter's window would show, on standard error"};
  return {
      {"usgs-to-slip", "", {"IN", "OUT"}, false, {verbose},
       "Converts a file of USGS focal solutions (the count, then dip direction,\n"
       "dip and rake per solution) into fault-slip records for PELTAR (the\n"
       "count, then dip, dip direction, slip-axis plunge and trend in whole\n"
       "degrees), byte for byte as the converter's \"Convert USGS\" run does.\n"
       "--verbose prints the record numbers and \"Done!\" on standard error.\n",
       &usgsToSlip},
      {"slip-to-focal", "", {"IN", "OUT"}, false, {verbose},
       "Converts a file of fault-slip records into pseudo focal-plane\n"
       "solutions for PELTAR: twice the count, then each record as read\n"
       "followed by its auxiliary plane, byte for byte as the converter's\n"
       "\"Fault to Focal convertion\" run does. --verbose prints the\n"
       "converter's closing line on standard error.\n",
       &slipToFocal},
  };
}

}  // namespace orvanta::cli
