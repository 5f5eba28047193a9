#pragma once
// GDI: device contexts, objects, drawing, blits and text, with Windows'
// numbers and integer pixel rules.
#include "WinTypes.h"

// A brush handle or a system colour index + 1, as Windows takes it.
WINAPI_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
WINAPI_EXPORT BOOL InvertRect(HDC dc, const RECT* rect);
WINAPI_EXPORT DWORD GetSysColor(int index);
WINAPI_EXPORT HBRUSH GetSysColorBrush(int index);
// Sets system colours and tells every top-level window (WM_SYSCOLORCHANGE);
// false, nothing changed, when an index is unknown.
WINAPI_EXPORT BOOL SetSysColors(int count, const int* indices, const COLORREF* colors);

// ---- Records, as Windows lays them out.
using USHORT = uint16_t;
using ULONG = uint32_t;
using COLOR16 = USHORT;

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  void* bmBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth, biHeight;  // a negative height makes the rows top-down
  WORD biPlanes, biBitCount;
  DWORD biCompression, biSizeImage;
  LONG biXPelsPerMeter, biYPelsPerMeter;
  DWORD biClrUsed, biClrImportant;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  uintptr_t lbHatch;
};
struct TEXTMETRICA {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth, tmMaxCharWidth, tmWeight,
      tmOverhang, tmDigitizedAspectX, tmDigitizedAspectY;
  char tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  BYTE tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
};
struct BLENDFUNCTION {
  BYTE BlendOp, BlendFlags, SourceConstantAlpha, AlphaFormat;
};
struct TRIVERTEX {
  LONG x, y;
  COLOR16 Red, Green, Blue, Alpha;
};
struct GRADIENT_RECT {
  ULONG UpperLeft, LowerRight;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1, Vertex2, Vertex3;
};
struct DRAWTEXTPARAMS {
  UINT cbSize;
  int iTabLength, iLeftMargin, iRightMargin;
  UINT uiLengthDrawn;
};

// ---- Numbers.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE(c >> 8); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE(c >> 16); }

constexpr int GDI_ERROR = -1;
constexpr int OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_REGION = 8, OBJ_MEMDC = 10,
              OBJ_EXTPEN = 11;
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4, NULL_BRUSH = 5,
              HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11,
              ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14, SYSTEM_FIXED_FONT = 16,
              DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19;

constexpr UINT PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
               PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0xF, PS_GEOMETRIC = 0x10000;
constexpr UINT BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;

constexpr int TRANSPARENT = 1, OPAQUE = 2;
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
              R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
              R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
constexpr int ALTERNATE = 1, WINDING = 2;
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;

constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
                SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA,
                MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }

constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

constexpr DWORD BI_RGB = 0, BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

constexpr BYTE AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
constexpr ULONG GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2;

constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0, TA_BOTTOM = 8,
               TA_BASELINE = 24;
constexpr UINT ETO_OPAQUE = 2, ETO_CLIPPED = 4;
constexpr LONG FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
constexpr BYTE DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1;
constexpr BYTE DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0, FF_ROMAN = 0x10,
               FF_SWISS = 0x20, FF_MODERN = 0x30;
constexpr BYTE TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4;

constexpr UINT DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8, DT_WORDBREAK = 0x10,
               DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80, DT_NOCLIP = 0x100,
               DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000,
               DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
               DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000,
               DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000;

constexpr UINT BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8, EDGE_RAISED = 5,
               EDGE_SUNKEN = 10, EDGE_ETCHED = 6, EDGE_BUMP = 9;
constexpr UINT BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_TOPLEFT = 3, BF_BOTTOMRIGHT = 0xC,
               BF_RECT = 0xF, BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000,
               BF_MONO = 0x8000;

constexpr UINT DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONCHECK = 0, DFCS_BUTTONRADIOIMAGE = 1, DFCS_BUTTONRADIOMASK = 2, DFCS_BUTTONRADIO = 4,
               DFCS_BUTTON3STATE = 8, DFCS_BUTTONPUSH = 0x10;
constexpr UINT DFCS_SCROLLUP = 0, DFCS_SCROLLDOWN = 1, DFCS_SCROLLLEFT = 2, DFCS_SCROLLRIGHT = 3,
               DFCS_SCROLLCOMBOBOX = 5;
