/*
 * Stacks sections one above another in a panel and shares its height among them by a coefficient
 * kept in every section. A splitter drag ends in SplitterMoved, which turns the split position
 * into coefficients; ArrangeSections then has ComputeSectionSizes turn them into heights and moves
 * the windows. Collapsible sections add arrow buttons in the right margin, placed anew after an
 * arrangement. Flags such as arranging_, updateLock_ and placing_ stop the bounds changes made
 * here from feeding back as if they came from outside. Coefficients, visibility and collapsed
 * states can be kept in the registry by section index. A plain splitter and the registration of
 * these classes for form streaming complete the code.
 */
#include "XPSplit.h"
#include <algorithm>
#include <cmath>
#include "FormStreams.h"
#include "Forms.h"
#include "PublishedFields.h"
#include "ResourceStreams.h"
#include "SettingsPaths.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinResources.h"
#include "WinWindows.h"
#include "XPControls.h"
#include "XPTypes.h"

TXPSplitter::TXPSplitter(TComponent* owner) : TSplitter(owner) { LoadUpDownImageSet(); }

// An OnPaint handler replaces the whole drawing. Transparent drops the fill and the bevel but not
// the grip dots, which follow the longer side of the control.
void TXPSplitter::Paint() {
  if (OnPaint) return OnPaint(this);
  TCanvas* c = Canvas();
  if (!Transparent) {
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(UseDefaultColor ? XPColors().XPFaceColor : Color());
    c->FillRect(ClientRect());
    if (Beveled) {
      // The bevel runs past both ends so only its long sides show.
      RECT r = ClientRect();
      if (Align() == alLeft || Align() == alRight) r.top -= 2, r.bottom += 2;
      else r.left -= 2, r.right += 2;
      DrawEdge(c->Handle(), &r, BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
    }
  }
  if (DrawNotch) DrawGripDots(c, Width(), Height(), Width() < Height(), 9);
}

// ---- The sections panel.
namespace {
// GDI objects shared by all panels and splitters. They are made on first use and belong to this
// state until FinalizeXPSplit deletes them, so a caller may select or paint with them but must not
// delete them.
struct TXPSplitState {
  TSectionsSettingsRoot settingsRoot = nullptr;
  HBITMAP checker = 0;  // the rsPattern line's dither, made once
  HBITMAP outline = 0;  // "XPSECTIONSPATTERN" and its brush, for the designer's outlines
  HBRUSH outlineBrush = 0;
};
TXPSplitState& SplitState() {
  static TXPSplitState s;
  return s;
}

// Neighbouring rows hold complementary bits, which gives a one pixel chequer. The bitmap is kept,
// while each rsPattern drag makes its own brush from it and deletes that brush at the end.
HBITMAP CheckerBitmap() {
  HBITMAP& checker = SplitState().checker;
  if (!checker) {
    // One bit per pixel, rows padded to 16 bits: alternate pixels set.
    static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    checker = CreateBitmap(8, 8, 1, 1, rows);
  }
  return checker;
}

// If the resource cannot be loaded the brush stays null, the load is tried again on the next call,
// and the outline is simply not drawn.
HBRUSH XPSplitOutlineBrush() {
  TXPSplitState& s = SplitState();
  if (!s.outlineBrush) {
    if (!s.outline) s.outline = LoadBitmapA(HInstance(), "XPSECTIONSPATTERN");
    if (s.outline) s.outlineBrush = CreatePatternBrush(s.outline);
  }
  return s.outlineBrush;
}

// At design time an edge nothing else draws is outlined for the designer.
void XPSplitDesignOutline(TCustomControl* control) {
  if (!(control->ComponentState() & csDesigning)) return;
  if (HBRUSH brush = XPSplitOutlineBrush()) {
    const TRect r = control->ClientRect();
    FrameRect(control->Canvas()->Handle(), &r, brush);
  }
}

// Nearest integer, ties to even (the default rounding mode).
int RoundEven(double v) { return int(std::nearbyint(v)); }

// While a form is being read, bounds arrive one by one in an unfinished state. Callers test this
// so that such interim sizes are not taken for changes to the shares.
bool IsReadingOrLoading(const TComponent* c) { return c->ComponentState() & (csLoading | csReading); }
}  // namespace

void SetSectionsSettingsRoot(TSectionsSettingsRoot hook) { SplitState().settingsRoot = hook; }
TSectionsSettingsRoot SectionsSettingsRoot() { return SplitState().settingsRoot; }
void InitXPSplit() { SetSectionsSettingsRoot(FormsSettingsRoot); }
// Handles are set to zero after deletion, so a late paint would make them again rather than use a
// dead handle. With the hook cleared, GetRegistryPath no longer puts a root in front of the key.
void FinalizeXPSplit() {
  SetSectionsSettingsRoot(nullptr);
  TXPSplitState& s = SplitState();
  for (HGDIOBJ* object : {&s.checker, &s.outline, &s.outlineBrush}) {
    if (*object) DeleteObject(*object);
    *object = 0;
  }
}

// ---- TXPSectionSplitter.
TXPSectionSplitter::TXPSectionSplitter(TComponent* owner) : TGraphicControl(owner) {
  Cursor = crVSplit;
  SetBounds(0, 0, 185, 5);
  SetParentColor(true);
}
// Freed in mid-drag, the splitter must still give back the device context and the borrowed key
// handler, whose lambda holds this pointer. Passing false keeps OnMoved from firing during
// destruction.
TXPSectionSplitter::~TXPSectionSplitter() {
  if (dragging_) StopDrag(false);
}

TXPCustomSectionsPanel* TXPSectionSplitter::Panel() const { return dynamic_cast<TXPCustomSectionsPanel*>(Parent()); }

// The handler may change newPos as well as refuse it. The owning section uses this to clamp the
// position, so callers must go on with the value that comes back.
bool TXPSectionSplitter::DoCanResize(int& newPos) {
  bool accept = true;
  if (OnCanResize) OnCanResize(this, newPos, accept);
  return accept;
}

void TXPSectionSplitter::Paint() {
  if (OnPaint) return OnPaint(this);
  if (Transparent) return;
  Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
  Canvas()->Brush()->SetColor(XPColors().XPFaceColor);
  Canvas()->FillRect(ClientRect());
}

// Starts a drag and records what the later steps measure against. Positions are in panel
// coordinates: a splitter at Top 100 grabbed at y 2 starts at 100, and the mouse at y 12 gives 12
// + 100 - 2 = 110. The sum stays right under rsUpdate, where the splitter itself moves along with
// the mouse.
void TXPSectionSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  TXPCustomSectionsPanel* panel = Panel();
  if (button != mbLeft || dragging_ || !panel) return;
  dragging_ = true;
  downY_ = y;
  downTop_ = Top();
  // The xrmAdjacent mode works from these heights and the total movement since the button went
  // down, so rounding does not build up from one mouse move to the next.
  for (TXPCustomSection* s : panel->Sections()) s->dragStartHeight_ = s->Height();
  splitPos_ = y + Top() - downY_;
  if (panel->HandleAllocated()) {
    // The line crosses the sections' windows and shows even in a window whose updates are locked.
    dc_ = GetDCEx(panel->Handle(), 0, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    // PATINVERT combines the selected brush with the screen. rsLine keeps the white brush a fresh
    // device context comes with and inverts every pixel of the bar; the chequer brush inverts
    // every other one.
    if (ResizeStyle == rsPattern) {
      brush_ = CreatePatternBrush(CheckerBitmap());
      oldBrush_ = HBRUSH(SelectObject(dc_, brush_));
    }
  }
  // Escape ends the drag wherever the focus is: the focused control's key handler is borrowed.
  if (TCustomForm* form = GetParentForm(this); form && form->ActiveControl()) {
    // The free notification matters because the focused control may be destroyed during the drag.
    // Notification then forgets it, and StopDrag has no handler to put back.
    activeControl_ = form->ActiveControl();
    activeControl_->FreeNotification(this);
    activeKeyDown_ = activeControl_->OnKeyDown;
    activeControl_->OnKeyDown = [this](TObject* sender, WORD& key, TShiftState s) { BorrowedKeyDown(sender, key, s); };
  }
  if (ResizeStyle == rsLine || ResizeStyle == rsPattern) {
    // The preview comes before the line because, with ExtendedResize, it gives the other splitters
    // the positions at which DrawLine will draw them.
    panel->ExtendedPreview(this);
    DrawLine();
  }
}

// A refused position leaves everything at the last accepted one. With rsNone the new position is
// only remembered and the sections move on release; with rsUpdate they move at once.
void TXPSectionSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!dragging_ || !(ControlState & csLButtonDown)) return;
  int newPos = y + Top() - downY_;
  if (!DoCanResize(newPos)) return;
  switch (ResizeStyle) {
    case rsLine:
    case rsPattern:
      // The line is erased by inverting the same pixels again, so this must happen before
      // splitPos_ changes and before the preview moves the other splitters. Otherwise the old line
      // would stay on the screen.
      if (lineShown_) DrawLine();
      splitPos_ = newPos;
      if (TXPCustomSectionsPanel* panel = Panel()) panel->ExtendedPreview(this);
      DrawLine();
      break;
    case rsUpdate:
      splitPos_ = newPos;
      ReportMove();
      break;
    case rsNone: splitPos_ = newPos; break;
  }
}

