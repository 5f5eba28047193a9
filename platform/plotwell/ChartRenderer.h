#pragma once
// Draws a chart as an 800 x 500 image a person can read: title, axes with
// ticks and labels, a dashed grid, one coloured line per visible waveform and a
// legend. Complex data is drawn as its magnitude, in dB when the X axis is
// decade or octave (a Bode plot), plain magnitude on a linear X axis. Decade
// and octave axes are drawn logarithmic with ticks at the decades. A chart with
// the Fourier flag draws its waveforms as spectral lines from the baseline.
// Table charts list each visible waveform's last value; pole-zero charts mark
// poles with x and zeros with o on the complex plane.
#include "RasterImage.h"
#include "ViewerModel.h"

#include <string>

RasterImage RenderChart(const TViewerChart& chart);
// Tick label with a scale letter (f p n u m k M G T) and as many digits as
// the tick step needs.
std::string TickLabel(double value, double step);
