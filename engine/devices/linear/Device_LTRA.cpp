/*
 * Models a lossy line between two ports, with both port currents as extra unknowns. Setup fills in
 * missing options, sorts each model into a line case by which of R, L, G and C are nonzero, and
 * creates the branches and matrix elements. Temperature then derives the case's constants and
 * empties the histories, so it must follow Setup and precede the loads. Load stamps the DC
 * equations itself and passes other modes to the transient routine, while AcLoad stamps the exact
 * two-port at one frequency. Accept and Trunc forward to free functions that do the time-domain
 * work.
 */
#include "Device_LTRA.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "DeviceNodes.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TFrontEndOps.h"
#include "TValue.h"

using namespace devkit;

namespace {
// The order fixes the meaning of Node1 to Node4, on which Equation and AskParam rely.
const char* const kTerminalNames[] = {"P1+", "P1-", "P2+", "P2-"};

enum TLTRAparam : int32_t {
  ltraV1 = 6,
  ltraI1,
  ltraV2,
  ltraI2,
  ltraIc,
  // These four must stay consecutive and in terminal order, because AskParam turns an id into an
  // array index by subtraction.
  ltraPosNode1 = 13,
  ltraNegNode1,
  ltraPosNode2,
  ltraNegNode2
};

const uint32_t kAcValue = ptReal | ptAsk | ptSet | ptAc | ptUninteresting;
const uint32_t kNode = ptInteger | ptAsk | ptUninteresting;
const uint32_t kOption = ptFlag | ptAsk | ptSet | ptUninteresting;

const TParameterDescriptor kInstanceParams[] = {
    {"v1", ltraV1, kAcValue, "Initial voltage at end 1"},
    {"v2", ltraV2, kAcValue, "Initial voltage at end 2"},
    {"i1", ltraI1, kAcValue, "Initial current at end 1"},
    {"i2", ltraI2, kAcValue, "Initial current at end 2"},
    {"ic", ltraIc, ptReal | ptSet | ptVector, "Initial condition vector:v1,i1,v2,i2"},
    {"pos_node1", ltraPosNode1, kNode, "Positive node of end 1 of t-line"},
    {"neg_node1", ltraNegNode1, kNode, "Negative node of end 1 of t.line"},
    {"pos_node2", ltraPosNode2, kNode, "Positive node of end 2 of t-line"},
    {"neg_node2", ltraNegNode2, kNode, "Negative node of end 2 of t-line"},
};

const TParameterDescriptor kModelParams[] = {
    {"ltra", ltraModelFlag, ptFlag | ptAsk | ptSet, "LTRA model"},
    {"r", ltraR, ptReal | ptAsk | ptSet | ptUninteresting, "Resistance per metre"},
    {"l", ltraL, kAcValue, "Inductance per metre"},
    {"g", ltraG, ptReal | ptAsk | ptSet | ptRedundant, "Conductance per metre"},
    {"c", ltraC, kAcValue, "Capacitance per metre"},
    {"len", ltraLen, ptReal | ptAsk | ptSet | ptUninteresting, "length of line"},
    {"rel", ltraRel, ptReal | ptAsk, "Rel. rate of change of deriv. for bkpt"},
    {"abs", ltraAbs, ptReal | ptAsk, "Abs. rate of change of deriv. for bkpt"},
    {"nocontrol", ltraNoControl, kOption, "No timestep control"},
    {"steplimit", ltraStepLimit, kOption, "always limit timestep to 0.8*(delay of line)"},
    {"nosteplimit", ltraNoStepLimit, kOption, "don't always limit timestep to 0.8*(delay of line)"},
    {"lininterp", ltraLinInterp, kOption, "use linear interpolation"},
    {"quadinterp", ltraQuadInterp, kOption, "use quadratic interpolation"},
    {"mixedinterp", ltraMixedInterp, kOption, "use linear interpolation if quadratic results look unacceptable"},
    {"truncnr", ltraTruncNR, kOption, "use N-R iterations for step calculation in LTRAtrunc"},
    {"truncdontcut", ltraTruncDontCut, kOption, "don't limit timestep to keep impulse response calculation errors low"},
    {"compactrel", ltraCompactRel, kAcValue, "special reltol for straight line checking"},
    {"compactabs", ltraCompactAbs, kAcValue, "special abstol for straight line checking"},
};

// The parameters held as given values. One row here serves both setting and asking, as both
// methods search this table before their switch.
const TFieldRow<TLTRAmodel> kModelHeld[] = {
    {ltraR, &TLTRAmodel::R}, {ltraL, &TLTRAmodel::L},     {ltraG, &TLTRAmodel::G},
    {ltraC, &TLTRAmodel::C}, {ltraLen, &TLTRAmodel::Len},
};

// The same scheme for the initial conditions, each settable by its own keyword or through the "ic"
// vector.
const TFieldRow<TLTRAinstance> kInstanceHeld[] = {
    {ltraV1, &TLTRAinstance::V1ic},
    {ltraI1, &TLTRAinstance::I1ic},
    {ltraV2, &TLTRAinstance::V2ic},
    {ltraI2, &TLTRAinstance::I2ic},
};

// The equations an element joins, by the role they play in the line.
enum TTerm { tPos1, tNeg1, tPos2, tNeg2, tBr1, tBr2 };
struct TElementRow {
  TTerm Row, Column;
};
// Row i says where Elements[i] sits, so the order must match the le constants. The first twelve
// entries belong to the two branch equations, the next four carry the port currents into the node
// equations, and the last four are node diagonals, to which the DC and AC stamps here add nothing.
const TElementRow kElementRows[leElementCount] = {
    {tBr1, tPos1}, {tBr1, tNeg1}, {tBr1, tPos2},  {tBr1, tNeg2},  {tBr1, tBr1},   {tBr1, tBr2},   {tBr2, tPos1},
    {tBr2, tNeg1}, {tBr2, tPos2}, {tBr2, tNeg2},  {tBr2, tBr1},   {tBr2, tBr2},   {tPos1, tBr1},  {tNeg1, tBr1},
    {tPos2, tBr2}, {tNeg2, tBr2}, {tPos1, tPos1}, {tNeg1, tNeg1}, {tPos2, tPos2}, {tNeg2, tNeg2},
};

// The array follows the order of TTerm; a term added there needs its equation at the same place
// here.
int32_t Equation(const TLTRAinstance* t, TTerm term) {
  const int32_t equations[] = {t->GetNode1(), t->GetNode2(), t->GetNode3(), t->GetNode4(), t->Br1, t->Br2};
  return equations[term];
}

// A null entry stays null through the cast, which is why the loops test the result before using
// it.
TLTRAmodel* AsModel(const std::unique_ptr<TAbstractDeviceModel>& model) {
  return static_cast<TLTRAmodel*>(model.get());
}

void Report(int severity, const TLTRAmodel* m, const char* what) {
  ReportDeviceMessage(severity, std::string(m->GetName() ? m->GetName() : "") + what);
}

// The line case of a model's values; 0 with its message for the refused ones.
int32_t ChooseCase(const TLTRAmodel* m) {
  // The test is against exact zero, so even a tiny resistance makes an LC line an RLC line.
  const bool r = m->R.Real() != 0.0, l = m->L.Real() != 0.0, g = m->G.Real() != 0.0, c = m->C.Real() != 0.0;
  if (!r && !g && c && l) return ltraCaseLC;
  if (r && !g && c && l) return ltraCaseRLC;
  if (r && !g && c && !l) return ltraCaseRC;
  if (r && !g && !c && l) {
    Report(ErrFatal, m, ": RL line not supported yet");
    return ltraNoCase;
  }
  // G is accepted just together with R and without C and L; with either of those it is refused
  // below.
  if (r && g && !c && !l) return ltraCaseRG;
  if (g && (c || l)) {
    Report(ErrFatal, m, ": Nonzero G (except RG) line not supported yet");
    return ltraNoCase;
  }
  // What is left has at most one nonzero value, for example a resistance alone.
  Report(ErrFatal, m, ": At least two of R,L,G,C must be specified and nonzero");
  return ltraNoCase;
}

void Add(TMatrixElement* e, std::complex<double> v) {
  e->Real += v.real();
  e->Imag += v.imag();
}

// The DC stamps of the LC, RLC and RC lines: equal and opposite port
// currents and V(P1+) - V(P2+) = r·len·i1.
void LoadDcSeries(const TLTRAmodel* m, TLTRAinstance* t) {
  // Row Br1 reads i1 + i2 = 0 and row Br2 reads V(P1+) - V(P2+) - r·len·i1 = 0. With r = 0.1, len
  // = 10 and i1 = 2 the drop is 2 V; on an LC line r is 0 and the two ends are at the same
  // voltage.
  TMatrixElement* const* e = t->Elements;
  e[lePos1Br1]->Real += 1.0;
  e[leNeg1Br1]->Real -= 1.0;
  e[lePos2Br2]->Real += 1.0;
  e[leNeg2Br2]->Real -= 1.0;
  e[leBr1Br1]->Real += 1.0;
  e[leBr1Br2]->Real += 1.0;
  e[leBr2Pos1]->Real += 1.0;
  e[leBr2Pos2]->Real -= 1.0;
  e[leBr2Br1]->Real -= m->R.Real() * m->Len.Real();
}

}  // namespace

