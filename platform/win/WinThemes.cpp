/*
 * Serves theme handles, queries and drawing from the class table. OpenThemeData turns a class name
 * into a handle; the calls that take a part and a state resolve all three through Find and stop at
 * its error before touching their other arguments. DrawThemeBackground hands the result to Paint,
 * which picks the drawing code by the part's art, while the text and size calls read only colours
 * and margins. The switch, the open handles and the handle counter live in one process-wide
 * State(). DrawThemeParentBackground needs no handle: it has the parent window paint instead.
 */
#include "WinThemes.h"
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "WinPaint.h"
#include "WinThemeClasses.h"
#include "WinWindowState.h"
#include "WinWindows.h"

namespace {
// The map holds pointers into the span from ThemeClasses(), so that table must stay in place while
// handles are open. Switching styles off does not empty the map: handles opened earlier keep
// working until closed.
struct TThemesState {
  bool visualStyles = false;
  std::map<HTHEME, const TThemeClass*> open;
  // Counts up on each open, so a closed handle is not handed out again and a late use of it gets
  // E_HANDLE.
  HTHEME next = 0x7E000001;
};
TThemesState& State() {
  static TThemesState s;
  return s;
}

// Only ASCII can match; larger characters are refused before toupper, which is defined only for
// unsigned char values. Both names must end together: "TAB" against "TABLE" leaves the loop at 3
// and fails the last test.
bool SameName(const std::u16string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (a[i] > 0x7F || std::toupper(int(a[i])) != std::toupper((unsigned char)b[i])) return false;
  return i == a.size() && !b[i];
}

std::u16string Trimmed(std::u16string s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
  // The search gives npos when nothing is left, and min turns that into erasing 0 characters.
  s.erase(0, std::min(s.size(), s.find_first_not_of(u' ')));
  return s;
}

const TThemeClass* ClassOf(HTHEME theme) {
  auto it = State().open.find(theme);
  return it == State().open.end() ? nullptr : it->second;
}

// The state a call names, or the failure to answer.
HRESULT Find(HTHEME theme, int part, int state, const TThemePart** p, const TThemeState** s) {
  // The checks run handle, part, state. On failure *p or *s may be unset or null, so callers read
  // them only after a result of 0.
  const TThemeClass* cls = ClassOf(theme);
  if (!cls) return E_HANDLE;
  *p = FindThemePart(*cls, part);
  if (!*p) return E_INVALIDARG;
  *s = FindThemeState(**p, state);
  return *s ? 0 : E_INVALIDARG;
}

// Relies on FindThemeColor leaving c alone when it returns false; that is how the fallback
// survives.
COLORREF ColorOr(const TThemeState& s, int property, COLORREF fallback) {
  COLORREF c = fallback;
  FindThemeColor(s, property, c);
  return c;
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void FramedFill(HDC dc, const TThemeState& s, const RECT& r) {
  HBRUSH frame = CreateSolidBrush(ColorOr(s, TMT_BORDERCOLOR, RGB(0, 0, 0)));
  FrameRect(dc, &r, frame);
  DeleteObject(frame);
  // A rectangle 2 pixels wide or high is all frame, so the fill is skipped there.
  const RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  if (inside.left < inside.right && inside.top < inside.bottom)
    Fill(dc, inside, ColorOr(s, TMT_FILLCOLOR, RGB(255, 255, 255)));
}

// A solid triangle centred in r, drawn as rows (or columns) one pixel
// longer on each side than the one before: dx, dy the way it points.
void Arrow(HDC dc, const RECT& r, int dx, int dy, COLORREF color) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Row i is 2i+1 pixels long. For an up arrow in a 17x17 rectangle at (0, 0), min(8, 15) / 2
  // gives 4 rows: the tip is one pixel at y 7 and the base 7 pixels at y 10. The max keeps at
  // least a dot in tiny rectangles.
  const int rows = std::max(1, (dy ? std::min(w / 2, h - 2) : std::min(h / 2, w - 2)) / 2);
  const int cx = r.left + (w - 1) / 2, cy = r.top + (h - 1) / 2;
  for (int i = 0; i < rows; ++i) {
    // Row i from the tip; the tip sits half the arrow's length beyond the centre.
    const int at = (dy ? cy : cx) + (dy ? dy : dx) * ((rows - 1) / 2 - i);
    const RECT line = dy ? RECT{cx - i, at, cx + i + 1, at + 1} : RECT{at, cy - i, at + 1, cy + i + 1};
    Fill(dc, line, color);
  }
}

void Mark(HDC dc, TThemeMark mark, const RECT& box, COLORREF color) {
  // The mark keeps 3 pixels clear on each side, so a 13-pixel box leaves it 7.
  const RECT in{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3};
  switch (mark) {
    case TThemeMark::None: break;
    case TThemeMark::Square: Fill(dc, in, color); break;
    case TThemeMark::Dot: {
      HBRUSH b = CreateSolidBrush(color);
      // The pen has the brush's colour, so the outline merges with the filled dot.
      HPEN p = CreatePen(PS_SOLID, 1, color);
      HGDIOBJ oldBrush = SelectObject(dc, b), oldPen = SelectObject(dc, p);
      Ellipse(dc, in.left, in.top, in.right, in.bottom);
      // The old objects go back first, since a brush or pen must not be deleted while selected
      // into a DC.
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(b);
      DeleteObject(p);
      break;
    }
    case TThemeMark::Tick: {
      // A tick three pixels thick: down from the left third, then up to the right edge.
      const int x0 = in.left, bottom = in.bottom - 1, w = in.right - in.left;
      // In a 13x13 box at (0, 0), x runs from 3 to 9 and the knee is at 5. The column tops fall
      // from 5 to 7 at the knee, then rise to 3 at x 9.
      const int knee = x0 + (w - 1) / 3;
      for (int x = x0; x < in.right; ++x) {
        const int y = x <= knee ? bottom - (knee - x) - 2 : bottom - (x - knee) - 2;
        Fill(dc, RECT{x, y, x + 1, y + 3}, color);
      }
      break;
    }
  }
}

void Paint(HDC dc, const TThemePart& part, const TThemeState& s, const RECT& r) {
  switch (part.art) {
    case TThemeArt::FramedFill: FramedFill(dc, s, r); break;
    case TThemeArt::UpArrow:
    case TThemeArt::DownArrow:
    case TThemeArt::RightArrow:
    case TThemeArt::LeftArrow: {
      FramedFill(dc, s, r);
      // Indexed by distance from UpArrow, so the order must follow the enum: up, down, right,
      // left. Reordering either alone turns the arrows.
      static constexpr POINT kWays[] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};
      const POINT way = kWays[int(part.art) - int(TThemeArt::UpArrow)];
      Arrow(dc, r, int(way.x), int(way.y), ColorOr(s, TMT_GLYPHCOLOR, RGB(0, 0, 0)));
      break;
    }
    case TThemeArt::ScrollArrow: {
      FramedFill(dc, s, r);
      // Left comes before right here, following the state groups and not the enum. State 10 gives
      // (10 - 1) / 4 = 2, left; the clamp keeps other state numbers inside the array.
      static constexpr POINT kWays[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
      const POINT way = kWays[std::clamp((s.state - 1) / 4, 0, 3)];
      Arrow(dc, r, int(way.x), int(way.y), ColorOr(s, TMT_GLYPHCOLOR, RGB(0, 0, 0)));
      break;
    }
    case TThemeArt::TabItem: {
      if (r.right - r.left < 2 || r.bottom - r.top < 1) break;
      // The border colour covers the whole tab, then the fill leaves one pixel of it at the left,
      // top and right. The fill runs to r.bottom, which keeps the bottom open.
      Fill(dc, r, ColorOr(s, TMT_BORDERCOLOR, RGB(0, 0, 0)));
      Fill(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom}, ColorOr(s, TMT_FILLCOLOR, RGB(255, 255, 255)));
      COLORREF band;
      // Drawn last, so the band covers the top border and its corners. States without a glyph
      // colour keep the plain border.
      if (FindThemeColor(s, TMT_GLYPHCOLOR, band))
        Fill(dc, {r.left, r.top, r.right, std::min(r.top + 2, r.bottom)}, band);
      break;
    }
    case TThemeArt::Frame: {
      HBRUSH frame = CreateSolidBrush(ColorOr(s, TMT_BORDERCOLOR, RGB(0, 0, 0)));
      FrameRect(dc, &r, frame);
      DeleteObject(frame);
      break;
    }
    case TThemeArt::CheckBox:
    case TThemeArt::RadioBox: {
      const int w = part.trueSize.cx, h = part.trueSize.cy;
      // Only the left edge and the vertical middle of r place the box. With r from 0 to 20 and a
      // height of 13, (20 - 13) / 2 puts it at 3 to 16.
      const RECT box{r.left, r.top + (r.bottom - r.top - h) / 2, r.left + w, r.top + (r.bottom - r.top - h) / 2 + h};
      HBRUSH fill = CreateSolidBrush(ColorOr(s, TMT_FILLCOLOR, RGB(255, 255, 255)));
      HPEN pen = CreatePen(PS_SOLID, 1, ColorOr(s, TMT_BORDERCOLOR, RGB(0, 0, 0)));
      HGDIOBJ oldBrush = SelectObject(dc, fill), oldPen = SelectObject(dc, pen);
      if (part.art == TThemeArt::RadioBox) Ellipse(dc, box.left, box.top, box.right, box.bottom);
      else Rectangle(dc, box.left, box.top, box.right, box.bottom);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(fill);
      DeleteObject(pen);
      Mark(dc, s.mark, box, ColorOr(s, TMT_GLYPHCOLOR, RGB(0, 0, 0)));
      break;
    }
  }
}
}  // namespace

