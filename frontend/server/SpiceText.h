#pragma once
// Readers of SPICE text: numbers with scale suffixes, tokens, continuation
// lines, model and subcircuit lines; the stored netlist template's coding and
// the SPICE designator rule.
#include <istream>
#include <string>
#include "Classes.h"

// Every lone byte 0x8E (or U+008E, what a wide text makes of it) becomes
// "||"; a 0x8E inside another UTF-8 character stays.
std::string DecodeNetlistText(const std::string& text);
double SpiceStrToFloat(const std::string& text);
bool IsSpiceNumberText(const std::string& text);
bool IsBracedExpression(const std::string& text);
bool IsIdentifierText(const std::string& text);
inline bool IsBlankChar(char c) { return (unsigned char)c < 33; }
void NextSpiceToken(std::string& line, bool skipCommaEquals, std::string& token);
void LastSpiceToken(std::string& line, bool skipCommaEquals, std::string& token);
void StripSemicolonComment(std::string& line);
// A next line beginning "+" (trimmed; with its ";" comment dropped when
// stripComments) is appended to the current one after one blank.
void JoinContinuationLines(TStringList& lines, bool stripComments = true);
// Rewinds the file and appends every line to lines; a line's CR of a file
// written on Windows goes with its line end.
void ReadTextLines(std::istream& file, TStringList& lines);
int FindModelDefinitionLine(const TStringList& lines, const std::string& name);
int FindSubcircuitEndLine(const TStringList& lines, int start);

inline constexpr const char* kNoSpicePrefixError = "No Spice Prefix specified for SIM Model";
inline constexpr const char* kDesignatorPlaceholder = "<designation>";
// The prefix goes in front unless the designator already starts with its letter.
std::string SpiceDesignator(const std::string& prefix, const std::string& designator, std::string& error);
