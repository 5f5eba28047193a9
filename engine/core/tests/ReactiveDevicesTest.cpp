// Capacitors, inductors and their couplings read from cards and loaded into
// the matrix in each mode; the source waveforms and their breakpoints.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "Device_CAP.h"
#include "Device_IND.h"
#include "Device_MUT.h"
#include "EFatalError.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "ParseTree.h"
#include "Simulator.h"
#include "SourceWaveforms.h"
#include "SymbolTable.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
class TTestCircuit : public TCircuit {
public:
  using TCircuit::TCircuit;
  void SetTemp(double kelvin) { Temp = kelvin; }
};

class ReactiveDevicesTest : public TDeckFixture<TTestCircuit, TSimulator, TDeckMessageLog> {
protected:
  template <class T>
  T* Instance(const char* type, const char* name) {
    return FindInstance<T>(circuit.get(), Simulator.FindDeviceType(type), name);
  }
  double Real(int32_t row, int32_t col) {
    TMatrixElement* e = circuit->GetMatrix()->FindElement(row, col, false);
    return e ? e->Real : 0.0;
  }
  double Imag(int32_t row, int32_t col) {
    TMatrixElement* e = circuit->GetMatrix()->FindElement(row, col, false);
    return e ? e->Imag : 0.0;
  }
  // Backward Euler at step h: ag0 = 1/h, ag1 = -1/h.
  void EulerStep(double h) {
    circuit->SetAg(0, 1.0 / h);
    circuit->SetAg(1, -1.0 / h);
    circuit->SetOrder(1);
  }
  double Rhs(int32_t n) { return circuit->GetRhs()[n]; }
};

std::unique_ptr<TAbstractValue> RealValue(double x) { return std::make_unique<TRealValue>(x); }

TSourceFunction Function(int32_t type, const std::vector<double>& c) {
  TSourceFunction f;
  f.Type = type;
  for (double x : c) f.Coefficients.push_back(RealValue(x));
  return f;
}
}  // namespace

