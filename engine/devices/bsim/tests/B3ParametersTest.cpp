// The third short-channel type's tables and the set and ask of its model
// and instance with their refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "Device_BSIM3.h"
#include "ResultCodes.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

// Checks the parameter interface of TBSIM3info, TBSIM3model and TBSIM3instance without building a
// circuit. The first test samples descriptor rows by index. The second sets and asks values by id
// on a fresh model and an instance tied to it, comparing result codes as well as values. Its steps
// share both objects, so the asks for unset values must come before any setup or set that would
// supply them.
TEST(B3ParametersTest, TablesSpellOutTheFamiliesInTheirOrder) {
  TBSIM3info info;
  // Asserted, so that a shorter table ends the test before the last indices, 23 and 375, are
  // asked.
  ASSERT_EQ(info.GetInstanceParamCount(), 24);
  ASSERT_EQ(info.GetModelParamCount(), 376);
  // Rows are sampled where one family meets the next, as at 122/123 and 356/357, so a row added or
  // lost earlier shifts them. Indices 161 and 162 are two spellings of one id, 242.
  const struct {
    int32_t Index;
    const char* Keyword;
    int32_t Id;
    uint32_t Flags;
    const char* Description;
  } rows[] = {
      {0, "capmod", 101, 0x3002, "Capacitance model selector"},
      {6, "version", 193, 0x3004, "parameter for model version"},
      {47, "vtho", 146, 0x3004, "Threshold voltage"},
      {122, "beta0", 175, 0x3004, "substrate current model parameter"},
      {123, "lcdsc", 201, 0x3004, "Length dependence of cdsc"},
      {161, "lvth0", 242, 0x3004, "Length dependence of vto"},
      {162, "lvtho", 242, 0x3004, "Length dependence of vto"},
      {201, "wcdsc", 301, 0x3004, "Width dependence of cdsc"},
      {356, "pvfbcv", 489, 0x3004, "Cross-term dependence of vfbcv"},
      {357, "noia", 516, 0x3004, "Flicker noise parameter"},
      {365, "pmos", 515, 0x2001, "Flag to indicate PMOS"},
      {375, "W", 556, 0x3004, "channel width"},
  };
  for (const auto& r : rows) {
    TParameterDescriptor row;
    info.GetModelParam(r.Index, row);
    EXPECT_STREQ(row.Keyword, r.Keyword) << r.Index;
    EXPECT_EQ(row.Id, r.Id) << r.Index;
    EXPECT_EQ(row.TypeFlags, r.Flags) << r.Index;
    EXPECT_STREQ(row.Description, r.Description) << r.Index;
  }
  TParameterDescriptor row;
  info.GetInstanceParam(23, row);
  EXPECT_STREQ(row.Keyword, "n");
  EXPECT_EQ(row.TypeFlags, 0x2003004u);
  EXPECT_EQ(info.GetTerminalCount(), 5);
}

TEST(B3ParametersTest, SetAndAskWithTheirRefusals) {
  TBSIM3model model(1);
  TBSIM3instance here(&model, 2);
  auto ask = [](auto& object, int32_t id, int32_t expected) {
    std::unique_ptr<TAbstractValue> value;
    int32_t code = 0;
    // Only the matching branch is instantiated, so each object needs just its own ask method.
    if constexpr (std::is_same_v<std::decay_t<decltype(object)>, TBSIM3model>)
      code = object.AskModelParam(nullptr, id, value);
    else code = object.AskParam(nullptr, id, value, 0);
    EXPECT_EQ(code, expected) << id;
    // NAN equals nothing, so a missing value fails any comparison.
    return value ? value->AsReal() : NAN;
  };
  // Ids in the ranges that no row carries, set-only flags, dependent
  // defaults before setup.
  TRealValue two(2);
  for (int32_t id : {119, 176, 290, 557}) EXPECT_EQ(model.SetModelParam(id, &two), rcBadParameter) << id;
  for (int32_t id : {119, 514, 146, 501}) ask(model, id, rcBadParameter);
  EXPECT_EQ(ask(model, b3Version, rcOk), 3.1);
  std::unique_ptr<TAbstractValue> selector;
  ASSERT_EQ(model.AskModelParam(nullptr, b3Capmod, selector), rcOk);
  EXPECT_EQ(selector->AsInteger(), 2);
  TIntegerValue no(0), yes(1);
  model.SetModelParam(b3Pmos, &no);
  EXPECT_EQ(model.type, 1);
  // With both flags set, the later one decides: type ends at -1.
  model.SetModelParam(b3Nmos, &yes);
  model.SetModelParam(b3Pmos, &yes);
  EXPECT_EQ(model.type, -1);
  // The initial-condition vector: vds, vgs, then vbs; four values refused.
  double items[] = {1.5, 0.5, 0, 0};
  TRealVectorValue pair(2, items);
  EXPECT_EQ(here.SetParam(b3iIc, &pair, 0), rcOk);
  EXPECT_EQ(here.icVDS.Real(), 1.5);
  EXPECT_EQ(here.icVGS.Real(), 0.5);
  // Given tells an absent vbs from a supplied 0.
  EXPECT_FALSE(here.icVBS.Given);
  TRealVectorValue four(4, items);
  EXPECT_EQ(here.SetParam(b3iIc, &four, 0), rcBadParameter);
  EXPECT_EQ(ask(here, b3iL, rcOk), 5e-6);
  EXPECT_EQ(ask(here, b3iNrd, rcOk), 1.0);
  EXPECT_EQ(here.SetParam(b3iM, &two, 0), rcOk);
  // The set succeeded, but this ask without a circuit is still refused, with its own code.
  ask(here, b3iM, rcCurrentNotInAC);
  for (int32_t id : {13, 1614, 10}) ask(here, id, rcBadParameter);
  // The same value was accepted for b3iM, so the refusal depends on the id.
  EXPECT_EQ(here.SetParam(b3iGm, &two, 0), rcBadParameter);
}
