/*
 * Holds one circuit for a simulation: its nodes, its models and instances grouped by device type,
 * the solver matrix with its vectors, and the passes that let every device type in use stamp, test
 * or limit a step. Nodes, models and instances are entered first; DoJobs then copies the task's
 * options, runs Setup and Temperature on a restart, and hands control to each job in turn. Setup
 * has to come before Load, since it creates the matrix and the right-hand sides that are filled
 * there. The passes and the device code talk through shared members such as Mode, LoadPart,
 * NonConvergence and the state vectors, so the order of calls matters.
 */
#include "Circuit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "AnalDC.h"
#include "AnalPZ.h"
#include "AnalysisCharts.h"
#include "AnalysisTypes.h"
#include "EVTsetup.h"
#include "EngineReferences.h"
#include "NoiseSources.h"
#include "Outitf.h"
#include "ResultCodes.h"
#include "RunClock.h"
#include "SymbolTable.h"
#include "TAbstractSimulation.h"
#include "TAbstractSimulator.h"
#include "TCodeModelRunInfo.h"
#include "TMatrixFrame.h"
#include "TValue.h"
#include "Task.h"
#include "Variable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"

namespace {
// The ratio of these two gives Vt in Temperature: at 300.15 K it is 300.15 * 1.3806226e-23 /
// 1.6021918e-19, about 0.02586 V.
constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kCharge = 1.6021918e-19;
// The variable "temp" is in Celsius while the Temp member is in Kelvin: 27 given to SetVariable is
// stored as 300.15.
constexpr double kCelsiusOffset = 273.15;

// The text the error report shows for the failing routine's code.
void SetEngineErrorText(const char* text) { SetPendingMessage(text); }

// The memory comes from the engine heap and has to go back through EngineFree or EngineFreeAndNil,
// not delete. Callers that index by equation number ask for one entry more than the number of
// equations, because slot 0 belongs to ground.
double* NewVector(int32_t count) {
  return static_cast<double*>(EngineAlloc(static_cast<std::size_t>(count) * sizeof(double)));
}
}  // namespace

// Without a simulator argument the current one supplies the device types; when there is none
// either, both type lists stay empty.
TCircuit::TCircuit(TAbstractSimulation* simulation, TAbstractSimulator* simulator)
    : Simulation(simulation),
      Statistics(std::make_unique<TStatistics>()),
      EventData(std::make_unique<TEvtCircuitData>()),
      ConvergenceAid(std::make_unique<TConvergenceAidData>()) {
  if (!simulator) simulator = CurrentSimulator();
  int32_t count = simulator ? simulator->GetDeviceTypeCount() : 0;
  // The two lists grow together, so one type index picks the device code in DeviceTypes and its
  // models in ModelLists.
  for (int32_t type = 0; type < count; ++type) {
    DeviceTypes.push_back(simulator->GetDeviceInfo(type));
    ModelLists.push_back(std::make_unique<TDeviceModelList>());
  }
  EngineReferences().Circuit = this;
  EngineReferences().AutoPartial = 0;
}

// Engine-heap buffers are released by hand, while models, matrices and nodes go when their owning
// lists are cleared. Raw pointers into those lists, such as Matrix, Nodes and LastNode, are set to
// null along with their owners.
TCircuit::~TCircuit() {
  FreeSolutionVectors();
  EngineFreeAndNil(RhsOp);
  ModelLists.clear();
  InstanceIndex.Clear();
  FreeStateVectors();
  Matrix = nullptr;
  Matrices.clear();
  TroubleInstance = nullptr;
  EngineFreeAndNil(Breaks);
  EngineFreeAndNil(TimePoints);
  EngineFreeAndNil(DeltaList);
  Nodes = LastNode = nullptr;
  NodeStore.clear();
  EngineFreeAndNil(ConvergenceAid->ShuntDiagonals);
  // A circuit made later may have registered itself in the meantime; its registration must survive
  // the end of this one.
  if (EngineReferences().Circuit == this) EngineReferences().Circuit = nullptr;
}

TAbstractDeviceModelList* TCircuit::GetModelList(int32_t type) const {
  return TypeInRange(type) ? ModelLists[static_cast<std::size_t>(type)].get() : nullptr;
}

// An index out of range gives null. BindNode relies on this when it passes -1 for an instance that
// has no model.
TAbstractDeviceInfo* TCircuit::DeviceType(int32_t type) const {
  return TypeInRange(type) ? DeviceTypes[static_cast<std::size_t>(type)] : nullptr;
}

// Visits the types that have at least one model, in type order, and stops at the first nonzero
// answer, which becomes the result. FindBranch uses the same early stop to return the first
// nonzero answer instead of an error code.
template <class Pass>
int32_t TCircuit::EachDeviceType(Pass pass) {
  for (std::size_t type = 0; type < ModelLists.size(); ++type) {
    TDeviceModelList* models = ModelLists[type].get();
    if (models->Count() == 0) continue;
    if (int32_t code = pass(DeviceTypes[type], models)) return code;
  }
  return rcOk;
}

// Variables -------------------------------------------------------------------

TAbstractVariableList* TCircuit::Variables() const { return Simulation ? Simulation->GetVariables() : nullptr; }

// Case does not count and the first match wins. A missing list, a null name and an unknown name
// all give -1.
int32_t TCircuit::VariableIndex(const char* name) const {
  TAbstractVariableList* list = Variables();
  if (!list || !name) return -1;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->Get(i) && CiEqual(list->Get(i)->NameText(), name)) return i;
  return -1;
}

// Built-in names are tried before the variable list, so a variable called "time" or "gmin" there
// is hidden. A built-in answer leaves variable null with found true, which is how a caller can
// tell the two sources apart.
double TCircuit::GetVariable(const char* name, bool& found, TAbstractVariable*& variable) {
  variable = nullptr;
  found = true;
  if (!name) {
    found = false;
    return 0.0;
  }
  if (CiEqual(name, "time")) return Time;
  if (CiEqual(name, "temp")) return Temp - kCelsiusOffset;
  // Vt dates from the last Temperature call, so it does not follow a "temp" set since then.
  if (CiEqual(name, "vt")) return Vt;
  if (CiEqual(name, "gmin")) return Gmin;
  int32_t index = VariableIndex(name);
  found = index >= 0;
  if (!found) return 0.0;
  variable = Variables()->Get(index);
  return variable->GetReal();
}

double TCircuit::GetVariableValue(const char* name, bool& found) {
  TAbstractVariable* variable = nullptr;
  return GetVariable(name, found, variable);
}

// Only "temp" among the built-in names is written to the circuit; other names go to the variable
// list, and one that is not there is dropped silently.
void TCircuit::SetVariable(const char* name, double value) {
  if (!name) return;
  if (CiEqual(name, "temp")) {
    // Changes Temp alone: Vt and the device values follow at the next Temperature call, and DoJobs
    // overwrites Temp with the value from the task's options.
    Temp = value + kCelsiusOffset;
    return;
  }
  int32_t index = VariableIndex(name);
  if (index < 0) return;
  Variables()->Get(index)->SetReal(value);
}

