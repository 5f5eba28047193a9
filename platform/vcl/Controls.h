#pragma once
// Controls: the visual component tree over windows. A TControl has bounds in
// its parent's client area; a TWinControl owns a window, made on demand from
// CreateParams, and passes its messages to WndProc, Dispatch and finally the
// window's default procedure. Graphic controls draw on their parent's window.
#include <functional>
#include <string>
#include <vector>
#include "Graphics.h"
#include "WinButton.h"
#include "WinUser.h"

// The class library's own messages (component and notification messages).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_GOTFOCUS = CM_BASE + 2,
               CM_LOSTFOCUS = CM_BASE + 3, CM_CANCELMODE = CM_BASE + 4, CM_DIALOGKEY = CM_BASE + 5,
               CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
               CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_HITTEST = CM_BASE + 10, CM_VISIBLECHANGED = CM_BASE + 11,
               CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13, CM_FONTCHANGED = CM_BASE + 14,
               CM_CURSORCHANGED = CM_BASE + 15, CM_CTL3DCHANGED = CM_BASE + 16, CM_PARENTCTL3DCHANGED = CM_BASE + 17,
               CM_TEXTCHANGED = CM_BASE + 18, CM_MOUSEENTER = CM_BASE + 19, CM_MOUSELEAVE = CM_BASE + 20,
               CM_BUTTONPRESSED = CM_BASE + 24, CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26,
               CM_EXIT = CM_BASE + 27, CM_WANTSPECIALKEY = CM_BASE + 30, CM_SHOWHINTCHANGED = CM_BASE + 34,
               CM_PARENTSHOWHINTCHANGED = CM_BASE + 35, CM_TABSTOPCHANGED = CM_BASE + 40,
               CM_CONTROLLISTCHANGE = CM_BASE + 44, CM_CHILDKEY = CM_BASE + 46, CM_HINTSHOW = CM_BASE + 48,
               CM_RECREATEWND = CM_BASE + 51, CM_INVALIDATE = CM_BASE + 52, CM_CONTROLCHANGE = CM_BASE + 54;
// Messages a parent reflects back to the control that sent them.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND, CN_NOTIFY = CN_BASE + WM_NOTIFY, CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
               CN_CHAR = CN_BASE + WM_CHAR;

// Modal results share their numbers with the message-box answers.
constexpr int mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY, mrIgnore = IDIGNORE,
              mrYes = IDYES, mrNo = IDNO, mrAll = IDALL, mrNoToAll = IDNOTOALL, mrYesToAll = IDYESTOALL;

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result;
};

// A window procedure bound to an object's method, for subclassing a window
// with a method: the method gets each message and sets its Result (the
// window's handle is not passed; the object knows its window). Instances
// come from a fixed pool of this module's own procedures, so no code is
// written at run time; EOutOfResources when the pool is used up. A freed
// instance answers DefWindowProc until it is given out again.
using TWndMethod = std::function<void(TMessage&)>;
WNDPROC MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(WNDPROC instance);
// How many instances can be live at once.
constexpr size_t kObjectInstanceCount = 256;

class EInvalidOperation : public Exception {
  using Exception::Exception;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Controls take bsNone and bsSingle; forms take them all.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateBits : unsigned {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64
};
using TShiftState = unsigned;
// The input method's state a control asks for when it takes the focus:
// stored for forms and the code that reads it; nothing here switches by it.
enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel
};
using TImeName = std::string;
// Which messages and looks a control takes.
enum TControlStyleBits : unsigned {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 3,
  csFramed = 1u << 4,
  csSetCaption = 1u << 5,
  csOpaque = 1u << 6,
  csDoubleClicks = 1u << 7,
  csFixedWidth = 1u << 8,
  csFixedHeight = 1u << 9,
  csNoDesignVisible = 1u << 10,
  csReplicatable = 1u << 11,
  csNoStdEvents = 1u << 12,
  csDisplayDragImage = 1u << 13,
  csParentBackground = 1u << 18
};
// What a control is doing.
enum TControlStateBits : unsigned {
  csLButtonDown = 1u << 0,
  csClicked = 1u << 1,
  csAlignmentNeeded = 1u << 4,
  csFocusing = 1u << 5,
  csCreating = 1u << 6,
  csPaintCopy = 1u << 7,
  csCustomPaint = 1u << 8,
  csDestroyingHandle = 1u << 9,
  csRecreating = 1u << 10  // the window goes and will be made again
};
// The standard cursors, as the class library numbers them.
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
                  crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crHSplit = -14, crVSplit = -15,
                  crDrag = -12, crNoDrop = -13, crNo = -18, crHandPoint = -21, crSizeAll = -22;
