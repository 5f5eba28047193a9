#pragma once
// What the twin PSpice sources ("PSpice VCVS" of E cards, "PSpice VCCS" of
// G cards) share: an expression x of node voltages, branch currents and
// named variables, and an output that is x itself (VALUE), a piecewise-
// linear table of x (TABLE), or x through a transfer function in s
// (LAPLACE) or a tabulated frequency response (FREQ). Every form is
// stamped as its linearisation g(x0) + g'(x0)·Σ dx/dv_i·(v_i − v_i0), so
// Newton converges on tables too and the AC load is the small-signal gain.
// In the transient analysis LAPLACE and FREQ convolve their impulse
// response with the accepted input points (PSpiceSourceResponse). The E
// source drives a branch equation of its own, the G source a current from
// V+ through the source to V-.
#include <cstdint>
#include <memory>
#include <vector>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "PSpiceSourceResponse.h"
#include "Stamps.h"
#include "TAbstractValue.h"

struct TMatrixElement;

enum TPSpiceSourceForm : int32_t { psValue = 0, psTable, psLaplace, psFreq, psChebyshev };

// The ids one twin gives the 23 rows both have, in the rows' order.
struct TPSpiceSourceIds {
  int32_t Gain, SensGain, PosNode, NegNode, Ic, Current, Voltage, Power, Value, Table, Laplace, Freq, Chebyshev, Delay,
      MagIsDb, PhaseIsDeg, CmplxIsRect;
  const char* AskRoutine;  // named in the AC refusal of "i" and "p"
  bool VoltageSource;      // the E twin
};

// The 23 instance rows of a twin, built from its ids.
struct TPSpiceSourceRows {
  TParameterDescriptor Rows[23];
};
TPSpiceSourceRows MakePSpiceSourceRows(const TPSpiceSourceIds& ids);

class TPSpiceSourceInstance : public TDeviceInstance {
public:
  TPSpiceSourceInstance(TAbstractDeviceModel* model, int32_t lineNumber, const TPSpiceSourceIds& ids)
      : TDeviceInstance(model, lineNumber), Ids(ids) {}
  const char* ClassName() const override { return "TPSpiceSourceInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  TAbstractParseTree* ValueTree() const { return Value ? Value->AsParseTree() : nullptr; }
  TAbstractParseTree* TransferTree() const { return Transfer ? Transfer->AsParseTree() : nullptr; }
  bool IsVoltageSource() const { return Ids.VoltageSource; }
  // The table's output and slope at x; the ends hold beyond the table.
  void TableAt(double x, double& y, double& slope) const;

  int32_t Form = psValue;
  int32_t Branch = 0;  // E only
  std::unique_ptr<TAbstractValue> Ic, Value, Transfer, Delay;
  std::vector<TTablePair> Table;      // sorted by x
  std::vector<TFreqTriple> FreqRows;  // sorted by f, as written
  TFreqResponse Freq;                 // the rows normalised with the flags
  uint8_t ValueGiven = 0, TableGiven = 0, FreqGiven = 0, LaplaceGiven = 0, DelayGiven = 0;
  int32_t SenParamNumber = 0;
  uint8_t MagIsDb = 255, PhaseIsDeg = 255, CmplxIsRect = 0;

  // Setup: the solution column each variable of the value expression reads
  // (0 for a named variable) and its elements: two per column for the G
  // source (V+ and V- rows), one for the E source (the branch row).
  std::vector<int32_t> Columns;
  std::vector<TMatrixElement*> Elements;
  TBranchStamp Output;  // E only
  int32_t ControllingBranch = 0;

  // The derivatives dx/dv_i and the slope g' of the small-signal load.
  std::vector<double> SmallSignal;
  double SmallSignalSlope = 1.0;
  double LastOutput = 0.0;  // g(x) of the last load

  TImpulseResponse Impulse;
  TConvolution History;

private:
  TFreqRowFlags FreqFlags() const { return {MagIsDb != 0, PhaseIsDeg != 0, CmplxIsRect != 0}; }
  const TPSpiceSourceIds& Ids;
};

class TPSpiceSourceModel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TPSpiceSourceModel"; }
};

class TPSpiceSourceInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TPSpiceSourceInfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  // Each accepted transient point joins the input history of the
  // frequency-domain forms; the first of an analysis builds the response.
  int32_t Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  // H at s of a LAPLACE instance: its named variable "s" takes s, the
  // others their values in the circuit. false when it cannot be evaluated.
  bool TransferAt(TPSpiceSourceInstance& source, TAbstractCircuit* circuit, const TComplex& s, TComplex& h);

protected:
  TPSpiceSourceInfo(const char* name, const char* description, const TParameterDescriptor (&rows)[23]);

private:
  // x and its derivatives from the previous solution into X, Values and
  // Derivatives; false when the expression cannot be evaluated. An
  // unknown named variable raises.
  bool EvaluateInput(TPSpiceSourceInstance& source, TAbstractCircuit* circuit);
  // The output g(x) and its slope g' of this load's mode.
  bool Output(TPSpiceSourceInstance& source, TAbstractCircuit* circuit, double& g, double& slope);
  double DcGain(TPSpiceSourceInstance& source, TAbstractCircuit* circuit);
  void BuildImpulse(TPSpiceSourceInstance& source, TAbstractCircuit* circuit);

  // Scratch of one call, shared by the instances; it only grows.
  std::vector<double> Values, Derivatives;
  std::vector<TComplex> ComplexValues, ComplexDerivatives;
  double X = 0.0;
};

// The E twin answers the branch lookups of current variables and keeps its
// branch equation over an unsetup.
class TPSpiceBranchSourceInfo : public TPSpiceSourceInfo {
public:
  const char* ClassName() const override { return "TPSpiceBranchSourceInfo"; }
  int32_t FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) override;
  int32_t Unsetup(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }

protected:
  using TPSpiceSourceInfo::TPSpiceSourceInfo;
};
