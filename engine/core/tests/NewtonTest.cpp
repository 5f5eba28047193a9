#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CKTop.h"
#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "Device.h"
#include "DeviceCards.h"
#include "DeviceDeckSupport.h"
#include "Device_RES.h"
#include "EVTop.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "NIconvTest.h"
#include "NIiter.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMessageSink.h"
#include "TAbstractSimulator.h"
#include "TMatrixFrame.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
const char* const kTwoTerminals[] = {"n+", "n-"};

// A device type of the tests with two terminals, n+ and n-, and plain models.
template <class TInstance = TDeviceInstance>
class TTwoTerminalInfo : public TDeviceInfo {
public:
  explicit TTwoTerminalInfo(const char* name) {
    Name = name;
    TerminalCount = TerminalNameCount = 2;
    TerminalNames = kTwoTerminals;
  }
  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel* model, int32_t line) override {
    return std::make_unique<TInstance>(model, line);
  }
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t line) override { return std::make_unique<TDeviceModel>(line); }
};

// A circuit whose stepping options a test sets directly.
class TOpCircuit : public TCircuit {
public:
  using TCircuit::TCircuit;
  void SetSteps(int32_t gmin, int32_t source) {
    NumGminSteps = gmin;
    NumSrcSteps = source;
  }
  void SetNoOpIter(bool skip) { NoOpIter = skip; }
};

// A DC current source from n+ through itself to n-, scaled by the source
// factor as the real sources are.
class TTestCurrentInstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  double Amperes = 0;
};
class TTestCurrentInfo : public TTwoTerminalInfo<TTestCurrentInstance> {
public:
  TTestCurrentInfo() : TTwoTerminalInfo<TTestCurrentInstance>("test current source") {}
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override {
    ++Loads;
    for (const auto& model : *models)
      for (const auto& i : *model->GetInstances()) {
        auto* source = static_cast<TTestCurrentInstance*>(i.get());
        const double value = source->Amperes * circuit->GetSrcFact();
        circuit->GetRhs()[source->GetNode1()] -= value;
        circuit->GetRhs()[source->GetNode2()] += value;
      }
    return 0;
  }
  int32_t Loads = 0;
};

// A device without stamps that reports non-convergence at every load for
// which its rule says so, as a nonlinear device that limits its step would.
class TStubbornInfo : public TTwoTerminalInfo<> {
public:
  TStubbornInfo() : TTwoTerminalInfo<>("stubborn") {}
  int32_t Load(TAbstractDeviceModelList*, TAbstractCircuit* circuit) override {
    DiagGmins.push_back(circuit->GetDiagGmin());
    if (Refuses && Refuses(*circuit)) circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
    return 0;
  }
  std::function<bool(const TAbstractCircuit&)> Refuses;
  std::vector<double> DiagGmins;  // seen at each load
};

// Stamps a 2x2 block on its two nodes: a well-conditioned one while the
// devices initialise, then one whose first diagonal is exactly zero, which
// the order chosen for the first block cannot pivot on.
class TBlockInfo : public TTwoTerminalInfo<> {
public:
  TBlockInfo() : TTwoTerminalInfo<>("block") {}
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&, TAbstractCircuit*) override {
    const TAbstractDeviceInstance* block = (*models->begin())->GetInstances()->begin()->get();
    const int32_t nodes[2] = {block->GetNode1(), block->GetNode2()};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) Elements[r][c] = matrix->GetElement(nodes[r], nodes[c]);
    return 0;
  }
  int32_t Load(TAbstractDeviceModelList*, TAbstractCircuit* circuit) override {
    const bool initialising = circuit->GetMode() & (MODEINITJCT | MODEINITFIX);
    const double values[2][2] = {{initialising ? 2.0 : 0.0, 1.0}, {1.0, initialising ? 2.0 : 1.0}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) Elements[r][c]->Real += values[r][c];
    return 0;
  }
  TMatrixElement* Elements[2][2] = {};
};

enum : int32_t { kResistorType = 0, kCurrentType = 1, kStubbornType = 2, kBlockType = 3 };

class TNewtonSimulator : public TDeckTypesSimulator {
public:
  TNewtonSimulator() {
    Types.Add(std::make_unique<TRESinfo>());
    Types.Add(std::make_unique<TTestCurrentInfo>());
    Types.Add(std::make_unique<TStubbornInfo>());
    Types.Add(std::make_unique<TBlockInfo>());
  }
  TTestCurrentInfo* Current() const { return static_cast<TTestCurrentInfo*>(Types.Get(kCurrentType)); }
  TStubbornInfo* Stubborn() const { return static_cast<TStubbornInfo*>(Types.Get(kStubbornType)); }
};