HCURSOR CursorHandle(TCursor cursor);
// A cursor other than crDefault shows over every control (the screen's cursor).
void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();
// The shift state of the keys and buttons now (GetKeyState).
TShiftState KeyboardShiftState();

using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int x, int y)>;
using TKeyEvent = std::function<void(TObject*, WORD& key, TShiftState)>;
using TKeyPressEvent = std::function<void(TObject*, char& key)>;

// Dragging with the mouse. A control with DragMode dmAutomatic starts a drag
// when pressed; BeginDrag starts one from code, at once or once the pointer
// has moved by the threshold. Docking (DragKind dkDock) is not built: its
// properties and events are kept for the forms that set them.
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Pixels the pointer moves before a drag that waits for it starts.
constexpr int kDefaultDragThreshold = 5;
class TDragObject : public TObject {};
class TControl;
// Source: the drag object OnStartDrag gave, else the dragged control.
using TStartDragEvent = std::function<void(TObject* sender, TDragObject*& dragObject)>;
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
// Target: the control dropped on, nullptr when the drag was cancelled or refused.
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int x, int y)>;

class TControl;
class TWinControl;

// Limits on a control's size; 0 is no limit.
class TSizeConstraints : public TPersistent {
public:
  explicit TSizeConstraints(TControl* control) : control_(control) {}
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  void Apply(int& width, int& height) const;
  // Each holds the control's present size to the new limits.
  void SetMinWidth(int v) { SetLimit(&TSizeConstraints::MinWidth, v); }
  void SetMinHeight(int v) { SetLimit(&TSizeConstraints::MinHeight, v); }
  void SetMaxWidth(int v) { SetLimit(&TSizeConstraints::MaxWidth, v); }
  void SetMaxHeight(int v) { SetLimit(&TSizeConstraints::MaxHeight, v); }

private:
  void SetLimit(int TSizeConstraints::*limit, int value);
  TControl* control_;
};

// Space around a control that its parent's alignment keeps free when the
// control aligns with margins (3 pixels a side unless set), or, as a
// container's padding (none unless set), inside the container's client area.
class TMargins : public TPersistent {
public:
  TMargins(TControl* control, int each) : Left(each), Top(each), Right(each), Bottom(each), control_(control) {}
  int Left, Top, Right, Bottom;
  // Each realigns what the space touches.
  void SetLeft(int v) { SetSide(&TMargins::Left, v); }
  void SetTop(int v) { SetSide(&TMargins::Top, v); }
  void SetRight(int v) { SetSide(&TMargins::Right, v); }
  void SetBottom(int v) { SetSide(&TMargins::Bottom, v); }

protected:
  void SetSide(int TMargins::*side, int value);
  // Margins: the control's parent; padding: the container itself.
  virtual void Changed();
  TControl* control_;
};
class TPadding : public TMargins {
public:
  explicit TPadding(TWinControl* control);

protected:
  void Changed() override;
};

// Whether F1 help names a topic by its context number or by a keyword.
enum THelpType { htKeyword, htContext };
class TPopupMenu;
constexpr UINT WM_CONTEXTMENU = 0x007B;
using TContextPopupEvent = std::function<void(TObject*, TPoint mousePos, bool& handled)>;

