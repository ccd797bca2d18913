// orvanta-cli: the suite's computations for scripts and batches.
//
// A run is one subcommand, its options and its arguments. Each subcommand
// writes to the streams it is given:
// - the angle subcommands compute their whole output first and print it
//   only when everything succeeded, so a failing run leaves standard
//   output empty; given no numbers they read cases from `in`, one per line,
//   and print one result line per case, a bad line reported on `err` with
//   its number while the batch goes on (exit status 1 at its end);
// - the conversions stream record by record from an input file to an
//   output file ("-" for standard input or output, so that they work in a
//   pipeline); what the converter's window would show goes to `err` with
//   --verbose; an output file takes its name only on success (see
//   PendingOutput), or keeps what was written with --keep-partial.
// Exit status:
//   0  success;
//   1  a run-time error (Type mismatch, Overflow, Division by zero, Input
//      past end of file...), its kind and detail on `err`, for a conversion
//      with the record it stopped at;
//   2  wrong usage (unknown subcommand or option, wrong number of
//      arguments), the usage text on `err`.
// "-h", "--help" and "help" print the full help, "SUBCOMMAND --help" that
// subcommand's, "--version" the suite's version, all on `out` with status 0.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

namespace orvanta::cli {

// `args` are the command-line arguments after the program name; `in` is
// standard input (std::cin when not given), which the angle subcommands
// read their cases from when they are given no numbers.
int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);
int runCli(std::span<const std::string> args, std::istream& in, std::ostream& out, std::ostream& err);

// Whether runCli of this build runs `args` to the end itself: --version,
// or a subcommand of its table (not help) with its help asked or with
// options and arguments it takes. The program that starts quickly holds
// only the calculators and the conversions and hands everything else,
// wrong usage included, to the whole program, which says the same with
// every subcommand's usage.
bool runsHere(std::span<const std::string> args);

}  // namespace orvanta::cli
