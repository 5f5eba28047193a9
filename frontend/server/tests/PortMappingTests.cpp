// A port map's check against the template that uses its model pins.
#include <gtest/gtest.h>
#include "PortMapping.h"

// Two pairs may share a model pin as long as the template doesn't use it. "%10" doesn't count as a
// use of pin 1, nor "%IN_2" or "%%IN" as a use of IN. Names compare without case, and NC may
// repeat even when used.
TEST(PortMappingValidate, AModelPinTheTemplateUsesMayBeMappedOnce) {
  struct {
    const char *map, *netlist;
    bool valid;
  } cases[] = {
      {"(1:1),(2:1)", "@DESIGNATOR %1 %2", false},
      {"(1:1),(2:1)", "@DESIGNATOR %10 %2", true},  // %10 is another pin
      {"(1:IN),(2:IN)", "@DESIGNATOR %IN %OUT", false},
      {"(1:in),(2:IN)", "@DESIGNATOR %In", false},
      {"(1:IN),(2:IN)", "@DESIGNATOR %IN_2 %%IN", true},
      {"(1:IN),(2:OUT)", "@DESIGNATOR %IN %OUT", true},
      {"(1:NC),(2:NC)", "@DESIGNATOR %NC", true},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(TPortMapping(c.map, nullptr).Validate(c.netlist, 1, error), c.valid) << c.map << " " << c.netlist;
    // The error text doubles as the verdict: empty for a valid map, filled for a rejected one.
    EXPECT_EQ(error.empty(), c.valid) << error;
  }
}
