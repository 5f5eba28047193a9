// The control base and look levels: the level and colour table for each
// system the layer can stand in for, the shared layout and background
// routines, the modification message, printing through the redirected
// window DC and the system-colour images' registry.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include "ClientHolder.h"
#include "ControlsTestSupport.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "RT_Hooks.h"
#include "Themes.h"
#include "WinGdi.h"
#include "WinLook.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WindowDC.h"
#include "XPControls.h"

namespace xp_controls_tests {
namespace {
using controls_test::NewBitmap;

// Each test leaves the classic system it found.
using controls_test::TLook;

void Pump() { Application().ProcessMessages(); }

// Resolves system-colour values to plain RGB first, so a table entry compares the same whether it
// holds a literal colour or a system-colour index.
COLORREF Rgb(TColor c) { return ColorToRGB(c); }

// A 32-bit DIB in a memory DC, filled with one colour.
struct TMemoryDC {
  HDC dc = CreateCompatibleDC(0);
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  TMemoryDC(int w, int h, COLORREF fill) {
    BITMAPINFO info{};
    // The negative height makes the DIB top-down, so row 0 is the top row; 40 is the size of the
    // header itself, and the 32-bit format needs no colour table.
    info.bmiHeader = {40, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The DC's original bitmap is kept because the destructor has to select it back: a bitmap
    // still selected into a DC can't be deleted.
    old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  ~TMemoryDC() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// The two colours differ so that a single pixel tells whether the non-client painting or the
// client painting reached it last.
constexpr COLORREF kFrame = RGB(255, 0, 0), kClient = RGB(255, 255, 255);

// Frames itself in WM_NCPAINT through the module's GetWindowDC entry, as the
// class library's non-client painting asks for its DC; holds a value.
class TFramingProbe : public TXPCustomControl {
public:
  using TXPCustomControl::TXPCustomControl;
  bool modified = false;
  int cleared = 0;
  bool GetModified() override { return modified; }
  void ClearModified() override { ++cleared; }
  // Takes over WM_NCPAINT completely, without the inherited handling, and hands every other
  // message on. The DC comes from VclGetWindowDC rather than GetWindowDC, because that entry is
  // the one the print redirection hooks; a direct call would bypass what the printing test
  // measures.
  void Dispatch(TMessage& m) override {
    if (m.Msg != WM_NCPAINT) return TXPCustomControl::Dispatch(m);
    HDC dc = VclGetWindowDC(Handle());
    // A window DC has its origin at the window's corner, so this rectangle is the whole window and
    // pixel (0, 0) belongs to the frame.
    const RECT all{0, 0, Width(), Height()};
    HBRUSH brush = CreateSolidBrush(kFrame);
    FrameRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(Handle(), dc);
  }

protected:
  // Fills the whole client area. The control has no real border, so this covers the corner pixel
  // too unless the frame is drawn into the same DC afterwards.
  void Paint() override {
    Canvas()->Brush()->SetColor(TColor(kClient));
    Canvas()->FillRect(ClientRect());
  }
};

// A form with a panel of one colour and a control on it.
template <class Control>
struct TPanelForm {
  // The form owns the panel and the control, so deleting the form in the destructor frees all
  // three; neither of the others may be deleted separately.
  TForm* form = new TForm(nullptr);
  TPanel* panel = new TPanel(form);
  Control* control = new Control(form);
  explicit TPanelForm(COLORREF panelColour) {
    form->SetClientSize(160, 100);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 160, 100);
    panel->BevelOuter = bvNone;
    panel->SetColor(TColor(panelColour));
    control->SetParent(panel);
    control->SetBounds(20, 10, 60, 40);
    form->Show();
    Pump();
  }
  ~TPanelForm() { delete form; }
};

// Plays a memory writer that fails: it reports zero bytes written and returns false, which lets a
// test see what happens when the hook can't be patched in. The count pointer may be null.
BOOL RefusingWriter(HANDLE, void*, const void*, size_t, size_t* written) {
  if (written) *written = 0;
  return 0;
}
}  // namespace

TEST(XPLookLevel, FollowsTheSystemTheVisualStylesAndTheHostsPreference) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Each row gives the pretended system, the visual-styles preference and the expected results.
  // System 1 is the only one before XP, and the only one where the preference alone raises the
  // level. Only level 1 brings fixed colours and a fixed button size of 17; levels 0 and 2 take
  // theirs from the system.
  struct {
    int system;
    bool luna;
    int level;
    COLORREF face, window, border;
    int scrollButton;
  } cases[] = {
      // Windows 2000 with the preference on: the library's own look.
      {1, true, 1, RGB(239, 235, 222), RGB(255, 255, 255), RGB(196, 195, 191), 17},
      {1, false, 0, face, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW), GetSystemMetrics(SM_CXHSCROLL)},
      // XP with the classic theme: classic even with the preference on.
      {0, true, 0, face, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW), GetSystemMetrics(SM_CXHSCROLL)},
      {2, false, 2, face, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW), GetSystemMetrics(SM_CXHSCROLL)},
  };
  // Pins the classic face colour, so the rows expecting the system's face can't match level 1's
  // (239, 235, 222) by accident.
  EXPECT_EQ(face, RGB(212, 208, 200));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << " luna " << c.luna);
    TLook look(c.system, c.luna);
    EXPECT_EQ(GetXPLookLevel(), c.level);
    EXPECT_EQ(IsWindowsXPOrLater(), c.system != 1);
    const TXPColorTable& t = XPColors();
    EXPECT_EQ(Rgb(t.XPFaceColor), c.face);
    EXPECT_EQ(Rgb(t.XPWindowColor), c.window);
    EXPECT_EQ(Rgb(t.XPBorderColor), c.border);
    EXPECT_EQ(t.XPScrollButtonSize, c.scrollButton);
  }
}

