#pragma once
// What the classic MOSFET levels share: the four-terminal instance with its
// series resistances, bulk junctions and Meyer gate charges, the model
// parameters every level reads, and one descriptor that runs setup,
// temperature, the load frame, the small-signal, pole-zero and noise stamps,
// initial conditions, truncation and the convergence test. A level adds its
// own parameters and replaces the hooks at the end of TMOSinfo (above all
// the drain-current evaluation).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "Device.h"
#include "DeviceKit.h"
#include "TMatrixElement.h"
#include "TParameterDescriptor.h"

// Offsets of an instance's run in every state vector.
enum TMOSstate : int32_t {
  mosVbd,
  mosVbs,
  mosVgs,
  mosVds,
  mosCapgs,
  mosQgs,
  mosCqgs,
  mosCapgd,
  mosQgd,
  mosCqgd,
  mosCapgb,
  mosQgb,
  mosCqgb,
  mosQbd,
  mosCqbd,
  mosQbs,
  mosCqbs,
  mosStateCount
};

// The columns of the noise history: the sources in the order they are named.
enum TMOSnoiseSource : int32_t { mosNoiseRd, mosNoiseRs, mosNoiseId, mosNoiseFlicker, mosNoiseTotal, mosNoiseCount };

// Instance parameters by id, alike at every level. "cgs" and "cgd" each have
// two ids (miCgs and miCapgs, miCgd and miCapgd) that answer alike.
enum TMOSinstanceParam : int32_t {
  miW = 1,
  miL,
  miAs,
  miAd,
  miPs,
  miPd,
  miNrs,
  miNrd,
  miOff,
  miIcVector,
  miIcvbs,
  miIcvds,
  miIcvgs,
  miSensW,
  miSensL,
  miIb,
  miIg,
  miIs,
  miP,
  miTemp,
  miNrg,
  miNrb,
  miM,
  miN,
  miCgs = 201,
  miCgd,
  miDnode,
  miGnode,
  miSnode,
  miBnode,
  miDnodeprime,
  miSnodeprime,
  miSourceConductance,
  miDrainConductance,
  miVon,
  miVdsat,
  miSourceVcrit,
  miDrainVcrit,
  miId,
  miIbs,
  miIbd,
  miGmbs,
  miGm,
  miGds,
  miGbd,
  miGbs,
  miCbd,
  miCbs,
  miCbd0,
  miCbdsw0,
  miCbs0,
  miCbssw0,
  miVbd,
  miVbs,
  miVgs,
  miVds,
  miCapgs,
  miQgs,
  miCqgs,
  miCapgd,
  miQgd,
  miCqgd,
  miCapgb,
  miQgb,
  miCqgb,
  miQbd,
  miCqbd,
  miQbs,
  miCqbs,
  miSensLReal,
  miSensLImag,
  miSensLMag,
  miSensLPh,
  miSensLCplx,
  miSensWReal,
  miSensWImag,
  miSensWMag,
  miSensWPh,
  miSensWCplx,
  miSensLDc,
  miSensWDc,
  miRs,
  miRd
};
// The ids are observable: the ends of both runs stay where they are.
static_assert(miN == 24 && miRd == 259);

// What the load and the small-signal stamps take from an instance's
// geometry: the effective length, the bulk saturation currents, the overlap
// capacitances, the gain factor and the oxide capacitance of the gate.
struct TMOSgeometry {
  double leff = 0, isd = 0, iss = 0, cgso = 0, cgdo = 0, cgbo = 0, beta = 0, oxideCap = 0;
};

// Model parameters that every level reads under the same meaning. A level's
// model derives from it and maps its own parameter ids onto these fields and
// onto its own.
class TMOSmodel : public TDeviceModel {
public:
  explicit TMOSmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TMOSmodel"; }

  int32_t deviceType = 1;  // +1 n-channel, -1 p-channel
  uint8_t deviceTypeGiven = 0;
  int32_t tpg = 1;  // gate type
  uint8_t tpgGiven = 0;
  double coxPerArea = 0;  // F/m², written by the temperature step