// The complex counterpart of GetVariable. Here only "time" and "temp" are built in, and both fill
// just the real part; "vt" and "gmin" are looked up in the variable list like other names.
void TCircuit::GetComplexVariable(const char* name, bool& found, TComplex& value, TAbstractVariable*& variable) {
  variable = nullptr;
  found = true;
  value = TComplex();
  if (!name) {
    found = false;
    return;
  }
  if (CiEqual(name, "time")) {
    value.Real = Time;
    return;
  }
  if (CiEqual(name, "temp")) {
    value.Real = Temp - kCelsiusOffset;
    return;
  }
  int32_t index = VariableIndex(name);
  found = index >= 0;
  if (!found) return;
  variable = Variables()->Get(index);
  value = variable->GetComplex();
}

void TCircuit::GetComplexVariableValue(const char* name, bool& found, TComplex& value) {
  TAbstractVariable* variable = nullptr;
  GetComplexVariable(name, found, value, variable);
}

void TCircuit::SetComplexVariable(const char* name, const TComplex& value) {
  if (!name) return;
  if (CiEqual(name, "temp")) {
    // A temperature is real, so the imaginary part is ignored.
    Temp = value.Real + kCelsiusOffset;
    return;
  }
  int32_t index = VariableIndex(name);
  if (index < 0) return;
  Variables()->Get(index)->SetComplex(value);
}

// Entry 0 is ground and an index equal to the matrix size is still valid, as the vectors hold at
// least one entry more than that. Anything outside reads as 0, as does a circuit without solver
// memory.
double TCircuit::GetRhsOld(int equation) const {
  if (!RhsOld || !Matrix || equation < 0 || equation > Matrix->GetSize()) return 0.0;
  return RhsOld[equation];
}

TAbstractFunction* TCircuit::FindFunction(const char* name) {
  TAbstractFunctionList* functions = Simulation ? Simulation->GetFunctions() : nullptr;
  return functions && name ? functions->FindFunction(name) : nullptr;
}

// Nodes ---------------------------------------------------------------------

TNode* TCircuit::AllocNode() {
  // NodeStore owns a node from here on, linked or not; the chain through Nodes and Next holds
  // plain pointers. Each node is a separate allocation, so its address stays valid while the store
  // grows.
  NodeStore.push_back(std::make_unique<TNode>());
  return NodeStore.back().get();
}

// Searches from the end, where a node made recently is found soonest. Only the storage is released
// and the chain is left as it is, so this is for a node that has not been linked.
void TCircuit::FreeNode(TNode* node) {
  for (auto it = NodeStore.rbegin(); it != NodeStore.rend(); ++it)
    if (it->get() == node) {
      // The base of a reverse iterator lies one element past it, so the iterator is advanced
      // first; without that, erase would hit the node after the one found.
      NodeStore.erase(std::next(it).base());
      return;
    }
}

// Ground heads the chain and is made on first need. When LinkNode or NewNode triggers this it has
// no name yet, and NewGroundNode can supply one later.
bool TCircuit::EnsureGround(const char* name) {
  if (Nodes) return true;
  TNode* ground = AllocNode();
  if (!ground) return false;
  ground->Name = name;
  Nodes = LastNode = ground;
  return true;
}

// Numbers are handed out in linking order and MaxEqNum is the next free one, so MaxEqNum - 1 is
// the highest in use. The node must not be in the chain already, because its number and its Next
// are overwritten here.
int32_t TCircuit::LinkNode(TNode* node) {
  if (!EnsureGround(nullptr)) return rcOutOfMemory;
  if (!node) return rcBadParameter;
  node->Number = MaxEqNum++;
  node->Next = nullptr;
  LastNode->Next = node;
  LastNode = node;
  return rcOk;
}

int TCircuit::NewNode(TNode*& node, const char* name) {
  if (!EnsureGround(nullptr)) return rcOutOfMemory;
  TNode* made = AllocNode();
  if (!made) return rcOutOfMemory;
  made->Name = name;
  node = made;
  return LinkNode(made);
}

// There are three cases: without a ground one is made with this name, an unnamed ground takes the
// name, and a named one is handed back with rcAlreadyExists. Apart from the out-of-memory return,
// node points to ground afterwards.
int TCircuit::NewGroundNode(TNode*& node, const char* name) {
  if (!Nodes) {
    if (!EnsureGround(name)) return rcOutOfMemory;
    node = Nodes;
    return rcOk;
  }
  node = Nodes;
  if (Nodes->Name) return rcAlreadyExists;
  Nodes->Name = name;
  Nodes->Type = 0;
  Nodes->Number = 0;
  return rcOk;
}

// Compares name pointers, not characters. The caller has to pass the same stored string that the
// node was made with; a copy with equal text is not found.
int32_t TCircuit::FindNode(TNode*& node, const char* name) {
  for (TNode* n = Nodes; n; n = n->Next)
    if (n->Name == name) {
      node = n;
      return rcOk;
    }
  return rcNotFound;
}

// The instance keeps the node's number, not a pointer, so the node has to be linked before it is
// bound.
int32_t TCircuit::BindNode(TAbstractDeviceInstance* instance, int32_t terminal, TNode* node) {
  if (!instance || !node) return rcBadParameter;
  TAbstractDeviceInfo* info = DeviceType(instance->GetModel() ? instance->GetModel()->GetTypeIndex() : -1);
  // Terminals count from 1 and are limited twice, by the five node slots of an instance and by the
  // terminal count of its type. An instance without a model ends here too.
  if (!info || terminal < 1 || terminal > 5 || terminal > info->GetTerminalCount()) return rcBadTerminal;
  switch (terminal) {
    case 1: instance->SetNode1(node->Number); break;
    case 2: instance->SetNode2(node->Number); break;
    case 3: instance->SetNode3(node->Number); break;
    case 4: instance->SetNode4(node->Number); break;
    default: instance->SetNode5(node->Number); break;
  }
  return rcOk;
}

// The value and its "given" flag are set together: the passes that apply nodesets and initial
// conditions test the flag, so a given value of 0 still counts.
int32_t TCircuit::SetNodeParam(TNode* node, int32_t id, TAbstractValue* value) {
  if (!node || !value) return rcBadParameter;
  switch (id) {
    case npNodeset:
      node->Nodeset = value->AsReal();
      node->NodesetGiven = -1;
      return rcOk;
    case npIC:
      node->IC = value->AsReal();
      node->ICGiven = -1;
      return rcOk;
    case npType: {
      int type = value->AsInteger();
      // Type 0 marks a voltage node and 1 a branch current. ZeroNoncurrentRow and the shunt count
      // in Setup depend on this distinction, so nothing else is accepted.
      if (type != 0 && type != 1) return rcBadParameter;
      node->Type = type;
      return rcOk;
    }
    default: return rcBadParameter;
  }
}

// Answers with the stored value whether or not it was given. For a null node or an unknown id,
// value stays untouched.
int32_t TCircuit::AskNodeParam(TNode* node, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (!node) return rcBadParameter;
  switch (id) {
    case npNodeset: value = std::make_unique<TRealValue>(node->Nodeset); return rcOk;
    case npIC: value = std::make_unique<TRealValue>(node->IC); return rcOk;
    case npType: value = std::make_unique<TIntegerValue>(node->Type); return rcOk;
    default: return rcBadParameter;
  }
}

