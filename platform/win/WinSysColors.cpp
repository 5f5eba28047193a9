// The system colours, the classic scheme at start, and one brush per colour.
#include <vector>

#include "WinGdiObjects.h"
#include "WinWindowState.h"

namespace {
constexpr COLORREF kClassic[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25: the alternate button face
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};
constexpr int kColorCount = int(sizeof kClassic / sizeof kClassic[0]);

struct TSysColorsState {
  std::vector<COLORREF> colors{std::begin(kClassic), std::end(kClassic)};
  std::vector<HBRUSH> brushes;
};
TSysColorsState& State() {
  static TSysColorsState s;
  return s;
}
bool Known(int index) { return index >= 0 && index < kColorCount; }
}  // namespace

DWORD GetSysColor(int index) { return Known(index) ? State().colors[size_t(index)] : 0; }

HBRUSH GetSysColorBrush(int index) {
  auto& s = State();
  if (s.brushes.empty())
    for (COLORREF c : s.colors) {
      TGdiObject o;
      o.type = OBJ_BRUSH;
      o.stock = true;  // never deleted, as Windows' system brushes
      o.brush.color = c;
      s.brushes.push_back(AddGdiObject(std::move(o)));
    }
  return Known(index) ? s.brushes[size_t(index)] : 0;
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* colors) {
  if (count < 0 || (count > 0 && (!indices || !colors))) return 0;
  for (int i = 0; i < count; ++i)
    if (!Known(indices[i])) return 0;
  auto& s = State();
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(indices[i]);
    s.colors[at] = colors[i] & 0xFFFFFF;
    // The brushes keep their handles and take the new colour, as Windows' do.
    if (!s.brushes.empty())
      if (TGdiObject* b = FindGdiObject(s.brushes[at], OBJ_BRUSH)) b->brush.color = s.colors[at];
  }
  BroadcastSystemChange(WM_SYSCOLORCHANGE, 0, 0, true);
  return 1;
}
