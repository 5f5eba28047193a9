// The vector functions, interpolation onto the current scale and the
// derivative over a vector's own scale, and the polynomial fit under them.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "EngineHooks.h"
#include "RecordingSink.h"
#include "EngineRandom.h"
#include "Plots.h"
#include "PolynomialFit.h"
#include "Variables.h"
#include "VectorEvaluation.h"
#include "VectorParser.h"
#include "runtime/Wordlist.h"

using namespace vexpr;
using Cx = std::complex<double>;

namespace {

// An expression, the vector it must yield and the exact error text it must leave. Errors defaults
// to the empty string, so a row that gives none also demands that nothing was reported.
struct TCase {
  const char* Text;
  std::vector<Cx> Values;  // none: the expression fails
  const char* Errors = "";
};

// SetUp builds the plots afresh for each test. TearDown undoes what outlives the fixture
// (variables, plots, the message hook), so the next test starts without it.
class VectorFunctions : public ::testing::Test {
protected:
  void SetUp() override {
    EngineContext().Messages = &Sink;
    ResetPlots();
    // tran1: a line and x² sampled at 0 .. 3; tran2 the same on a falling
    // scale; tran3, current, the finer scale 0, 0.5 .. 3 and x² on 0 .. 4.
    Vectors("Transient Analysis", {{"time", {0, 1, 2, 3}}, {"lin", {1, 3, 5, 7}}, {"sq", {0, 1, 4, 9}}});
    Vectors("Transient Analysis", {{"time", {3, 2, 1, 0}}, {"sq", {9, 4, 1, 0}}});
    // s and s2 hold 5 values against 7 on the scale, which is why interpolate(s) fails on lengths.
    Vectors("Transient Analysis",
            {{"time", {0, 0.5, 1, 1.5, 2, 2.5, 3}}, {"s", {0, 1, 2, 3, 4}}, {"s2", {0, 1, 4, 9, 16}}});
  }
  void TearDown() override {
    for (const char* name : {"units", "polydegree"}) cp_remvar(name);
    vec_gc();
    // The list is on the stack and its word is a string literal, so unlike the lists from
    // NewWordFrom it must not go to FreeWordList.
    wordlist all{};
    all.Word = const_cast<char*>("all");
    DestroyPlots(&all);
    ResetPlots();
    EngineContext().Messages = nullptr;
  }
  // Adds a plot and makes it the current one, so the last call decides where names without a plot
  // prefix are looked up.
  void Vectors(const char* analysis, const std::vector<std::pair<const char*, std::vector<double>>>& vectors) {
    TPlot* plot = AddPlot(std::make_unique<TPlot>(analysis));
    Plots().CurrentPlot = plot;
    for (const auto& [name, values] : vectors) {
      auto v = std::make_unique<TDataVector>();
      v->Name = name;
      v->Flags = VF_REAL | VF_PERMANENT;
      for (double d : values) v->AppendReal(d);
      v->Plot = plot;
      vec_new(std::move(v));
    }
  }
  // Parses, evaluates and compares one row. A failed ASSERT leaves only this helper, so a table
  // loop goes on to its next row. The tolerance holds for the real and imaginary parts separately.
  void Check(const TCase& c, double tolerance = 1e-12) {
    SCOPED_TRACE(c.Text);
    Sink.Errors.clear();
    wordlist* w = NewWordFrom(c.Text);
    TVectorParseNode* tree = ParseExpressionList(w, false);
    FreeWordList(w);
    ASSERT_NE(tree, nullptr) << Sink.Errors;
    // The result is read after its tree is freed, so the check relies on it outliving the tree.
    // vec_gc waits until TearDown.
    const TDataVector* v = ft_evaluate(tree);
    FreeParseTree(tree);
    EXPECT_EQ(Sink.Errors, c.Errors);
    if (c.Values.empty()) {
      EXPECT_EQ(v, nullptr);
      return;
    }
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Length, static_cast<int>(c.Values.size()));
    for (int i = 0; i < v->Length; i++) {
      // A real result is widened to an imaginary part of 0, so one comparison serves both kinds of
      // vector.
      const Cx got = v->IsReal() ? Cx(v->RealData[i], 0) : Cx(v->ComplexData[i].Real, v->ComplexData[i].Imag);
      // Infinity minus infinity is not a number and would fail EXPECT_NEAR, so an expected
      // infinity, as from log(0), is compared exactly.
      if (std::isinf(c.Values[i].real())) EXPECT_EQ(got.real(), c.Values[i].real()) << i;
      else EXPECT_NEAR(got.real(), c.Values[i].real(), tolerance) << i;
      EXPECT_NEAR(got.imag(), c.Values[i].imag(), tolerance) << i;
    }
  }
  // False also comes back when the expression fails to parse or evaluate, so a false result means
  // "real" only for an expression whose values are checked elsewhere.
  bool IsComplex(const char* text) {
    wordlist* w = NewWordFrom(text);
    TVectorParseNode* tree = ParseExpressionList(w, false);
    FreeWordList(w);
    const TDataVector* v = tree ? ft_evaluate(tree) : nullptr;
    FreeParseTree(tree);
    return v && v->IsComplex();
  }
  TRecordingSink Sink;
};

