// The switches in-process: model values and their defaults, the SPICE
// form's state by the circuit's mode, and the asks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DeckFixture.h"
#include "Switch.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {
// Switch tries these type indices in turn, so a device is found by name whichever of the four
// switch forms its model card chose.
constexpr int32_t kPSpiceCSwitch = 4, kPSpiceSwitch = 5, kCSwitch = 20, kSwitch = 33;

class SwitchTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // A missing name records a failure without ending the test and gives null, which callers
  // dereference at once, so a name must match the deck that was read.
  TSwitchInstance* Switch(const char* name) {
    for (int32_t type : {kPSpiceCSwitch, kPSpiceSwitch, kCSwitch, kSwitch})
      if (auto* instance = FindInstance<TSwitchInstance>(circuit.get(), type, name)) return instance;
    ADD_FAILURE() << "no switch " << name;
    return nullptr;
  }
  int32_t TypeOf(TSwitchInstance* sw) { return sw->GetModel()->GetTypeIndex(); }
  // Loads the switch's type once in the given mode; the switch's conductance.
  double LoadIn(uint32_t mode, TSwitchInstance* sw) {
    circuit->SetMode(mode);
    // The matrix is emptied first so that no entry from an earlier load stays in it.
    circuit->GetMatrix()->Clear();
    // Load takes the model list of the whole type, so the other switches of that type are loaded
    // along with sw and can affect the circuit's non-convergence count too.
    EXPECT_EQ(Simulator.GetDeviceInfo(TypeOf(sw))->Load(circuit->GetModelList(TypeOf(sw)), circuit.get()), 0);
    return sw->Conductance;
  }
};
}  // namespace

// Reading logs the two zero-resistance warnings before Setup runs. The asks afterwards show the
// replaced values, the sign dropped from vh (-0.5 reads back as 0.5), and conductances that are
// reciprocals: roff 1e12 gives 1e-12 for id 107.
TEST_F(SwitchTest, ModelValuesTakeTheirDefaultsAtSetup) {
  Read({".model sa sw vt=1 vh=-0.5", ".model sb sw ron=0 roff=0", ".model pa vswitch", ".model ca iswitch",
        "s1 1 0 2 0 sa", "s2 1 0 2 0 sb", "s3 1 0 2 0 pa", "w1 1 0 v1 ca", "v1 2 0 1"});
  EXPECT_TRUE(Log.Logged("Warning: Switch on resistance (RON) is zero. RON value set to one.", 3, 3));
  EXPECT_TRUE(Log.Logged("Warning: Switch off resistance (ROFF) is zero. ROFF value set to 1E+12.", 3, 3));
  ASSERT_EQ(circuit->Setup(), 0);
  struct Case {
    const char* device;
    int32_t id;
    double value;
  } cases[] = {
      {"s1", 104, 1},     {"s1", 105, 0.5}, {"s1", 102, 1},     {"s1", 106, 1},    {"s1", 103, 1e12},
      {"s1", 107, 1e-12}, {"s2", 102, 1},   {"s2", 106, 1},     {"s2", 103, 1e12}, {"s2", 107, 1e-12},
      {"s3", 108, 1},     {"s3", 109, 0},   {"w1", 108, 0.001}, {"w1", 109, 0},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TAbstractValue> value;
    ASSERT_EQ(Switch(c.device)->GetModel()->AskModelParam(circuit.get(), c.id, value), 0) << c.device << " " << c.id;
    EXPECT_DOUBLE_EQ(value->AsReal(), c.value) << c.device << " " << c.id;
  }
  TRealValue one(1.0);
  EXPECT_EQ(Switch("s1")->GetModel()->SetModelParam(106, &one), 7);  // the conductances are only asked
  EXPECT_EQ(Switch("s3")->GetModel()->SetModelParam(104, &one), 7);  // the other form's threshold
  EXPECT_EQ(Switch("s3")->SetParam(1, &one, 0), 7);                  // no initial state without a state
}

