// Plots and vectors, output names, the number form, the run counts of the
// control block and the deck listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandWords.h"
#include "DeckListing.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "EngineReports.h"
#include "OutputNames.h"
#include "Plots.h"
#include "RecordingSink.h"
#include "SweepRunCounts.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/Wordlist.h"

namespace {

// Every test starts with an empty recording sink and freshly reset plots, because plots and the
// message target are shared state that would otherwise carry over between tests. Tests that don't
// clear Sink.Errors compare against everything written since the test began.
class PlotsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The context is given the address of a fixture member, so TearDown has to clear it again
    // before the fixture is destroyed.
    EngineContext().Messages = &Sink;
    ResetPlots();
  }
  void TearDown() override {
    // The list is a single node on the stack pointing at a literal, so it is never handed to
    // FreeWordList.
    wordlist all{};
    all.Word = const_cast<char*>("all");
    // "all" leaves the constants plot in place, as DestroyKeepsTheConstantsPlot shows; the reset
    // that follows deals with the remaining state.
    DestroyPlots(&all);
    ResetPlots();
    EngineContext().Messages = nullptr;
  }
  // A plot of the analysis, added and made current, with permanent vectors
  // of the names given (the first is the scale).
  TPlot* Plot(const char* analysis, std::vector<std::string> names = {}) {
    // AddPlot takes the plot over and the raw pointer is only borrowed. It becomes invalid once
    // DestroyPlots removes the plot.
    TPlot* plot = AddPlot(std::make_unique<TPlot>(analysis));
    Plots().CurrentPlot = plot;
    for (const std::string& n : names) {
      auto v = std::make_unique<TDataVector>();
      v->Name = n;
      // VF_PERMANENT keeps the vector through vec_gc(); a vector without it counts as a temporary
      // and is collected there.
      v->Flags = VF_REAL | VF_PERMANENT;
      v->AppendReal(1.0);
      // The owner must be set before the vector is handed over. A vector without a plot makes its
      // destructor report an internal error, as VectorsUnlinkAndHandOverTheScale shows.
      v->Plot = plot;
      // Later vectors go to the front of the plot's list while the first one added stays the
      // scale. With time, out, in the list therefore begins with "in", but ScaleVector is "time".
      vec_new(std::move(v));
    }
    return plot;
  }
  // Joins the words with "|". The separator depends on the text so far, so leading empty words
  // leave no trace, and a null list reads the same as one empty word.
  static std::string Words(const wordlist* w) {
    std::string s;
    for (; w; w = w->Next) s += std::string(s.empty() ? "" : "|") + (w->Word ? w->Word : "");
    return s;
  }
  TRecordingSink Sink;
};

TEST(PlotTypeAbbreviation, FirstMatchingRowInTableOrder) {
  // "Transfer Function" and "DC transfer characteristic" share a word but must give tf and dc, so
  // a change to the table's rows or their order can break one of them.
  const std::pair<const char*, const char*> cases[] = {{"Transient Analysis", "tran"},
                                                       {"Operating Point", "op"},
                                                       {"Transfer Function", "tf"},
                                                       {"DC transfer characteristic", "dc"},
                                                       {"AC Analysis", "ac"},
                                                       {"Pole-Zero Analysis", "pz"},
                                                       {"Noise Spectral Density", "noise"},
                                                       {"Sensitivity Analysis", "sens"},
                                                       {"Fourier", "four"}};
  for (const auto& [name, abbreviation] : cases) EXPECT_STREQ(PlotTypeAbbreviation(name), abbreviation) << name;
  // A name without a row gives null; a plot of such an analysis is then called "unknown" plus a
  // number, as the next test checks.
  EXPECT_EQ(PlotTypeAbbreviation("Xyz"), nullptr);
}

