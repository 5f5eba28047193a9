// Dragging with the mouse: one drag at a time in a module. The window that
// holds the mouse for it (the source's own, or its parent's for a graphic
// control) takes the moves and the release; Escape, WM_CANCELMODE or a lost
// capture cancel it.
#include <cstdlib>

#include "Controls.h"
#include "WinInput.h"
#include "WinWindows.h"

// The drag runs the controls' protected steps.
class TDragSteps {
public:
  static void Start(TControl* c, TDragObject*& o) { c->DoStartDrag(o); }
  static void Over(TControl* c, TObject* s, TPoint p, TDragState state, bool& accept) {
    c->DragOver(s, p.x, p.y, state, accept);
  }
  static void Drop(TControl* c, TObject* s, TPoint p) { c->DragDrop(s, p.x, p.y); }
  static void End(TControl* c, TObject* target, TPoint p) { c->DoEndDrag(target, p.x, p.y); }
};

namespace {
struct TDragRun {
  TControl* source = nullptr;
  TDragObject* object = nullptr;  // OnStartDrag's, when it gave one
  HWND window = 0;                // holds the capture
  POINT start{0, 0};
  int threshold = kDefaultDragThreshold;
  bool started = false;
  TControl* target = nullptr;
  bool accepted = false;
  POINT last{0, 0};  // where the target was last asked
};
TDragRun& DragControlsRun() {
  static TDragRun run;
  return run;
}
// The source whose end is being told; cleared when it goes meanwhile.
TControl*& DragControlsEnding() {
  static TControl* ending = nullptr;
  return ending;
}

TObject* DragControlsSource() {
  const TDragRun& d = DragControlsRun();
  return d.object ? static_cast<TObject*>(d.object) : d.source;
}

// The control under a screen point: the window's control, or a graphic control on it.
TControl* DragControlsTargetAt(POINT p) {
  HWND h = WindowFromPoint(p);
  TWinControl* w = nullptr;
  for (; h && !w; h = GetAncestor(h, GA_PARENT)) w = FindControl(h);
  if (!w) return nullptr;
  TControl* graphic = w->ControlAtPos(w->ScreenToClient({p.x, p.y}), false);
  return graphic ? graphic : w;
}

void DragControlsOver(TControl* target, POINT p, TDragState state, bool& accept) {
  const TPoint q = target->ScreenToClient({p.x, p.y});
  TDragSteps::Over(target, DragControlsSource(), q, state, accept);
}

void DragControlsMoveTo(POINT p) {
  auto& d = DragControlsRun();
  d.last = p;
  TControl* target = DragControlsTargetAt(p);
  TDragState state = dsDragMove;
  if (target != d.target) {
    if (TControl* old = d.target) {
      bool ignored = false;
      DragControlsOver(old, p, dsDragLeave, ignored);
    }
    d.target = target;
    state = dsDragEnter;
  }
  bool accept = false;
  if (d.target) DragControlsOver(d.target, p, state, accept);
  d.accepted = accept;
  if (d.source) SetCursor(CursorHandle(accept ? d.source->DragCursor : crNoDrop));
}

void DragControlsStart() {
  auto& d = DragControlsRun();
  d.started = true;
  TDragObject* object = nullptr;
  TDragSteps::Start(d.source, object);
  if (!d.source) return;  // the handler ended it
  d.object = object;
  POINT p;
  GetCursorPos(&p);
  DragControlsMoveTo(p);
}

void DragControlsFinish(bool drop) {
  const TDragRun d = DragControlsRun();
  DragControlsRun() = {};  // first: releasing the capture must find no drag
  if (d.window && GetCapture() == d.window) ReleaseCapture();
  if (!d.started || !d.source) return;
  SetCursor(CursorHandle(crDefault));
  POINT p;
  GetCursorPos(&p);
  TObject* source = d.object ? static_cast<TObject*>(d.object) : d.source;
  TControl* target = drop && d.accepted ? d.target : nullptr;
  DragControlsEnding() = d.source;
  TPoint at{0, 0};
  if (target) {
    at = target->ScreenToClient({p.x, p.y});
    TDragSteps::Drop(target, source, at);
  } else if (d.target) {
    bool ignored = false;
    const TPoint q = d.target->ScreenToClient({p.x, p.y});
    TDragSteps::Over(d.target, source, q, dsDragLeave, ignored);
  }
  if (TControl* s = DragControlsEnding()) TDragSteps::End(s, target, at);
  DragControlsEnding() = nullptr;
}

HWND DragControlsWindow(TControl* c) {
  if (auto* w = dynamic_cast<TWinControl*>(c)) return w->Handle();
  return c->Parent() ? c->Parent()->Handle() : 0;
}
}  // namespace

void DragControlDestroyed(TControl* c) {
  auto& d = DragControlsRun();
  if (DragControlsEnding() == c) DragControlsEnding() = nullptr;
  if (d.target == c) d.target = nullptr, d.accepted = false;
  if (d.source != c) return;
  const HWND window = d.window;
  d = {};
  if (window && GetCapture() == window) ReleaseCapture();
}

void TControl::BeginDrag(bool immediate, int threshold) {
  auto& d = DragControlsRun();
  if (d.source || DragKind == dkDock) return;  // one drag at a time; docking is not built
  const HWND window = DragControlsWindow(this);
  if (!window) return;
  d.source = this;
  d.window = window;
  d.threshold = threshold < 0 ? kDefaultDragThreshold : threshold;
  GetCursorPos(&d.start);
  SetCapture(window);
  if (immediate) DragControlsStart();
}

void TControl::EndDrag(bool drop) {
  if (DragControlsRun().source == this) DragControlsFinish(drop);
}

bool TControl::Dragging() const {
  const auto& d = DragControlsRun();
  return d.source == this && d.started;
}

void TControl::DoStartDrag(TDragObject*& dragObject) {
  if (OnStartDrag) OnStartDrag(this, dragObject);
}
void TControl::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  accept = false;
  if (!OnDragOver) return;
  accept = true;
  OnDragOver(this, source, x, y, state, accept);
}
void TControl::DragDrop(TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}
void TControl::DoEndDrag(TObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);
}

bool TWinControl::DragMessage(TMessage& m) {
  auto& d = DragControlsRun();
  if (!d.source) return false;
  if (m.Msg == WM_KEYDOWN && m.WParam == VK_ESCAPE && d.started) {
    DragControlsFinish(false);
    return true;
  }
  if (!handle_ || handle_ != d.window) return false;
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  switch (m.Msg) {
    case WM_MOUSEMOVE:
      ::ClientToScreen(handle_, &p);
      if (!d.started) {
        if (std::abs(p.x - d.start.x) <= d.threshold && std::abs(p.y - d.start.y) <= d.threshold) return false;
        DragControlsStart();
        return true;
      }
      DragControlsMoveTo(p);
      return true;
    case WM_LBUTTONUP:
      if (!d.started) {  // released before the threshold: a plain click
        DragControlsRun() = {};
        return false;
      }
      ::ClientToScreen(handle_, &p);
      if (p.x != d.last.x || p.y != d.last.y) DragControlsMoveTo(p);
      if (DragControlsRun().source) DragControlsFinish(true);
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return d.started;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED: DragControlsFinish(false); return false;
    default: return false;
  }
}
