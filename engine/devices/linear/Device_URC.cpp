/*
 * Replaces each RC line by real resistors and shunt elements during setup, so that other device
 * types do the simulating. LumpsOf turns the model's per-length values and the line's length into
 * a lump count and base values, or a refusal. Expand then walks from both ends toward the middle,
 * making nodes and elements through TLineBuilder and scaling each lump by k. Setup marks a line as
 * expanded only after this succeeds, which keeps a later setup from building it twice.
 */
#include "Device_URC.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "DeviceNodes.h"
#include "EngineReferences.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractSimulator.h"
#include "TValue.h"
#include "runtime/NumberFormat.h"

using namespace devkit;

namespace {
const char* const kTerminalNames[] = {"P1", "P2", "Ref"};

const uint32_t kInstanceRow = ptReal | ptAsk | ptSet | ptUninteresting;
const uint32_t kNodeRow = ptInteger | ptAsk | ptUninteresting;
const uint32_t kModelRow = ptReal | ptAsk | ptSet;

const TParameterDescriptor kInstanceParams[] = {
    {"l", urcLength, kInstanceRow, "Length of transmission line"},
    {"n", urcLumps, kInstanceRow, "Number of lumps"},
    {"pos_node", urcPosNode, kNodeRow, "Positive node of URC"},
    {"neg_node", urcNegNode, kNodeRow, "Negative node of URC"},
    {"gnd", urcGndNode, kNodeRow, "Ground node of URC"},
};

const TParameterDescriptor kURCModelParams[] = {
    {"k", urcK, kModelRow, "Propagation constant"},
    {"fmax", urcFmax, kModelRow | ptAc, "Maximum frequency of interest"},
    {"rperl", urcRperl, kModelRow, "Resistance per unit length"},
    {"cperl", urcCperl, kModelRow | ptAc, "Capacitance per unit length"},
    {"isperl", urcIsperl, kModelRow, "Saturation current per length"},
    {"rsperl", urcRsperl, kModelRow, "Diode resistance per length"},
    {"urc", urcModelFlag, ptFlag | ptSet, "Uniform R.C. line model"},
};

// Links each model id to its field, for setting and asking alike. The flag id urcModelFlag has no
// row, as it carries no value to store.
const TFieldRow<TURCmodel> kModelValues[] = {{urcK, &TURCmodel::K},           {urcFmax, &TURCmodel::Fmax},
                                             {urcRperl, &TURCmodel::Rperl},   {urcCperl, &TURCmodel::Cperl},
                                             {urcIsperl, &TURCmodel::Isperl}, {urcRsperl, &TURCmodel::Rsperl}};

// The lump values of one line, or why it is refused.
struct TLumps {
  // Count and the base values may be used only while Refusal is empty, since a refusal returns
  // before the base values are computed.
  int32_t Count = 0;
  double R0 = 0, C0 = 0, I0 = 0, Rd = 0;
  std::string Refusal;
};

TLumps LumpsOf(const TURCmodel& model, const TURCinstance& line) {
  TLumps lumps;
  const double k = model.K.Real(), l = line.Length.Real();
  const double rt = model.Rperl.Real() * l, ct = model.Cperl.Real() * l, it = model.Isperl.Real() * l;
  // k = 1 makes the lump formulas 0/0 and the default count divide by ln 1.
  if (!(k > 0.0) || k == 1.0) {
    lumps.Refusal = "propagation constant k=" + FormatGeneral(k, 6) + " must be above 0 and not 1";
    return lumps;
  }
  // A zero resistance would reach the resistors as 1k each.
  if (!(rt > 0.0)) {
    lumps.Refusal = "line resistance rperl*l=" + FormatGeneral(rt, 6) + " must be above 0";
    return lumps;
  }
  if (line.LumpsGiven) {
    lumps.Count = line.Lumps;
  } else {
    // The default count grows with the line's RC product at fmax and is never below 3. With the
    // default model a length of 1 gives w = 6.28 and 3 lumps; a length of 10 gives w = 628, and
    // ln(628 / 9) / ln 1.5 = 10.47 is cut to 10.
    const double w = model.Fmax.Real() * rt * ct * 2 * std::numbers::pi;
    lumps.Count =
        w < 35 ? 3 : static_cast<int32_t>(std::max(std::log(w * std::pow((k - 1) / k, 2)) / std::log(k), 3.0));
  }
  // No lump creates no element and leaves the ends unjoined.
  if (lumps.Count < 1) {
    lumps.Refusal = "number of lumps n=" + std::to_string(lumps.Count) + " must be at least 1";
    return lumps;
  }
  const int32_t n = lumps.Count;
  // The base values are chosen so that the elements add up to the line's totals. For k = 2 and n =
  // 3 the resistors are 1, 2, 4 units from each end, 14 in all, so R0 = rt / 14. The shunts are 1,
  // 1, 2, 2 and a single 4 in the middle, 10 in all, so C0 = ct / 10. Changing which elements
  // Expand creates means changing these sums too.
  const double shunt = std::pow(k, n - 1) * (k + 1) - 2;
  lumps.R0 = (k - 1) * rt / (2 * std::pow(k, n) - 2);
  lumps.C0 = (k - 1) * ct / shunt;
  lumps.I0 = (k - 1) * it / shunt;
  lumps.Rd = n * l * model.Rsperl.Real();
  return lumps;
}

// Makes one line's models, nodes and elements, each named after the line.
class TLineBuilder {
public:
  TLineBuilder(TAbstractCircuit* circuit, const TURCinstance& line) : Circuit(circuit), Line(line) {}

