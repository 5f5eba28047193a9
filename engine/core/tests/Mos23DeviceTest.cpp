// The level-2 and level-3 MOSFETs read from cards in-process: the process
// defaults of the temperature step and its refusals, the PSpice-only
// keywords, the level's own instance ids and its internal node names, and
// the level-3 load's matrix against the slopes of its terminal currents.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "Device_MOS2.h"
#include "Device_MOS3.h"
#include "Simulator.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {

constexpr int32_t kMos2 = 29, kMos3 = 30;

class Mos23DeviceTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  TMOSmodel* Model(int32_t type) { return static_cast<TMOSmodel*>(circuit->GetModelList(type)->Get(0)); }
  TMOSinstance* Mos(int32_t type, const char* name) { return FindInstance<TMOSinstance>(circuit.get(), type, name); }
  double AskModel(int32_t type, int32_t id, int32_t* code = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    const int32_t answer = Model(type)->AskModelParam(circuit.get(), id, value);
    if (code) *code = answer;
    return answer == 0 && value ? value->AsReal() : NAN;
  }
  double Ask(TMOSinstance* m, int32_t id, int32_t* code = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    const int32_t answer = m->AskParam(circuit.get(), id, value, 0);
    if (code) *code = answer;
    return answer == 0 && value ? value->AsReal() : NAN;
  }
  // The terminals and inner nodes of a device: drain, gate, source, bulk,
  // inner drain, inner source.
  static constexpr int kNodes = 6;
  using TVoltages = std::array<double, kNodes>;
  struct TStamp {
    TVoltages current;                                 // into the device at each node
    std::array<std::array<double, kNodes>, kNodes> g;  // what the load stamps
  };
  // One operating-point load at the node voltages v, with the device's held
  // voltages set to the same bias so that no step limit acts. The current
  // into the device at node k is the load's linear part G·v less its
  // right-hand side.
  TStamp LoadAt(TMOSinstance* m, double type, const TVoltages& v) {
    const std::array<int32_t, kNodes> eq = {m->Drain(), m->Gate(),     m->Source(),
                                            m->Bulk(),  m->dnodeprime, m->snodeprime};
    double* old = circuit->GetRhsOld();
    for (int k = 0; k < kNodes; ++k) old[eq[k]] = v[k];
    const double vbs = type * (v[3] - v[5]), vgs = type * (v[1] - v[5]), vds = type * (v[4] - v[5]);
    double* s0 = circuit->GetState(0) + m->GetStateIndex();
    s0[mosVbs] = vbs;
    s0[mosVgs] = vgs;
    s0[mosVds] = vds;
    s0[mosVbd] = vbs - vds;
    circuit->SetMode(kOpFloat);
    EXPECT_EQ(circuit->Load(), 0);
    TStamp stamp;
    for (int k = 0; k < kNodes; ++k) {
      stamp.current[k] = -circuit->GetRhs()[eq[k]];
      for (int j = 0; j < kNodes; ++j) {
        const TMatrixElement* e = circuit->GetMatrix()->FindElement(eq[k], eq[j], false);
        stamp.g[k][j] = e ? e->Real : 0.0;
        stamp.current[k] += stamp.g[k][j] * v[j];
      }
    }
    return stamp;
  }
  // Reads the deck, sets up and runs the temperature step.
  int32_t Prepare(const std::string& model, const char* card = "m1 d g s b nch") {
    TearDown();
    SetUp();
    Read({card, (".model nch nmos " + model).c_str()});
    EXPECT_EQ(circuit->Setup(), 0);
    return circuit->Temperature();
  }
};

}  // namespace

