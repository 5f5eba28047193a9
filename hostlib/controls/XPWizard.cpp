/*
 * Builds a wizard frame out of a caption band, a page area and a button bar, and steps a linked
 * page control through its pages. Button clicks go through ButtonClick to StepPage, which asks
 * OnPageChanging, switches the page, and lets UpdateState derive the buttons, texts, picture and
 * band visibility from the page now current. LayOutBand and PlaceButtons handle the geometry,
 * while Loaded moves the page control into the frame once the form has been read. The registration
 * at the end connects the same setters to form streams and scripts.
 */
#include "XPWizard.h"
#include <algorithm>
#include "FormStreams.h"
#include "PublishedFields.h"
#include "ResourceStreams.h"
#include "SysUtils.h"
#include "WinInput.h"
#include "WinResources.h"
#include "WinXPButtons.h"
#include "XPControls.h"
#include "XPPanels.h"
#include "XPTabs.h"

namespace {
// Left of each button from the frame's right edge: Back and Next touch,
// 9 pixels part Cancel from Back and 10 Next from Finish.
constexpr int kButtonFromRight[TXPWizard::wbCount] = {327, 243, 168, 83};
// The top margin of 8 and the height of 25 leave another 8 pixels below the buttons in the
// 41-pixel bar. The last button likewise ends 83 - 75 = 8 pixels from the right edge.
constexpr int kButtonWidth = 75, kButtonHeight = 25, kButtonTop = 8, kBarHeight = 41, kBandHeight = 80;

template <class T>
T* MakePart(TComponent* owner, TWinControl* parent, TAlign align) {
  // The owner frees the part, while the parent decides where it is shown and aligned; nested parts
  // therefore share one owner but have different parents.
  auto* part = new T(owner);
  part->SetParent(parent);
  part->SetAlign(align);
  return part;
}

TXPExtPanel* MakePanel(TComponent* owner, TWinControl* parent, TAlign align, TXPExtPanelKind kind) {
  auto* panel = MakePart<TXPExtPanel>(owner, parent, align);
  panel->SetKind(kind);
  panel->SetTransparent(true);
  panel->SetBorderWidth(0);
  return panel;
}

void LoadBitmapResource(TBitmap* bitmap, const char* name) {
  bitmap->LoadFromResourceName(HINSTANCE(FindResourceModule(name, RT_BITMAP)), name);
}
}  // namespace

// Creates all the parts first and configures them afterwards, since later settings refer to
// several of them. UpdateState comes last because it touches the buttons, labels and panels
// without testing them for null.
TXPWizard::TXPWizard(TComponent* owner) : TPanel(owner) {
  ControlStyle &= ~unsigned(csAcceptsControls);
  SetAlign(alBottom);
  SetHeight(200);
  // The parts, in the order the frame makes them.
  bar_ = MakePanel(this, this, alBottom, epkGradient);
  host_ = MakePanel(this, this, alClient, epkSimple);
  band_ = MakePanel(this, this, alTop, epkBitmap);
  textPanel_ = MakePanel(this, band_, alClient, epkSimple);
  upperSpacer_ = MakePart<TBevel>(this, textPanel_, alTop);
  captionLabel_ = MakePart<TLabel>(this, textPanel_, alTop);
  lowerSpacer_ = MakePart<TBevel>(this, textPanel_, alTop);
  instructionsLabel_ = MakePart<TLabel>(this, textPanel_, alClient);
  holder_ = MakePanel(this, band_, alRight, epkSimple);
  picture_ = MakePart<TImage>(this, holder_, alClient);
  keyLine_ = MakePart<TImage>(this, holder_, alBottom);
  strip_ = MakePanel(this, band_, alLeft, epkSimple);
  for (int b = 0; b < wbCount; ++b) {
    auto* button = new TXPBitBtn(this);
    button->SetParent(bar_);
    // Only a provisional place: PlaceButtons sets the real left edge once the frame's width is
    // known.
    button->SetBounds(8, kButtonTop, kButtonWidth, kButtonHeight);
    button->SetCaption(captions_[b]);
    // The index is captured by value, as the loop variable is gone by the time of a click.
    button->OnClick = [this, b](TObject*) { ButtonClick(TButton(b)); };
    buttons_[b] = button;
  }
  buttons_[wbFinish]->SetDefault(true);
  // Resize tests this flag, so a size change during construction does not reach parts that do not
  // exist yet.
  partsCreated_ = true;

  // The settings of the parts.
  band_->SetColor(clWindow);
  band_->SetHeight(kBandHeight);
  LoadBitmapResource(band_->Bitmap(), "WIZARD_TOPBACK");
  band_->SetStretch(true);
  host_->SetColor(clWindow);
  bar_->SetBeginColor(cl3DDkShadow);
  bar_->SetEndColor(clBtnFace);
  bar_->SetGradientStyle(gsTopShadow);
  bar_->SetHeight(kBarHeight);
  strip_->SetParentColor(true);
  textPanel_->SetBorderWidth(5);
  textPanel_->SetColor(band_->Color());
  upperSpacer_->Shape = bsSpacer;
  upperSpacer_->SetHeight(6);
  lowerSpacer_->Shape = bsSpacer;
  lowerSpacer_->SetHeight(6);
  for (TLabel* label : {captionLabel_, instructionsLabel_}) {
    label->SetAutoSize(true);
    label->SetTransparent(true);
    label->Font()->SetName("Arial");
  }
  captionLabel_->SetWordWrap(false);
  captionLabel_->Font()->SetSize(10);
  captionLabel_->Font()->SetStyle(fsBold);
  instructionsLabel_->SetWordWrap(true);
  instructionsLabel_->Font()->SetSize(8);
  keyLine_->Stretch = true;
  keyLine_->Transparent = false;
  LoadBitmapResource(keyLine_->Picture()->Bitmap(), "WIZARD_KEYLINE");
  // At least one pixel, even if the bitmap has no height.
  keyLine_->SetHeight(std::max(keyLine_->Picture()->Bitmap()->Height(), 1));
  LayOutBand();
  UpdateState();
}

