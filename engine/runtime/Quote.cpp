/*
 * Sets and clears the quote bit on characters, words and whole word lists, and copies text without
 * its enclosing double quotes.
 */
#include "runtime/Quote.h"

#include <cstring>
#include <string>

#include "EngineHooks.h"
#include "runtime/EngineHeap.h"
#include "runtime/Wordlist.h"

char QuoteChar(char c) { return static_cast<char>(static_cast<unsigned char>(c) | 0x80u); }
char ClearQuoteBit(char c) { return static_cast<char>(static_cast<unsigned char>(c) & 0x7Fu); }

void StripWord(char* text) {
  if (!text) return;
  for (; *text; ++text) *text = ClearQuoteBit(*text);
}

void StripWordList(wordlist* list) {
  for (; list; list = list->Next) StripWord(list->Word);
}

void PrintWord(const char* text, bool toListing) {
  // Builds a cleared copy, so the caller's word keeps its quote bits.
  if (!text) return;
  std::string out;
  for (; *text; ++text) out += ClearQuoteBit(*text);
  if (toListing) EngineMessages().WriteSim(out, true);
  else EngineMessages().WriteError(out);
}

char* Unquote(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text);
  std::size_t begin = 0;
  if (n > 0 && text[0] == '"') begin = 1;
  std::size_t end = n;
  // For a lone quote character begin and end are both 1; without the end > begin test the same
  // quote would count twice and the length would go negative.
  if (end > begin && text[end - 1] == '"') --end;
  char* copy = static_cast<char*>(EngineAlloc(end - begin + 1));
  std::memcpy(copy, text + begin, end - begin);
  // No terminator is written: the extra byte must come zeroed from EngineAlloc.
  return copy;
}
