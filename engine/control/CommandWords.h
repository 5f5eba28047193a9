#pragma once
// Command-line words: tilde expansion and the control language's number
// syntax with scale suffixes.
#include <optional>

struct wordlist;

// Cuts a command line or card text into words: blanks and tabs separate,
// commas separate outside parentheses, quotes keep text together (a
// backslash inside quotes quotes the next character). None for no text or a
// "#" comment; a text without words gives one node whose word is missing.
// Words hold at most 511 characters ("Warning: word too long.").
wordlist* LexCommandLine(const char* text);

// A new engine string: "~" and "~/..." become the home folder, "~user/..."
// that user's; anything else (or an unknown user) is copied as it stands.
char* ExpandTildeWord(const char* word);

// Reads a number at the cursor and moves it past what was read; nothing (and
// the cursor unmoved) when there is none. With whole set, trailing text fails.
std::optional<double> ParseNumber(const char*& cursor, bool whole);
