#pragma once
// The circuit: model lists per device type, nodes and their equation
// numbers, the matrix and solution vectors, the integration state and the
// whole-circuit passes over the device types in table order.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Device.h"
#include "ResultCodes.h"
#include "Statistics.h"
#include "TAbstractCircuit.h"
#include "TAbstractExpressionContext.h"
#include "TAbstractVariable.h"
#include "TConvergenceAidData.h"
#include "TEvtCircuitData.h"
#include "runtime/ProbeTable.h"

class TAbstractSimulator;

// The circuit is also what its expressions are evaluated in: node and branch
// lookups, the previous solution, its variables and the .func functions.
class TCircuit : public TAbstractCircuit, public TAbstractExpressionContext {
public:
  // Takes its device types from the simulator (the engine's current one by
  // default) and becomes the engine's current circuit.
  explicit TCircuit(TAbstractSimulation* simulation, TAbstractSimulator* simulator = nullptr);
  ~TCircuit() override;
  TCircuit(const TCircuit&) = delete;
  TCircuit& operator=(const TCircuit&) = delete;
  const char* ClassName() const override { return "TCircuit"; }

  double GetVariable(const char* name, bool& found, TAbstractVariable*& variable) override;
  double GetVariableValue(const char* name, bool& found) override;
  void SetVariable(const char* name, double value) override;
  void GetComplexVariable(const char* name, bool& found, TComplex& value, TAbstractVariable*& variable) override;
  void GetComplexVariableValue(const char* name, bool& found, TComplex& value) override;
  void SetComplexVariable(const char* name, const TComplex& value) override;

  // The expression context.
  TAbstractNodeFactory* GetNodeFactory() override { return this; }
  int GetNodeEquation(const TNode* node) const override { return node ? node->Number : 0; }
  using TAbstractCircuit::GetRhsOld;
  // 0 before the solution vectors exist and outside them.
  double GetRhsOld(int equation) const override;
  double GetGmin() const override { return Gmin; }
  double GetTime() const override { return Time; }
  uint32_t GetMode() const override { return Mode; }
  TAbstractFunction* FindFunction(const char* name) override;
  void NoteNodeExpression() override { HasNodeExpressions = true; }

  TAbstractSimulation* GetSimulation() const override { return Simulation; }
  int32_t GetModelListCount() const override { return static_cast<int32_t>(ModelLists.size()); }
  TAbstractDeviceModelList* GetModelList(int32_t type) const override;
  TAbstractStatistics* GetStatistics() const override { return Statistics.get(); }
  TAbstractMatrixFrame* GetMatrix() const override { return Matrix; }
  void SetMatrix(TAbstractMatrixFrame* matrix) override { Matrix = matrix; }
  TAbstractJob* GetCurrentJob() const override { return CurrentJob; }
  TAbstractDeviceInstance* GetTroubleInstance() const override { return TroubleInstance; }
  void SetTroubleInstance(TAbstractDeviceInstance* instance) override { TroubleInstance = instance; }
  TEvtCircuitData* GetEventData() const override { return EventData.get(); }
  TConvergenceAidData* GetEnhancementData() const override { return ConvergenceAid.get(); }

