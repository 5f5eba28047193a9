#pragma once
// Draws a chart as its layout (ChartLayout.h) gives it, as an image a person
// can read: title, axes with ticks and labels, a dashed grid, one coloured
// anti-aliased line per drawn waveform and a legend; 800 x 500 for one pane,
// taller for a Bode plot's two. Decade and octave axes are drawn logarithmic
// with ticks at the decades. A chart with the Fourier flag draws its
// waveforms as spectral lines from the baseline. Table charts list every
// value the engine sent in an image sized to its rows; pole-zero charts mark
// poles with x and zeros with o on the complex plane.
#include "RasterImage.h"
#include "ViewerModel.h"

#include <cstdint>
#include <string>

// The bytes of the pixels of a chart of one pane.
size_t ChartPictureBytes();
// points: at most about this many points of each waveform are drawn.
RasterImage RenderChart(const TViewerChart& chart, size_t points = SIZE_MAX);
// Tick label with a scale letter (f p n u m k M G T) and as many digits as
// the tick step needs.
std::string TickLabel(double value, double step);
