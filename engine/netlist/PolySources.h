#pragma once
// SPICE2-style polynomial controlled sources (E, F, G, H with POLY) are no
// devices of their own: before subcircuit expansion each such card becomes a
// comment followed by an instance of the "poly" code model and the .model
// card with its coefficients.
#include <string>

struct TCard;

// Translates the POLY cards from first on, in place; answers first.
TCard* TranslatePolySources(TCard* first);

// An e, f, g or h card (lower case) whose fourth token is "poly".
bool IsPolySource(const std::string& text);
// The dimension after a "poly" fourth token (0 when it is no decimal
// integer), else 1 without the keyword.
int GetPolyDimension(const std::string& text, bool& poly);
int CountCardTokens(const std::string& text);
// The instance and model texts of one card; an error text, or empty.
std::string TranslatePolyCard(const std::string& text, std::string& instance, std::string& model);
