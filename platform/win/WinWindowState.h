#pragma once
// The window manager's own records, shared by its units inside the library
// (not exported): classes, windows and the tree they form.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "WinMessages.h"
#include "WinRectSet.h"
#include "WinUser.h"

struct TWndClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0, wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = 0, iconSmall = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;
  std::vector<BYTE> extra;
};

struct TWnd {
  HWND handle = 0;
  std::shared_ptr<TWndClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0, exStyle = 0;
  HWND parent = 0;             // the desktop for top-level windows, HWND_MESSAGE for message-only ones
  HWND owner = 0;              // top-level windows only
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // window rectangle in the parent's client coordinates
  RECT client{};               // client rectangle, same coordinates
  RECT normal{};               // where a maximized window goes back to on SW_RESTORE
  std::string text;
  LONG_PTR id = 0, userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  std::map<std::string, HANDLE> props;
  TRectSet update;  // invalid part, client coordinates
  // The window region (SetWindowRgn): its shape in window coordinates, and
  // the handle the window was given, which it owns and deletes.
  HRGN region = 0;
  TRectSet shape;
  bool erase = false, frame = false, internalPaint = false;
  bool destroying = false, redraw = true;
  HICON icon = 0, iconSmall = 0;  // WM_SETICON's
  int contextHelpRequests = 0;    // SC_CONTEXTHELP taken by the default procedure
  bool shownInactive = false;     // shown without activation, and not active since
  std::thread::id thread;
};

// Lookup; nullptr for unknown handles.
TWnd* FindWnd(HWND window);
HWND DesktopHandle();
bool IsTopLevel(const TWnd& w);
bool IsMessageOnly(const TWnd& w);
// The screen position of a window's client origin and window origin.
POINT ClientOriginOnScreen(HWND window);
POINT WindowOriginOnScreen(HWND window);
// The top-level window a window belongs to (itself when top-level).
HWND TopLevelOf(HWND window);
// Visible with every ancestor.
bool ShownOnScreen(HWND window);
// Every window in paint order: top-level windows bottom to top, each before
// its children (bottom to top).
std::vector<HWND> WindowsInPaintOrder();
// The client area of a window as far as it is visible on its top-level
// window's surface (surface pixels), children clipped when asked and siblings
// by style, or always with clipSiblings.
TRectSet VisibleClientOnSurface(HWND window, bool clipChildren, bool clipSiblings = false);
TRectSet VisibleWindowOnSurface(HWND window, bool clipChildren = false, bool clipSiblings = false);
// Calls the window's procedure through hooks and trace.
LRESULT Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A system-wide change told to every top-level window, then to AllocateHWnd's
// windows (the class library makes those as hidden top-level windows); with
// repaint, every top-level window is then invalidated with its frame and children.
void BroadcastSystemChange(UINT message, WPARAM wParam, LPARAM lParam, bool repaint);

// Borders, caption and scroll bars a style puts around the client area.
RECT NonClientInsets(DWORD style, DWORD exStyle);

// The stages of message retrieval, each unit answering for its own kind;
// each fills msg and answers true when it has one for the filter.
bool InputNext(MSG& msg, HWND window, UINT lo, UINT hi, bool remove);
bool PaintNext(MSG& msg, HWND window, UINT lo, UINT hi);
bool TimerNext(MSG& msg, HWND window, UINT lo, UINT hi, bool remove);
// Moves the virtual clock by the scripted step at the head of the input, up to
// the next moment something is due; false when the script holds no step there.
bool ClockStep();
// The next moment a timer or a hover is due (UINT64_MAX when none).
uint64_t TimersNextDue();
uint64_t InputHoverDue();
// Scripted input is waiting.
bool InputPending();
// Filters shared by the stages.
bool MessageMatches(HWND msgWindow, UINT message, HWND window, UINT lo, UINT hi);
// Hooks: the chain of one kind, newest first; 0 when there is none.
bool HasHooks(int kind);
LRESULT CallHooks(int kind, int code, WPARAM wParam, LPARAM lParam);
// The trace of messages, when switched on.
bool TraceOn();
void TraceLine(const char* what, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void TraceResult(HWND window, UINT message, LRESULT result);

// Scripted input, one event at a time, in screen coordinates.
struct TRawInput {
  // Deactivate: another application takes the activation.
  enum TKind { Move, Button, Wheel, KeyStroke, Character, Clock, Deactivate } Kind = Move;
  POINT Point{0, 0};
  int Key = 0;  // virtual key, or the button's VK_xBUTTON
  bool Down = false;
  int Delta = 0;        // wheel
  uint64_t Millis = 0;  // clock step
  WPARAM Char = 0;
  // The display's own time of a person's button (its clock, in ms; 0: none):
  // two clicks are a double click by when they were made, not by how soon
  // a busy program got round to them.
  DWORD DisplayTime = 0;
};
void InputScript(const TRawInput& event, bool front = false);
size_t InputScriptLength();
void InputScriptClear();
// The US-layout key (and Shift) that types a character; false when none does.
bool KeyForChar(char c, int& vk, bool& shift);
// A translated character goes before everything else waiting.
void QueuePushFront(const MSG& msg);
// The move and size loop of DefWindowProc (WM_SYSCOMMAND SC_MOVE / SC_SIZE).
void RunSizeMoveLoop(HWND window, WPARAM command, POINT screen);

// State changes the input unit follows.
void InputWindowHidden(HWND window);
void InputWindowDisabled(HWND window);

// Clean-up the other units do when a window goes.
void PaintForgetWindow(HWND window);
void InputForgetWindow(HWND window);
void TimersForgetWindow(HWND window);
void QueueForgetWindow(HWND window);
