// Every published property of the library's controls can be written in a
// form definition: one test form per control sets each of them away from its
// default, the build converts it, and the test reads the form and reads each
// property back through the same tables scripts use.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "FormStreams.h"
#include "Forms.h"
#include "ResourceStreams.h"
#include "WinResources.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPExtCtrls.h"
#include "XPGroups.h"
#include "XPLists.h"
#include "XPPanels.h"
#include "XPSplit.h"
#include "XPTabs2.h"
#include "XPWizard.h"

namespace {
struct TPublishedCase {
  const char* form;                                             // the converted form's resource
  const char* component;                                        // the control in it
  std::vector<std::pair<const char*, const char*>> properties;  // property, text read back
};

const TPublishedCase kPublishedCases[] = {
    {"PUBLISHEDXPBITBTN",
     "Custom",
     {{"Cancel", "True"},
      {"Default", "True"},
      {"Glyph.Width", "2"},
      {"Glyph.Height", "2"},
      {"Kind", "bkCustom"},
      {"Layout", "blGlyphTop"},
      {"Margin", "3"},
      {"ModalResult", "mrRetry"},
      {"MultilineCaption", "True"},
      {"NumGlyphs", "2"},
      {"Spacing", "7"},
      {"Style", "xpbsOffice"},
      {"Color", "clYellow"},
      {"FrameColor", "clRed"},
      {"HotColor", "clLime"},
      {"HotFrameColor", "clNavy"},
      {"PressedColor", "clAqua"},
      {"WordWrap", "True"}}},
    {"PUBLISHEDXPBITBTN", "Help", {{"Kind", "bkHelp"}, {"Caption", "&Help"}, {"ModalResult", "mrNone"}}},
    {"PUBLISHEDXPCHECKBOX",
     "Control",
     {{"Alignment", "taLeftJustify"},
      {"AllowGrayed", "True"},
      {"DrawFocusRect", "False"},
      {"State", "cbGrayed"},
      {"Checked", "False"},
      {"WordWrap", "True"}}},
    {"PUBLISHEDXPCHECKBOX", "Ticked", {{"Checked", "True"}, {"State", "cbChecked"}}},
    {"PUBLISHEDXPRADIOBUTTON",
     "Control",
     {{"Alignment", "taLeftJustify"}, {"Checked", "True"}, {"DrawFocusRect", "False"}, {"GroupIndex", "3"}}},
    {"PUBLISHEDXPLISTBOX",
     "Control",
     {{"AllowGrayed", "True"},
      {"AlphaNumericSorting", "False"},
      {"AutoComplete", "False"},
      {"AutoCompleteDelay", "900"},
      {"BorderStyle", "bsNone"},
      {"Columns", "2"},
      {"ExtendedSelect", "False"},
      {"ItemHeight", "20"},
      {"Items.Count", "3"},
      {"MultiSelect", "True"},
      {"ScrollBars", "pssVertical"},
      {"Sorted", "True"},
      {"Style", "lbOwnerDrawFixed"},
      {"UseCheckBoxes", "True"}}},
    {"PUBLISHEDXPCOMBOBOX",
     "Control",
     {{"AlphaNumericSorting", "False"},
      {"AutoComplete", "False"},
      {"AutoCompleteDelay", "700"},
      {"AutoDropDown", "True"},
      {"AutoDropWidth", "False"},
      {"CaseSensitive", "False"},
      {"DropDownCount", "12"},
      {"ItemHeight", "18"},
      {"Items.Count", "3"},
      {"ShowButton", "False"},
      {"ShowButton2", "True"},
      {"Sorted", "True"},
      {"Style", "csDropDownList"},
      {"ItemIndex", "1"}}},
    {"PUBLISHEDXPTABSET",
     "Control",
     {{"Colors.Color", "clYellow"},
      {"Colors.InactiveColor", "clRed"},
      {"Colors.FrameColor", "clLime"},
      {"Colors.TabColor", "clNavy"},
      {"Colors.DelimiterColor", "clAqua"},
      {"Colors.ActiveTextColor", "clMaroon"},
      {"Colors.InactiveTextColor", "clGreen"},
      {"Colors.BeginColor", "clOlive"},
      {"Colors.EndColor", "clPurple"},
      {"Options", "[tsoHotTrack, tsoSwitchTabsByArrows, tsoUseGradient]"},
      {"SmoothDraw", "True"},
      {"TabPosition", "tpTop"},
      {"Tabs.Text", "First\nSecond\n"},
      {"TabIndex", "1"},
      {"Transparent", "True"},
      {"UseGradient", "True"}}},
    {"PUBLISHEDXPEXTPANEL",
     "Control",
     {{"Kind", "epkGradientWithBitmap"},
      {"Bitmap.Width", "2"},
      {"Alignment", "taCenter"},
      {"Layout", "tlBottom"},
      {"Stretch", "True"},
      {"BitmapTransparent", "True"},
      {"Transparent", "False"},
      {"BeginColor", "clRed"},
      {"EndColor", "clBlue"},
      {"GradientStyle", "gsLeftToRight"},
      {"BorderColor", "clLime"},
      {"ShowBorder", "True"},
      {"ShowTop", "False"},
      {"ShowBottom", "False"},
      {"ShowLeft", "False"},
      {"ShowRight", "False"},
      {"BorderWidth", "4"},
      {"UseDefaultColor", "False"}}},
    {"PUBLISHEDXPUPDOWN", "Control", {{"Kind", "udkVertical"}, {"Flat", "True"}}},
    {"PUBLISHEDXPCOLLAPSESECTIONSPANEL",
     "Control",
     {{"CanCloseAll", "True"},
      {"CollapseProperties.AnimationKind", "xakSliding"},
      {"CollapseProperties.Steps", "8"},
      {"CollapseProperties.Interval", "9"},
      {"ExtendedResize", "True"},
      {"Margin", "6"},
      {"RegistryKey", "Probe\\Sections"},
      {"ResizeMode", "xrmProportional"},
      {"ResizeStyle", "rsLine"},
      {"SaveInRegistry", "True"},
      {"SplitterWidth", "7"},
      {"Transparent", "False"}}},
    {"PUBLISHEDXPCOLLAPSESECTIONSPANEL",
     "Section",
     {{"Collapsible", "False"},
      {"MinSize", "40"},
      {"Resizeable", "False"},
      {"ShowBorder", "True"},
      {"BorderColor", "clRed"},
      {"Transparent", "False"}}},
    {"PUBLISHEDXPSPLITTER",
     "Control",
     {{"MinSize", "12"},
      {"Beveled", "True"},
      {"AutoSnap", "False"},
      {"ResizeStyle", "rsUpdate"},
      {"DrawNotch", "True"},
      {"Transparent", "False"},
      {"UseDefaultColor", "False"}}},
    {"PUBLISHEDXPWIZARD",
     "Control",
     {{"CaptionOnFirstPage", "False"},
      {"CaptionOnLastPage", "False"},
      {"CaptionImageAlignment", "taLeftJustify"},
      {"CaptionImageWidth", "100"},
      {"CaptionTextOffset", "8"},
      {"BackCaption", "< Back"},
      {"NextCaption", "Next >"},
      {"CancelCaption", "Stop"},
      {"FinishCaption", "Done"},
      {"PageCaptions", "\nSecond\n"},
      {"PageInstructions", "First step\n\n"},
      {"PageControl", ""}}},
    {"PUBLISHEDXPGROUPBOX", "Control", {{"Caption", "Group"}, {"SmoothDraw", "True"}}},
    {"PUBLISHEDCHECKBOX",
     "Control",
     {{"Alignment", "taLeftJustify"}, {"AllowGrayed", "True"}, {"State", "cbGrayed"}, {"Checked", "False"}}},
};
}  // namespace

TEST(PublishedProperties, EveryPropertyAFormSetsReadsBack) {
  for (void (*reg)() : {RegisterXPButtonsFormClasses, RegisterXPListsFormClasses, RegisterXPComboFormClasses,
                        RegisterXPTabs2FormClasses, RegisterXPPanelsFormClasses, RegisterXPExtCtrlsFormClasses,
                        RegisterXPSplitFormClasses, RegisterXPWizardFormClasses, RegisterXPGroupsFormClasses})
    reg();
  for (const TPublishedCase& c : kPublishedCases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.component);
    TForm form(nullptr);
    TResourceStream stream(HInstance(), c.form, RT_RCDATA);
    ReadComponentFromStream(stream, &form);
    auto* control = form.FindComponent(c.component);
    ASSERT_NE(control, nullptr);
    for (const auto& [name, expected] : c.properties) {
      std::string text;
      EXPECT_TRUE(PublishedPropertyText(control, name, text)) << name;
      EXPECT_EQ(text, expected) << name;
    }
  }
}
