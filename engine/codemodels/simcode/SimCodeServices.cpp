/*
 * Keeps one shared table of callbacks and settings, created on first use, and wraps each callback
 * so that an absent one gives a neutral answer: no override, default scale factors, an unchanged
 * value or zero plots.
 */
#include "SimCodeServices.h"

#include "TAbstractJob.h"

TSimCodeServices& SimCodeServices() {
  static TSimCodeServices services;
  return services;
}

int32_t SimCodeMinTypMaxOverride(int32_t kind) {
  return SimCodeServices().MinTypMaxOverride ? SimCodeServices().MinTypMaxOverride(kind) : 0;
}

void SimCodeScaleFactorPair(int32_t kind, double& min, double& max) {
  if (SimCodeServices().ScaleFactorPair && SimCodeServices().ScaleFactorPair(kind, min, max)) return;
  const TOptionValues o;
  const double pairs[7][2] = {{o.PropMns, o.PropMxs},   {o.TranMns, o.TranMxs},       {o.LoadMns, o.LoadMxs},
                              {o.DriveMns, o.DriveMxs}, {o.CurrentMns, o.CurrentMxs}, {o.VthMns, o.VthMxs},
                              {o.UserMns, o.UserMxs}};
  // The option defaults serve kinds 0 to 6 when no callback is set; a callback that declines leads
  // to 0.5 and 1.5.
  const bool known = kind >= 0 && kind < 7 && !SimCodeServices().ScaleFactorPair;
  min = known ? pairs[kind][0] : 0.5;
  max = known ? pairs[kind][1] : 1.5;
}

void SimCodeParameterVariation(const std::string& instance, int32_t kind, double& value) {
  if (SimCodeServices().ParameterVariation) SimCodeServices().ParameterVariation(instance, kind, value);
}

int32_t SimCodePlotCount() { return SimCodeServices().PlotCount ? SimCodeServices().PlotCount() : 0; }
