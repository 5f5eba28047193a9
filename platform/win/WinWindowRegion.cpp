// Window regions: the shape a window keeps its painting and hit testing in.
#include "WinGdiObjects.h"
#include "WinPaint.h"
#include "WinWindowState.h"
#include "WinWindows.h"

int SetWindowRgn(HWND h, HRGN region, BOOL redraw) {
  TWnd* w = FindWnd(h);
  TGdiObject* o = region ? FindGdiObject(region, OBJ_REGION) : nullptr;
  if (!w || (region && !o)) return 0;
  if (w->region && w->region != region) DeleteObject(w->region);
  w->region = region;
  w->shape.Clear();
  if (o)
    for (const RECT& r : o->region.Rects()) w->shape.Add(r);
  if (redraw) {
    // What the old shape hid may show now: the parent repaints the place too.
    if (w->parent && w->parent != DesktopHandle())
      RedrawWindow(w->parent, &w->rect, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  }
  return 1;
}

int GetWindowRgn(HWND h, HRGN region) {
  TWnd* w = FindWnd(h);
  TGdiObject* target = FindGdiObject(region, OBJ_REGION);
  if (!w || !w->region || !target) return ERROR;
  return CombineRgn(region, w->region, 0, RGN_COPY);
}
