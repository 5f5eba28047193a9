#pragma once
// The GDI object table: pens, brushes, fonts, bitmaps and regions behind
// handles, and the stock objects that never go away.
#include <memory>

#include "WinGdi.h"
#include "WinRegion.h"
#include "WinSurface.h"

struct TPenObject {
  UINT style = PS_SOLID;  // with PS_GEOMETRIC for wide extended pens
  int width = 1;
  COLORREF color = 0;
};
struct TBrushObject {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<TSurface> pattern;  // a copy of the bitmap, as Windows keeps one
};
struct TBitmapObject {
  std::shared_ptr<TSurface> surface;
  bool dibSection = false;
  HDC selectedInto = 0;
};

struct TGdiObject {
  int type = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION
  bool stock = false;
  TPenObject pen;
  TBrushObject brush;
  LOGFONTA font{};
  TBitmapObject bitmap;
  TRegion region;
};

// DCs and objects draw their handles from one counter, so no two ever match.
uintptr_t NextGdiHandle();
HGDIOBJ AddGdiObject(TGdiObject object);
// The object of the handle when it is of that type (0: any type); else null.
TGdiObject* FindGdiObject(HGDIOBJ handle, int type = 0);
// A 1x1 monochrome bitmap every new memory DC holds until one is selected.
HBITMAP DefaultDCBitmap();
