#pragma once
// Fits V = N·Vt·ln(I/IS + 1) + RS·I to measured forward points of a diode.
#include <string>
#include <vector>

#include "Process.h"
#include "StringGridProcedures.h"

class TDiodeDcParamExtraction : public TProcess {
public:
  double IS = 1e-14;
  double N = 1.0;
  double RS = 0;
  double Error = 0;  // the fit's best score; the RMS percentage error after a curve
  bool Accepted = false;
  std::vector<double> Voltages, Currents, Calculated;

  int Count() const { return int(Voltages.size()); }
  // Reads the forward grid (Vd, Id); sets Accepted. message: why it was refused.
  bool LoadForwardData(TDataGrid& grid, std::string& message);
  void ExtractDiodeParameters();
  void ComputeDiodeCurve();

private:
  void FitDiodeForward();
  void RefineSeriesResistance();
  // The mean squared percentage error of the law, squared; false on Escape,
  // which is read once a trial.
  bool Score(double is, double n, double rs, double& score);
  // The same for IS and N as they are, with the junction's share
  // N·Vt·ln(I/IS + 1) of every point kept in junction (made when empty), as
  // it stays while only RS changes.
  bool ScoreWithJunction(std::vector<double>& junction, double rs, double& score);
};
