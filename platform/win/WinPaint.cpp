/*
 * Keeps the area each window still has to paint and turns it into WM_PAINT messages and clipped
 * DCs. The invalidate, validate and update calls only choose flags for RedrawWindow, which lets
 * Apply spread the area down the window tree and, when asked, PaintNow deliver the message at
 * once; PaintNext offers the same pending work to a message loop. BeginPaint takes the pending
 * area out of the window and into the clip of its DC, and EndPaint destroys that DC and reports
 * the surface as painted. The locked window is the only state held here; the rest lives in the
 * TWnd records.
 */
#include "WinPaint.h"
#include "WinCaret.h"
#include "WinClock.h"
#include "WinGdi.h"
#include "WinInput.h"
#include "WinWindowDC.h"
#include "WinWindowState.h"
#include "WinWindows.h"
#include "WinX11.h"

namespace {
struct TPaintState {
  HWND locked = 0;  // LockWindowUpdate's window
};
TPaintState& PaintState() {
  static TPaintState s;
  return s;
}

// The window is the locked one or lies inside it.
bool UnderLock(HWND h) {
  const HWND locked = PaintState().locked;
  if (!locked) return false;
  // The climb ends at a top-level window, so one whose parent is the locked window does not count
  // as lying under it.
  for (TWnd* w = FindWnd(h); w; w = IsTopLevel(*w) ? nullptr : FindWnd(w->parent))
    if (w->handle == locked) return true;
  return false;
}

// The client rectangle is kept in the parent's coordinates; moved to its own origin, {10, 30, 210,
// 130} becomes {0, 0, 200, 100}.
RECT ClientBox(const TWnd& w) { return {0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top}; }

// A region wins over a rectangle, and only when both are missing is the whole client area meant.
// An empty region therefore gives an empty area, not the whole window.
TRectSet Area(const TWnd& w, const RECT* rect, HRGN region) {
  TRectSet s;
  if (region) {
    for (const RECT& r : WinGdi_RegionRects(region)) s.Add(r);
  } else if (rect) s.Add(*rect);
  else s.Add(ClientBox(w));
  return s;
}

// Applies invalidation or validation to one window and, by the flags, its children.
void Apply(HWND h, TRectSet area, UINT flags, bool top) {
  TWnd* w = FindWnd(h);
  if (!w) return;
  area.Intersect(ClientBox(*w));
  if (flags & RDW_INVALIDATE) {
    // A hidden window named by the call itself still collects its area.
    if (!(w->style & WS_VISIBLE) && !top) return;
    w->update.Add(area);
    // The erase mark needs a non-empty area, while the frame mark below is set even when no client
    // pixel is touched.
    if ((flags & RDW_ERASE) && !area.Empty()) w->erase = true;
    if (flags & RDW_FRAME) w->frame = true;
  }
  if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
  if (flags & RDW_VALIDATE) {
    for (const RECT& r : area.Rects()) w->update.Subtract(r);
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_NOFRAME) w->frame = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    // With no area left there is nothing to erase, but a frame or internal paint mark survives and
    // still brings a WM_PAINT.
    if (w->update.Empty()) w->erase = false;
  }
  // Without a flag the style decides: a window that clips its children does not draw over them, so
  // they need no repaint with it. RDW_ALLCHILDREN wins over RDW_NOCHILDREN.
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (!children) return;
  for (HWND c : std::vector<HWND>(w->children)) {
    TWnd* cw = FindWnd(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    TRectSet sub = area;
    // For a child at {50, 20, 150, 80} whose client area starts at (52, 22), the area {0, 0, 60,
    // 40} is cut to {50, 20, 60, 40} and moved to {-2, -2, 8, 18}; the recursive call then trims
    // the frame part to {0, 0, 8, 18}.
    sub.Intersect(cw->rect);
    sub.Offset(-cw->client.left, -cw->client.top);  // into the child's client coordinates
    // A child's frame lies in its parent's client area: redrawn with all
    // children, it is redrawn where the area reaches it.
    const UINT childFlags = (flags & RDW_ALLCHILDREN) && !sub.Empty() ? flags : flags & ~RDW_FRAME;
    if (!sub.Empty() || (flags & RDW_FRAME)) Apply(c, sub, childFlags, false);
  }
}

// A pending erase alone is no reason to paint.
bool NeedsPaint(const TWnd& w) { return !w.update.Empty() || w.frame || w.internalPaint; }

void PaintNow(HWND h, bool children) {
  TWnd* w = FindWnd(h);
  if (!w) return;
  if (NeedsPaint(*w) && ShownOnScreen(h)) {
    Deliver(h, WM_PAINT, 0, 0);
    // A handler may destroy the window, hence the new lookup. The marks are cleared for a handler
    // that never called BeginPaint, which would otherwise be asked again for the same area.
    if ((w = FindWnd(h))) w->update.Clear(), w->erase = w->frame = w->internalPaint = false;
  }
  if (!children || !(w = FindWnd(h))) return;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) PaintNow(*it, true);
}

