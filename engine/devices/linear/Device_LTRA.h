#pragma once
// "LTRA", the O card with an "ltra" model: a uniform line with r, l, g and
// c per metre and a length, in one of four cases (LC, RLC, RC, RG). In DC it
// is the series resistance r·len (or the RG two-port); in AC its exact
// two-port; in a transient run each port is a Norton equivalent whose source
// carries the delayed wave of the other port and the convolution of the port
// histories with the line's impulse responses.
#include <cstdint>
#include <memory>
#include <vector>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "LTRAResponses.h"
#include "TMatrixElement.h"

// Model parameters by id; the modes and the line case use the ids of the
// keywords that select them.
enum TLTRAmodelParam : int32_t {
  ltraModelFlag = 0,
  ltraR = 1,
  ltraL = 2,
  ltraG = 3,
  ltraC = 4,
  ltraLen = 5,
  ltraRel = 11,
  ltraAbs = 12,
  ltraNoControl = 28,
  ltraStepLimit = 32,
  ltraNoStepLimit = 33,
  ltraLinInterp = 34,
  ltraQuadInterp = 35,
  ltraMixedInterp = 36,
  ltraCompactRel = 42,
  ltraCompactAbs = 43,
  ltraTruncNR = 46,
  ltraTruncDontCut = 47
};

enum TLTRAcase : int32_t {
  ltraNoCase = 0,
  ltraCaseRLC = 37,
  ltraCaseRC = 38,
  ltraCaseRG = 39,
  ltraCaseLC = 40,
  ltraCaseRL = 41
};

// The matrix elements of a line, in the order they are fetched.
enum TLTRAelement : int32_t {
  leBr1Pos1,
  leBr1Neg1,
  leBr1Pos2,
  leBr1Neg2,
  leBr1Br1,
  leBr1Br2,
  leBr2Pos1,
  leBr2Neg1,
  leBr2Pos2,
  leBr2Neg2,
  leBr2Br1,
  leBr2Br2,
  lePos1Br1,
  leNeg1Br1,
  lePos2Br2,
  leNeg2Br2,
  lePos1Pos1,
  leNeg1Neg1,
  lePos2Pos2,
  leNeg2Neg2,
  leElementCount
};

class TLTRAmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TLTRAmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  ltra::TRlcLine RlcLine() const { return {Td, Alpha, Beta}; }
  ltra::TRcLine RcLine() const { return {COverR, Rclsqr}; }
  bool HasDelay() const { return Case == ltraCaseLC || Case == ltraCaseRLC; }

  // The first coefficients of the current time point and the sequences
  // over the stored points (index = time-point index).
  double C1First = 0.0, C2First = 0.0, C3First = 0.0;
  std::vector<double> C1, C2, C3;
  devkit::TGivenValue G, R, L, C, Len;
  double Td = 0.0, Z0 = 0.0, Y0 = 0.0, Alpha = 0.0, Beta = 0.0, Attenuation = 0.0, COverR = 0.0, Rclsqr = 0.0;
  double Offset1 = 0.0, Offset2 = 0.0, Offset3 = 0.0;
  double CoshTerm = 0.0, SeriesTerm = 0.0, ShuntTerm = 0.0;
  int32_t AuxIndex = 0;
  double CompactRel = 0.0, CompactAbs = 0.0;
  bool TruncNR = false, TruncDontCut = false;
  double Cut = 0.0;
  int32_t ControlMode = 0, InterpMode = 0, StepLimitMode = 0;
  double Abs = 1.0, Rel = 1.0;
  int32_t Case = ltraNoCase;
};

// A port's voltage and current at every stored time point.
struct TLTRAhistory {
  std::vector<double> V1, I1, V2, I2;
};

class TLTRAinstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TLTRAinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  double PortVoltage1(const double* x) const { return x[Node1] - x[Node2]; }
  double PortVoltage2(const double* x) const { return x[Node3] - x[Node4]; }

  int32_t Br1 = 0, Br2 = 0;
  double Input1 = 0.0, Input2 = 0.0;
  devkit::TGivenValue V1ic, I1ic, V2ic, I2ic;
  TLTRAhistory History;
  TMatrixElement* Elements[leElementCount] = {};
};

class TLTRAinfo : public TDeviceInfoOf<TLTRAmodel, TLTRAinstance, TPzSetupIsSetupInfo> {
public:
  TLTRAinfo();
  const char* ClassName() const override { return "TLTRAinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
};

// The transient side (Device_LTRAtran.cpp): the load of a time point and
// its coefficients, the accepted point's histories, breakpoints and
// compaction, and the step limit.
int32_t LTRAtransientLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit);
int32_t LTRAaccept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit);
int32_t LTRAtrunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep);

// The RG line's two-port, in every analysis, with the terms of the last DC
// load.
void LTRAloadRg(const TLTRAmodel* model, TLTRAinstance* instance, double gmin);
