#pragma once
// The DC extractor of the bipolar-transistor wizard: the sixteen Gummel-Poon
// DC parameters, the measured data sets read from the grids, the model
// equations and calculated curves, and the extraction routes.
#include <string>
#include <vector>

#include "FloatChecks.h"
#include "Process.h"
#include "StringGridProcedures.h"

struct TBJTParameters {
  double IS = 1e-16, BF = 100, NF = 1.0, VAF = 1e30, IKF = 1e30, ISE = 0, NE = 1.5;
  double BR = 1.0, NR = 1.0, VAR = 1e30, IKR = 1e30, ISC = 0, NC = 2.0;
  double RB = 0, RE = 0, RC = 0;
};

// The reverse routes run the forward routines on these: NF<->NR, BF<->BR,
// ISE<->ISC, NE<->NC, IKF<->IKR, VAF<->VAR, RE<->RC.
TBJTParameters Exchanged(const TBJTParameters& p);

// Junction shunt conductance of the model equations.
constexpr double kGmin = 1e-11;
double BaseChargeFactor(const TBJTParameters& p, double vbe, double vbc);
double ModelCollectorCurrent(const TBJTParameters& p, double vbe, double vbc);
double ModelBaseCurrent(const TBJTParameters& p, double vbe, double vbc);

// ModelBaseCurrent at Vbc = 0 for a scan that evaluates it at many Vbe under
// one parameter set: the Vbc terms and the thermal voltages are formed once,
// every other operation as the equation forms it, so each value is the same
// to the bit. Should a Vbc term not be finite, each point takes the whole
// equation, and a fault arises where and as it did.
class TBaseCurrentAtVbe {
public:
  explicit TBaseCurrentAtVbe(const TBJTParameters& p);
  double operator()(double vbe) const { return whole_ ? ModelBaseCurrent(p_, vbe, 0) : Sum(Forward(vbe), vbe); }
  // The two parts, for a scan that keeps the forward term over its trials.
  bool Whole() const { return whole_; }
  double Forward(double vbe) const { return (p_.IS * (CheckedExp(vbe / forwardVt_) - 1) + kGmin * vbe) / p_.BF; }
  double Sum(double forward, double vbe) const {
    return CheckedResult(forward + reverse_ + p_.ISE * (CheckedExp(vbe / leakageVt_) - 1) + collectorLeakage_);
  }
  // For the bounds of the series-resistance search.
  const TBJTParameters& Parameters() const { return p_; }
  double ForwardVt() const { return forwardVt_; }
  double LeakageVt() const { return leakageVt_; }
  double Reverse() const { return reverse_; }
  double CollectorLeakage() const { return collectorLeakage_; }

private:
  TBJTParameters p_;
  double forwardVt_, leakageVt_, reverse_, collectorLeakage_;
  bool whole_;
};

struct TResistanceData {  // RC: Ib, Vbe; RE: Ib, Vce
  bool Accepted = false;
  std::vector<double> Ib, V;
};

struct TEarlyTable {
  std::vector<double> V, LnI;
};
struct TEarlyData {  // forward: Vbe, ln Ic at Vbc1, Vbc2; reverse: Vbc, ln Ie at Vbe1, Vbe2
  bool Accepted = false;
  TEarlyTable One, Two;
  double U1 = 0, U2 = 0;
};

// Forward: Main is Ic, Other the emitter current -(Ib + Ic). Reverse: Main is
// Ie, Other the collector current -(Ib + Ie).
struct TGummelData {
  bool Accepted = false;
  std::vector<double> V, Ib, Main, Other, LnIb, LnMain;
  int Count() const { return int(V.size()); }
};

struct TBetaData {
  bool Accepted = false;
  std::vector<double> Ic, HFE, Calculated;
};

struct TGummelCurve {  // forward: ln Ic in LnMain; reverse: ln Ie
  std::vector<double> V, LnIb, LnMain;
};

class TBJTExtractDcParameters : public TProcess {
public:
  TBJTParameters Parameters;
  TResistanceData RcData, ReData;
  TEarlyData VafData, VarData;
  TGummelData ForwardData, ReverseData;
  TBetaData BetaData;
  TGummelCurve ForwardCurve, ReverseCurve;
  double DataSheetError = 0;

