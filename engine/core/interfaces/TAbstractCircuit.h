#pragma once
// The circuit as every engine unit sees it. The numbers that devices and the
// solver read and write on every iteration (state and solution vectors, mode
// word, integration state, tolerances, limits) are plain fields with inline
// accessors; objects and routines are virtual. TCircuit implements it.
#include <cstdint>
#include <memory>
#include <string>

#include "TAbstractDeviceInfo.h"
#include "TAbstractJob.h"
#include "TAbstractNodeFactory.h"
#include "TComplex.h"
#include "TNode.h"
#include "TPellarObject.h"

class TAbstractSimulation;
class TAbstractMatrixFrame;
class TAbstractStatistics;
class TAbstractValue;
class TAbstractVariable;
struct TEvtCircuitData;
struct TConvergenceAidData;
struct TNoiseData;

// Mode bits.
enum : uint32_t {
  MODETRAN = 0x1,
  MODEAC = 0x2,
  MODEDCOP = 0x10,
  MODETRANOP = 0x20,
  MODEDCTRANCURVE = 0x40,
  MODEDC = 0x70,
  MODEACOP = 0x80,
  MODEINITFLOAT = 0x100,
  MODEINITJCT = 0x200,
  MODEINITFIX = 0x400,
  MODEINITSMSIG = 0x800,
  MODEINITTRAN = 0x1000,
  MODEINITPRED = 0x2000,
  MODEINITMASK = 0x3F00,
  MODEUIC = 0x10000,
};

// The parts of a load, for the device types that split theirs
// (TAbstractDeviceInfo::SplitsConstantStamps): the whole of it, the constant
// matrix stamps alone, or all but those.
enum : int32_t { lpWhole = 0, lpConstantStamps = 1, lpRest = 2 };

// Solver state bits.
enum : int32_t {
  NISHOULDREORDER = 0x1,
  NIUNINITIALIZED = 0x4,
  NIACSHOULDREORDER = 0x10,
  NIPZSHOULDREORDER = 0x200,
  NIDIDPREORDER = 0x100,
};

// Bits of the current-analysis word (0: none in progress). The core sets only
// the AC and transient bits; device asks also test the other two.
constexpr int32_t kOpInProgress = 1;
constexpr int32_t kDcTransferInProgress = 2;
constexpr int32_t kAcInProgress = 4;
constexpr int32_t kTransientInProgress = 8;

constexpr int32_t CircuitStateVectors = 8;
constexpr int32_t CircuitHistory = 7;

class TAbstractCircuit : public TPellarObject, public TAbstractNodeFactory {
public:
  const char* ClassName() const override { return "TAbstractCircuit"; }

  // Variables for expressions: "time", "temp" (degrees Celsius), "vt" and
  // "gmin", then the simulation's .param variables; names ignore case.
  virtual double GetVariable(const char* name, bool& found, TAbstractVariable*& variable) = 0;
  virtual double GetVariableValue(const char* name, bool& found) = 0;
  // Sets "temp" or an existing variable; creates nothing.
  virtual void SetVariable(const char* name, double value) = 0;
  virtual void GetComplexVariable(const char* name, bool& found, TComplex& value, TAbstractVariable*& variable) = 0;
  virtual void GetComplexVariableValue(const char* name, bool& found, TComplex& value) = 0;
  virtual void SetComplexVariable(const char* name, const TComplex& value) = 0;

  // Objects of the circuit.
  virtual TAbstractSimulation* GetSimulation() const = 0;
  // One model list per registered device type, index = device type number.
  virtual int32_t GetModelListCount() const = 0;
  virtual TAbstractDeviceModelList* GetModelList(int32_t type) const = 0;
  virtual TAbstractStatistics* GetStatistics() const = 0;
  virtual TAbstractMatrixFrame* GetMatrix() const = 0;
  virtual void SetMatrix(TAbstractMatrixFrame* matrix) = 0;
  virtual TAbstractJob* GetCurrentJob() const = 0;
  virtual TAbstractDeviceInstance* GetTroubleInstance() const = 0;
  virtual void SetTroubleInstance(TAbstractDeviceInstance* instance) = 0;
  virtual TEvtCircuitData* GetEventData() const = 0;
  virtual TConvergenceAidData* GetEnhancementData() const = 0;

