/*
 * Draws and drives push buttons, bit buttons, check boxes and radio buttons whose windows are
 * subclassed from the system button class. WndProc turns mouse and key messages into the down, hot
 * and pressing flags; a mouse click then comes back as CN_COMMAND with BN_CLICKED, while a
 * released Space goes through KeyClick. Painting maps those flags to a detail number through
 * StateFor, then draws by look level: 0 with DrawFrameControl, 1 from shared alpha images,
 * otherwise through the theme services. The control constructor loads the shared images, and the
 * Kind, State and Checked setters keep dependent properties in step.
 */
#include "WinXPButtons.h"
#include <algorithm>
#include <array>
#include "FormStreams.h"
#include "Forms.h"
#include "PublishedFields.h"
#include "SmoothText.h"
#include "SysUtils.h"
#include "Themes.h"
#include "WinPaint.h"
#include "WinResources.h"
#include "XPGraphics.h"

namespace {
// One instance serves all the controls. The three images are loaded together by
// CreateButtonImages, while each kind's glyph is loaded the first time GetKindGlyph is asked for
// it.
struct TButtonsState {
  std::unique_ptr<TAlphaImage> push, check, radio;
  std::array<std::unique_ptr<TBitmap>, kBitBtnKindCount> kindGlyphs;
};
// A function-local static is built on first use, so callers do not depend on the order in which
// other statics are initialised.
TButtonsState& Shared() {
  static TButtonsState s;
  return s;
}

// A negative d shrinks the rectangle, which is how the painting code insets frames and captions.
TRect Inflated(const TRect& r, int d) { return {r.left - d, r.top - d, r.right + d, r.bottom + d}; }
// Left and top edges count as inside, right and bottom do not, so a 75 by 25 client area covers x
// 0 to 74 and y 0 to 24.
bool Inside(const TRect& r, TPoint p) { return p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom; }
// Disjoint input gives an empty rectangle, not an inverted one: spans 0 to 10 and 20 to 30 first
// give left 20 and right 10, and right is then raised to 20.
TRect Intersection(const TRect& a, const TRect& b) {
  TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}
TRect Shifted(const TRect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Cell sizes in pixels within the images used at look level 1. The states are stacked downwards,
// so a state's row times the cell height is the top of its cell.
constexpr int kPushCellW = 20, kPushCellH = 23, kBoxCell = 13;

TThemedElementDetails ButtonDetails(int part, int state) {
  return TThemeServices::GetElementDetails(TThemedElement::teButton, part, state);
}

BYTE CaptionFlags(bool wordWrap, bool smooth) {
  return BYTE((wordWrap ? kTextWordWrap : 0) | (smooth ? kTextSmooth : 0));
}
}  // namespace

// ---- Shared objects.
void CreateButtonImages() {
  TButtonsState& s = Shared();
  // The constructor of every control comes through here, so later calls must cost nothing. The
  // push image stands for all three, which are created and released together.
  if (s.push) return;
  s.push = std::make_unique<TAlphaImage>("XPPUSHBUTTON");
  s.check = std::make_unique<TAlphaImage>("XPCHECKBOX");
  s.radio = std::make_unique<TAlphaImage>("XPRADIOBUTTON");
}
TAlphaImage* GetPushButtonImage() { return Shared().push.get(); }
TAlphaImage* GetCheckBoxImage() { return Shared().check.get(); }
TAlphaImage* GetRadioButtonImage() { return Shared().radio.get(); }

// Returns null for a kind without a glyph name. The bitmap stays owned by the shared state, so
// callers copy from it and must not delete it.
TBitmap* GetKindGlyph(TBitBtnKind kind) {
  const TBitBtnKindInfo& info = BitBtnKindInfo(kind);
  if (!info.GlyphName) return nullptr;
  auto& slot = Shared().kindGlyphs[kind];
  if (!slot) {
    auto glyph = std::make_unique<TBitmap>();
    glyph->LoadFromResourceName(HINSTANCE(FindResourceModule(info.GlyphName, RT_BITMAP)), info.GlyphName);
    // The slot is filled only after loading has returned, so a load that throws leaves it empty
    // and the next call tries again.
    slot = std::move(glyph);
  }
  return slot.get();
}

// Drops cached kind glyphs, which GetKindGlyph loads again on demand. The registration that
// follows takes effect once however often this runs.
void InitXPButtons() {
  for (auto& g : Shared().kindGlyphs) g.reset();
  RegisterXPButtonsFormClasses();
}

// The identifiers of the buttons' published enumerations.
constexpr TPublishedIdent kButtonsModalResults[] = {{"mrNone", mrNone},   {"mrOk", mrOk},       {"mrCancel", mrCancel},
                                                    {"mrAbort", mrAbort}, {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore},
                                                    {"mrYes", mrYes},     {"mrNo", mrNo},       {"mrAll", mrAll}};
constexpr TPublishedIdent kButtonsStyles[] = {{"xpbsOffice", xpbsOffice}, {"xpbsWindows", xpbsWindows}};
constexpr TPublishedIdent kButtonsKinds[] = {{"bkCustom", bkCustom}, {"bkOK", bkOK},       {"bkCancel", bkCancel},
                                             {"bkHelp", bkHelp},     {"bkYes", bkYes},     {"bkNo", bkNo},
                                             {"bkClose", bkClose},   {"bkAbort", bkAbort}, {"bkRetry", bkRetry},
                                             {"bkIgnore", bkIgnore}, {"bkAll", bkAll}};
constexpr TPublishedIdent kButtonsLayouts[] = {{"blGlyphLeft", blGlyphLeft},
                                               {"blGlyphRight", blGlyphRight},
                                               {"blGlyphTop", blGlyphTop},
                                               {"blGlyphBottom", blGlyphBottom}};
constexpr TPublishedIdent kButtonsAlignments[] = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
constexpr TPublishedIdent kButtonsStates[] = {
    {"cbUnchecked", cbUnchecked}, {"cbChecked", cbChecked}, {"cbGrayed", cbGrayed}};

namespace {
// What a standard kind brings is not stored with it.
bool KindIsCustom(TPersistent* p) {
  // Kind() may itself fall back to bkCustom when a property no longer matches its kind, so a
  // changed OK button has its values stored. Buttons that are not bit buttons have no kind and
  // count as custom.
  auto* b = dynamic_cast<TXPCustomBitBtn*>(p);
  return !b || b->Kind() == bkCustom;
}
// The cast result is used unchecked, so this rule may be attached only to tables whose instances
// are controls.
bool OwnColor(TPersistent* p) { return !dynamic_cast<TControl*>(p)->ParentColor(); }
}  // namespace

void RegisterXPButtonsFormClasses() {
  static bool done = false;
  // A second run would register the same classes and tables again.
  if (done) return;
  done = true;
  RegisterComponentClass("TXPBitBtn", [](TComponent* owner) -> TComponent* { return new TXPBitBtn(owner); });
  RegisterComponentClass("TXPCheckBox", [](TComponent* owner) -> TComponent* { return new TXPCheckBox(owner); });
  RegisterComponentClass("TXPRadioButton", [](TComponent* owner) -> TComponent* { return new TXPRadioButton(owner); });
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TWinXPCustomButtonControl>,
      {BoolField<&TWinXPCustomButtonControl::WordWrap, &TWinXPCustomButtonControl::SetWordWrap>("WordWrap")
           .Default("False")}));
  using B = TWinXPCustomButton;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TWinXPCustomButton>,
      {BoolField<&B::Cancel>("Cancel").Default("False").StoredWhen(KindIsCustom),
       BoolField<&B::Default, &B::SetDefault>("Default").Default("False").StoredWhen(KindIsCustom),
       IdentField<kButtonsModalResults, &B::ModalResult>("ModalResult").Default("mrNone").StoredWhen(KindIsCustom),
       IdentField<kButtonsStyles, &B::Style, &B::SetStyle>("Style").Default("xpbsWindows"),
       // The Office-style fill; a button that follows its parent's colour stores none.
       ColorField<&TControl::Color, &TControl::SetColor>("Color").Default("clBtnFace").StoredWhen(OwnColor),
       ColorField<&B::FrameColor>("FrameColor").Default("clWindowFrame"),
       ColorField<&B::HotColor>("HotColor").Default("$00D2BDB6"),
       ColorField<&B::HotFrameColor>("HotFrameColor").Default("$006A240A"),
       ColorField<&B::PressedColor>("PressedColor").Default("$00B59285")}));
  using BB = TXPCustomBitBtn;
  // The Glyph getter dereferences its cast without a test and relies on the IsInstanceOf filter of
  // this table to be handed bit buttons only.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCustomBitBtn>,
      {IdentField<kButtonsKinds, &BB::Kind, &BB::SetKind>("Kind").Default("bkCustom"),
       IdentField<kButtonsLayouts, &BB::Layout, &BB::SetLayout>("Layout").Default("blGlyphLeft"),
       IntField<&BB::Margin, &BB::SetMargin>("Margin").Default("-1"),
       // WordWrap carries it.
       BoolField<&BB::MultilineCaption, &BB::SetMultilineCaption>("MultilineCaption")
           .Default("False")
           .Stored(TStoredRule::srNever),
       IntField<&BB::NumGlyphs, &BB::SetNumGlyphs>("NumGlyphs").Default("1"),
       IntField<&BB::Spacing, &BB::SetSpacing>("Spacing").Default("4")},
      {{"Glyph", nullptr, [](TPersistent* p) -> TPersistent* { return dynamic_cast<BB*>(p)->Glyph(); }}}));
  using CC = TXPCheckControl;
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCheckControl>,
      {BoolField<&CC::Checked, &CC::SetCheckedValue>("Checked").Default("False"),
       IdentField<kButtonsAlignments, &CC::Alignment, &CC::SetAlignment>("Alignment").Default("taRightJustify"),
       BoolField<&CC::DrawFocusRect>("DrawFocusRect").Default("True"),
       // The control shows its parent's background: neither is stored.
       ColorField<&TControl::Color, &TControl::SetColor>("Color").Stored(TStoredRule::srNever),
       BoolField<&TControl::ParentColor, &TControl::SetParentColor>("ParentColor").Stored(TStoredRule::srNever)},
      {{"OnDblClick",
        [](TPersistent* p, TReader& r) { dynamic_cast<CC*>(p)->OnDblClick = r.ReadMethod<TNotifyEvent>(); }}}));
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCheckBox>,
      {BoolField<&TXPCheckBox::AllowGrayed>("AllowGrayed").Default("False"),
       IdentField<kButtonsStates, &TXPCheckBox::State, &TXPCheckBox::SetState>("State").Default("cbUnchecked"),
       // State carries it.
       BoolField<&CC::Checked, &CC::SetCheckedValue>("Checked").Default("False").Stored(TStoredRule::srNever)}));
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPRadioButton>, {IntField<&TXPRadioButton::GroupIndex, &TXPRadioButton::SetGroupIndex>("GroupIndex")
                                         .Default("0")
                                         .Stored(TStoredRule::srAlways)}));
}
// Resetting the push image also rearms CreateButtonImages: the next control constructed would load
// all three again. Pointers handed out by the getters dangle after this call.
void FreeXPSharedObjects() {
  TButtonsState& s = Shared();
  for (auto& g : s.kindGlyphs) g.reset();
  s.push.reset();
  s.check.reset();
  s.radio.reset();
}

