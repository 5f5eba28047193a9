/*
 * Implements the base layer of visual controls over Win32 windows: TControl holds bounds,
 * inherited looks and mouse events, and TWinControl adds a window, children, focus and layout. A
 * window message enters at WindowProcedure, which finds the control from a window property and
 * passes it through WndProc to Dispatch and at last DefaultHandler; Perform sends a message down
 * the same path without a window. Controls with no window of their own get mouse and paint
 * messages from their parent, in their own coordinates. The order of controls_ is the z-order,
 * back to front, and painting, hit testing and window creation all rely on it. Windows are made
 * late, parent before child, and destroyed child before parent.
 */
#include "Controls.h"
#include <algorithm>
#include "Forms.h"
#include "Menus.h"
#include "ResourceStreams.h"
#include "ScriptQueries.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WindowDC.h"

namespace {
// Name of the window property that holds the control's pointer. DestroyWindowHandle removes it
// before the window goes, so later messages no longer find the control.
const char* const kControlProp = "VclControl";
TWinControl* g_creating = nullptr;     // the control whose window is being made
TControl* g_mouseControl = nullptr;    // under the mouse
TControl* g_captureControl = nullptr;  // a graphic control holding the mouse
// A static inside a function is built at first use, so a handler can be set from another file's
// static initializer whatever the initialization order.
std::function<void(const std::exception&)>& ExceptionHandler() {
  static std::function<void(const std::exception&)> h;
  return h;
}
// Removes every entry equal to x and keeps the order of the rest, which matters because the lists
// it serves carry z-order and tab order. Does nothing when x is absent.
template <class T>
void Erase(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}
}  // namespace

namespace {
TInsertControlHook& InsertControlHook() {
  static TInsertControlHook h;
  return h;
}
}  // namespace
// The hook runs as the last step of InsertControl, when the child is fully linked. An empty
// function turns it off.
void SetInsertControlHook(TInsertControlHook hook) { InsertControlHook() = std::move(hook); }
// With no handler set, WindowProcedure rethrows the exception instead of reporting it.
void SetControlExceptionHandler(std::function<void(const std::exception&)> handler) {
  ExceptionHandler() = std::move(handler);
}
// The property comes back as a plain pointer, so it has to be stored as a TWinControl*, as both
// places that set it do. A null window gives null.
TWinControl* FindControl(HWND window) {
  return window ? static_cast<TWinControl*>(GetPropA(window, kControlProp)) : nullptr;
}

// A linear search of a small table. A cursor that is not listed, crDefault among them, gives the
// arrow.
HCURSOR CursorHandle(TCursor c) {
  static const struct {
    TCursor cursor;
    uintptr_t id;
  } map[] = {{crArrow, IDC_ARROW},    {crCross, IDC_CROSS},
             {crIBeam, IDC_IBEAM},    {crSizeNESW, IDC_SIZENESW},
             {crSizeNS, IDC_SIZENS},  {crSizeNWSE, IDC_SIZENWSE},
             {crSizeWE, IDC_SIZEWE},  {crUpArrow, IDC_UPARROW},
             {crHourGlass, IDC_WAIT}, {crNo, IDC_NO},
             {crNoDrop, IDC_NO},      {crHandPoint, IDC_HAND},
             {crSizeAll, IDC_SIZEALL}};
  for (auto& m : map)
    if (m.cursor == c) return m.id;
  return IDC_ARROW;
}

namespace {
// While this is not crDefault it overrides the cursors of the controls. Setting it changes nothing
// on screen until the next WM_SETCURSOR reads it.
TCursor g_screenCursor = crDefault;
}  // namespace
void SetScreenCursor(TCursor cursor) { g_screenCursor = cursor; }
TCursor ScreenCursor() { return g_screenCursor; }

// GetKeyState returns a negative value while the key is down. It tells the state as of the message
// being handled, not of this instant.
TShiftState KeyboardShiftState() {
  TShiftState s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}
namespace {
TShiftState MouseShift(WPARAM w) {
  TShiftState s = 0;
  if (w & MK_SHIFT) s |= ssShift;
  if (w & MK_CONTROL) s |= ssCtrl;
  if (w & MK_LBUTTON) s |= ssLeft;
  if (w & MK_RBUTTON) s |= ssRight;
  if (w & MK_MBUTTON) s |= ssMiddle;
  // The key flags of a mouse message have no bit for Alt, so that one is read from the keyboard.
  if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}
}  // namespace

// A maximum of 0 means no limit. The minimum is applied last and so wins a conflict: with MaxWidth
// 40 and MinWidth 50, a width of 100 becomes 40 and then 50.
void TSizeConstraints::Apply(int& w, int& h) const {
  if (MaxWidth > 0) w = std::min(w, MaxWidth);
  if (MaxHeight > 0) h = std::min(h, MaxHeight);
  w = std::max(w, MinWidth);
  h = std::max(h, MinHeight);
}

// Sets one of the limits, chosen by member pointer, and sends the current bounds through SetBounds
// again so that a tighter limit acts at once. A control 300 wide shrinks to 200 when MaxWidth
// becomes 200; loosening the limit later does not widen it again.
void TSizeConstraints::SetLimit(int TSizeConstraints::*limit, int value) {
  if (this->*limit == value) return;
  this->*limit = value;
  control_->SetBounds(control_->Left(), control_->Top(), control_->Width(), control_->Height());
}

void TMargins::SetSide(int TMargins::*side, int value) {
  if (this->*side == value) return;
  this->*side = value;
  Changed();
}
// Margins only count in the parent's layout, and only while AlignWithMargins is on, so otherwise
// there is nothing to redo.
void TMargins::Changed() {
  if (control_->AlignWithMargins() && control_->Parent()) control_->Parent()->Realign();
}
TPadding::TPadding(TWinControl* control) : TMargins(control, 0) {}
// Padding insets the control's own children, so the control realigns itself and not its parent.
// The cast holds because the constructor only takes a TWinControl.
void TPadding::Changed() { static_cast<TWinControl*>(control_)->Realign(); }

// ---- TControl.
namespace {
std::function<void(TControl*)>& MouseListener() {
  static std::function<void(TControl*)> l;
  return l;
}
}  // namespace
TControl::TControl(TComponent* owner) : TComponent(owner) {
  // Any change to the font, even one made directly on the font object, counts as the control's own
  // choice and stops it following the parent. ParentFontChanged has to undo that after copying the
  // parent's font.
  font_.OnChange = [this](TObject*) {
    parentFont_ = false;
    Perform(CM_FONTCHANGED);
  };
}
TControl::~TControl() {
  // The mouse and capture globals must not outlive the control, or the next mouse message would go
  // to a destroyed object.
  if (g_mouseControl == this) {
    g_mouseControl = nullptr;
    if (MouseListener()) MouseListener()(nullptr);
  }
  if (g_captureControl == this) g_captureControl = nullptr;
  DragControlDestroyed(this);
  // For a TWinControl the parent link is already gone here, because its own destructor removed it
  // earlier.
  if (parent_) parent_->RemoveControl(this);
}
TControl* TControl::MouseControl() { return g_mouseControl; }
void TControl::SetMouseControlListener(std::function<void(TControl*)> listener) {
  MouseListener() = std::move(listener);
}
// The old control hears CM_MOUSELEAVE while it is still the current one, then the new one becomes
// current and hears CM_MOUSEENTER. The listener is told last, with null when the mouse is over no
// control.
void TControl::SetMouseControl(TControl* c) {
  if (c == g_mouseControl) return;
  if (g_mouseControl) g_mouseControl->Perform(CM_MOUSELEAVE);
  g_mouseControl = c;
  if (c) c->Perform(CM_MOUSEENTER);
  if (MouseListener()) MouseListener()(c);
}

