// The second short-channel type's parameters: the tables, the set and ask
// of model and instance with their refusals and output ids, and the size
// records of the temperature step, shared per exact drawn size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "BsimParamsProbe.h"
#include "Device_BSIM2.h"

namespace {

struct TB2Probe : TModelProbe<TB2model> {
  TB2instance& Add(double l, double w) {
    auto here = std::make_unique<TB2instance>(&Model, 2);
    TRealValue lv(l), wv(w);
    here->SetParam(bsiL, &lv, 0);
    here->SetParam(bsiW, &wv, 0);
    TB2instance& ref = *here;
    Model.GetInstances()->Add(std::move(here));
    return ref;
  }
};

double Ask(TB2instance& here, int32_t id, int32_t expected = rcOk) { return AskInstance(here, id, expected); }

}  // namespace

TEST(B2ParametersTest, TablesSpellOutTheFamilies) {
  TBSIM2info info;
  const TModelRow rows[] = {
      {0, "vfb", 101, "Flat band voltage"},
      {1, "lvfb", 102, "Length dependence of vfb"},
      {18, "dl", 119, "Channel length reduction in um"},
      {20, "mu0", 121, "Low-field mobility, at VDS=0 VGS=VTH"},
      {25, "lmus0", 126, "Length dependence of mus0"},
      {26, "wmus0", 127, "Width dependence of mus"},
      {73, "lu1b", 174, "Length depence of u1b"},
      {77, "wu1d", 178, "Width depence of u1d"},
      {113, "wvglow", 214, "Width dependence of vglow"},
      {118, "vbb", 219, "Maximum Vbs "},
      {144, "W", 245, "channel width"},
  };
  ExpectTables(info, 17, 145, rows, "BSIM2");
}

TEST(B2ParametersTest, SetAndAskWithTheirRefusals) {
  TB2Probe d;
  TB2instance& here = d.Add(5e-6, 5e-6);
  // Defaults; vbb not given is the reverse bound.
  EXPECT_EQ(d.AskModel(b2Vbb), -5.0);
  EXPECT_EQ(d.AskModel(b2Mus0), 500.0);
  EXPECT_EQ(d.AskModel(b2Vglow), -0.15);
  EXPECT_EQ(d.AskModel(b2Wdf), 10.0);
  // xpart is answered as a flag.
  for (auto [set, asked] : {std::pair{0.7, 0.0}, std::pair{2.7, 1.0}}) {
    d.Set(b2Xpart, set);
    EXPECT_EQ(d.AskModel(b2Xpart), asked);
  }
  TIntegerValue no(0), yes(1);
  EXPECT_EQ(d.Model.SetModelParam(b2Nmos, &no), rcOk);
  EXPECT_EQ(d.Model.deviceType, 1);
  EXPECT_EQ(d.Model.SetModelParam(b2Pmos, &yes), rcOk);
  EXPECT_EQ(d.Model.deviceType, -1);
  // PSpice-only keywords: set succeeds, ask answers 111 and no value.
  d.Set(b2Rds, 5);
  EXPECT_TRUE(std::isnan(d.AskModel(b2Rds, rcCurrentNotInAC)));
  for (int32_t id : {100, 234, 235, 246}) d.AskModel(id, rcBadParameter);
  TRealValue two(2);
  EXPECT_EQ(d.Model.SetModelParam(246, &two), rcBadParameter);
  EXPECT_EQ(here.SetParam(bsiNrg, &two, 0), rcOk);
  EXPECT_TRUE(std::isnan(Ask(here, bsiNrg, rcCurrentNotInAC)));
  // The outputs run on without a gap: 269 is the junction capacitance
  // after cbgb at 268; 280 the last.
  EXPECT_EQ(Ask(here, bsiNrd), 1.0);
  for (int32_t id : {268, 269, 276, 277, 278, 279, 280}) EXPECT_EQ(Ask(here, id), 0.0) << id;
  for (int32_t id : {13, 240, 281}) Ask(here, id, rcBadParameter);
}

TEST(B2ParametersTest, SizeRecordsAreSharedPerExactSize) {
  TB2Probe d;
  d.Set(b2Pb, 0.05);
  d.Set(b2Rsh, 10);
  d.Set(b2Mus0, 100);   // below 1.01·mu0
  d.Set(b2N0 + 1, -5);  // n0 = 1.4 - 5/2 < 0
  d.Set(b2Vfb + 2, 1.0);
  TB2instance& a = d.Add(2e-6, 10e-6);
  TB2instance& b = d.Add(2e-6, 10e-6);
  TB2instance& c = d.Add(2e-6 * (1 + 1e-15), 10e-6);
  ASSERT_EQ(B2Temperature(d.Model), rcOk);
  EXPECT_EQ(d.AskModel(b2Pb), 0.1);
  ASSERT_EQ(d.Model.sizeParamList.size(), 2u);
  EXPECT_EQ(a.sizeParams, b.sizeParams);
  EXPECT_NE(a.sizeParams, c.sizeParams);
  const TB2SizeDependParam& p = *a.sizeParams;
  const double scale = 10.0 / 2.0 * d.Model.cox;
  EXPECT_DOUBLE_EQ(p.betas0, 1.01 * 400 * scale);
  EXPECT_EQ(p.n0, 0.0);
  EXPECT_DOUBLE_EQ(p.vfb, -1.0 + 1.0 / 10.0);
  EXPECT_DOUBLE_EQ(p.vt0, p.vfb + 0.75 + 0.8 * std::sqrt(0.75));
  EXPECT_EQ(a.von, p.vt0);
  EXPECT_EQ(a.drainConductance, 0.1);
  // A second pass rebuilds the list.
  ASSERT_EQ(B2Temperature(d.Model), rcOk);
  EXPECT_EQ(d.Model.sizeParamList.size(), 2u);
  // No channel left: the pass stops with 7.
  d.Set(b2Dl, 2);
  EXPECT_EQ(B2Temperature(d.Model), rcBadParameter);
}