// A message a test expects, of a kind.
struct TMessage {
  int Kind;
  std::string Text;
};


class NewtonTest : public TDeckFixture<TOpCircuit, TNewtonSimulator, TDeckMessageLog> {
protected:
  void SetUp() override {
    ResetSingularMatrixReport();
    TDeckFixture::SetUp();
  }
  // One pointer per text, as the reader's interned names are.
  const char* Intern(const char* text) { return Names.insert(text).first->c_str(); }
  TNode* Node(const char* text) {
    if (std::string(text) == "0") return circuit->GetNodes();
    const char* name = Intern(text);
    TNode* node = nullptr;
    if (circuit->FindNode(node, name) == 0) return node;
    EXPECT_EQ(circuit->NewNode(node, name), 0);
    return node;
  }
  TAbstractDeviceInstance* Add(int32_t type, const char* name, const char* pos, const char* neg) {
    if (!circuit->GetNodes()) {
      TNode* ground = nullptr;
      circuit->NewGroundNode(ground, Intern("0"));
    }
    TAbstractDeviceModel* model = nullptr;
    int32_t modelType = type;
    if (circuit->FindModel(modelType, model, Intern("default")) != 0) {
      EXPECT_EQ(circuit->NewModel(type, model, 1, Intern("default")), 0);
    }
    TAbstractDeviceInstance* instance = nullptr;
    EXPECT_EQ(circuit->NewInstance(model, instance, 2, Intern(name)), 0);
    EXPECT_EQ(circuit->BindNode(instance, 1, Node(pos)), 0);
    EXPECT_EQ(circuit->BindNode(instance, 2, Node(neg)), 0);
    return instance;
  }
  void Resistor(const char* name, const char* pos, const char* neg, double ohms) {
    TRealValue value(ohms);
    EXPECT_EQ(Add(kResistorType, name, pos, neg)->SetParam(1, &value, 0), 0);
  }
  void Current(const char* name, const char* pos, const char* neg, double amperes) {
    static_cast<TTestCurrentInstance*>(Add(kCurrentType, name, pos, neg))->Amperes = amperes;
  }
  // i1 from ground into node 1, 1k from 1 to 2, 3k from 2 to ground: 4 V and 3 V.
  void Divider() {
    Current("i1", "0", "1", 1e-3);
    Resistor("r1", "1", "2", 1e3);
    Resistor("r2", "2", "0", 3e3);
  }
  void Prepare() {
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
  }
  double V(const char* name) { return circuit->GetRhs()[Node(name)->Number]; }
  int32_t Iterations() { return circuit->GetStatistics()->GetTotalIterations(); }
  std::vector<std::string> Texts(int kind) {
    std::vector<std::string> texts;
    for (const TDeckMessage& m : Log.Lines)
      if (m.Kind == kind) texts.push_back(m.Text);
    return texts;
  }

  std::set<std::string> Names;
};
}  // namespace

TEST_F(NewtonTest, LinearCircuitConvergesInTheIterationsItTakes) {
  Divider();
  Prepare();
  // Junction pass, fix pass, then one float pass that confirms.
  circuit->SetMode(kOpJunction);
  ASSERT_EQ(NewtonIterate(circuit.get(), 100), 0);
  EXPECT_EQ(Iterations(), 3);
  EXPECT_EQ(circuit->GetMode() & MODEINITMASK, MODEINITFLOAT);
  EXPECT_NEAR(V("1"), 4.0, 1e-12);
  EXPECT_NEAR(V("2"), 3.0, 1e-12);
  EXPECT_EQ(circuit->GetRhs()[0], 0.0);

  // From float (the next point of a sweep): one solve and one confirmation.
  circuit->SetMode(kOpFloat);
  ASSERT_EQ(NewtonIterate(circuit.get(), 100), 0);
  EXPECT_EQ(Iterations(), 5);

  // The operating point of a circuit without event-driven instances needs
  // no stepping and says nothing.
  circuit->SetSteps(10, 10);
  ASSERT_EQ(MixedModeOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100, 1), 0);
  EXPECT_EQ(Iterations(), 8);
  EXPECT_NEAR(V("2"), 3.0, 1e-12);
  EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(NewtonTest, NodesetCostsOneMoreFloatIterationEvenWhenRight) {
  Divider();
  Prepare();
  TRealValue three(3.0);
  ASSERT_EQ(circuit->SetNodeParam(Node("2"), npNodeset, &three), 0);
  ASSERT_EQ(circuit->SetInitialConditions(), 0);
  ASSERT_TRUE(circuit->GetHadNodeset());
  circuit->SetMode(kOpJunction);
  ASSERT_EQ(NewtonIterate(circuit.get(), 100), 0);
  EXPECT_EQ(Iterations(), 4);
  EXPECT_NEAR(V("1"), 4.0, 1e-12);
}