constexpr UINT DFCS_CAPTIONCLOSE = 0, DFCS_CAPTIONMIN = 1, DFCS_CAPTIONMAX = 2, DFCS_CAPTIONRESTORE = 3,
               DFCS_CAPTIONHELP = 4;
constexpr UINT DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_TRANSPARENT = 0x800,
               DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000;

constexpr int COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
              COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
              COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
              COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
              COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
              COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24, COLOR_HOTLIGHT = 26,
              COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28, COLOR_MENUHILIGHT = 29,
              COLOR_MENUBAR = 30, COLOR_DESKTOP = 1, COLOR_3DFACE = 15, COLOR_3DSHADOW = 16, COLOR_3DHIGHLIGHT = 20,
              COLOR_3DHILIGHT = 20, COLOR_BTNHILIGHT = 20;

constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, LOGPIXELSX = 88, LOGPIXELSY = 90;

// ---- Device contexts.
WINAPI_EXPORT HDC CreateCompatibleDC(HDC dc);
WINAPI_EXPORT BOOL DeleteDC(HDC dc);
WINAPI_EXPORT int SaveDC(HDC dc);
// A negative level counts back from the latest save.
WINAPI_EXPORT BOOL RestoreDC(HDC dc, int level);
WINAPI_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WINAPI_EXPORT HGDIOBJ GetCurrentObject(HDC dc, UINT type);
WINAPI_EXPORT int GetDeviceCaps(HDC dc, int index);
WINAPI_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF GetTextColor(HDC dc);
WINAPI_EXPORT COLORREF SetBkColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF GetBkColor(HDC dc);
WINAPI_EXPORT int SetBkMode(HDC dc, int mode);
WINAPI_EXPORT int GetBkMode(HDC dc);
WINAPI_EXPORT int SetROP2(HDC dc, int mode);
WINAPI_EXPORT int GetROP2(HDC dc);
WINAPI_EXPORT int SetPolyFillMode(HDC dc, int mode);
WINAPI_EXPORT int SetStretchBltMode(HDC dc, int mode);
WINAPI_EXPORT int GetStretchBltMode(HDC dc);
WINAPI_EXPORT UINT SetTextAlign(HDC dc, UINT align);
WINAPI_EXPORT UINT GetTextAlign(HDC dc);
WINAPI_EXPORT COLORREF SetDCBrushColor(HDC dc, COLORREF color);
WINAPI_EXPORT COLORREF SetDCPenColor(HDC dc, COLORREF color);
WINAPI_EXPORT BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
WINAPI_EXPORT BOOL GetViewportOrgEx(HDC dc, POINT* origin);
WINAPI_EXPORT BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
WINAPI_EXPORT BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
WINAPI_EXPORT BOOL GetWindowOrgEx(HDC dc, POINT* origin);
WINAPI_EXPORT BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
WINAPI_EXPORT BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old);
WINAPI_EXPORT BOOL GetBrushOrgEx(HDC dc, POINT* origin);
// Mapping modes: MM_TEXT (a unit a pixel) and MM_ANISOTROPIC (viewport over
// window extent per axis); the fixed metric modes are refused.
constexpr int MM_TEXT = 1, MM_ANISOTROPIC = 8;
WINAPI_EXPORT int SetMapMode(HDC dc, int mode);
WINAPI_EXPORT int GetMapMode(HDC dc);
WINAPI_EXPORT BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
WINAPI_EXPORT BOOL GetWindowExtEx(HDC dc, SIZE* size);
WINAPI_EXPORT BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
WINAPI_EXPORT BOOL GetViewportExtEx(HDC dc, SIZE* size);
WINAPI_EXPORT BOOL LPtoDP(HDC dc, POINT* points, int count);
WINAPI_EXPORT BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---- Objects.
WINAPI_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
WINAPI_EXPORT HPEN CreatePenIndirect(const LOGPEN* pen);
WINAPI_EXPORT HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
WINAPI_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
WINAPI_EXPORT HBRUSH CreateHatchBrush(int hatch, COLORREF color);
WINAPI_EXPORT HBRUSH CreatePatternBrush(HBITMAP bitmap);
WINAPI_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
WINAPI_EXPORT HFONT CreateFontIndirectA(const LOGFONTA* font);
WINAPI_EXPORT HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
// Planes times bits 1 makes a monochrome bitmap; bits (rows top-down, word-aligned) may be null.
WINAPI_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
WINAPI_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// 24- and 32-bit sections; *bits points at the rows (bottom-up for a positive height).
WINAPI_EXPORT HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                       DWORD offset);
WINAPI_EXPORT BOOL DeleteObject(HGDIOBJ object);
WINAPI_EXPORT int GetObjectA(HGDIOBJ object, int size, void* buffer);
WINAPI_EXPORT DWORD GetObjectType(HGDIOBJ object);
WINAPI_EXPORT HGDIOBJ GetStockObject(int index);
WINAPI_EXPORT BOOL GdiFlush();

