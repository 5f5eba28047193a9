// The XP frame style.
#include "WinXPFormTheme.h"
#include <cstring>
#include "WinGdi.h"
#include "WinIcons.h"
#include "WinImageList.h"
#include "WinMetrics.h"
#include "XPGraphics.h"

// The caption height comes from the user's system settings, but the font is the style's own: it
// starts from the system caption font and only the face name and height are replaced, so weight
// and character set stay as the user has them.
TFormThemeData_WinXP::TFormThemeData_WinXP() {
  NONCLIENTMETRICSA metrics{};
  // Windows tells the structure's version by this size, so it must be set before the call.
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  systemCaptionHeight_ = metrics.iCaptionHeight;
  LOGFONTA lf = metrics.lfCaptionFont;
  // Copying one byte less than the array keeps the last byte for the terminator. strncpy fills the
  // rest with zeros, so nothing is left of the system font's name.
  std::strncpy(lf.lfFaceName, "Trebuchet MS", sizeof lf.lfFaceName - 1);
  // A negative height asks for characters 13 pixels high without the internal leading. The full
  // line height therefore differs, and is measured below rather than assumed.
  lf.lfHeight = -13;
  font_ = CreateFontIndirectA(&lf);
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  fontHeight_ = tm.tmHeight;
  // The font must leave the DC before the DC goes, since font_ lives on and is deleted only in the
  // destructor.
  SelectObject(dc, old);
  DeleteDC(dc);
}

TFormThemeData_WinXP::~TFormThemeData_WinXP() { DeleteObject(font_); }

TFormThemeData_WinXP& TFormThemeData_WinXP::Instance() {
  // Freed with the module, images and font with it.
  static std::unique_ptr<TFormThemeData_WinXP> instance = std::make_unique<TFormThemeData_WinXP>();
  return *instance;
}

int TFormThemeData_WinXP::GetMetric(int index) {
  switch (index) {
    case tmBorderWidth: return kBorderWidth;
    // The caption grows with the measured font: a line height of 18 gives 18 + 3 * 4 = 30 pixels.
    case tmCaptionHeight: return fontHeight_ + 3 * kBorderWidth;
    case tmCaptionTextHeight: return fontHeight_;
    case tmButtonGap: return 2;
    case tmCloseRightMargin: return 6;
    case tmButtonTopMargin: return 6;
    case tmButtonBottomMargin: return 3;
    case tmIconSize: return 16;
    case tmTextMarginNoIcon: return 8;
    case tmIconTextGap: return 4;
    case tmIconLeftMargin: return 2;
    // An index the style does not know measures 0 instead of failing.
    default: return 0;
  }
}

TColor TFormThemeData_WinXP::GetFormColor() { return TColor(RGB(236, 233, 216)); }
int TFormThemeData_WinXP::GetSystemCaptionHeight() { return systemCaptionHeight_; }

int TFormThemeData_WinXP::GetStateOffset(const TAlphaImage& image, int state, bool active) {
  // Cells are square and stacked, four active states first and the same four inactive below. With
  // a 21 pixel wide image, state 2 starts at 42 when active and at 21 * 6 = 126 when inactive. A
  // state must stay within 0 to 3, or an active one would land in the inactive cells.
  return image.Width() * (state + (active ? 0 : 4));
}

// Frame images hold two cells stacked, the active one on top.
void TFormThemeData_WinXP::DrawFramePart(const TAlphaImage& image, const TRect& centre, const TRect& r, HDC dc,
                                         bool active) {
  if (image.Empty()) return;
  // An image 60 pixels high has cells of 30: the active one is read from 0 to 30, the inactive one
  // from 30 to 60. The centre rectangle is the same for both, only the source moves.
  const int cell = image.Height() / 2, top = active ? 0 : cell;
  DrawBitmapNineGrid(r, centre, Rect(0, top, image.Width(), top + cell), false, image.Handle(), dc);
}

void TFormThemeData_WinXP::DrawButton(const TAlphaImage& back, const TAlphaImage& glyph, const TRect& r, HDC dc,
                                      int state, bool active) {
  // Background and glyph are tested apart, so one still draws when the other's image is empty.
  if (!back.Empty()) {
    const int top = GetStateOffset(back, state, active);
    DrawBitmapNineGrid(r, Rect(4, 4, 17, 17), Rect(0, top, back.Width(), top + back.Width()), true, back.Handle(), dc);
  }
  // The glyph is scaled into the button less 4 pixels on each side: a 21 by 21 button leaves 13 by
  // 13. A place of 8 pixels or less would leave no room, so the glyph is skipped. Its cell offset
  // comes from its own width, not the background's.
  if (!glyph.Empty() && r.right - r.left > 8 && r.bottom - r.top > 8)
    AlphaBlendBitmapTo(dc, r.left + 4, r.top + 4, r.right - r.left - 8, r.bottom - r.top - 8, glyph.Handle(), 0,
                       GetStateOffset(glyph, state, active), glyph.Width(), glyph.Width());
}

