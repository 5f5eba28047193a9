// The PSpice bipolar transistor: its model table, and the inner circuit its
// setup builds, read from decks run through the simulation's own road to
// their operating point.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeviceDeckSupport.h"
#include "DevicePSpice_BJT.h"
#include "Device_RES.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "Simulator.h"
#include "TValue.h"

namespace {

double Ask(TAbstractDeviceModel& model, int32_t id) {
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(model.AskModelParam(nullptr, id, value), 0) << id;
  return value ? value->AsReal() : NAN;
}

class PSpiceBjtRun : public TSimulationRun {
protected:
  PSpiceBjtRun() : TSimulationRun("pellar-pbjt") {}
  void TearDown() override {
    Sim.reset();
    TSimulationRun::TearDown();
  }
  // Runs the deck to its operating point; the run must complete.
  void Solve(const std::string& cards) {
    Sim = std::make_unique<TNsxSimulation>();
    TSimulationRun::Run(*Sim, "pspice bjt\n" + cards + ".op\n.end\n");
    ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << ErrorFile();
  }
  TAbstractCircuit* Circuit() const { return Sim->GetCircuit(); }
  TNode* Node(const std::string& name) const {
    for (TNode* n = Circuit()->GetNodes(); n; n = n->Next)
      if (n->Name && n->Name == name) return n;
    return nullptr;
  }
  double V(const std::string& node) const {
    TNode* n = Node(node);
    EXPECT_NE(n, nullptr) << node;
    return n ? Circuit()->GetRhsOld()[n->Number] : NAN;
  }
  int32_t Number(const std::string& node) const {
    TNode* n = Node(node);
    EXPECT_NE(n, nullptr) << node;
    return n ? n->Number : -1;
  }
  // The instance of that name among the models of the named type.
  TAbstractDeviceInstance* Instance(const char* type, const std::string& name) const {
    const int32_t index = Types.FindDeviceType(type);
    for (const auto& model : *Circuit()->GetModelList(index))
      for (const auto& instance : *model->GetInstances())
        if (instance->GetName() == name) return instance.get();
    return nullptr;
  }
  double Variable(const std::string& name) const {
    TAbstractVariable* variable = Sim->GetVariables()->Find(name);
    EXPECT_NE(variable, nullptr) << name;
    return variable ? variable->GetReal() : NAN;
  }
  double InstanceValue(TAbstractDeviceInstance* instance, int32_t id) const {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(instance->AskParam(Circuit(), id, value, 0), 0) << id;
    if (value && value->GetKind() == vkInteger) return value->AsInteger();
    return value ? value->AsReal() : NAN;
  }

  TSimulator Types;
  std::unique_ptr<TNsxSimulation> Sim;
};

// Two transistors, each from its own sources (vb1, vc1 and vb2, vc2).
std::string Pair(const std::string& first, const std::string& second, double vb = 0.75, double vc = 1) {
  const std::string b = std::to_string(vb), c = std::to_string(vc);
  return "vb1 b1 0 dc " + b + "\nvc1 c1 0 dc " + c + "\nq1 c1 b1 0 m1\n.model m1 " + first + "\nvb2 b2 0 dc " + b +
         "\nvc2 c2 0 dc " + c + "\nq2 c2 b2 0 m2\n.model m2 " + second + "\n";
}
}  // namespace

TEST(PSpiceBjtTest, ModelTableIsTheTransistorsWithTheQuasiSaturationRowsBehind) {
  TBJTinfo bjt;
  TPSpiceBJTinfo pspice;
  std::vector<std::string> expected = Keywords(bjt);
  ASSERT_EQ(expected.size(), 73u);
  for (const char* k : {"cn", "d", "gamma", "qco", "quasimod", "rco", "vg", "vo"}) expected.emplace_back(k);
  EXPECT_EQ(Keywords(pspice), expected);
  EXPECT_EQ(pspice.GetInstanceParamCount(), bjt.GetInstanceParamCount());
  EXPECT_EQ(pspice.GetTerminalCount(), 4);
  TParameterDescriptor row;
  pspice.GetModelParam(73 + 3, row);
  EXPECT_EQ(row.Id, 152);
  EXPECT_EQ(row.TypeFlags, static_cast<uint32_t>(ptReal | ptAsk | ptUninteresting));

  std::unique_ptr<TAbstractDeviceModel> made = pspice.NewModel(3);
  const struct {
    int32_t Id;
    double Default;
  } defaults[] = {{pbjtCn, 2.42}, {pbjtD, 0.87},   {pbjtGamma, 1e-11}, {pbjtQco, 0}, {pbjtQuasimod, 0},
                  {pbjtRco, 0},   {pbjtVg, 1.206}, {pbjtVo, 10},       {bjtFc, 0},   {bjtBf, 100}};
  for (const auto& d : defaults) EXPECT_EQ(Ask(*made, d.Id), d.Default) << d.Id;
  TRealValue value(33);
  EXPECT_EQ(made->SetModelParam(pbjtRco, &value), 0);
  EXPECT_EQ(Ask(*made, pbjtRco), 33);
  EXPECT_TRUE(static_cast<TPSpiceBJTmodel&>(*made).QuasiSaturation());
  std::unique_ptr<TAbstractValue> none;
  EXPECT_EQ(made->SetModelParam(170, &value), 7);
  EXPECT_EQ(made->AskModelParam(nullptr, 170, none), 7);
}