// The line goes first, since sections moved under it would repaint part of the inverted pixels and
// the second inversion would then leave marks. The move is reported here, so StopDrag is told not
// to report it.
void TXPSectionSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (dragging_ && button == mbLeft) {
    if (lineShown_) DrawLine();
    ReportMove();
    StopDrag(false);
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

// Calling this twice at the same positions restores the screen, and lineShown_ tells which half of
// the pair is due. With ExtendedResize all splitters of visible sections that are themselves
// visible are drawn, at their own splitPos_.
void TXPSectionSplitter::DrawLine() {
  TXPCustomSectionsPanel* panel = Panel();
  if (!dc_ || !panel) return;
  auto invert = [&](const TXPSectionSplitter* s) {
    PatBlt(dc_, s->Left(), s->splitPos_, s->Width(), s->Height(), PATINVERT);
  };
  if (panel->ExtendedResize) {
    for (TXPCustomSection* s : panel->Sections())
      if (s->Visible() && s->splitter_->Visible()) invert(s->splitter_);
  } else {
    invert(this);
  }
  lineShown_ = !lineShown_;
}

// A position already reported is skipped, so releasing the button after the last rsUpdate move
// does not arrange the sections a second time.
void TXPSectionSplitter::ReportMove() {
  if (splitPos_ == lastMoved_) return;
  Update();
  if (OnMoved) OnMoved(this);
  lastMoved_ = splitPos_;
}

// Ends the drag in a fixed order: erase the line while the device context is still held, select
// the old brush back, release the context, and only then delete the brush, because GDI does not
// delete an object that is selected. After that the key handler goes back to the focused control.
void TXPSectionSplitter::StopDrag(bool report) {
  if (lineShown_) DrawLine();
  dragging_ = false;
  if (dc_) {
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    TXPCustomSectionsPanel* panel = Panel();
    ReleaseDC(panel && panel->HandleAllocated() ? panel->Handle() : 0, dc_);
    dc_ = 0, oldBrush_ = 0;
  }
  if (brush_) DeleteObject(brush_);
  brush_ = 0;
  if (activeControl_) {
    TWinControl* control = activeControl_;
    activeControl_ = nullptr;
    control->RemoveFreeNotification(this);
    control->OnKeyDown = std::move(activeKeyDown_);
    activeKeyDown_ = nullptr;
  }
  if (report) ReportMove();
}

// Escape ends the drag where it stands: StopDrag(true) reports the current split position, so the
// sections take it rather than going back to their heights before the drag. Other keys go on to
// the control's own handler.
void TXPSectionSplitter::BorrowedKeyDown(TObject* sender, WORD& key, TShiftState shift) {
  if (key == VK_ESCAPE) return StopDrag(true);
  if (activeKeyDown_) activeKeyDown_(sender, key, shift);
}

void TXPSectionSplitter::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == activeControl_) activeControl_ = nullptr, activeKeyDown_ = nullptr;
}

// ---- TXPCustomSection.
TXPCustomSection::TXPCustomSection(TComponent* owner) : TXPNonFlickingControl(owner) {
  splitter_ = new TXPSectionSplitter(this);
  splitter_->SetHeight(5);
  splitter_->MinSize = 50;
  splitter_->OnCanResize = [this](TObject*, int& newPos, bool& accept) { SplitterCanResize(newPos, accept); };
  splitter_->OnMoved = [this](TObject*) { SplitterMoved(); };
  ControlStyle |= csAcceptsControls;
  SetTabStop(false);
  SetBounds(0, 0, 185, Height());
}

TXPCustomSection::~TXPCustomSection() {
  // The panel shares the space out again, unless it is going too.
  if (TXPCustomSectionsPanel* panel = Panel(); panel && !(panel->ComponentState() & csDestroying)) {
    // The inherited SetParent is called to pass by the section's own, which would rearrange the
    // panel while the splitter is still in it. Once both are out, the panel no longer counts this
    // section and shares its room among the others.
    TXPNonFlickingControl::SetParent(nullptr);
    splitter_->SetParent(nullptr);
    panel->UpdateCoefficients();
  }
}

TXPCustomSectionsPanel* TXPCustomSection::Panel() const { return dynamic_cast<TXPCustomSectionsPanel*>(Parent()); }

// The new minimum is only stored, like the resizeable flag below; neither rearranges the panel, so
// they take effect at the next arrangement or drag.
void TXPCustomSection::SetMinSize(int v) { minSize_ = v; }
void TXPCustomSection::SetResizeable(bool v) { resizeable_ = v; }
void TXPCustomSection::SetShowBorder(bool v) {
  if (v == showBorder_) return;
  showBorder_ = v;
  // AdjustClientRect takes the border's pixel off each side, so child controls have to be aligned
  // again when the border comes or goes.
  Realign();
  Invalidate();
}
void TXPCustomSection::SetBorderColor(TColor v) {
  borderColor_ = v;
  Invalidate();
}

// Moves the section and its splitter together and lets both panels share out their height again.
// The old panel is updated as soon as the section has left, and it ignores the splitter still
// there because Sections() lists sections alone. The new panel's style and splitter width are
// copied before its arrangement uses them.
void TXPCustomSection::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  if (parent && Owner() && !dynamic_cast<TXPCustomSectionsPanel*>(parent))
    throw EInvalidOperation(ClassName() + " can be inserted only in TXPCustomSectionsPanel.");
  TXPCustomSectionsPanel* old = Panel();
  TXPNonFlickingControl::SetParent(parent);
  if (old) old->UpdateCoefficients();
  splitter_->SetParent(parent);
  if (TXPCustomSectionsPanel* panel = Panel()) {
    splitter_->ResizeStyle = panel->ResizeStyle();
    splitter_->SetHeight(panel->SplitterWidth());
    panel->UpdateCoefficients();
  }
}

// Tells a size set from outside, which changes the section's share, from one that must leave the
// shares alone: during the panel's own arrangement, while loading, or when the bounds come out as
// they were.
void TXPCustomSection::SetBounds(int left, int top, int width, int height) {
  const TRect before = BoundsRect();
  TXPNonFlickingControl::SetBounds(left, top, width, height);
  TXPCustomSectionsPanel* panel = Panel();
  if (!panel || aligning_ || panel->arranging_ || IsReadingOrLoading(this) || IsReadingOrLoading(panel)) return;
  const TRect after = BoundsRect();
  if (after.left == before.left && after.top == before.top && after.right == before.right &&
      after.bottom == before.bottom)
    return;
  panel->SectionBoundsSet(this);
}

