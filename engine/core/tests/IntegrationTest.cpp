// The numerical helpers of the transient: integration coefficients against
// the closed forms of the backward differentiation formulas, the truncation
// estimate on polynomial charges, the limiting functions and the breakpoint
// table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Circuit.h"
#include "EngineReferences.h"
#include "NIcomcof.h"
#include "Simulator.h"
#include "math/Breakpoints.h"
#include "math/Limiting.h"
#include "math/TruncationError.h"

namespace {
// A circuit whose integration state a test sets directly.
class TStateCircuit : public TCircuit {
public:
  using TCircuit::TCircuit;
  void SetMethod(int32_t method) { IntegrateMethod = method; }
  void SetTolerances(double abstol, double reltol, double chgtol, double trtol) {
    AbsTol = abstol;
    RelTol = reltol;
    ChgTol = chgtol;
    TrTol = trtol;
  }
  // Steps old[0], old[1], ... with delta = old[0].
  void SetSteps(const std::vector<double>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) DeltaOld[i] = steps[i];
    Delta = steps[0];
  }
};

class IntegrationTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineReferences().Simulator = &Simulator;
    circuit = std::make_unique<TStateCircuit>(nullptr, &Simulator);
    for (int i = 0; i < CircuitStateVectors; ++i) circuit->SetState(i, States[i]);
  }
  void TearDown() override {
    for (int i = 0; i < CircuitStateVectors; ++i) circuit->SetState(i, nullptr);
    circuit.reset();
    ResetEngineReferences();
  }
  // The charge q(t) at the time points t_n - (sum of the first i steps),
  // with t_n = 1, in state i at index 0; its current 0 at index 1.
  template <class Q>
  void SampleCharge(const std::vector<double>& steps, Q q) {
    double t = 1.0;
    for (std::size_t i = 0; i < CircuitStateVectors; ++i) {
      States[i][0] = q(t);
      States[i][1] = 0.0;
      if (i < steps.size()) t -= steps[i];
    }
  }

  TSimulator Simulator;
  std::unique_ptr<TStateCircuit> circuit;
  double States[CircuitStateVectors][2] = {};
};
}  // namespace

