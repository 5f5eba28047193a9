/*
 * Draws a strip of overlapping trapezoid tabs along one of four sides of a control, with a
 * scroller for tabs that do not fit, and registers it for form definitions and scripts. Each
 * caption line carries a data record with the tab's measured size, which Measure fills and the
 * geometry, painting and hit tests read. The scroll position is firstTab_, and tabs below it get
 * an empty rectangle. A change to the lines runs through Measure and then EndUpdate, where
 * UpdateScroller decides whether the scroller shows. Measuring needs a window handle, so
 * CreateWnd, Loaded and a resize measure again.
 */
#include "XPTabs2.h"
#include <algorithm>
#include "FormStreams.h"
#include "PublishedFields.h"
#include "ScriptQueries.h"
#include "SmoothText.h"
#include "SysUtils.h"
#include "WinPaint.h"
#include "XPExtCtrls.h"
#include "XPGraphics.h"

namespace {
// Indexed by TRole, so the order has to follow that enum. The same values stand as text in the
// Default of each colour property in RegisterXPTabs2FormClasses; the two have to change together.
constexpr TColor kTabSetColors[TXPTabSetColors::crCount] = {
    clBtnFace, clBtnFace, clWindowFrame, clWindow, clBtnShadow, clCaptionText, clWindowText, clBtnFace, clBtnShadow};
bool TabSetLoading(const TComponent* c) { return c->ComponentState() & csLoading; }
bool TabSetDesigning(const TComponent* c) { return c->ComponentState() & csDesigning; }
// The limit is the highest index allowed, not a count: Count() - 1 for an existing line, Count()
// where appending is allowed. On an empty list Count() - 1 is -1, so every index throws.
void CheckLine(int i, int limit) {
  if (i < 0 || i > limit) throw Exception("List index out of bounds (" + IntToStr(i) + ")");
}
}  // namespace

// The rest is one less than the true remainder: 0 for an odd number, -1 for an even one. Callers
// use the sum, which is half rounded up, less one: 15 gives 7 + 0 = 7, and 20 gives 10 - 1 = 9.
void DivModTwo(int a, int& half, int& rest) {
  half = a / 2;
  rest = a - 2 * half - 1;
}

// ---- Captions.
namespace XPTabs2 {
// Runs an edit with scroller updates held back, then measures, since UpdateScroller in the last
// EndUpdate reads the new widths. Callers check their indexes before they come here, so a bad
// index throws while the update count is still balanced. The namespace keeps this class apart from
// the TXPTabStrings of XPTabs.h.
template <class F>
void TXPTabStrings::Change(F&& f) {
  tabSet_->BeginUpdate();
  f();
  tabSet_->Measure();
  tabSet_->EndUpdate();
  Changed();
}

void TXPTabStrings::Put(int i, const std::string& s) {
  CheckLine(i, Count() - 1);
  Change([&] { lines_[size_t(i)].first = s; });
}

// An existing data record is kept and only its object replaced, so the measured size in it
// survives.
void TXPTabStrings::PutObject(int i, TObject* object) {
  CheckLine(i, Count() - 1);
  Change([&] {
    auto& data = lines_[size_t(i)].second;
    if (!data) data = std::make_unique<TXPTabData>();
    data->StdObject = object;
  });
}

// An index equal to Count() appends. The line always gets a data record here, which Measure then
// writes to.
void TXPTabStrings::InsertItem(int i, const std::string& s, TObject* object) {
  CheckLine(i, Count());
  Change([&] {
    auto data = std::make_unique<TXPTabData>();
    data->StdObject = object;
    lines_.insert(lines_.begin() + i, {s, std::move(data)});
  });
}

// The selection is clamped after Change, when Count() is already the new one. Deleting the last of
// three lines while TabIndex is 2 selects 1 and fires OnChange; an index still in range keeps its
// number.
void TXPTabStrings::Delete(int i) {
  CheckLine(i, Count() - 1);
  Change([&] { lines_.erase(lines_.begin() + i); });
  // Clamped to the lines left.
  if (tabSet_->TabIndex() >= Count()) tabSet_->SetTabIndex(Count() - 1);
}

void TXPTabStrings::Clear() {
  Change([&] { lines_.clear(); });
}

void TXPTabStrings::Exchange(int a, int b) {
  CheckLine(a, Count() - 1);
  CheckLine(b, Count() - 1);
  // Caption and data record swap as a pair, so each object stays with its text.
  Change([&] { std::swap(lines_[size_t(a)], lines_[size_t(b)]); });
}

// The target is the final position, because the line is taken out before it is put back: moving 0
// to 2 in A, B, C leaves B, C and then gives B, C, A.
void TXPTabStrings::Move(int from, int to) {
  if (from == to) return;
  CheckLine(from, Count() - 1);
  CheckLine(to, Count() - 1);
  Change([&] {
    auto line = std::move(lines_[size_t(from)]);
    lines_.erase(lines_.begin() + from);
    lines_.insert(lines_.begin() + to, std::move(line));
  });
}
}  // namespace XPTabs2

