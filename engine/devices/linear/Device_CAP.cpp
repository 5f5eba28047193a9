/*
 * Computes what a two-terminal capacitor contributes to the circuit equations. Setup reserves the
 * matrix elements and two state slots per instance, the charge and right after it the current;
 * Temperature then settles the capacitance through the form's UpdateCapacitance, and the loads and
 * queries read the result. Load turns the voltage into a charge, has the circuit integrate it and
 * stamps a conductance with a companion current, while AcLoad and PzLoad stamp an admittance
 * directly. For an expression capacitance AcLoad uses the value that an operating-point Load
 * stored, so that load has to come first.
 */
#include "Device_CAP.h"

#include <string>
#include <vector>

#include "EFatalError.h"
#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TAbstractMessageSink.h"
#include "TAbstractParseTree.h"
#include "TFrontEndOps.h"
#include "TValue.h"

using namespace devkit;

namespace {
const char* const kCAPTerminalNames[] = {"C+", "C-"};

const uint32_t kCAPReal = ptReal | ptAsk | ptSet;
const uint32_t kCAPSens = ptReal | ptAsk | ptUninteresting;

// Shared by both instance tables so that their sensitivity rows stay identical. The last row ends
// without a comma because each table writes its own after the macro.
#define CAP_SENS_ROWS                                                                                           \
  {"sens_dc", sensDc, kCAPSens, "dc sensitivity "}, {"sens_real", sensReal, kCAPSens, "real part of ac sensitivity"}, \
      {"sens_imag", sensImag, kCAPSens, "dc sens. & imag part of ac sens."},                                       \
      {"sens_mag", sensMag, kCAPSens, "sensitivity of ac magnitude"},                                              \
      {"sens_ph", sensPh, kCAPSens, "sensitivity of ac phase"}, {                                                  \
    "sens_cplx", sensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"                                \
  }

const TParameterDescriptor kCAPInstanceParams[] = {
    {"capacitance", capCapacitance, kCAPReal | ptPrincipal | ptAc, "Device capacitance"},
    {"ic", capIc, kCAPReal | ptAc | ptUninteresting, "Initial capacitor voltage"},
    {"w", capWidth, kCAPReal | ptAc | ptUninteresting, "Device width"},
    {"l", capLength, kCAPReal | ptAc | ptUninteresting, "Device length"},
    {"sens_cap", capSensCap, ptFlag | ptSet, "flag to request sens. WRT cap."},
    {"i", capCurrent, ptReal | ptAsk, "Device current"},
    {"p", capPower, ptReal | ptAsk, "Instantaneous device power"},
    CAP_SENS_ROWS,
};
// The ids are those of the other form, so the base class's Param, SetParam and AskParam serve both
// without knowing which table was used.
const TParameterDescriptor kPSpiceCAPInstanceParams[] = {
    {"capacitance", capCapacitance, kCAPReal | ptPrincipal | ptAc, "Device capacitance"},
    {"ic", capIc, kCAPReal | ptAc | ptUninteresting, "Initial capacitor voltage"},
    {"sens_cap", capSensCap, ptFlag | ptSet, "flag to request sens. WRT cap."},
    {"i", capCurrent, ptReal | ptAsk, "Device current"},
    {"p", capPower, ptReal | ptAsk, "Instantaneous device power"},
    CAP_SENS_ROWS,
};
#undef CAP_SENS_ROWS

const TParameterDescriptor kCAPModelParams[] = {
    {"cj", capCj, kCAPReal | ptAc, "Bottom Capacitance per area"},
    {"cjsw", capCjsw, kCAPReal | ptAc, "Sidewall capacitance per meter"},
    {"defw", capDefw, kCAPReal | ptNonsense, "Default width"},
    {"c", capModelFlag, ptFlag | ptSet, "Capacitor model"},
    {"narrow", capNarrow, kCAPReal | ptAc, "width correction factor"},
};
const TParameterDescriptor kPSpiceCAPModelParams[] = {
    {"c", psScale, kCAPReal | ptSetQuery, "Capacitance multiplier"},
    {"tc1", psTc1, kCAPReal | ptSetQuery, "Linear temperature coefficient"},
    {"tc2", psTc2, kCAPReal | ptOrQuery, "Quadratic temperature coefficient"},
    {"vc1", psCoefficient1, kCAPReal | ptSetQuery, "Linear voltage coefficient"},
    {"vc2", psCoefficient2, kCAPReal | ptOrQuery, "Quadratic voltage coefficient"},
    {"cap", psModelFlag, ptFlag | ptSet, "PSpice Capacitor model"},
};

// Only ids with a stored value appear in these tables. The flag, the current and the power are
// handled by code in SetParam and AskParam.
const TFieldRow<TCapBaseInstance> kCapBaseValues[] = {{capCapacitance, &TCapBaseInstance::Capacitance},
                                                      {capIc, &TCapBaseInstance::InitialCondition}};
const TFieldRow<TCAPinstance> kCAPGeometry[] = {{capWidth, &TCAPinstance::Width}, {capLength, &TCAPinstance::Length}};
const TFieldRow<TCAPmodel> kCAPModelValues[] = {
    {capCj, &TCAPmodel::Cj}, {capCjsw, &TCAPmodel::Cjsw}, {capDefw, &TCAPmodel::Defw}, {capNarrow, &TCAPmodel::Narrow}};

// The voltage the capacitor sees now: its initial condition where that
// applies, else the previous solution.
double Voltage(TCapBaseInstance* c, TAbstractCircuit* circuit) {
  if (UsesInitialCondition(circuit->GetMode())) return c->InitialCondition.Real();
  return Difference(circuit->GetRhsOld(), c->GetNode1(), c->GetNode2());
}
// An expression capacitance at the operating point, from the previous
// solution at its branches and nodes and the circuit's variables by name;
// false when the expression cannot be evaluated. A name the circuit does
// not know ends the run.
bool SmallSignalValue(TCapBaseInstance* c, TAbstractCircuit* circuit, double& value) {
  // Without a parse tree there is nothing to evaluate, and the caller keeps the value it had.
  TAbstractParseTree* tree = c->Capacitance->AsParseTree();
  TAbstractValueList* variables = tree ? tree->Variables() : nullptr;
  if (!tree) return false;
  const int count = variables ? variables->Count() : 0;
  // One slot per variable, in the order of the tree's variable list. The evaluator also fills the
  // derivatives, which are dropped here since only the value serves as the capacitance.
  std::vector<double> values(static_cast<std::size_t>(count)), derivatives(values.size());
  const double* rhsOld = circuit->GetRhsOld();
  for (int i = 0; i < count; ++i) {
    TAbstractValue* v = variables->Get(i);
    double& out = values[static_cast<std::size_t>(i)];
    if (v->GetKind() == vkUid) {
      // Branch currents lie in the same solution vector as the node voltages, so the branch number
      // indexes it directly.
      out = At(rhsOld, circuit->FindBranch(v->AsUid()));
    } else if (v->GetKind() == vkNode) {
      out = v->AsNode() ? At(rhsOld, v->AsNode()->Number) : 0.0;
    } else {
      std::string name;
      v->AsString(name);
      bool found = false;
      out = circuit->GetVariableValue(name.c_str(), found);
      // The message names the unknown variable and the exception names the device; both carry the
      // line of the expression.
      if (!found) {
        const int line = tree->GetLineNumber();
        EngineMessages().AddHostMessage(mkError, "Error: Unknown variable " + name, line);
        throw EFatalError::CreateFmt(line, "Cannot evaluate device equation for %s", NameOf(c));
      }
    }
  }
  return tree->EvalWithDerivatives(value, values.data(), derivatives.data(), circuit->GetGmin()) == 0;
}
}  // namespace

// --- instances

TGivenValue* TCapBaseInstance::Param(int32_t id) { return FieldOfId(*this, kCapBaseValues, id); }

// The sensitivity flag is a plain integer and not a held value, so it is taken before Param, which
// has no field for its id.
int32_t TCapBaseInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (id == capSensCap) {
    SenParamNumber = value->AsInteger();
    return rcOk;
  }
  return SetHeldParam(Param(id), value);
}

