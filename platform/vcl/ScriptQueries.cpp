/*
 * Answers a script's questions about a window from inside the module that owns its components.
 * AnswerScriptQuery walks the component tree from the root, by path or as a whole, and fills the
 * query with descriptions, a property's text or an item's rectangle. Item rectangles come from a
 * table of finder functions, one per kind of control, which RegisterScriptItems extends. Finders
 * answer in the control's client coordinates, and FindItem alone turns these into screen
 * coordinates. Looking up an item can change what is shown, since a list scrolls and a combo box
 * drops down.
 */
#include "ScriptQueries.h"
#include <algorithm>
#include <deque>
#include <set>
#include "ComCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "WinMessages.h"
#include "WinWindows.h"

namespace {
bool FindListBoxItem(TControl* c, const std::string& item, RECT& r, std::string& error) {
  auto* list = static_cast<TCustomListBox*>(c);
  std::vector<std::string> texts;
  for (int i = 0; i < list->Items()->Count(); ++i) texts.push_back(list->Items()->Strings(i));
  int i = ScriptItemIndex(texts, item);
  if (i < 0) return error = "no item \"" + item + "\"", false;
  // A person scrolls an item into view before clicking it.
  int rows = std::max(1, (list->ClientHeight() - 4) / list->ItemHeight);
  // Scrolls just far enough: with 5 rows and item 7 below the view, TopIndex becomes 3 and the
  // item is the last row shown.
  if (i < list->TopIndex || i >= list->TopIndex + rows) {
    list->TopIndex = std::max(0, i - rows + 1);
    list->Invalidate();
  }
  // Rows start below the 2-pixel border: the third visible row at ItemHeight 16 has its top at 34.
  int top = 2 + (i - list->TopIndex) * list->ItemHeight;
  r = {2, top, list->ClientWidth() - 2, top + list->ItemHeight};
  return true;
}

// A combo box's items are rows of its list, which drops down to show them.
bool FindComboItem(TControl* c, const std::string& item, RECT& r, std::string& error) {
  auto* combo = static_cast<TCustomComboBox*>(c);
  // The list exists only while dropped down, so this must come before DropList.
  combo->SetDroppedDown(true);
  TCustomListBox* list = combo->DropList();
  if (!list) return error = "the list does not drop down", false;
  if (!FindListBoxItem(list, item, r, error)) return false;
  // The rectangle is in the list's coordinates, and the list is a window of its own. It goes
  // through the screen into the combo box's coordinates, because FindItem adds the combo box's
  // origin.
  TPoint from = list->ClientToScreen({0, 0}), to = combo->ClientToScreen({0, 0});
  r = {r.left + from.x - to.x, r.top + from.y - to.y, r.right + from.x - to.x, r.bottom + from.y - to.y};
  return true;
}

bool FindTab(TControl* c, const std::string& item, RECT& r, std::string& error) {
  auto* pages = static_cast<TPageControl*>(c);
  std::vector<std::string> captions;
  for (int i = 0; i < pages->PageCount(); ++i) captions.push_back(pages->Pages(i)->Caption());
  int i = ScriptItemIndex(captions, item);
  if (i < 0) return error = "no tab \"" + item + "\"", false;
  r = pages->TabRect(i);
  // A tab rectangle without width is taken to mean that the tab is not shown.
  if (r.right == r.left) return error = "the tab \"" + item + "\" is hidden", false;
  return true;
}

// A caption button of a shown window, found where the window's own hit test
// answers for it, whoever draws the frame.
bool FindCaptionButton(TControl* c, const std::string& item, RECT& r, std::string& error) {
  static const struct {
    const char* name;
    LRESULT code;
  } kButtons[] = {{"Close", HTCLOSE}, {"Help", HTHELP}, {"Minimize", HTMINBUTTON}, {"Maximize", HTMAXBUTTON}};
  auto* form = static_cast<TCustomForm*>(c);
  const auto* b = std::find_if(std::begin(kButtons), std::end(kButtons), [&](auto& k) { return item == k.name; });
  if (b == std::end(kButtons)) return error = "no caption button \"" + item + "\"", false;
  RECT w{};
  if (!form->HandleAllocated() || !GetWindowRect(form->Handle(), &w)) return error = "no window", false;
  // Starts inside out, so the first matching pixel sets all four edges and later ones widen them.
  // With no match right stays at or below left, which the check after the loops reports.
  RECT box{w.right, w.bottom, w.left, w.top};
  // The caption lies in the window's top rows.
  for (LONG y = w.top; y < std::min(w.bottom, w.top + 48); ++y)
    for (LONG x = w.left; x < w.right; ++x)
      if (SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == b->code)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  if (box.right <= box.left) return error = "no " + item + " button in the caption", false;
  // The caption lies above the client area, so the resulting top is usually negative; FindItem's
  // conversion brings it back to the screen.
  const TPoint o = form->ClientToScreen({0, 0});
  r = {box.left - o.x, box.top - o.y, box.right - o.x, box.bottom - o.y};
  return true;
}

// The table is built on first use, so a registration made during static initialisation finds it
// ready.
std::vector<TScriptItemSource>& Sources() {
  static std::vector<TScriptItemSource> sources = {
      {IsInstanceOf<TCustomForm>, false, FindCaptionButton},
      {IsInstanceOf<TCustomListBox>, false, FindListBoxItem},
      {IsInstanceOf<TPageControl>, false, FindTab},
      {IsInstanceOf<TCustomComboBox>, false, FindComboItem},
  };
  return sources;
}

// Every component below root, nearest first: what it owns and the controls it
// holds (an embedded form's own components are below that form).
std::vector<TComponent*> Below(TComponent* root) {
  std::vector<TComponent*> out;
  std::set<TComponent*> seen{root};
  std::deque<TComponent*> next{root};
  auto visit = [&](TComponent* c) {
    // A control can be both owned by one component and held by another. The set lets it through
    // once, which also ends the walk if the links form a circle.
    if (c && seen.insert(c).second) {
      out.push_back(c);
      next.push_back(c);
    }
  };
  while (!next.empty()) {
    TComponent* c = next.front();
    next.pop_front();
    for (int i = 0; i < c->ComponentCount(); ++i) visit(c->Components(i));
    if (auto* w = dynamic_cast<TWinControl*>(c))
      for (int i = 0; i < w->ControlCount(); ++i) visit(w->Controls(i));
  }
  return out;
}

// The breadth-first order of Below decides between equal names: the one fewest levels down wins.
// Case is ignored.
TComponent* FindBelow(TComponent* root, const std::string& name) {
  for (TComponent* c : Below(root))
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

// "A/B": B below A below root.
TComponent* FindPath(TComponent* root, const std::string& path, std::string& error) {
  // An empty path skips the loop and yields the root itself.
  TComponent* at = root;
  size_t from = 0;
  while (at && from < path.size()) {
    size_t slash = path.find('/', from);
    std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    at = FindBelow(at, name);
    if (!at) error = "no component \"" + name + "\"";
    from = slash == std::string::npos ? path.size() : slash + 1;
  }
  return at;
}

// BoundsRect of a child is relative to its parent, so the parent's client origin is added.
RECT ScreenRect(TControl* c) {
  RECT r = c->BoundsRect();
  if (TWinControl* p = c->Parent()) {
    TPoint o = p->ClientToScreen({0, 0});
    return {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  }
  // A top-level window: its frame, as the window manager has it.
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) GetWindowRect(w->Handle(), &r);
  return r;
}

// Components that are neither controls nor menu items get just a name and a class; hasState stays
// false.
TScriptComponent Describe(TComponent* c) {
  TScriptComponent d;
  d.name = c->Name();
  d.className = c->ClassName();
  if (auto* control = dynamic_cast<TControl*>(c)) {
    d.control = d.hasState = true;
    d.rect = ScreenRect(control);
    d.visible = control->IsShowing();
    d.enabled = control->Enabled();
    d.text = control->Text();
  } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
    d.hasState = true;
    d.visible = item->Visible;
    d.enabled = item->Enabled;
    d.text = item->Caption;
  }
  return d;
}

bool FindItem(TControl* c, TScriptQuery& q) {
  bool cells = q.kind == TScriptQueryKind::Cell;
  auto& sources = Sources();
  // The first source that accepts the control decides: when its find fails, its error stands and
  // older sources are not tried.
  for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
    if (it->cells != cells || !it->is(c)) continue;
    RECT r{};
    if (!it->find(c, q.item, r, q.error)) return false;
    TPoint o = c->ClientToScreen({0, 0});
    q.itemRect = {r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    return true;
  }
  q.error = cells ? "no cells" : "no items";
  return false;
}
}  // namespace