// The visible set must already be in the coordinates of the top-level window's surface; only the
// origin is converted here. An empty set makes a DC that draws nothing.
HDC DCFor(HWND h, POINT originOnScreen, const TRectSet& visible) {
  HWND top = h == DesktopHandle() ? h : TopLevelOf(h);  // the screen is the desktop's surface
  TWnd* t = FindWnd(top);
  if (!t) return 0;
  POINT to = WindowOriginOnScreen(top);
  TWindowDCTarget target;
  target.topLevel = top;
  target.surfaceWidth = t->rect.right - t->rect.left;
  target.surfaceHeight = t->rect.bottom - t->rect.top;
  target.origin = {originOnScreen.x - to.x, originOnScreen.y - to.y};
  target.visible = visible.Rects();
  return WinGdi_CreateWindowDC(h, target);
}

// The screen DC draws over the whole desktop surface, whatever lies on it.
HDC ScreenDC() {
  HWND d = DesktopHandle();
  return DCFor(d, {0, 0}, TRectSet(FindWnd(d)->rect));
}
}  // namespace

// Drops the lock without a repaint. A handle left behind would make LockWindowUpdate refuse new
// locks until somebody lifted it.
void PaintForgetWindow(HWND h) {
  if (PaintState().locked == h) PaintState().locked = 0;
}

// Only reports the message: the pending area stays, so the same window is found again until it is
// painted or validated.
bool PaintNext(MSG& msg, HWND window, UINT lo, UINT hi) {
  if (!MessageMatches(window ? window : 0, WM_PAINT, window, lo, hi)) return false;
  // The first window in paint order that waits for its paint. A hidden
  // window's children are not on screen, so its subtree is passed over: a
  // form with many hidden pages is looked through quickly, as long runs that
  // let messages through often need.
  HWND found = 0;
  // Each window looked up once: the walk runs at every look at the queue.
  const auto thread = std::this_thread::get_id();
  auto walk = [&](auto& self, const TWnd& p) -> bool {
    // Nothing is sent during the walk, so the lists stay as they are.
    for (auto it = p.children.rbegin(); it != p.children.rend(); ++it) {
      const HWND h = *it;
      const TWnd* w = FindWnd(h);
      if (!w || !(w->style & WS_VISIBLE)) continue;
      // A given window is matched alone, without its children. Windows of other threads are left
      // to their own queues, and those with redraw switched off keep their area for later.
      if ((!window || h == window) && w->thread == thread && NeedsPaint(*w) && w->redraw && ShownOnScreen(h)) {
        found = h;
        return true;
      }
      // Parents come before their children, so a parent's drawing cannot cover what a child has
      // just painted.
      if (self(self, *w)) return true;
    }
    return false;
  };
  const TWnd* desktop = FindWnd(DesktopHandle());
  if (!desktop || !walk(walk, *desktop)) return false;
  POINT p;
  GetCursorPos(&p);
  msg = {found, WM_PAINT, 0, 0, GetTickCount(), p};
  return true;
}

