// The event-driven side of the core run through whole decks: the refusals of
// the event initialisation, and two test models registered on the test's own
// simulator, a comparator (analog in, digital out after a delay) and a
// converter back to analog, scheduled through the operating point, the DC
// sweep and the transient.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CM.h"
#include "CodeModelRows.h"
#include "DevicePellar.h"
#include "EVTsetup.h"
#include "EngineReferences.h"
#include "EventNodeTypes.h"
#include "MessageKeepingSimulation.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "TAbstractSimulator.h"
#include "TCodeModelRunInfo.h"
#include "TEvtCircuitData.h"
#include "TNode.h"

namespace {
double gDelay = 0.0;
std::vector<std::pair<double, int32_t>> gDacCalls;  // transient event calls: time, input state

void TestComparator(TCodeModelPrivate* call) {
  if (call->callType != 1) return;  // nothing to load on the analog side
  TCodeModelPort& out = call->conn[1].port[0];
  *static_cast<TDigitalValue*>(out.output.pvalue) = {call->conn[0].port[0].input.rvalue > 0.5 ? 1 : 0, 0};
  out.delay = gDelay;
}
void TestDac(TCodeModelPrivate* call) {
  const void* in = call->conn[0].port[0].input.pvalue;
  const int32_t state = in ? static_cast<const TDigitalValue*>(in)->state : 0;
  if (call->callType == 1) {
    if (call->analysisType != cmAnalysisTransient) return;
    gDacCalls.push_back({call->time, state});
    cm_analog_set_temp_bkpt(call->time);  // the analog side lands on the change
    return;
  }
  call->conn[1].port[0].output.rvalue = state == 1 ? 1.0 : 0.0;
}
constexpr cmrows::TPortList<1> kVoltage{{cmPortV}, {"v"}};
constexpr cmrows::TPortList<1> kDigital{{cmPortD}, {"d"}};
const TCmConnectionInfo kComparatorConnections[] = {cmrows::Conn("in", "input", cmIn, kVoltage.Set()),
                                                    cmrows::Conn("out", "output", cmOut, kDigital.Set())};
const TCmConnectionInfo kDacConnections[] = {cmrows::Conn("in", "input", cmIn, kDigital.Set()),
                                             cmrows::Conn("out", "output", cmOut, kVoltage.Set())};
const TCodeModelDescriptor kComparator{"test_comparator", "TTestComparatorInfo", "", kComparatorConnections, {}, {},
                                       TestComparator};
const TCodeModelDescriptor kDac{"test_dac", "TTestDacInfo", "", kDacConnections, {}, {}, TestDac};

constexpr const char* kMixedCards =
    "a1 x d1 cmp\na2 d1 y dac\nr1 y 0 1k\n.model cmp test_comparator\n.model dac test_dac\n";

// The simulation with its messages kept, as the host's panel would show them.

class EventRun : public TOwnedSimulationRun<TMessageKeepingSimulation> {
protected:
  EventRun() : TOwnedSimulationRun("pellar-events") {}
  void Run(const std::string& cards) {
    Sim.reset();
    gDacCalls.clear();
    NewSimulation();
    TAbstractDeviceInfoList* types = EngineReferences().Simulator->GetDeviceInfoList();
    types->Add(std::make_unique<TPellarDeviceInfo>(kComparator));
    types->Add(std::make_unique<TPellarDeviceInfo>(kDac));
    TSimulationRun::Run(*Sim, "events\n" + cards + ".end\n");
  }
  // The host messages and the error file of the run, which ends here.
  std::string Reports() {
    std::string all = Sim->Messages;
    Sim.reset();
    return all + ErrorFile();
  }
};
}  // namespace

TEST_F(EventRun, InitialisationRefusesDecksWithoutHybridsOrWithSharedNodes) {
  const struct {
    const char* cards;
    const char* message;
  } cases[] = {
      {"v1 x 0 1\nr1 x 0 1k\na1 [p q] z g\n.model g d_and\n.op\n", "ERROR - no hybrids found in input deck"},
      {"v1 x 0 1\nr1 y 0 1k\na1 [x] [y] b\n.model b adc_bridge\n.op\n",
       "ERROR - node y cannot be both analog and digital"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    Run(c.cards);
    EXPECT_NE(Sim->GetStatus(), rsSuccess);
    const std::string reports = Reports();
    EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
  }
}

TEST_F(EventRun, AnalogOnlyDecksLeaveTheEventSideEmpty) {
  Run("v1 x 0 pulse(0 1 0.2m 1u 1u)\nr1 x y 1k\nc1 y 0 1u\n.tran 10u 0.5m\n");
  ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
  const TEvtCircuitData* events = Sim->GetCircuit()->GetEventData();
  EXPECT_EQ(events->NodeData, nullptr);
  EXPECT_TRUE(events->Jobs.empty());
  EXPECT_EQ(EVTntime(Sim->GetCircuit()), 1e30);
}

// The comparator's output reaches the analog side through the converter:
// at an operating point by alternating the two sides (one pass only with
// "noopalter"), in a DC sweep at the point where the output changed.
TEST_F(EventRun, OperatingPointsAlternateAnalogAndEventSides) {
  const struct {
    const char* cards;
    double y;
    int32_t alternations;
  } cases[] = {
      {"v1 x 0 1\n.op\n", 1.0, 2},
      {"v1 x 0 0.2\n.op\n", 0.0, 1},
      {".options noopalter\nv1 x 0 1\n.op\n", 0.0, 1},
      {"v1 x 0 0\n.dc v1 0 0.75 0.25\n", 1.0, -1},
  };
  gDelay = 0.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    Run(std::string(kMixedCards) + c.cards);
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_EQ(V("y"), c.y);
    const TEvtCircuitData* events = Sim->GetCircuit()->GetEventData();
    EXPECT_EQ(events->HybridCount, 2);
    EXPECT_EQ(events->MaxEventIterations, 2);
    EXPECT_EQ(events->MaxOpAlternations, 3);
    ASSERT_EQ(events->Jobs.size(), 1u);
    if (c.alternations >= 0) {
      EXPECT_EQ(events->Statistics->OpAlternations, c.alternations);
    }
  }
}

