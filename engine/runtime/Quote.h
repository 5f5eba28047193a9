#pragma once
// Quote bits: the control language marks a quoted character by setting bit 7
// of its code.
struct wordlist;

char QuoteChar(char c);
char ClearQuoteBit(char c);
void StripWord(char* text);
void StripWordList(wordlist* list);
// Text with quote bits cleared, to the listing (marked) or the error file.
void PrintWord(const char* text, bool toListing);
// An engine-string copy without one leading and one trailing double quote.
char* Unquote(const char* text);
