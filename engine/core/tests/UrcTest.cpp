// The uniform RC line in-process: the elements its first setup makes, their
// names, nodes and values, and the lines it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "TValue.h"

namespace {
constexpr int32_t kCapacitor = 17, kDiode = 21;

class UrcTest : public TDeckFixture<TCircuit, TSimulator, TDeckMessageLog> {
protected:
  std::string NodeName(int32_t number) { return circuit->GetNodeName(number); }
  // The element's two nodes and its value asked by id (instance or model).
  struct TElement {
    std::string From, To;
    double Value;
  };
  TElement Element(int32_t type, const char* name, int32_t id, bool model = false) {
    TAbstractDeviceInstance* element = FindInstance(circuit.get(), type, name);
    if (!element) {
      ADD_FAILURE() << "no element " << name;
      return {};
    }
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(model ? element->GetModel()->AskModelParam(circuit.get(), id, value)
                    : element->AskParam(circuit.get(), id, value, 0),
              0)
        << name;
    return {NodeName(element->GetNode1()), NodeName(element->GetNode2()), value ? value->AsReal() : NAN};
  }
  int32_t Count(int32_t type) {
    int32_t count = 0;
    for (const auto& model : *circuit->GetModelList(type)) count += model->GetInstances()->Count();
    return count;
  }
};

// Lumps of a 1k, 1n line in three lumps: they grow by k = 1.5 toward the middle.
const double kR0 = 105.26316, kC0 = 1.3793103e-10;
}  // namespace

TEST_F(UrcTest, FirstSetupExpandsTheLineIntoNamedLumps) {
  Read({".model um urc rperl=1k cperl=1n", "u1 p1 p2 0 um l=1 n=3"});
  ASSERT_EQ(circuit->Setup(), 0);
  struct Case {
    int32_t type;
    const char* name;
    const char *from, *to;
    double value;
  } cases[] = {
      {kResistor, "u1#rlo1", "p1", "u1#lo1", kR0},
      {kResistor, "u1#rhi1", "u1#hi1", "p2", kR0},
      {kResistor, "u1#rlo2", "u1#lo1", "u1#lo2", 1.5 * kR0},
      {kResistor, "u1#rhi2", "u1#hi2", "u1#hi1", 1.5 * kR0},
      {kResistor, "u1#rlo3", "u1#lo2", "u1#hi3", 2.25 * kR0},
      {kResistor, "u1#rhi3", "u1#hi3", "u1#hi2", 2.25 * kR0},
      {kCapacitor, "u1#clo1", "u1#lo1", "0", kC0},
      {kCapacitor, "u1#chi1", "u1#hi1", "0", kC0},
      {kCapacitor, "u1#clo2", "u1#lo2", "0", 1.5 * kC0},
      {kCapacitor, "u1#chi2", "u1#hi2", "0", 1.5 * kC0},
      {kCapacitor, "u1#clo3", "u1#hi3", "0", 2.25 * kC0},
  };
  for (const Case& c : cases) {
    TElement element = Element(c.type, c.name, 1);
    EXPECT_EQ(element.From, c.from) << c.name;
    EXPECT_EQ(element.To, c.to) << c.name;
    EXPECT_NEAR(element.Value, c.value, 1e-7 * c.value) << c.name;
  }
  EXPECT_EQ(Count(kResistor), 6);
  EXPECT_EQ(Count(kCapacitor), 5);
  EXPECT_EQ(FindNode(circuit.get(), "u1#lo3"), nullptr);  // the middle is hi3 alone
  // A later setup keeps the elements the first one made.
  ASSERT_EQ(circuit->Unsetup(), 0);
  ASSERT_EQ(circuit->Setup(), 0);
  EXPECT_EQ(Count(kResistor), 6);
}

TEST_F(UrcTest, SaturationCurrentMakesDiodesInPlaceOfCapacitors) {
  Read({".model ud urc rperl=1k cperl=1n isperl=1e-15 rsperl=2", "u2 a b 0 ud l=1 n=2"});
  ASSERT_EQ(circuit->Setup(), 0);
  EXPECT_EQ(Count(kCapacitor), 0);
  EXPECT_EQ(Count(kDiode), 3);
  // Two lumps: the shunts divide by k (k + 1) - 2 = 1.75 and grow by k.
  const double c0 = 0.5 * 1e-9 / 1.75, i0 = 0.5 * 1e-15 / 1.75;
  struct Case {
    const char* name;
    int32_t id;
    bool model;
    double value;
  } cases[] = {{"u2#dlo1", 1, false, 1.0}, {"u2#dhi1", 1, false, 1.0},  {"u2#dlo2", 1, false, 1.5},
               {"u2#dlo1", 105, true, c0}, {"u2#dlo1", 102, true, 4.0}, {"u2#dlo1", 101, true, i0}};
  for (const Case& c : cases) {
    TElement diode = Element(kDiode, c.name, c.id, c.model);
    EXPECT_NEAR(diode.Value, c.value, 1e-12 * c.value) << c.name << " " << c.id;
    EXPECT_EQ(diode.To, "0") << c.name;  // the cathode is the reference
  }
  EXPECT_EQ(Element(kDiode, "u2#dlo2", 1).From, "u2#hi2");
}

TEST_F(UrcTest, DefaultLumpCountFollowsTheHighestFrequency) {
  // 1 mm of the default line is far below fmax: three lumps; 1 m of the 1k,
  // 1n line has w = 2 pi 1e9 1k 1n and trunc(ln(w / 9) / ln 1.5) = 16; a
  // negative w, whose logarithm is undefined, takes three.
  Read({".model u0 urc", ".model um urc rperl=1k cperl=1n", ".model un urc cperl=-1n", "u3 a b 0 u0 l=1m",
        "u4 c d 0 um l=1", "u5 e f 0 un l=1"});
  ASSERT_EQ(circuit->Setup(), 0);
  for (auto [node, present] : {std::pair{"u3#hi3", true},
                               {"u3#hi4", false},
                               {"u4#hi16", true},
                               {"u4#hi17", false},
                               {"u5#hi3", true},
                               {"u5#hi4", false}})
    EXPECT_EQ(FindNode(circuit.get(), node) != nullptr, present) << node;
}

TEST_F(UrcTest, LinesWhoseLumpsAreUndefinedAreRefused) {
  struct Case {
    const char* model;
    const char* line;
    const char* message;
  } cases[] = {
      {"", "l=1 n=0", "u1: number of lumps n=0 must be at least 1"},
      {"k=1", "l=1", "u1: propagation constant k=1 must be above 0 and not 1"},
      {"k=-2", "l=1 n=3", "u1: propagation constant k=-2 must be above 0 and not 1"},
      {"", "n=3", "u1: line resistance rperl*l=0 must be above 0"},
      {"rperl=-1", "l=1", "u1: line resistance rperl*l=-1 must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TearDown();
    SetUp();
    Read({std::string(".model um urc ") + c.model, std::string("u1 p1 p2 0 um ") + c.line});
    EXPECT_EQ(circuit->Setup(), 11);
    EXPECT_TRUE(Log.Logged(c.message, 2, 3)) << (Log.Lines.empty() ? "" : Log.Lines.back().Text);
    EXPECT_EQ(Count(kResistor), 0);
  }
}