TEST(XPLookLevel, EditColoursComeFromTheThemeOnlyWhenItDraws) {
  // An unlikely colour passed in both out parameters; finding it again afterwards proves that the
  // routine did not write to them.
  const TColor untouched = TColor(RGB(1, 2, 3));
  // Disabled wins over read-only: both disabled rows expect ETS_DISABLED, and the read-only state
  // counts only while the control is enabled.
  struct {
    bool enabled, readOnly;
    int state;
  } cases[] = {
      {false, false, ETS_DISABLED}, {false, true, ETS_DISABLED}, {true, false, ETS_NORMAL}, {true, true, ETS_READONLY}};
  for (int system : {0, 2}) {
    TLook look(system, true);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "system " << system << " state " << c.state);
      TColor fill = untouched, text = untouched;
      GetThemeEditColors(c.enabled, c.readOnly, fill, text);
      // With system 0 the theme does not draw, so a caller keeps whatever colours it passed in and
      // must set its defaults before the call.
      if (system != 2) {
        EXPECT_EQ(fill, untouched);
        EXPECT_EQ(text, untouched);
        continue;
      }
      // The expected colours are read from the theme itself with the same part and state, so the
      // test holds for whatever theme data is installed.
      HTHEME edit = OpenThemeData(0, u"EDIT");
      COLORREF wantFill = 0, wantText = 0;
      ASSERT_EQ(GetThemeColor(edit, EP_EDITTEXT, c.state, TMT_FILLCOLOR, &wantFill), 0);
      ASSERT_EQ(GetThemeColor(edit, EP_EDITTEXT, c.state, TMT_TEXTCOLOR, &wantText), 0);
      CloseThemeData(edit);
      EXPECT_EQ(COLORREF(fill), wantFill);
      EXPECT_EQ(COLORREF(text), wantText);
    }
  }
}

