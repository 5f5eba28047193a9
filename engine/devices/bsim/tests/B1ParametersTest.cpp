// The first short-channel type's parameters: the tables, the set and ask of
// model and instance with their refusals, and the size adjustment of the
// temperature step with its clamps and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "BsimParamsProbe.h"
#include "Device_BSIM1.h"

namespace {

struct TB1Probe : TModelProbe<TB1model> {
  TB1instance Here{&Model, 2};

  double Ask(int32_t id, int32_t expected = rcOk) { return AskInstance(Here, id, expected); }
};

}  // namespace

TEST(B1ParametersTest, TablesSpellOutTheFamilies) {
  TBSIM1info info;
  const TModelRow rows[] = {
      {0, "vfb", 101, "Flat band voltage"},
      {1, "lvfb", 102, "Length dependence of vfb"},
      {2, "wvfb", 103, "Width dependence of vfb"},
      {46, "lx2u1", 147, "Length depence of x2u1"},
      {47, "wx2u1", 148, "Width depence of x2u1"},
      {49, "lx3u1", 150, "Length dependence of x3u1"},
      {50, "wx3u1", 151, "Width depence of x3u1"},
      {60, "tox", 161, "Gate oxide thickness in um"},
      {88, "W", 189, "channel width"},
  };
  ExpectTables(info, 17, 89, rows, "BSIM1");
}

TEST(B1ParametersTest, SetAndAskWithTheirRefusals) {
  TB1Probe d;
  // The channel flags: a false flag changes nothing, pmos picks -1.
  TIntegerValue no(0), yes(1);
  EXPECT_EQ(d.Model.SetModelParam(b1Nmos, &no), rcOk);
  EXPECT_EQ(d.Model.deviceType, 1);
  EXPECT_EQ(d.Model.SetModelParam(b1Pmos, &yes), rcOk);
  EXPECT_EQ(d.Model.deviceType, -1);
  // xpart is answered truncated toward zero.
  for (auto [set, asked] : {std::pair{0.7, 0.0}, std::pair{1.9, 1.0}}) {
    d.Set(b1Xpart, set);
    EXPECT_EQ(d.AskModel(b1Xpart), asked);
  }
  // PSpice-only keywords: set succeeds, ask answers 111 and no value.
  d.Set(b1Rds, 5);
  EXPECT_TRUE(std::isnan(d.AskModel(b1Rds, rcCurrentNotInAC)));
  TRealValue two(2);
  EXPECT_EQ(d.Here.SetParam(bsiNrg, &two, 0), rcOk);
  EXPECT_TRUE(std::isnan(d.Ask(bsiNrg, rcCurrentNotInAC)));
  for (int32_t id : {100, 178, 179, 190}) d.AskModel(id, rcBadParameter);
  EXPECT_EQ(d.Model.SetModelParam(190, &two), rcBadParameter);
  // Instance defaults; the outputs are reached by id only.
  EXPECT_EQ(d.Ask(bsiL), 5e-6);
  EXPECT_EQ(d.Ask(bsiW), 5e-6);
  EXPECT_EQ(d.Ask(bsiNrd), 1.0);
  EXPECT_EQ(d.Ask(bsiNrs), 1.0);
  for (int32_t id : {232, 234, 238}) EXPECT_EQ(d.Ask(id), 0.0);
  for (int32_t id : {13, 229, 230, 243}) d.Ask(id, rcBadParameter);
}

TEST(B1ParametersTest, SizeAdjustmentClampsAndRefuses) {
  TB1Probe d;
  d.Set(b1Tox, 0.02);
  d.Set(b1Phi, 0.05);
  d.Set(b1K1, 0.2);
  d.Set(b1K1 + 1, -1.0);  // k1 = 0.2 - 1/5 - ... below 0
  d.Set(b1K2, -0.1);
  d.Set(b1Vfb, -0.5);
  d.Set(b1Vfb + 1, 1.0);  // +1/Lµ
  d.Set(b1Vfb + 2, 2.0);  // +2/Wµ
  d.Set(b1Rsh, 10);
  EXPECT_EQ(B1ModelTemperature(d.Model), rcOk);
  EXPECT_EQ(d.AskModel(b1Pb), 0.1);
  EXPECT_EQ(d.AskModel(b1Pbsw), 0.1);
  EXPECT_EQ(B1InstanceTemperature(d.Model, d.Here), rcOk);
  EXPECT_DOUBLE_EQ(d.Here.vfb, -0.5 + 1.0 / 5 + 2.0 / 5);
  EXPECT_EQ(d.Here.phi, 0.1);
  EXPECT_EQ(d.Here.k1, 0.0);
  EXPECT_EQ(d.Here.k2, 0.0);
  EXPECT_DOUBLE_EQ(d.Here.vt0, d.Here.vfb + 0.1);
  EXPECT_EQ(d.Here.drainConductance, 0.1);
  // dl = 6 µm leaves no channel of 5 µm; no oxide is no device.
  d.Set(b1Dl, 6);
  EXPECT_EQ(B1InstanceTemperature(d.Model, d.Here), rcBadParameter);
  TB1Probe bare;
  EXPECT_EQ(B1ModelTemperature(bare.Model), rcBadParameter);
}
