/*
 * Keeps the window classes and the tree of windows, and answers the calls that create, place,
 * show, search and destroy them. One static state owns the records; the tree itself is made of
 * handles, the parent's in the child and a topmost-first list in the parent, resolved through
 * FindWnd. Creation finds a class, links the new window and sends it the creation messages;
 * showing and moving end in SetWindowPos, which changes rectangle, stacking and visibility and
 * asks for repaints. A message can run a procedure that destroys windows, so after a send the
 * handle is what to keep, and a record pointer has to be looked up again.
 */
#include "WinWindows.h"
#include <dlfcn.h>
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include "WinButton.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindowDC.h"
#include "WinWindowState.h"
#include "WinX11.h"

namespace {
struct TWindowsState {
  std::map<HWND, std::unique_ptr<TWnd>> windows;  // in creation order, which broadcasts follow
  std::unordered_map<HWND, TWnd*> index;          // the same windows, for lookups on every message
  std::vector<std::shared_ptr<TWndClass>> classes;
  // Handles only count up, so the handle of a destroyed window is not given to a later one and a
  // stale handle finds nothing.
  HWND next = 0x10000;
  HWND desktop = 0;
  // On Windows too, atoms made for strings start at 0xC000, above the integer atoms.
  ATOM nextAtom = 0xC000;
  // Counts the windows placed by CW_USEDEFAULT, for their stagger.
  int cascade = 0;
  bool systemClasses = false;
};

TWindowsState& State() {
  static TWindowsState s;
  return s;
}

// The cast matters: toupper is undefined for negative values, which a plain char above 127 may be.
std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper((unsigned char)c));
  return s;
}

// A pointer value below 0x10000 is not an address but an atom number. Null passes this test too,
// so callers rule it out first.
bool IsAtom(const char* name) { return uintptr_t(name) < 0x10000; }

// Names given as atoms are kept as "#n", as Windows spells them.
std::string NameKey(const char* name) {
  if (!name) return "";
  if (IsAtom(name)) {
    // Atom 49152 becomes "#49152", the same key that the text "#49152" gives.
    std::string key = std::to_string(uintptr_t(name));
    key.insert(key.begin(), '#');
    return key;
  }
  return Upper(name);
}

// An atom is compared with the number handed out at registration, a text with the name in upper
// case, so "Edit" and "EDIT" are one class.
bool NameMatches(const TWndClass& cls, const char* name) {
  return IsAtom(name) ? cls.atom == ATOM(uintptr_t(name)) : Upper(cls.name) == Upper(name);
}

// Each module registers its own classes, as Windows keeps them: the module's
// own first, then the global ones (CS_GLOBALCLASS) of any module.
void RegisterSystemClasses();

// Without orGlobal only the module's own classes count. Registering and unregistering use that, so
// a module can register a class under the name of another module's global one, and its own then
// wins the lookup.
std::shared_ptr<TWndClass> FindClass(const char* name, HINSTANCE instance, bool orGlobal = true) {
  if (!name) return nullptr;
  // Must come before the search, or the first lookup of a system class would miss it.
  RegisterSystemClasses();
  auto& classes = State().classes;
  for (auto& cls : classes)
    if (cls->instance == instance && NameMatches(*cls, name)) return cls;
  if (orGlobal)
    for (auto& cls : classes)
      if ((cls->style & CS_GLOBALCLASS) && NameMatches(*cls, name)) return cls;
  return nullptr;
}

// The index holds plain pointers into records owned by the map. They stay valid while either
// container grows, because each record sits in its own allocation until FreeWnd erases it.
TWnd& NewWnd() {
  auto& s = State();
  auto w = std::make_unique<TWnd>();
  w->handle = s.next++;
  w->thread = std::this_thread::get_id();
  // The reference is taken before the pointer is moved into the map.
  TWnd& ref = *w;
  s.index[w->handle] = &ref;
  s.windows[w->handle] = std::move(w);
  return ref;
}

// The desktop is a window without class, procedure or parent, made when first asked for. Its
// handle is therefore not a fixed number: a window from AllocateHWnd may have come earlier.
void MakeDesktop() {
  auto& s = State();
  if (s.desktop) return;
  TWnd& d = NewWnd();
  d.style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  d.rect = d.client = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  d.text = "";
  s.desktop = d.handle;
}

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

// A message-only window has no parent record and is in no child list, so nothing happens for it.
void Unlink(TWnd& w) {
  if (TWnd* p = FindWnd(w.parent)) std::erase(p->children, w.handle);
}

// Topmost top-level windows stay above the others.
void LinkAt(TWnd& w, HWND after) {
  TWnd* p = FindWnd(w.parent);
  if (!p) return;
  auto& c = p->children;
  // Taken out before the position is sought, so that the window does not count itself and the
  // erase cannot spoil the iterator found below.
  std::erase(c, w.handle);
  auto topmost = [](HWND h) {
    TWnd* x = FindWnd(h);
    return x && (x->exStyle & WS_EX_TOPMOST);
  };
  auto it = c.begin();
  if (after == HWND_BOTTOM) it = c.end();
  else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) it = c.begin();
  else {
    auto f = std::find(c.begin(), c.end(), after);
    // Placed directly below the given sibling; a handle that is not a sibling counts as the top.
    it = f == c.end() ? c.begin() : f + 1;
  }
  if (IsTopLevel(w)) {
    // The wanted place is bent to the border between the two groups. With two topmost and two
    // plain windows, a plain one sent to the top goes from place 0 to 2, and a topmost one sent to
    // the bottom from 4 to 2.
    auto firstPlain = std::find_if(c.begin(), c.end(), [&](HWND h) { return !topmost(h); });
    size_t at = size_t(it - c.begin()), plain = size_t(firstPlain - c.begin());
    if (w.exStyle & WS_EX_TOPMOST) at = std::min(at, plain);
    else at = std::max(at, plain);
    it = c.begin() + long(at);
  }
  c.insert(it, w.handle);
}

