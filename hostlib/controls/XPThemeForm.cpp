// The themed form frame: the dialog's non-client messages, its geometry and
// painting in the style's terms.
#include "XPThemeForm.h"
#include <algorithm>
#include "WinGdi.h"
#include "WinIcons.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WinXPFormTheme.h"
#include "XPControls.h"

namespace {
// A rectangle with equal or crossed edges counts as empty, so the zeroed TRect of a part not shown
// does too.
bool IsRectEmpty(const TRect* r) { return r->right <= r->left || r->bottom <= r->top; }
// Left and top belong to the rectangle, right and bottom do not, so an empty rectangle contains no
// point.
bool PtInRect(const TRect* r, POINT p) { return p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
}  // namespace

// The dialog owns the frame as a component and so frees it. The window procedure found here is
// kept in previous_, which Default calls for whatever the frame leaves to the dialog.
TThemeForm::TThemeForm(TCustomForm* dialog, TFormThemeData* themeData)
    : TComponent(dialog), dialog_(dialog), data_(themeData) {
  previous_ = dialog->WindowProc ? dialog->WindowProc : [dialog](TMessage& m) { dialog->WndProc(m); };
  dialog->WindowProc = [this](TMessage& m) { Dispatch(m); };
  const int caption = data_->GetMetric(tmCaptionHeight), border = data_->GetMetric(tmBorderWidth);
  // The height trades the system caption for the themed one: with a caption of 30, a system
  // caption of 26, a border of 4 and a height of 300, the new height is 30 + 300 - 26 - 4 = 300.
  dialog->SetBounds(dialog->Left(), dialog->Top(), dialog->Width(),
                    caption + dialog->Height() - data_->GetSystemCaptionHeight() - border);
  dialog->SetColor(data_->GetFormColor());
  // Set before the window is made again, since WM_NCCALCSIZE compares the incoming size with these
  // to decide whether the region is out of date.
  width_ = dialog->Width(), height_ = dialog->Height();
  // The window is made again so that its creation runs through the frame.
  dialog->RecreateWnd();
}

TThemeForm::~TThemeForm() {
  // Freed with its dialog, the dialog is no longer a control by now: only a
  // frame taken off a living dialog gives it its window procedure back.
  if (!(ComponentState() & csDestroying)) dialog_->WindowProc = previous_;
}

// Works everything out anew from width_, the metrics and the dialog's border settings. Painting
// and hit testing both take their rectangles from here, so what is drawn and what reacts to the
// mouse agree.
TThemeForm::TGeometry TThemeForm::Geometry() const {
  TGeometry g;
  const int b = data_->GetMetric(tmBorderWidth), c = data_->GetMetric(tmCaptionHeight);
  const int top = data_->GetMetric(tmButtonTopMargin), right = data_->GetMetric(tmCloseRightMargin);
  const int gap = data_->GetMetric(tmButtonGap);
  // The buttons are squares filling the caption between the two margins: caption 30, top 5 and
  // bottom 4 give a side of 21.
  const int s = c - top - data_->GetMetric(tmButtonBottomMargin);
  const int w = width_;
  const TBorderIcons icons = dialog_->BorderIcons;
  const TFormBorderStyle style = dialog_->BorderStyle();
  const bool sysMenu = icons & biSystemMenu;
  // One of the two icons is enough to show both buttons; ButtonState then reports the missing one
  // as disabled.
  const bool minMax = sysMenu && (style == bsSingle || style == bsSizeable) && (icons & (biMinimize | biMaximize));
  g.Zoomed = dialog_->HandleAllocated() ? IsZoomed(Handle()) : dialog_->WindowState == wsMaximized;
  auto button = [&](int x) { return Rect(x, top, x + s, top + s); };
  g.Caption = Rect(0, 0, w, c);
  // Placed from the right edge. With width 400, right margin 5, side 21 and gap 2, Close starts at
  // 374, Maximize at 351 and Minimize at 328.
  if (sysMenu) g.Close = button(w - right - s);
  if (minMax) {
    g.Maximize = button(w - right - 2 * s - gap);
    g.Minimize = button(w - right - 3 * s - 2 * gap);
  }
  // A form may take the help style off its window (a wizard dialog does):
  // the window's style decides, once there is one.
  const bool helpStyle =
      !dialog_->HandleAllocated() || (GetWindowLongPtrA(Handle(), GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0;
  if (sysMenu && (icons & biHelp) && helpStyle && (!(icons & (biMinimize | biMaximize)) || style == bsDialog)) {
    int x = w - right - 2 * s - gap;
    if (minMax) x -= 2 * (s + gap);
    g.Help = button(x);
  }
  const int iconSize = data_->GetMetric(tmIconSize);
  if (sysMenu && style != bsDialog) {
    // Centred between the top border and the caption's lower edge: border 4, caption 30 and icon
    // 16 give y = 9.
    const int x = b + data_->GetMetric(tmIconLeftMargin), y = (b + c - iconSize) / 2;
    g.Icon = Rect(x, y, x + iconSize, y + iconSize);
  }
  const int gapText = data_->GetMetric(tmIconTextGap);
  const int fh = data_->GetMetric(tmCaptionTextHeight);
  const int left = !IsRectEmpty(&g.Icon) ? g.Icon.right + gapText : data_->GetMetric(tmTextMarginNoIcon);
  // The text ends a gap before the leftmost button shown, which is why Help is asked first and
  // Close last.
  const int textRight = !IsRectEmpty(&g.Help)       ? g.Help.left - gapText
                        : !IsRectEmpty(&g.Minimize) ? g.Minimize.left - gapText
                        : !IsRectEmpty(&g.Close)    ? g.Close.left - gapText
                                                    : w - data_->GetMetric(tmTextMarginNoIcon);
  const int textTop = b + (c - fh - b) / 2;
  // In a window too narrow for any text the right edge is held at the left one, giving an empty
  // rectangle instead of a reversed one.
  g.Text = Rect(left, textTop, std::max(left, textRight), textTop + fh);
  return g;
}

// Takes screen coordinates, as the non-client mouse messages bring them; a caller with client
// coordinates must convert first.
int TThemeForm::ButtonAt(POINT screen) const {
  RECT wr;
  GetWindowRect(Handle(), &wr);
  const POINT p{screen.x - wr.left, screen.y - wr.top};
  const TGeometry g = Geometry();
  const std::pair<const TRect*, int> order[] = {
      {&g.Help, tbHelp}, {&g.Maximize, tbMaximize}, {&g.Minimize, tbMinimize}, {&g.Close, tbClose}};
  for (auto [r, id] : order)
    if (PtInRect(r, p)) return id;
  return tbNone;
}

// Disabled is tested first, so such a button shows neither hot nor pressed. The mouse-up handling
// asks for the same state 3 before it posts a command.
int TThemeForm::ButtonState(int button) const {
  if (button == tbMinimize && !(dialog_->BorderIcons & biMinimize)) return 3;
  if (button == tbMaximize && !(dialog_->BorderIcons & biMaximize)) return 3;
  return button == pressed_ ? 2 : button == hot_ ? 1 : 0;
}

void TThemeForm::SetRegion(int width, int height, bool redraw) {
  // SetWindowRgn takes the region over when it succeeds, so the handle must not be deleted or used
  // again here.
  SetWindowRgn(Handle(), data_->CreateFrameRegion(width, height), redraw);
}

void TThemeForm::RepaintCaption() {
  if (dialog_->HandleAllocated() && IsWindowVisible(Handle())) PaintFrame(GetActiveWindow() == Handle());
}
void TThemeForm::SetHot(int button) {
  // Mouse moves arrive in quick succession; without this test every one would repaint the frame.
  if (hot_ == button) return;
  hot_ = button;
  RepaintCaption();
}
void TThemeForm::SetPressed(int button) {
  if (pressed_ == button) return;
  pressed_ = button;
  RepaintCaption();
}

void TThemeForm::PaintFrame(bool active) {
  HWND h = Handle();
  // The window DC has its origin at the window's corner, so the rectangles of Geometry fit without
  // a shift.
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  const int w = width_, hgt = height_;
  const int b = data_->GetMetric(tmBorderWidth), c = data_->GetMetric(tmCaptionHeight);
  const TGeometry g = Geometry();
  // The caption goes through a bitmap so that it shows in one piece.
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, c);
  HGDIOBJ old = SelectObject(mem, bitmap);
  data_->DrawCaptionBar(Rect(0, 0, w, c), mem, active);
  if (!IsRectEmpty(&g.Icon)) {
    // The small icon (the class's when the window has none), else the big one, else the program's.
    HICON icon = HICON(SendMessageA(h, WM_GETICON, ICON_SMALL2, 0));
    // WM_GETICON answers zero when the window has no such icon, which leads on to the next choice.
    if (!icon) icon = HICON(SendMessageA(h, WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = Application().Icon();
    data_->DrawIcon(g.Icon, mem, icon);
  }
  if (!IsRectEmpty(&g.Close)) data_->DrawCloseButton(g.Close, mem, ButtonState(tbClose), active);
  if (!IsRectEmpty(&g.Maximize)) {
    if (g.Zoomed) data_->DrawRestoreButton(g.Maximize, mem, ButtonState(tbMaximize), active);
    else data_->DrawMaximizeButton(g.Maximize, mem, ButtonState(tbMaximize), active);
  }
  if (!IsRectEmpty(&g.Minimize)) data_->DrawMinimizeButton(g.Minimize, mem, ButtonState(tbMinimize), active);
  if (!IsRectEmpty(&g.Help)) data_->DrawHelpButton(g.Help, mem, ButtonState(tbHelp), active);
  data_->DrawCaptionText(g.Text, mem, dialog_->Caption(), active);
  BitBlt(dc, 0, 0, w, c, mem, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  // The sides run from below the caption to above the bottom edge, so the three strips do not
  // overlap.
  data_->DrawFrameLeft(Rect(0, c, b, hgt - b), dc, active);
  data_->DrawFrameBottom(Rect(0, hgt - b, w, hgt), dc, active);
  data_->DrawFrameRight(Rect(w - b, c, w, hgt - b), dc, active);
  // The dialog's BorderWidth lies between frame and client area and belongs to the non-client
  // part, so it is filled here. The client area is clipped out first, and RestoreDC lifts that
  // clip again.
  if (const int bw = dialog_->BorderWidth; bw > 0) {
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, b + bw, c + bw, w - b - bw, hgt - b - bw);
    RECT band{b, c, w - b, hgt - b};
    FillRect(dc, &band, dialog_->Brush()->Handle());
    RestoreDC(dc, saved);
  }
  ReleaseDC(h, dc);
}

void TThemeForm::Dispatch(TMessage& m) {
  // Meaningful for mouse messages alone: screen coordinates in the WM_NC ones, client coordinates
  // in WM_MOUSEMOVE.
  const POINT at{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  switch (m.Msg) {
    case WM_CREATE:
      Default(m);
      SetRegion(dialog_->Width(), dialog_->Height(), false);
      return;
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(m.LParam);
      if (!r) return;
      const int w = r->right - r->left, h = r->bottom - r->top;
      // While WM_WINDOWPOSCHANGING sets the larger region, a calculation arriving here must not
      // put the old size back over the coming one.
      if (!sizing_) {
        // The region is left to the next WM_NCPAINT. After growth announced by
        // WM_WINDOWPOSCHANGING the sizes already match and nothing is marked.
        if (w != width_ || h != height_) regionDirty_ = true;
        width_ = w, height_ = h;
      }
      // A 400 by 300 window at the origin with border 4, caption 30 and no BorderWidth gets the
      // client area 4, 30, 396, 296. The maxima keep the edges of a tiny window from crossing.
      const int b = data_->GetMetric(tmBorderWidth), c = data_->GetMetric(tmCaptionHeight);
      const int bw = dialog_->BorderWidth;
      *r = {r->left + b + bw, r->top + c + bw, std::max(r->left + b + bw, r->right - b - bw),
            std::max(r->top + c + bw, r->bottom - b - bw)};
      m.Result = 0;
      return;
    }
    case WM_NCPAINT:
      if (regionDirty_) {
        // Cleared before the call, because setting the region with redraw can bring WM_NCPAINT
        // back; that second message then does the painting.
        regionDirty_ = false;
        SetRegion(width_, height_, true);
      } else PaintFrame(GetActiveWindow() == Handle());
      m.Result = 0;
      return;
    case WM_NCACTIVATE:
      // Default is left out, as the standard handling would draw the system's own caption. The
      // result 1 lets the change of activation go ahead.
      PaintFrame(m.WParam != 0);
      m.Result = 1;
      return;
    case WM_WINDOWPOSCHANGING: {
      // The dialog goes first, since it may alter the proposed size that is read next.
      Default(m);
      const auto* p = reinterpret_cast<const WINDOWPOS*>(m.LParam);
      // Growing: the larger shape first, so the new part shows at once.
      if (p && !(p->flags & SWP_NOSIZE) && p->cx >= width_ && p->cy >= height_ && (p->cx > width_ || p->cy > height_)) {
        sizing_ = true;
        regionDirty_ = false;
        width_ = p->cx, height_ = p->cy;
        SetRegion(width_, height_, false);
        sizing_ = false;
      }
      return;
    }
    case WM_GETMINMAXINFO:
      Default(m);
      if (auto* mm = reinterpret_cast<MINMAXINFO*>(m.LParam))
        mm->ptMinTrackSize.y = data_->GetMetric(tmCaptionHeight) + data_->GetMetric(tmBorderWidth);
      return;
    case WM_NCHITTEST: {
      // Buttons come first, then the icon, and after that the standard answer. Its sizing codes
      // for left, right and top edges are kept; the rest of the caption becomes HTCAPTION, by
      // which the window can be dragged.
      switch (ButtonAt(at)) {
        case tbHelp: m.Result = HTHELP; return;
        case tbMaximize: m.Result = HTMAXBUTTON; return;
        case tbMinimize: m.Result = HTMINBUTTON; return;
        case tbClose: m.Result = HTCLOSE; return;
        default: break;
      }
      RECT wr;
      GetWindowRect(Handle(), &wr);
      const TGeometry g = Geometry();
      const POINT local{at.x - wr.left, at.y - wr.top};
      if (PtInRect(&g.Icon, local)) {
        m.Result = HTSYSMENU;
        return;
      }
      Default(m);
      if ((m.Result < HTLEFT || m.Result > HTTOPRIGHT) && PtInRect(&g.Caption, local)) m.Result = HTCAPTION;
      return;
    }
    case WM_NCMOUSEMOVE: {
      SetHot(ButtonAt(at));
      // Leave tracking ends once it has reported, so it is requested again with every move.
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, Handle(), 0};
      TrackMouseEvent(&track);
      m.Result = 0;
      return;
    }
    case WM_NCMOUSELEAVE: SetHot(tbNone); return;
    case WM_NCLBUTTONDOWN: {
      const int button = ButtonAt(at);
      SetPressed(button);
      if (button == tbNone) return Default(m);
      // From here on moves and the release arrive as WM_MOUSEMOVE and WM_LBUTTONUP, even outside
      // the window. Default is not called for a button, which keeps the system's own button
      // tracking out.
      SetCapture(Handle());
      captured_ = button;
      return;
    }
    case WM_MOUSEMOVE: {
      if (!captured_) return Default(m);
      POINT screen = at;
      // These coordinates are relative to the client area, while ButtonAt expects the screen's.
      ClientToScreen(Handle(), &screen);
      const int button = ButtonAt(screen);
      if (button == captured_ || button == tbNone) SetPressed(button);
      return;
    }
    case WM_LBUTTONUP: {
      if (!captured_) return Default(m);
      // Letting go away from the buttons posts nothing, since the move there has cleared pressed_.
      // A disabled button leaves command at 0 with the same effect.
      if (pressed_ == captured_) {
        const TGeometry g = Geometry();
        WPARAM command = 0;
        switch (captured_) {
          case tbHelp: command = SC_CONTEXTHELP; break;
          case tbMinimize:
            if (ButtonState(tbMinimize) != 3) command = SC_MINIMIZE;
            break;
          case tbMaximize:
            if (ButtonState(tbMaximize) != 3) command = g.Zoomed ? SC_RESTORE : SC_MAXIMIZE;
            break;
          case tbClose: command = SC_CLOSE; break;
        }
        // Posted, not sent, so the command runs after the capture has been released.
        if (command) PostMessageA(Handle(), WM_SYSCOMMAND, command, 0);
      }
      // This brings WM_CAPTURECHANGED, which clears captured_ and pressed_; a capture lost in
      // another way is cleaned up there too.
      ReleaseCapture();
      return;
    }
    case WM_CAPTURECHANGED:
      captured_ = tbNone;
      SetPressed(tbNone);
      Default(m);
      return;
    default: Default(m);
  }
}

void ApplyXPFormTheme(TCustomForm* dialog) {
  // No pointer is kept because the dialog owns the frame. The theme data is one shared instance
  // that the frame uses without owning.
  if (GetXPLookLevel() == 1) new TThemeForm(dialog, &TFormThemeData_WinXP::Instance());
}
