#pragma once
// Word lists: doubly linked lists of engine strings on the engine heap. The
// first node is the list; an empty list is none.
#include <string>

struct wordlist {
  char* Word = nullptr;
  wordlist* Next = nullptr;
  wordlist* Prev = nullptr;
};
using TWordList = wordlist;

int WordListLength(const wordlist* list);
wordlist* NewWord();
// A node holding a copy of the text (none gives a node without a word).
wordlist* NewWordFrom(const char* text);
void FreeWordList(wordlist* list);
wordlist* CopyWordList(const wordlist* list);
// Replaces node by list (non-empty) in node's chain, frees node and its word,
// answers the last node of list.
wordlist* SpliceWordList(wordlist* node, wordlist* list);
// Words with quote bits cleared, separated by one blank; to the listing
// (marked) or else to the error file.
void PrintWordList(const wordlist* list, bool toListing);
wordlist* AppendWordList(wordlist* first, wordlist* second);
wordlist* ReverseWordList(wordlist* list);
char* FlattenWordList(const wordlist* list);
void WordListToString(const wordlist* list, std::string& out);
wordlist* WordListRange(wordlist* list, int low, int up);
