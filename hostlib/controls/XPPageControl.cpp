/*
 * Draws and runs a strip of tabs above or below a pane, and on top of it a page control whose tabs
 * are child sheets, with the caption lists through which both are edited. A change to captions,
 * sheets or images ends in RefreshTabs or Measure, which lay out the strip and pane rectangles
 * that painting, hit testing and child alignment read. A selection from mouse, keys or code goes
 * through SetInternalTabIndex, which asks, stores the index and calls SelectTab; in the page
 * control that swaps the visible sheet. The page control, its caption list and its sheets work on
 * one vector of pages, so its order is the tab order. Layout needs a window handle, so calls made
 * before there is one do little until CreateWnd catches up.
 */
#include "XPPageControl.h"

namespace {
// By TImage.
constexpr const char* kResourceNames[TThemePageControlData::tiCount] = {"TABPANEEDGE", "TABITEMTOP", "TABITEMTOPLEFT",
                                                                        "TABITEMTOPRIGHT", "TABITEMTOPBOTH"};
// The static pointer stays for good while its content comes and goes: after Free, the next call of
// Instance loads the images again.
std::unique_ptr<TThemePageControlData>& TheInstance() {
  static std::unique_ptr<TThemePageControlData> instance;
  return instance;
}
}  // namespace

TThemePageControlData::TThemePageControlData() {
  // A TImage value indexes both images_ and the name table, so a new value needs its resource name
  // at the same place.
  for (int i = 0; i < tiCount; ++i) images_[i] = std::make_unique<TAlphaImage>(kResourceNames[i]);
}

TThemePageControlData& TThemePageControlData::Instance() {
  auto& instance = TheInstance();
  if (!instance) instance.reset(new TThemePageControlData());
  return *instance;
}

// References got from Instance end here; a caller asks Instance again for each use instead of
// keeping one.
void TThemePageControlData::Free() { TheInstance().reset(); }
// Asks without loading, which Instance could not do.
bool TThemePageControlData::Loaded() { return TheInstance() != nullptr; }

// The holder is made at start-up, inside the load table's construction, so
// that it outlives the table's shutdown at exit.
void InitThemePageControlData() {
  (void)TheInstance();
  RegisterXPPageControlFormClasses();
}
void FreeThemePageControlData() { TThemePageControlData::Free(); }

// ---- The themed controls.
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
#include "WinThemes.h"
#include "WinWindows.h"
#include "XPExtCtrls.h"
#include "XPGraphics.h"
#include "XPPageSwitching.h"