BOOL RedrawWindow(HWND h, const RECT* rect, HRGN region, UINT flags) {
  if (!h) h = DesktopHandle();
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  // The area is marked before any painting, so an immediate paint includes it.
  Apply(h, Area(*w, rect, region), flags, true);
  // RDW_ERASENOW alone paints just this window; RDW_UPDATENOW goes on to its children.
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) PaintNow(h, flags & RDW_UPDATENOW);
  return 1;
}

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
  return RedrawWindow(h, rect, 0, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}
BOOL InvalidateRgn(HWND h, HRGN region, BOOL erase) {
  return RedrawWindow(h, nullptr, region, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}
// Children keep their own pending areas.
BOOL ValidateRect(HWND h, const RECT* rect) { return RedrawWindow(h, rect, 0, RDW_VALIDATE | RDW_NOCHILDREN); }
BOOL ValidateRgn(HWND h, HRGN region) { return RedrawWindow(h, nullptr, region, RDW_VALIDATE | RDW_NOCHILDREN); }
// Without an invalidate flag nothing new is marked; only what was already pending is painted.
BOOL UpdateWindow(HWND h) { return RedrawWindow(h, nullptr, 0, RDW_UPDATENOW); }

std::vector<RECT> GetUpdateRects(HWND h) {
  TWnd* w = FindWnd(h);
  return w ? w->update.Rects() : std::vector<RECT>{};
}

BOOL GetUpdateRect(HWND h, RECT* rect, BOOL erase) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  if (rect) *rect = w->update.Bounds();
  if (erase && w->erase && !w->update.Empty()) {
    HDC dc = GetDC(h);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);  // the erase stays inside the update region
    WinGdi_SetRegionRects(clip, w->update.Rects());
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    // A nonzero answer means the background was drawn. After a zero the mark stays, and BeginPaint
    // asks once more.
    w->erase = !SendMessageA(h, WM_ERASEBKGND, WPARAM(dc), 0);
    ReleaseDC(h, dc);
  }
  return w->update.Empty() ? 0 : 1;
}

int GetUpdateRgn(HWND h, HRGN region, BOOL erase) {
  TWnd* w = FindWnd(h);
  if (!w || !region) return ERROR;
  // Copied before the erase message, whose handler could change the update region.
  std::vector<RECT> rects = w->update.Rects();
  GetUpdateRect(h, nullptr, erase);
  WinGdi_SetRegionRects(region, rects);
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  TWnd* w = FindWnd(h);
  if (!w || !ps) return 0;
  // EndPaint shows the caret again, so the two calls must be paired.
  HideCaret(h);
  if (w->frame) {
    // Cleared before sending, so a frame invalidated by the handler stays marked.
    w->frame = false;
    SendMessageA(h, WM_NCPAINT, 1, 0);
    if (!(w = FindWnd(h))) return 0;
  }
  // Read after WM_NCPAINT, so an area its handler invalidated is painted in this round too.
  TRectSet update = w->update;
  bool erase = w->erase;
  w->update.Clear();
  w->erase = w->internalPaint = false;
  // Under a lock the area is still used up, but nothing is visible; lifting the lock invalidates
  // everything anew.
  TRectSet visible = UnderLock(h) ? TRectSet() : VisibleClientOnSurface(h, w->style & WS_CLIPCHILDREN);
  POINT origin = ClientOriginOnScreen(h);
  POINT top = WindowOriginOnScreen(TopLevelOf(h));
  TRectSet onSurface = update;
  // With the client area at (130, 90) and the top-level window at (100, 50) on screen, {0, 0, 20,
  // 10} becomes {30, 40, 50, 50} on the surface.
  onSurface.Offset(origin.x - top.x, origin.y - top.y);
  visible.Intersect(onSurface);
  *ps = {};
  ps->hdc = DCFor(h, origin, visible);
  // The bounds may exceed the clip: {0, 0, 10, 10} and {90, 90, 100, 100} give {0, 0, 100, 100},
  // though only the two squares can be drawn.
  ps->rcPaint = update.Bounds();
  ps->fErase = erase ? 1 : 0;
  // fErase stays 1 when the handler left the background to the painter.
  if (erase && ps->hdc) ps->fErase = SendMessageA(h, WM_ERASEBKGND, WPARAM(ps->hdc), 0) ? 0 : 1;
  return ps->hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) WinGdi_DeleteWindowDC(ps->hdc);
  ShowCaret(h);
  NotifySurfacePainted(TopLevelOf(h));
  return 1;
}

