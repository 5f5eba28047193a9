/*
 * Computes the harmonics of vectors over one period of a given fundamental and keeps them as a new
 * plot. FourierCommand reads the settings, parses the expressions and hands each resulting vector
 * to AnalyseVector, which resamples it, calls FourierCore, prints a table and appends a vector to
 * the plot. Only when no analysis has ended the command does the plot join the others, become
 * current and go to the sender set through SetFourierPlotSender.
 */
#include "Fourier.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "CommandWords.h"
#include "EngineHooks.h"
#include "Plots.h"
#include "PolynomialFit.h"
#include "Variables.h"
#include "VectorEvaluation.h"
#include "VectorParser.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace {

constexpr double kPi = 3.141592653589793;

TFourierPlotSender fourierSender = nullptr;

using control_text::ErrorLine;
using control_text::ListLine;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 511 characters is cut off.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// A variable that is set but refused by usable counts as unset: nfreqs 0 gives 10 harmonics.
int Setting(const char* name, int unset, bool (*usable)(int)) {
  int value = unset;
  return cp_getvar(name, 2, &value) && usable(value) ? value : unset;
}

// The range of the real parts, from plus and minus infinity.
void TimeMinMax(const TDataVector* v, double& minimum, double& maximum) {
  // An empty vector leaves the range at minus infinity, so the caller's test for a full period
  // fails. fmin and fmax pass over NaN values.
  minimum = std::numeric_limits<double>::infinity();
  maximum = -minimum;
  for (int i = 0; i < v->Length; i++) {
    const double t = v->IsReal() ? v->RealData[i] : v->ComplexData[i].Real;
    minimum = std::fmin(minimum, t);
    maximum = std::fmax(maximum, t);
  }
}

// A vector of the result plot, kept in the order of the analysis.
TDataVector* AppendVector(TPlot& plot, const std::string& name, int type, int length) {
  auto owned = std::make_unique<TDataVector>();
  // From here the plot's list holds the vector, linked in by raw pointer.
  TDataVector* v = owned.release();
  v->Name = name;
  v->Type = type;
  v->Flags = VF_COMPLEX | VF_PERMANENT;
  v->ComplexData.assign(length, TComplex{});
  v->Length = length;
  v->NumDims = 1;
  v->Dims[0] = length;
  v->Plot = &plot;
  TDataVector** link = &plot.FirstVector;
  while (*link) link = &(*link)->Next;
  *link = v;
  // The first vector appended becomes the scale, which is why the frequency vector must come
  // before any result.
  if (!plot.ScaleVector) plot.ScaleVector = v;
  return v;
}

void ListTable(const std::string& name, const TFourierResult& r, int harmonics, int gridSize, int degree) {
  ListLine("Fourier analysis for " + name + ":");
  ListLine(Format("  No. Harmonics: %d, THD: %.6g %%, Gridsize: %d, Interpolation Degree: %d", harmonics, r.Thd,
                  gridSize, degree));
  ListLine("");
  const char* row = "%-9s %-14s %-14s %-14s %-14s %-14s";
  ListLine(Format(row, "Harmonic", "Frequency", "Magnitude", "Phase", "Norm. Mag", "Norm. Phase"));
  ListLine(Format(row, "--------", "---------", "---------", "-----", "---------", "-----------"));
  for (int i = 0; i < harmonics; i++)
    ListLine(Format(" %-8d %-14.6e %-14.6e %-14.6e %-14.6e %-14.6e", i, r.Frequency[i], r.Magnitude[i], r.Phase[i],
                    r.NormMagnitude[i], r.NormPhase[i]));
  ListLine("");
  ListLine("");
}