namespace {
bool IsLoadingState(const TComponent* c) { return c->ComponentState() & csLoading; }
bool IsDesigningState(const TComponent* c) { return c->ComponentState() & csDesigning; }
TRect Deflated(const TRect& r, int d) { return Rect(r.left + d, r.top + d, r.right - d, r.bottom - d); }
// The right and bottom edges do not belong to the rectangle, so rectangles that touch never share
// a point and an empty one holds none.
bool Holds(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
constexpr int kMinTabWidth = 42;

// The pane's margins by the visual style, for a 20 by 20 pane.
RECT ThemedPaneContent(HWND window) {
  // These values stand when no theme opens, giving one pixel of margin on each side. TopMargin
  // then comes to 1 - 1 = 0, and BottomMargin to 20 - 19 - 1 = 0.
  RECT content{1, 1, 19, 19};
  HTHEME theme = OpenThemeData(window, u"TAB");
  const RECT bounds{0, 0, 20, 20};
  if (theme) GetThemeBackgroundContentRect(theme, 0, TABP_PANE, 1, &bounds, &content);
  CloseThemeData(theme);
  return content;
}

// Copies rect of source into dest upside down, a row at a time.
void BlitFlipped(HDC dest, const TRect& rect, HDC source) {
  // The source picture has to start at its own origin and be as high as rect: with a height of 3,
  // rows 0, 1 and 2 of the target take source rows 2, 1 and 0.
  const int h = rect.bottom - rect.top, w = rect.right - rect.left;
  for (int y = 0; y < h; ++y) BitBlt(dest, rect.left, rect.top + y, w, 1, source, 0, h - 1 - y, SRCCOPY);
}
}  // namespace

// ---- Caption lists.
void TTabControlStrings::Refresh() {
  // Changed tells the list's listeners, RefreshTabs the control. Whatever alters a caption or the
  // number of tabs needs both, since widths, scroll position and selection depend on them.
  Changed();
  control_->RefreshTabs();
}
void TTabControlStrings::Put(int i, const std::string& s) {
  lines_.at(size_t(i)).first = s;
  Refresh();
}
void TTabControlStrings::PutObject(int i, TObject* object) {
  lines_.at(size_t(i)).second = object;
  // An object takes no room on a tab, so the strip is not measured again.
  Changed();
}
void TTabControlStrings::InsertItem(int i, const std::string& s, TObject* object) {
  // An index equal to Count is allowed and appends; Delete, which needs an existing line, refuses
  // it.
  if (i < 0 || i > Count()) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
  lines_.insert(lines_.begin() + i, {s, object});
  Refresh();
}
void TTabControlStrings::Delete(int i) {
  if (i < 0 || i >= Count()) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
  lines_.erase(lines_.begin() + i);
  Refresh();
}
void TTabControlStrings::Clear() {
  lines_.clear();
  Refresh();
}

// This list stores nothing itself: a string is a sheet's caption, an object its Data, and the
// count is the number of sheets.
std::string TPageControlStrings::Get(int i) const { return control_->Pages(i)->Caption(); }
int TPageControlStrings::GetCount() const { return control_->PageCount(); }
TObject* TPageControlStrings::GetObject(int i) const { return control_->Pages(i)->Data; }
void TPageControlStrings::Put(int i, const std::string& s) {
  // The update pair is also what lays the strip out for the new caption, because EndUpdate calls
  // RefreshTabs when the outermost update ends.
  control_->BeginUpdate();
  control_->Pages(i)->SetCaption(s);
  control_->EndUpdate();
  Changed();
}
void TPageControlStrings::PutObject(int i, TObject* object) {
  control_->Pages(i)->Data = object;
  Changed();
}
void TPageControlStrings::InsertItem(int i, const std::string& s, TObject* object) {
  if (i < 0 || i > Count()) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
  control_->BeginUpdate();
  // The control's owner owns its pages; a control of no owner owns them itself.
  auto* page = new TWinXPTabSheet(control_->Owner() ? control_->Owner() : control_);
  page->SetCaption(s);
  page->Data = object;
  // Parenting the sheet appends it to pages_ through InsertPage, so it is then taken off the end
  // and put at i. With sheets A, B, C and i = 1 the list goes from A, B, C, N to A, N, B, C. The
  // surrounding update keeps any refresh from seeing the order in between.
  page->SetPageControl(control_);
  auto& pages = control_->pages_;
  pages.pop_back();
  pages.insert(pages.begin() + i, page);
  control_->EndUpdate();
  Changed();
}
void TPageControlStrings::Delete(int i) {
  control_->BeginUpdate();
  // The sheet's destructor takes it out of pages_ through RemovePage, so there is nothing to erase
  // here.
  delete control_->Pages(i);
  control_->EndUpdate();
  Changed();
}
void TPageControlStrings::Clear() {
  // The loop ends because each deleted sheet removes itself from pages_. One update around it
  // gives a single layout at the end in place of one for each sheet.
  control_->BeginUpdate();
  while (control_->PageCount() > 0) delete control_->Pages(control_->PageCount() - 1);
  control_->EndUpdate();
  Changed();
}
void TPageControlStrings::Exchange(int a, int b) {
  control_->BeginUpdate();
  // Both indexes are checked by at before the swap, so a bad one throws with the order unchanged.
  std::swap(control_->pages_.at(size_t(a)), control_->pages_.at(size_t(b)));
  control_->EndUpdate();
  Changed();
}
void TPageControlStrings::Move(int from, int to) {
  if (from == to) return;
  auto& pages = control_->pages_;
  TWinXPTabSheet* page = pages.at(size_t(from));
  control_->BeginUpdate();
  pages.erase(pages.begin() + from);
  // The target index counts in the list without the moved sheet: moving 0 to 2 in A, B, C leaves
  // B, C and then gives B, C, A. A target outside the list is brought to the nearest end.
  pages.insert(pages.begin() + std::clamp(to, 0, int(pages.size())), page);
  control_->EndUpdate();
  Changed();
}

// ---- The tab control.
TWinXPCustomTabControl::TWinXPCustomTabControl(TComponent* owner) : TXPCustomControl(owner) {
  ControlStyle |= csAcceptsControls | csDoubleClicks;
  SetParentColor(true);
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  imageLink_.OnChange = [this](TObject*) { ImagesChanged(); };
  scroller_ = new TXPUpDown(this);
  scroller_->SetVisible(false);
  scroller_->SetKind(udkHorizontal);
  // ValidateInsert knows the scroller only by comparing with scroller_, so the member is set
  // before the parent.
  scroller_->SetParent(this);
  // Clearing keepActive_ lets the arrows scroll the selected tab out of view; with it set,
  // ScrollTo would pull the strip back.
  scroller_->OnUpClick = [this](TObject*) {
    keepActive_ = false;
    ScrollTabs(-1);
  };
  scroller_->OnDownClick = [this](TObject*) {
    keepActive_ = false;
    ScrollTabs(1);
  };
}

TWinXPCustomTabControl::~TWinXPCustomTabControl() {
  // The image list can outlive this control and would otherwise keep a link into a destroyed
  // object.
  if (images_) images_->UnRegisterChanges(&imageLink_);
}

TStrings* TWinXPCustomTabControl::Tabs() {
  // Made at first use and not in the constructor, where the virtual call would reach this class's
  // CreateTabs and not the page control's.
  if (!tabs_) tabs_ = CreateTabs();
  return tabs_.get();
}

std::unique_ptr<TStrings> TWinXPCustomTabControl::CreateTabs() { return std::make_unique<TTabControlStrings>(this); }

void TWinXPCustomTabControl::ValidateInsert(TControl* control) {
  if (control != scroller_ && !dynamic_cast<TWinXPTabSheet*>(control))
    throw Exception(control->ClassName() + " can't be inserted into " + ClassName() + ".");
}

bool TWinXPCustomTabControl::CanShowTab(int index) { return index >= 0 && index < Tabs()->Count(); }
bool TWinXPCustomTabControl::IsTabVisible(int index) { return index >= 0 && index < Tabs()->Count(); }
// True means that the tab reserves no width for an image, even when an image list is set. It goes
// with TabImage giving -1; the page control answers both from its sheets.
bool TWinXPCustomTabControl::NoTabImage(int index) { return index >= 0 && index < Tabs()->Count(); }
int TWinXPCustomTabControl::TabImage(int) { return -1; }
// SetInternalTabIndex calls SelectTab in turn; its inSetIndex_ guard ends that circle. The page
// control overrides this to change sheets.
void TWinXPCustomTabControl::SelectTab(int index) { SetInternalTabIndex(index); }
// Selecting the present index again is not idle: if tabs were deleted it may lie past the end, and
// SetInternalTabIndex then clamps it. With index 2 and two tabs left, tab 1 is proposed. In the
// page control it brings the active sheet in line with the index.
void TWinXPCustomTabControl::UpdateActivePage() { SelectTab(internalIndex_); }
void TWinXPCustomTabControl::FocusOnChange() {
  if (CanFocus()) SetFocus();
}

// Turns the internal index, which counts hidden tabs, into a place among the visible ones. With
// tabs shown, hidden, shown and internal index 2, two visible tabs are counted and the result is
// 1.
int TWinXPCustomTabControl::GetTabIndex() {
  if (internalIndex_ < 0) return -1;
  int visible = 0;
  for (int i = 0; i <= internalIndex_ && i < Tabs()->Count(); ++i) visible += IsTabVisible(i);
  return visible - 1;
}

// The reverse of GetTabIndex: with tabs shown, hidden, shown, visible index 1 finds internal index
// 2. When there are too few visible tabs the loop runs to Count, which SetInternalTabIndex clamps
// to the last tab, or to -1 in an empty list.
void TWinXPCustomTabControl::SetTabIndex(int visibleIndex) {
  if (visibleIndex < 0) return SetInternalTabIndex(-1);
  int seen = -1, i = 0;
  for (; i < Tabs()->Count(); ++i)
    if (IsTabVisible(i) && ++seen == visibleIndex) break;
  SetInternalTabIndex(i);
}

bool TWinXPCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TWinXPCustomTabControl::Change() {
  if (IsLoadingState(this)) return;
  if (OnChange) OnChange(this);
}

void TWinXPCustomTabControl::SetInternalTabIndex(int i) {
  if (IsLoadingState(this)) {
    // While loading, the index is only kept, since the tabs may not exist yet. The value -2 means
    // none given, as -1 is a real choice of no tab; the first index stays and later ones are
    // dropped.
    if (loadingIndex_ == -2) loadingIndex_ = i;
    return;
  }
  // SelectTab and the OnChanging and OnChange handlers can come back here; a nested call is
  // ignored so that one change finishes before another starts.
  if (inSetIndex_) return;
  inSetIndex_ = true;
  const int count = Tabs()->Count();
  i = std::clamp(i, -1, count - 1);
  // The index kept from loading is applied without asking, and below without OnChange, because
  // restoring a form is not a user's change. Outside Loaded, loadingIndex_ is -2, which no clamped
  // index equals.
  if (i != internalIndex_ && (i == loadingIndex_ || CanChange())) {
    internalIndex_ = i;
    SelectTab(i);
    ScrollToSelected();
    if (i != loadingIndex_) Change();
    InvalidateStrip();
  }
  inSetIndex_ = false;
}

void TWinXPCustomTabControl::Loaded() {
  TXPCustomControl::Loaded();
  // The base has to run first, as SetInternalTabIndex merely stores the index while the loading
  // state lasts. The marker goes back to -2 only afterwards, because the match with it is what
  // keeps the events quiet.
  if (loadingIndex_ != -2) SetInternalTabIndex(loadingIndex_);
  loadingIndex_ = -2;
  RefreshTabs();
}

// Smooth and plain text can differ in width, so the scroll position is worked out again as well.
void TWinXPCustomTabControl::SmoothDrawChanged() {
  Measure();
  ScrollToSelected();
  Invalidate();
}

void TWinXPCustomTabControl::SetImages(TCustomImageList* images) {
  if (images == images_) return;
  // Two ties are kept with a list: the change link brings new measuring when its images change,
  // and the free notification lets Notification drop the pointer when the list is destroyed first.
  // Both are undone on the old list before the pointer changes.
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

void TWinXPCustomTabControl::ImagesChanged() {
  // Nothing is lost without a window, since CreateWnd lays out everything.
  if (!HandleAllocated()) return;
  Measure();
  ScrollToSelected();
  InvalidateStrip();
}

void TWinXPCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TXPCustomControl::Notification(component, operation);
  if (operation == opRemove && component == images_) {
    // The list is going, so the pointer is simply dropped and nothing more is called on it.
    // ImagesChanged then narrows the tabs.
    images_ = nullptr;
    ImagesChanged();
  }
}

void TWinXPCustomTabControl::SetTabPosition(TWinXPTabPosition v) {
  // Two positions are supported; any other value counts as top.
  if (v != tpBottom) v = tpTop;
  if (v == tabPosition_) return;
  tabPosition_ = v;
  // Measures too, so Realign places the children by the new pane rectangle.
  UpdateScroller();
  Realign();
  Invalidate();
}

void TWinXPCustomTabControl::EndUpdate() {
  // Updates nest: just the outermost end refreshes, and an end without a begin does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0) RefreshTabs();
}

// ---- Geometry.
int TWinXPCustomTabControl::TopMargin() {
  switch (GetXPLookLevel()) {
    case 2: return int(ThemedPaneContent(HandleAllocated() ? Handle() : 0).top) - 1;
    case 1: return 1;
    default: return 2;
  }
}

int TWinXPCustomTabControl::BottomMargin() {
  switch (GetXPLookLevel()) {
    case 2: return (20 - int(ThemedPaneContent(HandleAllocated() ? Handle() : 0).bottom)) - 1;
    case 1: return 3;
    default: return 2;
  }
}

// Once an image list is set its height counts for every visible tab, with or without an image, so
// that tabs stay equally high. A font 13 high and no images give 19, and 21 for the selected tab.
int TWinXPCustomTabControl::TabHeight(int i) {
  if (!IsTabVisible(i)) return 0;
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  TEXTMETRICA metrics{};
  GetTextMetricsA(canvas->Handle(), &metrics);
  const int imageHeight = images_ ? images_->Height() : 0;
  return std::max<int>(metrics.tmHeight, imageHeight) + 6 + (i == internalIndex_ ? 2 : 0);
}

int TWinXPCustomTabControl::TabWidth(int i) {
  if (!IsTabVisible(i)) return 0;
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  const std::string caption = Tabs()->Strings(i);
  int text = 0;
  if (SmoothDraw()) {
    SIZE size{};
    // The large rectangle keeps the text from being limited while it is measured.
    MeasureXPText(canvas, Rect(0, 0, 10000, 10000), Utf8ToWide(caption), size, kEllipsisNone, kTextSmooth, Font());
    text = size.cx;
  } else {
    text = canvas->TextWidth(caption);
  }
  const int image = images_ && !NoTabImage(i) ? images_->Width() + 2 : 0;
  // Text 50 wide with an image 16 wide gives 50 + 18 + 12 = 80. Text 10 wide without an image
  // gives 22 and is raised to the minimum of 42.
  return std::max(text + image + 12, kMinTabWidth);
}

int TWinXPCustomTabControl::TabTop(int i) {
  return stripRect_.top + (IsTabVisible(i) && i != internalIndex_ && tabPosition_ == tpTop ? 2 : 0);
}

int TWinXPCustomTabControl::TabLeft(int i) {
  int left = 0;
  for (int j = 0; j < i; ++j) left += TabWidth(j);
  return left;
}

void TWinXPCustomTabControl::Measure() {
  if (!HandleAllocated()) return;
  // The size from the last WM_NCCALCSIZE goes before the control's own, because CalcNonClientSize
  // measures while a resize is still under way. Zero means that no such message has come yet.
  paneRect_ = Rect(0, 0, ncWidth_ ? ncWidth_ : Width(), ncHeight_ ? ncHeight_ : Height());
  int h = 0;
  for (int i = 0; i < Tabs()->Count(); ++i) {
    if (!IsTabVisible(i)) continue;
    // Unselected top tabs start 2 lower and the selected one is 2 higher, so both end at the same
    // height and the strip keeps its size when the selection moves.
    const int top = i != internalIndex_ && tabPosition_ == tpTop ? 2 : 0;
    h = std::max(h, top + TabHeight(i));
  }
  // Without a visible tab a thin strip remains, so the rectangles stay usable.
  if (h == 0) h = 2;
  if (tabPosition_ == tpTop) {
    stripRect_ = Rect(0, 0, Width(), h);
    paneRect_.top = h - TopMargin();
  } else {
    // With the pane's bottom at 193 and tabs 21 high the strip runs from 171 to 193. At level 1
    // the pane then ends at 171 + 3 = 174 and so reaches under the strip.
    stripRect_ = Rect(0, paneRect_.bottom - h - 1, Width(), paneRect_.bottom);
    paneRect_.bottom = stripRect_.top + BottomMargin();
  }
}

void TWinXPCustomTabControl::AdjustClientRect(TRect& r) {
  // Aligned children, the sheets among them, lie 4 pixels inside the pane. paneRect_ has meaning
  // only once there is a window to measure with.
  if (HandleAllocated()) r = Deflated(paneRect_, 4);
}

TRect TWinXPCustomTabControl::TabRect(int i) {
  // Tabs scrolled off to the left get an empty rectangle, which TabAt can never hit.
  if (i < firstTab_ || !IsTabVisible(i)) return Rect(0, 0, 0, 0);
  const bool selected = i == internalIndex_;
  // The selected tab starts 2 pixels before its place and ends 6 wider, overlapping its
  // neighbours. With widths 50 and 60 and the first selected, the tabs span 0 to 56 and 52 to 112;
  // with the second selected, 2 to 52 and 50 to 116.
  const int x = TabLeft(i) - TabLeft(firstTab_) + (selected ? 0 : 2);
  TRect r = Rect(x, TabTop(i), x + TabWidth(i), stripRect_.bottom);
  if (selected) r.right += 6;
  else if (tabPosition_ == tpTop) r.bottom = paneRect_.top;
  else r.top = paneRect_.bottom, r.bottom = stripRect_.bottom - 2;
  return r;
}

// Where tabs overlap the lower index wins. If the first tab ends at 52 and the selected second
// starts at 50, a click at 51 belongs to the first.
int TWinXPCustomTabControl::TabAt(TPoint p) {
  for (int i = 0; i < Tabs()->Count(); ++i)
    if (Holds(TabRect(i), p)) return i;
  return -1;
}

// Chooses the shape by visible neighbours, hidden tabs not counting: with the first tab hidden,
// the second is drawn as the left edge. Tabs that are merely scrolled off still count as
// neighbours.
int TWinXPCustomTabControl::TabPart(int i) {
  bool before = false, after = false;
  for (int j = 0; j < Tabs()->Count(); ++j)
    if (j != i && IsTabVisible(j)) (j < i ? before : after) = true;
  if (!before && !after) return TABP_TOPTABITEMBOTHEDGE;
  if (!before) return TABP_TOPTABITEMLEFTEDGE;
  if (!after) return TABP_TOPTABITEMRIGHTEDGE;
  return TABP_TOPTABITEM;
}

// ---- Scrolling.
void TWinXPCustomTabControl::ScrollTo(int target) {
  if (!HandleAllocated()) return;
  const int last = Tabs()->Count() - 1;
  const int limit = scroller_->Visible() ? scroller_->Left() : Width();
  // The order of the two limits matters in an empty list, where last is -1 and the result must
  // still be 0.
  target = std::max(std::min(target, last), 0);
  const int old = firstTab_;
  if (keepActive_ && internalIndex_ >= 0 && firstTab_ > internalIndex_) {
    firstTab_ = internalIndex_;
  } else {
    // TabRect measures from firstTab_, so the member itself is stepped to try each position. It
    // goes back as long as the last tab still fits, leaving no needless gap on the right: if the
    // last tab fits from 3 and from 2 but not from 1, it settles at 2.
    firstTab_ = target;
    int candidate = target;
    while (firstTab_ > 0 && TabRect(last).right <= limit) candidate = firstTab_--;
    firstTab_ = candidate;
    // Then it goes forward until the selected tab is whole, but never past it. A tab too wide for
    // the strip is left alone, since no scrolling could show all of it.
    if (keepActive_)
      while (firstTab_ < internalIndex_ && TabRect(internalIndex_).right > limit && TabWidth(internalIndex_) < limit)
        ++firstTab_;
  }
  if (firstTab_ != old) InvalidateStrip();
}

void TWinXPCustomTabControl::ScrollTabs(int step) { ScrollTo(firstTab_ + step); }

void TWinXPCustomTabControl::ScrollToSelected() {
  // The flag holds for this one call, so a later click on the arrows is free to leave the selected
  // tab.
  keepActive_ = true;
  ScrollTo(firstTab_);
  keepActive_ = false;
}

void TWinXPCustomTabControl::UpdateScroller() {
  if (!HandleAllocated()) return;
  Measure();
  // The scroller is two squares side by side at the strip's right end. A strip 21 high gives b =
  // 17 and a scroller of 34 by 17; the minimum of 1 covers the 2 pixel strip without tabs.
  const int b = std::max<int>(stripRect_.bottom - stripRect_.top - 4, 1);
  scroller_->SetBounds(Width() - 2 * b, stripRect_.top + 1, 2 * b, b);
  if (updateCount_ > 0) return;
  const int saved = firstTab_;
  firstTab_ = 0;
  int total = 0;
  for (int i = 0; i < Tabs()->Count(); ++i) total += TabWidth(i);
  // The 6 pixels are what TabRect adds to the selected tab. In a control 289 wide, tabs of 283 in
  // all fit and 284 bring up the scroller. While designing it stays hidden.
  const bool visible = Tabs()->Count() > 0 && total > Width() - 6 && !IsDesigningState(this);
  scroller_->SetVisible(visible);
  // The old scroll position has sense only while the tabs overflow; otherwise the strip goes back
  // to its first tab.
  if (visible) firstTab_ = saved;
  else ScrollTo(0);
}

void TWinXPCustomTabControl::RefreshTabs() {
  if (!HandleAllocated() || updateCount_ > 0) return;
  // While a form is read, the first tab index given (its ActivePage) wins at
  // the end of loading: a refresh of the pages placed meanwhile must not pick one.
  if (internalIndex_ < 0 && !IsLoadingState(this)) SetTabIndex(0);
  // The rectangles come before the sheet and the alignment, because the sheet made active is
  // placed by the new pane.
  Measure();
  UpdateScroller();
  UpdateActivePage();
  Realign();
  InvalidateStrip();
}

void TWinXPCustomTabControl::CreateWnd() {
  TXPCustomControl::CreateWnd();
  RefreshTabs();
  // RefreshTabs does nothing while an update is open; this call still measures and places the
  // scroller for the new window.
  UpdateScroller();
}

void TWinXPCustomTabControl::BoundsChanged(bool sized) {
  TXPCustomControl::BoundsChanged(sized);
  // The constructor sets the bounds before it makes the scroller, so this can run without one.
  if (!scroller_ || !HandleAllocated()) return;
  UpdateScroller();
  if (sized) {
    Measure();
    Realign();
    ScrollToSelected();
  }
}

// ---- Painting.
void TWinXPCustomTabControl::InvalidateStrip() {
  if (!HandleAllocated()) return;
  RECT strip = stripRect_;
  InvalidateRect(Handle(), &strip, true);
}

void TWinXPCustomTabControl::DrawPane(HDC dc, const TRect& rect) {
  RECT r = rect;
  switch (GetXPLookLevel()) {
    case 2: {
      HTHEME theme = OpenThemeData(Handle(), u"TAB");
      DrawThemeBackground(theme, dc, TABP_PANE, 1, &r, nullptr);
      CloseThemeData(theme);
      break;
    }
    case 1: {
      const TAlphaImage& edge = TThemePageControlData::Instance().Image(TThemePageControlData::tiPaneEdge);
      DrawBitmapNineGrid(rect, Rect(2, 2, 43, 43), Rect(0, 0, edge.Width(), edge.Height()), false, edge.Handle(), dc);
      break;
    }
    default: DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE); break;
  }
}

