#include "Capacitance_Parameter_Extraction.h"

#include <cmath>

#include "ExtractionMath.h"
#include "FloatChecks.h"
#include "SysUtils.h"

namespace {

constexpr int kCapacitanceBlankRows = 17;
constexpr int kJunctionCandidates = 1990;  // VJ = 0.1 V ... 19.99 V
// Spreads closer than this are rounding noise and keep the smaller VJ.
constexpr double kSpreadTie = 1e-12;
// The zero-bias search steps CJ0 up from the first measured value by 1/5000
// of a +-10 % span. A junction's table reaches its best CJ0 well within
// twice that value (a table from 1 V reverse: 1.3 to 1.8 times, in up to
// 20,000 steps); data whose error still falls there are no junction's
// capacitances (forward currents, say) and would keep the walk going for
// hours.
constexpr double kZeroBiasSpan = 0.1;
constexpr int kZeroBiasSteps = 5000;
constexpr int kZeroBiasMostSteps = 25000;  // CJ0 up to twice the first measured value

}  // namespace

std::vector<double> TCapParamExtraction::Voltages() const {
  std::vector<double> out;
  for (double v : voltages_) out.push_back(-v);
  return out;
}

void TCapParamExtraction::SetVoltages(const std::vector<double>& magnitudes) {
  voltages_.clear();
  for (double v : magnitudes) voltages_.push_back(v > 0 ? -v : v);
}

void TCapParamExtraction::ClearData() {
  voltages_.clear();
  Capacitances.clear();
  Calculated.clear();
  Accepted = false;
  M = 0.5;
  VJ = 1.0;
  CJ0 = 0;
}

bool TCapParamExtraction::LoadCapacitanceData(TDataGrid& grid, std::string& message) {
  SortGridAndDropIncomplete(grid);
  // A reverse voltage of 0 is the zero-bias point; a capacitance of 0 would
  // only fault the fit's logarithms later.
  if (!CheckGridDuplicates(message, grid) || !CheckGridNegative(message, grid) || !CheckGridPositive(message, grid, 1))
    return Accepted = false;
  if (grid.RowCount() < 2) {
    AddEmptyRows(grid, kCapacitanceBlankRows);
    message = "Enter two or more values into the grid.";
    return Accepted = false;
  }
  voltages_.clear();
  Capacitances.clear();
  for (int r = 0; r < grid.RowCount() && !grid.Cell(r, 0).empty() && !grid.Cell(r, 1).empty(); ++r) {
    voltages_.push_back(-StrToFloat(grid.Cell(r, 0)));
    Capacitances.push_back(StrToFloat(grid.Cell(r, 1)));
  }
  Calculated.clear();
  return Accepted = true;
}

void TCapParamExtraction::ExtractCapacitanceParameters() {
  if (Count() == 0) return;
  CJ0 = Capacitances[0];
  FitJunctionCapacitance();
  if (Completed) RefineZeroBiasCapacitance();
}

void TCapParamExtraction::FitJunctionCapacitance() {
  Completed = false;
  int n = Count();
  double bestSpread = 1e60, bestVj = 0.1, bestSlope = 0;
  VJ = 0.1;
  for (int k = 0; k < kJunctionCandidates; ++k, VJ += 0.01) {
    TLineFit line;
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      if (CheckCancelled()) return;
      x[size_t(i)] = CheckedLog10(1 - voltages_[size_t(i)] / VJ);
      y[size_t(i)] = CheckedLog10(CheckedDivide(Capacitances[size_t(i)], CJ0));
      line.Add(x[size_t(i)], y[size_t(i)]);
    }
    double s = line.Slope(), b = line.Intercept();
    double sum = 0, sumSquares = 0;
    for (int i = 0; i < n; ++i) {
      double r = std::fabs(y[size_t(i)] - (s * x[size_t(i)] + b));
      sum += r;
      sumSquares += r * r;
    }
    double spread = SampleSpread(n, sum, sumSquares);
    if (spread < bestSpread - kSpreadTie) {
      bestSpread = spread;
      bestVj = VJ;
      bestSlope = s;
    }
  }
  VJ = bestVj;
  M = bestSlope == 0 ? 0.5 : std::fabs(bestSlope);
  Completed = true;
}

void TCapParamExtraction::ComputeCapacitanceCurve() {
  Completed = false;
  if (VJ == 0) VJ = 1.0;
  Calculated.assign(size_t(Count()), 0.0);
  double sum = 0;
  for (int i = 0; i < Count(); ++i) {
    if (CheckCancelled()) return;
    double c = CheckedDivide(CJ0, CheckedPower(1 - voltages_[size_t(i)] / VJ, M));
    Calculated[size_t(i)] = c;
    double e = PercentError(Capacitances[size_t(i)], c);
    sum += e * e;
  }
  RmsError = Count() > 0 ? std::sqrt(sum / Count()) : 0;
  Completed = true;
}

void TCapParamExtraction::RefineZeroBiasCapacitance() {
  double step = ((CJ0 + kZeroBiasSpan * CJ0) - (CJ0 - kZeroBiasSpan * CJ0)) / kZeroBiasSteps;
  double previous = 1e11;
  RmsError = 1e10;
  Completed = true;
  for (int taken = 0; RmsError < previous; ++taken) {
    // Past the bound it stops as a stopped run does: the values reached,
    // Completed false, and the wizard's message.
    if (taken == kZeroBiasMostSteps) {
      Completed = false;
      return;
    }
    previous = RmsError;
    CJ0 += step;
    ComputeCapacitanceCurve();
    if (!Completed) return;
  }
}
