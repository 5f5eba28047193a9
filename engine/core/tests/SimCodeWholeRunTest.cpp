// The AND2 deck through the whole road: a vector file drives a SimCode gate
// whose output reaches the analog node vy through a voltage bridge.
#include <fstream>

#include "WholeRunFixture.h"

namespace {
using SimCodeTransientRun = TNamedRun<"simcode-tran", "Transient">;

// The value of a column at time t, linear between the rows around it.
double SimCodeAt(const TTable& chart, const std::vector<double>& times, const std::string& name, double t) {
  const std::vector<double> v = chart.Values(name);
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] >= t) return v[i - 1] + (v[i] - v[i - 1]) * (t - times[i - 1]) / (times[i] - times[i - 1]);
  ADD_FAILURE() << "no row at " << t;
  return NAN;
}
}  // namespace

// Both inputs rise at 10 ns; the gate's output follows 10 ns later and the
// bridge ramps from vol (0.15 V) to voh (4.5 V) over the drive's 1 ns.
TEST_F(SimCodeTransientRun, And2OutputRampsFromVolToVohAfterItsDelay) {
  std::ofstream(Dir / "sim_code.txt") << "# AND2 source\nINPUTS A, B;\nOUTPUTS Y;\nINTEGERS row;\n"
                                         "TABLE row A B Y\n  0 X L\n  X 0 L\n  1 1 H ;\n"
                                         "DRIVE Y = (v0=vol_param, v1=voh_param, ttlh=1n, tthl=1n);\n"
                                         "DELAY Y = 10n;\nEXIT;\n";
  std::ofstream(Dir / "source.txt") << "// A and B\n0 0 0\n10n 1 1\n";
  ASSERT_EQ(Run("* simcode\na1 null [a b] src\na2 [a b] [y] and2\na3 [y] [vy] dav\nr1 vy 0 1k\n"
                ".model src xsource state=[0 5] strength=[100 10]\n.model and2 xsimcode func=AND2\n"
                ".model dav xdav\n.tran 0.1n 25n\n.end\n"),
            14)
      << ErrorFile();
  const TTable chart = Chart();
  const std::vector<double> t = chart.Values("time (s)");
  ASSERT_GT(t.size(), 10u);
  const struct {
    double time, vy, tolerance;
  } cases[] = {
      {5e-9, 0.15, 1e-9}, {19.9e-9, 0.15, 1e-9}, {20.5e-9, 2.325, 1e-3}, {21e-9, 4.5, 1e-3}, {24e-9, 4.5, 1e-9}};
  for (const auto& c : cases) EXPECT_NEAR(SimCodeAt(chart, t, "vy", c.time), c.vy, c.tolerance) << "t = " << c.time;
}
