// Windows drawing through GDI end to end: what their procedures paint lands on
// the top-level surface at the right place, clipped as the styles ask.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPng.h"
#include "WinCaret.h"
#include "WinGdi.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
constexpr COLORREF kRedBody = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// Paints its client area's top-left 20 x 10 in the colour kept in its user
// data, over the class background; prints the same way.
void PaintBody(HWND h, HDC dc) {
  HBRUSH b = CreateSolidBrush(COLORREF(GetWindowLongPtrA(h, GWLP_USERDATA)));
  RECT r{0, 0, 20, 10};
  FillRect(dc, &r, b);
  DeleteObject(b);
}

LRESULT PaintingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    PaintBody(h, BeginPaint(h, &ps));
    EndPaint(h, &ps);
    return 0;
  }
  if (m == WM_PRINTCLIENT) return PaintBody(h, HDC(w)), 0;
  return DefWindowProcA(h, m, w, l);
}

const char* PaintingClass() {
  static HBRUSH background = CreateSolidBrush(kBlue);
  WNDCLASSA c{0, PaintingProc, 0, 0, nullptr, 0, IDC_ARROW, background, nullptr, "PaintingChild"};
  RegisterClassA(&c);
  return "PaintingChild";
}

const char* FormClass() {
  WNDCLASSA c{0, DefWindowProcA, 0, 0, nullptr, 0, IDC_ARROW, HBRUSH(COLOR_BTNFACE + 1), nullptr, "PaintingForm"};
  RegisterClassA(&c);
  return "PaintingForm";
}

void DispatchPending() {
  MSG m;
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

HWND Child(HWND parent, int x, int y, int w, int h, COLORREF body, DWORD style = WS_CLIPSIBLINGS) {
  HWND c =
      CreateWindowExA(0, PaintingClass(), "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, 0, nullptr, nullptr);
  SetWindowLongPtrA(c, GWLP_USERDATA, LONG_PTR(body));
  return c;
}

// A sizing-frame form, 200 x 150, whose client area starts at (4, 23) of its window.
struct TPaintForm {
  HWND form;
  explicit TPaintForm(DWORD style = WS_CLIPCHILDREN, const char* text = "Form") {
    form = CreateWindowExA(0, FormClass(), text, WS_OVERLAPPEDWINDOW | WS_VISIBLE | style, 50, 60, 200, 150, 0, 0,
                           nullptr, nullptr);
  }
  ~TPaintForm() {
    DestroyWindow(form);
    DispatchPending();
  }
  // The pixel of the form's surface under a point of a window's client area.
  COLORREF At(HWND h, int x, int y) const {
    POINT p{x, y};
    ClientToScreen(h, &p);
    RECT r;
    GetWindowRect(form, &r);
    HDC dc = GetWindowDC(form);
    COLORREF c = GetPixel(dc, p.x - r.left, p.y - r.top);
    ReleaseDC(form, dc);
    return c;
  }
};

const COLORREF kFace = GetSysColor(COLOR_BTNFACE);

}  // namespace

TEST(WindowPaint, BackgroundAndProcedureDrawingLandWhereTheWindowLies) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 20, 40, 30, kRedBody);
  DispatchPending();
  POINT origin{0, 0};
  ClientToScreen(f.form, &origin);
  EXPECT_EQ(origin.x - 50, 4);
  EXPECT_EQ(origin.y - 60, 23);
  EXPECT_EQ(f.At(f.form, 0, 0), kFace);    // the class's system colour brush
  EXPECT_EQ(f.At(f.form, 9, 20), kFace);   // left of the child
  EXPECT_EQ(f.At(child, 0, 0), kRedBody);  // the procedure's FillRect
  EXPECT_EQ(f.At(child, 19, 9), kRedBody);
  EXPECT_EQ(f.At(child, 20, 9), kBlue);  // the child's class brush
  EXPECT_EQ(f.At(child, 39, 29), kBlue);
  EXPECT_EQ(f.At(f.form, 50, 50), kFace);
  // The export writes the same pixels: the child alone, and the form with it.
  const std::string path = (std::filesystem::current_path() / "winpaint_child.png").string();
  ASSERT_TRUE(WriteWindowPng(child, path.c_str()));
  TTestPng png = ReadTestPng(path);
  ASSERT_EQ(png.width, 40);
  ASSERT_EQ(png.height, 30);
  EXPECT_EQ(png.At(0, 0), kRedBody);
  EXPECT_EQ(png.At(25, 5), kBlue);
  ASSERT_TRUE(WriteWindowPng(f.form, path.c_str()));
  png = ReadTestPng(path);
  ASSERT_EQ(png.width, 200);
  EXPECT_EQ(png.At(4 + 10, 23 + 20), kRedBody);
  EXPECT_EQ(png.At(4 + 9, 23 + 20), kFace);
  std::filesystem::remove(path);
}

