// Stand-ins for the drawing layer: removed when the drawing layer lands.
// They draw nothing and answer 0 or false; window DCs are counted handles.
#include "WinGdi.h"
#include "WinWindowDC.h"

namespace {
HDC& NextDC() {
  static HDC next = 0x4443000;
  return next;
}
}  // namespace

HDC WinGdi_CreateWindowDC(HWND, const TWindowDCTarget&) { return ++NextDC(); }
int WinGdi_DeleteWindowDC(HDC) { return 0; }
HWND WinGdi_WindowOfDC(HDC) { return 0; }
void WinGdi_DropWindowSurface(HWND) {}
bool WinGdi_WriteSurfacePng(HWND, const RECT&, const char*) { return false; }
std::vector<RECT> WinGdi_RegionRects(HRGN) { return {}; }
bool WinGdi_SetRegionRects(HRGN, const std::vector<RECT>&) { return false; }

int FillRect(HDC, const RECT*, HBRUSH) { return 0; }
BOOL PatBlt(HDC, int, int, int, int, DWORD) { return 0; }
BOOL InvertRect(HDC, const RECT*) { return 0; }
DWORD GetSysColor(int) { return 0; }
HBRUSH GetSysColorBrush(int) { return 0; }
