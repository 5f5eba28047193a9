// The themed form frame: what the XP style attaches at each look, the places
// of its buttons, icon and caption band, the window's shape, active and
// inactive cells, and the caption buttons under the mouse.
#include <gtest/gtest.h>
#include <memory>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "WinGdi.h"
#include "WinIcons.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WinXPFormTheme.h"
#include "XPThemeForm.h"

namespace xp_theme_form_tests {
namespace {
void Pump() { Application().ProcessMessages(); }

TThemeForm* ThemeOf(TCustomForm* form) {
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* t = dynamic_cast<TThemeForm*>(form->Components(i))) return t;
  return nullptr;
}

// A shown dialog after ApplyXPFormTheme.
struct TThemedDialog {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TThemedDialog(TFormBorderStyle style, TBorderIcons icons, int width = 300, int height = 200) {
    form->SetBorderStyle(style);
    form->BorderIcons = icons;
    form->SetCaption("Model");
    form->SetBounds(100, 80, width, height);
    ApplyXPFormTheme(form.get());
    form->Show();
    Pump();
  }
  HWND Handle() { return form->Handle(); }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetWindowDC(Handle());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(Handle(), dc);
    return c;
  }
  // A window point on the screen.
  POINT Screen(int x, int y) {
    RECT r;
    GetWindowRect(Handle(), &r);
    return {r.left + x, r.top + y};
  }
  void MoveTo(int x, int y) {
    POINT p = Screen(x, y);
    InjectMouseMove(0, p.x, p.y);
    Pump();
  }
};