// With v1 and v2 the port voltages, row Br1 reads v1 - cosh·v2 + (1 + gmin)·series·i2 = 0 and row
// Br2 reads i1 + cosh·i2 - (1 + gmin)·shunt·v2 = 0. The three terms come from the model, so
// ComputeRgTerms must have run first.
void LTRAloadRg(const TLTRAmodel* m, TLTRAinstance* t, double gmin) {
  TMatrixElement* const* e = t->Elements;
  e[leBr1Pos1]->Real += 1.0;
  e[leBr1Neg1]->Real -= 1.0;
  e[leBr1Pos2]->Real -= m->CoshTerm;
  e[leBr1Neg2]->Real += m->CoshTerm;
  e[leBr1Br2]->Real += (1.0 + gmin) * m->SeriesTerm;
  e[leBr2Br2]->Real += m->CoshTerm;
  e[leBr2Pos2]->Real -= (1.0 + gmin) * m->ShuntTerm;
  e[leBr2Neg2]->Real += (1.0 + gmin) * m->ShuntTerm;
  e[leBr2Br1]->Real += 1.0;
  e[lePos1Br1]->Real += 1.0;
  e[leNeg1Br1]->Real -= 1.0;
  e[lePos2Br2]->Real += 1.0;
  e[leNeg2Br2]->Real -= 1.0;
}

