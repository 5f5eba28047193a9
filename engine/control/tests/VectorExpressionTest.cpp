// Vector expressions: parsing, precedence, evaluation over plots and the
// failures' messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHooks.h"
#include "RecordingSink.h"
#include "Plots.h"
#include "VectorEvaluation.h"
#include "VectorParser.h"
#include "runtime/Wordlist.h"

using namespace vexpr;

namespace {

// Two transient plots are set up, tran1 with t and c and then tran2 as the current one, so plain
// names resolve in tran2 and tran1.c reaches across plots with a different scale.
class VectorExpression : public ::testing::Test {
protected:
  void SetUp() override {
    EngineContext().Messages = &Sink;
    ResetPlots();
    TPlot* other = Plot("Transient Analysis");
    Vector(other, "t", {0, 1});
    Vector(other, "c", {10, 20, 30, 40, 50});
    TPlot* p = Plot("Transient Analysis");
    Vector(p, "time", {0, 1e-6, 2e-6, 3e-6});
    Vector(p, "a", {1, 2, 3});
    Vector(p, "b", {10, 20, 30, 40, 50});
    Vector(p, "y", {5, 6, 7, 8});
    // Each value of x equals its index, which makes the indexing results easy to check.
    std::vector<double> x, h(100, 1.0);
    for (int i = 0; i < 10; i++) x.push_back(i);
    Vector(p, "x", x);
    Vector(p, "h", h);
    // The name looks like a function call. It is stored as a vector to show that such a name is
    // found as a whole.
    Vector(p, "vm(3)", {4});
  }
  void TearDown() override {
    // Evaluation leaves temporary vectors behind, so they are collected before their plots are
    // destroyed.
    vec_gc();
    wordlist all{};
    all.Word = const_cast<char*>("all");
    DestroyPlots(&all);
    ResetPlots();
    EngineContext().Messages = nullptr;
  }
  TPlot* Plot(const char* analysis) {
    TPlot* plot = AddPlot(std::make_unique<TPlot>(analysis));
    Plots().CurrentPlot = plot;
    return plot;
  }
  void Vector(TPlot* plot, const char* name, const std::vector<double>& values) {
    auto v = std::make_unique<TDataVector>();
    v->Name = name;
    v->Flags = VF_REAL | VF_PERMANENT;
    for (double d : values) v->AppendReal(d);
    // The first vector handed over for a plot becomes its scale: t in tran1 and time in tran2.
    v->Plot = plot;
    vec_new(std::move(v));
  }
  TVectorParseNode* Parse(const char* text, bool check = false) {
    wordlist* w = NewWordFrom(text);
    TVectorParseNode* list = ParseExpressionList(w, check);
    // The trees keep what they need from the words, so the list can go before the result is used.
    FreeWordList(w);
    return list;
  }
  // The elements of the first tree's value as text, "" for none.
  std::string Evaluate(const char* text, std::string* name = nullptr) {
    TVectorParseNode* list = Parse(text);
    // Only the first tree is evaluated, but the whole list is freed below.
    TDataVector* v = list ? ft_evaluate(list) : nullptr;
    std::string s;
    if (v) {
      if (name) *name = v->Name;
      for (int i = 0; i < v->Length; i++) {
        TComplex e = v->IsReal() ? TComplex{v->RealData[i], 0} : v->ComplexData[i];
        char buf[64];
        // The real format uses just the first value, and printf ignores the extra argument. "%+g"
        // writes the sign that joins the two parts, as in 2+3j.
        std::snprintf(buf, sizeof buf, v->IsReal() ? "%g" : "%g%+gj", e.Real, e.Imag);
        s += (i ? " " : "") + std::string(buf);
      }
    }
    // The value may belong to the tree, so its text and name are copied out before this call.
    FreeParseTree(list);
    return s;
  }
  TRecordingSink Sink;
};

TEST_F(VectorExpression, PrecedenceAndLexing) {
  // Powers group from the right: 2^3^2 is 2^9 = 512, not 64. The minus sign binds tighter than the
  // power, so -2^2 is 4. "not" lies between plus and equals: not 1 + 1 negates 2, while not 0 = 2
  // compares 1 with 2. The remainder truncates both sides first, so 7.9 % 2.2 is 7 % 2 = 1. "> <"
  // and "<>" both mean unequal.
  const std::pair<const char*, const char*> cases[] = {
      {"2+3*4", "14"},    {"2-3-4", "-5"},    {"2^3^2", "512"},
      {"-2^2", "4"},      {"(-2)^3", "-8"},   {"1+2 = 3", "1"},
      {"not 0 = 2", "0"}, {"not 1 + 1", "0"}, {"3 gt 2 and 1 lt 0", "0"},
      {"0 | 1 & 0", "0"}, {"1 > < 2", "1"},   {"1 <> 2", "1"},
      {"7.9 % 2.2", "1"}, {"2k", "2000"},     {"1", "1"}};
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(Evaluate(text), value) << text;
    EXPECT_EQ(Sink.Errors, "") << text;
  }
}