void SetVisualStyles(BOOL on) {
  // Any non-zero value counts as on, and setting the current value again sends no broadcast.
  if (State().visualStyles == (on != 0)) return;
  // Set before the broadcast, so a window that reopens its theme on WM_THEMECHANGED already meets
  // the new setting.
  State().visualStyles = on != 0;
  BroadcastSystemChange(WM_THEMECHANGED, 0, 0, true);
}
BOOL IsThemeActive() { return State().visualStyles; }
BOOL IsAppThemed() { return State().visualStyles; }

HTHEME OpenThemeData(HWND, const WCHAR* classList) {
  if (!State().visualStyles || !classList) return 0;
  std::u16string list(classList);
  // For "Edit; button" the first pass takes 0 to 4, the second 5 to 12 with its space trimmed. On
  // the last name find gives npos, min makes it the size, and start then passes the end. List
  // order decides, not table order.
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(u';', start), list.size());
    const std::u16string name = Trimmed(list.substr(start, end - start));
    for (const TThemeClass& cls : ThemeClasses())
      if (SameName(name, cls.name)) {
        // Opening the same class twice gives two handles, each needing its own close.
        HTHEME h = State().next++;
        State().open[h] = &cls;
        return h;
      }
    start = end + 1;
  }
  return 0;
}