POINT Centre(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

int CaptionFontHeight() { return TFormThemeData_WinXP::Instance().CaptionFontHeight(); }

TEST(XPThemeForm, DialogFrameAtLookOne) {
  controls_test::TLook look(1);
  TThemedDialog d(bsDialog, biSystemMenu | biHelp);
  TThemeForm* theme = ThemeOf(d.form.get());
  ASSERT_NE(theme, nullptr);
  const int fh = CaptionFontHeight(), c = fh + 12, s = fh + 3, w = d.form->Width();
  EXPECT_EQ(TFormThemeData_WinXP::Instance().GetMetric(tmCaptionHeight), c);
  const TThemeForm::TGeometry g = theme->Geometry();
  EXPECT_EQ(g.Close.left, w - 6 - s);
  EXPECT_EQ(g.Close.right - g.Close.left, s);
  EXPECT_EQ(g.Help.left, w - 6 - 2 * s - 2);
  EXPECT_TRUE(g.Icon.right <= g.Icon.left) << "a dialog shows no icon";
  EXPECT_TRUE(g.Minimize.right <= g.Minimize.left);
  EXPECT_EQ(g.Text.left, 8);
  // The band is C high: its last row is the caption cell's bottom edge, the
  // row below it the client area in the form's colour.
  EXPECT_EQ(d.Pixel(w / 2, c - 1), RGB(0, 25, 207));
  EXPECT_EQ(d.Pixel(w / 2, c), RGB(236, 233, 216));
  RECT client;
  GetClientRect(d.Handle(), &client);
  EXPECT_EQ(client.right, w - 8);
  EXPECT_EQ(client.bottom, d.form->Height() - c - 4);
  // The shape: the top corners cut round, the bottom ones square.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(d.Handle(), region), ERROR);
  for (int x = 0; x <= 4; ++x) EXPECT_FALSE(PtInRegion(region, x, 0)) << x;
  EXPECT_FALSE(PtInRegion(region, 0, 4));
  EXPECT_TRUE(PtInRegion(region, 5, 0));
  EXPECT_FALSE(PtInRegion(region, w - 1, 0));
  EXPECT_TRUE(PtInRegion(region, 0, d.form->Height() - 1));
  DeleteObject(region);
  WriteWindowPng(d.Handle(), "xpthemeform_dialog.png");
  // Inactive: the lower cells.
  SendMessageA(d.Handle(), WM_NCACTIVATE, 0, 0);
  EXPECT_EQ(d.Pixel(w / 2, c - 1), RGB(110, 135, 210));
  WriteWindowPng(d.Handle(), "xpthemeform_dialog_inactive.png");
}

// A form that takes the help style off its window (as a wizard dialog
// does) shows no help button, though its border icons ask for one.
TEST(XPThemeForm, AWindowWithoutTheHelpStyleShowsNoHelpButton) {
  controls_test::TLook look(1);
  TThemedDialog d(bsDialog, biSystemMenu | biHelp);
  ASSERT_TRUE(ThemeOf(d.form.get())->Geometry().Help.right > ThemeOf(d.form.get())->Geometry().Help.left);
  SetWindowLongPtrA(d.Handle(), GWL_EXSTYLE, GetWindowLongPtrA(d.Handle(), GWL_EXSTYLE) & ~LONG_PTR(WS_EX_CONTEXTHELP));
  const TThemeForm::TGeometry g = ThemeOf(d.form.get())->Geometry();
  EXPECT_TRUE(g.Help.right <= g.Help.left);
  EXPECT_EQ(g.Text.right, g.Close.left - 4);
}

TEST(XPThemeForm, SizeableWindowShowsThreeButtonsAndTheIcon) {
  controls_test::TLook look(1);
  TThemedDialog d(bsSizeable, biSystemMenu | biMinimize | biMaximize | biHelp, 360, 220);
  const TThemeForm::TGeometry g = ThemeOf(d.form.get())->Geometry();
  const int s = CaptionFontHeight() + 3, w = d.form->Width();
  EXPECT_EQ(g.Close.left, w - 6 - s);
  EXPECT_EQ(g.Maximize.left, w - 6 - 2 * s - 2);
  EXPECT_EQ(g.Minimize.left, w - 6 - 3 * s - 4);
  EXPECT_TRUE(g.Help.right <= g.Help.left) << "no help button beside minimize and maximize";
  EXPECT_EQ(g.Icon.left, 6);
  EXPECT_EQ(g.Icon.right - g.Icon.left, 16);
  EXPECT_EQ(g.Text.left, g.Icon.right + 4);
  EXPECT_EQ(g.Text.right, g.Minimize.left - 4);
  // With no icon of its own the window shows the program's, "MAINICON", brought
  // to 16 x 16: the white trace crosses its middle, its round corner lets the
  // caption through.
  ASSERT_NE(Application().Icon(), 0u);
  EXPECT_EQ(d.Pixel(g.Icon.left + 8, g.Icon.top + 8), RGB(255, 255, 255));
  EXPECT_EQ(d.Pixel(g.Icon.left, g.Icon.top), d.Pixel(g.Icon.left - 2, g.Icon.top));
  EXPECT_NE(d.Pixel(g.Icon.left + 3, g.Icon.top + 12), d.Pixel(g.Icon.left - 2, g.Icon.top + 12));
  WriteWindowPng(d.Handle(), "xpthemeform_sizeable_program_icon.png");
  // The window's small icon is drawn in the icon's place, at the place's size.
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
  for (int i = 0; i < 64; ++i) static_cast<uint32_t*>(bits)[i] = 0xFFC00000;  // opaque red
  ICONINFO info{1, 0, 0, 0, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  ASSERT_NE(icon, 0u);
  SendMessageA(d.Handle(), WM_SETICON, ICON_SMALL, LPARAM(icon));
  EXPECT_EQ(HICON(SendMessageA(d.Handle(), WM_GETICON, ICON_SMALL2, 0)), icon);
  ThemeOf(d.form.get())->PaintFrame(true);
  EXPECT_EQ(d.Pixel(g.Icon.left + 8, g.Icon.top + 8), RGB(192, 0, 0));
  EXPECT_EQ(d.Pixel(g.Icon.left + 15, g.Icon.top + 15), RGB(192, 0, 0));
  WriteWindowPng(d.Handle(), "xpthemeform_sizeable.png");
  SendMessageA(d.Handle(), WM_SETICON, ICON_SMALL, 0);
  DestroyIcon(icon);
}

TEST(XPThemeForm, OtherLooksAttachNothing) {
  for (int level : {0, 2}) {
    controls_test::TLook look(level);
    TThemedDialog d(bsDialog, biSystemMenu | biHelp);
    EXPECT_EQ(ThemeOf(d.form.get()), nullptr) << level;
    EXPECT_FALSE(d.form->WindowProc) << level;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(d.Handle(), region), ERROR) << "the layer's square frame at look " << level;
    DeleteObject(region);
  }
}

// The form's BorderWidth narrows the client area on every side, in the
// themed frame as in the layer's, and the band takes the form's colour.
TEST(XPThemeForm, BorderWidthNarrowsTheClientArea) {
  for (int level : {0, 1}) {
    controls_test::TLook look(level);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetBounds(100, 80, 300, 200);
    RECT plain;
    GetClientRect(form->Handle(), &plain);
    form->BorderWidth = 5;
    ApplyXPFormTheme(form.get());
    form->RecreateWnd();
    form->Show();
    Pump();
    RECT narrowed;
    GetClientRect(form->Handle(), &narrowed);
    const int height = level == 1 ? form->Height() - CaptionFontHeight() - 12 - 4 : plain.bottom;
    EXPECT_EQ(narrowed.right, (level == 1 ? 300 - 8 : plain.right) - 10) << level;
    EXPECT_EQ(narrowed.bottom, height - 10) << level;
    if (level == 1) {
      HDC dc = GetWindowDC(form->Handle());
      EXPECT_EQ(GetPixel(dc, 4 + 2, CaptionFontHeight() + 12 + 20), RGB(236, 233, 216)) << "the band";
      ReleaseDC(form->Handle(), dc);
    }
  }
}

TEST(XPThemeForm, CloseButtonActsOnReleaseOverIt) {
  controls_test::TLook look(1);
  TThemedDialog d(bsDialog, biSystemMenu | biHelp);
  TThemeForm* theme = ThemeOf(d.form.get());
  const TThemeForm::TGeometry g = theme->Geometry();
  const POINT close = Centre(g.Close), caption = Centre(g.Text);
  // Hit tests: the close button and the band.
  POINT s = d.Screen(close.x, close.y);
  EXPECT_EQ(SendMessageA(d.Handle(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)), HTCLOSE);
  s = d.Screen(caption.x, caption.y);
  EXPECT_EQ(SendMessageA(d.Handle(), WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)), HTCAPTION);
  // Hovering draws the hot cell.
  const COLORREF face = d.Pixel(g.Close.left + 2, close.y);
  d.MoveTo(close.x, close.y);
  EXPECT_EQ(theme->HotButton(), tbClose);
  EXPECT_NE(d.Pixel(g.Close.left + 2, close.y), face);
  WriteWindowPng(d.Handle(), "xpthemeform_close_hot.png");
  // Press, move off, release: nothing.
  InjectButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(theme->PressedButton(), tbClose);
  d.MoveTo(caption.x, caption.y);
  EXPECT_EQ(theme->PressedButton(), tbNone);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_TRUE(IsWindowVisible(d.Handle()));
  // Press, move off and back, release: SC_CLOSE closes the dialog.
  d.MoveTo(close.x, close.y);
  InjectButton(VK_LBUTTON, true);
  d.MoveTo(caption.x, caption.y);
  d.MoveTo(close.x, close.y);
  EXPECT_EQ(theme->PressedButton(), tbClose);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_FALSE(d.form->Visible());
}

