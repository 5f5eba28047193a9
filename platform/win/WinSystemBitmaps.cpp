#include "WinSystemBitmaps.h"
#include "WinGdi.h"

namespace {
constexpr int kCell = 13;

// Rows: check boxes, radio buttons, then both greyed; columns: clear,
// checked, pushed, pushed and checked. A greyed row is disabled (clear,
// checked) for the check box in its first two cells, the radio button in the last two.
void DrawCheckBoxes(HDC dc) {
  const RECT all{0, 0, 4 * kCell, 3 * kCell};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const UINT columns[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
  const UINT greyed[4] = {DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED, DFCS_BUTTONRADIO,
                          DFCS_BUTTONRADIO | DFCS_CHECKED};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 3; ++row) {
      RECT cell{column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell};
      const UINT state = row == 0 ? DFCS_BUTTONCHECK | columns[column]
                         : row == 1 ? DFCS_BUTTONRADIO | columns[column]
                                    : greyed[column] | DFCS_INACTIVE;
      DrawFrameControl(dc, &cell, DFC_BUTTON, state);
    }
}

struct TSystemBitmap {
  WORD id;
  int width, height;
  void (*draw)(HDC dc);
};
constexpr TSystemBitmap kBitmaps[] = {
    {OBM_CHECKBOXES, 4 * kCell, 3 * kCell, DrawCheckBoxes},
};
}  // namespace

HBITMAP LoadSystemBitmap(WORD id) {
  for (const TSystemBitmap& b : kBitmaps) {
    if (b.id != id) continue;
    BITMAPINFO info{};
    info.bmiHeader = {40, b.width, -b.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return 0;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    b.draw(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
  }
  return 0;
}
