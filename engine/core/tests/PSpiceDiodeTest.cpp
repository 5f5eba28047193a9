// The PSpice diode's model table and parameters: the diode's rows with the
// added ones behind them, the added defaults, and the ids either class owns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceDeckSupport.h"
#include "DevicePSpice_DIO.h"
#include "TValue.h"

namespace {

double Ask(TPSpiceDIOmodel& model, int32_t id) {
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(model.AskModelParam(nullptr, id, value), 0) << id;
  return value ? value->AsReal() : -1;
}
}  // namespace

TEST(PSpiceDiodeTest, ModelTableIsTheDiodesWithTheAddedKeywordsBehind) {
  TDIOinfo diode;
  TPSpiceDIOinfo pspice;
  std::vector<std::string> expected = Keywords(diode);
  ASSERT_EQ(expected.size(), 18u);
  for (const char* k : {"ibvl", "ikf", "isr", "nbv", "nbvl", "nr", "tbv1", "tbv2", "tikf", "trs1", "trs2"})
    expected.emplace_back(k);
  EXPECT_EQ(Keywords(pspice), expected);
  // The instance table and terminals stay the diode's.
  EXPECT_EQ(pspice.GetInstanceParamCount(), diode.GetInstanceParamCount());
  EXPECT_EQ(pspice.GetTerminalCount(), 2);
  EXPECT_EQ(pspice.GetFlags(), 1);
  TParameterDescriptor row;
  pspice.GetModelParam(18 + 10, row);
  EXPECT_EQ(row.Id, 128);
  EXPECT_EQ(row.TypeFlags, static_cast<uint32_t>(ptReal | ptAsk | ptSet));
}

TEST(PSpiceDiodeTest, ParametersDefaultSetAndAsk) {
  TPSpiceDIOinfo info;
  std::unique_ptr<TAbstractDeviceModel> made = info.NewModel(3);
  auto& model = static_cast<TPSpiceDIOmodel&>(*made);
  EXPECT_EQ(Ask(model, dioIbv), 1e-10);
  EXPECT_EQ(Ask(model, pdioNr), 2);
  EXPECT_EQ(Ask(model, pdioNbv), 1);
  EXPECT_EQ(Ask(model, pdioIkf), 0);
  EXPECT_FALSE(model.PSpiceGiven(pdioIkf));
  TRealValue value(5e-3);
  EXPECT_EQ(model.SetModelParam(pdioTrs2, &value), 0);
  EXPECT_EQ(Ask(model, pdioTrs2), 5e-3);
  EXPECT_TRUE(model.PSpiceGiven(pdioTrs2));
  // The diode's own ids still go to the diode.
  EXPECT_EQ(model.SetModelParam(dioRs, &value), 0);
  EXPECT_TRUE(model.Given(dioRs));
  EXPECT_EQ(model.SetModelParam(dioD, &value), 0);
  std::unique_ptr<TAbstractValue> none;
  EXPECT_EQ(model.SetModelParam(129, &value), 7);
  EXPECT_EQ(model.AskModelParam(nullptr, 129, none), 7);
  EXPECT_EQ(model.AskModelParam(nullptr, dioD, none), 7);
  EXPECT_STREQ(info.NewInstance(made.get(), 4)->ClassName(), "TPSpiceDIOinstance");
}
