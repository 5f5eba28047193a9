#pragma once
// String helpers shared with the host's conventions. The system's "\" path
// separator is "/" here; both are accepted when reading.
#include <string>
#include "Classes.h"

std::string AddTrailingBackslash(const std::string& text);
std::string AddTrailingBackslashShort(const std::string& text);  // at most 255 characters
std::string RemoveTrailingBackslash(const std::string& text);
std::string IncludeTrailingChar(const std::string& text, char c);
bool SameTextNoCase(const std::string& a, const std::string& b);
void SplitAtSeparator(std::string& text, const std::string& separator, std::string& head);
void SplitAtSeparatorW(std::u16string& text, const std::u16string& separator, std::u16string& head);
std::string WideToAnsi(const std::u16string& text);  // the code page here is UTF-8
void LoadLinesThroughVfs(const std::string& fileName, TStringList& lines);
int NaturalCompare(const std::string& a, const std::string& b, bool caseSensitive);
int AlphaNumericCompare(const std::string& a, const std::string& b);