// Asks the window's procedure for the client area. The first rectangle goes in as the new window
// rectangle and comes back as the client rectangle, both in the parent's client coordinates; the
// old pair is there for a procedure that wants to compare.
RECT ClientFromNcCalcSize(HWND h, const RECT& window, const RECT& oldWindow, const RECT& oldClient, bool valid) {
  NCCALCSIZE_PARAMS p{};
  p.rgrc[0] = window;
  p.rgrc[1] = oldWindow;
  p.rgrc[2] = oldClient;
  SendMessageA(h, WM_NCCALCSIZE, valid ? 1 : 0, LPARAM(&p));
  RECT c = p.rgrc[0];
  // A window smaller than its frame gets an empty client area, not a negative one: from 0 to 4
  // with edges of 3, left is 3 and right 1, so right is raised to 3.
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

void DestroyTree(HWND h);

void FreeWnd(HWND h) {
  auto& s = State();
  auto it = s.windows.find(h);
  if (it == s.windows.end()) return;
  if (it->second->region) DeleteObject(it->second->region);  // the window owned it
  // Unlinking needs the record, so it comes first; the index entry goes before the record it
  // points to.
  Unlink(*it->second);
  s.index.erase(h);
  s.windows.erase(it);
}
}  // namespace

// ---- internal lookups ----
TWnd* FindWnd(HWND h) {
  // Handle 0 and HWND_MESSAGE have no record and give nullptr, which is what ends the walks up the
  // tree.
  auto& s = State();
  auto it = s.index.find(h);
  return it == s.index.end() ? nullptr : it->second;
}

HWND DesktopHandle() {
  MakeDesktop();
  return State().desktop;
}

// Decided by the parent, not by WS_CHILD, so a child moved to the desktop counts as top-level. The
// desktop itself does not, as its parent is 0.
bool IsTopLevel(const TWnd& w) { return w.parent == DesktopHandle(); }
bool IsMessageOnly(const TWnd& w) { return w.parent == HWND_MESSAGE; }

// Adds up the client offsets on the way to the desktop. A client area at (104, 130) on the screen
// with a child whose client area is at (10, 20) in it gives (114, 150). An unknown handle gives
// (0, 0).
POINT ClientOriginOnScreen(HWND h) {
  POINT p{0, 0};
  for (TWnd* w = FindWnd(h); w && w->handle != DesktopHandle(); w = FindWnd(w->parent)) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

POINT WindowOriginOnScreen(HWND h) {
  TWnd* w = FindWnd(h);
  if (!w) return {0, 0};
  // The window rectangle is kept in the parent's client coordinates, so the parent's client origin
  // is the base.
  POINT p = ClientOriginOnScreen(w->parent);
  return {p.x + w->rect.left, p.y + w->rect.top};
}

// Gives 0 for the desktop, for message-only windows and for anything below them, since none of
// these has a surface.
HWND TopLevelOf(HWND h) {
  TWnd* w = FindWnd(h);
  while (w && !IsTopLevel(*w) && !IsMessageOnly(*w)) w = FindWnd(w->parent);
  return w && IsTopLevel(*w) ? w->handle : 0;
}

// The walk must reach the desktop through visible windows; a chain that ends elsewhere is not on
// screen.
bool ShownOnScreen(HWND h) {
  for (TWnd* w = FindWnd(h); w; w = FindWnd(w->parent)) {
    if (!(w->style & WS_VISIBLE) || IsMessageOnly(*w)) return false;
    if (w->handle == DesktopHandle()) return true;
  }
  return false;
}

std::vector<HWND> WindowsInPaintOrder() {
  std::vector<HWND> out;
  // The lambda receives itself as an argument, as it has no name of its own to recurse by.
  auto walk = [&](auto& self, HWND h) -> void {
    TWnd* w = FindWnd(h);
    if (!w) return;
    // Children are listed topmost first, so the reverse walk gives the bottom one first and later
    // windows paint over it.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
      out.push_back(*it);
      self(self, *it);
    }
  };
  walk(walk, DesktopHandle());
  return out;
}

