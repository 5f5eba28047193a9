// Which dialects a model text may not suit; the comment above a model.
#include <gtest/gtest.h>
#include "SpiceDialects.h"
#include "TestText.h"

TEST(SpiceDialects, IncompatibleDialectsOfModelTexts) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* expected;
  };
  // The expected text names the unsuited dialects in a fixed order. LEVEL=4 on a "+" line counts
  // as part of the model above it. A J line rules out SIMPLIS, except inside a SIMPLIS_
  // subcircuit, even one without .ends.
  const Case cases[] = {
      {{"j1 1 2 3 jmod"}, "SIMPLIS"},
      {{"J1 1 2 3 JMOD"}, "SIMPLIS"},
      {{".model d1 D(LEVEL=3)"}, "Veldmark,SIMPLIS"},
      {{".model d1 D(LEVEL=2)"}, ""},
      {{".model q1 NPN", "+ LEVEL=4"}, "Veldmark,SIMPLIS"},
      {{".MODEL m1 nmos LEVEL=7"}, "Veldmark"},
      {{".model m MULT2_DIV3"}, "Veldmark,SIMetrix"},
      {{".subckt SIMPLIS_AND2_X 1 2 3", "J1 1 2 3 J", ".ends"}, ""},
      {{".subckt SIMPLIS_AND2_X 1 2 3", "J1 1 2 3 J"}, ""},
      {{".subckt buffer 1 2", "J1 1 2 3 J", ".ends"}, "SIMPLIS"},
      {{".model a ADC_SCHMITT", "W1 1 2 V3 W"}, "Veldmark,SIMetrix,SIMPLIS"},
      {{"v1 1 0 sffm(0 1 1k)"}, "SIMPLIS"},
      {{"e1 1 0 poly(1) 2 0 1"}, "SIMPLIS"},
      {{"e1 1 0 2 0 1", "u1 1 2 x"}, "SIMetrix,SIMPLIS"},
      {{"?x"}, "Veldmark,SIMetrix"},
  };
  for (const auto& c : cases) {
    TStringList lines;
    for (auto* s : c.lines) lines.Add(s);
    EXPECT_EQ(SpiceVariantSetToText(GetIncompatibleSpiceVariants(lines)), c.expected) << *c.lines.begin();
  }
}

// The prefix is matched without case, the primitive comes back in capitals and the rest keeps its
// spelling. CLK_DFF contains an underscore itself, so cutting at the first one would be wrong.
TEST(SpiceDialects, SimplisPrimitiveAndSubcircuitNames) {
  std::string rest, primitive;
  EXPECT_TRUE(IsSimplisPrimitiveName("simplis_and2_x", rest, primitive));
  EXPECT_EQ(primitive, "AND2");
  EXPECT_EQ(rest, "x");
  EXPECT_TRUE(IsSimplisPrimitiveName("SIMPLIS_CLK_DFF_1", rest, primitive));
  EXPECT_EQ(primitive, "CLK_DFF");
  EXPECT_FALSE(IsSimplisPrimitiveName("SIMPLIS_BUF_1", rest, primitive));
  EXPECT_FALSE(IsSimplisPrimitiveName("AND2_X", rest, primitive));
  EXPECT_EQ(GetSubcircuitName(".SUBCKT  amp"), "AMP");
  EXPECT_EQ(GetSubcircuitName(".subckt amp 1 2"), "AMP");
}

TEST(SpiceDialects, DescriptionCommentIsTheTopOfTheBlockAbove) {
  auto lines = Lines({"* Vendor X", "*** Fast diode ***", "", ".model d1 D"});
  std::string text;
  EXPECT_EQ(GetModelDescriptionComment(lines, 3, text), 0);
  EXPECT_EQ(text, "Vendor X");
  // Emptied first so that the check below shows nothing was written when there is no comment.
  text.clear();
  EXPECT_EQ(GetModelDescriptionComment(lines, 0, text), -1);
  EXPECT_EQ(text, "");
  auto apart = Lines({"* Old", ".model a D", "*=*", "* Fast", ".model d1 D"});
  EXPECT_EQ(GetModelDescriptionComment(apart, 4, text), 3);
  EXPECT_EQ(text, "Fast");
}
