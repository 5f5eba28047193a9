#include "XPTabs.h"
#include <algorithm>
#include "FormStreams.h"
#include "Forms.h"
#include "PublishedFields.h"
#include "ScriptQueries.h"
#include "SmoothText.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "XPExtCtrls.h"
#include "XPGraphics.h"
#include "XPPageSwitching.h"

namespace {
// The colours after construction, by role; also the streaming defaults.
constexpr TColor kDefaultColors[TXPPageCtrlColors::crCount] = {clWindow,  clBtnShadow,  clWindowFrame, clWindow,
                                                               clBtnFace, clWindowText, clWindowText};
bool IsLoading(const TComponent* c) { return c->ComponentState() & csLoading; }
// Marks the page control's own showing notifications of a switch, which the
// sheets answer; the layer's, as a window comes into view, carry none.
constexpr LPARAM kSwitchNotice = 1;
bool IsDesigning(const TComponent* c) { return c->ComponentState() & csDesigning; }
TRect Inflated(const TRect& r, int d) { return Rect(r.left - d, r.top - d, r.right + d, r.bottom + d); }
}  // namespace

// ---- Colours.
TXPPageCtrlColors::TXPPageCtrlColors(TXPCustomPageControl* control) : control_(control) {
  std::copy(std::begin(kDefaultColors), std::end(kDefaultColors), colors_);
}

void TXPPageCtrlColors::Set(TRole role, TColor value) {
  if (colors_[role] == value) return;
  colors_[role] = value;
  if (!control_) return;
  if (role == crColor) {
    if (&control_->colors_ == this) control_->SetColor(value);
  } else if (role == crFrame) {
    control_->Invalidate();
  } else {
    control_->InvalidateTabs();
  }
}

void TXPPageCtrlColors::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TXPPageCtrlColors*>(source)) {
    for (int role = 0; role < crCount; ++role) Set(TRole(role), other->colors_[role]);
    return;
  }
  TPersistent::Assign(source);
}

// ---- Tab strings.
void TXPTabStrings::CheckIndex(int i, int limit) const {
  if (i < 0 || i > limit) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
}

std::string TXPTabStrings::Get(int i) const {
  CheckIndex(i, Count() - 1);
  return lines_[size_t(i)].text;
}

TObject* TXPTabStrings::GetObject(int i) const {
  CheckIndex(i, Count() - 1);
  return lines_[size_t(i)].object;
}

void TXPTabStrings::Put(int i, const std::string& text) {
  CheckIndex(i, Count() - 1);
  control_->BeginUpdate();
  lines_[size_t(i)].text = text;
  control_->MeasureTabs();
  control_->EndUpdate();
  Changed();
}

void TXPTabStrings::PutObject(int i, TObject* object) {
  CheckIndex(i, Count() - 1);
  control_->BeginUpdate();
  lines_[size_t(i)].object = object;
  control_->EndUpdate();
  Changed();
}

void TXPTabStrings::InsertItem(int i, const std::string& text, TObject* object) {
  CheckIndex(i, Count());
  control_->BeginUpdate();
  lines_.insert(lines_.begin() + i, TLine{text, object});
  control_->MeasureTabs();
  control_->EndUpdate();
  Changed();
}

void TXPTabStrings::Delete(int i) {
  CheckIndex(i, Count() - 1);
  control_->BeginUpdate();
  lines_.erase(lines_.begin() + i);
  control_->EndUpdate();
  Changed();
}

void TXPTabStrings::Clear() {
  control_->BeginUpdate();
  lines_.clear();
  control_->EndUpdate();
  Changed();
}

void TXPTabStrings::Exchange(int a, int b) {
  CheckIndex(a, Count() - 1);
  CheckIndex(b, Count() - 1);
  control_->BeginUpdate();
  std::swap(lines_[size_t(a)], lines_[size_t(b)]);
  control_->EndUpdate();
  Changed();
}

void TXPTabStrings::Move(int from, int to) {
  if (from == to) return;
  CheckIndex(from, Count() - 1);
  CheckIndex(to, Count() - 1);
  control_->BeginUpdate();
  TLine line = lines_[size_t(from)];
  lines_.erase(lines_.begin() + from);
  lines_.insert(lines_.begin() + to, line);
  control_->EndUpdate();
  Changed();
}

