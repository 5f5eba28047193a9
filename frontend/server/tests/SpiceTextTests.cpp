// SPICE text readers, the designator rule, the parameter and pin lists.
#include <gtest/gtest.h>
#include "NumericParameters.h"
#include "ParameterData.h"
#include "SchPinList.h"
#include "SpiceText.h"
#include "SysUtils.h"
#include "TestText.h"

TEST(SpiceText, NumbersReadWithScaleSuffixes) {
  struct Case {
    const char* text;
    double value;
  };
  // M and m both mean milli, so only MEG gives 1e6, and 3mil is 3 times 1e-3 with the rest of the
  // suffix ignored. A comma serves as the decimal point, an e without digits is dropped (2e gives
  // 2), and text that does not start as a number gives 0.
  const Case cases[] = {{"10k", 10000},    {"1,5u", 1.5e-6}, {"2MEG", 2e6}, {"2M", 0.002}, {"2m", 0.002},
                        {"3mil", 0.003},   {"abc", 0},       {"{R1}", 0},   {"1e3", 1000}, {"", 0},
                        {" -.5n", -5e-10}, {"4.7", 4.7},     {"1f", 1e-15}, {"2e", 2}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SpiceStrToFloat(c.text), c.value) << c.text;
}

TEST(SpiceText, NumberIdentifierAndBracedTexts) {
  EXPECT_TRUE(IsSpiceNumberText("1k5"));
  EXPECT_TRUE(IsSpiceNumberText("-.5"));
  // Empty text counts as a number, in step with SpiceStrToFloat, which reads it as 0.
  EXPECT_TRUE(IsSpiceNumberText(""));
  EXPECT_FALSE(IsSpiceNumberText("1_0"));
  EXPECT_FALSE(IsSpiceNumberText("k1"));
  EXPECT_TRUE(IsBracedExpression("{R1*2}"));
  EXPECT_FALSE(IsBracedExpression("{R1"));
  EXPECT_TRUE(IsIdentifierText("Q_1"));
  EXPECT_FALSE(IsIdentifierText("Q-1"));
}

TEST(SpiceText, LoneByte8EDecodesButUtf8Survives) {
  // Each lone byte becomes two bars, so the closing pair becomes four. On the next line the byte
  // after D1 completes a UTF-8 letter and stays.
  EXPECT_EQ(DecodeNetlistText("?AREA\x8E@AREA\x8E\x8E"), "?AREA||@AREA||||");
  EXPECT_EQ(DecodeNetlistText("\xD1\x8E|\x8E"), "\xD1\x8E|||");   // "ю" then a lone byte
  // U+008E is the two bytes C2 8E in UTF-8; both are replaced together by one pair of bars.
  EXPECT_EQ(DecodeNetlistText(WideToUtf8(u"a\u008Eb")), "a||b");  // the byte after a wide text
}

TEST(SpiceText, DesignatorRule) {
  struct Case {
    const char *prefix, *designator, *result;
    bool error;
  };
  // The prefix goes in front unless the designator already starts with it, whatever the case: X
  // and U1 give XU1, r and R2 stay R2. An empty prefix returns the designator unchanged and sets
  // the error.
  const Case cases[] = {{"R", "1", "R1", false},
                        {"R", "R1", "R1", false},
                        {"X", "U1", "XU1", false},
                        {"r", "R2", "R2", false},
                        {"", "Q1", "Q1", true}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(SpiceDesignator(c.prefix, c.designator, error), c.result);
    EXPECT_EQ(error, c.error ? kNoSpicePrefixError : "");
  }
}

TEST(SpiceText, TokensAndContinuationLines) {
  std::string line = "(q2n2222, NPN=IS=1e-14) ";
  std::string token;
  // Cuts the token off the line together with the bracket before it and the comma and blank after
  // it.
  NextSpiceToken(line, true, token);
  EXPECT_EQ(token, "q2n2222");
  EXPECT_EQ(line, "NPN=IS=1e-14) ");
  // Read from the end, the blank and the closing bracket are skipped and the equals sign ends the
  // token; a minus does not.
  LastSpiceToken(line, false, token);
  EXPECT_EQ(token, "1e-14");
  auto lines = Lines({".model d D(IS=1n ; saturation", "+ RS=2) ; series", "  ; note", "+N=1", "r1 1 2 1k"});
  // A + line loses its own comment and is joined to the line before it with one space, so five
  // lines become three. The first line's comment is kept: "saturation" stays while "series" goes.
  JoinContinuationLines(lines);
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines.Strings(0), ".model d D(IS=1n ; saturation RS=2)");
  EXPECT_EQ(lines.Strings(1), "  ; note N=1");
}