// A parent that is not a windowed control is ignored, and the control keeps the parent it had.
void TControl::SetParentComponent(TComponent* parent) {
  if (auto* p = dynamic_cast<TWinControl*>(parent)) SetParent(p);
}

// Null detaches the control. Setting the parent it already has returns at once, so the z-order and
// tab order stay as they are.
void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The new parent may refuse the control (by raising) before anything changes.
  if (parent) parent->Perform(CM_CONTROLLISTCHANGE, WPARAM(this), 1);
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}
// Limits are applied before the comparison, so a request that the constraints turn back into the
// current size does nothing. That early return also ends the round trip between this method and
// the WM_MOVE and WM_SIZE handler.
void TControl::SetBounds(int l, int t, int w, int h) {
  Constraints.Apply(w, h);
  w = std::max(w, 0), h = std::max(h, 0);
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  const bool sized = w != width_ || h != height_;
  // Only a control without a window needs this; the window manager uncovers the old place of a
  // real window by itself. BoundsChanged then invalidates the new place.
  if (parent_ && !dynamic_cast<TWinControl*>(this) && visible_) parent_->Invalidate();  // where it was
  left_ = l, top_ = t, width_ = w, height_ = h;
  BoundsChanged(sized);
}
void TControl::BoundsChanged(bool sized) {
  // Set while the parent's layout is placing this control. Measuring the anchors then would
  // overwrite the distances the layout works from, and realigning the parent would start the
  // layout again from inside itself.
  if (!aligning_) {
    UpdateAnchorRules();
    if (parent_ && align_ != alNone) parent_->Realign();
  }
  if (sized) Resize();
  Invalidate();
}
// Adds the space outside the client area to the wanted size. With a width of 120 and a client
// width of 116, asking for 200 gives an outer width of 204.
void TControl::SetClientSize(int w, int h) {
  TRect c = ClientRect();
  SetBounds(left_, top_, width_ - c.right + w, height_ - c.bottom + h);
}
// Records the gaps between the control and the parent's right and bottom client edges, which
// AlignControls later restores. In a client area 400 wide, a control at 300 with width 80 gets a
// right gap of 20.
void TControl::UpdateAnchorRules() {
  if (!parent_) return;
  TRect c = parent_->ClientRect();
  anchorRight_ = c.right - (left_ + width_);
  anchorBottom_ = c.bottom - (top_ + height_);
}
// Adds up offsets through the parents until one with a window answers with its real screen
// position. With no window anywhere in the chain the result is only relative to the topmost
// control's own bounds.
TPoint TControl::ClientOrigin() const {
  TPoint p = parent_ ? parent_->ClientOrigin() : TPoint{0, 0};
  return {p.x + left_, p.y + top_};
}
TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}
TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}
void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  // Invalidate ignores a hidden control that has no window, so hiding must invalidate before the
  // flag changes and showing after it.
  if (!v) Invalidate();
  visible_ = v;
  Perform(CM_VISIBLECHANGED, v);
  if (parent_) parent_->Realign();
  if (v) Invalidate();
}
void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}
void TControl::SetAlign(TAlign v) {
  if (v == align_) return;
  align_ = v;
  // Replaces any anchors set before with those that suit the alignment, so custom anchors have to
  // be set after Align.
  anchors_ = v == alNone     ? TAnchors(akLeft | akTop)
             : v == alTop    ? akLeft | akTop | akRight
             : v == alBottom ? akLeft | akBottom | akRight
             : v == alLeft   ? akLeft | akTop | akBottom
             : v == alRight  ? akRight | akTop | akBottom
                             : akLeft | akTop | akRight | akBottom;
  if (parent_) parent_->Realign();
}
void TControl::SetAlignWithMargins(bool v) {
  if (v == alignWithMargins_) return;
  alignWithMargins_ = v;
  if (parent_ && align_ != alNone) parent_->Realign();
}
// The distances are taken afresh from the present position, so the control does not move when its
// anchors change.
void TControl::SetAnchors(TAnchors v) {
  anchors_ = v;
  UpdateAnchorRules();
}
void TControl::SetColor(TColor v) {
  // Cleared even when the colour is the same: setting a colour explicitly always stops the control
  // following its parent.
  parentColor_ = false;
  if (v == color_) return;
  color_ = v;
  Perform(CM_COLORCHANGED);
}
void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  if (v && parent_) ParentColorChanged();
}
// The change is announced through CM_COLORCHANGED, which in a windowed control passes it on to the
// children, so a colour travels down the tree as far as controls follow their parents.
void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_ || parent_->color_ == color_) return;
  color_ = parent_->color_;
  Perform(CM_COLORCHANGED);
}
// Turning this off keeps the font the control has now; turning it on copies the parent's at once.
void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_) ParentFontChanged();
}
void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  font_.Assign(&parent_->font_);  // its change event turns ParentFont off; keep it on
  parentFont_ = true;
}
void TControl::SetShowHint(bool v) {
  showHint_ = v;
  parentShowHint_ = false;
  Perform(CM_SHOWHINTCHANGED);
}
// Switching this off leaves the current value in place. Unlike SetShowHint, no message is sent, so
// children are not told from here.
void TControl::SetParentShowHint(bool v) {
  parentShowHint_ = v;
  if (v && parent_) showHint_ = parent_->showHint_;
}
void TControl::SetText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  Perform(CM_TEXTCHANGED);
}
void TControl::SetPopupMenu(TPopupMenu* menu) {
  popupMenu_ = menu;
  // Asks the menu to report its destruction, so that Notification can clear the pointer before it
  // dangles.
  if (menu) menu->FreeNotification(this);
}
void TControl::Notification(TComponent* c, TOperation operation) {
  if (operation == opRemove && c == popupMenu_) popupMenu_ = nullptr;
  TComponent::Notification(c, operation);
}
void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_) {
    // Anchor distances taken at insertion reflect the parent's size at that moment. Measuring them
    // again here, after loading, uses the bounds both ended up with; font, colour and 3D look are
    // pulled from the parent again as well.
    ParentFontChanged();
    ParentColorChanged();
    Perform(CM_PARENTCTL3DCHANGED);
    UpdateAnchorRules();
  }
}

