// The default window procedure: what a window does with the messages its own
// procedure leaves alone.
#include <algorithm>
#include <cstring>
#include <vector>
#include "WinGdi.h"
#include "WinIcons.h"
#include "WinIme.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindowState.h"
#include "WinWindows.h"

namespace {
// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together; testing for either alone would take
// a plain bordered window for a captioned one.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

int FrameWidth(DWORD style, DWORD exStyle) {
  // The order decides, as styles combine: a captioned window has both the border and the dialog
  // frame bit and must get the dialog width, unless it is sizable.
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

int EdgeWidth(DWORD exStyle) {
  // When both edge styles are set, the client edge wins, as it does in PaintNonClient.
  return (exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
}

int CaptionHeight(DWORD style, DWORD exStyle) {
  if (!HasCaption(style)) return 0;
  return (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
}

// The caption's buttons, right to left as the classic look places them: close,
// then maximise and minimise side by side (both shown when either is asked
// for, the other greyed), or the help button where neither is.
struct TCaptionButton {
  RECT rect;
  UINT state;  // DrawFrameControl's DFCS_CAPTION*
  // The HT code that HitTest answers for a point in the rectangle.
  LRESULT hit;
};
// Painting and hit testing both take their rectangles from here, so both must pass the same bar.
// For a bar 100 wide and 17 high, the buttons are 15 by 13: close spans x 83 to 98, maximise 66 to
// 81, minimise 51 to 66.
std::vector<TCaptionButton> CaptionButtons(const TWnd& w, const RECT& bar) {
  std::vector<TCaptionButton> out;
  if (!(w.style & WS_SYSMENU)) return out;
  const int height = bar.bottom - bar.top - 4, width = height + 2;
  int right = bar.right - 2;
  auto add = [&](UINT state, LRESULT hit, int gap) {
    right -= gap;
    out.push_back({{right - width, bar.top + 2, right, bar.top + 2 + height}, state, hit});
    right -= width;
  };
  add(DFCS_CAPTIONCLOSE, HTCLOSE, 0);
  if (w.exStyle & WS_EX_TOOLWINDOW) return out;
  if (w.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
    // A button whose state is already in force shows the restore picture, matching the SC_RESTORE
    // that a press on it sends.
    const UINT max = w.style & WS_MAXIMIZE ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
    add(max | (w.style & WS_MAXIMIZEBOX ? 0 : DFCS_INACTIVE), HTMAXBUTTON, 2);
    const UINT min = w.style & WS_MINIMIZE ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN;
    add(min | (w.style & WS_MINIMIZEBOX ? 0 : DFCS_INACTIVE), HTMINBUTTON, 0);
  } else if (w.exStyle & WS_EX_CONTEXTHELP) add(DFCS_CAPTIONHELP, HTHELP, 2);
  return out;
}

// Tests from the inside out are not enough here, so the order matters: outside, client area,
// sizing frame, caption, scroll bars, and the border for what is left. The window must exist, as w
// is used unchecked.
LRESULT HitTest(HWND h, POINT s) {
  TWnd* w = FindWnd(h);
  RECT r;
  GetWindowRect(h, &r);
  if (s.x < r.left || s.y < r.top || s.x >= r.right || s.y >= r.bottom) return HTNOWHERE;
  POINT c = ClientOriginOnScreen(h);
  RECT cr{c.x, c.y, c.x + (w->client.right - w->client.left), c.y + (w->client.bottom - w->client.top)};
  if (s.x >= cr.left && s.x < cr.right && s.y >= cr.top && s.y < cr.bottom) return HTCLIENT;
  int f = FrameWidth(w->style, w->exStyle);
  // A maximised or minimised window cannot be sized by its edges, so its frame falls through to
  // the later tests.
  if ((w->style & WS_THICKFRAME) && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    // Corners reach further along the edge than the frame is thick. With a frame of 4 and a
    // caption of 18, a point on the top edge within 22 pixels of the left side answers HTTOPLEFT.
    int corner = GetSystemMetrics(SM_CYCAPTION) + f;
    bool left = s.x < r.left + f, right = s.x >= r.right - f, top = s.y < r.top + f, bottom = s.y >= r.bottom - f;
    bool nearLeft = s.x < r.left + corner, nearRight = s.x >= r.right - corner;
    bool nearTop = s.y < r.top + corner, nearBottom = s.y >= r.bottom - corner;
    if (top) return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (bottom) return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    if (right) return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  int top = r.top + f;
  int cap = CaptionHeight(w->style, w->exStyle);
  if (cap && s.y >= top && s.y < top + cap) {
    // The bar is one row shorter than the caption, exactly as PaintNonClient lays it out; a
    // difference would move the buttons away from where they are drawn.
    for (const TCaptionButton& b : CaptionButtons(*w, {r.left + f, top, r.right - f, top + cap - 1}))
      if (s.x >= b.rect.left && s.x < b.rect.right && s.y >= b.rect.top && s.y < b.rect.bottom) return b.hit;
    // The system menu takes a square as wide as the caption is high, at its left end.
    if ((w->style & WS_SYSMENU) && !(w->exStyle & WS_EX_TOOLWINDOW) && s.x < r.left + f + cap) return HTSYSMENU;
    return HTCAPTION;
  }
  // The scroll bars lie just outside the client rectangle. The square where two of them meet
  // matches neither test and answers HTBORDER.
  if ((w->style & WS_VSCROLL) && s.x >= cr.right && s.y >= cr.top && s.y < cr.bottom) return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && s.y >= cr.bottom && s.x >= cr.left && s.x < cr.right) return HTHSCROLL;
  return HTBORDER;
}

// A system colour stands in for a brush handle as its index plus one, so that colour 0 differs
// from a null brush.
void FillSys(HDC dc, RECT r, int color) { FillRect(dc, &r, HBRUSH(color + 1)); }

// A frame of the given width in two colours: top-left and bottom-right.
void Frame(HDC dc, RECT& r, int width, int topLeft, int bottomRight) {
  // Each round draws one ring and shrinks r, so the caller's rectangle ends up inside the frame,
  // ready for the next part. The top and left strips stop a pixel short, which leaves the top
  // right and bottom left corners to the second colour.
  for (int i = 0; i < width; ++i) {
    FillSys(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSys(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSys(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSys(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
}

// The caption's buttons (where WM_NCHITTEST finds them) and its text.
void PaintCaption(const TWnd& w, HDC dc, const RECT& bar, bool active) {
  const bool tool = w.exStyle & WS_EX_TOOLWINDOW;
  RECT text{bar.left + 2, bar.top, bar.right - 2, bar.bottom};
  for (TCaptionButton& b : CaptionButtons(w, bar)) {
    DrawFrameControl(dc, &b.rect, DFC_CAPTION, b.state);
    // The buttons come right to left, so after the loop the text ends before the leftmost one.
    text.right = b.rect.left - 2;
  }
  if ((w.style & WS_SYSMENU) && !tool) text.left += GetSystemMetrics(SM_CXSMICON) + 2;  // the system menu's place
  NONCLIENTMETRICSA metrics{};
  // The size must be filled in before the call, which uses it to tell the structure's version.
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectA(tool ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont);
  const int saved = SaveDC(dc);
  SelectObject(dc, font);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, w.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // Restoring puts the previous font back, so the new one is no longer selected when it is
  // deleted.
  RestoreDC(dc, saved);
  DeleteObject(font);
}

// The classic non-client look: frame, caption bar and client edge.
void PaintNonClient(HWND h, HDC dc) {
  TWnd* w = FindWnd(h);
  // Window coordinates, with (0, 0) at the window's own top left. Each part drawn below shrinks r
  // to the space that remains.
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  int f = FrameWidth(w->style, w->exStyle);
  if (f == 1) Frame(dc, r, 1, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
  else if (f > 1) {
    Frame(dc, r, 1, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    Frame(dc, r, 1, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW);
    // The two rings above already took 2 pixels, so a frame of 4 gets 2 more in the face colour.
    Frame(dc, r, f - 2, COLOR_BTNFACE, COLOR_BTNFACE);
  }
  if (int cap = CaptionHeight(w->style, w->exStyle)) {
    // Compared with the top-level window, so a captioned child looks active along with the window
    // that contains it.
    bool active = GetActiveWindow() == TopLevelOf(h);
    // The caption's last row is left out of the bar and drawn in the face colour as a dividing
    // line.
    RECT bar{r.left, r.top, r.right, r.top + cap - 1};
    FillSys(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    FillSys(dc, {r.left, r.top + cap - 1, r.right, r.top + cap}, COLOR_BTNFACE);
    PaintCaption(*w, dc, bar, active);
    r.top += cap;
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    // The shadow is on the top left here, the reverse of the outer frame, which makes the client
    // area look sunken.
    Frame(dc, r, 1, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    Frame(dc, r, 1, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  } else if (w->exStyle & WS_EX_STATICEDGE) Frame(dc, r, 1, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

// The DC's (0, 0) is the window's top left: the client parts are drawn through
// the viewport at the client's place, each child at its own, bottom to top.
void Print(HWND h, HDC dc, LPARAM flags) {
  TWnd* w = FindWnd(h);
  if (!w || ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(h))) return;
  if (flags & PRF_NONCLIENT) PaintNonClient(h, dc);
  // The non-client part is drawn before this, while the origin is still the window's corner and
  // the clip is not yet cut to the client area.
  const int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, w->client.left - w->rect.left, w->client.top - w->rect.top, nullptr);
  IntersectClipRect(dc, 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
  if (flags & PRF_ERASEBKGND) SendMessageA(h, WM_ERASEBKGND, WPARAM(dc), 0);
  if (flags & PRF_CLIENT) SendMessageA(h, WM_PRINTCLIENT, WPARAM(dc), flags);
  // The messages just sent may have destroyed the window, so it is looked up again. The list is
  // copied because a child's handler may change it during the loop.
  std::vector<HWND> children = (w = FindWnd(h)) ? w->children : std::vector<HWND>{};
  if (flags & PRF_CHILDREN)
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      // An earlier child's printing may have destroyed this one, hence a lookup for each.
      TWnd* c = FindWnd(*it);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      const int inner = SaveDC(dc);
      OffsetViewportOrgEx(dc, c->rect.left, c->rect.top, nullptr);  // the child's place in this client area
      IntersectClipRect(dc, 0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
      // A child that leaves WM_PRINT to the default procedure comes back to Print with the same
      // flags, which is how deeper levels get drawn.
      SendMessageA(*it, WM_PRINT, WPARAM(dc), flags);
      RestoreDC(dc, inner);
    }
  RestoreDC(dc, saved);
}

LRESULT EraseBackground(HWND h, HDC dc) {
  TWnd* w = FindWnd(h);
  // Answering 0 without a class brush tells the sender that the background was not erased.
  if (!w || !w->cls || !w->cls->background) return 0;
  RECT r;
  GetClientRect(h, &r);
  FillRect(dc, &r, w->cls->background);
  return 1;
}

LRESULT SetCursorDefault(HWND h, WPARAM wp, LPARAM lp) {
  TWnd* w = FindWnd(h);
  // The parent is asked first, and a nonzero answer from it ends the matter. A parent using this
  // default sets its own cursor and answers 0, so the child's choice then replaces it.
  if ((w->style & WS_CHILD) && SendMessageA(w->parent, WM_SETCURSOR, wp, lp)) return 1;
  // Kept signed, because some hit codes are negative.
  short hit = short(LOWORD(uintptr_t(lp)));
  HCURSOR c = IDC_ARROW;
  switch (hit) {
    case HTCLIENT: c = w->cls ? w->cls->cursor : 0; break;
    case HTLEFT:
    case HTRIGHT: c = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: c = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: c = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: c = IDC_SIZENESW; break;
  }
  // In the client area a class without a cursor leaves the current one alone; elsewhere an arrow
  // or a sizing cursor is set.
  if (hit != HTCLIENT || c) SetCursor(c);
  return 0;
}

}  // namespace

RECT NonClientInsets(DWORD style, DWORD exStyle) {
  // With a frame of 4, a client edge of 2 and a caption of 18, the insets are 6 on the left, right
  // and bottom and 24 on top; a vertical scroll bar of 16 makes the right one 22.
  int f = FrameWidth(style, exStyle) + EdgeWidth(exStyle);
  RECT r{f, f + CaptionHeight(style, exStyle), f, f};
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

int ContextHelpRequests(HWND window) {
  TWnd* w = FindWnd(window);
  return w ? w->contextHelpRequests : 0;
}

LRESULT DefWindowProcA(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // Good only until a message is sent or the window destroyed: a handler may remove the window, so
  // cases that go on using w afterwards must look it up again.
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  switch (m) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
      // Values below 0x10000 are resource ordinals, not addresses, and must not be read as text.
      if (cs && cs->lpszName && uintptr_t(cs->lpszName) >= 0x10000) w->text = cs->lpszName;
      // Answering 0 would refuse the window's creation.
      return 1;
    }
    case WM_NCCALCSIZE: {
      RECT* r = reinterpret_cast<RECT*>(lp);  // rgrc[0] either way
      if (!r) return 0;
      // The rectangle arrives as the window's and leaves as the client area.
      RECT nc = NonClientInsets(w->style, w->exStyle);
      r->left += nc.left, r->top += nc.top, r->right -= nc.right, r->bottom -= nc.bottom;
      return 0;
    }
    case WM_NCHITTEST: return HitTest(h, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_IME_COMPOSITION: return ImeDefaultComposition(h, lp);
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(h);
      PaintNonClient(h, dc);
      ReleaseDC(h, dc);
      return 0;
    }
    case WM_NCACTIVATE:
      if (FindWnd(h) && ShownOnScreen(h)) RedrawWindow(h, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      // Nonzero lets the change of activation go ahead.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty round validates the update region; without it the same WM_PAINT would keep
      // coming back.
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return EraseBackground(h, HDC(wp));
    case WM_PRINT: Print(h, HDC(wp), lp); return 0;
    case WM_PRINTCLIENT: return 0;
    case WM_SETCURSOR: return SetCursorDefault(h, wp, lp);
    case WM_MOUSEACTIVATE:
      if (w->style & WS_CHILD) {
        if (w->parent == DesktopHandle()) return MA_NOACTIVATE;  // a child floating on the desktop
        // A nonzero answer from the parent decides for the child; 0 falls through to the child's
        // own style.
        if (LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wp, lp)) return r;
      }
      return (w->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) {
        HWND f = GetFocus();
        // Focus already on the window or inside it is left alone, so activation does not take it
        // away from a child control.
        if (f != h && !IsChild(h, f)) SetFocus(h);
      }
      return 0;
    case WM_SETTEXT:
      // A null text clears the title.
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (HasCaption(w->style)) RedrawWindow(h, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return 1;
    case WM_GETTEXT: {
      // Also guards the subtraction below: a buffer size of 0 would wrap to a huge count.
      if (!wp || !lp) return 0;
      char* out = reinterpret_cast<char*>(lp);
      // One place is kept for the terminating zero. With a buffer of 5, "Window" is copied as
      // "Wind" and the answer is 4.
      size_t n = std::min(w->text.size(), size_t(wp) - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = 0;
      return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    // WM_MOVE and WM_SIZE are sent from here, so a procedure that handles this message without
    // passing it on must do that work itself.
    case WM_WINDOWPOSCHANGED: {
      auto* p = reinterpret_cast<const WINDOWPOS*>(lp);
      if (!(p->flags & SWP_NOMOVE)) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(w->client.left, w->client.top));
      // The WM_MOVE handler may have destroyed the window, hence the new lookup before its size is
      // read.
      if (!(p->flags & SWP_NOSIZE) && (w = FindWnd(h))) {
        WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                      : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                 : SIZE_RESTORED;
        SendMessageA(h, WM_SIZE, kind, MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
      }
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
      RECT work;
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
      // A maximised window is offered the work area; the tracking sizes below bound what the user
      // can drag it to.
      mm->ptMaxSize = {work.right - work.left, work.bottom - work.top};
      mm->ptMaxPosition = {work.left, work.top};
      mm->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
      mm->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
      return 0;
    }
    // A procedure that wants to ask before closing handles WM_CLOSE itself and passes it on only
    // when the window may go.
    case WM_CLOSE: DestroyWindow(h); return 0;
    // Bit 29 of lp says that Alt is down. The close is posted, so this key message is finished
    // before the closing starts.
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window, as its caption's close button does.
      if (wp == VK_F4 && (lp & (1 << 29)))
        if (HWND root = GetAncestor(h, GA_ROOT); root && !(GetWindowLongA(root, GWL_STYLE) & WS_CHILD))
          PostMessageA(root, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETICON: {
      // Any kind other than ICON_BIG lands in the small slot. The old icon goes back to the sender
      // and is not destroyed here.
      HICON& slot = wp == ICON_BIG ? w->icon : w->iconSmall;
      const HICON old = slot;
      slot = HICON(lp);
      if (HasCaption(w->style)) RedrawWindow(h, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
      return LRESULT(old);
    }
    case WM_GETICON:
      // ICON_SMALL2: the small icon, else the class's small icon.
      if (wp == ICON_BIG) return LRESULT(w->icon);
      if (wp == ICON_SMALL2 && !w->iconSmall && w->cls) return LRESULT(w->cls->iconSmall);
      return LRESULT(w->iconSmall);
    case WM_NCLBUTTONDOWN:
      if (wp == HTCAPTION) return SendMessageA(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp);
      // The edge travels in the low bits of the command, counted from 1 in the order of the hit
      // codes: HTLEFT sends SC_SIZE + 1, HTTOP SC_SIZE + 3 and HTBOTTOMRIGHT SC_SIZE + 8.
      if (wp >= HTLEFT && wp <= HTBOTTOMRIGHT) return SendMessageA(h, WM_SYSCOMMAND, SC_SIZE + (wp - HTLEFT + 1), lp);
      if (wp == HTCLOSE) return SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, lp);
      if (wp == HTHELP && (w->exStyle & WS_EX_CONTEXTHELP)) return SendMessageA(h, WM_SYSCOMMAND, SC_CONTEXTHELP, lp);
      // A greyed button is still hit, so the style is checked again and a press on it does
      // nothing.
      if (wp == HTMINBUTTON && (w->style & WS_MINIMIZEBOX))
        return SendMessageA(h, WM_SYSCOMMAND, w->style & WS_MINIMIZE ? SC_RESTORE : SC_MINIMIZE, lp);
      if (wp == HTMAXBUTTON && (w->style & WS_MAXIMIZEBOX))
        return SendMessageA(h, WM_SYSCOMMAND, w->style & WS_MAXIMIZE ? SC_RESTORE : SC_MAXIMIZE, lp);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits carry the edge or hit code and are masked off to find the command. The
      // size and move loop still gets the full value.
      switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessageA(h, WM_CLOSE, 0, 0); return 0;
        case SC_MOVE:
        case SC_SIZE: RunSizeMoveLoop(h, wp, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}); return 0;
        case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); return 0;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
        case SC_CONTEXTHELP:
          // ContextHelpRequests reads this count back.
          ++w->contextHelpRequests;
          EnterContextHelpMode(h);
          return 0;
      }
      return 0;
    case WM_MOUSEWHEEL:
      // Climbs one parent at a time until a procedure handles the wheel or a top-level window is
      // reached.
      if (w->style & WS_CHILD) return SendMessageA(w->parent, m, wp, lp);
      return 0;
    case WM_KEYF1: {
      POINT at{};
      GetCursorPos(&at);
      // The structure lives on this stack frame, so WM_HELP has to be sent, not posted.
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(h), HANDLE(h), 0, at};
      return SendMessageA(h, WM_HELP, 0, LPARAM(&info));
    }
    case WM_HELP: {
      // Up to the parent of a child window, the owner of a top-level one.
      HWND up = (w->style & WS_CHILD) ? w->parent : w->owner;
      return up && up != DesktopHandle() ? SendMessageA(up, m, wp, lp) : 0;
    }
    case WM_CANCELMODE:
      // Capture held by another window is left alone.
      if (GetCapture() == h) ReleaseCapture();
      return 0;
  }
  return 0;
}