  // Hot-path fields.
  double* GetState(int i) const { return States[i]; }
  void SetState(int i, double* vector) { States[i] = vector; }
  double GetTime() const { return Time; }
  void SetTime(double t) { Time = t; }
  double GetDelta() const { return Delta; }
  void SetDelta(double d) { Delta = d; }
  double GetDeltaOld(int i) const { return DeltaOld[i]; }
  void SetDeltaOld(int i, double d) { DeltaOld[i] = d; }
  double GetTemp() const { return Temp; }
  double GetNomTemp() const { return NomTemp; }
  double GetVt() const { return Vt; }
  double GetAg(int i) const { return Ag[i]; }
  void SetAg(int i, double value) { Ag[i] = value; }
  const double* GetAgs() const { return Ag; }
  int32_t GetOrder() const { return Order; }
  void SetOrder(int32_t order) { Order = order; }
  int32_t GetMaxOrder() const { return MaxOrder; }
  int32_t GetIntegrateMethod() const { return IntegrateMethod; }
  int32_t GetNiState() const { return NiState; }
  void SetNiState(int32_t state) { NiState = state; }
  double* GetRhs() const { return Rhs; }
  void SetRhs(double* v) { Rhs = v; }
  double* GetRhsOld() const { return RhsOld; }
  void SetRhsOld(double* v) { RhsOld = v; }
  double* GetRhsSpare() const { return RhsSpare; }
  void SetRhsSpare(double* v) { RhsSpare = v; }
  double* GetIrhs() const { return Irhs; }
  void SetIrhs(double* v) { Irhs = v; }
  double* GetIrhsOld() const { return IrhsOld; }
  void SetIrhsOld(double* v) { IrhsOld = v; }
  double* GetIrhsSpare() const { return IrhsSpare; }
  void SetIrhsSpare(double* v) { IrhsSpare = v; }
  double* GetRhsOp() const { return RhsOp; }
  void SetRhsOp(double* v) { RhsOp = v; }
  double* GetSenRhs() const { return SenRhs; }
  double* GetSenIrhs() const { return SenIrhs; }
  int32_t GetMaxEqNum() const { return MaxEqNum; }
  void SetMaxEqNum(int32_t n) { MaxEqNum = n; }
  int32_t GetCurrentAnalysis() const { return CurrentAnalysis; }
  void SetCurrentAnalysis(int32_t a) { CurrentAnalysis = a; }
  TNode* GetNodes() const { return Nodes; }
  void SetNodes(TNode* node) { Nodes = node; }
  TNode* GetLastNode() const { return LastNode; }
  void SetLastNode(TNode* node) { LastNode = node; }
  int32_t GetNumStates() const { return NumStates; }
  void SetNumStates(int32_t n) { NumStates = n; }
  uint32_t GetMode() const { return Mode; }
  void SetMode(uint32_t mode) { Mode = mode; }
  int32_t GetLoadPart() const { return LoadPart; }
  // A type's constant part met an instance whose stamps cannot be held
  // (an expression-valued one): the load is done whole.
  void SetStampsVary() { StampsVary = true; }
  int32_t GetBypass() const { return Bypass; }
  int32_t GetDcMaxIter() const { return DcMaxIter; }
  int32_t GetDcTrcvMaxIter() const { return DcTrcvMaxIter; }
  int32_t GetTranMaxIter() const { return TranMaxIter; }
  int32_t GetBreakCount() const { return BreakCount; }
  void SetBreakCount(int32_t n) { BreakCount = n; }
  int32_t GetBreakFlag() const { return BreakFlag; }
  void SetBreakFlag(int32_t f) { BreakFlag = f; }
  double GetSaveDelta() const { return SaveDelta; }
  void SetSaveDelta(double d) { SaveDelta = d; }
  double GetMinBreak() const { return MinBreak; }
  void SetMinBreak(double d) { MinBreak = d; }
  double* GetBreaks() const { return Breaks; }
  void SetBreaks(double* b) { Breaks = b; }
  double GetAbsTol() const { return AbsTol; }
  double GetPivotAbsTol() const { return PivotAbsTol; }
  double GetPivotRelTol() const { return PivotRelTol; }
  double GetRelTol() const { return RelTol; }
  double GetChgTol() const { return ChgTol; }
  double GetVoltTol() const { return VoltTol; }
  double GetGmin() const { return Gmin; }
  double GetDelMin() const { return DelMin; }
  void SetDelMin(double d) { DelMin = d; }
  double GetTrTol() const { return TrTol; }
  double GetFinalTime() const { return FinalTime; }
  void SetFinalTime(double t) { FinalTime = t; }
  double GetStep() const { return Step; }
  void SetStep(double s) { Step = s; }
  double GetMaxStep() const { return MaxStep; }
  void SetMaxStep(double s) { MaxStep = s; }
  double GetInitTime() const { return InitTime; }
  void SetInitTime(double t) { InitTime = t; }
  double GetOmega() const { return Omega; }
  void SetOmega(double w) { Omega = w; }
  double GetSrcFact() const { return SrcFact; }
  void SetSrcFact(double f) { SrcFact = f; }
  double GetDiagGmin() const { return DiagGmin; }
  void SetDiagGmin(double g) { DiagGmin = g; }
  int32_t GetNumSrcSteps() const { return NumSrcSteps; }
  int32_t GetNumGminSteps() const { return NumGminSteps; }
  int32_t GetNonConvergence() const { return NonConvergence; }
  void SetNonConvergence(int32_t n) { NonConvergence = n; }
  double GetDefaultMosL() const { return DefaultMosL; }
  double GetDefaultMosW() const { return DefaultMosW; }
  double GetDefaultMosAD() const { return DefaultMosAD; }
  double GetDefaultMosAS() const { return DefaultMosAS; }
  bool GetHadNodeset() const { return HadNodeset; }
  bool GetFixLimit() const { return FixLimit; }
  bool GetNoOpIter() const { return NoOpIter; }
  bool GetIsSetup() const { return IsSetup; }
  void* GetSensitivityInfo() const { return SensitivityInfo; }
  double* GetTimePoints() const { return TimePoints; }
  void SetTimePoints(double* p) { TimePoints = p; }
  double* GetDeltaList() const { return DeltaList; }
  int32_t GetTimeListSize() const { return TimeListSize; }
  void SetTimeListSize(int32_t n) { TimeListSize = n; }
  int32_t GetTimeIndex() const { return TimeIndex; }
  void SetTimeIndex(int32_t i) { TimeIndex = i; }
  int32_t GetSizeIncrement() const { return SizeIncrement; }
  void SetSizeIncrement(int32_t n) { SizeIncrement = n; }
  bool GetTryToCompact() const { return TryToCompact; }
  bool GetBadMos3() const { return BadMos3; }
  bool GetKeepOpInfo() const { return KeepOpInfo; }
  int32_t GetTroubleNode() const { return TroubleNode; }
  void SetTroubleNode(int32_t n) { TroubleNode = n; }
  bool GetHasNodeExpressions() const { return HasNodeExpressions; }
  void SetHasNodeExpressions(bool b) { HasNodeExpressions = b; }

