#include "cli/Cli.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/RecordFiles.h"
#include "convert/Conversions.h"
#include "direct/Angles.h"
#include "direct/NumberText.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"
#include "textrec/SlotTable.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kProgram = "orvanta-cli";
constexpr std::string_view kVersion = ORVANTA_VERSION;

using Arguments = std::span<const std::string>;

struct Subcommand;

// One run of a subcommand: its arguments, its options and the streams it
// writes to. A conversion keeps its progress here, so that a failure can
// name the record it stopped at.
struct Call {
  const Subcommand& self;
  Arguments arguments;
  bool verbose = false;
  std::ostream& out;
  std::ostream& err;
  bool converting = false;  // both files are open and the conversion runs
  convert::RunProgress progress;
};

// One subcommand: its name (and an alternative spelling), the names of its
// arguments, the options it takes besides --help, its help text, and the
// function that runs it, writing to the call's streams or throwing
// RuntimeError.
struct Subcommand {
  std::string_view name;
  std::string_view alias;
  std::vector<std::string_view> argumentNames;
  std::vector<std::string_view> options;
  std::string_view help;
  void (*run)(Call& call);
};

constexpr std::string_view kVerbose = "--verbose";

// The argument at `index` read as a number; a failure names it.
double numberArgument(const Call& call, std::size_t index) {
  return direct::numberFromText(call.arguments[index],
                                "argument " + std::string(call.self.argumentNames[index]));
}

// Numbers in their plain form, separated by one blank, then a line end.
std::string numberLine(std::initializer_list<double> numbers) {
  std::string line;
  for (const double number : numbers) {
    if (!line.empty()) line += ' ';
    line += textrec::plainForm(number);
  }
  return line + '\n';
}

void lineFromAngles(Call& call) {
  const double vertical = numberArgument(call, 0);
  const double north = numberArgument(call, 1);
  const double east = numberArgument(call, 2);
  const direct::PlungeTrend line = direct::plungeTrendFromAngles(vertical, north, east);
  const double sum = direct::sumOfSquares(vertical, north, east);
  call.out << numberLine({line.plunge, line.trend, sum});
}

void anglesFromLine(Call& call) {
  const double plunge = numberArgument(call, 0);
  const double trend = numberArgument(call, 1);
  const direct::DirectionAngles angles = direct::anglesFromPlungeTrend(plunge, trend);
  call.out << numberLine({angles.vertical, angles.north, angles.east});
}

using Conversion = void (*)(textrec::SlotTable&, textrec::WindowTarget&, const convert::RunFiles&,
                            convert::RunProgress&);

// Runs a conversion from the file IN to the file OUT through the slots the
// converter uses; the slots are closed, with what was written, however the
// run ends.
void convertFile(Call& call, Conversion conversion) {
  const std::string& input = call.arguments[0];
  const std::string& output = call.arguments[1];
  textrec::SlotTable slots;
  openRecordInput(slots, convert::kInputSlot, input);
  openRecordOutput(slots, convert::kOutputSlot, output);
  StreamWindow window(call.err, call.verbose);
  call.converting = true;
  conversion(slots, window, {input, output}, call.progress);
}

void usgsToSlip(Call& call) { convertFile(call, &convert::usgsToFaultSlip); }
void slipToFocal(Call& call) { convertFile(call, &convert::faultSlipToPseudoFocal); }

void helpText(Call& call);

const std::vector<Subcommand>& subcommands() {
  static const std::vector<Subcommand> table = {
      {"line-from-angles", "", {"V", "N", "E"}, {},
       "Plunge and trend of a line from its direction angles: V with the\n"
       "vertical-down axis, N with the horizontal-north axis, E with the\n"
       "horizontal-east axis. Prints the plunge, the trend and the sum of the\n"
       "squared direction cosines, which is 1 for a real direction.\n",
       &lineFromAngles},
      {"angles-from-line", "", {"P", "T"}, {},
       "Direction angles V, N, E of a line from its plunge P (positive\n"
       "downward) and trend T (clockwise from north). Prints V, N and E.\n",
       &anglesFromLine},
      {"usgs-to-slip", "", {"IN", "OUT"}, {kVerbose},
       "Converts a file of USGS focal solutions (the count, then dip direction,\n"
       "dip and rake per solution) into fault-slip records for PELTAR (the\n"
       "count, then dip, dip direction, slip-axis plunge and trend in whole\n"
       "degrees), byte for byte as the converter's \"Convert USGS\" run does.\n"
       "--verbose prints the record numbers and \"Done!\" on standard error.\n",
       &usgsToSlip},
      {"slip-to-focal", "", {"IN", "OUT"}, {kVerbose},
       "Converts a file of fault-slip records into pseudo focal-plane\n"
       "solutions for PELTAR: twice the count, then each record as read\n"
       "followed by its auxiliary plane, byte for byte as the converter's\n"
       "\"Fault to Focal convertion\" run does. --verbose prints the\n"
       "converter's closing line on standard error.\n",
       &slipToFocal},
      {"help", "--help", {}, {}, "Prints this text; -h does too.\n", &helpText},
  };
  return table;
}

std::string synopsis(const Subcommand& command) {
  std::string text(command.name);
  for (const std::string_view option : command.options) {
    text += " [";
    text += option;
    text += ']';
  }
  for (const std::string_view argument : command.argumentNames) {
    text += ' ';
    text += argument;
  }
  return text;
}