void TWinXPCustomTabControl::EraseBackground(HDC dc) {
  TRect visible = paneRect_;
  // The part of the pane under the strip is left out, since Paint draws it together with the tabs
  // in its buffer. The whole pane is still drawn, just clipped, so its edges fall in the right
  // places.
  if (tabPosition_ == tpTop) visible.top += TopMargin();
  else visible.bottom -= BottomMargin();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
  DrawPane(dc, paneRect_);
  RestoreDC(dc, saved);
}

void TWinXPCustomTabControl::DrawTabPart(HDC dc, int part, int state, const TRect& rect, const TRect& clip) {
  const int level = GetXPLookLevel();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  RECT r = rect;
  if (level == 2) {
    HTHEME theme = OpenThemeData(Handle(), u"TAB");
    DrawThemeBackground(theme, dc, part, state, &r, nullptr);
    CloseThemeData(theme);
  } else if (level == 1) {
    using D = TThemePageControlData;
    const D::TImage images[] = {D::tiTabItemTop, D::tiTabItemTopLeft, D::tiTabItemTopRight, D::tiTabItemTopBoth};
    // The array follows the numbering of the theme parts, which run on from TABP_TOPTABITEM:
    // plain, left edge, right edge, both edges.
    const TAlphaImage& image = D::Instance().Image(images[part - TABP_TOPTABITEM]);
    // The states lie below one another in the image and count from 1, so the normal state is the
    // first square and the hot one, 2, begins at kStateSize.
    const int row = (state - 1) * D::kStateSize;
    DrawBitmapNineGrid(rect, Rect(5, 5, 12, 12), Rect(0, row, D::kStateSize, row + D::kStateSize), false,
                       image.Handle(), dc);
  } else {
    // The side towards the pane gets no edge, so the tab looks open to it.
    const UINT sides = BF_LEFT | BF_RIGHT | (tabPosition_ == tpTop ? BF_TOP : BF_BOTTOM);
    DrawEdge(dc, &r, EDGE_RAISED, sides | BF_SOFT | BF_MIDDLE);
    // Soften the outer corners.
    const int y = tabPosition_ == tpTop ? rect.top : rect.bottom - 1, dy = tabPosition_ == tpTop ? 1 : -1;
    const COLORREF face = ColorToRGB(clBtnFace);
    for (int x : {int(rect.left), int(rect.right - 1)}) {
      const int dx = x == rect.left ? 1 : -1;
      SetPixel(dc, x, y, face);
      SetPixel(dc, x + dx, y, face);
      SetPixel(dc, x, y + dy, face);
      SetPixel(dc, x + dx, y + dy, ColorToRGB(x == rect.left ? clBtnHighlight : cl3DDkShadow));
    }
  }
  RestoreDC(dc, saved);
}

