#include "cli/Cli.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "direct/Angles.h"
#include "direct/NumberText.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

constexpr std::string_view kProgram = "orvanta-cli";

using Arguments = std::span<const std::string>;

// One subcommand: its name (and an alternative spelling), the names of its
// arguments, its help text, and the function that computes its whole
// standard output from the arguments or throws RuntimeError.
struct Subcommand {
  std::string_view name;
  std::string_view alias;
  std::vector<std::string_view> argumentNames;
  std::string_view help;
  std::string (*run)(Arguments arguments, const Subcommand& self);
};

// The argument at `index` read as a number; a failure names it.
double numberArgument(Arguments arguments, const Subcommand& self, std::size_t index) {
  return direct::numberFromText(arguments[index],
                                "argument " + std::string(self.argumentNames[index]));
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

std::string lineFromAngles(Arguments arguments, const Subcommand& self) {
  const double vertical = numberArgument(arguments, self, 0);
  const double north = numberArgument(arguments, self, 1);
  const double east = numberArgument(arguments, self, 2);
  const direct::PlungeTrend line = direct::plungeTrendFromAngles(vertical, north, east);
  const double sum = direct::sumOfSquares(vertical, north, east);
  return numberLine({line.plunge, line.trend, sum});
}

std::string anglesFromLine(Arguments arguments, const Subcommand& self) {
  const double plunge = numberArgument(arguments, self, 0);
  const double trend = numberArgument(arguments, self, 1);
  const direct::DirectionAngles angles = direct::anglesFromPlungeTrend(plunge, trend);
  return numberLine({angles.vertical, angles.north, angles.east});
}

std::string helpText(Arguments, const Subcommand&);

const std::vector<Subcommand>& subcommands() {
  static const std::vector<Subcommand> table = {
      {"line-from-angles", "", {"V", "N", "E"},
       "Plunge and trend of a line from its direction angles: V with the\n"
       "vertical-down axis, N with the horizontal-north axis, E with the\n"
       "horizontal-east axis. Prints the plunge, the trend and the sum of the\n"
       "squared direction cosines, which is 1 for a real direction.\n",
       &lineFromAngles},
      {"angles-from-line", "", {"P", "T"},
       "Direction angles V, N, E of a line from its plunge P (positive\n"
       "downward) and trend T (clockwise from north). Prints V, N and E.\n",
       &anglesFromLine},
      {"help", "--help", {}, "Prints this text.\n", &helpText},
  };
  return table;
}

std::string synopsis(const Subcommand& command) {
  std::string text(command.name);
  for (const std::string_view argument : command.argumentNames) {
    text += ' ';
    text += argument;
  }
  return text;
}

std::string usageText() {
  std::string text = "Usage: " + std::string(kProgram) + " SUBCOMMAND ARGUMENTS...\n";
  for (const Subcommand& command : subcommands()) {
    text += "       " + std::string(kProgram) + ' ' + synopsis(command) + '\n';
  }
  return text;
}

std::string helpText(Arguments, const Subcommand&) {
  std::string text = usageText();
  text +=
      "\nConversions of the direction-angle calculator, for scripts and batches.\n"
      "Angles are in degrees, written as decimal numbers with a point (\"72.6\",\n"
      "\"-30\", \".5\", \"1E3\"). Results are cut down, not rounded, to hundredths\n"
      "(the sum to thousandths) and printed on one line, separated by blanks.\n"
      "\nSubcommands:\n";
  for (const Subcommand& command : subcommands()) {
    text += "\n  " + synopsis(command);
    if (!command.alias.empty()) text += ", " + std::string(command.alias);
    text += '\n';
    std::string_view help = command.help;
    while (!help.empty()) {
      const std::size_t end = help.find('\n');
      text += "      " + std::string(help.substr(0, end)) + '\n';
      help.remove_prefix(end == std::string_view::npos ? help.size() : end + 1);
    }
  }
  text +=
      "\nExit status: 0 on success; 1 on a run-time error (a text that is not a\n"
      "number, a number too large, a division by zero for a line along an axis\n"
      "or pointing straight up), reported on standard error with nothing on\n"
      "standard output; 2 on wrong usage.\n";
  return text;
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

}  // namespace

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usageError(err, "no subcommand given");
  const Subcommand* command = findSubcommand(args.front());
  if (command == nullptr) return usageError(err, "unknown subcommand '" + args.front() + "'");
  const Arguments arguments = args.subspan(1);
  if (arguments.size() != command->argumentNames.size()) {
    return usageError(err, std::string(command->name) + " takes " +
                               std::to_string(command->argumentNames.size()) +
                               " arguments, not " + std::to_string(arguments.size()));
  }
  std::string output;
  try {
    output = command->run(arguments, *command);
  } catch (const RuntimeError& error) {
    err << kProgram << ": " << error.what() << '\n';
    return 1;
  }
  out << output;
  out.flush();
  if (!out) {
    err << kProgram << ": standard output could not be written\n";
    return 1;
  }
  return 0;
}

}  // namespace orvanta::cli
