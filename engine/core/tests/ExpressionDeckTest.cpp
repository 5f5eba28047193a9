// Expressions in a deck: .param and .func cards, brace values of device
// parameters evaluated in the circuit, and the arbitrary source, its stamps
// and its Newton convergence. The solve here is a bare Newton loop over the
// circuit's own load, factor and solve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "DeviceDeckSupport.h"
#include "Device_ASRC.h"
#include "Device_RES.h"
#include "EFatalError.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "ParseFunctions.h"
#include "Simulation.h"
#include "SimulationRunFixture.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractStatistics.h"
#include "UserFunctions.h"
#include "Variable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

namespace {
constexpr int32_t kASRC = 12;

class ExpressionDeckTest : public ::testing::Test {
protected:
  void SetUp() override {
    Sim = std::make_unique<TNsxSimulation>();
    Table = NewSymbolTable(100);
    SetCurrentSymbolTable(Table);
    EngineContext().Messages = &Log;
    SetLogicLevels(1.5, 4.5, 0.0);
    circuit = std::make_unique<TCircuit>(Sim.get(), Sim->GetSimulator());
  }
  void TearDown() override {
    FreeCardList(Deck);
    ResetModelCards();
    circuit.reset();
    SetCurrentSymbolTable(nullptr);
    FreeSymbolTable(Table);
    Sim.reset();
    ResetEngineContext();
    ResetEngineReferences();
  }
  // Reads the cards (line numbers from 2, after a title) through both passes.
  void Read(const std::vector<std::string>& lines) {
    AppendCards(Deck, lines);
    ParseDotCards(circuit.get(), Deck, Table, static_cast<TFunctionList*>(Sim->GetFunctions()), ParseParamCard);
    ASSERT_EQ(ParseDeviceCards(circuit.get(), Deck, Table, nullptr), 0);
  }
  std::string CardErrors(int index) { return CardError(Deck, index); }
  TAbstractDeviceInstance* Instance(int32_t type, const char* name) { return FindInstance(circuit.get(), type, name); }
  TASRCinstance* Source(const char* name) { return static_cast<TASRCinstance*>(Instance(kASRC, name)); }
  int Equation(const char* node) { return NodeEquation(circuit.get(), node); }
  double V(const char* node) { return circuit->GetRhsOld()[Equation(node)]; }

  // One load into a cleared matrix and right-hand side.
  void LoadOnce() {
    TAbstractMatrixFrame* matrix = circuit->GetMatrix();
    matrix->Clear();
    std::fill(circuit->GetRhs(), circuit->GetRhs() + matrix->GetSize() + 1, 0.0);
    ASSERT_EQ(circuit->Load(), 0);
  }
  // Newton from the zero solution; the update norms of every iteration.
  std::vector<double> Solve(int maxIterations = 50) {
    std::vector<double> updates;
    EXPECT_EQ(circuit->Setup(), 0);
    EXPECT_EQ(circuit->Temperature(), 0);
    TAbstractMatrixFrame* matrix = circuit->GetMatrix();
    const int32_t size = matrix->GetSize();
    circuit->SetMode(MODEDCOP | MODEINITFLOAT);
    for (int iteration = 0; iteration < maxIterations; ++iteration) {
      LoadOnce();
      EXPECT_EQ(iteration == 0 ? matrix->OrderAndFactorGmin(1e-13, 1e-3, 0.0) : matrix->FactorGmin(1e-13, 0.0), 0);
      matrix->Solve(circuit->GetRhs(), circuit->GetRhsSpare());
      double update = 0;
      for (int32_t i = 1; i <= size; ++i) {
        update = std::max(update, std::fabs(circuit->GetRhs()[i] - circuit->GetRhsOld()[i]));
        circuit->GetRhsOld()[i] = circuit->GetRhs()[i];
      }
      updates.push_back(update);
      if (update < 1e-14) break;
    }
    return updates;
  }

  std::unique_ptr<TNsxSimulation> Sim;
  TDeckMessageLog Log;
  TSymbolTable* Table = nullptr;
  std::unique_ptr<TCircuit> circuit;
  TCard* Deck = nullptr;
};
}  // namespace

TEST_F(ExpressionDeckTest, ParametersAndFunctionsReachDeviceValues) {
  Read({".param rval=2k half={rval/2}", ".func dbl(x) {2*x}", "b1 1 0 v={dbl(3)}", "r1 1 2 {rval}", "r2 2 0 {half}"});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CardErrors(i), "") << i;
  TAbstractVariableList& variables = *Sim->GetVariables();
  ASSERT_EQ(variables.Count(), 2);
  EXPECT_EQ(variables.Get(0)->GetKind(), vaReal);
  EXPECT_EQ(variables.Get(1)->GetKind(), vaParseTree);
  Solve();
  EXPECT_NEAR(V("1"), 6.0, 1e-12);
  EXPECT_NEAR(V("2"), 2.0, 1e-12);
}

