#pragma once
// What the independent voltage and current sources share: the DC value, the
// AC phasor, one time function, the two distortion inputs, their given
// flags, and the rules that turn them into the value a load adds. Each
// source type maps its own parameter ids onto these handlers.
#include <cstdint>
#include <memory>
#include <string>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "SourceWaveforms.h"

// The function rows' ids, the same in both source types.
enum TSourceFunctionParam : int32_t { srcPulse = 5, srcSine, srcExp, srcPwl, srcSffm };

// The ids by which a source type numbers the other rows both types share.
struct TSourceIds {
  int32_t Dc, AcVector, AcMagnitude, AcPhase, Distortion1, Distortion2;
  int32_t Coefficients, FunctionType, Order, AcReal, AcImag;
};

class TSourceInstance : public TDeviceInstance {
public:
  TSourceInstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TSourceInstance"; }

  // Accessors of the DC sweep, the noise and transfer-function analyses and
  // the code models' meters. SetDc frees the value it replaces.
  int32_t GetFunctionType() const { return Function.Type; }
  const TSourceFunction& GetFunction() const { return Function; }
  TAbstractValue* GetDc() const { return Dc.get(); }
  void SetDc(std::unique_ptr<TAbstractValue> value) { Dc = std::move(value); }
  bool GetDcGiven() const { return DcGiven != 0; }
  void SetDcGiven(bool given) { DcGiven = given ? 255 : 0; }
  bool GetAcGiven() const { return AcGiven != 0; }
  double GetAcReal() const { return AcReal; }
  double GetAcImag() const { return AcImag; }

protected:
  // Sets a shared row: 0, or 7 for an id of none or a vector of the wrong
  // length.
  int32_t SetSourceParam(const TSourceIds& ids, int32_t id, TAbstractValue* value);
  // Answers a shared row other than the AC vector and the distortion
  // inputs; false for an id of none.
  bool AskSourceParam(const TSourceIds& ids, int32_t id, std::unique_ptr<TAbstractValue>& value) const;

private:
  // Set handlers; 0, or 7 for a vector of the wrong length.
  int32_t SetDcValue(TAbstractValue* value);
  int32_t SetAcMagnitude(TAbstractValue* value);
  int32_t SetAcPhase(TAbstractValue* value);
  int32_t SetAcVector(TAbstractValue* value);
  int32_t SetFunction(int32_t type, TAbstractValue* value);
  int32_t SetDistortion(int32_t which, TAbstractValue* value);
  // Ask handlers of the rows both types share: "dc", "acmag", "acphase",
  // the function vectors and "coeffs", "function", "order", "acreal",
  // "acimag".
  void AskDc(std::unique_ptr<TAbstractValue>& value) const { value = Dc->Clone(); }
  void AskAcMagnitude(std::unique_ptr<TAbstractValue>& value) const { value = AcMagnitude->Clone(); }
  void AskAcPhase(std::unique_ptr<TAbstractValue>& value) const { value = AcPhase->Clone(); }
  void AskCoefficients(std::unique_ptr<TAbstractValue>& value) const;
  void AskFunctionType(std::unique_ptr<TAbstractValue>& value) const;
  void AskOrder(std::unique_ptr<TAbstractValue>& value) const;
  void AskAcReal(std::unique_ptr<TAbstractValue>& value) const;
  void AskAcImag(std::unique_ptr<TAbstractValue>& value) const;

public:
  // The temperature pass: AC defaults, the missing-value warning (texts by
  // type: one for a source with a function, one without), the AC parts.
  void UpdateTemperature(const char* withFunction, const char* withoutValue);
  // Whether a load carries the AC value instead: the small-signal
  // preparation load (bits 0x80 and 0x800) of a circuit with node expressions.
  bool LoadsAcValue(TAbstractCircuit* circuit) const;
  // The value a DC or transient load adds: the DC value in the DC operating
  // point and the DC sweep when one is given, else the time function; times
  // the source-stepping factor and the supply ramp.
  double LoadValue(TAbstractCircuit* circuit) const;
  // The breakpoints of the time function.
  int32_t AcceptTimePoint(TAbstractCircuit* circuit, bool everyPwlCorner = false) const;

protected:
  TSourceFunction Function;
  std::unique_ptr<TAbstractValue> Dc, AcPhase, AcMagnitude;
  double AcReal = 0.0, AcImag = 0.0;
  std::unique_ptr<TAbstractValue> D1Magnitude, D2Magnitude, D1Phase, D2Phase;
  uint8_t DcGiven = 0, AcGiven = 0, AcMagnitudeGiven = 0, AcPhaseGiven = 0, FunctionGiven = 0, CoeffsGiven = 0,
          DistortionGiven = 0, D1Given = 0, D2Given = 0;
};

// Walks every source instance of the type's models in list order; stops at
// the first nonzero code.
template <class TInstance, class F>
int32_t ForEachSource(TAbstractDeviceModelList* models, F f) {
  return devkit::ForEachInstance<TInstance>(models,
                                            [&](TAbstractDeviceModel*, TInstance* source) { return f(source); });
}