TEST(XPThemeForm, HelpButtonAsksForContextHelp) {
  controls_test::TLook look(1);
  TThemedDialog d(bsDialog, biSystemMenu | biHelp);
  const POINT help = Centre(ThemeOf(d.form.get())->Geometry().Help);
  d.MoveTo(help.x, help.y);
  InjectButton(VK_LBUTTON, true);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(ContextHelpRequests(d.Handle()), 1);
  EXPECT_TRUE(IsWindowVisible(d.Handle()));
}

TEST(XPThemeForm, EnlargingSetsTheLargerRegionFirst) {
  controls_test::TLook look(1);
  TThemedDialog d(bsSizeable, biSystemMenu | biMinimize | biMaximize);
  RECT seenRegion{}, seenWindow{};
  auto themed = d.form->WindowProc;
  d.form->WindowProc = [&](TMessage& m) {
    themed(m);
    if (m.Msg != WM_WINDOWPOSCHANGING) return;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(d.Handle(), region);
    GetRgnBox(region, &seenRegion);
    DeleteObject(region);
    GetWindowRect(d.Handle(), &seenWindow);
  };
  const int w = d.form->Width(), h = d.form->Height();
  d.form->SetBounds(d.form->Left(), d.form->Top(), w + 40, h + 30);
  Pump();
  d.form->WindowProc = themed;
  EXPECT_EQ(seenRegion.right, w + 40);
  EXPECT_EQ(seenRegion.bottom, h + 30);
  EXPECT_EQ(seenWindow.right - seenWindow.left, w) << "the region came before the window grew";
  // Shrinking: the region follows at the next frame paint.
  d.form->SetBounds(d.form->Left(), d.form->Top(), w, h);
  Pump();
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  GetWindowRgn(d.Handle(), region);
  RECT box;
  GetRgnBox(region, &box);
  DeleteObject(region);
  EXPECT_EQ(box.right, w);
  EXPECT_EQ(box.bottom, h);
}
}  // namespace
}  // namespace xp_theme_form_tests
