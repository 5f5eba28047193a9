#pragma once
// The visual-styles stand-in's artwork as data: each theme class lists its
// parts, each part its states, each state its colours by property id. A
// class is added by adding its rows to the table; WinThemes draws from it.
#include <span>
#include "WinThemes.h"

// How a part is painted: our own flat look, drawn in code.
enum class TThemeArt {
  FramedFill,  // TMT_FILLCOLOR inside a 1-pixel TMT_BORDERCOLOR frame
  Frame,       // the 1-pixel TMT_BORDERCOLOR frame alone
  // A framed box of the part's true size at the left, centred vertically
  // (square or round), with the state's mark in TMT_GLYPHCOLOR.
  CheckBox,
  RadioBox,
  // FramedFill with a solid arrow in TMT_GLYPHCOLOR, centred, pointing up,
  // down, right or left.
  UpArrow,
  DownArrow,
  RightArrow,
  LeftArrow,
  // A tab: TMT_FILLCOLOR framed in TMT_BORDERCOLOR on the left, top and
  // right, open at the bottom onto its pane, with a 2-pixel band of
  // TMT_GLYPHCOLOR along the top when the state has one.
  TabItem,
  // A scroll-bar arrow button: states 1-4 point up, 5-8 down, 9-12 left,
  // 13-16 right, each group normal, hot, pressed and disabled; drawn as the
  // arrows above.
  ScrollArrow,
};

// What a box shows for its value.
enum class TThemeMark { None, Tick, Square, Dot };

struct TThemeColor {
  int property = 0;  // TMT_*; 0 ends a state's list
  COLORREF color = 0;
};
struct TThemeState {
  int state;
  TThemeColor colors[4];
  TThemeMark mark = TThemeMark::None;
};
struct TThemePart {
  int part;
  TThemeArt art;
  RECT contentMargins;  // insets of the content from the bounds
  SIZE trueSize;        // {0, 0}: the part stretches to any size
  bool partlyTransparent;
  std::span<const TThemeState> states;
};
struct TThemeClass {
  const char* name;  // matched ignoring case
  std::span<const TThemePart> parts;
};

std::span<const TThemeClass> ThemeClasses();
// Null when the class has no such part, or the part no such state.
const TThemePart* FindThemePart(const TThemeClass& cls, int part);
const TThemeState* FindThemeState(const TThemePart& part, int state);
// False when the state does not define the property.
bool FindThemeColor(const TThemeState& state, int property, COLORREF& color);
