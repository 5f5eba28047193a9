#include "Device_CAP.h"

#include <string>

#include "ReactiveHelpers.h"
#include "ValueParams.h"
#include "ResultCodes.h"
#include "TFrontEndOps.h"

using namespace reactive;

namespace {
const char* const kTerminalNames[] = {"C+", "C-"};

const uint32_t kReal = ptReal | ptAsk | ptSet;
const uint32_t kSens = ptReal | ptAsk | ptUninteresting;

#define CAP_SENS_ROWS                                                                         \
  {"sens_dc", 206, kSens, "dc sensitivity "}, {"sens_real", 201, kSens, "real part of ac sensitivity"}, \
      {"sens_imag", 202, kSens, "dc sens. & imag part of ac sens."},                            \
      {"sens_mag", 203, kSens, "sensitivity of ac magnitude"},                                  \
      {"sens_ph", 204, kSens, "sensitivity of ac phase"},                                       \
      {"sens_cplx", 205, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"}

const TParameterDescriptor kCAPInstanceParams[] = {
    {"capacitance", 1, kReal | ptPrincipal | ptAc, "Device capacitance"},
    {"ic", 2, kReal | ptAc | ptUninteresting, "Initial capacitor voltage"},
    {"w", 3, kReal | ptAc | ptUninteresting, "Device width"},
    {"l", 4, kReal | ptAc | ptUninteresting, "Device length"},
    {"sens_cap", 5, ptFlag | ptSet, "flag to request sens. WRT cap."},
    {"i", 6, ptReal | ptAsk, "Device current"},
    {"p", 7, ptReal | ptAsk, "Instantaneous device power"},
    CAP_SENS_ROWS,
};
const TParameterDescriptor kPSpiceCAPInstanceParams[] = {
    {"capacitance", 1, kReal | ptPrincipal | ptAc, "Device capacitance"},
    {"ic", 2, kReal | ptAc | ptUninteresting, "Initial capacitor voltage"},
    {"sens_cap", 5, ptFlag | ptSet, "flag to request sens. WRT cap."},
    {"i", 6, ptReal | ptAsk, "Device current"},
    {"p", 7, ptReal | ptAsk, "Instantaneous device power"},
    CAP_SENS_ROWS,
};
#undef CAP_SENS_ROWS

const TParameterDescriptor kCAPModelParams[] = {
    {"cj", 101, kReal | ptAc, "Bottom Capacitance per area"},
    {"cjsw", 102, kReal | ptAc, "Sidewall capacitance per meter"},
    {"defw", 103, kReal | ptNonsense, "Default width"},
    {"c", 104, ptFlag | ptSet, "Capacitor model"},
    {"narrow", 105, kReal | ptAc, "width correction factor"},
};
const TParameterDescriptor kPSpiceCAPModelParams[] = {
    {"c", 101, kReal | ptSetQuery, "Capacitance multiplier"},
    {"tc1", 102, kReal | ptSetQuery, "Linear temperature coefficient"},
    {"tc2", 103, kReal | ptOrQuery, "Quadratic temperature coefficient"},
    {"vc1", 104, kReal | ptSetQuery, "Linear voltage coefficient"},
    {"vc2", 105, kReal | ptOrQuery, "Quadratic voltage coefficient"},
    {"cap", 106, ptFlag | ptSet, "PSpice Capacitor model"},
};

const TValueParam<TCapBaseInstance> kCapBaseValues[] = {
    {1, &TCapBaseInstance::Capacitance, &TCapBaseInstance::CapacitanceGiven},
    {2, &TCapBaseInstance::InitialCondition, &TCapBaseInstance::InitialConditionGiven},
};
const TValueParam<TCAPinstance> kCAPGeometry[] = {
    {3, &TCAPinstance::Width, &TCAPinstance::WidthGiven},
    {4, &TCAPinstance::Length, &TCAPinstance::LengthGiven},
};
const TValueParam<TCAPmodel> kCAPModelValues[] = {
    {101, &TCAPmodel::Cj, &TCAPmodel::CjGiven},
    {102, &TCAPmodel::Cjsw, &TCAPmodel::CjswGiven},
    {103, &TCAPmodel::Defw, &TCAPmodel::DefwGiven},
    {105, &TCAPmodel::Narrow, &TCAPmodel::NarrowGiven},
};

// The voltage the capacitor sees now: its initial condition where that
// applies, else the previous solution.
double Voltage(TCapBaseInstance* c, TAbstractCircuit* circuit) {
  if (UsesInitialCondition(circuit->GetMode())) return Read(c->InitialCondition);
  return Difference(circuit->GetRhsOld(), c->GetNode1(), c->GetNode2());
}
}  // namespace

// --- instances

TCapBaseInstance::TCapBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TDeviceInstance(model, lineNumber), Capacitance(Real(0.0)), InitialCondition(Real(0.0)) {}

int32_t TCapBaseInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (id == 5) {
    SenParamNumber = value->AsInteger();
    return rcOk;
  }
  return SetValueParam(*this, kCapBaseValues, id, value);
}