// ---- Regions and clipping.
WINAPI_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT HRGN CreateRectRgnIndirect(const RECT* rect);
WINAPI_EXPORT HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
WINAPI_EXPORT HRGN CreateEllipticRgnIndirect(const RECT* rect);
WINAPI_EXPORT HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
WINAPI_EXPORT HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
WINAPI_EXPORT BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
WINAPI_EXPORT int CombineRgn(HRGN target, HRGN a, HRGN b, int mode);
WINAPI_EXPORT int OffsetRgn(HRGN region, int dx, int dy);
WINAPI_EXPORT int GetRgnBox(HRGN region, RECT* box);
WINAPI_EXPORT BOOL PtInRegion(HRGN region, int x, int y);
WINAPI_EXPORT BOOL RectInRegion(HRGN region, const RECT* rect);
WINAPI_EXPORT BOOL EqualRgn(HRGN a, HRGN b);
WINAPI_EXPORT BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
WINAPI_EXPORT BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
WINAPI_EXPORT BOOL InvertRgn(HDC dc, HRGN region);
WINAPI_EXPORT BOOL PaintRgn(HDC dc, HRGN region);
// Clip regions are in device units; a null region removes the clip.
WINAPI_EXPORT int SelectClipRgn(HDC dc, HRGN region);
WINAPI_EXPORT int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
WINAPI_EXPORT int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int OffsetClipRgn(HDC dc, int dx, int dy);
// 1 and the clip copied into region, 0 when the DC has none, -1 on error.
WINAPI_EXPORT int GetClipRgn(HDC dc, HRGN region);
WINAPI_EXPORT int GetClipBox(HDC dc, RECT* box);
WINAPI_EXPORT BOOL PtVisible(HDC dc, int x, int y);
WINAPI_EXPORT BOOL RectVisible(HDC dc, const RECT* rect);

// ---- Lines, shapes and fills (logical coordinates).
WINAPI_EXPORT COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
WINAPI_EXPORT BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
WINAPI_EXPORT COLORREF GetPixel(HDC dc, int x, int y);
WINAPI_EXPORT BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
WINAPI_EXPORT BOOL GetCurrentPositionEx(HDC dc, POINT* position);
WINAPI_EXPORT BOOL LineTo(HDC dc, int x, int y);
WINAPI_EXPORT BOOL Polyline(HDC dc, const POINT* points, int count);
WINAPI_EXPORT BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
WINAPI_EXPORT BOOL Polygon(HDC dc, const POINT* points, int count);
WINAPI_EXPORT BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
WINAPI_EXPORT BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
WINAPI_EXPORT int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
WINAPI_EXPORT BOOL DrawFocusRect(HDC dc, const RECT* rect);
WINAPI_EXPORT BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
WINAPI_EXPORT BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

// ---- Blits. The msimg32 exports have C names: callers bind them with GetProcAddress.
WINAPI_EXPORT BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
WINAPI_EXPORT BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                              DWORD rop);
WINAPI_EXPORT BOOL MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, HBITMAP mask,
                           int mx, int my, DWORD rop4);
extern "C" {
WINAPI_EXPORT BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                              BLENDFUNCTION blend);
WINAPI_EXPORT BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* meshes,
                                ULONG meshCount, ULONG mode);
WINAPI_EXPORT BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw,
                                  int sh, UINT transparent);
}

// ---- Text (8-bit text, Windows' Western code page).
WINAPI_EXPORT BOOL TextOutA(HDC dc, int x, int y, const char* text, int count);
WINAPI_EXPORT BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                               const int* dx);
WINAPI_EXPORT BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size);
WINAPI_EXPORT BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
WINAPI_EXPORT BOOL GetCharWidthA(HDC dc, UINT first, UINT last, int* widths);
WINAPI_EXPORT BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths);
WINAPI_EXPORT int GetTextFaceA(HDC dc, int size, char* face);
// Partial extents (the width of the first i + 1 characters) and how many fit in maxExtent.
WINAPI_EXPORT BOOL GetTextExtentExPointA(HDC dc, const char* text, int count, int maxExtent, int* fit, int* extents,
                                         SIZE* size);
