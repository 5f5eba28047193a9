/*
 * Builds, copies, joins, reverses, cuts and prints doubly linked word lists. Nodes and words are
 * separate blocks on the engine heap, and a node owns its word, so both are freed together.
 * Functions that join or cut relink the nodes they are given, so the caller must go on with the
 * returned list, or after SpliceWordList with the head it knows.
 */
#include "runtime/Wordlist.h"

#include <algorithm>
#include <cstring>

#include "EngineHooks.h"
#include "runtime/EngineHeap.h"
#include "runtime/Quote.h"

namespace {
char* CopyText(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text);
  // The copied bytes exclude the terminator, which must come from zeroed memory.
  char* copy = static_cast<char*>(EngineAlloc(n + 1));
  std::memcpy(copy, text, n);
  return copy;
}

void FreeNode(wordlist* node) {
  EngineFree(node->Word);
  EngineFree(node);
}
}  // namespace

int WordListLength(const wordlist* list) {
  int n = 0;
  for (; list; list = list->Next) ++n;
  return n;
}

// No constructor runs, so the null Word, Next and Prev also rely on EngineAlloc giving zeroed
// memory.
wordlist* NewWord() { return static_cast<wordlist*>(EngineAlloc(sizeof(wordlist))); }

wordlist* NewWordFrom(const char* text) {
  wordlist* node = NewWord();
  node->Word = CopyText(text);
  return node;
}

void FreeWordList(wordlist* list) {
  while (list) {
    // Next is read first, because the node is gone after FreeNode.
    wordlist* next = list->Next;
    FreeNode(list);
    list = next;
  }
}

wordlist* CopyWordList(const wordlist* list) {
  wordlist* first = nullptr;
  wordlist* last = nullptr;
  for (; list; list = list->Next) {
    wordlist* node = NewWordFrom(list->Word);
    node->Prev = last;
    if (last) last->Next = node;
    else first = node;
    last = node;
  }
  return first;
}

wordlist* SpliceWordList(wordlist* node, wordlist* list) {
  wordlist* last = list;
  while (last->Next) last = last->Next;
  // When node was the first of its chain, list becomes the new head; the answer is its last node,
  // so the caller must keep list itself.
  list->Prev = node->Prev;
  if (node->Prev) node->Prev->Next = list;
  last->Next = node->Next;
  if (node->Next) node->Next->Prev = last;
  FreeNode(node);
  return last;
}

void PrintWordList(const wordlist* list, bool toListing) {
  for (const wordlist* w = list; w; w = w->Next) {
    PrintWord(w->Word, toListing);
    if (w->Next) PrintWord(" ", toListing);
  }
}

wordlist* AppendWordList(wordlist* first, wordlist* second) {
  if (!first) return second;
  if (!second) return first;
  wordlist* last = first;
  while (last->Next) last = last->Next;
  // The nodes of second are linked in, not copied: freeing first afterwards frees them too.
  last->Next = second;
  second->Prev = last;
  return first;
}

wordlist* ReverseWordList(wordlist* list) {
  wordlist* head = nullptr;
  while (list) {
    wordlist* next = list->Next;
    // After the swap Next points backwards, hence the saved next. The list must start at its first
    // node, or the nodes before it stay attached behind the result.
    std::swap(list->Next, list->Prev);
    head = list;
    list = next;
  }
  return head;
}

void WordListToString(const wordlist* list, std::string& out) {
  out.clear();
  for (const wordlist* w = list; w; w = w->Next) {
    if (w->Word) out += w->Word;
    // A node without a word still gets its separator, so a, none, b gives two blanks between a and
    // b.
    if (w->Next) out += ' ';
  }
}

char* FlattenWordList(const wordlist* list) {
  std::string text;
  WordListToString(list, text);
  return CopyText(text.c_str());
}

wordlist* WordListRange(wordlist* list, int low, int up) {
  // Positions count from 0 and both ends are included. For a b c d e, low 3 and up 1 keep b c d
  // and answer d c b; the other nodes are freed, and a range past the end answers none.
  bool reverse = up < low;
  int from = std::min(low, up);
  int to = std::max(low, up);
  wordlist* kept = nullptr;
  wordlist* keptLast = nullptr;
  int i = 0;
  while (list) {
    wordlist* next = list->Next;
    if (i >= from && i <= to) {
      list->Prev = keptLast;
      list->Next = nullptr;
      if (keptLast) keptLast->Next = list;
      else kept = list;
      keptLast = list;
    } else {
      FreeNode(list);
    }
    list = next;
    ++i;
  }
  return reverse ? ReverseWordList(kept) : kept;
}
