// A deck's .set and option cards fill the control language's variables, and
// the "opts" listing at the end of the run shows them with their marks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using SetCardRun = TNamedRun<"set-cards", "">;

TEST_F(SetCardRun, SetAndOptionCardsAreListedAfterSelectedOptions) {
  const std::string deck =
      "* divider\nv1 in 0 dc 1\nr1 in out 1k\nr2 out 0 1k\n.set l = ( 1 two 3 )\n.set x=5\n"
      ".options opts reltol=1e-4\n.op\n.end\n";
  EXPECT_EQ(Run(deck), rsWarnings) << ErrorFile();
  // The .set cards ran while the deck was read, with its options job at hand.
  EXPECT_EQ(ErrorFile(), "");
  const std::vector<std::string> listing = Lines(fs::path(Netlist).replace_extension(".sim"));
  auto at = std::find(listing.begin(), listing.end(), "Selected Options:");
  ASSERT_NE(at, listing.end());
  std::vector<std::string> expected = {"  l\t( 1 two 3 )", "+ opts", "+ reltol\t0.0001", "  x\t5"};
  std::size_t next = 0;
  for (auto it = at + 1; it != listing.end() && !it->empty() && next < expected.size(); ++it)
    if (*it == expected[next]) ++next;
  std::string all;
  for (const std::string& l : listing) all += l + "\n";
  EXPECT_EQ(next, expected.size()) << all;
}

}  // namespace
