#pragma once
// The EKV MOSFET: the charge-based long-channel core with velocity
// saturation, channel-length modulation, short and narrow channel effects
// and impact ionisation, and geometry rules for the junctions and series
// resistances chosen by acm. It runs in the common MOSFET load frame; its
// own hooks give the drain current, the geometry and the gate capacitances
// of the charge model.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "MOSCommon.h"
#include "ResultCodes.h"

// Model parameters by id.
enum TEKVmodelParam : int32_t {
  ekvTnom = 101,
  ekvVto,
  ekvKp,
  ekvGamma,
  ekvPhi,
  ekvCox,
  ekvXj,
  ekvTheta,
  ekvUcrit,
  ekvDw,
  ekvDl,
  ekvLambda,
  ekvWeta,
  ekvLeta,
  ekvIba,
  ekvIbb,
  ekvIbn,
  ekvTcv,
  ekvBex,
  ekvUcex,
  ekvIbbt,
  ekvNqs,
  ekvSatlim,
  ekvKf,
  ekvAf,
  ekvIs,
  ekvJs,
  ekvJsw,
  ekvN,
  ekvCbd,
  ekvCbs,
  ekvCj,
  ekvCjsw,
  ekvMj,
  ekvMjsw,
  ekvFc,
  ekvPb,
  ekvPbsw,
  ekvTt,
  ekvCgso,
  ekvCgdo,
  ekvCgbo,
  ekvRd,
  ekvRs,
  ekvRsh,
  ekvRsc,
  ekvRdc,
  ekvXti,
  ekvTr1,
  ekvTr2,
  ekvNlevel,
  ekvEkvint,
  ekvQ0,
  ekvLk,
  ekvNmos,
  ekvPmos,
  ekvType,
  ekvE0,
  ekvTox,
  ekvNsub,
  ekvVfb,
  ekvUo,
  ekvVmax,
  ekvHdif,
  ekvLd,
  ekvLdif,
  ekvAcm,
  ekvUpdate,
  ekvScalm,
  ekvWmlt,
  ekvGeo,
  ekvDbglevel,
  ekvCjgate
};
static_assert(ekvType == 157 && ekvCjgate == 173);

// The instance ids the common table does not have (the others map onto it
// through TEKVinstance::CommonId).
enum TEKVinstanceParam : int32_t {
  ekviTvto = 21,
  ekviTphi,
  ekviTkp,
  ekviTucrit,
  ekviTibb,
  ekviTrs,
  ekviTrd,
  ekviTrsh,
  ekviTrsc,
  ekviTrdc,
  ekviTis,
  ekviTjs,
  ekviTjsw,
  ekviTpb,
  ekviTpbsw,
  ekviTcbd,
  ekviTcbs,
  ekviTcj,
  ekviTcjsw,
  ekviTaf,
  ekviIsub,
  ekviVp,
  ekviNslope,
  ekviIf,
  ekviIr,
  ekviIrprime,
  ekviTau,
  ekviM = 98,
  ekviVgeff = 213,
  ekviVgprime,
  ekviId = 217,
  ekviIbs,
  ekviIbd,
  ekviGms = 222,
  ekviVgstar = 263
};
static_assert(ekviTau == 47);

class TEKVmodel : public TMOSmodel {
public:
  explicit TEKVmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TEKVmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held real parameter of an id, nullptr for the others.
  devkit::TGivenValue* Param(int32_t id);

  // The common fields hold vto, gamma, phi, rd, rs, cbd, cbs, is, pb, the
  // overlaps, rsh, cj, mj, cjsw, mjsw, js, tox, ld, UO (u0), fc, nsub, tnom,
  // kf and af.
  devkit::TGivenValue ekvint, kp{5e-5}, cox{7e-4}, xj{1e-7}, theta, e0{1e12}, ucrit{1e8}, dw, dl, lambda{0.5},
      weta{0.25}, leta{0.1}, iba, ibb{3e8}, ibn{1.0}, q0, lk{2.9e-7}, tcv{1e-3}, bex{-1.5}, ucex{0.8}, ibbt{9e-4}, nqs,
      satlim{54.598150033144236}, jsw, n{1.0}, pbsw{0.8}, tt, rsc, rdc, xti{3.0}, tr1, tr2, nlevel{1.0}, vfb, vmax,
      hdif, ldif, update, scalm{1.0}, wmlt{1.0}, cjgate;
  int32_t acm = 0, geo = 0, dbglevel = 0;
  uint8_t acmGiven = 0, geoGiven = 0, dbglevelGiven = 0;
};

// What the static model and the charge model read of the geometry, the
// temperature and the model, held per instance by the temperature step
// (EkvHoldValues) so that an evaluation reads plain members.
struct TEkvHeld {
  double vt = 0, leff = 0, weff = 0, epsCox = 0, lc = 0, gamma = 0, tphi = 0;
  double typeVto = 0;                      // type · tvto
  double rsce = 0;                         // the reverse short-channel shift of VG*
  double gammaRootPhi = 0;                 // gamma · sqrt(tphi)
  double vc = 0;                           // ucrit · Leff at the temperature
  double vdssShift = 0;                    // vt · (ln(vc / 2vt) - 1), of the reverse saturation voltage
  double shortGamma = 0, narrowGamma = 0;  // epsCox · leta / Leff, 3 epsCox · weta / Weff
  double lambda = 0, theta = 0, eta = 0.5, e0 = 0;
  double betaScale = 0;  // tkp · Weff, with the vertical-field factor of e0
  double iba = 0, ibnTwice = 0, tibb = 0;
  double coxt = 0;                   // cox · Weff · Leff
  bool simpleInterpolation = false;  // ekvint other than 0
};

