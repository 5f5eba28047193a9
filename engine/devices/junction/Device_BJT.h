#pragma once
// The bipolar junction transistor: Gummel-Poon currents with high injection
// and Early effects, bias-dependent base resistance, excess phase,
// transit-time and depletion charges, a substrate junction, and ohmic
// resistances with their own temperature coefficients.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "ResultCodes.h"
#include "Stamps.h"

// Model parameters by id. Ids 109 and 116 (the leakage currents as multiples
// of "is") have no keyword; 152 is unused.
enum TBJTmodelParam : int32_t {
  bjtNpn = 101,
  bjtPnp,
  bjtIs = 103,
  bjtBf,
  bjtNf,
  bjtVaf,
  bjtIkf,
  bjtIse,
  bjtC2,
  bjtNe,
  bjtBr,
  bjtNr,
  bjtVar,
  bjtIkr,
  bjtIsc,
  bjtC4,
  bjtNc,
  bjtRb,
  bjtIrb,
  bjtRbm,
  bjtRe,
  bjtRc,
  bjtCje,
  bjtVje,
  bjtMje,
  bjtTf,
  bjtXtf,
  bjtVtf,
  bjtItf,
  bjtPtf,
  bjtCjc,
  bjtVjc,
  bjtMjc,
  bjtXcjc,
  bjtTr,
  bjtCjs,
  bjtVjs,
  bjtMjs,
  bjtXtb,
  bjtEg,
  bjtXti,
  bjtFc,
  bjtTnom,
  bjtAf,
  bjtKf,
  bjtIss = 149,
  bjtNk,
  bjtNs,
  bjtTrb1 = 153,
  bjtTrb2,
  bjtTrc1,
  bjtTrc2,
  bjtTre1,
  bjtTre2,
  bjtTrm1,
  bjtTrm2,
  bjtXcjc2,
  bjtXcjs,
  bjtInvEarlyF = 301,
  bjtInvEarlyR,
  bjtInvRollOffF,
  bjtInvRollOffR,
  bjtTransitVbcFactor,
  bjtExcessPhaseFactor,
  bjtType = 307,
};

// Instance parameters by id; 5 is the "ic" vector, 211 the asked collector
// current.
enum TBJTinstanceParam : int32_t {
  biArea = 1,
  biOff,
  biIcvbe,
  biIcvce,
  biIcVector,
  biSensArea,
  biTemp,
  biCollectorConduct,
  biEmitterConduct,
  biColNode = 202,
  biBaseNode,
  biEmitNode,
  biSubstNode,
  biColPrimeNode,
  biBasePrimeNode,
  biEmitPrimeNode,
  biVbe,
  biVbc,
  biIc,
  biIb,
  biGpi,
  biGmu,
  biGm,
  biGo,
  biQbe,
  biCqbe,
  biQbc,
  biCqbc,
  biQcs,
  biCqcs,
  biQbx,
  biCqbx,
  biGx,
  biCexbc,
  biGeqcb,
  biGccs,
  biGeqbx,
  biSensReal,
  biSensImag,
  biSensMag,
  biSensPh,
  biSensCplx,
  biSensDc,
  biIe,
  biIs,
  biP,
  biCpi,
  biCmu,
  biCbx,
  biCcs
};

constexpr int32_t kBJTfirstReal = bjtIs;
constexpr int32_t kBJTlastReal = bjtXcjs;
constexpr int32_t kBJTderivedCount = bjtExcessPhaseFactor - bjtInvEarlyF + 1;

class TBJTmodel : public TDeviceModel {
public:
  explicit TBJTmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TBJTmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of a real parameter id, nullptr for any other id.
  devkit::TGivenValue* Param(int32_t id);
  double Value(int32_t id) { return Param(id)->Real(); }
  bool Given(int32_t id) { return Param(id)->Given != 0; }
  double& Derived(int32_t id) { return derived[id - bjtInvEarlyF]; }

  int32_t type = 1;                                              // +1 NPN, -1 PNP
  devkit::TGivenValue Values[kBJTlastReal - kBJTfirstReal + 1];  // by id - 103
  double derived[kBJTderivedCount] = {};
  double f2 = 0, f3 = 0, f6 = 0, f7 = 0;
};

inline TBJTmodel* BJTmodelOf(TAbstractDeviceModel* model) { return static_cast<TBJTmodel*>(model); }

// The matrix elements, in the order Setup requests them. C, B, E, S are the
// terminals, Cp, Bp, Ep the internal nodes.
enum TBJTelement : int32_t {
  eCCp,
  eBBp,
  eEEp,
  eCpC,
  eCpBp,
  eCpEp,
  eBpB,
  eBpCp,
  eBpEp,
  eEpE,
  eEpCp,
  eEpBp,
  eCC,
  eBB,
  eEE,
  eCpCp,
  eBpBp,
  eEpEp,
  eSS,
  eCpS,
  eSCp,
  eBCp,
  eCpB,
  bjtElementCount
};

// State vector offsets of an instance.
enum TBJTstate : int32_t {
  bjtVbe,
  bjtVbc,
  bjtCc,
  bjtCb,
  bjtGpi,
  bjtGmu,
  bjtGm,
  bjtGo,
  bjtQbe,
  bjtCqbe,
  bjtQbc,
  bjtCqbc,
  bjtQcs,
  bjtCqcs,
  bjtQbx,
  bjtCqbx,
  bjtGx,
  bjtCexbc,
  bjtGeqcb,
  bjtGccs,
  bjtGeqbx,
  bjtStateCount
};

constexpr int32_t kBJTnoiseSources = 7;

class TBJTinstance : public TDeviceInstance {
public:
  TBJTinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TBJTinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // Terminals are nodes 1 to 4 of the base; the internal nodes follow.
  int32_t colNode() const { return Node1; }
  int32_t baseNode() const { return Node2; }
  int32_t emitNode() const { return Node3; }
  int32_t substNode() const { return Node4; }
  int32_t colPrimeNode = 0, basePrimeNode = 0, emitPrimeNode = 0;

  devkit::TGivenValue area, icvbe, icvce, temp;
  uint8_t off = 0;
  int32_t sensParamNumber = 0;

  double tSatCur = 0, tBetaF = 0, tBetaR = 0, tBEleakCur = 0, tBCleakCur = 0, tBEcap = 0, tBEpot = 0, tBCcap = 0,
         tBCpot = 0, tDepCap = 0, tf1 = 0, tf4 = 0, tf5 = 0, tVcrit = 0;
  double tCollectorConduct = 0, tEmitterConduct = 0;
  double tRe = 0, tRb = 0, tRbm = 0, tRc = 0;
  double capbe = 0, capbc = 0, capcs = 0, capbx = 0;

  TMatrixElement* Elements[bjtElementCount] = {};
  double noiseVars[3][kBJTnoiseSources] = {};
};

// The transistor's static tables, for the types built on it.
struct TBJTtables {
  const char* const* TerminalNames;
  int32_t TerminalCount;
  const TParameterDescriptor* InstanceParams;
  int32_t InstanceParamCount;
  const TParameterDescriptor* ModelParams;
  int32_t ModelParamCount;
};
const TBJTtables& BJTtables();

class TBJTinfo : public TDeviceInfoOf<TBJTmodel, TBJTinstance, TPzSetupIsSetupInfo> {
public:
  TBJTinfo();
  const char* ClassName() const override { return "TBJTinfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Disto(int32_t, TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcBadParameter; }
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& outputDensity) override;
};