// Answers the text's height; with DT_MODIFYSTRING the shortened text is written back.
WINAPI_EXPORT int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format);
WINAPI_EXPORT int DrawTextExA(HDC dc, char* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);

// ---- Wide text (UTF-16): drawn and measured as the Western code page has it,
// a character it lacks as '?'.
using WCHAR = char16_t;
WINAPI_EXPORT BOOL TextOutW(HDC dc, int x, int y, const WCHAR* text, int count);
WINAPI_EXPORT BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                               const int* dx);
WINAPI_EXPORT BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
WINAPI_EXPORT BOOL GetTextExtentExPointW(HDC dc, const WCHAR* text, int count, int maxExtent, int* fit, int* extents,
                                         SIZE* size);
WINAPI_EXPORT int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format);
WINAPI_EXPORT int DrawTextExW(HDC dc, WCHAR* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);

// ---- World transforms: the identity and the two quarter turns (eM11 0,
// eM12 1, eM21 -1, eM22 0 and its inverse), shifted by whole pixels; any other
// transform is refused. Clip regions stay in device units.
using FLOAT = float;
struct XFORM {
  FLOAT eM11, eM12, eM21, eM22, eDx, eDy;
};
constexpr int GM_COMPATIBLE = 1, GM_ADVANCED = 2;
constexpr DWORD MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3;
WINAPI_EXPORT int SetGraphicsMode(HDC dc, int mode);
WINAPI_EXPORT int GetGraphicsMode(HDC dc);
// Only in GM_ADVANCED.
WINAPI_EXPORT BOOL SetWorldTransform(HDC dc, const XFORM* xform);
WINAPI_EXPORT BOOL GetWorldTransform(HDC dc, XFORM* xform);
WINAPI_EXPORT BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);

// ---- Character ABC widths: A the space before the glyph's ink, B the ink,
// C the space after it; A + B + C is the advance the text calls use.
struct ABC {
  int abcA;
  UINT abcB;
  int abcC;
};
WINAPI_EXPORT BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths);
// Characters the Western code page lacks measure as '?', as they are drawn.
WINAPI_EXPORT BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, ABC* widths);

// ---- Enhanced metafiles. A metafile DC records the picture of its frame in
// reference-device pixels (the screen's); the file holds that picture as a
// header, one stretched-DIB record and the end record, in the standard record
// layout, so other readers open it too. Playing understands those records
// and skips the others.
using HENHMETAFILE = uintptr_t;
struct RECTL {
  LONG left, top, right, bottom;
};
struct SIZEL {
  LONG cx, cy;
};
struct ENHMETAHEADER {
  DWORD iType, nSize;
  RECTL rclBounds, rclFrame;  // device pixels; .01 mm, both inclusive
  DWORD dSignature, nVersion, nBytes, nRecords;
  WORD nHandles, sReserved;
  DWORD nDescription, offDescription, nPalEntries;
  SIZEL szlDevice, szlMillimeters;
  DWORD cbPixelFormat, offPixelFormat, bOpenGL;
  SIZEL szlMicrometers;
};
constexpr DWORD EMR_HEADER = 1, EMR_EOF = 14, EMR_STRETCHDIBITS = 81, ENHMETA_SIGNATURE = 0x464D4520;
// frame: .01 mm, null for the reference device's whole screen; the file is
// written when the metafile is closed (null: kept in memory).
WINAPI_EXPORT HDC CreateEnhMetaFileA(HDC reference, const char* fileName, const RECT* frame, const char* description);
WINAPI_EXPORT HENHMETAFILE CloseEnhMetaFile(HDC dc);
// A copy under fileName (null: in memory); 0 when the file cannot be written.
WINAPI_EXPORT HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, const char* fileName);
// 0 for a file that is not a whole, well-formed enhanced metafile.
WINAPI_EXPORT HENHMETAFILE GetEnhMetaFileA(const char* fileName);
WINAPI_EXPORT UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
WINAPI_EXPORT UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data);
// The frame is stretched onto rect (logical units of dc).
WINAPI_EXPORT BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
WINAPI_EXPORT BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
