// The source frames through the whole road: the Sim Model dialog over the
// test sheet's V1 and E1, kinds and subkinds picked by the script, values
// typed, the Netlist Preview read and the sheet file read back after OK.
#include <cstdio>
#include <map>
#include <sstream>

#include "FrameScriptFixture.h"
#include "WinTypes.h"

using frame_script::FrameScript;

namespace {
// Ends in a slash so that a control's name can be appended directly before the path goes through
// In().
const char* const kPwl = "PiecewiseLinearSourceImplEditorFrame/";

// Adds two text builders to the fixture. Both only return strings; nothing reaches the host until
// a test passes the finished script to Run().
class SourceFramesScript : public FrameScript {
protected:
  // Fills the piecewise-linear table: Add a row per pair, then type its cells.
  static std::string FillPairs(const std::vector<std::pair<const char*, const char*>>& rows) {
    const std::string table = In(std::string(kPwl) + "TreeList_TimeValuePairs");
    std::string script;
    // All rows are added before any cell is typed, so every row index used below exists by then.
    // The indexes start at 0, so the table must be empty beforehand.
    for (size_t i = 0; i < rows.size(); ++i) script += "click " + In(std::string(kPwl) + "Button_Add") + "\n";
    for (size_t i = 0; i < rows.size(); ++i)
      for (const char* column : {"0", "1"}) {
        // Column 0 takes the pair's first text, the time, and column 1 the second, the value. The
        // text goes between quotes unescaped, so a pair must not contain a double quote.
        const std::string text = column[0] == '0' ? rows[i].first : rows[i].second;
        // An empty text is typed as the single letter x first, which is why one BackSpace in the
        // reopened editor is enough to empty the cell.
        script += "cell " + table + " " + std::to_string(i) + " " + column + " \"" + (text.empty() ? "x" : text) + "\"\n";
        // An empty cell: its text taken back in the cell's editor.
        if (text.empty()) script += "key F2\nkey End\nkey BackSpace\nkey Return\n";
      }
    return script;
  }
  // Puts a backslash before each double quote so the text can stand inside a quoted script
  // argument: "{t1}" becomes \"{t1}\". Backslashes themselves pass through unchanged.
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out;
  }
};
}  // namespace

