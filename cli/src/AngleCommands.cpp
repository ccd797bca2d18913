// The calculator's angle conversions as subcommands.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Subcommand.h"
#include "direct/Angles.h"
#include "direct/NumberText.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

// The longest case line read; a longer line is no case and is skipped.
constexpr std::size_t kLongestLine = 4096;

// Numbers in their plain form, separated by one blank, then a line end.
std::string numberLine(std::initializer_list<double> numbers) {
  std::string line;
  for (const double number : numbers) {
    if (!line.empty()) line += ' ';
    line += textrec::plainForm(number);
  }
  return line + '\n';
}

// The result line of one case, from its numbers as typed; `source` names
// where they came from in a message ("argument V"; a batch line's number is
// said before the message, so there the name alone: "V").
using Computation = std::string (*)(const std::vector<std::string>& texts, const Call& call,
                                    const std::string& source);

double numberOf(const std::vector<std::string>& texts, const Call& call, const std::string& source,
                std::size_t index) {
  const std::string name(call.self.argumentNames[index]);
  return direct::numberFromText(texts[index], source.empty() ? name : source + ' ' + name);
}

std::string lineFromAnglesCase(const std::vector<std::string>& texts, const Call& call, const std::string& source) {
  const double vertical = numberOf(texts, call, source, 0);
  const double north = numberOf(texts, call, source, 1);
  const double east = numberOf(texts, call, source, 2);
  const direct::PlungeTrend line = direct::plungeTrendFromAngles(vertical, north, east);
  const double sum = direct::sumOfSquares(vertical, north, east);
  return numberLine({line.plunge, line.trend, sum});
}

std::string anglesFromLineCase(const std::vector<std::string>& texts, const Call& call, const std::string& source) {
  const double plunge = numberOf(texts, call, source, 0);
  const double trend = numberOf(texts, call, source, 1);
  const direct::DirectionAngles angles = direct::anglesFromPlungeTrend(plunge, trend);
  return numberLine({angles.vertical, angles.north, angles.east});
}

// The numbers of a case line: fields separated by blanks, tabs or commas;
// a CR before the line end is dropped.
std::vector<std::string> fieldsOf(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \t,\r", at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find_first_of(" \t,\r", start), line.size());
    fields.emplace_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

// The cases of standard input, one per line, each answered by its result
// line as soon as it is read; a bad line is reported with its number on
// standard error and the batch goes on. Empty lines are skipped. A failed
// case makes the run fail at the end.
void runBatch(Call& call, Computation compute) {
  std::uint64_t number = 0;
  std::uint64_t cases = 0;
  std::uint64_t failures = 0;
  std::string line;
  while (true) {
    line.clear();
    bool tooLong = false;
    int c = 0;
    while ((c = call.in.get()) != std::char_traits<char>::eof() && c != '\n') {
      if (line.size() < kLongestLine)
        line += static_cast<char>(c);
      else
        tooLong = true;
    }
    if (c == std::char_traits<char>::eof() && line.empty()) break;
    ++number;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (tooLong) {
      call.err << "orvanta-cli: " << where << "longer than " << kLongestLine << " characters; no case\n";
      ++cases;
      ++failures;
      continue;
    }
    const std::vector<std::string> fields = fieldsOf(line);
    if (fields.empty()) continue;
    ++cases;
    const std::size_t expected = call.self.argumentNames.size();
    if (fields.size() != expected) {
      std::string names;
      for (const std::string_view name : call.self.argumentNames) {
        if (!names.empty()) names += ' ';
        names += name;
      }
      call.err << "orvanta-cli: " << where << quotedText(line) << " holds " << fields.size()
               << (fields.size() == 1 ? " number" : " numbers") << "; " << call.self.name << " takes "
               << expected << " (" << names << ")\n";
      ++failures;
      continue;
    }
    if (!runCase(call, where, [&] { call.out << compute(fields, call, ""); })) ++failures;
  }
  if (failures > 0) {
    call.out.flush();
    call.err << "orvanta-cli: " << failures << " of " << cases << (cases == 1 ? " case" : " cases") << " failed\n";
    call.failed = true;
  }
}

// One case from the arguments, or a batch from standard input when there
// are none.
void runCases(Call& call, Computation compute) {
  if (call.arguments.empty()) {
    runBatch(call, compute);
    return;
  }
  call.out << compute(call.arguments, call, "argument");
}

void lineFromAngles(Call& call) { runCases(call, &lineFromAnglesCase); }
void anglesFromLine(Call& call) { runCases(call, &anglesFromLineCase); }

}  // namespace

std::vector<Subcommand> angleSubcommands() {
  return {
      {"line-from-angles", "", {"V", "N", "E"}, true, {},
       "Plunge and trend of a line from its direction angles: V with the\n"
       "vertical-down axis, N with the horizontal-north axis, E with the\n"
       "horizontal-east axis. Prints the plunge, the trend and the sum of the\n"
       "squared direction cosines, which is 1 for a real direction.\n"
       "Without numbers, reads one case per line from standard input.\n",
       &lineFromAngles},
      {"angles-from-line", "", {"P", "T"}, true, {},
       "Direction angles V, N, E of a line from its plunge P (positive\n"
       "downward) and trend T (clockwise from north). Prints V, N and E.\n"
       "Without numbers, reads one case per line from standard input.\n",
       &anglesFromLine},
  };
}

}  // namespace orvanta::cli
