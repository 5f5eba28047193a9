#pragma once
// Key names of the script's `key` verb: "Enter", "Shift+Tab", "Ctrl+C",
// "Alt+N", "F1", "Left" ... one stroke each, modifiers joined by '+'.
#include <string>
#include "WinTypes.h"

struct TKeyStroke {
  int key = 0;
  DWORD modifiers = 0;  // MK_SHIFT, MK_CONTROL, kInjectAlt
};
// False for a name the table does not know.
bool ParseKeyStroke(const std::string& name, TKeyStroke& stroke);
// The stroke's name as the script writes it: Shift, Ctrl, Alt, then the key
// ("Ctrl+Shift+F1" is named "Shift+Ctrl+F1").
std::string KeyStrokeName(const TKeyStroke& stroke);