// ---- Colours.
TXPTabSetColors::TXPTabSetColors(TXPTabSet* tabSet) : tabSet_(tabSet) {
  std::copy(std::begin(kTabSetColors), std::end(kTabSetColors), colors_);
}

// The crColor role doubles as the control's own Color, so it goes through SetColor, but only from
// the colour object that belongs to the tab set. The other roles just repaint. The opposite
// direction is CM_COLORCHANGED in Dispatch.
void TXPTabSetColors::Set(TRole role, TColor value) {
  if (colors_[role] == value) return;
  colors_[role] = value;
  if (!tabSet_) return;
  if (role == crColor && &tabSet_->colors_ == this) tabSet_->SetColor(value);
  else tabSet_->Invalidate();
}

void TXPTabSetColors::Assign(TPersistent* source) {
  if (auto* other = dynamic_cast<TXPTabSetColors*>(source)) {
    // Going through Set role by role passes the background on to the control and skips colours
    // that are already equal.
    for (int role = 0; role < crCount; ++role) Set(TRole(role), other->colors_[role]);
    return;
  }
  TPersistent::Assign(source);
}

// ---- The tab set.
TXPTabSet::TXPTabSet(TComponent* owner) : TXPCustomTransparentControl(owner) {
  ControlStyle = (ControlStyle | csOpaque | csDisplayDragImage) & ~unsigned(csSetCaption);
  DoubleBuffered = true;
  SetParentColor(false);
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), 185, 21);
  SetTabStop(false);
  SetTransparent(false);
  // Created with this control as its owner and hidden until UpdateScroller finds the tabs too
  // long. Its "up" button leads towards the first tab, its "down" button towards the last.
  scroller_ = new TXPUpDown(this);
  scroller_->SetVisible(false);
  scroller_->SetFlat(true);
  scroller_->SetKind(udkHorizontal);
  scroller_->SetParent(this);
  scroller_->OnUpClick = [this](TObject*) { ScrollerClick(true); };
  scroller_->OnDownClick = [this](TObject*) { ScrollerClick(false); };
  PlaceScroller();
}

TXPTabSet::~TXPTabSet() = default;

// Only the call that brings the count to zero updates the scroller; a call without a matching
// BeginUpdate does nothing.
void TXPTabSet::EndUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) UpdateScroller();
}

// Any negative value means no selection and becomes -1; a value past the end becomes the last tab,
// or -1 when there are no tabs. The comparison comes after the clamping, so asking for a tab
// beyond the last one while the last is selected fires no OnChange.
void TXPTabSet::SetTabIndex(int v) {
  const int count = tabs_.Count();
  if (v < 0) v = -1;
  if (v >= count) v = count - 1;
  if (v == tabIndex_) return;
  tabIndex_ = v;
  ScrollToActiveTab();
  if (OnChange) OnChange(this);
  Invalidate();
}

