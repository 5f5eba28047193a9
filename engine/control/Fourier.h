#pragma once
// The Fourier analysis of transient waveforms at a fundamental frequency:
// the last full period of each vector resampled on a uniform grid, its DC
// value and harmonics listed with the distortion, collected in a "fourier"
// plot that becomes current and goes to the viewer as a chart. The
// simulation runs it for .four cards; the command "fourier" runs it too.
#include <vector>

struct wordlist;
class TPlot;

// words: the fundamental, then vector expressions over the current plot.
void FourierCommand(const wordlist* words);
// The command table's handler of "fourier".
void FourierHandler(const char* name, wordlist* arguments);

struct TFourierResult {
  double Thd = 0;                                                             // percent
  std::vector<double> Frequency, Magnitude, Phase, NormMagnitude, NormPhase;  // phases in degrees
};
// The transform of one period sampled at values.size() even steps. A zero
// fundamental leaves the normalised magnitudes and the distortion at 0.
TFourierResult FourierCore(const std::vector<double>& values, int harmonics, double fundamental);

// The viewer's side of a finished "fourier" plot: the simulation installs
// it; without one nothing is sent.
using TFourierPlotSender = void (*)(const TPlot& plot);
void SetFourierPlotSender(TFourierPlotSender sender);
// The checks before the transfer, then the installed sender.
void SendFourierPlot(TPlot& plot);
