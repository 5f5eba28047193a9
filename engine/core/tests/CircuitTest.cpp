/*
 * Drives a TCircuit through node, model and instance creation, parameter setting, the device
 * passes, integration and error reporting, using small stand-alone device types instead of real
 * ones. The circuit reaches those types through the fixture's simulator: a pass such as Setup or
 * Load calls the matching routine of TTestInfo, which notes the call in a shared log and returns a
 * code the test chose. Names go through the fixture's symbol table first, because the circuit's
 * lookups compare interned pointers. Tests that look at states, matrix or right-hand side must run
 * Setup before they do so. A last test checks the owning list by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "Device.h"
#include "DeviceNodes.h"
#include "EngineReferences.h"
#include "SymbolTable.h"
#include "TAbstractSimulator.h"
#include "TMatrixFrame.h"
#include "TValue.h"
#include "Task.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

namespace {
// The two rows differ only in case, so setting "R" shows two things at once: the lookup ignores
// case, and it stops at the first match, delivering id 1 and not 2.
const TParameterDescriptor kTestInstanceParams[] = {
    {"r", 1, ptAskSet | ptReal, "first"},
    {"R", 2, ptAskSet | ptReal, "second row of the same keyword"},
};
const TParameterDescriptor kTestModelParams[] = {{"tc1", 101, ptAskSet | ptReal, "model"}};
const char* const kTestTerminals[] = {"a", "b"};

class TTestModel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  // Any id but 101, the one in kTestModelParams, is refused with 7 and leaves Tc1 as it was.
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override {
    if (id != 101) return 7;
    Tc1 = value->AsReal();
    return 0;
  }
  double Tc1 = 0;
};

class TTestInstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  // Accepts every id, so when a test sees 7 for an unknown keyword, the refusal came from the
  // keyword lookup and not from the instance.
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t) override {
    LastId = id;
    LastValue = value->AsReal();
    return 0;
  }
  int32_t LastId = 0;
  double LastValue = 0;
};

// A two-terminal type that logs its routine calls and answers a chosen code.
class TTestInfo : public TDeviceInfo {
public:
  // The log is kept by reference and must outlive this object. The parameter counts must match the
  // lengths of the tables above. The terminal count is the limit BindNode is tested against:
  // terminal 2 binds, terminal 3 does not.
  TTestInfo(std::string name, std::vector<std::string>& log) : Log(log) {
    Name = std::move(name);
    TerminalCount = TerminalNameCount = 2;
    TerminalNames = kTestTerminals;
    InstanceParamCount = 2;
    InstanceParams = kTestInstanceParams;
    ModelParamCount = 1;
    ModelParams = kTestModelParams;
  }
  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel* model, int32_t line) override {
    return std::make_unique<TTestInstance>(model, line);
  }
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t line) override { return std::make_unique<TTestModel>(line); }
  int32_t Temperature(TAbstractDeviceModelList*, TAbstractCircuit*) override { return Note("temp"); }
  int32_t Accept(TAbstractDeviceModelList*, TAbstractCircuit*) override { return Note("accept"); }
  // Keeps pointers to row 1's entries in columns 1 and 2 so that a test can read them after a
  // load; they belong to the matrix and are of no use once Unsetup has dropped it. The state count
  // is a running total, so it is added to and not assigned.
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList*, int32_t& states, TAbstractCircuit*) override {
    Diagonal = matrix->GetElement(1, 1);
    Branch = matrix->GetElement(1, 2);
    states += StatesWanted;
    return Note("setup");
  }
  // Adds to the entry instead of assigning it, so a matrix that was not cleared between two loads
  // would show up as a sum. The null check lets Load run before Setup has made the entry.
  int32_t Load(TAbstractDeviceModelList*, TAbstractCircuit*) override {
    if (Diagonal) Diagonal->Real += 5.0;
    return Note("load");
  }
  // Only ever lowers the step, as several types may each put their limit on the same value. The
  // default Limit of 1e30 leaves it alone.
  int32_t Trunc(TAbstractDeviceModelList*, TAbstractCircuit*, double& step) override {
    if (Limit < step) step = Limit;
    return Note("trunc");
  }

  // The result of every logged routine; a nonzero value makes the circuit's pass stop at this
  // type.
  int32_t Code = 0;
  int32_t StatesWanted = 0;
  double Limit = 1e30;
  TMatrixElement* Diagonal = nullptr;
  TMatrixElement* Branch = nullptr;

private:
  // Logs before returning the code, so a call that fails still appears in the log.
  int32_t Note(const char* what) {
    Log.push_back(Name + ":" + what);
    return Code;
  }
  std::vector<std::string>& Log;
};

// Three types: two built ones around one that is not.
class TTestSimulator : public TDeckTypesSimulator {
public:
  // The order of adding fixes the type indices the tests use: 0 is "first", 1 the unavailable
  // type, 2 "third".
  explicit TTestSimulator(std::vector<std::string>& log) {
    Types.Add(std::make_unique<TTestInfo>("first", log));
    Types.Add(std::make_unique<TUnavailableDeviceInfo>("missing", ""));
    Types.Add(std::make_unique<TTestInfo>("third", log));
  }
  // Valid for types 0 and 2 only: type 1 is not a TTestInfo, and the static cast would not notice.
  TTestInfo* Info(int type) const { return static_cast<TTestInfo*>(Types.Get(type)); }
};

class CircuitTest : public ::testing::Test {
protected:
  // The circuit already exists here, since member initialisers run before SetUp; the symbol table
  // and the engine's simulator reference are set only now, before the test body makes its first
  // name.
  void SetUp() override {
    ResetSymbolTables();
    ResetEngineRunFlags();
    Table = NewSymbolTable(20000);
    SetCurrentSymbolTable(Table);
    EngineReferences().Simulator = &Simulator;
  }
  // The circuit goes first, while the table that holds its names is still there. The table then
  // stops being current before it is freed, so no current pointer is left to freed memory.
  void TearDown() override {
    circuit.reset();
    SetCurrentSymbolTable(nullptr);
    FreeSymbolTable(Table);
    ResetEngineReferences();
  }
  // Interned names, compared by identity as the reader's are.
  const char* Name(const char* text) {
    char* name = CopyPascalString(text);
    InsertName(name, Table);
    return name;
  }
  // Uses EXPECT because a gtest ASSERT can't be used in a function that returns a value; after a
  // failure the caller may get a null model.
  TAbstractDeviceModel* Model(int type, const char* name) {
    TAbstractDeviceModel* model = nullptr;
    EXPECT_EQ(circuit->NewModel(type, model, 1, Name(name)), 0);
    return model;
  }
  TAbstractDeviceInstance* Instance(TAbstractDeviceModel* model, const char* name) {
    TAbstractDeviceInstance* instance = nullptr;
    EXPECT_EQ(circuit->NewInstance(model, instance, 2, Name(name)), 0);
    return instance;
  }

  // Declaration order matters: Simulator takes a reference to Log, and circuit takes the address
  // of Simulator, so each must be built after, and destroyed before, what it refers to.
  std::vector<std::string> Log;
  TTestSimulator Simulator{Log};
  TSymbolTable* Table = nullptr;
  std::unique_ptr<TCircuit> circuit = std::make_unique<TCircuit>(nullptr, &Simulator);
};
}  // namespace

// The equation count starts at 1 because number 0 is ground's. Destroying the circuit also clears
// the current-circuit pointer.
TEST_F(CircuitTest, StartsWithTheDefaultsAndBecomesCurrent) {
  EXPECT_EQ(CurrentCircuit(), circuit.get());
  EXPECT_EQ(circuit->GetModelListCount(), 3);
  EXPECT_DOUBLE_EQ(circuit->GetTemp(), 300.15);
  EXPECT_EQ(circuit->GetTranMaxIter(), 10);
  EXPECT_EQ(circuit->GetMaxOrder(), 2);
  EXPECT_EQ(circuit->GetMaxEqNum(), 1);
  EXPECT_DOUBLE_EQ(circuit->GetEnhancementData()->CurrentBreakpoint, 1e30);
  EXPECT_EQ(circuit->GetEventData()->OpAlternation, 1);
  circuit.reset();
  EXPECT_EQ(CurrentCircuit(), nullptr);
}

// The first NewNode also brings an unnamed ground into being at the head of the list with number
// 0, so "a" gets 1 and GetMaxEqNum, the next number to hand out, becomes 2.
TEST_F(CircuitTest, NumbersNodesInCreationOrderAfterGround) {
  TNode* a = nullptr;
  ASSERT_EQ(circuit->NewNode(a, Name("a")), 0);
  EXPECT_EQ(a->Number, 1);
  EXPECT_EQ(circuit->GetMaxEqNum(), 2);
  ASSERT_NE(circuit->GetNodes(), nullptr);
  EXPECT_EQ(circuit->GetNodes()->Number, 0);
  EXPECT_EQ(circuit->GetNodes()->Name, nullptr);

  TNode* ground = nullptr;
  const char* zero = Name("0");
  EXPECT_EQ(circuit->NewGroundNode(ground, zero), 0);  // names the unnamed ground
  EXPECT_EQ(ground, circuit->GetNodes());
  EXPECT_EQ(ground->Name, zero);
  TNode* again = nullptr;
  // A ground that already has a name is handed back with code 2, even when asked for under another
  // name.
  EXPECT_EQ(circuit->NewGroundNode(again, Name("gnd")), 2);
  EXPECT_EQ(again, ground);

  TNode* found = nullptr;
  EXPECT_EQ(circuit->FindNode(found, a->Name), 0);
  EXPECT_EQ(found, a);
  // An unknown name gives code 14, while an unknown number below gives a placeholder text and no
  // failure.
  EXPECT_EQ(circuit->FindNode(found, Name("b")), 14);
  EXPECT_EQ(circuit->GetNodeName(1), "a");
  EXPECT_EQ(circuit->GetNodeName(7), "UNKNOWN NODE");
}

TEST_F(CircuitTest, NodeParameters) {
  TNode* a = nullptr;
  circuit->NewNode(a, Name("a"));
  TRealValue half(0.5);
  TIntegerValue one(1), two(2);
  EXPECT_EQ(circuit->SetNodeParam(a, npNodeset, &half), 0);
  EXPECT_EQ(a->NodesetGiven, -1);
  EXPECT_EQ(circuit->SetNodeParam(a, npType, &one), 0);
  // A refused type leaves the earlier one in place, as the next line checks. An unknown parameter
  // id and a null node get the same code 7.
  EXPECT_EQ(circuit->SetNodeParam(a, npType, &two), 7);
  EXPECT_EQ(a->Type, 1);
  EXPECT_EQ(circuit->SetNodeParam(a, 4, &half), 7);
  EXPECT_EQ(circuit->SetNodeParam(nullptr, npIC, &half), 7);
  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(circuit->AskNodeParam(a, npNodeset, value), 0);
  EXPECT_DOUBLE_EQ(value->AsReal(), 0.5);
  ASSERT_EQ(circuit->AskNodeParam(a, npType, value), 0);
  EXPECT_EQ(value->GetKind(), vkInteger);
  EXPECT_EQ(value->AsInteger(), 1);
}

TEST_F(CircuitTest, ModelsAndInstancesAreMadeOnceAndFound) {
  TAbstractDeviceModel* model = Model(2, "rmod");
  EXPECT_EQ(model->GetTypeIndex(), 2);
  TAbstractDeviceModel* same = nullptr;
  // Code 2 means the name exists already: the caller gets the existing object and nothing is
  // added, so the counts stay at one model here and two instances below.
  EXPECT_EQ(circuit->NewModel(2, same, 5, model->GetName()), 2);
  EXPECT_EQ(same, model);
  EXPECT_EQ(circuit->GetModelList(2)->Count(), 1);

  TAbstractDeviceInstance* r1 = Instance(model, "r1");
  TAbstractDeviceInstance* r2 = Instance(model, "r2");
  EXPECT_EQ(model->GetInstances()->Get(0), r2);  // newest first
  TAbstractDeviceInstance* dup = nullptr;
  EXPECT_EQ(circuit->NewInstance(model, dup, 9, r1->GetName()), 2);
  EXPECT_EQ(dup, r1);
  EXPECT_EQ(model->GetInstances()->Count(), 2);
  EXPECT_EQ(model->GetInstances()->Find("R1"), r1);

  // With type -1 the search covers all types and writes back the one it found, here 2.
  int32_t type = -1;
  TAbstractDeviceInstance* found = nullptr;
  EXPECT_EQ(circuit->FindInstance(type, found, nullptr, nullptr, r2->GetName()), 0);
  EXPECT_EQ(found, r2);
  EXPECT_EQ(type, 2);
  type = 2;
  found = nullptr;
  EXPECT_EQ(circuit->FindInstance(type, found, nullptr, nullptr, "R2"), 0);  // by text, any case
  EXPECT_EQ(found, r2);
  found = nullptr;
  // The failures are told apart: 3 when the type has models but no such instance, 4 when the type
  // has no models (only type 2 got one), 7 when the index lies outside the three types.
  EXPECT_EQ(circuit->FindInstance(type, found, model->GetName(), nullptr, "r9"), 3);
  type = 0;
  EXPECT_EQ(circuit->FindInstance(type, found, nullptr, nullptr, "r1"), 4);
  type = 5;
  EXPECT_EQ(circuit->FindInstance(type, found, nullptr, nullptr, "r1"), 7);

  TAbstractDeviceInstance* instance = nullptr;
  TAbstractDeviceModel* byName = nullptr;
  // The result here is a type index and not an error code: 2 is the type of both the instance and
  // the model, and -1 means neither was found. The output that does not apply is set to null, as
  // the model lookup shows.
  EXPECT_EQ(circuit->FindDeviceOrModel(r1->GetName(), instance, byName), 2);
  EXPECT_EQ(instance, r1);
  EXPECT_EQ(circuit->FindDeviceOrModel(model->GetName(), instance, byName), 2);
  EXPECT_EQ(byName, model);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(circuit->FindDeviceOrModel(Name("nothing"), instance, byName), -1);
  TAbstractDeviceInstance* none = nullptr;
  EXPECT_EQ(circuit->NewInstance(nullptr, none, 1, Name("x")), 4);
}

// Checks that name lookup stays right as one model's list grows: each fresh name is accepted, and
// repeating the one at index 1234 returns that very instance without raising the count.
TEST_F(CircuitTest, ManyInstancesUnderOneModelKeepTheirNames) {
  TAbstractDeviceModel* model = Model(0, "r");
  std::vector<const char*> names;
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    text = std::to_string(i);
    text.insert(0, 1, 'r');  // g++ 12 warns falsely (-Wrestrict) on "r" + string
    names.push_back(Name(text.c_str()));
  }
  TAbstractDeviceInstance* instance = nullptr;
  for (const char* name : names) ASSERT_EQ(circuit->NewInstance(model, instance, 1, name), 0);
  EXPECT_EQ(circuit->NewInstance(model, instance, 1, names[1234]), 2);
  EXPECT_EQ(instance->GetName(), names[1234]);
  EXPECT_EQ(model->GetInstances()->Count(), 10000);
}

// Terminals count from 1, so on this two-terminal type both 0 and 3 are refused with 6, and the
// third slot keeps its 0.
TEST_F(CircuitTest, BindsTerminalsWithinTheDeviceCount) {
  TAbstractDeviceInstance* r1 = Instance(Model(0, "m"), "r1");
  TNode* a = nullptr;
  circuit->NewNode(a, Name("a"));
  EXPECT_EQ(circuit->BindNode(r1, 2, a), 0);
  EXPECT_EQ(r1->GetNode2(), 1);
  EXPECT_EQ(circuit->BindNode(r1, 3, a), 6);
  EXPECT_EQ(circuit->BindNode(r1, 0, a), 6);
  EXPECT_EQ(r1->GetNode3(), 0);
}

TEST_F(CircuitTest, SetsParametersByKeyword) {
  TAbstractDeviceModel* model = Model(0, "m");
  auto* r1 = static_cast<TTestInstance*>(Instance(model, "r1"));
  TRealValue value(4.7);
  EXPECT_EQ(CktSetParamByName("R", &value, circuit.get(), r1, 0), 0);
  EXPECT_EQ(r1->LastId, 1);  // the first of two rows with that keyword
  EXPECT_EQ(CktSetParamByName("w", &value, circuit.get(), r1, 0), 7);
  EXPECT_EQ(CktSetModelParamByName("TC1", &value, circuit.get(), model, 0), 0);
  EXPECT_DOUBLE_EQ(static_cast<TTestModel*>(model)->Tc1, 4.7);
  EXPECT_EQ(CktSetModelParamByName("tc2", &value, circuit.get(), model, 0), 7);
  // The base classes know no parameter.
  TDeviceInstance plain(model, 1);
  std::unique_ptr<TAbstractValue> asked;
  EXPECT_EQ(plain.AskParam(circuit.get(), 1, asked, 0), 7);
  EXPECT_EQ(asked, nullptr);
}

// The models are made in the reverse of table order, so the log proves that the table decides the
// order. The type without models is passed over. The thermal voltage is kT/q at 300.15 K, about
// 0.02586 V.
TEST_F(CircuitTest, PassesRunOverTypesWithModelsInTableOrderAndStopAtTheFirstCode) {
  Model(2, "late");
  Model(0, "early");
  EXPECT_EQ(circuit->Temperature(), 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"first:temp", "third:temp"}));
  EXPECT_DOUBLE_EQ(circuit->GetVt(), 300.15 * 1.3806226e-23 / 1.6021918e-19);
  Log.clear();
  // The first type's code 3 ends the pass, so "third:accept" is not logged.
  Simulator.Info(0)->Code = 3;
  EXPECT_EQ(circuit->Accept(), 3);
  EXPECT_EQ(Log, (std::vector<std::string>{"first:accept"}));
  Log.clear();
  Simulator.Info(0)->Code = 0;
  // The old circuit is destroyed before the new one is built, since a circuit becomes current on
  // construction; a plain assignment would run the old destructor after the new constructor.
  circuit.reset();
  circuit = std::make_unique<TCircuit>(nullptr, &Simulator);
  Model(2, "only");
  EXPECT_EQ(circuit->Accept(), 0);
  EXPECT_EQ(Log, (std::vector<std::string>{"third:accept"}));
}

// With no device limit 1e-6 becomes 2e-6. The second call could go to 4e-6, but the device cuts it
// to 5e-7, which is below even the step passed in.
TEST_F(CircuitTest, TruncationDoublesTheStepUnlessADeviceLimitsIt) {
  Model(0, "m");
  double step = 1e-6;
  EXPECT_EQ(circuit->Truncate(step), 0);
  EXPECT_DOUBLE_EQ(step, 2e-6);
  Simulator.Info(0)->Limit = 5e-7;
  EXPECT_EQ(circuit->Truncate(step), 0);
  EXPECT_DOUBLE_EQ(step, 5e-7);
}

TEST_F(CircuitTest, SetupReservesStatesAndLoadForcesNodesets) {
  TAbstractDeviceModel* model = Model(0, "m");
  Instance(model, "r1");
  TNode* a = nullptr;
  TNode* b = nullptr;
  circuit->NewNode(a, Name("a"));
  circuit->NewNode(b, Name("b"));
  Simulator.Info(0)->StatesWanted = 3;
  ASSERT_EQ(circuit->Setup(), 0);
  EXPECT_TRUE(circuit->GetIsSetup());
  EXPECT_EQ(circuit->GetNumStates(), 3);
  ASSERT_NE(circuit->GetState(0), nullptr);
  ASSERT_NE(circuit->GetState(3), nullptr);  // maxOrder + 1
  ASSERT_NE(circuit->GetRhs(), nullptr);
  EXPECT_EQ(circuit->GetNiState(), 0x211);

  TRealValue nodeset(2.5);
  // Setting the nodeset only stores it on the node; SetInitialConditions must follow for the
  // circuit to record that it has one.
  circuit->SetNodeParam(a, npNodeset, &nodeset);
  ASSERT_EQ(circuit->SetInitialConditions(), 0);
  EXPECT_TRUE(circuit->GetHadNodeset());
  circuit->SetMode(MODEDCOP | MODEINITJCT);
  // The device adds 5.0 to the diagonal during this load, yet 1.0 remains: the nodeset row is
  // written after the devices have stamped, and then reads 1 * V = 2.5.
  ASSERT_EQ(circuit->Load(), 0);
  TTestInfo* info = Simulator.Info(0);
  // Only voltage columns: the row is cleared and the diagonal holds the node.
  EXPECT_DOUBLE_EQ(info->Diagonal->Real, 1.0);
  EXPECT_DOUBLE_EQ(info->Branch->Real, 0.0);
  EXPECT_DOUBLE_EQ(circuit->GetRhs()[1], 2.5);
  // In this mode the nodeset is no longer forced. The diagonal is 5.0 and not 6.0 because each
  // load starts from a cleared matrix and right-hand side.
  circuit->SetMode(MODEDCOP | MODEINITFLOAT);
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_DOUBLE_EQ(info->Diagonal->Real, 5.0);
  EXPECT_DOUBLE_EQ(circuit->GetRhs()[1], 0.0);

  EXPECT_EQ(circuit->Unsetup(), 0);
  EXPECT_FALSE(circuit->GetIsSetup());
  EXPECT_EQ(circuit->GetState(0), nullptr);
  EXPECT_EQ(circuit->GetRhs(), nullptr);
  EXPECT_EQ(circuit->GetMatrix(), nullptr);
}

// Slot 0 of a state vector holds the charge and the slot after it the current, which Integrate
// writes. At order 1 the current is 2*3 - 2*1 = 4, the equivalent source 4 - 2*3 = -2, and the
// conductance 2 * 1e-3.
TEST_F(CircuitTest, IntegratesByTheMethodAndOrder) {
  Model(0, "m");
  Simulator.Info(0)->StatesWanted = 2;
  ASSERT_EQ(circuit->Setup(), 0);
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  s0[0] = 3.0;  // charge now
  s1[0] = 1.0;  // charge before
  s1[1] = 0.5;  // current before
  circuit->SetAg(0, 2.0);
  circuit->SetAg(1, -2.0);
  double geq = 0, ceq = 0;
  circuit->SetOrder(1);
  ASSERT_EQ(circuit->Integrate(geq, ceq, 0, 1e-3), 0);
  EXPECT_DOUBLE_EQ(s0[1], 2.0 * 3.0 - 2.0 * 1.0);
  EXPECT_DOUBLE_EQ(ceq, s0[1] - 2.0 * 3.0);
  EXPECT_DOUBLE_EQ(geq, 2e-3);
  circuit->SetOrder(2);
  ASSERT_EQ(circuit->Integrate(geq, ceq, 0, 1e-3), 0);
  // At order 2 the previous current counts too, weighted by minus the second coefficient: 2*0.5 +
  // 2*(3 - 1) = 5.
  EXPECT_DOUBLE_EQ(s0[1], 2.0 * 0.5 + 2.0 * (3.0 - 1.0));
  circuit->SetOrder(3);
  // An order the method doesn't know returns 104 and leaves a message; the formatted text belongs
  // to the caller, who frees it with EngineFree.
  EXPECT_EQ(circuit->Integrate(geq, ceq, 0, 1e-3), 104);
  char* text = FormatErrorText(100);
  EXPECT_STREQ(text, "Illegal integration order\r");
  EngineFree(text);
}

// The node name is the device name, '#' and the suffix. Asking again returns the existing node
// with code 2 and uses up no equation number, so the next node gets 2. Type 1 marks a current
// node, 0 a voltage node.
TEST_F(CircuitTest, MakesNamedNodesOnce) {
  TNode* branch = nullptr;
  ASSERT_EQ(MakeCurrentNode(circuit.get(), branch, "v1", "branch"), 0);
  EXPECT_STREQ(branch->Name, "v1#branch");
  EXPECT_EQ(branch->Type, 1);
  EXPECT_EQ(branch->Number, 1);
  TNode* again = nullptr;
  EXPECT_EQ(MakeCurrentNode(circuit.get(), again, "v1", "branch"), 2);
  EXPECT_EQ(again, branch);
  EXPECT_EQ(circuit->GetMaxEqNum(), 2);
  TNode* internal = nullptr;
  ASSERT_EQ(MakeVoltageNode(circuit.get(), internal, "q1", "collector"), 0);
  EXPECT_EQ(internal->Type, 0);
  EXPECT_EQ(internal->Number, 2);
  EXPECT_EQ(circuit->FindNodeByNumber(2), internal);
}

namespace {
// A job in the time domain, so that the message speaks of timepoints; its keyword becomes the
// prefix.
class TTimeJob : public TJob {
public:
  TTimeJob() {
    Keyword = "TRAN";
    Domain = jdTime;
  }
};
}  // namespace

TEST_F(CircuitTest, NonConvergenceMessageSaysWhereAndWhy) {
  // Before any job has run there is nothing to report on, and the result is null.
  EXPECT_EQ(circuit->NonConvergenceMessage(nullptr), nullptr);
  std::unique_ptr<TAbstractTask> task;
  circuit->NewTask(task);
  task->GetJobs()->Add(std::make_unique<TTimeJob>());
  ASSERT_EQ(circuit->DoJobs(false, task.get()), 0);  // leaves the last job current
  char* text = circuit->NonConvergenceMessage(nullptr);
  // No time, step or culprit has been set yet, which gives the initial-timepoint wording and an
  // unrecorded cause. Each returned text is the caller's to free.
  EXPECT_STREQ(text, "TRAN:  initial timepoint: cause unrecorded.\r");
  EngineFree(text);
  TNode* a = nullptr;
  circuit->NewNode(a, Name("out"));
  circuit->SetTime(1e-6);
  circuit->SetDelta(2.5e-9);
  circuit->SetTroubleNode(1);
  text = circuit->NonConvergenceMessage("NIiter");
  // The optional argument goes in front of the time. The exponents have three digits whatever the
  // platform's own printing does, so the text must match exactly.
  EXPECT_STREQ(text, "TRAN:  NIiter; time = 1e-006, timestep = 2.5e-009: trouble with node 'out'\r");
  EngineFree(text);
  // Clears the node so that the instance is the only culprit on record; it is reported with its
  // model's name.
  circuit->SetTroubleNode(0);
  circuit->SetTroubleInstance(Instance(Model(0, "rmod"), "r7"));
  text = circuit->NonConvergenceMessage(nullptr);
  EXPECT_STREQ(text, "TRAN:  time = 1e-006, timestep = 2.5e-009: trouble with rmod-instance r7\r");
  EngineFree(text);
}

// A list makes its storage on the first item: before that every query
// answers as for an empty list, and the first items go where they belong.
TEST(DeviceObjectList, AnswersAsEmptyUntilItsFirstItem) {
  // NameText is all the list needs from an item to search by name.
  struct TItem {
    std::string Name;
    std::string_view NameText() const { return Name; }
  };
  TDeviceObjectList<TItem> list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.Take(0), nullptr);
  EXPECT_EQ(list.Find("a"), nullptr);
  EXPECT_FALSE(list.Exists("a"));
  EXPECT_EQ(list.begin(), list.end());
  // Put to a missing index stores nothing, and Delete and Clear do nothing, so the count stays 0.
  list.Put(0, std::make_unique<TItem>(TItem{"x"}));
  list.Delete(0);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);

  // Add returns the index of the new item. Inserting "a" in front moves "b" to 1, so "c" lands at
  // 2.
  EXPECT_EQ(list.Add(std::make_unique<TItem>(TItem{"b"})), 0);
  TItem* first = list.InsertFirst(std::make_unique<TItem>(TItem{"a"}));
  EXPECT_EQ(list.Add(std::make_unique<TItem>(TItem{"c"})), 2);
  std::string order;
  for (const auto& item : list) order += item->Name;
  EXPECT_EQ(order, "abc");
  EXPECT_EQ(list.Find("A"), first);
  // Removes "b" from the middle. After the Clear that follows, the list has made its storage but
  // must again look the same as one that never had an item.
  list.Delete(1);
  EXPECT_EQ(list.Count(), 2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.begin(), list.end());
}
