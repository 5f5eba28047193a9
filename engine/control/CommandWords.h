#pragma once
// Command-line words: the lexer, history marks and the alias escape,
// backquotes and braces, tilde expansion, the control language's number
// syntax with scale suffixes and the listing commands' sort.
#include <cstddef>
#include <optional>

struct wordlist;

// Cuts a command line or card text into words: blanks and tabs separate,
// commas separate outside parentheses and braces, quotes keep text together (a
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

// One control-language line: lexed, history marks applied and the alias
// escape taken. A failing mark leaves the first word missing (the line is
// dropped).
wordlist* ParseCommandLine(const char* text);
// History marks ("!!", "!n", "!?pat", "^a^b"; a final "!" reads "Not ").
wordlist* HistorySubstitute(wordlist* words);
// Every pair of backquotes of a word is removed; the text between them stays.
wordlist* ExpandBackquotes(wordlist* words);
// Brace expansion of every word: a{b,c}d gives abd and acd. A brace never
// closed leaves the first word missing.
wordlist* ExpandWordList(wordlist* words);

// The command history. Lines arrive as text and are not kept, so it stays
// empty during a run; the counter starts at 1.
struct THistoryEvent {
  int Number = 0;
  wordlist* Words = nullptr;
  THistoryEvent* Next = nullptr;
  THistoryEvent* Prev = nullptr;
};
struct THistoryState {
  THistoryEvent* Oldest = nullptr;
  THistoryEvent* Newest = nullptr;
  int Count = 0;
  int EventCounter = 1;
};
THistoryState& History();
void ResetHistory();
// The command "history": an optional "-r" (newest first) and a count.
void HistoryCommand(const wordlist* words);

// An in-place sort (not stable) with a three-way comparison.
void QuickSort(void* array, std::size_t count, std::size_t size, int (*compare)(const void*, const void*));