namespace {
// Evaluates the hyperbolic terms of a resistive line with leakage. For r = 4, g = 1 and len = 0.5,
// x is 1, so the cosh term is 1.543, the sinh 1.175, the series term 2·1.175 = 2.350 and the shunt
// term 0.5·1.175 = 0.588.
void ComputeRgTerms(TLTRAmodel* m) {
  const double r = m->R.Real(), g = m->G.Real(), len = m->Len.Real();
  const double x = len * std::sqrt(g * r);
  m->CoshTerm = (std::exp(x) + std::exp(-x)) / 2.0;
  const double s = (std::exp(x) - std::exp(-x)) / 2.0;
  // For a vanishing g the quotient r/g would blow up while s goes to 0. Their product tends to
  // r·len, which is used directly.
  m->SeriesTerm = g <= 1e-10 ? r * len : std::sqrt(r / g) * s;
  // The mirror case: for a vanishing r the product tends to g·len.
  m->ShuntTerm = r <= 1e-10 ? g * len : s * std::sqrt(g / r);
}
}  // namespace

// --- model and instance parameters

int32_t TLTRAmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (TGivenValue* held = FieldOfId(*this, kModelHeld, id)) return SetHeldParam(held, value);
  switch (id) {
    case ltraModelFlag: return rcOk;
    case ltraRel: Rel = value->AsReal(); return rcOk;
    case ltraAbs: Abs = value->AsReal(); return rcOk;
    case ltraNoControl: ControlMode = ltraNoControl; return rcOk;
    case ltraStepLimit:
    // Options of one group share a field that stores the id of the keyword itself, so the last one
    // set wins and the value passed with it is not read.
    case ltraNoStepLimit: StepLimitMode = id; return rcOk;
    case ltraLinInterp:
    case ltraQuadInterp:
    case ltraMixedInterp: InterpMode = id; return rcOk;
    case ltraCompactRel: CompactRel = value->AsReal(); return rcOk;
    case ltraCompactAbs: CompactAbs = value->AsReal(); return rcOk;
    case ltraTruncNR: TruncNR = true; return rcOk;
    case ltraTruncDontCut: TruncDontCut = true; return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TLTRAmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (TGivenValue* held = FieldOfId(*this, kModelHeld, id)) return AskHeldParam(held, value);
  auto integer = [&](int32_t n) {
    value = std::make_unique<TIntegerValue>(n);
    return rcOk;
  };
  auto real = [&](double x) {
    value = RealValue(x);
    return rcOk;
  };
  switch (id) {
    case ltraModelFlag: return integer(1);
    case ltraRel: return real(Rel);
    case ltraAbs: return real(Abs);
    case ltraNoControl: return integer(ControlMode);
    case ltraStepLimit:
    // Either keyword of the group answers the stored id, not a yes or no; the caller compares it
    // with the ids.
    case ltraNoStepLimit: return integer(StepLimitMode);
    case ltraLinInterp:
    case ltraQuadInterp:
    case ltraMixedInterp: return integer(InterpMode);
    case ltraCompactRel: return real(CompactRel);
    case ltraCompactAbs: return real(CompactAbs);
    case ltraTruncNR: return integer(TruncNR ? 1 : 0);
    case ltraTruncDontCut: return integer(TruncDontCut ? 1 : 0);
    default: return rcBadParameter;
  }
}