TEST_F(ReactiveDevicesTest, CapacitorStampsItsChargeByMode) {
  Read({"c1 a b 2u ic=0.5"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  auto* c = Instance<TCapBaseInstance>("Capacitor", "c1");
  ASSERT_NE(c, nullptr);
  const int32_t a = c->GetNode1(), b = c->GetNode2();
  const int32_t q = c->GetStateIndex();
  circuit->GetRhsOld()[a] = 3.0;
  circuit->GetRhsOld()[b] = 1.0;

  circuit->SetMode(MODEDCOP | MODEINITJCT);  // open in DC
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_EQ(Real(a, a), 0.0);
  EXPECT_EQ(circuit->GetState(0)[q], 0.0);

  circuit->SetMode(MODETRANOP | MODEINITFLOAT);  // the charge only
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_EQ(Real(a, a), 0.0);
  EXPECT_DOUBLE_EQ(circuit->GetState(0)[q], 2e-6 * 2.0);

  // The first transient load with uic starts from "ic".
  const double h = 1e-6;
  EulerStep(h);
  circuit->SetMode(MODEUIC | MODETRAN | MODEINITTRAN);
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_DOUBLE_EQ(circuit->GetState(0)[q], 1e-6);
  EXPECT_DOUBLE_EQ(circuit->GetState(1)[q], 1e-6);
  EXPECT_DOUBLE_EQ(Real(a, a), 2e-6 / h);
  EXPECT_DOUBLE_EQ(Real(b, b), 2e-6 / h);
  EXPECT_DOUBLE_EQ(Real(a, b), -2e-6 / h);
  EXPECT_DOUBLE_EQ(Real(b, a), -2e-6 / h);
  // The companion current source keeps the charge: geq·v at C+.
  EXPECT_DOUBLE_EQ(Rhs(a), 1e-6 / h);
  EXPECT_DOUBLE_EQ(Rhs(b), -1e-6 / h);

  // Later loads read the previous solution.
  circuit->SetMode(MODEUIC | MODETRAN | MODEINITFLOAT);
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_DOUBLE_EQ(circuit->GetState(0)[q], 4e-6);
  EXPECT_DOUBLE_EQ(circuit->GetState(0)[q + 1], (4e-6 - 1e-6) / h);

  circuit->SetOmega(1e3);
  ASSERT_EQ(circuit->AcLoad(), 0);
  EXPECT_DOUBLE_EQ(Imag(a, a), 1e3 * 2e-6);
  EXPECT_DOUBLE_EQ(Imag(a, b), -1e3 * 2e-6);
  EXPECT_EQ(Real(a, a), 0.0);

  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(c->AskParam(circuit.get(), 6, value, 0), 0);
  EXPECT_EQ(value->AsReal(), 0.0);  // no transient job is running
}

TEST_F(ReactiveDevicesTest, SetIcTakesTheNodeValuesWhereNoIcIsGiven) {
  Read({"c1 a 0 1u", "c2 a 0 1u ic=2"});
  ASSERT_EQ(circuit->Setup(), 0);
  TNode* a = circuit->FindNodeByNumber(Instance<TCapBaseInstance>("Capacitor", "c1")->GetNode1());
  a->ICGiven = true;  // as .ic v(a)=5 leaves it
  a->IC = 5.0;
  circuit->SetMode(MODEUIC);
  ASSERT_EQ(circuit->SetInitialConditions(), 0);
  EXPECT_EQ(Instance<TCapBaseInstance>("Capacitor", "c1")->InitialCondition->AsReal(), 5.0);
  EXPECT_EQ(Instance<TCapBaseInstance>("Capacitor", "c2")->InitialCondition->AsReal(), 2.0);
}

TEST_F(ReactiveDevicesTest, CapacitanceFromGeometryAndFromThePSpiceCoefficients) {
  Read({".model cg c cj=1e-3 cjsw=1e-9", ".model cp cap c=2 vc1=0.1", "c1 a 0 cg w=10u l=20u", "c2 a 0 cp 1p",
        "c3 a 0 cp"});
  ASSERT_EQ(circuit->Setup(), 0);
  circuit->GetRhsOld()[Instance<TCapBaseInstance>("Capacitor", "c1")->GetNode1()] = 1.0;
  for (int pass = 0; pass < 2; ++pass) {  // a second Temperature starts again from the nominal value
    ASSERT_EQ(circuit->Temperature(), 0);
    EXPECT_NEAR(Instance<TCapBaseInstance>("Capacitor", "c1")->Capacitance->AsReal(), 2.6e-13, 1e-25);
    EXPECT_NEAR(Instance<TCapBaseInstance>("PSpice Capacitor", "c2")->Capacitance->AsReal(), 2.2e-12, 1e-24);
  }
  EXPECT_NEAR(Instance<TCapBaseInstance>("PSpice Capacitor", "c3")->Capacitance->AsReal(), 2.2e-12, 1e-24);
  ASSERT_EQ(Log.Texts().size(), 1u);  // once: then the capacitance counts as given
  EXPECT_EQ(Log.Texts()[0], "c3: capacitance=0, set to 1pF");
}

// Each value parameter a card sets is asked back by its own id; the flag rows
// and ids of no row answer 7.
TEST_F(ReactiveDevicesTest, ValueParametersAskBackWhatTheirCardsSet) {
  Read({".model cg c cj=1e-3 cjsw=2e-9 defw=3e-6 narrow=4e-7", ".model cp cap c=2 tc1=0.1 tc2=0.01 vc1=0.3 vc2=0.04",
        ".model lp ind l=3 tc1=0.2 tc2=0.02 il1=0.5 il2=0.06", "c1 a 0 cg 1p ic=0.5 w=10u l=20u", "c2 a 0 cp 2p",
        "l1 a 0 lp 1m"});
  struct Case {
    const char* type;
    const char* device;
    bool model;
    int32_t id;
    double value;
  } cases[] = {
      {"Capacitor", "c1", false, 1, 1e-12},        {"Capacitor", "c1", false, 2, 0.5},
      {"Capacitor", "c1", false, 3, 10e-6},        {"Capacitor", "c1", false, 4, 20e-6},
      {"Capacitor", "c1", true, 101, 1e-3},        {"Capacitor", "c1", true, 102, 2e-9},
      {"Capacitor", "c1", true, 103, 3e-6},        {"Capacitor", "c1", true, 105, 4e-7},
      {"PSpice Capacitor", "c2", false, 1, 2e-12}, {"PSpice Capacitor", "c2", true, 101, 2.0},
      {"PSpice Capacitor", "c2", true, 102, 0.1},  {"PSpice Capacitor", "c2", true, 103, 0.01},
      {"PSpice Capacitor", "c2", true, 104, 0.3},  {"PSpice Capacitor", "c2", true, 105, 0.04},
      {"PSpice Inductor", "l1", true, 101, 3.0},   {"PSpice Inductor", "l1", true, 102, 0.2},
      {"PSpice Inductor", "l1", true, 103, 0.02},  {"PSpice Inductor", "l1", true, 104, 0.5},
      {"PSpice Inductor", "l1", true, 105, 0.06},
  };
  auto ask = [&](const Case& c, std::unique_ptr<TAbstractValue>& value) {
    TAbstractDeviceInstance* instance = Instance<TAbstractDeviceInstance>(c.type, c.device);
    return c.model ? instance->GetModel()->AskModelParam(circuit.get(), c.id, value)
                   : instance->AskParam(circuit.get(), c.id, value, 0);
  };
  for (const Case& c : cases) {
    std::unique_ptr<TAbstractValue> value;
    ASSERT_EQ(ask(c, value), 0) << c.device << " " << c.id;
    EXPECT_DOUBLE_EQ(value->AsReal(), c.value) << c.device << " " << c.id;
  }
  for (const Case& c : {Case{"Capacitor", "c1", true, 104, 0}, Case{"Capacitor", "c1", false, 99, 0},
                        Case{"PSpice Capacitor", "c2", true, 106, 0}, Case{"PSpice Inductor", "l1", true, 100, 0}}) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(ask(c, value), 7) << c.device << " " << c.id;
  }
}

TEST_F(ReactiveDevicesTest, InductorAndCouplingStampsByMode) {
  Read({"l1 a 0 1m", "l2 b 0 4m", "k1 l1 l2 0.5"});
  ASSERT_EQ(circuit->Setup(), 0);
  auto* l1 = Instance<TINDinstance>("Inductor", "l1");
  auto* l2 = Instance<TINDinstance>("Inductor", "l2");
  auto* k1 = Instance<TMUTinstance>("mutual", "k1");
  ASSERT_TRUE(l1 && l2 && k1);
  const int32_t a = l1->GetNode1(), b1 = l1->Branch, b2 = l2->Branch;
  EXPECT_DOUBLE_EQ(k1->MutualInductance, 0.5 * std::sqrt(1e-3 * 4e-3));

  // In DC a short, and the coupling adds nothing, even with integration
  // coefficients left over from a transient.
  EulerStep(1e-6);
  circuit->SetMode(MODEDCOP | MODEINITFLOAT);
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_EQ(Real(a, b1), 1.0);
  EXPECT_EQ(Real(b1, a), 1.0);
  EXPECT_EQ(Real(b1, b1), 0.0);
  EXPECT_EQ(Real(b1, b2), 0.0);
  EXPECT_EQ(Real(b2, b1), 0.0);
  EXPECT_EQ(circuit->GetState(0)[l1->GetStateIndex()], 0.0);

  // In the transient each flux takes the mutual share of the other current.
  const double h = 1e-6, m = 1e-3;
  circuit->GetRhsOld()[b1] = 2.0;
  circuit->GetRhsOld()[b2] = 1.0;
  circuit->GetState(1)[l1->GetStateIndex()] = 1e-3;
  circuit->SetMode(MODETRAN | MODEINITFLOAT);
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_DOUBLE_EQ(circuit->GetState(0)[l1->GetStateIndex()], 1e-3 * 2 + m * 1);
  EXPECT_DOUBLE_EQ(circuit->GetState(0)[l2->GetStateIndex()], 4e-3 * 1 + m * 2);
  EXPECT_DOUBLE_EQ(Real(b1, b1), -1e-3 / h);
  EXPECT_DOUBLE_EQ(Real(b2, b2), -4e-3 / h);
  EXPECT_DOUBLE_EQ(Real(b1, b2), -m / h);
  EXPECT_DOUBLE_EQ(Real(b2, b1), -m / h);
  EXPECT_DOUBLE_EQ(Rhs(b1), -1e-3 / h);  // veq = -ag0 · flux at the previous point
  EXPECT_EQ(Real(a, b1), 1.0);

  circuit->SetOmega(1e4);
  ASSERT_EQ(circuit->AcLoad(), 0);
  EXPECT_DOUBLE_EQ(Imag(b1, b1), -1e4 * 1e-3);
  EXPECT_DOUBLE_EQ(Imag(b1, b2), -1e4 * m);
  EXPECT_DOUBLE_EQ(Imag(b2, b1), -1e4 * m);
}

TEST_F(ReactiveDevicesTest, InductorDefaultsAndCouplingsThatFindNoInductor) {
  Read({".model lp ind l=2 il1=0.1", "l1 a 0", "l2 b 0 lp 1m", "k1 l1 l2 1", "k2 l1 lx 0.5"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(Log.Texts().size(), 1u);
  EXPECT_EQ(Log.Texts()[0], "k2: coupling to non-existant inductor lx.");
  EXPECT_FALSE(Instance<TMUTinstance>("mutual", "k2")->IsBound());
  auto* l2 = Instance<TINDinstance>("PSpice Inductor", "l2");
  circuit->GetRhsOld()[l2->Branch] = 1.0;
  EulerStep(1e-6);
  circuit->SetMode(MODETRAN | MODEINITFLOAT);
  ASSERT_EQ(circuit->Load(), 0);
  ASSERT_EQ(Log.Texts().size(), 2u);
  EXPECT_EQ(Log.Texts()[1], "l1: inductance=0, set to 10mH");
  EXPECT_DOUBLE_EQ(Instance<TINDinstance>("Inductor", "l1")->Inductance->AsReal(), 0.01);
  EXPECT_DOUBLE_EQ(l2->Inductance->AsReal(), 2.2e-3);  // 1 A in the previous iterate
  // The coupling of a plain and a PSpice inductor: M = k·sqrt(L1·L2).
  EXPECT_DOUBLE_EQ(Instance<TMUTinstance>("mutual", "k1")->MutualInductance, std::sqrt(0.01 * 2.2e-3));
}

TEST(SourceWaveforms, ValuesAtTimes) {
  const double pi = std::numbers::pi;
  const TWaveformContext tran{0.0, 10e-6, 1e-3};
  struct TCase {
    const char* what;
    int32_t type;
    std::vector<double> c;
    double t, value;
  } cases[] = {
      // PULSE(0 5): rise and fall of one print step, width and period the final time.
      {"pulse start", sfPulse, {0, 5}, 0.0, 0.0},
      {"pulse rising", sfPulse, {0, 5}, 5e-6, 2.5},
      {"pulse top", sfPulse, {0, 5}, 0.5e-3, 5.0},
      {"pulse phase 90", sfPulse, {0, 1, 0, 1e-9, 1e-9, 5e-9, 20e-9, 90}, 0.0, 1.0},
      {"pulse before delay", sfPulse, {0, 1, 2e-3}, 1.9e-3, 0.0},
      {"pulse second period", sfPulse, {0, 1, 0, 1e-6, 1e-6, 2e-6, 10e-6}, 12.5e-6, 1.0},
      {"sin before delay", sfSin, {0, 1, 1e3, 1e-3, 0, 90}, 0.5e-3, 1.0},
      {"sin", sfSin, {1, 2, 1e3}, 0.25e-3, 3.0},
      {"damped sin", sfSin, {0, 1, 1e3, 0, 100}, 0.25e-3, std::exp(-0.025)},
      {"exp before", sfExp, {0, 1}, 10e-6, 0.0},
      {"exp rise", sfExp, {0, 1}, 20e-6, 1 - std::exp(-1.0)},
      {"exp fall", sfExp, {0, 1, 0, 1e-4, 2e-4, 1e-4}, 3e-4, (1 - std::exp(-3.0)) - (1 - std::exp(-1.0))},
      {"sffm", sfSffm, {0, 1, 1e3, 2, 100}, 0.25e-3, std::sin(pi / 2 + 2 * std::sin(2 * pi * 100 * 0.25e-3))},
      {"pwl between", sfPwl, {0, 0, 1e-3, 1, 2e-3, 0}, 0.5e-3, 0.5},
      {"pwl corner", sfPwl, {0, 0, 1e-3, 1, 2e-3, 0}, 1e-3, 1.0},
      {"pwl last point", sfPwl, {0, 0, 1e-3, 1, 2e-3, 0}, 2e-3, 0.0},
      {"pwl after", sfPwl, {0, 0, 1e-3, 1, 2e-3, 0}, 3e-3, 0.0},
      {"pwl before first", sfPwl, {1e-3, 2, 2e-3, 0}, 0.0, 2.0},
  };
  for (const TCase& c : cases) {
    TWaveformContext at = tran;
    at.Time = c.t;
    EXPECT_NEAR(WaveformValue(c.type, c.c.data(), static_cast<int32_t>(c.c.size()), at), c.value, 1e-12) << c.what;
  }
  // Without a transient the default frequencies are infinite: at t = 0
  // (every DC mode) the sine functions still give their offset and phase.
  const double sine[] = {0.5, 1, 0, 0, 0, 30};
  EXPECT_DOUBLE_EQ(WaveformValue(sfSin, sine, 6, TWaveformContext{}), 0.5 + std::sin(pi / 6));
  const double fm[] = {0.5, 1};
  EXPECT_DOUBLE_EQ(WaveformValue(sfSffm, fm, 2, TWaveformContext{}), 0.5);
  // Without a transient there is no period and no step: a single pulse,
  // and no division by zero.
  const double flat[] = {0, 1, 0, 0, 0, 1e-3, 0};
  for (double t : {0.0, 0.5e-3, 2e-3}) {
    double v = WaveformValue(sfPulse, flat, 7, TWaveformContext{t, 0.0, 0.0});
    EXPECT_TRUE(std::isfinite(v)) << t;
    EXPECT_EQ(v, t > 0 && t <= 1e-3 ? 1.0 : 0.0) << t;
  }
}

TEST_F(ReactiveDevicesTest, PulseAndPwlBreakpointsAreTheirCorners) {
  circuit->SetFinalTime(10e-3);
  circuit->SetStep(1e-4);
  auto* table = static_cast<double*>(EngineAlloc(2 * sizeof(double)));
  table[0] = 0.0;
  table[1] = 10e-3;
  circuit->SetBreaks(table);
  circuit->SetBreakCount(2);
  circuit->SetMode(MODETRAN);
  auto breaks = [&] {
    return std::vector<double>(circuit->GetBreaks(), circuit->GetBreaks() + circuit->GetBreakCount());
  };
  auto expectNear = [](const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
  };

  // PULSE(0 1 1m 0 0 2m 4m): zero edges take the print step, as the value does.
  TSourceFunction pulse = Function(sfPulse, {0, 1, 1e-3, 0, 0, 2e-3, 4e-3});
  ASSERT_EQ(SourceFunctionBreakpoints(pulse, circuit.get()), 0);
  expectNear(breaks(), {0, 1e-3, 10e-3});  // the delay, asked at t = 0
  circuit->SetTime(1e-3);
  ASSERT_EQ(SourceFunctionBreakpoints(pulse, circuit.get()), 0);
  expectNear(breaks(), {0, 1e-3, 1.1e-3, 3.1e-3, 10e-3});  // end of the rise, end of the top
  circuit->SetTime(3.1e-3);
  ASSERT_EQ(SourceFunctionBreakpoints(pulse, circuit.get()), 0);
  expectNear(breaks(), {0, 1e-3, 1.1e-3, 3.1e-3, 3.2e-3, 5e-3, 10e-3});  // end of the fall, next period
  TWaveformContext at{3.2e-3, 1e-4, 10e-3};
  double c[] = {0, 1, 1e-3, 0, 0, 2e-3, 4e-3};
  EXPECT_NEAR(WaveformValue(sfPulse, c, 7, at), 0.0, 1e-12);  // the value agrees: the fall ends there
  at.Time = 3.15e-3;
  EXPECT_NEAR(WaveformValue(sfPulse, c, 7, at), 0.5, 1e-9);

  // PWL asks for the next corner when a step lands on one.
  TSourceFunction pwl = Function(sfPwl, {0, 0, 6e-3, 1, 7e-3, 0});
  circuit->SetTime(6e-3);
  circuit->SetBreakFlag(0);
  ASSERT_EQ(SourceFunctionBreakpoints(pwl, circuit.get()), 0);
  EXPECT_EQ(breaks().size(), 7u);  // not on a breakpoint: nothing
  circuit->SetBreakFlag(1);
  ASSERT_EQ(SourceFunctionBreakpoints(pwl, circuit.get()), 0);
  expectNear(breaks(), {0, 1e-3, 1.1e-3, 3.1e-3, 3.2e-3, 5e-3, 7e-3, 10e-3});

  circuit->SetMode(MODEDCOP);  // outside the transient nothing is asked
  circuit->SetTime(7e-3);
  ASSERT_EQ(SourceFunctionBreakpoints(pwl, circuit.get()), 0);
  EXPECT_EQ(breaks().size(), 8u);
}

// Brace expressions of the cards parse over the circuit, as in a run.
void InstallCircuitExpressions() {
  InstallExpressionEngine([](TAbstractCircuit* c) { return dynamic_cast<TAbstractExpressionContext*>(c); });
}

// The small-signal preparation reads an expression capacitance at the
// operating point from the solution and the circuit's variables by name.
TEST_F(ReactiveDevicesTest, ExpressionCapacitanceAtTheOperatingPoint) {
  InstallCircuitExpressions();
  Read({"c1 a 0 {1u*(1+V(a))}"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  const int32_t a = Instance<TCapBaseInstance>("Capacitor", "c1")->GetNode1();
  circuit->GetRhsOld()[a] = 3.0;
  circuit->SetMode(MODEACOP | MODEINITSMSIG);
  ASSERT_EQ(circuit->Load(), 0);
  EXPECT_EQ(Real(a, a), 0.0);
  circuit->GetRhsOld()[a] = 0.0;  // the AC load reads the value kept
  circuit->SetOmega(1e3);
  ASSERT_EQ(circuit->AcLoad(), 0);
  EXPECT_DOUBLE_EQ(Imag(a, a), 1e3 * 4e-6);
}

TEST_F(ReactiveDevicesTest, ExpressionCapacitanceWithAnUnknownNameEndsTheRun) {
  InstallCircuitExpressions();
  Read({"c1 a 0 {1u*(1+V(a)*nowhere)}"});
  ASSERT_EQ(circuit->Setup(), 0);
  circuit->SetMode(MODEACOP | MODEINITSMSIG);
  try {
    circuit->Load();
    ADD_FAILURE() << "no fatal error";
  } catch (const EFatalError& e) {
    EXPECT_STREQ(e.what(), "Cannot evaluate device equation for c1");
  }
  EXPECT_TRUE(Log.Has("Error: Unknown variable nowhere"));
}