void TXPCustomSection::Dispatch(TMessage& m) {
  // The inherited handling runs first so that VisibleChanged sees the new state.
  TXPNonFlickingControl::Dispatch(m);
  if (m.Msg == CM_VISIBLECHANGED) VisibleChanged();
}

// The splitter is a sibling in the panel and would stay behind if it were not hidden along with
// its section.
void TXPCustomSection::VisibleChanged() {
  splitter_->SetVisible(Visible());
  if (TXPCustomSectionsPanel* panel = Panel()) panel->ArrangeSections();
}

void TXPCustomSection::AdjustClientRect(TRect& r) {
  if (showBorder_) r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

void TXPCustomSection::Paint() {
  TXPNonFlickingControl::Paint();
  if (!showBorder_) return XPSplitDesignOutline(this);
  Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
  Canvas()->Brush()->SetColor(borderColor_);
  Canvas()->FrameRect(ClientRect());
}

// Clamps the wanted position instead of refusing it. Upwards the section keeps its minimum: with
// Top 8 and minimum 50 the splitter stops at 58. One that is not resizeable keeps its whole
// height, so its splitter cannot go up.
void TXPCustomSection::SplitterCanResize(int& newPos, bool& accept) {
  (void)accept;
  TXPCustomSectionsPanel* panel = Panel();
  if (!panel) return;
  const int t = splitter_->Top(), sw = panel->SplitterWidth();
  if (newPos < t) {
    newPos = std::max(newPos, Top() + (resizeable_ ? minSize_ : Height()));
  } else if (newPos > t) {
    std::vector<TXPCustomSection*> shown;
    panel->GetShownSections(shown);
    TXPCustomSection* lastResizeable = nullptr;
    for (TXPCustomSection* s : shown)
      if (s->resizeable_) lastResizeable = s;
    // Adds up the least room needed below. In xrmStandard just the last resizeable section gives
    // way, so the others count in full. With client height 400, bottom margin 8, splitter width 5
    // and two sections below that can shrink to 50, the sum is 50 + 50 + 5 = 105 and the splitter
    // stops at 400 - 8 - 5 - 105 = 282.
    int below = 0, count = 0;
    for (TXPCustomSection* s : shown) {
      if (s->Top() <= t) continue;
      const bool fixed = !s->resizeable_ || (panel->ResizeMode() == xrmStandard && s != lastResizeable);
      below += fixed ? s->Height() : s->minSize_;
      ++count;
    }
    below += std::max(count - 1, 0) * sw;
    newPos = std::min(newPos, panel->ClientHeight() - panel->GetBottomMargin() - sw - below);
  }
}

void TXPCustomSection::SplitterMoved() {
  TXPCustomSectionsPanel* panel = Panel();
  if (!panel) return;
  // Set before arranging, because ComputeSectionSizes then keeps the sections above at their
  // present heights and ends this one at the splitter. ArrangeSections clears it again when done.
  panel->dragged_ = this;
  panel->CoefficientsFromDrag(this);
  panel->ArrangeSections();
}

// ---- TXPCustomSectionsPanel.
TXPCustomSectionsPanel::TXPCustomSectionsPanel(TComponent* owner) : TXPNonFlickingControl(owner) {
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 185);
  SetParentColor(true);
  SetParentFont(true);
  SetTabStop(false);
}

TXPCustomSectionsPanel::~TXPCustomSectionsPanel() {
  // Virtual calls made from this destructor reach this class's SaveSectionState, not a derived
  // one. A derived panel with more to save has to do so in its own destructor.
  if (SaveInRegistry) SaveToRegistry();
}

void TXPCustomSectionsPanel::SetMargin(int v) {
  margin_ = std::max(v, 0);
  ArrangeSections();
}
void TXPCustomSectionsPanel::SetSplitterWidth(int v) {
  splitterWidth_ = v;
  for (TXPCustomSection* s : Sections()) s->splitter_->SetHeight(v);
  ArrangeSections();
}
void TXPCustomSectionsPanel::SetResizeStyle(TResizeStyle v) {
  resizeStyle_ = v;
  for (TXPCustomSection* s : Sections()) s->splitter_->ResizeStyle = v;
}
// The coefficients hold pixel heights after a drag in the other two modes and shares of 1 in
// xrmProportional. They are therefore taken anew from the heights when that mode is entered.
void TXPCustomSectionsPanel::SetResizeMode(TXPResizeMode v) {
  if (v == resizeMode_) return;
  resizeMode_ = v;
  if (v == xrmProportional) InitCoefficients();
}

// Locks are counted, and the work waits for the last one to be released. A call with no lock open
// simply refreshes the panel.
void TXPCustomSectionsPanel::EndUpdate() {
  if (updateLock_ > 0 && --updateLock_ > 0) return;
  UpdateCoefficients();
}

void TXPCustomSectionsPanel::UpdateCoefficients() {
  if (IsReadingOrLoading(this) || (ComponentState() & csDestroying)) return;
  NormalizeCoefficients();
  ArrangeSections();
}

// Returns a fresh list in the order of the panel's child controls. That order decides the
// stacking, the tab order and the index under which a section's state is stored, so changing it
// gives stored values to other sections.
std::vector<TXPCustomSection*> TXPCustomSectionsPanel::Sections() const {
  std::vector<TXPCustomSection*> list;
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* s = dynamic_cast<TXPCustomSection*>(Controls(i))) list.push_back(s);
  return list;
}

void TXPCustomSectionsPanel::GetShownSections(std::vector<TXPCustomSection*>& list) {
  list.clear();
  for (TXPCustomSection* s : Sections())
    if (IsSectionShown(s)) list.push_back(s);
}

// At design time hidden sections count as shown, so they keep their place and can still be
// selected. The collapsible panel overrides this to leave out collapsed ones too.
bool TXPCustomSectionsPanel::IsSectionShown(TXPCustomSection* section) {
  return section->Visible() || (section->ComponentState() & csDesigning);
}

// The height left for sections once margins and the splitters between them are taken off. With
// client height 400, margins of 8 and three sections with splitters of 5 it is 400 - 16 - 10 =
// 374. A small panel can make it negative, so callers test for that.
int TXPCustomSectionsPanel::AvailableHeight(int splitterWidth) {
  std::vector<TXPCustomSection*> shown;
  GetShownSections(shown);
  const int splitters = std::max(int(shown.size()) - 1, 0);
  return ClientHeight() - GetTopMargin() - GetBottomMargin() - splitters * splitterWidth;
}

