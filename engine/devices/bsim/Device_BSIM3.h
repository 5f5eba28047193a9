#pragma once
// The third short-channel MOSFET: its parameters held by id, the model,
// instance and size-dependent records, setup with the dependent defaults
// and the internal nodes, the temperature step that bins the parameters
// once per drawn geometry, and the parameter check with its log.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "TMatrixElement.h"

// Model parameter ids: the selectors and the base of every parameter that a
// routine reads by name. A binned parameter P has its own l-id; its w-id and
// p-id are the l-id + 100 and + 200.
enum TB3modelParam : int32_t {
  b3Capmod = 101,
  b3Nqsmod = 102,
  b3Mobmod = 103,
  b3Noimod = 104,
  b3Tox = 105,
  b3Cdsc = 106,
  b3Xj = 110,
  b3Vsat = 111,
  b3At = 112,
  b3A1 = 114,
  b3A2 = 115,
  b3Nsub = 117,
  b3Nch = 118,
  b3Ngate = 120,
  b3Gamma1 = 121,
  b3Gamma2 = 122,
  b3Vbx = 123,
  b3Binunit = 124,
  b3Vbm = 125,
  b3Xt = 126,
  b3K1 = 129,
  b3K2 = 132,
  b3Drout = 144,
  b3Dsub = 145,
  b3Vth0 = 146,
  b3Uc = 151,
  b3Uc1 = 152,
  b3U0 = 153,
  b3Cgsl = 186,
  b3Cgdl = 187,
  b3Cf = 189,
  b3Paramchk = 192,
  b3Version = 193,
  b3Tnom = 501,
  b3Cgso = 502,
  b3Cgdo = 503,
  b3Cgbo = 504,
  b3Xpart = 505,
  b3Rsh = 506,
  b3Js = 507,
  b3Pb = 508,
  b3Mj = 509,
  b3Pbsw = 510,
  b3Mjsw = 511,
  b3Cj = 512,
  b3Cjsw = 513,
  b3Nmos = 514,
  b3Pmos = 515,
  b3Noia = 516,
  b3Noib = 517,
  b3Noic = 518,
  b3Lint = 519,
  b3Ll = 520,
  b3Lln = 521,
  b3Lw = 522,
  b3Lwn = 523,
  b3Lwl = 524,
  b3Wint = 527,
  b3Wl = 528,
  b3Wln = 529,
  b3Ww = 530,
  b3Wwn = 531,
  b3Wwl = 532,
  b3Dwc = 535,
  b3Dlc = 536,
  b3Em = 537,
  b3Ef = 538,
  b3Af = 539,
  b3Kf = 540,
  b3Nj = 541,
  b3Xti = 542,
  b3Pbswg = 543,
  b3Mjswg = 544,
  b3Cjswg = 545,
  b3Jsw = 546,
  b3FirstPSpice = 547,  // GDSNOI ... W: warned about, not held
  b3LastPSpice = 556,
  b3FirstId = 101,
  b3LastHeld = 546
};

// Instance parameter ids.
enum TB3instanceParam : int32_t {
  b3iW = 1,
  b3iL,
  b3iAs,
  b3iAd,
  b3iPs,
  b3iPd,
  b3iNrs,
  b3iNrd,
  b3iOff,
  b3iIc = 13,
  b3iNqsmod,
  b3iNrg,
  b3iNrb,
  b3iM,
  b3iN,
  b3iVbs = 608,
  b3iVgs,
  b3iVds,
  b3iId,
  b3iGm = 614,
  b3iGds,
  b3iGmbs,
  b3iVth = 636,
  b3iVdsat
};

// An instance's run in the state vectors.
enum TB3state : int32_t {
  b3sVbd,
  b3sVbs,
  b3sVgs,
  b3sVds,
  b3sQb,
  b3sCqb,
  b3sQg,
  b3sCqg,
  b3sQd,
  b3sCqd,
  b3sQbs,
  b3sQbd,
  b3sQcheq,
  b3sCqcheq,
  b3sQcdump,
  b3sCqcdump,
  b3sStateCount = 18  // two entries reserved
};