void TWinXPCustomTabControl::DrawTab(int index, const TRect& tabRect, bool selected) {
  TCanvas* canvas = Canvas();
  HDC dc = canvas->Handle();
  const int part = TabPart(index);
  // The order decides: a selected tab never looks hot, and a hot one shows as hot before the
  // disabled state is considered.
  const int state = selected ? TIS_SELECTED : index == hotTab_ ? TIS_HOT : !Enabled() ? TIS_DISABLED : TIS_NORMAL;
  TRect draw = tabRect;
  // The selected tab is drawn one pixel longer towards the pane while the clip keeps the old size,
  // so its last line is cut off and it runs into the pane.
  if (selected) (tabPosition_ == tpTop ? draw.bottom : draw.top) += tabPosition_ == tpTop ? 1 : -1;
  TRect clip = tabRect;
  int lastVisible = -1, visibleCount = 0;
  for (int i = 0; i < Tabs()->Count(); ++i)
    if (IsTabVisible(i)) lastVisible = i, ++visibleCount;
  if (selected && index == lastVisible && visibleCount > 1 && tabRect.right < Width() - 2) clip.right -= 2;
  const int level = GetXPLookLevel();
  // The parts and images used are those of top tabs, hence the turn. The classic look needs none,
  // as DrawTabPart draws its edges for either position.
  if (tabPosition_ == tpBottom && level >= 1) {
    // Drawn as a top tab, then turned upside down.
    const int w = draw.right - draw.left, h = draw.bottom - draw.top;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, draw.left, draw.top, SRCCOPY);
    BlitFlipped(memory, Rect(0, 0, w, h), memory);  // the ground as it will lie after the turn
    DrawTabPart(memory, part, state, Rect(0, 0, w, h), Rect(0, 0, w, h));
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    BlitFlipped(dc, draw, memory);
    RestoreDC(dc, saved);
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  } else {
    DrawTabPart(dc, part, state, draw, clip);
  }
  // The caption, and the focus rectangle of the selected tab of a focused control.
  TRect text = tabRect;
  text.left += selected ? 8 : 6;
  if (selected) (tabPosition_ == tpTop ? text.bottom : text.top) += tabPosition_ == tpTop ? -2 : 2;
  TRect focus = clip;
  focus.left += 3, focus.right -= 3;
  if (tabPosition_ == tpTop) focus.top += 3, focus.bottom -= 2;
  else focus.bottom -= 3, focus.top += 2;
  const std::string caption = Tabs()->Strings(index);
  DrawXPText(canvas, text, Utf8ToWide(caption), kEllipsisNone, SmoothDraw() ? kTextSmooth : 0, kAlignMiddle, kAlignLeft,
             Enabled() ? clBtnText : clGrayText, Font());
  if (selected && Focused()) {
    RECT f = focus;
    DrawFocusRect(dc, &f);
  }
  const int image = TabImage(index);
  if (images_ && image >= 0) {
    const int textWidth = canvas->TextWidth(caption);
    // The image stands behind the caption, in the image width plus 2 that TabWidth reserved.
    images_->Draw(canvas, text.left + textWidth + 2, (selected ? focus.top : text.top) + 2, image, Enabled());
  }
}