// Works out a height for each shown section and passes both lists to the action before returning;
// with no section shown the action is not called. An open section still waits for its share, a set
// one has its height, and a held one sits at its minimum. Coefficients are divided by their total,
// so pixels and fractions both serve.
void TXPCustomSectionsPanel::ComputeSectionSizes(const TSizesAction& action) {
  std::vector<TXPCustomSection*> shown;
  GetShownSections(shown);
  if (shown.empty()) return;
  const size_t n = shown.size();
  const int available = AvailableHeight(splitterWidth_);
  enum TState { kOpen, kSet, kHeld };
  std::vector<TState> state(n, kOpen);
  std::vector<int> sizes(n, 0);
  double total = 0;
  for (TXPCustomSection* s : shown) total += s->sizeCoef_;

  auto it = dragged_ ? std::find(shown.begin(), shown.end(), dragged_) : shown.end();
  if (it != shown.end()) {
    // During a drag everything above the splitter stands still. The dragged section ends at the
    // split position: with Top 8 and the splitter at 108 it becomes 100 high, and the sections
    // below share what remains.
    const size_t d = size_t(it - shown.begin());
    for (size_t i = 0; i < d; ++i) sizes[i] = shown[i]->Height(), state[i] = kSet;
    sizes[d] = dragged_->splitter_->SplitPosition() - dragged_->Top(), state[d] = kSet;
  }
  // With no room at all nothing is shared out: the heights stay, and so do the coefficients.
  if (available <= 0) {
    for (size_t i = 0; i < n; ++i)
      if (state[i] == kOpen) sizes[i] = shown[i]->Height();
    return action(shown, sizes);
  }

  // First pass: sections that are not resizeable keep their height, as do all undecided ones when
  // the coefficients add up to nothing. A share no larger than the minimum holds the section at
  // that minimum. What is left in rest goes to the open ones alone.
  int rest = available;
  double free = 0;
  for (size_t i = 0; i < n; ++i) {
    TXPCustomSection* s = shown[i];
    if (state[i] == kOpen) {
      if (!s->resizeable_ || std::fabs(total) <= 1e-6) {
        sizes[i] = s->Height(), state[i] = kSet;
      } else if (s->minSize_ < RoundEven(available * s->sizeCoef_ / total)) {
        free += s->sizeCoef_;
      } else {
        sizes[i] = s->minSize_, state[i] = kHeld;
      }
    }
    rest -= sizes[i];
  }
  // With 374 to share and coefficients 0.5, 0.3 and 0.2, rounding gives 187 and 112, and the last
  // open section takes 374 - 299 = 75.
  if (free > 1e-6) {
    size_t last = n;
    for (size_t i = 0; i < n; ++i)
      if (state[i] == kOpen) sizes[i] = RoundEven(rest * shown[i]->sizeCoef_ / free), last = i;
    // The last one takes what rounding left over, so that the total is exact.
    int others = 0;
    for (size_t i = 0; i < n; ++i)
      if (i != last) others += sizes[i];
    sizes[last] = available - others;
  }
  int sum = 0;
  for (int v : sizes) sum += v;
  // Reached when no section was open and room is left, which goes to the held ones. With 300
  // available, a rigid section of height 100 and coefficient 0.8, and another of coefficient 0.2
  // and minimum 80, the second has a share of 60 and is held at 80. It then gets 120 + 80 = 200,
  // and its coefficient becomes 200 / 300 to match.
  if (sum < available) {
    int extra = available - sum;
    double held = 0;
    for (size_t i = 0; i < n; ++i)
      if (state[i] == kHeld) extra += sizes[i], held += shown[i]->sizeCoef_;
    if (held > 1e-6)
      for (size_t i = 0; i < n; ++i)
        if (state[i] == kHeld) {
          TXPCustomSection* s = shown[i];
          sizes[i] = RoundEven(extra * s->sizeCoef_ / held);
          s->sizeCoef_ = s->sizeCoef_ / held * (double(extra) / available);
        }
  }
  for (int& v : sizes) v = std::abs(v);
  action(shown, sizes);
}