// ---- Sheets.
TXPTabSheet::TXPTabSheet(TComponent* owner) : TXPCustomTransparentControl(owner) {
  SetAlign(alClient);
  ControlStyle |= csAcceptsControls | csOpaque | csNoDesignVisible;
  DoubleBuffered = true;
  SetVisible(false);
  SetTabStop(false);
  SetParentColor(true);
  SetTransparent(false);
}

TXPTabSheet::~TXPTabSheet() {
  if (pageControl_) pageControl_->RemovePage(this);
}

void TXPTabSheet::CreateParams(TCreateParams& params) {
  TXPCustomTransparentControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
}

void TXPTabSheet::ValidateContainer(TWinControl* container) {
  if (Owner() && !dynamic_cast<TXPCustomPageControl*>(container))
    throw Exception(ClassName() + " can be inserted only in TXPCustomPageControl.");
  TXPCustomTransparentControl::ValidateContainer(container);
}

void TXPTabSheet::SetParent(TWinControl* parent) {
  auto* control = dynamic_cast<TXPCustomPageControl*>(parent);
  if (parent) ValidateContainer(parent);
  if (pageControl_ && control != pageControl_) pageControl_->RemovePage(this);
  TXPCustomTransparentControl::SetParent(parent);
  if (control && control != pageControl_) control->InsertPage(this);
}

void TXPTabSheet::SetPageControl(TXPCustomPageControl* control) { SetParent(control); }

int TXPTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TXPTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  TXPCustomPageControl* control = pageControl_;
  auto& pages = control->pages_;
  v = std::min(v, int(pages.size()) - 1);
  if (v < 0) throw Exception("List index out of bounds (" + IntToStr(v) + ")");
  const int oldTab = TabIndex();
  pages.erase(pages.begin() + PageIndex());
  pages.insert(pages.begin() + v, this);
  if (oldTab >= 0) control->tabs_.Move(oldTab, TabIndex());
  // The lines moved under the selection: it follows its page before the new index applies.
  control->tabIndex_ = control->activePage_ ? control->activePage_->TabIndex() : -1;
  control->SetTabIndex(v);
}

int TXPTabSheet::TabIndex() const {
  if (!tabShowing_ || !pageControl_) return -1;
  int index = 0;
  for (TXPTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    if (page->tabShowing_) ++index;
  }
  return -1;
}

void TXPTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  UpdateTabShowing();
}

void TXPTabSheet::UpdateTabShowing() { SetTabShowing(pageControl_ && tabVisible_); }

void TXPTabSheet::SetTabShowing(bool v) {
  if (v == tabShowing_) return;
  if (v) {
    tabShowing_ = true;
    pageControl_->ShowTab(this);
  } else {
    const int index = TabIndex();
    tabShowing_ = false;
    pageControl_->HideTab(this, index);
  }
}

void TXPTabSheet::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  if (tabShowing_) pageControl_->ImagesChanged();
}

void TXPTabSheet::Paint() {
  if (Transparent()) {
    DrawParentBackground(this, Canvas()->Handle(), nullptr);
    return;
  }
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

void TXPTabSheet::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      TXPCustomTransparentControl::Dispatch(m);
      if (tabShowing_) pageControl_->tabs_.SetString(TabIndex(), Caption());
      return;
    case CM_SHOWINGCHANGED:
      if (m.LParam != kSwitchNotice) break;
      // An exception in the handlers goes to the application and the switch goes on.
      try {
        if (m.WParam && OnShow) OnShow(this);
        if (!m.WParam && OnHide) OnHide(this);
      } catch (const std::exception& e) {
        Application().HandleException(e);
      }
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomTransparentControl::Dispatch(m);
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ENABLEDCHANGED);
      return;
  }
  TXPCustomTransparentControl::Dispatch(m);
}