void TWinXPCustomTabControl::Paint() {
  TCanvas* canvas = Canvas();
  HDC dc = canvas->Handle();
  const TRect strip = stripRect_;
  const int w = Width(), h = strip.bottom - strip.top;
  if (w <= 0 || h <= 0) return;
  // The strip is drawn off screen and copied in one piece.
  TBitmap buffer;
  buffer.SetPixelFormat(TPixelFormat::pf24bit);
  buffer.SetSize(w, h);
  HDC bdc = buffer.Canvas()->Handle();
  // The shift lets drawing use control coordinates: for a strip that starts at 171, row 171 lands
  // on row 0 of the buffer.
  SetViewportOrgEx(bdc, 0, -strip.top, nullptr);
  // The parent shows around the tabs, so it comes first, then the part of the pane under the
  // strip, then the tabs over both.
  DrawParentBackground(this, bdc, &strip);
  {
    const int saved = SaveDC(bdc);
    IntersectClipRect(bdc, strip.left, strip.top, strip.right, strip.bottom);
    DrawPane(bdc, paneRect_);
    RestoreDC(bdc, saved);
  }
  if (scroller_->Visible()) {
    const TRect s = scroller_->BoundsRect();
    ExcludeClipRect(bdc, s.left, strip.top, s.right, strip.bottom);
  }
  // Draw the tabs on the buffer through the control's canvas routines.
  HDC own = canvas->Handle();
  // DrawTab draws on Canvas(), so that is pointed at the buffer for a while. The control's own
  // handle has to return before the buffer is destroyed at the end.
  canvas->SetHandle(bdc);
  const int count = Tabs()->Count();
  // The unselected tabs on both sides come first and the selected one last, because it overlaps
  // its neighbours. With no selection the index is -1, this loop is empty and the next starts at
  // 0.
  for (int i = 0; i < std::min(internalIndex_, count); ++i)
    if (i >= firstTab_ && IsTabVisible(i)) DrawTab(i, TabRect(i), false);
  for (int i = std::max(internalIndex_ + 1, 0); i < count; ++i)
    if (i >= firstTab_ && IsTabVisible(i)) DrawTab(i, TabRect(i), false);
  if (internalIndex_ >= firstTab_ && IsTabVisible(internalIndex_))
    DrawTab(internalIndex_, TabRect(internalIndex_), true);
  canvas->SetHandle(own);
  // Reset before the copy, which reads the buffer from its real origin.
  SetViewportOrgEx(bdc, 0, 0, nullptr);
  BitBlt(dc, 0, strip.top, w, h, bdc, 0, 0, SRCCOPY);
  // The copied strip may cover the scroller, so it paints itself again.
  if (scroller_->Visible()) scroller_->Invalidate();
}

