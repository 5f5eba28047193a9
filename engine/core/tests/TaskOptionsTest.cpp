/*
 * Follows option values from the task's options job to the circuit, and the task's jobs through a
 * run. Most settings are only stored when set and reach the circuit when DoJobs runs, so those
 * tests set first, call DoJobs and then read the circuit. A few act on the circuit's or the
 * engine's data at once and are checked without a run. Job order, return codes and lookup by name
 * are tested with jobs that write their steps to a shared log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "EngineReferences.h"
#include "Simulator.h"
#include "TValue.h"
#include "Task.h"

namespace {
class TaskOptionsTest : public ::testing::Test {
protected:
  // NewTask fills the task, options job included, so Options is usable from the first line of each
  // test.
  TaskOptionsTest() { circuit.NewTask(task); }
  // The autopartial option writes to engine-wide state that outlives the circuit; resetting it
  // keeps one test from changing the next.
  ~TaskOptionsTest() override { ResetEngineReferences(); }
  TAbstractTaskOptions* Options() { return task->GetOptions(); }
  // The value is a temporary that ends with the calling statement, so a correction written back
  // into it is lost here. A test that wants to see one must pass its own variable to
  // SetAnalysisParamByName.
  int32_t Set(const char* keyword, TAbstractValue&& value) {
    return circuit.SetAnalysisParamByName(Options(), keyword, &value);
  }
  TSimulator simulator;
  // The circuit is built with the simulator's address, so the simulator has to be declared before
  // it. The task, declared last, is destroyed first.
  TCircuit circuit{nullptr, &simulator};
  std::unique_ptr<TAbstractTask> task;
};

// A job of a given type index that logs its steps.
class TLoggingJob : public TJob {
public:
  // The type decides the job's place in the run order, and runCode is what Run returns, so a test
  // can stage a failure. Init succeeds whatever the arguments.
  TLoggingJob(int32_t type, std::string tag, std::vector<std::string>& log, int32_t runCode = 0, bool doIc = false)
      : Tag(std::move(tag)), Log(log), RunCode(runCode) {
    TypeIndex = type;
    DoIc = doIc;
  }
  int32_t Init(TAbstractCircuit*) override {
    Log.push_back(Tag + ":init");
    return 0;
  }
  int32_t Run(TAbstractCircuit*, bool) override {
    Log.push_back(Tag + ":run");
    return RunCode;
  }
  std::string Tag;
  // All jobs of a test write to the same vector, so its entries show the order across jobs as well
  // as within one.
  std::vector<std::string>& Log;
  int32_t RunCode;
};
}  // namespace

TEST_F(TaskOptionsTest, DescribesItselfWithTheWholeVocabulary) {
  std::string keyword, description;
  Options()->GetKeyword(keyword);
  Options()->GetDescription(description);
  EXPECT_EQ(keyword, "options");
  EXPECT_EQ(description, "Task option selection");
  EXPECT_EQ(Options()->GetTypeIndex(), 1);
  ASSERT_EQ(Options()->GetParamCount(), 93);
  const TParameterDescriptor* table = Options()->GetParamTable();
  EXPECT_STREQ(table[0].Keyword, "noopiter");
  EXPECT_STREQ(table[92].Keyword, "simwarn");
  EXPECT_EQ(table[92].Id, 71);
  EXPECT_STREQ(table[17].Keyword, "srcsteps");
  // Two keywords share one id, so a value set as itl6 is the srcsteps value; a later test sets
  // itl6 to 4 and reads 4 source steps.
  EXPECT_EQ(table[16].Id, table[17].Id);  // itl6 and srcsteps
}

TEST_F(TaskOptionsTest, DefaultsReachTheCircuitAtEveryRun) {
  // Before any run the circuit has its own limit of 10. DoJobs replaces it with the option default
  // of 40, the itl4 row below, even though no analysis has been added.
  EXPECT_EQ(circuit.GetTranMaxIter(), 10);
  ASSERT_EQ(circuit.DoJobs(false, task.get()), 0);
  struct Case {
    const char* what;
    double actual;
    double expected;
  };
  // Temperatures are in kelvin here, so 300.15 stands for 27 degrees Celsius. Flags and integers
  // are widened to double so that one table and one comparison serve all rows.
  const Case cases[] = {
      {"temp", circuit.GetTemp(), 300.15},
      {"tnom", circuit.GetNomTemp(), 300.15},
      {"maxord", double(circuit.GetMaxOrder()), 2},
      {"method", double(circuit.GetIntegrateMethod()), 1},
      {"bypass", double(circuit.GetBypass()), 1},
      {"itl1", double(circuit.GetDcMaxIter()), 100},
      {"itl2", double(circuit.GetDcTrcvMaxIter()), 50},
      {"itl4", double(circuit.GetTranMaxIter()), 40},
      {"srcsteps", double(circuit.GetNumSrcSteps()), 10},
      {"gminsteps", double(circuit.GetNumGminSteps()), 10},
      {"minbreak", circuit.GetMinBreak(), 0},
      {"abstol", circuit.GetAbsTol(), 1e-12},
      {"pivtol", circuit.GetPivotAbsTol(), 1e-13},
      {"pivrel", circuit.GetPivotRelTol(), 1e-3},
      {"reltol", circuit.GetRelTol(), 1e-3},
      {"chgtol", circuit.GetChgTol(), 1e-14},
      {"vntol", circuit.GetVoltTol(), 1e-6},
      {"gmin", circuit.GetGmin(), 1e-12},
      {"delmin", circuit.GetDelMin(), 0},
      {"trtol", circuit.GetTrTol(), 7},
      {"defl", circuit.GetDefaultMosL(), 1e-4},
      {"defw", circuit.GetDefaultMosW(), 1e-4},
      {"defad", circuit.GetDefaultMosAD(), 0},
      {"defas", circuit.GetDefaultMosAS(), 0},
      {"oldlimit", double(circuit.GetFixLimit()), 0},
      {"noopiter", double(circuit.GetNoOpIter()), 0},
      {"trytocompact", double(circuit.GetTryToCompact()), 0},
      {"badmos3", double(circuit.GetBadMos3()), 0},
      {"keepopinfo", double(circuit.GetKeepOpInfo()), 0},
      // Read by the code models from the options job itself.
      {"booll", Options()->GetBoolL(), 0},
      {"boolh", Options()->GetBoolH(), 4.5},
      {"boolt", Options()->GetBoolT(), 1.5},
      {"propmns", Options()->GetPropMns(), 0.5},
      {"propmxs", Options()->GetPropMxs(), 1.5},
      {"tranmns", Options()->GetTranMns(), 0.5},
      {"tranmxs", Options()->GetTranMxs(), 1.5},
      {"loadmns", Options()->GetLoadMns(), 1.5},
      {"loadmxs", Options()->GetLoadMxs(), 0.5},
      {"drivemns", Options()->GetDriveMns(), 1.5},
      {"drivemxs", Options()->GetDriveMxs(), 0.5},
      {"currentmns", Options()->GetCurrentMns(), 1.5},
      {"currentmxs", Options()->GetCurrentMxs(), 0.5},
      {"vthmns", Options()->GetVthMns(), 0.5},
      {"vthmxs", Options()->GetVthMxs(), 1.5},
      {"usermns", Options()->GetUserMns(), 0.5},
      {"usermxs", Options()->GetUserMxs(), 1.5},
      {"adcstep", Options()->GetAdcStep(), 0.01},
      {"tpmntymx", double(Options()->GetTpMnTyMx()), 0},
      {"usermntymx", double(Options()->GetUserMnTyMx()), 0},
      {"simwarn", double(Options()->GetSimWarn()), 0},
      {"ramptime", circuit.GetEnhancementData()->RampTime, 0},
      {"convstep", circuit.GetEnhancementData()->RelativeStep, 0.25},
      {"convabsstep", circuit.GetEnhancementData()->AbsoluteStep, 0.1},
      {"convlimit", double(circuit.GetEnhancementData()->InputLimitingEnabled), 1},
      {"rshunt", double(circuit.GetEnhancementData()->ShuntEnabled), 0},
      {"noopalter", double(circuit.GetEventData()->OpAlternation), 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.what;
}

TEST_F(TaskOptionsTest, StoresCorrectsAndRefuses) {
  // Temperatures are set in degrees Celsius: 0 reaches the circuit as 273.15.
  EXPECT_EQ(Set("TEMP", TRealValue(0)), 0);
  EXPECT_EQ(Set("defad", TRealValue(2e-12)), 0);
  EXPECT_EQ(Set("defas", TRealValue(3e-12)), 0);
  EXPECT_EQ(Set("itl6", TIntegerValue(4)), 0);
  EXPECT_EQ(Set("oldlimit", TIntegerValue(1)), 0);
  EXPECT_EQ(Set("method", TStringValue("Trapezoidal")), 0);
  EXPECT_EQ(Set("maxord", TIntegerValue(5)), 0);
  // Refusals keep the old value.
  EXPECT_EQ(Set("method", TStringValue("gear")), 0);
  // An unknown method name gives 105 and leaves gear in force, read back as method 2 after the
  // run. The orders 7 and 0 give 11, and the 5 set before them stays.
  EXPECT_EQ(Set("method", TStringValue("gearx")), 105);
  EXPECT_EQ(Set("maxord", TIntegerValue(7)), 11);
  EXPECT_EQ(Set("maxord", TIntegerValue(0)), 11);
  // This is absolute zero, 0 K, and is refused, so the nominal temperature keeps its default of
  // 300.15.
  EXPECT_EQ(Set("tnom", TRealValue(-273.15)), 11);
  EXPECT_EQ(Set("nosuchoption", TRealValue(1)), 7);
  EXPECT_EQ(Set("acct", TIntegerValue(1)), -1);  // known, but nothing to set
  ASSERT_EQ(circuit.DoJobs(false, task.get()), 0);
  EXPECT_DOUBLE_EQ(circuit.GetTemp(), 273.15);
  EXPECT_DOUBLE_EQ(circuit.GetNomTemp(), 300.15);
  EXPECT_DOUBLE_EQ(circuit.GetDefaultMosAD(), 2e-12);
  EXPECT_DOUBLE_EQ(circuit.GetDefaultMosAS(), 3e-12);
  EXPECT_EQ(circuit.GetNumSrcSteps(), 4);
  EXPECT_TRUE(circuit.GetFixLimit());
  EXPECT_EQ(circuit.GetIntegrateMethod(), 2);
  EXPECT_EQ(circuit.GetMaxOrder(), 5);

  TRealValue small(0);
  EXPECT_EQ(circuit.SetAnalysisParamByName(Options(), "propmns", &small), 0);
  EXPECT_DOUBLE_EQ(small.AsReal(), 0.001);  // corrected on the value itself
  EXPECT_DOUBLE_EQ(Options()->GetPropMns(), 0.001);
  // Out-of-range values are moved to the nearest limit instead of being refused: 5 becomes 2 and
  // -1 becomes 0.
  EXPECT_EQ(Set("tpmntymx", TIntegerValue(5)), 0);
  EXPECT_EQ(Options()->GetTpMnTyMx(), 2);
  EXPECT_EQ(Set("tpmntymx", TIntegerValue(-1)), 0);
  EXPECT_EQ(Options()->GetTpMnTyMx(), 0);

  std::unique_ptr<TAbstractValue> asked;
  // Asking converts back from the kelvin the circuit sees: 273.15 is reported as 0.
  ASSERT_EQ(circuit.AskAnalysisParam(Options(), 33, asked), 0);
  EXPECT_DOUBLE_EQ(asked->AsReal(), 0.0);  // degrees Celsius
  ASSERT_EQ(circuit.AskAnalysisParam(Options(), 40, asked), 0);
  EXPECT_EQ(asked->AsInteger(), 1);
  EXPECT_EQ(circuit.AskAnalysisParam(Options(), 1, asked), -1);
}

// DoJobs is not called here; aid refers to the circuit's own data, so each check sees the effect
// of the Set just before it.
TEST_F(TaskOptionsTest, OptionsThatActAtOnce) {
  TConvergenceAidData& aid = *circuit.GetEnhancementData();
  EXPECT_EQ(Set("rshunt", TRealValue(0)), 0);
  EXPECT_EQ(aid.ShuntEnabled, 0);
  // The option is a resistance but is kept as a conductance, 1 / 1e9 = 1e-9. Zero, tried first,
  // leaves the shunt off.
  EXPECT_EQ(Set("rshunt", TRealValue(1e9)), 0);
  EXPECT_EQ(aid.ShuntEnabled, 1);
  EXPECT_DOUBLE_EQ(aid.ShuntConductance, 1e-9);
  EXPECT_EQ(Set("noopalter", TIntegerValue(0)), 0);
  EXPECT_EQ(circuit.GetEventData()->OpAlternation, 0);
  // Limiting is on by default, so it is cleared first to show that setting convstep switches it on
  // again.
  aid.InputLimitingEnabled = 0;
  EXPECT_EQ(Set("convstep", TRealValue(0.5)), 0);
  EXPECT_EQ(aid.InputLimitingEnabled, 1);
  EXPECT_DOUBLE_EQ(aid.RelativeStep, 0.5);
  EXPECT_EQ(Set("ramptime", TRealValue(1e-6)), 0);
  EXPECT_DOUBLE_EQ(aid.RampTime, 1e-6);
  EXPECT_EQ(Set("autopartial", TIntegerValue(1)), 0);
  EXPECT_EQ(EngineReferences().AutoPartial, 1);
}

// Jobs run by rising type, and those of equal type in list order. InsertFirst puts each new job at
// the head, so d, added after b, runs before it.
TEST_F(TaskOptionsTest, JobsRunInTypeOrderAndARunFailureDoesNotStopTheRest) {
  std::vector<std::string> log;
  TAbstractJobList* jobs = task->GetJobs();
  jobs->InsertFirst(std::make_unique<TLoggingJob>(1, "a", log));
  jobs->InsertFirst(std::make_unique<TLoggingJob>(5, "b", log, 103));
  jobs->InsertFirst(std::make_unique<TLoggingJob>(3, "c", log));
  jobs->InsertFirst(std::make_unique<TLoggingJob>(5, "d", log));
  jobs->InsertFirst(std::make_unique<TLoggingJob>(12, "dropped", log));
  // The call returns 103, the code of b's Run, although the other jobs returned 0.
  EXPECT_TRUE(task->HasJobs());
  // List order now: dropped, d(5), c(3), b(5), a(1).
  EXPECT_EQ(circuit.DoJobs(false, task.get()), 103);
  EXPECT_EQ(log,
            (std::vector<std::string>{"a:init", "a:run", "c:init", "c:run", "d:init", "d:run", "b:init", "b:run"}));
  // The type 12 job leaves no log entry and is gone from the list, which leaves four of the five.
  EXPECT_EQ(jobs->Count(), 4);
}

TEST_F(TaskOptionsTest, NamesTheOptionsJobAndFindsJobsByName) {
  TAbstractJob* job = nullptr;
  // Type 1 makes no new job: it hands back the task's existing options job and gives it the name.
  ASSERT_EQ(circuit.NewAnalysis(1, "opt", task.get(), job), 0);
  EXPECT_EQ(job, Options());
  EXPECT_STREQ(job->GetName(), "opt");
  EXPECT_EQ(circuit.NewAnalysis(11, "x", task.get(), job), 7);
  std::vector<std::string> log;
  auto made = std::make_unique<TLoggingJob>(4, "op", log);
  made->SetName("OP1");
  // The list takes ownership; the returned pointer is kept only to compare with what FindAnalysis
  // finds.
  TAbstractJob* op = task->GetJobs()->InsertFirst(std::move(made));
  TAbstractJob* found = nullptr;
  // Names match without regard to case, so op1 finds OP1; a name that no job has gives 14.
  EXPECT_EQ(circuit.FindAnalysis(found, task.get(), "op1"), 0);
  EXPECT_EQ(found, op);
  EXPECT_EQ(circuit.FindAnalysis(found, task.get(), "op2"), 14);
  // Deleting the task empties the caller's pointer as well, and its jobs must not be used
  // afterwards.
  EXPECT_EQ(circuit.DeleteTask(task), 0);
  EXPECT_EQ(task, nullptr);
}