HDC GetDC(HWND h) {
  if (!h) return ScreenDC();
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  if (UnderLock(h)) return DCFor(h, ClientOriginOnScreen(h), {});
  return DCFor(h, ClientOriginOnScreen(h), VisibleClientOnSurface(h, w->style & WS_CLIPCHILDREN));
}

HDC GetWindowDC(HWND h) {
  if (!h) return ScreenDC();
  if (!FindWnd(h)) return 0;
  if (UnderLock(h)) return DCFor(h, WindowOriginOnScreen(h), {});
  return DCFor(h, WindowOriginOnScreen(h), VisibleWindowOnSurface(h));
}

HDC GetDCEx(HWND h, HRGN region, DWORD flags) {
  if (!h) return ScreenDC();
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  const bool whole = flags & DCX_WINDOW;
  const POINT origin = whole ? WindowOriginOnScreen(h) : ClientOriginOnScreen(h);
  if (UnderLock(h) && !(flags & DCX_LOCKWINDOWUPDATE)) return DCFor(h, origin, {});
  const bool children = (flags & DCX_CLIPCHILDREN) || ((flags & DCX_USESTYLE) && (w->style & WS_CLIPCHILDREN));
  const bool siblings = flags & DCX_CLIPSIBLINGS;
  TRectSet visible =
      whole ? VisibleWindowOnSurface(h, children, siblings) : VisibleClientOnSurface(h, children, siblings);
  // Without one of the two flags the region is ignored; with both, the intersection wins.
  if (region && (flags & (DCX_EXCLUDERGN | DCX_INTERSECTRGN))) {
    const POINT top = WindowOriginOnScreen(TopLevelOf(h));
    TRectSet shape;
    for (RECT r : WinGdi_RegionRects(region)) shape.Add(RectOffset(r, -top.x, -top.y));
    if (flags & DCX_INTERSECTRGN) visible.Intersect(shape);
    else
      for (const RECT& r : shape.Rects()) visible.Subtract(r);
  }
  return DCFor(h, origin, visible);
}

BOOL LockWindowUpdate(HWND h) {
  HWND& locked = PaintState().locked;
  if (!h) {
    const HWND was = locked;
    locked = 0;
    // Only marks the window; the painting follows through WM_PAINT.
    if (was && FindWnd(was)) RedrawWindow(was, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return 1;
  }
  // Even the window already locked is refused.
  if (locked || !FindWnd(h)) return 0;
  locked = h;
  return 1;
}

int ReleaseDC(HWND, HDC dc) {
  // The window argument is ignored: the DC knows its window, and must be asked before it is
  // deleted.
  HWND h = WinGdi_WindowOfDC(dc);
  int done = WinGdi_DeleteWindowDC(dc);
  if (done) NotifySurfacePainted(TopLevelOf(h));
  return done;
}
HWND WindowFromDC(HDC dc) { return WinGdi_WindowOfDC(dc); }

bool WriteWindowPng(HWND h, const char* path) {
  TWnd* w = FindWnd(h);
  if (!w || !path || !ShownOnScreen(h)) return false;
  HWND top = TopLevelOf(h);
  // The whole top-level window is painted, since the picture is cut from its shared surface.
  PaintNow(top, true);
  RECT r;
  GetWindowRect(h, &r);
  POINT to = WindowOriginOnScreen(top);
  TWnd* t = FindWnd(top);
  RECT surface{0, 0, t->rect.right - t->rect.left, t->rect.bottom - t->rect.top};
  // On a 200 by 100 surface a child at {180, 10, 240, 40} is cut to {180, 10, 200, 40}; if nothing
  // remains, no file is written.
  RECT part = RectIntersect(RectOffset(r, -to.x, -to.y), surface);
  return !RectEmpty(part) && WinGdi_WriteSurfacePng(top, part, path);
}