// Runs the control's message path directly and synchronously, so it works before a window exists
// and for controls that never have one. The result is 0 unless a handler sets it.
LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
  TMessage m{msg, w, l, 0};
  CallWindowProc(m);
  return m.Result;
}
void TControl::WndProc(TMessage& m) {
  // A disabled control drops button and wheel messages but still gets moves, so entering, leaving
  // and OnMouseMove go on working.
  if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MOUSELAST && m.Msg != WM_MOUSEMOVE && !enabled_) return;
  // A press on a control that drags by itself starts the drag instead of reaching it.
  if ((m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) && DragMode == dmAutomatic && DragKind == dkDrag &&
      !(ComponentState() & csDesigning)) {
    BeginDrag(true);
    return;
  }
  Dispatch(m);
}
void TControl::MouseMessage(TMessage& m) {
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  const TShiftState s = MouseShift(m.WParam);
  switch (m.Msg) {
    case WM_MOUSEMOVE: MouseMove(s, x, y); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Remembers that the press began here. A control without a window also becomes the capture
      // target, so that its parent goes on sending it moves and the release after the mouse has
      // left its bounds.
      if (ControlStyle & csCaptureMouse) {
        ControlState |= csLButtonDown;
        if (!dynamic_cast<TWinControl*>(this)) g_captureControl = this;
      }
      if (m.Msg == WM_LBUTTONDBLCLK && (ControlStyle & csDoubleClicks)) DblClick();
      // A double click raises DblClick first and then MouseDown with ssDouble in the shift state,
      // in place of a plain press.
      MouseDown(mbLeft, s | (m.Msg == WM_LBUTTONDBLCLK ? TShiftState(ssDouble) : 0u), x, y);
      return;
    case WM_LBUTTONUP: {
      const bool wasDown = ControlState & csLButtonDown;
      ControlState &= ~csLButtonDown;
      if (g_captureControl == this) g_captureControl = nullptr;
      // A click needs both the press and the release inside the control. On a control 75 wide, a
      // release at x = 80 gives no Click, yet MouseUp still follows. Click comes before MouseUp.
      if (wasDown && (ControlStyle & csClickEvents) && x >= 0 && y >= 0 && x < width_ && y < height_) {
        ControlState |= csClicked;
        Click();
        ControlState &= ~csClicked;
      }
      MouseUp(mbLeft, s, x, y);
      return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, s, x, y); return;
    case WM_RBUTTONUP: {
      MouseUp(mbRight, s, x, y);
      // WM_CONTEXTMENU carries screen coordinates, whereas x and y are relative to this control.
      TPoint p = ClientToScreen({x, y});  // as the default procedure does, a context menu request
      Perform(WM_CONTEXTMENU, 0, MAKELPARAM(p.x, p.y));
      return;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, s, x, y); return;
    case WM_MBUTTONUP: MouseUp(mbMiddle, s, x, y); return;
    default: return;
  }
}
void TControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
      MouseMessage(m);
      // Only a windowed control has a window procedure behind it, which a wrapped system control
      // needs for its own mouse behaviour.
      if (dynamic_cast<TWinControl*>(this)) DefaultHandler(m);
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
    case CM_INVALIDATE: Invalidate(); return;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    case CM_PARENTSHOWHINTCHANGED:
      if (parentShowHint_ && parent_) showHint_ = parent_->showHint_;
      return;
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      return;
    // Any nonzero answer counts as a hit in ControlAtPos. A control that answers 0 for a point
    // lets the one behind it receive the mouse there.
    case CM_HITTEST: m.Result = HTCLIENT; return;
    case WM_CONTEXTMENU: {
      // The event handler gets the point in client coordinates, the menu in screen coordinates. If
      // neither handles the request it climbs to the parent, so the nearest ancestor with an
      // automatic menu shows its own.
      TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
      bool handled = false;
      if (OnContextPopup) OnContextPopup(this, ScreenToClient(p), handled);
      TPopupMenu* menu = handled ? nullptr : GetPopupMenu();
      if (menu && menu->AutoPopup) {
        menu->PopupComponent = this;
        menu->Popup(p.x, p.y);
        handled = true;
      }
      m.Result = handled ? 1 : parent_ ? parent_->Perform(WM_CONTEXTMENU, m.WParam, m.LParam) : 0;
      return;
    }
    default: DefaultHandler(m);
  }
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, b, s, x, y);
}
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, b, s, x, y);
}
void TControl::MouseMove(TShiftState s, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, s, x, y);
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}
// A control without a window invalidates its rectangle in the parent's window. The background is
// erased as well unless the control says it is opaque.
void TControl::Invalidate() {
  if (!parent_ || !parent_->HandleAllocated() || !visible_) return;
  TRect r = BoundsRect();
  InvalidateRect(parent_->Handle(), &r, !(ControlStyle & csOpaque));
}
void TControl::Repaint() {
  Invalidate();
  Update();
}
// Climbs to the nearest windowed ancestor, since only a window can be made to paint at once.
void TControl::Update() {
  if (parent_) parent_->Update();
}
void TControl::BringToFront() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  Erase(v, this);
  // The end of the list is the front. A child window has to be moved in the system's z-order too,
  // or the list and the screen would disagree.
  v.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}
void TControl::SendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  Erase(v, this);
  // The start of the list is the back: painted first and hit last.
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}
// Gives the control itself when it has no parent, and null when the topmost control is one without
// a window.
TWinControl* TControl::TopParent() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return dynamic_cast<TWinControl*>(c);
}
// Looks only at the Visible flags up the chain, so it can be true before any window exists.
bool TControl::IsShowing() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

// ---- TWinControl.
TWinControl::TWinControl(TComponent* owner) : TControl(owner) { brush_.SetColor(Color()); }
TWinControl::~TWinControl() {
  // The parent link is cut here and not left to the TControl destructor: by then the object is no
  // longer a TWinControl, and the type test in RemoveControl would fail and leave it in the
  // parent's tab list. Each deleted child removes itself from controls_, which is what ends the
  // loop below. RemoveControl skips repainting and realigning for a container in the csDestroying
  // state.
  Destroying();
  if (Parent()) Parent()->RemoveControl(this);
  while (!controls_.empty()) delete controls_.back();  // children go with their parent
  DestroyHandle();
}

