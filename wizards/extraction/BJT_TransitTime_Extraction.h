#pragma once
// Transit time from the unity-gain frequency, less the R·C delay of the
// junction it charges.

class TBJTTransitTimeParameters {
public:
  TBJTTransitTimeParameters(double resistance, double frequency, double capacitance)
      : resistance_(resistance), frequency_(frequency), capacitance_(capacitance) {}
  // EZeroDivide for fT = 0 and EInvalidOp below it.
  void CalcTransitTime();
  double TransitTime() const { return result_; }

private:
  double resistance_, frequency_, capacitance_;
  double result_ = 0;
};
