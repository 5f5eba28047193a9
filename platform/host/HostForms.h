#pragma once
// The host's reach into the windows the modules show, for the script's form
// verbs. Targets are written WINDOW/NAME[ITEM]:
//   WINDOW   a top-level window by its caption or its class (a form's class)
//   /NAME    a component by name below it (embedded forms too); "/" again
//            goes below that component
//   [ITEM]   an item of that control (a list entry, a tab, a menu row) by
//            its text or, failing that, its index; of a window, its caption
//            buttons Close, Help, Minimize and Maximize (WINDOW[Close])
// Any part may be quoted ("Save As"/Edit1). `expect` adds .PROPERTY at the
// end (Probe/Edit1.Text, Probe/Edit1.Font.Name). The modules' objects are
// never touched here: every question goes to the window as the class
// layer's registered query message, which the module's own copy answers.
#include <cstdint>
#include <string>
#include "ScriptQueries.h"
#include "WinTypes.h"

struct THostTarget {
  std::string window, path, item, property;
  bool hasItem = false;
};

class THostForms {
public:
  // Parses a target; withProperty takes a trailing .PROPERTY. False with the reason.
  static bool Parse(const std::string& text, bool withProperty, THostTarget& target, std::string& error);

  // Each answers false with error naming the target and its window.
  bool Click(const std::string& target, int button, bool twice, std::string& error);
  // Moves the mouse to the middle of the component or item.
  bool Hover(const std::string& target, std::string& error);
  bool Select(const std::string& target, const std::string& item, std::string& error);
  // Presses the left button at the target's (or item's) centre, lets ms pass
  // on the virtual clock and releases: what repeats while held repeats.
  bool Hold(const std::string& target, uint64_t ms, std::string& error);
  // Presses the left button at the target's centre, moves by (dx, dy) and releases.
  bool Drag(const std::string& target, int dx, int dy, std::string& error);
  // Drags a window's bottom-right corner by (dx, dy), as a user sizes it.
  bool Resize(const std::string& window, int dx, int dy, std::string& error);
  // Clicks the cell, types value into it and presses Enter.
  bool Cell(const std::string& target, const std::string& row, const std::string& column, const std::string& value,
            std::string& error);
  // A row of the popup menu that is open.
  bool Menu(const std::string& caption, std::string& error);
  bool PropertyText(const std::string& target, std::string& value, std::string& error);
  // The window's image as PNG and, in FILE.txt, a line per named component:
  // name, class, screen rectangle, visible or hidden, enabled or disabled, text.
  bool Snap(const std::string& window, const std::string& file, std::string& error);

private:
  HWND FindWindow(const std::string& name, std::string& error);
  // Asks the target's window; false when it has no such component (or item).
  bool Ask(const THostTarget& target, TScriptQuery& query, HWND& window, std::string& error);
  bool ClickAt(const RECT& r, int button, bool twice);
  // The screen rectangle of a shown component or item.
  bool Locate(const std::string& target, RECT& r, std::string& error);
};

// 'window "Probe" (class TProbeForm)'
std::string DescribeWindow(HWND window);
