/*
 * Checks two calculations without opening a dialog: the forward transit time from a unity gain
 * frequency, and the text of a model file built from a filled TBJTModelState. The first feeds the
 * second: CalcTransitTime runs before TransitTime is read and put into the state. A fixed clock
 * keeps the text the same from run to run, so whole blocks of lines can be compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "BJTCardLines.h"
#include "BJTModelText.h"
#include "BJT_TransitTime_Extraction.h"
#include "FloatChecks.h"

namespace {

// Year, month, day, hour and minute, in that order: 14 and 7 come out as "2:07 PM" in the header's
// Created line.
const TModelClock kClock{2026, 3, 5, 14, 7};

// The ExtractForward figures, as the result boxes show them.
TBJTParameters ForwardFigures() {
  TBJTParameters p;
  p.IS = 1.00227e-15;
  p.RE = 0.515073;
  p.RC = 2.0;
  p.RB = 4.68172;
  p.BF = 145.80976;
  p.NF = 1.00011;
  p.VAF = 59.8102;
  p.IKF = 0.053;
  p.ISE = 1.92970e-13;
  p.NE = 1.79504;
  return p;
}

}  // namespace

TEST(TransitTime, FrequencyLessTheJunctionDelay) {
  // The expected value is 1/(2*pi*ft) - r*c. A frequency of 1e8 gives about 1.5915e-9, and 10
  // times 1e-12 takes 1e-11 off it, leaving 1.5815e-9.
  struct Case {
    double r, ft, c, tf;
  } cases[] = {{0, 1e8, 0, 1.5915494309189535e-9}, {10, 1e8, 1e-12, 1.5815494309189535e-9}};
  for (const Case& c : cases) {
    TBJTTransitTimeParameters t(c.r, c.ft, c.c);
    t.CalcTransitTime();
    EXPECT_DOUBLE_EQ(t.TransitTime(), c.tf);
  }
  // Neither frequency gives a usable time, and the two fail with different exceptions, so a caller
  // can tell zero from negative.
  TBJTTransitTimeParameters zero(0, 0, 0), negative(0, -1e8, 0);
  EXPECT_THROW(zero.CalcTransitTime(), EZeroDivide);
  EXPECT_THROW(negative.CalcTransitTime(), EInvalidOp);
}

TEST(BJTModelText, ForwardCardWithTransitTime) {
  TBJTTransitTimeParameters tf(0, 1e8, 0);
  tf.CalcTransitTime();
  TBJTModelState s;
  s.ModelName = "Q1";
  s.ForwardDC = true;
  s.ForwardBoxes = FillParamterEditBoxes("Forward", ForwardFigures());
  s.ModelTF = true;
  s.TF = tf.TransitTime();
  std::vector<std::string> lines = CreateCurrentBJTModel(s, kClock);
  // Without a description the header is six lines long. A description adds a line before the
  // component name, as the next test shows.
  std::vector<std::string> header(lines.begin(), lines.begin() + 6);
  EXPECT_EQ(header,
            (std::vector<std::string>{"*", "* This spice model was created using the Corvane Spice Model Wizard",
                                      "* Created: 2:07 PM on 05 March, 2026", "*", "* Component Name: Q1", "*"}));
  auto card = std::find(lines.begin(), lines.end(), ".MODEL Q1 NPN");
  ASSERT_NE(card, lines.end());
  const std::vector<std::string>& expected = kForwardRouteCard;
  EXPECT_EQ(std::vector<std::string>(card, card + long(expected.size())), expected);
  std::vector<std::string> legendTail(lines.end() - 3, lines.end());
  EXPECT_EQ(legendTail,
            (std::vector<std::string>{"", "* Transit Time Parameters",
                                      "*       TF: Ideal forward transit time......................(Unit: Sec)"}));
}

TEST(BJTModelText, GroupsAndTheirLegends) {
  TBJTModelState s;
  s.ModelName = "Q2";
  s.Description = "small signal";
  s.Pnp = true;
  s.VendorVAF = true;
  s.VendorVafValue = 74.03;
  s.ModelTR = true;
  // TR is written in short form, 2e-09, while the Early voltage is padded to four decimals, 74.03
  // becoming 74.0300.
  s.TR = 2e-9;
  std::vector<std::string> lines = CreateCurrentBJTModel(s, kClock);
  std::vector<std::string> expected = {"* Description: small signal",
                                       "* Component Name: Q2",
                                       "*",
                                       ".MODEL Q2 PNP",
                                       "+(",
                                       "+    VAF = 74.0300",
                                       "+     TR = 2e-09",
                                       "+)",
                                       "",
                                       "* Spice model Q2 has been assigned the following parameters:",
                                       "",
                                       "* DC Current-Voltage Parameters",
                                       "*      VAF: Forward Early voltage...........................(Unit: V)",
                                       "",
                                       "* Transit Time Parameters",
                                       "*       TR: Ideal reverse transit time......................(Unit: Sec)"};
  // The four lines skipped are the start of the header, which the test above already compares.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), expected);
}