TNode* TCircuit::FindNodeByNumber(int32_t number) const {
  for (TNode* n = Nodes; n; n = n->Next)
    if (n->Number == number) return n;
  return nullptr;
}

// A number that is not in the chain gives "UNKNOWN NODE", while a node without a name gives an
// empty text.
std::string TCircuit::GetNodeName(int32_t number) const {
  TNode* node = FindNodeByNumber(number);
  return node ? (node->Name ? node->Name : "") : "UNKNOWN NODE";
}

// Instances and models -------------------------------------------------------

int32_t TCircuit::FindInstance(int32_t& type, TAbstractDeviceInstance*& instance, const char* modelName,
                               TAbstractDeviceModel* model, const char* name) {
  // What the caller already holds decides the search: an instance only has its type reported, a
  // model narrows the search to the hash index, and otherwise type selects one list or, at -1, all
  // of them.
  if (instance) {
    type = instance->GetModel()->GetTypeIndex();
    return rcOk;
  }
  if (model) {
    // The hash only picks candidates; the match itself needs the same model and the same name
    // pointer, so equal names under two models stay apart.
    TAbstractDeviceInstance** found = InstanceIndex.Find(InstanceHash(model, name), [&](TAbstractDeviceInstance* i) {
      return i->GetModel() == model && i->GetName() == name;
    });
    if (!found) return rcNoSuchDeviceType;
    instance = *found;
    type = model->GetTypeIndex();
    return rcOk;
  }
  // With byIdentity the instance name is compared as a pointer, otherwise as text without regard
  // to case. The model name is compared as a pointer either way.
  auto searchType = [&](int32_t t, bool byIdentity, bool& modelMatched) {
    for (const auto& m : *ModelLists[static_cast<std::size_t>(t)]) {
      if (modelName && m->GetName() != modelName) continue;
      // Lets the caller tell "the model exists but has no such instance" from "there is no such
      // model".
      if (modelName) modelMatched = true;
      for (const auto& i : *m->GetInstances()) {
        bool same = byIdentity ? i->GetName() == name : (name && CiEqual(i->NameText(), name));
        if (same) {
          instance = i.get();
          return true;
        }
      }
    }
    return false;
  };
  bool modelMatched = false;
  if (TypeInRange(type)) {
    if (searchType(type, false, modelMatched)) return rcOk;
    // Without a model name modelMatched stays false, so a miss inside one given type then reports
    // rcNoSuchModel.
    return modelMatched ? rcNoSuchDeviceType : rcNoSuchModel;
  }
  if (type == -1) {
    // Lists are searched in type order and the first hit wins, after which type tells the caller
    // where it was.
    for (int32_t t = 0; t < GetModelListCount(); ++t)
      if (searchType(t, true, modelMatched)) {
        type = t;
        return rcOk;
      }
    if (!modelMatched) type = -1;
    return rcNoSuchDeviceType;
  }
  return rcBadParameter;
}

// A name may occur once per model. For a duplicate the existing instance is handed back along with
// rcAlreadyExists.
int32_t TCircuit::NewInstance(TAbstractDeviceModel* model, TAbstractDeviceInstance*& instance, int32_t lineNumber,
                              const char* name) {
  if (!model) return rcNoSuchModel;
  int32_t type = 0;
  TAbstractDeviceInstance* existing = nullptr;
  int32_t code = FindInstance(type, existing, nullptr, model, name);
  if (code == 0) {
    instance = existing;
    return rcAlreadyExists;
  }
  // With a model given, a miss comes back as rcNoSuchDeviceType, so this is the one code that
  // means the name is free.
  if (code != rcNoSuchDeviceType) return code;
  TAbstractDeviceInfo* info = DeviceType(model->GetTypeIndex());
  if (!info || !info->IsAvailable()) return rcNotSupported;
  std::unique_ptr<TAbstractDeviceInstance> made = info->NewInstance(model, lineNumber);
  if (!made) return rcOutOfMemory;
  made->SetName(name);
  // The model's list takes ownership; the pointer handed out and the one put in the index do not
  // own the instance.
  instance = model->GetInstances()->InsertFirst(std::move(made));
  // The duplicate check above looks only in this index, so an instance added to a model without
  // this step could be created twice.
  InstanceIndex.Insert(InstanceHash(model, name), instance,
                       [](const TAbstractDeviceInstance* i) { return InstanceHash(i); });
  return rcOk;
}

int32_t TCircuit::SetInstanceParam(TAbstractDeviceInstance* instance, int32_t id, TAbstractValue* value,
                                   int32_t select) {
  // Counted even when the call is then refused. PrepareConstantStamps reuses kept matrix values
  // while this counter stands still: one count too many costs a rebuild, one too few would reuse
  // stale stamps.
  ++ParameterChanges;
  return instance ? instance->SetParam(id, value, select) : rcBadParameter;
}

int32_t TCircuit::AskInstanceParam(TAbstractDeviceInstance* instance, int32_t id,
                                   std::unique_ptr<TAbstractValue>& value, int32_t select) {
  return instance ? instance->AskParam(this, id, value, select) : rcBadParameter;
}

// Asks every instance for the source frequency and takes the highest answer, or 0 when none
// answers. Return codes are ignored, because an instance that does not know the parameter simply
// leaves value empty.
double TCircuit::MaxSourceFrequency() {
  constexpr int32_t kSourceFrequency = 10000;
  double highest = 0.0;
  for (const auto& models : ModelLists)
    for (const auto& model : *models)
      for (const auto& instance : *model->GetInstances()) {
        // Made anew for each instance, so that an answer cannot carry over to the next one.
        std::unique_ptr<TAbstractValue> value;
        instance->AskParam(this, kSourceFrequency, value, 0);
        if (value) highest = std::max(highest, value->AsReal());
      }
  return highest;
}

// A model already at hand only has its type reported. Otherwise names are compared as pointers, in
// one type's list or, for type -1, in all lists with the first hit winning.
int32_t TCircuit::FindModel(int32_t& type, TAbstractDeviceModel*& model, const char* name) {
  if (model) {
    type = model->GetTypeIndex();
    return rcOk;
  }
  auto searchType = [&](int32_t t) {
    for (const auto& m : *ModelLists[static_cast<std::size_t>(t)])
      if (m->GetName() == name) {
        model = m.get();
        return true;
      }
    return false;
  };
  if (TypeInRange(type)) return searchType(type) ? rcOk : rcNoSuchModel;
  if (type == -1) {
    for (int32_t t = 0; t < GetModelListCount(); ++t)
      if (searchType(t)) {
        type = t;
        return rcOk;
      }
    return rcNoSuchModel;
  }
  return rcBadParameter;
}

