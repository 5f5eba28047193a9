#pragma once
// The device framework as the reader, the circuit and the analyses see it:
// a device type descriptor (one per kind, with the routines that act on all
// models of the kind at once), its models and their instances. The virtual
// operations keep the system's order; the concrete bases are TDeviceInfo,
// TDeviceModel and TDeviceInstance in the device kit.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "TCodeModelInfo.h"
#include "TComplex.h"
#include "TDeviceObjectList.h"
#include "TParameterDescriptor.h"
#include "TPellarObject.h"

class TAbstractCircuit;
class TAbstractMatrixFrame;
class TAbstractValue;
class TAbstractDeviceModel;
class TAbstractDeviceInstance;
struct TNoiseData;
struct TCodeModelPrivate;

class TAbstractDeviceInstanceList;
class TAbstractDeviceModelList;

class TAbstractDeviceInfo : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractDeviceInfo"; }

  virtual void GetName(std::string& name) const = 0;
  virtual void GetDescription(std::string& text) const = 0;
  virtual int32_t GetTerminalCount() const = 0;
  virtual int32_t GetTerminalNameCount() const = 0;
  virtual void GetTerminalName(int32_t index, std::string& name) const = 0;
  virtual int32_t GetInstanceParamCount() const = 0;
  virtual void GetInstanceParam(int32_t index, TParameterDescriptor& row) const = 0;
  virtual int32_t GetModelParamCount() const = 0;
  virtual void GetModelParam(int32_t index, TParameterDescriptor& row) const = 0;
  virtual int32_t GetAuxParamCount() const = 0;
  virtual void GetAuxParam(int32_t index, TParameterDescriptor& row) const = 0;
  virtual int32_t GetFlags() const = 0;
  virtual int32_t GetConnectionCount() const = 0;
  virtual void GetConnection(int32_t index, TCmConnectionInfo& row) const = 0;
  virtual int32_t GetCmParamCount() const = 0;
  virtual void GetCmParam(int32_t index, TCmParameterInfo& row) const = 0;
  virtual int32_t GetInstVarCount() const = 0;
  virtual void GetInstVar(int32_t index, TCmInstanceVarInfo& row) const = 0;

  virtual std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel* model, int32_t lineNumber) = 0;
  virtual std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t lineNumber) = 0;

  // Whole-type routines: the type's model list and the circuit; 0 or a code.
  virtual int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  // Whether the type's transient load comes in two parts (the circuit's
  // GetLoadPart): the matrix stamps that stay the same while the step, the
  // order, the mode, the temperatures and the parameters do, and the rest.
  // Such a type stamps its constant part only into the elements it fetched
  // at setup, and its rest into none of them.
  virtual bool SplitsConstantStamps() const { return false; }
  // Adds the states the type reserves to stateCount.
  virtual int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                        TAbstractCircuit* circuit) = 0;
  virtual int32_t Unsetup(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  virtual int32_t PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                          TAbstractCircuit* circuit) = 0;
  virtual int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  // Lowers timeStep to what the truncation error allows.
  virtual int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) = 0;
  // Equation number of the named branch, 0 when no instance of the type has it.
  virtual int32_t FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) = 0;
  virtual int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  virtual int32_t Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  virtual int32_t SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  virtual int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) = 0;
  virtual int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  virtual int32_t Disto(int32_t mode, TAbstractDeviceModelList* models, TAbstractCircuit* circuit) = 0;
  // Adds the type's contribution to outputDensity.
  virtual int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                        TNoiseData* data, double& outputDensity) = 0;

  // False for a registered type whose models and routines are not built:
  // it makes no models or instances.
  virtual bool IsAvailable() const = 0;

  // The name without a copy, for the lists' lookups.
  virtual std::string_view NameText() const = 0;
};

class TAbstractDeviceModel : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractDeviceModel"; }

  virtual int32_t GetTypeIndex() const = 0;
  virtual void SetTypeIndex(int32_t type) = 0;
  virtual TAbstractDeviceInstanceList* GetInstances() const = 0;
  // Interned name (compare by identity), nil until named.
  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual int32_t GetLineNumber() const = 0;
  virtual void SetLineNumber(int32_t line) = 0;
  // The value stays the caller's. 0, or 7 for an id the model does not know.
  virtual int32_t SetModelParam(int32_t id, TAbstractValue* value) = 0;
  // On 0, value is a new object the caller owns; 7 for an unknown id.
  virtual int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) = 0;

  std::string_view NameText() const {
    const char* name = GetName();
    return name ? std::string_view(name) : std::string_view();
  }
};

class TAbstractDeviceInstance : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractDeviceInstance"; }

  virtual TAbstractDeviceModel* GetModel() const = 0;
  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual int32_t GetStateIndex() const = 0;
  virtual void SetStateIndex(int32_t index) = 0;
  virtual int32_t GetNode1() const = 0;
  virtual void SetNode1(int32_t node) = 0;
  virtual int32_t GetNode2() const = 0;
  virtual void SetNode2(int32_t node) = 0;
  virtual int32_t GetNode3() const = 0;
  virtual void SetNode3(int32_t node) = 0;
  virtual int32_t GetNode4() const = 0;
  virtual void SetNode4(int32_t node) = 0;
  virtual int32_t GetNode5() const = 0;
  virtual void SetNode5(int32_t node) = 0;
  virtual int32_t GetLineNumber() const = 0;
  virtual void SetLineNumber(int32_t line) = 0;
  // Code-model instances run their model function once.
  virtual void Evaluate(TCodeModelPrivate* call) = 0;
  // select: a vector index or sub-selector where the row has one, else 0.
  virtual int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) = 0;
  virtual int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                           int32_t select) = 0;

  std::string_view NameText() const {
    const char* name = GetName();
    return name ? std::string_view(name) : std::string_view();
  }
};

class TAbstractDeviceInfoList : public TDeviceObjectList<TAbstractDeviceInfo> {};
class TAbstractDeviceModelList : public TDeviceObjectList<TAbstractDeviceModel> {};
class TAbstractDeviceInstanceList : public TDeviceObjectList<TAbstractDeviceInstance> {};