std::string usageText() {
  std::string text = "Usage: " + std::string(kProgram) + " SUBCOMMAND [OPTIONS] ARGUMENTS...\n";
  for (const Subcommand& command : subcommands()) {
    text += "       " + std::string(kProgram) + ' ' + synopsis(command) + '\n';
  }
  text += "       " + std::string(kProgram) + " --version\n";
  return text;
}

// The help of one subcommand: its synopsis and its text, indented.
std::string subcommandHelp(const Subcommand& command) {
  std::string text = "  " + synopsis(command);
  if (!command.alias.empty()) text += ", " + std::string(command.alias);
  text += '\n';
  std::string_view help = command.help;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    text += "      " + std::string(help.substr(0, end)) + '\n';
    help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
  }
  return text;
}

void helpText(Call& call) {
  std::string text = usageText();
  text +=
      "\nThe suite's computations for scripts and batches.\n"
      "\nThe angle subcommands take angles in degrees, written as decimal numbers\n"
      "with a point (\"72.6\", \"-30\", \".5\", \"1E3\"). Results are cut down, not\n"
      "rounded, to hundredths (the sum to thousandths) and printed on one line,\n"
      "separated by blanks.\n"
      "\nThe conversions read and write record files: numbers separated by blanks,\n"
      "commas or line ends, written in print zones 14 columns wide with CR LF\n"
      "line ends. IN or OUT \"-\" stands for standard input or output, so that\n"
      "they work in a pipeline:\n"
      "  " + std::string(kProgram) + " usgs-to-slip quakes.txt - | " + std::string(kProgram) +
      " slip-to-focal - focal.txt\n"
      "They convert record by record: any count, in memory that does not grow.\n"
      "\nSubcommands:\n";
  for (const Subcommand& command : subcommands()) text += '\n' + subcommandHelp(command);
  text +=
      "\nOptions:\n"
      "  -h, --help     this text; after a subcommand, that subcommand's help\n"
      "  --version      the version of the suite\n"
      "  --verbose      conversions: what the converter's window would show,\n"
      "                 on standard error\n"
      "  --             ends the options: an argument after it that begins with\n"
      "                 \"-\" is a file name\n"
      "\nExit status: 0 on success; 1 on a run-time error (a text that is not a\n"
      "number, a number too large, a division by zero for a line along an axis\n"
      "or pointing straight up, a file that is missing or ends early), reported\n"
      "on standard error: an angle subcommand prints nothing on standard output,\n"
      "a conversion names the record it stopped at and keeps the records written\n"
      "before it; 2 on wrong usage.\n";
  call.out << text;
}

const Subcommand* findSubcommand(std::string_view name) {
  const auto& table = subcommands();
  const auto found = std::find_if(table.begin(), table.end(), [&](const Subcommand& c) {
    return c.name == name || (!c.alias.empty() && c.alias == name);
  });
  return found == table.end() ? nullptr : &*found;
}

int usageError(std::ostream& err, const std::string& problem) {
  err << kProgram << ": " << problem << '\n'
      << usageText() << "Try '" << kProgram << " --help' for more.\n";
  return 2;
}

// Where a conversion stopped, for its failure message.
std::string stoppedAt(const Call& call) {
  if (!call.converting) return {};
  if (call.progress.record == 0) return "the count: ";
  return "record " + std::to_string(call.progress.record) + ": ";
}

}  // namespace

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usageError(err, "no subcommand given");
  if (args.front() == "--version") {
    out << kProgram << ' ' << kVersion << '\n';
    return out.flush() ? 0 : 1;
  }
  const std::string& name = args.front() == "-h" ? std::string("help") : args.front();
  const Subcommand* command = findSubcommand(name);
  if (command == nullptr) return usageError(err, "unknown subcommand '" + args.front() + "'");

  // Options may stand anywhere after the subcommand; "--" ends them. A
  // negative number such as "-30" is an argument, not an option.
  std::vector<std::string> arguments;
  bool verbose = false;
  bool optionsEnded = false;
  for (const std::string& arg : args.subspan(1)) {
    if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      out << "Usage: " << kProgram << ' ' << synopsis(*command) << '\n' << subcommandHelp(*command);
      return out.flush() ? 0 : 1;
    }
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      const auto& options = command->options;
      if (std::find(options.begin(), options.end(), arg) == options.end())
        return usageError(err, std::string(command->name) + " has no option '" + arg + "'");
      verbose = verbose || arg == kVerbose;
    } else {
      arguments.push_back(arg);
    }
  }
  if (arguments.size() != command->argumentNames.size()) {
    return usageError(err, std::string(command->name) + " takes " +
                               std::to_string(command->argumentNames.size()) + " arguments, not " +
                               std::to_string(arguments.size()));
  }

  Call call{*command, arguments, verbose, out, err, false, {}};
  try {
    command->run(call);
  } catch (const RuntimeError& error) {
    out.flush();
    err << kProgram << ": " << stoppedAt(call) << error.what() << '\n';
    return 1;
  }
  out.flush();
  if (!out) {
    err << kProgram << ": standard output could not be written\n";
    return 1;
  }
  return 0;
}

}  // namespace orvanta::cli