// Requests made under a lock, during loading or before the window exists are dropped; EndUpdate,
// Loaded and CreateWnd make up for them. While arranging_ is set, the new bounds do not come back
// through SectionBoundsSet and the coefficients are not normalized.
void TXPCustomSectionsPanel::ArrangeSections() {
  if (updateLock_ > 0 || arranging_ || !HandleAllocated() || IsReadingOrLoading(this) ||
      (ComponentState() & csDestroying))
    return;
  arranging_ = true;
  const std::vector<TXPCustomSection*> all = Sections();
  DisableAlign();
  for (TXPCustomSection* s : all) s->DisableAlign();
  ComputeSectionSizes([&](const std::vector<TXPCustomSection*>& shown, const std::vector<int>& sizes) {
    const int x = GetLeftMargin(), width = ClientWidth() - GetLeftMargin() - GetRightMargin();
    int y = GetTopMargin();
    HDWP batch = BeginDeferWindowPos(int(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
      TXPCustomSection* s = shown[i];
      // The minimum wins over the computed size, so in a panel too small for all minimums the
      // lower sections run past the bottom edge.
      const int height = std::max(sizes[i], s->minSize_);
      if (batch && s->HandleAllocated())
        batch = DeferWindowPos(batch, s->Handle(), 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      // A section without a window, or one met after the batch has failed, is placed directly.
      // Naming TWinControl::SetBounds passes by the section's own override.
      if (!s->HandleAllocated() || !batch) s->TWinControl::SetBounds(x, y, width, height);
      s->splitter_->SetVisible(true);
      s->splitter_->SetBounds(x, y + height, width, splitterWidth_);
      s->SetTabOrder(int(i));
      y += height + splitterWidth_;
    }
    // The last shown section has nothing below it to resize against.
    shown.back()->splitter_->SetVisible(false);
    // The windows move together; each control takes its new bounds from its window.
    if (batch) EndDeferWindowPos(batch);
  });
  // The drag holds for one arrangement. Left set, it would keep the sections above at their old
  // heights on the next resize of the panel.
  dragged_ = nullptr;
  // Alignment comes back while arranging_ is still set, so bounds changed by the aligning itself
  // are not taken for new shares.
  for (TXPCustomSection* s : all) s->EnableAlign();
  EnableAlign();
  arranging_ = false;
  for (TXPCustomSection* s : all) s->Invalidate();
}

// Heights of 100, 200 and 100 become 0.25, 0.5 and 0.25 in xrmProportional; the other modes keep
// them as pixels.
void TXPCustomSectionsPanel::InitCoefficients() {
  for (TXPCustomSection* s : Sections()) s->sizeCoef_ = s->Height();
  NormalizeCoefficients();
}

// Hidden sections count as well, so the shown ones may add up to less than 1; ComputeSectionSizes
// divides by the shown total for that reason. A sum of zero, NaN or infinity is left alone, since
// dividing by it would spoil every coefficient.
void TXPCustomSectionsPanel::NormalizeCoefficients() {
  if (resizeMode_ != xrmProportional || updateLock_ > 0 || arranging_) return;
  const std::vector<TXPCustomSection*> all = Sections();
  double sum = 0;
  for (TXPCustomSection* s : all) sum += s->sizeCoef_;
  if (sum == 1 || !(sum > 0) || !std::isfinite(sum)) return;
  for (TXPCustomSection* s : all) s->sizeCoef_ /= sum;
}

// A height set from outside becomes the section's share, and the other resizeable ones shrink or
// grow in proportion to fill the rest. With 300 available and a height of 150 the share is 0.5;
// others of 0.4 and 0.2 are multiplied by 0.5 / 0.6 and become about 0.33 and 0.17. If nothing is
// left for them they fall to 0 and get their minimums.
void TXPCustomSectionsPanel::SectionBoundsSet(TXPCustomSection* section) {
  const int available = AvailableHeight(section->splitter_->Height());
  if (available > 0) {
    section->sizeCoef_ = double(section->Height()) / available;
    std::vector<TXPCustomSection*> shown;
    GetShownSections(shown);
    double others = 0, rest = 0;
    for (TXPCustomSection* s : shown) (s != section && s->resizeable_ ? others : rest) += s->sizeCoef_;
    const double factor = others == 0 ? 0 : std::max(0.0, 1 - rest) / others;
    for (TXPCustomSection* s : shown)
      if (s != section && s->resizeable_) s->sizeCoef_ *= factor;
  }
  ArrangeSections();
}

// Turns the split position into coefficients according to the resize mode. It works on a copy, so
// the early returns leave the sections' values untouched.
void TXPCustomSectionsPanel::CoefficientsFromDrag(TXPCustomSection* section) {
  std::vector<TXPCustomSection*> shown;
  GetShownSections(shown);
  const auto at = std::find(shown.begin(), shown.end(), section);
  if (at == shown.end()) return;
  const size_t k = size_t(at - shown.begin()), n = shown.size();
  const TXPSectionSplitter* splitter = section->splitter_;
  const int p = splitter->SplitPosition();
  std::vector<double> coef(n);
  for (size_t i = 0; i < n; ++i) coef[i] = shown[i]->sizeCoef_;
  switch (resizeMode_) {
    // The sections keep their heights, the dragged one changes by the movement, and the last
    // resizeable one absorbs the difference. With 364 available and heights 100, 100 and 164, a
    // move of 30 down gives 130, 100 and 364 - 230 = 134.
    case xrmStandard: {
      size_t last = n;
      for (size_t i = 0; i < n; ++i)
        if (shown[i]->resizeable_) last = i;
      for (size_t i = 0; i < n; ++i) coef[i] = shown[i]->Height();
      coef[k] = section->Height() + (p - splitter->Top());
      if (last < n) {
        double others = 0;
        for (size_t i = 0; i < n; ++i)
          if (i != last) others += RoundEven(coef[i]);
        coef[last] = ClientHeight() - GetTopMargin() - GetBottomMargin() - int(n - 1) * splitterWidth_ - others;
      }
      break;
    }
    // The movement is taken from the nearest section below, then from the next. Heights of 150, 80
    // and 120 with minimum 50 and a move of 50 down give 200; the second would come to 30, so it
    // stays at 50 and passes on 20, which leaves the third 100. Upwards the next section takes all
    // the room gained.
    case xrmAdjacent: {
      int delta = p - splitter->TopAtDragStart();
      for (size_t i = 0; i < n; ++i) coef[i] = shown[i]->dragStartHeight_;
      coef[k] = section->dragStartHeight_ + delta;
      // What the next section cannot give below its minimum is taken from the one after it.
      for (size_t i = k + 1; i < n && delta != 0; ++i) {
        const int height = shown[i]->dragStartHeight_ - delta;
        if (height < shown[i]->minSize_) {
          coef[i] = shown[i]->minSize_;
          delta = shown[i]->minSize_ - height;
        } else {
          coef[i] = height;
          delta = 0;
        }
      }
      break;
    }
    // The coefficients are scaled by how much the space below has shrunk or grown, and the dragged
    // one is then set outright. Two sections in a client height of 400 with margins 8 and splitter
    // 5, the second at Top 205, have 379 to share. Dragging to 250 gives the factor 137 / 187, so
    // the second gets 137 / 379 and the first 242 / 379.
    case xrmProportional: {
      const int available = AvailableHeight(splitterWidth_);
      if (available <= 0 || k + 1 >= n) return;
      const int bottom = ClientHeight() - GetBottomMargin();
      const double divisor = bottom - shown[k + 1]->Top() - (int(n) - 2) * splitterWidth_;
      if (divisor <= 0) return;
      const double factor = std::max(0.0, (bottom - p - (int(n) - 1) * splitterWidth_) / divisor);
      for (size_t i = 0; i < n; ++i) coef[i] *= factor;
      coef[k] = double(p - section->Top()) / available;
      break;
    }
  }
  // A panel with less room than its sections' minimums lets the limits put the
  // splitter above the section's top: no share comes out below nothing.
  for (size_t i = 0; i < n; ++i) shown[i]->sizeCoef_ = std::max(coef[i], 0.0);
  NormalizeCoefficients();
}

// Computes where all splitters would end up and stores this as their split positions without
// moving a window. It uses the same height rule as ArrangeSections, so the lines show the places
// the splitters will really take.
void TXPCustomSectionsPanel::ExtendedPreview(TXPSectionSplitter* splitter) {
  if (!ExtendedResize) return;
  auto* section = dynamic_cast<TXPCustomSection*>(splitter->Owner());
  if (!section) return;
  dragged_ = section;
  // In xrmProportional the drag multiplies the existing coefficients. Repeated for each mouse move
  // while the windows stand still, the factors would pile up, so there the coefficients wait for
  // SplitterMoved.
  if (resizeMode_ != xrmProportional) CoefficientsFromDrag(section);
  ComputeSectionSizes([&](const std::vector<TXPCustomSection*>& shown, const std::vector<int>& sizes) {
    int y = GetTopMargin();
    for (size_t i = 0; i < shown.size(); ++i) {
      y += std::max(sizes[i], shown[i]->minSize_);
      shown[i]->splitter_->SetSplitPosition(y);
      y += splitterWidth_;
    }
  });
}

void TXPCustomSectionsPanel::Dispatch(TMessage& m) {
  // A nonzero LParam marks an insertion, with the control in WParam. Removals are not checked.
  if (m.Msg == CM_CONTROLLISTCHANGE && m.LParam) {
    auto* control = reinterpret_cast<TControl*>(m.WParam);
    if (!AcceptsChild(control))
      throw EInvalidOperation(control->ClassName() + " can't be inserted into " + ClassName() + ".");
  }
  TXPNonFlickingControl::Dispatch(m);
}

bool TXPCustomSectionsPanel::AcceptsChild(TControl* control) {
  return dynamic_cast<TXPCustomSection*>(control) || dynamic_cast<TXPSectionSplitter*>(control);
}

void TXPCustomSectionsPanel::Paint() {
  TXPNonFlickingControl::Paint();
  XPSplitDesignOutline(this);
}

void TXPCustomSectionsPanel::BoundsChanged(bool sized) {
  TXPNonFlickingControl::BoundsChanged(sized);
  if (!sized) return;
  ArrangeSections();
  Invalidate();
}

// Arranging needs a window, so requests made earlier came to nothing and the first real
// arrangement happens here.
void TXPCustomSectionsPanel::CreateWnd() {
  TXPNonFlickingControl::CreateWnd();
  GetRegistryPath();  // kept while the owner is whole
  ArrangeSections();
}

// The streamed heights give the starting coefficients, then stored values may replace them. A
// successful load arranges through its own EndUpdate, hence the call for the other case only.
void TXPCustomSectionsPanel::Loaded() {
  TXPNonFlickingControl::Loaded();
  GetRegistryPath();
  InitCoefficients();
  if (!(SaveInRegistry && LoadFromRegistry())) ArrangeSections();
}

// Joins the settings root with RegistryKey or, if that is empty, with the owner's class name.
// Without a root hook the key stands alone, and if it is empty too, loading and saving do nothing.
std::string TXPCustomSectionsPanel::GetRegistryPath() {
  // The owner's class is only known while it is whole; a panel destroyed with its form uses the path kept.
  if (ComponentState() & csDestroying) return savedPath_;
  std::string path = RegistryKey;
  if (TSectionsSettingsRoot root = SectionsSettingsRoot()) {
    if (path.empty()) path = Owner() ? Owner()->ClassName() : Name();
    std::string rootPath;
    root(rootPath);
    path = rootPath + "\\" + path;
  }
  savedPath_ = path;
  return path;
}

bool TXPCustomSectionsPanel::LoadFromRegistry() {
  const std::string path = GetRegistryPath();
  if (path.empty() || (ComponentState() & csDesigning)) return false;
  TRegistryIniFile ini(path);
  // The lock keeps each restored value from rearranging the panel; EndUpdate does it once at the
  // end.
  BeginUpdate();
  const std::vector<TXPCustomSection*> all = Sections();
  for (size_t i = 0; i < all.size(); ++i) LoadSectionState(all[i], ini, int(i));
  EndUpdate();
  return true;
}

void TXPCustomSectionsPanel::SaveToRegistry() {
  const std::string path = GetRegistryPath();
  if (path.empty() || (ComponentState() & csDesigning)) return;
  TRegistryIniFile ini(path);
  const std::vector<TXPCustomSection*> all = Sections();
  for (size_t i = 0; i < all.size(); ++i) SaveSectionState(all[i], ini, int(i));
}

void TXPCustomSectionsPanel::LoadSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index) {
  const std::string n = std::to_string(index);
  // A damaged value (not a number, infinite or negative) leaves the coefficient as it is.
  const double coef = ini.ReadFloat("", Name() + "_SizeCoef" + n, section->sizeCoef_);
  if (std::isfinite(coef) && coef >= 0) section->sizeCoef_ = coef;
  section->SetVisible(ini.ReadBool("", Name() + "_Visibility" + n, section->Visible()));
}

void TXPCustomSectionsPanel::SaveSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index) {
  const std::string n = std::to_string(index);
  ini.WriteFloat("", Name() + "_SizeCoef" + n, section->sizeCoef_);
  ini.WriteBool("", Name() + "_Visibility" + n, section->Visible());
}

// ---- Collapse sections.
void TXPCollapseProperties::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TXPCollapseProperties*>(source)) {
    AnimationKind = p->AnimationKind, Steps = p->Steps, Interval = p->Interval;
    return;
  }
  TPersistent::Assign(source);
}

