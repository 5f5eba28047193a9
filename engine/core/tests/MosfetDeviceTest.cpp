// The level-1 MOSFET read from cards in-process: instance and model
// parameters with their defaults and refusals, the temperature step's
// derived values and failures, the internal nodes of the series
// resistances, and the convergence test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "Device_MOS1.h"
#include "Job.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMatrixFrame.h"
#include "TValue.h"
#include "math/Limiting.h"
#include "runtime/EngineRunState.h"

namespace {

constexpr int32_t kMos1 = 28;

class MosfetDeviceTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  TMOS1instance* Mos(const char* name) { return FindInstance<TMOS1instance>(circuit.get(), kMos1, name); }
  TMOS1model* Model() { return static_cast<TMOS1model*>(circuit->GetModelList(kMos1)->Get(0)); }
  // The instance's answer to an ask by keyword id; NAN when it refuses.
  double Ask(TMOS1instance* m, int32_t id, int32_t* code = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    int32_t answer = m->AskParam(circuit.get(), id, value, 0);
    if (code) *code = answer;
    return answer == 0 && value ? value->AsReal() : NAN;
  }
  double AskModel(int32_t id, int32_t* code = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    int32_t answer = Model()->AskModelParam(circuit.get(), id, value);
    if (code) *code = answer;
    return answer == 0 && value ? value->AsReal() : NAN;
  }
};

}  // namespace

TEST_F(MosfetDeviceTest, GeometryDefaultsTemperatureAndPSpiceKeywords) {
  Read({"m1 d g s b nch", "m2 d g s b nch l=2u w=3u temp=27 m=2", ".model nch nmos"});
  TMOS1instance* m1 = Mos("m1");
  TMOS1instance* m2 = Mos("m2");
  ASSERT_TRUE(m1 && m2);
  // Before any temperature step the constructor's defaults answer.
  EXPECT_EQ(Ask(m1, 2), 5e-6);
  EXPECT_TRUE(Log.Logged("Unsupported pspice parameter m ignored.", 3, 3));
  int32_t code = 0;
  EXPECT_TRUE(std::isnan(Ask(m2, 23, &code)));
  EXPECT_EQ(code, 111);
  EXPECT_EQ(EngineRunState().PendingMessage, "PSpice parameter not supported.");
  EXPECT_EQ(EngineRunState().PendingRoutine, "MOS1ask");

  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  // Not given: the circuit's defaults (defl = defw = 1e-4, defad = defas = 0)
  // and its temperature in kelvin; given: as entered.
  EXPECT_EQ(Ask(m1, 2), 1e-4);
  EXPECT_EQ(Ask(m1, 1), 1e-4);
  EXPECT_EQ(Ask(m1, 20), 300.15);
  EXPECT_EQ(Ask(m2, 2), 2e-6);
  EXPECT_EQ(Ask(m2, 20), 27.0);
  EXPECT_DOUBLE_EQ(m2->temp.Real(), 300.15);
}

TEST_F(MosfetDeviceTest, InitialConditionVectorSetsOneToThreeVoltages) {
  Read({"m1 d g s b nch", ".model nch nmos"});
  TMOS1instance* m = Mos("m1");
  struct Case {
    std::vector<double> items;
    int32_t code;
    double vds, vgs, vbs;
  };
  const Case cases[] = {
      {{1.5}, 0, 1.5, 0, 0}, {{1, 2, 3}, 0, 1, 2, 3}, {{4, 5, 6, 7}, 7, 1, 2, 3},  // refused, nothing changed
  };
  for (const Case& c : cases) {
    TValueVector vector;
    for (double x : c.items) vector.AppendValue(std::make_unique<TRealValue>(x));
    EXPECT_EQ(m->SetParam(10, &vector, 0), c.code);
    EXPECT_EQ(Ask(m, 12), c.vds);
    EXPECT_EQ(Ask(m, 13), c.vgs);
    EXPECT_EQ(Ask(m, 11), c.vbs);
  }
  EXPECT_TRUE(m->icvds.Given && m->icvgs.Given && m->icvbs.Given);
}

TEST_F(MosfetDeviceTest, ModelDefaultsFromTheOxideAndTheModelAsks) {
  Read({"m1 d g s b pch", ".model pch pmos tox=1e-7 GDSNOI=1"});
  EXPECT_TRUE(Log.Logged("Unsupported pspice parameter GDSNOI ignored.", 3, 3));
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  EXPECT_DOUBLE_EQ(Model()->coxPerArea, 3.45314379969e-4);
  EXPECT_EQ(AskModel(123), 600.0);
  EXPECT_NEAR(AskModel(102), 600 * 3.45314379969e-4 * 1e-4, 1e-18);
  std::unique_ptr<TAbstractValue> type;
  ASSERT_EQ(Model()->AskModelParam(circuit.get(), 133, type), 0);
  std::string text;
  type->AsString(text);
  EXPECT_EQ(text, "pmos");
  // "nmos" with 0 changes nothing; kf and af are not answered.
  TIntegerValue zero(0);
  EXPECT_EQ(Model()->SetModelParam(128, &zero), 0);
  EXPECT_EQ(Model()->deviceType, -1);
  int32_t code = 0;
  AskModel(131, &code);
  EXPECT_EQ(code, 7);
  AskModel(134, &code);
  EXPECT_EQ(code, 111);
  // tnom answers the circuit's nominal temperature in kelvin when not given.
  EXPECT_EQ(AskModel(130), 300.15);
}