int32_t TLTRAinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (TGivenValue* held = FieldOfId(*this, kInstanceHeld, id)) return SetHeldParam(held, value);
  if (id != ltraIc) return rcBadParameter;
  const int count = value->Count();
  // The count is checked before anything is stored, so a refused vector leaves the old conditions
  // untouched.
  if (count < 1 || count > 4) return rcBadParameter;
  TGivenValue* targets[] = {&V1ic, &I1ic, &V2ic, &I2ic};
  // A short vector sets just the leading ones: two items 5 and 0.1 give V1ic = 5 and I1ic = 0.1
  // and leave end 2 as it was.
  for (int i = 0; i < count; ++i) targets[i]->Install(value->GetRealItem(i));
  return rcOk;
}

int32_t TLTRAinstance::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  if (TGivenValue* held = FieldOfId(*this, kInstanceHeld, id)) return AskHeldParam(held, value);
  const int32_t nodes[] = {Node1, Node2, Node3, Node4};
  // The range test guards the index below: id 15 gives index 2, the node of P2+.
  if (id < ltraPosNode1 || id > ltraNegNode2) return rcBadParameter;
  value = std::make_unique<TIntegerValue>(nodes[id - ltraPosNode1]);
  return rcOk;
}

// --- the descriptor

TLTRAinfo::TLTRAinfo() {
  Name = "LTRA";
  Description = "Lossy transmission line";
  SetTerminals(kTerminalNames);
  SetParamTables(kInstanceParams, kModelParams);
}

// The state counter is left unnamed because a line reserves no integration states; its past lives
// in the History of each instance.
int32_t TLTRAinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                         TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    TLTRAmodel* m = AsModel(entry);
    if (!m) continue;
    if (!m->R.Given) {
      Report(ErrWarning, m, ": lossy line series resistance not given, assumed zero");
      m->R.Install(0.0);
    }
    // A tolerance of 0 means not set, and the circuit's general tolerance takes its place.
    if (m->CompactRel == 0.0) m->CompactRel = circuit->GetRelTol();
    if (m->CompactAbs == 0.0) m->CompactAbs = circuit->GetAbsTol();
    // Mode 0 means no interpolation keyword was given; an explicit choice is kept even when the
    // circuit compacts its history.
    if (m->InterpMode == 0) {
      if (circuit->GetTryToCompact()) {
        m->InterpMode = ltraLinInterp;
        Report(ErrWarning, m, ": using linear interpolation because trytocompact option specified");
      } else {
        m->InterpMode = ltraQuadInterp;
      }
    }
    // Limiting the step is the default: everything but an explicit "nosteplimit" ends up as the
    // limit.
    if (m->StepLimitMode != ltraNoStepLimit) m->StepLimitMode = ltraStepLimit;
    m->ControlMode = ltraNoControl;
    if (!m->L.Given) {
      Report(ErrWarning, m, ": lossy line series inductance not given, assumed zero");
      m->L.Install(0.0);
    }
    if (!m->C.Given) {
      Report(ErrFatal, m, ": lossy line parallel capacitance not given, assumed zero");
      m->C.Install(0.0);
    }
    // A length of 0 would make the delay 0 and cut every step to nothing.
    if (!m->Len.Given || !(m->Len.Real() > 0.0)) {
      // The condition asks for not greater than 0, so a negative length and a NaN are refused
      // along with 0.
      Report(ErrFatal, m, ": lossy line length must be given");
      return rcBadParameter;
    }
    // Temperature and the loads branch on Case and refuse a model without a valid one, so it has
    // to be settled here.
    m->Case = ChooseCase(m);
    if (m->Case == ltraNoCase) return rcBadParameter;
    for (const auto& item : *m->GetInstances()) {
      auto* t = static_cast<TLTRAinstance*>(item.get());
      if (!t) continue;
      for (int32_t* branch : {&t->Br1, &t->Br2}) {
        // A branch that already has a number is kept, so a second setup does not create new
        // unknowns.
        if (*branch != 0) continue;
        TNode* node = nullptr;
        if (int32_t code = MakeVoltageNode(circuit, node, t->GetName(), branch == &t->Br1 ? "i1" : "i2")) return code;
        *branch = node->Number;
      }
      for (int32_t i = 0; i < leElementCount; ++i) {
        // The table supplies row and column for every element, so the loads can stamp through
        // stored pointers without searching the matrix.
        t->Elements[i] = matrix->GetElement(Equation(t, kElementRows[i].Row), Equation(t, kElementRows[i].Column));
        if (!t->Elements[i]) return rcOutOfMemory;
      }
    }
  }
  return rcOk;
}