TEST_F(PlotsFixture, TypeNamesCountAndPrefixRule) {
  TPlot* tran1 = Plot("Transient Analysis");
  // The number counts per abbreviation, not over all plots: this second plot is still ac1, since
  // no ac1 existed before.
  TPlot* ac2 = Plot("AC Analysis");
  TPlot* unknown = Plot("Xyz");
  EXPECT_EQ(tran1->TypeName, "tran1");
  EXPECT_EQ(ac2->TypeName, "ac1");  // the counter is raised only while the name is taken
  EXPECT_EQ(unknown->TypeName, "unknown1");
  // tran1 is taken, so the counter goes up once and gives tran2.
  EXPECT_EQ(Plot("Transient Analysis")->TypeName, "tran2");
  SetCurrentPlot("tran1");
  EXPECT_EQ(Plots().CurrentPlot, tran1);
  // "tran" fits both tran1 and tran2, so the result depends on the search going from newest to
  // oldest.
  SetCurrentPlot("tran");
  EXPECT_EQ(Plots().CurrentPlot->TypeName, "tran2");  // the newest
  SetCurrentPlot("nosuch");
  EXPECT_EQ(Sink.Errors, "Error: no such plot named nosuch\n");
  // "new" is a keyword here, not a name to look up: it adds a plot and makes it current.
  SetCurrentPlot("new");
  EXPECT_EQ(Plots().CurrentPlot->Title, "Anonymous");
  EXPECT_EQ(Plots().CurrentPlot->TypeName.rfind("unknown", 0), 0u);
  // A prefix without a number fits any number after it, but one that ends in a number must match
  // it whole. So "tran" finds tran12 while "tran1" does not, which keeps tran1 reachable once
  // there are ten or more plots.
  EXPECT_TRUE(PlotPrefixMatches("tran", "tran12"));
  EXPECT_TRUE(PlotPrefixMatches("tran1", "tran1"));
  EXPECT_FALSE(PlotPrefixMatches("tran1", "tran12"));
  EXPECT_TRUE(PlotPrefixMatches("", "ac1"));
}

TEST_F(PlotsFixture, DestroyKeepsTheConstantsPlot) {
  Plots().CurrentPlot = ConstantsPlot();
  // A null list means the current plot, which is the constants plot here, and that one is refused
  // with a message.
  DestroyPlots(nullptr);
  EXPECT_EQ(Sink.Errors, "Error: can't destroy the constant plot\n");
  TPlot* older = Plot("Transient Analysis", {"time"});
  Plot("AC Analysis", {"frequency"});
  wordlist word{};
  // The same stack node is reused with other literals below, so DestroyPlots must neither keep nor
  // free it.
  word.Word = const_cast<char*>("ac1");
  DestroyPlots(&word);  // the newest and current: the next older one becomes current
  EXPECT_EQ(Plots().CurrentPlot, older);
  // New plots go to the head of PlotList, so with ac1 gone the head is the older plot again.
  EXPECT_EQ(Plots().PlotList, older);
  word.Word = const_cast<char*>("nosuch");
  // The refusal from the start of the test is still recorded and would spoil the exact comparison
  // below.
  Sink.Errors.clear();
  DestroyPlots(&word);
  EXPECT_EQ(Sink.Errors, "Error: no such plot nosuch\n");
  // The keyword is matched without regard to case. It removes the remaining plots but leaves the
  // constants plot as the sole entry.
  word.Word = const_cast<char*>("ALL");
  DestroyPlots(&word);
  EXPECT_EQ(Plots().PlotList, ConstantsPlot());
  EXPECT_EQ(Plots().PlotList->Next, nullptr);
}

TEST_F(PlotsFixture, VectorsUnlinkAndHandOverTheScale) {
  TPlot* plot = Plot("Transient Analysis", {"time", "out", "in"});
  ASSERT_EQ(plot->ScaleVector->Name, "time");
  // Deleting the vector directly must unlink it from its plot and pick a new scale, all in the
  // destructor. Code that holds ScaleVector across such a delete is left with a dangling pointer,
  // which is why the test reads it again.
  delete plot->ScaleVector;
  ASSERT_NE(plot->ScaleVector, nullptr);
  EXPECT_EQ(plot->ScaleVector->Name, "in");  // the first remaining vector
  EXPECT_EQ(plot->VectorCount(), 2);
  // This vector never gets a plot, so its destructor has nothing to unlink from and reports that
  // instead.
  auto loose = std::make_unique<TDataVector>();
  loose->Name = "loose";
  loose.reset();
  EXPECT_EQ(Sink.Errors, "vec_free: Internal Error: plot ptr is Nil\n");
}

