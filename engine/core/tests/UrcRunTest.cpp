// Uniform RC lines through the whole road: the lumped network a line
// becomes, checked at DC and against the closed form of its AC transfer.
#include <cmath>
#include <complex>

#include "WholeRunFixture.h"

namespace {
using UrcOpRun = TNamedRun<"urc-op", "Operating_Point">;
using UrcAcRun = TNamedRun<"urc-ac", "AC_Analysis">;

// 1 m of 1k and 1n per metre in three lumps.
const char* const kLine = "v1 p1 0 dc 1 ac 1\nu1 p1 p2 0 um l=1 n=3\n.model um urc rperl=1k cperl=1n\n";
}  // namespace

TEST_F(UrcOpRun, LineIsItsTotalResistanceAtDc) {
  ASSERT_EQ(Run(std::string("* urc dc\n") + kLine + "r1 p2 0 1k\n.op\n.end\n"), 14) << ErrorFile();
  TTable chart = Chart();
  EXPECT_NEAR(chart.At(0, "p2"), 0.5, 1e-9);
  EXPECT_NEAR(chart.At(0, "v1#branch"), -0.5e-3, 1e-12);
}

TEST_F(UrcAcRun, OpenLineFollowsTheLumpedNetwork) {
  // At 1e6 rad/s.
  ASSERT_EQ(Run(std::string("* urc ac\n") + kLine + ".ac lin 1 159154.94 159154.94\n.end\n"), 14) << ErrorFile();
  std::vector<std::complex<double>> v = Complex(Chart(), "p2");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(v[0].real(), 0.81971666, 1e-7);
  EXPECT_NEAR(v[0].imag(), -0.42567821, 1e-7);
}
