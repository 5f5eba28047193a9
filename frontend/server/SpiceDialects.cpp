/*
 * Works out which SPICE dialects cannot take a model text, and pulls names, levels and
 * descriptions out of its lines. GetIncompatibleSpiceVariants joins continued lines, then judges
 * each by its statement or first letter and adds the dialects it rules out. The set only grows
 * during the scan, so an empty result means that no rule matched, not that the text was proved
 * valid.
 */
#include "SpiceDialects.h"
#include <algorithm>
#include <array>
#include "SpiceText.h"
#include "SysUtils.h"

namespace {
constexpr TSpiceVariantSet V = SpiceVariantBit(svVeldmark), S = SpiceVariantBit(svSIMetrix),
                           P = SpiceVariantBit(svSIMPLIS);

// variants holds the dialects the type rules out. The type is compared exactly, against the
// upper-case text that ParseModelLine gives.
struct TModelTypeRule {
  const char* type;
  int minLevel;  // the rule holds from this LEVEL on; 0: always
  TSpiceVariantSet variants;
};
constexpr TModelTypeRule kModelTypeRules[] = {
    {"ADC_SCHMITT", 0, V | P}, {"CORE", 0, V | P},    {"CORENH", 0, V | P}, {"SRDIO", 0, V | P},
    {"LNPN", 0, V | P},        {"PJF.TOL", 0, V | P}, {"D", 3, V | P},      {"NPN", 4, V | P},
    {"PNP", 4, V | P},         {"NMOS", 7, V},        {"PMOS", 7, V},       {"MULT_THEN_DIV_BY_SQUARE", 0, V | S},
    {"MULTIPLIER", 0, V | S},  {"IND", 0, S | P},     {"SQUARE", 0, S | P}, {"SIMCODE", 0, S | P},
    {"XADC", 0, S | P},        {"XDAC", 0, S | P},    {"XDAV", 0, S | P},   {"XSIMCODE", 0, S | P},
};

TSpiceVariantSet ModelLineVariants(const std::string& line) {
  int level = 0;
  std::string type;
  ParseModelLine(line, level, type);
  // "MULTn_DIVm" style types: ten characters, "_DIV" at characters 6 to 9.
  if (type.size() == 10 && type.compare(0, 4, "MULT") == 0 && type.compare(5, 4, "_DIV") == 0) return V | S;
  // The first row that matches in type and level decides. A D model with LEVEL=3 gives V | P; with
  // LEVEL=2 no row holds and the result is 0.
  for (const auto& r : kModelTypeRules)
    if (type == r.type && (r.minLevel == 0 || level >= r.minLevel)) return r.variants;
  return 0;
}

bool Contains(const std::string& upperLine, const char* word) { return upperLine.find(word) != std::string::npos; }

constexpr std::array<const char*, 17> kSimplisPrimitives = {"CLK_DFF", "CLK_JKFF", "CLK_SRFF", "CLK_TFF", "COMP", "INV",
                                                            "IPWLR",   "LATCH",    "PWLC",     "PWLL",    "SRFF", "XOR",
                                                            "ICQNEG",  "ICQPOS",   "VCQNEG",   "VCQPOS",  "VPWLR"};
}  // namespace

std::string SpiceVariantName(TSpiceVariant variant) {
  static const char* names[] = {"Veldmark", "SIMetrix", "SIMPLIS"};
  return variant <= svSIMPLIS ? names[variant] : "";
}

std::string SpiceVariantSetToText(TSpiceVariantSet set) {
  std::string text;
  for (auto v : {svVeldmark, svSIMetrix, svSIMPLIS})
    if (set & SpiceVariantBit(v)) {
      if (!text.empty()) text += ',';
      text += SpiceVariantName(v);
    }
  return text;
}

void ParseModelLine(const std::string& line, int& level, std::string& type) {
  std::string rest = UpperCase(line.size() > 6 ? line.substr(6) : std::string()), name;
  NextSpiceToken(rest, true, name);
  NextSpiceToken(rest, true, type);
  level = 0;
  // A level that is missing or not a whole number becomes 0, which satisfies only the rules
  // without a minimum.
  size_t at = rest.find("LEVEL");
  if (at == std::string::npos) return;
  std::string after = rest.substr(at + 5), token;
  NextSpiceToken(after, true, token);
  level = StrToIntDef(token, 0);
}