TEST_F(IntegrationTest, CoefficientsMatchTheClosedForms) {
  const double h = 1e-9;
  struct TCase {
    int32_t method, order;
    std::vector<double> steps;
    std::vector<double> ag;  // times the step
  } cases[] = {
      {1, 1, {h}, {1, -1}},
      {1, 2, {h}, {2, 1 * h}},  // ag1 is the ratio 1, not scaled by the step
      {2, 1, {h, 3 * h}, {1, -1}},
      {2, 2, {h, h}, {1.5, -2, 0.5}},
      {2, 3, {h, h, h}, {11.0 / 6, -3, 1.5, -1.0 / 3}},
      {2, 6, {h, h, h, h, h, h}, {49.0 / 20, -6, 7.5, -20.0 / 3, 3.75, -1.2, 1.0 / 6}},
      // Unequal steps, order 2: h1 = h, h2 = 2h.
      {2, 2, {h, 2 * h}, {(2.0 + 2) / (1 * 3), -(3.0) / (1 * 2), 1.0 / (2 * 3)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " order " << c.order);
    circuit->SetMethod(c.method);
    circuit->SetOrder(c.order);
    circuit->SetSteps(c.steps);
    ASSERT_EQ(NIcomcof(circuit.get()), 0);
    for (std::size_t i = 0; i < c.ag.size(); ++i) {
      double expected = c.method == 1 && i == 1 && c.order == 2 ? 1.0 : c.ag[i] / h;
      EXPECT_NEAR(circuit->GetAg(static_cast<int>(i)), expected, 1e-9 * std::fabs(expected)) << i;
    }
  }
}

TEST_F(IntegrationTest, GearCoefficientsDifferentiatePolynomialsExactly) {
  const std::vector<double> steps = {1e-6, 2e-6, 0.5e-6, 3e-6, 1e-6, 2e-6};
  circuit->SetMethod(2);
  for (int32_t order = 1; order <= 6; ++order) {
    circuit->SetOrder(order);
    circuit->SetSteps(steps);
    ASSERT_EQ(NIcomcof(circuit.get()), 0);
    // d/dt (t - 1)^order at t = 1 vanishes for order > 1; t itself gives 1.
    for (int32_t power = 1; power <= order; ++power) {
      double t = 1.0, sum = 0.0;
      for (int32_t i = 0; i <= order; ++i) {
        sum += circuit->GetAg(i) * std::pow((t - 1.0) * 1e6, power);
        if (i < order) t -= steps[static_cast<std::size_t>(i)];
      }
      EXPECT_NEAR(sum, power == 1 ? 1e6 : 0.0, 1e-6 * circuit->GetAg(0)) << order << " " << power;
    }
  }
}

TEST_F(IntegrationTest, UnsupportedOrdersAndMethodsAreRefused) {
  struct TCase {
    int32_t method, order, code;
  } cases[] = {{1, 3, 104}, {1, 0, 104}, {2, 7, 104}, {2, 0, 104}, {3, 1, 105}};
  circuit->SetSteps({1e-9, 1e-9});
  for (const TCase& c : cases) {
    circuit->SetMethod(c.method);
    circuit->SetOrder(c.order);
    EXPECT_EQ(NIcomcof(circuit.get()), c.code) << c.method << " " << c.order;
  }
}

TEST_F(IntegrationTest, TruncationStepFollowsTheLeadingErrorTerm) {
  // Charges around a zero at the present time point: their values (and so
  // the charge tolerance) are tiny while the divided difference is not, so
  // tol = abstol; trtol 1.
  const double abstol = 1e-12, h = 1e-3;
  circuit->SetTolerances(abstol, 1e-3, 1e-30, 1.0);
  circuit->SetSteps({h, h, h, h});
  struct TCase {
    int32_t method, order;
    double factor;  // the method's error constant
    double (*q)(double);
    double difference;  // the divided difference the estimate reads
  } cases[] = {
      // Order 1 reads the second divided difference (a for a·(t - 1)²).
      {1, 1, 0.5, [](double t) { return 1e-10 * (t - 1) * (t - 1); }, 1e-10},
      {2, 1, 0.5, [](double t) { return 1e-10 * (t - 1) * (t - 1); }, 1e-10},
      // Order 2 reads the third (b for b·(t - 1)³) and takes the square root.
      {1, 2, 0.08333333333, [](double t) { return 1e-10 * std::pow(t - 1, 3); }, 1e-10},
      {2, 2, 0.2222222222, [](double t) { return 1e-10 * std::pow(t - 1, 3); }, 1e-10},
      // Order 3 takes the cube root.
      {2, 3, 0.1363636364, [](double t) { return 1e-10 * std::pow(t - 1, 4); }, 1e-10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "method " << c.method << " order " << c.order);
    circuit->SetMethod(c.method);
    circuit->SetOrder(c.order);
    SampleCharge({h, h, h, h}, c.q);
    double step = 1e30;
    TruncationErrorStep(0, circuit.get(), step);
    double del = abstol / (c.factor * c.difference);
    EXPECT_NEAR(step, std::pow(del, 1.0 / c.order), 1e-6 * std::pow(del, 1.0 / c.order));
    double small = 1e-9;
    TruncationErrorStep(0, circuit.get(), small);
    EXPECT_EQ(small, 1e-9);  // only ever lowers the step
  }
}

TEST_F(IntegrationTest, PredictorExtrapolatesLinearly) {
  circuit->SetSteps({1.0, 2.0});
  States[1][0] = 3.0;  // at t - 1
  States[2][0] = 1.0;  // at t - 3
  EXPECT_DOUBLE_EQ(PredictState(circuit.get(), 0), 4.0);
}

TEST(Limiting, VoltagesFollowTheirRules) {
  EXPECT_EQ(LimitVds(10, 5), 10);
  EXPECT_EQ(LimitVds(20, 5), 17);
  EXPECT_EQ(LimitVds(-1, 1), -0.5);
  EXPECT_EQ(LimitVds(9, 1), 4);
  EXPECT_EQ(LimitVds(1, 5), 2);
  int flag = -1;
  const double vt = 0.025, vcrit = 0.6;
  EXPECT_EQ(LimitJunctionVoltage(0.5, 0.4, vt, vcrit, flag), 0.5);  // below vcrit: unchanged
  EXPECT_EQ(flag, 0);
  EXPECT_DOUBLE_EQ(LimitJunctionVoltage(1.0, 0.7, vt, vcrit, flag), 0.7 + vt * std::log(1 + 0.3 / vt));
  EXPECT_EQ(flag, 1);
  // A logarithm argument that is not positive cannot occur for vnew > vold
  // > 0; vold > 0 with vnew far below gives vcrit.
  EXPECT_EQ(LimitJunctionVoltage(0.7, 1.0, 0.1, 0.6, flag), 0.6);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(LimitJunctionVoltage(2.0, -1.0, vt, vcrit, flag), vt * std::log(2.0 / vt));
  // Field-effect gate: off and rising stops half a volt above threshold.
  EXPECT_EQ(LimitFetVoltage(3.0, 0.0, 1.0), 1.5);
  EXPECT_EQ(LimitFetVoltage(1.2, 1.0, 1.0), 1.2);          // middle region, rising
  EXPECT_EQ(LimitFetVoltage(10.0, 1.0, 1.0), 5.0);         // capped at vto + 4
  EXPECT_EQ(LimitFetVoltage(20.0, 6.0, 1.0), 6.0 + 12.0);  // on: step of vtsthi
}

TEST(Limiting, MeyerCapacitancesByRegion) {
  double gs, gd, gb;
  const double cox = 3e-15, phi = 0.6;
  MeyerCapacitance(-1.0, -1.0, 0, 0.0, 0.5, gs, gd, gb, phi, cox);  // accumulation
  EXPECT_DOUBLE_EQ(gb, cox / 2);
  EXPECT_EQ(gs + gd, 0.0);
  MeyerCapacitance(2.0, 0.0, 0, 0.0, 1.0, gs, gd, gb, phi, cox);  // saturation
  EXPECT_DOUBLE_EQ(gs, cox / 3);
  EXPECT_EQ(gd + gb, 0.0);
  MeyerCapacitance(2.0, 2.0, 0, 0.0, 1.0, gs, gd, gb, phi, cox);  // vds = 0: the channel splits evenly
  EXPECT_DOUBLE_EQ(gs, cox / 4);
  EXPECT_DOUBLE_EQ(gd, cox / 4);
}

TEST_F(IntegrationTest, BreakpointTableMergesNearTimesAndKeepsTheEnd) {
  circuit->SetFinalTime(10.0);
  circuit->SetMinBreak(0.01);
  auto table = [&] {
    return std::vector<double>(circuit->GetBreaks(), circuit->GetBreaks() + circuit->GetBreakCount());
  };
  ASSERT_EQ(InsertBreakpoint(circuit.get(), 0.0), 0);
  ASSERT_EQ(InsertBreakpoint(circuit.get(), 10.0), 0);
  EXPECT_EQ(InsertBreakpoint(circuit.get(), 5.0), 0);
  EXPECT_EQ(table(), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(InsertBreakpoint(circuit.get(), 5.005), 0);  // just after an entry: unchanged
  EXPECT_EQ(table(), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(InsertBreakpoint(circuit.get(), 4.995), 0);  // just before: replaces it
  EXPECT_EQ(table(), (std::vector<double>{0, 4.995, 10}));
  EXPECT_EQ(InsertBreakpoint(circuit.get(), 12.0), 0);
  EXPECT_EQ(InsertBreakpoint(circuit.get(), 12.001), 0);
  EXPECT_EQ(table(), (std::vector<double>{0, 4.995, 10, 12}));
  circuit->SetTime(3.0);
  EXPECT_EQ(InsertBreakpoint(circuit.get(), 2.0), 1);  // in the past
  EXPECT_EQ(ClearFirstBreakpoint(circuit.get()), 0);
  EXPECT_EQ(ClearFirstBreakpoint(circuit.get()), 0);
  EXPECT_EQ(table(), (std::vector<double>{10, 12}));
  EXPECT_EQ(ClearFirstBreakpoint(circuit.get()), 0);  // two entries stay, the last the final time
  EXPECT_EQ(table(), (std::vector<double>{12, 10}));
}