// Destroying sets csDestroying, which makes UpdateState return at once when Notification calls it
// during teardown.
TXPWizard::~TXPWizard() {
  // The parts go with the frame; nothing is updated on the way.
  Destroying();
}

// The parts cover the frame but for its edge. Taking no controls, the frame
// would not clip them: its own repaint (a change of its state) would cover
// the band's inner parts, which nothing asks to paint again, the left strip
// above all, as the page's caption and picture redraw the others.
void TXPWizard::CreateParams(TCreateParams& params) {
  // The inherited call fills in the style first; the flag is then added to it.
  TPanel::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
}

// ---- Properties.
void TXPWizard::SetCaptionOnFirstPage(bool v) {
  // Alignment is held while the band may appear or vanish, so the frame is laid out once, at
  // EnableAlign.
  DisableAlign();
  captionOnFirst_ = v;
  UpdateBandVisibility();
  EnableAlign();
}

void TXPWizard::SetCaptionOnLastPage(bool v) {
  DisableAlign();
  captionOnLast_ = v;
  UpdateBandVisibility();
  EnableAlign();
}

// Both references ask to hear of their component's end, so that one owned
// elsewhere leaves no dangling reference behind.
void TXPWizard::SetPageControl(TXPPageControl* v) {
  if (v == pageControl_) return;
  // The old control is released before the new one is taken, so its later end no longer concerns
  // this frame. Null is allowed and brings back the placeholder texts through UpdateState.
  if (pageControl_) pageControl_->RemoveFreeNotification(this);
  pageControl_ = v;
  if (pageControl_) pageControl_->FreeNotification(this);
  UpdateState();
}

void TXPWizard::SetCaptionImages(TCustomImageList* v) {
  if (v == captionImages_) return;
  if (captionImages_) captionImages_->RemoveFreeNotification(this);
  captionImages_ = v;
  if (captionImages_) captionImages_->FreeNotification(this);
  UpdateState();
}

void TXPWizard::Notification(TComponent* component, TOperation operation) {
  TPanel::Notification(component, operation);
  if (operation != opRemove) return;
  // The reference is cleared before UpdateState runs, which would otherwise call into a component
  // that is going away.
  if (component == pageControl_) pageControl_ = nullptr;
  else if (component == captionImages_) captionImages_ = nullptr;
  else return;
  UpdateState();  // nothing while the frame goes too
}

void TXPWizard::SetCaptionImageAlignment(TAlignment v) {
  if (v == imageAlignment_) return;
  imageAlignment_ = v;
  LayOutBand();
}

