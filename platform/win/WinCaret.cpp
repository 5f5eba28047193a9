/*
 * Keeps one caret in a static state and matches the screen to it. Update compares what should show
 * with the drawn flag and calls Draw when they differ. Moving or destroying the caret must erase
 * it while the old position and owner are still set.
 */
#include "WinCaret.h"
#include "WinGdi.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
struct TCaretState {
  HWND owner = 0;
  int width = 0, height = 0;
  POINT pos{0, 0};
  // The caret shows only at 0.
  int hidden = 1;
  bool drawn = false;
  UINT blink = 530;
};
TCaretState& State() {
  static TCaretState s;
  return s;
}

void Draw() {
  auto& s = State();
  HDC dc = GetDC(s.owner);
  RECT r{s.pos.x, s.pos.y, s.pos.x + s.width, s.pos.y + s.height};
  InvertRect(dc, &r);
  ReleaseDC(s.owner, dc);
  // Inverting twice restores the pixels, so the same call draws and erases.
  s.drawn = !s.drawn;
}

void Update() {
  auto& s = State();
  bool want = s.owner && s.hidden == 0 && IsWindowVisible(s.owner);
  if (want != s.drawn) Draw();
}
}  // namespace

BOOL CreateCaret(HWND h, HBITMAP, int width, int height) {
  if (!IsWindow(h)) return 0;
  DestroyCaret();
  auto& s = State();
  s.owner = h;
  s.width = width ? width : GetSystemMetrics(SM_CXBORDER);
  s.height = height ? height : GetSystemMetrics(SM_CYBORDER);
  s.pos = {0, 0};
  s.hidden = 1;
  return 1;
}

BOOL DestroyCaret() {
  auto& s = State();
  if (!s.owner) return 0;
  s.hidden = 1;
  Update();
  s.owner = 0;
  return 1;
}

BOOL SetCaretPos(int x, int y) {
  auto& s = State();
  if (!s.owner) return 0;
  bool was = s.drawn;
  // Erased at the old position first; otherwise its inverted pixels would stay behind.
  if (was) Draw();
  s.pos = {x, y};
  Update();
  return 1;
}

BOOL GetCaretPos(POINT* p) {
  if (!p) return 0;
  *p = State().pos;
  return 1;
}

BOOL ShowCaret(HWND h) {
  auto& s = State();
  // Refusing at 0 keeps the count from going negative.
  if (!s.owner || (h && h != s.owner) || s.hidden == 0) return 0;
  --s.hidden;
  Update();
  return 1;
}

BOOL HideCaret(HWND h) {
  auto& s = State();
  if (!s.owner || (h && h != s.owner)) return 0;
  ++s.hidden;
  Update();
  return 1;
}

BOOL SetCaretBlinkTime(UINT ms) {
  State().blink = ms;
  return 1;
}

UINT GetCaretBlinkTime() { return State().blink; }

bool CaretVisible(RECT* r) {
  auto& s = State();
  if (r) *r = {s.pos.x, s.pos.y, s.pos.x + s.width, s.pos.y + s.height};
  return s.drawn;
}

void CaretForgetWindow(HWND h) {
  auto& s = State();
  // Nothing is erased here; the drawn flag is simply reset.
  if (s.owner == h) s.owner = 0, s.drawn = false, s.hidden = 1;
}