TEST(WindowPaint, AChildReparentedToTheDesktopFloatsOnASurfaceOfItsOwn) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 20, 40, 30, kRedBody);
  DispatchPending();
  ASSERT_EQ(f.At(child, 0, 0), kRedBody);
  EXPECT_EQ(SetParent(child, 0), f.form);
  SetWindowPos(child, HWND_TOPMOST, 300, 250, 40, 30, SWP_NOACTIVATE);
  DispatchPending();
  EXPECT_EQ(GetParent(child), GetDesktopWindow());
  EXPECT_EQ(GetAncestor(child, GA_ROOT), child);
  EXPECT_TRUE(IsWindowVisible(child));
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 250);
  EXPECT_EQ(WindowFromPoint({305, 255}), child);
  // Where it was, the form shows its own face again; the child paints on its own surface.
  EXPECT_EQ(f.At(f.form, 10, 20), kFace);
  const std::string path = (std::filesystem::current_path() / "winpaint_floating.png").string();
  ASSERT_TRUE(WriteWindowPng(child, path.c_str()));
  TTestPng png = ReadTestPng(path);
  ASSERT_EQ(png.width, 40);
  ASSERT_EQ(png.height, 30);
  EXPECT_EQ(png.At(0, 0), kRedBody);
  EXPECT_EQ(png.At(25, 5), kBlue);
  std::filesystem::remove(path);
  // A click on it leaves the form active: a floating child is never activated.
  SetActiveWindow(f.form);
  InjectClick(child, 5, 5);
  DispatchPending();
  EXPECT_EQ(GetActiveWindow(), f.form);
  EXPECT_EQ(SetActiveWindow(child), HWND(0));
  EXPECT_EQ(GetActiveWindow(), f.form);
  DestroyWindow(child);
}

