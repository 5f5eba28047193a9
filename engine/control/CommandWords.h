#pragma once
// Command-line words: tilde expansion and the control language's number
// syntax with scale suffixes.
#include <optional>

// A new engine string: "~" and "~/..." become the home folder, "~user/..."
// that user's; anything else (or an unknown user) is copied as it stands.
char* ExpandTildeWord(const char* word);

// Reads a number at the cursor and moves it past what was read; nothing (and
// the cursor unmoved) when there is none. With whole set, trailing text fails.
std::optional<double> ParseNumber(const char*& cursor, bool whole);
