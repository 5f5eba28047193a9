/*
 * Describes the looks of themed controls as constant tables and looks entries up in them. A class
 * holds parts, a part names its art and a table of states, and a state lists colours by property
 * number. A caller starts from ThemeClasses, then narrows down with FindThemePart, FindThemeState
 * and FindThemeColor, in that order. Several parts share one state table, so a changed colour can
 * show in more than one control. The tables are built at compile time and never change, so
 * pointers into them stay valid.
 */
#include "WinThemeClasses.h"
#include <array>

namespace {
// Shared by several classes below; changing one of these shades recolours all of its users.
constexpr COLORREF kPaper = RGB(255, 255, 255), kInk = RGB(0, 0, 0);
constexpr COLORREF kSlate = RGB(118, 134, 150);  // a resting frame

// "EDIT": one stretching part, a framed field. Disabled and read-only fields
// are filled in their own shades, so that a person tells them apart.
constexpr TThemeState kEditTextStates[] = {
    {ETS_NORMAL, {{TMT_FILLCOLOR, kPaper}, {TMT_BORDERCOLOR, kSlate}, {TMT_TEXTCOLOR, kInk}}},
    {ETS_HOT, {{TMT_FILLCOLOR, kPaper}, {TMT_BORDERCOLOR, RGB(86, 128, 184)}, {TMT_TEXTCOLOR, kInk}}},
    {ETS_SELECTED, {{TMT_FILLCOLOR, kPaper}, {TMT_BORDERCOLOR, RGB(70, 110, 170)}, {TMT_TEXTCOLOR, kInk}}},
    {ETS_DISABLED,
     {{TMT_FILLCOLOR, RGB(234, 233, 228)}, {TMT_BORDERCOLOR, RGB(168, 172, 176)}, {TMT_TEXTCOLOR, RGB(140, 140, 132)}}},
    {ETS_FOCUSED, {{TMT_FILLCOLOR, kPaper}, {TMT_BORDERCOLOR, RGB(40, 92, 168)}, {TMT_TEXTCOLOR, kInk}}},
    {ETS_READONLY, {{TMT_FILLCOLOR, RGB(244, 242, 236)}, {TMT_BORDERCOLOR, kSlate}, {TMT_TEXTCOLOR, kInk}}},
};
// The part only refers to its state table, which therefore has to be defined above it. The same
// order holds for the other classes.
constexpr TThemePart kEditParts[] = {
    {EP_EDITTEXT, TThemeArt::FramedFill, {1, 1, 1, 1}, {0, 0}, false, kEditTextStates},
};

// "BUTTON": push faces in blue-grey frames (hot and defaulted frames of their
// own), check boxes with a green tick when checked and a grey square when
// mixed, radio boxes with a green dot, and the group box's frame.
constexpr COLORREF kFace = RGB(236, 235, 230), kBoxFrame = RGB(28, 81, 128), kDimFrame = RGB(190, 188, 180),
                   kDimText = RGB(161, 161, 146), kMark = RGB(33, 161, 33), kMixed = RGB(140, 140, 140);
// A defaulted button differs from a normal one in its frame alone, and a pressed one in its fill
// alone. No state lists TMT_GLYPHCOLOR, so FindThemeColor answers false for it here.
constexpr TThemeState kPushStates[] = {
    {PBS_NORMAL, {{TMT_FILLCOLOR, kFace}, {TMT_BORDERCOLOR, RGB(0, 60, 116)}, {TMT_TEXTCOLOR, kInk}}},
    {PBS_HOT, {{TMT_FILLCOLOR, RGB(250, 248, 240)}, {TMT_BORDERCOLOR, RGB(230, 140, 20)}, {TMT_TEXTCOLOR, kInk}}},
    {PBS_PRESSED, {{TMT_FILLCOLOR, RGB(214, 212, 202)}, {TMT_BORDERCOLOR, RGB(0, 60, 116)}, {TMT_TEXTCOLOR, kInk}}},
    {PBS_DISABLED, {{TMT_FILLCOLOR, RGB(245, 244, 234)}, {TMT_BORDERCOLOR, kDimFrame}, {TMT_TEXTCOLOR, kDimText}}},
    {PBS_DEFAULTED, {{TMT_FILLCOLOR, kFace}, {TMT_BORDERCOLOR, RGB(60, 90, 220)}, {TMT_TEXTCOLOR, kInk}}},
};
// Normal, hot, pressed and disabled looks of one value of a box.
#define BOX_STATES(first, mark, glyph, dimGlyph)                                                            \
  {first,                                                                                                   \
   {{TMT_FILLCOLOR, kPaper}, {TMT_BORDERCOLOR, kBoxFrame}, {TMT_TEXTCOLOR, kInk}, {TMT_GLYPHCOLOR, glyph}}, \
   mark},                                                                                                   \
      {first + 1,                                                                                           \
       {{TMT_FILLCOLOR, RGB(255, 240, 207)},                                                                \
        {TMT_BORDERCOLOR, kBoxFrame},                                                                       \
        {TMT_TEXTCOLOR, kInk},                                                                              \
        {TMT_GLYPHCOLOR, glyph}},                                                                           \
       mark},                                                                                               \
      {first + 2,                                                                                           \
       {{TMT_FILLCOLOR, RGB(214, 212, 202)},                                                                \
        {TMT_BORDERCOLOR, kBoxFrame},                                                                       \
        {TMT_TEXTCOLOR, kInk},                                                                              \
        {TMT_GLYPHCOLOR, glyph}},                                                                           \
       mark},                                                                                               \
  {                                                                                                         \
    first + 3,                                                                                              \
        {{TMT_FILLCOLOR, kPaper},                                                                           \
         {TMT_BORDERCOLOR, kDimFrame},                                                                      \
         {TMT_TEXTCOLOR, kDimText},                                                                         \
         {TMT_GLYPHCOLOR, dimGlyph}},                                                                       \
        mark                                                                                                \
  }
// Each use of the macro yields four states numbered on from its first argument, so the two uses
// must start four apart. A dotted box that is pressed is 5 + 2 = 7. The numbers have to agree with
// the Windows state numbers that callers pass in.
constexpr TThemeState kRadioStates[] = {BOX_STATES(1, TThemeMark::None, kMark, kDimFrame),
                                        BOX_STATES(5, TThemeMark::Dot, kMark, kDimFrame)};
// Three values of four looks each make states 1 to 12: clear, ticked, then mixed from 9. Mixed
// boxes pass kMixed, so their square is grey where the tick is green; a disabled mark takes
// kDimFrame whatever the value.
constexpr TThemeState kCheckStates[] = {BOX_STATES(1, TThemeMark::None, kMark, kDimFrame),
                                        BOX_STATES(5, TThemeMark::Tick, kMark, kDimFrame),
                                        BOX_STATES(9, TThemeMark::Square, kMixed, kDimFrame)};
#undef BOX_STATES
// There is no fill entry, so a lookup of TMT_FILLCOLOR fails for a group box, which has only a
// frame and a caption colour.
constexpr TThemeState kGroupStates[] = {
    // Dark enough to stand out from the classic face the stand-in's looks share.
    {GBS_NORMAL, {{TMT_BORDERCOLOR, RGB(140, 146, 152)}, {TMT_TEXTCOLOR, RGB(0, 70, 213)}}},
    {GBS_DISABLED, {{TMT_BORDERCOLOR, kDimFrame}, {TMT_TEXTCOLOR, kDimText}}},
};
// Rows are found by their part number and not by position, so their order is free, but a number
// may appear only once: the first match wins.
constexpr TThemePart kButtonParts[] = {
    {BP_PUSHBUTTON, TThemeArt::FramedFill, {3, 3, 3, 3}, {0, 0}, false, kPushStates},
    {BP_RADIOBUTTON, TThemeArt::RadioBox, {0, 0, 0, 0}, {13, 13}, true, kRadioStates},
    {BP_CHECKBOX, TThemeArt::CheckBox, {0, 0, 0, 0}, {13, 13}, true, kCheckStates},
    {BP_GROUPBOX, TThemeArt::Frame, {2, 2, 2, 2}, {0, 0}, true, kGroupStates},
};

// "SPIN": the four arrow buttons (up, down, right, left) share one set of
// framed faces per state (normal, hot, pressed, disabled), each with its arrow.
constexpr COLORREF kArrow = RGB(77, 97, 133);
// Also used by the combo box button and copied into the scroll bar's arrows. ScrollArrowStates
// picks entries by position, so the table must keep exactly this order, normal, hot, pressed,
// disabled, and at least these four entries. A fifth would never reach the scroll bar.
constexpr TThemeState kSpinStates[] = {
    {1, {{TMT_FILLCOLOR, RGB(214, 224, 245)}, {TMT_BORDERCOLOR, kSlate}, {TMT_GLYPHCOLOR, kArrow}}},
    {2, {{TMT_FILLCOLOR, RGB(232, 240, 255)}, {TMT_BORDERCOLOR, RGB(86, 128, 184)}, {TMT_GLYPHCOLOR, kArrow}}},
    {3, {{TMT_FILLCOLOR, RGB(170, 190, 230)}, {TMT_BORDERCOLOR, RGB(40, 92, 168)}, {TMT_GLYPHCOLOR, RGB(30, 50, 90)}}},
    {4,
     {{TMT_FILLCOLOR, RGB(234, 233, 228)},
      {TMT_BORDERCOLOR, RGB(168, 172, 176)},
      {TMT_GLYPHCOLOR, RGB(168, 172, 176)}}},
};
// The rows differ only in number and arrow direction; the colours come from the one shared table.
constexpr TThemePart kSpinParts[] = {
    {1, TThemeArt::UpArrow, {1, 1, 1, 1}, {0, 0}, false, kSpinStates},
    {2, TThemeArt::DownArrow, {1, 1, 1, 1}, {0, 0}, false, kSpinStates},
    {3, TThemeArt::RightArrow, {1, 1, 1, 1}, {0, 0}, false, kSpinStates},
    {4, TThemeArt::LeftArrow, {1, 1, 1, 1}, {0, 0}, false, kSpinStates},
};
// "COMBOBOX": the drop-down button, a framed face per state with its arrow
// down, in the spin buttons' shades.
constexpr TThemePart kComboBoxParts[] = {
    {CP_DROPDOWNBUTTON, TThemeArt::DownArrow, {1, 1, 1, 1}, {0, 0}, false, kSpinStates},
};
// "TAB": the eight tab items share one set of looks per state (normal, hot,
// selected, disabled, focused): hot and selected tabs carry a band of their
// own colour at the top; the pane under the pages (part 9), one state.
constexpr COLORREF kPaneFill = RGB(252, 252, 254), kPaneFrame = RGB(145, 155, 156);
// TMT_GLYPHCOLOR is the colour of the band. Normal and disabled tabs leave it out, and a lookup
// that answers false is how they say that they have none. Selected and focused tabs use kPaneFill,
// the same fill as the pane, so that the tab in front matches the page below it.
constexpr TThemeState kTabItemStates[] = {
    {TIS_NORMAL, {{TMT_FILLCOLOR, RGB(236, 236, 230)}, {TMT_BORDERCOLOR, kPaneFrame}, {TMT_TEXTCOLOR, kInk}}},
    {TIS_HOT,
     {{TMT_FILLCOLOR, RGB(248, 248, 244)},
      {TMT_BORDERCOLOR, kPaneFrame},
      {TMT_TEXTCOLOR, kInk},
      {TMT_GLYPHCOLOR, RGB(255, 200, 60)}}},
    {TIS_SELECTED,
     {{TMT_FILLCOLOR, kPaneFill},
      {TMT_BORDERCOLOR, kPaneFrame},
      {TMT_TEXTCOLOR, kInk},
      {TMT_GLYPHCOLOR, RGB(230, 139, 44)}}},
    {TIS_DISABLED, {{TMT_FILLCOLOR, RGB(245, 244, 234)}, {TMT_BORDERCOLOR, kDimFrame}, {TMT_TEXTCOLOR, kDimText}}},
    {TIS_FOCUSED,
     {{TMT_FILLCOLOR, kPaneFill},
      {TMT_BORDERCOLOR, kPaneFrame},
      {TMT_TEXTCOLOR, kInk},
      {TMT_GLYPHCOLOR, RGB(40, 92, 168)}}},
};
// Only state 1 exists, so FindThemeState answers null for the pane with any other number.
constexpr TThemeState kTabPaneStates[] = {
    {1, {{TMT_FILLCOLOR, kPaneFill}, {TMT_BORDERCOLOR, kPaneFrame}}},
};
// Keeps the eight tab rows identical except for their part number; a change to the margins or the
// art here reaches all of them.
#define TAB_ITEM(part) \
  { part, TThemeArt::TabItem, {3, 3, 3, 1}, {0, 0}, true, kTabItemStates }
constexpr TThemePart kTabParts[] = {
    TAB_ITEM(TABP_TABITEM),
    TAB_ITEM(TABP_TABITEMLEFTEDGE),
    TAB_ITEM(TABP_TABITEMRIGHTEDGE),
    TAB_ITEM(TABP_TABITEMBOTHEDGE),
    TAB_ITEM(TABP_TOPTABITEM),
    TAB_ITEM(TABP_TOPTABITEMLEFTEDGE),
    TAB_ITEM(TABP_TOPTABITEMRIGHTEDGE),
    TAB_ITEM(TABP_TOPTABITEMBOTHEDGE),
    {TABP_PANE, TThemeArt::FramedFill, {1, 1, 1, 1}, {0, 0}, false, kTabPaneStates},
};
#undef TAB_ITEM

// "SCROLLBAR": arrow buttons in the spin faces (part 1, sixteen states),
// thumbs in a blue frame (2, 3), pale tracks (4 to 7) and the grippers as a
// small frame (8, 9), each normal, hot, pressed and disabled.
constexpr std::array<TThemeState, 16> ScrollArrowStates() {
  // Repeats the four spin looks for four groups of arrow buttons. The copy brings along the spin
  // state's own number, 1 to 4, so it has to be overwritten afterwards. For i = 5 the entry copies
  // kSpinStates[1], the hot look, and becomes state 6. Without the new number, a search for 5 to
  // 16 would find nothing.
  std::array<TThemeState, 16> states{};
  for (int i = 0; i < 16; ++i) {
    states[i] = kSpinStates[i % 4];
    states[i].state = i + 1;
  }
  return states;
}
// Kept as a named constant because the part table below refers to it and needs storage that
// outlives the function call.
constexpr std::array<TThemeState, 16> kScrollArrowStates = ScrollArrowStates();
// Serves the horizontal and the vertical thumb alike; the frame darkens from normal to hot to
// pressed.
constexpr TThemeState kScrollThumbStates[] = {
    {1, {{TMT_FILLCOLOR, RGB(198, 214, 252)}, {TMT_BORDERCOLOR, RGB(120, 146, 206)}}},
    {2, {{TMT_FILLCOLOR, RGB(218, 230, 255)}, {TMT_BORDERCOLOR, RGB(96, 128, 200)}}},
    {3, {{TMT_FILLCOLOR, RGB(160, 184, 240)}, {TMT_BORDERCOLOR, RGB(60, 92, 168)}}},
    {4, {{TMT_FILLCOLOR, RGB(234, 233, 228)}, {TMT_BORDERCOLOR, RGB(168, 172, 176)}}},
};
// Frame and fill are the same colour in each state, so a track shows no outline. Change the two
// together, or a border appears.
constexpr TThemeState kScrollTrackStates[] = {
    {1, {{TMT_FILLCOLOR, RGB(246, 245, 240)}, {TMT_BORDERCOLOR, RGB(246, 245, 240)}}},
    {2, {{TMT_FILLCOLOR, RGB(238, 238, 234)}, {TMT_BORDERCOLOR, RGB(238, 238, 234)}}},
    {3, {{TMT_FILLCOLOR, RGB(208, 206, 198)}, {TMT_BORDERCOLOR, RGB(208, 206, 198)}}},
    {4, {{TMT_FILLCOLOR, RGB(250, 250, 248)}, {TMT_BORDERCOLOR, RGB(250, 250, 248)}}},
};
// Only a frame colour is given; asking for a fill answers false.
constexpr TThemeState kScrollGripperStates[] = {
    {1, {{TMT_BORDERCOLOR, RGB(238, 244, 254)}}},
    {2, {{TMT_BORDERCOLOR, RGB(250, 252, 255)}}},
    {3, {{TMT_BORDERCOLOR, RGB(207, 221, 253)}}},
    {4, {{TMT_BORDERCOLOR, RGB(250, 250, 248)}}},
};
// Both directions share their tables: the thumbs one, the four tracks another and the grippers a
// third. A colour that should differ between horizontal and vertical bars needs a table of its
// own.
constexpr TThemePart kScrollBarParts[] = {
    {SBP_ARROWBTN, TThemeArt::ScrollArrow, {1, 1, 1, 1}, {17, 17}, false, kScrollArrowStates},
    {SBP_THUMBBTNHORZ, TThemeArt::FramedFill, {1, 1, 1, 1}, {0, 0}, false, kScrollThumbStates},
    {SBP_THUMBBTNVERT, TThemeArt::FramedFill, {1, 1, 1, 1}, {0, 0}, false, kScrollThumbStates},
    {SBP_LOWERTRACKHORZ, TThemeArt::FramedFill, {0, 0, 0, 0}, {0, 0}, false, kScrollTrackStates},
    {SBP_UPPERTRACKHORZ, TThemeArt::FramedFill, {0, 0, 0, 0}, {0, 0}, false, kScrollTrackStates},
    {SBP_LOWERTRACKVERT, TThemeArt::FramedFill, {0, 0, 0, 0}, {0, 0}, false, kScrollTrackStates},
    {SBP_UPPERTRACKVERT, TThemeArt::FramedFill, {0, 0, 0, 0}, {0, 0}, false, kScrollTrackStates},
    {SBP_GRIPPERHORZ, TThemeArt::Frame, {0, 0, 0, 0}, {0, 0}, true, kScrollGripperStates},
    {SBP_GRIPPERVERT, TThemeArt::Frame, {0, 0, 0, 0}, {0, 0}, true, kScrollGripperStates},
};

// A new class needs a row here to be reachable, since ThemeClasses hands out this table alone. The
// names are plain text, and nothing in these functions compares them.
constexpr TThemeClass kClasses[] = {
    {"EDIT", kEditParts},         {"BUTTON", kButtonParts}, {"SPIN", kSpinParts},
    {"COMBOBOX", kComboBoxParts}, {"TAB", kTabParts},       {"SCROLLBAR", kScrollBarParts},
};
}  // namespace

// The span views constant storage, so callers may keep it and have nothing to free.
std::span<const TThemeClass> ThemeClasses() { return kClasses; }

// The pointer leads into the class's own part table; null means that the class does not define the
// part.
const TThemePart* FindThemePart(const TThemeClass& cls, int part) {
  for (const TThemePart& p : cls.parts)
    if (p.part == part) return &p;
  return nullptr;
}

// An unknown number gives null and does not fall back to the normal state, so callers have to test
// the result.
const TThemeState* FindThemeState(const TThemePart& part, int state) {
  for (const TThemeState& s : part.states)
    if (s.state == state) return &s;
  return nullptr;
}

// On false, color keeps what the caller put there, so a default can be set before the call.
bool FindThemeColor(const TThemeState& state, int property, COLORREF& color) {
  for (const TThemeColor& c : state.colors) {
    // Property 0 marks the first unused slot of a state's colour list, so real entries must stand
    // in front without gaps. Asked for TMT_FILLCOLOR, a group box state compares its frame and
    // text entries, meets the 0 and answers false.
    if (c.property == 0) break;
    if (c.property == property) {
      color = c.color;
      return true;
    }
  }
  return false;
}