// Starts hidden, because UpdateButtons decides when it shows. The parent's hint setting is
// switched off so that hints stay on for the button.
TXPArrowButton::TXPArrowButton(TComponent* owner, const std::string& resourceName)
    : TXPTransButton(owner, false, resourceName) {
  ControlStyle |= csNoDesignVisible;
  SetShowHint(true);
  SetParentShowHint(false);
  SetAnchors(akLeft | akTop);
  SetVisible(false);
}

// One section is named by its caption, several get a common text, and the panel's handler may
// replace either. The handler is called for an empty list as well.
std::string TXPArrowButton::BuildHint() {
  TXPSectionList sections;
  GetSections(sections);
  std::string hint;
  if (sections.size() == 1) hint = (IsExpandButton() ? "Show " : "Hide ") + sections[0]->Caption();
  else if (sections.size() > 1) hint = "Show hidden sections";
  if (auto* panel = dynamic_cast<TXPCustomCollapseSectionsPanel*>(Parent()); panel && panel->OnGetButtonHint)
    panel->OnGetButtonHint(panel, sections, IsExpandButton(), hint);
  return hint;
}

void TXPArrowButton::Dispatch(TMessage& m) {
  if (m.Msg == CM_HINTSHOW) {
    reinterpret_cast<THintInfo*>(m.LParam)->HintStr = BuildHint();
    // A zero result lets the hint appear with the text just stored.
    m.Result = 0;
    return;
  }
  TXPTransButton::Dispatch(m);
}

TXPCollapseButton::TXPCollapseButton(TXPCustomCollapseSection* section)
    : TXPArrowButton(section, "XPCOLLAPSESECTION") {}
void TXPCollapseButton::GetSections(TXPSectionList& list) {
  list.clear();
  if (auto* s = dynamic_cast<TXPCustomCollapseSection*>(Owner())) list.push_back(s);
}

TXPExpandButton::TXPExpandButton(TComponent* owner) : TXPArrowButton(owner, "XPEXPANDSECTION") {}
// Index 0 stands for a single hidden section and any other for several. The test for an equal
// value avoids setting the same picture again.
void TXPExpandButton::SetGlyphIndex(int v) {
  if (v == glyphIndex_) return;
  glyphIndex_ = v;
  SetResourceName(v == 0 ? "XPEXPANDSECTION" : "XPEXPANDSECTIONS");
}

TXPCustomCollapseSection::TXPCustomCollapseSection(TComponent* owner) : TXPCustomSection(owner) {
  collapseButton_ = new TXPCollapseButton(this);
  expandButton_ = new TXPExpandButton(this);
  // Named so that a script can press them.
  collapseButton_->SetName("CollapseButton");
  expandButton_->SetName("ExpandButton");
  // The hint shows whatever the button's text: it is built when it shows.
  collapseButton_->SetHint(" ");
  expandButton_->SetHint(" ");
  collapseButton_->FreeNotification(this);
  expandButton_->FreeNotification(this);
  collapseButton_->OnClick = [this](TObject*) { SetCollapsedByUser(true); };
  expandButton_->OnClick = [this](TObject*) {
    auto* panel = CollapsePanel();
    TXPExpandButton* b = expandButton_;
    // Glyph index 0 means one section, which is expanded at once. Otherwise a menu at the mouse
    // position offers each section of the run by caption. The menu is filled afresh each time, as
    // the run may have changed.
    if (b->GlyphIndex() == 0 || !panel) {
      if (!b->Sections().empty()) b->Sections()[0]->SetCollapsedByUser(false);
      return;
    }
    TXPExpandPopupMenu* menu = panel->ExpandMenu();
    menu->Items()->Clear();
    for (TXPCustomCollapseSection* s : b->Sections())
      menu->Items()->Add(NewItem(menu, s->Caption(), [s](TObject*) { s->SetCollapsedByUser(false); }));
    POINT p;
    GetCursorPos(&p);
    menu->Popup(p.x, p.y);
  };
}

TXPCustomCollapseSection::~TXPCustomCollapseSection() {
  // The buttons are owned components; they go with the section, first out of the panel.
  if (collapseButton_) collapseButton_->SetParent(nullptr);
  if (expandButton_) expandButton_->SetParent(nullptr);
}

TXPCustomCollapseSectionsPanel* TXPCustomCollapseSection::CollapsePanel() const {
  return dynamic_cast<TXPCustomCollapseSectionsPanel*>(Parent());
}

// A button freed on its own is forgotten here, which is why code that uses the buttons tests them
// for null.
void TXPCustomCollapseSection::Notification(TComponent* component, TOperation operation) {
  TXPCustomSection::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == collapseButton_) collapseButton_ = nullptr;
  if (component == expandButton_) expandButton_ = nullptr;
}

void TXPCustomCollapseSection::SetParent(TWinControl* parent) {
  if (parent == Parent()) return;
  // The buttons go first, so that the new panel's arrangement finds them in place.
  if (parent && !dynamic_cast<TXPCustomSectionsPanel*>(parent) && Owner())
    throw EInvalidOperation(ClassName() + " can be inserted only in TXPCustomSectionsPanel.");
  if (collapseButton_) collapseButton_->SetParent(parent);
  if (expandButton_) expandButton_->SetParent(parent);
  TXPCustomSection::SetParent(parent);
}

// Collapsing is refused when the panel must keep a section shown and this is the last one;
// expanding is not subject to that test. Neither has an effect while the section is not
// collapsible.
void TXPCustomCollapseSection::SetCollapsed(bool v) {
  if (!collapsible_) return;
  if (v) {
    auto* panel = CollapsePanel();
    if (panel && !collapsed_ && !panel->CanCollapseSection()) return;
  }
  ChangeCollapsed(v);
}

// The flag lets ChangeCollapsed animate. Changes made by program code or restored from the
// registry go straight to SetCollapsed and are not animated.
void TXPCustomCollapseSection::SetCollapsedByUser(bool v) {
  userAction_ = true;
  SetCollapsed(v);
  userAction_ = false;
}

void TXPCustomCollapseSection::SetCollapsible(bool v) {
  if (v == collapsible_) return;
  collapsible_ = v;
  // SetCollapsed would return at once now that collapsible_ is false, so the section is expanded
  // directly and cannot stay hidden with no button to bring it back.
  if (!v) ChangeCollapsed(false);
  if (TXPCustomSectionsPanel* panel = Panel()) panel->ArrangeSections();
}

// The new state is stored before anything else, since IsSectionShown depends on it. DoCollapsing
// or DoExpanding runs before the window changes, DoCollapse or DoExpand after the panel has been
// arranged. The animation lies between, while the old layout is still in place.
void TXPCustomCollapseSection::ChangeCollapsed(bool value) {
  if (value == collapsed_) return;
  collapsed_ = value;
  value ? DoCollapsing() : DoExpanding();
  if (auto* panel = CollapsePanel();
      userAction_ && panel && panel->CollapseProperties()->AnimationKind != xakNone && HandleAllocated())
    Animate(value);
  if (HandleAllocated()) {
    UpdateShowing();
    std::vector<TXPCustomSection*> shown;
    if (TXPCustomSectionsPanel* panel = Panel()) panel->GetShownSections(shown);
    // ArrangeSections sets the splitters of shown sections only, so the one belonging to a section
    // just collapsed has to be hidden here.
    Splitter()->SetVisible(ShowsWindow() && !shown.empty() && shown.back() != this);
  }
  if (TXPCustomSectionsPanel* panel = Panel()) panel->ArrangeSections();
  value ? DoCollapse() : DoExpand();
}