// The analysis of one vector into the plot; false ends the command.
bool AnalyseVector(TPlot& result, const TDataVector* v, const TDataVector* scale, double f0, int harmonics,
                   int& gridSize, int degree) {
  // A vector of the wrong length or type is reported and skipped; true lets the command go on with
  // the next one.
  if (v->Length != scale->Length) {
    ErrorLine(
        Format("Error: fourier vector lengths don't match: %s:%d, time:%d", v->Name.c_str(), v->Length, scale->Length));
    return true;
  }
  if (!v->IsReal()) {
    ErrorLine("Error: fourier - " + v->Name + " isn't real!");
    return true;
  }
  std::vector<double> values;
  if (degree >= 1) {
    double minimum, maximum;
    TimeMinMax(scale, minimum, maximum);
    const double period = 1.0 / f0;
    if (maximum - minimum < period) {
      ErrorLine("Error: fourier - wavelength longer than time span");
      return false;
    }
    // Only the last period is analysed, which leaves out the start of the run. At 1 kHz over 0 to
    // 5 ms the window starts at 4 ms.
    if (maximum - minimum > period) minimum = maximum - period;
    const double step = (maximum - minimum) / gridSize;
    std::vector<double> grid(gridSize);
    // The end of the period is left out because it would repeat the first sample: 200 points over
    // 4 to 5 ms are 5 us apart and stop at 4.995 ms.
    for (int i = 0; i < gridSize; i++) grid[i] = minimum + i * step;
    values.resize(gridSize);
    if (!ft_interpolate(v->RealData.data(), values.data(), scale->RealData.data(), scale->Length, grid.data(), gridSize,
                        degree)) {
      ErrorLine("Error: can't interpolate " + v->Name + " transient data for fourier analysis");
      return false;
    }
  } else {
    // The caller's grid size changes too, so the table and the stored vector show the number of
    // samples really used.
    gridSize = v->Length;  // the raw samples stand for one period
    values = v->RealData;
  }
  const TFourierResult r = FourierCore(values, harmonics, f0);
  ListTable(v->Name, r, harmonics, gridSize, degree);
  TDataVector* out = AppendVector(result, v->Name, v->Type, harmonics + 1);
  for (int i = 0; i < harmonics; i++) {
    // Phases are in degrees, while cos and sin need radians.
    const double phase = r.Phase[i] * kPi / 180.0;
    out->ComplexData[i] = {r.Magnitude[i] * std::cos(phase), r.Magnitude[i] * std::sin(phase)};
    // Each vector analysed writes the same frequencies again, as they depend on the fundamental
    // alone.
    result.ScaleVector->ComplexData[i] = {r.Frequency[i], 0.0};
  }
  // The extra last element is no harmonic: it carries the distortion in percent and the grid size.
  // The scale's last element stays 0.
  out->ComplexData[harmonics] = {r.Thd, static_cast<double>(gridSize)};
  return true;
}

}  // namespace

// Sums directly against sine and cosine, so the cost is harmonics times samples. The samples must
// be evenly spaced over exactly one period. Index 0 is the mean, so 10 harmonics reach up to nine
// times the fundamental.
TFourierResult FourierCore(const std::vector<double>& values, int harmonics, double fundamental) {
  const int n = static_cast<int>(values.size());
  TFourierResult r;
  for (auto* column : {&r.Frequency, &r.Magnitude, &r.Phase, &r.NormMagnitude, &r.NormPhase})
    column->assign(harmonics, 0.0);
  for (int k = 0; k < harmonics; k++) {
    double s = 0, c = 0;
    for (int j = 0; j < n; j++) {
      const double angle = 2 * kPi * k * j / n;
      s += values[j] * std::sin(angle);
      c += values[j] * std::cos(angle);
    }
    // The mean is not doubled like the other terms and keeps its sign; its frequency, phase and
    // normalised values stay 0.
    if (k == 0) {
      r.Magnitude[0] = c / n;
      continue;
    }
    const double a = 2 * s / n, b = 2 * c / n;
    r.Frequency[k] = k * fundamental;
    r.Magnitude[k] = std::sqrt(a * a + b * b);
    // With the cosine part first, phase is measured against a sine: a pure sine gives 0 degrees, a
    // pure cosine 90. For 3 sin + 4 cos the magnitude is 5 and the phase about 53.13.
    r.Phase[k] = std::atan2(b, a) * 180.0 / kPi;
  }
  // Without a fundamental there is nothing to normalise by: the quotients
  // stay 0 rather than turn infinite.
  double sum = 0;
  // With a single harmonic this loop does not run, so element 1 is never read and the distortion
  // is 0.
  for (int k = 1; k < harmonics; k++) {
    r.NormPhase[k] = r.Phase[k] - r.Phase[1];
    r.NormMagnitude[k] = r.Magnitude[1] == 0 ? 0.0 : r.Magnitude[k] / r.Magnitude[1];
    if (k >= 2) sum += r.NormMagnitude[k] * r.NormMagnitude[k];
  }
  // Normalised magnitudes of 0.3 and 0.4 above the fundamental give 50 percent.
  r.Thd = 100 * std::sqrt(sum);
  return r;
}

