/*
 * Turns targets written in a script into questions to the windows on screen, and the answers into
 * injected mouse and keyboard input. A target is split by Parse, its window found by FindWindow,
 * and Ask sends that window a TScriptQuery, trying the forms embedded in it when the window itself
 * finds nothing. The rectangle that comes back is in screen coordinates, and its middle is where
 * the input goes. Queries travel as a pointer to a local variable, which works because
 * SendMessageA returns only after the window has handled the message. THostForms keeps no state
 * between calls, so each verb looks its window up afresh.
 */
#include "HostForms.h"
#include <string>
#include "HostTrace.h"
#include "SysUtils.h"
#include "WinFileWriter.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
std::string Describe(const RECT& r) { return Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom); }

// A hyphen stands in for what a component lacks, so every line has the same fields in the same
// order; the text comes last because it may hold spaces.
std::string SnapLine(const TScriptComponent& c) {
  return c.name + " " + c.className + " " + (c.control ? Describe(c.rect) : std::string("-")) + " " +
         (!c.hasState ? "-"
          : c.visible ? "visible"
                      : "hidden") +
         " " +
         (!c.hasState ? "-"
          : c.enabled ? "enabled"
                      : "disabled") +
         " " + Quote(c.text);
}
// The windows below a window whose class another module registered: forms
// of other plug-ins embedded in it, each answering for its own components.
void EmbeddedForms(HWND window, std::vector<HWND>& out) {
  // Each child is compared with its direct parent, not with the outermost window. With a form of
  // module B inside A, and one of C inside B, both are listed, B first, while B's own controls are
  // not.
  const uintptr_t module = GetClassLongPtrA(window, GCLP_HMODULE);
  for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (GetClassLongPtrA(h, GCLP_HMODULE) != module) out.push_back(h);
    EmbeddedForms(h, out);
  }
}
}  // namespace

std::string DescribeWindow(HWND window) {
  char text[512] = "", cls[256] = "";
  GetWindowTextA(window, text, sizeof text);
  GetClassNameA(window, cls, sizeof cls);
  return std::string("window \"") + text + "\" (class " + cls + ")";
}

// Reads one character at a time into the current segment, the item or the property. "Save
// As"/Panel1/Edit1[2] gives window Save As, path Panel1/Edit1 and item 2. With withProperty, the
// first unquoted dot outside an item starts the property and later dots belong to it, as in
// Probe/Edit1.Font.Name; without it a dot is part of the name.
bool THostForms::Parse(const std::string& text, bool withProperty, THostTarget& t, std::string& error) {
  t = {};
  std::vector<std::string> segments(1);
  bool inItem = false, inProperty = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Chosen again for each character, since a new segment may move the vector's strings.
    std::string& out = inProperty ? t.property : inItem ? t.item : segments.back();
    // Inside quotes the separators / [ ] and . are plain text, and a backslash takes the next
    // character literally.
    if (c == '"') {
      size_t j = i + 1;
      for (; j < text.size() && text[j] != '"'; ++j) {
        if (text[j] == '\\' && j + 1 < text.size()) ++j;
        out += text[j];
      }
      if (j >= text.size()) return error = "unclosed quote in target " + text, false;
      // Left on the closing quote, which the loop's own step then passes.
      i = j;
    } else if (inProperty) out += c;
    else if (inItem) {
      if (c == ']') inItem = false;
      else out += c;
    } else if (c == '.' && withProperty) inProperty = true;
    else if (t.hasItem) return error = "text after the item in target " + text, false;
    else if (c == '/') segments.emplace_back();
    else if (c == '[') inItem = t.hasItem = true;
    else out += c;
  }
  if (inItem) return error = "unclosed [ in target " + text, false;
  // Refuses an empty target as well as a doubled, leading or trailing slash, such as Probe//Edit1.
  for (const std::string& s : segments)
    if (s.empty()) return error = "empty name in target " + text, false;
  if (withProperty && t.property.empty()) return error = "no .PROPERTY in target " + text, false;
  t.window = segments[0];
  for (size_t i = 1; i < segments.size(); ++i) t.path += (i > 1 ? "/" : "") + segments[i];
  return true;
}

// Takes the first visible top-level window whose caption or class equals the name exactly, case
// included. The windows passed over are gathered so that the error can list what was open.
HWND THostForms::FindWindow(const std::string& name, std::string& error) {
  std::string open;
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsWindowVisible(h)) continue;
    char text[512] = "", cls[256] = "";
    GetWindowTextA(h, text, sizeof text);
    GetClassNameA(h, cls, sizeof cls);
    if (name == text || name == cls) return h;
    open += (open.empty() ? "" : ", ") + DescribeWindow(h);
  }
  error = "no window \"" + name + "\"" + (open.empty() ? " (none is open)" : " (open: " + open + ")");
  return 0;
}