TEST_F(NewtonTest, TransientOperatingPointWithInitialConditionsOnlyLoads) {
  Divider();
  Prepare();
  double* rhs = circuit->GetRhs();
  circuit->SetMode(MODETRANOP | MODEUIC | MODEINITJCT);
  ASSERT_EQ(NewtonIterate(circuit.get(), 100), 0);
  EXPECT_EQ(Simulator.Current()->Loads, 1);
  EXPECT_EQ(circuit->GetRhsOld(), rhs);
  EXPECT_EQ(Iterations(), 0);
  EXPECT_FALSE(static_cast<TMatrixFrame*>(circuit->GetMatrix())->IsFactored());
}

TEST_F(NewtonTest, IterationLimitGivesItsCodeAndText) {
  Divider();
  Add(kStubbornType, "d1", "1", "0");
  Simulator.Stubborn()->Refuses = [](const TAbstractCircuit&) { return true; };
  Prepare();
  circuit->SetMode(kOpJunction);
  EXPECT_EQ(NewtonIterate(circuit.get(), 5), 103);
  EXPECT_EQ(Iterations(), 6);
  EXPECT_EQ(FormatErrorTextString(100), "Too many iterations without convergence\r");
}

TEST_F(NewtonTest, SingularFactorWithTheOldOrderReordersInstead) {
  Current("i1", "0", "a", 1.0);
  Add(kBlockType, "x1", "a", "b");
  Prepare();
  circuit->SetMode(kOpJunction);
  ASSERT_EQ(NewtonIterate(circuit.get(), 100), 0);
  // Junction, fix, the refused factorisation, the reordered solve, and one
  // iteration that confirms it.
  EXPECT_EQ(Iterations(), 5);
  EXPECT_NEAR(V("a"), -1.0, 1e-12);
  EXPECT_NEAR(V("b"), 1.0, 1e-12);
  EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(NewtonTest, FloatingNodesAreReportedOncePerPair) {
  Divider();
  Resistor("r3", "a", "b", 1e3);  // touches nothing else
  Prepare();
  circuit->SetSteps(0, 0);
  EXPECT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 102);
  EXPECT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 102);
  std::vector<std::string> warnings = Texts(3);
  ASSERT_EQ(warnings.size(), 1u);
  const std::set<std::string> floatingPairs = {"a and a", "a and b", "b and a", "b and b"};
  const std::string prefix = "singular matrix:  check nodes ";
  ASSERT_EQ(warnings[0].rfind(prefix, 0), 0u) << warnings[0];
  EXPECT_EQ(floatingPairs.count(warnings[0].substr(prefix.size())), 1u) << warnings[0];

  // A new run reports the pair again.
  ResetSingularMatrixReport();
  circuit->SetMode(kOpJunction);
  EXPECT_EQ(NewtonIterate(circuit.get(), 100), 102);
  EXPECT_EQ(Texts(3).size(), 2u);
}

