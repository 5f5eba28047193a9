// The level-6 MOSFET read from cards in-process: the model card's defaults
// after setup and temperature, the series conductance of a sheet resistance
// without squares, the routine names of the refusals, the pole-zero setup
// and the convergence test that never goes to the problem report.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "Device_MOS6.h"
#include "EngineHooks.h"
#include "Job.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TConvergenceAidData.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {

constexpr int32_t kMos6 = 31;

class Mos6DeviceTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  void SetupAndTemperature() {
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
  }
  TMOS6instance* Mos(const char* name) { return FindInstance<TMOS6instance>(circuit.get(), kMos6, name); }
  // The model of the first instance, or of the named instance.
  TMOS6model* Model(const char* instance = nullptr) {
    if (instance) return static_cast<TMOS6model*>(Mos(instance)->GetModel());
    return static_cast<TMOS6model*>(circuit->GetModelList(kMos6)->Get(0));
  }
  TAbstractDeviceInfo* Info() { return Simulator.GetDeviceInfo(kMos6); }
  double Ask(TMOS6instance* m, int32_t id, int32_t* code = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    int32_t answer = m->AskParam(circuit.get(), id, value, 0);
    if (code) *code = answer;
    return answer == 0 && value ? value->AsReal() : NAN;
  }
  double AskModel(int32_t id, const char* instance = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Model(instance)->AskModelParam(circuit.get(), id, value), 0) << id;
    if (id == mos6Tpg && value) return value->AsInteger();
    return value ? value->AsReal() : NAN;
  }
};

}  // namespace

TEST_F(Mos6DeviceTest, ModelDefaultsAfterSetupAndTemperature) {
  Read({"m1 d g s b plain", "m2 d g s b oxide", "m3 d g s b fixed", "m4 d g s b doped",
        ".model plain nmos level=6 kc=3e-5 vto=0.7 lambda=0.02",
        ".model oxide nmos level=6 tox=1e-7 lambda=0.02 lambda0=0.01 tnom=27",
        ".model fixed nmos level=6 tox=1e-7 kc=2e-5", ".model doped nmos level=6 tox=1e-7 nsub=1e15"});
  SetupAndTemperature();
  // Only kc and vto: no oxide, so nothing is derived.
  EXPECT_EQ(Model("m1")->coxPerArea, 0.0);
  EXPECT_EQ(AskModel(mos6Lambda0, "m1"), 0.02);
  EXPECT_EQ(AskModel(mos6Gamma, "m1"), 0.0);
  EXPECT_EQ(AskModel(mos6Gamma1, "m1"), 0.0);
  EXPECT_EQ(AskModel(mos6U0, "m1"), 0.0);
  EXPECT_EQ(AskModel(mos6Tpg, "m1"), 0);
  EXPECT_EQ(AskModel(mos6Tnom, "m1"), 300.15);
  // tox alone: u0 = 600 and kc from it; lambda0 given wins over lambda.
  EXPECT_EQ(AskModel(mos6U0, "m2"), 600.0);
  EXPECT_NEAR(AskModel(mos6Kc, "m2"), 1.035943e-5, 1e-11);
  EXPECT_EQ(AskModel(mos6Lambda0, "m2"), 0.01);
  EXPECT_DOUBLE_EQ(AskModel(mos6Tnom, "m2"), 300.15);
  // kc given: u0 keeps its own value.
  EXPECT_EQ(AskModel(mos6U0, "m3"), 0.0);
  EXPECT_EQ(AskModel(mos6Kc, "m3"), 2e-5);
  // The doping fills in the gate type, gamma1 and the threshold.
  EXPECT_EQ(AskModel(mos6Tpg, "m4"), 1);
  EXPECT_EQ(AskModel(mos6Gamma1, "m4"), 0.0);
  EXPECT_FALSE(Model("m4")->gamma1.Given);
  EXPECT_GT(AskModel(mos6Gamma, "m4"), 0.0);
  EXPECT_NE(AskModel(mos6Vto, "m4"), 0.0);
  // The channel's gain factor at the nominal temperature is kc itself.
  EXPECT_DOUBLE_EQ(Mos("m1")->tempTransconductance, 3e-5);
}

TEST_F(Mos6DeviceTest, SheetResistanceWithoutSquaresCountsOneSquare) {
  Read({"m1 d g s b sheet nrd=0", "m2 d g s b sheet nrd=2", ".model sheet nmos level=6 rsh=10"});
  SetupAndTemperature();
  TMOS6instance *m1 = Mos("m1"), *m2 = Mos("m2");
  // Setup saw no squares on the drain: no internal node there.
  EXPECT_EQ(m1->dnodeprime, m1->Drain());
  EXPECT_EQ(Ask(m1, 8), 1.0);
  EXPECT_DOUBLE_EQ(m1->drainconductance, 0.1);
  EXPECT_DOUBLE_EQ(m1->sourceconductance, 0.1);
  EXPECT_EQ(m1->snodeprime, NodeEquation(circuit.get(), "m1#source"));
  EXPECT_DOUBLE_EQ(m2->drainconductance, 1.0 / 20.0);
  EXPECT_EQ(m2->dnodeprime, NodeEquation(circuit.get(), "m2#drain"));
}