// Tries the held values first, then the sensitivity rows, and only then computes current or power
// from the solution. An id that fits none of these gives rcBadParameter.
int32_t TCapBaseInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                   int32_t) {
  if (AskHeldParam(Param(id), value) == rcOk) return rcOk;
  if (IsSensitivityRow(id)) return AskSensitivity(circuit);
  switch (id) {
    case capCurrent:
    case capPower: {
      // Without a circuit there is no solution to read, so both quantities are reported as a real
      // 0.
      if (!circuit) {
        value = RealValue(0.0);
        return rcOk;
      }
      double vr = Difference(circuit->GetRhsOld(), Node1, Node2);
      // In AC the voltage is the phasor vr + j·vi and the current follows from the admittance, not
      // from the state. With C = 1e-6, ω = 1000, vr = 2 and vi = 0, y is 1e-3, the current is
      // j·2e-3 and the power, the plain product of the two, is j·4e-3.
      if (InJob(circuit, jtAC)) {
        double vi = Difference(circuit->GetIrhsOld(), Node1, Node2);
        double y = circuit->GetOmega() * Capacitance.Real();
        double ir = -y * vi, ii = y * vr;  // j·ω·C·ΔV
        if (id == capCurrent) value = std::make_unique<TComplexValue>(ir, ii);
        else value = std::make_unique<TComplexValue>(vr * ir - vi * ii, vr * ii + vi * ir);
        return rcOk;
      }
      double current = 0.0;
      // The slot after the charge holds an integrated current only once a transient is past its
      // operating point. In other cases current and power are both 0.
      if (InJob(circuit, jtTransient) && !(circuit->GetMode() & MODETRANOP) && circuit->GetState(0))
        current = circuit->GetState(0)[StateIndex + 1];
      else vr = 0.0;
      value = RealValue(id == capCurrent ? current : vr * current);
      return rcOk;
    }
    default: return rcBadParameter;
  }
}

