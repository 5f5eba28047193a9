/*
 * Turns the wizard's state into the lines of a SPICE model: a header, one .MODEL card, then
 * comment lines explaining the parameters. The card copies the texts of the boxes rather than the
 * computed numbers, so what the user sees is what gets written; only VAF from the vendor data and
 * the transit times are formatted here. FillParamterEditBoxes supplies such texts from extracted
 * parameters. The same name tables drive both card and legend, which keeps the two in step.
 */
#include "BJTModelText.h"

#include "ResultFormats.h"
#include "StringFunctions.h"
#include "SysUtils.h"

namespace {

struct TLegend {
  const char* name;
  const char* line;
};
// Searched by exact name and written out verbatim. Each line starts with "*", which makes it a
// comment in SPICE.
const TLegend kLegends[] = {
    {"IS", "*       IS: Transport saturation current....................(Unit: A)"},
    {"BF", "*       BF: Ideal maximum forward beta"},
    {"NF", "*       NF: Forward current emission coefficient"},
    {"VAF", "*      VAF: Forward Early voltage...........................(Unit: V)"},
    {"IKF", "*      IKF: Corner for forward beta high current roll-off...(Unit: A)"},
    {"ISE", "*      ISE: B-E leakage saturation current..................(Unit: A)"},
    {"NE", "*       NE: B-E leakage emission coefficient"},
    {"BR", "*       BR: Ideal maximum reverse beta"},
    {"NR", "*       NR: Reverse current emission coefficient"},
    {"VAR", "*      VAR: Reverse Early voltage...........................(Unit: V)"},
    {"IKR", "*      IKR: Corner for reverse beta high current roll-off...(Unit: A)"},
    {"ISC", "*      ISC: B-C leakage saturation current..................(Unit: A)"},
    {"NC", "*       NC: B-C leakage emission coefficient"},
    {"RB", "*       RB: Zero bias base resistance.......................(Unit: Ohm)"},
    {"RE", "*       RE: Emitter resistance..............................(Unit: Ohm)"},
    {"RC", "*       RC: Collector resistance............................(Unit: Ohm)"},
    {"CJE", "*      CJE: B-E zero-bias depletion capacitance.............(Unit: F)"},
    {"VJE", "*      VJE: B-E built-in potential..........................(Unit: V)"},
    {"MJE", "*      MJE: B-E junction exponential factor"},
    {"CJC", "*      CJC: B-C zero-bias depletion capacitance.............(Unit: F)"},
    {"VJC", "*      VJC: B-C built-in potential..........................(Unit: V)"},
    {"MJC", "*      MJC: B-C junction exponential factor"},
    {"CJS", "*      CJS: Zero-bias collector-substrate capacitance.......(Unit: F)"},
    {"VJS", "*      VJS: Substrate junction built-in potential...........(Unit: V)"},
    {"MJS", "*      MJS: Substrate junction exponential factor"},
    {"TF", "*       TF: Ideal forward transit time......................(Unit: Sec)"},
    {"TR", "*       TR: Ideal reverse transit time......................(Unit: Sec)"},
};

// Ties one capacitance map of the state to its title and names. The pointer to member lets a
// single loop handle the three groups, as s.*g.boxes.
struct TCapGroup {
  const TBoxTexts TBJTModelState::*boxes;
  const char* title;
  const char* names[3];
};
const TCapGroup kCapGroups[] = {
    {&TBJTModelState::BaseEmitterCap,
     "* Reverse-Bias Base-Emitter Junction Capacitance Parameters",
     {"CJE", "VJE", "MJE"}},
    {&TBJTModelState::BaseCollectorCap,
     "* Reverse-Bias Base-Collector Junction Capacitance Parameters",
     {"CJC", "VJC", "MJC"}},
    {&TBJTModelState::CollectorSubstrateCap,
     "* Reverse-Bias Collector-Substrate Junction Capacitance Parameters",
     {"CJS", "VJS", "MJS"}},
};

// IS is left out here and in the reverse list because kSharedNames carries it, along with the
// three resistances; a card with both directions then has them once.
const char* const kForwardNames[] = {"BF", "NF", "VAF", "IKF", "ISE", "NE"};
const char* const kReverseNames[] = {"BR", "NR", "VAR", "IKR", "ISC", "NC"};
const char* const kSharedNames[] = {"IS", "RE", "RC", "RB"};
// Complete in itself, with its own IS and RE, since the vendor set is written without
// kSharedNames. The names are the same seven that FillParamterEditBoxes returns for that set.
const char* const kVendorNames[] = {"IS", "NF", "RE", "IKF", "BF", "NE", "ISE"};
const char* const kDcCaption = "* DC Current-Voltage Parameters";

// An unknown name gives an empty text, which the callers add as a blank line, so a new parameter
// needs a row in kLegends too.
std::string Legend(const std::string& name) {
  for (const TLegend& l : kLegends)
    if (name == l.name) return l.line;
  return "";
}

// A missing box gives an empty value, and the card then still shows the name, with nothing after
// the equals sign.
std::string Box(const TBoxTexts& boxes, const std::string& name) {
  auto it = boxes.find(name);
  return it == boxes.end() ? "" : it->second;
}

std::string Line(const std::string& name, const std::string& value) {
  std::string line = "+";
  // Right-aligns the name in seven columns after the "+" that continues a SPICE card: IS gets five
  // spaces, VAF four. The min keeps the unsigned subtraction from wrapping round for a longer
  // name, which simply gets no padding.
  line.append(7 - std::min<size_t>(7, name.size()), ' ');
  line += name;
  line += " = ";
  // The card is read with "." whatever the locale that formatted the boxes.
  line += ReplaceCommaWithPoint(value);
  return line;
}

}  // namespace