void TXPTabSet::SetOptions(TXPTabSetOptions v) {
  if (v == options_) return;
  options_ = v;
  Measure();
  Invalidate();
}

void TXPTabSet::SetTabPosition(TTabPosition v) {
  if (v == tabPosition_) return;
  tabPosition_ = v;
  scroller_->SetKind(Vertical() ? udkVertical : udkHorizontal);
  // Measured before PlaceScroller, which takes the scroller's size from the first tab's height.
  Measure();
  PlaceScroller();
  Invalidate();
}

// ---- Geometry.
void TXPTabSet::Measure() {
  // Without a window handle the records keep the sizes they have; CreateWnd measures once there is
  // one.
  if (!HandleAllocated()) return;
  BeginUpdate();
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  // Room for the emphasized and the hot font.
  canvas->Font()->SetStyle(Font()->Style() | fsBold | fsUnderline);
  for (int i = 0; i < tabs_.Count(); ++i) {
    // An empty caption measures as a blank, so the tab keeps a width.
    const std::string caption = tabs_.Strings(i);
    const SIZE text = canvas->TextExtent(caption.empty() ? std::string(1, ' ') : caption);
    TXPTabData* data = tabs_.Data(i);
    // Height is the tab's thickness and Width its length along the strip, on the vertical sides
    // too, where TabRect swaps them.
    data->Height = text.cy + 2;
    int half, rest;
    DivModTwo(data->Height, half, rest);
    // Each end gets the slant plus 4 pixels. A text 30 wide and 13 high gives a height of 15, a
    // slant of 7 and a width of 30 + 2 * 11 = 52.
    data->Width = text.cx + 2 * (half + rest + 4);
  }
  EndUpdate();
}

// Where the first visible tab begins along the strip: 1 pixel in, or one past the scroller. A
// visible scroller 30 long gives 31.
int TXPTabSet::TabStart() const {
  return scroller_->Visible() ? (Vertical() ? scroller_->Height() : scroller_->Width()) + 1 : 1;
}

// Computed anew from firstTab_ at each call, so it follows scrolling without stored positions.
// Tabs scrolled off and indexes past the end give an empty rectangle, which TabEnd turns into 0.
TRect TXPTabSet::TabRect(int i) const {
  if (i < firstTab_ || i >= tabs_.Count()) return Rect(0, 0, 0, 0);
  const int h0 = tabs_.Data(0)->Height;
  // Neighbours share part of their slanted ends, by an amount taken from the first tab's height.
  // For a height of 15 it is (15 - 7) / 2 + 2 = 6, so after a tab 52 wide starting at 1, the next
  // starts at 47.
  const int overlap = tabs_.Count() == 0 ? 1 : (h0 - h0 / 2) / 2 + 2;
  int start = TabStart(), d = tabs_.Data(i)->Height;
  for (int j = firstTab_; j < i; ++j) {
    start += tabs_.Data(j)->Width - overlap;
    // The thickest tab from firstTab_ up to this one sets the depth of the rectangle.
    d = std::max(d, tabs_.Data(j)->Height);
  }
  const int w = tabs_.Data(i)->Width;
  switch (tabPosition_) {
    case tpTop: return Rect(start, Height() - d - 1, start + w, Height() - 1);
    case tpBottom: return Rect(start, 0, start + w, d);
    case tpLeft: return Rect(0, start, d, start + w);
    default: return Rect(Width() - d - 1, start, Width() - 1, start + w);
  }
}

int TXPTabSet::TabEnd(int i) const {
  const TRect r = TabRect(i);
  return Vertical() ? r.bottom : r.right;
}

// Without tsoDrawPartlyTabs, a tab running past the end of the strip is left out altogether. The
// first visible tab is exempt, so one wider than the control still shows. Tabs before firstTab_
// give false here, and callers have to rule them out themselves.
bool TXPTabSet::IsCutOff(int i) const {
  return !(options_ & tsoDrawPartlyTabs) && i != firstTab_ && TabEnd(i) > Length();
}

