// The damped stress inversion over a grid on the command line: `invert-grid`
// reads a grid table (suitefiles/GridTable.h), inverts every node with its
// neighbours damped together (stress/GridInversion.h), and writes one row
// per node: the axes, phi, SHmax and the regime, with --bootstrap their
// cones and intervals.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <functional>
#include <memory>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "GridFigureOutput.h"
#include "Options.h"
#include "StressRun.h"
#include "Subcommand.h"
#include "analysis/Files.h"
#include "analysis/Grid.h"
#include "analysis/PendingOutput.h"
#include "stress/Bootstrap.h"
#include "stress/GridInversion.h"
#include "stress/Regime.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

// Always throws a UsageError naming the option, its value as given and what the value should be.
[[noreturn]] void badOption(std::string_view option, const std::string& value, std::string_view what) {
  throw UsageError(std::string(option) + " " + quotedText(value) + " is " + std::string(what));
}

// A number option within [low, high], or `fallback`.
double numberOption(const Call& call, std::string_view option, double low, double high, double fallback) {
  // Inclusive bounds; the fallback is returned without a range check.
  const std::optional<std::string> given = call.value(option);
  if (!given) return fallback;
  const std::optional<double> value = textrec::parseDecimal(*given);
  if (!value || *value < low || *value > high) {
    badOption(option, *given, "no number from " + textrec::plainForm(low) + " to " + textrec::plainForm(high));
  }
  return *value;
}

std::string fixed(double value, int decimals) {
  // "nan" is the marker that formatted turns into JSON null.
  if (std::isnan(value)) return "nan";
  char buffer[48];
  // Fixed notation with the given decimals; adding 0.0 turns -0.0 into +0.0.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ptr);
  // A negative value that rounds to zero, such as -0.04 to one decimal ("-0.0"), loses its sign;
  // "-inf" contains other characters and keeps it.
  if (text.starts_with("-") && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);  // no "-0.0"
  return text;
}

// Degrees to a tenth; a trend that rounds to 360 is 0.
std::string trendText(double value) {
  // For example, 359.96 rounds to 360.0 and is written "0.0".
  const double v = std::round(value * 10) / 10;
  return fixed(v >= 360 ? v - 360 : v, 1);
}

struct Table {
  // Column names; every row has one cell for each name, since formatted indexes rows by the names'
  // count.
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  std::vector<bool> text;  // the column holds words, not numbers
};

// JSON is an array with one object per row, keyed by column name. Word columns are quoted, and a
// numeric "nan" becomes null. An empty table gives "[]". Any other format is a header line, then
// one line per row, with comma separators for csv and single spaces otherwise.
std::string formatted(const Table& table, std::string_view format) {
  std::string out;
  if (format == "json") {
    out += "[";
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      out += r == 0 ? "\n  {" : ",\n  {";
      for (std::size_t c = 0; c < table.names.size(); ++c) {
        const std::string& cell = table.rows[r][c];
        out += (c == 0 ? "\"" : ", \"") + table.names[c] + "\": ";
        out += table.text[c] ? "\"" + cell + "\"" : cell == "nan" ? std::string("null") : cell;
      }
      out += "}";
    }
    out += table.rows.empty() ? "]\n" : "\n]\n";
    return out;
  }
  const char separator = format == "csv" ? ',' : ' ';
  const auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) out += separator;
      out += cells[c];
    }
    out += '\n';
  };
  line(table.names);
  for (const auto& row : table.rows) line(row);
  return out;
}

// Writes in a loop, because write may take only part of the text; EINTR is retried, and an error
// or a zero-byte write throws. The output is committed only after every byte is written, so a
// failure leaves it uncommitted.
void writeAll(PendingOutput& out, const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t wrote = ::write(out.descriptor(), rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(out.name()) + ": could not be written");
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  out.commit();
}

