#pragma once
// Line output and layout helpers that the control language's units share.
#include <cstddef>
#include <string>

#include "EngineHooks.h"
#include "runtime/NumberFormat.h"
#include "runtime/Wordlist.h"

namespace control_text {
inline void ErrorLine(const std::string& text) { EngineMessages().WriteErrorLine(text); }
inline void ListLine(const std::string& text) { EngineMessages().WriteSim(text + "\n", true); }

// A number in the listing's fixed-width general form.
inline std::string Printed(double value) {
  std::string text;
  PrintNumber(text, true, value);
  return text;
}

inline std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The words separated by single blanks; a null word adds nothing.
inline std::string Joined(const wordlist* words) {
  std::string text;
  for (const wordlist* w = words; w; w = w->Next) {
    if (w != words) text += ' ';
    if (w->Word) text += w->Word;
  }
  return text;
}
}  // namespace control_text