// In a transient the comparator's change is queued after its delay; the
// converter is called at that event time and the analog step lands there.
TEST_F(EventRun, TransientSchedulesDelayedOutputsAndLandsOnThem) {
  const double delay = 50e-6;
  const struct {
    const char* stop;
    double y;
  } cases[] = {{"0.4m", 1.0}, {"0.75m", 0.0}};
  gDelay = delay;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop);
    Run(std::string(kMixedCards) + "v1 x 0 pulse(0 1 0.2m 1u 1u 0.3m 1m)\n.tran 10u " + c.stop + "\n");
    ASSERT_EQ(Sim->GetStatus(), rsSuccess) << ErrorFile();
    EXPECT_NEAR(V("y"), c.y, 1e-12);
    std::size_t rise = 0;
    while (rise < gDacCalls.size() && gDacCalls[rise].second != 1) ++rise;
    ASSERT_LT(rise, gDacCalls.size());
    const double at = gDacCalls[rise].first;
    EXPECT_GE(at - delay, 0.2e-3);
    EXPECT_LE(at - delay, 0.201e-3 + 1e-12);
    // The step after the event is solved at the event time itself.
    int32_t there = 0;
    for (const auto& [time, state] : gDacCalls) there += std::fabs(time - at) < 1e-15 && state == 1;
    EXPECT_GE(there, 2);
  }
}

TEST_F(EventRun, NegativeDelaysAreIgnoredWithOneWarning) {
  gDelay = -1e-6;
  Run(std::string(kMixedCards) + "v1 x 0 pulse(0 1 0.2m 1u 1u 0.3m 1m)\n.tran 10u 0.4m\n");
  gDelay = 0.0;
  ASSERT_NE(Sim->GetCircuit(), nullptr);
  EXPECT_EQ(V("y"), 0.0);
  const std::string text = "ERROR - (a1) Output delay < 0 not allowed - output ignored!";
  const std::string errors = Reports();
  const std::size_t first = errors.find(text);
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(text, first + 1), std::string::npos);
}

TEST(ExtendedDigitalNodes, DriversResolveLikeSourcesWithSeriesResistances) {
  auto drive = [](double level, double resistance) {
    TXdValue v;
    v.voltage = level;
    v.resistance = resistance;
    return v;
  };
  const struct {
    std::vector<TXdValue> drivers;
    double level, strength, lowSide, highSide;
  } cases[] = {
      // One group: the conductances add; the level lies below its threshold.
      {{drive(0.0, 100.0), drive(0.0, 100.0)}, 0.0, 50.0, 50.0, 1e6},
      // Two levels: weighted by conductance, strength 2/G.
      {{drive(0.0, 100.0), drive(3.0, 200.0)}, 1.0, 2.0 / 0.015, 100.0, 200.0},
      // Three levels, the lowest at 0: superposition of the three sources.
      {{drive(0.0, 1.0), drive(1.0, 1.0), drive(2.0, 1.0)}, 1.0, 1.0, 1.0, 1.0},
  };
  for (const auto& c : cases) {
    std::vector<TXdValue> drivers = c.drivers;
    std::vector<void*> values;
    for (TXdValue& d : drivers) values.push_back(&d);
    TXdValue node;
    kUdnXd.resolve(static_cast<int32_t>(values.size()), values.data(), &node);
    EXPECT_NEAR(node.voltage, c.level, 1e-12) << drivers.size();
    EXPECT_NEAR(node.resistance, c.strength, 1e-9) << drivers.size();
    EXPECT_NEAR(node.r0, c.lowSide, 1e-9) << drivers.size();
    EXPECT_NEAR(node.r1, c.highSide, 1e-9) << drivers.size();
    EXPECT_EQ(node.twoLevel, 1);
    EXPECT_EQ(node.ttlh, 1e-12);
  }
  // Levels within the digital change tolerance compare equal.
  TXdValue a = drive(1.0, 100.0), b = drive(1.005, 100.0);
  int32_t equal = 0;
  kUdnXd.compare(&a, &b, &equal);
  EXPECT_EQ(equal, 1);
  b.voltage = 1.02;
  kUdnXd.compare(&a, &b, &equal);
  EXPECT_EQ(equal, 0);
}
