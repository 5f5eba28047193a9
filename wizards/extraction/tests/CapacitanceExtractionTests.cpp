#include <gtest/gtest.h>

#include <cmath>

#include "Capacitance_Parameter_Extraction.h"
#include "EscapeDuringRun.h"
#include "FloatChecks.h"

namespace {

TDataGrid CapGrid(std::vector<std::vector<std::string>> rows) {
  TDataGrid g;
  g.Captions = {"Vbc (V)", "Cbc (F)"};
  g.Rows = std::move(rows);
  return g;
}

const std::vector<std::vector<std::string>> kSixRows = {{"0", "2.000e-12"}, {"0.5", "1.690e-12"}, {"1", "1.512e-12"},
                                                        {"2", "1.303e-12"}, {"5", "1.021e-12"},   {"10", "8.307e-13"}};

}  // namespace

TEST(CapacitanceExtraction, FitsJunctionLawAndRefinesZeroBiasValue) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    double vj, m;
  } cases[] = {{kSixRows, 0.75, 0.3300362}, {{kSixRows[0], kSixRows[4]}, 0.1, 0.1710057}};
  for (const Case& c : cases) {
    TCapParamExtraction x;
    TDataGrid g = CapGrid(c.rows);
    std::string message;
    ASSERT_TRUE(x.LoadCapacitanceData(g, message)) << message;
    x.ExtractCapacitanceParameters();
    ASSERT_TRUE(x.Completed);
    EXPECT_NEAR(x.VJ, c.vj, 1e-9);
    EXPECT_NEAR(x.M, c.m, 1e-6 * c.m);
  }
  TCapParamExtraction x;
  TDataGrid g = CapGrid(kSixRows);
  std::string message;
  ASSERT_TRUE(x.LoadCapacitanceData(g, message));
  EXPECT_EQ(x.Voltages()[1], 0.5);
  x.ExtractCapacitanceParameters();
  EXPECT_NEAR(x.CJ0, 2.00024e-12, 1e-6 * 2e-12);  // three steps of 4e-5·CJ0
  EXPECT_NEAR(x.RmsError, 0.016219, 1e-6 * 10);
}

TEST(CapacitanceExtraction, GridChecksAndEditedValues) {
  std::string message;
  TCapParamExtraction x;
  TDataGrid zero = CapGrid({{"0", "2e-12"}, {"1", "0"}});
  EXPECT_FALSE(x.LoadCapacitanceData(zero, message));
  EXPECT_EQ(message, "Zero value in column 'Cbc (F)'. All values should be greater than zero.");
  TDataGrid negative = CapGrid({{"-1", "2e-12"}, {"1", "1e-12"}});
  EXPECT_FALSE(x.LoadCapacitanceData(negative, message));
  EXPECT_EQ(message, "Negative value in column 'Vbc (V)'. All values should be greater than zero.");

  TDataGrid g = CapGrid(kSixRows);
  ASSERT_TRUE(x.LoadCapacitanceData(g, message));
  TCapParamExtraction edited = x;
  edited.CJ0 = 2e-12;
  edited.VJ = 0;
  edited.M = 0.5;
  edited.ComputeCapacitanceCurve();
  EXPECT_EQ(edited.VJ, 1.0);
  EXPECT_NEAR(edited.Calculated[2], 2e-12 / std::sqrt(2.0), 1e-24);
  edited.CJ0 = 0;
  // Grid checks keep zero capacitances out; an edited zero CJ0 stays computable.
  EXPECT_NO_THROW(edited.ComputeCapacitanceCurve());
  x.ClearData();
  EXPECT_EQ(x.Count(), 0);
  EXPECT_EQ(x.VJ, 1.0);
}

TEST(CapacitanceExtraction, EscapeLeavesTheCandidateReached) {
  TCapParamExtraction x;
  TDataGrid g = CapGrid(kSixRows);
  std::string message;
  ASSERT_TRUE(x.LoadCapacitanceData(g, message));
  TEscapeWhen escape([&] { return x.VJ > 0.5; });
  x.ExtractCapacitanceParameters();
  EXPECT_FALSE(x.Completed);
  EXPECT_GT(x.VJ, 0.5);
  EXPECT_LT(x.VJ, 0.52);
}

// The zero-bias search walks as far as the data lead it, up to twice the
// first measured value: a table from 1 V reverse on the law (VJ 0.5 V, M 0.5)
// reaches its CJ0 of 2 pF 1.73 times above its first value, 18,302 steps on.
// Rows of a forward characteristic or of a transistor's table imported as
// capacitances keep the error falling at every step: the walk ends at the
// bound as a stopped run ends (the wizard says "Process terminated by
// user."), not hours later.
TEST(CapacitanceExtraction, TheZeroBiasSearchEndsAtItsBoundWhereTheErrorStillFalls) {
  auto row = [](double v, double c) { return std::vector<std::string>{FloatToStr(v), FloatToStr(c)}; };
  std::vector<std::vector<std::string>> law, forward, transistor;
  for (double v : {1.0, 2.0, 3.0, 5.0, 10.0}) law.push_back(row(v, 2e-12 / std::sqrt(1 + v / 0.5)));
  for (int i = 0; i < 6; ++i) forward.push_back(row(0.6 + 0.05 * i, 1e-5 * std::pow(10, 0.5 * i)));
  for (int i = 0; i < 9; ++i) transistor.push_back(row(0.5 + 0.05 * i, 1e-8 * std::pow(10, 0.8 * i)));
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    bool completed;
    double cj0;  // times the first measured value
  } cases[] = {{"law from 1 V", law, true, 2.0000337e-12 / (2e-12 / std::sqrt(3.0))},
               {"six forward rows", forward, false, 2.0},
               {"nine transistor rows", transistor, false, 2.0}};
  for (const auto& c : cases) {
    TCapParamExtraction x;
    TDataGrid g = CapGrid(c.rows);
    std::string message;
    ASSERT_TRUE(x.LoadCapacitanceData(g, message)) << c.what << ": " << message;
    const double first = x.Capacitances[0];
    x.ExtractCapacitanceParameters();
    EXPECT_EQ(x.Completed, c.completed) << c.what;
    EXPECT_NEAR(x.CJ0 / first, c.cj0, 1e-4) << c.what;  // a step is 4e-5
  }
}
