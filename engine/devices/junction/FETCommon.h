#pragma once
// What the junction FET and the GaAs MESFET share: three terminals with
// internal drain and source nodes behind series resistances, two gate
// diodes, a drain current by region in both directions, and the same state
// run, element list, load frame, small-signal stamps and noise. A device
// gives its drain current, gate currents, gate charges and the values of
// its bias through the hooks.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Device.h"
#include "DeviceKit.h"
#include "ResultCodes.h"

// The fixed thermal voltage at 27 degrees Celsius.
constexpr double kThermalVoltage27 = (27.0 + devkit::kCelsiusOffset) * devkit::kKoverQ;

// State vector offsets of an instance.
enum TFETstate : int32_t {
  fetVgs,
  fetVgd,
  fetCg,
  fetCd,
  fetCgd,
  fetGm,
  fetGds,
  fetGgs,
  fetGgd,
  fetQgs,
  fetCqgs,
  fetQgd,
  fetCqgd,
  fetStateCount
};

// The matrix elements, in the order Setup requests them. D, G, S are the
// terminals, Dp, Sp the internal nodes.
enum TFETelement : int32_t {
  feDDp,
  feGDp,
  feGSp,
  feSSp,
  feDpD,
  feDpG,
  feDpSp,
  feSpG,
  feSpS,
  feSpDp,
  feDD,
  feGG,
  feSS,
  feDpDp,
  feSpSp,
  fetElementCount
};

constexpr int32_t kFETnoiseSources = 5;

// The parameter ids both devices give alike: the instance's own, the first
// held model parameter and the model's asks of the frame's values.
enum TFETframeParam : int32_t { fetArea = 1, fetIcVds, fetIcVgs, fetIc, fetOff };
enum TFETframeModelParam : int32_t { fetFirstHeld = 101, fetModelGd = 301, fetModelGs, fetModelType = 305 };

// A model parameter's value before the card sets it.
struct TFETdefault {
  int32_t Id;
  double Value;
};

class TFETmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TFETmodel"; }

  // The parameters the shared routines read.
  virtual double DrainResistance() = 0;
  virtual double SourceResistance() = 0;
  virtual double FlickerCoefficient() = 0;
  virtual double FlickerExponent() = 0;

  // The series conductances from rd and rs; zero means none.
  void UpdateConductances();

  int32_t deviceType = 1;  // +1 n-channel, -1 p-channel
  double drainConductance = 0, sourceConductance = 0;

protected:
  // gd, gs and the type by the card names of its two flags; false for any
  // other id.
  bool AskFrameParam(int32_t id, const char* nName, const char* pName, std::unique_ptr<TAbstractValue>& value) const;
};

// A model whose real parameters are held by id from 101 to Last, but for
// the two channel-type flags NFlag and PFlag.
template <int32_t Last, int32_t NFlag, int32_t PFlag>
class TFETheldModel : public TFETmodel {
public:
  TFETheldModel(int32_t lineNumber, std::span<const TFETdefault> defaults) : TFETmodel(lineNumber) {
    for (const TFETdefault& d : defaults) Param(d.Id)->Install(d.Value);
  }

  // The held value of a model parameter id, nullptr for any other id.
  devkit::TGivenValue* Param(int32_t id) {
    if (id < fetFirstHeld || id > Last || id == NFlag || id == PFlag) return nullptr;
    return &Values[id - fetFirstHeld];
  }
  double Value(int32_t id) { return Param(id)->Real(); }
  bool Given(int32_t id) { return Param(id)->Given != 0; }

  devkit::TGivenValue Values[Last - fetFirstHeld + 1];  // by id - 101

protected:
  // A set flag makes the type its own (a cleared one leaves it); any other
  // id is held, a temperature with its offset.
  int32_t SetFlagOrHeld(int32_t id, TAbstractValue* value, double offset = 0.0) {
    if (id == NFlag || id == PFlag) {
      if (value->AsInteger()) deviceType = id == NFlag ? 1 : -1;
      return rcOk;
    }
    return devkit::SetHeldParam(Param(id), value, offset);
  }
};

