#include "Diode_DC_Parameter_Extraction.h"

#include <cmath>

#include "ExtractionMath.h"
#include "FloatChecks.h"
#include "SysUtils.h"

namespace {

constexpr int kDiodeBlankRows = 17;

double DiodeVoltage(double is, double n, double vt, double rs, double i) {
  return n * vt * CheckedLn(i / is + 1) + rs * i;
}

}  // namespace

bool TDiodeDcParamExtraction::LoadForwardData(TDataGrid& grid, std::string& message) {
  SortGridAndDropIncomplete(grid);
  if (!CheckGridDuplicates(message, grid) || !CheckGridPositive(message, grid)) return Accepted = false;
  if (grid.RowCount() < 2) {
    AddEmptyRows(grid, kDiodeBlankRows);
    message = "Enter two or more values into the grid.";
    return Accepted = false;
  }
  Voltages.clear();
  Currents.clear();
  // Reading ends at the first row with an empty cell, so both lists keep the same length.
  for (int r = 0; r < grid.RowCount() && !grid.Cell(r, 0).empty() && !grid.Cell(r, 1).empty(); ++r) {
    Voltages.push_back(StrToFloat(grid.Cell(r, 0)));
    Currents.push_back(StrToFloat(grid.Cell(r, 1)));
  }
  Calculated.clear();
  return Accepted = true;
}

void TDiodeDcParamExtraction::ExtractDiodeParameters() {
  if (Count() == 0) return;
  FitDiodeForward();
  if (Completed) RefineSeriesResistance();
}

// Errors of 2 % and 4 % give a mean square of (4 + 16) / 2 = 10 and a score of 100.
bool TDiodeDcParamExtraction::Score(double is, double n, double rs, double& score) {
  // A poll lets the messages through, which costs more than a point: once a trial.
  if (CheckCancelled()) return false;
  double sum = 0;
  for (int i = 0; i < Count(); ++i) {
    double e = PercentError(Voltages[size_t(i)], DiodeVoltage(is, n, kVtLiteral, rs, Currents[size_t(i)]));
    sum += e * e;
  }
  double mean = sum / Count();
  score = mean * mean;
  return true;
}

bool TDiodeDcParamExtraction::ScoreWithJunction(std::vector<double>& junction, double rs, double& score) {
  if (CheckCancelled()) return false;
  // Made on the first trial, where a fault in it arose before.
  if (junction.empty())
    for (int i = 0; i < Count(); ++i) junction.push_back(N * kVtLiteral * CheckedLn(Currents[size_t(i)] / IS + 1));
  double sum = 0;
  for (size_t i = 0; i < junction.size(); ++i) {
    // The sum DiodeVoltage forms, term for term, so the score is the same to the bit.
    double e = PercentError(Voltages[i], junction[i] + rs * Currents[i]);
    sum += e * e;
  }
  double mean = sum / Count();
  score = mean * mean;
  return true;
}

void TDiodeDcParamExtraction::FitDiodeForward() {
  Completed = false;
  Error = 1e10;
  int n = Count();
  if (n >= 2) {
    double vLast = Voltages[size_t(n - 1)], iLast = Currents[size_t(n - 1)];
    TLineFit line;
    line.Add(Voltages[0], CheckedLn(Currents[0]));
    // Each prefix of the points gets its own line, since series resistance bends the upper points
    // away from it; the prefix whose values score best over all points wins.
    for (int d = 2; d <= n; ++d) {
      line.Add(Voltages[size_t(d - 1)], CheckedLn(Currents[size_t(d - 1)]));
      double s = line.Slope(), b = line.Intercept();
      double is = 1e-14, rs = 0, nc = 1.0;
      if (s != 0) {
        double ideal = (CheckedLn(iLast) - b) / s;
        is = CheckedExp(b);
        // RS is the last point's voltage beyond the line, over its current: 0.05 V at 0.1 A gives
        // 0.5 ohm.
        rs = CheckedDivide(vLast - ideal, iLast);
        nc = CheckedDivide(1, kVtLiteral * s);
      }
      double score;
      if (!Score(is, nc, rs, score)) return;
      if (score < Error) {
        IS = is;
        N = nc;
        RS = rs;
        Error = score;
      }
    }
  }
  Completed = true;
}

void TDiodeDcParamExtraction::RefineSeriesResistance() {
  Completed = false;
  double r = RS, lower = r - 0.5 * r, upper = r + 0.5 * r;
  // An RS of 2 is scanned from 1 to 3 in steps of 0.0004.
  double step = (upper - lower) / 5000;
  // With RS at 0 the step would be 0 and the loop would never end; now it makes one trial, at
  // 1e-4.
  if (step == 0) step = 1e-4;
  double best = 1e11, bestValue = r;
  std::vector<double> junction;
  for (RS = lower; RS <= upper;) {
    RS += step;
    double score;
    if (!ScoreWithJunction(junction, RS, score)) return;
    if (score < best) {
      best = score;
      bestValue = RS;
    }
  }
  RS = bestValue;
  Completed = true;
}

void TDiodeDcParamExtraction::ComputeDiodeCurve() {
  Completed = false;
  // Dividing by a zero IS would make CheckedLn raise.
  if (IS == 0) IS = 1e-14;
  Calculated.assign(size_t(Count()), 0.0);
  double sum = 0;
  for (int i = 0; i < Count(); ++i) {
    if (CheckCancelled()) return;
    double v = DiodeVoltage(IS, N, kThermalVoltage, RS, Currents[size_t(i)]);
    Calculated[size_t(i)] = v;
    double e = PercentError(Voltages[size_t(i)], v);
    sum += e * e;
  }
  // A box value far out of range overflows the sum: a fault, not an "inf%".
  Error = Count() > 0 ? CheckedResult(std::sqrt(sum / Count())) : 0;
  Completed = true;
}
