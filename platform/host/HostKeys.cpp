/*
 * Turns the text of a key stroke into a key code with modifier bits, and such a stroke back into
 * text. Both directions read the same two tables, so a name added to a table is understood and
 * written alike.
 */
#include "HostKeys.h"
#include "SysUtils.h"
#include "WinInject.h"
#include "WinSystem.h"

namespace {
struct TNamedKey {
  const char* name;
  int key;
};
// Where two names share a key, the first one is what KeyStrokeName writes: "Esc" is read, but
// comes back as "Escape".
constexpr TNamedKey kKeys[] = {
    {"Enter", VK_RETURN}, {"Return", VK_RETURN},  {"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE},    {"Tab", VK_TAB},
    {"Space", VK_SPACE},  {"Backspace", VK_BACK}, {"Delete", VK_DELETE}, {"Del", VK_DELETE},    {"Insert", VK_INSERT},
    {"Home", VK_HOME},    {"End", VK_END},        {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT}, {"Left", VK_LEFT},
    {"Right", VK_RIGHT},  {"Up", VK_UP},          {"Down", VK_DOWN},     {"Plus", VK_ADD},      {"Minus", VK_SUBTRACT},
};
constexpr TNamedKey kModifiers[] = {{"Shift", MK_SHIFT}, {"Ctrl", MK_CONTROL}, {"Alt", int(kInjectAlt)}};

bool KeyOfName(const std::string& name, int& key) {
  for (const TNamedKey& k : kKeys)
    if (SameText(name, k.name)) return key = k.key, true;
  if (name.size() == 1 && std::isalnum((unsigned char)name[0])) return key = std::toupper((unsigned char)name[0]), true;
  int f = 0;
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && TryStrToInt(name.substr(1), f) && f >= 1 && f <= 12)
    return key = VK_F1 + f - 1, true;
  return false;
}
}  // namespace

bool ParseKeyStroke(const std::string& name, TKeyStroke& stroke) {
  stroke = {};
  std::string rest = name;
  // Takes one modifier per round; a "+" at the very end stays in the key name, so "Ctrl+" is
  // refused by KeyOfName.
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    std::string mod = rest.substr(0, plus);
    bool known = false;
    for (const TNamedKey& m : kModifiers)
      if (SameText(mod, m.name)) stroke.modifiers |= DWORD(m.key), known = true;
    if (!known) return false;
    rest = rest.substr(plus + 1);
  }
  return KeyOfName(rest, stroke.key);
}

std::string KeyStrokeName(const TKeyStroke& stroke) {
  std::string name;
  for (const TNamedKey& m : kModifiers)
    if (stroke.modifiers & DWORD(m.key)) name += std::string(m.name) + "+";
  // The F keys and the table come before the character test, because their codes overlap letters:
  // VK_F1 is 0x70, which is also "p".
  if (stroke.key >= VK_F1 && stroke.key < VK_F1 + 12) return name + "F" + std::to_string(stroke.key - VK_F1 + 1);
  for (const TNamedKey& k : kKeys)
    if (k.key == stroke.key) return name + k.name;
  if (std::isalnum(stroke.key)) return name + char(stroke.key);
  return name + "Key" + std::to_string(stroke.key);
}