// ---- The page control.
TXPCustomPageControl::TXPCustomPageControl(TComponent* owner) : TXPCustomTransparentControl(owner) {
  ControlStyle = (ControlStyle | csOpaque | csDisplayDragImage) & ~unsigned(csSetCaption);
  DoubleBuffered = true;
  SetParentColor(false);
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(false);
  SetTransparent(false);
  imageLink_.OnChange = [this](TObject*) { ImagesChanged(); };
  scroller_ = new TXPUpDown(this);
  scroller_->SetVisible(false);
  scroller_->SetKind(udkHorizontal);
  scroller_->SetFlat(true);
  scroller_->SetParent(this);
  scroller_->OnUpClick = [this](TObject*) {
    keepActive_ = false;
    ScrollTabs(-1);
  };
  scroller_->OnDownClick = [this](TObject*) {
    keepActive_ = false;
    ScrollTabs(1);
  };
  colors_.ControlColorChanged(Color());
  PlaceScroller();
}

TXPCustomPageControl::~TXPCustomPageControl() {
  // The pages stay with their owner; the scroller and the rest go with this control.
  for (TXPTabSheet* page : pages_) page->pageControl_ = nullptr, page->tabShowing_ = false;
  pages_.clear();
  activePage_ = nullptr;
  if (images_) images_->UnRegisterChanges(&imageLink_);
}

void TXPCustomPageControl::CreateParams(TCreateParams& params) {
  TXPCustomTransparentControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
}

void TXPCustomPageControl::CreateWnd() {
  TXPCustomTransparentControl::CreateWnd();
  MeasureTabs();
}

void TXPCustomPageControl::Loaded() {
  TXPCustomTransparentControl::Loaded();
  MeasureTabs();
}

void TXPCustomPageControl::ValidateInsert(TControl* control) {
  if (!dynamic_cast<TXPTabSheet*>(control) && control != scroller_)
    throw Exception(control->ClassName() + " can't be inserted into " + ClassName() + ".");
}

void TXPCustomPageControl::EndUpdate() {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0) UpdateScroller();
}

int TXPCustomPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

TXPTabSheet* TXPCustomPageControl::TabPage(int i) const {
  if (i < 0 || i >= tabs_.Count()) return nullptr;
  return static_cast<TXPTabSheet*>(tabs_.Objects(i));
}
int TXPCustomPageControl::TabWidthOf(int i) const { return TabPage(i) ? TabPage(i)->tabWidth_ : 0; }
int TXPCustomPageControl::TabHeightOf(int i) const { return TabPage(i) ? TabPage(i)->tabHeight_ : 0; }

void TXPCustomPageControl::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  if (images_) {
    images_->UnRegisterChanges(&imageLink_);
    images_->RemoveFreeNotification(this);
  }
  images_ = images;
  if (images_) {
    images_->RegisterChanges(&imageLink_);
    images_->FreeNotification(this);
  }
  ImagesChanged();
}

void TXPCustomPageControl::Notification(TComponent* component, TOperation operation) {
  TXPCustomTransparentControl::Notification(component, operation);
  if (operation == opRemove && component == images_) {
    images_ = nullptr;  // the list's change links are already gone with it
    ImagesChanged();
  }
}

void TXPCustomPageControl::ImagesChanged() {
  if (!HandleAllocated()) return;
  MeasureTabs();
  ScrollToActiveTab();
  Invalidate();
}

void TXPCustomPageControl::SetTabsVisible(bool v) {
  if (v == tabsVisible_) return;
  tabsVisible_ = v;
  MeasureTabs();
  Invalidate();
}

void TXPCustomPageControl::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  MeasureTabs();
  Invalidate();
}

void TXPCustomPageControl::SetTabPosition(TXPTabPosition v) {
  if (v == tabPosition_) return;
  tabPosition_ = v;
  PlaceScroller();
  MeasureTabs();
  Invalidate();
}