class TEKVinstance : public TMOSinstance {
public:
  using TMOSinstance::TMOSinstance;
  const char* ClassName() const override { return "TEKVinstance"; }
  const char* AskRoutineName() const override { return "EKVask.c"; }
  int32_t CommonId(int32_t id) const override;
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  TEKVmodel* Ekv() const { return static_cast<TEKVmodel*>(Model); }
  // Weff = m·(W·wmlt + dw·scalm) and Leff = L + dl·scalm.
  double Weff() const;
  double Leff() const;

  devkit::TGivenValue m{1.0};

  // Written by the temperature step, beside the common tempVto (tvto),
  // tempPhi (tphi), tempSatCurrent (tis), tempSatCurrentDensity (tjs),
  // tempBulkPotential (tpb), the temp capacitances and tempDepletionCap.
  double tkp = 0, tucrit = 0, tibb = 0, trs = 0, trd = 0, trsh = 0, trsc = 0, trdc = 0, tjsw = 0, tpbsw = 0, taf = 0;

  // Operating point of the last evaluation, beside the common ones (von is
  // vth, gmbs is gmb).
  double vgeff = 0, vgprime = 0, vgstar = 0, isub = 0, vp = 0, nSlope = 0, iF = 0, iR = 0, iRprime = 0, tau = 0,
         gms = 0;
  TEkvHeld held;
  // The static model's values the charge model at the same bias takes again,
  // each with its derivatives in VG, VS and VD: VG', gamma', VP,
  // sqrt(0.25 + iF), sqrt(0.25 + iR) and sqrt(VP + phi + 1e-6); and the bias
  // (vbs, vds) they were taken at.
  double staticDuals[6][4] = {};
  double staticVbs = 0, staticVds = 0;
  bool staticKept = false;
};

// The two interpolation functions of the normalised current: F(v), its
// square root and dF/dv.
struct TEkvInterpolation {
  double F, SqrtF, Slope;
};
TEkvInterpolation EkvInterpolateInverse(double v);
TEkvInterpolation EkvInterpolateSimple(double v);

// Fills the instance's held values from its geometry, its temperature step
// and its model; the evaluations below read them.
void EkvHoldValues(TEKVinstance* m);

// The static model at one bias in the device's own orientation (vds >= 0):
// writes the operating point into the instance (id = Ids + Isub) and gives
// the saturation and threshold voltages and the conductances.
void EkvStaticModel(TEKVinstance* m, double& vdss, double& von, double vgs, double vbs, double vds);

// The gate capacitances of the charge model at the bias of the last static
// evaluation: first = -dQG/dVD, second = -dQG/dVS, gateBulk = dQG/dVG +
// dQG/dVD + dQG/dVS (the full values); the gate charge QG itself when asked.
void EkvIntrinsicCapacitances(const TEKVinstance* m, double& gateBulk, double& first, double& second, double vbs,
                              double vds, double* gateCharge = nullptr);

// The geometry rules of acm.
double EkvJunctionSatCurrent(const TEKVinstance* m, bool areaGiven, double area, bool perimeterGiven, double perimeter);
double EkvSidewallCapacitance(const TEKVinstance* m, bool perimeterGiven, double perimeter);
// The lateral-diffusion defaults, the instance temperature and the
// temperature-scaled resistances, as every series-resistance rule needs
// them.
void EkvResistanceTemperature(TEKVinstance* m, TAbstractCircuit* circuit);
double EkvDrainResistance(TEKVinstance* m, TAbstractCircuit* circuit);
double EkvSourceResistance(TEKVinstance* m, TAbstractCircuit* circuit);

class TPSpiceEKVinfo : public TDeviceInfoOf<TEKVmodel, TEKVinstance, TMOSinfo> {
public:
  TPSpiceEKVinfo();
  const char* ClassName() const override { return "TPSpiceEKVinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& outputDensity) override;

  void SetupModel(TMOSmodel* model) override;
  void DeriveGainDefaults(TMOSmodel*) override {}
  double GainParameter(TMOSmodel* model) override;
  void DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) override;
  bool SeriesResistive(TMOSmodel* model, TMOSinstance* instance, TAbstractCircuit* circuit, bool drain) override;
  TMOSgeometry Geometry(TMOSmodel* model, TMOSinstance* instance) override;
  void GateCapacitances(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, const TMOSchannel& channel,
                        const TMOSgeometry& geometry, double* states) override;
  void HoldLevelValues(TMOSmodel*, TMOSinstance* instance) override {
    EkvHoldValues(static_cast<TEKVinstance*>(instance));
  }
  bool ReportsConvergenceProblems() const override { return false; }

private:
  void ModelTemperature(TEKVmodel* model, TAbstractCircuit* circuit);
  int32_t InstanceTemperature(TEKVmodel* model, TEKVinstance* instance, TAbstractCircuit* circuit);
};