// Goes by the bounding rectangles, not the slanted outline, and searches from the lowest index:
// where two tabs overlap, the lower one gets the point. Tabs that are cut off cannot be hit.
int TXPTabSet::TabAt(TPoint p) const {
  for (int i = 0; i < tabs_.Count(); ++i) {
    const TRect r = TabRect(i);
    if (IsCutOff(i) || !(p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)) continue;
    // Left of the tabs' start, beside the scroller: the tab before the first visible one.
    const int along = Vertical() ? p.y : p.x;
    if (scroller_->Visible() && along < TabStart()) return firstTab_ - 1;
    return i;
  }
  return -1;
}

// ---- Scrolling.
void TXPTabSet::ScrollTo(int target) {
  // Moves firstTab_ to the target, then back as far as the last tab still fits, so that no room is
  // wasted behind it. With keepActive_ set the selected tab has priority: a selection before
  // firstTab_ becomes the first tab, and one past the end pushes firstTab_ on, at most up to the
  // selection itself.
  const int last = tabs_.Count() - 1, limit = Length(), selected = Selected();
  // The outer max makes the target 0 when there are no tabs and last is -1.
  target = std::max(std::min(target, last), 0);
  const int old = firstTab_;
  if (keepActive_ && selected >= 0 && selected < firstTab_) {
    firstTab_ = selected;
  } else {
    firstTab_ = target;
    // Remembers the last position that fitted, since the loop steps one too far. From target 3, if
    // the last tab fits from 3 and 2 but not from 1, the loop ends at 1 and the candidate is 2.
    int candidate = target;
    while (firstTab_ > 0 && TabEnd(last) <= limit) candidate = firstTab_--;
    firstTab_ = candidate;
    // Bounded by the selected tab, so that it never scrolls out of view.
    if (keepActive_)
      while (firstTab_ < selected && TabEnd(selected) >= limit) ++firstTab_;
  }
  // Keeps a target beyond the selection from hiding the selected tab.
  if (keepActive_ && selected >= 0 && selected < firstTab_) firstTab_ = selected;
  if (firstTab_ != old) Invalidate();
}

// Passing the current position as the target moves the strip only as far as the selection or free
// room at the end demands. The flag holds for this one call, so the arrows can still scroll the
// selection out of view.
void TXPTabSet::ScrollToActiveTab() {
  keepActive_ = true;
  ScrollTo(firstTab_);
  keepActive_ = false;
  UpdateScrollerButtons();
}

void TXPTabSet::UpdateScrollerButtons() {
  const int last = tabs_.Count() - 1;
  scroller_->SetUpEnabled(firstTab_ > 0);
  // There is more to scroll to while the last tab runs past the end, unless it is already the
  // first one shown.
  scroller_->SetDownEnabled(last >= 0 && TabEnd(last) > Length() && firstTab_ < last);
}

// Decides from the unscrolled strip: firstTab_ is set to 0 so that TabEnd of the last tab gives
// the full length, and the old position is restored only when the scroller is needed. In the
// designer the scroller stays hidden.
void TXPTabSet::UpdateScroller() {
  if (updateCount_ > 0) return;
  const int saved = firstTab_;
  firstTab_ = 0;
  const int last = tabs_.Count() - 1;
  const bool visible = last >= 0 && TabEnd(last) > Length() && !TabSetDesigning(this);
  scroller_->SetVisible(visible);
  if (visible) firstTab_ = saved;
  else ScrollTo(0);
  UpdateScrollerButtons();
  Invalidate();
}

// As thick as the first tab and twice as long along the strip: 30 by 15 for a tab height of 15.
// With no tabs the control's own thickness is used, and never less than 1.
void TXPTabSet::PlaceScroller() {
  int a = tabs_.Count() ? tabs_.Data(0)->Height : (Vertical() ? Width() : Height());
  a = std::max(a, 1);
  switch (tabPosition_) {
    case tpTop: scroller_->SetBounds(0, Height() - a - 1, 2 * a, a); break;
    case tpBottom: scroller_->SetBounds(0, 1, 2 * a, a); break;
    case tpLeft: scroller_->SetBounds(Width() - a, 1, a, 2 * a); break;
    default: scroller_->SetBounds(0, 1, a, 2 * a); break;
  }
}

