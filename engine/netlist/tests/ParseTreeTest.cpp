/*
 * Expressions are parsed from text and checked for value, derivative, printed form and error text,
 * with a fake circuit standing behind them. The fixture's Circuit holds the node voltages,
 * parameters, branch currents, time and messages. A tree reads it when it is evaluated, not when
 * it is parsed, so many tests parse once, change Circuit and evaluate again. The
 * EvalWithDerivatives calls instead take the variables' values from an array, in the order in
 * which the tree numbers its variables. A result code of 0 means success, and 11 is the code these
 * tests expect of a failed evaluation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FakeExpressionCircuit.h"
#include "NumberReader.h"
#include "ParseFunctions.h"
#include "ParseTree.h"
#include "math/ComplexMath.h"

namespace {
class ParseTreeTest : public ::testing::Test {
protected:
  // Threshold, true level and false level. A true level of 4.5 lets the tables tell the operators
  // apart: "2 & 3" gives 4.5, while "1 && 2" gives 1 whatever the levels are.
  void SetUp() override { SetLogicLevels(1.5, 4.5, 0.0); }
  void TearDown() override { ResetParseFunctions(); }

  // Returns null after recording a failure, so a caller that dereferences the result relies on the
  // text being valid. The 7 is the line number that later turns up in Circuit.Messages.Lines;
  // false asks for a tree that does not clamp its results.
  std::unique_ptr<TParseTree> Parse(const std::string& text) {
    auto tree = std::make_unique<TParseTree>(&Circuit, false, 7, Circuit.Table);
    // Parse moves the cursor it is given, so it gets a variable of its own and the text stays
    // whole for the failure message.
    const char* cursor = text.c_str();
    if (!tree->Parse(cursor)) {
      std::string error;
      tree->GetErrorText(error);
      ADD_FAILURE() << text << ": " << error;
      return nullptr;
    }
    return tree;
  }
  // A text that does not parse leaves -999, which matches no expected value in the tables, so the
  // caller's comparison fails too. Pass expectedCode when the evaluation itself is meant to fail;
  // the returned number then has no meaning.
  double Value(const std::string& text, int expectedCode = 0) {
    auto tree = Parse(text);
    double value = -999;
    if (tree) {
      EXPECT_EQ(tree->Evaluate(value), expectedCode) << text;
    }
    return value;
  }
  // The counterpart of Parse for texts that must be refused. The message is held by the tree, so
  // it is fetched before the local tree goes away.
  std::string ParseError(const std::string& text) {
    TParseTree tree(&Circuit, false, 7, Circuit.Table);
    const char* cursor = text.c_str();
    EXPECT_FALSE(tree.Parse(cursor)) << text;
    std::string error;
    tree.GetErrorText(error);
    return error;
  }
  TFakeCircuit Circuit;
};

TEST_F(ParseTreeTest, OperatorPrecedenceAndAssociativity) {
  // Powers group to the right, so 2^3^2 is 2^9 = 512, and a leading minus binds tighter than the
  // power, so -2^2 is (-2)^2 = 4. A negative base keeps its sign for whole exponents, (-2)^3 = -8,
  // but counts by its magnitude for fractional ones: (-8)^(1/3) = 2. The doubled operators and
  // if() take values from 1 up as true, while the single ones need more than the threshold: "1.5 &
  // 2" is false. The infix ! is an exclusive or, so two true operands give 0.
  struct Case {
    const char* Text;
    double Expected;
  } cases[] = {
      {"2*3+4", 10},
      {"2+3*4", 14},
      {"2^3^2", 512},
      {"-2^2", 4},
      {"2^-1", 0.5},
      {"2**3", 8},
      {"1-2-3", -4},
      {"8/2/2", 2},
      {"=1+1", 2},
      {"-(2+3)", -5},
      {"+4", 4},
      {"2*-3", -6},
      {"1+2>2", 1},
      {"3>2&&1", 1},
      {"2k+1", 2001},
      {"pi", M_PI},
      {"E", M_E},
      {"PI*2", 2 * M_PI},
      {"1 ? 2 : 3", 2},
      {"0 ? 2 : 3", 3},
      {"0 ? 1 : 1 ? 2 : 3", 2},
      {"0 ? 1 : 0 ? 2 : 3", 3},
      {"2 ? 0 ? 1 : 2 : 3", 2},
      {"(-8)^(1/3)", 2},
      {"(-2)^2", 4},
      {"(-2)^3", -8},
      {"(-2)^-1", -0.5},
      {"(-2)^-0.5", 1 / std::sqrt(2.0)},
      {"2^0.5", std::sqrt(2.0)},
      // Comparisons and logic with threshold 1.5, true 4.5, false 0.
      {"2 & 3", 4.5},
      {"1 & 3", 0},
      {"1.5 & 2", 0},
      {"~0", 4.5},
      {"~2", 0},
      {"2 ! 1", 4.5},
      {"2 ! 3", 0},
      {"0 | 2", 4.5},
      {"1 | 1", 0},
      {"1 && 2", 1},
      {"0.5 || 0.9", 0},
      {"0.5 || 1", 1},
      {"2 >= 2", 1},
      {"2 <= 1", 0},
      {"1 < 2", 1},
      {"if(0.99, 1, 2)", 2},
      {"if(1, 1, 2)", 1},
  };
  // The tolerance grows with the expected value: 2001 may be off by about 2e-9, while an expected
  // 0 must be met within 1e-12.
  for (const auto& c : cases) EXPECT_NEAR(Value(c.Text), c.Expected, 1e-12 * (1 + std::fabs(c.Expected))) << c.Text;
}

TEST_F(ParseTreeTest, FunctionValues) {
  // Roots and logarithms work on the magnitude, so sqrt(-4) is 2 and ln(-1) is ln(1) = 0; log is
  // to base 10. atan2 takes the arctangent of the quotient and not of the quadrant: atan2(-1, -1)
  // is atan(1) = pi/4. pwr drops the sign of its base and pwrs puts it back, hence 2 and -2 for
  // -8. table interpolates between its pairs and holds the end values outside them: at 1.5,
  // halfway from (1,10) to (2,0), it gives 5.
  struct Case {
    const char* Text;
    double Expected;
  } cases[] = {
      {"u(0)", 0.5},
      {"u(-1)", 0},
      {"stp(2)", 1},
      {"sgn(0)", 0},
      {"sgn(-3)", -1},
      {"uramp(-1)", 0},
      {"uramp(2)", 2},
      {"sqrt(-4)", 2},
      {"ln(-1)", 0},
      {"log10(-100)", 2},
      {"log(1000)", 3},
      {"tan(pi)", 0},
      {"atan2(1, 0)", M_PI / 2},
      {"atan2(-1, -1)", M_PI / 4},
      {"abs(-3)", 3},
      {"exp(1)", M_E},
      {"max(1, 2)", 2},
      {"min(1, 2)", 1},
      {"limit(5, 0, 2)", 2},
      {"limit(-1, 0, 2)", 0},
      {"limit(1, 0, 2)", 1},
      {"pwr(-8, 1/3)", 2},
      {"pwrs(-8, 1/3)", -2},
      {"pwrs(4, 0.5)", 2},
      {"cos(2*pi)", 1},
      {"sin(pi/2)", 1},
      {"cosh(0)", 1},
      {"sinh(0)", 0},
      {"tanh(0)", 0},
      {"acos(1)", 0},
      {"asin(1)", M_PI / 2},
      {"acosh(1)", 0},
      {"asinh(0)", 0},
      {"atanh(0)", 0},
      {"arctan(1)", M_PI / 4},
      {"atan(1)", M_PI / 4},
      {"table(0.5, 0, 0, 1, 10)", 5},
      {"table(-1, 0, 0, 1, 10)", 0},
      {"table(2, 0, 0, 1, 10)", 10},
      {"table(1.5, 0, 0, 1, 10, 2, 0)", 5},
      {"schedule(0, 7)", 7},
      {"ddt(3)", 0},
      {"temp", 27},
      {"TIME", 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(Value(c.Text), c.Expected, 1e-12) << c.Text;
  // Out of range: the division guard and a one-pair table.
  EXPECT_DOUBLE_EQ(Value("1/0"), 1e12);
  // Only the code 11 and the message matter here, so the value is dropped.
  Value("table(5, 1, 2)", 11);
  EXPECT_NE(Circuit.Messages.Texts.back().find("out of range for table"), std::string::npos);
  // Evaluate bounded this quotient to 1e12 just above. With 0 as the last argument of
  // EvalWithDerivatives the same text fails with code 11 instead. Both derivative pointers may be
  // null here, because the tree has no variables.
  auto tree = Parse("1/0");
  double value = 0;
  EXPECT_EQ(tree->EvalWithDerivatives(value, nullptr, nullptr, 0.0), 11);
  // A clamped tree turns a non-finite function result into 100000.
  for (const char* text : {"ln(0)", "exp(1000)", "acos(2)"}) {
    // The second argument switches clamping on. The three texts would give minus infinity, plus
    // infinity and NaN, and each comes out as the same positive number, so the sign of an infinity
    // is not kept.
    TParseTree clamped(&Circuit, true, 1, Circuit.Table);
    const char* cursor = text;
    ASSERT_TRUE(clamped.Parse(cursor));
    ASSERT_EQ(clamped.Evaluate(value), 0) << text;
    EXPECT_EQ(value, 100000) << text;
  }
}

TEST_F(ParseTreeTest, ScheduleFollowsTime) {
  auto tree = Parse("schedule(0, 1, 1e-3, 2)");
  double value = 0;
  // A step takes effect at its own time: 0.999e-3 still gives 1, and exactly 1e-3 already gives 2.
  for (double t : {0.0, 0.999e-3, 1e-3, 5e-3}) {
    Circuit.Time = t;
    ASSERT_EQ(tree->Evaluate(value), 0);
    EXPECT_EQ(value, t < 1e-3 ? 1 : 2) << t;
  }
  // The first pair must start at 0 exactly; even 1e-9 is refused. The evaluations above add no
  // message, so this one is the first in the list.
  Value("schedule(1e-9, 1)", 11);
  EXPECT_EQ(Circuit.Messages.Texts.front(), "Error: SCHEDULE function requires an entry for time = 0");
}

TEST_F(ParseTreeTest, DdtIsABackwardDifferenceOverTimePoints) {
  // The sum of a slope and its magnitude doubles a rising slope and cancels a falling one. From 1
  // V to 3 V in 1e-3 s the slope is 2000 and the result 4000. Both ddt calls live in one tree, so
  // they must keep their histories in step.
  auto tree = Parse("ddt(v(1)) + abs(ddt(v(1)))");
  Circuit.Mode = ExpressionModeTransient;
  double value = 0;
  auto at = [&](double t, double v) {
    Circuit.Time = t;
    Circuit.SetNode("1", v);
    EXPECT_EQ(tree->Evaluate(value), 0);
    return value;
  };
  // The first time point has nothing to difference against, so ddt starts at 0.
  EXPECT_EQ(at(0, 1), 0);
  EXPECT_NEAR(at(1e-3, 3), 2 * 2000, 1e-9);
  // A second iteration at the same time point still differences against t = 0.
  EXPECT_NEAR(at(1e-3, 2), 2 * 1000, 1e-9);
  EXPECT_NEAR(at(2e-3, 1), 0, 1e-9);  // (1 - 2) / 1e-3 plus its magnitude
  // Time going back restarts the history.
  EXPECT_EQ(at(0, 5), 0);
  // Outside the transient analysis ddt is 0.
  Circuit.Mode = 0;
  // Time and voltage both move here, so the 0 comes from the mode and not from a zero difference.
  EXPECT_EQ(at(3e-3, 9), 0);
}

// Every derivative tree against a central difference of the tree itself.
TEST_F(ParseTreeTest, DerivativesMatchFiniteDifferences) {
  // The points lie on both sides of many of the kinks and jumps, and farther from them than the
  // difference step reaches. For limit(x, -1, 2) the values -3, 0.5 and 3 fall below, inside and
  // above the range, so the expected slopes are 0, 1 and 0.
  struct Case {
    const char* Text;
    std::vector<double> Points;
  } cases[] = {
      {"abs(x)", {-0.7, 1.3}},
      {"acos(x)", {0.3, -0.5}},
      {"acosh(x)", {1.5, 3}},
      {"arctan(x)", {0.5, -2}},
      {"atan(x)", {1.5}},
      {"asin(x)", {0.2, -0.6}},
      {"asinh(x)", {0.5, -1.5}},
      {"atan2(x, 2)", {0.5, -1}},
      {"atan2(3, x)", {0.5, 2}},
      {"atanh(x)", {0.3, -0.4}},
      {"cos(x)", {0.4, 7}},
      {"cosh(x)", {0.4, -1}},
      {"if(x > 0.5, x^2, 3*x)", {0.2, 0.9}},
      {"limit(x, -1, 2)", {-3, 0.5, 3}},
      {"limit(x, 0, 1)", {-0.5, 0.5, 2}},
      {"max(x, 1)", {0.5, 2}},
      {"min(x, 1)", {0.5, 2}},
      {"max(2*x, x*x)", {0.5, 3}},
      {"pwr(x, 3)", {-2, 1.5}},
      {"pwr(x, 0.5)", {-4, 4}},
      {"pwr(2, x)", {0.5, -1}},
      {"pwrs(x, 1.5)", {-2, 2}},
      {"pwrs(x, 2)", {-2, 2}},
      {"pwrs(x, x)", {1.5}},
      {"exp(x)", {0.5, -1}},
      {"ln(x)", {-2, 0.5}},
      {"log(x)", {-2, 0.5}},
      {"log10(x)", {3}},
      {"sgn(x)", {0.5, -2}},
      {"sin(x)", {0.4, 8}},
      {"sinh(x)", {0.4, -1}},
      {"sqrt(x)", {-4, 9}},
      {"tan(x)", {0.3, 3.5}},
      {"tanh(x)", {0.3, -2}},
      {"u(x)", {0.5, -1}},
      {"stp(x)", {0.5}},
      {"uramp(x)", {-1, 2}},
      {"-x", {0.3}},
      {"~x", {0.3, 3}},
      {"x^3", {-2, 1.1}},
      {"x^1.5", {-2, 2}},
      {"(x)^(1/3)", {-8, 8}},
      {"2^x", {0.5}},
      {"x^x", {1.5}},
      {"x**2", {-3}},
      {"x/(1+x)", {0.5, -3}},
      {"1 - x*x", {0.7}},
      {"x > 1", {0.5, 2}},
      {"x < 1", {0.5}},
      {"x >= 1", {2}},
      {"x <= 1", {0.5}},
      {"x & 2", {0.5, 2}},
      {"x | 0", {3}},
      {"x ! 2", {3}},
      {"x && 1", {2}},
      {"x || 0", {2}},
      {"x > 0 ? x*x : -x", {-1, 2}},
      {"sin(x)*exp(-x/2)+sqrt(x)", {1.2}},
  };
  // The stored 0 is not what gets tested: each evaluation below receives x through the array
  // argument.
  Circuit.Params["x"] = TFakeVariable(0);
  for (const auto& c : cases) {
    auto tree = Parse(c.Text);
    if (!tree) continue;
    ASSERT_EQ(tree->VariableCount(), 1) << c.Text;
    for (double x : c.Points) {
      double value = 0, d = 0, plus = 0, minus = 0, ignored = 0;
      // The step scales with x, so that the difference of two nearby values does not drown in
      // rounding: at x = 8 it is 9e-6.
      double h = 1e-6 * (1 + std::fabs(x));
      double xp = x + h, xm = x - h;
      // The derivative comes from the centre point; the two shifted calls below only supply
      // values, and their derivatives are thrown away.
      ASSERT_EQ(tree->EvalWithDerivatives(value, &x, &d, 1e-12), 0) << c.Text;
      ASSERT_EQ(tree->EvalWithDerivatives(plus, &xp, &ignored, 1e-12), 0);
      ASSERT_EQ(tree->EvalWithDerivatives(minus, &xm, &ignored, 1e-12), 0);
      double fd = (plus - minus) / (2 * h);
      EXPECT_NEAR(d, fd, 1e-5 * (1 + std::fabs(fd))) << c.Text << " at " << x;
    }
  }
}

// The node equation of a cubic conductance fed through 1k from 1 V, solved
// with the tree's own derivative: Newton converges quadratically.
TEST_F(ParseTreeTest, DerivativesGiveQuadraticNewtonSteps) {
  // With v = 0 the cubic carries no current, so the first step is about -0.001 / 0.001 = -1 and v
  // becomes 1. There i is 1 and the slope 3, so the next step is 1 / 3.001, about 0.333. The root
  // lies near 0.0967.
  auto tree = Parse("v(2)^3");
  double v = 0, i = 0, di = 0;
  std::vector<double> steps;
  // The initial step of 1 only lets the loop start. The cap of 50 ends a run that does not
  // converge, and the check for at most 12 steps then reports it.
  for (double step = 1; std::fabs(step) > 1e-14 && steps.size() < 50;) {
    ASSERT_EQ(tree->EvalWithDerivatives(i, &v, &di, 1e-12), 0);
    step = ((v - 1) / 1000 + i) / (1.0 / 1000 + di);
    v -= step;
    steps.push_back(std::fabs(step));
  }
  // This is the node equation multiplied by 1000, which removes the division by the resistance.
  EXPECT_NEAR(v + 1000 * v * v * v, 1, 1e-9);
  EXPECT_LE(steps.size(), 12u);
  // Near the root each step is of the order of the previous one squared.
  for (std::size_t k = 1; k < steps.size(); ++k)
    if (steps[k - 1] < 1e-4 && steps[k] > 1e-15) {
      // For this equation the factor between a step and the square of the one before is close to
      // 3v / (0.001 + 3v^2), about 10 at the root, so 20 leaves room for a factor of two. Steps of
      // 1e-15 and less are left out because rounding decides their size.
      EXPECT_LE(steps[k], 20 * steps[k - 1] * steps[k - 1]);
    }
}

TEST_F(ParseTreeTest, DerivativeTreesSimplify) {
  auto cube = Parse("v(1)^3");
  // The printed text pins the simplification: the exponent 3 - 1 is folded to 2, and the inner
  // derivative of v(1), which is 1, leaves no factor behind.
  EXPECT_EQ(cube->Print(*cube->DerivativeTree(0)), "(3) * ((v(1)) ^ (2))");
  auto times = Parse("v(1)*1");
  ASSERT_TRUE(times->DerivativeTree(0)->IsConstant());
  EXPECT_EQ(times->DerivativeTree(0)->Constant, 1);
  // Fixed by their definitions: ddt gives D(D(x)), schedule and table 0.
  for (const char* text : {"ddt(v(1))", "schedule(0, v(1))", "table(v(1), 0, 0, 1, 1)"}) {
    auto tree = Parse(text);
    ASSERT_TRUE(tree->DerivativeTree(0)->IsConstant()) << text;
    EXPECT_EQ(tree->DerivativeTree(0)->Constant, 0) << text;
  }
}

TEST_F(ParseTreeTest, ComplexEvaluationMatchesClosedForms) {
  // Z is handed in as the value of the single variable, so the circuit's node voltages play no
  // part. A NAN in the real part of Slope marks a row whose slope is not compared. For 1/v(1) at
  // 0.5 + i the square of z is -0.75 + i, and -1/z^2 gives the slope 0.48 + 0.64i. Unlike the real
  // evaluation, sqrt(-4) is 2i here.
  struct Case {
    const char* Text;
    TComplex Z;
    TComplex Value;
    TComplex Slope;
  };
  const TComplex z{0.5, 1.0};
  double ea = std::exp(0.5);
  Case cases[] = {
      {"exp(v(1))", z, {ea * std::cos(1.0), ea * std::sin(1.0)}, {ea * std::cos(1.0), ea * std::sin(1.0)}},
      {"sin(v(1))",
       z,
       {std::sin(0.5) * std::cosh(1.0), std::cos(0.5) * std::sinh(1.0)},
       {std::cos(0.5) * std::cosh(1.0), -std::sin(0.5) * std::sinh(1.0)}},
      {"ln(v(1))", z, {std::log(std::hypot(0.5, 1.0)), std::atan2(1.0, 0.5)}, {0.4, -0.8}},
      {"sqrt(v(1))", {-4, 0}, {0, 2}, {NAN, 0}},
      {"v(1)*v(1)+1", z, {0.25 - 1 + 1, 1.0}, {1.0, 2.0}},
      {"1/v(1)", z, {0.4, -0.8}, {0.48, 0.64}},
      {"v(1)^2", z, {-0.75, 1.0}, {1.0, 2.0}},
      {"abs(v(1))", z, z, {NAN, 0}},
      {"table(v(1), 0, 0, 1, 10)", {0.5, 0}, {5, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    auto tree = Parse(c.Text);
    ASSERT_EQ(tree->VariableCount(), 1);
    TComplex value, slope;
    ASSERT_EQ(tree->EvalWithDerivativesComplex(value, &c.Z, &slope, 0.0), 0) << c.Text;
    EXPECT_NEAR(value.Real, c.Value.Real, 1e-12) << c.Text;
    EXPECT_NEAR(value.Imag, c.Value.Imag, 1e-12) << c.Text;
    // Slopes of the functions that pass a complex argument through are not compared.
    if (std::isnan(c.Slope.Real)) continue;
    EXPECT_NEAR(slope.Real, c.Slope.Real, 1e-12) << c.Text;
    EXPECT_NEAR(slope.Imag, c.Slope.Imag, 1e-12) << c.Text;
  }
  // Logic on magnitudes, and the circuit's solution as the real part.
  auto logic = Parse("v(1) > 1");
  // The value 2i has a real part of 0, so the comparison with 1 can only succeed through its
  // magnitude, which is 2.
  TComplex value, slope, big{0, 2};
  ASSERT_EQ(logic->EvalWithDerivativesComplex(value, &big, &slope, 0.0), 0);
  EXPECT_EQ(value.Real, 1);
  auto tree = Parse("v(2)*2 + temp");
  Circuit.SetNode("2", 1.5);
  // The voltage of 1.5 doubled plus temp, 27 in this circuit, makes 30.
  ASSERT_EQ(tree->EvaluateComplex(value), 0);
  EXPECT_EQ(value.Real, 30);
  EXPECT_EQ(value.Imag, 0);
}

TEST_F(ParseTreeTest, ParseErrorsAndTheirTexts) {
  // table takes an argument and then pairs, so its count must be odd and at least 3; with two
  // arguments the lower limit is reported rather than the odd count. schedule takes pairs only, so
  // its count must be even. A comma outside a call and an empty argument list are plain syntax
  // errors, so "f()" never gets as far as the unknown name. Text is a std::string so that the row
  // of 300 brackets can be built in place.
  struct Case {
    std::string Text;
    const char* Error;
  } cases[] = {
      {"", "Syntax error."},
      {"1+", "Syntax error."},
      {"(1, 1)", "Syntax error."},
      {"f()", "Syntax error."},
      {"(1+2", "Syntax error."},
      {"1+2)", "Syntax error."},
      {"sin(1,2)", "Error: Too many arguments for sin"},
      {"atan2(1)", "Error: Too few arguments for atan2"},
      {"table(1,2,3,4)", "Error: Odd number of arguments expected for table"},
      {"table(1,2)", "Error: Too few arguments for table"},
      {"schedule(0,1,2)", "Error: Even number of arguments expected for schedule"},
      {"nosuch(1)", "Error: no such function nosuch"},
      {"v(1+2)", "Error: badly formed node voltage"},
      {"v(1,2,3)", "Error: badly formed node voltage"},
      {"i(1+2)", "Error: badly formed branch current"},
      // A node number past the integers.
      {"v(1e30)", "Error: badly formed node voltage"},
      {"i(-1e300)", "Error: badly formed branch current"},
      {std::string(300, '('), "Error: stack overflow"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.Text), c.Error) << c.Text;
}

// Evaluation and derivatives recurse over the tree, so depth is bounded.
TEST_F(ParseTreeTest, LongExpressionsWithinTheDepthBound) {
  // Multiplication binds first, so n terms make v*v, then n - 1 products 1*v, then a last 1: x^2 +
  // (n-1)x + 1. With n = 300 and x = 1 that is 1 + 299 + 1 = 301, and the slope 2x + 299 is 301 as
  // well.
  auto sum = [](int terms) {
    std::string s = "v(1)";
    for (int i = 0; i < terms; ++i) s += "*v(1)+1";
    return s;
  };
  auto tree = Parse(sum(300));
  ASSERT_NE(tree, nullptr);
  double value = 0, d = 0, x = 1;
  ASSERT_EQ(tree->EvalWithDerivatives(value, &x, &d, 0), 0);
  EXPECT_EQ(value, 301);
  EXPECT_EQ(d, 301);
  // The refusal must come from Parse itself, before anything recurses over the tree.
  EXPECT_EQ(ParseError(sum(100000)), "Error: expression nested too deeply");
}

TEST_F(ParseTreeTest, JuxtapositionEndsTheExpression) {
  // Parse succeeds although text is left over and leaves the cursor on the rest, so a caller that
  // wants the whole text used must look at the cursor. Blanks after the expression are skipped: "x
  // y" stops at "y", and trailing blanks are consumed to the end.
  for (const auto& [text, rest, value] :
       {std::tuple{"2(3)", "(3)", 2.0}, std::tuple{"x y", "y", 5.0}, std::tuple{"1+x  ", "", 6.0}}) {
    Circuit.Params["x"] = TFakeVariable(5);
    TParseTree tree(&Circuit, false, 1, Circuit.Table);
    const char* cursor = text;
    ASSERT_TRUE(tree.Parse(cursor)) << text;
    EXPECT_STREQ(cursor, rest) << text;
    double v = 0;
    EXPECT_EQ(tree.Evaluate(v), 0);
    EXPECT_EQ(v, value) << text;
  }
}

TEST_F(ParseTreeTest, NodeVoltagesAndBranchCurrents) {
  auto tree = Parse("v(a,b) + 10*v(a) + 100*i(vin)");
  ASSERT_EQ(tree->VariableCount(), 3);  // v(a) once, v(b), i(vin)
  Circuit.SetNode("a", 3);
  Circuit.SetNode("b", 1);
  // A branch current is found in two steps: the name gives an index, and the solution vector holds
  // the current at that index.
  Circuit.Branches["vin"] = 9;
  Circuit.Rhs[9] = 0.5;
  double value = 0;
  ASSERT_EQ(tree->Evaluate(value), 0);
  EXPECT_EQ(value, 2 + 30 + 50);
  // The values follow the order of first appearance: v(a), v(b), i(vin). v(a) occurs in the
  // difference and again with factor 10, so its derivative is 1 + 10 = 11, and v(b) is subtracted,
  // which gives -1.
  double values[] = {3, 1, 0.5}, d[3];
  ASSERT_EQ(tree->EvalWithDerivatives(value, values, d, 1e-12), 0);
  EXPECT_EQ(d[0], 11);
  EXPECT_EQ(d[1], -1);
  EXPECT_EQ(d[2], 100);
  EXPECT_EQ(tree->Print(*tree->RootNodePtr()), "(((v(a)) - (v(b))) + ((10) * (v(a)))) + ((100) * (i(vin)))");

  // A name with no branch (an inductor, nothing at all) is an error, not ground.
  auto missing = Parse("i(l1) + 1");
  EXPECT_EQ(missing->Evaluate(value), 11);
  EXPECT_EQ(Circuit.Messages.Texts.back(), "Error: Unknown branch current i(l1)");
  EXPECT_EQ(Circuit.Messages.Lines.back(), 7);
  // So is an unknown name.
  auto unknown = Parse("q*2");
  EXPECT_EQ(unknown->Evaluate(value), 11);
  EXPECT_EQ(Circuit.Messages.Texts.back(), "Error: Unknown variable q");
  EXPECT_EQ(Circuit.Messages.Kinds.back(), 1);
  // v(1) names node "1"; names of any length are taken whole.
  std::string longName(300, 'n');
  auto named = Parse("v(1) + v(" + longName + ")");
  Circuit.SetNode("1", 4);
  Circuit.SetNode(longName, 1);
  ASSERT_EQ(named->Evaluate(value), 0);
  EXPECT_EQ(value, 5);
}

TEST_F(ParseTreeTest, CloneAndNoCircuit) {
  Circuit.Params["x"] = TFakeVariable(2);
  auto tree = Parse("x*v(n)+i(vs)");
  Circuit.SetNode("n", 3);
  Circuit.Branches["vs"] = 4;
  Circuit.Rhs[4] = 1;
  auto clone = tree->Clone();
  // The original goes away before the clone is used, so the clone must not depend on any of its
  // nodes. The expected result is 2*3 + 1 = 7.
  tree.reset();
  double value = 0;
  ASSERT_EQ(clone->Evaluate(value), 0);
  EXPECT_EQ(value, 7);
  // Without a circuit a tree parses (names stay names) and evaluates to 0.
  TParseTree free(nullptr, false, 1, nullptr);
  const char* cursor = "v(a)*i(b)+c+f(1)";
  ASSERT_TRUE(free.Parse(cursor));
  EXPECT_EQ(free.Evaluate(value), 0);
  EXPECT_EQ(value, 0);
  auto freeClone = free.Clone();
  // The three are v(a), i(b) and c; the call f(1) adds no variable.
  EXPECT_EQ(freeClone->Variables()->Count(), 3);
}

TEST_F(ParseTreeTest, ScopedParseRenamesLocals) {
  TParseTree tree(nullptr, false, 1, nullptr);
  std::string text = "r1*2+g(w)";
  // The text is rewritten in place from the parsed tree, which adds the brackets. R1 matches r1
  // regardless of case, and w is in neither list and keeps its name.
  ASSERT_TRUE(tree.ParseScoped(text, {"R1"}, "x1", {"g"}));
  EXPECT_EQ(text, "((r1\\x1) * (2)) + (g\\x1 (w))");
}

TEST_F(ParseTreeTest, NumberReaderHookParsesBraces) {
  // A lambda without captures can still use a static variable, which is how the hook gets at this
  // fixture's Circuit.
  static TFakeCircuit* current = nullptr;
  current = &Circuit;
  InstallExpressionEngine([](TAbstractCircuit*) -> TAbstractExpressionContext* { return current; });
  int error = 0;
  std::string errorText;
  const char* cursor = "{v(1)*2} rest";
  // The hook ignores the circuit it receives and returns current, so the cast pointer is not used
  // by it.
  auto value = ReadValueOrExpression(cursor, error, errorText, true, false, false, 3, Circuit.Table,
                                     reinterpret_cast<TAbstractCircuit*>(&Circuit));
  ASSERT_NE(value, nullptr) << errorText;
  EXPECT_EQ(Circuit.NodeExpressions, 1);
  Circuit.SetNode("1", 1.25);
  // The voltage was set after the reading, so the value is computed when it is asked for: 1.25 *
  // 2.
  EXPECT_EQ(value->AsReal(), 2.5);
  cursor = "{1+}";
  EXPECT_EQ(ReadValueOrExpression(cursor, error, errorText, true, false, false, 3, Circuit.Table, nullptr), nullptr);
  EXPECT_EQ(errorText, "Syntax error.\rError parsing expression.");
  // The installed hook leads to a Circuit that dies with this test, so the parser is taken out
  // again before another test can reach it.
  SetExpressionParser(nullptr);
  ResetParseTrees();
}
}  // namespace
