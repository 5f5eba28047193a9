#pragma once
// Queries a host script asks of a top-level window. Each module links its own
// copy of this library, so the host never touches a module's objects: it sends
// the registered message to the window, and the copy that made the window
// answers it with what it knows of its components.
//
//   SendMessageA(window, ScriptQueryMessage(), 0, LPARAM(&query))  answers 1
//   when the window belongs to a copy of this library; the query then holds
//   the answer or an error.
#include <functional>
#include <string>
#include <vector>
#include "WinTypes.h"

class TComponent;
class TControl;
class TPersistent;

enum class TScriptQueryKind {
  Component,   // the component at path
  Item,        // an item of it: list entries, tabs, menu items
  Cell,        // a cell of a grid, item "ROW,COL"
  Property,    // a published property's text
  Components,  // every named component below the window
};

// A component as a script sees it; the rectangle is on the screen (empty for
// components that are no controls); visible and enabled hold for controls
// and menu items (hasState).
struct TScriptComponent {
  std::string name, className, text;
  RECT rect{0, 0, 0, 0};
  bool control = false, hasState = false, visible = false, enabled = false;
};

struct TScriptQuery {
  TScriptQueryKind kind = TScriptQueryKind::Component;
  // Names below the window's form, "/" between the levels of embedded forms;
  // empty for the window itself.
  std::string path;
  std::string item;      // Item: its text or index; Cell: "ROW,COL"
  std::string property;  // Property: "Name" or "Object.Name"
  // The answer.
  bool found = false;
  std::string error;  // why not, when not found
  TScriptComponent component;
  RECT itemRect{0, 0, 0, 0};  // screen coordinates
  std::string value;
  std::vector<TScriptComponent> components;
};

// The message's id, the same in every copy (registered by name).
UINT ScriptQueryMessage();
// Answers a query sent to the window of control; 1 when answered.
LRESULT AnswerScriptQuery(TControl* control, TScriptQuery& query);

// Controls with items register how to find one: `is` tells the controls, find
// answers the item's rectangle in the control's client coordinates, or false
// with the reason. Later registrations are asked first (a subclass's wins).
struct TScriptItemSource {
  bool (*is)(TPersistent* instance);
  bool cells;  // grid cells ("ROW,COL") rather than items
  std::function<bool(TControl* control, const std::string& item, RECT& rect, std::string& error)> find;
};
void RegisterScriptItems(TScriptItemSource source);

// The index an item text names among texts: the text itself, else a number.
int ScriptItemIndex(const std::vector<std::string>& texts, const std::string& item);
