/*
 * Readers of options that several subcommands share, and builders of their help rows. Each reader
 * returns nothing when its option is absent, except requiredOption, which throws instead. Each
 * reader throws a UsageError naming the option and what it accepts when the given text breaks the
 * option's rule. Row builders that join a caller's prefix into a description pass the joined text
 * through kept, because an Option row holds views and not strings of its own.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

// The help lines live as long as the program: the rows hold views of them.
std::string_view kept(std::string text) {
  // Each text sits in its own heap string, so a view of it stays valid when the vector grows and
  // moves its elements; a short string stored directly in the vector could keep its characters
  // inline and move with them.
  static std::vector<std::unique_ptr<std::string>> texts;
  texts.push_back(std::make_unique<std::string>(std::move(text)));
  return *texts.back();
}

}  // namespace

// With faultsOnly the row leaves out direct, matching kindOption, which then rejects a direct log.
Option kindOptionRow(bool faultsOnly) {
  return {"--kind", "KIND",
          faultsOnly ? "usgs|slip|focal: the kind of IN, else told from the file"
                     : "usgs|slip|focal|direct: the kind of IN, else told from the file"};
}

std::optional<suitefiles::FileKind> kindOption(const Call& call, bool faultsOnly) {
  const std::optional<std::string> given = call.value("--kind");
  if (!given) return std::nullopt;
  const std::optional<suitefiles::FileKind> kind = suitefiles::kindFromName(*given);
  // An unknown name and, when faultsOnly, a direct log both fail with the list that the caller may
  // actually use.
  if (!kind || (faultsOnly && *kind == suitefiles::FileKind::DirectLog)) {
    throw UsageError("--kind " + quotedText(*given) + " is none of " +
                     (faultsOnly ? std::string("usgs|slip|focal") : std::string(suitefiles::kKindNames)));
  }
  return kind;
}

Option planesOptionRow(std::string_view prefix) {
  return {"--planes", analysis::kPlanesNames,
          kept(std::string(prefix) + "the plane of each event: the first, the more unstable, or drawn by the seed")};
}

Option bootstrapOptionRow(std::string_view prefix) {
  return {"--bootstrap", "N",
          kept(std::string(prefix) + "N resamples (1 to " + std::to_string(analysis::kMostResamples) +
               "): 95% cones of the axes, interval of phi")};
}

Option seedOptionRow(std::string_view prefix) {
  return {"--seed", "S", kept(std::string(prefix) + "the root seed of the resamples and of --planes random (0)")};
}

// The bounds are inclusive. With least 100 and most 20000, "150" gives 150, while "50", "1e3",
// "12x", " 150" and "-5" all fail: from_chars takes no sign or space, and the whole text must be
// consumed.
std::optional<std::uint64_t> countOption(const Call& call, std::string_view option, std::uint64_t least,
                                         std::uint64_t most) {
  const std::optional<std::string> given = call.value(option);
  if (!given) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), value);
  if (error != std::errc() || end != given->data() + given->size() || value < least || value > most) {
    throw UsageError(std::string(option) + " " + quotedText(*given) + " is no whole number from " +
                     std::to_string(least) + " to " + std::to_string(most));
  }
  return value;
}

// The error adds the option's value name from the subcommand's own row when one is listed, as in
// "import-focal needs --format FORMAT", and otherwise names the bare option.
std::string requiredOption(const Call& call, std::string_view option) {
  const std::optional<std::string> given = call.value(option);
  if (!given) {
    const auto row = std::find_if(call.self.options.begin(), call.self.options.end(),
                                  [&](const Option& o) { return o.name == option; });
    throw UsageError(std::string(call.self.name) + " needs " + std::string(option) +
                     (row != call.self.options.end() ? " " + std::string(row->valueName) : std::string()));
  }
  return *given;
}

}  // namespace orvanta::cli
