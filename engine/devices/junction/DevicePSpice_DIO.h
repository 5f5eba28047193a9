#pragma once
// The junction diode with the parameters PSpice diode models carry: a
// recombination current, high-injection roll-off above a knee current, a
// two-exponential breakdown at a temperature-scaled voltage, and temperature
// coefficients of the breakdown voltage, the knee current and the series
// resistance. Only the model table and the diode's hooks change; every pass
// is the diode's own.
#include <cstdint>
#include <memory>

#include "Device_DIO.h"

// The model parameters only this variant has, by id.
enum TPSpiceDIOmodelParam : int32_t {
  pdioIbvl = 118,
  pdioIkf,
  pdioIsr,
  pdioNbv,
  pdioNbvl,
  pdioNr,
  pdioTbv1,
  pdioTbv2,
  pdioTikf,
  pdioTrs1,
  pdioTrs2
};

class TPSpiceDIOmodel : public TDIOmodel {
public:
  explicit TPSpiceDIOmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceDIOmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of one of the added parameters (nullptr for other ids).
  devkit::TGivenValue* PSpiceParam(int32_t id);
  double PSpiceValue(int32_t id) { return PSpiceParam(id)->Real(); }
  bool PSpiceGiven(int32_t id) { return PSpiceParam(id)->Given != 0; }

  devkit::TGivenValue PSpiceValues[11];  // by id - 118
};

class TPSpiceDIOinstance : public TDIOinstance {
public:
  using TDIOinstance::TDIOinstance;
  const char* ClassName() const override { return "TPSpiceDIOinstance"; }

  double tempRecombinationCurrent = 0, tempKneeCurrent = 0, tempSeriesResistance = 0;
};

class TPSpiceDIOinfo : public TDeviceInfoOf<TPSpiceDIOmodel, TPSpiceDIOinstance, TDIOinfo> {
public:
  TPSpiceDIOinfo();
  const char* ClassName() const override { return "TPSpiceDIOinfo"; }

  void JunctionCurrent(double& cd, double& gd, TDIOinstance* instance, TDIOmodel* model, TAbstractCircuit* circuit,
                       double vte, double vt, double vd, double csat) override;
  int32_t MatchBreakdown(TAbstractCircuit* circuit, TDIOmodel* model, TDIOinstance* instance, double vt) override;
  void UpdateOhmicConductance(TDIOmodel* model, TDIOinstance* instance) override;
  void AdjustTemperatureExtra(TDIOmodel* model, TDIOinstance* instance) override;
  double GetSeriesResistance(TDIOmodel* model, TDIOinstance* instance) override;
};
