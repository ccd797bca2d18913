#include "cli/Cli.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Subcommand.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {

bool Call::has(std::string_view option) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const auto& given) { return given.first == option; });
}

std::optional<std::string> Call::value(std::string_view option) const {
  const auto found = std::find_if(options.rbegin(), options.rend(),
                                  [&](const auto& given) { return given.first == option; });
  if (found == options.rend()) return std::nullopt;
  return found->second;
}

namespace {

constexpr std::string_view kProgram = "orvanta-cli";
constexpr std::string_view kVersion = ORVANTA_VERSION;

void helpText(Call& call);

const std::vector<Subcommand>& subcommands() {
  static const std::vector<Subcommand> table = [] {
    std::vector<Subcommand> rows;
#if defined(ORVANTA_CLI_CONVERSIONS_ONLY)
    // The program that starts quickly: the calculators and the conversions,
    // which need no Qt; runsHere tells what it hands over.
    for (auto group : {&angleSubcommands, &conversionSubcommands}) {
#else
    for (auto group : {&angleSubcommands, &conversionSubcommands, &importSubcommands,
                       &stereonetSubcommands, &stressSubcommands,
                       &gridSubcommands, &focalSubcommands}) {
#endif
      for (Subcommand& row : group()) rows.push_back(std::move(row));
    }
    rows.push_back({"help", "--help", {"SUBCOMMAND"}, true, {},
                    "Prints this text; -h does too. With a SUBCOMMAND, that subcommand's help.\n",
                    &helpText});
    return rows;
  }();
  return table;
}

std::string synopsis(const Subcommand& command) {
  std::string text(command.name);
  for (const Option& option : command.options) {
    text += " [";
    text += option.name;
    if (!option.valueName.empty()) {
      text += ' ';
      text += option.valueName;
    }
    text += ']';
  }
  if (command.argumentsOptional && !command.argumentNames.empty()) text += " [";
  for (std::size_t i = 0; i < command.argumentNames.size(); ++i) {
    if (i > 0 || !command.argumentsOptional) text += ' ';
    text += command.argumentNames[i];
  }
  if (command.argumentsOptional && !command.argumentNames.empty()) text += ']';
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

// The help of one subcommand: its synopsis, its text and its options,
// indented.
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
  for (const Option& option : command.options) {
    std::string name(option.name);
    if (!option.valueName.empty()) name += ' ' + std::string(option.valueName);
    text += "      " + name + std::string(name.size() < 20 ? 20 - name.size() : 1, ' ') +
            std::string(option.help) + '\n';
  }
  return text;
}

// What "SUBCOMMAND --help" and "help SUBCOMMAND" print.
std::string subcommandUsage(const Subcommand& command) {
  return "Usage: " + std::string(kProgram) + ' ' + synopsis(command) + '\n' +
         subcommandHelp(command);
}

const Subcommand* findSubcommand(std::string_view name) {
  const auto& table = subcommands();
  const auto found = std::find_if(table.begin(), table.end(), [&](const Subcommand& c) {
    return c.name == name || (!c.alias.empty() && c.alias == name);
  });
  return found == table.end() ? nullptr : &*found;
}

void helpText(Call& call) {
  if (!call.arguments.empty()) {
    const Subcommand* command = findSubcommand(call.arguments.front());
    if (command == nullptr) {
      throw UsageError("unknown subcommand " + quotedText(call.arguments.front()));
    }
    call.out << subcommandUsage(*command);
    return;
  }
  std::string text = usageText() + '\n' + helpSections().overview + "\nSubcommands:\n";
  for (const Subcommand& command : subcommands()) text += '\n' + subcommandHelp(command);
  text += "\nOptions:\n" + helpSections().options + "\nExit status: " + helpSections().exitStatus;
  call.out << text;
}


void reportFailure(std::ostream& err, const std::string& where, const RuntimeError& error) {
  err << kProgram << ": " << where << error.what() << '\n';
}

int usageError(std::ostream& err, const std::string& problem) {
  err << kProgram << ": " << problem << '\n'
      << usageText() << "Try '" << kProgram << " --help' for more.\n";
  return 2;
}

// The options and arguments after the subcommand's name. Options may stand
// anywhere, before the arguments as well as after them; "--" ends them. A
// negative number such as "-30" and "-" alone are arguments, not options.
// What is wrong with them, or nothing.
std::optional<std::string> argumentProblem(Call& call, std::span<const std::string> args) {
  const Subcommand& command = call.self;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      call.arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const auto option = std::find_if(command.options.begin(), command.options.end(),
                                     [&](const Option& o) { return o.name == name; });
    if (option == command.options.end()) {
      return std::string(command.name) + " has no option " + quotedText(name);
    }
    if (option->valueName.empty()) {
      if (equals != std::string::npos) {
        return std::string(command.name) + ": " + std::string(name) + " takes no value";
      }
      call.options.emplace_back(option->name, std::string());
    } else if (equals != std::string::npos) {
      call.options.emplace_back(option->name, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      call.options.emplace_back(option->name, args[++i]);
    } else {
      return std::string(command.name) + ": " + std::string(name) + " needs a value (" +
             std::string(option->valueName) + ")";
    }
  }
  const std::size_t expected = command.argumentNames.size();
  const std::size_t given = call.arguments.size();
  if (command.variadic ? given < expected : given != expected && !(command.argumentsOptional && given == 0)) {
    return std::string(command.name) + " takes " + (command.variadic ? "at least " : "") +
           std::to_string(expected) + (expected == 1 ? " argument" : " arguments") + ", not " +
           std::to_string(given);
  }
  return std::nullopt;
}

// argumentProblem, thrown as a UsageError.
void parseArguments(Call& call, std::span<const std::string> args) {
  if (const std::optional<std::string> problem = argumentProblem(call, args)) throw UsageError(*problem);
}

bool isHelp(const std::string& arg) { return arg == "-h" || arg == "--help"; }

}  // namespace

const HelpSections& helpSections() {
  static const HelpSections sections{
      // The overview: paragraphs separated by an empty line; a line that
      // starts with two blanks is an example command.
      "The suite's computations for scripts and batches.\n"
      "\nThe angle subcommands take angles in degrees, written as decimal numbers\n"
      "with a point (\"72.6\", \"-30\", \".5\", \"1E3\"). Results are cut down, not\n"
      "rounded, to hundredths (the sum to thousandths) and printed on one line,\n"
      "separated by blanks. Given no numbers, they read cases from standard\n"
      "input, one per line (numbers separated by blanks or commas), and print\n"
      "one result line per case as it is read; a bad line is reported on\n"
      "standard error with its line number and the run goes on:\n"
      "  " + std::string(kProgram) + " line-from-angles < cases.txt > results.txt\n"
      "\nThe conversions read and write record files: numbers separated by blanks,\n"
      "commas or line ends, written in print zones 14 columns wide with CR LF\n"
      "line ends. IN or OUT \"-\" stands for standard input or output, so that\n"
      "they work in a pipeline:\n"
      "  " + std::string(kProgram) + " usgs-to-slip quakes.txt - | " + std::string(kProgram) +
      " slip-to-focal - focal.txt\n"
      "/dev/stdin, /dev/stdout and FIFOs (<(...) and >(...) in bash) work as \"-\"\n"
      "does. They convert record by record: any count, in memory that does not\n"
      "grow. An output file is written beside OUT and takes its name only when\n"
      "the run succeeded, so a failed run leaves an existing OUT as it was;\n"
      "--keep-partial keeps the records written before a failure instead. A run\n"
      "whose output is its own input, however the two are named, is refused.\n"
      "Lines after the last record that the count announced are not read; how\n"
      "many there were is said on standard error.\n"
      "\nplot, kinematic-axes and invert write every line trend first, then\n"
      "plunge (\"199.8/58.8\", or two columns TREND PLUNGE), in degrees, in a\n"
      "north-east-down frame. An axis (P, T, B, sigma1 to sigma3) is shown by\n"
      "its lower end; a horizontal axis by its end whose trend lies from 0 up\n"
      "to 180, a vertical one with trend 0. Their IN may be a file, \"-\",\n"
      "/dev/stdin or a FIFO (<(...)); no subcommand writes the file it reads.\n",
      // The options every subcommand takes, one per line.
      "  -h, --help     this text; after a subcommand, that subcommand's help\n"
      "  --version      the version of the suite\n"
      "  --             ends the options: an argument after it that begins with\n"
      "                 \"-\" is a file name\n",
      // What the exit status says.
      "0 on success; 1 on a run-time error (a text that is not a\n"
      "number, a number too large, a division by zero for a line along an axis\n"
      "or pointing straight up, a file that is missing or ends early), reported\n"
      "on standard error: an angle subcommand prints nothing on standard output\n"
      "(in a batch, nothing for that line, and the status is 1 when any line\n"
      "failed), a conversion names the record it stopped at and leaves OUT as\n"
      "it was; 2 on wrong usage.\n",
      std::string(kVersion)};
  return sections;
}

const std::vector<Subcommand>& subcommandTable() { return subcommands(); }

std::string synopsisOf(const Subcommand& command) { return synopsis(command); }

bool runCase(Call& call, const std::string& where, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const RuntimeError& error) {
    call.out.flush();
    reportFailure(call.err, where, error);
    return false;
  }
}

