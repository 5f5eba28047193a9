#pragma once
// The bipolar transistor with the quasi-saturation parameters PSpice models
// carry. Its setup builds, per instance, a small circuit of other types (a
// Gummel-Poon transistor, resistors for the collector and base) and the
// variables that hold the epitaxial values; the epitaxial region itself,
// its current and its two charges, it loads itself, so that its junction
// voltages are limited as the transistor's are and its charges are the
// integrals of their capacitances.
#include <cstdint>
#include <memory>
#include <string>

#include "Device_BJT.h"

// The model parameters only this type has, by id.
enum TPSpiceBJTmodelParam : int32_t {
  pbjtQco = 152,
  pbjtCn = 163,
  pbjtD,
  pbjtGamma,
  pbjtQuasimod,
  pbjtRco,
  pbjtVg,
  pbjtVo
};

constexpr int32_t kPSpiceBJTaddedCount = 8;

// The state run of an instance with quasi-saturation: the limited junction
// voltages of the epitaxial region, its two charges each followed by its
// current, and the current and small-signal values at the last load.
enum TPSpiceBJTstate : int32_t {
  epiVbi,
  epiVbx,
  epiQo,
  epiIqo,
  epiQw,
  epiIqw,
  epiCurrent,
  epiGi,
  epiGx,
  epiCo,
  epiCw,
  epiStateCount
};

// The epitaxial region between the inner collector C' and the node X, both
// seen from the inner base B'; the values its equations read, kept by the
// setup and the temperature pass.
struct TEpitaxy {
  bool Active = false;
  int32_t Base = 0, Inner = 0, Outer = 0;  // B', C', X
  TMatrixElement* Elements[3][3] = {};     // rows and columns in that order
  double Vt = 0, Gamma = 0, Rco = 0, Vo = 0, Qco = 0;
};

class TPSpiceBJTmodel : public TBJTmodel {
public:
  explicit TPSpiceBJTmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceBJTmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of one of the added parameters (nullptr for other ids).
  devkit::TGivenValue* QuasiParam(int32_t id);
  double QuasiValue(int32_t id) { return QuasiParam(id)->Real(); }
  // Quasi-saturation needs an epitaxial resistance.
  bool QuasiSaturation() { return QuasiParam(pbjtRco)->Given && QuasiValue(pbjtRco) != 0.0; }

  devkit::TGivenValue QuasiValues[kPSpiceBJTaddedCount];  // qco, then cn to vo
};

// Its states are the epitaxial region's: the asks of its operating point
// answer from the inner circuit its setup made, as seen from its own
// terminals.
class TPspiceBJTinstance : public TBJTinstance {
public:
  using TBJTinstance::TBJTinstance;
  const char* ClassName() const override { return "TPspiceBJTinstance"; }
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The inner elements the asks read, found again by every setup; nullptr
  // where the setup made none.
  struct TInner {
    TAbstractDeviceInstance *Transistor = nullptr, *CollectorResistor = nullptr, *BaseResistor = nullptr;
  } Inner;
  TEpitaxy Epitaxy;

private:
  double EpitaxialChargeCurrent(TAbstractCircuit* circuit) const;
  int32_t AskTerminalCurrent(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value);
};

// The names of an instance's circuit variables; n numbers the instances of
// the whole type, so that two models never share a name.
struct TQuasiVariableNames {
  explicit TQuasiVariableNames(int32_t n);
  std::string Vt, Gamma, Rco, Vo, Qco;
};

// Sets the simulation's real variable of that name in place, so that the
// expressions that found it keep reading it; add makes it when it is
// missing. false when there is nothing to set.
bool StoreQuasiVariable(TAbstractCircuit* circuit, const std::string& name, double value, bool add);

class TPSpiceBJTinfo : public TDeviceInfoOf<TPSpiceBJTmodel, TPspiceBJTinstance> {
public:
  TPSpiceBJTinfo();
  const char* ClassName() const override { return "TPSpiceBJTinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                  TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
};

// Gives an instance's epitaxial region its states and matrix elements.
bool FetchEpitaxy(TAbstractMatrixFrame* matrix, TPspiceBJTinstance* q, int32_t& stateCount);
