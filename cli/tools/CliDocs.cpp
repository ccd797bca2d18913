// Writes orvanta-cli's manual page or its bash completion, generated from
// the subcommand table, so that both follow every subcommand and option as
// the help does. Run at build time:
//   orvanta-cli-docs man > orvanta-cli.1
//   orvanta-cli-docs bash-completion > orvanta-cli
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Subcommand.h"

namespace {

using orvanta::cli::HelpSections;
using orvanta::cli::Subcommand;

constexpr std::string_view kProgram = "orvanta-cli";

// Text for roff: a backslash written as \e, a dash that begins a word (an
// option, "-" for a standard stream, a negative number) as the minus \-,
// so that it can be searched and copied, while the hyphen of
// "vertical-down" stays a hyphen; a line that starts with a control
// character (. or ') is guarded by \&.
std::string roff(std::string_view text) {
  std::string out;
  char previous = '\n';
  for (const char c : text) {
    if (previous == '\n' && (c == '.' || c == '\'')) out += "\\&";
    const bool wordStart = previous == '\n' || previous == ' ' || previous == '-' || previous == '[' ||
                           previous == '(' || previous == '"' || previous == ',';
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-' && wordStart) {
      out += "\\-";
    } else {
      out += c;
    }
    previous = c;
  }
  return out;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Paragraphs separated by an empty line; lines that start with two blanks
// are example commands, set as they are.
void paragraphs(std::ostream& out, std::string_view text) {
  bool inExample = false;
  bool paragraphOpen = false;
  for (const std::string_view line : linesOf(text)) {
    if (line.empty()) {
      paragraphOpen = false;
      continue;
    }
    const bool example = line.starts_with("  ");
    if (example && !inExample) out << ".PP\n.RS\n.nf\n";
    if (!example && inExample) out << ".fi\n.RE\n";
    if (!example && (!paragraphOpen || inExample)) out << ".PP\n";
    inExample = example;
    paragraphOpen = true;
    out << roff(example ? line.substr(2) : line) << '\n';
  }
  if (inExample) out << ".fi\n.RE\n";
}

// The synopsis of a row with the name in bold and the rest in roman.
std::string boldName(const Subcommand& command) {
  const std::string synopsis = orvanta::cli::synopsisOf(command);
  const std::size_t blank = synopsis.find(' ');
  if (blank == std::string::npos) return "\\fB" + roff(synopsis) + "\\fR";
  return "\\fB" + roff(synopsis.substr(0, blank)) + "\\fR" + roff(synopsis.substr(blank));
}

void manualPage(std::ostream& out) {
  const HelpSections& help = orvanta::cli::helpSections();
  const auto& table = orvanta::cli::subcommandTable();
  out << ".\\\" The manual page of orvanta-cli, generated from its subcommand table.\n"
      << ".TH ORVANTA\\-CLI 1 \"\" \"Orvanta " << help.version << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "orvanta\\-cli \\- the Orvanta suite's structural-geology computations for scripts and batches\n"
      << ".SH SYNOPSIS\n";
  for (const Subcommand& command : table) {
    out << ".B " << kProgram << "\n" << boldName(command) << "\n.br\n";
  }
  out << ".B " << kProgram << "\n\\fB\\-\\-version\\fR\n";
  out << ".SH DESCRIPTION\n";
  paragraphs(out, help.overview);
  out << ".SH SUBCOMMANDS\n";
  for (const Subcommand& command : table) {
    out << ".TP\n" << boldName(command);
    if (!command.alias.empty()) out << ", \\fB" << roff(command.alias) << "\\fR";
    out << '\n';
    for (const std::string_view line : linesOf(command.help)) out << roff(line) << '\n';
    if (!command.options.empty()) out << ".RS\n";
    for (const auto& option : command.options) {
      out << ".TP\n\\fB" << roff(option.name) << "\\fR";
      if (!option.valueName.empty()) out << " \\fI" << roff(option.valueName) << "\\fR";
      out << '\n' << roff(option.help) << '\n';
    }
    if (!command.options.empty()) out << ".RE\n";
  }
  out << ".SH OPTIONS\n";
  for (const std::string_view line : linesOf(help.options)) {
    // "  -h, --help     text": a new option where a line starts with a dash.
    const std::string_view trimmed = line.substr(line.find_first_not_of(' '));
    if (trimmed.starts_with("-")) {
      const std::size_t gap = trimmed.find("  ");
      out << ".TP\n\\fB" << roff(trimmed.substr(0, gap)) << "\\fR\n";
      if (gap != std::string_view::npos) out << roff(trimmed.substr(trimmed.find_first_not_of(' ', gap))) << '\n';
    } else {
      out << roff(trimmed) << '\n';
    }
  }
  out << ".SH EXIT STATUS\n";
  paragraphs(out, help.exitStatus);
  out << ".SH SEE ALSO\n"
      << "The converter \\fBconvert\\fR and the calculator \\fBdirect\\fR of the Orvanta suite, started from\n"
      << "its launcher \\fBorvanta\\fR, do the same computations in windows.\n";
}

// Words for bash's compgen -W, blank-separated.
std::string words(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& word : list) text += (text.empty() ? "" : " ") + word;
  return text;
}

void bashCompletion(std::ostream& out) {
  const auto& table = orvanta::cli::subcommandTable();
  std::vector<std::string> names;
  for (const Subcommand& command : table) {
    names.emplace_back(command.name);
    if (!command.alias.empty()) names.emplace_back(command.alias);
  }
  std::vector<std::string> first = names;
  first.insert(first.end(), {"-h", "--version"});

  out << "# bash completion for orvanta-cli, generated from its subcommand table.\n"
      << "# The first word is a subcommand; after it, a word that starts with a dash\n"
      << "# is one of that subcommand's options, and any other word a file name\n"
      << "# (bash's own completion, through -o default), or after \"help\" a\n"
      << "# subcommand.\n"
      << "_orvanta_cli() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]}\n"
      << "  local subcommand= i\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    case ${COMP_WORDS[i]} in\n"
      << "      -*) ;;\n"
      << "      *) subcommand=${COMP_WORDS[i]}; break ;;\n"
      << "    esac\n"
      << "  done\n"
      << "  COMPREPLY=()\n"
      << "  if [[ -z $subcommand ]]; then\n"
      << "    COMPREPLY=($(compgen -W '" << words(first) << "' -- \"$cur\"))\n"
      << "    return\n"
      << "  fi\n"
      << "  local options=\n"
      << "  case $subcommand in\n";
  for (const Subcommand& command : table) {
    std::vector<std::string> options;
    for (const auto& option : command.options) options.emplace_back(option.name);
    options.insert(options.end(), {"--help", "--"});
    out << "    " << command.name;
    if (!command.alias.empty()) out << '|' << command.alias;
    out << ") options='" << words(options) << "'";
    if (command.name == "help") {
      out << "\n      [[ $cur != -* ]] && COMPREPLY=($(compgen -W '" << words(names) << "' -- \"$cur\"))"
          << "\n      return ;;\n";
    } else {
      out << " ;;\n";
    }
  }
  out << "    *) return ;;\n"
      << "  esac\n"
      << "  if [[ $cur == -?* ]]; then\n"
      << "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      << "  fi\n"
      << "}\n"
      << "complete -o default -F _orvanta_cli orvanta-cli\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what == "man") {
    manualPage(std::cout);
  } else if (what == "bash-completion") {
    bashCompletion(std::cout);
  } else {
    std::cerr << "usage: orvanta-cli-docs man|bash-completion\n";
    return 2;
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