void invertGrid(Call& call) {
  // wordOption maps the option's word to its value; absent means table.
  const std::string format =
      wordOption<std::string>(call, "--format", {{"table", "table"}, {"csv", "csv"}, {"json", "json"}})
          .value_or("table");
  stress::GridOptions options;
  options.method = wordOption<stress::GridMethod>(call, "--method",
                                                  {{"linear", stress::GridMethod::Linear},
                                                   {"refined", stress::GridMethod::Refined}})
                       .value_or(stress::GridMethod::Refined);
  options.planes = wordOption<stress::GridPlanes>(call, "--planes",
                                                  {{"first", stress::GridPlanes::First},
                                                   {"best", stress::GridPlanes::Best},
                                                   {"random", stress::GridPlanes::Random}})
                       .value_or(stress::GridPlanes::First);
  // Checked before the value is read, so --fraction-valid with any other --planes fails even when
  // its number is valid.
  if (call.has("--fraction-valid") && options.planes != stress::GridPlanes::Random) {
    throw UsageError("--fraction-valid is for --planes random");
  }
  options.fractionValid = numberOption(call, "--fraction-valid", 0, 1, 0.5);
  const std::string damping = call.value("--damping").value_or("1");
  // With auto, options.damping keeps its default and the run chooses one; otherwise the number
  // must lie within 0 to 1e12.
  const bool automatic = damping == "auto";
  if (!automatic) options.damping = numberOption(call, "--damping", 0, 1e12, 1);
  const double ratio = numberOption(call, "--time-space-ratio", 0, 1e12, 1);
  const std::uint64_t minEvents = countOption(call, "--min-events", 0, UINT32_MAX).value_or(0);
  // 0 means no bootstrap; an explicit N must be at least 1.
  const std::uint64_t resamples = countOption(call, "--bootstrap", 1, analysis::kMostResamples).value_or(0);
  const std::uint64_t seed = countOption(call, "--seed", 0, UINT64_MAX).value_or(0);
  // A seed only matters for resampling, so without --bootstrap it is refused.
  if (call.has("--seed") && resamples == 0) throw UsageError("--seed is for --bootstrap N");

  // Opened first: an output that cannot be written, or that is the input,
  // fails before the work.
  const analysis::InputFile input(call.arguments[0]);
  std::unique_ptr<PendingOutput> output, residuals;
  if (const std::optional<std::string> name = call.value("--output")) output = analysis::openOutput(*name, {&input});
  if (const std::optional<std::string> name = call.value("--residuals")) {
    residuals = analysis::openOutput(*name, {&input});
  }
  // The figure's output is also set up before the input is read.
  const std::unique_ptr<GridFigureOutput> figure = gridFigureOutput(call, input);

  const suitefiles::GridTable table = analysis::readGridTable(input, [&call](const RuntimeError& warning) {
    call.err << "orvanta-cli: warning: " << warning.detail() << '\n';
  });
  // A table without rows fails before the nodes are built.
  if (table.rows.empty()) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall, quotedText(input.shownName()) + " holds no mechanisms");
  }
  analysis::GridNodes nodes = analysis::gridNodesOf(table);
  // Each node dropped by --min-events is named on standard error, with its count.
  analysis::leaveOutSmallNodes(nodes, minEvents, [&](const stress::GridNode& node) {
    call.err << "orvanta-cli: node " << analysis::placeText(node.at, nodes.dimensions) << " left out: "
             << node.set.events() << (node.set.events() == 1 ? " mechanism" : " mechanisms")
             << ", fewer than --min-events " << minEvents << '\n';
  });
  // If every node was dropped, the run stops before inverting.
  if (nodes.nodes.empty()) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "every node has fewer than --min-events mechanisms");
  }
  analysis::GridInversionOptions gridOptions;
  gridOptions.grid = options;
  gridOptions.automaticDamping = automatic;
  gridOptions.timeSpaceRatio = ratio;
  gridOptions.resamples = resamples;
  gridOptions.seed = seed;
  BootstrapProgress progress(call);
  analysis::RunControl control;
  // The progress object is held by reference, so it must outlive the run, as it does here.
  control.progress = std::ref(progress);
  const analysis::GridRun run = analysis::runGridInversion(std::move(nodes), gridOptions, control);
  // Only an automatic damping is printed, with the value the run chose.
  if (automatic) call.err << "damping " << textrec::plainForm(run.damping) << '\n';
  for (const std::string& warning : run.warnings) call.err << "orvanta-cli: warning: " << warning << '\n';
  const int dimensions = run.dimensions;
  const stress::Grid& grid = run.grid;
  const stress::GridResult& result = run.result;
  const std::optional<stress::GridBootstrap>& spread = run.spread;
  // Per node, the input line numbers of its kept mechanisms, parallel to that node's fits.
  const std::vector<std::vector<std::uint64_t>>& keptLines = run.lines;

  Table out;
  static constexpr const char* kPlaces[] = {"x", "y", "z", "t"};
  // One place column per dimension, taken in order from kPlaces.
  for (int k = 0; k < dimensions; ++k) out.names.push_back(kPlaces[k]);
  for (const char* name : {"events", "s1_trend", "s1_plunge", "s2_trend", "s2_plunge", "s3_trend", "s3_plunge", "phi",
                           "shmax", "regime"}) {
    out.names.push_back(name);
  }
  if (spread) {
    for (const char* name : {"s1_cone", "s2_cone", "s3_cone", "phi_lo", "phi_hi", "shmax_lo", "shmax_hi"}) {
      out.names.push_back(name);
    }
  }
  out.text.assign(out.names.size(), false);
  // The regime column comes after the places, events, six axis columns, phi and shmax; with 2
  // dimensions it is column 11.
  out.text[static_cast<std::size_t>(dimensions) + 9] = true;
  // Only the first grid.occupied nodes get rows, and result.nodes and spread->nodes are indexed
  // alike.
  for (std::size_t i = 0; i < grid.occupied; ++i) {
    const stress::StressState& state = result.nodes[i].stress;
    std::vector<std::string> row;
    for (int k = 0; k < dimensions; ++k) row.push_back(textrec::plainForm(grid.nodes[i].at[static_cast<std::size_t>(k)]));
    row.push_back(std::to_string(grid.nodes[i].set.events()));
    for (int k = 0; k < 3; ++k) {
      // The axes are written in order s1, s2, s3, each as a trend and a plunge.
      const stress::TrendPlunge axis = stress::trendPlunge(state.axes[k]);
      row.push_back(trendText(axis.trend));
      row.push_back(fixed(std::round(axis.plunge * 10) / 10, 1));
    }
    row.push_back(fixed(state.phi, 3));
    const double shmax = stress::shmaxAzimuth(state);
    // An azimuth that rounds to 180 is written 0, since SHmax is an axis: 179.96 gives "0.0".
    // Otherwise fixed rounds it to a tenth itself.
    row.push_back(std::isnan(shmax) ? "nan" : fixed(std::round(shmax * 10) / 10 >= 180 ? 0 : shmax, 1));
    row.push_back(std::string(stress::regimeName(stress::regimeOf(state))));
    if (spread) {
      const stress::GridSpread& s = spread->nodes[i];
      for (int k = 0; k < 3; ++k) row.push_back(fixed(s.cone95[static_cast<std::size_t>(k)], 1));
      row.push_back(fixed(s.phiLow, 3));
      row.push_back(fixed(s.phiHigh, 3));
      row.push_back(fixed(s.shmaxLow, 1));
      row.push_back(fixed(s.shmaxHigh, 1));
    }
    out.rows.push_back(std::move(row));
  }
  // The text is built fully before anything is written.
  const std::string text = formatted(out, format);
  // The figure is painted before any output takes its name, so that a
  // figure that cannot be written leaves no table either.
  if (figure) figure->write(run, input.shownName());
  // --output goes through writeAll, which commits it; without it the table goes to standard
  // output.
  if (output) {
    writeAll(*output, text);
  } else {
    call.out << text << std::flush;
  }

  if (residuals) {
    Table misfits;
    for (int k = 0; k < dimensions; ++k) misfits.names.push_back(kPlaces[k]);
    for (const char* name : {"line", "plane", "misfit", "trend", "plunge"}) misfits.names.push_back(name);
    misfits.text.assign(misfits.names.size(), false);
    // One row per fit of every occupied node.
    for (std::size_t i = 0; i < grid.occupied; ++i) {
      for (std::size_t e = 0; e < result.nodes[i].fits.size(); ++e) {
        const stress::FaultFit& fit = result.nodes[i].fits[e];
        std::vector<std::string> row;
        for (int k = 0; k < dimensions; ++k) row.push_back(textrec::plainForm(grid.nodes[i].at[static_cast<std::size_t>(k)]));
        const stress::TrendPlunge slip = stress::trendPlunge(fit.predicted);
        row.push_back(std::to_string(keptLines[i][e]));
        // An even fault index is the first plane, an odd one the second.
        row.push_back(fit.fault % 2 == 0 ? "1" : "2");
        row.push_back(fixed(fit.misfit, 1));
        row.push_back(trendText(slip.trend));
        row.push_back(fixed(std::round(slip.plunge * 10) / 10, 1));
        misfits.rows.push_back(std::move(row));
      }
    }
    writeAll(*residuals, formatted(misfits, format));
  }
  // The figure is committed last, so an exception in either table write leaves it uncommitted.
  if (figure) figure->commit();
}

}  // namespace