// ---- The press, hot and focus machinery.
TWinXPCustomButtonControl::TWinXPCustomButtonControl(TComponent* owner) : TXPCustomControl(owner) {
  CreateButtonImages();
  // The face, glyph and caption are painted in separate steps; buffering keeps the steps from
  // showing as flicker.
  DoubleBuffered = true;
  SetTabStop(true);
  // No click events of the class library: a release clicks through BN_CLICKED.
  ControlStyle = csSetCaption | csCaptureMouse | csDoubleClicks;
}
// Word wrap is also a window style set in CreateParams, so an existing window has to be made again
// to pick it up.
void TWinXPCustomButtonControl::SetWordWrap(bool v) {
  if (v == wordWrap_) return;
  wordWrap_ = v;
  if (HandleAllocated()) RecreateWnd();
}
void TWinXPCustomButtonControl::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  // Subclassing the system button class is what makes mouse releases arrive as BN_CLICKED
  // notifications. The type bits set here are replaced by the check box and the radio button.
  CreateSubClass(params, kButtonClassName);
  params.Style |= BS_PUSHBUTTON;
  if (wordWrap_) params.Style |= BS_MULTILINE;
}
// Space is kept from the system button's own procedure, which would press the button and send
// BN_CLICKED itself. WndProc already tracks the key and calls KeyClick, so letting it through
// would click twice.
void TWinXPCustomButtonControl::DefaultHandler(TMessage& m) {
  if ((m.Msg == WM_KEYDOWN || m.Msg == WM_KEYUP) && m.WParam == VK_SPACE) {
    m.Result = 0;
    return;
  }
  TXPCustomControl::DefaultHandler(m);
}
void TWinXPCustomButtonControl::SetDown(bool v) {
  if (v == down_) return;
  down_ = v;
  Invalidate();
}
// A control inside a disabled parent still reports itself as enabled, so the whole parent chain is
// walked to decide whether it should look greyed.
bool TWinXPCustomButtonControl::PaintsEnabled() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}
// True while the user is pressing or the form is loading. TXPCheckBox::SetState asks this to
// decide whether a state change should raise a click.
bool TWinXPCustomButtonControl::IsInputActive() const {
  return mousePressing_ || keyPressing_ || (ComponentState() & csLoading);
}
void TWinXPCustomButtonControl::PressAt(int, int) {
  mousePressing_ = true;
  SetDown(true);
}
// Dragging off a pressed button raises it and dragging back lowers it again. Without a press in
// progress, mouse moves leave the down state alone.
void TWinXPCustomButtonControl::TrackAt(int x, int y) {
  if (mousePressing_) SetDown(Inside(ClientRect(), {x, y}));
}
void TWinXPCustomButtonControl::ReleaseAt(int, int) {
  mousePressing_ = false;
  SetDown(false);
}