TEST(WindowPaint, ChildrenAreClippedByTheParentAndBySiblingsAsTheirStylesSay) {
  struct TCase {
    DWORD lowerStyle, formStyle;
    COLORREF overlap, underChild;
  } cases[] = {
      {WS_CLIPSIBLINGS, WS_CLIPCHILDREN, kRedBody, kGreen},  // the lower one stays under; the form spares its child
      {0, 0, kYellow, kFace},                                // the lower one paints over; the form over its child
  };
  for (const TCase& c : cases) {
    TPaintForm f(c.formStyle);
    HWND lower = Child(f.form, 10, 10, 40, 40, kYellow, c.lowerStyle);
    HWND upper = Child(f.form, 15, 15, 40, 40, kRedBody);
    HWND inner = Child(upper, 30, 30, 30, 30, kGreen);  // reaches past its parent's client area
    DispatchPending();
    EXPECT_EQ(f.At(upper, 0, 0), kRedBody);
    EXPECT_EQ(f.At(inner, 0, 0), kGreen);
    EXPECT_EQ(f.At(inner, 9, 0), kGreen);
    EXPECT_EQ(f.At(inner, 10, 0), kFace);  // beyond the parent: the form's background
    // Repainting the lower child alone touches the overlap only without WS_CLIPSIBLINGS.
    RedrawWindow(lower, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(f.At(upper, 0, 0), c.overlap);
    // Repainting the form alone reaches its children's pixels only without WS_CLIPCHILDREN.
    RedrawWindow(f.form, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(f.At(inner, 0, 0), c.underChild);
  }
}

TEST(WindowPaint, WhatAWindowLeavesIsRepaintedByWhatWasUnder) {
  enum TAction { Hide, Destroy, Move, Raise };
  for (TAction action : {Hide, Destroy, Move, Raise}) {
    TPaintForm f;
    HWND lower = Child(f.form, 10, 10, 40, 40, kYellow);
    HWND upper = Child(f.form, 15, 15, 40, 40, kRedBody);
    DispatchPending();
    ASSERT_EQ(f.At(f.form, 20, 16), kRedBody);
    switch (action) {
      case Hide: ShowWindow(upper, SW_HIDE); break;
      case Destroy: DestroyWindow(upper); break;
      case Move: SetWindowPos(upper, 0, 100, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); break;
      case Raise: SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); break;
    }
    DispatchPending();
    EXPECT_EQ(f.At(f.form, 20, 16), kYellow) << action;  // the lower child's body
    EXPECT_EQ(f.At(f.form, 52, 52), action == Raise ? kBlue : kFace) << action;
    if (action == Move) {
      EXPECT_EQ(f.At(f.form, 100, 60), kRedBody);
    }
  }
}

TEST(WindowPaint, TheCaretInvertsItsPlaceOnceThroughPaints) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 10, 40, 30, kRedBody);
  DispatchPending();
  const COLORREF inverted = RGB(255, 255, 0);  // blue inverted
  ASSERT_TRUE(CreateCaret(child, 0, 2, 8));
  SetCaretPos(25, 5);
  ShowCaret(child);
  EXPECT_EQ(f.At(child, 25, 5), inverted);
  EXPECT_EQ(f.At(child, 26, 12), inverted);
  EXPECT_EQ(f.At(child, 27, 5), kBlue);
  InvalidateRect(child, nullptr, 1);
  UpdateWindow(child);
  EXPECT_EQ(f.At(child, 25, 5), inverted);
  HideCaret(child);
  EXPECT_EQ(f.At(child, 25, 5), kBlue);
  DestroyCaret();
}

TEST(WindowPaint, GetUpdateRectErasesOnlyTheUpdateRegion) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 10, 40, 30, kRedBody);
  DispatchPending();
  HDC dc = GetDC(child);
  RECT all{0, 0, 40, 30};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(child, dc);
  RECT part{30, 20, 35, 25};
  InvalidateRect(child, &part, 1);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(child, &update, 1));
  EXPECT_EQ(update.left, 30);
  EXPECT_EQ(f.At(child, 30, 20), kBlue);  // erased with the class brush
  EXPECT_EQ(f.At(child, 29, 20), RGB(255, 255, 255));
  EXPECT_EQ(f.At(child, 35, 25), RGB(255, 255, 255));
  ValidateRect(child, nullptr);
}