// Makes the window, and those of its parents, on first request. Code that only wants to know
// whether there is one must test for it instead of calling this.
HWND TWinControl::Handle() {
  if (!handle_) CreateHandle();
  return handle_;
}
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // As the root, reports the components it owns but leaves out controls sitting on another control
  // it owns, since that parent reports them. With a panel on the form and a button on the panel,
  // all owned by the form, the form reports the panel and the panel reports the button. For any
  // other root, children come in z-order and only if that root owns them.
  if (root == this) {
    for (int i = 0; i < ComponentCount(); ++i) {
      TComponent* c = Components(i);
      auto* control = dynamic_cast<TControl*>(c);
      const TWinControl* parent = control ? control->Parent() : nullptr;
      if (parent && parent != this && parent->Owner() == this) continue;
      proc(c);
    }
    return;
  }
  for (TControl* control : controls_)
    if (control->Owner() == root) proc(control);
}
void TWinControl::CreateParams(TCreateParams& p) {
  p.Caption = GetText();
  p.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (ControlStyle & csAcceptsControls) p.Style |= WS_CLIPCHILDREN;
  if (!Enabled()) p.Style |= WS_DISABLED;
  if (tabStop_) p.Style |= WS_TABSTOP;
  p.X = Left(), p.Y = Top(), p.Width = Width(), p.Height = Height();
  // Asking the parent for its handle creates its window if needed. Without a parent control,
  // ParentWindow can supply a foreign window to sit in.
  p.WndParent = Parent() ? Parent()->Handle() : ParentWindow;
  p.WinClassName = ClassName();
}
void TWinControl::CreateSubClass(TCreateParams& p, const char* className) {
  // The system class's own procedure is kept in the parameters; CreateWnd stores it in
  // defWndProc_, where DefaultHandler calls it for whatever the control does not handle.
  WNDCLASSA cls{};
  if (!GetClassInfoA(0, className, &cls)) throw EOutOfResources(std::string("No system window class ") + className);
  // The class is this module's own; only the procedure, the extra bytes and the style carry over.
  p.WindowClass.style = cls.style & ~(CS_GLOBALCLASS | CS_OWNDC | CS_CLASSDC | CS_PARENTDC);
  p.WindowClass.lpfnWndProc = cls.lpfnWndProc;
  p.WindowClass.cbWndExtra = cls.cbWndExtra;
}
void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  // Stored before the window is made, because messages arrive during creation and the default
  // handling already needs it.
  defWndProc_ = p.WindowClass.lpfnWndProc;
  if (!p.WndParent && (p.Style & WS_CHILD)) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  WNDCLASSA cls{};
  // Each module's copy of the library registers its classes under its own
  // instance, with its own window procedure.
  if (!GetClassInfoA(HInstance(), p.WinClassName.c_str(), &cls)) {
    cls = p.WindowClass;
    cls.lpfnWndProc = WindowProcedure;
    cls.hInstance = HInstance();
    cls.lpszClassName = p.WinClassName.c_str();
    if (!RegisterClassA(&cls)) throw EOutOfResources("Cannot register window class " + p.WinClassName);
  }
  CreateWindowHandle(p);
  if (!handle_) throw EOutOfResources("Error creating window " + p.WinClassName);
}
void TWinControl::CreateWindowHandle(const TCreateParams& p) {
  // WindowProcedure binds the window to this control on its first message, so messages sent during
  // creation already reach the control. WS_VISIBLE is held back until the children exist;
  // UpdateShowing shows the window later.
  g_creating = this;
  HWND h = CreateWindowExA(p.ExStyle, p.WinClassName.c_str(), p.Caption.c_str(), p.Style & ~WS_VISIBLE, p.X, p.Y,
                           p.Width, p.Height, p.WndParent, 0, HInstance(), p.Param);
  g_creating = nullptr;
  // Binds the window here if no message has done it yet.
  if (h && !handle_) {
    handle_ = h;
    SetPropA(h, kControlProp, this);
  }
}
void TWinControl::CreateHandle() {
  if (handle_) return;
  // A child's window needs its parent's, and making that one makes the children's.
  if (Parent() && !Parent()->handle_) {
    // Creating the parent walks its children and normally makes this window too, hence the second
    // test.
    Parent()->CreateHandle();
    if (handle_) return;
  }
  ControlState |= csCreating;
  CreateWnd();
  ControlState &= ~csCreating;
  // Children's windows in z-order, each behind the one before.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
  // Each new window goes on top of its siblings. As the parent creates them in list order, the
  // last in controls_ ends up in front, which agrees with hit testing.
  if (Parent()) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowChildren();
  Realign();
}
void TWinControl::ShowChildren() {
  // Children are shown before the container itself, so they appear together with it and not one by
  // one.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_) w->UpdateShowing();
  if (Parent()) UpdateShowing();
}
void TWinControl::UpdateShowing() {
  if (!handle_) return;
  bool show = ShowsWindow() && (!Parent() || Parent()->handle_);
  if (bool(IsWindowVisible(handle_)) != show || (show && !(GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE)))
    ShowWindow(handle_, show ? SW_SHOWNA : SW_HIDE);
}
void TWinControl::UpdateShowingState() {
  // IsWindowVisible also depends on the ancestors, so when one window shows or hides, the state of
  // the whole subtree must be looked at again. Each control is told only when its own state really
  // changed.
  const bool now = handle_ && IsWindowVisible(handle_);
  auto children = [this] {
    // Iterates over a copy, because a handler may add or remove controls.
    for (TControl* c : std::vector<TControl*>(controls_))
      if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowingState();
  };
  // On showing, children hear of it before their parent; on hiding, the parent hears first.
  if (now) children();
  if (now != showing_) {
    showing_ = now;
    Perform(CM_SHOWINGCHANGED);
  }
  if (!now) children();
}
void TWinControl::DestroyWnd() { DestroyWindowHandle(); }
void TWinControl::DestroyWindowHandle() {
  HWND h = handle_;
  // The handle and the property are cleared before DestroyWindow, so messages sent while the
  // window dies go to DefWindowProcA and the control already counts as having none.
  handle_ = 0;
  showing_ = false;  // a window made again is told when it shows
  RemovePropA(h, kControlProp);
  DestroyWindow(h);
}
void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // Children release their windows first, through their own DestroyWnd. Destroying the parent's
  // window alone would take theirs along and leave stale handles in the child controls.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  ControlState |= csDestroyingHandle;
  DestroyWnd();
  ControlState &= ~csDestroyingHandle;
}
// Used for changes that only take effect at creation; CreateParams then reads the current
// properties again. The windows of all descendants are rebuilt too, so handles fetched earlier
// become invalid. Does nothing if no window exists yet.
void TWinControl::RecreateWnd() {
  if (!handle_) return;
  DestroyHandle();
  CreateHandle();
}

LRESULT TWinControl::WindowProcedure(HWND h, UINT msg, WPARAM w, LPARAM l) {
  TWinControl* c = FindControl(h);
  if (!c && g_creating) {  // the first message of a new window binds it
    c = g_creating;
    g_creating = nullptr;
    c->handle_ = h;
    SetPropA(h, kControlProp, c);
  }
  // Reached by messages that come after the property has been removed.
  if (!c) return DefWindowProcA(h, msg, w, l);
  if (msg == ScriptQueryMessage() && l) return AnswerScriptQuery(c, *reinterpret_cast<TScriptQuery*>(l));
  TMessage m{msg, w, l, 0};
  try {
    // A handler's exception stops here when a handler function is set; the message then returns
    // the result reached so far, 0 if none was set.
    c->CallWindowProc(m);
  } catch (const std::exception& e) {
    if (!ExceptionHandler()) throw;
    ExceptionHandler()(e);
  }
  return m.Result;
}