TEST_F(PSpiceBjtRun, QuasiSaturationBuildsTheNamedInnerCircuit) {
  ASSERT_NO_FATAL_FAILURE(
      Solve("vb b 0 dc 0.75\nvc c 0 dc 1\nq1 c b 0 mod\n"
            ".model mod npn rco=10 rc=5 rb=20 gamma=2e-11 qco=1p vo=8 trc1=1m\n"));
  for (const char* node : {"q1#colprimeNode", "q1#quasiNode", "q1#baseprimenode"})
    EXPECT_NE(Node(node), nullptr) << node;
  const int32_t c = Number("c"), b = Number("b"), cp = Number("q1#colprimeNode"), x = Number("q1#quasiNode"),
                bp = Number("q1#baseprimenode");
  const struct {
    const char* Type;
    const char* Name;
    int32_t Node1, Node2;
  } elements[] = {
      {"BJT", "q1#bjtmod", cp, bp}, {"PSpice Resistor", "q1#RC_BJT", c, x}, {"PSpice Resistor", "q1#RB_BJT", b, bp}};
  for (const auto& e : elements) {
    TAbstractDeviceInstance* instance = Instance(e.Type, e.Name);
    ASSERT_NE(instance, nullptr) << e.Name;
    EXPECT_EQ(instance->GetNode1(), e.Node1) << e.Name;
    EXPECT_EQ(instance->GetNode2(), e.Node2) << e.Name;
    EXPECT_STREQ(instance->GetModel()->GetName(), e.Name);
  }
  // The epitaxial region is the transistor's own, between C' and X from B'.
  const TEpitaxy& epi = static_cast<TPspiceBJTinstance*>(Instance("PSpice BJT", "q1"))->Epitaxy;
  EXPECT_TRUE(epi.Active);
  EXPECT_EQ(epi.Base, bp);
  EXPECT_EQ(epi.Inner, cp);
  EXPECT_EQ(epi.Outer, x);
  for (const char* name : {"q1#Co", "q1#Cw"}) EXPECT_EQ(Instance("Capacitor", name), nullptr) << name;
  EXPECT_EQ(Instance("ASRC", "q1#asrcmod"), nullptr);
  const struct {
    const char* Name;
    double Value;
  } variables[] = {{"Vt_0", 0.025864186385}, {"Gamma_0", 2e-11}, {"RCO_0", 10}, {"VO_0", 8}, {"QCO_0", 1e-12}};
  for (const auto& v : variables) EXPECT_EQ(Variable(v.Name), v.Value) << v.Name;
  // The inner transistor has neither resistance; fc is copied as held.
  auto* inner = static_cast<TBJTmodel*>(Instance("BJT", "q1#bjtmod")->GetModel());
  EXPECT_FALSE(inner->Given(bjtRc));
  EXPECT_FALSE(inner->Given(bjtRb));
  EXPECT_TRUE(inner->Given(bjtFc));
  EXPECT_EQ(inner->Value(bjtFc), 0.0);
  EXPECT_EQ(InstanceValue(Instance("PSpice Resistor", "q1#RC_BJT"), presTc1), 1e-3);
  // The collector current runs through the collector resistance and on
  // through the epitaxial region.
  const double ic = (V("c") - V("q1#quasiNode")) / 5;
  EXPECT_GT(ic, 1e-5);
  EXPECT_NEAR(-V("vc#branch"), ic, 1e-9 * ic);
}