void TWinXPCustomTabControl::SetHotTab(int i) {
  // Mouse moves arrive in numbers; the strip is repainted only when another tab becomes hot.
  if (i == hotTab_) return;
  hotTab_ = i;
  InvalidateStrip();
}

// ---- Input and messages.
void TWinXPCustomTabControl::SelectNextPage(bool goForward) {
  const int count = Tabs()->Count();
  if (count == 0) return;
  int i = internalIndex_;
  // Goes round at the ends and passes over hidden tabs: of four tabs with the last hidden, forward
  // from 2 tries 3 and takes 0. At most one full round is made, so it also ends when every tab is
  // hidden, and then nothing is selected.
  for (int n = 0; n < count; ++n) {
    i = goForward ? (i + 1) % count : (i - 1 + count) % count;
    if (i < 0) i += count;
    if (IsTabVisible(i)) break;
  }
  if (i != internalIndex_ && IsTabVisible(i)) SetInternalTabIndex(i);
}

void TWinXPCustomTabControl::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  // Left stops at the first visible tab, where Ctrl+Shift+Tab goes on round to the end.
  if (key == VK_LEFT && TabIndex() > 0) SelectNextPage(false);
  else if (key == VK_RIGHT && TabIndex() < Tabs()->Count() - 1) SelectNextPage(true);
}

void TWinXPCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    int i = TabAt({x, y});
    // A press on the leftmost pixel column picks the tab just scrolled off, and the selection then
    // brings it into view. With nothing scrolled off this gives -1 and selects nothing.
    if (x == 0 && y >= stripRect_.top && y < stripRect_.bottom) i = firstTab_ - 1;
    if (i >= 0) SetInternalTabIndex(i);
    // A press takes the focus even when the selection stays as it was.
    if (!IsDesigningState(this) && TabStop()) FocusOnChange();
  }
  TXPCustomControl::MouseDown(button, shift, x, y);
}

void TWinXPCustomTabControl::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomControl::MouseMove(shift, x, y);
  if (!IsDesigningState(this)) SetHotTab(TabAt({x, y}));
}

void TWinXPCustomTabControl::CalcNonClientSize(TMessage& m) {
  // The base reduces the first rectangle to the new client area, which is read below, so it has to
  // run first.
  TXPCustomControl::Dispatch(m);
  auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
  const RECT& now = p->rgrc[0];
  const int width = now.right - now.left, height = now.bottom - now.top;
  const bool sized = width != ncWidth_ || height != ncHeight_;
  ncWidth_ = width, ncHeight_ = height;
  Measure();
  if (!sized) return;
  int right = 3, bottom = 3;
  if (GetXPLookLevel() == 2) {
    const RECT c = ThemedPaneContent(Handle());
    right = 20 - c.right, bottom = 20 - c.bottom;
  } else if (GetXPLookLevel() == 1) {
    right = bottom = 4;
  }
  // The frame's right and bottom edges are drawn again.
  RECT& valid = p->rgrc[1];
  // Windows copies the valid rectangle from the old picture when the size changes. The frame's
  // edge must stay out of it, or the old edge would be left standing inside a grown pane. At level
  // 1 a new right side of 300 keeps pixels up to 296 at most.
  valid.right = std::min<LONG>(valid.right, now.right - right);
  valid.bottom = std::min<LONG>(valid.bottom, now.bottom - bottom);
  m.Result = WVR_VALIDRECTS;
}

void TWinXPCustomTabControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // Without this a dialog would take the arrow keys for moving the focus and KeyDown would not
    // see them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case WM_ERASEBKGND:
      EraseBackground(HDC(m.WParam));
      m.Result = 1;
      return;
    case WM_NCCALCSIZE:
      // Only with a true WParam does LParam point to the parameter block that CalcNonClientSize
      // reads; otherwise it is a single rectangle.
      if (m.WParam) return CalcNonClientSize(m);
      break;
    case CM_DIALOGKEY:
      TXPCustomControl::Dispatch(m);  // a control inside this one first
      if (m.Result) return;
      // Ctrl+Tab counts only while the focus is in this control or a window inside it. Holding
      // Shift turns the direction.
      if (m.WParam == VK_TAB && (TShiftState(m.LParam) & ssCtrl) && HandleAllocated() &&
          (Focused() || IsChild(Handle(), GetFocus()))) {
        SelectNextPage(!(TShiftState(m.LParam) & ssShift));
        m.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      // The first visible tab whose caption has the letter wins; CanShowTab keeps a disabled sheet
      // from being opened this way.
      if (CanFocus())
        for (int i = 0; i < Tabs()->Count(); ++i)
          if (IsTabVisible(i) && IsAccel(char(m.WParam), Tabs()->Strings(i)) && CanShowTab(i)) {
            m.Result = 1;
            SetInternalTabIndex(i);
            return;
          }
      break;
    case CM_MOUSELEAVE: SetHotTab(-1); break;
    case CM_FONTCHANGED:
      TXPCustomControl::Dispatch(m);
      Measure();
      ScrollToSelected();
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      // The children's own setting has not changed, but whether they can be used has, so they are
      // told.
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ENABLEDCHANGED);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TXPCustomControl::Dispatch(m);
      // The focus rectangle is drawn on the selected tab, inside the strip.
      InvalidateStrip();
      return;
  }
  TXPCustomControl::Dispatch(m);
}

// ---- Sheets.
TWinXPTabSheet::TWinXPTabSheet(TComponent* owner) : TXPCustomControl(owner) {
  SetAlign(alClient);
  ControlStyle |= csAcceptsControls | csDoubleClicks | csNoDesignVisible;
  // A sheet starts hidden; ChangeActivePage is what shows it.
  SetVisible(false);
  SetTabStop(false);
  SetParentColor(true);
}

