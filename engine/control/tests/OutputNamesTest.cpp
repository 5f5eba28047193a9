// Output names of .print and .plot arguments, and the SimCode scale factors
// outside a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlOptions.h"
#include "EngineHooks.h"
#include "RecordingSink.h"
#include "OutputNames.h"
#include "runtime/Wordlist.h"

namespace {

// AppendWordList returns the head of the list, so starting from null works and the order is kept.
// The caller frees the result.
wordlist* Words(const std::vector<std::string>& words) {
  wordlist* list = nullptr;
  for (const std::string& w : words) list = AppendWordList(list, NewWordFrom(w.c_str()));
  return list;
}

std::vector<std::string> Texts(const wordlist* list) {
  std::vector<std::string> texts;
  for (; list; list = list->Next) texts.push_back(list->Word);
  return texts;
}

class OutputNames : public ::testing::Test {
protected:
  void SetUp() override { EngineContext().Messages = &Sink; }
  void TearDown() override { EngineContext().Messages = nullptr; }
  TRecordingSink Sink;
};

TEST_F(OutputNames, PrintArgumentsBecomeExpressions) {
  // Node 0 is ground and drops out of a difference, which leaves v(3) or, with ground first,
  // -v(3). Function letters are matched in either case, but the names inside keep theirs: I(R1)
  // becomes R1#branch.
  const struct {
    const char* Word;
    const char* Expression;
  } cases[] = {{"v(3,0)", "v(3)"},     {"v(0,3)", "-v(3)"},    {"v(3,2)", "v(3)-v(2)"},
               {"vdb(5)", "db(v(5))"}, {"I(R1)", "R1#branch"}, {"VM(out)", "mag(v(out))"},
               {"vp(4)", "ph(v(4))"},  {"v(7)", "v(7)"},       {"time", "time"}};
  for (const auto& c : cases) EXPECT_EQ(TranslateOutputName(c.Word), c.Expression) << c.Word;
}

TEST_F(OutputNames, PlotLimitsBecomeXlimit) {
  wordlist* words = Words({"v(2,1)", "(0,1e-3)"});
  // The list is changed in place and its head stays valid. The limits word is replaced by three
  // words, so two words become four.
  TranslatePlotArguments(words);
  EXPECT_EQ(Texts(words), (std::vector<std::string>{"v(2)-v(1)", "xlimit", "0.000000e+00", "1.000000e-03"}));
  FreeWordList(words);
  EXPECT_EQ(Sink.Errors, "");

  // With a semicolon the pair is not recognised as limits. The word then stays as it was and the
  // message is the only sign, while the words before it are still translated.
  words = Words({"i(v1)", "(0;1e-3)"});
  TranslatePlotArguments(words);
  EXPECT_EQ(Texts(words), (std::vector<std::string>{"v1#branch", "(0;1e-3)"}));
  FreeWordList(words);
  EXPECT_EQ(Sink.Errors, "Error: Bad limits '(0;1e-3)'\n");
}

TEST_F(OutputNames, SaveNamesOfPairsAndBranches) {
  // A pair saves both nodes separately instead of their difference, and a current saves the
  // source's branch. The word (x) has no letter before its parenthesis and adds no name.
  wordlist* names = ParseSaveNames("v(a,b) i(V1) (x) vm(out) n7");
  EXPECT_EQ(Texts(names), (std::vector<std::string>{"a", "b", "V1#branch", "out", "n7"}));
  FreeWordList(names);
}

TEST(ControlOptions, UnknownTimingKindGivesDefaultScaleFactors) {
  double minimum = 0, maximum = 0;
  // The call reports failure yet still fills in both factors, so the outputs hold usable values
  // either way.
  EXPECT_FALSE(GetScaleFactorPair(9, minimum, maximum));
  EXPECT_EQ(minimum, 0.5);
  EXPECT_EQ(maximum, 1.5);
  // Without a run the option defaults answer: load scales run the other way.
  EXPECT_TRUE(GetScaleFactorPair(2, minimum, maximum));
  EXPECT_EQ(minimum, 1.5);
  EXPECT_EQ(maximum, 0.5);
  // The 42 is a marker. Both calls return 0, so only the marker shows whether the index was
  // written: kind 8 leaves it alone, kind 0 stores 0.
  int16_t index = 42;
  EXPECT_EQ(GetMinTypMaxIndex(8, index), 0);
  EXPECT_EQ(index, 42);
  EXPECT_EQ(GetMinTypMaxIndex(0, index), 0);
  EXPECT_EQ(index, 0);
}

}  // namespace

#include "MonteCarloRandom.h"

TEST(MonteCarloRandom, SeedMinusOneSequence) {
  // The generator keeps state outside the seed variable, so numbers drawn earlier in the same
  // process would shift the sequence.
  ResetRandomState();
  int seed = -1;
  const double expected[] = {0.41599935685098, 0.09196489075756, 0.75641048595142, 0.52970019333516};
  // The same seed variable goes into every call, and the values must come in exactly this order.
  for (double e : expected) EXPECT_NEAR(UniformDeviate(seed), e, 1e-13);
}