TEST(WindowPaint, PrintDrawsTheFrameTheClientAndTheChildrenAtTheirPlaces) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 20, 40, 30, kRedBody);
  Child(child, 25, 0, 10, 10, kGreen);
  DispatchPending();
  HDC mem = CreateCompatibleDC(0);
  BITMAPINFO info{};
  info.bmiHeader = {40, 200, -150, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bitmap);
  struct TCase {
    LPARAM flags;
    COLORREF child, grandChild, caption;
  } cases[] = {
      {PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN, kRedBody, kGreen, GetSysColor(COLOR_ACTIVECAPTION)},
      {PRF_ERASEBKGND | PRF_CLIENT, kFace, kFace, RGB(0, 0, 0)},
  };
  for (const TCase& c : cases) {
    RECT all{0, 0, 200, 150};
    FillRect(mem, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SendMessageA(f.form, WM_PRINT, WPARAM(mem), c.flags);
    EXPECT_EQ(GetPixel(mem, 4 + 10, 23 + 20), c.child);
    EXPECT_EQ(GetPixel(mem, 4 + 10 + 25, 23 + 20), c.grandChild);
    EXPECT_EQ(GetPixel(mem, 4 + 10 + 35, 23 + 20), c.child == kRedBody ? kBlue : kFace);
    EXPECT_EQ(GetPixel(mem, 4 + 5, 23 + 5), kFace);
    EXPECT_EQ(GetPixel(mem, 100, 4), c.caption);
    EXPECT_EQ(GetPixel(mem, 2, 2), c.caption == RGB(0, 0, 0) ? RGB(0, 0, 0) : kFace);
  }
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

TEST(WindowPaint, TheCaptionShowsTheWindowText) {
  const COLORREF text = GetSysColor(COLOR_CAPTIONTEXT);
  auto textPixels = [&](const char* caption) {
    TPaintForm f(WS_CLIPCHILDREN, caption);
    SetActiveWindow(f.form);
    DispatchPending();
    HDC dc = GetWindowDC(f.form);
    int n = 0;
    for (int y = 4; y < 22; ++y)
      for (int x = 24; x < 120; ++x) n += GetPixel(dc, x, y) == text;
    ReleaseDC(f.form, dc);
    return n;
  };
  EXPECT_EQ(textPixels(""), 0);
  EXPECT_GT(textPixels("Caption"), 20);
}

TEST(WindowPaint, TheScreenAndWindowDCsKnowTheirWindows) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 20, 40, 30, kRedBody);
  HDC screen = GetDC(0);
  ASSERT_NE(screen, 0u);
  EXPECT_EQ(WindowFromDC(screen), GetDesktopWindow());
  SetPixel(screen, 5, 6, kGreen);
  EXPECT_EQ(GetPixel(screen, 5, 6), kGreen);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(ReleaseDC(0, screen), 1);
  HDC dc = GetDC(child);
  EXPECT_EQ(WindowFromDC(dc), child);
  ReleaseDC(child, dc);
  HDC mem = CreateCompatibleDC(0);
  EXPECT_EQ(WindowFromDC(mem), 0u);
  DeleteDC(mem);
}

namespace {
// A run of one hit-test answer along a window's caption, its rectangle found
// by asking WM_NCHITTEST, in window coordinates.
struct THitRun {
  LRESULT hit;
  RECT rect;
};
std::vector<THitRun> CaptionHits(HWND h) {
  RECT w;
  GetWindowRect(h, &w);
  POINT client{0, 0};
  ClientToScreen(h, &client);
  auto hit = [&](int x, int y) { return SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(w.left + x, w.top + y)); };
  // Down the middle of the caption, left to right; then each run's height.
  int frame = 0;
  while (hit(w.right - w.left - 1 - frame, (client.y - w.top) / 2) != HTCAPTION && frame < 8) ++frame;
  const int y = (client.y - w.top + frame) / 2;
  std::vector<THitRun> runs;
  for (int x = 0; x < w.right - w.left; ++x) {
    const LRESULT code = hit(x, y);
    if (runs.empty() || runs.back().hit != code) runs.push_back({code, {x, y, x + 1, y + 1}});
    else runs.back().rect.right = x + 1;
  }
  for (THitRun& r : runs) {
    while (r.rect.top > 0 && hit(r.rect.left, r.rect.top - 1) == r.hit) --r.rect.top;
    while (hit(r.rect.left, r.rect.bottom) == r.hit) ++r.rect.bottom;
  }
  return runs;
}
}  // namespace