TWinXPTabSheet::~TWinXPTabSheet() {
  // The pointer is null when the page control went first, since its destructor releases the
  // sheets.
  if (pageControl_) pageControl_->RemovePage(this);
}

void TWinXPTabSheet::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
  // With these class styles each change of size would repaint the whole sheet.
  params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TWinXPTabSheet::ValidateContainer(TWinControl* container) {
  if (Owner() && !dynamic_cast<TWinXPPageControl*>(container))
    throw Exception(ClassName() + " can be inserted only in TWinXPPageControl.");
  TXPCustomControl::ValidateContainer(container);
}

void TWinXPTabSheet::SetPageControl(TWinXPPageControl* control) { SetParent(control); }

void TWinXPTabSheet::SetParent(TWinControl* parent) {
  auto* control = dynamic_cast<TWinXPPageControl*>(parent);
  // Checked before the sheet leaves its old control, so a refused parent leaves it where it was.
  // RemovePage also clears pageControl_, which makes the last test true for a new control; giving
  // the same parent again inserts nothing twice.
  if (parent) ValidateContainer(parent);
  if (pageControl_ && control != pageControl_) pageControl_->RemovePage(this);
  TXPCustomControl::SetParent(parent);
  if (control && control != pageControl_) control->InsertPage(this);
}

int TWinXPTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TWinXPTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  TWinXPPageControl* control = pageControl_;
  auto& pages = control->pages_;
  // Too large an index means the last place, a negative one throws before anything moves.
  v = std::min(v, int(pages.size()) - 1);
  if (v < 0) throw Exception("List index out of bounds (" + IntToStr(v) + ")");
  pages.erase(pages.begin() + PageIndex());
  pages.insert(pages.begin() + v, this);
  // The selection follows its page before the new index applies.
  control->internalIndex_ = control->ActivePageIndex();
  control->RefreshTabs();
  // The moved sheet ends up selected. With A, B, C and C active, moving A to 2 gives B, C, A; the
  // index first follows C to 1 and then goes to 2 by the usual route, where OnChanging can refuse.
  control->SetInternalTabIndex(v);
}

// Counts just the showing tabs before this one, unlike PageIndex. tabShowing_ is true only while
// the sheet has a page control, so the pointer needs no test.
int TWinXPTabSheet::TabIndex() const {
  if (!tabShowing_) return -1;
  int index = 0;
  for (TWinXPTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    index += page->tabShowing_;
  }
  return -1;
}

void TWinXPTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  UpdateTabShowing();
}

void TWinXPTabSheet::UpdateTabShowing() {
  // A tab shows when the sheet is in a page control and is meant to be visible. The result is kept
  // so that the control hears of real changes only.
  const bool showing = pageControl_ && tabVisible_;
  if (showing == tabShowing_) return;
  tabShowing_ = showing;
  if (!pageControl_) return;
  if (showing) pageControl_->RefreshTabs();
  else pageControl_->TabHidden(this);
}

void TWinXPTabSheet::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  // Having an image or not changes the width of the tab.
  if (tabShowing_) pageControl_->RefreshTabs();
}

void TWinXPTabSheet::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_VISIBLECHANGED:
      TXPCustomControl::Dispatch(m);
      // Its own showing changes tell the sheet's handlers.
      if (!IsLoadingState(this)) try {
          if (Visible() && OnShow) OnShow(this);
          if (!Visible() && OnHide) OnHide(this);
        } catch (const std::exception& e) {
          // An exception must not pass on from here: ChangeActivePage would break off after
          // showing the new sheet and leave the old one visible too.
          Application().HandleException(e);
        }
      return;
    case WM_ERASEBKGND: {
      HDC dc = HDC(m.WParam);
      if (GetXPLookLevel() == 2) {
        DrawThemeParentBackground(Handle(), dc, nullptr);
      } else if (pageControl_) {
        // The page control's pane, in this sheet's place.
        const int saved = SaveDC(dc);
        // The page control draws in its own coordinates. For a sheet at 4, 24 the shift brings
        // that point of the pane to the sheet's origin, so the two pictures meet without a seam.
        OffsetViewportOrgEx(dc, -Left(), -Top(), nullptr);
        pageControl_->Perform(WM_ERASEBKGND, WPARAM(dc));
        RestoreDC(dc, saved);
      }
      m.Result = 1;
      return;
    }
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ENABLEDCHANGED);
      return;
  }
  TXPCustomControl::Dispatch(m);
}

// ---- The page control.
TWinXPPageControl::TWinXPPageControl(TComponent* owner) : TWinXPCustomTabControl(owner) {
  ControlStyle &= ~unsigned(csAcceptsControls);
}

TWinXPPageControl::~TWinXPPageControl() {
  // The form may own the sheets, so they can live longer than this control. Cleared pointers keep
  // their destructors from calling RemovePage on it, and with tabShowing_ false SetImageIndex does
  // not use the null pointer.
  for (TWinXPTabSheet* page : pages_) page->pageControl_ = nullptr, page->tabShowing_ = false;
  pages_.clear();
  activePage_ = nullptr;
}

std::unique_ptr<TStrings> TWinXPPageControl::CreateTabs() { return std::make_unique<TPageControlStrings>(this); }

void TWinXPPageControl::ValidateInsert(TControl* control) {
  if (control != scroller_ && !dynamic_cast<TWinXPTabSheet*>(control))
    throw Exception(control->ClassName() + " can't be inserted into " + ClassName() + ".");
}

bool TWinXPPageControl::CanShowTab(int index) {
  return index >= 0 && index < PageCount() && pages_[size_t(index)]->Enabled();
}
bool TWinXPPageControl::IsTabVisible(int index) {
  return index >= 0 && index < PageCount() && pages_[size_t(index)]->TabVisible();
}
bool TWinXPPageControl::NoTabImage(int index) {
  if (index < 0 || index >= PageCount()) return false;
  const int image = pages_[size_t(index)]->ImageIndex();
  // An index past the end of the image list counts as no image, so no width is reserved and
  // nothing is drawn for it.
  return image < 0 || !Images() || image >= Images()->Count();
}
// The page's own image, the one its width reserves.
int TWinXPPageControl::TabImage(int index) {
  return index >= 0 && index < PageCount() && !NoTabImage(index) ? pages_[size_t(index)]->ImageIndex() : -1;
}

void TWinXPPageControl::SelectTab(int index) {
  // Index -1 stands for no sheet and hides the present one.
  ChangeActivePage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}

void TWinXPPageControl::FocusOnChange() {
  if (!PassFocusOnChange) return TWinXPCustomTabControl::FocusOnChange();
  if (!activePage_) return;
  // The first child able to take the focus gets it, in the order of Controls and not by tab order;
  // the sheet itself is the last resort.
  for (int i = 0; i < activePage_->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(activePage_->Controls(i)); w && w->CanFocus()) return w->SetFocus();
  if (activePage_->CanFocus()) activePage_->SetFocus();
}

