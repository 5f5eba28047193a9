/*
 * Checks resistors built from short decks: how their resistance is derived, how parameters are set
 * and asked back, and what they stamp into the matrix. Each test reads cards into the fixture's
 * circuit, runs the passes it needs, then looks at conductances, parameter values, matrix elements
 * or logged messages. A resistor card can end up under either of two device types, so lookups and
 * loads go over both. Order matters: the temperature pass computes the conductances the tests
 * invert into ohms, and setup runs before the matrix is fetched and loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "DeviceDeckSupport.h"
#include "Device_RES.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "Plots.h"
#include "SimInterface.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// Lets a test move the circuit's temperature directly. Only Temp is written here, so conductances
// already computed stay as they are until a temperature pass or a load recomputes them.
class TWarmCircuit : public TCircuit {
public:
  using TCircuit::TCircuit;
  void SetTemp(double kelvin) { Temp = kelvin; }
};

constexpr int32_t kPSpiceResistor = 3;

class ResistorTest : public TDeckFixture<TWarmCircuit, TSimulator, TDeckMessageLog> {
protected:
  // Tries both device types because the form of the card and its model decide where a resistor is
  // filed. Returns null when neither has the name.
  TRESBaseInstance* Instance(const char* name) {
    for (int32_t type : {kResistor, kPSpiceResistor})
      if (auto* instance = FindInstance<TRESBaseInstance>(circuit.get(), type, name)) return instance;
    return nullptr;
  }
  // Inverts the stored conductance, so a pass that computes it must have run first. The name must
  // exist, as the lookup result is dereferenced directly.
  double Ohms(const char* name) { return 1.0 / Instance(name)->Conductance; }
};
}  // namespace

TEST_F(ResistorTest, GeometryAndTemperatureRulesMatchTheirClosedForms) {
  Read({".model rg r rsh=100", ".model rn r rsh=100 narrow=1u", ".model rt r tc1=0.01 tc2=1e-4",
        ".model rp res tce=1 r=2", ".model rq res tc1=0.01", "r1 1 0 rg l=10u w=2u", "r2 1 0 rn l=10u w=2u",
        "r3 1 0 1k rt temp=37", "r4 1 0 rp 1k", "r5 1 0 rq 1k", "r6 1 0 1k tc=0.01,0.002", "r7 1 0 1k"});
  // Set before the temperature pass, which turns this 10 degree rise into the conductances of r4,
  // r5 and r6; r3 gets the same rise from its own temp=37.
  circuit->SetTemp(circuit->GetNomTemp() + 10.0);
  ASSERT_EQ(circuit->Temperature(), 0);
  // Worked values: r1 is 100 * 10u/2u = 500; r2 loses narrow from both length and width, 100 *
  // 9u/1u = 900; r3 is 1000 * (1 + 0.1 + 0.01) = 1110; r4 scales by the model's r=2 and grows 1%
  // per degree, about 2209; r6 is 1000 * (1 + 0.1 + 0.2) = 1300.
  struct Case {
    const char* name;
    double ohms;
  } cases[] = {
      {"r1", 100 * 10e-6 / 2e-6},
      {"r2", 100 * (10e-6 - 1e-6) / (2e-6 - 1e-6)},
      {"r3", 1000 * (1 + 0.01 * 10 + 1e-4 * 100)},  // 37 C against tnom 27 C
      {"r4", 1000 * 2 * std::pow(1.01, 10.0)},
      {"r5", 1000 * (1 + 0.01 * 10)},
      {"r6", 1000 * (1 + 0.01 * 10 + 0.002 * 100)},
      {"r7", 1000.0},  // a SPICE resistor's temperature is its own, not the circuit's rise
  };
  for (const Case& c : cases) EXPECT_NEAR(Ohms(c.name), c.ohms, 1e-9 * c.ohms) << c.name;
}

TEST_F(ResistorTest, MissingAndZeroResistanceBecomeOneKilohm) {
  Read({".model rg r", "r1 1 0 rg", "r2 1 0 0"});
  // Only r2's explicit zero is noticed while reading. r1 simply has no value yet, which shows up
  // in the temperature pass.
  ASSERT_EQ(Log.Lines.size(), 1u);
  EXPECT_EQ(Log.Lines[0].Text, "Warning: Resistance is zero. Set to 1k.");
  EXPECT_EQ(Log.Lines[0].Kind, 3);
  EXPECT_EQ(Log.Lines[0].Line, 4);
  // Run twice on purpose: the first pass reports r1 and substitutes 1k, the second must add no
  // further message.
  ASSERT_EQ(circuit->Temperature(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  EXPECT_DOUBLE_EQ(Ohms("r1"), 1000.0);
  EXPECT_DOUBLE_EQ(Ohms("r2"), 1000.0);
  ASSERT_EQ(Log.Lines.size(), 2u);  // once, then the resistance counts as given
  EXPECT_EQ(Log.Lines[1].Text, "r1: resistance=0, set to 1000");
  EXPECT_EQ(Log.Lines[1].Line, -1);
}

TEST_F(ResistorTest, AsksGiveBackWhatWasSet) {
  Read({".model rt r", "r1 1 0 1k rt temp=50", "r2 1 0 1k tc=0.01", "r3 1 0 1k tc=0.01,0.002"});
  std::unique_ptr<TAbstractValue> value;
  // An ask returns 0 and hands its result over through the pointer. The instance temperature comes
  // back in Celsius, as the card gave it.
  ASSERT_EQ(Instance("r1")->AskParam(circuit.get(), 8, value, 0), 0);
  EXPECT_DOUBLE_EQ(value->AsReal(), 50.0);
  // The card sets no nominal temperature, so this reads the default of 27.
  ASSERT_EQ(Instance("r1")->GetModel()->AskModelParam(circuit.get(), 107, value), 0);
  EXPECT_DOUBLE_EQ(value->AsReal(), 27.0);
  ASSERT_EQ(Instance("r1")->AskParam(circuit.get(), 1, value, 0), 0);
  EXPECT_DOUBLE_EQ(value->AsReal(), 1000.0);
  // The cast is unchecked and relies on the tc= cards producing this instance type; changing those
  // cards could invalidate it.
  auto* r2 = static_cast<TPSpiceRESInstance*>(Instance("r2"));
  auto* r3 = static_cast<TPSpiceRESInstance*>(Instance("r3"));
  EXPECT_DOUBLE_EQ(r2->Tc1->AsReal(), 0.01);
  // A tc= with a single number leaves the second coefficient at zero.
  EXPECT_DOUBLE_EQ(r2->Tc2->AsReal(), 0.0);
  EXPECT_DOUBLE_EQ(r3->Tc2->AsReal(), 0.002);
  EXPECT_DOUBLE_EQ(r3->Resistance->AsReal(), 1000.0);
  // An id the instance does not know is answered with 7 instead of 0.
  EXPECT_EQ(Instance("r1")->AskParam(circuit.get(), 99, value, 0), 7);
}

// Each value parameter a card sets is asked back by its own id.
TEST_F(ResistorTest, ValueParametersAskBackWhatTheirCardsSet) {
  Read({".model rm r rsh=50 defw=2u narrow=0.1u tc1=0.01 tc2=0.002", ".model rp res r=2 tc1=0.03 tc2=0.004 tce=0.5",
        "r1 1 0 rm 1k w=3u l=4u", "r2 1 0 rp 1k tc1=0.05 tc2=0.006"});
  // The model flag picks whom to ask: the instance, or the model reached through it. An overridden
  // coefficient must stay separate: r2 answers 0.05 for its own tc1 while its model still answers
  // 0.03.
  struct Case {
    const char* device;
    bool model;
    int32_t id;
    double value;
  } cases[] = {
      {"r1", false, 2, 3e-6},   {"r1", false, 3, 4e-6},  {"r1", true, 101, 0.01},   {"r1", true, 102, 0.002},
      {"r1", true, 103, 50.0},  {"r1", true, 104, 2e-6}, {"r1", true, 105, 0.1e-6}, {"r2", false, 10, 0.05},
      {"r2", false, 11, 0.006}, {"r2", true, 101, 0.03}, {"r2", true, 102, 0.004},  {"r2", true, 109, 2.0},
      {"r2", true, 110, 0.5},
  };
  for (const Case& c : cases) {
    TRESBaseInstance* instance = Instance(c.device);
    ASSERT_NE(instance, nullptr) << c.device;
    std::unique_ptr<TAbstractValue> value;
    ASSERT_EQ(c.model ? instance->GetModel()->AskModelParam(circuit.get(), c.id, value)
                      : instance->AskParam(circuit.get(), c.id, value, 0),
              0)
        << c.device << " " << c.id;
    EXPECT_DOUBLE_EQ(value->AsReal(), c.value) << c.device << " " << c.id;
  }
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(Instance("r1")->GetModel()->AskModelParam(circuit.get(), 106, value), 7);  // the flag row
  EXPECT_EQ(Instance("r2")->GetModel()->AskModelParam(circuit.get(), 103, value), 7);  // the other form's
}

TEST_F(ResistorTest, LoadStampsTheConductance) {
  Read({"r1 a b 2", "r2 a 0 4"});
  ASSERT_EQ(circuit->Setup(), 0);
  ASSERT_EQ(circuit->Temperature(), 0);
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  ASSERT_NE(matrix, nullptr);
  // Stamps add up in the elements, so the matrix has to start from zero.
  matrix->Clear();
  for (int32_t type : {kResistor, kPSpiceResistor})
    ASSERT_EQ(Simulator.GetDeviceInfo(type)->Load(circuit->GetModelList(type), circuit.get()), 0);
  // Node a is 1 and b is 2. r1 gives 1/2 = 0.5 on both diagonals and -0.5 off them; r2 goes to
  // ground and adds 1/4 only at (1, 1), making 0.75.
  EXPECT_DOUBLE_EQ(matrix->GetElement(1, 1)->Real, 0.5 + 0.25);
  EXPECT_DOUBLE_EQ(matrix->GetElement(2, 2)->Real, 0.5);
  EXPECT_DOUBLE_EQ(matrix->GetElement(1, 2)->Real, -0.5);
  EXPECT_DOUBLE_EQ(matrix->GetElement(2, 1)->Real, -0.5);
}

// A plain conductance is computed once by the temperature pass; what could
// change it without that pass (a parameter set, the circuit's temperature)
// makes the next load compute it again.
TEST_F(ResistorTest, LoadRecomputesAConductanceWhoseValuesChangedSinceTheTemperaturePass) {
  // The change runs between the temperature pass and the load. Expected results: 1000 * (1 + 0.01
  // * 10) = 1100 for the warmer circuit, 100 * 20u/2u = 1000 instead of 500 for the doubled
  // length, and 1000 * (1 + 0.02 * 10) = 1200 instead of 1100 for the new tc1.
  struct Case {
    const char* name;
    std::vector<std::string> cards;
    std::function<void(TRESBaseInstance*)> change;
    double ohms;
  };
  const double tnom = circuit->GetNomTemp();
  const Case cases[] = {
      {"unchanged", {"r1 1 0 1k tc=0.01"}, [](TRESBaseInstance*) {}, 1000.0},
      {"circuit temperature", {"r1 1 0 1k tc=0.01"}, [&](TRESBaseInstance*) { circuit->SetTemp(tnom + 10); }, 1100.0},
      {"instance parameter",
       {".model rg r rsh=100", "r1 1 0 rg l=10u w=2u"},
       [](TRESBaseInstance* r) {
         TRealValue length(20e-6);
         r->SetParam(resLength, &length, 0);
       },
       1000.0},
      {"model parameter",
       {".model rt r tc1=0.01", "r1 1 0 1k rt temp=37"},
       [](TRESBaseInstance* r) {
         TRealValue tc1(0.02);
         r->GetModel()->SetModelParam(resTc1, &tc1);
       },
       1200.0},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reads its own r1, so it needs a fresh circuit. The framework has already set up
    // the first one and tears down the last.
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    Read(c.cards);
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
    c.change(Instance("r1"));
    circuit->GetMatrix()->Clear();
    // No temperature pass follows the change, so a new resistance below can only come from this
    // load.
    for (int32_t type : {kResistor, kPSpiceResistor})
      ASSERT_EQ(Simulator.GetDeviceInfo(type)->Load(circuit->GetModelList(type), circuit.get()), 0);
    EXPECT_NEAR(Ohms("r1"), c.ohms, 1e-9 * c.ohms);
  }
}

namespace {
// A one-element vector that the plot owns.
TDataVector* RealVector(TPlot& plot, double value) {
  auto* v = new TDataVector;
  v->Flags = VF_REAL;
  v->AppendReal(value);
  plot.LinkVector(v);
  return v;
}
}  // namespace

// The alter command's setter: the principal parameter when none is named, a
// model parameter through an instance's model, and its refusals.
TEST_F(ResistorTest, SetDeviceParameterFromAVector) {
  Read({".model rg r rsh=100", "r1 1 0 1k", "r2 1 0 rg l=10u w=2u"});
  // The rows build on each other in one circuit, so their order matters: r1 stays at 2000 after
  // the second row, and r2 goes from 500 to 200 * 10u/2u = 1000 in the third. Refused rows must
  // leave both values alone.
  const struct {
    const char *Name, *Parameter;
    bool Model;
    double Value;
    const char* Error;
    double R1, R2;  // the resistances afterwards
  } cases[] = {
      {"r1", "resistance", false, 3000, "", 3000, 500},
      {"r1", nullptr, false, 2000, "", 2000, 500},
      {"r2", "rsh", true, 200, "", 2000, 1000},
      {"r1", "r", false, 5, "Error: Can't assign value to 'r' (unsupported type)", 2000, 1000},
      {"r1", "nosuch", false, 5, "Error: No such parameter nosuch.", 2000, 1000},
      {"nosuch", nullptr, false, 5, "Error: No such device, model or parameter name nosuch", 2000, 1000},
  };
  // Declared outside the loop because it owns the vectors made for each row.
  TPlot plot("op");
  for (const auto& c : cases) {
    Log.ErrorLines.clear();
    SetDeviceParameter(circuit.get(), c.Name, c.Parameter, c.Model, RealVector(plot, c.Value));
    // An empty Error means that no error line at all may be logged.
    EXPECT_EQ(Log.ErrorLines, c.Error[0] ? std::vector<std::string>{c.Error} : std::vector<std::string>{}) << c.Name;
    // Recomputes the conductances from the altered parameters before they are read.
    ASSERT_EQ(circuit->Temperature(), 0);
    EXPECT_DOUBLE_EQ(Ohms("r1"), c.R1) << c.Name << " " << c.Value;
    EXPECT_DOUBLE_EQ(Ohms("r2"), c.R2) << c.Name << " " << c.Value;
  }
}