// ---- Geometry.
void TXPCustomPageControl::MeasureTabs() {
  if (!HandleAllocated()) return;
  BeginUpdate();
  clientRect_ = ClientRect();
  stripHeight_ = 0;
  if (tabsVisible_) {
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    for (TXPTabSheet* page : pages_) {
      const int imageExtra = images_ && page->imageIndex_ >= 0 ? images_->Width() + 2 : 0;
      const int imageHeight = images_ ? images_->Height() : 0;
      const SIZE text = canvas->TextExtent(page->Caption());
      const int height = std::max<int>(text.cy, imageHeight) + 4;
      page->tabHeight_ = height;
      page->tabWidth_ = text.cx + 2 * (height - height / 2 + 4) + imageExtra;
      stripHeight_ = std::max(stripHeight_, height);
    }
    if (tabPosition_ == xtpTop) clientRect_.top += stripHeight_;
    else clientRect_.bottom -= stripHeight_;
  }
  if (borderStyle_ == bsSingle) clientRect_ = Inflated(clientRect_, -1);
  EndUpdate();
}

TRect TXPCustomPageControl::TabStripRect() const {
  return tabPosition_ == xtpTop ? Rect(0, 0, Width(), stripHeight_)
                                : Rect(0, Height() - stripHeight_, Width(), Height());
}

void TXPCustomPageControl::AdjustClientRect(TRect& r) {
  if (HandleAllocated()) r = clientRect_;
}

TRect TXPCustomPageControl::TabRect(int i) const {
  if (i < firstTab_ || i >= tabs_.Count()) return Rect(0, 0, 0, 0);
  const int h0 = TabHeightOf(0);
  const int overlap = tabs_.Count() == 0 ? 1 : (h0 - h0 / 2) / 2 + 2;
  int x = 5, height = TabHeightOf(i);
  for (int j = firstTab_; j < i; ++j) {
    x += TabWidthOf(j) - overlap;
    height = std::max(height, TabHeightOf(j));
  }
  const int right = x + TabWidthOf(i);
  if (tabPosition_ == xtpTop) return Rect(x, 0, right, height);
  return Rect(x, Height() - height - 1, right, Height() - 1);
}

int TXPCustomPageControl::TabAt(TPoint p) const {
  for (int i = 0; i < tabs_.Count(); ++i) {
    const TRect r = TabRect(i);
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
  }
  return -1;
}

int TXPCustomPageControl::TabAtPress(TPoint p) const {
  const bool inStrip = tabPosition_ == xtpTop ? p.y <= stripHeight_ : p.y >= Height() - stripHeight_;
  if (p.x == 0 && inStrip) return firstTab_ - 1;
  return TabAt(p);
}

// ---- Scrolling.
int TXPCustomPageControl::ScrollLimit() const { return scroller_->Visible() ? scroller_->Left() : Width(); }

void TXPCustomPageControl::ScrollTo(int target) {
  const int last = tabs_.Count() - 1, limit = ScrollLimit();
  target = std::max(std::min(target, last), 0);
  const int old = firstTab_;
  if (keepActive_ && tabIndex_ >= 0 && firstTab_ > tabIndex_) {
    firstTab_ = tabIndex_;
  } else {
    firstTab_ = target;
    int candidate = target;
    while (firstTab_ > 0 && TabRect(last).right <= limit) candidate = firstTab_--;
    firstTab_ = candidate;
    // Bounded by the selected tab: a tab wider than the area, or an area at
    // or below 0, would otherwise scroll the selected tab out of view forever.
    if (keepActive_)
      while (firstTab_ < tabIndex_ && TabRect(tabIndex_).right >= limit) ++firstTab_;
  }
  if (firstTab_ != old) InvalidateTabs();
}

void TXPCustomPageControl::ScrollTabs(int step) { ScrollTo(firstTab_ + step); }

void TXPCustomPageControl::ScrollToActiveTab() {
  keepActive_ = true;
  ScrollTo(firstTab_);
  keepActive_ = false;
}

void TXPCustomPageControl::UpdateScroller() {
  if (updateCount_ > 0) return;
  const int saved = firstTab_;
  firstTab_ = 0;
  const int last = tabs_.Count() - 1;
  const bool visible = tabsVisible_ && last >= 0 && TabRect(last).right > Width();
  scroller_->SetVisible(visible);
  if (visible) firstTab_ = saved;
  else ScrollTo(0);
  Realign();
  InvalidateTabs();
}

void TXPCustomPageControl::PlaceScroller() {
  const int top = tabPosition_ == xtpTop ? 0 : Height() - scroller_->Height();
  scroller_->SetBounds(Width() - scroller_->Width(), top, scroller_->Width(), scroller_->Height());
}

