#pragma once
// A second client of the X server that the layer shows its windows on, for
// the display tests: it reads the screen as a person sees it and makes input
// as a person would (XTest). Xlib stays inside it: its macros and types
// (None, Bool, Screen ...) clash with the layers' names.
#include <string>
#include <vector>

#include "WinTypes.h"

class TXTestClient {
public:
  TXTestClient();  // opens $DISPLAY
  ~TXTestClient();
  TXTestClient(const TXTestClient&) = delete;
  TXTestClient& operator=(const TXTestClient&) = delete;
  bool Open() const { return display_ != nullptr; }
  // The screen's pixels in the rectangle, row by row, as 8 bits a channel
  // whatever the screen's depth; empty when unreadable.
  std::vector<COLORREF> Pixels(int x, int y, int width, int height) const;
  // Moves the pointer there.
  void MoveTo(int x, int y) const;
  // Moves the pointer there, presses and releases button 1.
  void Click(int x, int y) const;
  // Presses and releases the key of the keysym named ("a", "Return" ...).
  void Key(const std::string& keysym) const;
  // The uppermost window shown on the screen at a point (among the screen's
  // own children), and whether a window manager may handle it.
  struct TTopWindow {
    bool found = false, overrideRedirect = false, focused = false;
    int x = 0, y = 0, width = 0, height = 0;
  };
  TTopWindow TopWindowAt(int x, int y) const;

private:
  void* display_ = nullptr;
};
