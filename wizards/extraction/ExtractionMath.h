#pragma once
// Constants and small fits shared by the extractors.

// q, k and T as the extractors use them; some steps use the literal Vt.
constexpr double kElectronCharge = 1.6e-19;
constexpr double kBoltzmann = 1.38e-23;
constexpr double kTemperature = 300.0;
constexpr double kThermalVoltage = kBoltzmann * kTemperature / kElectronCharge;
constexpr double kVtLiteral = 0.025875;

// Signed percentage error of P against the measured M; P is the base when M
// is 0, and 0 when both are.
double PercentError(double measured, double predicted);

// (m - p)/m, falling back on p as PercentError does (ln I is 0 at 1 A).
inline double RelativeError(double m, double p) {
  if (m != 0) return (m - p) / m;
  if (p != 0) return (p - m) / p;
  return 0;
}

// Least-squares line over points added one by one (the fits try every prefix).
class TLineFit {
public:
  void Add(double x, double y);
  int Count() const { return count_; }
  // EZeroDivide when the x values do not spread.
  double Slope() const;
  double Intercept() const;

private:
  int count_ = 0;
  double sx_ = 0, sy_ = 0, sxy_ = 0, sxx_ = 0;
};

// Sample standard deviation from k values, their sum and sum of squares;
// 0 for k < 2, and never the root of a rounding-negative spread.
double SampleSpread(int k, double sum, double sumSquares);
