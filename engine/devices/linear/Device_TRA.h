#pragma once
// "Tranline", the T card: an ideal line of impedance z0 and delay td. Each
// end is a resistor z0 to an internal node and a source from there to the
// end's negative terminal carrying the wave that left the other end td
// earlier, read from a table of past waves by quadratic interpolation.
#include <cstdint>
#include <memory>
#include <vector>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "TMatrixElement.h"

// The matrix elements of a line, in the order they are fetched.
enum TTRAelement : int32_t {
  traBr1Br2,
  traBr1Int1,
  traBr1Neg1,
  traBr1Neg2,
  traBr1Pos2,
  traBr2Br1,
  traBr2Int2,
  traBr2Neg1,
  traBr2Neg2,
  traBr2Pos1,
  traInt1Br1,
  traInt1Int1,
  traInt1Pos1,
  traInt2Br2,
  traInt2Int2,
  traInt2Pos2,
  traNeg1Br1,
  traNeg2Br2,
  traPos1Int1,
  traPos1Pos1,
  traPos2Int2,
  traPos2Pos2,
  traElementCount
};

// One past moment: the values of end 1's and end 2's sources it sends.
struct TTRAdelayEntry {
  double Time, Value1, Value2;
};

class TTRAinstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TTRAinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The waves leaving end 2 (for end 1's source) and end 1 in a solution.
  double WaveAtEnd2(const double* x) const;
  double WaveAtEnd1(const double* x) const;

  int32_t Int1 = 0, Int2 = 0, Br1 = 0, Br2 = 0;
  devkit::TGivenValue Z0, Td, Nl, F, V1, I1, V2, I2, Rel, Abs;
  double Conductance = 0.0;
  double Input1 = 0.0, Input2 = 0.0;
  std::vector<TTRAdelayEntry> Delays;
  TMatrixElement* Elements[traElementCount] = {};
};

class TTRAmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TTRAmodel"; }
};

class TTRAinfo : public TDeviceInfoOf<TTRAmodel, TTRAinstance, TPzSetupIsSetupInfo> {
public:
  TTRAinfo();
  const char* ClassName() const override { return "TTRAinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
};