// With tsoSwitchTabsByArrows the arrows move the selection instead of the strip. Going back stops
// at tab 0, as SetTabIndex would take -1 for no selection; going forward needs no check, as
// SetTabIndex clamps to the last tab.
void TXPTabSet::ScrollerClick(bool first) {
  if (options_ & tsoSwitchTabsByArrows) {
    if (first && tabIndex_ > 0) SetTabIndex(tabIndex_ - 1);
    else if (!first) SetTabIndex(tabIndex_ + 1);
    return;
  }
  keepActive_ = false;
  ScrollTo(firstTab_ + (first ? -1 : 1));
  UpdateScrollerButtons();
}

// The height (or width, on the vertical sides) follows the first tab.
void TXPTabSet::ApplySize() {
  // Tabs not measured yet (no window when a form's reading ends) would leave the control 2 pixels high.
  if (tabs_.Count() == 0 || TabSetLoading(this) || tabs_.Data(0)->Height == 0) return;
  // Two pixels more than the tab's thickness: 17 for a height of 15. The SetBounds below can come
  // back here through BoundsChanged, which then asks for the same size.
  const int size = tabs_.Data(0)->Height + 2;
  if (Vertical()) SetBounds(Left(), Top(), size, Height());
  else SetBounds(Left(), Top(), Width(), size);
}

void TXPTabSet::CreateWnd() {
  TXPCustomTransparentControl::CreateWnd();
  // Tabs added before the window existed get their sizes here.
  Measure();
  UpdateScrollerButtons();
}

void TXPTabSet::Loaded() {
  // The base call goes first, because ApplySize does nothing while csLoading is set. The later
  // steps need the sizes from Measure.
  TXPCustomTransparentControl::Loaded();
  Measure();
  PlaceScroller();
  ApplySize();
  ScrollToActiveTab();
}

void TXPTabSet::BoundsChanged(bool sized) {
  TXPCustomTransparentControl::BoundsChanged(sized);
  // The constructor sets the bounds before it creates the scroller.
  if (!scroller_) return;
  PlaceScroller();
  if (sized && HandleAllocated()) {
    // Hidden first so that TabStart is back at 1 and UpdateScroller, run at the end of Measure,
    // tests the tabs against the whole strip rather than the part beside the scroller.
    scroller_->SetVisible(false);
    Measure();
    ApplySize();
    ScrollToActiveTab();
  }
}

// ---- Painting.
int TXPTabSet::Slant(const TRect& r) const {
  int half, rest;
  // Takes the thickness of the tab, whichever way the strip runs, and so matches the slant that
  // Measure allowed for.
  DivModTwo(Vertical() ? r.right - r.left : r.bottom - r.top, half, rest);
  return half + rest;
}