// No inner node is left without elements: without a working epitaxial
// resistance the transistor keeps its own collector resistance, and a zero
// collector resistance puts the epitaxial region at the terminal.
TEST_F(PSpiceBjtRun, InnerNodesCollapseWhereNothingWouldReachThem) {
  const struct {
    const char* Card;
    bool ColPrime, Quasi, Epitaxy, CollectorResistor;
  } cases[] = {
      {"quasimod=1 rc=5 rb=20", false, false, false, false},
      {"rco=0 vo=5 rc=5 rb=20", false, false, false, false},
      {"rco=10 rb=20", true, false, true, false},
      {"rco=10 rc=0 rb=20", true, false, true, false},
      {"rco=10 rc=5 rb=20", true, true, true, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Card);
    ASSERT_NO_FATAL_FAILURE(
        Solve(std::string("vb b 0 dc 0.75\nvc c 0 dc 1\nq1 c b 0 mod\n.model mod npn ") + k.Card + "\n"));
    EXPECT_EQ(Node("q1#colprimeNode") != nullptr, k.ColPrime);
    EXPECT_EQ(Node("q1#quasiNode") != nullptr, k.Quasi);
    const TEpitaxy& epi = static_cast<TPspiceBJTinstance*>(Instance("PSpice BJT", "q1"))->Epitaxy;
    EXPECT_EQ(epi.Active, k.Epitaxy);
    EXPECT_EQ(Instance("PSpice Resistor", "q1#RC_BJT") != nullptr, k.CollectorResistor);
    EXPECT_NE(Instance("PSpice Resistor", "q1#RB_BJT"), nullptr);
    auto* inner = static_cast<TBJTmodel*>(Instance("BJT", "q1#bjtmod")->GetModel());
    EXPECT_EQ(inner->Given(bjtRc), !k.ColPrime);
    if (epi.Active) {
      EXPECT_EQ(epi.Outer, Number(k.Quasi ? "q1#quasiNode" : "c"));
    }
    const double ib = -V("vb#branch");
    EXPECT_GT(ib, 0.0);
    EXPECT_NEAR(ib, (0.75 - V("q1#baseprimenode")) / 20, 1e-9 * ib);
    Sim.reset();
  }
}

// Without quasi-saturation the transistor is the Gummel-Poon one; the base
// resistance as a resistor of its own carries the same current as the
// transistor's own.
TEST_F(PSpiceBjtRun, WithoutQuasiSaturationTheCurrentsAreThePlainTransistors) {
  for (const char* card : {"is=2e-16 bf=80 vaf=50", "is=2e-16 bf=80 rb=20 rc=5 re=1 trb1=1m"}) {
    SCOPED_TRACE(card);
    ASSERT_NO_FATAL_FAILURE(Solve(Pair(std::string("npn vo=10 ") + card, std::string("npn ") + card)));
    EXPECT_NE(Instance("PSpice BJT", "q1"), nullptr);
    for (const char* source : {"b", "c"}) {
      const double pspice = V(std::string("v") + source + "1#branch"),
                   plain = V(std::string("v") + source + "2#branch");
      EXPECT_NEAR(pspice, plain, 1e-9 * std::fabs(plain)) << source;
    }
    Sim.reset();
  }
}

// Each instance reads its own variables: two models with different
// epitaxial resistances give each transistor the current it has alone.
TEST_F(PSpiceBjtRun, TwoModelsDoNotShareCircuitVariables) {
  const std::string first = "npn rco=100 gamma=1e-11 qco=1p", second = "npn rco=400 vo=4 gamma=1e-10 qco=1p";
  ASSERT_NO_FATAL_FAILURE(Solve(Pair(first, second, 0.8, 0.5)));
  const double together[] = {V("vc1#branch"), V("vc2#branch")};
  EXPECT_EQ(Variable("RCO_0") + Variable("RCO_1"), 500.0);
  EXPECT_NE(Variable("RCO_0"), Variable("RCO_1"));
  for (int i = 0; i < 2; ++i) {
    Sim.reset();
    const std::string& alone = i == 0 ? first : second;
    ASSERT_NO_FATAL_FAILURE(Solve("vb1 b1 0 dc 0.8\nvc1 c1 0 dc 0.5\nq1 c1 b1 0 m1\n.model m1 " + alone + "\n"));
    EXPECT_NEAR(together[i], V("vc1#branch"), 1e-9 * std::fabs(together[i])) << i;
  }
}