// Each caption button is where the hit test finds it and shows what
// DrawFrameControl draws for it: the form's style says which ones there are.
TEST(WindowPaint, CaptionButtonsShowTheirGlyphsWhereTheHitTestFindsThem) {
  struct TButton {
    LRESULT hit;
    UINT state;
  };
  struct TCase {
    const char* what;
    DWORD style, exStyle;
    bool maximised;
    std::vector<TButton> buttons;  // left to right
  } cases[] = {
      {"sizeable",
       WS_OVERLAPPEDWINDOW,
       0,
       false,
       {{HTMINBUTTON, DFCS_CAPTIONMIN}, {HTMAXBUTTON, DFCS_CAPTIONMAX}, {HTCLOSE, DFCS_CAPTIONCLOSE}}},
      {"maximised",
       WS_OVERLAPPEDWINDOW,
       0,
       true,
       {{HTMINBUTTON, DFCS_CAPTIONMIN}, {HTMAXBUTTON, DFCS_CAPTIONRESTORE}, {HTCLOSE, DFCS_CAPTIONCLOSE}}},
      {"minimise box only",
       WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       0,
       false,
       {{HTMINBUTTON, DFCS_CAPTIONMIN}, {HTMAXBUTTON, DFCS_CAPTIONMAX | DFCS_INACTIVE}, {HTCLOSE, DFCS_CAPTIONCLOSE}}},
      {"dialog with help",
       WS_CAPTION | WS_SYSMENU,
       WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP,
       false,
       {{HTHELP, DFCS_CAPTIONHELP}, {HTCLOSE, DFCS_CAPTIONCLOSE}}},
      {"tool window",
       WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
       WS_EX_TOOLWINDOW,
       false,
       {{HTCLOSE, DFCS_CAPTIONCLOSE}}},
      {"no system menu", WS_CAPTION | WS_THICKFRAME, 0, false, {}},
  };
  int n = 0;
  for (const TCase& c : cases) {
    HWND form = CreateWindowExA(c.exStyle, FormClass(), c.what, c.style, 50, 60, 240, 120, 0, 0, nullptr, nullptr);
    ShowWindow(form, c.maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    Pump();
    std::vector<THitRun> buttons;
    for (const THitRun& r : CaptionHits(form))
      if (r.hit != HTCAPTION && r.hit != HTSYSMENU && r.hit != HTLEFT && r.hit != HTRIGHT && r.hit != HTBORDER &&
          r.hit != HTTOPLEFT && r.hit != HTTOPRIGHT)
        buttons.push_back(r);
    ASSERT_EQ(buttons.size(), c.buttons.size()) << c.what;
    HDC dc = GetWindowDC(form);
    for (size_t i = 0; i < buttons.size(); ++i) {
      const RECT& r = buttons[i].rect;
      EXPECT_EQ(buttons[i].hit, c.buttons[i].hit) << c.what << " button " << i;
      const int w = r.right - r.left, h = r.bottom - r.top;
      EXPECT_EQ(w, h + 2) << c.what << " button " << i;
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
      HGDIOBJ old = SelectObject(mem, bitmap);
      RECT face{0, 0, w, h};
      DrawFrameControl(mem, &face, DFC_CAPTION, c.buttons[i].state);
      int differing = 0, glyph = 0;
      const COLORREF ink = GetSysColor(c.buttons[i].state & DFCS_INACTIVE ? COLOR_BTNSHADOW : COLOR_BTNTEXT);
      for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
          differing += GetPixel(dc, r.left + x, r.top + y) != GetPixel(mem, x, y);
          glyph += GetPixel(dc, r.left + x, r.top + y) == ink;
        }
      EXPECT_EQ(differing, 0) << c.what << " button " << i;
      EXPECT_GT(glyph, 8) << c.what << " button " << i;
      SelectObject(mem, old);
      DeleteObject(bitmap);
      DeleteDC(mem);
    }
    ReleaseDC(form, dc);
    // The maximise button toggles the window; a greyed one does nothing.
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].hit != HTMAXBUTTON) continue;
      RECT w;
      GetWindowRect(form, &w);
      const RECT& r = buttons[i].rect;
      InjectClick(0, w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2);
      Pump();
      EXPECT_EQ(bool(IsZoomed(form)), c.buttons[i].state & DFCS_INACTIVE ? c.maximised : !c.maximised) << c.what;
    }
    const std::string path =
        (std::filesystem::current_path() / ("winpaint_caption_" + std::to_string(n++) + ".png")).string();
    EXPECT_TRUE(WriteWindowPng(form, path.c_str()));
    DestroyWindow(form);
    Pump();
  }
}