  int32_t Model(const char* typeName, const char* suffix, int32_t lineNumber, int32_t& type,
                TAbstractDeviceModel*& model) {
    TAbstractSimulator* simulator = CurrentSimulator();
    // With no current simulator the type is -1, the same as an unknown type. The type is handed
    // back because setting parameters by name needs it later.
    type = simulator ? simulator->FindDeviceType(typeName) : -1;
    if (type < 0) return rcNoSuchDeviceType;
    char* name = nullptr;
    if (int32_t code = NewUniqueName(Circuit, name, Line.GetName(), nullptr, 8, suffix)) return code;
    return Circuit->NewModel(type, model, lineNumber, name);
  }
  int32_t Node(const std::string& suffix, TNode*& node) {
    return MakeVoltageNode(Circuit, node, Line.GetName(), suffix.c_str());
  }
  // An element between the nodes with its one value set by keyword.
  int32_t Element(TAbstractDeviceModel* model, int32_t type, const std::string& suffix, TNode* a, TNode* b,
                  const char* keyword, double value) {
    char* name = nullptr;
    if (int32_t code = NewUniqueName(Circuit, name, Line.GetName(), nullptr, 4, suffix.c_str())) return code;
    TAbstractDeviceInstance* element = nullptr;
    if (int32_t code = Circuit->NewInstance(model, element, Line.GetLineNumber(), name)) return code;
    if (int32_t code = Circuit->BindNode(element, 1, a)) return code;
    if (int32_t code = Circuit->BindNode(element, 2, b)) return code;
    TRealValue real(value);
    return CktSetParamByName(keyword, &real, Circuit, element, type);
  }

private:
  TAbstractCircuit* Circuit;
  const TURCinstance& Line;
};

int32_t Expand(TAbstractCircuit* circuit, const TURCmodel& model, const TURCinstance& line) {
  // All values are checked before anything is created, so a refused line adds no models, nodes or
  // elements to the circuit.
  const TLumps lumps = LumpsOf(model, line);
  if (!lumps.Refusal.empty()) {
    ReportSetupError(line.GetLineNumber(), std::string(NameOf(&line)) + ": " + lumps.Refusal);
    return rcBadValue;
  }
  TLineBuilder build(circuit, line);
  // Giving isperl at all selects diodes, whatever its value. The models are made per line and not
  // shared, because the diode values depend on the length.
  const bool diodes = model.Isperl.Given;
  int32_t shuntType = 0, resType = 0;
  TAbstractDeviceModel *shuntModel = nullptr, *resModel = nullptr;
  if (diodes) {
    if (int32_t code = build.Model("Diode", "diodemod", model.GetLineNumber(), shuntType, shuntModel)) return code;
    for (auto [keyword, value] : {std::pair{"cjo", lumps.C0}, {"rs", lumps.Rd}, {"is", lumps.I0}}) {
      TRealValue real(value);
      if (int32_t code = CktSetModelParamByName(keyword, &real, circuit, shuntModel, shuntType)) return code;
    }
  } else if (int32_t code = build.Model("Capacitor", "capmod", model.GetLineNumber(), shuntType, shuntModel)) {
    return code;
  }
  if (int32_t code = build.Model("Resistor", "resmod", model.GetLineNumber(), resType, resModel)) return code;

  TNode* left = circuit->FindNodeByNumber(line.GetNode1());
  TNode* right = circuit->FindNodeByNumber(line.GetNode2());
  TNode* ref = circuit->FindNodeByNumber(line.GetNode3());
  const std::string shuntName = diodes ? "d" : "c";
  const char* shuntKeyword = diodes ? "area" : "capacitance";
  // The diode model already carries the base values, so a diode's area is just the growth factor.
  // A capacitor has no such model values and gets its full capacitance, C0 times the factor.
  const double shuntUnit = diodes ? 1.0 : lumps.C0;
  // Growth factor of the current lump, k to the power i - 1: 1, 1.5, 2.25 for the default k.
  double prop = 1.0;
  for (int32_t i = 1; i <= lumps.Count; ++i) {
    const std::string index = std::to_string(i);
    TNode *hi = nullptr, *lo = nullptr;
    if (int32_t code = build.Node("hi" + index, hi)) return code;
    // The last lump's two halves meet in the middle of the line.
    if (i < lumps.Count) {
      if (int32_t code = build.Node("lo" + index, lo)) return code;
    } else {
      // Sharing one node joins the two chains. With a single lump this gives two resistors of rt /
      // 2 and one shunt of the full ct between them.
      lo = hi;
    }
    if (int32_t code = build.Element(resModel, resType, "rlo" + index, left, lo, "resistance", prop * lumps.R0))
      return code;
    if (int32_t code = build.Element(resModel, resType, "rhi" + index, hi, right, "resistance", prop * lumps.R0))
      return code;
    const double shunt = prop * shuntUnit;
    if (int32_t code = build.Element(shuntModel, shuntType, shuntName + "lo" + index, lo, ref, shuntKeyword, shunt))
      return code;
    // In the last lump hi and lo are the same node, and its shunt already exists. A second one
    // there would make the total too large.
    if (i < lumps.Count)
      if (int32_t code = build.Element(shuntModel, shuntType, shuntName + "hi" + index, hi, ref, shuntKeyword, shunt))
        return code;
    prop *= model.K.Real();
    // The next lump continues inward from these nodes, while ref stays the common return of every
    // shunt.
    left = lo;
    right = hi;
  }
  return rcOk;
}
}  // namespace