// For a duplicate name the existing model is handed back with rcAlreadyExists. Type -1 searches
// all types for the name but cannot create a model, since no device code belongs to it: a miss
// then ends in rcNotSupported.
int32_t TCircuit::NewModel(int32_t type, TAbstractDeviceModel*& model, int32_t lineNumber, const char* name) {
  TAbstractDeviceModel* existing = nullptr;
  int32_t found = type;
  int32_t code = FindModel(found, existing, name);
  if (code == 0) {
    model = existing;
    return rcAlreadyExists;
  }
  if (code != rcNoSuchModel) return code;
  TAbstractDeviceInfo* info = DeviceType(type);
  if (!info || !info->IsAvailable()) return rcNotSupported;
  std::unique_ptr<TAbstractDeviceModel> made = info->NewModel(lineNumber);
  if (!made) return rcOutOfMemory;
  // Has to be set before instances are made, because NewInstance and BindNode reach the device
  // code through the model's type index.
  made->SetTypeIndex(type);
  made->SetName(name);
  model = ModelLists[static_cast<std::size_t>(type)]->InsertFirst(std::move(made));
  return rcOk;
}

int32_t TCircuit::SetModelParam(TAbstractDeviceModel* model, int32_t id, TAbstractValue* value) {
  ++ParameterChanges;
  return model ? model->SetModelParam(id, value) : rcBadParameter;
}

int32_t TCircuit::AskModelParam(TAbstractDeviceModel* model, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return model ? model->AskModelParam(this, id, value) : rcBadParameter;
}

// Instances are tried first, so an instance hides a model of the same name. The result is the type
// index, with just one of the two pointers set, or -1 with both null.
int32_t TCircuit::FindDeviceOrModel(const char* name, TAbstractDeviceInstance*& instance,
                                    TAbstractDeviceModel*& model) {
  instance = nullptr;
  model = nullptr;
  int32_t type = -1;
  if (FindInstance(type, instance, nullptr, nullptr, name) == 0) return type;
  instance = nullptr;
  type = -1;
  if (FindModel(type, model, name) == 0) return type;
  model = nullptr;
  return -1;
}

// An instance takes precedence over the model, which is asked only when instance is null. A
// failure is reported here, so the caller sees nothing but a null value.
std::unique_ptr<TAbstractValue> TCircuit::if_getparam(int32_t, TAbstractDeviceInstance* instance, int32_t,
                                                      const TParameterDescriptor& descriptor,
                                                      TAbstractDeviceModel* model) {
  std::unique_ptr<TAbstractValue> value;
  int32_t code =
      instance ? AskInstanceParam(instance, descriptor.Id, value, 0) : AskModelParam(model, descriptor.Id, value);
  if (code != 0) {
    ReportErrorCode(code, "if_getparam");
    return nullptr;
  }
  return value;
}

// Builds the text from the job's keyword, the routine, the present point of the analysis and the
// suspected culprit. Without a current job there is nothing to describe and the result is null.
char* TCircuit::NonConvergenceMessage(const char* routine) {
  if (!CurrentJob) return nullptr;
  auto g = [](double value) {
    std::string text;
    FormatFloatG(text, value);
    return text;
  };
  std::string keyword;
  CurrentJob->GetKeyword(keyword);
  std::string text = keyword + ":  ";
  if (routine) text += std::string(routine) + "; ";
  switch (CurrentJob->GetDomain()) {
    case jdTime:
      // At time 0 no step has been taken yet, so there is no time or step size worth printing.
      text += Time != 0 ? "time = " + g(Time) + ", timestep = " + g(Delta) + ": " : "initial timepoint: ";
      break;
    // Omega is in radians per second; 6283.19 is printed as about 1000 Hz.
    case jdFrequency: text += "frequency = " + g(Omega / (2.0 * 3.14159265358979323846)) + ": "; break;
    case jdSweep:
      // Lists the present value of every nested sweep level, starting with level 0, and passes
      // over levels without a name.
      if (auto* dc = dynamic_cast<TDcTransferAnalysis*>(CurrentJob))
        for (int32_t level = 0; level <= dc->GetNestLevel(); ++level)
          if (const char* name = dc->GetLevel(level).Name)
            text += " " + std::string(name) + " = " + g(dc->PresentValue(this, level)) + ": ";
      break;
    default: break;
  }
  // A node takes precedence over an instance. Load therefore sets TroubleNode to 0 when the
  // devices report nonconvergence, so that the instance gets named.
  if (TroubleNode) text += "trouble with node '" + GetNodeName(TroubleNode) + "'\r";
  else if (TroubleInstance) {
    TAbstractDeviceModel* model = TroubleInstance->GetModel();
    text += "trouble with " + std::string(model ? model->NameText() : "") + "-instance " +
            std::string(TroubleInstance->NameText()) + "\r";
  } else text += "cause unrecorded.\r";
  return CopyPascalString(text);
}

// Solver memory --------------------------------------------------------------

int32_t TCircuit::CreateSolverMatrix() {
  // Keeps a matrix that already exists. A new one is owned by Matrices, while ReleaseSolver drops
  // only the Matrix pointer, so element pointers into an earlier frame still refer to live memory
  // until the destructor runs.
  if (Matrix) return rcOk;
  // Tells Setup that the vectors for this matrix still have to be allocated.
  NiState = NIUNINITIALIZED;
  int32_t error = 0;
  Matrices.push_back(std::make_unique<TMatrixFrame>(0, error, true));
  Matrix = Matrices.back().get();
  return error;
}

void TCircuit::FreeSolutionVectors() {
  for (double** v : {&Rhs, &RhsOld, &RhsSpare, &Irhs, &IrhsOld, &IrhsSpare}) EngineFreeAndNil(*v);
}

void TCircuit::ReleaseSolver() {
  Matrix = nullptr;
  FreeSolutionVectors();
}

int32_t TCircuit::AllocateSolverVectors() {
  if (!Matrix) return rcInternalFailure;
  // An equation that no device stamped (a node that only current sources
  // feed or only an expression reads, the branch of a source with both ends
  // on one node) gets an empty diagonal: the matrix then spans every
  // equation, and the ordering finds it singular and names it.
  for (int32_t n = 1; n < MaxEqNum; ++n)
    if (!Matrix->HasEquation(n) && !Matrix->GetElement(n, n)) return rcOutOfMemory;
  // With five equations MaxEqNum is 6, so size is 5 and each vector gets six entries, 0 for ground
  // and 1 to 5 for the equations.
  int32_t size = std::max(Matrix->GetSize(), MaxEqNum - 1);
  FreeSolutionVectors();
  for (double** v : {&Rhs, &RhsOld, &RhsSpare, &Irhs, &IrhsOld, &IrhsSpare}) *v = NewVector(size + 1);
  // A plain assignment: it drops NIUNINITIALIZED and asks for a new ordering in each of the three
  // kinds of solution, as none has been made for this matrix.
  NiState = NISHOULDREORDER | NIACSHOULDREORDER | NIPZSHOULDREORDER;
  return rcOk;
}

// All eight: the order may have changed since they were made.
void TCircuit::FreeStateVectors() {
  for (double*& state : States) EngineFreeAndNil(state);
}

// Whole-circuit passes ---------------------------------------------------------