void TControl::ValidateContainer(TWinControl* container) { container->ValidateInsert(this); }
void TWinControl::InsertControl(TControl* c) {
  // Validation may raise, so it comes before anything is changed.
  c->ValidateContainer(this);
  if (c->parent_) c->parent_->RemoveControl(c);
  // The link must be in place before the CM_PARENT messages, whose handlers read the font, colour
  // and hint setting through parent_.
  c->parent_ = this;
  controls_.push_back(c);
  if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
  c->Perform(CM_PARENTFONTCHANGED);
  c->Perform(CM_PARENTCOLORCHANGED);
  c->Perform(CM_PARENTSHOWHINTCHANGED);
  c->Perform(CM_PARENTCTL3DCHANGED);
  c->UpdateAnchorRules();
  // A container that already has a window gives the new child one at once; otherwise the child
  // waits for the container's CreateHandle.
  if (auto* w = dynamic_cast<TWinControl*>(c); w && handle_) w->CreateHandle();
  if (c->align_ != alNone) Realign();
  c->Invalidate();
  // The last parameter is 1 for an inserted control and 0 for a removed one.
  Perform(CM_CONTROLCHANGE, WPARAM(c), 1);
  if (InsertControlHook()) InsertControlHook()(this, c);
}
void TWinControl::RemoveControl(TControl* c) {
  // A control that belongs to another parent, or to none, is ignored, so a repeated removal does
  // no harm.
  if (c->parent_ != this) return;
  const bool closing = ComponentState() & csDestroying;
  if (!closing) c->Invalidate();
  // This notice and the one to the topmost control go out while the child is still linked, so
  // their handlers can still follow its parent chain.
  Perform(CM_CONTROLCHANGE, WPARAM(c), 0);
  if (TWinControl* top = TopParent()) top->ControlRemoved(c);
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    w->DestroyHandle();
    Erase(tabList_, w);
  }
  Erase(controls_, c);
  c->parent_ = nullptr;
  if (c->align_ != alNone && !closing) Realign();
}
// A control contains itself; null is contained by nothing.
bool TWinControl::ContainsControl(TControl* c) const {
  for (; c; c = c->parent_)
    if (c == this) return true;
  return false;
}
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls) {
  // Walks from the front backwards, so the topmost of overlapping controls wins. The point is in
  // this control's client area, and right and bottom edges are exclusive: a control at 10 with
  // width 20 covers 10 to 29. CM_HITTEST gets the point relative to the child.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!allowWinControls && dynamic_cast<TWinControl*>(c)) continue;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    TRect r = c->BoundsRect();
    if (p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom &&
        c->Perform(CM_HITTEST, 0, MAKELPARAM(p.x - r.left, p.y - r.top)))
      return c;
  }
  return nullptr;
}