TEST_F(VectorFunctions, ElementFunctions) {
  const double pi = 3.141592653589793;
  // Some rows worked through: vector(2) is 0, 1, so the first root is taken of 4 and -4. vector
  // drops the fraction and the sign of its argument and gives at least one element. norm divides s
  // - 8, which is -8 .. -4, by its largest magnitude 8. mean(s2) is 30 / 5.
  const TCase table[] = {
      {"sqrt(vector(2) * -8 + 4)", {Cx(2, 0), Cx(0, 2)}},
      {"sqrt(s2)", {0, 1, 2, 3, 4}},
      {"sqrt(3 - j(4))", {Cx(2, -1)}},
      {"sqrt(-3 - j(4))", {Cx(1, -2)}},
      {"sqrt(0 - j(8))", {Cx(2, -2)}},
      {"sqrt(3 + j(4))", {Cx(2, 1)}},
      {"log(-1 + j(0))", {Cx(0, pi)}},
      {"log(0)", {-HUGE_VAL}},
      {"log(-1)", {}, "Error: argument out of range for log\n"},
      {"db(vector(2) * -1 + 1)", {}, "Error: argument out of range for db\n"},
      {"db(100)", {40}},
      {"tan(0.5 + j(0.5))", {Cx(0.40389645531602575, 0.5640831412674985)}},
      {"tan(0.5 + j(0))", {}, "Error: argument out of range for tan\n"},
      {"vector(3.7)", {0, 1, 2}},
      {"vector(-3)", {0, 1, 2}},
      {"vector(0)", {0}},
      {"unitvec(2)", {1, 1}},
      {"vector(10000001)", {}, "Error: argument out of range for vector\n"},
      {"unitvec(-1e9)", {}, "Error: argument out of range for unitvec\n"},
      {"rnd(3e9)", {}, "Error: argument out of range for rnd\n"},
      {"rnd(1 + j(-3e9))", {}, "Error: argument out of range for rnd\n"},
      {"length(s2)", {5}},
      {"mean(s2)", {6}},
      {"mean(s + j(s))", {Cx(2, 2)}},
      {"norm(s - 8)", {-1, -0.875, -0.75, -0.625, -0.5}},
      {"norm(0)", {}, "Error: can't normalize a 0 vector\n"},
      {"imag(s)", {0, 1, 2, 3, 4}},
      {"ph(s)", {0, 0, 0, 0, 0}},
      {"ph(j(1))", {pi / 2}},
      {"mag(3 + j(4))", {5}},
      {"pos(s - 2)", {0, 0, 0, 1, 1}},
      {"exp(j(1))", {Cx(std::cos(1), std::sin(1))}},
      {"ln(-1 + j(0))", {Cx(0, pi)}},
  };
  for (const TCase& c : table) Check(c, 1e-8);
  // Check accepts a complex vector whose imaginary parts are 0, so the kind of the result needs
  // its own test.
  EXPECT_FALSE(IsComplex("sqrt(s2)"));
  EXPECT_TRUE(IsComplex("sqrt(vector(2) * -8 + 4)"));
}

TEST_F(VectorFunctions, DegreeUnitsConvertAnglesBothWays) {
  cp_vset("units", 4, "degree");
  // Degrees apply to the angles that ph and atan return and to the argument of sin. The imaginary
  // part of a logarithm stays in radians.
  for (const TCase& c : {TCase{"ph(j(1))", {90}}, TCase{"atan(1)", {45}}, TCase{"sin(30)", {0.5}},
                         TCase{"log(-1 + j(0))", {Cx(0, 3.141592653589793)}}})
    Check(c, 1e-12);
}