class TControl : public TComponent {
public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  // Asked before this control goes into container; raises to refuse. By
  // default the container is asked (ValidateInsert).
  virtual void ValidateContainer(TWinControl* container);
  void SetParentComponent(TComponent* parent) override;
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
  int ClientWidth() const { return ClientRect().right; }
  int ClientHeight() const { return ClientRect().bottom; }
  void SetClientWidth(int v) { SetWidth(width_ - ClientWidth() + v); }
  void SetClientHeight(int v) { SetHeight(height_ - ClientHeight() + v); }
  void SetClientSize(int w, int h);
  // The client area's top-left corner on the screen.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() { return &font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  // Caption and Text are one string, as in the class library.
  std::string Caption() const { return GetText(); }
  std::string Text() const { return GetText(); }
  void SetCaption(const std::string& v) { SetText(v); }
  virtual std::string GetText() const { return text_; }
  virtual void SetText(const std::string& v);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);
  TCursor Cursor = crDefault;
  TSizeConstraints Constraints{this};
  TMargins Margins{this, 3};
  // Whether the parent's alignment keeps Margins free around the control.
  bool AlignWithMargins() const { return alignWithMargins_; }
  void SetAlignWithMargins(bool v);
  // The menu a right click (WM_CONTEXTMENU) shows; the control hears of its end.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);
  virtual TPopupMenu* GetPopupMenu() { return popupMenu_; }
  TContextPopupEvent OnContextPopup;
  unsigned ControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  unsigned ControlState = 0;
  // The help topic of the control; 0 defers to its parent. With HelpType
  // htKeyword the topic is HelpKeyword instead (an empty one defers).
  int HelpContext = 0;
  std::string HelpKeyword;
  THelpType HelpType = htContext;

  // Sends a message to WindowProc.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Where the control's messages go first; empty: WndProc. A component that
  // takes the messages over keeps the procedure it replaces and calls it.
  std::function<void(TMessage&)> WindowProc;
  void CallWindowProc(TMessage& m) { WindowProc ? WindowProc(m) : WndProc(m); }
  virtual void WndProc(TMessage& m);
  // Message methods: a class handles its ids and passes the rest to its base.
  virtual void Dispatch(TMessage& m);
  virtual void DefaultHandler(TMessage& m) { m.Result = 0; }
  virtual void Invalidate();
  void Repaint();
  virtual void Update();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();
  // The top of the parent chain (a form, when placed on one).
  TWinControl* TopParent();
  bool IsShowing() const;  // visible up to a top-level parent

  TNotifyEvent OnClick, OnDblClick, OnResize, OnMouseEnter, OnMouseLeave;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  TDragMode DragMode = dmManual;
  TDragKind DragKind = dkDrag;
  TCursor DragCursor = crDrag;
  // Takes the mouse and drags: at once, or once the pointer has left the
  // press point by threshold pixels (-1: kDefaultDragThreshold). Nothing
  // while another drag is under way.
  void BeginDrag(bool immediate, int threshold = -1);
  // Ends this control's drag: dropped where the pointer is (when the target
  // accepts), or cancelled.
  void EndDrag(bool drop);
  // A drag of this control has started (the threshold is passed).
  bool Dragging() const;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  // Docking, stored only.
  bool DockSite = false;
  TStartDragEvent OnStartDock;
  TEndDragEvent OnEndDock;

  // Which control is under the mouse, for CM_MOUSEENTER/LEAVE.
  static TControl* MouseControl();
  static void SetMouseControl(TControl* control);
  // Told each time the mouse comes to another control (the hints follow it).
  static void SetMouseControlListener(std::function<void(TControl*)> listener);