void TWinXPPageControl::SetActivePage(TWinXPTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  ChangeActivePage(page);
  // The index follows only if the change went through. SelectTab then finds the sheet already
  // active and returns at once. While loading, the sheet shows now and its index is kept for
  // Loaded.
  if (page && activePage_ == page) SetInternalTabIndex(page->PageIndex());
  else if (!page && !IsLoadingState(this)) SetInternalTabIndex(-1);
}

void TWinXPPageControl::ChangeActivePage(TWinXPTabSheet* page) {
  if (page == activePage_) return;
  TWinXPTabSheet* old = activePage_;
  TPageFocusHandover focus(this, old);
  // Asked before anything is shown, so a refusal leaves both sheets and activePage_ as they were.
  if (focus.Refused()) return;
  if (page) {
    page->BringToFront();
    // The new sheet is shown in front before the old one is hidden, so the empty pane does not
    // appear between them. activePage_ changes after both, so OnShow and OnHide handlers still
    // read the previous sheet from it.
    page->SetVisible(true);
  }
  focus.PageShown(page);
  if (old) old->SetVisible(false);
  activePage_ = page;
  focus.Finish(page);
}

TWinXPTabSheet* TWinXPPageControl::FindNextPage(TWinXPTabSheet* start, bool goForward, bool checkTabVisible) const {
  return FindNextPageIn(pages_, start, goForward, checkTabVisible);
}

void TWinXPPageControl::InsertPage(TWinXPTabSheet* page) {
  pages_.push_back(page);
  // Set before UpdateTabShowing, which reads it. The refresh that follows may select the sheet at
  // once if nothing was selected.
  page->pageControl_ = this;
  page->SetAlign(alClient);
  page->SetVisible(false);
  page->UpdateTabShowing();
  // A form being read measures its tabs and aligns its pages with a window;
  // one not placed yet gets it when it is.
  if (IsLoadingState(this) && (Parent() || ParentWindow)) HandleNeeded();
}

void TWinXPPageControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // The sheets go out in tab order, not in the order of Controls, which BringToFront changes with
  // each switch. Reading the form inserts them one after another, so this order restores their
  // indexes.
  for (TWinXPTabSheet* page : pages_) proc(page);
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* control = Controls(i);
    if (control->Owner() == root && std::find(pages_.begin(), pages_.end(), control) == pages_.end()) proc(control);
  }
}

void TWinXPPageControl::TabHidden(TWinXPTabSheet* page) {
  // Done before measuring, so the old strip area is repainted even when the strip gets lower.
  InvalidateStrip();
  if (page == activePage_) UpdateActivePage();
  Measure();
  UpdateScroller();
}

void TWinXPPageControl::RemovePage(TWinXPTabSheet* page) {
  // Searched while the sheet is still in pages_, as the search starts from it. While designing,
  // sheets with hidden tabs count too. Getting the sheet itself back means that no other is left.
  TWinXPTabSheet* next = FindNextPage(page, true, !IsDesigningState(this));
  if (next == page) next = nullptr;
  // Read before the erase, since PageIndex looks the sheet up in pages_.
  const int index = page->PageIndex();
  std::erase(pages_, page);
  // A removal is not asked about: the selection follows the list.
  if (page == activePage_) internalIndex_ = -1;
  else if (index < internalIndex_) --internalIndex_;
  page->tabShowing_ = false;
  page->pageControl_ = nullptr;
  SetActivePage(next);
  // If the change was refused, activePage_ still names the leaving sheet, which may be in its
  // destructor.
  if (activePage_ == page) activePage_ = nullptr;
  RefreshTabs();
}

// ---- Form streams and scripts.
namespace {
template <class T>
T* AsA(TPersistent* p) {
  return dynamic_cast<T*>(p);
}

constexpr TPublishedIdent kWinXPTabPositions[] = {{"tpTop", tpTop}, {"tpBottom", tpBottom}};

bool FindThemedTab(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  return FindScriptTab<TWinXPCustomTabControl>(control, item, rect, error, "is not on show");
}
}  // namespace

void RegisterXPPageControlFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TWinXPTabControl", [](TComponent* owner) { return new TWinXPTabControl(owner); });
  RegisterComponentClass("TWinXPPageControl", [](TComponent* owner) { return new TWinXPPageControl(owner); });
  RegisterComponentClass("TWinXPTabSheet", [](TComponent* owner) { return new TWinXPTabSheet(owner); });
  using P = TPersistent*;
  using R = TReader&;
  using C = TWinXPCustomTabControl;
  // The test is by instance, so this table serves the page control as well; the next one adds what
  // page controls alone have.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<C>,
      {ComponentField<TCustomImageList, &C::Images, &C::SetImages>("Images"),
       BoolField<&C::PassFocusOnChange>("PassFocusOnChange").Default("False"),
       IdentField<kWinXPTabPositions, &C::TabPosition, &C::SetTabPosition>("TabPosition").Default("tpTop"),
       BoolField<&TWinControl::TabStop, &TWinControl::SetTabStop>("TabStop").Default("True")},
      {{"OnChange", [](P p, R r) { AsA<C>(p)->OnChange = r.ReadMethod<TNotifyEvent>(); }},
       {"OnChanging", [](P p, R r) { AsA<C>(p)->OnChanging = r.ReadMethod<TWinXPTabChangingEvent>(); }}},
      {{"TabIndex", [](P p) { return IntToStr(AsA<C>(p)->TabIndex()); }}}));
  using G = TWinXPPageControl;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<G>,
      {ComponentField<TWinXPTabSheet, &G::ActivePage, &G::SetActivePage>("ActivePage"),
       BoolField<&G::SmoothDraw, &G::SetSmoothDraw>("SmoothDraw").Default("False"),
       // Follows the active page; a writer leaves it to ActivePage.
       IntField<&G::TabIndex, &G::SetTabIndex>("TabIndex").Default("-1").Stored(TStoredRule::srNever)},
      {}, {{"ActivePageIndex", [](P p) { return IntToStr(AsA<G>(p)->ActivePageIndex()); }}}));
  using S = TWinXPTabSheet;
  RegisterPropertyTable(
      PublishedFieldTable(IsInstanceOf<S>,
                          {IntField<&S::ImageIndex, &S::SetImageIndex>("ImageIndex").Default("-1"),
                           // The sheet's place among its control's pages; its position in the stream gives it.
                           IntField<&S::PageIndex, &S::SetPageIndex>("PageIndex").Stored(TStoredRule::srNever),
                           BoolField<&S::TabVisible, &S::SetTabVisible>("TabVisible").Default("True")},
                          {{"OnShow", [](P p, R r) { AsA<S>(p)->OnShow = r.ReadMethod<TNotifyEvent>(); }},
                           {"OnHide", [](P p, R r) { AsA<S>(p)->OnHide = r.ReadMethod<TNotifyEvent>(); }}}));
  RegisterScriptItems({IsInstanceOf<C>, false, FindThemedTab});
}