void TXPCustomPageControl::BoundsChanged(bool sized) {
  TXPCustomTransparentControl::BoundsChanged(sized);
  if (!scroller_) return;
  PlaceScroller();
  if (sized) MeasureTabs();
}

// ---- Selection.
void TXPCustomPageControl::SetTabIndex(int v) {
  const int count = tabs_.Count();
  if (v < 0) v = -1;
  if (v >= count) v = count - 1;
  if (v == tabIndex_) return;
  tabIndex_ = v;
  ChangeActivePage(TabPage(v));
  ScrollToActiveTab();
  Change();
  InvalidateTabs();
}

void TXPCustomPageControl::SetActivePage(TXPTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  ChangeActivePage(page);
  if (!page) tabIndex_ = -1;
  else if (activePage_ == page) tabIndex_ = page->TabIndex();
  InvalidateTabs();
}

void TXPCustomPageControl::ChangeActivePage(TXPTabSheet* page) {
  if (page == activePage_) return;
  TXPTabSheet* old = activePage_;
  // Reading a form fires nothing: the pages are not on show yet.
  const bool notify = !IsLoading(this);
  if (old && notify) old->Perform(CM_SHOWINGCHANGED, 0, kSwitchNotice);
  TPageFocusHandover focus(this, old);
  if (focus.Refused()) {
    tabIndex_ = old->TabIndex();
    InvalidateTabs();
    return;
  }
  if (page) {
    page->BringToFront();
    page->SetVisible(true);
  }
  focus.PageShown(page);
  if (old) old->SetVisible(false);
  activePage_ = page;
  focus.Finish(page);
  if (page && notify) page->Perform(CM_SHOWINGCHANGED, 1, kSwitchNotice);
}

void TXPCustomPageControl::UpdateActivePage() { SetActivePage(tabIndex_ >= 0 ? TabPage(tabIndex_) : nullptr); }

bool TXPCustomPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TXPCustomPageControl::Change() {
  UpdateActivePage();
  if (OnChange) OnChange(this);
}

bool TXPCustomPageControl::CanShowTab(int index) {
  return index >= 0 && index < PageCount() && pages_[size_t(index)]->Enabled();
}

TXPTabSheet* TXPCustomPageControl::FindNextPage(TXPTabSheet* start, bool goForward, bool checkTabVisible) const {
  return FindNextPageIn(pages_, start, goForward, checkTabVisible);
}

void TXPCustomPageControl::SelectNextPage(bool goForward) {
  TXPTabSheet* page = activePage_;
  // The next page whose tab shows; a hidden tab is skipped like an invisible one.
  for (int n = 0; n < PageCount(); ++n) {
    page = FindNextPage(page, goForward, true);
    if (!page || page->TabShowing()) break;
  }
  if (page && page != activePage_ && page->TabShowing() && CanChange()) SetTabIndex(page->TabIndex());
}

// ---- Pages and their tabs.
void TXPCustomPageControl::InsertPage(TXPTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  page->SetAlign(alClient);
  page->SetVisible(false);
  page->UpdateTabShowing();
}

void TXPCustomPageControl::RemovePage(TXPTabSheet* page) {
  TXPTabSheet* next = FindNextPage(page, true, !IsDesigning(this));
  if (next == page) next = nullptr;
  page->SetTabShowing(false);
  page->pageControl_ = nullptr;
  std::erase(pages_, page);
  SetActivePage(next);
  if (activePage_ == page) activePage_ = nullptr;  // its focus could not be moved; it is gone all the same
}

void TXPCustomPageControl::ShowTab(TXPTabSheet* page) {
  BeginUpdate();
  tabs_.InsertObject(page->TabIndex(), page->Caption(), page);
  EndUpdate();
  // The selection stays on its page when a line comes in before it.
  if (activePage_ && activePage_ != page) tabIndex_ = activePage_->TabIndex();
  UpdateActivePage();
}