// A PNP biased as the mirror of an NPN carries the mirrored currents,
// deep in quasi-saturation.
TEST_F(PSpiceBjtRun, PnpMirrorsTheNpn) {
  const std::string model = " rco=500 rc=5 rb=10 gamma=1e-11 qco=1p\n";
  ASSERT_NO_FATAL_FAILURE(Solve("vb1 b1 0 dc 0.8\nvc1 c1 0 dc 0.3\nq1 c1 b1 0 n\n.model n npn" + model +
                                "vb2 b2 0 dc -0.8\nvc2 c2 0 dc -0.3\nq2 c2 b2 0 p\n.model p pnp" + model));
  const double ic = V("vc1#branch");
  // Far below the 10 mA the transistor would carry without the region.
  EXPECT_LT(-ic, 1e-3);
  EXPECT_NEAR(V("vc2#branch"), -ic, 1e-9 * std::fabs(ic));
  EXPECT_NEAR(V("vb2#branch"), -V("vb1#branch"), 1e-9 * std::fabs(ic));
  EXPECT_NEAR(V("q2#colprimeNode"), -V("q1#colprimeNode"), 1e-9);
}

TEST_F(PSpiceBjtRun, TemperatureScalesTheVariablesOnlyWithQuasimod) {
  const double t = 50 + 273.15, tnom = 300.15, ratio = t / tnom;
  const double gamma =
      1e-11 * std::pow(ratio, 3) * std::exp((1 / t - 1 / tnom) * (-1.1 * 1.6021918e-19 / 1.3806226e-23));
  const struct {
    const char* Quasimod;
    double Gamma, Rco, Vo;
  } cases[] = {{"0", 1e-11, 100, 10}, {"1", gamma, 100 * std::pow(ratio, 2), 10 * std::pow(ratio, 2 - 0.5)}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Quasimod);
    ASSERT_NO_FATAL_FAILURE(Solve(std::string(".options temp=50\nvb b 0 dc 0.75\nvc c 0 dc 1\nq1 c b 0 mod\n"
                                              ".model mod npn rco=100 cn=2 d=0.5 vg=1.1 quasimod=") +
                                  k.Quasimod + "\n"));
    EXPECT_NEAR(Variable("Gamma_0"), k.Gamma, 1e-12 * k.Gamma);
    EXPECT_NEAR(Variable("RCO_0"), k.Rco, 1e-12 * k.Rco);
    EXPECT_NEAR(Variable("VO_0"), k.Vo, 1e-12 * k.Vo);
    EXPECT_EQ(Variable("Vt_0"), 0.025864186385);
    Sim.reset();
  }
}

// The instance's own states are its epitaxial region's: its operating point
// is its inner transistor's, and its terminal currents, power and
// resistances are those the terminals see through the collector and base
// resistors.
TEST_F(PSpiceBjtRun, AsksAnswerFromTheInnerCircuit) {
  ASSERT_NO_FATAL_FAILURE(
      Solve("vb b 0 dc 0.75\nvc c 0 dc 1\ncb b 0 cp 1p\nq2 c b 0 plain\nq1 c b 0 mod area=2\n"
            ".model cp cap c=1\n.model plain npn is=1e-15 cje=2p\n"
            ".model mod npn rco=10 rc=5 rb=20 re=1 gamma=2e-11 qco=1p vo=8 cje=1p cjc=0.5p cjs=0.2p\n"));
  TAbstractDeviceInstance *q1 = Instance("PSpice BJT", "q1"), *inner = Instance("BJT", "q1#bjtmod");
  ASSERT_TRUE(q1 && inner);
  for (int32_t id : {biVbe, biVbc, biGm, biGpi, biGmu, biGo, biCpi, biCmu, biCbx, biCcs, biQbe, biCqbe, biIe, biIs,
                     biEmitterConduct, biColPrimeNode, biEmitPrimeNode})
    EXPECT_EQ(InstanceValue(q1, id), InstanceValue(inner, id)) << id;
  EXPECT_GT(InstanceValue(q1, biVbe), 0.5);
  TAbstractDeviceInstance* q2 = Instance("BJT", "q2");
  const double ic = -V("vc#branch") - InstanceValue(q2, biIc), ib = -V("vb#branch") - InstanceValue(q2, biIb);
  const struct {
    int32_t Id;
    double Value;
  } outer[] = {{biIc, ic},
               {biIb, ib},
               {biIe, -ic - ib},
               {biP, ic * 1 + ib * 0.75},
               {biGx, 1.0 / 20},
               {biCollectorConduct, 1.0 / 5},
               {biArea, 2},
               {biColNode, 1.0 * Number("c")},
               {biColPrimeNode, 1.0 * Number("q1#colprimeNode")},
               {biBasePrimeNode, 1.0 * Number("q1#baseprimenode")}};
  for (const auto& o : outer) EXPECT_NEAR(InstanceValue(q1, o.Id), o.Value, 1e-9 * std::fabs(o.Value)) << o.Id;
}