int32_t TCircuit::Setup() {
  // Further calls do nothing until Unsetup clears the flag.
  if (IsSetup) return rcOk;
  NumStates = 0;
  if (int32_t code = CreateSolverMatrix()) return code;
  // Set before the devices run, so that after a failure further down Unsetup still does its work
  // instead of returning at once.
  IsSetup = true;
  ++ParameterChanges;
  TAbstractMatrixFrame* matrix = Matrix;
  // The types share one running NumStates, which starts at 0 and totals the states of the circuit
  // once the loop is through. The state vectors can be sized only after that.
  const int32_t setup = EachDeviceType([&](TAbstractDeviceInfo* info, TDeviceModelList* models) {
    matrix->FetchConstantStamps(info->SplitsConstantStamps());
    return info->Setup(matrix, models, NumStates, this);
  });
  // Switched off on success and on failure alike, so that the setting of the last type does not
  // carry over to elements requested later, such as the shunt diagonals below.
  matrix->FetchConstantStamps(false);
  if (setup) return setup;
  if (NumStates > 0) {
    for (int32_t i = 0; i <= StateVectorsInUse() - 1; ++i) {
      double* fresh = NewVector(NumStates);  // first: a failed one leaves the old vector alive
      EngineFree(States[i]);
      States[i] = fresh;
    }
  }
  if (NiState & NIUNINITIALIZED)
    if (int32_t code = AllocateSolverVectors()) return code;
  TConvergenceAidData& aid = *ConvergenceAid;
  // The nodes are counted first so that the array fits exactly; both loops must keep the same
  // test, or the second would write past the end. Branch currents and ground get no shunt.
  if (aid.ShuntEnabled) {
    aid.ShuntNodeCount = 0;
    for (TNode* n = Nodes; n; n = n->Next)
      if (n->Type == 0 && n->Number != 0) ++aid.ShuntNodeCount;
    EngineFree(aid.ShuntDiagonals);
    aid.ShuntDiagonals =
        static_cast<TMatrixElement**>(EngineAlloc(static_cast<std::size_t>(aid.ShuntNodeCount) * sizeof(void*)));
    int32_t i = 0;
    for (TNode* n = Nodes; n; n = n->Next)
      if (n->Type == 0 && n->Number != 0) aid.ShuntDiagonals[i++] = Matrix->GetElement(n->Number, n->Number);
  }
  return rcOk;
}

int32_t TCircuit::Unsetup() {
  if (!IsSetup) return rcOk;
  FreeStateVectors();
  // An error does not end the loop: the remaining types still get to undo their setup, and the
  // first code is what the caller sees.
  int32_t first = 0;
  for (std::size_t type = 0; type < ModelLists.size(); ++type) {
    TDeviceModelList* models = ModelLists[type].get();
    if (models->Count() == 0) continue;
    int32_t code = DeviceTypes[type]->Unsetup(models, this);
    if (code && !first) first = code;
  }
  IsSetup = false;
  if (first) return first;
  ReleaseSolver();
  return rcOk;
}

int32_t TCircuit::Temperature() {
  // Comes before the device pass, which receives this circuit and can then read the thermal
  // voltage of the new temperature.
  Vt = Temp * (kBoltzmann / kCharge);
  ++ParameterChanges;
  return EachDeviceType(
      [this](TAbstractDeviceInfo* info, TDeviceModelList* models) { return info->Temperature(models, this); });
}

// Replaces the equation of a node by "voltage = value". It overwrites what is in the row, so it
// has to run after all stamps are in.
void TCircuit::ForceNodeValue(TNode* node, double value) {
  int32_t n = node->Number;
  TMatrixElement* diagonal = node->Diagonal ? node->Diagonal : Matrix->GetElement(n, n);
  // The zeroing also hits the diagonal, hence the diagonal is written afterwards. A branch current
  // left in the row is outweighed by the factor 1e10: a current of 1 mA moves the voltage by only
  // 1e-13 V. Without one, 1 on the diagonal gives the value directly.
  if (ZeroNoncurrentRow(Matrix, Nodes, n)) {
    Rhs[n] = 1e10 * value;
    if (diagonal) diagonal->Real = 1e10;
  } else {
    Rhs[n] = value;
    if (diagonal) diagonal->Real = 1;
  }
}

// Decides what Load still has to ask from the devices. lpRest means the constant part is already
// in the matrix; lpWhole means the matrix is empty and everything is to be stamped.
int32_t TCircuit::PrepareConstantStamps(int32_t& code) {
  code = rcOk;
  // Only the transient: its loads at one step and order stamp the same
  // linear parts at every iteration, and nothing else writes the matrix.
  if (!Matrix || (Mode & (MODETRAN | MODEAC | MODEDC | MODEACOP)) != MODETRAN) {
    if (Matrix) Matrix->Clear();
    return lpWhole;
  }
  // The initialisation bits are left out so that the iterations of one time point share a key.
  // Ag[0] scales every capacitance, and comparing its bits makes even the smallest change of it
  // count as a new key.
  const TConstantStampsKey key{Mode & ~MODEINITMASK, std::bit_cast<uint64_t>(Ag[0]), Temp, NomTemp,
                               ParameterChanges};
  const bool sameKey = ConstantKeyHeld && key == ConstantKey;
  // The constant pass was tried for this key and some device flagged its stamps as varying, so it
  // is not repeated until the key changes.
  if (sameKey && ConstantStampsVary) {
    Matrix->Clear();
    return lpWhole;
  }
  if (sameKey && Matrix->RestoreConstantPart()) return lpRest;
  Matrix->Clear();
  StampsVary = false;
  // Device code sees this value and stamps only its constant part. That part has to stay in the
  // matrix alone: the matrix is what gets restored later, whereas Load clears Rhs at every call.
  LoadPart = lpConstantStamps;
  for (std::size_t type = 0; type < ModelLists.size() && !code; ++type) {
    TDeviceModelList* models = ModelLists[type].get();
    if (models->Count() != 0 && DeviceTypes[type]->SplitsConstantStamps())
      code = DeviceTypes[type]->Load(models, this);
  }
  LoadPart = lpWhole;
  // After a failed pass nothing usable is kept, so the next call may not match this key.
  ConstantKeyHeld = !code;
  ConstantKey = key;
  ConstantStampsVary = StampsVary;
  // The whole load that follows stamps the constant part again, so leaving it in the matrix would
  // count it twice.
  if (code || StampsVary) {
    Matrix->Clear();
    return lpWhole;
  }
  // Taken while the matrix holds nothing but constant stamps; the devices add the rest on top of
  // them right after.
  Matrix->KeepConstantPart();
  return lpRest;
}