// Width and length live in this class, so they are looked up first; other ids fall through to the
// base.
TGivenValue* TCAPinstance::Param(int32_t id) {
  if (TGivenValue* own = FieldOfId(*this, kCAPGeometry, id)) return own;
  return TCapBaseInstance::Param(id);
}

// NominalCapacitance starts as a real 0, so it points to a value even before a capacitance is set.
TPSpiceCAPinstance::TPSpiceCAPinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TCapBaseInstance(model, lineNumber), NominalCapacitance(RealValue(0.0)) {}

int32_t TPSpiceCAPinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  int32_t code = TCapBaseInstance::SetParam(id, value, select);
  // A separate clone is kept once the base has accepted the value, because UpdateCapacitance later
  // overwrites Capacitance with the scaled result.
  if (code == 0 && id == capCapacitance) NominalCapacitance = value->Clone();
  return code;
}

// --- models

TGivenValue* TCAPmodel::Param(int32_t id) { return FieldOfId(*this, kCAPModelValues, id); }

int32_t TCAPmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  // The flag row is accepted but stores nothing; it has no field in the value table.
  if (id == capModelFlag) return rcOk;
  return SetHeldParam(Param(id), value);
}

int32_t TCAPmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskHeldParam(Param(id), value);
}

// --- the shared descriptor

TCapBaseInfo::TCapBaseInfo() { SetTerminals(kCAPTerminalNames); }

int32_t TCapBaseInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                            TAbstractCircuit*) {
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    if (!c->Stamp.Fetch(matrix, c->GetNode1(), c->GetNode2())) return rcOutOfMemory;
    c->SetStateIndex(stateCount);
    // The charge sits at the state index and its current one above. With stateCount at 10 this
    // capacitor takes slots 10 and 11 and the next one starts at 12.
    stateCount += 2;
    return rcOk;
  });
}

// Must run before the loads, which read Capacitance without knowing how the form derived it.
int32_t TCapBaseInfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel* model, TCapBaseInstance* c) {
    UpdateCapacitance(model, c, circuit);
    return rcOk;
  });
}

int32_t TCapBaseInfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  return TruncateStates<TCapBaseInstance>(models, circuit, timeStep, {0});
}

int32_t TCapBaseInfo::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    // An initial condition that was given is kept; otherwise the node voltage difference found in
    // the right-hand side vector takes its place.
    if (!c->InitialCondition.Given) c->InitialCondition.Install(Difference(rhs, c->GetNode1(), c->GetNode2()));
    return rcOk;
  });
}

int32_t TCapBaseInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  if (mode & MODEACOP) {
    // The small-signal capacitance of an expression is its value at the
    // operating point; nothing is stamped in this mode.
    return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
      double value = 0.0;
      // The expression is evaluated on each load in this mode, but the result is stored only under
      // MODEINITSMSIG. If the evaluation fails, the earlier value stays.
      if (c->Capacitance.Kind() == vkParseTree && SmallSignalValue(c, circuit, value) && (mode & MODEINITSMSIG))
        c->SmallSignalCapacitance = value;
      return rcOk;
    });
  }
  if (!(mode & (MODETRAN | MODEAC | MODETRANOP))) return rcOk;  // open in DC
  // At one step and order a plain capacitance stamps the same conductance
  // (as the integration gives it); its charge and current follow the iterate.
  const int32_t part = circuit->GetLoadPart();
  if (part == lpConstantStamps) {
    const double ag0 = circuit->GetAg(0);
    return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
      // An expression capacitance has no constant stamp, so the circuit is told that the stamps
      // vary and nothing is loaded here.
      if (c->Capacitance.Kind() == vkParseTree) {
        circuit->SetStampsVary();
      } else {
        // Recorded so that the lpRest loads compute the charge with the same capacitance as this
        // stamp. With ag0 = 2e6 and 1e-9 F the conductance is 2e-3.
        c->HeldCapacitance = c->Capacitance.Real();
        c->Stamp.Load(ag0 * c->HeldCapacitance);
      }
      return rcOk;
    });
  }
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* rhs = circuit->GetRhs();
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    const int32_t q = c->GetStateIndex();
    // An lpRest load relies on an earlier lpConstantStamps load, the one place that sets
    // HeldCapacitance.
    const double capacitance = part == lpRest ? c->HeldCapacitance : c->Capacitance.Real();
    const double v = Voltage(c, circuit);
    if (!(mode & (MODETRAN | MODEAC))) {
      s0[q] = capacitance * v;  // the transient operating point only stores the charge
      return rcOk;
    }
    // The prediction starts from the previous time point's charge instead of one computed from the
    // voltage.
    if (mode & MODEINITPRED) {
      s0[q] = s1[q];
    } else {
      s0[q] = capacitance * v;
      // The first transient step has no history, so the previous charge is set equal to the
      // present one and the change between them is zero.
      if (mode & MODEINITTRAN) s1[q] = s0[q];
    }
    double geq = 0.0, ceq = 0.0;
    // IntegrateState is tried first; when it returns false, Integrate does the work and can fail
    // with a code. Both read the charge at q, so it must be stored before this point.
    if (!circuit->IntegrateState(geq, ceq, q, capacitance))
      if (int32_t code = circuit->Integrate(geq, ceq, q, capacitance)) return code;
    // The current is copied into the history only now, since the integration has to produce it
    // first.
    if (mode & MODEINITTRAN) s1[q + 1] = s0[q + 1];
    // Under lpRest the conductance is already in the matrix from the constant stamps; loading it
    // again would count it twice.
    if (part != lpRest) c->Stamp.Load(geq);
    // The capacitor current geq·v + ceq leaves the first node and enters the second. Its constant
    // part moves to the right-hand side, hence the opposite signs.
    rhs[c->GetNode1()] -= ceq;
    rhs[c->GetNode2()] += ceq;
    return rcOk;
  });
}

