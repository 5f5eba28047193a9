// The level-6 model card: setting and asking by id, the PSpice-only
// keywords, the polarity flags and the lambda0 default of setup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Device_MOS6.h"
#include "EngineHooks.h"
#include "TValue.h"

namespace {

// Keeps the text, kind and line of a message at the same index of three vectors, so entry i of
// each describes one message.
class TKeptMessages : public TNullMessageSink {
public:
  void AddHostMessage(int kind, const std::string& text, int line) override {
    Texts.push_back(text);
    Kinds.push_back(kind);
    Lines.push_back(line);
  }
  std::vector<std::string> Texts;
  std::vector<int> Kinds, Lines;
};

// Builds a fresh Model, Info and message list for each test, so a parameter set in one test can't
// reach the next.
class Mos6Model : public ::testing::Test {
protected:
  void SetUp() override { EngineContext().Messages = &Messages; }
  // The context holds a bare pointer to a member of this fixture, so it must be cleared before the
  // fixture is destroyed.
  void TearDown() override { EngineContext().Messages = nullptr; }

  // Hands back the model's status code unchecked, because tests look for refusals (7) as well as
  // success (0).
  int32_t Set(int32_t id, double x) {
    TRealValue value(x);
    return Model.SetModelParam(id, &value);
  }
  // A failed ask is recorded but doesn't stop the test. With no object it answers -1.0, which no
  // test expects, so the comparison fails too.
  double Ask(int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Model.AskModelParam(nullptr, id, value), 0);
    return value ? value->AsReal() : -1.0;
  }

  TKeptMessages Messages;
  // The 12 is the line number expected back with the warning in
  // PSpiceOnlyKeywordsWarnAndRefuseAsk.
  TMOS6model Model{12};
  TMOS6info Info;
};

TEST_F(Mos6Model, DefaultsOfTheCard) {
  struct TCase {
    int32_t Id;
    double Value;
  };
  const TCase cases[] = {{mos6Vto, 0},    {mos6Kv, 2.0},  {mos6Nv, 0.5},   {mos6Kc, 5e-5},   {mos6Nc, 1.0},
                         {mos6Nvth, 0.5}, {mos6Phi, 0.6}, {mos6Is, 1e-14}, {mos6Pb, 0.8},    {mos6Mj, 0.5},
                         {mos6Mjsw, 0.5}, {mos6Fc, 0.5},  {mos6U0, 0},     {mos6Lambda0, 0}, {mos6Tox, 0}};
  // Read apart from the table because it is compared as an integer, while Ask reads reals.
  std::unique_ptr<TAbstractValue> tpg;
  ASSERT_EQ(Model.AskModelParam(nullptr, mos6Tpg, tpg), 0);
  EXPECT_EQ(tpg->AsInteger(), 0);
  for (const TCase& c : cases) EXPECT_EQ(Ask(c.Id), c.Value) << c.Id;
  std::unique_ptr<TAbstractValue> type;
  ASSERT_EQ(Model.AskModelParam(nullptr, mos6Type, type), 0);
  std::string text;
  type->AsString(text);
  EXPECT_EQ(text, "nmos");
}

TEST_F(Mos6Model, SetStoresAndMarksGiven) {
  EXPECT_EQ(Set(mos6Kc, 3e-5), 0);
  EXPECT_TRUE(Model.Param(mos6Kc)->Given);
  EXPECT_EQ(Ask(mos6Kc), 3e-5);
  // A nominal temperature entered in degrees Celsius reads in kelvin.
  EXPECT_EQ(Set(mos6Tnom, 27), 0);
  // 27 + 273.15 = 300.15, compared with a tolerance of a few rounding steps because the offset is
  // added in floating point.
  EXPECT_DOUBLE_EQ(Ask(mos6Tnom), 300.15);
  TIntegerValue two(2);
  EXPECT_EQ(Model.SetModelParam(mos6Tpg, &two), 0);
  std::unique_ptr<TAbstractValue> tpg;
  ASSERT_EQ(Model.AskModelParam(nullptr, mos6Tpg, tpg), 0);
  EXPECT_EQ(tpg->AsInteger(), 2);
  EXPECT_EQ(Set(140, 1), 7);  // type is ask-only
  EXPECT_EQ(Set(152, 1), 7);
}

// A nonzero flag selects its polarity and the later one wins: pmos gives -1, then nmos gives 1.
TEST_F(Mos6Model, PolarityFlags) {
  TIntegerValue on(1), off(0);
  EXPECT_EQ(Model.SetModelParam(mos6Pmos, &on), 0);
  EXPECT_EQ(Model.deviceType, -1);
  EXPECT_EQ(Model.SetModelParam(mos6Nmos, &off), 0);  // zero changes nothing
  EXPECT_EQ(Model.deviceType, -1);
  std::unique_ptr<TAbstractValue> value;
  ASSERT_EQ(Model.AskModelParam(nullptr, mos6Type, value), 0);
  std::string text;
  value->AsString(text);
  EXPECT_EQ(text, "pmos");
  // The flags can be set but not asked; the polarity is read back through mos6Type.
  EXPECT_EQ(Model.AskModelParam(nullptr, mos6Pmos, value), 7);
  EXPECT_EQ(Model.SetModelParam(mos6Nmos, &on), 0);
  EXPECT_EQ(Model.deviceType, 1);
}

// These ids are accepted with status 0 and leave only a warning, while asking for one answers 111
// rather than the 7 of a refused id.
TEST_F(Mos6Model, PSpiceOnlyKeywordsWarnAndRefuseAsk) {
  EXPECT_EQ(Set(141, 1.0), 0);
  // Must be fatal, since the next lines index the first message.
  ASSERT_EQ(Messages.Texts.size(), 1u);
  EXPECT_EQ(Messages.Texts[0], "Unsupported pspice parameter GDSNOI ignored.");
  EXPECT_EQ(Messages.Kinds[0], 3);
  EXPECT_EQ(Messages.Lines[0], 12);
  EXPECT_EQ(Set(151, 1e-6), 0);
  EXPECT_EQ(Messages.Texts.back(), "Unsupported pspice parameter W ignored.");
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(Model.AskModelParam(nullptr, 141, value), 111);
  EXPECT_EQ(value, nullptr);
}

// The default is derived afresh at each setup: lambda 0.02 gives lambda0 0.02, then 0.03 gives
// 0.03. Once lambda0 is set to 0.01 it stays, whatever lambda holds.
TEST_F(Mos6Model, Lambda0DefaultsToLambdaAtEverySetup) {
  Info.SetupModel(&Model);
  EXPECT_EQ(Ask(mos6Lambda0), 0.0);
  Set(mos6Lambda, 0.02);
  Info.SetupModel(&Model);
  EXPECT_EQ(Ask(mos6Lambda0), 0.02);
  // Staying not given is what lets the next setup follow lambda; if setup marked it given, the
  // value would stick at 0.02.
  EXPECT_FALSE(Model.Param(mos6Lambda0)->Given);
  Set(mos6Lambda, 0.03);
  Info.SetupModel(&Model);
  EXPECT_EQ(Ask(mos6Lambda0), 0.03);
  Set(mos6Lambda0, 0.01);
  Info.SetupModel(&Model);
  EXPECT_EQ(Ask(mos6Lambda0), 0.01);
}

}  // namespace