// Both rectangles are in screen coordinates. The caller has checked that there is a panel and a
// window; without a button to go to or come from, the change happens without animation.
void TXPCustomCollapseSection::Animate(bool collapsing) {
  TXPCustomCollapseSectionsPanel* panel = CollapsePanel();
  const TXPCollapseProperties& props = *panel->CollapseProperties();
  const TPoint origin = ClientToScreen({0, 0});
  const TRect sectionRect = Bounds(origin.x, origin.y, Width(), Height());
  // Collapsing goes to the section's own button; expanding comes from the
  // last expand button shown among the sections up to this one.
  TXPArrowButton* button = collapseButton_;
  if (!collapsing) {
    button = nullptr;
    for (TXPCustomSection* s : panel->Sections()) {
      auto* c = dynamic_cast<TXPCustomCollapseSection*>(s);
      if (c && c->expandButton_ && c->expandButton_->Visible()) button = c->expandButton_;
      if (s == this) break;
    }
  }
  if (!button) return;
  const TPoint b = button->ClientToScreen({0, 0});
  const TRect buttonRect = Bounds(b.x, b.y, button->Width(), button->Height());
  const TRect& from = collapsing ? sectionRect : buttonRect;
  const TRect& to = collapsing ? buttonRect : sectionRect;
  switch (props.AnimationKind) {
    case xakFocusRects: AnimateFocusRect(from, to, props.Steps, props.Interval); break;
    case xakFading: AnimateControlSlide(this, collapsing, from, to, props.Steps, props.Interval); break;
    case xakSliding:
      // Here Interval is the length of the whole animation in milliseconds and Steps is not used.
      // A negative value counts as 0.
      AnimateWindow(Handle(), DWORD(std::max(props.Interval, 0)),
                    collapsing ? AW_SLIDE | AW_HIDE | AW_VER_NEGATIVE | AW_HOR_POSITIVE
                               : AW_SLIDE | AW_VER_POSITIVE | AW_HOR_NEGATIVE);
      break;
    case xakNone: break;
  }
}

// Making a collapsed section visible also expands it; otherwise it would count as visible and
// still not appear.
void TXPCustomCollapseSection::VisibleChanged() {
  if (Visible() && collapsible_ && collapsed_) ChangeCollapsed(false);
  TXPCustomSection::VisibleChanged();
}

void TXPCustomCollapseSection::Dispatch(TMessage& m) {
  TXPCustomSection::Dispatch(m);
  // The panel moves sections through a window batch that does not call SetBounds, so the window
  // message is what tells the button to follow.
  if (m.Msg == WM_WINDOWPOSCHANGED) PlaceCollapseButton();
}

void TXPCustomCollapseSection::Loaded() {
  TXPCustomSection::Loaded();
  PlaceCollapseButton();
}

// The button stands in the panel's right margin, two pixels beside the section, and so is placed
// in panel coordinates. GetRightMargin keeps at least 13 pixels there if any section is
// collapsible.
void TXPCustomCollapseSection::PlaceCollapseButton() {
  if (!HandleAllocated() || placing_ || !collapseButton_) return;
  placing_ = true;
  collapseButton_->SetBounds(Left() + ClientWidth() + 2, Top() + 2, collapseButton_->Width(),
                             collapseButton_->Height());
  placing_ = false;
}

TXPCustomCollapseSectionsPanel::TXPCustomCollapseSectionsPanel(TComponent* owner)
    : TXPCustomSectionsPanel(owner), expandMenu_(new TXPExpandPopupMenu(this)) {}

TXPCustomCollapseSectionsPanel::~TXPCustomCollapseSectionsPanel() {
  // Saved here, while the collapsed states are still this class's to write.
  if (SaveInRegistry) SaveToRegistry();
  // Keeps the base destructor from saving a second time.
  SaveInRegistry = false;
}

void TXPCustomCollapseSectionsPanel::SetCanCloseAll(bool v) {
  canCloseAll_ = v;
  UpdateButtons();
}

bool TXPCustomCollapseSectionsPanel::CanCollapseSection() {
  if (canCloseAll_) return true;
  std::vector<TXPCustomSection*> shown;
  GetShownSections(shown);
  return shown.size() > 1;
}

std::vector<TXPCustomCollapseSection*> TXPCustomCollapseSectionsPanel::CollapseSections() const {
  std::vector<TXPCustomCollapseSection*> list;
  for (TXPCustomSection* s : Sections())
    if (auto* c = dynamic_cast<TXPCustomCollapseSection*>(s)) list.push_back(c);
  return list;
}

bool TXPCustomCollapseSectionsPanel::IsSectionShown(TXPCustomSection* section) {
  auto* c = dynamic_cast<TXPCustomCollapseSection*>(section);
  return (section->Visible() && !(c && c->Collapsed())) || (section->ComponentState() & csDesigning);
}

// When the first section is hidden its expand button needs a strip above the first shown one, so
// the margin is at least 7. The bottom margin below makes room in the same way when the last one
// is hidden.
int TXPCustomCollapseSectionsPanel::GetTopMargin() {
  const auto all = CollapseSections();
  const bool anyCollapsible = std::any_of(all.begin(), all.end(), [](auto* s) { return s->Collapsible(); });
  if (!all.empty() && anyCollapsible && !IsSectionShown(all.front())) return std::max(Margin(), 7);
  return Margin();
}

int TXPCustomCollapseSectionsPanel::GetRightMargin() {
  const auto all = CollapseSections();
  const bool anyCollapsible = std::any_of(all.begin(), all.end(), [](auto* s) { return s->Collapsible(); });
  return anyCollapsible ? std::max(Margin(), 13) : Margin();
}

int TXPCustomCollapseSectionsPanel::GetBottomMargin() {
  const auto all = CollapseSections();
  if (!all.empty() && !IsSectionShown(all.back())) return std::max(Margin(), SplitterWidth() + 2);
  return Margin();
}

// Buttons come after the sections because their places are worked out from the sections' new tops.
void TXPCustomCollapseSectionsPanel::ArrangeSections() {
  TXPCustomSectionsPanel::ArrangeSections();
  UpdateButtons();
}

// Puts the button just above the next shown section, or behind the last shown one if none follows.
// With that section at Top 120, splitter width 5 and button height 7, the button's top is 113; a
// splitter of 12 would move it to 108, level with the splitter.
void TXPCustomCollapseSectionsPanel::PlaceExpandButton(TXPExpandButton* button, size_t index,
                                                       const std::vector<TXPCustomCollapseSection*>& all) {
  int above = -1;
  for (size_t j = index + 1; j < all.size() && above < 0; ++j)
    if (IsSectionShown(all[j])) above = all[j]->Top();
  if (above < 0) {
    std::vector<TXPCustomSection*> shown;
    GetShownSections(shown);
    above = shown.empty() ? GetTopMargin() : shown.back()->Top() + shown.back()->Height() + SplitterWidth();
  }
  button->SetBounds(ClientWidth() - GetRightMargin() + 2, above - std::max(SplitterWidth(), button->Height()),
                    button->Width(), button->Height());
}

// Neighbouring collapsed sections share one expand button. If A and D are shown and B and C
// collapsed between them, B's button becomes the head and lists B; C is added to it, the glyph
// changes to the one for several, and C's own button is hidden. D ends the run. The head is placed
// again for each member, so it ends up above D.
void TXPCustomCollapseSectionsPanel::UpdateButtons() {
  if (UpdateLock() > 0 || updatingButtons_ || !HandleAllocated()) return;
  updatingButtons_ = true;
  DisableAlign();
  const auto all = CollapseSections();
  const bool canCollapse = CanCollapseSection();
  TXPExpandButton* head = nullptr;
  for (size_t i = 0; i < all.size(); ++i) {
    TXPCustomCollapseSection* s = all[i];
    const bool shown = IsSectionShown(s);
    if (s->CollapseButton()) s->CollapseButton()->SetVisible(canCollapse && shown && s->Collapsible());
    TXPExpandButton* e = s->ExpandButton();
    if (!e) continue;
    e->SetVisible(s->Visible() && !shown && s->Collapsible());
    if (!e->Visible()) {
      head = nullptr;  // the run ends here
      continue;
    }
    if (!head) {
      head = e;
      e->SetGlyphIndex(0);
      e->Sections().clear();
      e->Sections().push_back(s);
      e->BringToFront();
    } else {
      head->Sections().push_back(s);
      head->SetGlyphIndex(1);
      e->SetVisible(false);
    }
    PlaceExpandButton(head, i, all);
  }
  EnableAlign();
  updatingButtons_ = false;
}