void TXPWizard::SetCaptionImageWidth(int v) {
  if (v == imageWidth_) return;
  imageWidth_ = v;
  LayOutBand();
}

void TXPWizard::SetCaptionTextOffset(int v) {
  if (v == textOffset_) return;
  textOffset_ = v;
  LayOutBand();
}

void TXPWizard::SetButtonCaption(TButton b, const std::string& text) {
  // The text is kept in captions_ as well because UpdateState writes all button captions again
  // from there; a caption set on the button alone would be lost.
  captions_[b] = text;
  buttons_[b]->SetCaption(text);
  Invalidate();
}

int TXPWizard::CurrentPage() const { return pageControl_ ? pageControl_->TabIndex() : -1; }

// Goes straight to the page without raising OnPageChanging or OnPageChanged, which StepPage does.
// Without a page control the value is dropped.
void TXPWizard::SetCurrentPage(int v) {
  if (!pageControl_) return;
  pageControl_->SetTabIndex(v);
  UpdateState();
}

// ---- Layout.
void TXPWizard::LayOutBand() {
  // Divides the band between indent, text and picture. With an offset of 16 and an image width of
  // 214, a band 500 wide leaves 270 for the text panel. With the picture on the left the indent
  // strip is hidden, and the text panel gets 286. Any alignment other than taLeftJustify counts as
  // right.
  strip_->SetWidth(textOffset_);
  holder_->SetWidth(imageWidth_);
  const bool left = imageAlignment_ == taLeftJustify;
  holder_->SetAlign(left ? alLeft : alRight);
  strip_->SetVisible(!left);
  strip_->SetAlign(alLeft);
  band_->Realign();
}

// Positions are measured from the right edge, so this must run again after each change of width.
// At width 500 the left edges are 173, 257, 332 and 417, in the order of the button indexes.
void TXPWizard::PlaceButtons() {
  for (int b = 0; b < wbCount; ++b)
    buttons_[b]->SetBounds(Width() - kButtonFromRight[b], kButtonTop, kButtonWidth, kButtonHeight);
}

void TXPWizard::RealignAll() {
  Realign();
  // The page control arranges its own children, so it is asked separately.
  if (pageControl_) pageControl_->Realign();
}

void TXPWizard::Resize() {
  TPanel::Resize();
  if (!partsCreated_ || !pageControl_) return;
  RealignAll();
  PlaceButtons();
}

void TXPWizard::UpdateBandVisibility() {
  bool visible = true;
  if (pageControl_) {
    const int p = CurrentPage(), n = pageControl_->PageCount();
    // Pages between the first and the last always show the band; the two flags decide only for the
    // ends. Of 4 pages, 1 and 2 always show it. A single page is both first and last, so either
    // flag is enough.
    visible = (captionOnFirst_ && p == 0) || (captionOnLast_ && p == n - 1) || (p > 0 && p < n - 1);
  }
  band_->SetVisible(visible);
}

void TXPWizard::ShowCaptionImage(int page) {
  if (!captionImages_) return;
  // When the first page has no caption, the pictures start with the second page. With 3 images and
  // captionOnFirst_ off, page 1 takes image 0, page 2 image 1, and page 5 is held to the last,
  // image 2.
  const int index = std::max(captionOnFirst_ ? page : page - 1, 0);
  const int count = captionImages_->Count();
  if (count == 0) return;
  captionImages_->GetBitmap(index < count ? index : count - 1, picture_->Picture()->Bitmap());
  picture_->Invalidate();
  band_->Invalidate();
}

