// Every published property of the library's controls can be written in a
// form definition: one test form per control sets each of them away from its
// default, the build converts it, and the test reads the form and reads each
// property back through the same tables scripts use.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "FormStreams.h"
#include "Forms.h"
#include "LibraryFormClasses.h"
#include "ResourceStreams.h"
#include "WinResources.h"

namespace {
// One row of the table: a control inside a converted form and what its properties must read as.
// Several rows may name the same form, one for each component to check:
// PUBLISHEDXPCOLLAPSESECTIONSPANEL has three, for Control, Section and Plain.
struct TPublishedCase {
  const char* form;                                             // the converted form's resource
  const char* component;                                        // the control in it
  // A name may be a path with dots that leads into an object the control publishes, as Glyph.Width
  // or Colors.TabColor. A vector of pairs keeps the order written here, and so the order of the
  // failure messages.
  std::vector<std::pair<const char*, const char*>> properties;  // property, text read back
};

// The text is compared as a whole, so each value must be spelt just as the tables print it:
// enumerations and colours by identifier, booleans as True or False, sets in brackets with a comma
// and a space between members, and string lists with a newline after each line, the last included.
// Some rows also pin values that go together: a check box in state cbGrayed reads Checked as
// False, one in cbChecked as True. A property added to a form needs its pair here, or nothing in
// this test checks it.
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
      {"UseGradient", "True"},
      // Read without a window, its tabs are not measured yet: the height stays.
      {"Height", "22"}}},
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
    {"PUBLISHEDXPCOLLAPSESECTIONSPANEL",
     "Plain",
     {{"MinSize", "30"},
      {"Resizeable", "False"},
      {"ShowBorder", "True"},
      {"BorderColor", "clLime"},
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
    {"PUBLISHEDXPEDIT",
     "Control",
     {{"AutoSelect", "False"},
      {"AutoSize", "False"},
      {"BorderStyle", "bsNone"},
      {"CharCase", "ecUpperCase"},
      {"Color", "clYellow"},
      {"Cursor", "crIBeam"},
      {"HideSelection", "False"},
      {"HotTrack", "True"},
      {"MaxLength", "12"},
      {"NumberPrecision", "5"},
      {"NumberRadix", "rdxHexadecimal"},
      {"NumberType", "ntNone"},
      {"OEMConvert", "True"},
      {"ParentColor", "False"},
      {"PasswordChar", "*"},
      {"ReadOnly", "True"},
      {"TabStop", "False"},
      {"Text", "abc"},  // the case applies to typed text, not to an assigned one
      {"Transparent", "True"}}},
    {"PUBLISHEDXPEDIT", "Number", {{"NumberType", "ntFloat"}, {"PasswordChar", ""}}},
    {"PUBLISHEDXPSPINEDIT",
     "Control",
     {{"EditorEnabled", "False"},
      {"Increment", "5"},
      {"MinValue", "10"},
      {"MaxValue", "50"},
      {"Value", "20"},
      {"ReadOnly", "True"},
      {"Transparent", "True"}}},
    {"PUBLISHEDXPFILENAMEEDIT",
     "Control",
     {{"AcceptFiles", "True"},
      {"DefaultExt", "cir"},
      {"Filter", "Netlists|*.cir"},
      {"FilterIndex", "2"},
      {"InitialDir", "decks"},
      {"Options", "[ofAllowMultiSelect, ofFileMustExist]"},
      {"Title", "Pick a deck"},
      {"UseSaveDialog", "True"},
      {"Text", "first.cir"}}},
    {"PUBLISHEDXPDIRECTORYEDIT",
     "Control",
     {{"AcceptFiles", "True"},
      {"DialogText", "Pick a folder"},
      {"InitialDir", "decks"},
      {"MultipleDirs", "True"},
      {"Text", "models"}}},
    {"PUBLISHEDWINXPPAGECONTROL",
     "Control",
     {{"ActivePage", "Second"},
      {"HelpContext", "12"},
      {"Images", "Images"},
      {"PassFocusOnChange", "True"},
      {"SmoothDraw", "True"},
      {"TabPosition", "tpBottom"},
      {"TabStop", "False"},
      {"TabIndex", "1"}}},
    {"PUBLISHEDWINXPPAGECONTROL", "First", {{"ImageIndex", "1"}, {"PageIndex", "0"}, {"TabVisible", "True"}}},
    // The first tab index given while loading is the one applied at its end.
    {"PUBLISHEDWINXPPAGECONTROL", "Reordered", {{"ActivePage", "Moved"}}},
    {"PUBLISHEDWINXPPAGECONTROL", "Moved", {{"PageIndex", "0"}, {"TabVisible", "False"}}},
    {"PUBLISHEDWINXPPAGECONTROL", "Tabs", {{"TabPosition", "tpBottom"}, {"PassFocusOnChange", "True"}}},
    {"PUBLISHEDXPPAGECONTROL",
     "Control",
     {{"ActivePage", "Second"},
      {"BorderStyle", "bsNone"},
      {"Colors.Color", "clYellow"},
      {"Colors.FrameColor", "clRed"},
      {"Colors.TabFrameColor", "clLime"},
      {"Colors.ActiveTabColor", "clNavy"},
      {"Colors.InactiveTabColor", "clAqua"},
      {"Colors.ActiveTextColor", "clMaroon"},
      {"Colors.InactiveTextColor", "clGreen"},
      {"HelpContext", "7"},
      {"Images", "Images"},
      {"ParentColor", "False"},
      {"SmoothDraw", "True"},
      {"TabPosition", "xtpBottom"},
      {"TabStop", "True"},
      {"TabsVisible", "False"},
      {"Transparent", "True"}}},
    {"PUBLISHEDXPPAGECONTROL", "First", {{"ImageIndex", "2"}, {"PageIndex", "1"}, {"Transparent", "True"}}},
    {"PUBLISHEDXPPAGECONTROL", "Moved", {{"PageIndex", "0"}, {"TabVisible", "False"}}},
    // Its images travel compressed: two of 2 by 2 pixels.
    {"PUBLISHEDXPIMAGELIST", "Control", {{"Width", "2"}, {"Height", "2"}, {"Count", "2"}}},
    {"PUBLISHEDXPTREELIST",
     "Control",
     {{"SelectionDrawStyle", "sdsSpreadsheet"},
      {"RectangularSelection", "False"},
      {"OddRowColor", "clYellow"},
      {"ShowOddRowColor", "True"},
      {"BorderColor", "clRed"},
      {"DrawTransparent", "True"},
      {"BorderStyle", "bsSingle"},
      {"LookAndFeel", "lfUltraFlat"},
      {"ShowGrid", "False"},
      {"ShowRoot", "True"},
      {"ShowLines", "True"}}},
};

using controls_test::RegisterLibraryFormClasses;
}  // namespace

