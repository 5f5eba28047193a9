/*
 * Answers metric and parameter queries from two constant tables searched from the top, so the real
 * display has no influence and no state is kept between calls. The work area and the non-client
 * metrics are records, not single numbers, and are built in code before the parameter table is
 * tried. The screen-dependent values share the constants below, so a new screen size reaches both
 * kinds of query. An unknown metric looks the same as one whose value is 0, whereas an unknown
 * parameter is told by the False result.
 */
#include "WinMetrics.h"
#include <cstring>

namespace {
// The work area ends at 1024 - 30 = 994. The full-screen client height also takes off the caption,
// 1024 - 30 - 19 = 975; that 19 is written out in the table, so it must change along with
// SM_CYCAPTION.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024, kTaskBar = 30;

// One row of either table. The SM_ and SPI_ numbers overlap (SM_CXBORDER and SPI_GETBORDER are
// both 5), so the two tables cannot be merged. If an index were listed twice, the first row would
// win.
struct TMetric {
  int Index, Value;
};
// The classic scheme at 96 dpi.
constexpr TMetric kMetrics[] = {{SM_CXSCREEN, kScreenWidth},
                                {SM_CYSCREEN, kScreenHeight},
                                {SM_CXVSCROLL, 17},
                                {SM_CYHSCROLL, 17},
                                {SM_CYCAPTION, 19},
                                {SM_CXBORDER, 1},
                                {SM_CYBORDER, 1},
                                {SM_CXDLGFRAME, 3},
                                {SM_CYDLGFRAME, 3},
                                {SM_CYVTHUMB, 17},
                                {SM_CXHTHUMB, 17},
                                {SM_CXICON, 32},
                                {SM_CYICON, 32},
                                {SM_CXCURSOR, 32},
                                {SM_CYCURSOR, 32},
                                {SM_CYMENU, 19},
                                {SM_CXFULLSCREEN, kScreenWidth},
                                {SM_CYFULLSCREEN, kScreenHeight - kTaskBar - 19},
                                {SM_MOUSEPRESENT, 1},
                                {SM_CYVSCROLL, 17},
                                {SM_CXHSCROLL, 17},
                                {SM_SWAPBUTTON, 0},
                                {SM_CXMIN, 112},
                                {SM_CYMIN, 27},
                                {SM_CXSIZE, 18},
                                {SM_CYSIZE, 18},
                                {SM_CXFRAME, 4},
                                {SM_CYFRAME, 4},
                                {SM_CXMINTRACK, 112},
                                {SM_CYMINTRACK, 27},
                                {SM_CXDOUBLECLK, 4},
                                {SM_CYDOUBLECLK, 4},
                                {SM_CXICONSPACING, 75},
                                {SM_CYICONSPACING, 75},
                                {SM_MENUDROPALIGNMENT, 0},
                                {SM_CMOUSEBUTTONS, 3},
                                {SM_CXEDGE, 2},
                                {SM_CYEDGE, 2},
                                {SM_CXSMICON, 16},
                                {SM_CYSMICON, 16},
                                {SM_CYSMCAPTION, 16},
                                {SM_CXSMSIZE, 15},
                                {SM_CYSMSIZE, 15},
                                {SM_CXMENUSIZE, 18},
                                {SM_CYMENUSIZE, 18},
                                {SM_CXMAXTRACK, kScreenWidth + 12},
                                {SM_CYMAXTRACK, kScreenHeight + 12},
                                {SM_CXMAXIMIZED, kScreenWidth + 8},
                                {SM_CYMAXIMIZED, kScreenHeight - kTaskBar + 8},
                                {SM_CXDRAG, 4},
                                {SM_CYDRAG, 4},
                                {SM_CXMENUCHECK, 13},
                                {SM_CYMENUCHECK, 13},
                                {SM_MOUSEWHEELPRESENT, 1},
                                {SM_XVIRTUALSCREEN, 0},
                                {SM_YVIRTUALSCREEN, 0},
                                {SM_CXVIRTUALSCREEN, kScreenWidth},
                                {SM_CYVIRTUALSCREEN, kScreenHeight},
                                {SM_CMONITORS, 1},
                                {SM_SAMEDISPLAYFORMAT, 1},
                                {SM_CXFOCUSBORDER, 1},
                                {SM_CYFOCUSBORDER, 1},
                                {SM_REMOTESESSION, 0}};

// Parameters answered as one number (BOOL, UINT or int).
constexpr TMetric kParameters[] = {{SPI_GETBORDER, 1},
                                   {SPI_GETKEYBOARDCUES, 0},
                                   {SPI_GETFLATMENU, 0},
                                   {SPI_GETDROPSHADOW, 0},
                                   {SPI_GETMENUSHOWDELAY, 400},
                                   {SPI_GETWHEELSCROLLLINES, 3},
                                   {SPI_GETKEYBOARDDELAY, 1},
                                   {SPI_GETKEYBOARDSPEED, 31},
                                   {SPI_GETMOUSEHOVERTIME, 400},
                                   {SPI_GETMOUSEHOVERWIDTH, 4},
                                   {SPI_GETMOUSEHOVERHEIGHT, 4},
                                   {SPI_GETFONTSMOOTHING, 0},
                                   {SPI_GETCOMBOBOXANIMATION, 0},
                                   {SPI_GETLISTBOXSMOOTHSCROLLING, 0},
                                   {SPI_GETGRADIENTCAPTIONS, 0},
                                   {SPI_GETMENUANIMATION, 0},
                                   {SPI_GETTOOLTIPANIMATION, 0},
                                   {SPI_GETUIEFFECTS, 0},
                                   {SPI_GETDRAGFULLWINDOWS, 1},
                                   {SPI_GETSNAPTODEFBUTTON, 0}};

// Starts from a zeroed record, so the fields not set here keep their defaults. The height is
// negative because it measures the characters without their internal leading: 8 * 96 / 72 = 10.67,
// rounded to 11.
LOGFONTA SystemFont(bool bold) {
  LOGFONTA f{};
  f.lfHeight = -11;  // 8 points at 96 dpi
  f.lfWeight = bold ? 700 : 400;
  std::strcpy(f.lfFaceName, "Tahoma");
  return f;
}
}  // namespace

