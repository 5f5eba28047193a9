#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "Device.h"
#include "DeviceCards.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "ModelCards.h"
#include "SymbolTable.h"
#include "TAbstractSimulator.h"
#include "TNode.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// What a card set on its model or instance, by id.
struct TRecorded {
  std::map<int32_t, double> Reals;
  std::map<int32_t, std::string> Names;
  void Record(int32_t id, TAbstractValue* value) {
    // A name is kept as text; everything else, flags included, is read as a number. A later set of
    // the same id replaces the earlier one.
    if (value->GetKind() == vkUid) Names[id] = value->AsUid();
    else Reals[id] = value->AsReal();
  }
};

class TRecordingModel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override {
    // Refused before recording, so the value leaves no trace. The "bad" row of the BJT carries
    // this id.
    if (id == 999) return 7;  // a row the device refuses
    Set.Record(id, value);
    return 0;
  }
  TRecorded Set;
};

class TRecordingInstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t) override {
    Set.Record(id, value);
    return 0;
  }
  TRecorded Set;
};

const char* const kFakeTerminals[] = {"a", "b", "c", "d"};

// A built type with the given parameter rows.
class TFakeInfo : public TDeviceInfo {
public:
  // The base class's pointers lead into this object's own vectors, so the rows must be stored
  // first and not be resized afterwards. A copy would still point at the rows of the original.
  TFakeInfo(const char* name, std::vector<TParameterDescriptor> instance, std::vector<TParameterDescriptor> model)
      : InstanceRows(std::move(instance)), ModelRows(std::move(model)) {
    Name = name;
    TerminalCount = TerminalNameCount = 4;
    TerminalNames = kFakeTerminals;
    InstanceParamCount = static_cast<int32_t>(InstanceRows.size());
    InstanceParams = InstanceRows.data();
    ModelParamCount = static_cast<int32_t>(ModelRows.size());
    ModelParams = ModelRows.data();
  }
  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel* model, int32_t line) override {
    return std::make_unique<TRecordingInstance>(model, line);
  }
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t line) override {
    return std::make_unique<TRecordingModel>(line);
  }

private:
  std::vector<TParameterDescriptor> InstanceRows, ModelRows;
};

// Positions in the simulator's type list: the order here must be that of the Types.Add calls
// below, since the tests compare DeviceType with these values.
enum { tResistor, tPResistor, tBJT, tPBJT, tMos1, tMos3, tBSIM2, tCCCS, tTypeCount };

class TFakeSimulator : public TDeckTypesSimulator {
public:
  TFakeSimulator() {
    const uint32_t r = ptAskSet | ptReal, f = ptSet | ptFlag;
    Types.Add(std::make_unique<TFakeInfo>("Resistor",
                                          std::vector<TParameterDescriptor>{{"resistance", 1, r, ""}, {"w", 2, r, ""}},
                                          std::vector<TParameterDescriptor>{{"r", 101, f, ""}, {"rsh", 102, r, ""}}));
    // Shares "resistance" with the plain resistor but has "tc" where that one has "w"; the
    // resistor cards below turn on this difference.
    Types.Add(std::make_unique<TFakeInfo>("PSpice Resistor",
                                          std::vector<TParameterDescriptor>{{"resistance", 1, r, ""}, {"tc", 2, r, ""}},
                                          std::vector<TParameterDescriptor>{{"res", 101, f, ""}, {"tc1", 102, r, ""}}));
    Types.Add(std::make_unique<TFakeInfo>(
        "BJT", std::vector<TParameterDescriptor>{{"area", 1, r, ""}},
        std::vector<TParameterDescriptor>{{"npn", 101, f, ""}, {"bf", 102, r, ""}, {"bad", 999, r, ""}}));
    // Only "iss" sets these model rows apart from the plain BJT's, so a model card that gives it
    // lands here.
    Types.Add(std::make_unique<TFakeInfo>(
        "PSpice BJT", std::vector<TParameterDescriptor>{{"area", 1, r, ""}},
        std::vector<TParameterDescriptor>{{"npn", 101, f, ""}, {"bf", 102, r, ""}, {"iss", 103, r, ""}}));
    // Holds its place in the list, so level 1 resolves to a type, but an instance of it is refused
    // with a message.
    Types.Add(std::make_unique<TUnavailableDeviceInfo>("Mos1", ""));
    Types.Add(
        std::make_unique<TFakeInfo>("Mos3", std::vector<TParameterDescriptor>{},
                                    std::vector<TParameterDescriptor>{{"nmos", 101, f, ""}, {"vto", 102, r, ""}}));
    Types.Add(std::make_unique<TFakeInfo>("BSIM2", std::vector<TParameterDescriptor>{},
                                          std::vector<TParameterDescriptor>{{"nmos", 101, f, ""}}));
    // The control row takes a name instead of a number, so its value ends up in Names.
    Types.Add(std::make_unique<TFakeInfo>(
        "CCCS", std::vector<TParameterDescriptor>{{"gain", 1, r, ""}, {"control", 2, ptSet | ptInstance, ""}},
        std::vector<TParameterDescriptor>{}));
  }
};