// Loads the form anew for each row and asks the property tables for every listed text. This finds
// a property that the form reader drops, one the tables can't read, and one whose value another
// property of the same form overwrites while loading.
TEST(PublishedProperties, EveryPropertyAFormSetsReadsBack) {
  // Has to come before a form is read, as the reader needs the classes to build the controls a
  // form names. The three tests each call it for themselves, so one of them can run alone; when
  // they share a process, registering again must do no harm.
  RegisterLibraryFormClasses();
  for (const TPublishedCase& c : kPublishedCases) {
    // Failures below report the form and the component, because the property name alone is not
    // enough: NumberType is listed for both edits of PUBLISHEDXPEDIT.
    SCOPED_TRACE(std::string(c.form) + " " + c.component);
    // A new form and a new stream for each row: rows on the same resource read it from its first
    // byte and never load its components twice into one form.
    TForm form(nullptr);
    TResourceStream stream(HInstance(), c.form, RT_RCDATA);
    ReadComponentFromStream(stream, &form);
    auto* control = form.FindComponent(c.component);
    // A fatal check, as the reads below need a control. It leaves the whole test, so the rows
    // after a missing component are not checked in that run.
    ASSERT_NE(control, nullptr);
    for (const auto& [name, expected] : c.properties) {
      std::string text;
      // The result is checked besides the text because some expected texts are empty, as
      // PageControl of the wizard and PasswordChar of the Number edit. A failed read that left the
      // text empty would still compare equal there.
      EXPECT_TRUE(PublishedPropertyText(control, name, text)) << name;
      EXPECT_EQ(text, expected) << name;
    }
  }
}

