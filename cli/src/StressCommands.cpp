// The stress inversion on the command line: `invert` reads faults from a
// file of the suite, prints the principal stresses, phi and the mean misfit,
// and with --bootstrap their 95% cones and interval.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Options.h"
#include "StressRun.h"
#include "Subcommand.h"
#include "analysis/Files.h"
#include "analysis/Inversion.h"
#include "analysis/PendingOutput.h"
#include "stress/Faults.h"
#include "stress/Inversion.h"
#include "stress/Regime.h"
#include "textrec/RuntimeError.h"

namespace orvanta::cli {
namespace {

// Degrees to a tenth ("12.3"); a trend that rounds to 360 is 0; no "-0.0".
std::string tenths(double value, bool trend = false) {
  // Rounds to a tenth before printing, so 12.34 gives "12.3". As a trend, 359.97 gives "0.0", and
  // -0.04 gives "0.0" because adding 0.0 clears the negative zero.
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

// Builds a header, then one line per fitted fault, writes it whole to the output's descriptor, and
// commits only after every byte has gone out.
void writeResiduals(PendingOutput& out, const analysis::InversionRun& run) {
  const std::string& name = out.name();
  std::string text = "record misfit trend plunge\n";
  for (const stress::FaultFit& fit : run.result.fits) {
    const stress::TrendPlunge slip = stress::trendPlunge(fit.predicted);
    // fit.fault indexes run.records, which gives the record number of that fault in IN.
    text += std::to_string(run.records[fit.fault]) + ' ' + tenths(fit.misfit) + ' ' + tenths(slip.trend, true) +
            ' ' + tenths(slip.plunge) + '\n';
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    // write() may take fewer bytes than asked. The loop resumes with the rest, retries an
    // interrupted call, and throws on an error or a write of nothing.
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

// Progress is shown only when call.err writes to std::cerr's buffer and standard error is a
// terminal. A redirected or captured error stream gets no control characters.
BootstrapProgress::BootstrapProgress(const Call& call)
    : shown_(call.err.rdbuf() == std::cerr.rdbuf() && ::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {}

void BootstrapProgress::operator()(std::string_view stage, std::size_t done, std::size_t total) {
  // Only the bootstrap stage is drawn, and never in the first second, so a short run draws
  // nothing. A count that has already been drawn is not drawn again.
  if (stage != "bootstrap" || !shown_ || (drawn_ && done == last_) ||
      std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) {
    return;
  }
  last_ = done;
  // \r returns to the start of the line, so each count overwrites the one before it.
  std::cerr << "\rbootstrap: " << done << " of " << total << " resamples" << std::flush;
  drawn_ = true;
}

BootstrapProgress::~BootstrapProgress() {
  // \033[K clears what the last count left on the line.
  if (drawn_) std::cerr << "\r\033[K" << std::flush;
}

// planes stays empty when not given. resamples and seed are 0 when not given, and 0 resamples
// means no bootstrap.
analysis::InversionOptions inversionOptions(const Call& call) {
  analysis::InversionOptions options;
  options.kind = kindOption(call, true);
  options.planes = wordOption<analysis::Planes>(
      call, "--planes",
      {{"first", analysis::Planes::First}, {"best", analysis::Planes::Best}, {"random", analysis::Planes::Random}});
  options.resamples = countOption(call, "--bootstrap", 1, analysis::kMostResamples).value_or(0);
  options.seed = countOption(call, "--seed", 0, std::numeric_limits<std::uint64_t>::max()).value_or(0);
  // A seed needs something that draws: "--seed 7" alone is a usage error, while "--seed 7 --planes
  // random" is not.
  if (call.has("--seed") && options.resamples == 0 && options.planes != analysis::Planes::Random) {
    throw UsageError("--seed is for --bootstrap N or --planes random");
  }
  return options;
}

analysis::InversionRun runInversion(Call& call, const analysis::InputFile& input) {
  const analysis::InversionOptions options = inversionOptions(call);
  BootstrapProgress progress(call);
  analysis::RunControl control;
  // std::ref hands control this very object rather than a copy, so the drawn state that its
  // destructor reads after runInversion returns is the one the calls updated.
  control.progress = std::ref(progress);
  control.warn = [&call](const std::string& warning) { call.err << "orvanta-cli: warning: " << warning << '\n'; };
  return analysis::runInversion(input, options, control);
}

namespace {

void invert(Call& call) {
  const analysis::InputFile input(call.arguments[0]);
  // Opened first, so that an output that cannot be written fails before the
  // work; it takes its name only when the run succeeds.
  std::unique_ptr<PendingOutput> residuals;
  if (const std::optional<std::string> name = call.value("--residuals")) {
    residuals = analysis::openOutput(*name, {&input});
  }

  const analysis::InversionRun run = runInversion(call, input);
  const stress::Inversion& result = run.result;
  const std::optional<stress::Bootstrap>& spread = run.spread;
  std::string text;
  for (int k = 0; k < 3; ++k) {
    const stress::TrendPlunge axis = stress::trendPlunge(result.stress.axes[k]);
    text += "sigma" + std::to_string(k + 1) + ' ';
    // An undefined axis prints no trend, plunge or cone.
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
  const double shmax = stress::shmaxAzimuth(result.stress);
  // A value that would print as 180.0 is printed as 0.0, which keeps azimuths in [0, 180); nan is
  // spelt out as "nan".
  text += "shmax " + (std::isnan(shmax) ? std::string("nan") : tenths(shmax >= 179.95 ? 0.0 : shmax)) + '\n';
  text += "regime " + std::string(stress::regimeName(stress::regimeOf(result.stress))) + '\n';
  // The results are flushed before the residuals are written, so with --residuals - they come
  // first on standard output.
  call.out << text << std::flush;
  // Reached only when the inversion has returned, so an error leaves the residuals output
  // uncommitted.
  if (residuals) writeResiduals(*residuals, run);
}

}  // namespace

// The --kind row leaves out direct, since the inversion needs faults.
std::vector<Subcommand> stressSubcommands() {
  return {
      {"invert", "", {"IN"}, false,
       {kindOptionRow(true), planesOptionRow(), bootstrapOptionRow(), seedOptionRow(),
        {"--residuals", "OUT", "per fault: record, misfit, predicted slip trend and plunge"}},
       "The stress tensor whose resolved shear fits the slips of the faults in\n"
       "IN best (Wallace-Bott): the linear least squares of Michael (1984), then\n"
       "refined to the least sum of 1 - cos(misfit) over the faults, searched\n"
       "from several starts (Angelier 1979; Gephart and Forsyth 1984). Prints\n"
       "  sigma1 TREND PLUNGE\n"
       "  sigma2 TREND PLUNGE\n"
       "  sigma3 TREND PLUNGE\n"
       "  phi VALUE\n"
       "  misfit MEAN_DEGREES\n"
       "  shmax AZIMUTH\n"
       "  regime NF|NS|SS|TS|TF|U\n"
       "sigma1 the most compressive, axes in the lower hemisphere to a tenth of a\n"
       "degree (trend first; a horizontal axis by its end whose trend lies in\n"
       "[0, 180)), phi = (sigma2 - sigma3)/(sigma1 - sigma3) to three decimals, the\n"
       "misfit the mean angle between observed and predicted slip, shmax the\n"
       "azimuth (0 to 180) of the largest horizontal compression from the whole\n"
       "tensor (Lund and Townend 2007; nan where the horizontal stresses are\n"
       "equal), regime the World Stress Map class of the axes' plunges (Zoback\n"
       "1992: normal, normal with strike slip, strike slip, thrust with strike\n"
       "slip, thrust faulting, or U, none of these). With\n"
       "--bootstrap N each sigma line ends in \"cone95 DEGREES\", the angle that\n"
       "holds 95% of the resampled axes, and the phi line in \"ci95 LOW HIGH\";\n"
       "the same seed gives the same figures on every machine.\n"
       "phi 0 (sigma2 = sigma3) or 1 (sigma1 = sigma2) is a result whose two\n"
       "equal axes are undefined: their lines read \"sigmaK undefined\".\n"
       "A fault-slip file is used fault by fault as measured. Pseudo focal and\n"
       "USGS files hold two planes per event: --planes best (the default for\n"
       "them) takes per event the plane with the larger Coulomb stress\n"
       "tau - 0.6 sigma_n under the current tensor, iterated to a fixed choice\n"
       "(Vavrycuk 2014); --planes first the plane listed first; --planes random\n"
       "one plane per event drawn from --seed. --planes given for a fault-slip\n"
       "file treats each record with its auxiliary plane.\n"
       "IN \"-\" or /dev/stdin reads standard input, a FIFO (<(...)) is read as\n"
       "it comes; --residuals OUT (record, misfit, predicted slip trend and\n"
       "plunge) is written only when the run succeeds (\"-\" for standard\n"
       "output, after the results), and never over IN.\n",
       &invert},
  };
}

}  // namespace orvanta::cli