// A linear search through the table; the 0 after the loop cannot be told from a listed 0 such as
// SM_SWAPBUTTON.
int GetSystemMetrics(int index) {
  for (const TMetric& m : kMetrics)
    if (m.Index == index) return m.Value;
  return 0;
}

// The second and last parameters are ignored. Record answers are handled first, then the table of
// single numbers. On a False result the caller's buffer is left untouched.
BOOL SystemParametersInfoA(UINT action, UINT, void* out, UINT) {
  // Every answer goes through this pointer, so without it even a known action fails.
  if (!out) return 0;
  if (action == SPI_GETWORKAREA) {
    *static_cast<RECT*>(out) = {0, 0, kScreenWidth, kScreenHeight - kTaskBar};
    return 1;
  }
  if (action == SPI_GETNONCLIENTMETRICS) {
    auto* m = static_cast<NONCLIENTMETRICSA*>(out);
    // The caller must fill in cbSize beforehand. Two sizes are accepted, with and without the
    // trailing iPaddedBorderWidth; with any other, the layout the caller expects is unknown and
    // nothing is written.
    UINT size = m->cbSize;
    if (size != sizeof(NONCLIENTMETRICSA) && size != sizeof(NONCLIENTMETRICSA) - sizeof(int)) return 0;
    // Built in full here and copied out by the caller's size, so the shorter record is not written
    // past its end. The padded border stays 0.
    NONCLIENTMETRICSA n{};
    n.cbSize = size;
    n.iBorderWidth = 1;
    // Scroll bar, caption and menu sizes here are each one less than the matching metrics in
    // kMetrics (16 against 17, 18 against 19), so a change to one set needs the same change in the
    // other.
    n.iScrollWidth = n.iScrollHeight = 16;
    n.iCaptionWidth = n.iCaptionHeight = 18;
    n.lfCaptionFont = SystemFont(true);
    n.iSmCaptionWidth = 12;
    n.iSmCaptionHeight = 15;
    n.lfSmCaptionFont = SystemFont(true);
    n.iMenuWidth = n.iMenuHeight = 18;
    n.lfMenuFont = n.lfStatusFont = n.lfMessageFont = SystemFont(false);
    std::memcpy(m, &n, size);
    return 1;
  }
  // High contrast is answered with a structure of its own, not with one number, so it does not
  // belong in the table below.
  if (action == SPI_GETHIGHCONTRAST) return 0;
  for (const TMetric& p : kParameters)
    if (p.Index == int(action)) {
      // BOOL, UINT and int answers are all four bytes.
      *static_cast<int*>(out) = p.Value;
      return 1;
    }
  return 0;
}

// In milliseconds.
UINT GetDoubleClickTime() { return 500; }