TEST(WindowPaint, AWindowRegionClipsPaintingAndHitTestingAndBelongsToTheWindow) {
  TPaintForm f;
  HWND child = Child(f.form, 10, 10, 40, 40, kRedBody);
  SetWindowLongPtrA(child, GWLP_USERDATA, LONG_PTR(kRedBody));
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(child, none), ERROR);
  // A round rectangle: its corners are the form's again, its middle the child's.
  EXPECT_EQ(SetWindowRgn(child, CreateRoundRectRgn(0, 0, 41, 41, 12, 12), 1), 1);
  DispatchPending();
  EXPECT_EQ(f.At(child, 0, 0), kFace);
  EXPECT_EQ(f.At(child, 5, 5), kRedBody);
  EXPECT_EQ(f.At(child, 20, 20), kBlue);
  POINT corner{0, 0}, middle{20, 20};
  ClientToScreen(child, &corner);
  ClientToScreen(child, &middle);
  EXPECT_EQ(WindowFromPoint(corner), f.form);
  EXPECT_EQ(WindowFromPoint(middle), child);
  // The window hands out copies; its own handle stays its own.
  EXPECT_EQ(GetWindowRgn(child, none), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(none, 0, 0));
  EXPECT_TRUE(PtInRegion(none, 20, 20));
  // Removed: the whole rectangle again.
  EXPECT_EQ(SetWindowRgn(child, 0, 1), 1);
  DispatchPending();
  EXPECT_EQ(f.At(child, 0, 0), kRedBody);
  EXPECT_EQ(WindowFromPoint(corner), child);
  EXPECT_EQ(GetWindowRgn(child, none), ERROR);
  DeleteObject(none);
}