TEST_F(PlotsFixture, LookupFormsAndTemporaries) {
  TPlot* plot = Plot("Transient Analysis", {"time", "V(out)", "vin#branch"});
  // Lookup ignores case, tries the bare node name as V(name), and turns i(name) into the stored
  // form name#branch.
  const std::pair<const char*, const char*> cases[] = {
      {"out", "V(out)"}, {"v(out)", "V(out)"}, {"i(vin)", "vin#branch"}, {"I(VIN)", "vin#branch"}};
  for (const auto& [name, found] : cases) {
    TDataVector* v = FindVectorInPlot(name, plot);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->Name, found);
  }
  EXPECT_EQ(FindVectorInPlot("nosuch", plot), nullptr);
  // "all" returns the plot's vectors chained through ListNext, which is separate from the plot's
  // own Next chain.
  TDataVector* all = FindVector("all", plot);
  int n = 0;
  for (TDataVector* v = all; v; v = v->ListNext) ++n;
  EXPECT_EQ(n, 3);
  // The copy is not permanent although its source is, so it counts in the plot only until the next
  // vec_gc().
  vec_new(CopyVector(plot->FirstVector));
  EXPECT_EQ(plot->VectorCount(), 4);
  vec_gc();
  EXPECT_EQ(plot->VectorCount(), 3);
  // Collection also clears the ListNext links that the "all" lookup left on the permanent vectors;
  // otherwise a later lookup could return a result with stale neighbours.
  for (TDataVector* v = plot->FirstVector; v; v = v->Next) EXPECT_EQ(v->ListNext, nullptr);
}

TEST(CompareNames, DigitAware) {
  // Compared as plain characters "x10" would come first, since '1' sorts before '2'. Runs of
  // digits are compared as numbers, so 2 is less than 10.
  EXPECT_LT(CompareNames("x2", "x10"), 0);
  EXPECT_GT(CompareNames("x10", "x2"), 0);
  // A zero result therefore doesn't prove that two names are the same.
  EXPECT_EQ(CompareNames("abc", "abcd"), 0);  // a text that ends first counts as equal
  EXPECT_LT(CompareNames("a", "b"), 0);
}

TEST_F(PlotsFixture, SaveNamesAndOutputExpressions) {
  // A difference such as v(a,b) saves both nodes, a bare "(x)" saves nothing, and repeated names
  // are kept: the third row gives "out" three times.
  const std::pair<const char*, const char*> saves[] = {
      {"v(a,b)", "a|b"}, {"i(V1)", "V1#branch"}, {"(x) v(out) vm(out) out", "out|out|out"}, {"", ""}};
  for (const auto& [text, names] : saves) {
    wordlist* w = ParseSaveNames(text);
    EXPECT_EQ(Words(w), names) << text;
    FreeWordList(w);
  }
  // Node 0 is ground and drops out of a difference: v(3,0) becomes v(3), and v(0,3) becomes -v(3).
  // Letters after the v become a function around the voltage, and words of no known form pass
  // through unchanged.
  const std::pair<const char*, const char*> prints[] = {
      {"v(3,0)", "v(3)"},     {"v(0,3)", "-v(3)"},    {"v(3,2)", "v(3)-v(2)"},
      {"vdb(5)", "db(v(5))"}, {"I(R1)", "R1#branch"}, {"vm(a)", "mag(v(a))"},
      {"vp(a)", "ph(v(a))"},  {"v(4)", "v(4)"},       {"other", "other"}};
  for (const auto& [word, translated] : prints) EXPECT_EQ(TranslateOutputName(word), translated) << word;
}

TEST_F(PlotsFixture, PlotLimitsBecomeXlimit) {
  // The comma inside the parentheses doesn't split the word, so the limits arrive as one piece.
  // TranslatePlotArguments relies on that.
  wordlist* w = LexCommandLine("v(1) (0,1e-3)");
  ASSERT_EQ(WordListLength(w), 2) << Words(w);
  // The list is changed in place: the limits word gives way to three words, the keyword and both
  // numbers in the six-decimal number form.
  TranslatePlotArguments(w);
  EXPECT_EQ(Words(w), "v(1)|xlimit|0.000000e+00|1.000000e-03");
  FreeWordList(w);
  w = NewWordFrom("v(2,0)");
  // With a semicolon the pair can't be read. The word then stays as it was after the message,
  // while v(2,0) before it is still translated to v(2).
  AppendWordList(w, NewWordFrom("(0;1e-3)"));
  TranslatePlotArguments(w);
  EXPECT_EQ(Words(w), "v(2)|(0;1e-3)");
  EXPECT_EQ(Sink.Errors, "Error: Bad limits '(0;1e-3)'\n");
  FreeWordList(w);
}

TEST_F(PlotsFixture, SelectByPrefixTakesTheNewest) {
  Plot("Transient Analysis");
  TPlot* newer = Plot("Transient Analysis");
  // Moves away from the newest plot first, so that the selection below has a visible effect.
  Plots().CurrentPlot = ConstantsPlot();
  EXPECT_TRUE(SelectPlotByPrefix("TRAN"));
  EXPECT_EQ(Plots().CurrentPlot, newer);
  // A prefix that fits no plot returns false and leaves the current plot alone.
  EXPECT_FALSE(SelectPlotByPrefix("ac"));
  EXPECT_EQ(Plots().CurrentPlot, newer);
}

