#pragma once
// What the short-channel MOSFETs share: the 35-entry state run, the
// instance with its geometry, initial conditions, internal nodes and the
// 22 matrix elements, its set and ask by id, and one descriptor that runs
// setup, the load frame around a type's own device evaluation, the
// small-signal and pole-zero stamps, initial conditions, truncation and the
// convergence test. A type adds its parameters, its temperature step and
// the evaluation hook at the end of TBSIMinfo.
#include <cstdint>
#include <memory>

#include "BSIMStamps.h"
#include "Device.h"
#include "DeviceKit.h"

// Offsets of an instance's run in every state vector.
enum TBSIMstate : int32_t {
  bsVbd,
  bsVbs,
  bsVgs,
  bsVds,
  bsCd,
  bsCbs,
  bsCbd,
  bsGm,
  bsGds,
  bsGmbs,
  bsGbd,
  bsGbs,
  bsQb,
  bsCqb,
  bsQg,
  bsCqg,
  bsQd,
  bsCqd,
  bsCggb,
  bsCgdb,
  bsCgsb,
  bsCbgb,
  bsCbdb,
  bsCbsb,
  bsCapbd,
  bsCqbd,
  bsCapbs,
  bsCqbs,
  bsCdgb,
  bsCddb,
  bsCdsb,
  bsVono,
  bsVdsato,
  bsQbs,
  bsQbd,
  bsStateCount
};
static_assert(bsStateCount == 35);

// Instance parameters by id, alike for both types.
enum TBSIMinstanceParam : int32_t {
  bsiW = 1,
  bsiL,
  bsiAs,
  bsiAd,
  bsiPs,
  bsiPd,
  bsiNrs,
  bsiNrd,
  bsiOff,
  bsiIcvbs,
  bsiIcvds,
  bsiIcvgs,
  bsiIc,
  bsiNrg,
  bsiNrb,
  bsiM,
  bsiN
};

// The junction, overlap and sheet parameters the shared routines read.
struct TBSIMprocess {
  double dl = 0, rsh = 0, js = 0, cj = 0, cjsw = 0, pb = 0, pbsw = 0, mj = 0, mjsw = 0, cgso = 0, cgdo = 0, cgbo = 0;
};

class TBSIMmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TBSIMmodel"; }
  virtual TBSIMprocess Process() const = 0;

  int32_t deviceType = 1;  // +1 n-channel, -1 p-channel
  uint8_t deviceTypeGiven = 0;

protected:
  // An nmos or pmos flag: a true flag picks the channel, a false one
  // changes nothing.
  void PickChannel(const TAbstractValue* value, int32_t type);
};

class TBSIMinstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TBSIMinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The routine the refusals of the asks name ("BSIM1ask" ...).
  virtual const char* AskRoutineName() const = 0;
  // The id of the drain node's ask; the outputs follow it in one run.
  virtual int32_t FirstOutputId() const = 0;
  // The keyword of an instance row, for the warning of a PSpice-only set.
  virtual const char* InstanceKeyword(int32_t id) const = 0;
  // The zero-bias threshold the junction initialisation starts from.
  virtual double ZeroBiasThreshold() const = 0;

  TBSIMmodel* BsimModel() const { return static_cast<TBSIMmodel*>(Model); }
  int32_t Drain() const { return Node1; }
  int32_t Gate() const { return Node2; }
  int32_t Source() const { return Node3; }
  int32_t Bulk() const { return Node4; }

  int32_t drainPrimeNode = 0, sourcePrimeNode = 0;
  devkit::TGivenValue l{5e-6}, w{5e-6}, ad, as, nrd{1.0}, nrs{1.0}, pd, ps;
  double sourceConductance = 0, drainConductance = 0;
  devkit::TGivenValue icvbs, icvds, icvgs;
  double von = 0, vdsat = 0;
  int32_t off = 0;
  int32_t mode = 0;
  // Overlap capacitances of the small-signal stamps (effective width).
  double gdOverlapCap = 0, gsOverlapCap = 0, gbOverlapCap = 0;

  TBSIMelements Elements;
};

// What a type's evaluation gives back in the device's own frame (drain the
// higher side).
struct TBSIMdeviceOutputs {
  double gm = 0, gds = 0, gmbs = 0;
  double qg = 0, qb = 0, qd = 0;
  TBSIMcapacitances caps;
  double ids = 0, von = 0, vdsat = 0;
};

// The analyses that need the charges: transient, AC, the small-signal
// initialisation and a transient operating point with initial conditions.
inline bool NeedsCharges(uint32_t mode) {
  return (mode & (MODETRAN | MODEAC | MODEINITSMSIG)) || ((mode & MODETRANOP) && (mode & MODEUIC));
}

// The junction thermal voltage: fixed at 27 °C whatever the circuit's
// temperature.
constexpr double kJunctionVt = (27.0 + devkit::kCelsiusOffset) * devkit::kKoverQ;

class TBSIMinfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TBSIMinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  // --- the hook a type replaces: the device at (vds ≥ 0, vbs, vgs) with
  // the polarity applied.
  virtual void Evaluate(TBSIMmodel* model, TBSIMinstance* instance, double vds, double vbs, double vgs,
                        TAbstractCircuit* circuit, TBSIMdeviceOutputs& out) = 0;

protected:
  int32_t LoadInstance(TBSIMmodel* model, TBSIMinstance* instance, TAbstractCircuit* circuit);
  // The small-signal stamps from state 0, each capacitive entry K adding
  // K·re to the real and K·im to the imaginary part.
  void StampSmallSignal(TBSIMinstance* instance, const double* s0, double re, double im);
};