  devkit::TGivenValue vto, gamma, phi{0.6}, rd, rs, cbd, cbs, is{1e-14}, pb{0.8}, cgso, cgdo, cgbo, rsh, cj, mj{0.5},
      cjsw, mjsw{0.5}, js, tox, ld, u0, fc{0.5}, nsub, nss, tnom, kf, af{1.0};

  // Left by the model part of the temperature step for its instances.
  double tnomK = 0, vtnom = 0, fact1 = 0, egfet1 = 0, pbfact1 = 0;
  // The grading coefficients as plain values for the load, held by the
  // temperature step (HoldLoadValues).
  double heldMj = 0.5, heldMjsw = 0.5;

  // Copies the parameters that the load reads into plain members; the
  // temperature step runs it after the model's own part. A level that
  // reads more of its own adds them.
  virtual void HoldLoadValues() {
    heldMj = mj.Real();
    heldMjsw = mjsw.Real();
  }

  // The ids under which a classic level's model table names what every
  // level sets and asks alike.
  struct TCommonIds {
    int32_t tpg, type, nmos, pmos, tnom, firstPSpice, lastPSpice;
    const char* askRoutine;         // names the refusal of a PSpice-only ask
    bool marksChannelGiven = true;  // level 6 takes the flag without marking the type given
    bool asksTnomInCelsius = true;  // level 6 answers tnom in kelvin, as held
  };

protected:
  // The set and the ask of a model parameter: the common ids first, a
  // PSpice-only row warned about (set) or refused (ask), the rest held by
  // the field the level maps the id to (nullptr: not a parameter).
  int32_t SetCommonParam(const TCommonIds& ids, const TParameterDescriptor* rows, int32_t rowCount, int32_t id,
                         TAbstractValue* value, devkit::TGivenValue* held);
  int32_t AskCommonParam(const TCommonIds& ids, int32_t id, std::unique_ptr<TAbstractValue>& value,
                         const devkit::TGivenValue* held) const;

  // The gate type and the channel type, set and asked alike at every level.
  void SetGateType(TAbstractValue* value);
  // An nmos or pmos flag: a true flag picks the channel; tells whether it did.
  bool PickChannel(TAbstractValue* value, bool nChannel);
  std::unique_ptr<TAbstractValue> AskGateType() const;
  std::unique_ptr<TAbstractValue> AskChannelType() const;
};

// The instance every classic level shares.
class TMOSinstance : public TDeviceInstance {
public:
  TMOSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TMOSinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The id of the common table that a level's own id stands for; levels 2
  // and 3 number their rows apart. 0 for an id the level does not take.
  virtual int32_t CommonId(int32_t id) const { return id; }
  // The routine that the refusals of the asks name ("MOS1ask" ...).
  virtual const char* AskRoutineName() const = 0;
  // The keyword of a PSpice-only instance row, for the warning of a set.
  virtual const char* PSpiceKeyword(int32_t id) const;

  TMOSmodel* MosModel() const { return static_cast<TMOSmodel*>(Model); }
  int32_t Drain() const { return Node1; }
  int32_t Gate() const { return Node2; }
  int32_t Source() const { return Node3; }
  int32_t Bulk() const { return Node4; }

  // Input parameters.
  devkit::TGivenValue l{5e-6}, w{5e-6}, ad, as, pd, ps, nrd{1.0}, nrs{1.0}, temp, icvds, icvgs, icvbs;
  uint8_t off = 0;
  uint8_t sens_l = 0, sens_w = 0;
  int32_t senParamNumber = 0;

  // Internal nodes: the terminal's own number when that side has no series
  // resistance.
  int32_t dnodeprime = 0, snodeprime = 0;

