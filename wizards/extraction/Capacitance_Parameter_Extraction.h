#pragma once
// Fits C(V) = CJ0/(1 - V/VJ)^M to measured reverse-bias capacitances.
#include <string>
#include <vector>

#include "Process.h"
#include "StringGridProcedures.h"

class TCapParamExtraction : public TProcess {
public:
  double M = 0.5;
  double VJ = 1.0;
  double CJ0 = 0;
  double RmsError = 0;  // of the last curve calculation, in percent
  bool Accepted = false;
  std::vector<double> Capacitances, Calculated;

  int Count() const { return int(voltages_.size()); }
  // Reverse voltages as magnitudes; stored negated.
  std::vector<double> Voltages() const;
  void SetVoltages(const std::vector<double>& magnitudes);

  void ClearData();
  // Reads the grid (reverse V, C); sets Accepted. message: why it was refused.
  bool LoadCapacitanceData(TDataGrid& grid, std::string& message);
  void ExtractCapacitanceParameters();
  void ComputeCapacitanceCurve();

private:
  void FitJunctionCapacitance();
  void RefineZeroBiasCapacitance();

  std::vector<double> voltages_;  // negative: reverse bias
};
