/*
 * Holds a voltage between two nodes through a branch row whose unknown is the source current.
 * Questions about parameters go to the shared source code first, and the ids it leaves are
 * answered here from the last solution. Setup or PzSetup must run before the matching load, as
 * they make the branch, kept in the third node slot, and fetch the matrix elements. The loads then
 * write the constant stamps and put the source value on the branch's right-hand side. FindBranch
 * hands that row to others by name, making it if setup has not come so far.
 */
#include "Device_VSRC.h"

#include <cmath>
#include <cstring>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "EFatalError.h"
#include "ResultCodes.h"
#include "TValue.h"

using devkit::At;
using devkit::Difference;

namespace {
const char* const kVSRCTerminalNames[] = {"V+", "V-"};

const uint32_t kFunction = ptSet | ptVector;
const uint32_t kAskedInteger = ptInteger | ptAsk | ptUninteresting;

enum TVSRCparam : int32_t {
  vsrcDc = 1,
  vsrcAc,
  vsrcAcMag,
  vsrcAcPhase,
  vsrcFunction = 11,
  vsrcOrder,
  vsrcCoeffs,
  vsrcAcReal,
  vsrcAcImag,
  vsrcPosNode,
  vsrcNegNode,
  vsrcI,
  vsrcP,
  vsrcDistof1,
  vsrcDistof2,
  vsrcZ
};

// The time-function rows use src ids shared with other source code, while the rest use the vsrc
// ids above; both meet in one SetParam, so the two sets of numbers must not overlap. The rows
// "sine" and "sin" are two spellings of one id.
const TParameterDescriptor kVSRCInstanceParams[] = {
    {"dc", vsrcDc, ptReal | ptAsk | ptSet | ptPrincipal, "D.C. source value"},
    {"acmag", vsrcAcMag, ptReal | ptAsk | ptSet | ptPrincipal | ptAcOnly, "A.C. Magnitude"},
    {"acphase", vsrcAcPhase, ptReal | ptAsk | ptSet | ptUninteresting | ptAcOnly, "A.C. Phase"},
    {"pulse", srcPulse, kFunction, "Pulse description"},
    {"sine", srcSine, kFunction, "Sinusoidal source description"},
    {"sin", srcSine, kFunction, "Sinusoidal source description"},
    {"exp", srcExp, kFunction, "Exponential source description"},
    {"pwl", srcPwl, kFunction, "Piecewise linear description"},
    {"sffm", srcSffm, kFunction, "Single freq. FM descripton"},
    {"pos_node", vsrcPosNode, kAskedInteger, "Positive node of source"},
    {"neg_node", vsrcNegNode, kAskedInteger, "Negative node of source"},
    {"function", vsrcFunction, kAskedInteger, "Function of the source"},
    {"order", vsrcOrder, kAskedInteger, "Order of the source function"},
    {"coeffs", vsrcCoeffs, ptReal | ptAsk | ptVector | ptUninteresting, "Coefficients for the function"},
    {"acreal", vsrcAcReal, ptReal | ptAsk | ptUninteresting, "AC real part"},
    {"acimag", vsrcAcImag, ptReal | ptAsk | ptUninteresting, "AC imaginary part"},
    {"ac", vsrcAc, ptSet | ptVector, "AC magnitude, phase vector"},
    {"i", vsrcI, ptReal | ptAsk, "Voltage source current"},
    {"p", vsrcP, ptReal | ptAsk, "Instantaneous power"},
    {"z", vsrcZ, ptReal | ptAsk, "Source impedance"},
    {"distof1", vsrcDistof1, ptReal | ptSet | ptVector, "f1 input for distortion"},
    {"distof2", vsrcDistof2, ptReal | ptSet | ptVector, "f2 input for distortion"},
};

const TSourceIds kVSRCIds = {.Dc = vsrcDc,
                             .AcVector = vsrcAc,
                             .AcMagnitude = vsrcAcMag,
                             .AcPhase = vsrcAcPhase,
                             .Distortion1 = vsrcDistof1,
                             .Distortion2 = vsrcDistof2,
                             .Coefficients = vsrcCoeffs,
                             .FunctionType = vsrcFunction,
                             .Order = vsrcOrder,
                             .AcReal = vsrcAcReal,
                             .AcImag = vsrcAcImag};

// Asked by the circuit for the highest source frequency; no keyword.
constexpr int32_t kSineFrequency = 10000;

bool InAcJob(TAbstractCircuit* circuit) { return devkit::InJob(circuit, jtAC); }
}  // namespace

