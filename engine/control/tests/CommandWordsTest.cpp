// Command lines as the interpreter reads them: words, history marks, the
// alias escape, backquotes and braces; the number syntax; the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "CommandWords.h"
#include "EngineHooks.h"
#include "Variables.h"
#include "runtime/Wordlist.h"

namespace {
// Keeps error text only; host messages and simulation output are dropped. WriteErrorLine adds the
// newline itself, which is why the expected texts end in one.
struct TErrorSink : TAbstractMessageSink {
  std::string Errors;
  void AddHostMessage(int, const std::string&, int) override {}
  void WriteError(const std::string& text) override { Errors += text; }
  void WriteErrorLine(const std::string& text) override { Errors += text + "\n"; }
  void WriteSim(const std::string&, bool) override {}
};

class CommandWordsTest : public ::testing::Test {
protected:
  // An empty history gives every test the same event numbers, so the messages about missing events
  // can be compared literally.
  void SetUp() override {
    EngineContext().Messages = &Sink;
    ResetHistory();
  }
  // The context points at Sink, a member of the fixture, and must let go of it before the fixture
  // is destroyed. Resetting the flags also undoes the debug class that one test switches on.
  void TearDown() override {
    ResetEngineContext();
    ResetVariableFlags();
  }
  // The words the interpreter would run, joined by "|"; "<dropped>" when the
  // first word went missing. A text given as one word skips the lexer, which
  // would cut it at its commas.
  static std::string Read(const std::string& text, bool oneWord = false) {
    wordlist* words = oneWord ? NewWordFrom(text.c_str()) : ParseCommandLine(text.c_str());
    // Backquotes are replaced before braces are expanded. Each step takes over the list it is
    // given and returns the one to use next, so only the final list is freed.
    words = ExpandWordList(ExpandBackquotes(words));
    std::string joined;
    // A failed stage leaves a list whose first word is null, which differs from an empty list:
    // that one yields an empty string.
    if (words && !words->Word) joined = "<dropped>";
    else
      for (wordlist* w = words; w; w = w->Next) joined += (w == words ? "" : "|") + std::string(w->Word);
    FreeWordList(words);
    return joined;
  }
  TErrorSink Sink;
};
}  // namespace

TEST_F(CommandWordsTest, LinesBecomeTheWordsTheInterpreterRuns) {
  // With nothing in the history the event counter is 1, so !! asks for event 1 - 1 = 0 and !-2 for
  // 1 - 2 = -1, the numbers the messages show. A lone exclamation mark becomes the word Not
  // followed by a blank. With several brace groups the leftmost varies slowest: {x,y}{1,2} gives
  // x1, x2, y1, y2.
  const struct {
    const char* Text;
    const char* Words;
    const char* Errors;
    bool OneWord = false;
  } cases[] = {
      {"set x = 1", "set|x|=|1", ""},
      {"v(a, b)", "v(a,|b)", ""},
      {"a,b", "a|b", ""},
      {",a", ",a", ""},
      {"echo # x", "echo|#|x", ""},
      {"echo a!", "echo|aNot ", ""},
      {"echo !", "echo|Not ", ""},
      {"!!", "<dropped>", "0: event not found.\n"},
      {"^a^b", "<dropped>", "0: event not found.\n"},
      {"!?", "<dropped>", "Bad pattern specification.\n"},
      {"echo !?pat?", "<dropped>", "pat: event not found.\n"},
      {"!foo", "<dropped>", "foo: event not found.\n"},
      {"!:x", "<dropped>", "Bad pattern specification.\n"},
      {"!3", "<dropped>", "3: event not found.\n"},
      {"!-2", "<dropped>", "-1: event not found.\n"},
      {"\\set x", "set|x", ""},
      {"; ; \\set x ; \\echo", "set|x|;|echo", ""},
      {"a{b,c}d", "abd|acd", "", true},
      {"a{b,c}", "ab|ac", "", true},
      {"{x,y}{1,2}", "x1|x2|y1|y2", "", true},
      {"a{b{1,2},c}", "ab1|ab2|ac", "", true},
      // Commas inside braces do not cut the line; those outside still do.
      {"destroy {x,y}z a,b", "destroy|xz|yz|a|b", ""},
      {"a{b", "<dropped>", "Error: missing }.\nError: missing }.\n"},
      {"x a{b", "<dropped>", "Error: missing }.\nError: missing }.\n"},
      {"a`b`c", "abc", ""},
      {"`x`y`z`", "xyz", ""},
  };
  for (const auto& c : cases) {
    // The sink only appends, so without this a case would also see the errors of those before it.
    Sink.Errors.clear();
    EXPECT_EQ(Read(c.Text, c.OneWord), c.Words) << c.Text;
    EXPECT_EQ(Sink.Errors, c.Errors) << c.Text;
  }
  // Lines given as text are not kept.
  EXPECT_EQ(History().Count, 0);
  // A counter that moved on would make the event numbers in the table depend on the order of its
  // cases.
  EXPECT_EQ(History().EventCounter, 1);
}

