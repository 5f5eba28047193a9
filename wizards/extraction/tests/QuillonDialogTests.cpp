// The transistor wizard's parts that a script cannot reach: Escape held
// during an extraction run, and the pin maps of components it did not draw.
#include <gtest/gtest.h>

#include "AddBjtToSchLib.h"
#include "BJTMeasuredData.h"
#include "BJT_Main.h"
#include "EscapeDuringRun.h"
#include "WinMessageBox.h"
#include "XPWizard.h"

namespace quillon_dialog_tests {

TEST(QuillonDialog, EscapeEndsARunWithItsMessageAndUndoesTheBusyState) {
  std::vector<std::string> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  TTransistorWizardDialog dialog(nullptr);
  dialog.DcExtractor = std::make_unique<TBJTExtractDcParameters>();
  TMeasured data;
  std::string m;
  TBJTExtractDcParameters& x = *dialog.DcExtractor;
  ASSERT_TRUE(x.LoadForwardGummelData(data.gummel, m) && x.LoadVafData(data.early1, data.early2, "1", "5", m) &&
              x.LoadRcData(data.rc, m) && x.LoadReData(data.re, m))
      << m;
  bool sawFrameDisabled = false;
  {
    TEscapeWhen escape([&] {
      if (!dialog.XPWizard1->Enabled()) {
        sawFrameDisabled = true;
        // Cancel is ignored while the run is busy: no question is asked.
        dialog.WizardCancelClick(nullptr);
      }
      return x.Parameters.VAF != 1e30;
    });
    EXPECT_FALSE(dialog.ExtractionRun(10));
  }
  EXPECT_TRUE(sawFrameDisabled);
  EXPECT_TRUE(dialog.XPWizard1->Enabled());
  EXPECT_EQ(boxes, std::vector<std::string>{"Process terminated by user."});
  EXPECT_EQ(dialog.Text("Edit_BF"), "") << "an incomplete run shows no results";
  // Run again without Escape: the results are filled.
  EXPECT_TRUE(dialog.ExtractionRun(10));
  EXPECT_EQ(dialog.Text("Edit_BF"), "145.8098");
  SetMessageBoxProvider(nullptr);
}

TEST(QuillonDialog, PinMapsFromPinNames) {
  struct Case {
    std::vector<TComponentPin> pins;
    const char* map;
  } cases[] = {
      {{{"Base", "2"}, {"Collector", "1"}, {"Emitter", "3"}}, "(1:1),(2:2),(3:3)"},
      {{{"b", "5"}, {"c", "6"}, {"e", "7"}}, "(6:1),(5:2),(7:3),(1:3),(2:3),(3:3)"},
      {{{"BAS", "1"}, {"COL", "2"}, {"EMI", "3"}}, "(2:1),(1:2),(3:3)"},
      {{{"Base", "2"}, {"Collector", "1"}, {"Emitter", "3"}, {"Case", "4"}}, "(1:1),(2:2),(3:3),(4:3)"},
      {{{"Base", "2"}, {"Collector", "1"}, {"Gate", "3"}}, ""},
      // A designator that is no number matches no pin number and fails nothing.
      {{{"Base", "B1"}, {"Collector", "1"}, {"Emitter", "3"}}, "(1:1),(B1:2),(3:3),(2:3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildBjtPinMap(c.pins), c.map) << c.map;
}

}  // namespace quillon_dialog_tests