void TXPCustomPageControl::HideTab(TXPTabSheet* page, int tabIndex) {
  BeginUpdate();
  if (tabIndex >= 0) tabs_.Delete(tabIndex);
  EndUpdate();
  if (page == activePage_) {
    const int selected = std::min(tabIndex_, tabs_.Count() - 1);
    tabIndex_ = -1;
    if (selected >= 0) SetTabIndex(selected);
  } else {
    tabIndex_ = activePage_ ? activePage_->TabIndex() : -1;
  }
  UpdateActivePage();
  if (tabs_.Count() == 0) Invalidate();
}

// ---- Painting.
void TXPCustomPageControl::InvalidateTabs() {
  if (!HandleAllocated()) return;
  RECT strip = TabStripRect();
  InvalidateRect(Handle(), &strip, false);
}

void TXPCustomPageControl::Paint() {
  TCanvas* canvas = Canvas();
  if (!Transparent() && borderStyle_ == bsSingle) {
    const TRect frame = Inflated(clientRect_, 1);
    canvas->Pen()->SetColor(colors_.FrameColor());
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(colors_.Color());
    canvas->Rectangle(frame);
  }
  if (!HandleAllocated() || !tabsVisible_) return;
  const TRect strip = TabStripRect();
  const int y = tabPosition_ == xtpTop ? strip.bottom : strip.top;
  canvas->Pen()->SetColor(colors_.FrameColor());
  canvas->MoveTo(strip.left, y);
  canvas->LineTo(strip.right, y);
  DrawParentBackground(this, canvas->Handle(), &strip);
  const int count = tabs_.Count();
  for (int i = count - 1; i > tabIndex_; --i) DrawTab(i, TabPage(i), TabRect(i));
  for (int i = tabIndex_ - 1; i >= 0; --i) DrawTab(i, TabPage(i), TabRect(i));
  if (tabIndex_ >= 0) DrawTab(tabIndex_, TabPage(tabIndex_), TabRect(tabIndex_));
  if (scroller_->Visible()) scroller_->Invalidate();
}

void TXPCustomPageControl::DrawTab(int index, TXPTabSheet* page, const TRect& rect) {
  if (index < 0 || index >= tabs_.Count() || rect.right <= rect.left) return;
  TCanvas* canvas = Canvas();
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  const int h = B - T, half = h / 2, odd = h - 2 * half;
  const TColor fill = index == tabIndex_ ? colors_.ActiveTabColor() : colors_.InactiveTabColor();
  canvas->Pen()->SetColor(colors_.TabFrameColor());
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas->Brush()->SetColor(fill);
  int edge;
  if (tabPosition_ == xtpTop) {
    canvas->Polygon(
        {{L, B}, {L + half - 1, T + odd}, {L + half + odd, T}, {R - half - odd, T}, {R - half, T + odd}, {R - 1, B}});
    edge = B;
  } else {
    canvas->Polygon({{L, T},
                     {L + half - 1, B - odd - 1},
                     {L + half + odd, B - 1},
                     {R - half - odd, B - 1},
                     {R - half, B - odd - 1},
                     {R - 1, T}});
    edge = T;
  }
  // Open onto the page.
  canvas->Pen()->SetColor(fill);
  canvas->MoveTo(L + 1, edge);
  canvas->LineTo(R - 1, edge);
  DrawTabText(index, page, Rect(L + half + odd, T, R - half - odd, B));
}

void TXPCustomPageControl::DrawTabText(int index, TXPTabSheet* page, const TRect& rect) {
  if (!page) return;
  TRect text = rect;
  if (page->imageIndex_ >= 0 && images_) {
    images_->Draw(Canvas(), text.left, (text.top + text.bottom - images_->Height()) / 2, page->imageIndex_,
                  page->Enabled());
    text.left += images_->Width() + 2;
  }
  TFont font;
  font.Assign(Font());
  font.SetColor(index == tabIndex_ ? colors_.ActiveTextColor() : colors_.InactiveTextColor());
  if (index == hotTab_) {
    font.SetColor(clHotLight);
    font.SetStyle(font.Style() | fsUnderline);
  }
  DrawXPText(Canvas(), text, Utf8ToWide(tabs_.Strings(index)), kEllipsisNone, SmoothDraw() ? kTextSmooth : 0,
             kAlignMiddle, kAlignCenter, font.Color(), &font);
}