  void ResetParameters() { Parameters = TBJTParameters(); }
  void ClearRcData() { RcData = {RcData.Accepted, {}, {}}; }
  void ClearReData() { ReData = {ReData.Accepted, {}, {}}; }
  void ClearVafData() { VafData = {VafData.Accepted, {}, {}, 0, 0}; }
  void ClearVarData() { VarData = {VarData.Accepted, {}, {}, 0, 0}; }
  void ClearForwardGummelData() { ForwardData = {ForwardData.Accepted, {}, {}, {}, {}, {}, {}}; }
  void ClearReverseGummelData() { ReverseData = {ReverseData.Accepted, {}, {}, {}, {}, {}, {}}; }
  void ClearBetaData() { BetaData = {BetaData.Accepted, {}, {}, {}}; }

  // Loaders: false with the message when the grid is refused.
  bool LoadRcData(TDataGrid& grid, std::string& message);
  bool LoadReData(TDataGrid& grid, std::string& message);
  bool LoadForwardGummelData(TDataGrid& grid, std::string& message);
  bool LoadReverseGummelData(TDataGrid& grid, std::string& message);
  // u1, u2: the texts of the voltages entered with table one and table two.
  bool LoadVafData(TDataGrid& one, TDataGrid& two, const std::string& u1, const std::string& u2, std::string& message);
  bool LoadVarData(TDataGrid& one, TDataGrid& two, const std::string& u1, const std::string& u2, std::string& message);
  bool LoadBetaData(TDataGrid& grid, std::string& message);
  // The data-sheet (Ic, Vbe) table at the forced beta, into the forward data.
  bool LoadJunctionVoltageData(TDataGrid& grid, const std::string& forcedBeta, std::string& message);
  static bool EditHoldsNumber(const std::string& text);

  void ExtractForward();
  void ExtractReverse();
  void ExtractForwardAndReverse();
  void ExtractFromDataSheet();

  void ComputeForwardGummelCurve();
  void ComputeReverseGummelCurve();
  void ComputeBetaCurve();

  // The routes' steps, in forward terms; the reverse routes pass the reverse
  // data and exchanged parameters.
  void FitIdealDiodeTerm(const std::vector<double>& x, const std::vector<double>& y, double& isat, double& n);
  double MaxLogRatio(const std::vector<double>& lnI1, const std::vector<double>& lnI2);
  int CountIdealRegion(const TGummelData& d, double is, double n, double beta);
  double BaseCurrentError(int m, const TGummelData& d, double n, double is, double nl, double isl, double beta);
  void FitLeakageTerm(int m, const TGummelData& d, const TBJTParameters& p, double& isl, double& nl);
  double GridSearchParameter(int m, const std::string& name, const TGummelData& d, const TBJTParameters& p);
  void ExtractBeta(const TGummelData& d, TBJTParameters& p);
  double EarlyVoltage(const TEarlyData& d);
  double ResistanceFromSlopes(const TResistanceData& d);
  double BaseCurrentLogError(const TGummelData& d, const TBJTParameters& p);
  double CollectorCurrentLogError(const TGummelData& d, const TBJTParameters& p);
  double KneeCurrentError(const TGummelData& d, const TBJTParameters& p);
  double ScanBaseResistance(const TGummelData& d, TBJTParameters p);
  double ScanKneeCurrent(const TGummelData& d, TBJTParameters p);
  double SearchSeriesResistance(const std::string& name, const TGummelData& d, TBJTParameters p);
  void RefineResistances(const TGummelData& d, TBJTParameters& p, bool searchBase);
  double MaxBeta();
  double DataSheetBetaError(const TBJTParameters& p);
  void OptimizeDataSheetParameter(const std::string& name);
  double ScanEmitterResistance();

private:
  // BaseCurrentError of a grid search's trial, keeping what the trials share.
  double BaseCurrentErrorKeeping(int m, const TGummelData& d, const TBJTParameters& t, std::vector<double>& junction,
                                 std::vector<double>* leakage);
  void ComputeGummelCurve(const TGummelData& d, const TBJTParameters& p, TGummelCurve& curve);
  bool LoadEarly(TDataGrid& one, TDataGrid& two, const std::string& u1, const std::string& u2, const char* name,
                 TEarlyData& into, std::string& message);
  // One grid into the table; the table keeps its rows where the grid is refused.
  bool LoadResistance(TDataGrid& grid, TResistanceData& into, std::string& message);
  bool LoadGummel(TDataGrid& grid, TGummelData& into, std::string& message);
};
