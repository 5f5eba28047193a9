/*
 * Keeps a set of sheets of which the active one is shown, and draws and operates the tabs that
 * choose between them. SetPageControl is where a sheet joins or leaves, keeping pages_, active_
 * and the sheet's parent in step. User input goes through ChangeTo, which asks OnChanging and
 * reports OnChange, while SetActivePage switches without either event. Tab positions are not
 * stored: TabRect measures them from the captions and font whenever painting or a mouse click
 * needs them.
 */
#include "ComCtrls.h"
#include <algorithm>
#include "StdCtrls.h"
#include "WinInput.h"
#include "WinWindows.h"

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetVisible(false);
  SetColor(clBtnFace);
}
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }
void TTabSheet::SetPageControl(TPageControl* control) {
  // Null does not stop here, so the destructor's call goes on to unlink the sheet and clear its
  // parent.
  if (control && control == pageControl_) return;  // it keeps its place
  if (pageControl_) {
    auto& v = pageControl_->pages_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (pageControl_->active_ == this) {
      // Cleared first, so that SetActivePage does not treat the leaving sheet as the old page. A
      // control being destroyed gets no successor.
      pageControl_->active_ = nullptr;
      if (!v.empty() && !(pageControl_->ComponentState() & csDestroying)) pageControl_->SetActivePage(v.front());
    }
    pageControl_->Invalidate();
  }
  pageControl_ = control;
  SetParent(control);
  if (!control) return;
  // By now pageControl_ is set, which SetActivePage insists on before it accepts a page. The first
  // sheet to arrive becomes the active one; later ones stay hidden.
  control->pages_.push_back(this);
  if (!control->active_) control->SetActivePage(this);
  else SetVisible(false);
  control->Realign();
  control->Invalidate();
}
void TTabSheet::SetParentComponent(TComponent* parent) {
  // A sheet read from a form stream inside a page control has to join its page list, not merely
  // become its child.
  if (auto* control = dynamic_cast<TPageControl*>(parent)) SetPageControl(control);
  else TCustomControl::SetParentComponent(parent);
}
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  auto& v = pageControl_->pages_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}
void TTabSheet::SetPageIndex(int i) {
  if (!pageControl_) return;
  auto& v = pageControl_->pages_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // The index counts without the sheet itself: moving A to 2 in A, B, C gives B, C, A. The active
  // page is held by pointer, so reordering does not change it.
  v.insert(v.begin() + std::clamp(i, 0, int(v.size())), this);
  pageControl_->Invalidate();
}
void TTabSheet::SetTabVisible(bool v) {
  tabVisible_ = v;
  if (pageControl_) pageControl_->Invalidate();
}
void TTabSheet::Dispatch(TMessage& m) {
  // The control paints the caption on the tab, and a new width shifts the tabs after it.
  if (m.Msg == CM_TEXTCHANGED && pageControl_) pageControl_->Invalidate();
  TCustomControl::Dispatch(m);
}