void TXPCustomPageControl::RedrawHotTab(int i) {
  const TRect r = TabRect(i);
  if (i < 0 || r.right <= r.left || !HandleAllocated()) return;
  const int h = r.bottom - r.top, inset = h - h / 2;
  const TRect inner = Rect(r.left + inset, r.top + 1, r.right - inset, r.bottom - 1);
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas->Brush()->SetColor(i == tabIndex_ ? colors_.ActiveTabColor() : colors_.InactiveTabColor());
  canvas->FillRect(inner);
  DrawTabText(i, TabPage(i), Rect(inner.left, r.top, inner.right, r.bottom));
}

void TXPCustomPageControl::SetHotTab(int i) {
  if (i == hotTab_) return;
  const int old = hotTab_;
  hotTab_ = i;
  RedrawHotTab(old);
  RedrawHotTab(i);
  if (scroller_->Visible()) scroller_->Invalidate();
}

// ---- Input.
void TXPCustomPageControl::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomTransparentControl::KeyDown(key, shift);
  if (key == VK_LEFT && tabIndex_ > 0) SelectNextPage(false);
  else if (key == VK_RIGHT && tabIndex_ < tabs_.Count() - 1) SelectNextPage(true);
}

void TXPCustomPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    // A press beside every tab leaves the selection as it is.
    const int i = TabAtPress({x, y});
    if (i >= 0) SetTabIndex(i);
    if (TabStop() && CanFocus()) SetFocus();
  }
  TXPCustomTransparentControl::MouseDown(button, shift, x, y);
}

void TXPCustomPageControl::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseMove(shift, x, y);
  if (!IsDesigning(this)) SetHotTab(TabAt({x, y}));
}

void TXPCustomPageControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case CM_DIALOGKEY:
      // A page control inside this one switches its own pages first.
      TXPCustomTransparentControl::Dispatch(m);
      if (m.Result) return;
      if (m.WParam == VK_TAB && (TShiftState(m.LParam) & ssCtrl) && HandleAllocated() &&
          (Focused() || IsChild(Handle(), GetFocus()))) {
        SelectNextPage(!(TShiftState(m.LParam) & ssShift));
        m.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      if (CanFocus())
        for (int i = 0; i < tabs_.Count(); ++i) {
          TXPTabSheet* page = TabPage(i);
          if (IsAccel(char(m.WParam), tabs_.Strings(i)) && page && CanShowTab(page->PageIndex())) {
            m.Result = 1;
            if (CanChange()) SetTabIndex(i);
            return;
          }
        }
      break;
    case CM_MOUSELEAVE: SetHotTab(-1); break;
    case CM_FONTCHANGED:
      TXPCustomTransparentControl::Dispatch(m);
      MeasureTabs();
      return;
    case CM_COLORCHANGED: colors_.ControlColorChanged(Color()); break;
    case CM_PARENTCOLORCHANGED:
      TXPCustomTransparentControl::Dispatch(m);
      InvalidateTabs();
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomTransparentControl::Dispatch(m);
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ENABLEDCHANGED);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TXPCustomTransparentControl::Dispatch(m);
      InvalidateTabs();
      return;
  }
  TXPCustomTransparentControl::Dispatch(m);
}

// ---- Form streams and scripts.
namespace {
template <class T>
T* As(TPersistent* p) {
  return dynamic_cast<T*>(p);
}

TColor ReadColorValue(TReader& r) {
  if (r.NextValue() != vaIdent) return TColor(r.ReadInteger());
  TColor c;
  if (!IdentToColor(r.ReadIdent(), c)) throw EReadError("Invalid property value");
  return c;
}

// "Colors.<name>" in form definitions, one row per colour role.
template <TXPPageCtrlColors::TRole Role>
TPublishedField ColorProperty(const char* name, const char* defaultText) {
  return TPublishedField{
      {name, [](TPersistent* p, TReader& r) { As<TXPPageCtrlColors>(p)->Set(Role, ReadColorValue(r)); }},
      {name, [](TPersistent* p) { return ColorToString(As<TXPPageCtrlColors>(p)->Get(Role)); }}}
      .Default(defaultText);
}

constexpr TPublishedIdent kXPBorderStyles[] = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
constexpr TPublishedIdent kXPTabPositions[] = {{"xtpTop", xtpTop}, {"xtpBottom", xtpBottom}};

bool FindTab(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  return FindScriptTab<TXPCustomPageControl>(control, item, rect, error, "is scrolled out of view");
}
}  // namespace

void RegisterXPTabsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPPageControl", [](TComponent* owner) { return new TXPPageControl(owner); });
  RegisterComponentClass("TXPTabSheet", [](TComponent* owner) { return new TXPTabSheet(owner); });
  using P = TPersistent*;
  using R = TReader&;
  using G = TXPCustomPageControl;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<G>,
      {ComponentField<TXPTabSheet, &G::ActivePage, &G::SetActivePage>("ActivePage"),
       ComponentField<TCustomImageList, &G::Images, &G::SetImages>("Images"),
       BoolField<&G::TabsVisible, &G::SetTabsVisible>("TabsVisible").Default("True"),
       IdentField<kXPBorderStyles, &G::BorderStyle, &G::SetBorderStyle>("BorderStyle").Default("bsSingle"),
       IdentField<kXPTabPositions, &G::TabPosition, &G::SetTabPosition>("TabPosition").Default("xtpTop"),
       BoolField<&G::SmoothDraw, &G::SetSmoothDraw>("SmoothDraw").Default("False"),
       BoolField<&G::Transparent, &G::SetTransparent>("Transparent").Default("False"),
       BoolField<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor").Default("False"),
       BoolField<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop").Default("False")},
      {{"Colors", nullptr, [](P p) -> TPersistent* { return As<G>(p)->Colors(); }},
       {"OnChange", [](P p, R r) { As<G>(p)->OnChange = r.ReadMethod<TNotifyEvent>(); }},
       {"OnChanging", [](P p, R r) { As<G>(p)->OnChanging = r.ReadMethod<TTabChangingEvent>(); }}},
      {{"ActivePageIndex", [](P p) { return IntToStr(As<G>(p)->ActivePageIndex()); }},
       {"TabIndex", [](P p) { return IntToStr(As<G>(p)->TabIndex()); }},
       {"FirstVisibleTab", [](P p) { return IntToStr(As<G>(p)->FirstVisibleTab()); }}}));
  using C = TXPPageCtrlColors;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPPageCtrlColors>,
      {ColorProperty<C::crColor>("Color", "clWindow"), ColorProperty<C::crFrame>("FrameColor", "clBtnShadow"),
       ColorProperty<C::crTabFrame>("TabFrameColor", "clWindowFrame"),
       ColorProperty<C::crActiveTab>("ActiveTabColor", "clWindow"),
       ColorProperty<C::crInactiveTab>("InactiveTabColor", "clBtnFace"),
       ColorProperty<C::crActiveText>("ActiveTextColor", "clWindowText"),
       ColorProperty<C::crInactiveText>("InactiveTextColor", "clWindowText")}));
  using S = TXPTabSheet;
  RegisterPropertyTable(
      PublishedFieldTable(IsInstanceOf<S>,
                          {IntField<&S::ImageIndex, &S::SetImageIndex>("ImageIndex").Default("-1"),
                           // The sheet's place among its control's pages; its position in the stream gives it.
                           IntField<&S::PageIndex, &S::SetPageIndex>("PageIndex").Stored(TStoredRule::srNever),
                           BoolField<&S::TabVisible, &S::SetTabVisible>("TabVisible").Default("True"),
                           BoolField<&S::Transparent, &S::SetTransparent>("Transparent").Default("False")},
                          {{"OnShow", [](P p, R r) { As<S>(p)->OnShow = r.ReadMethod<TNotifyEvent>(); }},
                           {"OnHide", [](P p, R r) { As<S>(p)->OnHide = r.ReadMethod<TNotifyEvent>(); }}},
                          {{"TabIndex", [](P p) { return IntToStr(As<S>(p)->TabIndex()); }}}));
  RegisterScriptItems({IsInstanceOf<TXPCustomPageControl>, false, FindTab});
}