// Runs ahead of the inherited handling, which leads to Dispatch and to the system button.
// mousePressing_ and keyPressing_ exclude each other's handling, so a key cannot disturb a mouse
// press under way.
void TWinXPCustomButtonControl::WndProc(TMessage& m) {
  // The signed macros matter: with the mouse captured, positions left of or above the control are
  // negative. For messages other than mouse ones the values are meaningless and go unused.
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!Enabled()) break;
      if (!(ComponentState() & csDesigning) && !Focused()) {
        // The focusing click: whatever focusing does must not read as a key press.
        keyPressing_ = true;
        if (CanFocus()) SetFocus();
        keyPressing_ = false;
        // If the focus was refused or moved on at once, the click is dropped before any press
        // state is set.
        if (!Focused()) return;
      }
      if (m.Msg == WM_LBUTTONDBLCLK) {
        // A fast second click clicks again.
        Perform(WM_LBUTTONUP, m.WParam, m.LParam);
        // The replayed pair ends the first click and starts a new press, so the real button
        // release that follows completes the second click. The double-click message itself goes no
        // further.
        Perform(WM_LBUTTONDOWN, m.WParam, m.LParam);
        return;
      }
      if (!keyPressing_) PressAt(x, y);
      break;
    case WM_MOUSEMOVE: TrackAt(x, y); break;
    case CN_COMMAND:
      // What focusing by the mouse sets off is not a click.
      if (keyPressing_) return;
      break;
    case WM_LBUTTONUP:
      if (!keyPressing_) ReleaseAt(x, y);
      break;
    case WM_KEYDOWN:
      if (!mousePressing_) {
        // Any other key raises the button and clears keyPressing_. Holding Space and then pressing
        // an arrow key therefore cancels the press, and releasing Space afterwards finds the
        // button up and does not click.
        SetDown(m.WParam == VK_SPACE);
        keyPressing_ = down_;
      }
      break;
    case WM_KEYUP: {
      keyPressing_ = false;
      if (mousePressing_) break;
      // Read before SetDown clears it, since it decides whether this release is a click. KeyClick
      // comes last, after the inherited handling of the key is finished.
      const bool wasDown = down_;
      SetDown(false);
      TXPCustomControl::WndProc(m);
      if (wasDown) KeyClick();
      return;
    }
    default: break;
  }
  TXPCustomControl::WndProc(m);
}

void TWinXPCustomButtonControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // Claiming only to be a button leaves Tab, arrow and Enter keys to the dialog navigation.
    case WM_GETDLGCODE: m.Result = DLGC_BUTTON; return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      hot_ = m.Msg == CM_MOUSEENTER;
      Invalidate();
      break;
    case WM_KILLFOCUS:
      // Losing the focus with Space held raises the button, so a key release arriving later does
      // not click it.
      down_ = false;
      Invalidate();
      break;
    case WM_SETFOCUS: Invalidate(); break;
    default: break;
  }
  TXPCustomControl::Dispatch(m);
}

// ---- Push button.
TWinXPCustomButton::TWinXPCustomButton(TComponent* owner) : TWinXPCustomButtonControl(owner) {
  SetColor(clBtnFace);
  SetParentColor(false);
  SetBounds(Left(), Top(), 75, 25);
  // The paint code covers the whole client area, parent background included, so what lies behind
  // need not be painted first.
  ControlStyle |= csOpaque;
}
// Sets only default_. Whether the button now looks like the default one is worked out again in
// Dispatch, from the CM_FOCUSCHANGED performed here with the form's present active control.
void TWinXPCustomButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  if (HandleAllocated())
    if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_FOCUSCHANGED, 0, LPARAM(form->ActiveControl()));
}
void TWinXPCustomButton::SetStyle(TXPButtonStyle v) {
  if (v == style_) return;
  style_ = v;
  Invalidate();
}
void TWinXPCustomButton::CreateWnd() {
  TWinXPCustomButtonControl::CreateWnd();
  // No focus change may have been announced yet, so the starting look comes from the Default
  // property.
  active_ = default_;
}
// The order of the tests is the precedence: disabled wins over down, down over hot, and hot over
// the default look. The result indexes both the image cells and the theme states.
int TWinXPCustomButton::StateFor(bool enabled, bool down, bool hot) {
  if (!enabled) return kDetailPushDisabled;
  if (down) return kDetailPushPressed;
  if (hot) return kDetailPushHot;
  return active_ ? kDetailPushDefaulted : kDetailPushNormal;
}
// The form's modal result is set before the inherited Click runs, so it is already in place for
// whatever the click sets off.
void TWinXPCustomButton::Click() {
  if (Enabled())
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(ModalResult);
  TWinXPCustomButtonControl::Click();
}
void TWinXPCustomButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TControl*>(m.LParam);
      // A focused push button takes over the default look, and Enter with it. With OK as default
      // and Cancel focused, only Cancel is active; when the focus moves to an edit field, or to
      // nothing, the cast gives null and OK is active again.
      active_ = dynamic_cast<TWinXPCustomButton*>(focused) ? focused == this : default_;
      Invalidate();
      break;
    }
    case CN_COMMAND:
      // The notification ends here whatever its code; nothing is passed on to the inherited
      // Dispatch.
      if (HIWORD(m.WParam) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY:
      // Enter goes to the active button, which need not be the one with Default set. A result of 1
      // reports the key as used; otherwise the result is left alone.
      if (Enabled() && ((m.WParam == VK_RETURN && active_) || (m.WParam == VK_ESCAPE && Cancel))) {
        Click();
        m.Result = 1;
      }
      return;
    case CM_DIALOGCHAR: {
      const char key = char(m.WParam);
      if (Enabled() && (IsAccel(key, Caption()) || (key == '\r' && active_) || (key == 27 && Cancel))) {
        if (CanFocus()) {
          SetFocus();
          // SetFocus can run handlers that move the focus elsewhere, so the click is given only if
          // the button really holds it. The key still counts as used when the button cannot take
          // the focus.
          if (Focused()) Click();
        }
        m.Result = 1;
      }
      return;
    }
    default: break;
  }
  TWinXPCustomButtonControl::Dispatch(m);
}

void TWinXPCustomButton::PaintCaption(const TRect& rect, TColor textColor) {
  if (Caption().empty()) return;
  // Keeps the caption three pixels inside the client area, clear of the border and the focus
  // rectangle, even when a layout asks for more room.
  TRect r = Intersection(rect, Inflated(ClientRect(), -3));
  // Only the classic look moves the caption with the press; the other looks show it through the
  // face alone.
  if (GetXPLookLevel() == 0 && Down()) r = Shifted(r, 1, 1);
  BYTE flags = CaptionFlags(WordWrap(), SmoothDraw());
  if (!PaintsEnabled()) flags |= kTextDisabled;
  DrawXPText(Canvas(), r, Utf8ToWide(Caption()), kEllipsisNone, flags, kAlignMiddle, kAlignCenter, textColor, Font());
}
// The hook for what lies on the face. The bit button overrides it to add its glyph and then comes
// back here with the caption's own bounds.
void TWinXPCustomButton::PaintFaceRect(const TRect& rect, TColor textColor) { PaintCaption(rect, textColor); }