// Recomputes everything that depends on the page, so it can be called after any change and
// repeated freely. Code that alters one of the Allowed flags has to call it for the buttons to
// follow.
void TXPWizard::UpdateState() {
  if (ComponentState() & csDestroying) return;
  DisableAlign();
  try {
    buttons_[wbCancel]->SetEnabled(CancelAllowed);
    if (pageControl_) {
      int p = CurrentPage();
      const int n = pageControl_->PageCount();
      // A control that has pages but none selected is moved to its first one, so that the tests
      // below have a real page to work with.
      if (p < 0 && n > 0) {
        pageControl_->SetTabIndex(0);
        p = 0;
      }
      // With 3 pages and everything allowed, page 0 enables only Next, page 1 Back and Next, page
      // 2 Back and Finish.
      buttons_[wbBack]->SetEnabled(BackAllowed && p > 0);
      buttons_[wbNext]->SetEnabled(NextAllowed && p < n - 1);
      bool finish = false;
      if (OnFinishedEnabled) OnFinishedEnabled(this, finish);
      // The handler's answer is combined by "or": it can enable Finish early on any page but
      // cannot disable it on the last one.
      buttons_[wbFinish]->SetEnabled((FinishAllowed && p == n - 1) || finish);
      // The text lists may be shorter than the page count, so each is checked by itself; a page
      // without an entry leaves the label unchanged.
      if (p >= 0 && p < pageCaptions_.Count()) captionLabel_->SetCaption(pageCaptions_.Strings(p));
      if (p >= 0 && p < pageInstructions_.Count()) instructionsLabel_->SetCaption(pageInstructions_.Strings(p));
      ShowCaptionImage(p);
      UpdateBandVisibility();
    } else {
      captionLabel_->SetCaption("Page Caption");
      instructionsLabel_->SetCaption("Page Instructions");
      band_->SetVisible(true);
      for (TButton b : {wbBack, wbNext, wbFinish}) buttons_[b]->SetEnabled(false);
      ShowCaptionImage(0);
    }
    band_->SetColor(clWindow);
    textPanel_->SetColor(band_->Color());
    for (int b = 0; b < wbCount; ++b) buttons_[b]->SetCaption(captions_[b]);
    // Comes last so that it overrides both branches, even the one without a page control.
    if (FinishAlwaysEnabled) buttons_[wbFinish]->SetEnabled(true);
  } catch (...) {
    // Handlers called above may throw; without this call the alignment would stay suspended for
    // good.
    EnableAlign();
    throw;
  }
  EnableAlign();
}

// ---- Steps.
void TXPWizard::StepPage(int delta) {
  if (!pageControl_) return;
  const int n = pageControl_->PageCount();
  int oldPage = CurrentPage();
  if (oldPage < 0 && n > 0) oldPage = 0;
  int newPage = oldPage + delta;
  if (newPage < 0 || newPage >= n) return;
  if (OnPageChanging) OnPageChanging(this, oldPage, newPage);
  // A target outside the pages is held to them, and the page shown is what OnPageChanged hears.
  newPage = std::clamp(newPage, 0, n - 1);
  if (newPage != oldPage) {
    pageControl_->SetTabIndex(newPage);
    UpdateState();
    RealignAll();
    // CurrentPage is read again because UpdateState and its handlers have run since the switch.
    if (OnPageChanged) OnPageChanged(this, oldPage, CurrentPage());
  }
  if (OnResize) OnResize(this);
  Resize();
  // Focus moves to Finish on the last page, where Next is disabled. CanFocus is tested first
  // because SetFocus raises an error on a control that cannot take it.
  if (CurrentPage() == n - 1 && buttons_[wbFinish]->CanFocus()) buttons_[wbFinish]->SetFocus();
}

// The click handler runs before the step, so it still sees the old page; StepPage then reads the
// current page itself and follows a change made by the handler. Cancel and Finish only raise their
// events, and closing the form is up to the handler.
void TXPWizard::ButtonClick(TButton b) {
  switch (b) {
    case wbCancel:
      if (OnCancelClick) OnCancelClick(this);
      return;
    case wbBack:
      if (OnBackClick) OnBackClick(this);
      return StepPage(-1);
    case wbNext:
      if (OnNextClick) OnNextClick(this);
      return StepPage(1);
    case wbFinish:
      if (OnFinshClick) OnFinshClick(this);
      return;
    default: return;
  }
}

// ---- Keys and loading.
void TXPWizard::DialogKey(TMessage& m) {
  const TShiftState shift = TShiftState(m.LParam);
  // With a modifier held the key goes nowhere inside the frame.
  if (shift & (ssShift | ssCtrl | ssAlt)) return;
  if (m.WParam == VK_RETURN) {
    for (TButton b : {wbNext, wbBack, wbFinish})
      if (buttons_[b]->Enabled() && buttons_[b]->Focused()) {
        buttons_[b]->Click();
        // Stopping here matters: a click on Next can reach the last page and move the focus to
        // Finish, which the loop would then click as well.
        break;
      }
    // Enter counts as handled even if none of the three buttons had the focus, so it does not go
    // on to trigger a default button.
    m.Result = 1;
    return;
  }
  if (m.WParam == VK_ESCAPE) {
    // A disabled Cancel is not clicked, yet Escape is still used up.
    if (buttons_[wbCancel]->Enabled()) buttons_[wbCancel]->Click();
    m.Result = 1;
    return;
  }
  TPanel::Dispatch(m);
}