void TXPTabSet::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  if (Transparent()) DrawParentBackground(this, canvas->Handle(), nullptr);
  else if (options_ & tsoUseGradient)
    GradientFillRect(canvas, client, colors_.Get(TXPTabSetColors::crBegin), true, colors_.Get(TXPTabSetColors::crEnd));
  else {
    canvas->Brush()->SetColor(colors_.Get(TXPTabSetColors::crColor));
    canvas->FillRect(client);
  }
  if (options_ & tsoDrawBaseLine) {
    canvas->Pen()->SetColor(colors_.Get(TXPTabSetColors::crFrame));
    const int w = client.right, h = client.bottom;
    // The edge the tabs open onto; on the right-hand side it is the last column, inside the control.
    switch (tabPosition_) {
      case tpTop: canvas->MoveTo(0, h - 1), canvas->LineTo(w, h - 1); break;
      case tpBottom: canvas->MoveTo(0, 0), canvas->LineTo(w, 0); break;
      case tpLeft: canvas->MoveTo(w - 1, 0), canvas->LineTo(w - 1, h); break;
      default: canvas->MoveTo(0, 0), canvas->LineTo(0, h); break;
    }
    if (scroller_->Visible()) {
      const TRect s = scroller_->BoundsRect();
      canvas->Pen()->SetColor(colors_.Get(TXPTabSetColors::crDelimiter));
      canvas->MoveTo(s.right, s.top);
      canvas->LineTo(s.right, s.bottom);
    }
  }
  // Later tabs lie over earlier ones, so each side is painted towards lower indexes and the
  // selected tab comes last, on top of both neighbours. With nothing selected (-1) the first loop
  // paints all tabs.
  const int selected = Selected(), count = tabs_.Count();
  for (int i = count - 1; i > selected; --i) DrawTab(i, tabs_.Data(i), false, TabRect(i));
  for (int i = selected - 1; i >= 0; --i) DrawTab(i, tabs_.Data(i), false, TabRect(i));
  if (selected >= 0) DrawTab(selected, tabs_.Data(selected), true, TabRect(selected));
  if (scroller_->Visible()) scroller_->Invalidate();
}

// Paint passes every index; tabs scrolled off or cut off are dropped here.
void TXPTabSet::DrawTab(int index, TXPTabData* data, bool selected, const TRect& rect) {
  if (index < firstTab_ || IsCutOff(index) || rect.right <= rect.left) return;
  TCanvas* canvas = Canvas();
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom, s = Slant(rect);
  canvas->Pen()->SetColor(colors_.Get(TXPTabSetColors::crFrame));
  canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  canvas->Brush()->SetColor(colors_.Get(selected ? TXPTabSetColors::crTab : TXPTabSetColors::crInactive));
  switch (tabPosition_) {
    case tpTop: canvas->Polygon({{L, B}, {L + s, T}, {R - s, T}, {R, B}}); break;
    case tpBottom: canvas->Polygon({{L, T}, {L + s, B}, {R - s, B}, {R, T}}); break;
    case tpLeft: canvas->Polygon({{R, T}, {L, T + s}, {L, B - s}, {R, B}}); break;
    default: canvas->Polygon({{L, T}, {R, T + s}, {R, B - s}, {L, B}}); break;
  }
  // The polygon frames all four sides, so the side towards the page is drawn once more: in the
  // tab's colour it opens the selected tab onto the page, in the frame colour it stays closed. On
  // top and bottom the line runs from L + 1 and LineTo leaves out its end point, so both corner
  // pixels keep the frame colour.
  const bool open = selected && (options_ & tsoOpenActiveTab);
  canvas->Pen()->SetColor(colors_.Get(open ? TXPTabSetColors::crTab : TXPTabSetColors::crFrame));
  switch (tabPosition_) {
    case tpTop: canvas->MoveTo(L + 1, B), canvas->LineTo(R, B); break;
    case tpBottom: canvas->MoveTo(L + 1, T), canvas->LineTo(R, T); break;
    case tpLeft: canvas->MoveTo(R, T), canvas->LineTo(R, B); break;
    default: canvas->MoveTo(L, T), canvas->LineTo(L, B); break;
  }
  // The text lies between the slants. A tab 52 wide with a slant of 7 leaves 52 - 14 - 2 = 36
  // pixels for a text measured at 30.
  const TRect text = Vertical() ? Rect(L + 1, T + s + 1, R - 1, B - s - 1) : Rect(L + s + 1, T + 1, R - s - 1, B - 1);
  DrawTabText(index, data, text);
}

