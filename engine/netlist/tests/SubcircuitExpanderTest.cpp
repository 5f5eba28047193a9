/*
 * Decks with subcircuit definitions and calls are expanded into flat card lists, and the resulting
 * texts or error messages are compared. The fixture sets up the engine heap, the hook that frees
 * card lists and a sink that collects messages. Expand builds a list from strings, runs the
 * expansion and returns the texts of the result. Cards are numbered from 2, which is what the line
 * numbers in the error tests count from. Names inside a subcircuit get the name of the call
 * appended after a backslash, innermost call first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "SubcircuitExpander.h"
#include "TestCards.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/tests/QueuedHostCommand.h"

namespace {
struct Message {
  int Kind;
  std::string Text;
  int Line;
};

// Keeps the host messages in order of arrival, with kind and line, and drops the other kinds of
// output.
class TExpanderMessages : public TAbstractMessageSink {
public:
  void AddHostMessage(int kind, const std::string& text, int line) override { Messages.push_back({kind, text, line}); }
  void WriteError(const std::string&) override {}
  void WriteErrorLine(const std::string&) override {}
  void WriteSim(const std::string&, bool) override {}
  std::vector<Message> Messages;
};

class SubcircuitExpanderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The heap comes first because the cards of each test are allocated after it. ASSERT stops the
    // setup here if there is none.
    ASSERT_TRUE(CreateEngineHeap());
    ControlHooks().FreeCardList = FreeTestCards;
    EngineContext().Messages = &Sink;
  }
  void TearDown() override {
    // The context still points at Sink, a member of this fixture, so it is reset before the
    // fixture goes away, and the heap is destroyed last.
    ResetEngineContext();
    ControlHooks() = TControlHooks{};
    DestroyEngineHeap();
  }

  // The cards after the title, numbered from line 2 as the deck reader
  // numbers them, expanded; failed is set when the expansion gave none.
  std::vector<std::string> Expand(const std::vector<std::string>& lines, bool* failed = nullptr) {
    TCard* first = nullptr;
    TCard* last = nullptr;
    int line = 2;
    for (const std::string& text : lines) {
      auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
      card->Text = CopyPascalString(text);
      card->LineNumber = line++;
      (last ? last->Next : first) = card;
      last = card;
    }
    // The input list is handed over: from here on only the result is read and freed, and first is
    // not touched again. A failed expansion returns null, which yields an empty vector; failed
    // tells that apart from a deck that expands to nothing.
    TCard* result = ExpandSubcircuits(first);
    if (failed) *failed = result == nullptr;
    std::vector<std::string> texts;
    for (TCard* c = result; c; c = c->Next) texts.emplace_back(c->Text);
    FreeTestCards(result);
    return texts;
  }

  // Messages of kind 1.
  std::vector<Message> Errors() const {
    // Warnings reach the same sink with another kind, so tests that allow them compare this
    // filtered list instead of Sink.Messages.
    std::vector<Message> errors;
    for (const Message& m : Sink.Messages)
      if (m.Kind == 1) errors.push_back(m);
    return errors;
  }

  // A deck whose expansion fails with one error, that message on that line.
  struct TFailedExpansion {
    std::vector<std::string> Deck;
    const char* Message;
    int Line;
  };
  // The ASSERT on the message count guards the indexing below it. It also leaves this function, so
  // the cases after a wrong count are not run.
  template <class TCases>
  void ExpectEachFails(const TCases& cases) {
    for (const TFailedExpansion& c : cases) {
      // The sink collects over the whole test, so each case starts from an empty list.
      Sink.Messages.clear();
      bool failed = false;
      Expand(c.Deck, &failed);
      EXPECT_TRUE(failed) << c.Message;
      ASSERT_EQ(Errors().size(), 1u) << c.Message;
      EXPECT_EQ(Errors()[0].Text, c.Message);
      EXPECT_EQ(Errors()[0].Line, c.Line) << c.Message;
    }
  }

  TExpanderMessages Sink;
};

using TCardLines = std::vector<std::string>;

TEST_F(SubcircuitExpanderTest, ParametersBecomeScopedParamCardsWithOverridesAndDefaults) {
  // Each call puts its parameters in front of its copy of the body. x1 overrides g with 5, and x2
  // falls back to the default 2. The definition itself leaves no card behind.
  const TCardLines out = Expand({
      ".subckt amp in out params: g=2",
      "e1 out 0 in 0 {g}",
      ".ends",
      "v1 a 0 1",
      "x1 a b amp params: g=5",
      "x2 a c amp",
      // An undeclared parameter of the call is ignored.
      "x3 a d amp params: h=7 g={k*2}",
  });
  EXPECT_EQ(out, (TCardLines{
                     "v1 a 0 1",
                     ".param g\\x1=5",
                     "e1\\x1 b 0 a 0 {g\\x1}",
                     ".param g\\x2=2",
                     "e1\\x2 c 0 a 0 {g\\x2}",
                     // The call's value is an outer expression: not scoped.
                     ".param g\\x3={k*2}",
                     "e1\\x3 d 0 a 0 {g\\x3}",
                 }));
  EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(SubcircuitExpanderTest, NamesGrowToTheRightThreeDeepWithALocalModel) {
  // The body of l3 is reached through x1, x2 and x3, so r1 becomes r1\x3\x2\x1. Its node p is
  // passed down from the outermost call and ends as a, while mid belongs to the innermost copy and
  // takes the full suffix. 0 and null are kept unchanged at every depth.
  const TCardLines levels = {
      ".subckt l3 p q", "r1 p mid rm", "r2 mid 0 1k", "r3 mid null 2k", ".model rm r", "q1 p mid 0 qtop", ".ends",
      ".subckt l2 p q", "x3 p q l3",   ".ends",       ".subckt l1 p q", "x2 p q l2",   ".ends",
  };
  TCardLines deck = levels;
  deck.insert(deck.end(), {".model qtop npn", "x1 a b l1"});
  const TCardLines expected = {
      ".model qtop npn",
      "r1\\x3\\x2\\x1 a mid\\x3\\x2\\x1 rm\\x3\\x2\\x1",
      "r2\\x3\\x2\\x1 mid\\x3\\x2\\x1 0 1k",
      "r3\\x3\\x2\\x1 mid\\x3\\x2\\x1 null 2k",
      ".model rm\\x3\\x2\\x1 r",
      // A model of the top level keeps its name.
      "q1\\x3\\x2\\x1 a mid\\x3\\x2\\x1 0 qtop",
  };
  EXPECT_EQ(Expand(deck), expected);

  // The same with l3 defined inside l2 and l2 inside l1.
  EXPECT_EQ(Expand({
                ".model qtop npn",
                ".subckt l1 p q",
                "x2 p q l2",
                ".subckt l2 p q",
                "x3 p q l3",
                ".subckt l3 p q",
                "r1 p mid rm",
                "r2 mid 0 1k",
                "r3 mid null 2k",
                ".model rm r",
                "q1 p mid 0 qtop",
                ".ends",
                ".ends",
                ".ends",
                "x1 a b l1",
            }),
            expected);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SubcircuitExpanderTest, NestedBodyCallsADefinitionOfTheEnclosingLevel) {
  // The call's nodes are mapped where the nested body is expanded, although
  // the definition it names is only known one level out.
  EXPECT_EQ(Expand({
                ".subckt leaf p",
                "r1 p 0 1k",
                ".ends",
                ".subckt outer a",
                "x1 a mid inner",
                ".subckt inner u v",
                "x2 v leaf",
                "r2 u v 1k",
                ".ends",
                ".ends",
                "xo n outer",
            }),
            (TCardLines{"r1\\x2\\x1\\xo mid\\xo 0 1k", "r2\\x1\\xo n mid\\xo 1k"}));
  EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(SubcircuitExpanderTest, LocalModelsAndInternalNodesPerInstance) {
  // Each instance gets its own copy of the .model card, so nm\x1 and nm\x2 are separate models.
  // dtop is not defined in the body and keeps its name.
  EXPECT_EQ(Expand({
                ".subckt inv a y",
                "m1 y a mid 0 nm",
                ".model nm nmos",
                "q1 y a 0 nm",
                "q2 y a 0 s nm",
                "d1 a mid dtop",
                ".ends",
                "x1 in out inv",
                "x2 in out2 inv",
            }),
            (TCardLines{
                "m1\\x1 out in mid\\x1 0 nm\\x1",
                ".model nm\\x1 nmos",
                // A local model as the fifth word: three nodes; else four.
                "q1\\x1 out in 0 nm\\x1",
                "q2\\x1 out in 0 s\\x1 nm\\x1",
                "d1\\x1 in mid\\x1 dtop",
                "m1\\x2 out2 in mid\\x2 0 nm\\x2",
                ".model nm\\x2 nmos",
                "q1\\x2 out2 in 0 nm\\x2",
                "q2\\x2 out2 in 0 s\\x2 nm\\x2",
                "d1\\x2 in mid\\x2 dtop",
            }));
}

TEST_F(SubcircuitExpanderTest, CardsTranslateByTheirLetter) {
  // The letter decides which words are nodes, device names or plain text. in and out are replaced
  // by p and q, other nodes take the suffix, and so do the devices named by f, h and k cards. In
  // expressions only the names inside v() and i() are replaced, and sin(1) stays as it is. The
  // bracketed list of the a card comes out with blanks around the brackets, since it is rebuilt
  // from tokens.
  EXPECT_EQ(Expand({
                ".subckt blk in out",
                "* a comment stays",
                // A node that happens to be called "value" keeps the SPICE form.
                "e1 value 0 in 0 2",
                "e2 out 0 value={v(in)*2}",
                "g1 out 0 in value 1m",
                "f1 out 0 vs 2",
                "h1 out 0 vs 2",
                "vs in mid dc 0",
                "k1 l1 l2 0.5",
                "l1 in 0 1m",
                "b1 out 0 v=v(in,mid)*i(vs)+sin(1)",
                "a1 [in mid] %vd out amod",
                ".ic v(mid)=1",
                ".nodeset v(mid)=1",
                ".ends",
                "x1 p q blk",
            }),
            (TCardLines{
                "* a comment stays",
                "e1\\x1 value\\x1 0 p 0 2",
                "e2\\x1 q 0 value={v(p)*2}",
                "g1\\x1 q 0 p value\\x1 1m",
                "f1\\x1 q 0 vs\\x1 2",
                "h1\\x1 q 0 vs\\x1 2",
                "vs\\x1 p mid\\x1 dc 0",
                "k1\\x1 l1\\x1 l2\\x1 0.5",
                "l1\\x1 p 0 1m",
                "b1\\x1 q 0 v=v(p,mid\\x1)*i(vs\\x1)+sin(1)",
                "a1\\x1 [ p mid\\x1 ] %vd q amod",
                ".ic v(mid\\x1)=1",
                ".nodeset v(mid)=1",
            }));
}

TEST_F(SubcircuitExpanderTest, LocalParametersAndFunctionsAreScopedInExpressions) {
  // Only names declared in the body are scoped: w, half and dbl take the suffix, and top does not.
  // The body of dbl keeps x, which is its own argument. Scoped expressions are printed from the
  // parsed tree, so w/2 returns with brackets and 1m as 0.001. In the value 1k_ohm the part from
  // the underscore on is dropped.
  EXPECT_EQ(Expand({
                ".subckt div in out params: w=1k_ohm",
                ".param half={w/2}",
                ".func dbl(x) {2*x}",
                "r1 in out {dbl(half)}",
                "r2 out 0 r={w}",
                "b1 out 0 i={half*1m}",
                "c1 out 0 {top}",
                ".ends",
                "x1 a b div",
            }),
            (TCardLines{
                ".param w\\x1=1k",
                ".param half\\x1={(w\\x1) / (2)}",
                ".func dbl\\x1(x) {2*x}",
                "r1\\x1 a b {dbl\\x1 (half\\x1)}",
                "r2\\x1 b 0 r=w\\x1",
                "b1\\x1 b 0 i=(half\\x1) * (0.001)",
                "c1\\x1 b 0 {top}",
            }));
  EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(SubcircuitExpanderTest, ParameterListsReadValuesAndReportErrors) {
  // Code is the result code, 0 or 7. The line number passed to the call also happens to be 7, but
  // the two have nothing to do with each other. A duplicate is found regardless of case, and the
  // first value wins. Parameters read before a syntax error stay in the list, as a=1 does.
  const struct {
    const char* Text;
    TSubcircuitParamList Params;
    int Code;
    const char* Message;
  } cases[] = {
      {"w=1k_ohm l = 2u", {{"w", "1k"}, {"l", "2u"}}, 0, nullptr},
      {"a={x + 1} b=2", {{"a", "{x + 1}"}, {"b", "2"}}, 0, nullptr},
      {"a=1 A=2 b=3", {{"a", "1"}, {"b", "3"}}, 0, "Warning: Duplicate subcircuit parameter \"A\" ignored."},
      {"a=1 b=", {{"a", "1"}}, 7, "Error: Syntax Error in subcircuit parameter definition b"},
      {"a={x+1", {}, 7, "Error: Closing } expected in expression"},
  };
  for (const auto& c : cases) {
    Sink.Messages.clear();
    // No case expects -1, so a call that leaves the code unset is noticed.
    int code = -1;
    const TSubcircuitParamList list = ParseParamList(c.Text, 7, "subcircuit", code);
    EXPECT_EQ(code, c.Code) << c.Text;
    ASSERT_EQ(list.size(), c.Params.size()) << c.Text;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].Name, c.Params[i].Name) << c.Text;
      EXPECT_EQ(list[i].Value, c.Params[i].Value) << c.Text;
    }
    if (c.Message) {
      ASSERT_FALSE(Sink.Messages.empty()) << c.Text;
      EXPECT_EQ(Sink.Messages.front().Text, c.Message);
      EXPECT_EQ(Sink.Messages.front().Line, 7);
    } else {
      EXPECT_TRUE(Sink.Messages.empty()) << c.Text;
    }
  }
  // The keyword is found in mixed case, and neither it nor the blank before it stays in either
  // part.
  std::string text = "in out Params: g=2", params;
  SplitParams(text, params);
  EXPECT_EQ(text, "in out");
  EXPECT_EQ(params, "g=2");
}

TEST_F(SubcircuitExpanderTest, RecursionIsRefused) {
  bool failed = false;
  EXPECT_TRUE(Expand({".subckt loop a b", "r1 a b 1k", "x1 a b loop", ".ends", "x1 n1 n2 loop"}, &failed).empty());
  EXPECT_TRUE(failed);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Text, "Infinite subckt recursion");
  EXPECT_EQ(Errors()[0].Line, 3);  // the first body card

  // Calling itself twice, or through another definition, is found before any
  // copy is made (passes would double the copies 21 times).
  const std::vector<TCardLines> cycles = {
      {".subckt amp in out", "x2 a c amp", "x3 a d amp", ".ends", "x1 a b amp"},
      {".subckt p a", "x1 a q", ".ends", ".subckt q a", "x1 a p", ".ends", "x1 n p"},
  };
  for (const TCardLines& deck : cycles) {
    Sink.Messages.clear();
    EXPECT_TRUE(Expand(deck, &failed).empty());
    EXPECT_TRUE(failed);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0].Text, "Infinite subckt recursion");
  }

  // A chain of 19 nested calls expands; one of 20 is taken for recursion.
  auto chain = [](int depth) {
    TCardLines deck;
    for (int k = 1; k <= depth; ++k) {
      deck.push_back(".subckt s" + std::to_string(k) + " a");
      deck.push_back(k < depth ? "x1 a s" + std::to_string(k + 1) : "r1 a 0 1k");
      deck.push_back(".ends");
    }
    deck.push_back("x1 n s1");
    return deck;
  };
  Sink.Messages.clear();
  const TCardLines out = Expand(chain(19), &failed);
  EXPECT_FALSE(failed);
  // One suffix for each of the 19 calls; they all look alike because every call is named x1.
  std::string name = "r1";
  for (int k = 0; k < 19; ++k) name += "\\x1";
  EXPECT_EQ(out, (TCardLines{name + " n 0 1k"}));
  EXPECT_TRUE(Errors().empty());
  Expand(chain(20), &failed);
  EXPECT_TRUE(failed);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].Text, "Infinite subckt recursion");
}

TEST_F(SubcircuitExpanderTest, NodeCountErrorsNameTheSubcircuitAndInstance) {
  // The line reported is that of the .subckt card and not of the call: 2 when it is the first
  // card, and 3 behind a comment. The colon in x7:u comes out as an underscore in the message.
  const TFailedExpansion cases[] = {
      {{".subckt amp in out", "r1 in out 1k", ".ends", "x1 a amp"},
       "Too few parameters for subcircuit type \"amp\" (instance: x1)",
       2},
      {{".subckt amp in out", "r1 in out 1k", ".ends", "x7:u a b c amp"},
       "Too many parameters for subcircuit type \"amp\" (instance: x7_u)",
       2},
      // An empty body: the .subckt card's own line.
      {{"* title comment", ".subckt amp in out", ".ends", "x1 a amp"},
       "Too few parameters for subcircuit type \"amp\" (instance: x1)",
       3},
      {{"* title comment", ".subckt amp in out", ".ends", "x1 a b c amp"},
       "Too many parameters for subcircuit type \"amp\" (instance: x1)",
       3},
  };
  ExpectEachFails(cases);
}

TEST_F(SubcircuitExpanderTest, DeckStructureErrors) {
  const TFailedExpansion cases[] = {
      {{"r1 a b 1k", ".ends"}, "Misplaced .ends line: .ends", 3},
      {{".subckt amp a b", "r1 a b 1k"}, "No .ends line.", 3},
      {{"r1 a b 1k", ".subckt amp a b"}, "No .ends line.", 3},
      {{"x1 a b nowhere"}, "Unknown subckt: x1 a b nowhere", 2},
      {{".subckt amp a b", "r1 a b 1k", ".ends", "x1 a b amp", "x2 a b nowhere"}, "Unknown subckt: x2 a b nowhere", 6},
      {{".subckt amp a b params: k=1", "r1 a b {k+}", ".ends", "x1 a b amp params: k=2"},
       "Error: Syntax error in expression on line: 3",
       3},
  };
  ExpectEachFails(cases);
}

TEST_F(SubcircuitExpanderTest, KeywordsComeFromTheControlVariables) {
  // The caller passes the type it wants as kind: a bool is written for 1 and text for 4. Returning
  // false means that the variable is not set, and the expander must then use its default. The
  // assignment to the bool also yields the returned true.
  ControlHooks().GetVar = [](const char* name, int kind, void* value, std::size_t size) {
    const std::string n = name;
    const char* text = n == "substart" ? ".macro" : n == "subend" ? ".endm" : n == "subinvoke" ? "u" : nullptr;
    if (kind == 1 && n == "nobjthack") return *static_cast<bool*>(value) = true;
    if (kind != 4 || !text) return false;
    snprintf(static_cast<char*>(value), size, "%s", text);
    return true;
  };
  // The calls start with u instead of x here. With nobjthack set, the word after the third node is
  // taken as a fourth node, so qm gets the suffix.
  EXPECT_EQ(Expand({".macro buf a b", "q1 a b 0 qm", ".endm", "u1 p q buf"}), (TCardLines{"q1\\u1 p q 0 qm\\u1"}));
}
}  // namespace

TEST_F(SubcircuitExpanderTest, QueuedStopEndsAFanOutWithoutAMessage) {
  // Six levels of ten calls: a million resistors unless the host's stop,
  // run once run time has passed, ends the expansion.
  std::vector<std::string> deck = {".subckt l0 a b", "r1 a b 1k", ".ends"};
  // Each level multiplies the copies by ten, so l6 stands for 10^6 copies of r1.
  for (int level = 1; level <= 6; ++level) {
    deck.push_back(".subckt l" + std::to_string(level) + " a b");
    for (int i = 0; i < 10; ++i) deck.push_back("x" + std::to_string(i) + " a b l" + std::to_string(level - 1));
    deck.push_back(".ends");
  }
  deck.push_back("x1 1 0 l6");
  // The virtual clock is in place before the pump is reset, so that the test controls the time
  // instead of waiting for it.
  TVirtualClockScope clock;
  ResetEngineRunFlags();
  ResetEnginePump();
  // The command only sets the stop flag, and the expansion has to notice it. It must be queued
  // before the expansion starts, since nothing else can run on this thread during the call.
  TQueuedHostCommand stop([] { EngineRunState().StopFlag = -1; });
  // Moving the clock by a whole interval makes the pump due, so the queued command can run early
  // in the expansion.
  AdvanceVirtualClock(kPumpIntervalMs);
  bool failed = false;
  EXPECT_TRUE(Expand(deck, &failed).empty());
  // The flag belongs to the engine and not to this fixture, so it is cleared before the checks;
  // otherwise a later expansion would stop as well.
  ResetEngineRunFlags();
  EXPECT_TRUE(failed);
  // One run proves that the queue was served during the expansion. The sink stays empty because a
  // stop asked for by the host is no error in the deck.
  EXPECT_EQ(stop.Runs, 1);
  EXPECT_TRUE(Sink.Messages.empty());
}

TEST_F(SubcircuitExpanderTest, FanOutBeyondTheCardLimitIsTooManyInstances) {
  // Seven levels of ten calls: ten million resistors. The expansion stops
  // once its copies pass the limit, with one message, instead of taking the
  // machine's memory.
  std::vector<std::string> deck = {".subckt l0 a b", "r1 a b 1k", ".ends"};
  // Seven levels make 10^7 resistors, five times the limit of 2000000 named in the message, so the
  // limit is passed well before the end.
  for (int level = 1; level <= 7; ++level) {
    deck.push_back(".subckt l" + std::to_string(level) + " a b");
    for (int i = 0; i < 10; ++i) deck.push_back("x" + std::to_string(i) + " a b l" + std::to_string(level - 1));
    deck.push_back(".ends");
  }
  deck.push_back("x1 1 0 l7");
  bool failed = false;
  EXPECT_TRUE(Expand(deck, &failed).empty());
  EXPECT_TRUE(failed);
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with position 0 can match only at the start, so this compares the beginning of the
  // message and leaves its ending open.
  EXPECT_EQ(
      Errors()[0].Text.rfind("Error: too many instances: the subcircuit calls expand to more than 2000000 cards", 0),
      0u)
      << Errors()[0].Text;
}
