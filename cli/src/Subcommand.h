// The subcommands of orvanta-cli as values: a name, its arguments, its
// options, its help text and the function that runs it. Each group of
// subcommands lives in a file of its own and hands its rows to the table in
// Cli.cpp, which parses the command line, prints the help generated from the
// rows and turns a RuntimeError into the exit status.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::analysis {
class PendingOutput;
}  // namespace orvanta::analysis

namespace orvanta::cli {

// The output that takes its name only when a run succeeded lives in the
// analysis layer, which every face shares.
using analysis::PendingOutput;

// An option besides --help: a flag ("--verbose") or an option with a value
// ("--format FORMAT", also written "--format=FORMAT"). `help` is its line in
// the subcommand's help.
struct Option {
  std::string_view name;
  std::string_view valueName;  // empty for a flag
  std::string_view help;
};

struct Subcommand;

// Wrong usage: an unknown option, a missing or bad option value, a wrong
// number of arguments. The guard prints the problem and the usage text and
// ends with exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One run of a subcommand: its arguments, the options given (in the order
// given; a flag's value is empty) and the streams it writes to.
struct Call {
  const Subcommand& self;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string_view, std::string>> options;
  std::ostream& out;
  std::ostream& err;
  // Where a long run stands, for its failure message ("record 3: "); set by
  // the subcommand before the run, asked only after a failure.
  std::function<std::string()> stoppedAt;
  // Standard input, for subcommands that read cases from it.
  std::istream& in;
  // What a failed run still has to do once its message is out (a
  // conversion removes or keeps its unfinished output); set by the
  // subcommand, run by the guard after a failure. It may throw
  // RuntimeError, which is reported too.
  std::function<void()> onFailure;
  // Set by a subcommand whose run went on past failures it has reported (a
  // batch with bad lines): the exit status is then 1.
  bool failed = false;

  bool has(std::string_view option) const;
  // The value of an option given once or more (the last one counts), or
  // nothing when it was not given.
  std::optional<std::string> value(std::string_view option) const;
};

// One subcommand: its name (and an alternative spelling), the names of its
// arguments, the options it takes besides --help, its help text, and the
// function that runs it, writing to the call's streams or throwing
// RuntimeError.
struct Subcommand {
  std::string_view name;
  std::string_view alias;
  std::vector<std::string_view> argumentNames;
  // True when the subcommand also runs with none of its arguments (the
  // angle subcommands then read their cases from standard input).
  bool argumentsOptional = false;
  std::vector<Option> options;
  std::string help;
  void (*run)(Call& call) = nullptr;
};

// The help that is not generated from the rows, shared by --help and the
// manual page: the overview (paragraphs separated by an empty line; a line
// that starts with two blanks is an example command), the options every
// subcommand takes (one per line, as --help shows them), what the exit
// status says, and the suite's version.
struct HelpSections {
  std::string overview;
  std::string options;
  std::string exitStatus;
  std::string version;
};
const HelpSections& helpSections();

// The whole table, "help" last, and a row's synopsis as the usage shows it
// ("usgs-to-slip [--verbose] [--keep-partial] IN OUT"): for generators of
// the manual page and the shell completion.
const std::vector<Subcommand>& subcommandTable();
std::string synopsisOf(const Subcommand& command);

// Runs one case of a batch (a line of standard input) inside the program's
// guard: a RuntimeError is reported on call.err as a failed run's is, with
// `where` ("line 3: ") in front, and gives false; the batch goes on.
bool runCase(Call& call, const std::string& where, const std::function<void()>& body);

// The groups of subcommands, each in its own file.
std::vector<Subcommand> angleSubcommands();
std::vector<Subcommand> conversionSubcommands();
std::vector<Subcommand> stereonetSubcommands();
std::vector<Subcommand> stressSubcommands();
std::vector<Subcommand> importSubcommands();

}  // namespace orvanta::cli