void TXPTabSet::DrawTabText(int index, TXPTabData*, const TRect& rect) {
  TRect text = rect;
  text.top -= 1, text.bottom -= 1;
  // A local copy, so that the styles added below never reach the control's own Font.
  TFont font;
  font.Assign(Font());
  const bool selected = index == Selected();
  font.SetColor(colors_.Get(selected ? TXPTabSetColors::crActiveText : TXPTabSetColors::crInactiveText));
  // Comes after the selected colour and overrides it, so the selected tab is highlighted under the
  // mouse as well. Bold is added separately and can combine with the underline.
  if ((options_ & tsoHotTrack) && index == hotTab_) {
    font.SetColor(clHotLight);
    font.SetStyle(font.Style() | fsUnderline);
  }
  if (selected && (options_ & tsoEmphasizeActiveFont)) font.SetStyle(font.Style() | fsBold);
  BYTE flags = SmoothDraw() ? kTextSmooth : 0;
  // Both vertical sides turn the text; only the right side makes it run from top to bottom.
  if (tabPosition_ == tpLeft) flags |= kTextVertical;
  else if (tabPosition_ == tpRight) flags |= kTextVertical | kTextTopToBottom;
  DrawXPText(Canvas(), text, Utf8ToWide(tabs_.Strings(index)), kEllipsisNone, flags, kAlignMiddle, kAlignCenter,
             font.Color(), &font);
}

// Mouse moves within one tab end at the comparison, so the strip repaints only when the hot tab
// changes.
void TXPTabSet::SetHotTab(int i) {
  if (i == hotTab_) return;
  hotTab_ = i;
  Invalidate();
}

// ---- Input.
void TXPTabSet::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    const int i = TabAt({x, y});
    // A press beside the tabs gives -1 and must not reach SetTabIndex, which would clear the
    // selection. OnChange fires before the inherited mouse handling.
    if (i >= 0) SetTabIndex(i);
    if (TabStop() && CanFocus()) SetFocus();
  }
  TXPCustomTransparentControl::MouseDown(button, shift, x, y);
}

void TXPTabSet::MouseMove(TShiftState shift, int x, int y) {
  TXPCustomTransparentControl::MouseMove(shift, x, y);
  if ((options_ & tsoHotTrack) && !TabSetDesigning(this)) SetHotTab(TabAt({x, y}));
}

void TXPTabSet::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSELEAVE:
      if (options_ & tsoHotTrack) SetHotTab(-1);
      break;
    case CM_COLORCHANGED: colors_.ControlColorChanged(Color()); break;
    case CM_FONTCHANGED:
      // The inherited handling runs first, then the tabs are measured with the changed font. The
      // return keeps the message from being passed on a second time below.
      TXPCustomTransparentControl::Dispatch(m);
      Measure();
      ScrollToActiveTab();
      Invalidate();
      return;
  }
  TXPCustomTransparentControl::Dispatch(m);
}

// ---- Scripts.
namespace {
// The cast relies on the registration below, which offers this function only for a TXPTabSet. The
// rectangle is in the tab set's own coordinates, and a tab scrolled off or cut off is reported as
// an error instead of giving a place where nothing is drawn.
bool FindTabSetTab(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  auto* tabs = dynamic_cast<TXPTabSet*>(control);
  std::vector<std::string> texts;
  for (int i = 0; i < tabs->Tabs()->Count(); ++i) texts.push_back(tabs->Tabs()->Strings(i));
  const int i = ScriptItemIndex(texts, item);
  if (i < 0) return error = "no tab \"" + item + "\"", false;
  rect = tabs->TabRect(i);
  if (rect.right <= rect.left || tabs->IsCutOff(i)) return error = "the tab \"" + item + "\" is not on show", false;
  return true;
}

constexpr TPublishedIdent kTabSetPositions[] = {
    {"tpTop", tpTop}, {"tpBottom", tpBottom}, {"tpLeft", tpLeft}, {"tpRight", tpRight}};
constexpr TPublishedIdent kTabSetOptions[] = {{"tsoHotTrack", tsoHotTrack},
                                              {"tsoEmphasizeActiveFont", tsoEmphasizeActiveFont},
                                              {"tsoDrawBaseLine", tsoDrawBaseLine},
                                              {"tsoOpenActiveTab", tsoOpenActiveTab},
                                              {"tsoDrawPartlyTabs", tsoDrawPartlyTabs},
                                              {"tsoSwitchTabsByArrows", tsoSwitchTabsByArrows},
                                              {"tsoUseGradient", tsoUseGradient}};
// "Colors.<name>" of a tab set, one per colour role.
template <TXPTabSetColors::TRole Role>
TPublishedField TabSetColor(const char* name) {
  // The role is a template argument, so neither function has to capture anything.
  return {
      {name, [](TPersistent* p, TReader& r) { dynamic_cast<TXPTabSetColors*>(p)->Set(Role, ReadPublishedColor(r)); }},
      {name, [](TPersistent* p) { return ColorToString(dynamic_cast<TXPTabSetColors*>(p)->Get(Role)); }}};
}
}  // namespace