TEST(FormatNumber, DigitsFromNumdgt) {
  EXPECT_EQ(FormatNumber(1234.5), "1.234500e+03");
  // The minus sign costs one digit, so both signs give the same width: 12 characters in this pair.
  EXPECT_EQ(FormatNumber(-1234.5), "-1.23450e+03");
  // Three decimals round 1.23456 to 1.235; the negative value keeps two and gives -1.23.
  Variables().NumDigits = 3;
  EXPECT_EQ(FormatNumber(1234.56), "1.235e+03");
  EXPECT_EQ(FormatNumber(-1234.56), "-1.23e+03");
  // The setting is shared by the whole process and this test has no fixture, so it puts the value
  // back itself. Otherwise later tests would format with three digits.
  Variables().NumDigits = -1;
}

// Points are counted with both ends included: 0 to 100 by 10 is 11, and 1k to 10k by 1k is 10.
// Nested sweeps multiply, 10 * 3 = 30. A temperature sweep on its own goes into TemperatureRuns,
// but combined with a second one it counts in SweepRuns: 11 * 2 = 22.
TEST(CountSweepRuns, ControlLinesGiveTheRunCounts) {
  struct TCase {
    const char* Line;
    int MonteCarlo, Sweep, Temperature;
  } cases[] = {
      {"MC 20 tran", 20, 0, 0},
      {"mc 5", 5, 0, 0},
      {"mc x", 0, 0, 0},
      {"SWEEP OPTION[TEMP] 0 100 10", 0, 0, 11},
      {"SWEEP OPTION[TEMP] 0 100 10 R1 1 2 1", 0, 22, 0},
      {"sweep r1 1k 10k 1k", 0, 10, 0},
      {"sweep r1 rel 1k 10k 1k", 0, 10, 0},
      {"sweep r1 1 2 0.1", 0, 11, 0},  // no twelfth point from rounding
      {"sweep r1 1 2 0", 0, 0, 0},     // past the limit
      {"sweep r1 1 1 0", 0, 1, 0},
      {"SWEEP r1 1k 10k 1k r2 1 3 1", 0, 30, 0},
      // The command reads its analysis keywords first; a designation may
      // begin with "@".
      {"sweep tran r1 1k 10k 1k", 0, 10, 0},
      {"sweep op ac @r1[resistance] 1k 10k 1k", 0, 10, 0},
      {"sweep dc option[temp] 0 100 10", 0, 0, 11},
  };
  for (const TCase& c : cases) {
    // The whole control line is passed as a single word, so CountSweepRuns has to split it itself.
    wordlist* line = NewWordFrom(c.Line);
    // Nothing is reset between rows, so each call must replace all three counts. "mc x" would
    // otherwise still show the 5 of the row before.
    CountSweepRuns(line);
    FreeWordList(line);
    EXPECT_EQ(SweepRunCounts().MonteCarloRuns, c.MonteCarlo) << c.Line;
    EXPECT_EQ(SweepRunCounts().SweepRuns, c.Sweep) << c.Line;
    EXPECT_EQ(SweepRunCounts().TemperatureRuns, c.Temperature) << c.Line;
  }
}

TEST(DeckListing, DeckFormWithoutTheEndCard) {
  TRecordingSink sink;
  EngineContext().Messages = &sink;
  auto card = [](const char* text, int line, TCard* next = nullptr) {
    // The cards come from the engine heap because FreeCardList releases the chain at the end.
    auto* c = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
    c->Text = text ? CopyString(text) : nullptr;
    c->LineNumber = line;
    c->Next = next;
    return c;
  };
  TCard* deck = card("Title", 1, card("R1 1 0 1K", 7, card(nullptr, 8, card(".END", 9))));
  inp_list(deck, nullptr);
  // The listing is in lower case, and a card without text is shown as "<null>" rather than
  // skipped.
  EXPECT_EQ(sink.Listing, "title\nr1 1 0 1k\n<null>\n.end\n");
  EXPECT_EQ(deck->Next->LineNumber, 7);  // "renumber" unset keeps the line numbers
  FreeCardList(deck);
  // The sink is a local variable, so its address must leave the context before the test returns.
  EngineContext().Messages = nullptr;
}

}  // namespace

