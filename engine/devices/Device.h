/*
 * Answers questions about a device type from tables that a derived type attaches, and supplies
 * analysis routines that succeed without doing anything, so that a type overrides just the ones it
 * needs. The Set helpers store a table's address together with its length, and the getters then
 * serve rows by index. A model owns the list of its instances, while an instance keeps only a
 * plain pointer back to its model. Both refuse parameter ids until a derived class overrides the
 * set and ask routines.
 */
#pragma once
// The concrete bases of every device kind: the type descriptor with its
// static tables and do-nothing routines, the model and the instance with
// their common fields, and the by-keyword parameter setters.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractDeviceInfo.h"

using TDeviceInfoList = TAbstractDeviceInfoList;
using TDeviceModelList = TAbstractDeviceModelList;
using TDeviceInstanceList = TAbstractDeviceInstanceList;

// The bits of a descriptor's flag word. The semiconductors, the independent
// and controlled sources and the arbitrary source carry dfStandardDevice;
// no engine routine tests it, it is there for whoever lists the types.
enum TDeviceInfoFlags : int32_t { dfNone = 0, dfStandardDevice = 1 };

// Tables are held by pointer and not copied, so they must outlive the descriptor; arrays with
// static storage do. Until a table is attached its count is 0 and its pointer null.
class TDeviceInfo : public TAbstractDeviceInfo {
public:
  const char* ClassName() const override { return "TDeviceInfo"; }

  void GetName(std::string& name) const override { name = Name; }
  void GetDescription(std::string& text) const override { text = Description; }
  int32_t GetTerminalCount() const override { return TerminalCount; }
  int32_t GetTerminalNameCount() const override { return TerminalNameCount; }
  void GetTerminalName(int32_t index, std::string& name) const override;
  int32_t GetInstanceParamCount() const override { return InstanceParamCount; }
  // The index isn't checked here or in the other row getters: the caller must keep it from 0 to
  // the matching count minus 1. A table of 4 rows takes 0 to 3, and a count of 0 allows no call.
  // GetTerminalName alone checks its range.
  void GetInstanceParam(int32_t index, TParameterDescriptor& row) const override { row = InstanceParams[index]; }
  int32_t GetModelParamCount() const override { return ModelParamCount; }
  void GetModelParam(int32_t index, TParameterDescriptor& row) const override { row = ModelParams[index]; }
  int32_t GetAuxParamCount() const override { return AuxParamCount; }
  void GetAuxParam(int32_t index, TParameterDescriptor& row) const override { row = AuxParams[index]; }
  int32_t GetFlags() const override { return Flags; }
  int32_t GetConnectionCount() const override { return ConnectionCount; }
  void GetConnection(int32_t index, TCmConnectionInfo& row) const override { row = Connections[index]; }
  int32_t GetCmParamCount() const override { return CmParamCount; }
  void GetCmParam(int32_t index, TCmParameterInfo& row) const override { row = CmParams[index]; }
  int32_t GetInstVarCount() const override { return InstVarCount; }
  void GetInstVar(int32_t index, TCmInstanceVarInfo& row) const override { row = InstVars[index]; }