bool TXPCustomCollapseSectionsPanel::AcceptsChild(TControl* control) {
  return TXPCustomSectionsPanel::AcceptsChild(control) || dynamic_cast<TXPArrowButton*>(control);
}

// Visibility is restored first, because making a section visible expands it; read the other way
// round, a stored collapsed state could be lost. SetCollapsed still applies its own limits to the
// stored value.
void TXPCustomCollapseSectionsPanel::LoadSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index) {
  TXPCustomSectionsPanel::LoadSectionState(section, ini, index);
  if (auto* c = dynamic_cast<TXPCustomCollapseSection*>(section))
    c->SetCollapsed(ini.ReadBool("", Name() + "_Collapsed" + std::to_string(index), c->Collapsed()));
}

void TXPCustomCollapseSectionsPanel::SaveSectionState(TXPCustomSection* section, TRegistryIniFile& ini, int index) {
  TXPCustomSectionsPanel::SaveSectionState(section, ini, index);
  if (auto* c = dynamic_cast<TXPCustomCollapseSection*>(section))
    ini.WriteBool("", Name() + "_Collapsed" + std::to_string(index), c->Collapsed());
}

namespace {
// These casts are unchecked. They hold because the tables using them are registered with an
// IsInstanceOf test for the matching class.
TXPCustomCollapseSection* AsXPSplitSection(TPersistent* p) { return static_cast<TXPCustomCollapseSection*>(p); }
TXPCustomCollapseSectionsPanel* AsXPSplitPanel(TPersistent* p) {
  return static_cast<TXPCustomCollapseSectionsPanel*>(p);
}
constexpr TPublishedIdent kXPSplitResizeModes[] = {
    {"xrmStandard", xrmStandard}, {"xrmAdjacent", xrmAdjacent}, {"xrmProportional", xrmProportional}};
constexpr TPublishedIdent kXPSplitResizeStyles[] = {
    {"rsNone", rsNone}, {"rsLine", rsLine}, {"rsUpdate", rsUpdate}, {"rsPattern", rsPattern}};
constexpr TPublishedIdent kXPSplitAnimationKinds[] = {
    {"xakNone", xakNone}, {"xakFocusRects", xakFocusRects}, {"xakFading", xakFading}, {"xakSliding", xakSliding}};
}  // namespace

// A second call does nothing, so the classes and tables are registered once. A table applies to
// any instance of its class, so collapsible sections get the plain section's properties as well as
// their own.
void RegisterXPSplitFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  using R = TReader&;
  RegisterComponentClass("TXPSplitter", [](TComponent* owner) -> TComponent* { return new TXPSplitter(owner); });
  RegisterComponentClass("TXPCollapseSectionsPanel",
                         [](TComponent* owner) -> TComponent* { return new TXPCollapseSectionsPanel(owner); });
  RegisterComponentClass("TXPSection", [](TComponent* owner) -> TComponent* { return new TXPSection(owner); });
  RegisterComponentClass("TXPCollapseSection",
                         [](TComponent* owner) -> TComponent* { return new TXPCollapseSection(owner); });
  using SPL = TXPSplitter;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPSplitter>,
      {IntField<&SPL::MinSize>("MinSize").Default("30"), BoolField<&SPL::Beveled>("Beveled").Default("False"),
       BoolField<&SPL::AutoSnap>("AutoSnap").Default("True"),
       IdentField<kXPSplitResizeStyles, &SPL::ResizeStyle>("ResizeStyle").Default("rsPattern"),
       BoolField<&SPL::DrawNotch>("DrawNotch").Default("False"),
       BoolField<&SPL::Transparent>("Transparent").Default("True"),
       BoolField<&SPL::UseDefaultColor>("UseDefaultColor").Default("True")},
      {{"OnCanResize", [](P p, R r) { static_cast<SPL*>(p)->OnCanResize = r.ReadMethod<TCanResizeEvent>(); }},
       {"OnMoved", [](P p, R r) { static_cast<SPL*>(p)->OnMoved = r.ReadMethod<TNotifyEvent>(); }},
       {"OnPaint", [](P p, R r) { static_cast<SPL*>(p)->OnPaint = r.ReadMethod<TNotifyEvent>(); }}}));
  using SP = TXPCustomSectionsPanel;
  using CP = TXPCustomCollapseSectionsPanel;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCustomCollapseSectionsPanel>,
      {IntField<&SP::Margin, &SP::SetMargin>("Margin").Default("8"),
       IntField<&SP::SplitterWidth, &SP::SetSplitterWidth>("SplitterWidth").Default("5"),
       BoolField<&CP::CanCloseAll, &CP::SetCanCloseAll>("CanCloseAll").Default("False"),
       BoolField<&SP::ExtendedResize>("ExtendedResize").Default("False"),
       StringField<&SP::RegistryKey>("RegistryKey").Default(""),
       IdentField<kXPSplitResizeModes, &SP::ResizeMode, &SP::SetResizeMode>("ResizeMode").Default("xrmAdjacent"),
       IdentField<kXPSplitResizeStyles, &SP::ResizeStyle, &SP::SetResizeStyle>("ResizeStyle").Default("rsPattern"),
       BoolField<&SP::SaveInRegistry>("SaveInRegistry").Default("False"),
       BoolField<&SP::Transparent, &SP::SetTransparent>("Transparent")},
      {{"CollapseProperties", nullptr, [](P p) -> P { return AsXPSplitPanel(p)->CollapseProperties(); }},
       {"OnGetButtonHint", [](P p, R r) { AsXPSplitPanel(p)->OnGetButtonHint = r.ReadMethod<TXPGetButtonHint>(); }}}));
  using CPR = TXPCollapseProperties;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCollapseProperties>,
      {IdentField<kXPSplitAnimationKinds, &CPR::AnimationKind>("AnimationKind").Default("xakNone"),
       IntField<&CPR::Steps>("Steps").Default("16"), IntField<&CPR::Interval>("Interval").Default("4")}));
  using S = TXPCustomSection;
  using CS = TXPCustomCollapseSection;
  RegisterPropertyTable(
      PublishedFieldTable(IsInstanceOf<TXPCustomSection>,
                          {IntField<&S::MinSize, &S::SetMinSize>("MinSize").Default("50"),
                           BoolField<&S::Resizeable, &S::SetResizeable>("Resizeable").Default("True"),
                           BoolField<&S::ShowBorder, &S::SetShowBorder>("ShowBorder").Default("False"),
                           ColorField<&S::BorderColor, &S::SetBorderColor>("BorderColor").Default("clBtnShadow"),
                           BoolField<&S::Transparent, &S::SetTransparent>("Transparent").Default("True")}));
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCustomCollapseSection>,
      {BoolField<&CS::Collapsible, &CS::SetCollapsible>("Collapsible").Default("True"),
       BoolField<&CS::Collapsed, &CS::SetCollapsed>("Collapsed").Default("False")},
      {{"SizeCoefficient", [](P p, R r) { AsXPSplitSection(p)->SetSizeCoefficient(r.ReadFloat()); }},
       {"OnCollapse", [](P p, R r) { AsXPSplitSection(p)->OnCollapse = r.ReadMethod<TNotifyEvent>(); }},
       {"OnCollapsing", [](P p, R r) { AsXPSplitSection(p)->OnCollapsing = r.ReadMethod<TNotifyEvent>(); }},
       {"OnExpand", [](P p, R r) { AsXPSplitSection(p)->OnExpand = r.ReadMethod<TNotifyEvent>(); }},
       {"OnExpanding", [](P p, R r) { AsXPSplitSection(p)->OnExpanding = r.ReadMethod<TNotifyEvent>(); }}}));
}