// The matrix elements of an instance in the order setup makes them; the
// last, (bulk, charge), only takes its place in the matrix structure.
enum TB3element : int32_t {
  b3eDD,
  b3eGG,
  b3eSS,
  b3eBB,
  b3eDPDP,
  b3eSPSP,
  b3eDDP,
  b3eGB,
  b3eGDP,
  b3eGSP,
  b3eSSP,
  b3eBDP,
  b3eBSP,
  b3eDPSP,
  b3eDPD,
  b3eBG,
  b3eDPG,
  b3eSPG,
  b3eSPS,
  b3eDPB,
  b3eSPB,
  b3eSPDP,
  b3eQQ,
  b3eQDP,
  b3eQSP,
  b3eQG,
  b3eQB,
  b3eDPQ,
  b3eSPQ,
  b3eGQ,
  b3eBQ,
  b3eElementCount
};

class TBSIM3model;

// The model's parameters adjusted to one drawn (length, width) at one
// temperature; shared by every instance of that size.
struct TBsim3SizeDependParam {
  const TBSIM3model* Model = nullptr;
  double width = 0, length = 0;
  double cdsc = 0, cdscb = 0, cdscd = 0, cit = 0, nfactor = 0, xj = 0, vsat = 0, at = 0, a0 = 0, ags = 0, a1 = 0,
         a2 = 0, keta = 0, nsub = 0, nch = 0, ngate = 0, gamma1 = 0, gamma2 = 0, vbx = 0, vbi = 0, vbm = 0, vbsc = 0,
         xt = 0, phi = 0, litl = 0, k1 = 0, kt1 = 0, kt1l = 0, kt2 = 0, k2 = 0, k3 = 0, k3b = 0, w0 = 0, nlx = 0,
         dvt0 = 0, dvt1 = 0, dvt2 = 0, dvt0w = 0, dvt1w = 0, dvt2w = 0, drout = 0, dsub = 0, vth0 = 0, ua = 0, ua1 = 0,
         ub = 0, ub1 = 0, uc = 0, uc1 = 0, u0 = 0, ute = 0, voff = 0, vfb = 0, delta = 0, rdsw = 0, rds0 = 0, prwg = 0,
         prwb = 0, prt = 0, eta0 = 0, etab = 0, pclm = 0, pdiblc1 = 0, pdiblc2 = 0, pdiblcb = 0, pscbe1 = 0, pscbe2 = 0,
         pvag = 0, wr = 0, dwg = 0, dwb = 0, b0 = 0, b1 = 0, alpha0 = 0, beta0 = 0, elm = 0, cgsl = 0, cgdl = 0,
         ckappa = 0, cf = 0, clc = 0, cle = 0, vfbcv = 0;
  double dw = 0, dl = 0, leff = 0, weff = 0, dwc = 0, dlc = 0, leffCV = 0, weffCV = 0, abulkCVfactor = 0, cgso = 0,
         cgdo = 0, cgbo = 0, u0temp = 0, vsattemp = 0, sqrtPhi = 0, phis3 = 0, Xdep0 = 0, theta0vb0 = 0, thetaRout = 0,
         cdep0 = 0;
  TBsim3SizeDependParam* next = nullptr;
};

class TBSIM3model : public TDeviceModel {
public:
  explicit TBSIM3model(int32_t lineNumber);
  const char* ClassName() const override { return "TBSIM3model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // A real parameter by id (a held id only).
  devkit::TGivenValue& Param(int32_t id) { return params[id - b3FirstId]; }
  const devkit::TGivenValue& Param(int32_t id) const { return params[id - b3FirstId]; }
  double P(int32_t id) const { return params[id - b3FirstId].Real(); }
  bool Given(int32_t id) const { return params[id - b3FirstId].Given != 0; }

  // A new record at the end of the size-dependent list; the model keeps
  // it, also after a later pass empties the list.
  TBsim3SizeDependParam* AppendSizeRecord(double length, double width);

  int32_t type = 1;  // +1 n-channel, -1 p-channel
  int32_t mobmod = 1, capmod = 2, nqsmod = 0, noimod = 1, binunit = 1, paramchk = 0;
  double version = 3.1;
  uint8_t typeGiven = 0, mobmodGiven = 0, capmodGiven = 0, nqsmodGiven = 0, noimodGiven = 0, binunitGiven = 0,
          paramchkGiven = 0, versionGiven = 0;
  double vtm = 0, cox = 0, vcrit = 0, factor1 = 0, jctTempSatCurDensity = 0, jctSidewallTempSatCurDensity = 0;
  TBsim3SizeDependParam* sizeDependList = nullptr;  // the current pass's records

private:
  devkit::TGivenValue params[b3LastHeld - b3FirstId + 1];
  std::vector<std::unique_ptr<TBsim3SizeDependParam>> records;  // every record built
};

class TBSIM3instance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TBSIM3instance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  TBSIM3model* B3Model() const { return static_cast<TBSIM3model*>(Model); }
  int32_t Drain() const { return Node1; }
  int32_t Gate() const { return Node2; }
  int32_t Source() const { return Node3; }
  int32_t Bulk() const { return Node4; }