TEST_F(Mos23DeviceTest, ProcessDefaultsOfBothLevels) {
  struct Case {
    const char* model;
    int32_t type, id;
    double value, tolerance;
  };
  const Case cases[] = {
      {"level=2", kMos2, mos2Kp, 2.0718863e-5, 1e-12},
      {"level=2", kMos2, mos2Tox, 1e-7, 0},
      {"level=2", kMos2, mos2Mjsw, 0.33, 0},
      {"level=2 nsub=1e15", kMos2, mos2Phi, 0.5763245, 1e-7},
      {"level=3", kMos3, mos3Kp, 2.0718863e-5, 1e-12},
      {"level=3", kMos3, mos3Kappa, 0.2, 0},
      {"level=3", kMos3, mos3Xj, 0, 0},
      {"level=3 nsub=1e15", kMos3, mos3Phi, 0.5763245, 1e-7},
      {"level=3 nsub=1e15", kMos3, mos3Xd, std::sqrt(2 * 1.035943139907e-10 / (1.6021918e-19 * 1e21)), 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " id " + std::to_string(c.id));
    ASSERT_EQ(Prepare(c.model), 0);
    EXPECT_NEAR(AskModel(c.type, c.id), c.value, c.tolerance);
  }
}

// Each refusal stops the temperature step with 7 and names the model (the
// length names the instance).
TEST_F(Mos23DeviceTest, TemperatureRefusals) {
  struct Case {
    const char* model;
    const char* message;
    int kind;
  };
  const Case cases[] = {
      {"level=2 nsub=1e10", "nch: Nsub < Ni", 2},
      {"level=3 nsub=1.45e10", "nch: Nsub < Ni ", 2},
      {"level=2 tox=0", "nch: oxide thickness tox must be positive", 2},
      {"level=3 tox=-1e-8", "nch: oxide thickness tox must be positive", 2},
      {"level=2 ld=1u", "m1: effective channel length less than zero", 3},
      {"level=3 ld=1u", "m1: effective channel length less than zero", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(Prepare(c.model, "m1 d g s b nch l=2u"), 7);
    EXPECT_TRUE(Log.Logged(c.message, c.kind, -1));
  }
}

TEST_F(Mos23DeviceTest, PSpiceKeywordsWarnOnSetAndRefuseTheAsk) {
  struct Case {
    const char* model;
    int32_t type, id;
    const char* routine;
  };
  const Case cases[] = {{"level=2 XQC=1", kMos2, mos2Xqc, "MOS2ask"}, {"level=3 XQC=1", kMos3, mos3Xqc, "MOS3ask"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Prepare(c.model), 0);
    EXPECT_TRUE(Log.Logged("Unsupported pspice parameter XQC ignored.", 3, 3));
    int32_t code = 0;
    AskModel(c.type, c.id, &code);
    EXPECT_EQ(code, 111);
    EXPECT_EQ(EngineRunState().PendingRoutine, c.routine);
  }
}

// Levels 2 and 3 number their instance rows apart from level 1.
TEST_F(Mos23DeviceTest, InstanceIdsAndInternalNodes) {
  for (const char* level : {"2", "3"}) {
    SCOPED_TRACE(level);
    const int32_t type = level[0] == '2' ? kMos2 : kMos3;
    ASSERT_EQ(Prepare(std::string("level=") + level + " rd=10", "m1 d g s b nch temp=27 nrg=1"), 0);
    TMOSinstance* m = Mos(type, "m1");
    ASSERT_TRUE(m);
    EXPECT_TRUE(Log.Logged("Unsupported pspice parameter nrg ignored.", 3, 2));
    EXPECT_EQ(Ask(m, 77), 27.0);
    EXPECT_DOUBLE_EQ(Ask(m, 79), 10.0);
    EXPECT_EQ(m->dnodeprime, NodeEquation(circuit.get(), "m1#internal#drain"));
    EXPECT_EQ(m->snodeprime, m->Source());
    int32_t code = 0;
    Ask(m, 80, &code);
    EXPECT_EQ(code, 111);
    // Id 20 is a first gate-source capacitance row at level 2 only.
    Ask(m, 20, &code);
    EXPECT_EQ(code, type == kMos2 ? 0 : 7);
  }
}

// A grading coefficient of 1 takes the limit of the depletion charge.
TEST_F(Mos23DeviceTest, UnitGradingKeepsTheDepletionPolynomialFinite) {
  ASSERT_EQ(Prepare("level=3 cbd=1p cjsw=1n mj=1 mjsw=1", "m1 d g s b nch pd=10u"), 0);
  TMOSinstance* m = Mos(kMos3, "m1");
  EXPECT_TRUE(std::isfinite(m->drainCapF4));
  EXPECT_NEAR(
      m->drainCapF4,
      1e-12 * 0.8 * std::log(2.0) + 1e-14 * 0.8 * std::log(2.0) - m->drainCapF3 / 2.0 * 0.4 * 0.4 - 0.4 * m->drainCapF2,
      1e-20);
}

// What Newton sees of a level-3 device: every element the load stamps is the
// slope of a terminal current, for both polarities, in every region and in
// both modes, with the series resistances, the bulk junctions and every
// short-channel term. A PMOS sees the NMOS biases mirrored.
TEST_F(Mos23DeviceTest, Level3LoadStampsTheSlopesOfItsTerminalCurrents) {
  const char* const cards[] = {
      "vto=0.7 uo=500 tox=1.8e-8 ld=6e-8 gamma=0.55 nsub=1e16 phi=0.7 pb=0.9 rd=1 rs=1",
      "vto=0.7 uo=500 tox=1.8e-8 ld=6e-8 gamma=0.55 nsub=1e16 phi=0.7 pb=0.9 rd=1 rs=1 xj=0.2u eta=0.1 theta=0.06 "
      "kappa=0.3 nfs=1e11 delta=0.5 vmax=1.5e5",
  };
  const struct {
    const char* name;
    double vd, vg, vs, vb;
  } biases[] = {
      {"linear", 0.3, 2.0, 0.0, -1.0},
      {"saturated", 3.0, 1.5, 0.0, -1.0},
      {"below threshold", 2.0, 0.3, 0.0, 0.0},
      {"no drain voltage", 0.0, 2.0, 0.0, 0.0},
      {"bulk forward-biased", 1.0, 1.5, 0.0, 0.3},
      {"inverse linear", 0.0, 2.0, 0.3, -0.5},
      {"inverse saturated", 0.0, 1.5, 3.0, -1.0},
      {"punch-through", 60.0, 3.0, 0.0, -1.0},
  };
  const double h = 1e-6;
  for (const char* card : cards) {
    for (const double type : {1.0, -1.0}) {
      const std::string model = std::string(type > 0 ? "nmos" : "pmos") + " level=3 " + card;
      TearDown();
      SetUp();
      Read({"m1 d g s b mod w=20u l=2u", (".model mod " + model).c_str()});
      ASSERT_EQ(circuit->Setup(), 0);
      ASSERT_EQ(circuit->Temperature(), 0);
      TMOSinstance* m = Mos(kMos3, "m1");
      ASSERT_TRUE(m);
      for (const auto& b : biases) {
        SCOPED_TRACE(model + ", " + b.name);
        // The inner nodes a little inside their terminals, as a current leaves them.
        const TVoltages v = {type * b.vd, type * b.vg,          type * b.vs,
                             type * b.vb, type * (b.vd - 1e-3), type * (b.vs + 1e-3)};
        LoadAt(m, type, v);  // sets the turn-on voltage the limits read
        const TStamp at = LoadAt(m, type, v);
        double scale = 1e-12;
        for (const auto& row : at.g)
          for (const double g : row) scale = std::fmax(scale, std::fabs(g));
        // Leave the series resistances out of the scale: they dwarf the channel.
        scale = std::fmin(scale, 1e-1);
        for (int j = 0; j < kNodes; ++j) {
          TVoltages up = v, down = v;
          up[j] += h;
          down[j] -= h;
          const TStamp hi = LoadAt(m, type, up), lo = LoadAt(m, type, down);
          for (int k = 0; k < kNodes; ++k)
            EXPECT_NEAR(at.g[k][j], (hi.current[k] - lo.current[k]) / (2.0 * h), 1e-5 * scale)
                << "node " << k << " by node " << j;
        }
      }
    }
  }
}