int32_t TCapBaseInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                   int32_t) {
  if (AskValueParam(*this, kCapBaseValues, id, value) == 0) return rcOk;
  if (IsSensitivityRow(id)) return AskSensitivity(circuit);
  switch (id) {
    case 6:
    case 7: {
      if (!circuit) {
        value = Real(0.0);
        return rcOk;
      }
      double vr = Difference(circuit->GetRhsOld(), Node1, Node2);
      if (InJob(circuit, jtAC)) {
        double vi = Difference(circuit->GetIrhsOld(), Node1, Node2);
        double y = circuit->GetOmega() * Capacitance->AsReal();
        double ir = -y * vi, ii = y * vr;  // j·ω·C·ΔV
        if (id == 6)
          value = std::make_unique<TComplexValue>(ir, ii);
        else
          value = std::make_unique<TComplexValue>(vr * ir - vi * ii, vr * ii + vi * ir);
        return rcOk;
      }
      double current = 0.0;
      if (InJob(circuit, jtTransient) && !(circuit->GetMode() & MODETRANOP) && circuit->GetState(0))
        current = circuit->GetState(0)[StateIndex + 1];
      else
        vr = 0.0;
      value = Real(id == 6 ? current : vr * current);
      return rcOk;
    }
    default:
      return rcBadParameter;
  }
}

TCAPinstance::TCAPinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TCapBaseInstance(model, lineNumber), Width(Real(0.0)), Length(Real(0.0)) {}

int32_t TCAPinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  if (TCapBaseInstance::SetParam(id, value, select) == 0) return rcOk;
  return SetValueParam(*this, kCAPGeometry, id, value);
}

int32_t TCAPinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                               int32_t select) {
  if (AskValueParam(*this, kCAPGeometry, id, value) == 0) return rcOk;
  return TCapBaseInstance::AskParam(circuit, id, value, select);
}

TPSpiceCAPinstance::TPSpiceCAPinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TCapBaseInstance(model, lineNumber), NominalCapacitance(Real(0.0)) {}

int32_t TPSpiceCAPinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  int32_t code = TCapBaseInstance::SetParam(id, value, select);
  if (code == 0 && id == 1) NominalCapacitance = value->Clone();
  return code;
}

// --- models

TCAPmodel::TCAPmodel(int32_t lineNumber)
    : TDeviceModel(lineNumber), Cj(Real(0.0)), Cjsw(Real(0.0)), Defw(Real(1e-5)), Narrow(Real(0.0)) {}

int32_t TCAPmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == 104) return rcOk;  // the model's flag row
  return SetValueParam(*this, kCAPModelValues, id, value);
}

int32_t TCAPmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskValueParam(*this, kCAPModelValues, id, value);
}

// --- the shared descriptor

TCapBaseInfo::TCapBaseInfo() {
  SetTerminals(kTerminalNames);
}

int32_t TCapBaseInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                            TAbstractCircuit*) {
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    if (!c->Stamp.Fetch(matrix, c->GetNode1(), c->GetNode2())) return rcOutOfMemory;
    c->SetStateIndex(stateCount);
    stateCount += 2;
    return rcOk;
  });
}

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
    if (!c->InitialConditionGiven) c->InitialCondition = Real(Difference(rhs, c->GetNode1(), c->GetNode2()));
    return rcOk;
  });
}

int32_t TCapBaseInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  if (mode & MODEACOP) {
    // The small-signal capacitance of an expression is its value at the
    // operating point; nothing is stamped in this mode.
    return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
      if (c->Capacitance->GetKind() == vkParseTree) {
        double value = c->Capacitance->AsReal();
        if (mode & MODEINITSMSIG) c->SmallSignalCapacitance = value;
      }
      return rcOk;
    });
  }
  if (!(mode & (MODETRAN | MODEAC | MODETRANOP))) return rcOk;  // open in DC
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* rhs = circuit->GetRhs();
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    const int32_t q = c->GetStateIndex();
    const double capacitance = c->Capacitance->AsReal();
    const double v = Voltage(c, circuit);
    if (!(mode & (MODETRAN | MODEAC))) {
      s0[q] = capacitance * v;  // the transient operating point only stores the charge
      return rcOk;
    }
    if (mode & MODEINITPRED) {
      s0[q] = s1[q];
    } else {
      s0[q] = capacitance * v;
      if (mode & MODEINITTRAN) s1[q] = s0[q];
    }
    double geq = 0.0, ceq = 0.0;
    if (int32_t code = circuit->Integrate(geq, ceq, q, capacitance)) return code;
    if (mode & MODEINITTRAN) s1[q + 1] = s0[q + 1];
    c->Stamp.Load(geq);
    rhs[c->GetNode1()] -= ceq;
    rhs[c->GetNode2()] += ceq;
    return rcOk;
  });
}

int32_t TCapBaseInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double omega = circuit->GetOmega();
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    double capacitance =
        c->Capacitance->GetKind() == vkParseTree ? c->SmallSignalCapacitance : c->Capacitance->AsReal();
    c->Stamp.LoadComplex(0.0, omega * capacitance);
    return rcOk;
  });
}

int32_t TCapBaseInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex& s) {
  return ForEachInstance<TCapBaseInstance>(models, [&](TAbstractDeviceModel*, TCapBaseInstance* c) {
    double capacitance = c->Capacitance->AsReal();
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
  if (!c->WidthGiven) c->Width = m->Defw->Clone();
  if (c->CapacitanceGiven) return;
  double narrow = Read(m->Narrow);
  double w = Read(c->Width) - narrow, l = Read(c->Length) - narrow;
  StoreReal(c->Capacitance, Read(m->Cj) * w * l + 2.0 * Read(m->Cjsw) * (l + w));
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
  if (!c->CapacitanceGiven) {
    ReportDeviceMessage(ErrWarning, std::string(NameOf(c)) + ": capacitance=0, set to 1pF");
    c->NominalCapacitance = Real(1e-12);
    c->CapacitanceGiven = 255;
  }
  double v = Voltage(c, circuit);
  double dt = circuit->GetTemp() - circuit->GetNomTemp();
  c->Capacitance = Real(Read(c->NominalCapacitance) * m->Factor(v, dt));
}