protected:
  friend class TWinControl;
  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Resize();
  virtual void Changed() {}
  // The drag's steps; each raises its event.
  friend class TDragSteps;
  virtual void DoStartDrag(TDragObject*& dragObject);
  virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TObject* source, int x, int y);
  virtual void DoEndDrag(TObject* target, int x, int y);
  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Bounds were set; windows follow and the parent realigns.
  virtual void BoundsChanged(bool sized);
  void ParentFontChanged();
  void ParentColorChanged();
  bool aligning_ = false;

private:
  void MouseMessage(TMessage& m);
  void UpdateAnchorRules();
  TWinControl* parent_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int anchorRight_ = 0, anchorBottom_ = 0;  // distances kept by right and bottom anchors
  bool visible_ = true, enabled_ = true, parentColor_ = false, parentFont_ = true, showHint_ = false,
       parentShowHint_ = true, alignWithMargins_ = false;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  TColor color_ = clWindow;
  TFont font_;
  std::string text_, hint_;
};

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0, ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  void* Param = nullptr;
  // The class registered for WinClassName when it is new (its procedure is the layer's).
  WNDCLASSA WindowClass{CS_DBLCLKS, nullptr, 0, 0, nullptr, 0, IDC_ARROW, 0, nullptr, nullptr};
  std::string WinClassName;
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  // Space inside the client area that alignment keeps free.
  TPadding Padding{this};
  void HandleNeeded() { Handle(); }
  void RecreateWnd();
  // On screen: its window and every one above it shown. A change is told
  // by CM_SHOWINGCHANGED, to the children first when they come into view.
  bool Showing() const { return showing_; }
  // Written into a form stream: the root writes what the root owns except
  // controls placed in another control it writes; every other windowed
  // control writes its child controls the root owns, so a stream nests
  // them as the reader places them.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
  // A top-level window's owner window (forms placed in another program's window).
  HWND ParentWindow = 0;

  int ControlCount() const { return int(controls_.size()); }
  TControl* Controls(int i) const { return controls_.at(size_t(i)); }
  void InsertControl(TControl* control);
  // Asked before control comes in; raises to refuse it.
  virtual void ValidateInsert(TControl* control) { (void)control; }
  void RemoveControl(TControl* control);
  bool ContainsControl(TControl* control) const;
  // The child under a client point, visible and (unless allowDisabled) enabled.
  TControl* ControlAtPos(TPoint p, bool allowDisabled, bool allowWinControls = false);

  int TabOrder() const;
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  // Visible and enabled up to its form (the form itself may still be hidden).
  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // The children in tab order, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list);
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

  // The sunken three-dimensional look; a control with ParentCtl3D follows
  // its parent's, and each change is told by CM_CTL3DCHANGED, which passes
  // it on to the children.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool v);
  TImeMode ImeMode = imDontCare;
  TImeName ImeName;

  void Realign() { AlignControls(nullptr); }
  void DisableAlign() { ++alignLevel_; }
  void EnableAlign();
  TBrush* Brush() { return &brush_; }
  bool DoubleBuffered = false;
  void Invalidate() override;
  void Update() override;
  TPoint ClientOrigin() const override;
  void SetText(const std::string& v) override;
  void SetBounds(int left, int top, int width, int height) override;

  TNotifyEvent OnEnter, OnExit;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

  void WndProc(TMessage& m) override;
  void Dispatch(TMessage& m) override;
  void DefaultHandler(TMessage& m) override;
  // WM_NCPAINT: the frame through this module's GetWindowDC entry.
  void PaintNonClient(TMessage& m);
  void PaintTo(HDC dc, int x, int y);

  // Key handling as the form sees it: true when the key was taken.
  bool DoKeyDown(WORD& key, TShiftState shift);
  bool DoKeyPress(char& key);
  bool DoKeyUp(WORD& key, TShiftState shift);

protected:
  virtual void CreateParams(TCreateParams& params);
  // The window's class is built on a system class (kButtonClassName): what
  // the control leaves unhandled goes to that class's procedure.
  void CreateSubClass(TCreateParams& params, const char* className);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  void CreateHandle();

