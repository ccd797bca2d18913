// The stress inversion on the command line: `invert` reads faults from a
// file of the suite, prints the principal stresses, phi and the mean misfit,
// and with --bootstrap their 95% cones and interval.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>

#include "StressRun.h"
#include "Subcommand.h"
#include "stress/FaultFile.h"
#include "cli/PendingOutput.h"
#include "stress/Bootstrap.h"
#include "stress/Faults.h"
#include "stress/Inversion.h"
#include "suitefiles/SuiteFiles.h"
#include "textrec/Number.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

using suitefiles::FileKind;

constexpr std::string_view kStandardStream = "-";

std::optional<FileKind> kindOption(const Call& call) {
  const std::optional<std::string> given = call.value("--kind");
  if (!given) return std::nullopt;
  const std::optional<FileKind> kind = suitefiles::kindFromName(*given);
  if (!kind || *kind == FileKind::DirectLog) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       "--kind " + quotedText(*given) + " is none of slip|focal|usgs");
  }
  return kind;
}

// A whole number option from `least` up, or `fallback` when not given.
std::uint64_t countOption(const Call& call, std::string_view option, std::uint64_t least,
                          std::uint64_t fallback) {
  const std::optional<std::string> given = call.value(option);
  if (!given) return fallback;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(given->data(), given->data() + given->size(), value);
  if (error != std::errc() || end != given->data() + given->size() || value < least) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall,
                       std::string(option) + " " + quotedText(*given) +
                           " is no whole number from " + std::to_string(least) + " up");
  }
  return value;
}

// Degrees to a tenth ("12.3"); a trend that rounds to 360 is 0; no "-0.0".
std::string tenths(double value, bool trend = false) {
  double v = std::round(value * 10) / 10;
  if (trend && v >= 360) v -= 360;
  v += 0.0;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
  return {buffer, result.ptr};
}

std::string thousandths(double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed, 3);
  return {buffer, result.ptr};
}

// The faults of the file, with the record number of each (for residuals).
using Input = StressRun;

void readFaults(const Call& call, bool events, Input& input) {
  const std::string& name = call.arguments[0];
  const auto warn = [&call](const std::string& warning) {
    call.err << "orvanta-cli: warning: " << warning << '\n';
  };
  suitefiles::SuiteFileReader reader =
      name == kStandardStream
          ? suitefiles::SuiteFileReader::fromDescriptor("standard input", STDIN_FILENO,
                                                        kindOption(call), warn)
          : suitefiles::SuiteFileReader(name, kindOption(call), warn);
  input.name = reader.name();
  input.kind = reader.kind();
  input.set = stress::faultSetOf(reader, events, &input.records);
}