TEST(XPControlsRoutines, GlyphAndCaptionLayout) {
  std::unique_ptr<TBitmap> bitmap(NewBitmap(8, 8));
  TCanvas* canvas = bitmap->Canvas();
  TFont font;
  // A caption 40 pixels wide in this font.
  std::string caption;
  // Searches for a letter and a repeat count that measure exactly 40 pixels, as the expected
  // positions below rest on that width. A letter that advances 5 pixels would do with 8 copies.
  // The assertion after the loops stops the test if no combination fits.
  for (char letter = 'a'; letter <= 'z' && caption.empty(); ++letter)
    for (int n = 1; n <= 20; ++n) {
      SIZE size{};
      MeasureXPText(canvas, Rect(0, 0, 1000, 100), Utf8ToWide(std::string(size_t(n), letter)), size, 0, 0, &font);
      if (size.cx == 40) caption.assign(size_t(n), letter);
    }
  ASSERT_FALSE(caption.empty());
  // In a client 100 wide, a 16-pixel glyph and the 40-pixel text leave 44, and a third of that is
  // 14: the glyph starts at 14 and the text at 14 + 16 + 14 = 44. With a fixed margin of 4 the
  // glyph ends at 20, and the text is centred in the remaining 80, at 40. With margin 2 and
  // spacing 3 the text starts at 2 + 16 + 3 = 21.
  struct {
    const char* what;
    TRect client;
    TPoint glyph;
    int layout, margin, spacing;
    int glyphX, glyphY, textLeft;  // -1: not checked
    TPoint total;
  } cases[] = {
      {"automatic: a third each", Rect(0, 0, 100, 30), {16, 16}, 0, -1, -1, 14, 7, 44, {56, 16}},
      {"glyph right", Rect(0, 0, 100, 30), {16, 16}, 1, -1, -1, 70, 7, 16, {56, 16}},
      {"no glyph: the text centred", Rect(0, 0, 100, 30), {0, 0}, 0, -1, -1, 30, -1, 30, {40, -1}},
      {"fixed margin, automatic spacing", Rect(0, 0, 100, 30), {16, 16}, 0, 4, -1, 4, 7, 40, {80, 16}},
      {"fixed both", Rect(0, 0, 100, 30), {16, 16}, 0, 2, 3, 2, 7, 21, {-7, -7}},
      {"moved with the client", Rect(10, 20, 110, 50), {16, 16}, 0, -1, -1, 24, 27, 54, {56, 16}},
      {"glyph above: centred across", Rect(0, 0, 100, 60), {16, 16}, 2, -1, -1, 42, -1, 30, {40, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The total starts at -7 because the routine leaves it alone when margin and spacing are both
    // fixed; that row expects the -7 back.
    TPoint total{-7, -7}, glyph{}, spare{};
    TRect text{};
    CalcGlyphCaptionLayout(canvas, c.client, &font, caption, c.glyph, c.layout, c.margin, c.spacing, total, glyph, text,
                           0);
    EXPECT_EQ(glyph.x, c.glyphX);
    if (c.glyphY >= 0) {
      EXPECT_EQ(glyph.y, c.glyphY);
    }
    EXPECT_EQ(text.left, c.textLeft);
    EXPECT_EQ(text.right - text.left, 40);
    EXPECT_EQ(total.x, c.total.x);
    // A negative height is skipped, which covers the rows that depend on the font's height and
    // also the -7 row, where only the width is compared.
    if (c.total.y >= 0) {
      EXPECT_EQ(total.y, c.total.y);
    }
    (void)spare;
  }
  // Below: the glyph at the bottom margin, the text above it.
  TPoint total{}, glyph{};
  TRect text{};
  // Layout 3 measures from the bottom edge: the glyph's top is 60 - 5 - 16 = 39, and the text ends
  // 2 pixels above that, at 37.
  CalcGlyphCaptionLayout(canvas, Rect(0, 0, 100, 60), &font, caption, {16, 16}, 3, 5, 2, total, glyph, text, 0);
  EXPECT_EQ(glyph.y, 60 - 5 - 16);
  EXPECT_EQ(text.bottom, glyph.y - 2);
}

TEST(XPControlsRoutines, CheckBoxSizeParentColourAndResourceModule) {
  TPoint size{};
  GetCheckBoxSize(size);
  EXPECT_EQ(size.x, 13);
  EXPECT_EQ(size.y, 13);

  TPanel panel(nullptr);
  panel.SetColor(clYellow);
  TFramingProbe probe(nullptr);
  probe.SetColor(clRed);
  // Without a parent the control's own colour is the answer; once it has one, the parent's colour
  // wins over it.
  EXPECT_EQ(ParentColorOf(&probe), clRed);
  probe.SetParent(&panel);
  EXPECT_EQ(ParentColorOf(&probe), clYellow);
  probe.SetParent(nullptr);

  EXPECT_EQ(FindResourceModule("WIZARD_TOPBACK", RT_BITMAP), HInstance());
  EXPECT_EQ(FindResourceModule("NO_SUCH_BITMAP", RT_BITMAP), HMODULE(0));
}

TEST(XPControlsRoutines, ParentBackgroundAndErasing) {
  const COLORREF panel = RGB(0, 128, 255), own = RGB(250, 10, 10);
  TPanelForm<TXPCustomTransparentControl> f(panel);
  f.control->SetColor(TColor(own));
  // Without a parent nothing is painted.
  TXPCustomTransparentControl orphan(nullptr);
  TMemoryDC untouched(8, 8, RGB(1, 2, 3));
  DrawParentBackground(&orphan, untouched.dc, nullptr);
  EXPECT_EQ(untouched.At(4, 4), RGB(1, 2, 3));
  // With one, the parent's colour at the control's place; a clip keeps the rest.
  TMemoryDC dc(60, 40, RGB(1, 2, 3));
  // The clip covers the left half of the 60-pixel DC, so x = 10 must be painted and x = 40 must
  // keep the fill.
  const TRect clip = Rect(0, 0, 30, 40);
  DrawParentBackground(f.control, dc.dc, &clip);
  EXPECT_EQ(dc.At(10, 10), panel);
  EXPECT_EQ(dc.At(40, 10), RGB(1, 2, 3));
  // The transparent control erases to its parent's image; opaque, to its colour.
  struct {
    bool transparent;
    COLORREF seen;
  } cases[] = {{true, panel}, {false, own}};
  for (const auto& c : cases) {
    f.control->SetTransparent(c.transparent);
    TMemoryDC erase(60, 40, RGB(1, 2, 3));
    // The answer is 0 in both modes even though the DC has been filled, unlike the plain base
    // below, which answers 1 and leaves the DC as it was.
    EXPECT_EQ(f.control->Perform(WM_ERASEBKGND, WPARAM(erase.dc), 0), 0);
    EXPECT_EQ(erase.At(30, 20), c.seen) << c.transparent;
  }
  // The plain base erases nothing and says it did.
  TFramingProbe probe(nullptr);
  TMemoryDC plain(8, 8, RGB(1, 2, 3));
  EXPECT_EQ(probe.Perform(WM_ERASEBKGND, WPARAM(plain.dc), 0), 1);
  EXPECT_EQ(plain.At(4, 4), RGB(1, 2, 3));
}

TEST(XPCustomControl, ModificationMessage) {
  TFramingProbe probe(nullptr);
  // Only the query reports the modified state, and it clears nothing; only the clear request calls
  // ClearModified, and it answers 0. Any other wParam gives 0 without a call, even when the
  // control is modified.
  struct {
    bool modified;
    WPARAM wParam;
    LRESULT result;
    int cleared;
  } cases[] = {{true, kXPGetModified, 1, 0},
               {false, kXPGetModified, 0, 0},
               {true, kXPClearModified, 0, 1},
               {true, 3, 0, 0},
               {true, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wParam);
    probe.modified = c.modified;
    probe.cleared = 0;
    EXPECT_EQ(probe.Perform(WM_USER + 1, c.wParam, 0), c.result);
    EXPECT_EQ(probe.cleared, c.cleared);
  }
}

TEST(XPCustomControl, SettersCallTheirChangeOperationsOnlyOnAChange) {
  struct TCounting : TXPCustomTransparentControl {
    using TXPCustomTransparentControl::TXPCustomTransparentControl;
    int smooth = 0, transparent = 0;
    void SmoothDrawChanged() override { ++smooth; }
    void TransparentChanged() override { ++transparent; }
  } c(nullptr);
  EXPECT_FALSE(c.SmoothDraw());
  EXPECT_TRUE(c.Transparent());
  EXPECT_TRUE(c.ControlStyle & csDisplayDragImage);
  // The first two calls repeat the defaults asserted above and must not notify. Of the remaining
  // three, the last repeats the one before it, which leaves exactly one notification for each
  // property.
  c.SetSmoothDraw(false);
  c.SetTransparent(true);
  c.SetSmoothDraw(true);
  c.SetTransparent(false);
  c.SetTransparent(false);
  EXPECT_EQ(c.smooth, 1);
  EXPECT_EQ(c.transparent, 1);
}

// WM_PRINT: what the control's non-client painting asks GetWindowDC for goes
// into the print DC; with the hook refused it goes to the window.
TEST(XPCustomControl, PrintingRedirectsTheWindowDCIntoThePrintDC) {
  ASSERT_EQ(WindowDCHook().Address, VclGetWindowDCEntry()) << "patched at load";
  TPanelForm<TFramingProbe> f(RGB(0, 0, 128));
  const HWND h = f.control->Handle();
  const COLORREF blue = RGB(0, 0, 255);
  // Uses GetWindowDC directly, so the blue reaches the window whether or not the module's entry is
  // hooked.
  auto paintWindowBlue = [&] {
    HDC dc = GetWindowDC(h);
    HBRUSH brush = CreateSolidBrush(blue);
    const RECT all{0, 0, 60, 40};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    ReleaseDC(h, dc);
  };
  auto windowCorner = [&] {
    HDC dc = GetWindowDC(h);
    const COLORREF c = GetPixel(dc, 0, 0);
    ReleaseDC(h, dc);
    return c;
  };
  // With the hook, the red frame lands in the print DC and the window stays blue. Without it, the
  // frame goes to the window, and the print DC's corner shows the white client fill instead. The
  // unhooked row comes last because it takes the hook off for good.
  struct {
    bool hooked;
    COLORREF printCorner, windowCorner;
  } cases[] = {{true, kFrame, blue}, {false, kClient, kFrame}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hooked);
    if (!c.hooked) {
      // The old hook comes off while the normal writer is still in place, so only the new
      // installation meets the refusing one. The previous writer is put back at once, as the
      // installation after the loop needs it.
      RemoveWindowDCHook();
      TProcessMemoryWriter old = SetCodeHookWriter(RefusingWriter);
      InstallWindowDCHook();
      SetCodeHookWriter(old);
      ASSERT_EQ(WindowDCHook().Address, nullptr);
    }
    // Repainted for each row, so that a red corner can only come from this row's printing.
    paintWindowBlue();
    TMemoryDC print(60, 40, RGB(0, 0, 0));
    // Only PRF_CLIENT is passed, yet the frame is expected as well: printing runs the non-client
    // painting without being asked for it by a flag.
    EXPECT_EQ(f.control->Perform(WM_PRINT, WPARAM(print.dc), PRF_CLIENT), 1);
    EXPECT_EQ(print.At(0, 0), c.printCorner);
    EXPECT_EQ(print.At(30, 20), kClient) << "the client went into the print DC";
    EXPECT_EQ(windowCorner(), c.windowCorner);
    // The flag marks the time of printing only; left set, it would make later ordinary painting
    // look like a print.
    EXPECT_FALSE(f.control->ControlState & csPaintCopy);
  }
  // The hook serves the whole process, so it is put back here for the tests that follow.
  InstallWindowDCHook();
  EXPECT_EQ(WindowDCHook().Address, VclGetWindowDCEntry());
  // Outside printing the hooked entry answers the window's own DC.
  paintWindowBlue();
  SendMessageA(h, WM_NCPAINT, 1, 0);
  EXPECT_EQ(windowCorner(), kFrame);
}

TEST(XPCustomControl, PrintClientPaintsUnlessAlreadyDoneOrHidden) {
  TPanelForm<TFramingProbe> f(RGB(0, 0, 128));
  // A hidden control is skipped only when the caller asks for the visibility check; without
  // PRF_CHECKVISIBLE it paints even while hidden. In the last row the DC keeps its fill.
  struct {
    LPARAM flags;
    bool visible;
    COLORREF seen;
  } cases[] = {{0, true, kClient},
               {PRF_CHECKVISIBLE, true, kClient},
               {0, false, kClient},
               {PRF_CHECKVISIBLE, false, RGB(1, 2, 3)}};
  for (const auto& c : cases) {
    f.control->SetVisible(c.visible);
    TMemoryDC dc(60, 40, RGB(1, 2, 3));
    f.control->Perform(WM_PRINTCLIENT, WPARAM(dc.dc), c.flags);
    EXPECT_EQ(dc.At(30, 20), c.seen) << c.flags << " " << c.visible;
  }
}

TEST(XPNonFlickingControl, KeepsChildrenClippedAndValidatesAllButTheEdgeBand) {
  TPanelForm<TXPNonFlickingControl> f(RGB(0, 0, 128));
  EXPECT_TRUE(GetWindowLongA(f.control->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
  // Either of these class styles would make the system redraw the whole window on a resize, and
  // the rectangles validated below would gain nothing.
  EXPECT_EQ(GetClassLongPtrA(f.control->Handle(), GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW), 0u);
  // The first rectangle is the proposed window, the second the old one, and the third the source
  // rectangle expected back. Right and bottom are the smaller of the two edges less a 2-pixel
  // band: growing from 100 to 120 gives 98, shrinking to 80 gives 78. Where both rectangles are
  // equal there is no band.
  struct {
    const char* what;
    RECT first, second, third;
  } cases[] = {
      {"grown", {0, 0, 120, 90}, {0, 0, 100, 80}, {0, 0, 98, 78}},
      {"shrunk", {0, 0, 80, 60}, {0, 0, 100, 80}, {0, 0, 78, 58}},
      {"same size", {0, 0, 100, 80}, {0, 0, 100, 80}, {0, 0, 100, 80}},
      {"moved", {10, 5, 110, 85}, {20, 10, 120, 90}, {30, 15, 108, 85 - 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed first, so the third rectangle checked below can only come from the handler.
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = c.first;
    p.rgrc[1] = c.second;
    EXPECT_EQ(f.control->Perform(WM_NCCALCSIZE, 1, LPARAM(&p)), WVR_VALIDRECTS);
    // The inherited calculation took the window's (absent) frame off the first.
    const RECT first = p.rgrc[0];
    EXPECT_EQ(first.right, c.first.right);
    EXPECT_EQ(p.rgrc[2].left, c.third.left);
    EXPECT_EQ(p.rgrc[2].top, c.third.top);
    EXPECT_EQ(p.rgrc[2].right, c.third.right);
    EXPECT_EQ(p.rgrc[2].bottom, c.third.bottom);
  }
}

// A system-colour change reloads the registry's images in place; white,
// silver, grey and black become the button colours in that order, so a
// pixel one step changed is matched again by the later steps.
TEST(SysColorAlphaImages, FollowTheSystemColoursInPlace) {
  // Units an earlier test started may hold images of their own.
  const size_t before = SysColorAlphaImages().size();
  auto registered = [](const TAlphaImage* image) {
    const auto& all = SysColorAlphaImages();
    return std::find(all.begin(), all.end(), image) != all.end();
  };
  TAlphaImage* image = nullptr;
  // Creating the image sets the pointer and enters the image in the registry; freeing it takes it
  // out again and nulls the pointer, as the end of the test checks.
  CreateSysColorAlphaImage(image, "SYSCOLORCELLS");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(SysColorAlphaImages().size(), before + 1);
  EXPECT_TRUE(registered(image));
  // The cell reader below goes straight to the pixel memory, so the width has to be right first.
  // The image is freed before FAIL returns, or it would stay registered for later tests.
  if (image->Width() != 4) {
    FreeSysColorAlphaImage(image);
    FAIL() << "the cells image is 4 wide";
  }
  auto cell = [&](int x) {
    // Pixels are 4 bytes each, stored blue, green, red, so the bytes are turned round to build the
    // colour.
    const uint8_t* p = image->Bits() + 4 * x;
    return RGB(p[2], p[1], p[0]);
  };
  auto expectCells = [&](COLORREF white, COLORREF silver, COLORREF grey, COLORREF black) {
    EXPECT_EQ(cell(0), white);
    EXPECT_EQ(cell(1), silver);
    EXPECT_EQ(cell(2), grey);
    EXPECT_EQ(cell(3), black);
  };
  const int indices[] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
  // Kept in the same order as the indices, face first and highlight second, so the array can be
  // handed back to SetSysColors unchanged.
  COLORREF saved[] = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT)};
  expectCells(GetSysColor(COLOR_BTNHIGHLIGHT), saved[0], GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT));

  const COLORREF green = RGB(10, 200, 30);
  // The white cell first takes the highlight, now (192, 192, 192), which the next step matches as
  // silver and turns into the green face. Both of the first two cells therefore end up green.
  const COLORREF changed[] = {green, RGB(192, 192, 192)};  // the highlight becomes silver, then the face
  SetSysColors(2, indices, changed);
  EXPECT_TRUE(registered(image)) << "the same object";
  expectCells(green, green, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT));
  // After the change the first two cells were the same green, so they can get different colours
  // back only if the images are loaded afresh, not recoloured from their current pixels.
  SetSysColors(2, indices, saved);
  expectCells(saved[1], saved[0], GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNTEXT));

  FreeSysColorAlphaImage(image);
  EXPECT_EQ(image, nullptr);
  EXPECT_EQ(SysColorAlphaImages().size(), before);
}