int32_t TLTRAinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    TLTRAmodel* m = AsModel(entry);
    if (!m) continue;
    const double r = m->R.Real(), l = m->L.Real(), c = m->C.Real(), len = m->Len.Real();
    switch (m->Case) {
      case ltraCaseLC:
      case ltraCaseRLC:
        // For l = 250 nH, c = 100 pF and len = 2, the impedance is sqrt(2500) = 50 ohms and the
        // delay 2 · 5 ns = 10 ns.
        m->Z0 = std::sqrt(l / c);
        m->Y0 = 1.0 / m->Z0;
        m->Td = len * std::sqrt(l * c);
        // Without resistance a wave arrives at full height, and the decay terms below are not
        // needed.
        if (m->Case == ltraCaseLC) {
          m->Attenuation = 1.0;
          break;
        }
        // Continuing that example with r = 10: Beta is 10 / (2 · 250 nH) = 2e7, and over the 10 ns
        // delay the wave shrinks to exp(-0.2) = 0.819.
        m->Alpha = m->Beta = r / (2.0 * l);
        m->Attenuation = std::exp(-m->Beta * m->Td);
        if (m->Alpha > 0.0) {
          // With that attenuation the three offsets are -1, 0.181 and -0.819.
          m->Offset1 = -1.0;
          m->Offset2 = 1.0 - m->Attenuation;
          m->Offset3 = -m->Attenuation;
        } else {
          m->Offset1 = m->Offset2 = m->Offset3 = 0.0;
        }
        // Comes after the line constants above, since it is handed the line they describe. With
        // "truncdontcut" the response sets no limit and Cut is left alone.
        if (!m->TruncDontCut) m->Cut = ltra::ResponseCut(m->RlcLine(), m->CompactRel, m->CompactAbs);
        break;
      case ltraCaseRC:
        // Both quotients serve an RC line, which has no wave delay: COverR enters the admittance
        // in AcLoad, and Rclsqr is the line's total resistance times its total capacitance.
        m->COverR = c / r;
        m->Rclsqr = r * c * len * len;
        m->Offset1 = 0.0;
        m->Offset2 = 1.0;
        m->Offset3 = 0.0;
        m->Attenuation = 0.0;
        break;
      // The RG terms are computed in the DC load instead, by ComputeRgTerms.
      case ltraCaseRG: break;
      default: return rcBadParameter;
    }
    if (m->Case == ltraCaseRLC || m->Case == ltraCaseRC) {
      // Stored coefficients belong to the former constants and must not outlive them.
      m->C1.clear();
      m->C2.clear();
      m->C3.clear();
    }
    for (const auto& item : *m->GetInstances())
      if (auto* t = static_cast<TLTRAinstance*>(item.get())) t->History = TLTRAhistory();
  }
  return rcOk;
}

int32_t TLTRAinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  // Everything that is not a DC mode goes to the time-domain routine, for the whole list at once.
  if (!(circuit->GetMode() & MODEDC)) return LTRAtransientLoad(models, circuit);
  double* rhs = circuit->GetRhs();
  for (const auto& entry : *models) {
    TLTRAmodel* m = AsModel(entry);
    if (!m) continue;
    if (m->Case == ltraCaseRG) ComputeRgTerms(m);
    else if (m->Case < ltraCaseRLC || m->Case > ltraCaseLC) return rcBadParameter;
    for (const auto& item : *m->GetInstances()) {
      auto* t = static_cast<TLTRAinstance*>(item.get());
      if (!t) continue;
      if (m->Case == ltraCaseRG) LTRAloadRg(m, t, circuit->GetGmin());
      else LoadDcSeries(m, t);
      // In DC no wave is under way, so both inputs are 0 and the right-hand side stays as it is.
      t->Input1 = t->Input2 = 0.0;
      rhs[t->Br1] += t->Input1;
      rhs[t->Br2] += t->Input2;
    }
  }
  return rcOk;
}