TEST_F(MosfetDeviceTest, SubstrateDopingDerivesPhiGammaAndThreshold) {
  Read({"m1 d g s b nch", ".model nch nmos tox=1e-7 nsub=1e15"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  const double vt = 300.15 * 1.3806226e-23 / 1.6021918e-19;
  const double phi = 2 * vt * std::log(1e21 / 1.45e16);
  const double cox = 3.45314379969e-4;
  const double gamma = std::sqrt(2.071886279814e-10 * 1.6021918e-19 * 1e21) / cox;
  const double eg = 1.16 - 7.02e-4 * 300.15 * 300.15 / (300.15 + 1108);
  // n-channel, gate type 1: wkfng = 3.25 + Eg/2 − Eg/2, wkfngs = wkfng − (3.25 + Eg/2 + phi/2).
  const double vfb = -(0.5 * eg + 0.5 * phi);
  EXPECT_NEAR(AskModel(104), phi, 1e-12);
  EXPECT_NEAR(AskModel(103), gamma, 1e-12);
  EXPECT_NEAR(AskModel(101), vfb + gamma * std::sqrt(phi) + phi, 1e-12);
}

// Both failures stop the temperature pass with 7 before anything divides
// by the bad value.
TEST_F(MosfetDeviceTest, TemperatureFailures) {
  struct Case {
    const char* model;
    const char* message;
    int kind;
    double nsub;  // as asked afterwards
  };
  const Case cases[] = {
      {".model nch nmos tox=1e-7 nsub=1e10", "nch: Nsub < Ni", 2, 0.0},
      {".model nch nmos ld=1u", "nch: effective channel length less than zero", 3, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    TearDown();
    SetUp();
    Read({"m1 d g s b nch l=2u", c.model});
    ASSERT_EQ(circuit->Setup(), 0);
    EXPECT_EQ(circuit->Temperature(), 7);
    EXPECT_TRUE(Log.Logged(c.message, c.kind, -1));
    EXPECT_EQ(AskModel(125), c.nsub);
  }
}

TEST_F(MosfetDeviceTest, SeriesResistancesMakeInternalNodesOnce) {
  Read({"m1 d g s b r0", "m2 d g s b rsh nrd=2", "m3 d g s b rsh nrd=0 nrs=0", ".model r0 nmos rd=0 rsh=0",
        ".model rsh nmos rsh=10"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  TMOS1instance *m1 = Mos("m1"), *m2 = Mos("m2"), *m3 = Mos("m3");
  EXPECT_EQ(m1->dnodeprime, m1->Drain());
  EXPECT_EQ(Ask(m1, 259), 0.0);
  EXPECT_EQ(m2->dnodeprime, NodeEquation(circuit.get(), "m2#drain"));
  EXPECT_EQ(m2->snodeprime, NodeEquation(circuit.get(), "m2#source"));
  EXPECT_DOUBLE_EQ(m2->drainconductance, 1.0 / 20.0);
  EXPECT_DOUBLE_EQ(Ask(m2, 259), 20.0);
  EXPECT_EQ(m3->dnodeprime, m3->Drain());
  EXPECT_EQ(m3->snodeprime, m3->Source());
  EXPECT_EQ(m3->drainconductance, 0.0);
  // A second setup (before a pole-zero analysis) keeps the nodes.
  const int32_t drain = m2->dnodeprime, source = m2->snodeprime;
  int32_t states = 0;
  ASSERT_EQ(Simulator.GetDeviceInfo(kMos1)->PzSetup(circuit->GetMatrix(), circuit->GetModelList(kMos1), states,
                                                    circuit.get()),
            0);
  EXPECT_EQ(m2->dnodeprime, drain);
  EXPECT_EQ(m2->snodeprime, source);
  EXPECT_EQ(states, 3 * mosStateCount);
}

TEST_F(MosfetDeviceTest, AsksDuringAnAcAnalysisRefuseCurrentsAndAnswerHalfCapacitances) {
  Read({"m1 d g s b nch", ".model nch nmos"});
  ASSERT_EQ(circuit->Setup(), 0);
  TMOS1instance* m = Mos("m1");
  circuit->GetState(0)[m->GetStateIndex() + mosCapgs] = 2e-15;
  TDeckAcJob ac;
  circuit->Job = &ac;
  int32_t code = 0;
  for (int32_t id : {215, 216, 217, 16, 17, 18}) {
    Ask(m, id, &code);
    EXPECT_EQ(code, 111) << id;
  }
  Ask(m, 19, &code);
  EXPECT_EQ(code, 112);
  EXPECT_EQ(EngineRunState().PendingMessage, "Current and power not available for ac analysis");
  EXPECT_EQ(Ask(m, 233), 2e-15);
  circuit->Job = nullptr;
}

// Two devices whose solution moved away from what their last load saw: the
// count rises once and names the first in list order.
TEST_F(MosfetDeviceTest, ConvergenceTestNamesOnlyTheFirstFailure) {
  Read({"vd d 0 dc 5", "vg g 0 dc 3", "m1 d g 0 0 nch", "m2 d g 0 0 nch", ".model nch nmos vto=1 kp=1e-4"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  TAbstractDeviceInfo* info = Simulator.GetDeviceInfo(kMos1);
  double* rhs = circuit->GetRhs();
  double* old = circuit->GetRhsOld();
  const int32_t d = NodeEquation(circuit.get(), "d"), g = NodeEquation(circuit.get(), "g");
  old[d] = 5.0;
  old[g] = 3.0;
  circuit->SetMode(MODEDCOP | MODEINITFLOAT);
  // The step limits need a few loads to reach the solution.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(info->Load(circuit->GetModelList(kMos1), circuit.get()), 0);
  rhs[0] = 0.0;
  rhs[d] = 5.0;
  rhs[g] = 3.0;
  circuit->SetNonConvergence(0);
  circuit->SetTroubleInstance(nullptr);
  ASSERT_EQ(info->ConvTest(circuit->GetModelList(kMos1), circuit.get()), 0);
  EXPECT_EQ(circuit->GetNonConvergence(), 0);
  rhs[g] = 3.5;
  ASSERT_EQ(info->ConvTest(circuit->GetModelList(kMos1), circuit.get()), 0);
  EXPECT_EQ(circuit->GetNonConvergence(), 1);
  EXPECT_EQ(circuit->GetTroubleInstance(), Model()->GetInstances()->Get(0));
}

// The pole-zero stamp at s = jω is the small-signal stamp at ω; at a real
// s = σ every capacitance that the small-signal stamp puts in an imaginary
// part moves to the real part as σ·C.
TEST_F(MosfetDeviceTest, PoleZeroStampAgreesWithTheSmallSignalStamp) {
  Read({"vd d 0 dc 3", "vg g 0 dc 2", "vb b 0 dc -1", "m1 d g s b nch ad=20p as=20p pd=24u ps=24u", "rs s 0 1k",
        ".model nch nmos vto=1 kp=1e-4 lambda=0.02 gamma=0.5 tox=2e-8 cgso=3e-10 cgdo=2e-10 cgbo=1e-10 cj=2e-4 "
        "cjsw=1e-9 rd=10 rs=20"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  TAbstractDeviceInfo* info = Simulator.GetDeviceInfo(kMos1);
  TAbstractDeviceModelList* models = circuit->GetModelList(kMos1);
  TMOS1instance* m = Mos("m1");
  double* old = circuit->GetRhsOld();
  old[NodeEquation(circuit.get(), "d")] = 3.0;
  old[NodeEquation(circuit.get(), "g")] = 2.0;
  old[NodeEquation(circuit.get(), "b")] = -1.0;
  old[NodeEquation(circuit.get(), "s")] = 0.1;
  old[m->dnodeprime] = 2.99;
  old[m->snodeprime] = 0.11;
  // A few plain loads settle the step limits, then the small-signal pass
  // stores the capacitances.
  circuit->SetMode(MODEDCOP | MODEINITFLOAT);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(info->Load(models, circuit.get()), 0);
  circuit->SetMode(MODEDCOP | MODEINITSMSIG);
  ASSERT_EQ(info->Load(models, circuit.get()), 0);
  ASSERT_GT(m->cbd, 0.0);
  ASSERT_GT(circuit->GetState(0)[m->GetStateIndex() + mosCapgs], 0.0);

  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  const int32_t nodes[] = {m->Drain(), m->Gate(), m->Source(), m->Bulk(), m->dnodeprime, m->snodeprime};
  auto snapshot = [&] {
    std::vector<TComplex> entries;
    for (int32_t row : nodes)
      for (int32_t col : nodes) {
        TMatrixElement* e = matrix->FindElement(row, col, false);
        entries.push_back(e ? TComplex{e->Real, e->Imag} : TComplex{0, 0});
      }
    return entries;
  };
  const double omega = 2e9;
  matrix->Clear();
  circuit->SetOmega(omega);
  ASSERT_EQ(info->AcLoad(models, circuit.get()), 0);
  const std::vector<TComplex> ac = snapshot();
  matrix->Clear();
  ASSERT_EQ(info->PzLoad(models, circuit.get(), TComplex{0.0, omega}), 0);
  const std::vector<TComplex> jw = snapshot();
  matrix->Clear();
  const double sigma = 3e9;
  ASSERT_EQ(info->PzLoad(models, circuit.get(), TComplex{sigma, 0.0}), 0);
  const std::vector<TComplex> real = snapshot();
  bool anyCapacitance = false;
  for (std::size_t i = 0; i < ac.size(); ++i) {
    EXPECT_NEAR(jw[i].Real, ac[i].Real, 1e-15) << i;
    EXPECT_NEAR(jw[i].Imag, ac[i].Imag, 1e-15) << i;
    EXPECT_NEAR(real[i].Real, ac[i].Real + sigma * ac[i].Imag / omega, 1e-15) << i;
    EXPECT_EQ(real[i].Imag, 0.0) << i;
    anyCapacitance = anyCapacitance || ac[i].Imag != 0.0;
  }
  EXPECT_TRUE(anyCapacitance);
}

// Below threshold the channel's half of Meyer's capacitance, Cox·(Vgst/(1.5·phi)
// + 1/3), is shared by the two ends as 1 : exp(-|vds|/Vt), the larger part at
// the lower end whichever terminal that is: evenly at vds = 0, within e^-10
// of Meyer's all-at-the-source ten Vt away. Above threshold Meyer's values
// stand as they are.
TEST_F(MosfetDeviceTest, WeakInversionChannelCapacitanceIsSharedByTheEnds) {
  Read({"vd d 0 dc 0", "vg g 0 dc 0", "vs s 0 dc 0", "m1 d g s 0 nch l=2u w=10u",
        ".model nch nmos vto=1 kp=1e-4 tox=2e-8"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  TAbstractDeviceInfo* info = Simulator.GetDeviceInfo(kMos1);
  TMOS1instance* m = Mos("m1");
  const double vt = 300.15 * 1.3806226e-23 / 1.6021918e-19, phi = 0.6;
  const double cox = 3.45314379969e-4 * 1e-7 / 2e-8 * 10e-6 * 2e-6;
  // The half capacitances a load in the small-signal pass stores at a bias.
  auto halves = [&](double vd, double vg, double vs) {
    double* old = circuit->GetRhsOld();
    old[NodeEquation(circuit.get(), "d")] = vd;
    old[NodeEquation(circuit.get(), "g")] = vg;
    old[NodeEquation(circuit.get(), "s")] = vs;
    circuit->SetMode(MODEDCOP | MODEINITFLOAT);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(info->Load(circuit->GetModelList(kMos1), circuit.get()), 0);
    circuit->SetMode(MODEDCOP | MODEINITSMSIG);
    EXPECT_EQ(info->Load(circuit->GetModelList(kMos1), circuit.get()), 0);
    const double* s0 = circuit->GetState(0) + m->GetStateIndex();
    return std::vector<double>{s0[mosCapgs], s0[mosCapgd], s0[mosCapgb]};
  };
  const double vgst = -0.15, channel = cox * (vgst / (1.5 * phi) + 1.0 / 3.0), bulk = -vgst * cox / (2 * phi);
  for (double v : {0.0, vt, 10 * vt}) {
    SCOPED_TRACE(v);
    const double upper = channel / (1.0 + std::exp(v / vt)), lower = channel - upper;
    // Drain above the source, then the same bias with the terminals swapped.
    const std::vector<double> forward = halves(v, 1.0 + vgst, 0.0), reverse = halves(0.0, 1.0 + vgst, v);
    EXPECT_NEAR(forward[0], lower, 1e-9 * cox);
    EXPECT_NEAR(forward[1], upper, 1e-9 * cox);
    EXPECT_NEAR(reverse[0], upper, 1e-9 * cox);
    EXPECT_NEAR(reverse[1], lower, 1e-9 * cox);
    EXPECT_NEAR(forward[2], bulk, 1e-9 * cox);
    EXPECT_NEAR(reverse[2], bulk, 1e-9 * cox);
  }
  // Above threshold, in the linear region: Meyer's own values.
  double gs = 0, gd = 0, gb = 0;
  MeyerCapacitance(1.5, 1.4, 1.5, 1.0, 0.5, gs, gd, gb, phi, cox);
  const std::vector<double> on = halves(0.1, 1.5, 0.0);
  EXPECT_NEAR(on[0], gs, 1e-12 * cox);
  EXPECT_NEAR(on[1], gd, 1e-12 * cox);
  EXPECT_EQ(on[2], 0.0);
}
