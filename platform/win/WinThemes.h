#pragma once
// A visual-styles stand-in: theme handles over our own flat artwork (the
// class table of WinThemeClasses.cpp), and the switch that turns visual
// styles on and off for the process. Results are HRESULTs: 0 on success,
// a negative code on failure.
#include "WinGdi.h"
#include "WinUser.h"

using HTHEME = uintptr_t;
using HRESULT = int32_t;
constexpr HRESULT E_INVALIDARG = int32_t(0x80070057u), E_HANDLE = int32_t(0x80070006u),
                  E_PROP_ID_UNSUPPORTED = int32_t(0x80070490u);

enum THEMESIZE { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };
constexpr int TMT_BORDERCOLOR = 3801, TMT_FILLCOLOR = 3802, TMT_TEXTCOLOR = 3803, TMT_GLYPHCOLOR = 3825;
constexpr DWORD DTT_GRAYED = 0x1;  // DrawThemeText: the grey text of a disabled part

// The edit class "EDIT".
constexpr int EP_EDITTEXT = 1;
constexpr int ETS_NORMAL = 1, ETS_HOT = 2, ETS_SELECTED = 3, ETS_DISABLED = 4, ETS_FOCUSED = 5, ETS_READONLY = 6;

// The combo box class "COMBOBOX": its drop-down button.
constexpr int CP_DROPDOWNBUTTON = 1;
constexpr int CBXS_NORMAL = 1, CBXS_HOT = 2, CBXS_PRESSED = 3, CBXS_DISABLED = 4;

// The button class "BUTTON": push button, radio button, check box, group box.
constexpr int BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3, BP_GROUPBOX = 4;
constexpr int PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3, PBS_DISABLED = 4, PBS_DEFAULTED = 5;
// Radio states 1..8 and check states 1..12: normal, hot, pressed, disabled
// for each value in turn (unchecked, checked, mixed).
constexpr int GBS_NORMAL = 1, GBS_DISABLED = 2;

// The tab class "TAB": tab items (plain, at the left edge, at the right edge,
// alone), the same four as top tabs, and the pane under the pages.
constexpr int TABP_TABITEM = 1, TABP_TABITEMLEFTEDGE = 2, TABP_TABITEMRIGHTEDGE = 3, TABP_TABITEMBOTHEDGE = 4,
              TABP_TOPTABITEM = 5, TABP_TOPTABITEMLEFTEDGE = 6, TABP_TOPTABITEMRIGHTEDGE = 7,
              TABP_TOPTABITEMBOTHEDGE = 8, TABP_PANE = 9;
constexpr int TIS_NORMAL = 1, TIS_HOT = 2, TIS_SELECTED = 3, TIS_DISABLED = 4, TIS_FOCUSED = 5;

// The scroll-bar class "SCROLLBAR": the arrow buttons (sixteen states: up,
// down, left, right, each normal, hot, pressed, disabled), the thumbs, the
// tracks either side of them and the grippers on the thumbs (four states each).
constexpr int SBP_ARROWBTN = 1, SBP_THUMBBTNHORZ = 2, SBP_THUMBBTNVERT = 3, SBP_LOWERTRACKHORZ = 4,
              SBP_UPPERTRACKHORZ = 5, SBP_LOWERTRACKVERT = 6, SBP_UPPERTRACKVERT = 7, SBP_GRIPPERHORZ = 8,
              SBP_GRIPPERVERT = 9;
constexpr int ABS_UPNORMAL = 1, ABS_DOWNNORMAL = 5, ABS_LEFTNORMAL = 9, ABS_RIGHTNORMAL = 13;
constexpr int SCRBS_NORMAL = 1, SCRBS_HOT = 2, SCRBS_PRESSED = 3, SCRBS_DISABLED = 4;

// Visual styles are off at start. Switching them sends WM_THEMECHANGED to
// every top-level window (AllocateHWnd's too) and repaints the windows.
WINAPI_EXPORT void SetVisualStyles(BOOL on);
WINAPI_EXPORT BOOL IsThemeActive();
WINAPI_EXPORT BOOL IsAppThemed();

// classList: class names separated by ';', ignoring case; the first the
// table knows is opened. 0 when none is known or visual styles are off.
WINAPI_EXPORT HTHEME OpenThemeData(HWND window, const WCHAR* classList);
WINAPI_EXPORT HRESULT CloseThemeData(HTHEME theme);

// The part in its state over rect, clipped to clip when given.
WINAPI_EXPORT HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                                          const RECT* clip);
// What the window's parent shows under it (WM_ERASEBKGND, then
// WM_PRINTCLIENT to the parent) into the window's DC, limited to rect (the
// window's client coordinates) when given. E_INVALIDARG for a window that is
// not a child.
WINAPI_EXPORT HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);
WINAPI_EXPORT BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state);
WINAPI_EXPORT HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* color);
// TS_MIN: the least the part can be drawn at; TS_TRUE: its own size, for a
// stretching part the rectangle's (when given); TS_DRAW: what drawing it
// over the rectangle covers.
WINAPI_EXPORT HRESULT GetThemePartSize(HTHEME theme, HDC dc, int part, int state, const RECT* rect, THEMESIZE kind,
                                       SIZE* size);
// The part's inside, where its text or content goes.
WINAPI_EXPORT HRESULT GetThemeBackgroundContentRect(HTHEME theme, HDC dc, int part, int state, const RECT* bounds,
                                                    RECT* content);
// Text in the DC's font and the state's text colour, with DrawTextW's
// flags, on a transparent background; count -1 for a terminated text.
WINAPI_EXPORT HRESULT DrawThemeText(HTHEME theme, HDC dc, int part, int state, const WCHAR* text, int count,
                                    DWORD flags, DWORD flags2, const RECT* rect);
// The rectangle the text would take (DrawTextW's DT_CALCRECT) from bounds'
// top-left, or from (0, 0) without bounds.
WINAPI_EXPORT HRESULT GetThemeTextExtent(HTHEME theme, HDC dc, int part, int state, const WCHAR* text, int count,
                                         DWORD flags, const RECT* bounds, RECT* extent);
