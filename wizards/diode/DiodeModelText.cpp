/*
 * Writes the diode's SPICE model text: a comment header, the .MODEL card and a legend of its
 * parameters. One static table of blocks drives both card and legend, each line reaching its field
 * through a member pointer. DiodeModelText first turns the recovery time into the transit time,
 * then walks the table twice: in its own order for the card, in kLegendOrder for the legend. In
 * both walks an empty text means the value is not given.
 */
#include "DiodeModelText.h"

#include "StringFunctions.h"
#include "SysUtils.h"

namespace {

struct TDiodeModelLine {
  const char* Prefix;  // the card's line before the value
  std::string TDiodeModelFields::*Value;
  const char* Legend;
};
struct TDiodeModelBlock {
  bool TDiodeModelFields::*Chosen;
  const char* Title;
  std::vector<TDiodeModelLine> Lines;
  bool AnyGiven;  // the legend block shows with one value given, its lines then only for the given ones
};

// The card's order; the legend's order of blocks is kLegendOrder.
const std::vector<TDiodeModelBlock>& DiodeModelBlocks() {
  using F = TDiodeModelFields;
  static const std::vector<TDiodeModelBlock> blocks = {
      {&F::Forward,
       "* Forward-Bias Diode Current Parameters",
       {{"+     IS = ", &F::IS, "*     IS: Saturation Current..................(Unit: A)"},
        {"+      N = ", &F::N, "*      N: Emission Coefficient"},
        {"+     RS = ", &F::RS, "*     RS: Ohmic Resistance....................(Unit: Ohm)"}},
       false},
      {&F::Capacitance,
       "* Reverse-Bias Junction Capacitance Parameters",
       {{"+    CJO = ", &F::CJO, "*    CJO: Zero-Bias Junction Capacitance......(Unit: F)"},
        {"+     VJ = ", &F::VJ, "*     VJ: Junction Potential..................(Unit: V)"},
        {"+      M = ", &F::M, "*      M: Grading Coefficient"}},
       false},
      {&F::Breakdown,
       "* Reverse-Breakdown Diode Current Parameters",
       {{"+     BV = ", &F::BV, "*     BV: Reverse Breakdown Voltage...........(Unit: V)"},
        {"+    IBV = ", &F::IBV, "*    IBV: Current at Breakdown Voltage........(Unit: A)"}},
       true},
      {&F::Recovery,
       "* Reverse-Recovery Time Of The Diode Parameters",
       {{"+     TT = ", &F::TRR, "*     TT: Transit-Time........................(Unit: Sec)"}},
       false},
  };
  return blocks;
}
// Forward, capacitance, recovery, breakdown.
constexpr size_t kLegendOrder[] = {0, 1, 3, 2};

}  // namespace

std::string DiodeTransitTime(const std::string& trr) {
  double t = 0;
  if (!TryStrToFloat(trr, t)) return "";
  // FormatFloat writes the locale's decimal sign, which may be a comma; the card needs a point.
  return ReplaceCommaWithPoint(FormatFloat("0.0000E-0", t * 1.44));
}

std::vector<std::string> DiodeModelText(const std::string& name, const std::string& description,
                                        const TDiodeModelFields& fields, const TModelClock& clock) {
  TDiodeModelFields f = fields;
  // From here the copy's TRR holds the TT text. A recovery time that is no number becomes empty,
  // so TT drops out of the card and the legend alike.
  f.TRR = f.TRR.empty() ? "" : DiodeTransitTime(f.TRR);
  // The shared header's first four lines; the diode names its component.
  std::vector<std::string> lines = ModelTextHeader("", "", clock);
  lines.resize(4);
  if (!name.empty()) lines.push_back("* Component Name: " + name);
  if (!description.empty()) lines.push_back("* Component Description: " + description);
  lines.push_back("*");
  if (!name.empty()) lines.push_back(".MODEL " + name + " D");
  lines.push_back("+(");
  for (const TDiodeModelBlock& block : DiodeModelBlocks()) {
    if (!(f.*block.Chosen)) continue;
    for (const TDiodeModelLine& line : block.Lines)
      if (!(f.*line.Value).empty()) lines.push_back(line.Prefix + ReplaceCommaWithPoint(f.*line.Value));
  }
  lines.push_back("+)");
  lines.push_back("");
  lines.push_back("* Spice model " + name + " has been assigned the following parameters:");
  lines.push_back("");
  // The entries are indexes into the block table, so moving a block there means changing
  // kLegendOrder too.
  for (size_t b : kLegendOrder) {
    const TDiodeModelBlock& block = DiodeModelBlocks()[b];
    if (!(f.*block.Chosen)) continue;
    size_t given = 0;
    for (const TDiodeModelLine& line : block.Lines) given += (f.*line.Value).empty() ? 0 : 1;
    // The card takes values one by one, the legend by block. With IS and N given but RS empty, 2
    // of 3 leaves the forward legend out although both values are in the card; BV alone still gets
    // the breakdown title and its own line.
    if (given == 0 || (!block.AnyGiven && given < block.Lines.size())) continue;
    lines.push_back(block.Title);
    for (const TDiodeModelLine& line : block.Lines)
      if (!(f.*line.Value).empty()) lines.push_back(line.Legend);
    lines.push_back("");
  }
  return lines;
}