// A module that links the library sets its units up as it loads and takes
// them down as it unloads: its message window goes with it, so a later
// system-colour broadcast reaches nothing of it.
TEST(XPControlsUnits, AModuleUnloadTakesItsMessageWindowAndHookAlong) {
  // RTLD_LOCAL keeps the module's symbols to itself. It must have a message window of its own,
  // different from this program's, or the unload would prove nothing.
  void* probe = dlopen(CONTROLS_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  auto window = reinterpret_cast<HWND (*)()>(dlsym(probe, "ControlsProbeMessageWindow"));
  auto hooked = reinterpret_cast<int (*)()>(dlsym(probe, "ControlsProbeWindowDCHooked"));
  ASSERT_TRUE(window && hooked);
  // The handle is fetched before the unload, because the functions looked up above can't be called
  // once dlclose has run.
  const HWND own = window();
  EXPECT_NE(own, HWND(0));
  EXPECT_NE(own, XPMessageWindow());
  EXPECT_EQ(hooked(), 1);
  dlclose(probe);
  EXPECT_FALSE(IsWindow(own));
  const int index = COLOR_BTNFACE;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Sets the face colour to the value it already has: the change is still announced, but no other
  // test sees a different colour.
  SetSysColors(1, &index, &face);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face);
}
}  // namespace xp_controls_tests