std::string GetSubcircuitName(const std::string& line) {
  size_t i = 7;
  while (i < line.size() && IsBlankChar(line[i])) ++i;
  size_t j = i;
  while (j < line.size() && !IsBlankChar(line[j])) ++j;
  return i < line.size() ? UpperCase(line.substr(i, j - i)) : std::string();
}

// Cuts a name such as SIMPLIS_CLK_DFF_X1 into primitive CLK_DFF and rest X1. After CLK_ the search
// for the next underscore starts at 4, or the primitive would be just CLK. Gates match by their
// start, so NAND3 passes; the other primitives have to match whole.
bool IsSimplisPrimitiveName(const std::string& name, std::string& rest, std::string& primitive) {
  if (!StartsText("SIMPLIS_", name)) return false;
  const std::string after = UpperCase(name.substr(8));
  size_t from = after.compare(0, 4, "CLK_") == 0 ? 4 : 0;
  size_t bar = after.find('_', from);
  primitive = after.substr(0, bar);
  rest = bar == std::string::npos ? std::string() : name.substr(8 + bar + 1);
  for (const char* start : {"AND", "NAND", "NOR", "OR"})
    if (primitive.rfind(start, 0) == 0) return true;
  return std::find(kSimplisPrimitives.begin(), kSimplisPrimitives.end(), primitive) != kSimplisPrimitives.end();
}

TSpiceVariantSet GetIncompatibleSpiceVariants(const TStringList& text) {
  TStringList lines;
  // Works on a copy, since joining changes the list. Unjoined, a POLY on a "+" line would not be
  // seen with its element.
  for (int i = 0; i < text.Count(); ++i) lines.Add(text.Strings(i));
  JoinContinuationLines(lines);
  TSpiceVariantSet set = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = TrimLeft(lines.Strings(i));
    if (line.empty()) continue;
    const std::string upper = UpperCase(line);
    if (StartsText(".MODEL", line)) set |= ModelLineVariants(line);
    else if (StartsText(".SUBCKT", line)) {
      std::string rest, primitive;
      if (!IsSimplisPrimitiveName(GetSubcircuitName(line), rest, primitive)) continue;
      // The body of a SIMPLIS primitive is skipped, so its lines add nothing to the set. With no
      // end line the scan stops with what it has. Other subcircuits are scanned line by line.
      int end = FindSubcircuitEndLine(lines, i);
      if (end < 0) return set;
      i = end;
    } else switch (upper[0]) {
        case '?': set |= V | S; break;
        case 'E':
        case 'F':
        case 'G':
        case 'H':
          if (Contains(upper, "POLY") || Contains(upper, "TABLE")) set |= P;
          break;
        case 'I':
        case 'V':
          if (Contains(upper, "SFFM")) set |= P;
          break;
        case 'J':
        case 'O':
        case 'T':
        case 'Z': set |= P; break;
        case 'U': set |= S | P; break;
        case 'W': set |= S; break;
        default: break;
      }
  }
  return set;
}

// Looks upwards from the line above index, past blank lines, through the unbroken run of "*"
// lines, and keeps the topmost one with text. For "* Amp", "*****", a blank line and a model at
// index 3, it returns 0 and "Amp". With no such line it returns -1 and leaves text unchanged.
int GetModelDescriptionComment(const TStringList& lines, int index, std::string& text) {
  int i = std::min(index, lines.Count()) - 1;
  while (i >= 0 && Trim(lines.Strings(i)).empty()) --i;
  int found = -1;
  for (; i >= 0; --i) {
    std::string line = Trim(lines.Strings(i));
    if (line.empty() || line[0] != '*') break;
    size_t a = line.find_first_not_of("*,.="), b = line.find_last_not_of("*,.=");
    line = a == std::string::npos ? std::string() : Trim(line.substr(a, b - a + 1));
    if (!line.empty()) {
      text = line;
      found = i;
    }
  }
  return found;
}