TEST_F(VectorFunctions, RndDrawsFromTheSeededGenerator) {
  SetRandomSeed(17);
  EXPECT_EQ(NextRandom(), 94);
  EXPECT_EQ(NextRandom(), 26602);
  EXPECT_EQ(NextRandom(), 30017);
  SetRandomSeed(17);
  // With a bound of 10 the results are the remainders of the three draws above: 94 gives 4, 26602
  // gives 2 and 30017 gives 7.
  Check({"rnd(unitvec(3) * 10)", {4, 2, 7}});
  SetRandomSeed(17);
  Check({"rnd(0)", {0}});
  Check({"rnd(10)", {4}});  // rnd of 0 drew nothing
}

TEST_F(VectorFunctions, InterpolateOntoTheCurrentScale) {
  const TCase cases[] = {
      {"interpolate(tran1.lin)", {1, 2, 3, 4, 5, 6, 7}},
      {"interpolate(tran1.sq)", {0, 0.5, 1, 2.5, 4, 6.5, 9}},
      {"interpolate(s)", {}, "Error: lengths don't match\n"},
  };
  // With polydegree unset the values lie on straight lines between samples: at 2.5, halfway
  // between 4 and 9, sq gives 6.5.
  for (const TCase& c : cases) Check(c);
  int degree = 3;
  cp_vset("polydegree", 2, &degree);
  // A cubic through all four samples reproduces x² itself, so 2.5 now gives 6.25.
  Check({"interpolate(tran1.sq)", {0, 0.25, 1, 2.25, 4, 6.25, 9}});
  // Degree 4 would need five samples and tran1 has four.
  degree = 4;
  cp_vset("polydegree", 2, &degree);
  Check({"interpolate(tran1.sq)", {}, "Error: degree is 4, can't interpolate.\n"});
}

TEST_F(VectorFunctions, InterpolateFromAFallingScale) {
  // The current plot's scale falls too: 3, 2.5 .. 0.
  Vectors("Transient Analysis", {{"time", {3, 2.5, 2, 1.5, 1, 0.5, 0}}});
  // At 2.5 the neighbours are 9 at 3 and 4 at 2, so the result is 6.5 just as on a rising scale.
  Check({"interpolate(tran2.sq)", {9, 6.5, 4, 2.5, 1, 0.5, 0}});
}

TEST_F(VectorFunctions, DerivOverTheOwnScale) {
  // Its own scale: 0 .. 4 in a plot of its own.
  Vectors("Transient Analysis", {{"time", {0, 1, 2, 3, 4}}, {"x", {0, 1, 2, 3, 4}}, {"x2", {0, 1, 4, 9, 16}}});
  Check({"deriv(x2)", {0, 2, 4, 6, 8}}, 1e-9);
  // The derivative of x² + 3jx is 2x + 3j: the real and imaginary parts are differentiated
  // independently.
  Check({"deriv(x2 + j(3 * x))", {Cx(0, 3), Cx(2, 3), Cx(4, 3), Cx(6, 3), Cx(8, 3)}}, 1e-9);
  // Degree 2 on three points: one window serves them all.
  Check({"deriv(x2[0,2])", {0, 2, 4}}, 1e-9);
}

TEST(PolynomialFit, FitsDerivativesAndRefusals) {
  // Coefficients run from the constant term up: at 2 the polynomial is 1 + 4 + 12 = 17.
  const double x[] = {0, 1, 2}, y[] = {1, 6, 17};  // 1 + 2x + 3x²
  double c[3];
  ASSERT_TRUE(PolynomialFit(x, y, c, 2));
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[1], 2, 1e-12);
  EXPECT_NEAR(c[2], 3, 1e-12);
  // The derivative 2 + 6x replaces the coefficients in place, so only the first two entries count
  // afterwards.
  PolynomialDerivative(c, 2);
  EXPECT_NEAR(c[0], 2, 1e-12);
  EXPECT_NEAR(c[1], 6, 1e-12);
  // Two samples at the same x determine no line, so the fit must refuse.
  const double same[] = {1, 1};
  EXPECT_FALSE(PolynomialFit(same, y, c, 1));
}

}  // namespace
