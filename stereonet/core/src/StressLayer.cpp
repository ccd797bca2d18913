#include "stereonet/StressLayer.h"

#include <utility>


namespace orvanta::stereonet {
namespace {

Vector3 vectorOf(const Eigen::Vector3d& v) { return {v.x(), v.y(), v.z()}; }

}  // namespace

StressLayer stressLayer(const stress::FaultSet& set, const stress::Inversion& result,
                        const stress::Bootstrap* bootstrap) {
  StressLayer layer;
  for (std::size_t k = 0; k < 3; ++k) layer.axes[k].axis = Axis(vectorOf(result.stress.axes[k]));
  layer.values = result.stress.values;
  layer.phi = result.stress.phi;
  layer.meanMisfit = result.meanMisfit;
  for (const stress::FaultFit& fit : result.fits) {
    const stress::Fault& fault = set.faults[fit.fault];
    layer.fits.push_back({vectorOf(fault.normal), Direction(vectorOf(fault.slip)), Direction(vectorOf(fit.predicted)),
                          fit.misfit, fit.normalStress, fit.shearStress});
  }
  if (bootstrap != nullptr) {
    for (std::size_t k = 0; k < 3; ++k) {
      layer.axes[k].cone95 = bootstrap->cone95[k];
      for (const stress::Resample& r : bootstrap->resamples)
        if (r.kept) layer.axes[k].cloud.emplace_back(vectorOf(r.axes[k]));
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
  return figure;
}

}  // namespace orvanta::stereonet
