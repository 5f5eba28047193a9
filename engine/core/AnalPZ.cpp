/*
 * Turns a pole-zero request into lists of roots. Run checks the ports, solves and linearises the
 * circuit at its operating point, then searches the poles and after them the zeros, and Report
 * writes both. The search reaches the circuit through TCircuitPzHost, which loads the matrix at a
 * trial s, factors it and returns the determinant as mantissa and exponent. The host works on the
 * analysis's own OrderingSign by reference. PzSetup has to come before each search, since it
 * prepares the circuit for that kind of root.
 */
#include "AnalPZ.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "AnalysisCharts.h"
#include "AnalysisRun.h"
#include "CKTop.h"
#include "EngineBoxes.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "Outitf.h"
#include "ResultCodes.h"
#include "Simulation.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"
#include "TFrontEndOps.h"
#include "TNode.h"
#include "TValue.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"

namespace {
const TParameterDescriptor kPzParams[] = {
    {"nodei", 1, ptNode | ptAsk | ptSet, ""}, {"nodeg", 2, ptNode | ptAsk | ptSet, ""},
    {"nodej", 3, ptNode | ptAsk | ptSet, ""}, {"nodek", 4, ptNode | ptAsk | ptSet, ""},
    {"vol", 5, ptFlag | ptAsk | ptSet, ""},   {"cur", 6, ptFlag | ptAsk | ptSet, ""},
    {"pol", 7, ptFlag | ptAsk | ptSet, ""},   {"zer", 8, ptFlag | ptAsk | ptSet, ""},
    {"pz", 9, ptFlag | ptAsk | ptSet, ""},
};

constexpr double kPivotThreshold = 1e-30;

// "%.*E": the exponent letter upper-case.
std::string UpperExponent(double value, int decimals) {
  std::string text = FormatExponent(value, decimals);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

// Text already as long as the width comes back whole, so an overlong name pushes its row to the
// right but loses no characters.
std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The search's view of the circuit: the determinant of the pole-zero matrix
// loaded at s, the run's stop requests, its boxes and messages.
class TCircuitPzHost : public TPzSearchHost {
public:
  // Both arguments are borrowed: the circuit, and the analysis that owns the sign, must outlive
  // the host.
  TCircuitPzHost(TAbstractCircuit* circuit, int32_t& orderingSign) : Circuit(circuit), OrderingSign(orderingSign) {}

  int32_t Determinant(const TComplex& s, TComplex& mantissa, int32_t& exponent) override {
    // Raised for every trial point and lowered only after the factoring succeeded; a failing load
    // or factoring returns with the flag still set.
    Circuit->SetNiState(Circuit->GetNiState() | NIPZSHOULDREORDER);
    if (int32_t code = Circuit->PzLoad(s)) return code;
    TAbstractMatrixFrame* matrix = Circuit->GetMatrix();
    if (!matrix) return rcInternalFailure;
    if (int32_t code = matrix->OrderAndFactor(OrderingSign, kPivotThreshold, 0.0)) return code;
    Circuit->SetNiState(Circuit->GetNiState() & ~NIPZSHOULDREORDER);
    if (int32_t code = matrix->Determinant(mantissa, exponent)) return code;
    // The pivot order may differ from one trial point to the next and flip the sign of the raw
    // determinant. Multiplying by the ordering sign makes the values comparable: 0.4 - 0.2j with
    // sign -1 becomes -0.4 + 0.2j. The exponent carries no sign and stays as it is.
    mantissa.Real *= OrderingSign;
    mantissa.Imag *= OrderingSign;
    return rcOk;
  }
  // A pause request of the output layer or Pellar_Stop's stop flag.
  bool StopRequested() override { return ShouldStop() || EnginePump(); }
  void ShowStrategyError(const std::string& text) override { ShowEngineErrorBox(text, "Error"); }
  // An interruption goes to the front end if there is one, and the iteration limit is logged at
  // once as a warning. A failure's text is only stored, as in Refuse, to go with the code that the
  // search returns.
  void Report(TReport kind, const std::string& text) override {
    switch (kind) {
      case TReport::Interrupted:
        if (const TFrontEndOps* ops = FrontEnd()) ops->ErrorReport(ErrWarning, 0, "%s", text.c_str());
        break;
      case TReport::IterationLimit: EngineMessages().AddHostMessage(mkWarning, text, -1); break;
      case TReport::Failure: SetPendingMessage(text); break;
    }
  }

private:
  TAbstractCircuit* Circuit;
  int32_t& OrderingSign;
};

// Every root as the listing and the viewer show it: a complex root with its
// conjugate, a multiple root as often as it counts.
struct TListedRoot {
  std::string Name;
  double Real, Imag;
};

// Numbers count listed entries, not distinct roots. A root -1 + 2j of multiplicity 2 gives pole_1
// to pole_4, alternating between +2 and -2 in the imaginary part. Only an imaginary part of
// exactly 0.0 counts as real, as no tolerance is applied here.
void ListRoots(const std::vector<TPzRoot>& roots, const char* format, std::vector<TListedRoot>& listed) {
  int32_t number = 0;
  auto add = [&](double re, double im) {
    char name[32];
    std::snprintf(name, sizeof name, format, ++number);
    listed.push_back({name, re, im});
  };
  for (const TPzRoot& root : roots)
    for (int32_t i = 0; i < root.Multiplicity; ++i) {
      add(root.Real, root.Imag);
      if (root.Imag != 0.0) add(root.Real, -root.Imag);
    }
}
}  // namespace

TPZAN::TPZAN() {
  TypeIndex = jtPoleZero;
  Keyword = "PZ";
  Description = "pole-zero analysis";
  ParamTable = kPzParams;
  ParamCount = static_cast<int32_t>(std::size(kPzParams));
  Domain = jdNone;
  DoIc = true;
}

int32_t TPZAN::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  switch (id) {
    case 1:
    case 2:
    case 3:
    case 4: {
      const TNode* node = value->AsNode();
      // Ids 1 to 4 pick the field by position, so id 3 writes OutputPos. AskParam relies on the
      // same order. A value without a node is stored as 0, which is ground.
      int32_t* fields[] = {&InputPos, &InputNeg, &OutputPos, &OutputNeg};
      *fields[id - 1] = node ? node->Number : 0;
      return rcOk;
    }
    case 5:
    case 6:
      // A zero flag changes nothing, so it cannot undo an earlier choice; the last nonzero flag
      // wins.
      if (value->AsInteger() != 0) InputType = id == 5 ? itVoltage : itCurrent;
      return rcOk;
    case 7:
    case 8:
    case 9:
      // Ids 7, 8 and 9 become 1, 2 and 3, that is rqPoles, rqZeros and rqBoth. The value is
      // assigned, not merged: "pol" followed by "zer" leaves only the zeros requested, and both
      // together need "pz".
      if (value->AsInteger() != 0) RequestedRoots = id - 6;
      return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TPZAN::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case 1:
    case 2:
    case 3:
    case 4: {
      const int32_t fields[] = {InputPos, InputNeg, OutputPos, OutputNeg};
      value = std::make_unique<TNodeValue>(circuit ? circuit->FindNodeByNumber(fields[id - 1]) : nullptr);
      return rcOk;
    }
    case 5:
    case 6: value = std::make_unique<TIntegerValue>(InputType == id - 4 ? 1 : 0); return rcOk;
    case 7:
    case 8:
    // Compared for equality, not by bits: after "pz" the stored value is 3, so asking for "pol" or
    // "zer" gives 0.
    case 9: value = std::make_unique<TIntegerValue>(RequestedRoots == id - 6 ? 1 : 0); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TPZAN::Refuse(int32_t code, const char* text) {
  SetPendingMessage(text);
  return code;
}

int32_t TPZAN::PrepareSmallSignal(TAbstractCircuit* circuit) {
  BeginCodeModelDcAnalysis();
  // Each mode below is built from scratch, so the initial-conditions bit is read first and put
  // into every one of them.
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  if (int32_t code = SolveOperatingPoint(circuit, uic | MODEDCOP | MODEINITJCT, uic | MODEDCOP | MODEINITFLOAT,
                                         circuit->GetDcMaxIter()))
    return code;
  // The devices store their small-signal parameters at the operating point.
  circuit->SetMode(uic | MODEDCOP | MODEINITSMSIG);
  if (int32_t code = circuit->Load()) return code;
  // Without the keep option the operating point serves only the linearised load above. With it, a
  // failure to plot the point also ends the analysis.
  if (!circuit->GetKeepOpInfo()) return rcOk;
  return PlotOperatingPoint(circuit, this, "Pole-Zero Operating Point");
}

// Kind 1 means poles and 2 zeros. The matrix is fetched after PzSetup, and its size is handed to
// the search. The count becomes nonzero only when the search returns 0; after a failure or a stop
// it is 0, whatever the list holds.
int32_t TPZAN::FindRoots(TAbstractCircuit* circuit, int32_t kind, std::vector<TPzRoot>& roots, int32_t& count) {
  EngineMessages().AddHostMessage(mkPellarEvent,
                                  kind == 1 ? "Pole-zero: Calculating Poles" : "Pole-zero: Calculating Zeros", -1);
  if (int32_t code = circuit->PzSetup(kind)) return code;
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  if (!matrix) return rcInternalFailure;
  TCircuitPzHost host(circuit, OrderingSign);
  TPzRootSearch search(host);
  circuit->SetNiState(circuit->GetNiState() | NIPZSHOULDREORDER);
  const int32_t code = search.Run(matrix->GetSize(), roots);
  count = code == 0 ? search.RootCount() : 0;
  return code;
}

int32_t TPZAN::Run(TAbstractCircuit* circuit, bool) {
  // A transmission line has no determinant in s that the search could use.
  for (const char* name : {"transmission line", "Tranline", "LTRA"}) {
    const int32_t type = FindDeviceTypeNoCase(name);
    // A device type that is not registered is skipped, and one that is registered but has no
    // models does not stop the run.
    TAbstractDeviceModelList* models = type >= 0 ? circuit->GetModelList(type) : nullptr;
    if (models && models->Count() > 0) return Refuse(107, "Transmission lines not supported");
  }
  // Results of an earlier run are dropped before the port checks, so a refusal there leaves empty
  // lists. The refusal for a transmission line comes earlier and leaves the old lists in place.
  PoleList.clear();
  ZeroList.clear();
  PoleCount = ZeroCount = 0;
  if (InputPos == InputNeg) return Refuse(109, "Input is shorted");
  if (OutputPos == OutputNeg) return Refuse(109, "Output is shorted");
  // Driving and measuring the same pair by voltage gives a constant ratio without roots: input 3,
  // 0 with output 3, 0 is 1, and with output 0, 3 it is -1. With a current drive the same pair is
  // allowed, as the ratio is then the impedance at that port.
  if (InputType == itVoltage) {
    if (InputPos == OutputPos && InputNeg == OutputNeg) return Refuse(110, "Transfer function is unity");
    if (InputPos == OutputNeg && InputNeg == OutputPos) return Refuse(110, "Transfer function is -1");
  }
  if (int32_t code = PrepareSmallSignal(circuit)) return code;
  // The bits are tested separately, so rqBoth runs both searches, poles first. A failing pole
  // search skips the zeros and the report. With no bit set nothing is searched, and the report
  // prints its headings alone.
  if (RequestedRoots & rqPoles)
    if (int32_t code = FindRoots(circuit, 1, PoleList, PoleCount)) return code;
  if (RequestedRoots & rqZeros)
    if (int32_t code = FindRoots(circuit, 2, ZeroList, ZeroCount)) return code;
  return Report(circuit);
}

// Used both as the heading of the listing and as the chart's title. A voltage drive from node in
// to ground, measured at node out, starts "Transfer Function of (V(out) - V(0)) / (V(in) - V(0))",
// if ground is named 0.
std::string TPZAN::TransferText(TAbstractCircuit* circuit) const {
  const std::string op = circuit->GetNodeName(OutputPos), on = circuit->GetNodeName(OutputNeg);
  const std::string ip = circuit->GetNodeName(InputPos), in = circuit->GetNodeName(InputNeg);
  const std::string output = "Transfer Function of (V(" + op + ") - V(" + on + ")) / ";
  if (InputType == itVoltage) return output + "(V(" + ip + ") - V(" + in + ")) in Volts / Volt";
  return output + "I[node(" + ip + ") to node(" + in + ")] in Volts / Amp";
}

int32_t TPZAN::Report(TAbstractCircuit* circuit) {
  std::vector<TListedRoot> listed;
  ListRoots(PoleList, "pole_%d", listed);
  ListRoots(ZeroList, "zero_%d", listed);
  for (const TListedRoot& root : listed) {
    // The interned pointer is not used further; the call matters for entering the name in the
    // circuit and for its result code. A failure returns before anything is printed.
    char* interned = nullptr;
    if (int code = NewUniqueName(circuit, interned, nullptr, nullptr, 32, root.Name.c_str())) return code;
  }

  const std::string transfer = TransferText(circuit);
  TAbstractMessageSink& out = EngineMessages();
  auto line = [&](const std::string& text) { out.WriteSim(text + "\n", false); };
  line("");
  line("*** Pole-Zero Analysis ***");
  line("");
  line(transfer);
  line("");
  line(PadRight("", 20) + " " + PadRight("Real", 20) + " " + PadRight("Imag", 20));
  line(PadRight("", 20) + " " + PadRight("------", 20) + " " + PadRight("------", 20));
  for (const TListedRoot& root : listed)
    line(PadRight(root.Name, 20) + " " + PadRight(UpperExponent(root.Real, 7), 20) + " " +
         PadRight(UpperExponent(root.Imag, 7), 20));

  auto* sim = dynamic_cast<TSimulation*>(CurrentSimulation());
  // The listing is already written here, so a run without an active viewer still succeeds.
  if (!sim || !sim->GetViewerActive()) return rcOk;
  std::string chartName = GetName() ? GetName() : "Pole-Zero Analysis";
  sim->MakeUniqueChartName(chartName);
  const TPlotwellChart chart = sim->ViewerNewChart(chartName.c_str(), 2, 0);
  sim->ViewerSetChartTitle(chart, transfer.c_str());
  // Starting both limits at 0 keeps the origin in the range: real parts of -5 and -2 give an axis
  // from -5 to 0, so the roots can be seen against the imaginary axis. No roots at all give 0 to
  // 0.
  double lowest = 0.0, highest = 0.0;
  for (const TListedRoot& root : listed) {
    // The names are lower case: "pole" marks a pole whatever the case.
    const bool zero = !CiStrSubstr(root.Name.c_str(), "POLE");
    const int32_t index =
        sim->ViewerNewPoleZeroRoot(chart, root.Name.c_str(), "", root.Real, root.Imag, zero, "rad/sec");
    const std::string hint = root.Name + " = " + UpperExponent(root.Real, 6) + " + j " + UpperExponent(root.Imag, 6);
    sim->ViewerSetWaveHint(chart, index, hint.c_str());
    lowest = std::min(lowest, root.Real);
    highest = std::max(highest, root.Real);
  }
  sim->ViewerInitializeXAxis(chart, "Real", lowest, highest, 0, "rad/sec");
  sim->ViewerFormatYAxis(chart, "Imag", "");
  sim->ViewerUpdateChart(chart);
  return rcOk;
}