bool THostForms::Ask(const THostTarget& t, TScriptQuery& q, HWND& window, std::string& error) {
  window = FindWindow(t.window, error);
  if (!window) return false;
  q.path = t.path;
  // Zero means the window did not handle the query at all, which differs from handling it and
  // finding nothing.
  if (!SendMessageA(window, ScriptQueryMessage(), 0, LPARAM(&q)))
    return error = DescribeWindow(window) + " answers no queries", false;
  if (q.found) return true;
  std::vector<HWND> embedded;
  EmbeddedForms(window, embedded);
  for (HWND h : embedded) {
    // Each embedded form gets its own copy, so a failed try leaves q and the outer window's error
    // as they were for the message below.
    TScriptQuery inner = q;
    inner.found = false;
    if (SendMessageA(h, ScriptQueryMessage(), 0, LPARAM(&inner)) && inner.found) {
      q = inner;
      return true;
    }
  }
  return error = q.error + " in " + DescribeWindow(window), false;
}

// An empty rectangle is refused before any input is sent. For 10,20,110,40 the click lands on
// 60,30.
bool THostForms::ClickAt(const RECT& r, int button, bool twice) {
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  for (int i = 0; i < (twice ? 2 : 1); ++i) InjectClick(0, x, y, button);
  Trace(Format("input click %d,%d%s%s", x, y, button == VK_RBUTTON ? " right" : "", twice ? " twice" : ""));
  return true;
}

bool THostForms::Locate(const std::string& text, RECT& r, std::string& error) {
  THostTarget t;
  if (!Parse(text, false, t, error)) return false;
  TScriptQuery q;
  q.kind = t.hasItem ? TScriptQueryKind::Item : TScriptQueryKind::Component;
  q.item = t.item;
  HWND window = 0;
  if (!Ask(t, q, window, error)) return false;
  // For an item this is still the control's visibility: an item of a hidden control can't be
  // pointed at.
  if (!q.component.visible) return error = "it is hidden in " + DescribeWindow(window), false;
  r = t.hasItem ? q.itemRect : q.component.rect;
  if (r.right <= r.left || r.bottom <= r.top)
    return error = "it has no area to point at in " + DescribeWindow(window), false;
  return true;
}

bool THostForms::Click(const std::string& text, int button, bool twice, std::string& error) {
  RECT r;
  // Locate has already refused empty rectangles, so ClickAt does not fail here without an error
  // text.
  return Locate(text, r, error) && ClickAt(r, button, twice);
}

bool THostForms::Hover(const std::string& text, std::string& error) {
  RECT r;
  if (!Locate(text, r, error)) return false;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  InjectMouseMove(0, x, y);
  Trace(Format("input move %d,%d", x, y));
  return true;
}

bool THostForms::Hold(const std::string& text, uint64_t ms, std::string& error) {
  RECT r{};
  if (!Locate(text, r, error)) return false;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  InjectMouseMove(0, x, y);
  InjectButton(VK_LBUTTON, true);
  // The clock moves between press and release, so timers that come due in that span see the button
  // down.
  InjectAdvanceClock(ms);
  InjectButton(VK_LBUTTON, false);
  Trace(Format("input hold %d,%d for %d ms", x, y, int(ms)));
  return true;
}

bool THostForms::Drag(const std::string& text, int dx, int dy, std::string& error) {
  THostTarget t;
  if (!Parse(text, false, t, error)) return false;
  TScriptQuery q;
  q.kind = t.hasItem ? TScriptQueryKind::Item : TScriptQueryKind::Component;
  q.item = t.item;
  HWND window = 0;
  if (!Ask(t, q, window, error)) return false;
  const RECT& r = t.hasItem ? q.itemRect : q.component.rect;
  if (!q.component.visible || r.right <= r.left || r.bottom <= r.top)
    return error = "it is not on screen in " + DescribeWindow(window), false;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  // The order matters: the press has to land on the target, and the second move has to come while
  // the button is down to count as a drag.
  InjectMouseMove(0, x, y);
  InjectButton(VK_LBUTTON, true);
  InjectMouseMove(0, x + dx, y + dy);
  InjectButton(VK_LBUTTON, false);
  Trace(Format("input drag %d,%d by %d,%d", x, y, dx, dy));
  return true;
}