namespace {
// Window rectangle of a window in its top-level window's coordinates.
RECT OnSurface(HWND h, const RECT& inParent, HWND parent) {
  // Pixel (0, 0) of a surface is the corner of the top-level window's frame, not of its client
  // area. With the frame at (100, 100) and the client area at (104, 130), a child at (10, 20) lies
  // at (14, 50).
  POINT top = WindowOriginOnScreen(TopLevelOf(h));
  POINT p = ClientOriginOnScreen(parent);
  return RectOffset(inParent, p.x - top.x, p.y - top.y);
}

// What of a window's rectangle (in its parent's client coordinates) its
// region leaves, on the top-level surface.
TRectSet ShapeOnSurface(const TWnd& w) {
  TRectSet set(OnSurface(w.handle, w.rect, w.parent));
  if (!w.region) return set;
  // A copy is shifted, because the window's own shape has to stay in window coordinates.
  TRectSet shape = w.shape;
  const RECT origin = OnSurface(w.handle, w.rect, w.parent);
  shape.Offset(origin.left, origin.top);
  set.Intersect(shape);
  return set;
}

// Clips a set on a top-level surface to what of window h's own rectangle
// (whole, or client) the ancestors, their regions and the siblings leave.
// With clipSiblings the window's own siblings above it clip whatever its style.
void ClipByTree(TRectSet& set, HWND h, bool clipSiblings) {
  TWnd* w = FindWnd(h);
  // Each round cuts by one window's region, its parent's client area and the siblings above it,
  // then moves up to the parent. The walk ends at the top-level window: other top-level windows
  // have surfaces of their own and take nothing from this one.
  while (w && !IsTopLevel(*w)) {
    if (w->region) set.Intersect(ShapeOnSurface(*w));
    TWnd* p = FindWnd(w->parent);
    if (!p) break;
    set.Intersect(OnSurface(p->handle, p->client, p->parent));
    if ((w->style & WS_CLIPSIBLINGS) || (clipSiblings && w->handle == h))
      for (HWND s : p->children) {
        if (s == w->handle) break;  // siblings above come first
        TWnd* sw = FindWnd(s);
        if (!sw || !(sw->style & WS_VISIBLE)) continue;
        const TRectSet shape = ShapeOnSurface(*sw);
        for (const RECT& r : shape.Rects()) set.Subtract(r);
      }
    w = p;
  }
}

// Takes the visible children out of the set. A child with a region takes out only its shape, so
// the parent still paints the corners that the shape leaves open.
void ClipChildren(TRectSet& set, const TWnd& w) {
  for (HWND c : w.children) {
    TWnd* cw = FindWnd(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    const TRectSet shape = ShapeOnSurface(*cw);
    for (const RECT& r : shape.Rects()) set.Subtract(r);
  }
}
}  // namespace

TRectSet VisibleClientOnSurface(HWND h, bool clipChildren, bool clipSiblings) {
  TWnd* w = FindWnd(h);
  // An empty set means that nothing may be drawn, which is right for a hidden window or one below
  // a hidden parent.
  if (!w || !ShownOnScreen(h)) return {};
  TRectSet set(OnSurface(h, w->client, w->parent));
  ClipByTree(set, h, clipSiblings);
  if (clipChildren) ClipChildren(set, *w);
  return set;
}

TRectSet VisibleWindowOnSurface(HWND h, bool clipChildren, bool clipSiblings) {
  TWnd* w = FindWnd(h);
  if (!w || !ShownOnScreen(h)) return {};
  // Starts from the whole window rectangle, so that the frame can be drawn too; the clipping is
  // that of the client version.
  TRectSet set(OnSurface(h, w->rect, w->parent));
  ClipByTree(set, h, clipSiblings);
  if (clipChildren) ClipChildren(set, *w);
  return set;
}

namespace {
// A module that made a window and never destroyed it (a never-destroyed
// object of an unloaded plug-in) leaves a procedure that is nowhere now.
bool ProcedureLoaded(WNDPROC proc) {
  Dl_info info;
  // dladdr answers nonzero only for an address inside a loaded module. A procedure in memory made
  // at run time would thus count as gone.
  return proc && dladdr(reinterpret_cast<void*>(proc), &info) != 0;
}
}  // namespace

void BroadcastSystemChange(UINT message, WPARAM wParam, LPARAM lParam, bool repaint) {
  // The handles are gathered first, since a receiver may create or destroy windows and so change
  // the map being walked.
  std::vector<HWND> topLevel, hidden;
  for (auto& [h, w] : State().windows) {
    // A message-only window without a class is one made by AllocateHWnd.
    if (IsTopLevel(*w)) topLevel.push_back(h);
    else if (!w->cls && IsMessageOnly(*w)) hidden.push_back(h);
  }
  // A receiver may destroy windows: each is looked up again before it hears.
  for (const auto* list : {&topLevel, &hidden})
    for (HWND h : *list)
      if (TWnd* w = FindWnd(h); w && ProcedureLoaded(w->proc)) SendMessageA(h, message, wParam, lParam);
  // Repainting waits until the receivers have heard, so that they can take over the new settings
  // before they are asked to paint.
  if (repaint)
    for (HWND h : topLevel)
      if (FindWnd(h)) RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// ---- classes ----
namespace {
// The system's own classes, there for every module before any looks one up.
void RegisterSystemClasses() {
  if (State().systemClasses) return;
  // Set before registering, because RegisterClassExA looks the name up and FindClass comes back
  // here; otherwise the two would call each other without end.
  State().systemClasses = true;
  // The global style lets modules find this class although its instance is null. Each button
  // window gets room for one LONG_PTR of its own.
  const WNDCLASSEXA button{sizeof(WNDCLASSEXA),
                           CS_GLOBALCLASS | CS_DBLCLKS,
                           ButtonWindowProc,
                           0,
                           int(sizeof(LONG_PTR)),
                           nullptr,
                           0,
                           IDC_ARROW,
                           0,
                           nullptr,
                           kButtonClassName,
                           0};
  RegisterClassExA(&button);
}
}  // namespace

ATOM RegisterClassExA(const WNDCLASSEXA* c) {
  if (!c || !c->lpszClassName) return 0;
  if (FindClass(c->lpszClassName, c->hInstance, false)) return 0;  // already registered by this module
  auto cls = std::make_shared<TWndClass>();
  cls->atom = State().nextAtom++;
  // A copy is kept, so the caller's string need not outlive the call.
  cls->name = IsAtom(c->lpszClassName) ? NameKey(c->lpszClassName) : c->lpszClassName;
  cls->style = c->style;
  cls->proc = c->lpfnWndProc;
  // Negative sizes count as none.
  cls->clsExtra = std::max(0, c->cbClsExtra);
  cls->wndExtra = std::max(0, c->cbWndExtra);
  cls->instance = c->hInstance;
  cls->icon = c->hIcon;
  cls->iconSmall = c->hIconSm;
  cls->cursor = c->hCursor;
  cls->background = c->hbrBackground;
  cls->menuName = c->lpszMenuName && !IsAtom(c->lpszMenuName) ? c->lpszMenuName : "";
  // These zeroed bytes belong to the class and are shared by its windows, unlike wndExtra, which
  // each window gets for itself.
  cls->extra.assign(size_t(cls->clsExtra), 0);
  State().classes.push_back(cls);
  return cls->atom;
}

ATOM RegisterClassA(const WNDCLASSA* c) {
  if (!c) return 0;
  // The older record has no size and no small icon; both are filled in and the call is passed on.
  WNDCLASSEXA x{sizeof(WNDCLASSEXA), c->style,        c->lpfnWndProc,   c->cbClsExtra,
                c->cbWndExtra,       c->hInstance,    c->hIcon,         c->hCursor,
                c->hbrBackground,    c->lpszMenuName, c->lpszClassName, 0};
  return RegisterClassExA(&x);
}

BOOL UnregisterClassA(const char* name, HINSTANCE instance) {
  // Only the module's own class can go, not a global one it merely sees.
  auto cls = FindClass(name, instance, false);
  if (!cls) return 0;
  for (auto& [h, w] : State().windows)
    if (w->cls == cls) return 0;  // windows of the class still exist
  std::erase(State().classes, cls);
  return 1;
}

// Success is reported by the class atom, which is not 0. The name written to the record is the
// caller's own pointer, so it lives as long as the caller's string does.
BOOL GetClassInfoExA(HINSTANCE instance, const char* name, WNDCLASSEXA* out) {
  auto c = FindClass(name, instance);
  if (!c || !out) return 0;
  *out = {sizeof(WNDCLASSEXA), c->style,      c->proc, c->clsExtra, c->wndExtra, c->instance, c->icon,
          c->cursor,           c->background, nullptr, name,        c->iconSmall};
  return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, const char* name, WNDCLASSA* out) {
  WNDCLASSEXA x;
  if (!out || !GetClassInfoExA(instance, name, &x)) return 0;
  *out = {x.style, x.lpfnWndProc, x.cbClsExtra,    x.cbWndExtra, x.hInstance,
          x.hIcon, x.hCursor,     x.hbrBackground, nullptr,      name};
  return 1;
}

int GetClassNameA(HWND h, char* name, int size) {
  TWnd* w = FindWnd(h);
  if (!w || !name || size <= 0) return 0;
  std::string n = w->cls ? w->cls->name : (h == DesktopHandle() ? "#32769" : "Message");
  // One byte is kept for the terminator: "Button" into a buffer of 4 gives "But" and the answer 3.
  size_t len = std::min(n.size(), size_t(size - 1));
  std::memcpy(name, n.data(), len);
  name[len] = 0;
  return int(len);
}

uintptr_t GetClassLongPtrA(HWND h, int index) {
  TWnd* w = FindWnd(h);
  if (!w || !w->cls) return 0;
  TWndClass& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return c.background;
    case GCLP_HCURSOR: return c.cursor;
    case GCLP_HICON: return c.icon;
    case GCLP_HICONSM: return c.iconSmall;
    case GCLP_HMODULE: return uintptr_t(c.instance);
    case GCL_CBWNDEXTRA: return uintptr_t(c.wndExtra);
    case GCL_CBCLSEXTRA: return uintptr_t(c.clsExtra);
    case GCLP_WNDPROC: return uintptr_t(c.proc);
    case GCL_STYLE: return c.style;
  }
  // Indexes from 0 up address the class's extra bytes. The whole value must fit: with 12 bytes and
  // 8-byte values, 4 is the last index that works. It is copied bytewise because the place need
  // not be aligned.
  if (index >= 0 && size_t(index) + sizeof(uintptr_t) <= c.extra.size()) {
    uintptr_t v;
    std::memcpy(&v, &c.extra[size_t(index)], sizeof v);
    return v;
  }
  return 0;
}

// Changes the class and so what its windows share. A new procedure reaches only windows created
// later, since each window copied the procedure when it was made.
uintptr_t SetClassLongPtrA(HWND h, int index, LONG_PTR value) {
  TWnd* w = FindWnd(h);
  if (!w || !w->cls) return 0;
  // Read before the switch overwrites it, as the answer is the former value.
  uintptr_t old = GetClassLongPtrA(h, index);
  TWndClass& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = HBRUSH(value); break;
    case GCLP_HCURSOR: c.cursor = HCURSOR(value); break;
    case GCLP_HICON: c.icon = HICON(value); break;
    case GCLP_HICONSM: c.iconSmall = HICON(value); break;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = UINT(value); break;
    default:
      if (index >= 0 && size_t(index) + sizeof(uintptr_t) <= c.extra.size())
        std::memcpy(&c.extra[size_t(index)], &value, sizeof value);
      else return 0;
  }
  return old;
}