class DeckCardsTest : public TDeckFixture<TCircuit, TFakeSimulator> {
protected:
  void Read(const std::vector<std::string>& lines) {
    AddCards(lines);
    Result = ParseCards();
  }
  // Returns -100 when there is no definition at all, which keeps that case apart from -1, a
  // definition whose level has no type.
  int32_t TypeOf(const char* model) {
    TModelDefinition* d = FindModelDefinition(model);
    return d ? d->DeviceType : -100;
  }
  TRecordingInstance* Instance(int32_t type, const char* name) {
    return FindInstance<TRecordingInstance>(circuit.get(), type, name);
  }

  // Starts at -1, so a 0 can only have come from ParseCards.
  int Result = -1;
};
}  // namespace

TEST_F(DeckCardsTest, ModelCardsChooseTheirTypeByKeywordAndLevel) {
  Read({".model q1 npn bf=100", ".model q2 npn bf=100 iss=1e-16", ".model m3 nmos level=3 vto=0.7",
        ".model m9 nmos level=9", ".model m12 nmos level=12", ".model m49 nmos (level=49)", ".model mx nmos level=x",
        ".model d1 dinput", ".model x1 foo", ".model q1 pnp"});
  EXPECT_EQ(TypeOf("q1"), tBJT);
  EXPECT_EQ(TypeOf("q2"), tPBJT);
  EXPECT_EQ(TypeOf("m3"), tMos3);
  EXPECT_EQ(Errors(2), "");
  // A level of several digits is that level, never its first digit.
  for (int card : {3, 4, 5}) EXPECT_EQ(Errors(card), "Only MOS device levels 1-8 are supported in this binary\r");
  EXPECT_EQ(TypeOf("m9"), -1);
  EXPECT_EQ(TypeOf("m12"), -1);
  EXPECT_EQ(TypeOf("m49"), -1);
  EXPECT_EQ(TypeOf("mx"), tMos1);
  EXPECT_EQ(Errors(6), " illegal argument to level parameter - level=1 assumed\r");
  EXPECT_EQ(Errors(7), "Unsupported pspice model: [DINPUT = digital input device]\r");
  EXPECT_EQ(TypeOf("d1"), -100);
  // An unsupported PSpice model gets no definition but is remembered by name and keyword; the
  // lookup ignores case.
  EXPECT_EQ(FindPSpiceOnlyModel("D1"), "d1=dinput");
  EXPECT_EQ(Errors(8), "Unknown model type foo - ignored\r");
  EXPECT_EQ(Errors(9), "");  // the first card of a name wins
  EXPECT_EQ(TypeOf("q1"), tBJT);
}

TEST_F(DeckCardsTest, ModelsAreMadeWhenACardNamesThem) {
  Read({".model q1 npn bf=100 foo=1", ".model m9 nmos level=9", ".model b5 nmos level=5 akp=1", ".model qbad npn bad=1",
        ".model qnever npn nonsense=1"});
  TModelDefinition* definition = nullptr;
  EXPECT_EQ(GetModel(circuit.get(), "q1", definition, Table), "");
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(static_cast<TRecordingModel*>(definition->Model)->Set.Reals.at(102), 100.0);
  // The unknown name and its value are looked up as two separate words, so foo=1 gives two
  // messages. The bf before them is still set.
  EXPECT_EQ(Errors(0),
            "Unrecognized parameter [foo] in BJT model - ignored\rUnrecognized parameter [1] in BJT model - ignored\r");
  TModelDefinition* again = nullptr;
  EXPECT_EQ(GetModel(circuit.get(), "q1", again, Table), "");
  // A second request hands back the same definition instead of making another model.
  EXPECT_EQ(again, definition);

  EXPECT_EQ(GetModel(circuit.get(), "m9", definition, Table), "Unknown device type for model m9 \r");
  EXPECT_EQ(definition, nullptr);
  EXPECT_EQ(GetModel(circuit.get(), "nothere", definition, Table),
            "ERROR - unable to find definition of model nothere - default assumed\r");
  EXPECT_EQ(GetModel(circuit.get(), "b5", definition, Table), "");
  EXPECT_EQ(Errors(2),
            "Unsupported pspice parameter [akp] in BSIM2 model - ignored\r"
            "Unrecognized parameter [1] in BSIM2 model - ignored\r");
  // A refused set leaves the model half made; the next request says so.
  EXPECT_EQ(GetModel(circuit.get(), "qbad", definition, Table), "No such parameter on this device\r");
  EXPECT_EQ(definition, nullptr);
  EXPECT_EQ(GetModel(circuit.get(), "qbad", definition, Table), "Device already exists, existing one being used\r");
  // A model nobody names is never read.
  EXPECT_EQ(Errors(4), "");
}