TEST_F(NewtonTest, FailedOperatingPointWalksTheSteppingTheOptionsAsk) {
  using TRule = std::function<bool(const TAbstractCircuit&)>;
  const TRule never = [](const TAbstractCircuit&) { return true; };
  auto initialising = [](const TAbstractCircuit& c) { return (c.GetMode() & (MODEINITJCT | MODEINITFIX)) != 0; };
  // Settles from a cold start only with a diagonal conductance, or with the
  // sources off.
  const TRule needsGmin = [=](const TAbstractCircuit& c) { return initialising(c) && c.GetDiagGmin() == 0; };
  const TRule needsSourcesOff = [=](const TAbstractCircuit& c) { return initialising(c) && c.GetSrcFact() > 0; };
  struct Case {
    const char* Name;
    int32_t GminSteps, SrcSteps;
    bool NoOpIter;
    TRule Rule;
    int32_t Code;
    std::vector<TMessage> Messages;
  } cases[] = {
      {"never settles", 3, 3, false, never, 103, {{3, "Gmin stepping failed"}, {3, "source stepping failed"}}},
      {"gmin stepping helps", 3, 3, false, needsGmin, 0, {{5, "Gmin stepping completed"}}},
      {"source stepping helps",
       3,
       4,
       false,
       needsSourcesOff,
       0,
       {{3, "Gmin stepping failed"}, {5, "Source stepping completed"}}},
      {"source stepping alone", 0, 4, false, needsSourcesOff, 0, {{5, "Source stepping completed"}}},
      {"counts of 1 step nothing", 1, 1, false, never, 103, {}},
      {"no direct attempt", 3, 0, true, needsGmin, 0, {{5, "Gmin stepping completed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TearDown();
    SetUp();
    Divider();
    Add(kStubbornType, "d1", "1", "0");
    Simulator.Stubborn()->Refuses = c.Rule;
    Simulator.Stubborn()->DiagGmins.clear();
    Log.Lines.clear();
    Prepare();
    circuit->SetSteps(c.GminSteps, c.SrcSteps);
    circuit->SetNoOpIter(c.NoOpIter);

    EXPECT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 20), c.Code);
    ASSERT_EQ(Log.Lines.size(), c.Messages.size());
    for (std::size_t i = 0; i < c.Messages.size(); ++i) {
      EXPECT_EQ(Log.Lines[i].Kind, c.Messages[i].Kind);
      EXPECT_EQ(Log.Lines[i].Text, c.Messages[i].Text);
    }
    EXPECT_EQ(circuit->GetDiagGmin(), 0.0);
    EXPECT_EQ(circuit->GetSrcFact(), 1.0);
    EXPECT_EQ(circuit->GetEnhancementData()->LastAttempt, 0);
    if (c.Code == 0) {
      EXPECT_NEAR(V("1"), 4.0, 1e-9);
      EXPECT_NEAR(V("2"), 3.0, 1e-9);
    }
    if (c.NoOpIter) {
      EXPECT_DOUBLE_EQ(Simulator.Stubborn()->DiagGmins.front(), circuit->GetGmin() * 1e3);
    }
  }
}

// A circuit that follows the diagonal conductance only in small steps: an
// attempt converges when its conductance is within a factor of 5 of the last
// one that converged (and the first from any start). The stepping has to
// shorten its decades where they fail, from the point that converged, and
// still end on gmin and then on none.
TEST_F(NewtonTest, GminSteppingShortensTheStepsThatFail) {
  Divider();
  Add(kStubbornType, "d1", "1", "0");
  struct TFollower {
    double Converged = -1.0;  // the conductance of the last converged attempt, -1 for none
    double Attempt = -2.0;    // that of the attempt under way
    bool Refusing = false;
  };
  auto follower = std::make_shared<TFollower>();
  Simulator.Stubborn()->Refuses = [follower](const TAbstractCircuit& c) {
    TFollower& f = *follower;
    const double g = c.GetDiagGmin();
    if (g != f.Attempt) {
      f.Attempt = g;
      const bool first = f.Converged < 0.0 && g > 0.0;
      const bool nearLast = f.Converged > 0.0 && g > 0.0 && g * 5.0 > f.Converged;
      const bool endOfRamp = g == 0.0 && f.Converged > 0.0 && f.Converged <= c.GetGmin() * (1.0 + 1e-9);
      f.Refusing = !(first || nearLast || endOfRamp);
      if (!f.Refusing) f.Converged = g;
    }
    return f.Refusing;
  };
  Prepare();
  circuit->SetSteps(3, 0);

  EXPECT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 20), 0);
  ASSERT_EQ(Log.Lines.size(), 1u);
  EXPECT_EQ(Log.Lines[0].Text, "Gmin stepping completed");
  EXPECT_NEAR(V("1"), 4.0, 1e-9);
  // Every attempt of the ramp, once: it starts three decades up, each one
  // below a refused one lies between it and the last converged one.
  std::vector<double> attempts;
  for (double g : Simulator.Stubborn()->DiagGmins)
    if (g > 0.0 && (attempts.empty() || attempts.back() != g)) attempts.push_back(g);
  ASSERT_GE(attempts.size(), 6u);
  EXPECT_DOUBLE_EQ(attempts.front(), circuit->GetGmin() * 1e3);
  EXPECT_DOUBLE_EQ(attempts[1], circuit->GetGmin() * 1e2);                 // a decade: refused
  EXPECT_DOUBLE_EQ(attempts[2], circuit->GetGmin() * std::pow(10.0, 2.5));  // half of it
  EXPECT_NEAR(attempts.back(), circuit->GetGmin(), circuit->GetGmin() * 1e-9);
  EXPECT_EQ(Simulator.Stubborn()->DiagGmins.back(), 0.0);
  EXPECT_EQ(circuit->GetDiagGmin(), 0.0);
}

