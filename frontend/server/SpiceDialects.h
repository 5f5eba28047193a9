#pragma once
// Which SPICE dialects a model text may not suit, and the description
// comment above a model definition.
#include <cstdint>
#include <string>
#include "Classes.h"

enum TSpiceVariant : uint8_t { svVeldmark = 0, svSIMetrix = 1, svSIMPLIS = 2 };
using TSpiceVariantSet = uint8_t;  // bit n: dialect n
constexpr TSpiceVariantSet SpiceVariantBit(TSpiceVariant v) { return TSpiceVariantSet(1u << v); }

std::string SpiceVariantName(TSpiceVariant variant);
// "Veldmark,SIMPLIS": the members in dialect order.
std::string SpiceVariantSetToText(TSpiceVariantSet set);
TSpiceVariantSet GetIncompatibleSpiceVariants(const TStringList& lines);
// ".model NAME TYPE ... LEVEL=n": the type upper-cased and the level (0 without one).
void ParseModelLine(const std::string& line, int& level, std::string& type);
std::string GetSubcircuitName(const std::string& line);
bool IsSimplisPrimitiveName(const std::string& name, std::string& rest, std::string& primitive);
// The topmost comment of the "*" block right above the line, or -1.
int GetModelDescriptionComment(const TStringList& lines, int index, std::string& text);
