#pragma once
// E and G cards come in two forms: the SPICE form (two controlling nodes and
// a gain, device types "VCVS" and "VCCS") and the PSpice forms (POLY, VALUE,
// TABLE, LAPLACE, FREQ, CHEBYSHEV; "PSpice VCVS" and "PSpice VCCS"). Only
// the fourth token decides; a node that merely happens to be called "value"
// keeps a card in the SPICE form.
#include <string>

class TAbstractCircuit;
struct TCard;
struct TSymbolTable;

// True for an E or G card in a PSpice form (also for one with fewer than
// four tokens); false for the SPICE form and for every other letter.
bool IsPSpiceSourceCard(const std::string& cardText);

// The readers of the E and G cards; problems are appended to the card.
void ParseVcvsCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card);
void ParseVccsCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card);
