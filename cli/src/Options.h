// Options that mean the same in every subcommand that takes them, defined
// once: their rows in the help (name, value, line of help) and their typed
// readers. A value that is none of the option's words or out of its bounds
// is a usage error (exit status 2) that says what is taken.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Subcommand.h"
#include "analysis/Inversion.h"
#include "suitefiles/SuiteFiles.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {

// --kind KIND: the kind of IN (usgs|slip|focal|direct), else told from the
// file. `faultsOnly` leaves out direct, which holds no faults.
Option kindOptionRow(bool faultsOnly);
std::optional<suitefiles::FileKind> kindOption(const Call& call, bool faultsOnly);

// --planes, --bootstrap N, --seed S: the inversion's options, with the
// defaults of analysis::InversionOptions; `prefix` begins their help lines
// ("--stress: " in plot).
Option planesOptionRow(std::string_view prefix = {});
Option bootstrapOptionRow(std::string_view prefix = {});
Option seedOptionRow(std::string_view prefix = {});

// A whole number from `least` to `most`, or nothing when not given.
std::optional<std::uint64_t> countOption(const Call& call, std::string_view option, std::uint64_t least,
                                         std::uint64_t most);

// An option whose value is one of a few words: the word's value, or
// nothing when not given.
template <typename T>
std::optional<T> wordOption(const Call& call, std::string_view option,
                            std::initializer_list<std::pair<std::string_view, T>> words) {
  const std::optional<std::string> given = call.value(option);
  if (!given) return std::nullopt;
  std::string names;
  for (const auto& [word, value] : words) {
    if (word == *given) return value;
    names += names.empty() ? "" : "|";
    names += word;
  }
  throw UsageError(std::string(option) + " " + quotedText(*given) + " is none of " + names);
}

// The value of an option the subcommand cannot run without.
std::string requiredOption(const Call& call, std::string_view option);

}  // namespace orvanta::cli