TPageControl::TPageControl(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls | csOpaque;
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
  SetColor(clBtnFace);
}
// The sheets are children: they go with the control, unlinked first.
TPageControl::~TPageControl() {
  // With its back pointer null, a sheet destroyed later does not reach into the page list of a
  // control that is gone.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  active_ = nullptr;
}
int TPageControl::ActivePageIndex() const {
  auto it = std::find(pages_.begin(), pages_.end(), active_);
  return it == pages_.end() ? -1 : int(it - pages_.begin());
}
void TPageControl::SetActivePage(TTabSheet* page) {
  // Refuses a sheet of another control; null is accepted and leaves no page active.
  if (page && page->pageControl_ != this) return;
  if (page == active_) return;
  TTabSheet* old = active_;
  active_ = page;
  if (page) {
    page->SetBounds(DisplayRect().left, DisplayRect().top, DisplayRect().right - DisplayRect().left,
                    DisplayRect().bottom - DisplayRect().top);
    // The new page is shown and raised before the old one is hidden.
    page->SetVisible(true);
    page->BringToFront();
  }
  if (old) old->SetVisible(false);
  Invalidate();
}
void TPageControl::ChangeTo(TTabSheet* page) {
  if (!page || page == active_) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  if (!allow) return;
  SetActivePage(page);
  if (OnChange) OnChange(this);
}
void TPageControl::SelectNextPage(bool goForward) {
  const int n = PageCount();
  int i = ActivePageIndex();
  for (int step = 1; step <= n; ++step) {
    // Wraps round at both ends: with 3 pages, going back from 0 gives -1, then 2. The last step
    // lands on the current page again, for which ChangeTo does nothing. Without pages the loop
    // does not run, so n is not 0 here.
    TTabSheet* p = pages_[size_t(((goForward ? i + step : i - step) % n + n) % n)];
    if (p->tabVisible_ && p->Enabled()) return ChangeTo(p);
  }
}
int TPageControl::TabHeight() {
  // A memory DC lets the font be measured without the control's window. The old font goes back in
  // before the DC is deleted.
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SIZE s{};
  GetTextExtentPoint32A(dc, "Wg", 2, &s);
  SelectObject(dc, old);
  DeleteDC(dc);
  return s.cy + 6;
}
TRect TPageControl::DisplayRect() {
  TRect r = ClientRect();
  // For a client area of 289 by 193 and a tab height of 19 this gives 4, 23, 285, 189.
  return {r.left + 4, r.top + TabHeight() + 4, r.right - 4, r.bottom - 4};
}
TRect TPageControl::TabRect(int index) {
  if (index < 0 || index >= PageCount() || !pages_[size_t(index)]->tabVisible_) return {0, 0, 0, 0};
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  int x = 2;
  TRect out{0, 0, 0, 0};
  for (int i = 0; i <= index; ++i) {
    // Hidden tabs take no room. Caption widths of 30 and 40 give tabs from 2 to 44 and from 44 to
    // 96.
    if (!pages_[size_t(i)]->tabVisible_) continue;
    std::string text = pages_[size_t(i)]->Caption();
    RECT calc{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), int(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
    int w = calc.right + 12;
    out = {x, 2, x + w, 2 + TabHeight()};
    x += w;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}
int TPageControl::IndexOfTabAt(int x, int y) {
  for (int i = 0; i < PageCount(); ++i) {
    TRect r = TabRect(i);
    // The right and bottom edges are excluded, so a point between two tabs belongs to one of them,
    // and the empty rectangle of a hidden tab contains none.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}
void TPageControl::AlignControls(TControl* control, TRect& r) {
  TRect d = DisplayRect();
  // Hidden sheets are placed as well as the active one.
  for (TTabSheet* p : pages_) {
    PlaceAligned(p, d);
  }
  TCustomControl::AlignControls(control, r);
}
void TPageControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // Asks dialog key handling to leave the arrow keys to this control, where WM_KEYDOWN uses
    // them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case WM_LBUTTONDOWN: {
      int i = IndexOfTabAt(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
      if (i >= 0) {
        if (CanFocus() && !Focused()) SetFocus();
        ChangeTo(pages_[size_t(i)]);
      }
      break;
    }
    case WM_KEYDOWN:
      if (m.WParam == VK_LEFT || m.WParam == VK_RIGHT) {
        SelectNextPage(m.WParam == VK_RIGHT);
        return;
      }
      break;
    case CM_DIALOGKEY:
      // A page control inside this one switches its own pages first.
      TCustomControl::Dispatch(m);
      if (m.Result) return;
      // Ctrl+Tab goes forward and Ctrl+Shift+Tab back, provided the focus is on this control or in
      // a window inside it. Result 1 tells an enclosing page control that the key is used up.
      if (m.WParam == VK_TAB && (m.LParam & ssCtrl) && (Focused() || (GetFocus() && IsChild(Handle(), GetFocus())))) {
        SelectNextPage(!(m.LParam & ssShift));
        m.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      for (TTabSheet* p : pages_)
        if (p->tabVisible_ && IsAccel(char(m.WParam), p->Caption())) {
          ChangeTo(p);
          m.Result = 1;
          return;
        }
      break;
    case WM_SETFOCUS:
    // The focus rectangle on the active tab appears or goes.
    case WM_KILLFOCUS: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(m);
}
namespace {
void FillSys(HDC dc, int l, int t, int r, int b, int sysColor) {
  const RECT rect{l, t, r, b};
  // System colour brushes belong to the system and must not be deleted.
  FillRect(dc, &rect, GetSysColorBrush(sysColor));
}
}  // namespace

// The page's raised edge starts at the tabs' foot; the inactive tabs stand on
// it, and the active one, drawn last over its neighbours, 2 pixels taller and
// wider on each side, breaks through it into its page.
void TPageControl::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  // Matches the bottom that TabRect gives the tabs, 2 + TabHeight.
  RECT frame{r.left, r.top + 2 + TabHeight(), r.right, r.bottom};
  DrawEdge(c->Handle(), &frame, EDGE_RAISED, BF_RECT | BF_SOFT);
  const int active = ActivePageIndex();
  for (int i = 0; i < PageCount(); ++i)
    if (i != active) PaintTab(i, false);
  if (active >= 0) PaintTab(active, true);
}

// A classic tab: cut top corners, highlight left and top, shadow and dark
// shadow down the right.
void TPageControl::PaintTab(int index, bool active) {
  TRect t = TabRect(index);
  // Has to come before the widening below, which would give a hidden tab's empty rectangle a size.
  if (t.right == t.left) return;
  HDC dc = Canvas()->Handle();
  const int foot = t.bottom;
  if (active) t = {t.left - 2, t.top - 2, t.right + 2, t.bottom};
  FillSys(dc, t.left, t.top, t.right, foot, COLOR_BTNFACE);
  // The active tab's edges run on through the page's top edge, which breaks
  // between them.
  const int edgeEnd = active ? foot + 1 : foot;
  // Paints over two rows of the page's raised edge, between the tab's own side lines.
  if (active) FillSys(dc, t.left + 1, foot, t.right - 2, foot + 2, COLOR_BTNFACE);
  FillSys(dc, t.left, t.top + 2, t.left + 1, edgeEnd, COLOR_BTNHIGHLIGHT);
  FillSys(dc, t.left + 1, t.top + 1, t.left + 2, t.top + 2, COLOR_BTNHIGHLIGHT);
  FillSys(dc, t.left + 2, t.top, t.right - 2, t.top + 1, COLOR_BTNHIGHLIGHT);
  FillSys(dc, t.right - 2, t.top + 1, t.right - 1, t.top + 2, COLOR_3DDKSHADOW);
  FillSys(dc, t.right - 2, t.top + 2, t.right - 1, edgeEnd, COLOR_BTNSHADOW);
  FillSys(dc, t.right - 1, t.top + 2, t.right, edgeEnd, COLOR_3DDKSHADOW);
  TCanvas* c = Canvas();
  // The caption is drawn without a background, leaving the tab's face as filled; the solid style
  // is restored for later fills on the same canvas.
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->SetColor(pages_[size_t(index)]->Enabled() ? Font()->Color() : clGrayText);
  TRect text = t;
  c->TextRect(text, pages_[size_t(index)]->Caption(), DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  if (active && Focused()) {
    TRect focus{t.left + 3, t.top + 3, t.right - 3, t.bottom - 2};
    DrawFocusRect(dc, &focus);
  }
}