// The position in the parent's tab list, or -1 without a parent.
int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  auto& v = Parent()->tabList_;
  return int(std::find(v.begin(), v.end(), this) - v.begin());
}
void TWinControl::SetTabOrder(int v) {
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  Erase(list, this);
  // The limit is taken after the control has left the list. With three controls, a request for 9
  // is cut to 2, the last place.
  list.insert(list.begin() + std::clamp(v, 0, int(list.size())), this);
}
void TWinControl::SetTabStop(bool v) {
  if (v == tabStop_) return;
  tabStop_ = v;
  Perform(CM_TABSTOPCHANGED);
}
void TWinControl::SetCtl3D(bool v) {
  parentCtl3D_ = false;
  if (v == ctl3D_) return;
  ctl3D_ = v;
  Perform(CM_CTL3DCHANGED);
}
void TWinControl::SetParentCtl3D(bool v) {
  if (v == parentCtl3D_) return;
  parentCtl3D_ = v;
  // While loading, the message is left out because Loaded sends it once the properties have been
  // read.
  if (v && parent_ && !(ComponentState() & csLoading)) Perform(CM_PARENTCTL3DCHANGED);
}
void TWinControl::ParentCtl3DChanged() {
  if (!parentCtl3D_ || !parent_) return;
  SetCtl3D(parent_->Ctl3D());
  parentCtl3D_ = true;  // the setter turned it off; following the parent keeps it on
}
bool TWinControl::CanFocus() const {
  if (!parent_) return Visible() && Enabled();
  // The loop stops before the topmost control, whose own flags are not tested, so a form that is
  // still hidden does not keep its controls from being focusable. A control without a parent is
  // judged by its own flags.
  for (const TControl* c = this; c->parent_; c = c->parent_)
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}
bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }
void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  TWinControl* top = TopParent();
  // The request goes to the topmost control's ActivateControl, so focus changes inside a form pass
  // through one place.
  if (top && top != this) top->ActivateControl(this);
  else ::SetFocus(Handle());
}
void TWinControl::ActivateControl(TWinControl* c) { ::SetFocus(c->Handle()); }
// Depth first: each control is followed by its own descendants, all in tab order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = int(list.size());
  int start = int(std::find(list.begin(), list.end(), current) - list.begin());
  // When current is not in the list the search begins just outside it: forward from n - 1, so that
  // the first step lands on 0, and backward from 0, so that it lands on the last entry.
  if (start == n) start = goForward ? n - 1 : 0;
  for (int step = 1; step <= n; ++step) {
    // Adding n before the second remainder keeps the index from going negative. With 4 controls,
    // one step back from 0 gives -1, then 3. The last step comes back to current itself, which is
    // returned if nothing else qualifies.
    TWinControl* c = list[size_t(((goForward ? start + step : start - step) % n + n) % n)];
    if (c == current && step < n) continue;
    if (c->CanFocus() && (!checkTabStop || c->tabStop_) && (!checkParent || c->Parent() == this)) return c;
  }
  return nullptr;
}
void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::EnableAlign() {
  // Calls are counted, and only the one that brings the level to 0 realigns. A call without a
  // matching level is ignored.
  if (alignLevel_ > 0 && --alignLevel_ == 0) Realign();
}
void TWinControl::AlignControls(TControl* control) {
  // The area for aligned children is the client rectangle, cut down first by AdjustClientRect and
  // then by the padding.
  TRect r = ClientRect();
  AdjustClientRect(r);
  r.left += Padding.Left, r.top += Padding.Top, r.right -= Padding.Right, r.bottom -= Padding.Bottom;
  AlignControls(control, r);
}
void TWinControl::AlignControls(TControl*, TRect& r) {
  // While alignment is held off, the need is only noted; EnableAlign does the layout later.
  if (alignLevel_) {
    ControlState |= csAlignmentNeeded;
    return;
  }
  ControlState &= ~csAlignmentNeeded;
  // A control aligned with margins takes its slot with them and sits inside it.
  auto place = [this](TControl* c, int l, int t, int w, int h) {
    // With margins of 5 on every side, a top-aligned control 30 high in an area 300 wide takes a
    // slot 40 high and is placed at 5, 5 with size 290 by 30. The next top control starts at 40.
    if (c->align_ != alNone && c->alignWithMargins_) {
      const TMargins& m = c->Margins;
      l += m.Left, t += m.Top, w -= m.Left + m.Right, h -= m.Top + m.Bottom;
    }
    PlaceAligned(c, Bounds(l, t, w, h));
  };
  auto outerWidth = [](const TControl* c) {
    return c->width_ + (c->alignWithMargins_ ? c->Margins.Left + c->Margins.Right : 0);
  };
  auto outerHeight = [](const TControl* c) {
    return c->height_ + (c->alignWithMargins_ ? c->Margins.Top + c->Margins.Bottom : 0);
  };
  // Aligned controls in the library's order, each side by position.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> side;
    for (TControl* c : controls_)
      if (c->align_ == a && c->Visible()) side.push_back(c);
    // Order within a side follows the present positions, outermost first, so setting Top or Left
    // beforehand decides where a control lands. Being stable, the sort leaves ties in z-order.
    std::stable_sort(side.begin(), side.end(), [a](TControl* x, TControl* y) {
      switch (a) {
        case alTop: return x->top_ < y->top_;
        case alBottom: return x->top_ + x->height_ > y->top_ + y->height_;
        case alLeft: return x->left_ < y->left_;
        case alRight: return x->left_ + x->width_ > y->left_ + y->width_;
        default: return false;
      }
    });
    for (TControl* c : side) {
      const int w = r.right - r.left, h = r.bottom - r.top;
      switch (a) {
        case alTop: {
          const int ch = outerHeight(c);
          place(c, r.left, r.top, w, ch), r.top += ch;
          break;
        }
        case alBottom: {
          const int ch = outerHeight(c);
          place(c, r.left, r.bottom - ch, w, ch), r.bottom -= ch;
          break;
        }
        case alLeft: {
          const int cw = outerWidth(c);
          place(c, r.left, r.top, cw, h), r.left += cw;
          break;
        }
        case alRight: {
          const int cw = outerWidth(c);
          place(c, r.right - cw, r.top, cw, h), r.right -= cw;
          break;
        }
        default: place(c, r.left, r.top, w, h);
      }
    }
  }
  // Right and bottom anchors keep their distance to the client edges.
  TRect client = ClientRect();
  for (TControl* c : controls_) {
    // Anchored left and top only, a control does not move. With a right gap of 20, left 300 and
    // width 80, a client width of 500 moves a right-anchored control to 400; anchored on both
    // sides it stays at 300 and becomes 180 wide.
    if (c->align_ != alNone || (c->anchors_ & (akRight | akBottom)) == 0) continue;
    int l = c->left_, t = c->top_, w = c->width_, h = c->height_;
    if (c->anchors_ & akRight) {
      if (c->anchors_ & akLeft) w = client.right - c->anchorRight_ - l;
      else l = client.right - c->anchorRight_ - w;
    }
    if (c->anchors_ & akBottom) {
      if (c->anchors_ & akTop) h = client.bottom - c->anchorBottom_ - t;
      else t = client.bottom - c->anchorBottom_ - h;
    }
    place(c, l, t, w, h);
  }
}
void TWinControl::PlaceAligned(TControl* c, const TRect& r) {
  c->aligning_ = true;
  // SetBounds still applies the control's constraints, so it can end up smaller or larger than its
  // slot.
  c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  c->aligning_ = false;
}
void TWinControl::BoundsChanged(bool sized) {
  if (handle_) {
    // The fields already hold the new bounds, so the WM_MOVE and WM_SIZE that this sends find
    // nothing to change and do not recurse.
    SetWindowPos(handle_, 0, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  TControl::BoundsChanged(sized);
  if (sized) Realign();
}
void TWinControl::SetBounds(int l, int t, int w, int h) { TControl::SetBounds(l, t, w, h); }
TPoint TWinControl::ClientOrigin() const {
  if (handle_) {
    // The window is asked for its position because its client area may start inside a border,
    // which the bounds do not show.
    POINT p{0, 0};
    ::ClientToScreen(handle_, &p);
    return p;
  }
  return TControl::ClientOrigin();
}
void TWinControl::SetText(const std::string& v) {
  if (v == GetText()) return;
  // The window gets its text first; TControl::SetText then stores it and sends CM_TEXTCHANGED.
  if (handle_) SetWindowTextA(handle_, v.c_str());
  TControl::SetText(v);
}
void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, !(ControlStyle & csOpaque));
}
void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