UINT ScriptQueryMessage() {
  // Registered once per copy; later calls reuse the stored id.
  static UINT id = RegisterWindowMessageA("ScriptQuery");
  return id;
}

void RegisterScriptItems(TScriptItemSource source) { Sources().push_back(std::move(source)); }

// An exact text wins over a number. Among "2", "5", "7" the item "2" gives index 0, "1" gives
// index 1 and "3" gives -1.
int ScriptItemIndex(const std::vector<std::string>& texts, const std::string& item) {
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == item) return int(i);
  int index = -1;
  // Digits alone may be an index, so a sign is turned away before the conversion and the result
  // cannot be negative.
  if (!item.empty() && std::all_of(item.begin(), item.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) &&
      TryStrToInt(item, index) && index < int(texts.size()))
    return index;
  return -1;
}

// The result is 1 even when nothing was found: it says that the query was answered, while found
// and error hold the outcome.
LRESULT AnswerScriptQuery(TControl* root, TScriptQuery& q) {
  q.found = false;
  if (q.kind == TScriptQueryKind::Components) {
    // Unnamed components are left out of the answer, but Below still walks through them, so their
    // named children appear.
    for (TComponent* c : Below(root))
      if (!c->Name().empty()) q.components.push_back(Describe(c));
    q.found = true;
    return 1;
  }
  TComponent* c = FindPath(root, q.path, q.error);
  if (!c) return 1;
  // Filled before the kind is looked at, so the component's description is there even when its
  // item or property is not found.
  q.component = Describe(c);
  switch (q.kind) {
    case TScriptQueryKind::Item:
    case TScriptQueryKind::Cell:
      if (auto* control = dynamic_cast<TControl*>(c)) q.found = FindItem(control, q);
      else q.error = "no items";
      break;
    case TScriptQueryKind::Property:
      q.found = PublishedPropertyText(c, q.property, q.value);
      if (!q.found) q.error = "no published property " + q.property + " of class " + c->ClassName();
      break;
    default: q.found = true;
  }
  return 1;
}
