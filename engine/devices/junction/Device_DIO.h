#pragma once
// The junction diode: an exponential junction with series resistance,
// diffusion and depletion charge and an optional reverse breakdown matched
// to its current at every temperature. The hooks after the framework's
// routines are the places a variant of the diode replaces.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "ResultCodes.h"
#include "Stamps.h"

// Instance parameters by id.
enum TDIOinstanceParam : int32_t {
  dioArea = 1,
  dioIc,
  dioOff,
  dioId,
  dioVd,
  dioQ,
  dioCapcur,
  dioGd,
  dioSensArea,
  dioP,
  dioTemp,
  dioSensReal,
  dioSensImag,
  dioSensMag,
  dioSensPh,
  dioSensCplx,
  dioSensDc,
  dioCd
};

// Model parameters by id; the slots of the fifteen held values.
enum TDIOmodelParam : int32_t {
  dioIs = 101,
  dioRs,
  dioN,
  dioTt,
  dioCjo,
  dioVj,
  dioM,
  dioEg,
  dioXti,
  dioFc,
  dioBv,
  dioIbv,
  dioD,
  dioCond,
  dioTnom,
  dioKf,
  dioAf
};

class TDIOmodel : public TDeviceModel {
public:
  explicit TDIOmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TDIOmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of a model parameter id (nullptr for "d" and "cond").
  devkit::TGivenValue* Param(int32_t id);
  double Value(int32_t id) { return Param(id)->Real(); }
  bool Given(int32_t id) { return Param(id)->Given != 0; }

  devkit::TGivenValue Values[17];  // by id - 101
  double ohmicConductance = 0, f2 = 0, f3 = 0;
};

class TDIOinstance : public TDeviceInstance {
public:
  TDIOinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TDeviceInstance(model, lineNumber) {}
  const char* ClassName() const override { return "TDIOinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  devkit::TGivenValue area, ic, temp;
  uint8_t off = 0;
  int32_t sensParamNumber = 0;
  uint8_t sensPerturbed = 0;
  // (A, A') carries the series conductance, (A', K) the junction.
  TConductanceStamp Series, Junction;
  double tempJunctionPotential = 0, tempJunctionCap = 0, tempDepletionCap = 0, tempSatCurrent = 0,
         tempCriticalVoltage = 0, tempF1 = 0, tempBreakdownVoltage = 0;
  double capacitance = 0;
  // Rows: last log density, integrated output and input noise; columns:
  // the noise sources.
  double noiseVars[3][4] = {};
};

// State vector offsets of an instance.
enum TDIOstate : int32_t { dioVoltage, dioCurrent, dioConductance, dioCharge, dioChargeCurrent, dioStateCount };

class TDIOinfo : public TDeviceInfoOf<TDIOmodel, TDIOinstance, TPzSetupIsSetupInfo> {
public:
  TDIOinfo();
  const char* ClassName() const override { return "TDIOinfo"; }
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
  // Sources "rs", "id", "1overf" and their "total".
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& outputDensity) override;

  // The hooks.
  virtual void JunctionCurrent(double& cd, double& gd, TDIOinstance* instance, TDIOmodel* model,
                               TAbstractCircuit* circuit, double vte, double vt, double vd, double csat);
  virtual int32_t MatchBreakdown(TAbstractCircuit* circuit, TDIOmodel* model, TDIOinstance* instance, double vt);
  virtual void UpdateOhmicConductance(TDIOmodel* model, TDIOinstance* instance);
  virtual void AdjustTemperatureExtra(TDIOmodel*, TDIOinstance*) {}
  virtual double GetSeriesResistance(TDIOmodel* model, TDIOinstance* instance);
};
