/*
 * Checks the shell variables and the text handling around them: setting and reading with
 * conversion, number parsing, tilde expansion, splitting of command lines and "$" substitution.
 * Words usually pass through a small helper into SetCommand, and the result is read back with
 * cp_getvar or from the shared Variables() state. Messages go to a capturing sink, so most
 * failures are checked by their exact text. Variables, flags, hooks and the engine context are
 * global, which is why the fixture resets them after each test and tests without it undo their own
 * changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CommandWords.h"
#include "EngineHooks.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/Quote.h"
#include "runtime/Wordlist.h"

namespace {
// Errors and warnings collect in one string in the order they are written, so a single comparison
// checks both text and sequence. WriteErrorLine adds the line end; WriteError leaves it to the
// caller.
class TCaptureSink : public TAbstractMessageSink {
public:
  void AddHostMessage(int, const std::string&, int) override {}
  void WriteError(const std::string& text) override { ErrorFile += text; }
  void WriteErrorLine(const std::string& text) override { ErrorFile += text + "\n"; }
  void WriteSim(const std::string& text, bool) override { Listing += text; }
  std::string ErrorFile;
  std::string Listing;
};

wordlist* Words(std::initializer_list<const char*> words) {
  wordlist* list = nullptr;
  // AppendWordList accepts a null list for the first word and returns the head, so the result has
  // to be assigned each time.
  for (const char* w : words) list = AppendWordList(list, NewWordFrom(w));
  return list;
}

void Set(std::initializer_list<const char*> words) {
  wordlist* list = Words(words);
  // SetCommand only reads the words; the list still belongs to the caller and is freed here.
  SetCommand(list);
  FreeWordList(list);
}

class VariablesTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineContext().Messages = &Sink;
    ResetVariableFlags();
  }
  void TearDown() override {
    ClearVariables();
    FreeVariableList(SimulationList);
    // The hooks may hold the address of this fixture's SimulationList and must be cleared before
    // the fixture goes away.
    VariableHooks() = TVariableHooks{};
    ResetVariableFlags();
    ResetEngineContext();
  }
  TCaptureSink Sink;
  // Stands in for the simulator's own option list. It is filled only in tests that point the hook
  // at it, and a null list is accepted by FreeVariableList.
  TShellVariable* SimulationList = nullptr;
};
}  // namespace

TEST_F(VariablesTest, GetVarKindConversions) {
  double real = 2.7;
  int number = 3;
  // Numbers and booleans are passed by address, but a string is passed as the text pointer itself.
  // The untyped parameter can't catch a mix-up, so the kind must fit the argument.
  cp_vset("r", VT_REAL, &real);
  cp_vset("n", VT_NUM, &number);
  cp_vset("s", VT_STRING, "\"quoted\"");
  bool flag = true;
  cp_vset("b", VT_BOOL, &flag);

  int i = 0;
  // The name was set as "r": lookup ignores case.
  EXPECT_TRUE(cp_getvar("R", VT_NUM, &i));
  EXPECT_EQ(i, 2);  // truncated towards zero
  double d = 0;
  EXPECT_TRUE(cp_getvar("n", VT_REAL, &d));
  EXPECT_EQ(d, 3.0);
  char text[32];
  EXPECT_TRUE(cp_getvar("n", VT_STRING, text, sizeof text));
  EXPECT_STREQ(text, "3");
  EXPECT_TRUE(cp_getvar("r", VT_STRING, text, sizeof text));
  EXPECT_STREQ(text, "2.7");
  // The double quotes around the stored text are gone when it is read as a string.
  EXPECT_TRUE(cp_getvar("s", VT_STRING, text, sizeof text));
  EXPECT_STREQ(text, "quoted");
  // Conversion works among numbers and from numbers to text. Text is not parsed into a number, and
  // a boolean doesn't become one either.
  EXPECT_FALSE(cp_getvar("s", VT_NUM, &i));
  EXPECT_FALSE(cp_getvar("b", VT_REAL, &d));
  bool b = false;
  EXPECT_TRUE(cp_getvar("b", VT_BOOL, &b));
  EXPECT_TRUE(b);
  // Starts as true so that the false below proves the call writes the result even when it returns
  // false.
  b = true;
  EXPECT_FALSE(cp_getvar("missing", VT_BOOL, &b));
  EXPECT_FALSE(b);  // a missing boolean reads false

  // A false boolean removes the variable.
  flag = false;
  cp_vset("b", VT_BOOL, &flag);
  EXPECT_FALSE(cp_getvar("b", VT_BOOL, &b));
}

TEST_F(VariablesTest, GetVarStringIsCutToTheBuffer) {
  std::string longText(100, 'x');
  cp_vset("subckt", VT_STRING, longText.c_str());
  char buffer[32];
  // Filled without any zero byte, so the length below can only come out right if the terminator is
  // written: 31 characters plus the zero fill the 32 bytes.
  std::memset(buffer, '#', sizeof buffer);
  char guard[8];
  std::memset(guard, '#', sizeof guard);
  EXPECT_TRUE(cp_getvar("subckt", VT_STRING, buffer, sizeof buffer));
  EXPECT_EQ(std::strlen(buffer), 31u);
  EXPECT_EQ(guard[0], '#');
}

TEST_F(VariablesTest, SetCommandForms) {
  // The forms in turn: a bare name sets a boolean, then the value follows as its own word, sits in
  // the same word, or is joined to the "=". Parentheses make a list and must stand as separate
  // words here.
  Set({"x"});
  Set({"y", "=", "5"});
  Set({"z=10k"});
  Set({"w", "=abc"});
  Set({"l", "=", "(", "1", "two", "3", ")"});
  bool b = false;
  EXPECT_TRUE(cp_getvar("x", VT_BOOL, &b));
  double d = 0;
  EXPECT_TRUE(cp_getvar("y", VT_REAL, &d));
  EXPECT_EQ(d, 5);
  EXPECT_TRUE(cp_getvar("z", VT_REAL, &d));
  EXPECT_EQ(d, 1e4);
  char text[32];
  EXPECT_TRUE(cp_getvar("w", VT_STRING, text));
  EXPECT_STREQ(text, "abc");
  TShellVariable* list = nullptr;
  // The caller gets a pointer to the elements and doesn't free them.
  ASSERT_TRUE(cp_getvar("l", VT_LIST, &list));
  ASSERT_NE(list, nullptr);
  // Each element gets its own kind: "1" and "3" are stored as real numbers while "two" stays text.
  EXPECT_EQ(list->Kind, VT_REAL);
  ASSERT_NE(list->Next, nullptr);
  EXPECT_EQ(list->Next->Kind, VT_STRING);
  EXPECT_STREQ(list->Next->Value.String, "two");
  ASSERT_NE(list->Next->Next, nullptr);
  EXPECT_EQ(list->Next->Next->Value.Real, 3);

  // Applied last to first: the first assignment wins.
  Set({"a", "=", "1", "a", "=", "2"});
  EXPECT_TRUE(cp_getvar("a", VT_REAL, &d));
  EXPECT_EQ(d, 1);

  Set({"q", "="});
  Set({"q="});
  Set({"p", "=", "(", "1"});
  // One message per failed form, in order: "q =" with nothing after it, "q=" as a single word,
  // which gets its own text, and a list without a closing parenthesis.
  EXPECT_EQ(Sink.ErrorFile, "Error: bad set form.\nError:  q equals what?.\nError: bad set form.\n");
  EXPECT_FALSE(cp_getvar("q", VT_REAL, &d));
}

// These names also drive fields of Variables(), so setting one has an effect beyond storing a
// value.
TEST_F(VariablesTest, SpecialNames) {
  Set({"numdgt", "=", "4"});
  EXPECT_EQ(Variables().NumDigits, 4);
  Set({"units", "=", "degrees"});
  EXPECT_TRUE(Variables().PhaseInDegrees);
  Set({"units", "=", "r"});
  EXPECT_FALSE(Variables().PhaseInDegrees);
  Set({"strictnumparse"});
  EXPECT_TRUE(Variables().StrictNumParse);
  // Removing the variable must also switch its flag off, or number parsing would stay strict.
  cp_remvar("strictnumparse");
  EXPECT_FALSE(Variables().StrictNumParse);
  Set({"history", "=", "20"});
  EXPECT_EQ(Variables().HistoryLimit, 20);
  Set({"plots", "=", "1"});
  Set({"numdgt"});
  Set({"debug", "=", "nosuch"});
  // The first line comes from plots, the second from numdgt given without a number, and the last
  // two both from the one debug setting.
  EXPECT_EQ(Sink.ErrorFile,
            "Error: plots is a read-only variable.\n"
            "Error: Excuse me??\n"
            "Warning: No such debug class nosuch\n"
            "Warning:  compiled without debug messages\n");
}

namespace {
// A true result claims the variable for the simulator. The null check matters because a call may
// carry no value, and only a real number is accepted.
bool TakeReltol(const char* name, int kind, const void* value) {
  return CiEqual(name, "reltol") && value && kind == VT_REAL;
}
}  // namespace

TEST_F(VariablesTest, SimulatorOptionsGoToTheSimulationList) {
  VariableHooks().IfOption = TakeReltol;
  // The hook gets the address of the list head, so the first entry can be added to an empty list.
  VariableHooks().SimulationVariables = &SimulationList;
  Set({"reltol", "=", "1e-4"});
  Set({"reltol", "=", "1e-5"});
  double d = 0;
  EXPECT_FALSE(cp_getvar("reltol", VT_REAL, &d));  // not a front-end variable
  ASSERT_NE(SimulationList, nullptr);
  EXPECT_EQ(SimulationList->Next, nullptr);  // replaced, not added twice
  EXPECT_DOUBLE_EQ(SimulationList->Value.Real, 1e-5);
  Set({"other"});
  PrintVariables();
  // Front-end variables come first, indented by two blanks; those of the simulator follow with a
  // "+" and a tab before the value.
  EXPECT_EQ(Sink.Listing, "  other\n+ reltol\t1e-05\n");
}

TEST(ParseNumber, Syntax) {
  // With whole set, text after the number and its suffix is a failure; otherwise trailing letters
  // such as a unit are ignored. "2mil" is 2 * 25.4e-6 = 5.08e-5, so meg and mil must be told apart
  // from a plain m. The exponent may have a fraction: 1e0.5 is the square root of 10.
  struct Case {
    const char* text;
    bool whole;
    bool ok;
    double value;
  } cases[] = {
      {"10k", false, true, 1e4},
      {"1meg", false, true, 1e6},
      {"2mil", false, true, 5.08e-5},
      {"1.5e3", false, true, 1500},
      {"-.5", false, true, -0.5},
      {".x", false, false, 0},
      {"10kohm", false, true, 1e4},
      {"10k", true, true, 1e4},
      {"10kx", true, false, 0},
      {"3.3v", false, true, 3.3},
      {"1e0.5", false, true, std::sqrt(10.0)},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    auto v = ParseNumber(cursor, c.whole);
    EXPECT_EQ(v.has_value(), c.ok) << c.text;
    if (c.ok && v) {
      // The tolerance scales with the expected value, since the rows range from about 5e-5 to 1e6.
      EXPECT_NEAR(*v, c.value, std::fabs(c.value) * 1e-12) << c.text;
    }
    if (!c.ok) {
      // On failure the cursor must stay at the start, so that a caller can try to read the same
      // text as something else.
      EXPECT_EQ(cursor, c.text);
    }
  }
  // In strict mode letters directly after the number make it fail, but an underscore may set them
  // apart: "10x" is refused and "10_x" gives 10.
  Variables().StrictNumParse = true;
  const char* strict = "10x";
  EXPECT_FALSE(ParseNumber(strict, false));
  strict = "10_x";
  EXPECT_EQ(ParseNumber(strict, false), 10.0);
  ResetVariableFlags();
}

TEST(ExpandTildeWord, HomeFolder) {
  const char* home = std::getenv("HOME");
  ::setenv("HOME", "/home/tester/", 1);
  // HOME ends in a slash, but the result has a single one between the folder and the rest, and
  // none at the end for a bare "~".
  char* a = ExpandTildeWord("~/lib/m.lib");
  char* b = ExpandTildeWord("~");
  char* c = ExpandTildeWord("plain.lib");
  // An unknown user leaves the word as it is instead of failing.
  char* d = ExpandTildeWord("~no_such_user_here/x");
  EXPECT_STREQ(a, "/home/tester/lib/m.lib");
  EXPECT_STREQ(b, "/home/tester");
  EXPECT_STREQ(c, "plain.lib");
  EXPECT_STREQ(d, "~no_such_user_here/x");
  // Even an unchanged word comes back as a new string on the engine heap, so all four are freed.
  for (char* p : {a, b, c, d}) EngineFree(p);
  if (home) ::setenv("HOME", home, 1);
  else ::unsetenv("HOME");
}

namespace {
std::vector<std::string> Lex(const char* text) {
  std::vector<std::string> out;
  wordlist* words = LexCommandLine(text);
  // A node without text becomes "<missing>", which keeps it apart from an empty word.
  for (wordlist* w = words; w; w = w->Next) out.emplace_back(w->Word ? w->Word : "<missing>");
  FreeWordList(words);
  return out;
}
using Words_ = std::vector<std::string>;
}  // namespace

TEST(LexCommandLine, WordsQuotesAndCommas) {
  EXPECT_EQ(Lex("set x = 1"), (Words_{"set", "x", "=", "1"}));
  // A comma splits words only outside parentheses and not at the start of a word, while a blank
  // splits even inside them, as the next three lines show.
  EXPECT_EQ(Lex("v(a,b)"), (Words_{"v(a,b)"}));
  EXPECT_EQ(Lex("v(a, b)"), (Words_{"v(a,", "b)"}));
  EXPECT_EQ(Lex("a,b"), (Words_{"a", "b"}));
  EXPECT_EQ(Lex(",a"), (Words_{",a"}));
  // "#" starts a comment only at the beginning of the line; after another word it is an ordinary
  // word.
  EXPECT_EQ(Lex("echo # x"), (Words_{"echo", "#", "x"}));
  // Quotes keep the blank and stay in the word, and a carriage return ends the line, dropping what
  // follows.
  EXPECT_EQ(Lex("\"a b\" c\rignored"), (Words_{"\"a b\"", "c"}));
  // A blank line gives one node without text, but a comment or null input gives no list at all, so
  // callers must handle both.
  EXPECT_EQ(Lex("   "), (Words_{"<missing>"}));
  EXPECT_EQ(LexCommandLine("# comment"), nullptr);
  EXPECT_EQ(LexCommandLine(nullptr), nullptr);
  auto escaped = Lex("\"a\\\"b\"");
  ASSERT_EQ(escaped.size(), 1u);
  // The escaped quote is stored in its quoted form, so later steps don't take it for the end of
  // the string.
  EXPECT_EQ(escaped[0], std::string("\"a") + QuoteChar('"') + "b\"");
}

TEST(LexCommandLine, OverlongWordsAreCutWithAWarning) {
  TCaptureSink sink;
  EngineContext().Messages = &sink;
  std::string text(600, 'w');
  auto words = Lex(text.c_str());
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].size(), 511u);
  // 600 characters become 511 kept, 1 lost and 88 in a second word.
  EXPECT_EQ(words[1].size(), 600u - 512u);  // the character at the limit is lost
  // The warning quotes only the first 59 characters of the word.
  EXPECT_EQ(sink.ErrorFile, "Warning: word too long.\n" + std::string(59, 'w') + "...\n");
  std::string quoted = "\"" + std::string(600, 'q') + "\"";
  words = Lex(quoted.c_str());
  EXPECT_LE(words[0].size(), 511u);
  // The cut must leave the closing quote in place, or the word would reach later steps with its
  // string still open.
  EXPECT_EQ(words[0].back(), '"');
  ResetEngineContext();
}

namespace {
// Words split at blanks (the word a$x,b stays whole) after "$"
// substitution, joined by "|"; "<empty>" when the line was emptied.
std::string Substituted(const std::string& text) {
  wordlist* words = nullptr;
  // A missing blank is taken as the end of the text, so the last word is added and the step past
  // it ends the loop. Two blanks in a row would give an empty word.
  for (std::size_t from = 0, blank; from <= text.size(); from = blank + 1) {
    blank = std::min(text.find(' ', from), text.size());
    words = AppendWordList(words, NewWordFrom(text.substr(from, blank - from).c_str()));
  }
  // Substitution may replace or remove any node, including the first, so only the returned list
  // may be used from here on.
  words = SubstituteVariables(words);
  if (!words) return "<empty>";
  std::string joined;
  for (wordlist* w = words; w; w = w->Next) joined += (w == words ? "" : "|") + std::string(w->Word ? w->Word : "");
  FreeWordList(words);
  return joined;
}
}  // namespace

TEST_F(VariablesTest, ReferencesExpandWithRangesThatStayInsideTheList) {
  Set({"l", "=", "(", "1", "two", "3", ")"});
  Set({"x", "=", "5"});
  Set({"b"});
  // "$#" counts elements: 3 for the list, 1 for a single value and 0 for a boolean. Ranges start
  // at 1, may be open at either end, run backwards when the first number is larger, and are
  // clipped to the list, so [9-2] gives elements 3 and 2. If a word has nothing left, the whole
  // line is emptied, echo included; text around the reference, as in p$nosuch, prevents that.
  const struct {
    const char* Line;
    const char* Words;
    const char* Errors;
  } cases[] = {
      {"echo $#l", "echo|3", ""},
      {"echo $#b", "echo|0", ""},
      {"echo $#x", "echo|1", ""},
      {"echo $l[2]", "echo|two", ""},
      {"echo $l[2-]", "echo|two|3", ""},
      {"echo $l[3-1]", "echo|3|two|1", ""},
      {"echo $l[-2]", "echo|1|two", ""},
      {"echo $l[2-9]", "echo|two|3", ""},
      {"echo $l[9-2]", "echo|3|two", ""},
      {"echo $l[9]", "<empty>", ""},
      {"echo a$x,b", "echo|a5,b", ""},
      {"echo $?x $?nosuch", "echo|1|0", ""},
      {"echo $", "echo|$", ""},
      {"echo $$", "echo|Process ID not available\r", ""},
      {"echo $l", "echo|1|two|3", ""},
      {"echo $nosuch", "<empty>", "Error: nosuch: no such variable.\n"},
      {"echo p$nosuch", "echo|p", "Error: nosuch: no such variable.\n"},
  };
  for (const auto& c : cases) {
    Sink.ErrorFile.clear();
    EXPECT_EQ(Substituted(c.Line), c.Words) << c.Line;
    EXPECT_EQ(Sink.ErrorFile, c.Errors) << c.Line;
  }
}

TEST_F(VariablesTest, FailingSetFormsSetNothing) {
  const struct {
    std::initializer_list<const char*> Words;
    const char* Errors;
  } cases[] = {
      {{"a", "=", "1", "x="}, "Error:  x equals what?.\n"},
      {{"a", "=", "1", "x", "="}, "Error: bad set form.\n"},
      {{"a", "=", "1", "l", "=", "(", "1"}, "Error: bad set form.\n"},
  };
  for (const auto& c : cases) {
    Sink.ErrorFile.clear();
    Set(c.Words);
    EXPECT_EQ(Sink.ErrorFile, c.Errors);
    // The valid a = 1 at the front is not stored either: the whole command must be read without
    // error before the first variable is set.
    EXPECT_EQ(Variables().Variables, nullptr);
  }
  double real = 2.7;
  cp_vset("r", VT_REAL, &real);
  int number = 0;
  EXPECT_TRUE(cp_getvar("r", VT_NUM, &number));
  EXPECT_EQ(number, 2);
  Sink.ErrorFile.clear();
  Set({"plots", "=", "1"});
  EXPECT_EQ(Sink.ErrorFile, "Error: plots is a read-only variable.\n");
}