public:
  // Destroys the window (and its children's); the next use makes it anew.
  void DestroyHandle();

protected:
  // The rectangle children align in.
  virtual void AdjustClientRect(TRect& r) { (void)r; }
  virtual void AlignControls(TControl* control, TRect& r);
  // Bounds set by alignment, which keep the control's anchor distances.
  void PlaceAligned(TControl* control, const TRect& r);
  void AlignControls(TControl* control);
  virtual void PaintWindow(HDC dc) { (void)dc; }
  void PaintHandler(TMessage& m);
  void PaintControls(HDC dc, TControl* first);
  void BoundsChanged(bool sized) override;
  virtual void KeyDown(WORD& key, TShiftState shift);
  virtual void KeyUp(WORD& key, TShiftState shift);
  virtual void KeyPress(char& key);
  // What a form does for its controls; other top parents just take focus.
  virtual bool PreviewsKeys() const { return false; }
  virtual void ActivateControl(TWinControl* control);
  virtual void ControlFocused(TWinControl* control) { (void)control; }
  virtual void ControlRemoved(TControl* control) { (void)control; }
  // Whether the window shows while the control is visible up its chain; a
  // control may keep its window hidden though it stays Visible.
  virtual bool ShowsWindow() const { return Visible(); }
  // The window is there: show and order the children's windows.
  void ShowChildren();
  void UpdateShowing();
  void UpdateShowingState();

private:
  friend class TControl;
  static LRESULT WindowProcedure(HWND h, UINT msg, WPARAM w, LPARAM l);
  bool IsControlMouseMsg(TMessage& m);
  // The mouse and Escape while a drag this window holds the mouse for is under way.
  bool DragMessage(TMessage& m);
  bool HandleKeyDown(TMessage& m);
  bool HandleChar(TMessage& m);
  void TrackMouse(TMessage& m);
  HWND handle_ = 0;
  WNDPROC defWndProc_ = nullptr;  // null: DefWindowProcA
  void ParentCtl3DChanged();
  bool tabStop_ = false, eatChar_ = false, ctl3D_ = true, parentCtl3D_ = true;
  int alignLevel_ = 0;
  TBrush brush_;
  std::vector<TControl*> controls_;  // every child, in z-order (bottom first)
  bool showing_ = false;
  std::vector<TWinControl*> tabList_;  // windowed children in tab order
};

// A canvas on a control: its window's DC when it paints, else one it asks for.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TControl* control) : control_(control) {}
  ~TControlCanvas() override { FreeHandle(); }
  void FreeHandle();

protected:
  void CreateHandle() override;

private:
  TControl* control_;
  HWND window_ = 0;
  HDC own_ = 0;
};

class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* owner);
  TCanvas* Canvas() { return &canvas_; }
  void Dispatch(TMessage& m) override;

protected:
  virtual void Paint() {}

private:
  TControlCanvas canvas_;
};

class TCustomControl : public TWinControl {
public:
  explicit TCustomControl(TComponent* owner);
  TCanvas* Canvas() { return &canvas_; }

protected:
  virtual void Paint() {}
  void PaintWindow(HDC dc) override;

private:
  TControlCanvas canvas_;
};

// CM_HINTSHOW's LParam: the control may change the text before it shows
// (an empty text shows nothing); a non-zero answer shows no hint.
struct THintInfo {
  TControl* HintControl = nullptr;
  std::string HintStr;
};

// Runs after each insertion of a control into a parent.
using TInsertControlHook = std::function<void(TWinControl* parent, TControl* control)>;
void SetInsertControlHook(TInsertControlHook hook);
// Sets what runs when a message handler throws (the application's handler).
void SetControlExceptionHandler(std::function<void(const std::exception&)> handler);
// The control that owns a window of this layer, or nullptr.
TWinControl* FindControl(HWND window);
// A control going away leaves the drag: as its source the drag ends unheard,
// as its target it is no longer told.
void DragControlDestroyed(TControl* control);