// The saturation and leakage currents IS, ISE and ISC use the scientific format, as a value like
// 1e-14 would be lost among fixed decimals. Any set other than "Forward" or "Reverse" gets the
// vendor selection.
TBoxTexts FillParamterEditBoxes(const std::string& set, const TBJTParameters& p) {
  if (set == "Forward")
    return {{"BF", FormatFixed(p.BF)},       {"NF", FormatFixed(p.NF)},   {"RB", FormatFixed(p.RB)},
            {"RC", FormatFixed(p.RC)},       {"RE", FormatFixed(p.RE)},   {"IKF", FormatFixed(p.IKF)},
            {"NE", FormatFixed(p.NE)},       {"VAF", FormatFixed(p.VAF)}, {"IS", FormatScientific(p.IS)},
            {"ISE", FormatScientific(p.ISE)}};
  if (set == "Reverse")
    return {{"BR", FormatFixed(p.BR)},       {"NR", FormatFixed(p.NR)},   {"RB", FormatFixed(p.RB)},
            {"RC", FormatFixed(p.RC)},       {"RE", FormatFixed(p.RE)},   {"IKR", FormatFixed(p.IKR)},
            {"NC", FormatFixed(p.NC)},       {"VAR", FormatFixed(p.VAR)}, {"IS", FormatScientific(p.IS)},
            {"ISC", FormatScientific(p.ISC)}};
  return {{"BF", FormatFixed(p.BF)},       {"NE", FormatFixed(p.NE)},   {"NF", FormatFixed(p.NF)},
          {"RE", FormatFixed(p.RE)},       {"IKF", FormatFixed(p.IKF)}, {"IS", FormatScientific(p.IS)},
          {"ISE", FormatScientific(p.ISE)}};
}

std::vector<std::string> CreateCurrentBJTModel(const TBJTModelState& s, const TModelClock& clock) {
  std::vector<std::string> lines = ModelTextHeader(s.ModelName, s.Description, clock);
  lines.push_back(".MODEL " + s.ModelName + (s.Pnp ? " PNP" : " NPN"));
  lines.push_back("+(");
  // Taking the table by reference keeps its array type, so one lambda can loop over tables of
  // different lengths. The order of the names is the order on the card.
  auto card = [&](const TBoxTexts& boxes, auto& names) {
    for (const char* n : names) lines.push_back(Line(n, Box(boxes, n)));
  };
  // The shared values are written once. With both directions chosen they come from the forward
  // boxes, and the reverse boxes' IS, RE, RC and RB are not used.
  if (s.ForwardDC) card(s.ForwardBoxes, kSharedNames);
  else if (s.ReverseDC) card(s.ReverseBoxes, kSharedNames);
  if (s.ForwardDC) card(s.ForwardBoxes, kForwardNames);
  if (s.ReverseDC) card(s.ReverseBoxes, kReverseNames);
  if (s.VendorForwardDC) card(s.VendorBoxes, kVendorNames);
  if (s.VendorVAF) lines.push_back(Line("VAF", FormatFixed(s.VendorVafValue)));
  for (const TCapGroup& g : kCapGroups)
    if (!(s.*g.boxes).empty()) card(s.*g.boxes, g.names);
  // A transit time needs both its flag and a computed value; the dereferences below depend on this
  // test.
  bool tf = s.ModelTF && s.TF, tr = s.ModelTR && s.TR;
  if (tf) lines.push_back(Line("TF", FloatToStr(*s.TF)));
  if (tr) lines.push_back(Line("TR", FloatToStr(*s.TR)));
  lines.push_back("+)");

  lines.insert(lines.end(), {"", "* Spice model " + s.ModelName + " has been assigned the following parameters:", ""});
  auto legend = [&](auto& names) {
    for (const char* n : names) lines.push_back(Legend(n));
  };
  // IS opens the block and the resistances close it, each once, even when both directions are
  // listed between them.
  if (s.ForwardDC || s.ReverseDC) {
    lines.push_back(kDcCaption);
    lines.push_back(Legend("IS"));
    if (s.ForwardDC) legend(kForwardNames);
    if (s.ReverseDC) legend(kReverseNames);
    for (const char* n : {"RB", "RE", "RC"}) lines.push_back(Legend(n));
    lines.push_back("");
  }
  if (s.VendorForwardDC) {
    lines.push_back(kDcCaption);
    legend(kVendorNames);
    // With VAF to follow, the blank line is held back so that its legend joins this block. Both
    // flags give one caption, seven legends, VAF and a blank line; VAF alone gives caption, VAF
    // and a blank line.
    if (!s.VendorVAF) lines.push_back("");
  }
  if (s.VendorVAF) {
    if (!s.VendorForwardDC) lines.push_back(kDcCaption);
    lines.push_back(Legend("VAF"));
    lines.push_back("");
  }
  // The same test as for the card, so a group has a legend exactly when its values were written.
  for (const TCapGroup& g : kCapGroups)
    if (!(s.*g.boxes).empty()) {
      lines.push_back(g.title);
      legend(g.names);
      lines.push_back("");
    }
  if (tf || tr) {
    lines.push_back("* Transit Time Parameters");
    if (s.ModelTF) lines.push_back(Legend("TF"));
    if (s.ModelTR) lines.push_back(Legend("TR"));
  }
  return lines;
}