TEST_F(CommandWordsTest, DebugFlagEchoesEachStage) {
  // Each stage of the parse then writes its words to the error stream. The backslash survives the
  // history stage and is stripped by the alias stage, so the trace shows where that happens.
  Variables().DebugClasses[dcCshPar] = true;
  EXPECT_EQ(Read("\\echo a"), "echo|a");
  EXPECT_EQ(Sink.Errors,
            "Initial parse : [ \\echo a ]\nAfter history substitution : [ \\echo a ]\n"
            "After alias substitution : [ echo a ]\nReturning  : [ echo a ]\n");
}

TEST_F(CommandWordsTest, NoWordOutgrowsTheBufferWhenAQuoteStartsLate) {
  // The quoted part is 402 characters with its quotes. It fits after 0 letters but not after 300,
  // where the text reaches 702, and from 505 on the quote opens right at the 511-character bound.
  for (std::size_t before : {0u, 300u, 505u, 510u, 511u}) {
    const std::string text = std::string(before, 'a') + "\"" + std::string(400, 'q') + "\" tail";
    wordlist* words = LexCommandLine(text.c_str());
    int count = 0;
    for (wordlist* w = words; w; w = w->Next, ++count) EXPECT_LE(std::strlen(w->Word), 511u) << before;
    // The blank before tail separates at least one more word, so a lexer that gave up after the
    // long word would fail here.
    EXPECT_GE(count, 2) << before;
    FreeWordList(words);
  }
}

TEST(ParseNumberScale, MilIsExactToTheLastDigits) {
  const char* text = "2mil";
  // A mil is 25.4e-6 metres, so 2mil is 5.08e-5. The tolerance is relative and only a few rounding
  // steps of a double wide, so a scale factor with fewer digits would not pass.
  EXPECT_NEAR(*ParseNumber(text, false), 5.08e-5, 5.08e-5 * 1e-15);
}

TEST(QuickSort, ShortAndLongRangesGiveTheSameOrder) {
  auto ascending = [](const void* a, const void* b) {
    // Compared rather than subtracted, since a difference of two ints can overflow.
    const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  };
  // A fixed seed gives the same shuffles on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // The values are a permutation of 0 to n - 1, so no duplicates occur. For n = 0 the data pointer
  // may be null and must not be read.
  for (std::size_t n : {0u, 1u, 2u, 8u, 9u, 64u, 5000u}) {
    std::vector<int> values(n);
    std::iota(values.begin(), values.end(), 0);
    std::shuffle(values.begin(), values.end(), random);
    QuickSort(values.data(), values.size(), sizeof(int), ascending);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << n;
  }
  int untouched[] = {3, 1, 2};
  // An element size of 0 makes the call do nothing; a sort would have moved the 1 to the front.
  QuickSort(untouched, 3, 0, ascending);
  EXPECT_EQ(untouched[0], 3);
}
