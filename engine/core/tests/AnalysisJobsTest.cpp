/*
 * Drives the analysis jobs directly through a circuit, without any cards, and checks them by their
 * integer result codes, where 0 means success. The base fixture owns a simulator, a circuit and a
 * task, and its helpers create a job, set it by keyword and ask it by id. A second fixture adds a
 * source and a resistor so that DC and AC sweeps can really run; there devices come first, then
 * Setup, then Temperature, then Run. Engine-wide state such as the plots, references, symbol
 * tables and run flags is cleared after each test, since it would otherwise reach the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include "AnalDC.h"
#include "AnalTF.h"
#include "AnalTRAN.h"
#include "AnalysisCharts.h"
#include "AnalysisRun.h"
#include "Circuit.h"
#include "EngineReferences.h"
#include "FrequencySweep.h"
#include "Outitf.h"
#include "Plots.h"
#include "ResultCodes.h"
#include "Simulator.h"
#include "SourceInstance.h"
#include "SymbolTable.h"
#include "TAbstractStatistics.h"
#include "TNode.h"
#include "TValue.h"
#include "Task.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/Wordlist.h"

namespace {
class AnalysisJobsTest : public ::testing::Test {
protected:
  AnalysisJobsTest() { circuit.NewTask(task); }
  // Runs after a derived fixture's TearDown but before the members are destroyed, so the circuit
  // and the simulator still exist while the global state is cleared.
  ~AnalysisJobsTest() override {
    // The plots the runs added go, as a simulation's go at its end: left in
    // the list, a later test's reset would drop them unfreed.
    wordlist all{};
    // The list node is on the stack and its word is a literal, so DestroyPlots may read them but
    // must neither change nor free them.
    all.Word = const_cast<char*>("all");
    DestroyPlots(&all);
    ResetEngineReferences();
    ResetSymbolTables();
    ResetEngineRunFlags();
  }
  // A failed creation is reported but does not stop the test; callers that use the result at once
  // rely on the creation having worked.
  TAbstractJob* New(int32_t type, const char* name) {
    TAbstractJob* job = nullptr;
    EXPECT_EQ(circuit.NewAnalysis(type, name, task.get(), job), 0) << type;
    return job;
  }
  // Takes a temporary so that a value can be written inside the call. The temporary dies with the
  // caller's statement, so a job must take what it needs from it before returning.
  int32_t Set(TAbstractJob* job, const char* keyword, TAbstractValue&& value) {
    return circuit.SetAnalysisParamByName(job, keyword, &value);
  }
  // The result code comes back through the last argument and the value as the return. The value
  // starts out empty, so it should be used only where the ask is known to succeed.
  std::unique_ptr<TAbstractValue> Ask(TAbstractJob* job, int32_t id, int32_t& code) {
    std::unique_ptr<TAbstractValue> value;
    code = circuit.AskAnalysisParam(job, id, value);
    return value;
  }
  TSimulator simulator;
  // Declared after the simulator whose address it holds, so it is built later and destroyed
  // earlier. The task below is destroyed before both.
  TCircuit circuit{nullptr, &simulator};
  std::unique_ptr<TAbstractTask> task;
};

TEST_F(AnalysisJobsTest, TableMakesTheBuiltAnalysesAndRefusesTheOthers) {
  // What a freshly made job must report before any parameter is set.
  struct Row {
    int32_t type;
    const char* keyword;
    int32_t params, domain;
    bool doIc;
  };
  const Row built[] = {{3, "DC", 10, 3, true},   {4, "OP", 0, 0, true},     {7, "TF", 5, 0, false},
                       {8, "DISTO", 7, 2, true}, {10, "SENS", 11, 2, true}, {5, "TRAN", 5, 1, true},
                       {2, "AC", 6, 2, true},    {9, "NOISE", 10, 2, true}, {6, "PZ", 9, 0, true}};
  for (const Row& row : built) {
    TAbstractJob* job = New(row.type, row.keyword);
    ASSERT_NE(job, nullptr);
    std::string keyword;
    job->GetKeyword(keyword);
    EXPECT_EQ(keyword, row.keyword);
    EXPECT_EQ(job->GetTypeIndex(), row.type);
    EXPECT_EQ(job->GetParamCount(), row.params) << keyword;
    EXPECT_EQ(job->GetDomain(), row.domain) << keyword;
    EXPECT_EQ(job->GetDoIc(), row.doIc) << keyword;
    EXPECT_STREQ(job->GetName(), row.keyword);
    // Each new job goes to the front of the task's list.
    EXPECT_EQ(task->GetJobs()->Get(0), job);
  }
  TAbstractJob* job = nullptr;
  // 0, 11 and -1 are not the number of an analysis and give 7. The count that follows shows that
  // the refused calls added nothing to the list.
  for (int32_t noAnalysis : {0, 11, -1}) EXPECT_EQ(circuit.NewAnalysis(noAnalysis, "x", task.get(), job), 7);
  EXPECT_EQ(task->GetJobs()->Count(), 9);
  // The job was created as "TF", so finding it by "tf" shows that the lookup ignores case.
  EXPECT_EQ(circuit.FindAnalysis(job, task.get(), "tf"), 0);
  EXPECT_EQ(job->GetTypeIndex(), 7);
}

TEST_F(AnalysisJobsTest, DcTransferLevelsAndNesting) {
  auto* dc = static_cast<TDcTransferAnalysis*>(New(3, "dc"));
  EXPECT_EQ(Set(dc, "START1", TRealValue(-1)), 0);
  EXPECT_EQ(Set(dc, "stop1", TRealValue(2)), 0);
  EXPECT_EQ(Set(dc, "step1", TRealValue(0.5)), 0);
  EXPECT_EQ(Set(dc, "name1", TUidValue("v1")), 0);
  // Parameters of the first source leave the nesting at 0; the first parameter ending in 2 raises
  // it to 1.
  EXPECT_EQ(dc->GetNestLevel(), 0);
  EXPECT_EQ(Set(dc, "type2", TIntegerValue(7)), 0);
  EXPECT_EQ(Set(dc, "name2", TUidValue("i1")), 0);
  EXPECT_EQ(dc->GetNestLevel(), 1);
  // A later level-1 parameter keeps the nesting.
  EXPECT_EQ(Set(dc, "start1", TRealValue(-2)), 0);
  EXPECT_EQ(dc->GetNestLevel(), 1);
  // Levels count from 0 while the keywords count from 1: start1 and name1 land in level 0, type2
  // and name2 in level 1.
  const auto& inner = dc->GetLevel(0);
  const auto& outer = dc->GetLevel(1);
  // The second start1 replaced the earlier -1.
  EXPECT_EQ(inner.Start, -2);
  EXPECT_EQ(inner.Stop, 2);
  EXPECT_EQ(inner.Step, 0.5);
  EXPECT_STREQ(inner.Name, "v1");
  EXPECT_TRUE(inner.Given);
  EXPECT_EQ(outer.Kind, 7);
  EXPECT_STREQ(outer.Name, "i1");
  EXPECT_EQ(Set(dc, "nosuch", TRealValue(1)), 7);
  TRealValue any(1);
  // The job has 10 parameters, so these two ids lie just outside either end of the range.
  for (int32_t id : {0, 11}) EXPECT_EQ(circuit.SetAnalysisParam(dc, id, &any), 7);
  std::unique_ptr<TAbstractValue> asked;
  // Asking is refused even for an id inside the range that setting accepts.
  EXPECT_EQ(circuit.AskAnalysisParam(dc, 1, asked), 7);
}

TEST_F(AnalysisJobsTest, TransferFunctionOutputs) {
  auto* tf = static_cast<TTransferFunctionAnalysis*>(New(7, "tf"));
  TNode out, ref;
  EXPECT_EQ(Set(tf, "outpos", TNodeValue(&out)), 0);
  EXPECT_EQ(Set(tf, "outneg", TNodeValue(&ref)), 0);
  EXPECT_EQ(Set(tf, "outname", TStringValue("v(out)")), 0);
  EXPECT_EQ(Set(tf, "insrc", TUidValue("vin")), 0);
  // The getters must return the very nodes passed in, so the job keeps pointers and does not copy
  // nodes.
  EXPECT_EQ(tf->GetOutPos(), &out);
  EXPECT_EQ(tf->GetOutNeg(), &ref);
  EXPECT_EQ(tf->GetOutName(), "v(out)");
  EXPECT_STREQ(tf->GetInSource(), "vin");
  EXPECT_TRUE(tf->GetOutIsVoltage());
  EXPECT_FALSE(tf->GetOutIsCurrent());
  EXPECT_EQ(Set(tf, "outsrc", TUidValue("vout")), 0);
  // Setting outsrc alone turns the output into a current; the voltage nodes set earlier need not
  // be cleared first.
  EXPECT_TRUE(tf->GetOutIsCurrent());
  TRealValue any(1);
  // One past the last of the job's 5 parameters.
  EXPECT_EQ(circuit.SetAnalysisParam(tf, 6, &any), 7);
}

TEST_F(AnalysisJobsTest, AcStepFlagsFrequenciesAndRefusedFrequency) {
  TAbstractJob* ac = New(2, "ac");
  int32_t code = -1;
  // Reads the step type back through the flags at ids 1, 2 and 3, which stand for dec, oct and
  // lin, and gives 0 when none of them reads 1.
  auto stepType = [&] {
    int32_t type = 0;
    for (int32_t id : {1, 2, 3})
      if (Ask(ac, id, code)->AsInteger() == 1) type = id;
    return type;
  };
  EXPECT_EQ(Set(ac, "oct", TIntegerValue(1)), 0);
  EXPECT_EQ(stepType(), 2);
  // A false flag clears only its own step type.
  EXPECT_EQ(Set(ac, "dec", TIntegerValue(0)), 0);
  EXPECT_EQ(stepType(), 2);
  EXPECT_EQ(Set(ac, "oct", TIntegerValue(0)), 0);
  EXPECT_EQ(stepType(), 0);
  EXPECT_EQ(Set(ac, "lin", TIntegerValue(1)), 0);
  EXPECT_EQ(stepType(), 3);
  EXPECT_EQ(Set(ac, "numsteps", TIntegerValue(7)), 0);
  EXPECT_EQ(Set(ac, "start", TRealValue(10)), 0);
  EXPECT_EQ(Ask(ac, 6, code)->AsInteger(), 7);
  EXPECT_EQ(Ask(ac, 4, code)->AsReal(), 10);
  // Zero, negative and infinite frequencies are all refused with 11 and the same text, which says
  // 0 whatever the value was. A refused stop does not keep the bad value but reads back as 1.
  for (double refused : {0.0, -5.0, double(INFINITY)}) {
    EXPECT_EQ(Set(ac, "stop", TRealValue(refused)), 11);
    EXPECT_EQ(EngineRunState().PendingMessage, "Frequency of 0 is invalid");
    EXPECT_EQ(Ask(ac, 5, code)->AsReal(), 1.0);
  }
  TRealValue any(1);
  EXPECT_EQ(circuit.SetAnalysisParam(ac, 7, &any), 7);
  std::unique_ptr<TAbstractValue> asked;
  EXPECT_EQ(circuit.AskAnalysisParam(ac, 7, asked), 7);
  // No step type: refused before any solution.
  EXPECT_EQ(Set(ac, "lin", TIntegerValue(0)), 0);
  // The flag for lin was the last step type left, so clearing it leaves the sweep without one, and
  // Run answers 7.
  EXPECT_EQ(ac->Run(&circuit, true), 7);
}

// A sweep whose bounds were never set is refused as a frequency of 0, not
// swept from 0 Hz until stopped.
TEST_F(AnalysisJobsTest, SweepWithoutItsBoundsIsRefused) {
  // Start and stop are each left at 0 in turn, and the last row shows that the same sweep begins
  // normally once both are set.
  const struct {
    double Start, Stop;
    int32_t Code;
  } cases[] = {{0, 1e3, 11}, {10, 0, 11}, {10, 1e3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Start);
    TFrequencySweep sweep;
    sweep.StepType = TFrequencySweep::stDecade;
    sweep.StartFrequency = c.Start;
    sweep.StopFrequency = c.Stop;
    // The message is engine-wide state. Without this, the text of a refused case would still be
    // there when the good case expects an empty one.
    EngineRunState().PendingMessage.clear();
    EXPECT_EQ(sweep.Begin(0, 1e-3), c.Code);
    EXPECT_EQ(EngineRunState().PendingMessage, c.Code ? "Frequency of 0 is invalid" : "");
  }
  // An AC job of step kind and stop only: refused before any solution.
  TAbstractJob* ac = New(2, "ac");
  EXPECT_EQ(Set(ac, "dec", TIntegerValue(1)), 0);
  // Start is left untouched on purpose. Run must notice that itself, since no setter was called
  // that could refuse it.
  EXPECT_EQ(Set(ac, "stop", TRealValue(1e3)), 0);
  EXPECT_EQ(ac->Run(&circuit, true), 11);
}

TEST_F(AnalysisJobsTest, DistortionParametersAndRefusedFrequency) {
  TAbstractJob* disto = New(8, "disto");
  // Unlike the AC job, where a 0 clears the flag, any value here selects the step type: id 2 reads
  // 1 below although 0 was passed.
  EXPECT_EQ(Set(disto, "oct", TIntegerValue(0)), 0);  // the flag's value does not matter
  EXPECT_EQ(Set(disto, "numsteps", TIntegerValue(10)), 0);
  EXPECT_EQ(Set(disto, "stop", TRealValue(1e6)), 0);
  EXPECT_EQ(Set(disto, "f2overf1", TRealValue(0.9)), 0);
  // The refused start is replaced by 1, which is the value expected for id 4 below.
  EXPECT_EQ(Set(disto, "start", TRealValue(0)), 11);
  EXPECT_EQ(EngineRunState().PendingMessage, "Frequency of 0 is invalid");
  int32_t code = -1;
  struct Expect {
    int32_t id;
    double value;
  };
  for (Expect e :
       {Expect{1, 0}, Expect{2, 1}, Expect{3, 0}, Expect{4, 1.0}, Expect{5, 1e6}, Expect{6, 10}, Expect{7, 0.9}}) {
    auto value = Ask(disto, e.id, code);
    ASSERT_EQ(code, 0) << e.id;
    // Flags and counts come back as integers and frequencies as reals, so the kind decides which
    // accessor is used before both are compared as doubles.
    double got = value->GetKind() == vkInteger ? value->AsInteger() : value->AsReal();
    EXPECT_EQ(got, e.value) << e.id;
  }
  Ask(disto, 8, code);
  EXPECT_EQ(code, 7);
  // The job holds a complete set of parameters, yet Run answers 10 for this analysis.
  EXPECT_EQ(disto->Run(&circuit, true), 10);
}

TEST_F(AnalysisJobsTest, SensitivityStepTypesAndAskableIds) {
  TAbstractJob* sens = New(10, "sens");
  TNode out;
  EXPECT_EQ(Set(sens, "lin", TIntegerValue(1)), 0);
  EXPECT_EQ(Set(sens, "start", TRealValue(10)), 0);
  EXPECT_EQ(Set(sens, "numsteps", TIntegerValue(5)), 0);
  // An output switches the analysis to DC.
  EXPECT_EQ(Set(sens, "outpos", TNodeValue(&out)), 0);
  TRealValue tolerance(1e-3);
  // Set by id, not keyword. The job has 11 parameters but accepts id 17, so its ids have gaps and
  // must not be taken for row positions.
  EXPECT_EQ(circuit.SetAnalysisParam(sens, 17, &tolerance), 0);
  int32_t code = -1;
  EXPECT_EQ(Ask(sens, 15, code)->AsInteger(), 0);
  // After outpos, id 15 reads 0 and id 16 reads 1, although sweep parameters were set before it.
  // The sweep values themselves survive, as the checks of ids 10 and 12 show.
  EXPECT_EQ(Ask(sens, 16, code)->AsInteger(), 1);
  EXPECT_EQ(Ask(sens, 10, code)->AsReal(), 10);
  EXPECT_EQ(Ask(sens, 12, code)->AsInteger(), 5);
  EXPECT_EQ(Ask(sens, 17, code)->AsReal(), 1e-3);
  // Each of these ids is refused with 7 when asked, including ones inside the span of ids that can
  // be read.
  for (int32_t id : {2, 5, 9, 19}) {
    Ask(sens, id, code);
    EXPECT_EQ(code, 7) << id;
  }
  EXPECT_EQ(sens->Run(&circuit, true), 10);
}
}  // namespace

namespace {
TEST_F(AnalysisJobsTest, TimePointListThatCannotGrowKeepsItsPoints) {
  // Taken from the engine's heap because RecordTimePoint later grows this array through the same
  // allocator.
  circuit.SetTimePoints(static_cast<double*>(EngineAlloc(sizeof(double))));
  circuit.SetTimeListSize(1);
  // The index names the last point recorded, so -1 means an empty list. With a size of 1, the
  // first point fits in slot 0 without any allocation.
  circuit.SetTimeIndex(-1);
  circuit.SetSizeIncrement(10);
  circuit.SetFinalTime(1.0);
  circuit.SetTime(0.25);
  ASSERT_EQ(RecordTimePoint(&circuit, 0.5), 0);
  // Kept so that the list can be shown to stay at the same address after the failed growth.
  double* points = circuit.GetTimePoints();
  circuit.SetTime(0.5);
  // The only slot is taken, so the next point needs a larger array; this makes that one allocation
  // fail.
  FailEngineAllocation(1);
  EXPECT_EQ(RecordTimePoint(&circuit, 0.5), rcOutOfMemory);
  EXPECT_EQ(circuit.GetTimePoints(), points);
  // Index and size must still describe the old array. If either had moved on, a retry would leave
  // a hole or write past the end.
  EXPECT_EQ(circuit.GetTimeIndex(), 0);
  EXPECT_EQ(circuit.GetTimeListSize(), 1);
  EXPECT_EQ(points[0], 0.25);
  // Once the memory is back the list grows by its increment.
  ASSERT_EQ(RecordTimePoint(&circuit, 0.5), 0);
  // The old size of 1 plus the increment of 10.
  EXPECT_EQ(circuit.GetTimeListSize(), 11);
  EXPECT_EQ(circuit.GetTimePoints()[0], 0.25);
  EXPECT_EQ(circuit.GetTimePoints()[1], 0.5);
}

TEST(AnalysisRunCounts, InvalidValuesNeverBecomeCounts) {
  struct Case {
    double value;
    int32_t count;
  };
  // Halves round away from zero, so 3.5 gives 4 and -2.5 gives -3. NaN and both infinities give 0,
  // while finite values beyond the range stop at the nearest limit of a 32-bit integer.
  const Case cases[] = {{3.5, 4},      {-2.5, -3},     {0.49, 0},          {NAN, 0},
                        {INFINITY, 0}, {-INFINITY, 0}, {1e300, INT32_MAX}, {-1e300, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(RoundCount(c.value), c.count) << c.value;
}

TEST_F(AnalysisJobsTest, DeviceLookupsByNameIgnoringCase) {
  // The lookups below take only a name, so they depend on this global reference; the fixture's
  // destructor clears it again.
  EngineReferences().Simulator = &simulator;
  EXPECT_EQ(FindDeviceTypeNoCase("ltra"), simulator.FindDeviceType("LTRA"));
  EXPECT_EQ(FindDeviceTypeNoCase("VSOURCE"), simulator.FindDeviceType("Vsource"));
  EXPECT_EQ(FindDeviceTypeNoCase("no such type"), -1);
  // Must run before CmeterType is asked, since it is what looks up the special code model types.
  FindSpecialCodeModels();
  EXPECT_EQ(CmeterType(), simulator.FindDeviceType("cmeter"));

  const int32_t type = simulator.FindDeviceType("Resistor");
  // Both names have static storage, so their pointers stay valid until the fixture destroys the
  // circuit, after the test body has ended.
  static const char* const kModel = "rmod";
  static const char* const kName = "r1";
  TAbstractDeviceModel* model = nullptr;
  TAbstractDeviceInstance* instance = nullptr;
  ASSERT_EQ(circuit.NewModel(type, model, 1, kModel), 0);
  ASSERT_EQ(circuit.NewInstance(model, instance, 1, kName), 0);
  TRealValue ohms(470);
  ASSERT_EQ(circuit.SetInstanceParam(instance, 1, &ohms, 0), 0);
  std::unique_ptr<TAbstractValue> value;
  uint32_t flags = 0;
  // Set by id 1 above and read back here by keyword in capitals, which shows that both reach the
  // same parameter and that the keyword ignores case.
  ASSERT_EQ(AskInstanceParamByName(&circuit, kName, "RESISTANCE", value, flags), 0);
  EXPECT_EQ(value->AsReal(), 470);
  EXPECT_TRUE(flags & ptAsk);
  // A keyword that exists but cannot be asked, one that does not exist, and
  // an instance that does not exist.
  EXPECT_EQ(AskInstanceParamByName(&circuit, kName, "sens_resist", value, flags), 7);
  EXPECT_EQ(AskInstanceParamByName(&circuit, kName, "nonesuch", value, flags), 7);
  EXPECT_EQ(AskInstanceParamByName(&circuit, "r2", "resistance", value, flags), 3);
}
}  // namespace

namespace {
// A DC sweep run in-process over a real source and resistor.
class DcSweepRunTest : public AnalysisJobsTest {
protected:
  // Builds a 2 V source with a 1 kOhm resistor across it, then a DC job sweeping the source from 0
  // to 1 V. The step is left out so that each test chooses its own.
  void SetUp() override {
    EngineReferences().Simulator = &simulator;
    Table = NewSymbolTable(16);
    SetCurrentSymbolTable(Table);
    TNode* ground = nullptr;
    ASSERT_EQ(circuit.NewGroundNode(ground, "0"), 0);
    TNode* node = nullptr;
    // The tests read this node's voltage at index 1 of the solution vector.
    ASSERT_EQ(circuit.NewNode(node, "1"), 0);
    Source = Add<TSourceInstance>("Vsource", "v1", node, ground);
    ASSERT_NE(Source, nullptr);
    TAbstractDeviceInstance* resistor = Add("Resistor", "r1", node, ground);
    ASSERT_NE(resistor, nullptr);
    TRealValue volts(2), ohms(1e3);
    // The sweep range stops at 1 V, so a reading of 2 afterwards can only mean that the source got
    // its own value back.
    ASSERT_EQ(Source->SetParam(1, &volts, 0), 0);
    ASSERT_EQ(resistor->SetParam(1, &ohms, 0), 0);
    // Setup has to follow the last device and node binding, and Temperature has to follow the
    // parameters.
    ASSERT_EQ(circuit.Setup(), 0);
    ASSERT_EQ(circuit.Temperature(), 0);
    Dc = static_cast<TDcTransferAnalysis*>(New(3, "dc"));
    Set(Dc, "name1", TUidValue("v1"));
    Set(Dc, "start1", TRealValue(0));
    Set(Dc, "stop1", TRealValue(1));
  }
  void TearDown() override {
    // The table is detached before it is freed, so that the engine is not left pointing at freed
    // memory.
    SetCurrentSymbolTable(nullptr);
    FreeSymbolTable(Table);
  }
  template <class TInstance = TAbstractDeviceInstance>
  TInstance* Add(const char* type, const char* name, TNode* pos, TNode* neg) {
    TAbstractDeviceModel* model = nullptr;
    EXPECT_EQ(circuit.NewModel(simulator.FindDeviceType(type), model, 1, type), 0) << type;
    TAbstractDeviceInstance* instance = nullptr;
    // Returns null when the model or the instance could not be made, which SetUp turns into a
    // fatal failure before the pointer is used.
    if (!model || circuit.NewInstance(model, instance, 1, name) != 0) return nullptr;
    // Terminals count from 1: the first is the positive node, the second the negative one.
    circuit.BindNode(instance, 1, pos);
    circuit.BindNode(instance, 2, neg);
    // Gives null when the instance is not of the requested class, so a wrong device type shows up
    // as a failed check and not as a bad cast.
    return dynamic_cast<TInstance*>(instance);
  }
  TSymbolTable* Table = nullptr;
  // Points to an instance made through the circuit, so TearDown does not free it.
  TSourceInstance* Source = nullptr;
  TDcTransferAnalysis* Dc = nullptr;
};

TEST_F(DcSweepRunTest, PausedSweepContinuesWhereItStoppedAndRestoresTheSource) {
  Set(Dc, "step1", TRealValue(0.5));
  // Asked for before the run starts. The sweep still solves its first point and only then stops
  // with -1, so a pause cannot keep a run from making progress.
  RequestPause();
  EXPECT_EQ(Dc->Run(&circuit, true), -1);
  EXPECT_EQ(Source->GetDc()->AsReal(), 0.5);  // the first point done, the next one set
  // Passing false continues the paused run: it solves 0.5 V and 1 V, ends with 0 and puts the
  // source back to 2 V.
  EXPECT_EQ(Dc->Run(&circuit, false), 0);
  EXPECT_EQ(Source->GetDc()->AsReal(), 2);
  EXPECT_EQ(circuit.GetRhsOld()[1], 1);  // the last point solved was 1 V
  // A finished sweep is not continued: a later run starts afresh.
  EXPECT_EQ(Dc->Run(&circuit, false), 0);
  EXPECT_EQ(Source->GetDc()->AsReal(), 2);
}

TEST_F(DcSweepRunTest, PausedAcSweepContinuesAtItsNextFrequency) {
  TRealValue magnitude(0.25);
  ASSERT_EQ(Source->SetParam(3, &magnitude, 0), 0);
  // Repeated because the pass made in SetUp saw the source before it had an AC magnitude.
  ASSERT_EQ(circuit.Temperature(), 0);
  TAbstractJob* ac = New(2, "ac");
  Set(ac, "oct", TIntegerValue(1));
  // One step per octave from 100 to 400 Hz means the frequencies 100, 200 and 400.
  Set(ac, "numsteps", TIntegerValue(1));
  Set(ac, "start", TRealValue(100));
  Set(ac, "stop", TRealValue(400));
  RequestPause();
  EXPECT_EQ(ac->Run(&circuit, true), -1);
  // Continuing solves no new operating point: no Newton iterations.
  const int32_t iterations = circuit.GetStatistics()->GetTotalIterations();
  EXPECT_GT(iterations, 0);
  EXPECT_EQ(ac->Run(&circuit, false), 0);
  EXPECT_EQ(circuit.GetStatistics()->GetTotalIterations(), iterations);
  // The sweep went on to its stop frequency with the source's AC value.
  EXPECT_DOUBLE_EQ(circuit.GetOmega(), 2 * std::numbers::pi * 400);
  // The source lies directly between node 1 and ground, so the node follows its magnitude of 0.25
  // whatever the resistor is, and the imaginary part stays 0.
  EXPECT_DOUBLE_EQ(circuit.GetRhsOld()[1], 0.25);
  EXPECT_DOUBLE_EQ(circuit.GetIrhsOld()[1], 0.0);
  // A finished run leaves no analysis marked as current.
  EXPECT_EQ(circuit.GetCurrentAnalysis(), 0);
}

TEST_F(DcSweepRunTest, StepsThatCannotEndARunAreRefusedBeforeTheSweep) {
  // A step of 0 or NaN would never reach the stop value, and an infinite one is no usable step.
  // Each is refused with 7 while the source still holds its 2 V.
  for (double step : {0.0, double(NAN), double(INFINITY)}) {
    Set(Dc, "step1", TRealValue(step));
    EXPECT_EQ(Dc->Run(&circuit, true), 7) << step;
    EXPECT_EQ(Source->GetDc()->AsReal(), 2) << step;
  }
  // The wrong sign is an empty sweep that leaves the source as it was.
  Set(Dc, "step1", TRealValue(-0.5));
  // From 0 towards 1 V a step of -0.5 leads away from the stop value, so there is no point to
  // solve, and the run counts as a success.
  EXPECT_EQ(Dc->Run(&circuit, true), 0);
  EXPECT_EQ(Source->GetDc()->AsReal(), 2);
  // The flag is restored along with the value, so the source still counts as having a DC value of
  // its own.
  EXPECT_TRUE(Source->GetDcGiven());
}
}  // namespace