TEST_F(DeckCardsTest, ResistorCardsChooseTheirFormAndModel) {
  Read({".model rmod res tc1=0.1", "r1 1 0 1k", "r2 1 0 1k tc=0.01", "r3 1 0 rmod", "r4 a b rmod 2k", "r5 1 0 w=1u",
        "r6 1 0 1k foo 1", " r7 1 0 1k", "r8 1 0 1k", "x1 1 0 sub", ".end", "r9 1 0 1"});
  // Errors on single cards do not make the parse as a whole fail.
  EXPECT_EQ(Result, 0);
  TRecordingInstance* r1 = Instance(tResistor, "r1");
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->Set.Reals.at(1), 1000.0);
  EXPECT_STREQ(r1->GetModel()->GetName(), "R");
  // r2 names no model, yet its tc, which the plain resistor has no row for, moves it to the PSpice
  // type and that type's own default model.
  TRecordingInstance* r2 = Instance(tPResistor, "r2");
  ASSERT_NE(r2, nullptr);
  EXPECT_STREQ(r2->GetModel()->GetName(), "R_PSpice");
  EXPECT_EQ(r2->Set.Reals.at(2), 0.01);
  TRecordingInstance* r3 = Instance(tPResistor, "r3");
  ASSERT_NE(r3, nullptr);
  EXPECT_STREQ(r3->GetModel()->GetName(), "rmod");
  TRecordingInstance* r4 = Instance(tPResistor, "r4");
  ASSERT_NE(r4, nullptr);
  EXPECT_EQ(r4->Set.Reals.at(1), 2000.0);
  EXPECT_EQ(r4->GetNode1(), 2);  // "1" is equation 1, then "a", "b"
  EXPECT_EQ(r4->GetNode2(), 3);
  // Without a value or model name the card goes to the PSpice type, where w is unknown, but the
  // instance is still made.
  EXPECT_EQ(Errors(5), "ERROR - model name expected before instance parameters.\runknown parameter (w)\r");
  EXPECT_NE(Instance(tPResistor, "r5"), nullptr);
  // A bare word after the value is a model name.
  EXPECT_EQ(Errors(6), "ERROR - unable to find definition of model foo - default assumed\r");
  // The trailing 1 is taken as the resistance after the model name foo, so 1 is recorded and not
  // 1000.
  EXPECT_EQ(Instance(tResistor, "r6")->Set.Reals.at(1), 1.0);
  // A card that begins with a blank is skipped without an error.
  EXPECT_EQ(Instance(tResistor, "r7"), nullptr);
  EXPECT_EQ(Errors(7), "");
  EXPECT_EQ(Instance(tResistor, "r8")->GetModel(), r1->GetModel());  // one default model
  EXPECT_EQ(Errors(9), " unknown device type - error\r");
  EXPECT_EQ(Instance(tResistor, "r9"), nullptr);  // after .end
}

TEST_F(DeckCardsTest, CardsOfTypesNotBuiltSayWhich) {
  Read({"m1 d g s b nmod", "c1 1 0 1p", "f1 1 0 vsense", "f2 1 0 vsense 2", ".model q1 npn", "q1 c b e q1",
        "q2 c b e s q1", "q3 c b e s mmod", ".model mmod nmos level=3", "u1 1 2 3 umod"});
  // Two failures on one card: the missing model falls back to a default of level 1, and that type
  // is then found unavailable.
  EXPECT_EQ(Errors(0),
            "ERROR - unable to find definition of model nmod - default assumed\r\r"
            "Error: device type \"Mos1\" is not available in this build\r");
  EXPECT_EQ(Errors(1), "Device type Capacitor not supported by this binary\r");
  EXPECT_EQ(Errors(2), "No gain specified for f1");
  TRecordingInstance* f2 = Instance(tCCCS, "f2");
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(f2->Set.Reals.at(1), 2.0);
  EXPECT_EQ(f2->Set.Names.at(2), "vsense");
  TRecordingInstance* q1 = Instance(tBJT, "q1");
  ASSERT_NE(q1, nullptr);
  // Three nodes and then a known model name: q1 is read as the model, although the instance bears
  // the same name, and not as a fourth node.
  EXPECT_EQ(q1->GetNode4(), 0);  // the substrate is ground
  TRecordingInstance* q2 = Instance(tBJT, "q2");
  ASSERT_NE(q2, nullptr);
  EXPECT_NE(q2->GetNode4(), 0);
  // The model stands on a later card than q3 and is found all the same; it is turned down because
  // a Mos3 model cannot serve a bipolar transistor.
  EXPECT_EQ(Errors(7), "incorrect model type");
  EXPECT_EQ(Errors(9), "Device type URC not supported by this binary\r");
}