HRESULT CloseThemeData(HTHEME theme) { return State().open.erase(theme) ? 0 : E_HANDLE; }

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  const TThemePart* p;
  const TThemeState* s;
  if (HRESULT r = Find(theme, part, state, &p, &s); r < 0) return r;
  if (!rect) return E_INVALIDARG;
  // The saved state undoes both the clip and whatever the painting selects. The clip is
  // intersected, so the caller's own clipping still holds.
  int saved = SaveDC(dc);
  if (!saved) return E_HANDLE;
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  Paint(dc, *p, *s, *rect);
  RestoreDC(dc, saved);
  return 0;
}

HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect) {
  if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) return E_INVALIDARG;
  HWND parent = GetAncestor(window, GA_PARENT);
  POINT at{0, 0};
  // Finds the window's client origin in the parent's coordinates. For a child at (10, 20), the
  // shifted origin makes the parent's point (10, 20) land on the child's (0, 0).
  MapWindowPoints(window, parent, &at, 1);
  int saved = SaveDC(dc);
  if (!saved) return E_HANDLE;
  // Must come before the origin moves, because rect is in the window's own coordinates.
  if (rect) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  // The parent paints in its own client coordinates.
  OffsetWindowOrgEx(dc, at.x, at.y, nullptr);
  SendMessageA(parent, WM_ERASEBKGND, WPARAM(dc), 0);
  SendMessageA(parent, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
  RestoreDC(dc, saved);
  return 0;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) {
  const TThemePart* p;
  const TThemeState* s;
  // A failed lookup also answers FALSE; p is read only after success.
  return Find(theme, part, state, &p, &s) >= 0 && p->partlyTransparent;
}

HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color) {
  const TThemePart* p;
  const TThemeState* s;
  if (HRESULT r = Find(theme, part, state, &p, &s); r < 0) return r;
  if (!color) return E_INVALIDARG;
  return FindThemeColor(*s, property, *color) ? 0 : E_PROP_ID_UNSUPPORTED;
}

HRESULT GetThemePartSize(HTHEME theme, HDC, int part, int state, const RECT* rect, THEMESIZE kind, SIZE* size) {
  const TThemePart* p;
  const TThemeState* s;
  if (HRESULT r = Find(theme, part, state, &p, &s); r < 0) return r;
  if (!size) return E_INVALIDARG;
  const RECT& m = p->contentMargins;
  const SIZE least{m.left + m.right, m.top + m.bottom};
  // Only a size of zero both ways marks a stretching part. Its minimum is then just its margins: 3
  // on each side gives 6 by 6.
  const bool stretches = p->trueSize.cx == 0 && p->trueSize.cy == 0;
  switch (kind) {
    case TS_MIN: *size = stretches ? least : p->trueSize; break;
    case TS_TRUE:
    case TS_DRAW:
      if (!stretches) *size = p->trueSize;
      else if (rect) *size = {rect->right - rect->left, rect->bottom - rect->top};
      else *size = least;
      break;
    default: return E_INVALIDARG;
  }
  return 0;
}

HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC, int part, int state, const RECT* bounds, RECT* content) {
  const TThemePart* p;
  const TThemeState* s;
  if (HRESULT r = Find(theme, part, state, &p, &s); r < 0) return r;
  if (!bounds || !content) return E_INVALIDARG;
  const RECT& m = p->contentMargins;
  *content = {bounds->left + m.left, bounds->top + m.top, bounds->right - m.right, bounds->bottom - m.bottom};
  return 0;
}

HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const WCHAR* text, int count, DWORD flags,
                      DWORD flags2, const RECT* rect) {
  const TThemePart* p;
  const TThemeState* s;
  if (HRESULT r = Find(theme, part, state, &p, &s); r < 0) return r;
  if (!text || !rect) return E_INVALIDARG;
  // DTT_GRAYED overrides the state's colour; a state without a text colour keeps the DC's current
  // one.
  const COLORREF color =
      flags2 & DTT_GRAYED ? GetSysColor(COLOR_GRAYTEXT) : ColorOr(*s, TMT_TEXTCOLOR, GetTextColor(dc));
  const COLORREF oldColor = SetTextColor(dc, color);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  RECT r = *rect;
  // DT_CALCRECT is masked out because it would make DrawTextW measure and draw nothing.
  DrawTextW(dc, text, count, &r, flags & ~UINT(DT_CALCRECT));
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColor);
  return 0;
}

HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const WCHAR* text, int count, DWORD flags,
                           const RECT* bounds, RECT* extent) {
  const TThemePart* p;
  const TThemeState* s;
  if (HRESULT r = Find(theme, part, state, &p, &s); r < 0) return r;
  if (!text || !extent) return E_INVALIDARG;
  // The width of bounds matters for word-wrapped text, which is broken to fit it.
  RECT r = bounds ? *bounds : RECT{0, 0, 0, 0};
  DrawTextW(dc, text, count, &r, flags | DT_CALCRECT);
  *extent = r;
  return 0;
}
