#include <gtest/gtest.h>

#include "PSpiceSourceCards.h"

TEST(IsPSpiceSourceCard, FourthTokenDecides) {
  const struct {
    const char* text;
    bool pspice;
  } cases[] = {
      {"e1 2 0 1 0 10", false},
      {"g1 2 0 1 0 1m", false},
      {"g1 1 0 value={2*v(3)}", true},
      {"G1 1 0 VALUE {2*V(3)}", true},
      {"e1 1 0 table {v(2)} = (0,0) (1,5)", true},
      {"e1 1 0 laplace {v(2)} {1/(1+s)}", true},
      {"g1 1 0 freq {v(2)} (0,0,0)", true},
      {"e1 1 0 chebyshev {v(2)} lp 1 2 3 4", true},
      {"e1 out 0 poly(2) a 0 b 0 0 1 1", true},
      // G's list has no POLY: such a card never reaches the parser untranslated.
      {"g1 out 0 poly(1) a 0 2", false},
      // Nodes named after a keyword stay in the SPICE form.
      {"e1 value 0 1 0 2", false},
      {"g1 out table 1 0 2", false},
      {"e1 out 0 in value 2", false},
      {"g1 laplace freq a b 1", false},
      // Fewer than four tokens: the PSpice form, which then asks for braces.
      {"g1 1 0", true},
      {"  e1 1 0", true},
      {"e1", true},
      // Other letters are never PSpice sources.
      {"r1 1 0 value", false},
      {"f1 1 0 vsense 2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPSpiceSourceCard(c.text), c.pspice) << c.text;
}