// Progress of a long bootstrap on standard error, when it is a terminal:
// nothing during the first second, then the count done, on one line.
class Progress {
 public:
  explicit Progress(const Call& call)
      : shown_(call.err.rdbuf() == std::cerr.rdbuf() && ::isatty(STDERR_FILENO) == 1),
        start_(std::chrono::steady_clock::now()) {}
  void operator()(std::size_t done, std::size_t total) {
    if (!shown_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    std::cerr << "\rbootstrap: " << done << " of " << total << " resamples" << std::flush;
    drawn_ = true;
  }
  ~Progress() {
    if (drawn_) std::cerr << "\r\033[K" << std::flush;
  }

 private:
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

void writeResiduals(PendingOutput& out, const Input& input, const stress::Inversion& result) {
  const std::string& name = out.name();
  std::string text = "record misfit plunge trend\n";
  for (const stress::FaultFit& fit : result.fits) {
    const stress::TrendPlunge slip = stress::trendPlunge(fit.predicted);
    text += std::to_string(input.records[fit.fault]) + ' ' + tenths(fit.misfit) + ' ' +
            tenths(slip.plunge) + ' ' + tenths(slip.trend, true) + '\n';
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t wrote = ::write(out.descriptor(), rest.data(), rest.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      throw RuntimeError(ErrorKind::PathFileAccessError, quotedText(name) + ": could not be written");
    }
    rest.remove_prefix(static_cast<std::size_t>(wrote));
  }
  out.commit();
}

}  // namespace

StressRun runInversion(Call& call) {
  const std::optional<std::string> planes = call.value("--planes");
  stress::PlaneChoice choice = stress::PlaneChoice::Best;
  if (planes) {
    if (*planes == "first") {
      choice = stress::PlaneChoice::First;
    } else if (*planes != "best") {
      throw RuntimeError(ErrorKind::InvalidProcedureCall,
                         "--planes " + quotedText(*planes) + " is none of first|best");
    }
  }
  const std::uint64_t resamples = countOption(call, "--bootstrap", 1, 0);
  const std::uint64_t seed = countOption(call, "--seed", 0, 0);
  if (call.has("--seed") && resamples == 0) {
    throw RuntimeError(ErrorKind::InvalidProcedureCall, "--seed is for --bootstrap N");
  }

  StressRun run;
  readFaults(call, planes.has_value(), run);
  run.result = stress::invert(run.set, choice);
  const stress::Inversion& result = run.result;
  for (const std::string& warning : result.warnings) {
    call.err << "orvanta-cli: warning: " << warning << '\n';
  }

  if (resamples > 0) {
    Progress progress(call);
    run.spread = stress::bootstrap(run.set, choice, result,
                                   {resamples, seed, 0, std::ref(progress)});
    if (run.spread->failed > 0) {
      call.err << "orvanta-cli: warning: " << run.spread->failed << " of " << resamples
               << " resamples could not be inverted and are left out\n";
    }
  }
  return run;
}

namespace {

void invert(Call& call) {
  // Opened first, so that an output that cannot be written fails before the
  // work; it takes its name only when the run succeeds.
  std::optional<PendingOutput> residuals;
  if (const std::optional<std::string> name = call.value("--residuals")) residuals.emplace(*name);

  const StressRun run = runInversion(call);
  const Input& input = run;
  const stress::Inversion& result = run.result;
  const std::optional<stress::Bootstrap>& spread = run.spread;
  std::string text;
  for (int k = 0; k < 3; ++k) {
    const stress::TrendPlunge axis = stress::trendPlunge(result.stress.axes[k]);
    text += "sigma" + std::to_string(k + 1) + ' ';
    if (result.stress.undefined[k]) {
      text += "undefined";
    } else {
      text += tenths(axis.trend, true) + ' ' + tenths(axis.plunge);
      if (spread) text += " cone95 " + tenths(spread->cone95[k]);
    }
    text += '\n';
  }
  text += "phi " + thousandths(result.stress.phi);
  if (spread) text += " ci95 " + thousandths(spread->phiLow) + ' ' + thousandths(spread->phiHigh);
  text += "\nmisfit " + tenths(result.meanMisfit) + '\n';
  call.out << text << std::flush;
  if (residuals) writeResiduals(*residuals, input, result);
}

}  // namespace

std::vector<Subcommand> stressSubcommands() {
  return {
      {"invert", "", {"IN"}, false,
       {{"--kind", "KIND", "slip, focal or usgs: the kind of IN, when not told from the file"},
        {"--planes", "first|best", "two planes per event: the first, or the more unstable"},
        {"--bootstrap", "N", "N resamples of the faults: 95% cones of the axes, interval of phi"},
        {"--seed", "S", "the root seed of the resamples (0 when not given)"},
        {"--residuals", "OUT", "per fault: record, misfit, predicted slip plunge and trend"}},
       "The stress tensor whose resolved shear fits the slips of the faults in\n"
       "IN best (Wallace-Bott): the linear least squares of Michael (1984), then\n"
       "refined to the least sum of 1 - cos(misfit) over the faults, searched\n"
       "from several starts (Angelier 1979; Gephart and Forsyth 1984). Prints\n"
       "  sigma1 TREND PLUNGE\n"
       "  sigma2 TREND PLUNGE\n"
       "  sigma3 TREND PLUNGE\n"
       "  phi VALUE\n"
       "  misfit MEAN_DEGREES\n"
       "sigma1 the most compressive, axes in the lower hemisphere to a tenth of a\n"
       "degree, phi = (sigma2 - sigma3)/(sigma1 - sigma3) to three decimals, the\n"
       "misfit the mean angle between observed and predicted slip. With\n"
       "--bootstrap N each sigma line ends in \"cone95 DEGREES\", the angle that\n"
       "holds 95% of the resampled axes, and the phi line in \"ci95 LOW HIGH\";\n"
       "the same seed gives the same figures on every machine.\n"
       "phi 0 (sigma2 = sigma3) or 1 (sigma1 = sigma2) is a result whose two\n"
       "equal axes are undefined: their lines read \"sigmaK undefined\".\n"
       "A fault-slip file is used fault by fault as measured. Pseudo focal and\n"
       "USGS files hold two planes per event: --planes best (the default for\n"
       "them) takes per event the plane with the larger Coulomb stress\n"
       "tau - 0.6 sigma_n under the current tensor, iterated to a fixed choice\n"
       "(Vavrycuk 2014); --planes first the plane listed first. --planes given\n"
       "for a fault-slip file treats each record with its auxiliary plane.\n"
       "IN \"-\" reads standard input; --residuals OUT is written only when the\n"
       "run succeeds (\"-\" for standard output, after the results).\n",
       &invert},
  };
}

}  // namespace orvanta::cli