// Assembles the matrix and right-hand side for the present Mode. Device stamps come first, then
// the shunts, then forced node values, because the last of these overwrite rows that the others
// add to.
int32_t TCircuit::Load() {
  double start = ElapsedSeconds();
  int32_t size = Matrix ? Matrix->GetSize() : 0;
  if (Rhs) std::fill(Rhs, Rhs + size + 1, 0.0);
  HoldingType = -1;
  int32_t code = rcOk;
  const int32_t part = PrepareConstantStamps(code);
  if (code) return code;
  LoadPart = part;
  for (std::size_t type = 0; type < ModelLists.size(); ++type) {
    TDeviceModelList* models = ModelLists[type].get();
    if (models->Count() == 0) continue;
    code = DeviceTypes[type]->Load(models, this);
    // HoldingType keeps the first type after which the flag was up, even if later types raise it
    // too.
    if (NonConvergence) {
      TroubleNode = 0;
      if (HoldingType < 0) HoldingType = int32_t(type);
    }
    // LoadPart goes back to lpWhole on this way out as well, so that device code called outside
    // Load does not skip a part.
    if (code) {
      LoadPart = lpWhole;
      return code;
    }
  }
  LoadPart = lpWhole;
  // Every code model has now seen its first call of the analysis.
  CodeModelRunInfo().FirstCall = false;
  CodeModelRunInfo().AnalysisInit = false;
  const TConvergenceAidData& aid = *ConvergenceAid;
  if (aid.ShuntEnabled)
    for (int32_t i = 0; i < aid.ShuntNodeCount; ++i)
      if (aid.ShuntDiagonals[i]) aid.ShuntDiagonals[i]->Real += aid.ShuntConductance;
  // Nodesets act only in the junction and fix phases, so they guide the start and then let go.
  // Initial conditions act in every iteration of the transient operating point, so they hold it. A
  // node with both ends up with the initial condition, which is applied second.
  if ((Mode & MODEDC) && Matrix && Rhs) {
    if (Mode & (MODEINITJCT | MODEINITFIX))
      for (TNode* n = Nodes; n; n = n->Next)
        if (n->NodesetGiven && n->Number) ForceNodeValue(n, n->Nodeset);
    if ((Mode & MODETRANOP) && !(Mode & MODEUIC))
      for (TNode* n = Nodes; n; n = n->Next)
        if (n->ICGiven && n->Number) ForceNodeValue(n, n->IC);
  }
  Statistics->AddLoadTime(ElapsedSeconds() - start);
  return rcOk;
}

// Clears the entries of a row that multiply node voltages, keeps those of branch currents, and
// tells whether there is any of the latter. ForceNodeValue chooses its weight by the answer.
bool ZeroNoncurrentRow(TAbstractMatrixFrame* matrix, TNode* nodes, int32_t row) {
  bool branchColumn = false;
  for (TNode* n = nodes; n; n = n->Next) {
    TMatrixElement* element = matrix->FindElement(row, n->Number, false);
    if (!element) continue;
    if (n->Type == 0) element->Real = 0.0;
    else branchColumn = true;
  }
  return branchColumn;
}

// Rebuilds everything at each call, with no constant part kept. The solution is complex, so both
// right-hand sides are cleared; the shunt is a plain conductance and goes into the real part only.
int32_t TCircuit::AcLoad() {
  int32_t size = Matrix ? Matrix->GetSize() : 0;
  if (Rhs) std::fill(Rhs, Rhs + size + 1, 0.0);
  if (Irhs) std::fill(Irhs, Irhs + size + 1, 0.0);
  if (Matrix) Matrix->Clear();
  if (int32_t code = EachDeviceType(
          [this](TAbstractDeviceInfo* info, TDeviceModelList* models) { return info->AcLoad(models, this); }))
    return code;
  const TConvergenceAidData& aid = *ConvergenceAid;
  if (aid.ShuntEnabled)
    for (int32_t i = 0; i < aid.ShuntNodeCount; ++i)
      if (aid.ShuntDiagonals[i]) aid.ShuntDiagonals[i]->Real += aid.ShuntConductance;
  return rcOk;
}

int32_t TCircuit::PzLoad(const TComplex& s) {
  int32_t size = Matrix ? Matrix->GetSize() : 0;
  if (Rhs) std::fill(Rhs, Rhs + size + 1, 0.0);
  if (Irhs) std::fill(Irhs, Irhs + size + 1, 0.0);
  if (Matrix) Matrix->Clear();
  if (int32_t code = EachDeviceType(
          [&](TAbstractDeviceInfo* info, TDeviceModelList* models) { return info->PzLoad(models, this, s); }))
    return code;
  // The output column gives way to the drive at the input, so that the
  // determinant is the numerator (zeros) or the denominator (poles).
  auto* pz = dynamic_cast<TPZAN*>(CurrentJob);
  if (!pz || !Matrix) return rcOk;
  // Has to precede ZeroColumn, which wipes the very values that are added here.
  if (pz->BalanceColumn && pz->SolutionColumn) Matrix->AddColumn(pz->BalanceColumn, pz->SolutionColumn);
  if (pz->SolutionColumn) Matrix->ZeroColumn(pz->SolutionColumn);
  // Both drive elements lie in the solution column, so they can be written only after it was
  // zeroed.
  if (pz->DrivePos) pz->DrivePos->Real = 1.0;
  if (pz->DriveNeg) pz->DriveNeg->Real = -1.0;
  return rcOk;
}

// Starts from an empty matrix, because the devices request their elements through PzSetup here
// rather than through Setup. It also picks the column that PzLoad replaces at each trial
// frequency.
int32_t TCircuit::PzSetup(int32_t solutionKind) {
  ReleaseSolver();
  if (int32_t code = CreateSolverMatrix()) return code;
  NumStates = 0;
  TAbstractMatrixFrame* matrix = Matrix;
  if (int32_t code = EachDeviceType([&](TAbstractDeviceInfo* info, TDeviceModelList* models) {
        return info->PzSetup(matrix, models, NumStates, this);
      }))
    return code;
  if (auto* pz = dynamic_cast<TPZAN*>(CurrentJob)) {
    int32_t inPos = pz->InputPos, inNeg = pz->InputNeg, outPos = 0, outNeg = 0;
    if (solutionKind == 2) {
      outPos = pz->OutputPos;
      outNeg = pz->OutputNeg;
    } else if (pz->InputType == TPZAN::itVoltage) {
      // Poles of a voltage drive: the input port itself is the output.
      outPos = inPos;
      outNeg = inNeg;
    } else {
      // Poles of a current drive need no replacement: solution and balance stay 0, both drive
      // pointers become null, and PzLoad leaves the matrix as the devices stamped it.
      inPos = inNeg = 0;
    }
    int32_t solution = 0, balance = 0;
    // With the positive output at ground, the negative one is solved for and the input is swapped
    // to make up for the sign. Output 0, 3 with input 1, 2 gives solution column 3, the positive
    // drive in row 2 and the negative one in row 1.
    if (outPos) {
      solution = outPos;
      balance = outNeg;
    } else {
      solution = outNeg;
      std::swap(inPos, inNeg);
    }
    // Index 0 is ground, which has no equation, so that side of the drive is left out.
    pz->DrivePos = inPos && solution ? Matrix->GetElement(inPos, solution) : nullptr;
    pz->DriveNeg = inNeg && solution ? Matrix->GetElement(inNeg, solution) : nullptr;
    pz->SolutionColumn = solution;
    pz->BalanceColumn = balance;
    pz->OrderingSign = 1;
  }
  // Comes last, since the vectors are sized by the finished matrix.
  return AllocateSolverVectors();
}

