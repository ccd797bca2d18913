// orvanta-cli: the suite's computations for scripts and batches.
//
// A run is one subcommand and its arguments. The subcommand computes its
// whole output first and prints it only when everything succeeded, so a
// failing run leaves standard output empty:
//   exit 0  success, the results on `out`;
//   exit 1  a run-time error (Type mismatch, Overflow, Division by zero...),
//           its kind and detail on `err`;
//   exit 2  wrong usage (unknown subcommand, wrong number of arguments),
//           the usage text on `err`.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace orvanta::cli {

// `args` are the command-line arguments after the program name.
int runCli(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace orvanta::cli