  // Node operations; codes: 0, 2 exists, 6 bad terminal, 7 bad parameter,
  // 8 out of memory, 14 not found.
  int NewNode(TNode*& node, const char* name) override = 0;
  int NewGroundNode(TNode*& node, const char* name) override = 0;
  virtual int32_t FindNode(TNode*& node, const char* name) = 0;
  virtual int32_t BindNode(TAbstractDeviceInstance* instance, int32_t terminal, TNode* node) = 0;
  virtual int32_t InstanceToNode() = 0;
  virtual int32_t SetNodeParam(TNode* node, int32_t id, TAbstractValue* value) = 0;
  virtual int32_t AskNodeParam(TNode* node, int32_t id, std::unique_ptr<TAbstractValue>& value) = 0;
  virtual int32_t DeleteNode() = 0;
  // Node records for the devices' internal nodes and branch equations: a
  // new unlinked node (nil when memory runs out), its release while still
  // unlinked, linking (next equation number; ground made first), lookup.
  virtual TNode* AllocNode() = 0;
  virtual void FreeNode(TNode* node) = 0;
  virtual int32_t LinkNode(TNode* node) = 0;
  virtual TNode* FindNodeByNumber(int32_t number) const = 0;

  // Instances and models. The instance and model out-arguments receive an
  // existing object with code 2.
  virtual int32_t NewInstance(TAbstractDeviceModel* model, TAbstractDeviceInstance*& instance, int32_t lineNumber,
                              const char* name) = 0;
  virtual int32_t SetInstanceParam(TAbstractDeviceInstance* instance, int32_t id, TAbstractValue* value,
                                   int32_t select) = 0;
  virtual int32_t AskInstanceParam(TAbstractDeviceInstance* instance, int32_t id,
                                   std::unique_ptr<TAbstractValue>& value, int32_t select) = 0;
  virtual int32_t FindInstance(int32_t& type, TAbstractDeviceInstance*& instance, const char* modelName,
                               TAbstractDeviceModel* model, const char* name) = 0;
  virtual int32_t DeleteInstance() = 0;
  virtual double MaxSourceFrequency() = 0;
  virtual int32_t NewModel(int32_t type, TAbstractDeviceModel*& model, int32_t lineNumber, const char* name) = 0;
  virtual int32_t SetModelParam(TAbstractDeviceModel* model, int32_t id, TAbstractValue* value) = 0;
  virtual int32_t AskModelParam(TAbstractDeviceModel* model, int32_t id, std::unique_ptr<TAbstractValue>& value) = 0;
  virtual int32_t FindModel(int32_t& type, TAbstractDeviceModel*& model, const char* name) = 0;
  virtual int32_t DeleteModel() = 0;
  // Type number of the named instance or model, -1 when none.
  virtual int32_t FindDeviceOrModel(const char* name, TAbstractDeviceInstance*& instance,
                                    TAbstractDeviceModel*& model) = 0;
  virtual std::string GetNodeName(int32_t number) const = 0;