void TFormThemeData_WinXP::DrawFrameBottom(const TRect& r, HDC dc, bool active) {
  DrawFramePart(frameBottom_, Rect(4, 1, 45, 4), r, dc, active);
}
void TFormThemeData_WinXP::DrawCaptionBar(const TRect& r, HDC dc, bool active) {
  DrawFramePart(frameCaption_, Rect(27, 9, 31, 13), r, dc, active);
}
void TFormThemeData_WinXP::DrawFrameLeft(const TRect& r, HDC dc, bool active) {
  DrawFramePart(frameLeft_, Rect(1, 0, 4, 31), r, dc, active);
}
void TFormThemeData_WinXP::DrawFrameRight(const TRect& r, HDC dc, bool active) {
  DrawFramePart(frameRight_, Rect(1, 0, 4, 31), r, dc, active);
}
void TFormThemeData_WinXP::DrawCloseButton(const TRect& r, HDC dc, int state, bool active) {
  DrawButton(closeButton_, closeGlyph_, r, dc, state, active);
}
void TFormThemeData_WinXP::DrawHelpButton(const TRect& r, HDC dc, int state, bool active) {
  DrawButton(captionButton_, helpGlyph_, r, dc, state, active);
}
void TFormThemeData_WinXP::DrawMaximizeButton(const TRect& r, HDC dc, int state, bool active) {
  DrawButton(captionButton_, maxGlyph_, r, dc, state, active);
}
void TFormThemeData_WinXP::DrawMinimizeButton(const TRect& r, HDC dc, int state, bool active) {
  DrawButton(captionButton_, minGlyph_, r, dc, state, active);
}
void TFormThemeData_WinXP::DrawRestoreButton(const TRect& r, HDC dc, int state, bool active) {
  DrawButton(captionButton_, restoreGlyph_, r, dc, state, active);
}

void TFormThemeData_WinXP::DrawCaptionText(const TRect& r, HDC dc, const std::string& text, bool) {
  // Font, text colour and background mode all change below; saving the DC lets one RestoreDC put
  // them back for the caller.
  const int saved = SaveDC(dc);
  SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  const UINT flags = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;
  RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  SetTextColor(dc, RGB(10, 24, 131));
  // The shadow lies one pixel right and down and must be drawn first, so that the white text
  // covers it. DT_NOPREFIX keeps an ampersand in a title as a plain character.
  DrawTextA(dc, text.c_str(), -1, &shadow, flags);
  RECT place = r;
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextA(dc, text.c_str(), -1, &place, flags);
  RestoreDC(dc, saved);
}

void TFormThemeData_WinXP::DrawIcon(const TRect& r, HDC dc, HICON icon) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (!icon || w <= 0 || h <= 0) return;
  // A list of the place's size brings the icon to it, whatever size it was made at.
  HIMAGELIST list = ImageList_Create(w, h, ILC_COLOR32 | ILC_MASK, 1, 0);
  // AddIcon answers -1 on failure, and then nothing is drawn. The list holds its own copy of the
  // picture, so the icon stays the caller's to destroy.
  if (ImageList_AddIcon(list, icon) >= 0) ImageList_Draw(list, 0, dc, r.left, r.top, ILD_TRANSPARENT);
  ImageList_Destroy(list);
}

// The region returned belongs to the caller; nothing here keeps or deletes it. The bottom corners
// stay square.
HRGN TFormThemeData_WinXP::CreateFrameRegion(int width, int height) {
  // The top corners are cut round: pixels taken from each of rows 0 to 4.
  static constexpr int kCut[] = {5, 3, 2, 1, 1};
  HRGN region = CreateRectRgn(0, 0, width, height);
  for (int y = 0; y < 5; ++y) {
    // Each row loses a strip one pixel high at both ends. For a width of 200, row 0 loses columns
    // 0 to 4 and 195 to 199, while row 4 loses only columns 0 and 199.
    HRGN left = CreateRectRgn(0, y, kCut[y], y + 1), right = CreateRectRgn(width - kCut[y], y, width, y + 1);
    CombineRgn(region, region, left, RGN_DIFF);
    CombineRgn(region, region, right, RGN_DIFF);
    // CombineRgn has already written the result into region, so the strips are done with; kept,
    // they would leak ten GDI handles per call.
    DeleteObject(left);
    DeleteObject(right);
  }
  return region;
}
