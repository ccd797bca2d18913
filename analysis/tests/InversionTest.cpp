// The inversion from options: the stress core's numbers, the planes, the
// bound on the resamples, cancellation and warnings kept.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "analysis/Inversion.h"
#include "stress/Inversion.h"
#include "textrec/RuntimeError.h"

namespace orvanta::analysis {
namespace {

// The data paths are built from the ORVANTA_CLI_DATA and ORVANTA_CONVERT_DATA macros, so these
// tests build only where the build defines both.
const std::string kExactSlips = std::string(ORVANTA_CLI_DATA) + "/exact_slips.txt";
const std::string kPseudoFocal = std::string(ORVANTA_CONVERT_DATA) + "/pseudo_focal.txt";

// Empty options are expected to give an unpaired set, no spread, and exactly the tensor that
// stress::invert gives for the first plane of the same input.
TEST(RunInversion, GivesTheStressCoresNumbersForTheDefaults) {
  const InputFile input(kExactSlips);
  const InversionRun run = runInversion(input, {});
  const stress::Inversion direct = stress::invert(run.input.set, stress::PlaneChoice::First);
  EXPECT_FALSE(run.set.paired);
  // EXPECT_EQ compares the tensors exactly, not within a tolerance, so the run must reach the core
  // with the same arithmetic in the same order.
  EXPECT_EQ(run.result.stress.tensor, direct.stress.tensor);
  EXPECT_EQ(run.records.size(), 20u);
  EXPECT_FALSE(run.spread);
  EXPECT_NEAR(run.result.stress.phi, 0.35, 1e-3);
}

// Each run reads through its own InputFile of the same path.
TEST(RunInversion, TwoPlaneFilesTakeTheBestPlaneUnlessToldOtherwise) {
  const InputFile first(kPseudoFocal);
  const InversionRun best = runInversion(first, {});
  EXPECT_TRUE(best.set.paired);
  EXPECT_EQ(best.choice, stress::PlaneChoice::Best);
  InversionOptions options;
  options.planes = Planes::Random;
  options.seed = 7;
  const InputFile again(kPseudoFocal);
  const InversionRun random = runInversion(again, options);
  const InputFile third(kPseudoFocal);
  const InversionRun same = runInversion(third, options);
  // One plane per event, drawn the same way from the same seed.
  EXPECT_FALSE(random.set.paired);
  // The random choice keeps one plane per event, so the unpaired set holds as many faults as the
  // paired set has events.
  EXPECT_EQ(random.set.faults.size(), best.set.events());
  // Two runs with seed 7 must agree record for record and in the tensor.
  EXPECT_EQ(random.records, same.records);
  EXPECT_EQ(random.result.stress.tensor, same.result.stress.tensor);
}

TEST(RunInversion, ABootstrapAboveTheBoundIsRefusedBeforeReading) {
  // Three values are tried: the first one over the bound, 10^12 and the largest uint64.
  // checkOptions must refuse each with a RuntimeError, and no InputFile is made.
  for (const std::uint64_t resamples : {kMostResamples + 1, std::uint64_t{1000000000000}, ~std::uint64_t{0}}) {
    InversionOptions options;
    options.resamples = resamples;
    try {
      checkOptions(options);
      ADD_FAILURE() << resamples;
    } catch (const RuntimeError& error) {
      // The message must state the bound in the words "at most 1000000".
      EXPECT_NE(std::string(error.what()).find("at most 1000000"), std::string::npos) << error.what();
    }
  }
}

// The progress callback sets the cancel flag at the first report of the "bootstrap" stage, so the
// run stops inside the bootstrap.
TEST(RunInversion, ACancelledBootstrapEndsWithoutCones) {
  std::atomic<bool> cancel{false};
  RunControl control;
  control.cancel = &cancel;
  int reports = 0;
  control.progress = [&](std::string_view stage, std::size_t, std::size_t) {
    ++reports;
    if (stage == "bootstrap") cancel = true;
  };
  InversionOptions options;
  // The largest allowed bootstrap is asked for, so a run that ignored the flag would take a long
  // time.
  options.resamples = kMostResamples;
  const InputFile input(kExactSlips);
  const InversionRun run = runInversion(input, options, control);
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(run.spread);
  // At least three reports are expected, counting the one that raised the flag.
  EXPECT_GE(reports, 3);
}

}  // namespace
}  // namespace orvanta::analysis
