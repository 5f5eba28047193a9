/*
 * Turns each call into raw input records appended to the input script; no message is sent here.
 * Window points become screen points at the call, so moving the window before the event is taken
 * does not move the event. Buttons take no coordinates, so the last injected place is remembered
 * for them.
 */
#include "WinInject.h"
#include "WinInput.h"
#include "WinWindowState.h"
#include "WinWindows.h"

namespace {
POINT OnScreen(HWND h, int x, int y) {
  POINT p{x, y};
  if (h) ClientToScreen(h, &p);
  return p;
}

void Event(TRawInput::TKind kind, POINT p = {}, int key = 0, bool down = false, DWORD displayTime = 0) {
  TRawInput e;
  e.Kind = kind;
  e.Point = p;
  e.Key = key;
  e.Down = down;
  e.DisplayTime = displayTime;
  InputScript(e);
}

// Button events carry the place the pointer will be by then.
POINT& LastPoint() {
  static POINT p{0, 0};
  return p;
}
}  // namespace

void InjectMouseMove(HWND h, int x, int y) {
  LastPoint() = OnScreen(h, x, y);
  Event(TRawInput::Move, LastPoint());
}

namespace {
void Button(int button, bool down, DWORD displayTime) {
  // With nothing queued the real cursor place holds. With events pending the cursor has not got
  // there yet, so the last queued point is used.
  if (!InputScriptLength()) GetCursorPos(&LastPoint());
  Event(TRawInput::Button, LastPoint(), button, down, displayTime);
}
}  // namespace

void InjectButton(int button, bool down) { Button(button, down, 0); }

void InjectDisplayButton(int button, bool down, DWORD displayTime) {
  // A display time of 0 means "timed by our clock", so a real 0 is passed as 1.
  Button(button, down, displayTime ? displayTime : 1);
}

void InjectClick(HWND h, int x, int y, int button) {
  InjectMouseMove(h, x, y);
  InjectButton(button, true);
  InjectButton(button, false);
}

void InjectWheel(HWND h, int x, int y, int delta) {
  TRawInput e;
  e.Kind = TRawInput::Wheel;
  e.Point = LastPoint() = OnScreen(h, x, y);
  e.Delta = delta;
  InputScript(e);
}

void InjectKey(int vk, bool down) { Event(TRawInput::KeyStroke, {}, vk, down); }

void InjectKeyStroke(int vk, DWORD mods) {
  const std::pair<DWORD, int> kMods[] = {{MK_CONTROL, VK_CONTROL}, {MK_SHIFT, VK_SHIFT}, {kInjectAlt, VK_MENU}};
  // Pressed in table order and released in reverse, so the strokes nest: Ctrl down, Shift down, A
  // down, A up, Shift up, Ctrl up.
  for (auto& [bit, key] : kMods)
    if (mods & bit) InjectKey(key, true);
  InjectKey(vk, true);
  InjectKey(vk, false);
  for (auto it = std::rbegin(kMods); it != std::rend(kMods); ++it)
    if (mods & it->first) InjectKey(it->second, false);
}

void InjectText(const char* text) {
  for (const char* c = text; c && *c; ++c) {
    int vk;
    bool shift;
    if (KeyForChar(*c, vk, shift)) InjectKeyStroke(vk, shift ? MK_SHIFT : 0);
    else {
      TRawInput e;
      e.Kind = TRawInput::Character;
      e.Char = WPARAM((unsigned char)*c);
      InputScript(e);
    }
  }
}

void InjectAdvanceClock(uint64_t ms) {
  TRawInput e;
  e.Kind = TRawInput::Clock;
  e.Millis = ms;
  // An empty span is not queued.
  if (ms) InputScript(e);
}

void InjectDeactivateApp() { Event(TRawInput::Deactivate); }

size_t InjectedPending() { return InputScriptLength(); }
void ClearInjected() { InputScriptClear(); }
