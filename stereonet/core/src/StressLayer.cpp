#include "stereonet/StressLayer.h"

#include <algorithm>
#include <utility>


namespace orvanta::stereonet {
namespace {

Vector3 vectorOf(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }

// Whether item i of n is in the evenly spaced sample of at most `most`:
// items floor(j n / most) for j = 0 .. most - 1, all of them when n <= most.
bool sampled(std::size_t i, std::size_t n, std::size_t most) {
  if (n <= most) return true;
  // Only the smallest j with j n / most >= i, ceil(i most / n), can land
  // on i.
  const std::size_t j = (i * most + n - 1) / n;
  return j < most && j * n / most == i;
}

}  // namespace

StressLayer stressLayer(const stress::FaultSet& set, const stress::StressState& state,
                        std::span<const stress::FaultFit> fits, double meanMisfit) {
  StressLayer layer;
  for (std::size_t k = 0; k < 3; ++k) layer.axes[k].axis = Axis(vectorOf(state.axes[k]));
  layer.values = state.values;
  layer.phi = state.phi;
  layer.meanMisfit = meanMisfit;
  const std::size_t count = fits.size();
  layer.faults = count;
  layer.fits.reserve(std::min(count, kMostFitsDrawn));
  for (std::size_t i = 0; i < count; ++i) {
    if (!sampled(i, count, kMostFitsDrawn)) continue;
    const stress::FaultFit& fit = fits[i];
    const stress::Fault& fault = set.faults[fit.fault];
    layer.fits.push_back({vectorOf(fault.normal), Direction(vectorOf(fault.slip)), Direction(vectorOf(fit.predicted)),
                          fit.misfit, fit.normalStress, fit.shearStress});
  }
  return layer;
}

StressLayer stressLayer(const stress::FaultSet& set, const stress::Inversion& result,
                        const stress::Bootstrap* bootstrap) {
  StressLayer layer = stressLayer(set, result.stress, result.fits, result.meanMisfit);
  if (bootstrap != nullptr) {
    const std::size_t kept = bootstrap->resamples.size() - bootstrap->failed;
    layer.resamples = kept;
    layer.failedResamples = bootstrap->failed;
    for (std::size_t k = 0; k < 3; ++k) {
      layer.axes[k].cone95 = bootstrap->cone95[k];
      std::size_t i = 0;
      for (const stress::Resample& r : bootstrap->resamples)
        if (r.kept && sampled(i++, kept, kMostCloudDrawn)) layer.axes[k].cloud.emplace_back(vectorOf(r.axes[k]));
    }
    layer.phi95 = std::array<double, 2>{bootstrap->phiLow, bootstrap->phiHigh};
  }
  return layer;
}

Figure stressFigure(const Net& net, StressLayer layer, const FigureSource& source) {
  Figure figure;
  figure.net = net;
  figure.sources.push_back(source);
  figure.stress = std::move(layer);
  figure.layers = {StressMarks{}};
  return figure;
}

}  // namespace orvanta::stereonet