void RegisterXPTabs2FormClasses() {
  // Repeated calls register nothing twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPTabSet", [](TComponent* owner) { return new TXPTabSet(owner); });
  using T = TXPTabSet;
  using P = TPersistent*;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPTabSet>,
      {IntField<&T::TabIndex, &T::SetTabIndex>("TabIndex").Default("-1"),
       IdentField<kTabSetPositions, &T::TabPosition, &T::SetTabPosition>("TabPosition").Default("tpBottom"),
       SetField<kTabSetOptions, &T::Options, &T::SetOptions>("Options").Default(
           "[tsoEmphasizeActiveFont, tsoDrawBaseLine, tsoDrawPartlyTabs]"),
       // Options carries it.
       BoolField<&T::UseGradient, &T::SetUseGradient>("UseGradient").Default("False").Stored(TStoredRule::srNever),
       BoolField<&T::SmoothDraw, &T::SetSmoothDraw>("SmoothDraw").Default("False"),
       BoolField<&T::Transparent, &T::SetTransparent>("Transparent").Default("False")},
      {{"Tabs", nullptr, [](P p) -> P { return dynamic_cast<T*>(p)->Tabs(); }},
       {"Colors", nullptr, [](P p) -> P { return dynamic_cast<T*>(p)->Colors(); }},
       {"OnChange", [](P p, TReader& r) { dynamic_cast<T*>(p)->OnChange = r.ReadMethod<TNotifyEvent>(); }}}));
  using C = TXPTabSetColors;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPTabSetColors>, {TabSetColor<C::crColor>("Color").Default("clBtnFace"),
                                      TabSetColor<C::crInactive>("InactiveColor").Default("clBtnFace"),
                                      TabSetColor<C::crFrame>("FrameColor").Default("clWindowFrame"),
                                      TabSetColor<C::crTab>("TabColor").Default("clWindow"),
                                      TabSetColor<C::crDelimiter>("DelimiterColor").Default("clBtnShadow"),
                                      TabSetColor<C::crActiveText>("ActiveTextColor").Default("clCaptionText"),
                                      TabSetColor<C::crInactiveText>("InactiveTextColor").Default("clWindowText"),
                                      TabSetColor<C::crBegin>("BeginColor").Default("clBtnFace"),
                                      TabSetColor<C::crEnd>("EndColor").Default("clBtnShadow")}));
  // The tab captions, one a line.
  RegisterPropertyTable({IsInstanceOf<XPTabs2::TXPTabStrings>,
                         {{"Strings",
                           [](P p, TReader& r) {
                             auto* tabs = dynamic_cast<XPTabs2::TXPTabStrings*>(p);
                             // Reading replaces the captions already there instead of adding to
                             // them.
                             tabs->Clear();
                             r.ReadListBegin();
                             while (!r.EndOfList()) tabs->Add(r.ReadString());
                             r.ReadListEnd();
                           }}},
                         {{"Text", [](P p) { return dynamic_cast<XPTabs2::TXPTabStrings*>(p)->Text(); }}}});
  RegisterScriptItems({IsInstanceOf<TXPTabSet>, false, FindTabSetTab});
}