  int32_t Load(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  // The state count passed by reference is left untouched, so a type that keeps this default
  // reserves no states. One that needs them must override this routine.
  int32_t Setup(TAbstractMatrixFrame*, TAbstractDeviceModelList*, int32_t&, TAbstractCircuit*) override { return rcOk; }
  int32_t Unsetup(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  int32_t PzSetup(TAbstractMatrixFrame*, TAbstractDeviceModelList*, int32_t&, TAbstractCircuit*) override {
    return rcOk;
  }
  int32_t Temperature(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  // Leaves the time step as it came in, so a type without its own truncation test puts no limit on
  // it.
  int32_t Trunc(TAbstractDeviceModelList*, TAbstractCircuit*, double&) override { return rcOk; }
  int32_t FindBranch(TAbstractDeviceModelList*, TAbstractCircuit*, const char*) override { return 0; }
  int32_t AcLoad(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  int32_t Accept(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  int32_t SetIC(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  int32_t PzLoad(TAbstractDeviceModelList*, TAbstractCircuit*, const TComplex&) override { return rcOk; }
  int32_t ConvTest(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  int32_t Disto(int32_t, TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }
  int32_t Noise(int32_t, int32_t, TAbstractDeviceModelList*, TAbstractCircuit*, TNoiseData*, double&) override {
    return rcOk;
  }

  bool IsAvailable() const override { return true; }
  // A view into Name, not a copy as GetName gives: it holds only while the descriptor lives and
  // Name is unchanged.
  std::string_view NameText() const override { return Name; }

protected:
  // Point the descriptor at a type's static tables; the counts come from the
  // arrays themselves, so a row added to a table is always counted.
  template <std::size_t N>
  void SetTerminals(const char* const (&names)[N]) {
    // Both counts start equal, so three names make both 3. A type whose terminal count differs
    // from its list of names must change TerminalCount after this call.
    TerminalCount = TerminalNameCount = static_cast<int32_t>(N);
    TerminalNames = names;
  }
  template <std::size_t N>
  void SetInstanceParams(const TParameterDescriptor (&table)[N]) {
    // N is deduced from the array's type, so a plain pointer won't compile here. C++ has no empty
    // arrays, so a type without instance parameters leaves this uncalled and keeps the count at 0.
    InstanceParamCount = static_cast<int32_t>(N);
    InstanceParams = table;
  }
  template <std::size_t N>
  void SetModelParams(const TParameterDescriptor (&table)[N]) {
    ModelParamCount = static_cast<int32_t>(N);
    ModelParams = table;
  }
  template <std::size_t NI, std::size_t NM>
  void SetParamTables(const TParameterDescriptor (&instanceTable)[NI], const TParameterDescriptor (&modelTable)[NM]) {
    // For types with both tables; a type with only one calls that table's own setter.
    SetInstanceParams(instanceTable);
    SetModelParams(modelTable);
  }

  std::string Name;
  std::string Description;
  int32_t TerminalCount = 0;
  int32_t TerminalNameCount = 0;
  const char* const* TerminalNames = nullptr;
  int32_t InstanceParamCount = 0;
  const TParameterDescriptor* InstanceParams = nullptr;
  int32_t ModelParamCount = 0;
  const TParameterDescriptor* ModelParams = nullptr;
  // The auxiliary, connection, code model parameter and instance variable tables have no Set
  // helper. A derived type must assign count and pointer together, since the getters index the
  // pointer on the strength of the count alone.
  int32_t AuxParamCount = 0;
  const TParameterDescriptor* AuxParams = nullptr;
  int32_t Flags = dfNone;
  int32_t ConnectionCount = 0;
  const TCmConnectionInfo* Connections = nullptr;
  int32_t CmParamCount = 0;
  const TCmParameterInfo* CmParams = nullptr;
  int32_t InstVarCount = 0;
  const TCmInstanceVarInfo* InstVars = nullptr;
};

// A type whose pole-zero setup is its setup: the same elements, nodes and
// states serve both.
class TPzSetupIsSetupInfo : public TDeviceInfo {
public:
  const char* ClassName() const override { return "TPzSetupIsSetupInfo"; }
  int32_t PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                  TAbstractCircuit* circuit) override {
    // A virtual call, so a derived type's own Setup runs, and the state count advances just as it
    // does in an ordinary setup.
    return Setup(matrix, models, stateCount, circuit);
  }
};

// A registered type whose models and routines are not part of this build:
// it reports its name and makes nothing.
class TUnavailableDeviceInfo : public TDeviceInfo {
public:
  TUnavailableDeviceInfo(std::string name, std::string description);
  const char* ClassName() const override { return "TUnavailableDeviceInfo"; }
  // Null here and from NewModel, so a caller must test the result or ask IsAvailable before
  // creating anything.
  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel*, int32_t) override { return nullptr; }
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t) override { return nullptr; }
  bool IsAvailable() const override { return false; }
};

// Common part of a model: its type index, name, source line and the instances it owns.
class TDeviceModel : public TAbstractDeviceModel {
public:
  // Creates the empty instance list at once. Derived classes must keep it in place, because
  // ForEachInstance in DeviceKit.h dereferences GetInstances without a null test.
  explicit TDeviceModel(int32_t lineNumber);
  const char* ClassName() const override { return "TDeviceModel"; }

  int32_t GetTypeIndex() const override { return TypeIndex; }
  void SetTypeIndex(int32_t type) override { TypeIndex = type; }
  TAbstractDeviceInstanceList* GetInstances() const override { return Instances.get(); }
  const char* GetName() const override { return Name; }
  // Keeps the pointer, not the text: the string must stay alive for as long as the model's name
  // may be read. The instance's SetName works the same way.
  void SetName(const char* name) override { Name = name; }
  int32_t GetLineNumber() const override { return LineNumber; }
  void SetLineNumber(int32_t line) override { LineNumber = line; }
  // Refuses each id until a derived model overrides it, so a keyword found in a type's table can
  // still end in rcBadParameter here.
  int32_t SetModelParam(int32_t, TAbstractValue*) override { return rcBadParameter; }
  int32_t AskModelParam(TAbstractCircuit*, int32_t, std::unique_ptr<TAbstractValue>&) override {
    return rcBadParameter;
  }

protected:
  // Reads 0 until SetTypeIndex is called, which can't be told apart from a real index of 0.
  int32_t TypeIndex = 0;
  std::unique_ptr<TDeviceInstanceList> Instances;
  const char* Name = nullptr;
  int32_t LineNumber = 0;
};

// Common part of an instance: its model, name, line, first state and up to five nodes. A device
// with more nodes must hold the rest in its own class.
class TDeviceInstance : public TAbstractDeviceInstance {
public:
  TDeviceInstance(TAbstractDeviceModel* model, int32_t lineNumber) : Model(model), LineNumber(lineNumber) {}
  const char* ClassName() const override { return "TDeviceInstance"; }

  TAbstractDeviceModel* GetModel() const override { return Model; }
  const char* GetName() const override { return Name; }
  void SetName(const char* name) override { Name = name; }
  // (final: a device's load reads these through its own class, as plain
  // fields, for every instance at every iteration)
  int32_t GetStateIndex() const final { return StateIndex; }
  void SetStateIndex(int32_t index) override { StateIndex = index; }
  int32_t GetNode1() const final { return Node1; }
  void SetNode1(int32_t node) override { Node1 = node; }
  int32_t GetNode2() const final { return Node2; }
  void SetNode2(int32_t node) override { Node2 = node; }
  int32_t GetNode3() const final { return Node3; }
  void SetNode3(int32_t node) override { Node3 = node; }
  int32_t GetNode4() const final { return Node4; }
  void SetNode4(int32_t node) override { Node4 = node; }
  int32_t GetNode5() const final { return Node5; }
  void SetNode5(int32_t node) override { Node5 = node; }
  int32_t GetLineNumber() const override { return LineNumber; }
  void SetLineNumber(int32_t line) override { LineNumber = line; }
  void Evaluate(TCodeModelPrivate*) override {}
  int32_t SetParam(int32_t, TAbstractValue*, int32_t) override { return rcBadParameter; }
  int32_t AskParam(TAbstractCircuit*, int32_t, std::unique_ptr<TAbstractValue>&, int32_t) override {
    return rcBadParameter;
  }

protected:
  // Must stay valid for as long as the instance uses it; nothing here clears it when the model
  // goes away.
  TAbstractDeviceModel* Model;  // not owned
  const char* Name = nullptr;
  // Start of this instance's run in the circuit's state vectors. Devices add fixed offsets to it,
  // as TruncateStates does: an index of 12 with offset 2 reaches entry 14.
  int32_t StateIndex = 0;
  int32_t Node1 = 0, Node2 = 0, Node3 = 0, Node4 = 0, Node5 = 0;
  // Has no default, unlike the fields above, because the constructor sets it.
  int32_t LineNumber;
};

// Set a parameter by its keyword (ignoring case, first row wins) through the
// circuit. 0 when set, 7 when no row matched, else the setter's code. The
// value stays the caller's.
int32_t CktSetModelParamByName(const char* keyword, TAbstractValue* value, TAbstractCircuit* circuit,
                               TAbstractDeviceModel* model, int32_t type);
// The type is an index into the current simulator's device types. A missing simulator, type or
// circuit gives the same code as an unmatched keyword, so that code alone doesn't prove the
// keyword wrong.
int32_t CktSetParamByName(const char* keyword, TAbstractValue* value, TAbstractCircuit* circuit,
                          TAbstractDeviceInstance* instance, int32_t type);