int32_t TVSRCinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  return SetSourceParam(kVSRCIds, id, value);
}

int32_t TVSRCinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                int32_t) {
  const double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  const double* irhs = circuit ? circuit->GetIrhsOld() : nullptr;
  // This is 0 until MakeBranch has run.
  int32_t branch = Node3;
  // The ids listed in kVSRCIds are tried here, so the switch below sees those the shared code did
  // not answer.
  if (AskSourceParam(kVSRCIds, id, value)) return rcOk;
  switch (id) {
    case vsrcAc: {
      auto vector = std::make_unique<TRealVectorValue>();
      vector->AppendReal(AcMagnitude->AsReal());
      vector->AppendReal(AcPhase->AsReal());
      value = std::move(vector);
      return rcOk;
    }
    case vsrcPosNode: value = std::make_unique<TIntegerValue>(Node1); return rcOk;
    case vsrcNegNode: value = std::make_unique<TIntegerValue>(Node2); return rcOk;
    case vsrcI:
      // In an AC job the current is a phasor, its real part in rhs and its imaginary part in irhs
      // at the same index.
      if (InAcJob(circuit)) value = std::make_unique<TComplexValue>(At(rhs, branch), At(irhs, branch));
      else value = std::make_unique<TRealValue>(At(rhs, branch));
      return rcOk;
    case vsrcP: {
      // The minus signs below turn absorbed power into delivered power: 5 V across the source with
      // a branch current of -1 A answers +5 W.
      double vr = Difference(rhs, Node1, Node2), ir = At(rhs, branch);
      if (InAcJob(circuit)) {
        double vi = Difference(irhs, Node1, Node2), ii = At(irhs, branch);
        // The plain complex product of voltage and current, negated, with no conjugate taken: v =
        // j and i = j give -(j·j) = 1.
        value = std::make_unique<TComplexValue>(-(vr * ir - vi * ii), -(vr * ii + vi * ir));
      } else {
        value = std::make_unique<TRealValue>(-vr * ir);
      }
      return rcOk;
    }
    case vsrcZ: {
      double vr = Difference(rhs, Node1, Node2), vi = Difference(irhs, Node1, Node2);
      double ir = At(rhs, branch), ii = At(irhs, branch);
      // Dividing v by i is done as v times the conjugate of i over |i|². With v = 10 and i = 2j, d
      // is 4, the real part 0 and the imaginary part -20 / 4 = -5.
      double d = ir * ir + ii * ii;
      // Without current the division would be by zero; with this divisor the complex form answers
      // 0 and the real one |v| / 1e32.
      if (d == 0.0) d = 1e64;
      if (InAcJob(circuit)) value = std::make_unique<TComplexValue>((vr * ir + vi * ii) / d, (vi * ir - vr * ii) / d);
      else value = std::make_unique<TRealValue>(std::sqrt((vr * vr + vi * vi) / d));
      return rcOk;
    }
    case kSineFrequency:
      // A source without a sine function refuses the question, so the caller can tell it apart
      // from a frequency of 0.
      if (Function.Type != sfSin) return rcBadParameter;
      // The frequency is the third coefficient. When it is absent or 0, one period over the whole
      // run is assumed: a final time of 1 ms answers 1000, and an unknown or zero final time
      // answers 0.
      if (Function.Order() >= 3 && Function.Coefficient(2) != 0.0) value = Function.Coefficients[2]->Clone();
      else
        value = std::make_unique<TRealValue>(circuit && circuit->GetFinalTime() != 0.0 ? 1.0 / circuit->GetFinalTime()
                                                                                       : 0.0);
      return rcOk;
    default: return rcBadParameter;
  }
}

// Setup, PzSetup and FindBranch each call this, in whatever order they come. A nonzero Node3 makes
// repeated calls harmless, so one source keeps one branch number.
int32_t TVSRCinstance::MakeBranch(TAbstractCircuit* circuit) {
  if (Node3 != 0) return rcOk;
  TNode* node = nullptr;
  int32_t code = MakeCurrentNode(circuit, node, Name, "branch");
  // A branch already named (made by an earlier setup) is the same branch.
  if (code != rcOk && !(code == rcAlreadyExists && node)) return code;
  Node3 = node->Number;
  return rcOk;
}

TVSRCinfo::TVSRCinfo() {
  Name = "Vsource";
  Description = "Independent voltage source";
  SetTerminals(kVSRCTerminalNames);
  SetInstanceParams(kVSRCInstanceParams);
  Flags = dfStandardDevice;
}