// Without quasi-saturation every ask is the plain transistor's.
TEST_F(PSpiceBjtRun, WithoutQuasiSaturationTheAsksAreThePlainTransistors) {
  // The inner transistor takes "fc" as the card holds it, 0 when not given.
  const std::string card = "is=2e-16 bf=80 vaf=50 rb=20 rc=5 re=1 cje=1p cjc=0.5p cjs=0.2p fc=0.5";
  for (double polarity : {1.0, -1.0}) {
    const std::string type = polarity > 0 ? "npn " : "pnp ";
    SCOPED_TRACE(type);
    // The capacitor's type sets up first and holds the first states.
    ASSERT_NO_FATAL_FAILURE(Solve("cb b1 0 cp 1p\n.model cp cap c=1\n" +
                                  Pair(type + "vo=10 " + card, type + card, 0.75 * polarity, polarity)));
    TAbstractDeviceInstance *q1 = Instance("PSpice BJT", "q1"), *q2 = Instance("BJT", "q2");
    ASSERT_TRUE(q1 && q2);
    for (int32_t id : {biIc, biIb, biIe, biP, biVbe, biVbc, biGm, biGpi, biGmu, biGo, biGx, biCpi, biCmu, biCbx, biCcs,
                       biCollectorConduct, biEmitterConduct}) {
      const double plain = InstanceValue(q2, id);
      EXPECT_NEAR(InstanceValue(q1, id), plain, 1e-9 * std::fabs(plain) + 1e-18) << id;
    }
    EXPECT_GT(InstanceValue(q1, biIc), 1e-5);
    Sim.reset();
  }
}

namespace {
// The epitaxial current at the region's junction voltages, by its formula.
double EpitaxialCurrent(double gamma, double rco, double vo, double vbi, double vbx) {
  const double vt = 0.025864186385;
  const double ki = std::sqrt(1 + gamma * std::exp(vbi / vt)), kx = std::sqrt(1 + gamma * std::exp(vbx / vt));
  return (ki - kx - std::log((1 + ki) / (1 + kx)) + (vbi - vbx) / vt) / ((rco / vt) * (1 + std::fabs(vbi - vbx) / vo));
}
}  // namespace

// A power transistor driven at 10 mA of base current into quasi-saturation
// and out of it: with the inner base or collector an unknown, Newton finds
// the operating point in tens of iterations, and there the collector
// current is the epitaxial current of the region's junction voltages.
TEST_F(PSpiceBjtRun, QuasiSaturatedOperatingPointsConvergeQuickly) {
  const std::string power =
      "is=1e-12 bf=60 br=2 vaf=100 ikf=3 ise=1e-11 ne=2 re=0.02 rco=1 gamma=1e-7 qco=5e-9 vo=2 cje=400p cjc=150p "
      "tf=30n tr=1u";
  for (const char* resistances : {"rb=2 rc=0.05", "rc=0.05", "rb=2", "rb=50 rc=0.05", "rb=50"})
    for (double vce : {0.1, 0.2, 0.3, 0.5, 0.7, 1.0}) {
      SCOPED_TRACE(std::string(resistances) + " vce=" + std::to_string(vce));
      ASSERT_NO_FATAL_FAILURE(Solve("ib 0 b dc 10m\nvc c 0 dc " + std::to_string(vce) +
                                    "\nq1 c b 0 pwr\n.model pwr npn " + power + " " + resistances + "\n"));
      EXPECT_LT(Circuit()->GetStatistics()->GetTotalIterations(), 50);
      const double ic = -V("vc#branch");
      EXPECT_GT(ic, 0.1);
      const std::string bp = Node("q1#baseprimenode") ? "q1#baseprimenode" : "b";
      const std::string x = Node("q1#quasiNode") ? "q1#quasiNode" : "c";
      const double vbi = V(bp) - V("q1#colprimeNode"), vbx = V(bp) - V(x);
      EXPECT_NEAR(EpitaxialCurrent(1e-7, 1, 2, vbi, vbx), ic, 1e-6 * ic);
      Sim.reset();
    }
}