  // Written by the temperature step.
  double sourceconductance = 0, drainconductance = 0;
  double tempTransconductance = 0, tempSurfaceMobility = 0, tempPhi = 0, tempVbi = 0, tempVto = 0;
  double tempSatCurrent = 0, tempSatCurrentDensity = 0, tempCbd = 0, tempCbs = 0, tempCj = 0, tempCjsw = 0;
  double tempBulkPotential = 0, tempDepletionCap = 0, sourcevcrit = 0, drainvcrit = 0;
  double cbd0 = 0, cbdsw0 = 0, cbs0 = 0, cbssw0 = 0;
  double drainCapF2 = 0, drainCapF3 = 0, drainCapF4 = 0, sourceCapF2 = 0, sourceCapF3 = 0, sourceCapF4 = 0;
  // The thermal voltage at the instance's temperature and what the load
  // takes from the geometry (the level's Geometry hook), computed once per
  // temperature step rather than at every load.
  double tempVt = 0;
  TMOSgeometry geometry;

  // Operating point of the last load (von and vdsat with the polarity
  // applied).
  double von = 0, vdsat = 0, id = 0, ibs = 0, ibd = 0;
  double gm = 0, gds = 0, gmbs = 0, gbd = 0, gbs = 0, cbd = 0, cbs = 0;
  int32_t deviceMode = 1;

  // The 22 matrix elements, in the order setup requests them.
  TMatrixElement *DdPtr = nullptr, *GgPtr = nullptr, *SsPtr = nullptr, *BbPtr = nullptr;
  TMatrixElement *DPdpPtr = nullptr, *SPspPtr = nullptr, *DdpPtr = nullptr, *GbPtr = nullptr;
  TMatrixElement *GdpPtr = nullptr, *GspPtr = nullptr, *SspPtr = nullptr, *BdpPtr = nullptr;
  TMatrixElement *BspPtr = nullptr, *DPspPtr = nullptr, *DPdPtr = nullptr, *BgPtr = nullptr;
  TMatrixElement *DPgPtr = nullptr, *SPgPtr = nullptr, *SPsPtr = nullptr, *DPbPtr = nullptr;
  TMatrixElement *SPbPtr = nullptr, *SPdpPtr = nullptr;

  // Noise history: row 0 the last log densities, rows 1 and 2 the output and
  // input noise integrated so far.
  double noiseVars[3][mosNoiseCount] = {};
};

// What the load frame hands to a level's drain-current evaluation, in the
// polarity-normalised frame of the device.
struct TMOSbias {
  double vgs, vgd, vbs, vbd, vds;
  int32_t mode;                               // deviceMode: +1, or -1 with drain and source swapped
  double beta;                                // gain factor for this geometry and temperature
  const TAbstractCircuit* circuit = nullptr;  // for the options a level reads
};

// A level's held drain-current inputs with this load's bias put in.
template <class TInputs>
TInputs WithBias(const TInputs& held, const TMOSbias& bias) {
  TInputs in = held;
  in.vgs = bias.vgs, in.vgd = bias.vgd, in.vbs = bias.vbs, in.vbd = bias.vbd, in.vds = bias.vds;
  in.mode = bias.mode;
  in.beta = bias.beta;
  return in;
}

// What the evaluation gives back: the channel current in the device's own
// frame, its derivatives, von and vdsat (not yet multiplied by the type).
struct TMOSchannel {
  double cdrain = 0, gm = 0, gds = 0, gmbs = 0, von = 0, vdsat = 0;
  // Part of cdrain that leaves through the bulk (impact ionisation).
  double isub = 0;
};

class TMOSinfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TMOSinfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& outputDensity) override;

  // --- the hooks a level replaces

  // Setup, before the model's instances (a level's own defaults).
  virtual void SetupModel(TMOSmodel*) {}
  // Temperature, once the oxide capacitance is known (tox given): the
  // default of the level's gain parameter.
  virtual void DeriveGainDefaults(TMOSmodel* model) = 0;
  // Temperature, with nsub given, after gamma: further body defaults.
  virtual void DeriveBodyDefaults(TMOSmodel*) {}
  // The gain parameter at the nominal temperature (kp at level 1); the
  // temperature step scales it into tempTransconductance.
  virtual double GainParameter(TMOSmodel* model) = 0;
  // drainconductance and sourceconductance from rd, rs, rsh, nrd and nrs.
  virtual void SeriesConductances(TMOSmodel* model, TMOSinstance* instance);
  // The channel current of the level.
  virtual void DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) = 0;
  // The suffixes of the internal drain and source nodes.
  virtual const char* InternalNodeSuffix(bool drain) const { return drain ? "drain" : "source"; }
  // Whether the level needs a positive oxide thickness (1e-7 when not given).
  virtual bool RequiresOxide() const { return false; }
  // The fatal message of a substrate doping below the intrinsic density.
  virtual const char* LowDopingMessage() const { return "%s: Nsub < Ni"; }
  // Temperature, last step of a model that has its oxide: the level's own
  // derived model values (run with or without nsub).
  virtual void DeriveModelValues(TMOSmodel*) {}
  // The name the warning of a non-positive effective length gives.
  virtual const char* LengthWarningName(TMOSmodel* model, TMOSinstance*) const { return model->GetName(); }
  // Temperature, end of an instance: what the level computes otherwise.
  virtual void FinishInstanceTemperature(TMOSmodel*, TMOSinstance*) {}
  // After an instance's temperature step and its geometry: what the level's
  // drain current and charges read of the model and the instance, held as
  // plain members so that a load reads no parameter through its value.
  virtual void HoldLevelValues(TMOSmodel*, TMOSinstance*) {}
  // Whether the bulk-junction charges are integrated in the first transient
  // step taken without initial conditions.
  virtual bool IntegratesJunctionsAtTransientStart() const { return true; }
  // Whether a failed convergence test goes to the convergence-problem
  // report when the run asks for one.
  virtual bool ReportsConvergenceProblems() const { return true; }
  // Whether a side has series resistance, so that setup makes its internal
  // node.
  virtual bool SeriesResistive(TMOSmodel* model, TMOSinstance* instance, TAbstractCircuit* circuit, bool drain);
  // The geometry values of the load and the small-signal stamps.
  virtual TMOSgeometry Geometry(TMOSmodel* model, TMOSinstance* instance);
  // The gate capacitance states at this bias (state0 from the instance's
  // state index), in the halves that the charge step doubles: Meyer's.
  virtual void GateCapacitances(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias,
                                const TMOSchannel& channel, const TMOSgeometry& geometry, double* states);

protected:
  int32_t TemperatureModel(TMOSmodel* model, TAbstractCircuit* circuit);
  int32_t TemperatureInstance(TMOSmodel* model, TMOSinstance* instance, TAbstractCircuit* circuit);
  // After an instance's temperature step: what the load reads of it as plain members.
  void HoldInstanceValues(TMOSmodel* model, TMOSinstance* instance);
  int32_t LoadInstance(TMOSmodel* model, TMOSinstance* instance, TAbstractCircuit* circuit);
};