  int NewNode(TNode*& node, const char* name) override;
  int NewGroundNode(TNode*& node, const char* name) override;
  int32_t FindNode(TNode*& node, const char* name) override;
  int32_t BindNode(TAbstractDeviceInstance* instance, int32_t terminal, TNode* node) override;
  int32_t InstanceToNode() override { return rcNotFound; }
  int32_t SetNodeParam(TNode* node, int32_t id, TAbstractValue* value) override;
  int32_t AskNodeParam(TNode* node, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  int32_t DeleteNode() override { return -1; }

  int32_t NewInstance(TAbstractDeviceModel* model, TAbstractDeviceInstance*& instance, int32_t lineNumber,
                      const char* name) override;
  int32_t SetInstanceParam(TAbstractDeviceInstance* instance, int32_t id, TAbstractValue* value,
                           int32_t select) override;
  int32_t AskInstanceParam(TAbstractDeviceInstance* instance, int32_t id, std::unique_ptr<TAbstractValue>& value,
                           int32_t select) override;
  int32_t FindInstance(int32_t& type, TAbstractDeviceInstance*& instance, const char* modelName,
                       TAbstractDeviceModel* model, const char* name) override;
  int32_t DeleteInstance() override { return rcNotSupported; }
  double MaxSourceFrequency() override;
  int32_t NewModel(int32_t type, TAbstractDeviceModel*& model, int32_t lineNumber, const char* name) override;
  int32_t SetModelParam(TAbstractDeviceModel* model, int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractDeviceModel* model, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  int32_t FindModel(int32_t& type, TAbstractDeviceModel*& model, const char* name) override;
  int32_t DeleteModel() override { return rcNotSupported; }
  int32_t FindDeviceOrModel(const char* name, TAbstractDeviceInstance*& instance,
                            TAbstractDeviceModel*& model) override;
  std::string GetNodeName(int32_t number) const override;

  int32_t NewTask(std::unique_ptr<TAbstractTask>& task) override;
  int32_t NewAnalysis(int32_t type, const char* name, TAbstractTask* task, TAbstractJob*& job) override;
  int32_t SetAnalysisParam(TAbstractJob* job, int32_t id, TAbstractValue* value) override;
  int32_t SetAnalysisParamByName(TAbstractJob* job, const char* keyword, TAbstractValue* value) override;
  int32_t AskAnalysisParam(TAbstractJob* job, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  int32_t FindAnalysis(TAbstractJob*& job, TAbstractTask* task, const char* name) override;
  int32_t FindTask() override { return rcNotSupported; }
  int32_t DeleteTask(std::unique_ptr<TAbstractTask>& task) override;
  int32_t DoJobs(bool restart, TAbstractTask* task) override;

  std::unique_ptr<TAbstractValue> if_getparam(int32_t type, TAbstractDeviceInstance* instance, int32_t index,
                                              const TParameterDescriptor& descriptor,
                                              TAbstractDeviceModel* model) override;
  char* NonConvergenceMessage(const char* routine) override;

  int32_t SetInitialConditions() override;
  int32_t Accept() override;
  int32_t ConvergenceTest() override;
  int32_t FindBranch(const char* name) override;
  int32_t Load() override;
  int32_t AcLoad() override;
  int32_t PzLoad(const TComplex& s) override;
  int32_t Noise(int32_t mode, int32_t operation, TNoiseData* data) override;
  int32_t PzSetup(int32_t solutionKind) override;
  int32_t Setup() override;
  int32_t Temperature() override;
  int32_t Truncate(double& timeStep) override;
  std::string HoldingKind() const override { return KindName(HoldingType); }
  std::string TruncatingKind() const override { return KindName(TruncatingType); }
  int32_t Unsetup() override;
  int32_t Integrate(double& geq, double& ceq, int32_t stateIndex, double capacitance) override;

  TNode* AllocNode() override;
  void FreeNode(TNode* node) override;
  int32_t LinkNode(TNode* node) override;
  TNode* FindNodeByNumber(int32_t number) const override;

  // Solver memory. Setup and PzSetup make the solution vectors for the
  // matrix they built, so the iterations take them as given.
  int32_t CreateSolverMatrix();
  void ReleaseSolver();
  int32_t AllocateSolverVectors();

private:
  TAbstractDeviceInfo* DeviceType(int32_t type) const;
  bool TypeInRange(int32_t type) const { return type >= 0 && type < GetModelListCount(); }
  // Calls pass(info, models) for every type with models, in table order,
  // and answers the first nonzero code.
  template <class Pass>
  int32_t EachDeviceType(Pass pass);
  bool EnsureGround(const char* name);
  void FreeStateVectors();
  // Vectors 0 to maxord + 1, and at least 0 to 3: the transient writes
  // vectors 2 and 3 whatever the order limit.
  int32_t StateVectorsInUse() const { return std::min(std::max(MaxOrder + 2, 4), CircuitStateVectors); }
  void FreeSolutionVectors();
  void ForceNodeValue(TNode* node, double value);
  // The constant stamps of a transient load, loaded or restored; answers the
  // part the device types load next (lpRest, or lpWhole into a cleared matrix).
  int32_t PrepareConstantStamps(int32_t& code);
  void CopyOptions(const TOptionValues& options);
  TAbstractVariableList* Variables() const;
  // Index of the named variable in the list, -1 when absent.
  int32_t VariableIndex(const char* name) const;

  TAbstractSimulation* Simulation;
  std::vector<TAbstractDeviceInfo*> DeviceTypes;  // not owned
  std::vector<std::unique_ptr<TDeviceModelList>> ModelLists;
  std::unique_ptr<TStatistics> Statistics;
  TAbstractMatrixFrame* Matrix = nullptr;
  // Matrices the circuit made; a released one stays until the circuit goes,
  // since the shunt diagonals may still point into it.
  std::vector<std::unique_ptr<TAbstractMatrixFrame>> Matrices;
  std::vector<std::unique_ptr<TNode>> NodeStore;
  TAbstractJob* CurrentJob = nullptr;
  TAbstractDeviceInstance* TroubleInstance = nullptr;
  // the device types of HoldingKind and TruncatingKind, -1 for none
  int32_t HoldingType = -1, TruncatingType = -1;
  std::string KindName(int32_t type) const;
  // What the constant stamps last kept in the matrix follow from: a load
  // whose inputs are the same restores them instead of stamping them.
  struct TConstantStampsKey {
    uint32_t Mode = 0;
    uint64_t Ag0 = 0;
    double Temp = 0, NomTemp = 0;
    uint64_t Parameters = 0;
    bool operator==(const TConstantStampsKey&) const = default;
  };
  TConstantStampsKey ConstantKey;
  bool ConstantKeyHeld = false;
  bool ConstantStampsVary = false;  // under that key some instance's stamps vary
  uint64_t ParameterChanges = 0;    // parameters set, temperatures applied, setups
  std::unique_ptr<TEvtCircuitData> EventData;
  std::unique_ptr<TConvergenceAidData> ConvergenceAid;
  // Instances by model and interned name (an instance's own, which it keeps
  // as long as the circuit holds it): duplicate names are found without a
  // scan, whatever the deck's size, for a word or two an instance.
  static std::size_t InstanceHash(const TAbstractDeviceModel* model, const char* name) {
    const auto h = reinterpret_cast<std::uintptr_t>(model) * 0x9e3779b97f4a7c15ull ^
                   reinterpret_cast<std::uintptr_t>(name) * 0xc2b2ae3d27d4eb4full;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  static std::size_t InstanceHash(const TAbstractDeviceInstance* instance) {
    return InstanceHash(instance->GetModel(), instance->GetName());
  }
  TProbeTable<TAbstractDeviceInstance*> InstanceIndex;
};

// Clears the voltage-node entries of a row; true when a branch column has
// an entry in it.
bool ZeroNoncurrentRow(TAbstractMatrixFrame* matrix, TNode* nodes, int32_t row);