// ---- Messages.
void TWinControl::WndProc(TMessage& m) {
  // A drag in progress gets the first look at messages, and what it takes goes no further.
  if (DragMessage(m)) return;
  switch (m.Msg) {
    case WM_SETFOCUS:
      if (TWinControl* top = TopParent()) top->ControlFocused(this);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (HandleKeyDown(m)) return;
      break;
    case WM_CHAR:
    case WM_SYSCHAR:
      if (HandleChar(m)) return;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      WORD key = WORD(m.WParam);
      // The key is passed by reference: a handler may replace it, and the new value goes on to the
      // default handling, or set it to 0 to swallow it.
      if (DoKeyUp(key, KeyboardShiftState())) return;
      m.WParam = key;
      break;
    }
    case WM_MOUSEMOVE: TrackMouse(m); [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
      if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK) {
        // Capture makes the release arrive here even when the mouse has left the window. It is
        // given up before the release is handed on, so a Click handler runs without it.
        if (ControlStyle & csCaptureMouse) SetCapture(handle_);
      } else if (m.Msg == WM_LBUTTONUP && GetCapture() == handle_) ReleaseCapture();
      if (IsControlMouseMsg(m)) return;
      break;
    case WM_MOUSELEAVE:
      // The leave message can arrive after the mouse has entered another control. Only if the
      // current control is this one, or a windowless child of it, is the record cleared.
      if (g_mouseControl == this ||
          (g_mouseControl && g_mouseControl->parent_ == this && !dynamic_cast<TWinControl*>(g_mouseControl)))
        SetMouseControl(nullptr);
      return;
    default: break;
  }
  TControl::WndProc(m);
}
void TWinControl::TrackMouse(TMessage& m) {
  TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // While a windowless control holds the mouse it stays the current one, wherever the pointer is.
  TControl* under = g_captureControl ? g_captureControl : ControlAtPos(p, false);
  SetMouseControl(under ? under : this);
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, handle_, 0};
  // One request yields at most one WM_MOUSELEAVE, so it is renewed with every move.
  TrackMouseEvent(&t);
}
bool TWinControl::IsControlMouseMsg(TMessage& m) {
  TPoint p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  // Messages over a windowless child go to it with the point moved into its coordinates: at 110,
  // 45 a child placed at 100, 40 gets 10, 5. Disabled children are passed over, so the container
  // receives the message itself.
  TControl* c = g_captureControl && g_captureControl->parent_ == this ? g_captureControl : ControlAtPos(p, false);
  if (!c) return false;
  m.Result = c->Perform(m.Msg, m.WParam, MAKELPARAM(p.x - c->left_, p.y - c->top_));
  return true;
}

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
  TWinControl* top = TopParent();
  // A form that previews keys sees them before the control. A handler consumes a key by setting it
  // to 0; any other value it leaves is what the control gets.
  if (top && top != this && top->PreviewsKeys() && top->DoKeyDown(key, shift)) return true;
  KeyDown(key, shift);
  return key == 0;
}
bool TWinControl::DoKeyUp(WORD& key, TShiftState shift) {
  TWinControl* top = TopParent();
  if (top && top != this && top->PreviewsKeys() && top->DoKeyUp(key, shift)) return true;
  KeyUp(key, shift);
  return key == 0;
}
bool TWinControl::DoKeyPress(char& key) {
  TWinControl* top = TopParent();
  if (top && top != this && top->PreviewsKeys() && top->DoKeyPress(key)) return true;
  KeyPress(key);
  return key == 0;
}
void TWinControl::KeyDown(WORD& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}
void TWinControl::KeyUp(WORD& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}
void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}
// Key-down: the form's preview, the control's own handler, then dialog keys
// (Tab, Return, Escape, arrows) that the control does not want go to its form.
bool TWinControl::HandleKeyDown(TMessage& m) {
  // Translating a key-down queues a character message even if the key was used up here. Returning
  // with eatChar_ set makes HandleChar drop that character; every new key-down clears the mark.
  eatChar_ = false;
  WORD key = WORD(m.WParam);
  // Offered up the parent chain (CM_CHILDKEY: the key, the control) before the control sees it.
  if (Perform(CM_CHILDKEY, key, LPARAM(this))) return eatChar_ = true;
  TShiftState shift = KeyboardShiftState();
  // The shortcuts of the menus set up the parent chain come first (not a
  // control's own default menu, which is made when it is asked for).
  for (TControl* c = this; c; c = c->Parent())
    if (TPopupMenu* menu = c->PopupMenu(); menu && menu->IsShortCut(key, shift)) return eatChar_ = true;
  if (DoKeyDown(key, shift)) return eatChar_ = true;
  m.WParam = key;
  // The codes of the arrow keys are consecutive, so the range from VK_LEFT to VK_DOWN covers all
  // four.
  const bool dialogKey = key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || (key >= VK_LEFT && key <= VK_DOWN) ||
                         key == VK_PRIOR || key == VK_NEXT;
  if (!dialogKey) return false;
  // The control can claim a dialog key in two ways, by answering this message or through its
  // WM_GETDLGCODE flags. Returning false then leaves the key to the control's normal handling.
  if (Perform(CM_WANTSPECIALKEY, key, 0)) return false;
  LRESULT code = Perform(WM_GETDLGCODE, 0, 0);
  if (code & DLGC_WANTALLKEYS) return false;
  if (key == VK_TAB && (code & DLGC_WANTTAB)) return false;
  if (key >= VK_LEFT && key <= VK_DOWN && (code & DLGC_WANTARROWS)) return false;
  TWinControl* top = TopParent();
  if (top && top->Perform(CM_DIALOGKEY, key, LPARAM(shift))) return eatChar_ = true;
  HWND dialog = Application().DialogHandle;
  // A dialog that contains this window without being its topmost control is offered the key next,
  // by a real message since only its handle is known.
  if (dialog && top && top->handle_ != dialog && (handle_ == dialog || IsChild(dialog, handle_)) &&
      SendMessageA(dialog, CM_DIALOGKEY, key, LPARAM(shift)))
    return eatChar_ = true;
  return false;
}
bool TWinControl::HandleChar(TMessage& m) {
  if (eatChar_) {
    eatChar_ = false;
    return true;
  }
  char key = char(m.WParam);
  // Accelerators: with Alt, or typed on a control that takes no characters.
  if (m.Msg == WM_SYSCHAR || (KeyboardShiftState() & ssAlt) || !(Perform(WM_GETDLGCODE) & DLGC_WANTCHARS)) {
    TWinControl* top = TopParent();
    if (top && top->Perform(CM_DIALOGCHAR, WPARAM(uint8_t(key)), 0)) return true;
    if (m.Msg == WM_SYSCHAR) return false;
  }
  if (DoKeyPress(key)) return true;
  // The cast through uint8_t stops sign extension: where char is signed, the character 0xE9 is -23
  // and would otherwise turn into a huge parameter.
  m.WParam = WPARAM(uint8_t(key));
  return false;
}

void TWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_PAINT: PaintHandler(m); return;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(handle_, &r);
      // The brush follows Color through CM_COLORCHANGED. The result 1 tells the system that the
      // background is done.
      FillRect(HDC(m.WParam), &r, brush_.Handle());
      m.Result = 1;
      return;
    }
    case WM_PRINTCLIENT:
      // A parent drawn under a child (DrawThemeParentBackground, WM_PRINT) paints its client into the given DC.
      if (!(m.LParam & PRF_CHECKVISIBLE) || IsWindowVisible(handle_)) PaintHandler(m);
      return;
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      TControl* c = ControlAtPos(ScreenToClient(p), false);
      // The screen cursor comes first, then that of the windowless child under the mouse, then
      // this control's own. If all are crDefault, the default procedure chooses.
      TCursor cursor = g_screenCursor != crDefault ? g_screenCursor : c && c->Cursor != crDefault ? c->Cursor : Cursor;
      if (HWND(m.WParam) == handle_ && LOWORD(uintptr_t(m.LParam)) == HTCLIENT && cursor != crDefault) {
        SetCursor(CursorHandle(cursor));
        m.Result = 1;
        return;
      }
      break;
    }
    case WM_WINDOWPOSCHANGED:
      // Only showing or hiding matters here. The message still goes on to the default procedure,
      // which sends WM_MOVE and WM_SIZE from it.
      if (reinterpret_cast<const WINDOWPOS*>(m.LParam)->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) UpdateShowingState();
      break;
    case WM_MOVE:
    case WM_SIZE: {
      RECT wr;
      GetWindowRect(handle_, &wr);
      POINT p{wr.left, wr.top};
      // A child window sits in its window parent's client area: another module's (an embedded
      // form), or the desktop's for a child floating there (a drop-down list).
      HWND parentWindow = (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD) ? GetParent(handle_) : 0;
      if (parentWindow) ::ScreenToClient(parentWindow, &p);
      // Copies a position set from outside back into the fields. Changes made through SetBounds
      // already match and stop here.
      if (wr.right - wr.left != Width() || wr.bottom - wr.top != Height() || p.x != Left() || p.y != Top()) {
        TControl::SetBounds(p.x, p.y, wr.right - wr.left, wr.bottom - wr.top);  // moved by the window manager
      }
      DefaultHandler(m);
      return;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
      // Control notifications arrive at the parent's window. They are sent back to the control
      // they came from, with CN_BASE added, so that it can handle its own. A menu command has no
      // window in LParam and takes the default path.
      if (TWinControl* c = FindControl(m.Msg == WM_COMMAND ? HWND(m.LParam) : 0)) {
        m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
        return;
      }
      break;
    case CM_COLORCHANGED:
      // The brush is renewed before the repaint, which erases with it.
      brush_.SetColor(Color());
      for (TControl* c : controls_) c->Perform(CM_PARENTCOLORCHANGED);
      Invalidate();
      return;
    case CM_FONTCHANGED:
      for (TControl* c : controls_) c->Perform(CM_PARENTFONTCHANGED);
      Invalidate();
      return;
    case CM_SHOWHINTCHANGED:
      for (TControl* c : controls_) c->Perform(CM_PARENTSHOWHINTCHANGED);
      return;
    case CM_CTL3DCHANGED:
      for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(CM_PARENTCTL3DCHANGED);
      return;
    case CM_PARENTCTL3DCHANGED: ParentCtl3DChanged(); return;
    case CM_ENABLEDCHANGED:
      if (handle_) EnableWindow(handle_, Enabled());
      Invalidate();
      return;
    case CM_VISIBLECHANGED: UpdateShowing(); return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Offered to each child until one takes it.
      for (TControl* c : std::vector<TControl*>(controls_))
        if (c->Perform(m.Msg, m.WParam, m.LParam)) {
          m.Result = 1;
          return;
        }
      return;
    case CM_FOCUSCHANGED:
      for (TControl* c : std::vector<TControl*>(controls_)) c->Perform(m.Msg, m.WParam, m.LParam);
      return;
    // Climbs the parent chain until a control overrides the answer; at the top the result is 0.
    case CM_CHILDKEY: m.Result = Parent() ? Parent()->Perform(m.Msg, m.WParam, m.LParam) : 0; return;
    case CM_ENTER:
      if (OnEnter) OnEnter(this);
      return;
    case CM_EXIT:
      if (OnExit) OnExit(this);
      return;
    default: break;
  }
  TControl::Dispatch(m);
}
void TWinControl::DefaultHandler(TMessage& m) {
  // The library's own messages mean nothing to a window procedure and stop here, as does
  // everything when there is no window.
  if (m.Msg >= CM_BASE || !handle_) {
    m.Result = 0;
    return;
  }
  if (m.Msg == WM_NCPAINT) return PaintNonClient(m);
  m.Result = defWndProc_ ? CallWindowProcA(defWndProc_, handle_, m.Msg, m.WParam, m.LParam)
                         : DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
}