TEST_F(ExpressionDeckTest, ModelParametersTakeExpressionsToo) {
  Read({".param tcv=0.01", ".model rt r tc1={tcv*1}", "r1 1 0 rt 1k temp=37"});
  EXPECT_EQ(CardErrors(1), "");
  ASSERT_EQ(circuit->Temperature(), 0);
  auto* r1 = static_cast<TRESBaseInstance*>(Instance(kResistor, "r1"));
  EXPECT_NEAR(1.0 / r1->Conductance, 1000 * (1 + 0.01 * 10), 1e-9);  // 37 C against tnom 27 C
}

TEST_F(ExpressionDeckTest, ParamCardRules) {
  Read({".param a=1 b={a*2}", ".param A=5 c=3", ".param d=", ".param e={1+} f=2", ".param g=x"});
  EXPECT_EQ(CardErrors(1), "Warning: Duplicate parameter \"A\" ignored.");
  EXPECT_EQ(CardErrors(2), "Error: Syntax Error in parameter definition d\rError: Syntax error in .PARAM command.\r");
  EXPECT_NE(CardErrors(3).find("Error parsing expression.\rError: Syntax Error in parameter definition e"),
            std::string::npos);
  EXPECT_NE(CardErrors(4).find("Error: Syntax Error in parameter definition g"), std::string::npos);
  bool found = false;
  EXPECT_DOUBLE_EQ(circuit->GetVariableValue("a", found), 1.0);
  EXPECT_DOUBLE_EQ(circuit->GetVariableValue("b", found), 2.0);
  EXPECT_DOUBLE_EQ(circuit->GetVariableValue("c", found), 3.0);
  circuit->GetVariableValue("f", found);
  EXPECT_FALSE(found);  // the card stopped at its bad value
  // An expression variable is evaluated whenever it is read.
  circuit->SetVariable("a", 4.0);
  EXPECT_DOUBLE_EQ(circuit->GetVariableValue("b", found), 8.0);
}

// A tree caches the variable object it read; setting a number into a
// variable of another kind keeps that object, so the tree reads the new value
// (and, under the sanitizer, reads no freed memory).
TEST_F(ExpressionDeckTest, SetVariableKeepsTheObjectCachedTreesRead) {
  Read({".param a={1+1} z={2}", "b1 1 0 v={a*3}", "r1 1 0 1k"});
  Solve();
  EXPECT_NEAR(V("1"), 6.0, 1e-12);
  TAbstractVariable* before = Sim->GetVariables()->Get(0);
  circuit->SetVariable("a", 5.0);
  circuit->SetComplexVariable("z", TComplex{1.0, 2.0});
  ASSERT_EQ(Sim->GetVariables()->Get(0), before);
  EXPECT_EQ(before->GetKind(), vaReal);
  EXPECT_EQ(before->GetParseTree(), nullptr);
  Solve();
  EXPECT_NEAR(V("1"), 15.0, 1e-12);
  TComplex z;
  bool found = false;
  circuit->GetComplexVariableValue("z", found, z);
  EXPECT_EQ(Sim->GetVariables()->Get(1)->GetKind(), vaComplex);
  EXPECT_DOUBLE_EQ(z.Imag, 2.0);
  // A real variable read as a complex number keeps its value.
  circuit->GetComplexVariableValue("a", found, z);
  EXPECT_DOUBLE_EQ(z.Real, 5.0);
}

TEST_F(ExpressionDeckTest, ExpressionValuedResistanceFollowsTheNodeItReads) {
  // r2 = 1k + 1k * v(1): with v(1) = 1 V the divider halves.
  Read({"b1 1 0 v={1}", "r1 1 2 2k", "r2 2 0 {1k + 1k*v(1)}"});
  EXPECT_TRUE(circuit->GetHasNodeExpressions());
  Solve();
  EXPECT_NEAR(V("2"), 0.5, 1e-12);
}