void FourierCommand(const wordlist* words) {
  TPlot* current = Plots().CurrentPlot;
  if (!current || !current->ScaleVector) {
    ErrorLine("Error: fourier - no vectors loaded.");
    return;
  }
  // Capped: every harmonic is a pass over the grid and a listing row.
  const int harmonics = Setting("nfreqs", 10, [](int n) { return n >= 1 && n <= 10000; });
  const int degree = Setting("polydegree", 1, [](int n) { return n >= 0; });
  int gridSize = Setting("fourgridsize", 200, [](int n) { return n >= 1; });
  const TDataVector* scale = current->ScaleVector;
  if (!scale->IsReal()) {
    ErrorLine("Error: fourier needs real time scale");
    return;
  }
  const char* word = words && words->Word ? words->Word : "";
  const char* cursor = word;
  const std::optional<double> f0 = ParseNumber(cursor, false);
  if (!f0 || *f0 <= 0) {
    ErrorLine(std::string("Error: fourier - bad fundamental frequency ") + word);
    return;
  }
  vexpr::TVectorParseNode* trees = vexpr::ParseExpressionList(words->Next, true);
  if (!trees) return;
  auto result = std::make_unique<TPlot>("fourier");
  result->Title = current->Title;
  result->Date = current->Date;
  result->Name = "Fourier Analysis";
  AppendVector(*result, "frequency", vtFrequency, harmonics + 1);
  bool complete = true;
  // One expression can yield several vectors, chained through ListNext; a false result stops both
  // loops.
  for (const vexpr::TVectorParseNode* tree = trees; tree && complete; tree = tree->Next)
    for (const TDataVector* v = vexpr::ft_evaluate(tree); v && complete; v = v->ListNext)
      complete = AnalyseVector(*result, v, scale, *f0, harmonics, gridSize, degree);
  // Freed before the test below, so the failing path releases the trees as well.
  vexpr::FreeParseTree(trees);
  if (!complete) return;  // no plot after a wavelength or interpolation failure
  // Ownership moves to the plot list, so result is empty from here and the returned pointer must
  // be used.
  TPlot* plot = AddPlot(std::move(result));
  SetCurrentPlot(plot->TypeName.c_str());
  SendFourierPlot(*plot);
}

void FourierHandler(const char*, wordlist* arguments) { FourierCommand(arguments); }

void SetFourierPlotSender(TFourierPlotSender sender) { fourierSender = sender; }

void SendFourierPlot(TPlot& plot) {
  if (!plot.FirstVector) {
    ErrorLine("Error: plot is empty, nothing output.");
    return;
  }
  bool anyComplex = false;
  for (TDataVector* v = plot.FirstVector; v; v = v->Next) {
    if (v->NumDims <= 1) {
      v->NumDims = 1;
      v->Dims[0] = v->Length;
    }
    // Vectors made by AppendVector carry the complex flag, so a plot from FourierCommand passes
    // this test.
    anyComplex = anyComplex || v->IsComplex();
  }
  if (!anyComplex) {
    ErrorLine("Error: invalid fourier plot data.");
    return;
  }
  // Until a sender is set, the plot is checked but goes nowhere.
  if (fourierSender) fourierSender(plot);
}