// ---- creation and destruction ----
HWND AllocateHWnd(WNDPROC proc, LPARAM userData) {
  // The window gets no class, and that marks it later: broadcasts find it by this, and it is
  // destroyed without messages. No creation messages are sent either.
  TWnd& w = NewWnd();
  w.parent = HWND_MESSAGE;
  w.proc = proc;
  w.userData = userData;
  return w.handle;
}

// The class and parent are checked before a record exists, so a refusal leaves nothing behind.
// Then come WM_GETMINMAXINFO for top-level windows, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_SIZE, WM_MOVE, the notice to the parents, and showing last. A 0 from WM_NCCREATE or a -1 from
// WM_CREATE destroys the window, and the caller gets 0.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  auto cls = FindClass(className, instance);
  if (!cls) return 0;
  HWND desktop = DesktopHandle();
  bool child = style & WS_CHILD;
  if (child && !FindWnd(parent)) return 0;
  if (parent && parent != HWND_MESSAGE && !FindWnd(parent)) return 0;
  TWnd& w = NewWnd();
  HWND h = w.handle;
  w.cls = cls;
  // The window's own copy, so replacing it later subclasses this window alone.
  w.proc = cls->proc;
  w.style = style & ~WS_VISIBLE;  // shown at the end, once created
  w.exStyle = exStyle;
  if (!child && !(style & WS_POPUP) && parent != HWND_MESSAGE) w.style |= WS_CLIPSIBLINGS;
  w.instance = instance;
  w.extra.assign(size_t(cls->wndExtra), 0);
  // For a child window the menu argument carries the control's id.
  if (parent == HWND_MESSAGE) w.parent = HWND_MESSAGE;
  else if (child) w.parent = parent, w.id = LONG_PTR(menu);
  else {
    w.parent = desktop;
    // An owner is a root window; when a child is named, the root above it is taken.
    w.owner = parent ? GetAncestor(parent, GA_ROOT) : 0;
  }
  if (!child) {
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // A default x makes y default as well. Each such window is put 26 further right and down, so
    // the third is at 52, and the ninth starts again at the corner.
    if (x == CW_USEDEFAULT) {
      int step = 26 * (State().cascade++ % 8);
      x = work.left + step, y = work.top + step;
    }
    // The default width decides for the height too: a work area of 1600 by 1000 gives 1200 by 750.
    if (width == CW_USEDEFAULT) width = Width(work) * 3 / 4, height = Height(work) * 3 / 4;
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  // Linked before the first message, so the procedure already finds the window in the tree.
  LinkAt(w, HWND_TOP);
  // The record takes its numbers in the order height, width, y, x, and by now they are the
  // resolved ones, not CW_USEDEFAULT.
  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, LONG(style), windowName, className, exStyle};
  if (!child && w.parent == desktop) {
    MINMAXINFO mm{};
    SendMessageA(h, WM_GETMINMAXINFO, 0, LPARAM(&mm));
  }
  FindWnd(h)->rect = {x, y, x + width, y + height};
  if (!SendMessageA(h, WM_NCCREATE, 0, LPARAM(&cs))) {
    DestroyTree(h);
    return 0;
  }
  // The client area can be asked for only once WM_NCCREATE has accepted the window.
  if (TWnd* p = FindWnd(h)) p->client = ClientFromNcCalcSize(h, p->rect, p->rect, p->rect, false);
  if (SendMessageA(h, WM_CREATE, 0, LPARAM(&cs)) == -1) {
    DestroyTree(h);
    return 0;
  }
  if (!FindWnd(h)) return 0;
  TWnd* p = FindWnd(h);
  SendMessageA(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Width(p->client), Height(p->client)));
  p = FindWnd(h);
  if (p) SendMessageA(h, WM_MOVE, 0, MAKELPARAM(p->client.left, p->client.top));
  // The notice climbs to the first ancestor that is not a child or wants no such notices; that one
  // still hears it.
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    for (HWND a = parent; TWnd* aw = FindWnd(a); a = aw->parent) {
      SendMessageA(a, WM_PARENTNOTIFY, MAKELPARAM(WM_CREATE, int(LONG_PTR(menu))), LPARAM(h));
      if (!(aw->style & WS_CHILD) || (aw->exStyle & WS_EX_NOPARENTNOTIFY)) break;
    }
  // As the visible bit was held back above, ShowWindow sees a change and sends WM_SHOWWINDOW.
  if ((style & WS_VISIBLE) && FindWnd(h)) ShowWindow(h, (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  return FindWnd(h) ? h : 0;
}

namespace {
void DestroyTree(HWND h) {
  TWnd* w = FindWnd(h);
  // A procedure may call DestroyWindow again from within WM_DESTROY; the mark makes the second
  // call do nothing.
  if (!w || w->destroying) return;
  w->destroying = true;
  // AllocateHWnd's windows hear nothing of their end, as the class library's
  // own deallocation detaches the procedure first.
  if (!w->cls) {
    TimersForgetWindow(h);
    QueueForgetWindow(h);
    InputForgetWindow(h);
    FreeWnd(h);
    return;
  }
  // Owned windows go first, then the window is told, parent before children.
  if (IsTopLevel(*w)) {
    // Collected first, since destroying them erases entries from the map being walked.
    std::vector<HWND> owned;
    for (auto& [k, o] : State().windows)
      if (o->owner == h) owned.push_back(k);
    for (HWND o : owned) DestroyWindow(o);
  }
  bool top = IsTopLevel(*w);
  // Hidden while the record is whole, so the parent is asked to repaint the place that becomes
  // free.
  if ((w->style & WS_VISIBLE) && !IsMessageOnly(*w))
    SetWindowPos(h, 0, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InputForgetWindow(h);
  SendMessageA(h, WM_DESTROY, 0, 0);
  // A copy, because each destroyed child takes itself out of the parent's list.
  std::vector<HWND> kids = FindWnd(h) ? FindWnd(h)->children : std::vector<HWND>{};
  for (HWND c : kids) DestroyTree(c);
  SendMessageA(h, WM_NCDESTROY, 0, 0);
  // The other units let go only after WM_NCDESTROY, the last message, and the record goes last
  // because the procedure may still use the handle until then.
  PaintForgetWindow(h);
  TimersForgetWindow(h);
  QueueForgetWindow(h);
  if (top) WinGdi_DropWindowSurface(h);
  FreeWnd(h);
}
}  // namespace

BOOL DestroyWindow(HWND h) {
  TWnd* w = FindWnd(h);
  if (!w || h == DesktopHandle() || w->destroying) return 0;
  // The parent hears of it first, while the child and its id can still be looked up.
  if ((w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageA(w->parent, WM_PARENTNOTIFY, MAKELPARAM(WM_DESTROY, int(w->id)), LPARAM(h));
  DestroyTree(h);
  return 1;
}

BOOL IsWindow(HWND h) { return FindWnd(h) ? 1 : 0; }

LPARAM GetWindowUserData(HWND h) {
  TWnd* w = FindWnd(h);
  return w ? w->userData : 0;
}

// ---- the tree ----
HWND GetDesktopWindow() { return DesktopHandle(); }

// A child answers with its parent, a popup with its owner; an overlapped window gives 0 even when
// it has an owner.
HWND GetParent(HWND h) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  if (w->style & WS_CHILD) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : 0;
}

HWND SetParent(HWND h, HWND parent) {
  TWnd* w = FindWnd(h);
  HWND desktop = DesktopHandle();
  // No parent means the desktop.
  if (!parent) parent = desktop;
  TWnd* p = FindWnd(parent);
  // A window cannot go below itself or one of its own descendants, which would close the tree into
  // a ring.
  if (!w || !p || h == desktop || parent == h || IsChild(h, parent)) return 0;
  HWND old = w->parent;
  bool shown = w->style & WS_VISIBLE;
  // Hidden for the move, so that the old place is repainted and showing it again paints the new
  // one.
  if (shown) ShowWindow(h, SW_HIDE);
  Unlink(*w);
  // Has to be asked before the parent changes, because the test reads the parent. The former
  // top-level window will draw on another surface.
  if (IsTopLevel(*w)) WinGdi_DropWindowSurface(h);
  w->parent = parent;
  LinkAt(*w, HWND_TOP);
  if (shown) ShowWindow(h, SW_SHOWNA);
  return old;
}

HWND GetAncestor(HWND h, UINT flags) {
  TWnd* w = FindWnd(h);
  if (!w || h == DesktopHandle()) return 0;
  // The real parent, which for a top-level window is the desktop, unlike what GetParent says.
  if (flags == GA_PARENT) return w->parent == HWND_MESSAGE ? 0 : w->parent;
  HWND r = h;
  if (flags == GA_ROOT || flags == GA_ROOTOWNER) {
    // A child re-parented to the desktop is a root of its own.
    while (TWnd* x = FindWnd(r)) {
      if (!(x->style & WS_CHILD) || !FindWnd(x->parent) || x->parent == DesktopHandle()) break;
      r = x->parent;
    }
    // From the root the way goes on through owners only, to the first window without one.
    if (flags == GA_ROOTOWNER)
      while (TWnd* x = FindWnd(r)) {
        if (!x->owner) break;
        r = x->owner;
      }
  }
  return r;
}

HWND GetWindow(HWND h, UINT cmd) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  if (cmd == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  if (cmd == GW_OWNER) return w->owner;
  TWnd* p = FindWnd(w->parent);
  if (!p) return 0;
  auto& c = p->children;
  auto it = std::find(c.begin(), c.end(), h);
  // The list runs from top to bottom, so the next window lies below this one and the previous one
  // above it; at either end the answer is 0.
  switch (cmd) {
    case GW_HWNDFIRST: return c.front();
    case GW_HWNDLAST: return c.back();
    case GW_HWNDNEXT: return it + 1 < c.end() ? *(it + 1) : 0;
    case GW_HWNDPREV: return it > c.begin() ? *(it - 1) : 0;
  }
  return 0;
}

HWND GetTopWindow(HWND h) { return GetWindow(h ? h : DesktopHandle(), GW_CHILD); }

// Looks upwards through WS_CHILD windows at whatever depth. An owned popup is no child of its
// owner, and a window is not its own child.
BOOL IsChild(HWND parent, HWND h) {
  for (TWnd* w = FindWnd(h); w && (w->style & WS_CHILD); w = FindWnd(w->parent))
    if (w->parent == parent) return 1;
  return 0;
}

HWND FindWindowA(const char* className, const char* windowName) {
  TWnd* d = FindWnd(DesktopHandle());
  // Searches top-level windows from the topmost down. A null name matches whatever is there; class
  // names ignore case, titles do not.
  for (HWND h : d->children) {
    TWnd* w = FindWnd(h);
    if (className && (!w->cls || NameKey(className) != NameKey(w->cls->name.c_str()))) continue;
    if (windowName && w->text != windowName) continue;
    return h;
  }
  return 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  TWnd* d = FindWnd(dialog);
  if (!d) return 0;
  // Direct children only; when ids repeat, the topmost child wins.
  for (HWND c : d->children)
    if (FindWnd(c)->id == id) return c;
  return 0;
}

int GetDlgCtrlID(HWND h) {
  TWnd* w = FindWnd(h);
  return w && (w->style & WS_CHILD) ? int(w->id) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM data) {
  if (!proc) return 0;
  // The descendants are listed before the first call, each parent ahead of its children, so the
  // callback may change the tree. Those gone by their turn are skipped, and a 0 from the callback
  // ends the round.
  std::vector<HWND> all;
  auto walk = [&](auto& self, HWND h) -> void {
    TWnd* w = FindWnd(h);
    if (!w) return;
    for (HWND c : w->children) {
      all.push_back(c);
      self(self, c);
    }
  };
  walk(walk, parent ? parent : DesktopHandle());
  for (HWND c : all)
    if (FindWnd(c) && !proc(c, data)) break;
  return 1;
}

// ---- showing and placing ----
BOOL IsWindowVisible(HWND h) { return ShownOnScreen(h) ? 1 : 0; }
BOOL IsIconic(HWND h) {
  TWnd* w = FindWnd(h);
  return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}
BOOL IsZoomed(HWND h) {
  TWnd* w = FindWnd(h);
  return w && (w->style & WS_MAXIMIZE) ? 1 : 0;
}

// Settles the style bits and the rectangle for the command, then leaves the change to
// SetWindowPos. The answer is whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND h, int cmd) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  bool was = w->style & WS_VISIBLE;
  bool show = cmd != SW_HIDE;
  bool activate = !(w->style & WS_CHILD) && !(cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE ||
                                              cmd == SW_SHOWMINNOACTIVE || cmd == SW_HIDE || cmd == SW_MINIMIZE);
  UINT flags = SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE);
  RECT r = w->rect;
  // Only a window not yet maximized comes here; a second time, the normal rectangle would be
  // overwritten with the work area.
  if (cmd == SW_SHOWMAXIMIZED && !(w->style & WS_MAXIMIZE)) {
    if (!(w->style & WS_MINIMIZE)) w->normal = w->rect;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  } else if ((cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) && (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
    // Restored, a maximized window goes back to where it was before.
    if ((w->style & WS_MAXIMIZE) && !RectEmpty(w->normal)) r = w->normal;
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
  } else if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE) {
    // Minimizing changes only the style here; the rectangle stays as it was.
    w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  }
  // Sent only when visibility really changes, and before it does.
  if (show != was) {
    SendMessageA(h, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!FindWnd(h)) return was;
  }
  flags |= show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(h, 0, r.left, r.top, Width(r), Height(r), flags);
  return was ? 1 : 0;
}

// Answers whether the window was disabled before the call.
BOOL EnableWindow(HWND h, BOOL enable) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  bool wasDisabled = w->style & WS_DISABLED;
  // Nothing to change, so no message: enabling an enabled window ends here.
  if (bool(enable) == !wasDisabled) return wasDisabled;
  if (enable) w->style &= ~WS_DISABLED;
  else {
    w->style |= WS_DISABLED;
    // The input unit follows before the window hears WM_ENABLE.
    InputWindowDisabled(h);
  }
  SendMessageA(h, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND h) {
  TWnd* w = FindWnd(h);
  return w && !(w->style & WS_DISABLED) ? 1 : 0;
}

// Offers the new position to the window, stores rectangle and client area, restacks, sets
// visibility, asks for repaints, activates, and reports the outcome. Flags switch single steps
// off.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
  TWnd* w = FindWnd(h);
  if (!w || h == DesktopHandle()) return 0;
  WINDOWPOS wp{h, after, x, y, std::max(0, cx), std::max(0, cy), flags};
  // Parts that stay are filled with the present values, so the receiver of WM_WINDOWPOSCHANGING
  // sees a complete position.
  if (flags & SWP_NOMOVE) wp.x = w->rect.left, wp.y = w->rect.top;
  if (flags & SWP_NOSIZE) wp.cx = Width(w->rect), wp.cy = Height(w->rect);
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageA(h, WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
  if (!(w = FindWnd(h))) return 0;
  // The receiver may have altered the record, so the new rectangle is built from it and not from
  // the arguments.
  RECT oldRect = w->rect, oldClient = w->client;
  RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  // Taken before anything changes; the repaints below depend on how it was.
  bool wasShown = ShownOnScreen(h);
  bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
  bool sized = Width(newRect) != Width(oldRect) || Height(newRect) != Height(oldRect);
  // The part of the parent that the window covered is redrawn when it leaves.
  auto exposeOld = [&] {
    // A top-level window covers nobody's pixels, having a surface of its own.
    if (wasShown && !IsTopLevel(*w) && !(wp.flags & SWP_NOREDRAW)) {
      RedrawWindow(w->parent, &oldRect, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
  };
  if (moved || sized || (wp.flags & SWP_FRAMECHANGED)) {
    if (moved || sized) exposeOld();
    w->rect = newRect;
    w->client = ClientFromNcCalcSize(h, newRect, oldRect, oldClient, true);
    if (!(w = FindWnd(h))) return 0;
  }
  if (!(wp.flags & SWP_NOZORDER)) {
    if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    // A copy of the old order, so that a restacking that changes nothing causes no repaint.
    const std::vector<HWND> before = FindWnd(w->parent) ? FindWnd(w->parent)->children : std::vector<HWND>{};
    LinkAt(*w, wp.hwndInsertAfter);
    // Siblings share the parent's pixels: a new stacking redraws where the window lies.
    TWnd* p = FindWnd(w->parent);
    if (p && p->children != before && wasShown && !IsTopLevel(*w) && !(wp.flags & SWP_NOREDRAW))
      RedrawWindow(w->parent, &w->rect, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  // Set only on the way from hidden to shown, and so before the visible bit is set on the next
  // line.
  if ((wp.flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) w->shownInactive = wp.flags & SWP_NOACTIVATE;
  if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (wp.flags & SWP_HIDEWINDOW) {
    if (w->style & WS_VISIBLE) exposeOld();
    w->style &= ~WS_VISIBLE;
    InputWindowHidden(h);
  }
  bool shown = ShownOnScreen(h);
  // No pixels are carried along, so a window that appeared, moved or changed size is redrawn with
  // its frame and children.
  if (shown && !(wp.flags & SWP_NOREDRAW) && (!wasShown || moved || sized || (wp.flags & SWP_FRAMECHANGED)))
    RedrawWindow(h, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  // Showing a top-level window activates it unless forbidden; without showing, restacking a
  // visible one does so too.
  if ((wp.flags & SWP_SHOWWINDOW) && !(wp.flags & SWP_NOACTIVATE) && IsTopLevel(*w)) SetActiveWindow(h);
  else if (!(wp.flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && IsTopLevel(*w) && shown) SetActiveWindow(h);
  if (!(w = FindWnd(h))) return 1;
  if (moved || sized || (wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) ||
      !(wp.flags & SWP_NOZORDER)) {
    // Reports what was really done. ShowWindow passes the unchanged rectangle without SWP_NOMOVE
    // or SWP_NOSIZE, yet the receiver finds both set and can skip its layout work.
    WINDOWPOS done{h, wp.hwndInsertAfter, w->rect.left, w->rect.top, Width(w->rect), Height(w->rect), wp.flags};
    if (!moved) done.flags |= SWP_NOMOVE;
    if (!sized) done.flags |= SWP_NOSIZE;
    SendMessageA(h, WM_WINDOWPOSCHANGED, 0, LPARAM(&done));
  }
  return 1;
}

BOOL MoveWindow(HWND h, int x, int y, int cx, int cy, BOOL repaint) {
  return SetWindowPos(h, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Activation is not forbidden here, so a visible top-level window becomes active as well.
BOOL BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

bool ShowsAsPopup(HWND h) {
  TWnd* w = FindWnd(h);
  if (!w || !IsTopLevel(*w)) return false;
  // WS_CAPTION is two bits, one of which is the plain border; only both together mean a title bar.
  if ((w->style & WS_CAPTION) == WS_CAPTION) return false;
  return (w->style & (WS_POPUP | WS_CHILD)) || (w->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) || w->shownInactive;
}

// ---- geometry ----
BOOL GetWindowRect(HWND h, RECT* r) {
  TWnd* w = FindWnd(h);
  if (!w || !r) return 0;
  POINT o = WindowOriginOnScreen(h);
  *r = {o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect)};
  return 1;
}

BOOL GetClientRect(HWND h, RECT* r) {
  TWnd* w = FindWnd(h);
  if (!w || !r) return 0;
  *r = {0, 0, Width(w->client), Height(w->client)};
  return 1;
}

BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL, DWORD exStyle) {
  if (!r) return 0;
  RECT nc = NonClientInsets(style, exStyle);
  // Grows the client rectangle outwards: with insets of 4 and a top of 30, {0, 0, 200, 100}
  // becomes {-4, -30, 204, 104}.
  r->left -= nc.left, r->top -= nc.top, r->right += nc.right, r->bottom += nc.bottom;
  return 1;
}

// Handle 0 stands for the screen. From a client origin at (114, 150) to the screen, each point
// moves by (114, 150).
int MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  POINT a = from ? ClientOriginOnScreen(from) : POINT{0, 0};
  POINT b = to ? ClientOriginOnScreen(to) : POINT{0, 0};
  LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; pts && i < count; ++i) pts[i].x += dx, pts[i].y += dy;
  // The shift goes back as two 16-bit halves, x in the low one; the casts keep a negative x from
  // spilling into y.
  return int(WORD(short(dx))) | (int(WORD(short(dy))) << 16);
}

BOOL ScreenToClient(HWND h, POINT* p) {
  // Checked here because the mapping would take an unknown window for one at the screen's corner.
  if (!FindWnd(h) || !p) return 0;
  MapWindowPoints(0, h, p, 1);
  return 1;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  if (!FindWnd(h) || !p) return 0;
  MapWindowPoints(h, 0, p, 1);
  return 1;
}

namespace {
bool InWindowRect(HWND h, POINT screen) {
  RECT r;
  GetWindowRect(h, &r);
  // Right and bottom edges are outside, so neighbours that touch do not both claim a point.
  if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) return false;
  TWnd* w = FindWnd(h);
  return !w->region || w->shape.Contains({screen.x - r.left, screen.y - r.top});
}

HWND DeepestAt(HWND h, POINT screen) {
  TWnd* w = FindWnd(h);
  POINT c = ClientOriginOnScreen(h);
  bool inClient =
      screen.x >= c.x && screen.x < c.x + Width(w->client) && screen.y >= c.y && screen.y < c.y + Height(w->client);
  // Children are tried only within the client area. The list is copied because the hit test
  // message runs a procedure that may change it.
  if (inClient && !(w->style & WS_MINIMIZE))
    for (HWND k : std::vector<HWND>(w->children)) {
      TWnd* kw = FindWnd(k);
      if (!kw || !(kw->style & WS_VISIBLE) || !InWindowRect(k, screen)) continue;
      if (kw->style & WS_DISABLED) return k;  // a disabled child takes the point, not its parent
      HWND d = DeepestAt(k, screen);
      // A child that lets the point through gives 0, and the sibling below it is tried next.
      if (d) return d;
    }
  // The window itself is asked only after its children; HTTRANSPARENT passes the point on to
  // whatever lies below.
  if (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) return 0;
  return h;
}
}  // namespace

HWND WindowFromPoint(POINT p) {
  TWnd* d = FindWnd(DesktopHandle());
  for (HWND h : std::vector<HWND>(d->children)) {
    TWnd* w = FindWnd(h);
    if (!w || !(w->style & WS_VISIBLE) || !InWindowRect(h, p)) continue;
    if (HWND r = DeepestAt(h, p)) return r;
  }
  return 0;
}

HWND ChildWindowFromPoint(HWND parent, POINT cp) {
  TWnd* w = FindWnd(parent);
  if (!w) return 0;
  if (cp.x < 0 || cp.y < 0 || cp.x >= Width(w->client) || cp.y >= Height(w->client)) return 0;
  POINT s = cp;
  ClientToScreen(parent, &s);
  // Only direct children are tried, hidden and disabled ones included, and no hit test message is
  // sent. A point in no child belongs to the parent.
  for (HWND k : w->children)
    if (InWindowRect(k, s)) return k;
  return parent;
}

// ---- window longs ----
LONG_PTR GetWindowLongPtrA(HWND h, int index) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return LONG_PTR(w->proc);
    case GWLP_HINSTANCE: return LONG_PTR(w->instance);
    case GWLP_HWNDPARENT: return LONG_PTR((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return LONG_PTR(w->style);
    case GWL_EXSTYLE: return LONG_PTR(w->exStyle);
    case GWLP_USERDATA: return w->userData;
  }
  // As with classes, indexes from 0 up address the window's extra bytes, and the whole value has
  // to fit.
  if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v;
    std::memcpy(&v, &w->extra[size_t(index)], sizeof v);
    return v;
  }
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value) {
  TWnd* w = FindWnd(h);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrA(h, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      // For a child this moves it in the tree; otherwise only the owner is noted.
      if (w->style & WS_CHILD) SetParent(h, HWND(value));
      else w->owner = HWND(value);
      break;
    case GWLP_ID: w->id = value; break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      // The window may change the new style while it hears WM_STYLECHANGING, so what is stored is
      // the record's value. The client area is not recomputed here; that takes SetWindowPos with
      // SWP_FRAMECHANGED.
      STYLESTRUCT ss{DWORD(old), DWORD(value)};
      SendMessageA(h, WM_STYLECHANGING, WPARAM(index), LPARAM(&ss));
      if (!(w = FindWnd(h))) return old;
      (index == GWL_STYLE ? w->style : w->exStyle) = ss.styleNew;
      SendMessageA(h, WM_STYLECHANGED, WPARAM(index), LPARAM(&ss));
      break;
    }
    case GWLP_USERDATA: w->userData = value; break;
    default:
      if (index >= 0 && size_t(index) + sizeof(LONG_PTR) <= w->extra.size())
        std::memcpy(&w->extra[size_t(index)], &value, sizeof value);
      else return 0;
  }
  return old;
}

// Extra bytes are read here as 4-byte slots, so slots at 0 and 4 stay apart and the last four
// bytes can be reached. Named indexes go through the pointer-sized call and are cut to 32 bits.
LONG GetWindowLongA(HWND h, int index) {
  TWnd* w = FindWnd(h);
  if (w && index >= 0 && size_t(index) + sizeof(LONG) <= w->extra.size()) {
    LONG v;
    std::memcpy(&v, &w->extra[size_t(index)], sizeof v);
    return v;
  }
  return LONG(GetWindowLongPtrA(h, index));
}

LONG SetWindowLongA(HWND h, int index, LONG value) {
  TWnd* w = FindWnd(h);
  if (w && index >= 0 && size_t(index) + sizeof(LONG) <= w->extra.size()) {
    LONG old;
    std::memcpy(&old, &w->extra[size_t(index)], sizeof old);
    std::memcpy(&w->extra[size_t(index)], &value, sizeof value);
    return old;
  }
  // Styles go as unsigned, so 0x80000000 is not widened to a negative number; other values, such
  // as an id of -1, keep their sign.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) return LONG(SetWindowLongPtrA(h, index, LONG_PTR(DWORD(value))));
  return LONG(SetWindowLongPtrA(h, index, value));
}

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT m, WPARAM wp, LPARAM lp) { return proc ? proc(h, m, wp, lp) : 0; }

// ---- properties and text ----
BOOL SetPropA(HWND h, const char* name, HANDLE data) {
  TWnd* w = FindWnd(h);
  if (!w || !name) return 0;
  // The same key form as for classes: case does not matter, and atoms work as names. An existing
  // value is replaced.
  w->props[NameKey(name)] = data;
  return 1;
}

HANDLE GetPropA(HWND h, const char* name) {
  TWnd* w = FindWnd(h);
  if (!w || !name) return nullptr;
  auto it = w->props.find(NameKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND h, const char* name) {
  HANDLE v = GetPropA(h, name);
  if (v) FindWnd(h)->props.erase(NameKey(name));
  return v;
}

BOOL SetWindowTextA(HWND h, const char* text) {
  // Text travels by message, so a procedure that keeps its own text can answer. Null becomes an
  // empty text.
  return FindWnd(h) ? BOOL(SendMessageA(h, WM_SETTEXT, 0, LPARAM(text ? text : ""))) : 0;
}

int GetWindowTextA(HWND h, char* text, int size) {
  if (!text || size <= 0 || !FindWnd(h)) return 0;
  // Ended beforehand, so the caller has a valid empty string even if the procedure leaves the
  // buffer alone.
  text[0] = 0;
  return int(SendMessageA(h, WM_GETTEXT, WPARAM(size), LPARAM(text)));
}

int GetWindowTextLengthA(HWND h) { return FindWnd(h) ? int(SendMessageA(h, WM_GETTEXTLENGTH, 0, 0)) : 0; }

// ---- the monitor ----
namespace {
constexpr HMONITOR kMonitor = 0x4D4F4E31;  // the one monitor
}

HMONITOR MonitorFromPoint(POINT p, DWORD flags) {
  bool on = p.x >= 0 && p.y >= 0 && p.x < GetSystemMetrics(SM_CXSCREEN) && p.y < GetSystemMetrics(SM_CYSCREEN);
  // A point off the screen still gets the one monitor, unless the caller asked for none in that
  // case.
  return on || flags != MONITOR_DEFAULTTONULL ? kMonitor : 0;
}

HMONITOR MonitorFromRect(const RECT* r, DWORD flags) {
  if (!r) return 0;
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return !RectEmpty(RectIntersect(*r, screen)) || flags != MONITOR_DEFAULTTONULL ? kMonitor : 0;
}

HMONITOR MonitorFromWindow(HWND h, DWORD flags) {
  RECT r;
  // An unknown window is treated like one off the screen.
  if (!GetWindowRect(h, &r)) return flags == MONITOR_DEFAULTTONULL ? 0 : kMonitor;
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR m, MONITORINFO* info) {
  // A larger record is accepted, but only the basic fields are filled.
  if (m != kMonitor || !info || info->cbSize < sizeof(MONITORINFO)) return 0;
  info->rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &info->rcWork, 0);
  info->dwFlags = MONITORINFOF_PRIMARY;
  return 1;
}