class TFETinstance : public TDeviceInstance {
public:
  TFETinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TDeviceInstance(model, lineNumber), area(1.0) {}
  const char* ClassName() const override { return "TFETinstance"; }

  int32_t drainNode() const { return Node1; }
  int32_t gateNode() const { return Node2; }
  int32_t sourceNode() const { return Node3; }
  int32_t drainPrimeNode = 0, sourcePrimeNode = 0;

  devkit::TGivenValue area, icVDS, icVGS;
  uint8_t off = 0;
  TMatrixElement* Elements[fetElementCount] = {};
  double noiseVars[3][kFETnoiseSources] = {};

protected:
  // area, the two initial voltages, ic and off by the frame's ids;
  // rcBadParameter for any other id.
  int32_t SetFrameParam(int32_t id, TAbstractValue* value);
  // area, the two initial voltages and off, and the five node numbers in
  // the order drain, gate, source, drain prime, source prime from the id
  // drainNodeId on; false for any other id.
  bool AskFrameParam(int32_t id, int32_t drainNodeId, std::unique_ptr<TAbstractValue>& value) const;
  // The "ic" vector: one item is the drain-source voltage, two add the
  // gate-source voltage; any other count is refused.
  int32_t SetInitialConditions(const TAbstractValue* vector);
  // State 0 at an offset, 0 without the vector.
  double State(TAbstractCircuit* circuit, int32_t offset) const;
  // The power the device takes from the last load's currents and the
  // previous solution at its terminals.
  double Power(TAbstractCircuit* circuit) const;
};

// The per-instance values a load starts from, scaled by the area.
struct TFETbias {
  double gdpr = 0, gspr = 0, csat = 0, beta = 0, vto = 0, vt = 0, vcrit = 0;
};

// A drain current with its derivatives by vgs and vds.
struct TDrainCurrent {
  double cdrain = 0, gm = 0, gds = 0;
};

// The gate currents and their conductances.
struct TGateCurrents {
  double ggs = 0, ggd = 0, cgd = 0, cg = 0;
};

class TFETinfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TFETinfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t Disto(int32_t, TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcBadParameter; }
  // Sources "rd", "rs", "id", "1overf" and their "total".
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& outputDensity) override;

  // The hooks.
  virtual TFETbias Bias(TFETmodel* model, TFETinstance* instance) = 0;
  virtual TDrainCurrent DrainCurrent(TFETmodel* model, const TFETbias& bias, double vgs, double vgd) = 0;
  // Both gate diodes with emission coefficient 1 and gmin across each.
  virtual TGateCurrents GateJunctionCurrents(TAbstractCircuit* circuit, TFETinstance* instance, TFETmodel* model,
                                             const TFETbias& bias, double vgd, double vgs, const TDrainCurrent& drain);
  // Writes the two gate charges into state 0 and gives their capacitances.
  virtual void GateJunctionCharges(TFETmodel* model, TFETinstance* instance, TAbstractCircuit* circuit, double vgd,
                                   double vgs, double& capgd, double& capgs) = 0;
  // The mode bits in which the gate charges are computed (besides the
  // transient operating point with initial conditions).
  virtual uint32_t ChargeModes() const = 0;
};

// One gate diode: far in reverse a conductance, else the exponential law;
// gmin across it in both.
void GateDiode(double v, double vt, double csat, double gmin, double& i, double& g);

// The conductance stamps of a load (the real parts of the small-signal ones).
void StampFETconductances(TFETinstance* instance, double gdpr, double gspr, double gm, double gds, double ggs,
                          double ggd);

// A refused model value: the message names the model, the pass answers 7.
int32_t RefuseModel(TAbstractDeviceModel* model, const std::string& text);
// The depletion-capacitance coefficient above 0.95 is clamped with a warning.
void ClampDepletionCoefficient(TAbstractDeviceModel* model, devkit::TGivenValue& fc);