TEST_F(NewtonTest, ConvergenceTestHoldsEachEquationToItsTolerance) {
  Resistor("r1", "a", "0", 1e3);
  Prepare();
  TNode* branch = circuit->AllocNode();
  branch->Name = Intern("v1#branch");
  branch->Type = 1;
  ASSERT_EQ(circuit->LinkNode(branch), 0);
  circuit->GetMatrix()->GetElement(branch->Number, branch->Number);
  ASSERT_EQ(circuit->AllocateSolverVectors(), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // reltol 1e-3, vntol 1e-6, abstol 1e-12.
  struct Case {
    double NewVoltage, OldVoltage, NewCurrent, OldCurrent;
    int32_t Result, TroubleNode;
  } cases[] = {
      {1.0, 1.0 + 0.9e-3, 0, 0, 0, 0},
      {1.0, 1.0 + 1.1e-3, 0, 0, 1, 1},
      {0.0, 0.9e-6, 0, 0, 0, 0},
      {0.0, 0.0, 1e-3, 1e-3 + 0.9e-6, 0, 0},
      {0.0, 0.0, 1e-3, 1e-3 + 1.1e-6, 1, 2},
      {0.0, 0.9e-6, 1e-3, 1e-3 + 1.1e-6, 1, 2},  // the voltage's own tolerance passes it; the branch fails
      {0.0, 0.0, 0.0, 2e-12, 1, 2},
      {nan, nan, 0, 0, 1, 1},
      {0.0, 0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 1, 2},
      {std::numeric_limits<double>::infinity(), 1.0, 0, 0, 1, 1},  // would be its own tolerance
      {0.0, 0.0, 1e-3, -std::numeric_limits<double>::infinity(), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.NewVoltage);
    circuit->SetTroubleNode(0);
    circuit->GetRhs()[1] = c.NewVoltage;
    circuit->GetRhsOld()[1] = c.OldVoltage;
    circuit->GetRhs()[2] = c.NewCurrent;
    circuit->GetRhsOld()[2] = c.OldCurrent;
    EXPECT_EQ(NewtonConvergenceTest(circuit.get()), c.Result);
    EXPECT_EQ(circuit->GetTroubleNode(), c.TroubleNode);
  }
  EXPECT_TRUE(Log.ErrorLines.empty());

  circuit->GetEnhancementData()->ReportFlag = 1;
  EXPECT_EQ(NewtonConvergenceTest(circuit.get()), 1);
  ASSERT_EQ(Log.ErrorLines.size(), 2u);
  EXPECT_EQ(Log.ErrorLines[1], "WARNING: Convergence problems at branch current (v1#branch).  ");
}

namespace {
// The real sources and resistors, read from their cards.
class NewtonDeckTest : public TDeckFixture<TCircuit, TSimulator, TDeckMessageLog> {
protected:
  void SetUp() override {
    ResetSingularMatrixReport();
    TDeckFixture::SetUp();
  }
  void Read(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    for (TCard* card = Deck; card; card = card->Next) ASSERT_EQ(card->ErrorText, nullptr) << card->Text;
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
  }
  double Solution(const char* name) {
    TNode* node = FindNode(circuit.get(), name);
    if (node) return circuit->GetRhs()[node->Number];
    ADD_FAILURE() << "no node " << name;
    return 0;
  }
};
}  // namespace

TEST_F(NewtonDeckTest, SourcesAndResistorsSolveInOnePass) {
  Read({"v1 1 0 dc 10", "r1 1 2 1k", "r2 2 0 3k", "i1 0 2 dc 1m"});
  ASSERT_EQ(SolveOperatingPoint(circuit.get(), kOpJunction, kOpFloat, 100), 0);
  EXPECT_EQ(circuit->GetStatistics()->GetTotalIterations(), 3);
  EXPECT_NEAR(Solution("1"), 10.0, 1e-9 * 10.0);
  EXPECT_NEAR(Solution("2"), 8.25, 1e-9 * 8.25);
  EXPECT_NEAR(circuit->GetRhs()[circuit->FindBranch("v1")], -1.75e-3, 1e-9 * 1.75e-3);
  EXPECT_TRUE(Log.Lines.empty());
}
