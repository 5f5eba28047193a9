/*
 * Exercises the doubly linked word list through cutting, splicing, flattening, reversing and
 * freeing, and then the marking and removal of quotes. Lists and returned strings live on the
 * heap, so each test frees what it was given.
 */
#include <gtest/gtest.h>

#include "runtime/EngineHeap.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"

namespace {
wordlist* Make(std::initializer_list<const char*> words) {
  wordlist* list = nullptr;
  for (const char* w : words) list = AppendWordList(list, NewWordFrom(w));
  return list;
}
std::string Text(const wordlist* list) {
  std::string s;
  WordListToString(list, s);
  return s;
}
}  // namespace

TEST(Wordlist, RangeReverseSpliceCopy) {
  wordlist* list = Make({"a", "b", "c", "d"});
  EXPECT_EQ(WordListLength(list), 4);
  wordlist* copy = CopyWordList(list);
  // A start above the end reverses the order: 2 to 0 of "a b c d" gives "c b a" and leaves out
  // "d".
  list = WordListRange(list, 2, 0);
  EXPECT_EQ(Text(list), "c b a");
  EXPECT_EQ(list->Prev, nullptr);
  FreeWordList(list);
  // Splice "x y" in place of "b".
  wordlist* last = SpliceWordList(copy->Next, Make({"x", "y"}));
  EXPECT_STREQ(last->Word, "y");
  EXPECT_EQ(Text(copy), "a x y c d");
  char* flat = FlattenWordList(copy);
  EXPECT_STREQ(flat, "a x y c d");
  EngineFree(flat);
  copy = ReverseWordList(copy);
  EXPECT_EQ(Text(copy), "d c y x a");
  FreeWordList(copy);
}

TEST(Quote, BitsAndUnquote) {
  char text[] = {'a', QuoteChar('"'), 'b', 0};
  EXPECT_NE(text[1], '"');
  StripWord(text);
  EXPECT_STREQ(text, "a\"b");
  char* u = Unquote("\"abc\"");
  EXPECT_STREQ(u, "abc");
  EngineFree(u);
  // One quote without its partner is removed too.
  u = Unquote("abc\"");
  EXPECT_STREQ(u, "abc");
  EngineFree(u);
}