  // Tasks and jobs. NewTask replaces the task passed; a job belongs to its
  // task (the options job is the task's own).
  virtual int32_t NewTask(std::unique_ptr<TAbstractTask>& task) = 0;
  virtual int32_t NewAnalysis(int32_t type, const char* name, TAbstractTask* task, TAbstractJob*& job) = 0;
  virtual int32_t SetAnalysisParam(TAbstractJob* job, int32_t id, TAbstractValue* value) = 0;
  virtual int32_t SetAnalysisParamByName(TAbstractJob* job, const char* keyword, TAbstractValue* value) = 0;
  virtual int32_t AskAnalysisParam(TAbstractJob* job, int32_t id, std::unique_ptr<TAbstractValue>& value) = 0;
  virtual int32_t FindAnalysis(TAbstractJob*& job, TAbstractTask* task, const char* name) = 0;
  virtual int32_t FindTask() = 0;
  virtual int32_t DeleteTask(std::unique_ptr<TAbstractTask>& task) = 0;
  // Copies the options into the circuit, sorts the jobs, initialises and
  // runs each; the last nonzero code.
  virtual int32_t DoJobs(bool restart, TAbstractTask* task) = 0;

  // A parameter of the instance (when given) or else the model, for the
  // control language: a new value, or nil after reporting the code.
  virtual std::unique_ptr<TAbstractValue> if_getparam(int32_t type, TAbstractDeviceInstance* instance, int32_t index,
                                                      const TParameterDescriptor& descriptor,
                                                      TAbstractDeviceModel* model) = 0;
  // Where and why the current job failed to converge, on the engine heap
  // (the caller frees it); nil when no job is current.
  virtual char* NonConvergenceMessage(const char* routine) = 0;