std::vector<Subcommand> gridSubcommands() {
  // Rows for invert-grid's options; the bootstrap and seed rows come from shared helpers.
  std::vector<Option> options = {
      {"--output", "OUT", "the table into OUT instead of standard output"},
      {"--damping", "E|auto", "the damping between neighbours (1 when not given); auto: the trade-off corner"},
      {"--time-space-ratio", "R", "time neighbours damped by E R (1 when not given)"},
      {"--min-events", "N", "nodes with fewer mechanisms are left out, named on standard error"},
      {"--method", "linear|refined", "the damped linear inversion alone, or refined (the default)"},
      {"--planes", "first|best|random", "the given plane (default), the more unstable, or random"},
      {"--fraction-valid", "F", "--planes random: the given plane with probability F (0.5)"},
      bootstrapOptionRow("every node's mechanisms: "), seedOptionRow(),
      {"--format", "table|csv|json", "the output's form (table when not given)"},
      {"--residuals", "OUT", "per mechanism: place, line, plane used, misfit, predicted slip trend and plunge"}};
  // The figure's option rows follow the table's own options.
  for (const Option& row : gridFigureOptionRows()) options.push_back(row);
  return {
      {"invert-grid", "", {"IN"}, false, std::move(options),
       "The stress at every node of a grid of focal mechanisms, neighbours damped\n"
       "together (Hardebeck and Michael 2006). IN is a grid table, one mechanism a\n"
       "line: \"x y dip-direction dip rake\" or \"x y z t dip-direction dip rake\";\n"
       "rows with the same coordinates form a node, nodes one grid step apart\n"
       "along one coordinate are neighbours, empty places between nodes along a\n"
       "grid line are damped across. Dip directions are taken modulo 360; a dip\n"
       "past 90 is turned over (180 - dip, dip direction + 180, -rake).\n"
       "--method linear: Michael's linear step at every node with rows\n"
       "E (m_a - m_b) for every pair of neighbours, one sparse least-squares\n"
       "problem; refined: then the least angular misfit with the same damping.\n"
       "A node without neighbours is invert's result. --damping auto solves the\n"
       "linear problem for 41 dampings from 0.01 to 100 and takes the one whose\n"
       "(misfit, model length) lies nearest the curve's corner of least misfit\n"
       "and least length, both scaled to 0..1; it prints \"damping E\" on\n"
       "standard error. Writes a header line, then per node\n"
       "  x y [z t] events s1_trend s1_plunge s2_trend s2_plunge s3_trend\n"
       "  s3_plunge phi shmax regime\n"
       "and with --bootstrap N: s1_cone s2_cone s3_cone phi_lo phi_hi shmax_lo\n"
       "shmax_hi. Axes in the lower hemisphere to a tenth of a degree, shmax\n"
       "the azimuth of the largest horizontal compression from the whole tensor\n"
       "(Lund and Townend 2007; nan where undefined), regime the World Stress\n"
       "Map class (Zoback 1992): NF NS SS TS TF U. The bootstrap resamples every\n"
       "node's mechanisms, all nodes solved together; the same seed gives the\n"
       "same figures on every machine and any number of cores.\n"
       "--figure OUT draws the nodes into OUT (SVG, PNG or PDF by its\n"
       "extension), which appears only when the run succeeds. profile: the\n"
       "trends (0-360) and plunges of sigma1 (red circle), sigma2 (green\n"
       "triangle) and sigma3 (blue square) and phi over the distance along the\n"
       "profile (the one coordinate that varies, else along the line of the\n"
       "nodes); stereonets: a map (x east, y north) with a small equal-area\n"
       "lower-hemisphere net of the three axes at every node; shmax: the map\n"
       "with a bar along SHmax at every node, coloured by regime. With\n"
       "--bootstrap, the 95% cones and intervals too (on a profile a cone of\n"
       "c about an axis of plunge p spans the plunges p - c to p + c and the\n"
       "trends within asin(sin c / cos p)).\n"
       "  orvanta-cli invert-grid grid.txt --bootstrap 500 --figure-kind shmax --figure map.png\n",
       &invertGrid},
  };
}

}  // namespace orvanta::cli
