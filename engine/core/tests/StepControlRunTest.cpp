// The resource report's account of the step control: where a run's Newton
// iterations and rejected time points went, by cause and device kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using StepControlRun = TNamedRun<"step-control-run", "Transient_Analysis">;

// "title: cause count, cause count" as counts by cause, or empty.
std::map<std::string, long> Causes(const std::vector<std::string>& listing, const std::string& title) {
  std::map<std::string, long> counts;
  for (const std::string& line : listing) {
    if (line.rfind(title + ": ", 0) != 0) continue;
    std::istringstream items(line.substr(title.size() + 2));
    for (std::string item; std::getline(items, item, ',');) {
      const std::size_t blank = item.find_last_of(' ');
      const std::size_t start = item.find_first_not_of(' ');
      counts[item.substr(start, blank - start)] = std::stol(item.substr(blank + 1));
    }
  }
  return counts;
}

long Statistic(const std::vector<std::string>& listing, const std::string& name) {
  for (const std::string& line : listing)
    if (line.rfind(name + " = ", 0) == 0) return std::stol(line.substr(name.size() + 3));
  return -1;
}

long Sum(const std::map<std::string, long>& counts) {
  long sum = 0;
  for (const auto& [cause, count] : counts) sum += count;
  return sum;
}

// A switch whose edges the truncation test cuts short: every
// iteration and every rejected point has its cause, and the causes add up
// to the totals the report lists.
TEST_F(StepControlRun, CausesOfIterationsAndRejectionsAddUpToTheTotals) {
  ASSERT_EQ(Run("* resistor-loaded switch\nvdd vdd 0 dc 5\nvin in 0 pulse(0 5 1n 0.1n 0.1n 20n 40n)\n"
                "rl vdd out 20k\nmn out in 0 0 nch w=10u l=2u ad=20p as=20p\ncl out 0 50f\n"
                ".model nch nmos level=1 vto=0.8 kp=2e-4 tox=2e-8 cgso=3e-10 cgdo=3e-10 cj=2e-4\n"
                ".options acct\n.tran 1n 40n\n.end\n"),
            14)
      << ErrorFile();
  const std::vector<std::string> listing = Lines(std::filesystem::path(Netlist).replace_extension(".sim"));
  const std::map<std::string, long> iterations = Causes(listing, "Newton iterations by cause");
  const std::map<std::string, long> rejections = Causes(listing, "Rejected timepoints by cause");
  const long total = Statistic(listing, "Total iterations"), rejected = Statistic(listing, "Rejected timepoints");
  ASSERT_GT(total, 0);
  EXPECT_EQ(Sum(iterations), total) << ::testing::PrintToString(iterations);
  // one converged iteration for the operating point and each time point tried that converged
  EXPECT_GE(iterations.count("converged"), 1u);
  ASSERT_GT(rejected, 0);
  EXPECT_EQ(Sum(rejections), rejected) << ::testing::PrintToString(rejections);
  for (const auto& [cause, count] : rejections)
    EXPECT_TRUE(cause.rfind("truncation ", 0) == 0 || cause.rfind("no convergence", 0) == 0) << cause;
  // the truncation test that cut the steps names its device kind
  EXPECT_TRUE(rejections.count("truncation Mos1") || rejections.count("truncation Capacitor"))
      << ::testing::PrintToString(rejections);
}

}  // namespace