TEST(SpiceText, ModelLinesInsideSubcircuitsAreHidden) {
  auto lines = Lines({".SUBCKT amp 1 2", ".model d1 D", ".subckt inner 3", ".ends", ".ENDS amp", ".model D1 D(IS=1n)"});
  // Index 1 defines d1 too, but it lies inside amp, so the search goes on to index 5.
  EXPECT_EQ(FindModelDefinitionLine(lines, "d1"), 5);
  EXPECT_EQ(FindModelDefinitionLine(lines, "SIMETRIX_D1"), 5);
  EXPECT_EQ(FindModelDefinitionLine(lines, "amp"), 0);
  EXPECT_EQ(FindModelDefinitionLine(lines, "inner"), -1);
  EXPECT_EQ(FindModelDefinitionLine(lines, ""), -1);
  // The .ends at index 3 closes the nested inner, so amp ends at 4.
  EXPECT_EQ(FindSubcircuitEndLine(lines, 0), 4);
  EXPECT_EQ(FindSubcircuitEndLine(lines, 2), 3);
  EXPECT_EQ(FindSubcircuitEndLine(Lines({".subckt x", ".model a D"}), 0), -1);
}

TEST(SimParameterList, NamesAreKeysWhateverTheirCase) {
  TParameterDataList list;
  EXPECT_EQ(list.AddValue("Value", "1k"), 0);
  // A name already present in another case is refused with -1; the first value stays and no index
  // is used up, so Tolerance gets 1.
  EXPECT_EQ(list.AddValueEx("value", "2k", 3, 1), -1);
  EXPECT_EQ(list.AddValue("Tolerance", "5%"), 1);
  EXPECT_EQ(GetParameterValueText(list, "VALUE"), "1k");
  EXPECT_EQ(GetParameterValueText(list, "missing"), "");
  EXPECT_EQ(list.Items(2), nullptr);
  TParameterDataList copy;
  copy.Assign(&list);
  // Assigning null leaves the two copied entries in place.
  copy.Assign(nullptr);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_NE(copy.Items(0), list.Items(0));
}

TEST(SchPins, DesignatorsOfThePartCommonPinsAndListedParts) {
  TSchPinList pins;
  for (int part : {0, 1, 2, 3, 4}) pins.Add(std::make_unique<TSchPin>(part, "P" + std::to_string(part), "n"));
  TStringList list;
  list.Add("stale");
  // Pins of part 0 belong to every part, so part 2 with 1 and 3 listed gives P0 to P3 without P4.
  // The list is emptied first, which drops "stale".
  pins.GetPinDesignators(2, list, "1, 3");
  EXPECT_EQ(list.Text(), "P0\nP1\nP2\nP3\n");
  pins.GetPinCaptions(4, list, "");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(1), "P4 (n)");
  // The object beside a caption is the pin itself, so list index 1 leads back to pin index 4.
  EXPECT_EQ(list.Objects(1), pins.Items(4));
}

TEST(SimNumericParameters, ByKindAndSubkind) {
  struct Case {
    const char *name, *kind, *subKind;
    bool pinReference, numeric;
  };
  // The same name can change with its subkind: Set Position is numeric only for the variable
  // resistor. An unknown kind makes even Value non-numeric.
  const Case cases[] = {
      {"value", "general", "resistor", false, true},
      {"Set Position", "General", "Resistor(Variable)", false, true},
      {"Set Position", "General", "Resistor", false, false},
      {"Gain", "Current Source", "Voltage-Controlled", false, true},
      {"Phase", "Voltage Source", "Pulse", false, true},
      {"No. Segments", "Transmission Line", "Uniform Distributed RC", false, true},
      {"R1", "General", "Spice Subcircuit", false, true},
      {"R1", "General", "Generic Editor", true, false},
      {"ModelLocation", "General", "Generic Editor", false, false},
      {"Value", "Unknown", "Resistor", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsNumericParameter(c.name, c.kind, c.subKind, c.pinReference), c.numeric) << c.name << " " << c.subKind;
}
