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