// --- instances and models

int32_t TURCinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  switch (id) {
    case urcLength: Length.Set(value); return rcOk;
    case urcLumps:
      // Fractions are cut toward zero, so 4.9 means 4 lumps. A value such as 0.5 becomes 0 and is
      // refused when the line is expanded.
      Lumps = static_cast<int32_t>(std::trunc(value->AsReal()));
      LumpsGiven = 1;
      return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TURCinstance::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  switch (id) {
    case urcLength: value = Length.Ask(); return rcOk;
    // Reports the count as it was set. A count worked out by LumpsOf is not written back, so it
    // reads 0 here when n was not given.
    case urcLumps: value = std::make_unique<TIntegerValue>(Lumps); return rcOk;
    case urcPosNode: value = std::make_unique<TIntegerValue>(Node1); return rcOk;
    case urcNegNode: value = std::make_unique<TIntegerValue>(Node2); return rcOk;
    case urcGndNode: value = std::make_unique<TIntegerValue>(Node3); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TURCmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  // The flag only names the model type, so it is accepted without storing anything.
  if (id == urcModelFlag) return rcOk;
  return SetHeldParam(FieldOfId(*this, kModelValues, id), value);
}

int32_t TURCmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskHeldParam(FieldOfId(*this, kModelValues, id), value);
}

// --- the descriptor

TURCinfo::TURCinfo() {
  Name = "URC";
  Description = "Uniform R.C. line";
  SetTerminals(kTerminalNames);
  SetParamTables(kInstanceParams, kURCModelParams);
}

int32_t TURCinfo::Setup(TAbstractMatrixFrame*, TAbstractDeviceModelList* models, int32_t&, TAbstractCircuit* circuit) {
  return ForEachInstance<TURCinstance>(models, [&](TAbstractDeviceModel* model, TURCinstance* line) {
    // Expansion adds instances to the circuit, so repeating it would put a second chain in
    // parallel with the first.
    if (line->Expanded) return rcOk;
    if (int32_t code = Expand(circuit, *static_cast<TURCmodel*>(model), *line)) return code;
    line->Expanded = true;
    return rcOk;
  });
}