TEST_F(ExpressionDeckTest, VoltageSourceStampsItsBranchRow) {
  Read({"b1 out 0 v={2*v(in)}", "b2 in 0 v={1}"});
  ASSERT_EQ(circuit->Setup(), 0);
  circuit->GetRhsOld()[Equation("in")] = 1.0;
  LoadOnce();
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  const int branch = Source("b1")->Branch, out = Equation("out"), in = Equation("in");
  ASSERT_GT(branch, 0);
  EXPECT_DOUBLE_EQ(matrix->GetElement(branch, out)->Real, 1.0);
  EXPECT_DOUBLE_EQ(matrix->GetElement(branch, in)->Real, -2.0);
  EXPECT_DOUBLE_EQ(matrix->GetElement(out, branch)->Real, 1.0);
  EXPECT_DOUBLE_EQ(circuit->GetRhs()[branch], 0.0);  // linear: f - f'·x = 0
  EXPECT_DOUBLE_EQ(Source("b1")->LastValue, 2.0);
  EXPECT_EQ(circuit->FindBranch("b1"), branch);
  Solve();
  EXPECT_NEAR(V("out"), 2.0, 1e-12);
}

TEST_F(ExpressionDeckTest, CurrentSourceFlowsFromPlusThroughTheSource) {
  Read({"b0 in 0 v={3}", "b1 out 0 i={v(in)/1k}", "r1 out 0 1k"});
  Solve();
  EXPECT_NEAR(V("out"), -3.0, 1e-12);
}

TEST_F(ExpressionDeckTest, FeedbackSourceConvergesQuadratically) {
  Read({"b0 1 0 v={1}", "r1 1 2 1k", "b1 2 0 i={v(2)^3}"});
  std::vector<double> updates = Solve();
  // The root of v + 1000 v^3 = 1, by Newton on the scalar equation.
  double v = 0.1;
  for (int i = 0; i < 60; ++i) v -= (v + 1000 * v * v * v - 1) / (1 + 3000 * v * v);
  EXPECT_NEAR(V("2"), v, 1e-9);
  EXPECT_NEAR(V("2") + 1000 * std::pow(V("2"), 3), 1.0, 1e-9);
  // From the zero start the first step overshoots to 1 V; Newton with the
  // exact derivative then needs a handful of steps. Near the root each
  // update is about the square of the one before.
  ASSERT_LE(updates.size(), 13u);
  int quadratic = 0;
  for (std::size_t i = 1; i < updates.size(); ++i)
    if (updates[i - 1] < 1e-2 && updates[i - 1] > 1e-12) {
      EXPECT_LT(updates[i], 50 * updates[i - 1] * updates[i - 1]) << i;
      ++quadratic;
    }
  EXPECT_GE(quadratic, 2);
}

TEST_F(ExpressionDeckTest, SmallSignalLoadKeepsTheDerivatives) {
  Read({"b0 1 0 v={2}", "b1 2 0 i={v(1)^2}", "r1 2 0 1"});
  Solve();
  circuit->SetMode(MODEDCOP | MODEINITSMSIG);
  LoadOnce();
  ASSERT_EQ(Source("b1")->SmallSignal.size(), 2u);
  EXPECT_NEAR(Source("b1")->SmallSignal[0], 4.0, 1e-12);  // d(v^2)/dv at 2 V
  EXPECT_NEAR(Source("b1")->SmallSignal[1], 4.0, 1e-12);  // the value, last
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  matrix->Clear();
  ASSERT_EQ(circuit->AcLoad(), 0);
  EXPECT_DOUBLE_EQ(matrix->GetElement(Equation("2"), Equation("1"))->Real, 4.0);
}

TEST_F(ExpressionDeckTest, UnknownBranchCurrentsAreErrors) {
  // In a B source: setup refuses the unknown controlling source.
  Read({"b1 1 0 i={i(vx)}", "r1 1 0 {1k + i(vnone)}"});
  EXPECT_EQ(circuit->Setup(), 7);
  EXPECT_TRUE(Log.Has("b1: unknown controlling source vx"));
  // In a device parameter: the value cannot be evaluated, at the card's line.
  try {
    static_cast<TRESBaseInstance*>(Instance(kResistor, "r1"))->CurrentResistance();
    FAIL() << "no fatal error";
  } catch (const EFatalError& e) {
    EXPECT_EQ(e.LineNumber, 3);
  }
  ASSERT_FALSE(Log.Lines.empty());
  EXPECT_EQ(Log.Lines.back().Text, "Error: Unknown branch current i(vnone)");
  EXPECT_EQ(Log.Lines.back().Line, 3);
}

TEST_F(ExpressionDeckTest, UnknownVariableStopsTheSource) {
  Read({"b1 1 0 v={nosuch*2}", "r1 1 0 1k"});
  ASSERT_EQ(circuit->Setup(), 0);
  try {
    LoadOnce();
    FAIL() << "no fatal error";
  } catch (const EFatalError& e) {
    EXPECT_STREQ(e.what(), "Cannot evaluate device equation for b1");
    EXPECT_EQ(e.LineNumber, 2);
  }
  EXPECT_TRUE(Log.Has("Error: Unknown variable nosuch"));
}