int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  return runCli(args, std::cin, out, err);
}

bool runsHere(std::span<const std::string> args) {
  if (args.empty()) return false;
  if (args.front() == "--version") return true;
  const Subcommand* command = findSubcommand(args.front());
  if (command == nullptr || command->run == &helpText) return false;
  const std::span<const std::string> rest = args.subspan(1);
  if (std::find_if(rest.begin(), rest.end(), isHelp) < std::find(rest.begin(), rest.end(), std::string("--")))
    return true;
  Call call{*command, {}, {}, std::cout, std::cerr, nullptr, std::cin, nullptr};
  return !argumentProblem(call, rest);
}

int runCli(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usageError(err, "no subcommand given");
  if (args.front() == "--version") {
    out << kProgram << ' ' << kVersion << '\n';
    return out.flush() ? 0 : 1;
  }
  const std::string& name = args.front() == "-h" ? std::string("help") : args.front();
  const Subcommand* command = findSubcommand(name);
  if (command == nullptr) {
    return usageError(err, "unknown subcommand " + quotedText(args.front()));
  }
  const std::span<const std::string> rest = args.subspan(1);
  const auto helpAt = std::find_if(rest.begin(), rest.end(), isHelp);
  const auto endAt = std::find(rest.begin(), rest.end(), std::string("--"));
  if (helpAt < endAt) {
    out << subcommandUsage(*command);
    return out.flush() ? 0 : 1;
  }

  Call call{*command, {}, {}, out, err, nullptr, in, nullptr};
  try {
    parseArguments(call, rest);
    command->run(call);
  } catch (const UsageError& error) {
    return usageError(err, error.what());
  } catch (const RuntimeError& error) {
    out.flush();
    reportFailure(err, call.stoppedAt ? call.stoppedAt() : std::string(), error);
    if (call.onFailure) {
      try {
        call.onFailure();
      } catch (const std::exception& later) {
        err << kProgram << ": " << later.what() << '\n';
      }
    }
    return 1;
  } catch (const std::exception& error) {
    // Whatever else reaches the boundary (a temporary folder that does not
    // exist, memory that cannot be had) ends the run with its message too,
    // never with an abort.
    out.flush();
    err << kProgram << ": " << (call.stoppedAt ? call.stoppedAt() : std::string()) << error.what() << '\n';
    if (call.onFailure) {
      try {
        call.onFailure();
      } catch (const std::exception& later) {
        err << kProgram << ": " << later.what() << '\n';
      }
    }
    return 1;
  }
  out.flush();
  if (!out) {
    err << kProgram << ": standard output could not be written\n";
    return 1;
  }
  return call.failed ? 1 : 0;
}

}  // namespace orvanta::cli