TEST_F(SourceFramesScript, PreviewsAndStoredTemplates) {
  // Empty steps leave the frame's fields as they open, and an empty netlist skips the template
  // check. The preview carries its own script quotes, which keep a trailing space such as Pulse's
  // significant. For E1 the template's %3 %4 %1 %2 @GAIN gives 2 0 1 0 4 behind the name GE1; in
  // the Pulse case the untouched fields supply the 0 4U 1U 0 between the typed 3 and 10u.
  struct Case {
    std::string designator, kind, subKind, steps, preview, netlist;
  } cases[] = {
      {"V1", "Voltage Source", "DC Source",
       Type("DcSourceImplEditorFrame", "Edit_DcValue", "5") + Type("DcSourceImplEditorFrame", "Edit_AcMagnitude", "1") +
           Type("DcSourceImplEditorFrame", "Edit_AcPhase", "0"),
       "\"V1 1 0 5 AC 1 0\"", "@DESIGNATOR %1 %2 @VALUE #\"AC MAGNITUDE\"|AC @\"AC MAGNITUDE\"| @\"AC PHASE\""},
      {"V1", "Voltage Source", "Sinusoidal", "", "\"V1 1 0 DC 0 SIN(0 1 1k 0 0) AC 1 0\"",
       "@DESIGNATOR %1 %2 ?\"DC MAGNITUDE\"|DC @\"DC MAGNITUDE\"| SIN(?OFFSET/&OFFSET//0/ ?AMPLITUDE/&AMPLITUDE//1/ "
       "?FREQUENCY/&FREQUENCY//1K/ ?DELAY/&DELAY//0/ ?\"DAMPING FACTOR\"/&\"DAMPING FACTOR\"//0/ &PHASE) "
       "#\"AC MAGNITUDE\"|AC @\"AC MAGNITUDE\"| @\"AC PHASE\""},
      {"V1", "Voltage Source", "Pulse",
       Type("PulseSourceImplEditorFrame", "Edit_DCMagnitude", "1") +
           Type("PulseSourceImplEditorFrame", "Edit_InitialValue", "0") +
           Type("PulseSourceImplEditorFrame", "Edit_PulsedValue", "3") +
           Type("PulseSourceImplEditorFrame", "Edit_Period", "10u"),
       "\"V1 1 0 DC 1 PULSE(0 3 0 4U 1U 0 10u) \"", ""},
      {"V1", "Current Source", "Equation", Type("EquationSourceImplEditorFrame", "Edit_Equation", "V(2)*2"),
       "\"BV1 1 0 I=V(2)*2\"", "@DESIGNATOR %1 %2 I=@EQUATION"},
      {"E1", "Current Source", "Voltage-Controlled", Type("VoltageControlledSourceImplEditorFrame", "Edit_Gain", "4"),
       "\"GE1 2 0 1 0 4\"", "@DESIGNATOR %3 %4 %1 %2 @GAIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + " / " + c.subKind);
    // The sheet is written anew for each case because OK stores the previous case's model in it.
    Write("sheet.SchDoc", frame_script::FrameSheet());
    // The case's index is its distance from the array's start, giving source-0.png to
    // source-4.png. This works only while c is a reference; a copy would have an unrelated
    // address.
    const std::string png = "source-" + std::to_string(&c - cases) + ".png";
    RunResult r = Run(Open(c.designator, c.kind, c.subKind) + c.steps + "snap " + kDialog + " " + png + "\n" +
                      ExpectPreview(c.preview) + Ok());
    ASSERT_EQ(r.code, 0) << r.out << r.trace;
    Keep(png);
    const std::string sheet = Read("sheet.SchDoc");
    for (const std::string& stored : {Stored("Kind", c.kind), Stored("SubKind", c.subKind)})
      EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
    if (!c.netlist.empty()) {
      EXPECT_NE(sheet.find(Stored("Netlist", c.netlist)), std::string::npos) << sheet;
    }
  }
}

// Registered under "Current Source", each frame answers the current letter.
TEST_F(SourceFramesScript, CurrentSourcePrefixes) {
  // One dialog session serves all five subkinds, so each prefix has to change from the one before,
  // with no OK in between.
  std::string script = Open("E1", "Current Source", "DC Source");
  for (auto [subKind, prefix] : {std::pair{"DC Source", "I"}, {"Current-Controlled", "F"}, {"Voltage-Controlled", "G"},
                                 {"Equation", "B"}, {"Pulse", "I"}})
    script += "select " + In("TabControl_Main") + " \"Model Kind\"\nselect " + In("ListBox_SubKinds") + " \"" + subKind +
              "\"\nexpect " + In("ComboBox_SpicePrefix") + ".Text " + prefix + "\n";
  // The loop ends on Pulse with the Model Kind tab showing, so Current-Controlled is picked again
  // before its gain field can be typed into.
  script += "select " + In("ListBox_SubKinds") + " Current-Controlled\nselect " + In("TabControl_Main") +
            " Parameters\n" + Type("CurrentControlledSourceImplEditorFrame", "Edit_Gain", "3") + Ok();
  RunResult r = Run(script);
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const std::string sheet = Read("sheet.SchDoc");
  // The F element needs a voltage source to sense its controlling current, so the template first
  // puts a 0V source across pins 1 and 2 and then names it in the second line. The line break is
  // held as a backslash and an n, not as a real newline.
  for (const std::string& stored : {Stored("Spice Prefix", "F"), Stored("Gain", "3"),
                                    Stored("Netlist", "V@DESIGNATOR %1 %2 0V\\n@DESIGNATOR %3 %4 V@DESIGNATOR @GAIN")})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
}

// Four rows are entered and the third, 9,9, is deleted. Typing 9 again into row 2 changes no value
// but moves the table to that row, since filling ended on row 3; Delete then leaves 0,0;1u,5;2u,5.
TEST_F(SourceFramesScript, PiecewiseLinearTableIsStored) {
  const std::string table = In(std::string(kPwl) + "TreeList_TimeValuePairs");
  RunResult r = Run(Open("V1", "Voltage Source", "Piecewise Linear") +
                    FillPairs({{"0", "0"}, {"1u", "5"}, {"9", "9"}, {"2u", "5"}}) + "cell " + table +
                    " 2 0 9\nclick " + In(std::string(kPwl) + "Button_Delete") + "\nsnap " + kDialog +
                    " pwl.png\n"
                    // Another subkind and back: the rows are as they were.
                    "select " + In("TabControl_Main") + " \"Model Kind\"\nselect " + In("ListBox_SubKinds") +
                    " Pulse\nselect " + In("TabControl_Main") + " Parameters\nsnap " + kDialog +
                    " pulse.png\nselect " + In("TabControl_Main") + " \"Model Kind\"\nselect " +
                    In("ListBox_SubKinds") + " \"Piecewise Linear\"\nselect " + In("TabControl_Main") +
                    " Parameters\nexpect " + table + ".RowTexts \"0,0;1u,5;2u,5\"\n" +
                    ExpectPreview("\"V1 1 0  PWL(0 0 1u 5 2u 5) \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("pwl.png");
  Keep("pulse.png");
  const std::string sheet = Read("sheet.SchDoc");
  // The table is stored as one parameter, times and values alternating, so the deleted 9 9 must
  // not appear between 1u 5 and 2u 5.
  EXPECT_NE(sheet.find(Stored("Time-Value Pairs", "0 0 1u 5 2u 5")), std::string::npos) << sheet;
  EXPECT_NE(sheet.find(Stored("SubKind", "Piecewise Linear")), std::string::npos) << sheet;
}

// The pairs' check box, captioned and as wide as its caption needs, keeps
// the margin the group box keeps on the page's left: it ends that far from
// the page's right edge, the group box beside it.
TEST_F(SourceFramesScript, PiecewiseLinearCheckBoxKeepsThePagesMargin) {
  // Only the layout matters here, so the dialog is cancelled once the snap and its listing have
  // been taken.
  RunResult r = Run(Open("V1", "Voltage Source", "Piecewise Linear") + "snap " + kDialog + " margin.png\nclick " +
                    In("Button_Cancel") + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("margin.png");
  const std::string listing = Read("margin.png.txt");
  std::map<std::string, RECT> at;  // the shown controls' places
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name, cls, rect, visible;
    // The rectangle is written as left,top,right,bottom without spaces, so it reads as one word.
    // Hidden controls and lines without four numbers are skipped.
    words >> name >> cls >> rect >> visible;
    RECT b{};
    if (visible == "visible" && std::sscanf(rect.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) == 4)
      at[name] = b;
  }
  // Checked before the lookups below, because at[] would quietly insert an all-zero rectangle for
  // a missing name.
  for (const char* name : {"Panel_EditorHolder", "GroupBox_TimeValuePairs", "CheckBox_TimeValuePairs"})
    ASSERT_TRUE(at.count(name)) << name << "\n" << listing;
  const RECT page = at["Panel_EditorHolder"], group = at["GroupBox_TimeValuePairs"],
             check = at["CheckBox_TimeValuePairs"];
  // The left margin is measured and then demanded on the right: with 20, a page ending at 600
  // would allow the check box to reach 580 at most.
  const int margin = group.left - page.left;
  EXPECT_EQ(margin, 20);
  EXPECT_LE(check.right, page.right - margin)
      << "the check box ends " << page.right - check.right << " pixels from the page's edge";
  EXPECT_GE(check.left, group.right + 14);
}

// Each table breaks one check on OK: two rows make only one segment, 1u follows 2u, {t1} is no
// number, and an empty time is refused too. The error box must appear, the dialog must stay
// visible, and cancelling must leave the sheet file unchanged.
TEST_F(SourceFramesScript, PiecewiseLinearChecksKeepTheDialogOpen) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> rows;
    std::string box;
  } cases[] = {
      {{{"0", "0"}, {"1u", "5"}}, "There must be at least two linear segments."},
      {{{"0", "0"}, {"2u", "5"}, {"1u", "5"}}, "The start times must be in ascending order."},
      {{{"0", "0"}, {"{t1}", "5"}, {"2u", "5"}}, "The value \"{t1}\" is not a valid engineering value."},
      {{{"0", "0"}, {"", "5"}, {"2u", "5"}}, "The value \"\" is not a valid engineering value."},
  };
  // Read once for all cases, since none of them may write the sheet.
  const std::string before = Read("sheet.SchDoc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    RunResult r = Run(Open("V1", "Voltage Source", "Piecewise Linear") + FillPairs(c.rows) + Ok() +
                      "expect-box error \"" + Escaped(c.box) + "\"\nexpect " + kDialog + ".Visible True\nclick " +
                      In("Button_Cancel") + "\n");
    // A failed expectation here still lets the file comparison and the remaining cases run.
    EXPECT_EQ(r.code, 0) << r.out << r.trace;
    EXPECT_EQ(Read("sheet.SchDoc"), before);
  }
}