// Rhs serves here as a vector of starting node voltages, not as the right-hand side of an
// equation.
int32_t TCircuit::SetInitialConditions() {
  int32_t size = Matrix ? Matrix->GetSize() : 0;
  if (Rhs) std::fill(Rhs, Rhs + size + 1, 0.0);
  for (TNode* n = Nodes; n; n = n->Next) {
    if (!n->NodesetGiven && !n->ICGiven) continue;
    // Kept in the node, so that ForceNodeValue does not have to look up the element at each
    // iteration.
    if (!n->Diagonal && Matrix) n->Diagonal = Matrix->GetElement(n->Number, n->Number);
    if (!n->Diagonal) return rcOutOfMemory;
    if (n->NodesetGiven) {
      HadNodeset = true;
      if (Rhs) Rhs[n->Number] = n->Nodeset;
    }
    // Written after the nodeset, so the initial condition wins on a node that has both.
    if (n->ICGiven && Rhs) Rhs[n->Number] = n->IC;
  }
  // Only a run that starts from the given conditions, without an operating point, lets the devices
  // pick up their own from the node values just written.
  if (Mode & MODEUIC)
    return EachDeviceType(
        [this](TAbstractDeviceInfo* info, TDeviceModelList* models) { return info->SetIC(models, this); });
  return rcOk;
}

int32_t TCircuit::Accept() {
  return EachDeviceType(
      [this](TAbstractDeviceInfo* info, TDeviceModelList* models) { return info->Accept(models, this); });
}

// Stops at the first type that is not satisfied and returns 1 for it, or the code of an error.
// HoldingType then names that type; after a result of 0 it is merely the last one tested.
int32_t TCircuit::ConvergenceTest() {
  for (std::size_t type = 0; type < ModelLists.size(); ++type) {
    TDeviceModelList* models = ModelLists[type].get();
    if (models->Count() == 0) continue;
    HoldingType = int32_t(type);
    if (int32_t code = DeviceTypes[type]->ConvTest(models, this)) return code;
    if (NonConvergence) return 1;
  }
  return 0;
}

int32_t TCircuit::FindBranch(const char* name) {
  return EachDeviceType(
      [&](TAbstractDeviceInfo* info, TDeviceModelList* models) { return info->FindBranch(models, this, name); });
}

// Every type may lower the limit, and the step can at most double. From a step of 1 ns, a limit of
// 5 ns gives 2 ns and a limit of 0.5 ns gives 0.5 ns.
int32_t TCircuit::Truncate(double& timeStep) {
  double limit = std::numeric_limits<double>::infinity();
  TruncatingType = -1;
  int32_t code = rcOk;
  for (std::size_t type = 0; type < ModelLists.size() && !code; ++type) {
    TDeviceModelList* models = ModelLists[type].get();
    if (models->Count() == 0) continue;
    const double before = limit;
    code = DeviceTypes[type]->Trunc(models, this, limit);
    // Each further lowering replaces the type, so the one left at the end set the tightest limit;
    // -1 means that no type set one.
    if (limit < before) TruncatingType = int32_t(type);
  }
  timeStep = std::min(limit, 2.0 * timeStep);
  return code;
}

std::string TCircuit::KindName(int32_t type) const {
  std::string name;
  if (type >= 0 && size_t(type) < DeviceTypes.size() && DeviceTypes[type]) DeviceTypes[type]->GetName(name);
  return name;
}

// The devices go first and the two circuit totals follow, both when names are opened and when
// values are written. The shared order is what keeps each value under its name.
int32_t TCircuit::Noise(int32_t mode, int32_t operation, TNoiseData* data) {
  double outputDensity = 0.0;
  if (int32_t code = EachDeviceType([&](TAbstractDeviceInfo* info, TDeviceModelList* models) {
        return info->Noise(mode, operation, models, this, data, outputDensity);
      }))
    return code;
  const auto* job = dynamic_cast<const TAbstractNoiseAnalysis*>(CurrentJob);
  auto append = [&](double value) {
    // Writes nothing once the vector is full or while there is none, so the count cannot pass the
    // number of announced names.
    if (data->OutputVector && data->OutputNumber < data->PlotCount) data->OutputVector[data->OutputNumber++] = value;
  };
  switch (operation) {
    case NoiseOpen: {
      std::string names[2];
      if (mode == NoiseDensityMode) {
        const std::string output = job ? job->GetOutputName() : "";
        names[0] = "NO(" + output + ")";
        names[1] = "NI(" + output + ")";
      } else if (mode == NoiseIntegratedMode) {
        names[0] = "Total_on";
        names[1] = "Total_in";
      } else {
        return rcInternalFailure;
      }
      for (const std::string& name : names)
        if (int32_t code = devkit::AddNoiseOutputName(this, data, name.c_str())) return code;
      // Done after the device names and the two totals are in, because PlotCount is only then the
      // full number of columns.
      void* vector = EngineRealloc(data->OutputVector, static_cast<std::ptrdiff_t>(data->PlotCount) *
                                                           static_cast<std::ptrdiff_t>(sizeof(double)));
      if (!vector) return rcOutOfMemory;
      data->OutputVector = static_cast<double*>(vector);
      return rcOk;
    }
    case NoiseCalculate: {
      if (mode == NoiseDensityMode) {
        // With a summary, only the summary points are output.
        if (job && job->GetPointsPerSummary() != 0 && !data->SummaryFlag) return rcOk;
        append(outputDensity);
        // Refers the output density back to the input: with a gain of 10 the factor is 0.01, and
        // 4e-16 becomes 4e-18.
        append(outputDensity * data->InverseGainSquared);
        TRealValue frequency(data->Frequency);
        TRealVectorValue outputs(data->OutputNumber, data->OutputVector);
        return AppendData(data->Plot, &frequency, &outputs);
      }
      if (mode == NoiseIntegratedMode) {
        append(data->OutputNoise);
        append(data->InputNoise);
        TRealVectorValue outputs(data->OutputNumber, data->OutputVector);
        // Integrated totals belong to no single frequency, so there is no scale value to pass.
        return AppendData(data->Plot, nullptr, &outputs);
      }
      return rcInternalFailure;
    }
    case NoiseClose:
      EndPlot(data->Plot);
      data->Plot = nullptr;
      EngineFreeAndNil(data->NameList);
      EngineFreeAndNil(data->OutputVector);
      data->PlotCount = data->OutputNumber = 0;
      return rcOk;
    default: return rcInternalFailure;
  }
}