TEST_F(ExpressionDeckTest, SourceAnswersNoAskAndRefusesOtherValues) {
  Read({"b1 1 0 v={5}"});
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(Source("b1")->AskParam(circuit.get(), 6, value, 0), 7);
  TRealValue number(1.0);
  EXPECT_EQ(Source("b1")->SetParam(1, &number, 0), 7);
  EXPECT_EQ(Source("b1")->SourceKind, TASRCinstance::skVoltage);
  Solve();
  EXPECT_NEAR(V("1"), 5.0, 1e-12);
}

TEST_F(ExpressionDeckTest, AcOperatingPointSolvesWithTheDcValues) {
  // The brace value reads a node, so the circuit has node expressions.
  Read({"v1 1 0 dc 2 ac 1", "r1 1 0 {1k + 0*v(1)}"});
  ASSERT_TRUE(circuit->GetHasNodeExpressions());
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  const int branch = circuit->FindBranch("v1");
  ASSERT_GT(branch, 0);
  struct Case {
    uint32_t mode;
    double rhs;
  } cases[] = {
      {MODEACOP | MODEINITJCT, 2.0},  // the AC analysis' operating point
      {MODEACOP | MODEINITFLOAT, 2.0},
      {MODEACOP | MODEINITSMSIG, 1.0},  // its small-signal preparation load
      {MODEDCOP | MODEINITSMSIG, 2.0},  // outside an AC analysis
  };
  for (const Case& c : cases) {
    circuit->SetMode(c.mode);
    LoadOnce();
    EXPECT_DOUBLE_EQ(circuit->GetRhs()[branch], c.rhs) << std::hex << c.mode;
  }
}

// Whole decks through the simulation's own road: read, build, operating point.
namespace {
class ExpressionRun : public TOwnedSimulationRun<> {
protected:
  ExpressionRun() : TOwnedSimulationRun("pellar-expr") {}
  void Run(const std::string& deck) { RunDeck(deck); }
  std::string Errors() const { return ErrorFile(); }
};
}  // namespace

TEST_F(ExpressionRun, ParametersFunctionsAndBracesInTheOperatingPoint) {
  Run("expressions\n.param rval=2k half={rval/2}\n.func dbl(x) {2*x}\nv1 1 0 dc {dbl(3)}\nr1 1 2 {rval}\n"
      "r2 2 0 {half}\n.op\n.end\n");
  ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << Errors();
  EXPECT_NEAR(V("1"), 6.0, 1e-9);
  EXPECT_NEAR(V("2"), 2.0, 1e-9);
}

TEST_F(ExpressionRun, FeedbackSourceSolvesItsCubic) {
  // Tolerances tight enough that the converged point is good to 1e-9.
  Run("feedback\n.options reltol=1e-6 vntol=1e-12\nv1 1 0 1\nr1 1 2 1k\nb1 2 0 i={v(2)^3}\n.op\n.end\n");
  ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << Errors();
  double root = 0.1;
  for (int i = 0; i < 60; ++i) root -= (root + 1000 * root * root * root - 1) / (1 + 3000 * root * root);
  const double v = V("2");
  EXPECT_NEAR(v, root, 1e-9);
  EXPECT_NEAR(v + 1000 * v * v * v, 1.0, 1e-9);
  // The exact derivative makes Newton quadratic: from the zero start a dozen
  // iterations; a source linearised without it does not converge at all.
  EXPECT_LE(Sim->GetCircuit()->GetStatistics()->GetTotalIterations(), 13);
}

TEST_F(ExpressionRun, LogicLevelsComeFromTheOptions) {
  // p & 3 is the option's true value once the deck is read: 3k against 3k.
  Run("logic\n.options boolh=3\n.param p=2\nv1 1 0 1\nr1 1 2 3k\nr2 2 0 {1k*(p & 3)}\n.op\n.end\n");
  ASSERT_EQ(Sim->GetStatus(), 14) << Sim->GetStatusText() << Errors();
  EXPECT_NEAR(V("2"), 0.5, 1e-9);
}

TEST_F(ExpressionRun, UnknownBranchCurrentIsAnErrorAtItsLine) {
  Run("unknown\nv1 1 0 1\nr1 1 0 {1k*(1 + i(vnone))}\n.op\n.end\n");
  // The unknown name is reported (the unit tests above check the text and
  // its line) and the value cannot be evaluated: the run cannot complete.
  EXPECT_EQ(Sim->GetStatus(), 12);
  EXPECT_GE(Sim->MessageCount(1), 1);
}