bool THostForms::Resize(const std::string& name, int dx, int dy, std::string& error) {
  // The name is not parsed, so quotes or slashes in it are taken literally.
  HWND window = FindWindow(name, error);
  if (!window) return false;
  RECT r{};
  GetWindowRect(window, &r);
  // Inside the sizing border, at the corner.
  const int x = r.right - 2, y = r.bottom - 2;
  InjectMouseMove(0, x, y);
  InjectButton(VK_LBUTTON, true);
  InjectMouseMove(0, x + dx, y + dy);
  InjectButton(VK_LBUTTON, false);
  Trace(Format("input resize %d,%d by %d,%d", x, y, dx, dy));
  return true;
}

bool THostForms::Select(const std::string& target, const std::string& item, std::string& error) {
  if (target.find('[') != std::string::npos) return error = "the item goes after the target, not in it", false;
  // Quoted so that a ] within the item's text doesn't end the item early in Parse.
  return Click(target + "[" + Quote(item) + "]", VK_LBUTTON, false, error);
}

bool THostForms::Cell(const std::string& text, const std::string& row, const std::string& column,
                      const std::string& value, std::string& error) {
  THostTarget t;
  if (!Parse(text, false, t, error)) return false;
  if (t.hasItem) return error = "a cell is given by ROW COL, not [ITEM]", false;
  TScriptQuery q;
  q.kind = TScriptQueryKind::Cell;
  // Row and column travel as one text, such as "2,3".
  q.item = row + "," + column;
  HWND window = 0;
  if (!Ask(t, q, window, error)) return false;
  // The click is part of the test: a hidden cell gets none, and nothing is typed unless the click
  // was made.
  if (!q.component.visible || !ClickAt(q.itemRect, VK_LBUTTON, false))
    return error = "the cell is not on screen in " + DescribeWindow(window), false;
  // The grid's editor takes the text; Enter puts it into the cell.
  InjectText(value.c_str());
  InjectKeyStroke(VK_RETURN);
  return true;
}

bool THostForms::Menu(const std::string& caption, std::string& error) {
  // An open popup menu holds the mouse while its loop runs.
  HWND menu = GetCapture();
  if (!menu || !IsWindowVisible(menu) || !(GetWindowLongA(menu, GWL_STYLE) & LONG(WS_POPUP)))
    return error = "no popup menu is open", false;
  TScriptQuery q;
  q.kind = TScriptQueryKind::Item;
  q.item = caption;
  // Sent straight to the window holding the mouse, since a popup menu is not looked up by name
  // here.
  if (!SendMessageA(menu, ScriptQueryMessage(), 0, LPARAM(&q)))
    return error = DescribeWindow(menu) + " answers no queries", false;
  if (!q.found) return error = q.error + " in the open popup menu", false;
  ClickAt(q.itemRect, VK_LBUTTON, false);
  return true;
}

bool THostForms::PropertyText(const std::string& text, std::string& value, std::string& error) {
  THostTarget t;
  if (!Parse(text, true, t, error)) return false;
  TScriptQuery q;
  q.kind = TScriptQueryKind::Property;
  q.property = t.property;
  HWND window = 0;
  if (!Ask(t, q, window, error)) return false;
  value = q.value;
  return true;
}

bool THostForms::Snap(const std::string& name, const std::string& file, std::string& error) {
  THostTarget t;
  // With the path left empty, the query is about the window itself, whose line comes first in the
  // text file.
  t.window = name;
  TScriptQuery root;
  HWND window = 0;
  if (!Ask(t, root, window, error)) return false;
  // The image is written first, so when this fails no text file is written.
  if (!WriteWindowPng(window, file.c_str())) return error = "cannot write " + file, false;
  TScriptQuery all;
  all.kind = TScriptQueryKind::Components;
  SendMessageA(window, ScriptQueryMessage(), 0, LPARAM(&all));
  std::vector<HWND> embedded;
  EmbeddedForms(window, embedded);
  for (HWND h : embedded) {
    TScriptQuery inner;
    inner.kind = TScriptQueryKind::Components;
    if (SendMessageA(h, ScriptQueryMessage(), 0, LPARAM(&inner)))
      all.components.insert(all.components.end(), inner.components.begin(), inner.components.end());
  }
  std::string text = SnapLine(root.component) + "\n";
  for (const TScriptComponent& c : all.components) text += SnapLine(c) + "\n";
  if (!WriteReplacingFile(file + ".txt", text)) return error = "cannot write " + file + ".txt", false;
  Trace("snap " + Quote(DescribeWindow(window)) + " " + Quote(file));
  return true;
}