int32_t TLTRAinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  using std::complex;
  const double omega = circuit->GetOmega();
  for (const auto& entry : *models) {
    TLTRAmodel* m = AsModel(entry);
    if (!m) continue;
    const double r = m->R.Real(), l = m->L.Real(), c = m->C.Real();
    complex<double> y0, gamma;
    switch (m->Case) {
      case ltraCaseRLC: {
        // Here z is the magnitude of r + jωl, and theta is how far its angle falls short of 90
        // degrees. The admittance sqrt(jωc / (r + jωl)) then has the angle theta/2: for r = ωl,
        // theta is 45 degrees and the admittance angle 22.5.
        const double theta = std::atan(r / (omega * l));
        const double z = std::sqrt(r * r + omega * omega * l * l);
        const double k = std::sqrt(omega * c / z);
        y0 = k * complex<double>(std::cos(theta / 2.0), std::sin(theta / 2.0));
        const double phase = std::numbers::pi / 2.0 - theta / 2.0;
        // The propagation constant sqrt((r + jωl)·jωc) has the magnitude sqrt(ωc·z), which is k·z,
        // and the angle 90 degrees less theta/2, or 67.5 in the same example.
        gamma = k * z * complex<double>(std::cos(phase), std::sin(phase));
        break;
      }
      case ltraCaseRC:
        // With l = 0 the admittance is sqrt(jωc/r), and the root of j is (1 + j)/sqrt(2), hence
        // the 2 under the root and the factor 1 + j.
        y0 = std::sqrt(omega * m->COverR / 2.0) * complex<double>(1.0, 1.0);
        gamma = std::sqrt(omega * r * c / 2.0) * complex<double>(1.0, 1.0);
        break;
      case ltraCaseLC:
        // Without loss the admittance is real and the propagation constant purely imaginary, so
        // the line shifts the phase and keeps the amplitude.
        y0 = m->Y0;
        gamma = complex<double>(0.0, omega * std::sqrt(l * c));
        break;
      case ltraCaseRG: {
        // The RG line is frequency independent: its DC two-port, once for
        // every model of the type.
        const uint32_t mode = circuit->GetMode();
        circuit->SetMode(mode | MODEDC);
        const int32_t code = Load(models, circuit);
        circuit->SetMode(mode);
        return code;
      }
      default: return rcBadParameter;
    }
    // The factor a wave picks up over the whole length. On a lossless line with 10 ns delay at 25
    // MHz it is -j, a quarter period of lag.
    const complex<double> e = std::exp(-gamma * m->Len.Real()), y0e = y0 * e;
    for (const auto& item : *m->GetInstances()) {
      auto* t = static_cast<TLTRAinstance*>(item.get());
      if (!t) continue;
      TMatrixElement* const* el = t->Elements;
      // Row Br1 states y0·v1 - i1 = e·(y0·v2 + i2): what leaves end 1 depends on what end 2 sent,
      // delayed and damped by e. Row Br2 is the same with the ends exchanged.
      Add(el[leBr1Pos1], y0);
      Add(el[leBr1Neg1], -y0);
      Add(el[leBr1Br1], -1.0);
      Add(el[leBr1Pos2], -y0e);
      Add(el[leBr1Neg2], y0e);
      Add(el[leBr1Br2], -e);
      Add(el[leBr2Pos2], y0);
      Add(el[leBr2Neg2], -y0);
      Add(el[leBr2Br2], -1.0);
      Add(el[leBr2Pos1], -y0e);
      Add(el[leBr2Neg1], y0e);
      Add(el[leBr2Br1], -e);
      // Each port current enters the equation of its positive node with +1 and that of its
      // negative node with -1, as in the DC stamps.
      Add(el[lePos1Br1], 1.0);
      Add(el[leNeg1Br1], -1.0);
      Add(el[lePos2Br2], 1.0);
      Add(el[leNeg2Br2], -1.0);
    }
  }
  return rcOk;
}

int32_t TLTRAinfo::Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return LTRAaccept(models, circuit);
}

// The step is passed by reference, so the line's limit reaches the caller through timeStep and the
// return value is left for the result code.
int32_t TLTRAinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  return LTRAtrunc(models, circuit, timeStep);
}