TEST_F(PlotsFixture, GetVectorOverPlotPrefixesWildcardsAndTheConstants) {
  Plot("Transient Analysis", {"time", "V(out)", "vin#branch"});
  TPlot* ac = Plot("AC Analysis", {"frequency", "V(out)", "vin#branch"});
  // The expected texts below are built on this name, so a different one stops the test here.
  ASSERT_EQ(ac->TypeName, "ac1");
  // Follows ListNext, the chain of a lookup result, and puts the plot's type name before each
  // vector to show where it was found.
  auto plots = [](TDataVector* list) {
    std::string s;
    for (TDataVector* v = list; v; v = v->ListNext) s += (s.empty() ? "" : "|") + v->Plot->TypeName + "." + v->Name;
    return s;
  };
  // Without a plot name the current plot is searched. "tran" is taken as a prefix, "all" collects
  // from the plots newest first, and an unknown plot name falls back to the current plot without a
  // message.
  const std::pair<const char*, const char*> cases[] = {
      {"v(out)", "ac1.V(out)"},        {"tran1.v(out)", "tran1.V(out)"},
      {"tran.v(out)", "tran1.V(out)"}, {"all.v(out)", "ac1.V(out)|tran1.V(out)"},
      {"nosuch.v(out)", "ac1.V(out)"}, {"out", "ac1.V(out)"},
      {"I(VIN)", "ac1.vin#branch"},    {"tran1.i(vin)", "tran1.vin#branch"},
  };
  for (const auto& [name, found] : cases) {
    EXPECT_EQ(plots(GetVector(name)), found) << name;
    // Clears the ListNext links of this result, so that the two-vector chain of the "all" row
    // can't show up in the rows after it.
    vec_gc();
  }
  EXPECT_EQ(GetVector("all.x"), nullptr);
  EXPECT_EQ(Sink.Errors, "Error: plot wildcard (name x) matches nothing\n");
  // A name the current plot lacks is looked up among the constants.
  auto pi = std::make_unique<TDataVector>();
  pi->Name = "pi";
  pi->Flags = VF_REAL | VF_PERMANENT;
  pi->AppendReal(3.14159);
  // The vector goes into the constants plot although the AC plot is current, so finding it proves
  // the fallback.
  pi->Plot = ConstantsPlot();
  vec_new(std::move(pi));
  EXPECT_EQ(plots(GetVector("pi")), "const.pi");
  Sink.Errors.clear();
  EXPECT_EQ(GetVector("@r1[resistance]"), nullptr);  // no simulation
  EXPECT_EQ(Sink.Errors, "Error: No circuit loaded.\n");
}

TEST_F(PlotsFixture, DestroyMovesTheCurrentPlot) {
  Plot("Transient Analysis", {"time"});
  Plot("AC Analysis", {"frequency"});
  wordlist* words = NewWordFrom("ac1");
  DestroyPlots(words);
  FreeWordList(words);
  EXPECT_EQ(Plots().CurrentPlot->TypeName, "tran1");
  // A null list destroys the current plot, now tran1, and only the constants remain to become
  // current. Asking once more is refused.
  DestroyPlots(nullptr);
  EXPECT_EQ(Plots().CurrentPlot, ConstantsPlot());
  DestroyPlots(nullptr);
  EXPECT_EQ(Sink.Errors, "Error: can't destroy the constant plot\n");
}

TEST_F(PlotsFixture, PlotVariablesAndVectorReferences) {
  TPlot* tran = Plot("Transient Analysis", {"time", "V(out)"});
  tran->Title = "divider";
  // FirstVector is the vector added last, so the value goes to V(out) and not to the scale "time",
  // which keeps its single value.
  tran->FirstVector->AppendReal(2.0);  // V(out): 1 and 2
  auto words = [](const char* reference) {
    wordlist* w = EvaluateVariableReference(reference);
    std::string s;
    WordListToString(w, s);
    FreeWordList(w);
    return s;
  };
  EXPECT_EQ(words("curplot"), "tran1");
  EXPECT_EQ(words("curplottitle"), "divider");
  // The constants plot is listed first, the reverse of PlotList, where the newest plot is at the
  // head.
  EXPECT_EQ(words("plots"), "const tran1");
  // A leading "&" reads a vector instead of a variable and gives one word per element.
  EXPECT_EQ(words("&v(out)"), "1 2");
  EXPECT_EQ(words("&time"), "1");
  const char* title = "renamed";
  // This name is bound to the current plot: setting it writes the plot's Title directly.
  cp_vset("curplottitle", VT_STRING, title);
  EXPECT_EQ(tran->Title, "renamed");
  EXPECT_EQ(Variables().Variables, nullptr);  // not recorded
}
