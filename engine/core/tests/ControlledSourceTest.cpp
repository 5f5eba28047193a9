/*
 * Checks the four linear controlled sources by solving small resistor circuits whose answers can
 * be worked out by hand. Most tests read cards into the fixture's circuit, run Setup and stamp the
 * devices into the matrix; Solve also factors it and returns a vector indexed by equation number,
 * which node and branch names are looked up in. Further tests cover card errors, queries after a
 * solution, equal stamps in the dc, ac and pole-zero loads, and a repeated Setup. The last test
 * stands apart: it builds its own card list and checks how POLY sources are rewritten as code
 * model cards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "DeviceDeckSupport.h"
#include "Device_CCVS.h"
#include "Device_VCVS.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "Job.h"
#include "ModelCards.h"
#include "PolySources.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

namespace {
// These numbers index the simulator's device types and the circuit's model lists, so they must
// match the order of the type table.
constexpr int32_t kCCCS = 18, kCCVS = 19, kVCCS = 35, kVCVS = 36;
// Solve stamps just these types. A device of another type in a deck would be left out of the
// matrix without any message, so add its type here first.
constexpr int32_t kLoadedTypes[] = {kCCCS, kCCVS, kResistor, kVCCS, kVCVS};

class ControlledSourceTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // Reads the cards (lines from 2 on); answers each card's error text.
  std::vector<std::string> Read(const std::vector<std::string>& lines) {
    AddCards(lines);
    // The parser returns 0 even when cards are faulty; the errors stay with their cards and come
    // back in card order.
    EXPECT_EQ(ParseDeviceCards(circuit.get(), Deck, Table, nullptr), 0);
    return CardErrors();
  }
  void ReadClean(const std::vector<std::string>& lines) {
    for (const std::string& error : Read(lines)) EXPECT_EQ(error, "");
  }
  int32_t Equation(const char* name) { return NodeEquation(circuit.get(), name); }
  TAbstractDeviceInstance* Instance(int32_t type, const char* name) { return FindInstance(circuit.get(), type, name); }
  // Loads every device into a cleared matrix, drives the given currents into
  // their nodes and solves: the linear circuit's exact solution.
  std::vector<double> Solve(const std::vector<std::pair<const char*, double>>& injections) {
    // Setup has to come first, because the matrix size and the equation numbers used below depend
    // on it. The checks are EXPECT since ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(circuit->Setup(), 0);
    TAbstractMatrixFrame* matrix = circuit->GetMatrix();
    matrix->Clear();
    for (int32_t type : kLoadedTypes)
      EXPECT_EQ(Simulator.GetDeviceInfo(type)->Load(circuit->GetModelList(type), circuit.get()), 0);
    // Equations count from 1 and slot 0 belongs to ground, hence the extra element.
    std::vector<double> rhs(static_cast<std::size_t>(matrix->GetSize()) + 1, 0.0), spare(rhs.size(), 0.0);
    // Adding instead of assigning lets several currents enter the same node.
    for (const auto& [node, current] : injections) rhs[static_cast<std::size_t>(Equation(node))] += current;
    EXPECT_EQ(matrix->OrderAndFactorGmin(0, 1e-3, 0), 0);
    // The solution replaces the right-hand side in place, so rhs is what the caller gets.
    matrix->Solve(rhs.data(), spare.data());
    return rhs;
  }
  double V(const std::vector<double>& x, const char* node) { return x[static_cast<std::size_t>(Equation(node))]; }
};
}  // namespace

// 1 mA into 1 kOhm makes V(1) = 1 V, which every source reads.
TEST_F(ControlledSourceTest, VoltageControlledSourcesFollowTheirGain) {
  // With V(1) = 1 V, e1 gives 10 * 1 = 10 V and g1 draws 1m * 1 = 1 mA out of node 3. e2 holds 0.5
  // * 10 = 5 V between nodes 4 and 5; r4 ties that pair to ground, without which its level would
  // be undetermined.
  ReadClean({"r1 1 0 1k", "e1 2 0 1 0 10", "r2 2 0 1k", "g1 3 0 1 0 1m", "r3 3 0 1k", "e2 4 5 2 0 0.5", "r4 5 0 1k",
             "r5 4 5 1k"});
  std::vector<double> x = Solve({{"1", 1e-3}});
  EXPECT_NEAR(V(x, "1"), 1.0, 1e-12);
  EXPECT_NEAR(V(x, "2"), 10.0, 1e-12);
  // The current leaves V+ through the source: node 3 is pulled below ground.
  EXPECT_NEAR(V(x, "3"), -1.0, 1e-12);
  // A floating output pair keeps its difference.
  EXPECT_NEAR(V(x, "4") - V(x, "5"), 5.0, 1e-12);
  // e1's output current: 10 mA into r2 leave V+, so the branch carries -10 mA.
  EXPECT_NEAR(x[static_cast<std::size_t>(Equation("e1#branch"))], -10e-3, 1e-15);
}

// A voltage source's branch current controls F and H; here the controlling
// source is itself a VCVS, whose branch the lookup finds by its name.
TEST_F(ControlledSourceTest, CurrentControlledSourcesReadTheControllingBranch) {
  ReadClean(
      {"r0 3 0 1k", "esense 1 0 3 0 1", "r1 1 0 1k", "h1 2 0 esense 100", "r2 2 0 1k", "f1 0 4 esense 2", "r4 4 0 1k"});
  // 1 mA into r0 gives V(3) = 1 V, which esense copies to node 1. r1 then takes 1 mA out of its
  // positive output, so the branch reads -1 mA. From that, h1 makes 100 * -1m = -0.1 V and f1
  // pushes 2 * -1 = -2 mA into node 4, giving -2 V.
  std::vector<double> x = Solve({{"3", 1e-3}});
  double sensed = x[static_cast<std::size_t>(Equation("esense#branch"))];
  EXPECT_NEAR(sensed, -1e-3, 1e-15);
  EXPECT_NEAR(V(x, "2"), 100 * sensed, 1e-12);
  // 2·i flows from F+ (ground) through the source into node 4.
  EXPECT_NEAR(V(x, "4"), 2 * sensed * 1e3, 1e-12);
  EXPECT_NE(Equation("h1#branch"), 0);
}

TEST_F(ControlledSourceTest, UnknownControllingSourceStopsSetupWithItsLine) {
  ReadClean({"r1 2 0 1k", "h1 2 0 vsense 100"});
  EXPECT_EQ(circuit->Setup(), 7);
  ASSERT_EQ(Log.Lines.size(), 1u);
  EXPECT_EQ(Log.Lines[0].Text, "h1: unknown controlling source vsense");
  EXPECT_EQ(Log.Lines[0].Kind, 2);
  EXPECT_EQ(Log.Lines[0].Line, 3);
}

TEST_F(ControlledSourceTest, CardsGiveTheirMessages) {
  // On e1 the ic=1 stands where the gain belongs, so the card collects two errors, the parameter's
  // before the gain's. g1 has its gain of 2 and gets the parameter error alone. g2 ends after its
  // output nodes and is answered like a form that lacks its braces.
  std::vector<std::string> errors =
      Read({"f1 1 0 vsense", "e1 2 0 1 0 ic=1", "g1 2 0 1 0 2 ic=1", "e2 1 0 value 2", "g2 1 0"});
  EXPECT_EQ(errors[0], "No gain specified for f1");
  EXPECT_EQ(errors[1], "No such parameter on this device\rerror in parameter (ic)\rNo gain specified for e1");
  EXPECT_EQ(errors[2], "No such parameter on this device\rerror in parameter (ic)");
  // The PSpice forms want their expression in braces.
  EXPECT_EQ(errors[3], "Expression not enclosed in braces.\r");
  EXPECT_EQ(errors[4], "Expression not enclosed in braces.\r");
}

TEST_F(ControlledSourceTest, AsksAnswerFromTheLastSolution) {
  ReadClean({"r1 1 0 1k", "e1 2 0 1 0 10", "r2 2 0 1k", "g1 3 0 1 0 1m", "r3 3 0 1k", "h1 4 0 e1 1k", "r4 4 0 1k",
             "f1 0 5 e1 3", "r5 5 0 1k"});
  std::vector<double> x = Solve({{"1", 1e-3}});
  // The queries take voltages and branch currents from this vector, so the solution must be copied
  // there before the first AskParam.
  std::copy(x.begin(), x.end(), circuit->GetRhsOld());
  // e1 feeds 10 mA into r2, so its branch carries -10 mA. h1 makes 1k * -10m = -10 V, and r4 turns
  // that into a branch current of +10 mA. f1 carries 3 * -10 = -30 mA towards node 5, which sits
  // at -30 V, so the voltage from ground to node 5 is +30 V.
  const struct {
    int32_t type;
    const char* name;
    double current, voltage;
  } cases[] = {
      {kVCVS, "e1", -10e-3, 10.0},
      {kVCCS, "g1", 1e-3, -1.0},
      {kCCVS, "h1", 10e-3, -10.0},
      {kCCCS, "f1", -30e-3, 0.0 - (-30.0)},
  };
  // "i", "v" and "p" of each type by its own ids.
  const std::map<int32_t, std::array<int32_t, 3>> ids = {
      {kVCVS, {10, 12, 11}}, {kVCCS, {9, 11, 10}}, {kCCVS, {8, 10, 9}}, {kCCCS, {7, 9, 8}}};
  for (const auto& c : cases) {
    TAbstractDeviceInstance* instance = Instance(c.type, c.name);
    ASSERT_NE(instance, nullptr) << c.name;
    // The table lists the ids as current, voltage, power, which is not their numeric order: for
    // the VCVS they are 10, 12 and 11.
    const auto& [i, v, p] = ids.at(c.type);
    std::unique_ptr<TAbstractValue> value;
    ASSERT_EQ(instance->AskParam(circuit.get(), i, value, 0), 0) << c.name;
    EXPECT_NEAR(value->AsReal(), c.current, 1e-12) << c.name;
    ASSERT_EQ(instance->AskParam(circuit.get(), v, value, 0), 0) << c.name;
    EXPECT_NEAR(value->AsReal(), c.voltage, 1e-9) << c.name;
    ASSERT_EQ(instance->AskParam(circuit.get(), p, value, 0), 0) << c.name;
    // Power is current times voltage, negative for a source that delivers it: e1 gives -10m * 10 =
    // -0.1 W.
    EXPECT_NEAR(value->AsReal(), c.current * c.voltage, 1e-9) << c.name;
    // Id 1 is the gain in all four types, and each gain in this deck is positive.
    ASSERT_EQ(instance->AskParam(circuit.get(), 1, value, 0), 0);
    EXPECT_GT(value->AsReal(), 0.0);
  }
  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(Instance(kCCVS, "h1")->AskParam(circuit.get(), 2, value, 0), 0);
  EXPECT_STREQ(value->AsUid(), "e1");
  // Id 4 answers with the equation number of the positive controlling node, here node 1.
  ASSERT_EQ(Instance(kVCVS, "e1")->AskParam(circuit.get(), 4, value, 0), 0);
  EXPECT_EQ(value->AsInteger(), Equation("1"));

  // AC has no real current or power to give.
  TDeckAcJob ac;
  circuit->SetCurrentJob(&ac);
  // Emptying the value first lets the null check below show that the refused query stored nothing.
  value.reset();
  EXPECT_EQ(Instance(kVCCS, "g1")->AskParam(circuit.get(), 10, value, 0), 112);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(EngineRunState().PendingRoutine, "VCCSask");
  EXPECT_EQ(EngineRunState().PendingMessage, "Current and power not available for ac analysis");
  EXPECT_EQ(Instance(kVCVS, "e1")->AskParam(circuit.get(), 10, value, 0), 111);
  EXPECT_EQ(EngineRunState().PendingRoutine, "VCVSask");
  // The voltage can still be asked for under an ac job; the refusal covers current and power.
  ASSERT_EQ(Instance(kVCVS, "e1")->AskParam(circuit.get(), 12, value, 0), 0);
  // The job is a local object, so the circuit must let go of it before the test ends.
  circuit->SetCurrentJob(nullptr);
}

TEST_F(ControlledSourceTest, PoleZeroAndAcStampsEqualTheLoadStamps) {
  // This deck is stamped but never solved, so node 4 can do without a resistor.
  ReadClean({"r0 3 0 1k", "esense 1 0 3 0 2", "h1 2 0 esense 100", "r2 2 0 1k", "f1 0 4 esense 2", "g1 4 0 1 0 1m"});
  ASSERT_EQ(circuit->Setup(), 0);
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  // Each snapshot clears the matrix, loads the four source types without the resistors, and copies
  // real and imaginary parts of every position. Positions without an element count as zero, so all
  // snapshots have the same length.
  auto snapshot = [&](auto load) {
    matrix->Clear();
    for (int32_t type : {kCCCS, kCCVS, kVCCS, kVCVS}) EXPECT_EQ(load(Simulator.GetDeviceInfo(type), type), 0);
    std::vector<double> entries;
    int32_t n = matrix->GetSize();
    for (int32_t row = 1; row <= n; ++row)
      for (int32_t col = 1; col <= n; ++col) {
        TMatrixElement* e = matrix->FindElement(row, col, false);
        entries.push_back(e ? e->Real : 0.0);
        entries.push_back(e ? e->Imag : 0.0);
      }
    return entries;
  };
  auto dc = snapshot(
      [&](TAbstractDeviceInfo* info, int32_t type) { return info->Load(circuit->GetModelList(type), circuit.get()); });
  auto ac = snapshot([&](TAbstractDeviceInfo* info, int32_t type) {
    return info->AcLoad(circuit->GetModelList(type), circuit.get());
  });
  auto pz = snapshot([&](TAbstractDeviceInfo* info, int32_t type) {
    // A nonzero imaginary frequency would expose any stamp that depends on s. The comparisons
    // below are exact, with no tolerance.
    return info->PzLoad(circuit->GetModelList(type), circuit.get(), TComplex{0.0, 1e3});
  });
  EXPECT_EQ(dc, ac);
  EXPECT_EQ(dc, pz);
  // The CCVS row: +1 at H+, -gain at the controlling branch.
  int32_t branch = Equation("h1#branch");
  EXPECT_DOUBLE_EQ(matrix->FindElement(branch, Equation("2"), false)->Real, 1.0);
  EXPECT_DOUBLE_EQ(matrix->FindElement(branch, Equation("esense#branch"), false)->Real, -100.0);
}

TEST_F(ControlledSourceTest, UnsetupKeepsTheBranchAndSetupReusesIt) {
  ReadClean({"r1 1 0 1k", "e1 2 0 1 0 10", "r2 2 0 1k"});
  ASSERT_EQ(circuit->Setup(), 0);
  int32_t branch = static_cast<TVCVSinstance*>(Instance(kVCVS, "e1"))->Branch;
  EXPECT_EQ(branch, Equation("e1#branch"));
  ASSERT_EQ(circuit->Unsetup(), 0);
  ASSERT_EQ(circuit->Setup(), 0);
  // The branch equation survives Unsetup, and the second Setup must take it up again. If it made a
  // new one, the count of nodes named e1#branch below would be 2.
  EXPECT_EQ(static_cast<TVCVSinstance*>(Instance(kVCVS, "e1"))->Branch, branch);
  int32_t branches = 0;
  for (TNode* n = circuit->GetNodes(); n; n = n->Next) branches += n->Name && std::strcmp(n->Name, "e1#branch") == 0;
  EXPECT_EQ(branches, 1);
}

namespace {
// Stands for the "poly" code model, which the translation only asks after.
class TPolyModelInfo : public TDeviceInfo {
public:
  TPolyModelInfo() { Name = "poly"; }
  // Returning null is enough, because the translation rewrites card text and creates no instances
  // or models.
  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel*, int32_t) override { return nullptr; }
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t) override { return nullptr; }
};
}  // namespace

TEST(TranslatePolySources, InsertsTheInstanceAndModelCardsAfterTheComment) {
  TSimulator simulator;
  int32_t poly = simulator.FindDeviceType("poly");
  ASSERT_GE(poly, 0);
  // The type name already has an index before its model is present; Put fills that slot so the
  // translation finds poly available.
  simulator.GetDeviceInfoList()->Put(poly, std::make_unique<TPolyModelInfo>());
  // TranslatePolySources receives only the deck and reaches the simulator through this global
  // reference. It points to a local object, so it is reset at the end.
  EngineReferences().Simulator = &simulator;
  TCard* deck = nullptr;
  // The link always points to the slot that takes the next card, so the first card needs no
  // special case.
  TCard** link = &deck;
  for (const char* text : {"e1 out 0 poly(2) a 0 b 0 0 1 1", "f1 out 0 poly(1) vsense 0 2", "r1 out 0 1k"}) {
    auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
    card->LineNumber = 7;
    card->Text = CopyString(text);
    *link = card;
    link = &card->Next;
  }
  // The head stays the same because an original card is kept in place, turned into a comment, and
  // its two new cards are linked in behind it.
  EXPECT_EQ(TranslatePolySources(deck), deck);
  std::vector<std::string> texts;
  for (TCard* card = deck; card; card = card->Next) {
    texts.emplace_back(card->Text);
    EXPECT_EQ(card->ErrorText, nullptr) << card->Text;
    EXPECT_EQ(card->Children, nullptr);
    EXPECT_EQ(card->LineNumber, card->Text[0] == '*' || card->Text[0] == 'r' ? 7 : 0) << card->Text;
  }
  // poly(2) on e1 takes two node pairs as %vd inputs and leaves 0 1 1 as coefficients. poly(1) on
  // f1 takes one source name as a %vnam input, leaves 0 2, and its output is a current, %id.
  EXPECT_EQ(texts, (std::vector<std::string>{"*e1 out 0 poly(2) a 0 b 0 0 1 1",
                                             "a$poly$e1 %vd [ a 0 b 0 ] %vd out 0 a$poly$e1",
                                             ".model a$poly$e1 poly coef = [ 0 1 1 ]", "*f1 out 0 poly(1) vsense 0 2",
                                             "a$poly$f1 %vnam [ vsense ] %id out 0 a$poly$f1",
                                             ".model a$poly$f1 poly coef = [ 0 2 ]", "r1 out 0 1k"}));
  FreeCardList(deck);
  ResetEngineReferences();
}
