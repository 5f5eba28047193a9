#pragma once
// Output names of the .save, .print and .plot lines, and the selection of a
// plot by the beginning of its type name.
#include <string>

struct wordlist;

// .save arguments to output names: v(a,b) gives a and b, i(x) gives
// x#branch, v(x) and vm(x) give x; a token beginning with "(" is dropped.
wordlist* ParseSaveNames(const char* text);
// The newest plot whose type name begins with the prefix (ignoring case)
// becomes current; false when there is none.
bool SelectPlotByPrefix(const char* prefix);
// .print arguments to output expressions: v(3,0) -> v(3), vdb(5) ->
// db(v(5)), i(r1) -> r1#branch; anything else unchanged.
std::string TranslateOutputName(const std::string& word);
void TranslateOutputNames(wordlist* words);
// .plot arguments: translated, and a last word (a,b) becomes "xlimit" a b.
void TranslatePlotArguments(wordlist* words);
// A copy of the deck's *PLOT output requests of that analysis (a plot name
// or a card keyword; none: all of them); the caller frees it.
wordlist* GetPlotProbeNames(const char* analysis = nullptr);