void TXPWizard::Dispatch(TMessage& m) {
  // Dialog keys are taken before the inherited handling. The change of showing is acted on after
  // it, since setting the focus needs a window already in view.
  if (m.Msg == CM_DIALOGKEY) return DialogKey(m);
  TPanel::Dispatch(m);
  if (m.Msg == CM_SHOWINGCHANGED && Showing()) ShowingOnScreen();
}

// Laid out again now that it is in view; a wizard opens with Next ready.
void TXPWizard::ShowingOnScreen() {
  RealignAll();
  PlaceButtons();
  if (!(ComponentState() & csDesigning) && buttons_[wbNext]->CanFocus()) buttons_[wbNext]->SetFocus();
}

void TXPWizard::Loaded() {
  TPanel::Loaded();
  // In the designer the page control stays where it was placed, with its tabs visible.
  if (ComponentState() & csDesigning) return;
  if (pageControl_) {
    // The form opens on its first page, whatever CurrentPage was stored.
    if (pageControl_->PageCount() > 0) pageControl_->SetTabIndex(0);
    pageControl_->SetParent(host_);
    pageControl_->SetAlign(alClient);
    // The frame takes the control's own colour so that it does not stand out; with the tabs hidden
    // as well, pages are changed through the wizard's buttons.
    pageControl_->Colors()->Set(TXPPageCtrlColors::crFrame, pageControl_->Color());
    pageControl_->SetTabsVisible(false);
    pageControl_->SetBorderStyle(bsNone);
    pageControl_->Realign();
  }
  band_->SetColor(clWindow);
  textPanel_->SetColor(band_->Color());
  // Pictures higher than 20 pixels set the band's height: 96 gives a band of 96, while 16 keeps
  // the height it had.
  if (captionImages_ && captionImages_->Count() > 0 && captionImages_->Height() > 20)
    band_->SetHeight(captionImages_->Height());
  UpdateState();
  PlaceButtons();
}

// ---- Form streams and scripts.
namespace {
template <class T>
T* AsW(TPersistent* p) {
  return dynamic_cast<T*>(p);
}

// A property naming another component of the form.
template <class Target, void (TXPWizard::*Set)(Target*)>
TPublishedProperty WizardReference(const char* name) {
  // The named component may not have been read yet, so the assignment is left to a fixup. It
  // returns false if the component found is not of the Target type, and the property is then left
  // alone. The name "nil" clears the reference at once.
  return {name, [](TPersistent* p, TReader& r) {
            auto* wizard = AsW<TXPWizard>(p);
            const std::string target = r.ReadIdent();
            if (SameText(target, "nil")) return (wizard->*Set)(nullptr);
            r.AddFixup(target, [wizard](TComponent* c) {
              auto* t = dynamic_cast<Target*>(c);
              if (t) (wizard->*Set)(t);
              return t != nullptr;
            });
          }};
}

void ReadLinesInto(TStringList* lines, TReader& r) {
  // Cleared first so that reading replaces the lines instead of adding to them. The list's begin
  // and end marks must both be consumed, or the reader would be out of step for the next property.
  lines->Clear();
  r.ReadListBegin();
  while (!r.EndOfList()) lines->Add(r.ReadString());
  r.ReadListEnd();
}

template <TXPWizard::TButton B>
TPublishedField CaptionProperty(const char* name) {
  return {{name, [](TPersistent* p, TReader& r) { AsW<TXPWizard>(p)->SetButtonCaption(B, r.ReadString()); }},
          {name, [](TPersistent* p) { return AsW<TXPWizard>(p)->ButtonCaption(B); }}};
}

// A list of texts per page, written as a list of strings; read back one a line.
template <TStringList* (TXPWizard::*Lines)()>
TPublishedField PageTextsProperty(const char* name) {
  // Filling the list does not refresh the labels; after a form is read, Loaded does that through
  // UpdateState.
  return {{name, [](TPersistent* p, TReader& r) { ReadLinesInto((AsW<TXPWizard>(p)->*Lines)(), r); }},
          {name, [](TPersistent* p) { return (AsW<TXPWizard>(p)->*Lines)()->Text(); }}};
}

std::string NameOrEmptyOf(const TComponent* c) { return c ? c->Name() : std::string(); }

constexpr TPublishedIdent kWizardImageAlignments[] = {{"taLeftJustify", taLeftJustify},
                                                      {"taRightJustify", taRightJustify}};

}  // namespace

void RegisterXPWizardFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPWizard", [](TComponent* owner) { return new TXPWizard(owner); });
  using P = TPersistent*;
  using R = TReader&;
  using W = TXPWizard;
  // The first list holds properties that are both read and written, the second the references and
  // events read from a form, and the third the getters that give the two references back as
  // component names. The strings are the names looked up in stored forms, so changing one cuts off
  // the forms that use it.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPWizard>,
      // Without a streaming default, the values a fresh frame has are always stored.
      {BoolField<&W::CaptionOnFirstPage, &W::SetCaptionOnFirstPage>("CaptionOnFirstPage")
           .Default("True")
           .Stored(TStoredRule::srAlways),
       BoolField<&W::CaptionOnLastPage, &W::SetCaptionOnLastPage>("CaptionOnLastPage")
           .Default("True")
           .Stored(TStoredRule::srAlways),
       IdentField<kWizardImageAlignments, &W::CaptionImageAlignment, &W::SetCaptionImageAlignment>(
           "CaptionImageAlignment")
           .Default("taRightJustify"),
       IntField<&W::CaptionImageWidth, &W::SetCaptionImageWidth>("CaptionImageWidth").Default("214"),
       IntField<&W::CaptionTextOffset, &W::SetCaptionTextOffset>("CaptionTextOffset").Default("16"),
       CaptionProperty<W::wbBack>("BackCaption").Default("< &Back").Stored(TStoredRule::srAlways),
       CaptionProperty<W::wbNext>("NextCaption").Default("&Next >").Stored(TStoredRule::srAlways),
       CaptionProperty<W::wbCancel>("CancelCaption").Default("&Cancel").Stored(TStoredRule::srAlways),
       CaptionProperty<W::wbFinish>("FinishCaption").Default("&Finish").Stored(TStoredRule::srAlways),
       IntField<&W::CurrentPage, &W::SetCurrentPage>("CurrentPage").Stored(TStoredRule::srAlways),
       PageTextsProperty<&W::PageCaptions>("PageCaptions").Default(""),
       PageTextsProperty<&W::PageInstructions>("PageInstructions").Default("")},
      {WizardReference<TXPPageControl, &W::SetPageControl>("PageControl"),
       WizardReference<TCustomImageList, &W::SetCaptionImages>("CaptionImages"),
       {"OnBackClick", [](P p, R r) { AsW<W>(p)->OnBackClick = r.ReadMethod<TNotifyEvent>(); }},
       {"OnNextClick", [](P p, R r) { AsW<W>(p)->OnNextClick = r.ReadMethod<TNotifyEvent>(); }},
       {"OnFinshClick", [](P p, R r) { AsW<W>(p)->OnFinshClick = r.ReadMethod<TNotifyEvent>(); }},
       {"OnCancelClick", [](P p, R r) { AsW<W>(p)->OnCancelClick = r.ReadMethod<TNotifyEvent>(); }},
       {"OnPageChanging", [](P p, R r) { AsW<W>(p)->OnPageChanging = r.ReadMethod<TPageChangingEvent>(); }},
       {"OnPageChanged", [](P p, R r) { AsW<W>(p)->OnPageChanged = r.ReadMethod<TPageChangedEvent>(); }},
       {"OnFinishedEnabled", [](P p, R r) { AsW<W>(p)->OnFinishedEnabled = r.ReadMethod<TOnFinishedEnabled>(); }}},
      {{"PageControl", [](P p) { return NameOrEmptyOf(AsW<W>(p)->PageControl()); }},
       {"CaptionImages", [](P p) { return NameOrEmptyOf(AsW<W>(p)->CaptionImages()); }}}));
}