// Turns a stored charge into a conductance geq and a current ceq, so that the device current at
// this iteration is geq * v + ceq.
int32_t TCircuit::Integrate(double& geq, double& ceq, int32_t stateIndex, double capacitance) {
  if (IntegrateState(geq, ceq, stateIndex, capacitance)) return rcOk;  // the trapezoidal rule
  // Each charge is followed by its current in the next slot, so the two indices always differ by
  // one.
  const int32_t q = stateIndex, ccap = stateIndex + 1;
  double* s0 = States[0];
  switch (IntegrateMethod) {
    // Method 1 gets here only when IntegrateState has declined it, which leaves an unusable order
    // as the cause.
    case 1: SetEngineErrorText("Illegal integration order"); return rcIllegalIntegrationOrder;
    case 2:
      s0[ccap] = 0.0;
      if (Order < 1 || Order > 6) return rcIllegalIntegrationOrder;
      // Sums the present charge and those of the last Order points, each with its own coefficient;
      // this is why a higher order needs more state vectors.
      for (int32_t i = Order; i >= 0; --i) s0[ccap] += Ag[i] * States[i][q];
      break;
    default: SetEngineErrorText("Unknown integration method"); return rcUnknownIntegrationMethod;
  }
  // With order 1, Ag of 1e9 and -1e9, charge 3e-12 now and 2e-12 before, the current is 1e-3 and
  // ceq is -2e-3. A capacitance of 1e-12 gives geq 1e-3, and at 3 V the sum is 1e-3 again.
  ceq = s0[ccap] - Ag[0] * s0[q];
  geq = Ag[0] * capacitance;
  return rcOk;
}

// Tasks and jobs -------------------------------------------------------------

int32_t TCircuit::NewTask(std::unique_ptr<TAbstractTask>& task) {
  task = std::make_unique<TTask>();
  return rcOk;
}

int32_t TCircuit::NewAnalysis(int32_t type, const char* name, TAbstractTask* task, TAbstractJob*& job) {
  if (!task) return rcBadParameter;
  // The options job already belongs to the task, so it is only named and handed out, and nothing
  // joins the job list.
  if (type == jtOptions) {
    job = task->GetOptions();
    job->SetName(name);
    return rcOk;
  }
  std::unique_ptr<TAbstractJob> created;
  if (int32_t code = CreateAnalysisJob(type, created)) return code;
  created->SetName(name);
  job = task->GetJobs()->InsertFirst(std::move(created));
  return rcOk;
}

int32_t TCircuit::SetAnalysisParam(TAbstractJob* job, int32_t id, TAbstractValue* value) {
  return job ? job->SetParam(this, id, value) : rcBadParameter;
}

// Resolves the keyword to an id through the job's own table, ignoring case, and then goes the same
// way as SetAnalysisParam. The first match wins.
int32_t TCircuit::SetAnalysisParamByName(TAbstractJob* job, const char* keyword, TAbstractValue* value) {
  if (!job || !keyword) return rcBadParameter;
  const TParameterDescriptor* table = job->GetParamTable();
  for (int32_t i = 0; i < job->GetParamCount(); ++i)
    if (table[i].Keyword && CiEqual(table[i].Keyword, keyword)) return job->SetParam(this, table[i].Id, value);
  return rcBadParameter;
}

int32_t TCircuit::AskAnalysisParam(TAbstractJob* job, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return job ? job->AskParam(this, id, value) : rcBadParameter;
}

int32_t TCircuit::FindAnalysis(TAbstractJob*& job, TAbstractTask* task, const char* name) {
  if (!task || !name) return rcNotFound;
  if (TAbstractJob* found = task->GetJobs()->Find(name)) {
    job = found;
    return rcOk;
  }
  return rcNotFound;
}

int32_t TCircuit::DeleteTask(std::unique_ptr<TAbstractTask>& task) {
  task.reset();
  return rcOk;
}

// Runs at the start of every DoJobs, so it replaces values set on the circuit in other ways. An
// option takes effect in the solver code only through the member it is copied to here.
void TCircuit::CopyOptions(const TOptionValues& o) {
  Temp = o.Temp;
  NomTemp = o.Tnom;
  MaxOrder = o.MaxOrd;
  IntegrateMethod = o.Method;
  Bypass = o.Bypass;
  DcMaxIter = o.Itl1;
  DcTrcvMaxIter = o.Itl2;
  TranMaxIter = o.Itl4;
  NumSrcSteps = o.SrcSteps;
  NumGminSteps = o.GminSteps;
  MinBreak = o.MinBreak;
  AbsTol = o.AbsTol;
  PivotAbsTol = o.PivTol;
  PivotRelTol = o.PivRel;
  RelTol = o.RelTol;
  ChgTol = o.ChgTol;
  VoltTol = o.VnTol;
  Gmin = o.Gmin;
  DelMin = o.DelMin;
  TrTol = o.TrTol;
  DefaultMosL = o.DefL;
  DefaultMosW = o.DefW;
  DefaultMosAD = o.DefAD;
  DefaultMosAS = o.DefAS;
  FixLimit = o.OldLimit;
  NoOpIter = o.NoOpIter;
  TryToCompact = o.TryToCompact;
  BadMos3 = o.BadMos3;
  KeepOpInfo = o.KeepOpInfo;
}

// Runs the jobs of a task one after the other. A job that fails in Init or Run does not keep the
// later ones from running, and the result is the code of the last that failed.
int32_t TCircuit::DoJobs(bool restart, TAbstractTask* task) {
  if (!task) return rcBadParameter;
  double start = ElapsedSeconds();
  TroubleNode = 0;
  TroubleInstance = nullptr;
  // Has to precede Setup and Temperature, which work with values copied here, Temp among them.
  CopyOptions(task->GetOptions()->Values());
  // A larger maxord than at Setup needs the further state vectors now.
  if (IsSetup && NumStates > 0)
    for (int32_t i = 0; i < StateVectorsInUse(); ++i)
      if (!States[i]) States[i] = NewVector(NumStates);
  if (restart) {
    Delta = 0;
    Time = 0;
    CurrentAnalysis = 0;
    // Without a right-hand side the solver memory is missing, for instance after a Setup that
    // broke off. Unsetup then clears the flag that would otherwise make Setup return at once.
    if (!Rhs)
      if (int32_t code = Unsetup()) return code;
    if (int32_t code = Setup()) return code;
    if (int32_t code = Temperature()) return code;
  }
  // The sort decides the running order, not the order in which the analyses were added.
  task->SortJobs();
  int32_t result = 0;
  TAbstractJobList* jobs = task->GetJobs();
  for (int32_t i = 0; i < jobs->Count(); ++i) {
    TAbstractJob* job = jobs->Get(i);
    CurrentJob = job;
    int32_t code = job->Init(this);
    // Every job starts the event side afresh (queues, statistics, port
    // bindings), also one that applies no initial conditions.
    if (code == 0 && !job->GetDoIc()) code = EVTsetup(this);
    if (code == 0 && job->GetDoIc()) {
      if (Simulation && job->GetName()) Simulation->ShowStatus(job->GetName());
      code = SetInitialConditions();
      if (code == 0) code = EVTsetup(this);
      // Unlike other failures this one ends the whole task, after the time spent so far has been
      // booked.
      if (code) {
        Statistics->AddAnalysisTime(ElapsedSeconds() - start);
        return code;
      }
    }
    if (code == 0) {
      // Made only after Init and the event setup have succeeded, and before Run starts to produce
      // points.
      CreateAnalysisChart(this, job);
      code = job->Run(this, restart);
    }
    if (code) result = code;
  }
  return result;
}
