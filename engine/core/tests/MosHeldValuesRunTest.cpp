// What the MOSFET loads hold of the geometry, the temperature and the model
// (taken once per temperature step, not at each load) follows every change
// of them: at every level, an altered width, length, threshold or body
// factor and a swept temperature give what a fresh deck with the new value
// gives.
#include <cmath>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"

namespace {

using MosHeldValues = TNamedRun<"mos-held", "Operating_Point">;
using MosHeldTemperature = TNamedRun<"mos-held-temp", "DC_Sweep">;

struct TLevel {
  const char* name;
  const char* model;
  bool alterable;  // EKV's rows carry no set flag: alter cannot reach them
};
// A bulk bias below the source, so that the body factor shows.
const TLevel kLevels[] = {
    {"level 1", "level=1 vto=0.8 kp=5e-5 gamma=0.4 lambda=0.02 tox=4e-8", true},
    {"level 2", "level=2 vto=0.8 kp=5e-5 gamma=0.4 lambda=0.02 tox=4e-8 nsub=1e15", true},
    {"level 3", "level=3 vto=0.8 kp=5e-5 gamma=0.4 theta=0.05 tox=4e-8 nsub=1e15", true},
    {"level 6", "level=6 vto=0.8 kc=2.5e-5 gamma=0.4 lambda=0.02 tox=4e-8", true},
    {"EKV", "level=8 vto=0.8 kp=5e-5 gamma=0.4 tox=4e-8", false},
};

// The deck with the instance's geometry, the model's extra parameters (a
// later one of the same name wins) and the analysis lines.
std::string Deck(const TLevel& level, const std::string& geometry, const std::string& model,
                 const std::string& analysis) {
  return "* held values\nvd d 0 dc 3\nvg g 0 dc 2\nvb b 0 dc -1\nm1 d g 0 b nch " + geometry + "\n.model nch nmos " +
         level.model + " " + model + "\n" + analysis + ".end\n";
}

// The value of the last column of that name or of its later runs' ("vd#branch 2").
double LastColumn(const TTable& chart, const std::string& name) {
  for (std::size_t c = chart.Header.size(); c-- > 0;) {
    const std::string& h = chart.Header[c];
    if ((h == name || h.rfind(name + " ", 0) == 0) && !chart.Rows.empty()) return chart.Rows[0][c];
  }
  ADD_FAILURE() << "no " << name;
  return NAN;
}

}  // namespace

TEST_F(MosHeldValues, AlteredParametersGiveWhatAFreshDeckGives) {
  struct Change {
    const char* name;
    const char* alter;
    const char* geometry;  // the fresh deck's
    const char* model;     // the fresh deck's further model parameters
  };
  const Change changes[] = {
      {"width", "alter m1 w = 20u", "w=20u l=2u", ""},
      {"length", "alter m1 l = 3u", "w=10u l=3u", ""},
      {"threshold", "alter @nch[vto] = 1.1", "w=10u l=2u", "vto=1.1"},
      {"body factor", "alter @nch[gamma] = 0.8", "w=10u l=2u", "gamma=0.8"},
  };
  for (const TLevel& level : kLevels) {
    if (!level.alterable) continue;
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(level.name) + ", " + change.name);
      ASSERT_EQ(Run(Deck(level, change.geometry, change.model, ".op\n")), rsSuccess) << ErrorFile();
      const double fresh = Chart().At(0, "vd#branch");
      ASSERT_EQ(Run(Deck(level, "w=10u l=2u", "", std::string(".op\n.control\nop\n") + change.alter + "\nop\n.endc\n")),
                rsSuccess)
          << ErrorFile();
      const TTable chart = Chart();
      const double before = chart.At(0, "vd#branch"), after = LastColumn(chart, "vd#branch");
      // The change moves the current well beyond the solution's tolerance.
      EXPECT_GT(std::fabs(after - before), 0.05 * std::fabs(fresh));
      EXPECT_NEAR(after, fresh, 1e-9 * std::fabs(fresh));
    }
  }
}

TEST_F(MosHeldTemperature, ASweptTemperatureGivesWhatAFreshDeckAtItGives) {
  for (const TLevel& level : kLevels) {
    SCOPED_TRACE(level.name);
    ASSERT_EQ(Run(Deck(level, "w=10u l=2u", "", ".dc temp -23 127 50\n")), rsSuccess) << ErrorFile();
    const std::vector<double> swept = Chart().Values("vd#branch");
    ASSERT_EQ(swept.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      const double t = -23.0 + 50.0 * i;
      SCOPED_TRACE(t);
      ASSERT_EQ(Run(Deck(level, "w=10u l=2u", "", ".options temp=" + std::to_string(t) + "\n.dc vd 3 3 1\n")),
                rsSuccess)
          << ErrorFile();
      const double fresh = Chart().At(0, "vd#branch");
      EXPECT_NEAR(swept[i], fresh, 1e-9 * std::fabs(fresh));
    }
    // The temperature moves the current well beyond the solution's tolerance.
    EXPECT_GT(std::fabs(swept[3] - swept[0]), 0.05 * std::fabs(swept[0]));
  }
}
