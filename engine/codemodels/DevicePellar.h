#pragma once
// The code-model device framework: one generic descriptor, model and
// instance for every code-model type. The descriptor derives the model and
// instance parameter tables from the type's code-model tables; the instance
// holds the connections, instance variables and analog tables; the load reads
// the analog inputs, calls the model function and stamps its outputs and
// partial derivatives as controlled sources.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CodeModelTypes.h"
#include "Device.h"

struct TCodeModelAnalogState {
  int32_t tag = 0;
  int32_t index = 0;    // first state-vector index
  int32_t doubles = 0;  // state values reserved
  int32_t bytes = 0;    // size asked for
};

struct TCodeModelConvergence {
  int32_t byteIndex = 0;  // offset in state vector 0
  double lastValue = 1e30;
};

// What a model function keeps with its instance besides its event and
// analog state (tables read once, working arrays); freed with the instance.
class TCodeModelWorkData {
public:
  virtual ~TCodeModelWorkData() = default;
};
// Working doubles a model asks for by count.
class TCodeModelWorkTable : public TCodeModelWorkData {
public:
  std::vector<double> Values;
};

class TPellarDeviceInfo : public TDeviceInfo {
public:
  explicit TPellarDeviceInfo(const TCodeModelDescriptor& descriptor);
  const char* ClassName() const override { return Descriptor.InfoClass; }

  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel* model, int32_t lineNumber) override;
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t lineNumber) override;
  // Every type parses its cards and sets its parameters; one whose model is
  // not part of this build refuses the circuit at setup.
  bool IsAvailable() const override { return true; }
  bool HasModelFunction() const { return Descriptor.Function != nullptr; }

  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override { return Load(models, circuit); }
  int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  const TCodeModelDescriptor& GetDescriptor() const { return Descriptor; }

private:
  const TCodeModelDescriptor& Descriptor;
  std::vector<TParameterDescriptor> ModelRows, InstanceRows;
};

class TPellarDeviceModel : public TDeviceModel, public TAbstractCodeModelModel {
public:
  explicit TPellarDeviceModel(int32_t lineNumber) : TDeviceModel(lineNumber) {}
  ~TPellarDeviceModel() override;
  const char* ClassName() const override { return "TPellarDeviceModel"; }

  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  std::vector<TCodeModelParam>& GetParams() override { return param; }
  void SetAnalog(int32_t flag) override { analog = flag; }
  void SetEventDriven(int32_t flag) override { eventDriven = flag; }
  int32_t GetAnalog() const { return analog; }
  int32_t GetEventDriven() const { return eventDriven; }

private:
  bool RowFlags(int32_t id, uint32_t& flags) const;
  static void FreeStrings(TCodeModelParam& p);

  std::vector<TCodeModelParam> param;
  int32_t analog = 0;
  int32_t eventDriven = 0;
};

class TPellarDeviceInstance : public TDeviceInstance, public TAbstractCodeModelInstance {
public:
  TPellarDeviceInstance(TPellarDeviceModel* model, int32_t lineNumber, const TCodeModelDescriptor& descriptor);
  ~TPellarDeviceInstance() override;
  const char* ClassName() const override { return "TPellarDeviceInstance"; }

  void Evaluate(TCodeModelPrivate* call) override {
    if (Descriptor.Function) Descriptor.Function(call);
  }
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  std::vector<TCodeModelConnection>& GetConnections() override { return conn; }
  std::vector<TCodeModelParam>& GetParams() override { return static_cast<TPellarDeviceModel*>(Model)->GetParams(); }
  std::vector<TCodeModelInstVar>& GetInstVars() { return instVar; }
  void SetAnalog(int32_t flag) override { analog = flag; }
  void SetEventDriven(int32_t flag) override { eventDriven = flag; }
  void SetEventIndex(int32_t index) override { instIndex = index; }

  // The analog tables of the code-model interface, cleared by each setup.
  std::vector<TCodeModelAnalogState> state;
  std::vector<int32_t> integral;  // byte offsets in state vector 0
  std::vector<TCodeModelConvergence> conv;
  int32_t initialized = 0;
  // The reports this instance made in the run: a model that reports at
  // every evaluation (a bad coefficient count, crossed controls) is heard once.
  std::vector<std::string> reported;
  int32_t analog = 0;
  int32_t eventDriven = 0;
  int32_t instIndex = 0;
  std::unique_ptr<TCodeModelWorkData> workData;

private:
  const TCodeModelDescriptor& Descriptor;
  std::vector<TCodeModelConnection> conn;
  std::vector<TCodeModelInstVar> instVar;
};

// Numerical partial derivatives of every analog output with respect to every
// analog input; the option "autopartial" puts them in place of the model's.
void MIFauto_partial(TPellarDeviceInstance* instance, TCodeModelPrivate* call);