TEST_F(SwitchTest, SpiceStateFollowsTheModeAndTheBand) {
  Read({".model sm sw vt=1 vh=0.5 ron=1 roff=1meg", "s1 1 0 2 0 sm", "s2 1 0 3 0 sm on"});
  ASSERT_EQ(circuit->Setup(), 0);
  // With vt=1 and vh=0.5 the band runs from 0.5 to 1.5. Float rows start from present: 1.6 turns 0
  // into 1 and counts as a flip, while 1.4 keeps present 0 although previous is 1. Pred and tran
  // rows start from previous, and the tran row at 1.6 changes state without being reported as a
  // flip.
  struct Case {
    const char* device;
    uint32_t mode;
    double present, previous, control;
    double state;
    bool flips;
  } cases[] = {
      {"s1", MODEINITJCT, 1, 1, 2.0, 0, false},  // the initial state, whatever the control
      {"s2", MODEINITFIX, 0, 0, 1.0, 1, false},
      {"s1", MODEINITSMSIG, 1, 0, 0.0, 1, false},  // kept as the operating point left it
      {"s1", MODEINITFLOAT, 0, 0, 1.6, 1, true},
      {"s1", MODEINITFLOAT, 1, 0, 1.0, 1, false},
      {"s1", MODEINITFLOAT, 1, 1, 0.4, 0, true},
      {"s1", MODEINITFLOAT, 0, 1, 1.4, 0, false},
      {"s1", MODEINITPRED, 0, 1, 1.0, 1, false},  // a new time point starts from the last one's
      {"s1", MODEINITTRAN, 1, 0, 0.6, 0, false},
      {"s1", MODEINITTRAN, 0, 0, 1.6, 1, false},
      {"s1", 0, 1, 1, 2.0, 0, false},
  };
  const int32_t control = NodeEquation(circuit.get(), "2");
  // s2's control stays inside the band, where it never flips.
  circuit->GetRhsOld()[NodeEquation(circuit.get(), "3")] = 1.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " mode " + std::to_string(c.mode) + " x " + std::to_string(c.control));
    TSwitchInstance* sw = Switch(c.device);
    // The switch keeps its state at this index of each state vector; vector 0 holds the present
    // point and vector 1 the one before.
    const int32_t q = sw->GetStateIndex();
    circuit->GetState(0)[q] = c.present;
    circuit->GetState(1)[q] = c.previous;
    circuit->GetRhsOld()[control] = c.control;
    // Both marks belong to the circuit and would carry over from the row before, so they are
    // cleared to let the checks below see this load alone.
    circuit->SetNonConvergence(0);
    circuit->SetTroubleInstance(nullptr);
    EXPECT_EQ(LoadIn(c.mode, sw), c.state != 0 ? 1.0 : 1e-6);
    // With mode 0 only the conductance is checked: the switch loads as open, 1e-6, though both
    // stored states say closed and the control is at 2.0.
    if (c.mode) {
      EXPECT_EQ(circuit->GetState(0)[q], c.state);
    }
    EXPECT_EQ(circuit->GetNonConvergence(), c.flips ? 1 : 0);
    EXPECT_EQ(circuit->GetTroubleInstance(), c.flips ? sw : nullptr);
  }
}

TEST_F(SwitchTest, CurrentAndPowerComeFromTheLastSolutionAndNotInAc) {
  Read({".model sm sw ron=4", ".model cm csw ron=4", "s1 1 0 2 0 sm on", "w1 1 0 v1 cm on", "v1 2 0 1"});
  ASSERT_EQ(circuit->Setup(), 0);
  // Only the last solution is set, at 2 V on node 1. With ron=4 the conductance is 0.25, so the
  // current is 0.25 * 2 = 0.5 and the power 0.5 * 2 = 1.
  circuit->GetRhsOld()[NodeEquation(circuit.get(), "1")] = 2.0;
  struct Case {
    const char* device;
    int32_t current, power;
    const char* routine;
  } cases[] = {{"s1", 7, 8, "SWask"}, {"w1", 6, 7, "CSWask"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TSwitchInstance* sw = Switch(c.device);
    // The initial mode takes the state from the "on" flag, so no control value has to be set up.
    EXPECT_EQ(LoadIn(MODEINITJCT, sw), 0.25);
    std::unique_ptr<TAbstractValue> value;
    ASSERT_EQ(sw->AskParam(circuit.get(), c.current, value, 0), 0);
    EXPECT_DOUBLE_EQ(value->AsReal(), 0.5);
    ASSERT_EQ(sw->AskParam(circuit.get(), c.power, value, 0), 0);
    EXPECT_DOUBLE_EQ(value->AsReal(), 1.0);
    TDeckAcJob ac;
    circuit->SetCurrentJob(&ac);
    EXPECT_EQ(sw->AskParam(circuit.get(), c.current, value, 0), 111);
    EXPECT_EQ(EngineRunState().PendingRoutine, c.routine);
    EXPECT_EQ(EngineRunState().PendingMessage, "Current and power not available in ac analysis");
    EXPECT_EQ(sw->AskParam(circuit.get(), c.power, value, 0), 112);
    // The job is a local of this loop pass, so the circuit must let go of it before it is
    // destroyed.
    circuit->SetCurrentJob(nullptr);
  }
  std::unique_ptr<TAbstractValue> value;
  // The current-controlled form answers id 1 with its controlling source's name; the
  // voltage-controlled form answers id 5 with the equation number of its first control node.
  ASSERT_EQ(Switch("w1")->AskParam(circuit.get(), 1, value, 0), 0);
  EXPECT_STREQ(value->AsUid(), "v1");
  ASSERT_EQ(Switch("s1")->AskParam(circuit.get(), 5, value, 0), 0);
  EXPECT_EQ(value->AsInteger(), NodeEquation(circuit.get(), "2"));
}

// A controlling source that no device in the deck provides makes Setup return 7, with a message
// naming both the switch and the source.
TEST_F(SwitchTest, UnknownControllingSourceEndsSetup) {
  Read({".model cm csw", "w1 1 0 vnone cm"});
  EXPECT_EQ(circuit->Setup(), 7);
  EXPECT_TRUE(Log.Logged("w1: unknown controlling source vnone", 2, 3));
}