// The layer's frame and caption, drawn into the DC this module's entry gives.
void TWinControl::PaintNonClient(TMessage& m) {
  HDC dc = VclGetWindowDC(handle_);
  if (dc) DefWindowProcA(handle_, WM_PRINT, WPARAM(dc), PRF_NONCLIENT);
  ReleaseDC(handle_, dc);
  m.Result = 0;
}

void TWinControl::PaintHandler(TMessage& m) {
  PAINTSTRUCT ps{};
  // A DC in WParam means the caller wants the drawing there, so BeginPaint and EndPaint, which
  // validate the window's update region, are left out.
  HDC dc = HDC(m.WParam);
  if (!dc) dc = BeginPaint(handle_, &ps);
  // The state is restored before the windowless children are drawn, so fonts, clipping or origin
  // set by PaintWindow do not affect them. They are painted after the container and so on top of
  // it.
  int saved = SaveDC(dc);
  PaintWindow(dc);
  RestoreDC(dc, saved);
  PaintControls(dc, nullptr);
  if (!m.WParam) EndPaint(handle_, &ps);
}
void TWinControl::PaintControls(HDC dc, TControl* first) {
  // Starts at the given control, or at the back for null. Windowed children are skipped, since
  // they paint themselves.
  auto it = first ? std::find(controls_.begin(), controls_.end(), first) : controls_.begin();
  for (; it != controls_.end(); ++it) {
    TControl* c = *it;
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    // What says it is not seen in the designer is not painted there.
    if ((c->ControlStyle & csNoDesignVisible) && (c->ComponentState() & csDesigning)) continue;
    TRect r = c->BoundsRect();
    if (!RectVisible(dc, &r)) continue;
    int saved = SaveDC(dc);
    // Moving the origin lets the child draw from 0, 0 whatever its position, and the clip keeps it
    // within its bounds. Both are undone before the next child.
    OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
    IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
    c->Perform(WM_PAINT, WPARAM(dc), 0);
    RestoreDC(dc, saved);
  }
}
void TWinControl::PaintTo(HDC dc, int x, int y) {
  int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, x, y, nullptr);
  TRect r = ClientRect();
  IntersectClipRect(dc, 0, 0, r.right, r.bottom);
  // Draws the background, the control with its windowless children, and then the windowed children
  // from back to front. Each nested call shifts the origin further and clips inside the area of
  // its parent.
  Perform(WM_ERASEBKGND, WPARAM(dc), 0);
  Perform(WM_PAINT, WPARAM(dc), 0);
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->ShowsWindow()) w->PaintTo(dc, w->Left(), w->Top());
  RestoreDC(dc, saved);
}

// ---- Canvases on controls.
void TControlCanvas::CreateHandle() {
  auto* w = dynamic_cast<TWinControl*>(control_);
  // A control without a window borrows its parent's DC, with the origin moved to its corner and
  // the clip set to its size. Without a host window there is no handle, and this returns without
  // making one.
  TWinControl* host = w ? w : control_->Parent();
  if (!host || !host->HandleAllocated()) return;
  window_ = host->Handle();
  own_ = GetDC(window_);
  if (!w) {
    SetViewportOrgEx(own_, control_->Left(), control_->Top(), nullptr);
    IntersectClipRect(own_, 0, 0, control_->Width(), control_->Height());
  }
  SetHandle(own_);
}
void TControlCanvas::FreeHandle() {
  // Only a DC fetched by CreateHandle is released here; one lent for painting is not, since own_
  // is empty then. The canvas lets go of the handle before it is released.
  if (!own_) return;
  SetHandle(0);
  ReleaseDC(window_, own_);
  own_ = 0;
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(this) {}
void TGraphicControl::Dispatch(TMessage& m) {
  if (m.Msg != WM_PAINT) return TControl::Dispatch(m);
  // A DC the canvas got for drawing outside a paint is released before the lent one takes its
  // place. The lent DC belongs to the caller, so it is only detached at the end.
  canvas_.FreeHandle();
  canvas_.SetHandle(HDC(m.WParam));
  canvas_.Font()->Assign(Font());
  Paint();
  canvas_.SetHandle(0);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), canvas_(this) {}
void TCustomControl::PaintWindow(HDC dc) {
  // Works as in TGraphicControl::Dispatch, and also gives the canvas the control's brush, so Paint
  // starts with the current font and background colour each time.
  canvas_.FreeHandle();
  canvas_.SetHandle(dc);
  canvas_.Font()->Assign(Font());
  canvas_.Brush()->Assign(Brush());
  Paint();
  canvas_.SetHandle(0);
}