int32_t TVSRCinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                         TAbstractCircuit* circuit) {
  return ForEachSource<TVSRCinstance>(models, [&](TVSRCinstance* v) {
    // Both ends on one node: no current through it can be found.
    if (v->GetNode1() == v->GetNode2())
      throw EFatalError::CreateFmt(v->GetLineNumber(), "Voltage source %s is shorted: both terminals on node %s",
                                   v->GetName(), circuit->GetNodeName(v->GetNode1()).c_str());
    // The branch number must be known before Fetch, which uses it as a row and a column.
    if (int32_t code = v->MakeBranch(circuit)) return code;
    return v->Stamp.Fetch(matrix, v->GetNode1(), v->GetNode2(), v->GetNode3()) ? rcOk : rcOutOfMemory;
  });
}

int32_t TVSRCinfo::PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                           TAbstractCircuit* circuit) {
  return ForEachSource<TVSRCinstance>(models, [&](TVSRCinstance* v) {
    if (int32_t code = v->MakeBranch(circuit)) return code;
    // The diagonal element of the branch is fetched as well, because PzLoad may open a source; the
    // plain Setup has no such case.
    return v->Stamp.FetchWithDiagonal(matrix, v->GetNode1(), v->GetNode2(), v->GetNode3()) ? rcOk : rcOutOfMemory;
  });
}

int32_t TVSRCinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  return ForEachSource<TVSRCinstance>(models, [](TVSRCinstance* v) {
    v->UpdateTemperature("%s: no DC value, transient time 0 value used", "%s: has no value, DC 0 assumed");
    return rcOk;
  });
}

int32_t TVSRCinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  double* rhs = circuit->GetRhs();
  double* irhs = circuit->GetIrhs();
  // The branch stamps are all a constant part; the value goes to the right-hand side.
  const int32_t part = circuit->GetLoadPart();
  return ForEachSource<TVSRCinstance>(models, [&](TVSRCinstance* v) {
    // A full load does both halves in one call. When the load is split, the lpConstantStamps pass
    // writes the matrix and stops, and the lpRest pass skips the matrix and adds the right-hand
    // side, so neither half is entered twice.
    if (part != lpRest) v->Stamp.Load();
    if (part == lpConstantStamps) return rcOk;
    int32_t branch = v->GetNode3();
    // The choice is made for each source on each load, so sources in one circuit may differ in
    // which value they give.
    if (v->LoadsAcValue(circuit)) {
      rhs[branch] += v->GetAcReal();
      // The imaginary vector may be missing here, unlike in AcLoad, where it is used without a
      // test.
      if (irhs) irhs[branch] += v->GetAcImag();
    } else {
      rhs[branch] += v->LoadValue(circuit);
    }
    return rcOk;
  });
}

int32_t TVSRCinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  double* rhs = circuit->GetRhs();
  double* irhs = circuit->GetIrhs();
  return ForEachSource<TVSRCinstance>(models, [&](TVSRCinstance* v) {
    // The load is not split here: stamps and phasor go in together. A source whose phasor is 0
    // still writes its branch row, which then forces v(V+) - v(V-) = 0 and makes it a short for
    // the small signal.
    v->Stamp.Load();
    rhs[v->GetNode3()] += v->GetAcReal();
    irhs[v->GetNode3()] += v->GetAcImag();
    return rcOk;
  });
}

int32_t TVSRCinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex&) {
  // The excitation (the source with an AC value) is opened; every other
  // source is a short.
  return ForEachSource<TVSRCinstance>(models, [](TVSRCinstance* v) {
    // Neither stamp depends on the complex frequency, so that argument goes unread.
    if (v->GetAcGiven()) v->Stamp.LoadOpen();
    else v->Stamp.Load();
    return rcOk;
  });
}

int32_t TVSRCinfo::Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachSource<TVSRCinstance>(models, [&](TVSRCinstance* v) { return v->AcceptTimePoint(circuit); });
}

int32_t TVSRCinfo::FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) {
  if (!name) return 0;
  int32_t branch = 0;
  ForEachSource<TVSRCinstance>(models, [&](TVSRCinstance* v) {
    // Equal pointers settle the match without reading the text; otherwise the characters are
    // compared, with case counting. Returning 0 lets the walk go on.
    if (!v->GetName() || (v->GetName() != name && std::strcmp(v->GetName(), name) != 0)) return 0;
    // A device set up before this source can ask for its branch, so it is made on demand. If that
    // fails, branch stays 0, the same answer as for a name not found.
    if (v->MakeBranch(circuit) == 0) branch = v->GetNode3();
    return 1;  // the first instance of that name answers
  });
  return branch;
}
