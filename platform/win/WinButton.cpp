/*
 * Runs a button from a single state word in its window's extra bytes. A mouse or Space press goes
 * through StartPress; EndPress closes it, and Clicked then updates the check and notifies the
 * parent. Changes of check and push look are sent as messages to the window itself, so a class
 * built on this one can see or replace them. Painting is left to the default procedure.
 */
#include "WinButton.h"
#include "WinInput.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {
// The state word in the window's extra bytes: the check (BST_CHECKED,
// BST_INDETERMINATE), BST_PUSHED, BST_FOCUS, and whether a press by the
// mouse or by Space is under way (the push look alone can come from BM_SETSTATE).
constexpr LONG_PTR kCheckMask = 3, kPressing = 0x100;

LONG_PTR StateOf(HWND h) { return GetWindowLongPtrA(h, 0); }
void SetStateOf(HWND h, LONG_PTR v) { SetWindowLongPtrA(h, 0, v); }
// The type is a number, not a set of flags: BS_AUTOCHECKBOX (3) contains the bit of BS_CHECKBOX
// (2). It has to be compared as a whole after masking.
DWORD TypeOf(HWND h) { return DWORD(GetWindowLongPtrA(h, GWL_STYLE)) & BS_TYPEMASK; }
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

void NotifyParent(HWND h, WORD code) {
  // The parent runs before this returns and may change or destroy the button, so callers notify as
  // their last step.
  SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(int(GetWindowLongPtrA(h, GWLP_ID)), code), LPARAM(h));
}

// A completed press: the automatic types check themselves, then the parent hears of it.
void Clicked(HWND h) {
  const LRESULT check = SendMessageA(h, BM_GETCHECK, 0, 0);
  switch (TypeOf(h)) {
    case BS_AUTOCHECKBOX: SendMessageA(h, BM_SETCHECK, check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE:
      // Cycles from unchecked to checked to indeterminate and back.
      SendMessageA(h, BM_SETCHECK,
                   check == BST_UNCHECKED ? BST_CHECKED
                   : check == BST_CHECKED ? BST_INDETERMINATE
                                          : BST_UNCHECKED,
                   0);
      break;
    case BS_AUTORADIOBUTTON: SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0); break;
    default: break;
  }
  NotifyParent(h, BN_CLICKED);
}

void StartPress(HWND h) {
  SetStateOf(h, StateOf(h) | kPressing);
  SendMessageA(h, BM_SETSTATE, 1, 0);
}
// Ends a press; true when it was one.
bool EndPress(HWND h) {
  if (!(StateOf(h) & kPressing)) return false;
  // The flag is cleared before the message goes out, so a nested call finds no press left to end.
  SetStateOf(h, StateOf(h) & ~kPressing);
  SendMessageA(h, BM_SETSTATE, 0, 0);
  return true;
}
}  // namespace

LRESULT ButtonWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE: {
      const DWORD type = TypeOf(h);
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      return type == BS_PUSHBUTTON ? DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON : DLGC_BUTTON;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The capture first, so that the focus is known to come from the mouse.
      SetCapture(h);
      if (GetFocus() != h) SetFocus(h);
      StartPress(h);
      return 0;
    case WM_MOUSEMOVE:
      if ((StateOf(h) & kPressing) && GetCapture() == h) {
        RECT r;
        GetClientRect(h, &r);
        const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // Leaving the button only lifts the push look. The press goes on, and returning pushes it
        // again.
        SendMessageA(h, BM_SETSTATE, p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom, 0);
      }
      return 0;
    case WM_LBUTTONUP: {
      if (!EndPress(h)) return 0;
      if (GetCapture() == h) ReleaseCapture();
      RECT r;
      GetClientRect(h, &r);
      const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // A release outside the client area ends the press without a click.
      if (p.x >= r.left && p.y >= r.top && p.x < r.right && p.y < r.bottom) Clicked(h);
      return 0;
    }
    case WM_KEYDOWN:
      // Key repeat sends further WM_KEYDOWN messages while Space is held; they must not start the
      // press again.
      if (wp == VK_SPACE && !(StateOf(h) & kPressing)) StartPress(h);
      return 0;
    case WM_KEYUP:
      if (wp == VK_SPACE && EndPress(h)) Clicked(h);
      return 0;
    case WM_SETFOCUS:
      SetStateOf(h, StateOf(h) | BST_FOCUS);
      // A mouse press already holds the capture at this point. Without that test it would notify
      // the parent twice, on focus and on release.
      if (IsRadio(TypeOf(h)) && GetCapture() != h && SendMessageA(h, BM_GETCHECK, 0, 0) == BST_UNCHECKED) {
        if (TypeOf(h) == BS_AUTORADIOBUTTON) SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        NotifyParent(h, BN_CLICKED);
      }
      return 0;
    case WM_KILLFOCUS:
      SetStateOf(h, StateOf(h) & ~BST_FOCUS);
      // Losing the focus cancels the press without a click. EndPress comes first in the condition
      // because it must run whoever holds the capture.
      if (EndPress(h) && GetCapture() == h) ReleaseCapture();
      return 0;
    case BM_CLICK:
      // The zero lParam is point (0,0), which lies inside a client area that is not empty, so the
      // release counts as a click.
      SendMessageA(h, WM_LBUTTONDOWN, 0, 0);
      SendMessageA(h, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETCHECK: return StateOf(h) & kCheckMask;
    case BM_SETCHECK:
      SetStateOf(h, (StateOf(h) & ~kCheckMask) | (LONG_PTR(wp) & kCheckMask));
      InvalidateRect(h, nullptr, 0);
      return 0;
    // kPressing stays private to this procedure and is left out of the answer.
    case BM_GETSTATE: return StateOf(h) & (kCheckMask | BST_PUSHED | BST_FOCUS);
    case BM_SETSTATE:
      SetStateOf(h, wp ? StateOf(h) | BST_PUSHED : StateOf(h) & ~BST_PUSHED);
      InvalidateRect(h, nullptr, 0);
      return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}
