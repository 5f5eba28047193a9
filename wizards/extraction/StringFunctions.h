#pragma once
// Text helpers of the wizards: number boxes that take SPICE scale suffixes,
// the wildcard matchers that find pins by name, and the comma filter of the
// model texts.
#include <string>

#include "Classes.h"

struct TNumberEditResult {
  std::string Text;     // what the box shows afterwards
  std::string Message;  // the information box's text; empty when none is due
};

// Reads a typed number, replacing a scale suffix by its exponent and dropping
// what cannot be read. decimal is the locale's separator ('.' or ',').
TNumberEditResult ValidateNumberText(const std::string& text, char decimal = '.');
// Rewrites a box's text as above and shows the message, if any.
void ValidateNumberEdit(std::string& boxText);
class TWinControl;
// The same on a text box; after a message the focus returns to the box.
void ValidateNumberEdit(TWinControl& box);

bool WildcardMatch(const std::string& text, const std::string& pattern);
bool WildcardMatchText(const std::string& text, const std::string& pattern, bool caseSensitive);
// The first entry that matches the pattern, letter case ignored; -1 when none.
int FindWildcardIndex(const TStringList& list, const std::string& pattern);
std::string ReplaceCommaWithPoint(const std::string& text);