TEST_F(VectorExpression, ExpressionListsAndSourceTexts) {
  // A new expression begins where the text can't continue the last one. A minus after a blank
  // still continues it, so v(1) -v(2) is one difference, and a number can't be called, so 2(3)
  // splits in two.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"v(1) v(2)", {"v(1)", "v(2)"}}, {"v(1) -v(2)", {"v(1) -v(2)"}}, {"2(3)", {"2", "(3)"}}, {"2:3", {"2:3"}}};
  for (const auto& [text, sources] : cases) {
    TVectorParseNode* list = Parse(text);
    std::vector<std::string> got;
    for (TVectorParseNode* n = list; n; n = n->Next) got.push_back(n->SourceText);
    EXPECT_EQ(got, sources) << text;
    FreeParseTree(list);
  }
  TVectorParseNode* name = Parse("2:3");
  ASSERT_NE(name, nullptr);
  // "2:3" is read as a name although it begins with a digit.
  EXPECT_EQ(name->Value->Name, "2:3");
  FreeParseTree(name);
}

TEST_F(VectorExpression, VectorsOverPlots) {
  // A shorter vector is extended with its last value: a+b ends in 3+40 and 3+50. A complex ">"
  // needs both parts to be greater, so (1,0) > (0,0) is 0. Limits given high to low reverse the
  // result, and those past the end are clipped with a warning for each. Double brackets select by
  // scale value: 2u and 1u on the time scale pick 7 and 6.
  struct {
    const char* Text;
    const char* Value;
    const char* Name;
    const char* Messages;
  } cases[] = {
      {"a+b", "11 22 33 43 53", "(a)+(b)", ""},
      {"a+tran1.c", "11 22 33 43 53", nullptr, "Warning: Scales of a and c are different.\n"},
      {"2,3", "2+3j", nullptr, ""},
      {"(1,2),(3,4)", "5+5j", nullptr, ""},
      {"(1,1) > (0,0)", "1", nullptr, ""},
      {"(1,0) > (0,0)", "0", nullptr, ""},
      {"x[2]", "2", "x[2]", ""},
      {"x[7,3]", "7 6 5 4 3", nullptr, ""},
      {"x[20]", "9", nullptr, "Warning: Upper limit 20 should be 9\nWarning: Lower limit 20 should be 9\n"},
      {"y[[2u,1u]]", "7 6", nullptr, ""},
      {"-a", "-1 -2 -3", "-(a)", ""},
      {"vm(3)", "4", "vm(3)", ""},
  };
  for (const auto& c : cases) {
    Sink.Errors.clear();
    std::string name;
    std::string value = Evaluate(c.Text, &name);
    // A null expectation leaves that check out; the messages are compared for every row.
    if (c.Value) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
    if (c.Name) {
      EXPECT_EQ(name, c.Name) << c.Text;
    }
    EXPECT_EQ(Sink.Errors, c.Messages) << c.Text;
  }
}

TEST_F(VectorExpression, OneElementActsAsConstant) {
  std::string name;
  // a[2] is the third element, 3. As a single element it is extended over all 100 points of h
  // without a warning.
  std::string value = Evaluate("h*a[2]", &name);
  std::string expected;
  for (int i = 0; i < 100; i++) expected += i ? " 3" : "3";
  EXPECT_EQ(value, expected);
  EXPECT_EQ(Sink.Errors, "");
}

TEST_F(VectorExpression, FailuresWriteOneLineAndGiveNoVector) {
  // Each failure must end in an empty result and exactly one message. 7 % 0.5 fails because the
  // divisor is truncated to 0, and (-2)^0.5 fails although (-2)^3 is allowed. The 200 open
  // parentheses must hit the parser's depth limit and be reported.
  const std::pair<std::string, const char*> cases[] = {
      {"+", "Error: Expression not understood.\n"},
      {")", "Error: Syntax error parsing expression.\n"},
      {"(", "Error: Syntax error parsing expression.\n"},
      {std::string(200, '('), "Error: parse stack overflow\n"},
      {"foo(a+b)", "Error: No function as foo with that arity.\n"},
      {"5[0]", "Error: No indexing on a scalar (5)\n"},
      {"1/0", "Error: argument out of range for divide\n"},
      {"(-2)^0.5", "Error: argument out of range for power\n"},
      {"7 % 0.5", "Error: argument out of range for mod\n"},
      {"all + 1", "Warning: No operations on wildcards yet.\n"},
  };
  for (const auto& [text, message] : cases) {
    Sink.Errors.clear();
    EXPECT_EQ(Evaluate(text.c_str()), "") << text;
    EXPECT_EQ(Sink.Errors, message) << text;
  }
  Sink.Errors.clear();
  // With the check on, an unknown name already fails while parsing, so there is no tree to free.
  EXPECT_EQ(Parse("nosuch", true), nullptr);
  EXPECT_EQ(Sink.Errors, "Error: nosuch: no such vector.\n");
}

}  // namespace