TEST_F(Mos6DeviceTest, RefusalsNameTheLevelSixRoutine) {
  Read({"m1 d g s b nch m=2", ".model nch nmos level=6"});
  EXPECT_TRUE(Log.Logged("Unsupported pspice parameter m ignored.", 3, 2));
  TMOS6instance* m = Mos("m1");
  int32_t code = 0;
  Ask(m, 23, &code);
  EXPECT_EQ(code, 111);
  EXPECT_EQ(EngineRunState().PendingRoutine, "MOS6ask");
  ASSERT_EQ(circuit->Setup(), 0);
  TDeckAcJob ac;
  circuit->Job = &ac;
  EngineRunState().PendingRoutine.clear();
  Ask(m, 215, &code);
  EXPECT_EQ(code, 111);
  EXPECT_EQ(EngineRunState().PendingRoutine, "MOS6ask");
  EXPECT_EQ(EngineRunState().PendingMessage, "Current and power not available for ac analysis");
  circuit->Job = nullptr;
  // The level-6 table has the redundant "cd" row on the drain current.
  TParameterDescriptor row;
  bool found = false;
  for (int32_t i = 0; i < Info()->GetInstanceParamCount() && !found; ++i) {
    Info()->GetInstanceParam(i, row);
    found = std::string(row.Keyword) == "cd";
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(row.Id, 215);
  EXPECT_EQ(Info()->GetInstanceParamCount(), 82);
  EXPECT_EQ(Info()->GetModelParamCount(), 53);
}

// The small-signal passes are the common ones: the pole-zero setup runs the
// setup again (keeping the internal nodes), and a distortion analysis finds
// nothing to refuse.
TEST_F(Mos6DeviceTest, PoleZeroSetupIsTheSetupAndDistortionIsNotRefused) {
  Read({"m1 d g s b res", ".model res nmos level=6 rd=10 rs=10"});
  SetupAndTemperature();
  TMOS6instance* m = Mos("m1");
  const int32_t drain = m->dnodeprime, source = m->snodeprime;
  ASSERT_NE(drain, m->Drain());
  int32_t states = 0;
  ASSERT_EQ(Info()->PzSetup(circuit->GetMatrix(), circuit->GetModelList(kMos6), states, circuit.get()), 0);
  EXPECT_EQ(states, mosStateCount);
  EXPECT_EQ(m->dnodeprime, drain);
  EXPECT_EQ(m->snodeprime, source);
  EXPECT_NE(m->DPdpPtr, nullptr);
  EXPECT_EQ(Info()->Disto(1, circuit->GetModelList(kMos6), circuit.get()), 0);
}

// With the run asking for reports of convergence problems, level 6 still
// names its first failing instance as the trouble instance.
TEST_F(Mos6DeviceTest, ConvergenceTestNeverGoesToTheProblemReport) {
  Read({"vd d 0 dc 5", "vg g 0 dc 3", "m1 d g 0 0 nch", "m2 d g 0 0 nch", ".model nch nmos level=6 vto=1 kc=1e-4"});
  SetupAndTemperature();
  static int reports = 0;
  reports = 0;
  const auto installed = ControlHooks().ReportConvProblem;
  ControlHooks().ReportConvProblem = [](int, const char*, const char*) { ++reports; };
  ASSERT_NE(circuit->GetEnhancementData(), nullptr);
  circuit->GetEnhancementData()->ReportFlag = 1;
  double* rhs = circuit->GetRhs();
  double* old = circuit->GetRhsOld();
  const int32_t d = NodeEquation(circuit.get(), "d"), g = NodeEquation(circuit.get(), "g");
  old[d] = 5.0;
  old[g] = 3.0;
  circuit->SetMode(MODEDCOP | MODEINITFLOAT);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Info()->Load(circuit->GetModelList(kMos6), circuit.get()), 0);
  rhs[0] = 0.0;
  rhs[d] = 5.0;
  rhs[g] = 3.5;
  circuit->SetNonConvergence(0);
  circuit->SetTroubleInstance(nullptr);
  ASSERT_EQ(Info()->ConvTest(circuit->GetModelList(kMos6), circuit.get()), 0);
  ControlHooks().ReportConvProblem = installed;
  EXPECT_EQ(reports, 0);
  EXPECT_EQ(circuit->GetNonConvergence(), 1);
  EXPECT_EQ(circuit->GetTroubleInstance(), Model()->GetInstances()->Get(0));
}