  int32_t drainPrimeNode = 0, sourcePrimeNode = 0, chargeNode = 0;
  double ueff = 0, thetavth = 0, vth = 0, vdsat = 0, cgdo = 0, cgso = 0;
  devkit::TGivenValue l{5e-6}, w{5e-6}, ad, as, nrd{1.0}, nrs{1.0}, pd, ps;
  double sourceConductance = 0, drainConductance = 0;
  devkit::TGivenValue icVBS, icVDS, icVGS;
  int32_t off = 0, mode = 0, nqsmod = 0;
  uint8_t nqsmodGiven = 0;
  // The operating point the load leaves.
  double qinv = 0, id = 0, cbs = 0, cbd = 0, csub = 0, gm = 0, gds = 0, gmbs = 0, gbd = 0, gbs = 0, gbbs = 0, gbgs = 0,
         gbds = 0, cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0, capbd = 0,
         capbs = 0, cqgb = 0, cqdb = 0, cqsb = 0, cqbb = 0, gtau = 0, gtg = 0, gtd = 0, gts = 0, gtb = 0, tconst = 0;
  TBsim3SizeDependParam* sizeParams = nullptr;  // not owned
  TMatrixElement* Elements[b3eElementCount] = {};
  double noiseVars[3][5] = {};
};

class TBSIM3info : public TDeviceInfoOf<TBSIM3model, TBSIM3instance> {
public:
  TBSIM3info();
  const char* ClassName() const override { return "TBSIM3info"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                  TAbstractCircuit* circuit) override {
    return Setup(matrix, models, stateCount, circuit);
  }
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  // The load with its truncation, initial conditions and convergence test
  // (B3Load, B3Converge), the AC and pole-zero loads (B3Acld) and the
  // noise (B3Noise).
  int32_t Load(TAbstractDeviceModelList*, TAbstractCircuit*) override;
  int32_t AcLoad(TAbstractDeviceModelList*, TAbstractCircuit*) override;
  int32_t PzLoad(TAbstractDeviceModelList*, TAbstractCircuit*, const TComplex&) override;
  int32_t Trunc(TAbstractDeviceModelList*, TAbstractCircuit*, double&) override;
  int32_t SetIC(TAbstractDeviceModelList*, TAbstractCircuit*) override;
  int32_t ConvTest(TAbstractDeviceModelList*, TAbstractCircuit*) override;
  int32_t Noise(int32_t, int32_t, TAbstractDeviceModelList*, TAbstractCircuit*, TNoiseData*, double&) override;

  // The parameter check of a freshly built record; true when it found a
  // fatal condition.
  static bool CheckModel(TBSIM3model& model, TBSIM3instance& instance, TAbstractCircuit* circuit);
};

// The dependent defaults of one model, as setup applies them.
void B3ApplyDependentDefaults(TBSIM3model& model, TAbstractCircuit* circuit);

// The check log's name in the temporary folder.
std::string B3CheckLogPath();

// A warning line of the listing (the messages outside a run).
void B3ListingWarning(const std::string& text);
// A fatal message naming the instance and the model, through the front end
// in a run, straight to the messages outside one.
void B3ReportFatal(const char* format, const char* instance, const char* model);