// Shared pieces of the levels' set and ask routines.
namespace mos {

// (1 - a·sarg)/(1 - m) with sarg = a^-m, the graded-junction charge factor;
// its limit -ln a at m = 1.
inline double GradedChargeFactor(double a, double sarg, double m) {
  return m == 1.0 ? -std::log(a) : (1.0 - a * sarg) / (1.0 - m);
}

// The depletion-charge polynomial of one junction beyond fc·pb.
void JunctionCoefficients(double czb, double czbsw, double mj, double mjsw, double fc, double pb, double depletionCap,
                          double& f2, double& f3, double& f4);

// --- instance rows every level carries alike; a level's table joins these
// runs with its own rows, so each level keeps its own row order.

inline constexpr uint32_t kInstanceRow = ptReal | ptAsk | ptSet | ptUninteresting;
inline constexpr uint32_t kInstanceAsk = ptReal | ptAsk;
inline constexpr uint32_t kQuietInstanceAsk = kInstanceAsk | ptUninteresting;
inline constexpr uint32_t kNodeAsk = ptInteger | ptAsk | ptUninteresting;

inline constexpr TParameterDescriptor kGeometryRows[] = {
    {"l", miL, kInstanceRow, "Length"},
    {"w", miW, kInstanceRow, "Width"},
    {"ad", miAd, kInstanceRow, "Drain area"},
    {"as", miAs, kInstanceRow, "Source area"},
    {"pd", miPd, kInstanceRow, "Drain perimeter"},
    {"ps", miPs, kInstanceRow, "Source perimeter"},
};

inline constexpr TParameterDescriptor kTemperatureAndSensitivityRows[] = {
    {"temp", miTemp, kInstanceRow, "Instance temperature"},
    {"ic", miIcVector, ptSet | ptVector, "Vector of D-S, G-S, B-S voltages"},
    {"sens_l", miSensL, ptFlag | ptSet, "flag to request sensitivity WRT length"},
    {"sens_w", miSensW, ptFlag | ptSet, "flag to request sensitivity WRT width"},
};

inline constexpr TParameterDescriptor kTerminalVoltageRows[] = {
    {"vgs", miVgs, kInstanceAsk, "Gate-Source voltage"},
    {"vds", miVds, kInstanceAsk, "Drain-Source voltage"},
    {"vbs", miVbs, kInstanceAsk, "Bulk-Source voltage"},
    {"vbd", miVbd, kQuietInstanceAsk, "Bulk-Drain voltage"},
};

inline constexpr TParameterDescriptor kNodeRows[] = {
    {"dnode", miDnode, kNodeAsk, "Number of the drain node "},
    {"gnode", miGnode, kNodeAsk, "Number of the gate node "},
    {"snode", miSnode, kNodeAsk, "Number of the source node "},
    {"bnode", miBnode, kNodeAsk, "Number of the node "},
    {"dnodeprime", miDnodeprime, kNodeAsk, "Number of int. drain node"},
    {"snodeprime", miSnodeprime, kNodeAsk, "Number of int. source node "},
};

inline constexpr TParameterDescriptor kCriticalVoltageRows[] = {
    {"sourcevcrit", miSourceVcrit, kQuietInstanceAsk, "Critical source voltage"},
    {"drainvcrit", miDrainVcrit, kQuietInstanceAsk, "Critical drain voltage"},
};

inline constexpr TParameterDescriptor kZeroBiasCapacitanceRows[] = {
    {"cbd0", miCbd0, kInstanceAsk, "Zero-Bias B-D junction capacitance"},
    {"cbdsw0", miCbdsw0, kInstanceAsk, " "},
    {"cbs0", miCbs0, kInstanceAsk, "Zero-Bias B-S junction capacitance"},
    {"cbssw0", miCbssw0, kInstanceAsk, " "},
};

inline constexpr TParameterDescriptor kChargeCapacitanceRows[] = {
    {"cqgs", miCqgs, kQuietInstanceAsk, "Capacitance due to gate-source charge storage"},
    {"cqgd", miCqgd, kQuietInstanceAsk, "Capacitance due to gate-drain charge storage"},
    {"cqgb", miCqgb, kQuietInstanceAsk, "Capacitance due to gate-bulk charge storage"},
    {"cqbd", miCqbd, kQuietInstanceAsk, "Capacitance due to bulk-drain charge storage"},
    {"cqbs", miCqbs, kQuietInstanceAsk, "Capacitance due to bulk-source charge storage"},
};

// Charges, power, the sensitivities and the multipliers that close every
// level's table.
inline constexpr TParameterDescriptor kClosingRows[] = {
    {"qgs", miQgs, kQuietInstanceAsk, "Gate-Source charge storage"},
    {"qgd", miQgd, kQuietInstanceAsk, "Gate-Drain charge storage"},
    {"qgb", miQgb, kQuietInstanceAsk, "Gate-Bulk charge storage"},
    {"qbd", miQbd, kQuietInstanceAsk, "Bulk-Drain charge storage"},
    {"qbs", miQbs, kQuietInstanceAsk, "Bulk-Source charge storage"},
    {"p", miP, kQuietInstanceAsk, "Instaneous power"},
    {"sens_l_dc", miSensLDc, kQuietInstanceAsk, "dc sensitivity wrt length"},
    {"sens_l_real", miSensLReal, kQuietInstanceAsk, "real part of ac sensitivity wrt length"},
    {"sens_l_imag", miSensLImag, kQuietInstanceAsk, "imag part of ac sensitivity wrt length"},
    {"sens_l_mag", miSensLMag, kQuietInstanceAsk, "sensitivity wrt l of ac magnitude"},
    {"sens_l_ph", miSensLPh, kQuietInstanceAsk, "sensitivity wrt l of ac phase"},
    {"sens_l_cplx", miSensLCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt length"},
    {"sens_w_dc", miSensWDc, kQuietInstanceAsk, "dc sensitivity wrt width"},
    {"sens_w_real", miSensWReal, kQuietInstanceAsk, "real part of ac sensitivity wrt width"},
    {"sens_w_imag", miSensWImag, kQuietInstanceAsk, "imag part of ac sensitivity wrt width"},
    {"sens_w_mag", miSensWMag, kQuietInstanceAsk, "sensitivity wrt w of ac magnitude"},
    {"sens_w_ph", miSensWPh, kQuietInstanceAsk, "sensitivity wrt w of ac phase"},
    {"sens_w_cplx", miSensWCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity wrt width"},
    {"nrg", miNrg, kInstanceRow, "Gate squares"},
    {"nrb", miNrb, kInstanceRow, "Substrate squares"},
    {"m", miM, kInstanceRow, "Parallel device multiplier"},
    {"n", miN, kInstanceRow, "Series device multiplier"},
};

// A table built at compile time from runs of rows; its Rows member is what
// the descriptor points at.
template <std::size_t N>
struct TJoinedRows {
  TParameterDescriptor Rows[N];
};

template <std::size_t... N>
constexpr TJoinedRows<(N + ...)> JoinRows(const TParameterDescriptor (&... runs)[N]) {
  TJoinedRows<(N + ...)> table{};
  std::size_t at = 0;
  auto append = [&](const auto& run) {
    for (const TParameterDescriptor& row : run) table.Rows[at++] = row;
  };
  (append(runs), ...);
  return table;
}

// Levels 2 and 3 number the same instance rows apart: the level's id of a
// common id (0 for none), and back. The two levels differ only in which of
// the dc sensitivities is 75 and which 76.
constexpr int32_t Level23Id(int32_t id, bool level3) {
  if (id >= miW && id <= miP) return id;
  if (id == miTemp) return 77;
  if (id >= miNrg && id <= miN) return id - miNrg + 80;
  if (id == miCgs || id == miCgd) return id - miCgs + 20;
  if (id >= miDnode && id <= miCqbs) return id - 181;
  if (id >= miSensWReal && id <= miSensWCplx) return id - miSensWReal + 65;
  if (id >= miSensLReal && id <= miSensLCplx) return id - miSensLReal + 70;
  if (id == miSensLDc) return level3 ? 76 : 75;
  if (id == miSensWDc) return level3 ? 75 : 76;
  if (id == miRs || id == miRd) return id - miRs + 78;
  return 0;
}
int32_t CommonIdOfLevel23(int32_t id, bool level3);

// A joined table with the ids of level 2 or 3.
template <std::size_t N>
constexpr TJoinedRows<N> WithLevel23Ids(TJoinedRows<N> table, bool level3) {
  for (TParameterDescriptor& row : table.Rows) row.Id = Level23Id(row.Id, level3);
  return table;
}

// The front end's error report with one name argument (%s in format);
// straight to the messages outside a run.
void ReportWithName(int flags, const char* format, const char* name);

// A keyword only PSpice defines: stored nowhere, with a warning on the
// card's line.
void WarnPSpiceParameter(const char* keyword, int32_t lineNumber);

// The keyword of the row with the id, "" when none.
const char* KeywordOfRow(const TParameterDescriptor* rows, int32_t count, int32_t id);

// The warning for a PSpice-only row of a model table, by id.
template <std::size_t N>
void WarnPSpiceRow(const TParameterDescriptor (&rows)[N], int32_t id, int32_t lineNumber) {
  WarnPSpiceParameter(KeywordOfRow(rows, static_cast<int32_t>(N), id), lineNumber);
}

}  // namespace mos