int32_t TCapBaseInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double omega = circuit->GetOmega();
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    // The loads never write an expression's value into Capacitance, so its operating-point value
    // comes from the separate field.
    double capacitance =
        c->Capacitance.Kind() == vkParseTree ? c->SmallSignalCapacitance : c->Capacitance.Real();
    c->Stamp.LoadComplex(0.0, omega * capacitance);
    return rcOk;
  });
}

int32_t TCapBaseInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex& s) {
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    double capacitance = c->Capacitance.Real();
    // The admittance is s·C with a complex s. For C = 1e-6 and s = -1000 + j·2000 the stamp is
    // -1e-3 + j·2e-3.
    c->Stamp.LoadComplex(capacitance * s.Real, capacitance * s.Imag);
    return rcOk;
  });
}

// --- "Capacitor"

TCAPinfo::TCAPinfo() {
  Name = "Capacitor";
  Description = "Fixed capacitor";
  SetParamTables(kCAPInstanceParams, kCAPModelParams);
}

void TCAPinfo::UpdateCapacitance(TAbstractDeviceModel* model, TCapBaseInstance* instance, TAbstractCircuit*) {
  auto* m = static_cast<TCAPmodel*>(model);
  auto* c = static_cast<TCAPinstance*>(instance);
  // The model's default width is filled in even when the capacitance was given and the geometry
  // goes unused.
  if (!c->Width.Given) c->Width.CopyFrom(m->Defw);
  if (c->Capacitance.Given) return;
  double narrow = m->Narrow.Real();
  double w = c->Width.Real() - narrow, l = c->Length.Real() - narrow;
  // Area term plus perimeter term, with narrow taken off both dimensions. For w = 1e-5, l = 2e-5,
  // narrow = 0, Cj = 1e-4 and Cjsw = 1e-10 this is 2e-14 + 6e-15 = 2.6e-14 F.
  c->Capacitance.Store(m->Cj.Real() * w * l + 2.0 * m->Cjsw.Real() * (l + w));
}

// --- "PSpice Capacitor"

TPSpiceCAPinfo::TPSpiceCAPinfo() {
  Name = "PSpice Capacitor";
  Description = "Capacitors";
  SetParamTables(kPSpiceCAPInstanceParams, kPSpiceCAPModelParams);
}

void TPSpiceCAPinfo::UpdateCapacitance(TAbstractDeviceModel* model, TCapBaseInstance* instance,
                                       TAbstractCircuit* circuit) {
  auto* m = static_cast<TPSpiceCAPmodel*>(model);
  auto* c = static_cast<TPSpiceCAPinstance*>(instance);
  if (!c->Capacitance.Given) {
    ReportDeviceMessage(ErrWarning, std::string(NameOf(c)) + ": capacitance=0, set to 1pF");
    c->NominalCapacitance = RealValue(1e-12);
    // Marking the substitute as given keeps later Temperature calls from warning again.
    c->Capacitance.Given = 1;
  }
  // The voltage factor is taken from the voltage at this moment; the loads do not refresh it as
  // the solution moves.
  double v = Voltage(c, circuit);
  double dt = circuit->GetTemp() - circuit->GetNomTemp();
  c->Capacitance.Install(Read(c->NominalCapacitance) * m->Factor(v, dt));
}