  // Whole-circuit passes over the device types in table order.
  virtual int32_t SetInitialConditions() = 0;
  virtual int32_t Accept() = 0;
  virtual int32_t ConvergenceTest() = 0;
  virtual int32_t FindBranch(const char* name) = 0;
  virtual int32_t Load() = 0;
  virtual int32_t AcLoad() = 0;
  virtual int32_t PzLoad(const TComplex& s) = 0;
  virtual int32_t Noise(int32_t mode, int32_t operation, TNoiseData* data) = 0;
  virtual int32_t PzSetup(int32_t solutionKind) = 0;
  virtual int32_t Setup() = 0;
  virtual int32_t Temperature() = 0;
  virtual int32_t Truncate(double& timeStep) = 0;
  // The device kind whose load or convergence test last held a Newton
  // iteration back, and the one whose truncation test set the last step
  // limit ("" for none): where the statistics count the step control's work.
  virtual std::string HoldingKind() const { return {}; }
  virtual std::string TruncatingKind() const { return {}; }
  virtual int32_t Unsetup() = 0;
  // Integrates the state at stateIndex (charge; its current follows it).
  virtual int32_t Integrate(double& geq, double& ceq, int32_t stateIndex, double capacitance) = 0;
  // Integrate for the trapezoidal rule at order 1 or 2, inline for the
  // loads that integrate instance by instance; false (nothing done) leaves
  // every other method and order to Integrate.
  bool IntegrateState(double& geq, double& ceq, int32_t stateIndex, double capacitance) {
    if (IntegrateMethod != 1 || (Order != 1 && Order != 2)) return false;
    const int32_t q = stateIndex, ccap = stateIndex + 1;
    double* s0 = States[0];
    const double* s1 = States[1];
    if (Order == 1) s0[ccap] = Ag[0] * s0[q] + Ag[1] * s1[q];
    else s0[ccap] = -s1[ccap] * Ag[1] + Ag[0] * (s0[q] - s1[q]);
    ceq = s0[ccap] - Ag[0] * s0[q];
    geq = Ag[0] * capacitance;
    return true;
  }

protected:
  double* States[CircuitStateVectors] = {};
  double Time = 0.0;
  double Delta = 0.0;
  double DeltaOld[CircuitHistory] = {};
  double Temp = 300.15;
  double NomTemp = 300.15;
  double Vt = 0.0;
  double Ag[CircuitHistory] = {};
  int32_t Order = 1;
  int32_t MaxOrder = 2;
  int32_t IntegrateMethod = 1;
  int32_t NiState = 0;
  double* Rhs = nullptr;
  double* RhsOld = nullptr;
  double* RhsSpare = nullptr;
  double* Irhs = nullptr;
  double* IrhsOld = nullptr;
  double* IrhsSpare = nullptr;
  double* RhsOp = nullptr;
  double* SenRhs = nullptr;
  double* SenIrhs = nullptr;
  int32_t MaxEqNum = 1;
  int32_t CurrentAnalysis = 0;
  TNode* Nodes = nullptr;
  TNode* LastNode = nullptr;
  int32_t NumStates = 0;
  uint32_t Mode = 0;
  int32_t LoadPart = lpWhole;
  bool StampsVary = false;
  int32_t Bypass = 1;
  int32_t DcMaxIter = 100;
  int32_t DcTrcvMaxIter = 50;
  int32_t TranMaxIter = 10;
  int32_t BreakCount = 0;
  int32_t BreakFlag = 0;
  double SaveDelta = 0.0;
  double MinBreak = 0.0;
  double* Breaks = nullptr;
  double AbsTol = 1e-12;
  double PivotAbsTol = 1e-13;
  double PivotRelTol = 1e-3;
  double RelTol = 1e-3;
  double ChgTol = 1e-14;
  double VoltTol = 1e-6;
  double Gmin = 1e-12;
  double DelMin = 0.0;
  double TrTol = 7.0;
  double FinalTime = 0.0;
  double Step = 0.0;
  double MaxStep = 0.0;
  double InitTime = 0.0;
  double Omega = 0.0;
  double SrcFact = 1.0;
  double DiagGmin = 0.0;
  int32_t NumSrcSteps = 0;
  int32_t NumGminSteps = 0;
  int32_t NonConvergence = 0;
  double DefaultMosL = 1e-4;
  double DefaultMosW = 1e-4;
  double DefaultMosAD = 0.0;
  double DefaultMosAS = 0.0;
  bool HadNodeset = false;
  bool FixLimit = false;
  bool NoOpIter = false;
  bool IsSetup = false;
  void* SensitivityInfo = nullptr;
  double* TimePoints = nullptr;
  double* DeltaList = nullptr;
  int32_t TimeListSize = 0;
  int32_t TimeIndex = 0;
  int32_t SizeIncrement = 0;
  bool TryToCompact = false;
  bool BadMos3 = false;
  bool KeepOpInfo = false;
  int32_t TroubleNode = 0;
  bool HasNodeExpressions = false;
};
