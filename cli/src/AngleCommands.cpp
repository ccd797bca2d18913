// The calculator's angle conversions as subcommands.
#include <string>

#include "Subcommand.h"
#include "direct/Angles.h"
#include "direct/NumberText.h"
#include "textrec/Number.h"

namespace orvanta::cli {
namespace {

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

}  // namespace

std::vector<Subcommand> angleSubcommands() {
  return {
      {"line-from-angles", "", {"V", "N", "E"}, false, {},
       "Plunge and trend of a line from its direction angles: V with the\n"
       "vertical-down axis, N with the horizontal-north axis, E with the\n"
       "horizontal-east axis. Prints the plunge, the trend and the sum of the\n"
       "squared direction cosines, which is 1 for a real direction.\n",
       &lineFromAngles},
      {"angles-from-line", "", {"P", "T"}, false, {},
       "Direction angles V, N, E of a line from its plunge P (positive\n"
       "downward) and trend T (clockwise from north). Prints V, N and E.\n",
       &anglesFromLine},
  };
}

}  // namespace orvanta::cli
