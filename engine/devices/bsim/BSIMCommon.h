#pragma once
// What the short-channel MOSFETs share: the 35-entry state run, the
// instance with its geometry, initial conditions, internal nodes and the
// 22 matrix elements, its set and ask by id, and one descriptor that runs
// setup, the load frame around a type's own device evaluation, the
// small-signal and pole-zero stamps, initial conditions, truncation and the
// convergence test. A type adds its parameters, its temperature step and
// the evaluation hook at the end of TBSIMinfo.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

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

// The keyword of the row with the id, "" when none has it.
const char* KeywordOf(const TParameterDescriptor* rows, std::size_t count, int32_t id);
// The warning of a PSpice-only keyword, which is not held.
void WarnPSpice(const char* keyword, int32_t lineNumber);

// Where a type's model ids stand: the reals it holds, its channel flags,
// its PSpice-only keywords, the reals of TBSIMprocess and the routine a
// refused ask names.
struct TBSIMmodelIds {
  int32_t FirstReal, LastReal;
  int32_t Nmos, Pmos;
  int32_t FirstPSpice, LastPSpice;
  int32_t Dl, Rsh, Js, Cj, Cjsw, Pb, Pbsw, Mj, Mjsw, Cgso, Cgdo, Cgbo;
  const char* AskRoutine;
};

// A model that holds its type's reals by id, with the set, ask and process
// the types share; a type answers its own odd ids first.
template <const TBSIMmodelIds& Ids>
class TBSIMmodelOf : public TBSIMmodel {
public:
  using TBSIMmodel::TBSIMmodel;

  devkit::TGivenValue& Param(int32_t id) { return params[id - Ids.FirstReal]; }
  double P(int32_t id) const { return params[id - Ids.FirstReal].Real(); }

  TBSIMprocess Process() const override {
    return {P(Ids.Dl),   P(Ids.Rsh), P(Ids.Js),   P(Ids.Cj),   P(Ids.Cjsw), P(Ids.Pb),
            P(Ids.Pbsw), P(Ids.Mj),  P(Ids.Mjsw), P(Ids.Cgso), P(Ids.Cgdo), P(Ids.Cgbo)};
  }

protected:
  // A held real, a channel flag or a PSpice-only keyword (warned about by
  // its keyword in the type's table); rcBadParameter for any other id.
  template <std::size_t N>
  int32_t SetShared(int32_t id, TAbstractValue* value, const TParameterDescriptor (&rows)[N]) {
    if (id >= Ids.FirstReal && id <= Ids.LastReal) {
      Param(id).Set(value);
      return rcOk;
    }
    if (id == Ids.Nmos || id == Ids.Pmos) {
      PickChannel(value, id == Ids.Nmos ? 1 : -1);
      return rcOk;
    }
    if (id >= Ids.FirstPSpice && id <= Ids.LastPSpice) {
      WarnPSpice(KeywordOf(rows, N, id), LineNumber);
      return rcOk;
    }
    return rcBadParameter;
  }
  int32_t AskShared(int32_t id, std::unique_ptr<TAbstractValue>& value) {
    if (id >= Ids.FirstReal && id <= Ids.LastReal) {
      value = Param(id).Ask();
      return rcOk;
    }
    if (id >= Ids.FirstPSpice && id <= Ids.LastPSpice) return devkit::RefusePSpiceAsk(Ids.AskRoutine);
    return rcBadParameter;
  }

private:
  devkit::TGivenValue params[Ids.LastReal - Ids.FirstReal + 1];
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
  // Unused ids between the first run of state outputs and the junction
  // capacitances.
  virtual int32_t OutputGap() const = 0;
  // The keyword of an instance row, for the warning of a PSpice-only set.
  const char* InstanceKeyword(int32_t id) const;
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

// The terminals and the instance table, alike for the types.
extern const char* const kBSIMterminalNames[4];
extern const TParameterDescriptor kBSIMinstanceParams[17];

// The flags of a real model row.
constexpr uint32_t kBSIMrealRow = ptReal | ptAsk | ptSet;

// A family: the base P with "l"+P and "w"+P after it, the field of Record
// the three combine into, and the default of all three (0 where a type
// gives none).
template <class Record>
struct TBSIMfamily {
  const char* Keyword;
  int32_t Id;
  const char* Description;
  double Record::*Field;
  double Default = 0;
};

// The model rows both types carry at consecutive ids from their cgso on:
// the overlap, sheet and junction values, the channel flags and the
// PSpice-only keywords, each id the offset from cgso.
constexpr std::size_t kBSIMsharedModelRowCount = 26;
extern const TParameterDescriptor kBSIMsharedModelRows[kBSIMsharedModelRowCount];

// A model table in id order from First on: the type's single rows as they
// stand, the shared rows from the type's cgso on, each family's base row P
// with "l"+P and "w"+P spelt out after it, and the member descriptions that
// do not follow the pattern.
template <std::size_t N, int32_t First>
struct TBSIMmodelTable {
  TParameterDescriptor Rows[N];
  std::deque<std::string> Texts;  // the keywords and descriptions made here

  template <class Singles, class Families, class Odd>
  TBSIMmodelTable(const Singles& singles, int32_t cgso, const Families& families, const Odd& odd) {
    for (const TParameterDescriptor& row : singles) Rows[row.Id - First] = row;
    for (TParameterDescriptor row : kBSIMsharedModelRows) {
      row.Id += cgso;
      Rows[row.Id - First] = row;
    }
    auto text = [&](std::string s) { return Texts.emplace_back(std::move(s)).c_str(); };
    for (const auto& f : families) {
      Rows[f.Id - First] = {f.Keyword, f.Id, kBSIMrealRow, f.Description};
      Rows[f.Id + 1 - First] = {text(std::string("l") + f.Keyword), f.Id + 1, kBSIMrealRow,
                                text(std::string("Length dependence of ") + f.Keyword)};
      Rows[f.Id + 2 - First] = {text(std::string("w") + f.Keyword), f.Id + 2, kBSIMrealRow,
                                text(std::string("Width dependence of ") + f.Keyword)};
    }
    for (const auto& o : odd) Rows[o.Id - First].Description = o.Description;
  }
};

// The member descriptions a family table spells differently.
struct TBSIModdDescription {
  int32_t Id;
  const char* Description;
};

// A fatal message of a temperature step (instance may be nullptr for a
// model's own message): through the front end in a run, straight to the
// messages outside one.
void ReportFatal(const char* format, const char* instance, const char* model);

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
  // A type's name and model table; the rest of the description is alike.
  template <std::size_t N>
  void Describe(const char* name, const TParameterDescriptor (&modelRows)[N]) {
    Name = name;
    Description = "Berkeley Short Channel IGFET Model";
    SetTerminals(kBSIMterminalNames);
    Flags = dfStandardDevice;
    SetParamTables(kBSIMinstanceParams, modelRows);
  }
  int32_t LoadInstance(TBSIMmodel* model, TBSIMinstance* instance, TAbstractCircuit* circuit);
  // The small-signal stamps from state 0, each capacitive entry K adding
  // K·re to the real and K·im to the imaginary part.
  void StampSmallSignal(TBSIMinstance* instance, const double* s0, double re, double im);
};
