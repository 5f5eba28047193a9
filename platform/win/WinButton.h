#pragma once
// The system's button class "BUTTON", registered by the layer for every
// module (a global class). A window of the class, or of a class built on it,
// is pressed by the left button and by Space, tracks the pointer while
// pressed, and tells its parent of a click with WM_COMMAND (BN_CLICKED in
// the high word, its id in the low word, its handle in LParam). BM_CLICK
// presses and releases it as the mouse would. An unchecked radio button
// that gets the focus other than by a mouse press tells its parent too.
#include "WinUser.h"

constexpr const char* kButtonClassName = "BUTTON";

// Styles: the type in the low four bits.
constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                BS_RADIOBUTTON = 0x4, BS_3STATE = 0x5, BS_AUTO3STATE = 0x6, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9,
                BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF, BS_MULTILINE = 0x2000;
// Messages and their states.
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
               BM_CLICK = 0x00F5;
constexpr LRESULT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8;
// Notifications.
constexpr WORD BN_CLICKED = 0;

// The class's window procedure; a class built on "BUTTON" passes what it
// does not handle itself here (GetClassInfoA gives it).
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