// The clip limits drawing without changing the geometry: the face is still laid out over the whole
// rect, so a partial repaint matches a full one. Null draws everything.
void TWinXPCustomButton::DrawButton(TColor textColor, const TRect& rect, bool withFace, bool hot, bool down,
                                    bool enabled, const TRect* clip) {
  HDC dc = Canvas()->Handle();
  int saved = 0;
  if (clip) {
    // The device context belongs to the canvas, so the clip region must be undone; saved is paired
    // with the RestoreDC at the end under the same condition.
    saved = SaveDC(dc);
    IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  }
  TRect r = rect;
  const int detail = StateFor(enabled, down, hot);
  switch (GetXPLookLevel()) {
    case 0: {
      // The classic default button has an extra one-pixel frame, and the face is drawn one pixel
      // smaller inside it.
      if (active_) {
        Canvas()->Brush()->SetColor(clWindowFrame);
        Canvas()->FrameRect(r);
        r = Inflated(r, -1);
      }
      DrawFrameControl(dc, &r, DFC_BUTTON,
                       DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (down ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
      break;
    }
    case 1: {
      ::DrawParentBackground(this, dc, nullptr);
      // The cell follows from the distance to the normal state: one past it gives top 23, so rows
      // 23 to 46 of the image. The nine-grid call keeps the corners unscaled and stretches the
      // middle.
      const int top = (detail - kDetailPushNormal) * kPushCellH;
      DrawBitmapNineGrid(r, Rect(8, 8, 11, 14), Rect(0, top, kPushCellW, top + kPushCellH), true,
                         GetPushButtonImage()->Handle(), dc);
      break;
    }
    default: {
      // The detail numbers run one ahead of the theme's state numbers, hence the subtraction.
      const TThemedElementDetails d = ButtonDetails(1, detail - 1);
      ThemeServices().DrawParentBackground(Handle(), dc, &d, true);
      ThemeServices().DrawElement(dc, d, r);
      break;
    }
  }
  // Uses rect and not r, which the classic branch has shrunk, so the caption sits at the same
  // place with and without the default frame.
  if (withFace) PaintFaceRect(rect, textColor);
  if (clip) RestoreDC(dc, saved);
}

void TWinXPCustomButton::Paint() {
  const TColor textColor = PaintsEnabled() ? Font()->Color() : XPColors().XPGrayTextColor;
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (style_ == xpbsOffice) {
    TColor pen = FrameColor, brush = Color();
    // Same precedence as StateFor, with disabled first, then down, then hot. Whatever is left
    // keeps the button's own frame and fill colours.
    if (!PaintsEnabled()) pen = XPColors().XPBorderColor, brush = XPColors().XPDisabledColor;
    else if (Down()) pen = HotFrameColor, brush = PressedColor;
    else if (Hot()) pen = HotFrameColor, brush = HotColor;
    c->Pen()->SetColor(pen);
    c->Brush()->SetColor(brush);
    c->Rectangle(r);
    r = Inflated(r, -1);
    // A second rectangle one pixel further in doubles the frame of the active button; the face
    // then starts two pixels from the edge instead of one.
    if (active_) {
      c->Rectangle(r);
      r = Inflated(r, -1);
    }
    PaintFaceRect(r, textColor);
  } else DrawButton(textColor, r, true, Hot(), Down(), PaintsEnabled(), nullptr);
  if (Focused()) {
    const TRect f = Inflated(ClientRect(), style_ == xpbsWindows ? -3 : -1);
    ::DrawFocusRect(c->Handle(), &f);
  }
}

// ---- Bit button.
TXPCustomBitBtn::TXPCustomBitBtn(TComponent* owner) : TWinXPCustomButton(owner), images_(nullptr) {
  // Any change to the bitmap, including one made by SetKind, comes back through GlyphChanged,
  // which rebuilds the image list.
  glyph_.OnChange = [this](TObject*) { GlyphChanged(); };
}
// The handler captures this object. Clearing it first keeps the bitmap from calling back while the
// members are being destroyed.
TXPCustomBitBtn::~TXPCustomBitBtn() { glyph_.OnChange = nullptr; }

void TXPCustomBitBtn::SetNumGlyphs(int v) {
  // The lower bound matters beyond looks: the count is a divisor in RebuildGlyphList and
  // PaintFaceRect.
  v = std::clamp(v, 1, 4);
  if (v == numGlyphs_) return;
  numGlyphs_ = v;
  RebuildGlyphList();
  Invalidate();
}
void TXPCustomBitBtn::SetLayout(TButtonLayout v) {
  if (v != layout_) layout_ = v, Invalidate();
}
void TXPCustomBitBtn::SetMargin(int v) {
  // -1 is the lowest margin taken; anything smaller is ignored, not clamped.
  if (v >= -1 && v != margin_) margin_ = v, Invalidate();
}
void TXPCustomBitBtn::SetSpacing(int v) {
  if (v != spacing_) spacing_ = v, Invalidate();
}

// Cuts the glyph strip into numGlyphs_ equal cells. Division drops leftover columns: a 37 pixel
// wide strip with two glyphs gives cells of 18 and ignores the last column. An empty bitmap leaves
// the list empty, which PaintFaceRect takes as no glyph.
void TXPCustomBitBtn::RebuildGlyphList() {
  images_.Clear();
  const int w = glyph_.Width() / numGlyphs_, h = glyph_.Height();
  if (w <= 0 || h <= 0) return;
  images_.SetSize(w, h);
  // The bottom-left pixel of the first cell is the transparent colour for all the cells, so each
  // must use the same background.
  const TColor key = glyph_.Canvas()->Pixels(0, h - 1);
  TBitmap cell;
  cell.SetSize(w, h);
  for (int i = 0; i < numGlyphs_; ++i) {
    TRect dest = Rect(0, 0, w, h), source = Rect(i * w, 0, i * w + w, h);
    cell.Canvas()->CopyRect(dest, glyph_.Canvas(), source);
    images_.AddMasked(&cell, key);
  }
  glyphModified_ = true;
}
void TXPCustomBitBtn::GlyphChanged() {
  // Reading or copying the bitmap during the rebuild may report a change again; the flag stops
  // that from recursing.
  if (rebuilding_) return;
  rebuilding_ = true;
  const int w = glyph_.Width(), h = glyph_.Height();
  // A strip of up to four square images says how many it holds.
  if (h > 0 && w > 0 && w % h == 0 && w / h <= 4) numGlyphs_ = w / h;
  RebuildGlyphList();
  rebuilding_ = false;
  Invalidate();
}

// Brings a standard kind's caption, modal result, glyph and default or cancel role along. Choosing
// bkCustom changes none of these and only records the kind.
void TXPCustomBitBtn::SetKind(TBitBtnKind v) {
  if (v != bkCustom) {
    const TBitBtnKindInfo& info = BitBtnKindInfo(v);
    SetDefault(v == bkOK || v == bkYes);
    Cancel = v == bkCancel || v == bkNo;
    // While a form loads, a caption already read is kept; outside loading the kind's caption
    // replaces whatever was there.
    if (info.Caption && (Caption().empty() || !(ComponentState() & csLoading))) SetCaption(info.Caption);
    ModalResult = info.ModalResult;
    glyph_.Assign(GetKindGlyph(v));
    SetNumGlyphs(2);
    RebuildGlyphList();
    // Must come after the assignment and both rebuilds, since each rebuild marks the glyph as
    // modified. Left set, the next call of Kind() would turn the button into bkCustom.
    glyphModified_ = false;
  }
  kind_ = v;
  Invalidate();
}
// Not a plain getter: it compares the properties with what the kind would have set and drops to
// bkCustom for good on a difference. An OK button whose Cancel was switched on reports bkCustom,
// and switching it off again does not bring bkOK back.
TBitBtnKind TXPCustomBitBtn::Kind() {
  if (kind_ != bkCustom) {
    const TBitBtnKindInfo& info = BitBtnKindInfo(kind_);
    if (Default() != (kind_ == bkOK || kind_ == bkYes) || Cancel != (kind_ == bkCancel || kind_ == bkNo) ||
        ModalResult != info.ModalResult || glyphModified_)
      kind_ = bkCustom;
  }
  return kind_;
}

// Cell 0 is the normal picture, 1 the disabled and 2 the pressed one. A missing cell falls back to
// 0: with two glyphs a pressed button asks for 2, which exceeds 1, and shows the normal picture.
int TXPCustomBitBtn::GetGlyphIndex() {
  const int index = !PaintsEnabled() ? 1 : Down() ? 2 : 0;
  return index > numGlyphs_ - 1 ? 0 : index;
}

void TXPCustomBitBtn::Click() {
  // Asked through Kind() so that a button altered since its kind was set behaves as a custom one,
  // without the help or close action.
  const TBitBtnKind kind = Kind();
  if (kind == bkHelp) {
    // The nearest control with help set wins, starting from the button itself. Showing help
    // returns early, so neither the modal result nor the inherited click follows; only if no
    // control in the chain has help does the ordinary click run.
    for (TControl* c = this; c; c = c->Parent()) {
      if (c->HelpType == htKeyword && !c->HelpKeyword.empty()) {
        Application().HelpKeyword(c->HelpKeyword);
        return;
      }
      if (c->HelpType == htContext && c->HelpContext != 0) {
        Application().HelpContext(c->HelpContext);
        return;
      }
    }
  } else if (kind == bkClose) {
    if (TCustomForm* form = GetParentForm(this)) {
      // Closing the form replaces the ordinary click. Without a parent form the code falls through
      // to the inherited Click.
      form->Close();
      return;
    }
  }
  TWinXPCustomButton::Click();
}

// The layout call works out both the glyph position and the caption bounds, so the two are placed
// as one block. The caption is then drawn by the inherited method inside textBounds.
void TXPCustomBitBtn::PaintFaceRect(const TRect& rect, TColor textColor) {
  const TPoint glyphSize{glyph_.Width() / numGlyphs_, glyph_.Height()};
  TPoint total{}, at{};
  TRect textBounds{};
  CalcGlyphCaptionLayout(Canvas(), rect, Font(), Caption(), glyphSize, int(layout_), margin_, spacing_, total, at,
                         textBounds, CaptionFlags(WordWrap(), SmoothDraw()));
  if (images_.Count() > 0) {
    const int index = GetGlyphIndex();
    const int shift = ShiftGlyphWhenDown() && Down() ? 1 : 0;
    if (PaintsEnabled()) images_.Draw(Canvas(), at.x + shift, at.y + shift, index);
    else {
      // Assigned from a plain bitmap, the alpha image keys out the cell's
      // white ground (its bottom-left pixel) before it is greyed.
      TBitmap cell;
      // The index is already the disabled cell when the strip has one, and that cell is greyed as
      // well.
      images_.GetBitmap(index, &cell);
      TAlphaBitmap grey;
      grey.Assign(&cell);
      grey.SetGrayed(true);
      grey.DrawAt(Canvas(), at.x, at.y);
    }
  }
  TWinXPCustomButton::PaintFaceRect(textBounds, textColor);
}

// ---- Check controls.
TXPCheckControl::TXPCheckControl(TComponent* owner) : TWinXPCustomButtonControl(owner) {
  SetBounds(Left(), Top(), 113, 17);
  SetParentColor(true);
}
void TXPCheckControl::SetAlignment(TAlignment v) {
  if (v != alignment_) alignment_ = v, Invalidate();
}
// Look level 2 asks the theme and level 0 the system; level 1 uses the image's cell size. Layout
// and painting both call this, so the caption keeps clear of the box that is really drawn.
TPoint TXPCheckControl::GlyphSize() {
  if (GetXPLookLevel() == 2) {
    // Starts at 13 by 13, which stands if the theme call writes no size.
    SIZE s{kBoxCell, kBoxCell};
    ThemeServices().GetPartSize(ButtonDetails(ThemePart(), 1), TS_TRUE, s);
    return {s.cx, s.cy};
  }
  if (GetXPLookLevel() == 0) {
    TPoint size;
    GetCheckBoxSize(size);
    return size;
  }
  return {kBoxCell, kBoxCell};
}
// Heights are only raised, never lowered. A 13 pixel box needs 17, which is the height the
// constructor sets; a larger theme box or a taller font makes the control grow.
void TXPCheckControl::CreateWnd() {
  TWinXPCustomButtonControl::CreateWnd();
  const int glyph = GetXPLookLevel() == 2 ? GlyphSize().y : kBoxCell;
  if (Height() < glyph + 4) SetHeight(glyph + 4);
  FitHeightToText();
}
void TXPCheckControl::FitHeightToText() {
  // Measuring needs the canvas, which needs a window; CreateWnd calls this again once there is
  // one.
  if (!HandleAllocated()) return;
  std::string text;
  StripAmpersands(Caption(), text);
  Canvas()->Font()->Assign(Font());
  // Empty captions are measured as "Xy", so the control still gets the height of a line with a
  // descender.
  const int h = Canvas()->TextHeight(text.empty() ? "Xy" : text) + 2;
  if (Height() < h) SetHeight(h);
}
void TXPCheckControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CN_COMMAND:
      // The window styles leave the check mark to the program, so the notification itself has to
      // change the state through Toggle.
      if (HIWORD(m.WParam) == BN_CLICKED) Toggle();
      return;
    case BM_GETCHECK:
      // The button class asks the control, which keeps the value.
      m.Result = GetChecked() ? BST_CHECKED : BST_UNCHECKED;
      return;
    case CM_FONTCHANGED: FitHeightToText(); break;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  TWinXPCustomButtonControl::Dispatch(m);
}

// Draws the parent's background first, then the box for the current look, then the caption. The
// box stands left of the text for taRightJustify and at the right edge otherwise.
void TXPCheckControl::Paint() {
  HDC dc = Canvas()->Handle();
  const int level = GetXPLookLevel();
  const int detail = GetState();
  const TThemedElementDetails details = ButtonDetails(ThemePart(), ThemeStateOf(detail));
  if (level == 2) ThemeServices().DrawParentBackground(Handle(), dc, &details, false);
  else ::DrawParentBackground(this, dc, nullptr);
  TColor textColor = Font()->Color();
  if (!PaintsEnabled()) textColor = level == 0 ? clGrayText : XPColors().XPBorderColor;

  const bool glyphLeft = alignment_ == taRightJustify;
  const TPoint size = GlyphSize();
  if (level == 0) {
    // Centred vertically: a 13 pixel box in a height of 17 starts at y 2. On the right side one
    // column is left free, as at look level 1.
    const int x = glyphLeft ? 0 : Width() - size.x - 1, y = (Height() - size.y) / 2;
    TRect r = Rect(x, y, x + size.x, y + size.y);
    DrawFrameControl(dc, &r, DFC_BUTTON, ClassicGlyphFlags());
  } else if (level == 1) {
    const int x = glyphLeft ? 0 : Width() - 14, y = (Height() - kBoxCell) / 2;
    // States lie one below another in the image, so the second state takes rows 13 to 26.
    const int row = detail - FirstStateDetail();
    const int saved = SaveDC(dc);
    GlyphImage()->DrawPart(dc, Rect(0, row * kBoxCell, kBoxCell, row * kBoxCell + kBoxCell),
                           Rect(x, y, x + kBoxCell, y + kBoxCell));
    RestoreDC(dc, saved);
  } else {
    // The theme gets a strip as wide as the box and as high as the control, not a rectangle cut to
    // the box.
    TRect r = ClientRect();
    if (glyphLeft) r.right = r.left + size.x;
    else r.left = r.right - size.x;
    ThemeServices().DrawElement(dc, details, r);
  }
  PaintCheckCaption(Color(), textColor);
}

void TXPCheckControl::PaintCheckCaption(TColor, TColor textColor) {
  const bool glyphLeft = alignment_ == taRightJustify;
  TPoint total{}, at{};
  TRect bounds{};
  const BYTE flags = CaptionFlags(WordWrap(), SmoothDraw());
  CalcGlyphCaptionLayout(Canvas(), ClientRect(), Font(), Caption(), GlyphSize(),
                         glyphLeft ? int(blGlyphLeft) : int(blGlyphRight), 0, 3, total, at, bounds, flags);
  // With the box on the right the layout sets the text next to it; the text is moved back to the
  // left edge with its width kept, so bounds of 30 to 90 become 0 to 60.
  if (!glyphLeft) bounds = Shifted(bounds, -bounds.left, 0);
  const TRect r = Intersection(Inflated(ClientRect(), -1), bounds);
  // The focus rectangle goes around the text and not the control, so it is left to DrawXPText
  // through a flag.
  const BYTE focus = Focused() && DrawFocusRect ? kTextFocusRect : 0;
  DrawXPText(Canvas(), r, Utf8ToWide(Caption()), kEllipsisNone, BYTE(flags | focus), kAlignMiddle, kAlignLeft,
             textColor, Font());
}

namespace {
// Offset within a group of four states, with disabled first in precedence, then down, then hot.
int BoxState(bool enabled, bool down, bool hot) { return !enabled ? 3 : down ? 2 : hot ? 1 : 0; }
}  // namespace

// ---- Check box.
TXPCheckBox::TXPCheckBox(TComponent* owner) : TXPCheckControl(owner) {}
void TXPCheckBox::CreateParams(TCreateParams& params) {
  TXPCheckControl::CreateParams(params);
  // The type bits are cleared before the new type goes in, as they form a number and not separate
  // flags. BS_3STATE is the non-automatic type: the system does not advance the state, Toggle
  // does.
  params.Style = (params.Style & ~BS_TYPEMASK) | BS_3STATE;
}
// Each check state owns four consecutive details. Checked and hot gives 4 + 1, the fifth after the
// first; grayed and pressed gives 8 + 2, the tenth.
int TXPCheckBox::StateFor(bool enabled, bool down, bool hot) {
  return kDetailCheckFirst + 4 * int(state_) + BoxState(enabled, down, hot);
}
TAlphaImage* TXPCheckBox::GlyphImage() { return GetCheckBoxImage(); }
UINT TXPCheckBox::ClassicGlyphFlags() {
  return DFCS_BUTTONCHECK | DFCS_ADJUSTRECT | (Down() ? DFCS_PUSHED : 0) | (state_ != cbUnchecked ? DFCS_CHECKED : 0) |
         (!PaintsEnabled() || state_ == cbGrayed ? DFCS_INACTIVE : 0);
}
// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the grayed step
// is skipped. A box grayed by code still goes on to checked.
void TXPCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked: SetState(AllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}
// A change made by code or by Toggle raises OnClick through Click, except while a press is under
// way or the form is loading. stateClick_ tells Click that the state has already changed and must
// not be toggled again.
void TXPCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  if (!IsInputActive()) {
    stateClick_ = true;
    Click();
    stateClick_ = false;
  }
  Invalidate();
}
// Called directly, it toggles first; SetState then calls back in, clicking_ turns that call away,
// and OnClick fires once. Called from SetState, it skips the toggle and just fires. A handler that
// sets State changes it without a second OnClick.
void TXPCheckBox::Click() {
  if (clicking_) return;
  clicking_ = true;
  if (!stateClick_) Toggle();
  if (OnClick) OnClick(this);
  clicking_ = false;
}
// Answers BM_GETCHECK before the inherited version, which knows only checked and unchecked and
// would lose the grayed state.
void TXPCheckBox::Dispatch(TMessage& m) {
  if (m.Msg == BM_GETCHECK) {
    m.Result = LRESULT(state_);  // the states share the button class's numbers
    return;
  }
  if (m.Msg == CM_DIALOGCHAR && IsAccel(char(m.WParam), Caption())) {
    // A box that cannot take the focus ignores its accelerator and leaves the result unset.
    if (CanFocus()) {
      SetFocus();
      Toggle();
      m.Result = 1;
    }
    return;
  }
  TXPCheckControl::Dispatch(m);
}

