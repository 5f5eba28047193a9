/*
 * Takes .func cards through definition, parsing, evaluation and differentiation against a fake
 * circuit. Define registers a function in the circuit's function list, and Parse and Value then
 * build expressions that call it, so definitions must come before the calls that use them.
 * Failures surface in three places: a return code, an error text on the card or tree, and messages
 * collected by the circuit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DeckReader.h"
#include "FakeExpressionCircuit.h"
#include "UserFunctions.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
class UserFunctionsTest : public ::testing::Test {
protected:
  // Defines a function from a card text; answers the code and the card's error text.
  int Define(const std::string& text, std::string* errorText = nullptr) {
    // The card sits on the stack with line number 12, while its texts are heap strings that this
    // helper frees.
    TCard card{12, CopyPascalString(text), nullptr, nullptr, nullptr, 0, 0};
    int code = ParseFuncDefinition(&Circuit, &card, Circuit.Table, Circuit.Functions);
    // The error text is copied before the card's own is freed; null becomes an empty string.
    if (errorText) *errorText = card.ErrorText ? card.ErrorText : "";
    EngineFree(card.Text);
    EngineFree(card.ErrorText);
    return code;
  }
  std::unique_ptr<TParseTree> Parse(const std::string& text, std::string* errorText = nullptr) {
    auto tree = std::make_unique<TParseTree>(&Circuit, false, 20, Circuit.Table);
    const char* cursor = text.c_str();
    if (tree->Parse(cursor)) return tree;
    if (errorText) tree->GetErrorText(*errorText);
    return nullptr;
  }
  double Value(const std::string& text, int expectedCode = 0) {
    auto tree = Parse(text);
    // The marker -999 comes back if parsing fails, so a value check after a failed parse does not
    // pass by chance.
    double v = -999;
    EXPECT_NE(tree, nullptr) << text;
    if (tree) {
      EXPECT_EQ(tree->Evaluate(v), expectedCode) << text;
    }
    return v;
  }
  // googletest builds a new fixture per test, so functions, parameters and messages do not carry
  // over between tests.
  TFakeCircuit Circuit;
};

TEST_F(UserFunctionsTest, DefinitionsAndCalls) {
  ASSERT_EQ(Define(".func dbl(x) {2*x}"), 0);
  ASSERT_EQ(Define(".func f(x,y) {x*y+1}"), 0);
  ASSERT_EQ(Define(".func g() {5}"), 0);
  // A blank separates arguments as well as a comma does: sub(5, 2) gives 5 - 2 = 3.
  ASSERT_EQ(Define(".func sub(a b) {a-b}"), 0);
  ASSERT_EQ(Define(".func nest(x) {dbl(x) + f(x, x)}"), 0);
  Circuit.Params["x"] = TFakeVariable(100);  // the argument wins inside the body
  EXPECT_EQ(Value("dbl(3)"), 6);
  EXPECT_EQ(Value("DBL(3)"), 6);
  EXPECT_EQ(Value("f(2,3)"), 7);
  EXPECT_EQ(Value("F(2,3)"), 7);
  // A function of no arguments is defined, but "g()" is no call the parser knows.
  EXPECT_EQ(Circuit.Functions.Find("g")->GetArgCount(), 0);
  EXPECT_EQ(Value("sub(5, 2)"), 3);
  // dbl(2) is 4 and f(2, 2) is 2*2 + 1 = 5.
  EXPECT_EQ(Value("nest(2)"), 4 + 5);
  // Outside a body x is the circuit's parameter: 100 doubled twice is 400.
  EXPECT_EQ(Value("dbl(dbl(x))"), 400);
  EXPECT_EQ(Circuit.Functions.Get(1)->GetArgCount(), 2);
  EXPECT_TRUE(Circuit.Functions.Exists("NEST"));
}

TEST_F(UserFunctionsTest, CallDerivativesFollowTheBody) {
  ASSERT_EQ(Define(".func sq(a) {a*a}"), 0);
  ASSERT_EQ(Define(".func mix(a, b) {sq(a)*b + sin(b)}"), 0);
  auto tree = Parse("mix(v(1), 3*v(2)) + sq(v(1))");
  ASSERT_NE(tree, nullptr);
  // v(1) appears twice but counts as one variable, so x and d hold two entries.
  ASSERT_EQ(tree->VariableCount(), 2);
  double x[2] = {0.7, -0.4}, d[2], value = 0;
  ASSERT_EQ(tree->EvalWithDerivatives(value, x, d, 1e-12), 0);
  // The arguments as the body sees them: a is v(1) = 0.7 and b is 3*v(2) = 3 * -0.4 = -1.2.
  double a = 0.7, b = -1.2;
  EXPECT_NEAR(value, a * a * b + std::sin(b) + a * a, 1e-12);
  EXPECT_NEAR(d[0], 2 * a * b + 2 * a, 1e-12);
  // The leading 3 is the chain rule through the argument 3*v(2).
  EXPECT_NEAR(d[1], 3 * (a * a + std::cos(b)), 1e-12);
  auto copy = Circuit.Functions.Find("sq")->GetDerivative(0);
  ASSERT_NE(copy, nullptr);
}

TEST_F(UserFunctionsTest, ArgumentCountsAndRecursion) {
  ASSERT_EQ(Define(".func dbl(x) {2*x}"), 0);
  std::string error;
  EXPECT_EQ(Parse("dbl(1,2)", &error), nullptr);
  EXPECT_EQ(error, "Error: Too many arguments for dbl");
  // An empty list fails as syntax before arguments are counted, hence no "too few" text.
  EXPECT_EQ(Parse("dbl()", &error), nullptr);
  EXPECT_EQ(error, "Syntax error.");
  ASSERT_EQ(Define(".func two(a,b) {a+b}"), 0);
  EXPECT_EQ(Parse("two(1)", &error), nullptr);
  EXPECT_EQ(error, "Error: Too few arguments for two");
  // A body may call only functions defined before it, so recursion is refused.
  EXPECT_EQ(Define(".func r(x) {r(x)+1}", &error), 7);
  EXPECT_EQ(error, "Error: no such function r\rError parsing function expression.");
  // A failed definition leaves no entry behind.
  EXPECT_FALSE(Circuit.Functions.Exists("r"));
}

TEST_F(UserFunctionsTest, DefinitionMessages) {
  struct Case {
    const char* Text;
    int Code;
    const char* Error;
  } cases[] = {
      {".func", 0, ""},
      {".func h x {x}", 7, "Error: Syntax error defining function arguments, \"(\" expected after function name"},
      {".func h(x {x}", 7, "Error: Syntax error defining function arguments, closing \")\" expected"},
      {".func h(x) {x+1", 7, "Error: Closing \"}\" expected in function definition"},
      {".func h(x) {x+}", 7, "Syntax error.\rError parsing function expression."},
      {".func h(x) x+{1", 7, "Error: Closing \"}\" expected in function definition"},
      {".func h(x) x+1", 0, ""},
      {".func h(y) {y}", 0, "Warning: Duplicate function definition \"h\" ignored."},
  };
  // The rows share one circuit, so their order matters. The failed rows must not register h, or
  // the brace-less row would be reported as a duplicate; that row defines h, which the last row
  // then collides with. A duplicate still answers 0, with its warning on the card.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Define(c.Text, &error), c.Code) << c.Text;
    EXPECT_EQ(error, c.Error) << c.Text;
  }
  // The brace-less body was accepted with a warning on the card's line.
  ASSERT_FALSE(Circuit.Messages.Texts.empty());
  EXPECT_EQ(Circuit.Messages.Texts.back(), "Warning: \"{\" expected before function definition");
  EXPECT_EQ(Circuit.Messages.Kinds.back(), 3);
  EXPECT_EQ(Circuit.Messages.Lines.back(), 12);
  // The kept body x+1 gives 5; the ignored one would give 4.
  EXPECT_EQ(Value("h(4)"), 5);  // the first definition stays
}

TEST_F(UserFunctionsTest, BodyErrorsReachTheCaller) {
  // The unknown q does not stop the definition; variables in a body are looked up on evaluation.
  ASSERT_EQ(Define(".func uq(x) {q*x}"), 0);
  ASSERT_EQ(Define(".func inv(x) {1/x}"), 0);
  Value("uq(1) + 1", 11);
  ASSERT_GE(Circuit.Messages.Texts.size(), 2u);
  EXPECT_EQ(Circuit.Messages.Texts[0], "Error: Unknown variable q");
  EXPECT_EQ(Circuit.Messages.Lines[0], 12);
  EXPECT_EQ(Circuit.Messages.Texts[1], "Error: 1 out of range for uq in uq (1)");
  EXPECT_EQ(Circuit.Messages.Lines[1], 20);
  // Complex evaluation shows the failure as out of range too.
  auto tree = Parse("uq(2)");
  TComplex value;
  EXPECT_EQ(tree->EvaluateComplex(value), 11);
  // Supplying q afterwards is enough, with no new definition: 3 * 2 = 6.
  Circuit.Params["q"] = TFakeVariable(3);
  EXPECT_EQ(Value("uq(2)"), 6);
  EXPECT_NEAR(Value("inv(4)"), 0.25, 1e-12);
}
}  // namespace
