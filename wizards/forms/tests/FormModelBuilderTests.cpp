/*
 * Checks the generated model text line by line against literal expectations, with a fixed clock so
 * that the header is reproducible. The cases cover filled and empty fields, decimal commas, flags,
 * 8-bit characters and the lookup of wizards by name. Since blanks are compared too, a change of
 * spacing in the tables can fail them.
 */
#include <gtest/gtest.h>

#include "FormModelBuilder.h"

namespace {

const TModelClock kClock{2026, 11, 9, 9, 30};
// The day is padded to two digits, the hour is not.
const std::vector<std::string> kHeader = {"*", "* This spice model was created using the Corvane Spice Model Wizard",
                                          "* Created: 9:30 AM on 09 November, 2026", "*"};

std::vector<std::string> Tail(const std::vector<std::string>& lines) {
  // Needs at least as many lines as the header has; with fewer, the start would lie past the end.
  return std::vector<std::string>(lines.begin() + long(kHeader.size()), lines.end());
}

}  // namespace

TEST(FormModelBuilder, SwitchExampleLineForLine) {
  // VH and ROFF are left out and the description is empty, so none of them may produce a line.
  std::vector<std::string> lines =
      BuildFormModel(*FindFormWizard("Fennic"), "SW01", "", {{"VT", "0,5"}, {"RON", "1"}}, kClock);
  // Must stop the test on failure, because the iterators below reach four lines in.
  ASSERT_GT(lines.size(), kHeader.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), kHeader);
  EXPECT_EQ(
      Tail(lines),
      (std::vector<std::string>{
          "* Component Name: SW01", "*", ".MODEL SW01 SW", "+(", "+         VT = 0.5", "+        RON = 1", "+)", "*",
          "* Spice model SW01 has been assigned the following parameters:", "*",
          "*         VT: Threshold voltage....(Unit: Volts)", "*        RON: On resistance........(Unit: Ohms)"}));
}

TEST(FormModelBuilder, EmptyFieldsTypeWordsAndDescriptions) {
  struct Case {
    const char* module;
    // The lower-case "pobble" also checks that lookup ignores letter case.
    const char* typeWord;
  } cases[] = {{"Fennic", " SW"}, {"Gorrel", " CSW"}, {"Kibble", " C"}, {"Lantry", " R"}, {"pobble", " URC"}};
  for (const Case& c : cases) {
    const TFormWizard* w = FindFormWizard(c.module);
    ASSERT_NE(w, nullptr) << c.module;
    std::vector<std::string> lines = BuildFormModel(*w, "M1", "A model", {}, kClock);
    EXPECT_EQ(Tail(lines), (std::vector<std::string>{"* Description: A model", "* Component Name: M1", "*",
                                                     std::string(".MODEL M1") + c.typeWord, "+(", "+)"}))
        << c.module;
  }
  EXPECT_EQ(FindFormWizard("Quillon"), nullptr);
  // Commas become points; blanks are text like any other.
  std::vector<std::string> kibble =
      BuildFormModel(*FindFormWizard("Kibble"), "C1", "", {{"CJ", "1,5e-9"}, {"DEFW", "  "}}, kClock);
  // Index 8 is the first parameter: four header lines, the component name, a "*", .MODEL and "+("
  // come before it. CJSW is empty, so DEFW follows directly at 9.
  EXPECT_EQ(kibble[8], "+          CJ = 1.5e-9");
  EXPECT_EQ(kibble[9], "+        DEFW =   ");
}

TEST(FormModelBuilder, LossyLineFlagsAndEightBitLegends) {
  const TFormWizard& sallow = *FindFormWizard("Sallow");
  std::vector<std::string> plain = BuildFormModel(sallow, "T1", "", {{"R", "0.2"}, {"LEN", "1"}}, kClock);
  EXPECT_EQ(Tail(plain),
            (std::vector<std::string>{
                "* Component Name: T1", "*", ".MODEL T1 LTRA", "+(", "+               R = 0.2", "+             LEN = 1",
                "+)", "*", "* Spice model T1 has been assigned the following parameters:", "*",
                "*               R: Resistance/length  (Unit: Ohm/unit)", "*             LEN: Length of line"}));
  std::vector<std::string> flags =
      BuildFormModel(sallow, "T1", "", {{"R", "0.2"}, {"NOSTEPLIMIT", "set"}, {"LININTERP", "not set"}}, kClock);
  // R takes index 8. The flag that is "not set" writes nothing, so the closing bracket comes at
  // 10.
  EXPECT_EQ(flags[9], "+     NOSTEPLIMIT");
  EXPECT_EQ(flags[10], "+)");
  EXPECT_EQ(flags.back(), "*     NOSTEPLIMIT: Don\x92t limit timestep to less than line delay (Unit: flag)");
  // Row 5 is TNOM; wrapping one side in std::string compares characters, not pointers.
  EXPECT_EQ(FindFormWizard("Lantry")->Parameters[5].Units, std::string("\xB0") + "C");
}