// ---- Radio button.
TXPRadioButton::TXPRadioButton(TComponent* owner) : TXPCheckControl(owner) { SetTabStop(false); }
void TXPRadioButton::CreateParams(TCreateParams& params) {
  TXPCheckControl::CreateParams(params);
  // BS_RADIOBUTTON is the non-automatic type, so the system does not clear the other buttons of
  // the group; UncheckSiblings does.
  params.Style = (params.Style & ~BS_TYPEMASK) | BS_RADIOBUTTON;
}
// The first four details are the unchecked states and the next four the checked ones: checked and
// disabled gives 4 + 3, the seventh after the first.
int TXPRadioButton::StateFor(bool enabled, bool down, bool hot) {
  return kDetailRadioFirst + (checked_ ? 4 : 0) + BoxState(enabled, down, hot);
}
TAlphaImage* TXPRadioButton::GlyphImage() { return GetRadioButtonImage(); }
UINT TXPRadioButton::ClassicGlyphFlags() {
  return DFCS_BUTTONRADIO | DFCS_ADJUSTRECT | (Down() ? DFCS_PUSHED : 0) | (checked_ ? DFCS_CHECKED : 0) |
         (PaintsEnabled() ? 0 : DFCS_INACTIVE);
}
// Only checking clears the group and fires OnClick. Unchecking a sibling comes back through here
// with false and stops after the repaint, so there is no recursion. The tab stop follows the
// check, so Tab enters a group at its checked button.
void TXPRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  SetTabStop(v);
  Invalidate();
  if (v && !(ComponentState() & csLoading)) {
    UncheckSiblings();
    Changed();
    if (OnClick) OnClick(this);
  }
}
// A group is the radio buttons under the same parent with the same GroupIndex; without a parent
// there is nothing to clear.
void TXPRadioButton::UncheckSiblings() {
  if (!Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i)
    if (auto* r = dynamic_cast<TXPRadioButton*>(Parent()->Controls(i)); r && r != this && r->groupIndex_ == groupIndex_)
      r->SetChecked(false);
}
void TXPRadioButton::SetGroupIndex(int v) {
  if (v == groupIndex_) return;
  groupIndex_ = v;
  // Joining another group unchecks the button, since that group may already have a checked one.
  // During loading the check is kept, as the properties may be read in any order.
  if (!(ComponentState() & csLoading)) SetChecked(false);
}
void TXPRadioButton::Loaded() {
  TXPCheckControl::Loaded();
  // SetChecked leaves the siblings alone while loading, so the rule of one checked button per
  // group is applied here, once all the buttons exist.
  if (checked_) UncheckSiblings();
}
// Acts on the press, where a check box waits for the release.
void TXPRadioButton::PressAt(int x, int y) {
  TXPCheckControl::PressAt(x, y);
  Toggle();
}
// Space released over an unchecked button checks it, which fires the one OnClick.
void TXPRadioButton::KeyClick() {
  if (!checked_) SetChecked(true);
}
// WndProc holds keyPressing_ set while it moves the focus for a click, so the CM_ENTER caused by
// the mouse is told apart from one caused by Tab or an arrow key.
void TXPRadioButton::Dispatch(TMessage& m) {
  // Keyboard focus checks the button; a focusing click checks it on its press.
  if (m.Msg == CM_ENTER && !KeyPressing()) Toggle();
  TXPCheckControl::Dispatch(m);
}