// A fresh control of every class the library registers reads back each
// default its class registers, and those of its published objects (limits,
// margins, colours ...); a writer would store a value by its rule: off its
// default, always, or never. Each control class registers defaults beyond
// those of a plain container.
TEST(PublishedProperties, FreshControlsReadTheirRegisteredDefaults) {
  RegisterLibraryFormClasses();
  // Nothing ties this list to the registration functions, so a class registered later is tested
  // here only once its name is added.
  const char* classes[] = {"TXPBitBtn",        "TXPCheckBox",
                           "TXPRadioButton",   "TXPComboBox",
                           "TXPEdit",          "TXPSpinEdit",
                           "TXPUpDown",        "TXPFileNameEdit",
                           "TXPDirectoryEdit", "TXPGroupBox",
                           "TXPImageList",     "TXPListBox",
                           "TWinXPTabControl", "TWinXPPageControl",
                           "TWinXPTabSheet",   "TXPExtPanel",
                           "TXPSplitter",      "TXPCollapseSectionsPanel",
                           "TXPSection",       "TXPCollapseSection",
                           "TXPPageControl",   "TXPTabSheet",
                           "TXPTabSet",        "TXPTreeList",
                           "TXPWizard"};
  TForm form(nullptr);
  // Checks one object and returns how many defaults were registered for it. The count lets the
  // caller notice an empty or lost table, which would otherwise pass without a single comparison.
  auto check = [](TPersistent* instance) {
    int defaults = 0;
    ForEachPublishedDefault(instance, [&](const TPublishedGetter& g) {
      ++defaults;
      EXPECT_EQ(g.text(instance), g.defaultText) << g.name;
      // For a value at its default, only a property with the rule srAlways may be stored. A rule
      // that stores values off their default and one that never stores must both answer false
      // here.
      EXPECT_EQ(PublishedPropertyStored(instance, g.name), g.stored == TStoredRule::srAlways) << g.name;
    });
    return defaults;
  };
  // The count for a TPanel is the mark the library's controls must pass. The same call also checks
  // the panel's own defaults.
  const int plain = check(CreateComponentOfClass("TPanel", &form));
  for (const char* name : classes) {
    SCOPED_TRACE(name);
    TComponent* control = CreateComponentOfClass(name, &form);
    // Strictly more than the panel: if the panel had 12 defaults, a control with 12 would fail and
    // one with 13 would pass. A component that is not a TControl is not measured against the panel
    // and needs just one default.
    EXPECT_GT(check(control), dynamic_cast<TControl*>(control) ? plain : 0);
    ForEachPublishedObject(control, [&](const std::string& object, TPersistent* o) {
      SCOPED_TRACE(object);
      // The count is dropped here: a published object may register no default at all and still
      // pass.
      check(o);
    });
  }
}

// Asks the storing rule directly for single properties, where the test above sees only values at
// their defaults. Here one value has been moved off its default, which must turn the answer to
// true.
TEST(PublishedProperties, AWriterStoresByEachPropertysRule) {
  RegisterLibraryFormClasses();
  TForm form(nullptr);
  // The cast is for SetMaxLength, which needs the concrete type; the other two controls are used
  // only through the tables and stay TComponent.
  auto* edit = dynamic_cast<TXPEdit*>(CreateComponentOfClass("TXPEdit", &form));
  TComponent* pages = CreateComponentOfClass("TWinXPPageControl", &form);
  TComponent* grid = CreateComponentOfClass("TXPTreeList", &form);
  edit->SetMaxLength(4);
  // The cases ShowGrid and RectangularSelection belong together: both values are those of a fresh
  // grid, and only the rule of ShowGrid makes it stored. The last case asks for a property that
  // does not exist, which must answer false.
  const struct {
    TPersistent* control;
    const char* property;
    bool stored;
  } cases[] = {
      {edit, "MaxLength", true},   // off its default
      {edit, "HotTrack", false},   // at its default
      {pages, "TabIndex", false},  // never: the active page carries it
      {grid, "ShowGrid", true},    // always, at its default too
      {grid, "RectangularSelection", false},
      {edit, "NoSuchProperty", false},
  };
  // The property name is enough to identify the failing case, since no name occurs twice in the
  // list.
  for (const auto& c : cases) EXPECT_EQ(PublishedPropertyStored(c.control, c.property), c.stored) << c.property;
}
