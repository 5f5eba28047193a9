#pragma once
// E and G cards come in two forms: the SPICE form (two controlling nodes and
// a gain) and the PSpice forms (POLY, VALUE, TABLE, LAPLACE, FREQ,
// CHEBYSHEV). Only the fourth token decides; a node that merely happens to
// be called "value" keeps a card in the SPICE form.
#include <string>

// True for an E or G card in a PSpice form (also for one with fewer than
// four tokens); false for the SPICE form and for every other letter.
bool IsPSpiceSourceCard(const std::string& cardText);