TEST(WindowPaint, ShowingAParentPaintsTheEdgesOfItsChildren) {
  TPaintForm f;
  // A panel shown later, over what the form drew, holding a child with a client edge.
  HWND panel =
      CreateWindowExA(0, PaintingClass(), "", WS_CHILD | WS_CLIPCHILDREN, 10, 10, 120, 80, f.form, 0, nullptr, nullptr);
  SetWindowLongPtrA(panel, GWLP_USERDATA, LONG_PTR(kGreen));
  HWND edged = CreateWindowExA(WS_EX_CLIENTEDGE, PaintingClass(), "", WS_CHILD | WS_VISIBLE, 30, 30, 60, 30, panel, 0,
                               nullptr, nullptr);
  SetWindowLongPtrA(edged, GWLP_USERDATA, LONG_PTR(kRedBody));
  DispatchPending();
  ShowWindow(panel, SW_SHOW);
  DispatchPending();
  const std::string path = (std::filesystem::current_path() / "winpaint_edge.png").string();
  ASSERT_TRUE(WriteWindowPng(edged, path.c_str()));
  const TTestPng png = ReadTestPng(path);
  ASSERT_EQ(png.width, 60);
  EXPECT_EQ(png.At(0, 0), GetSysColor(COLOR_BTNSHADOW)) << "the outer edge";
  EXPECT_EQ(png.At(1, 1), GetSysColor(COLOR_3DDKSHADOW)) << "the inner edge";
  EXPECT_EQ(png.At(59, 29), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(png.At(2, 2), kRedBody) << "the client area inside the edge";
  std::filesystem::remove(path);
}

namespace {
constexpr COLORREF kCyan = RGB(0, 255, 255);
// Fills a window's whole client area through a DC got with the flags.
void FillThrough(HWND h, HRGN region, DWORD flags) {
  HDC dc = GetDCEx(h, region, flags);
  RECT r;
  GetClientRect(h, &r);
  HBRUSH b = CreateSolidBrush(kCyan);
  FillRect(dc, &r, b);
  DeleteObject(b);
  ReleaseDC(h, dc);
}
}  // namespace

// A (WS_CLIPCHILDREN, no WS_CLIPSIBLINGS) holds a green child at its top
// right; red B lies over its bottom right. A fill of A's client area reaches
// what its flags leave: its own body at (5, 5), the child at (35, 5), B at (35, 35).
TEST(WindowPaint, GetDCExClipsByItsFlagsAndARegion) {
  const struct {
    DWORD flags;
    bool region;  // A's top-left 20 x 20, in screen coordinates
    COLORREF own, child, sibling;
  } cases[] = {
      {DCX_CACHE, false, kCyan, kCyan, kCyan},  // the flags alone: the style's clipping is not asked
      {DCX_USESTYLE, false, kCyan, kGreen, kCyan},
      {DCX_CLIPCHILDREN | DCX_CLIPSIBLINGS, false, kCyan, kGreen, kRedBody},
      {DCX_INTERSECTRGN, true, kCyan, kGreen, kRedBody},
      {DCX_EXCLUDERGN, true, kYellow, kCyan, kCyan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
    TPaintForm f;
    HWND a = Child(f.form, 10, 10, 40, 40, kYellow, WS_CLIPCHILDREN);
    Child(a, 30, 0, 10, 10, kGreen);
    Child(f.form, 40, 40, 40, 40, kRedBody);
    DispatchPending();
    POINT o{0, 0};
    ClientToScreen(a, &o);
    HRGN region = c.region ? CreateRectRgn(o.x, o.y, o.x + 20, o.y + 20) : 0;
    FillThrough(a, region, c.flags);
    if (region) DeleteObject(region);
    EXPECT_EQ(f.At(a, 5, 5), c.own);
    EXPECT_EQ(f.At(a, 35, 5), c.child);
    EXPECT_EQ(f.At(a, 35, 35), c.sibling);
  }
}

TEST(WindowPaint, ALockedWindowDrawsOnlyThroughTheLockingDCAndRepaintsWhenFreed) {
  TPaintForm f;
  HWND a = Child(f.form, 10, 10, 40, 40, kYellow);
  HWND inner = Child(a, 30, 0, 10, 10, kGreen);
  HWND b = Child(f.form, 100, 10, 40, 40, kRedBody);
  DispatchPending();
  ASSERT_TRUE(LockWindowUpdate(a));
  EXPECT_FALSE(LockWindowUpdate(b)) << "one lock at a time";
  FillThrough(a, 0, DCX_USESTYLE);
  FillThrough(inner, 0, DCX_USESTYLE);
  EXPECT_EQ(f.At(a, 5, 5), kYellow);
  EXPECT_EQ(f.At(inner, 5, 5), kGreen);
  FillThrough(b, 0, DCX_USESTYLE);
  EXPECT_EQ(f.At(b, 5, 5), kCyan) << "windows outside the lock draw";
  FillThrough(a, 0, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  EXPECT_EQ(f.At(a, 5, 5), kCyan);
  // Painting is held off while the lock lasts, and comes when it is lifted.
  RedrawWindow(a, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(f.At(a, 5, 5), kCyan);
  EXPECT_TRUE(LockWindowUpdate(0));
  DispatchPending();
  EXPECT_EQ(f.At(a, 5, 5), kYellow);
  EXPECT_EQ(f.At(inner, 5, 5), kGreen);
  // A destroyed window frees the lock.
  ASSERT_TRUE(LockWindowUpdate(b));
  DestroyWindow(b);
  EXPECT_TRUE(LockWindowUpdate(a));
  LockWindowUpdate(0);
}
