/*
 * Simulates inductors through a branch equation, V(L+) - V(L-) = d(flux)/dt, whose unknown is the
 * current. Setup creates the branch node and reserves the states, and must have run before a load.
 * Load makes three passes over both inductor kinds and their couplings: own flux, mutual flux,
 * then integration and stamps. AcLoad and PzLoad stamp the same equation in frequency terms for
 * the list they are given. These routines refresh the inductance through UpdateInductance, where
 * the two kinds differ: one keeps the value, the other rescales it by current and temperature.
 */
#include "Device_IND.h"

#include <cmath>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "Device_MUT.h"
#include "EngineReferences.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TAbstractSimulator.h"
#include "TFrontEndOps.h"

using namespace devkit;

namespace {
const char* const kINDTerminalNames[] = {"L+", "L-"};

const uint32_t kINDReal = ptReal | ptAsk | ptSet;
const uint32_t kINDSens = ptReal | ptAsk | ptUninteresting;

const TParameterDescriptor kINDInstanceParams[] = {
    {"inductance", indInductance, kINDReal | ptPrincipal | ptAc, "Inductance of inductor"},
    {"ic", indIc, kINDReal | ptAc | ptUninteresting, "Initial current through inductor"},
    {"sens_ind", indSensInd, ptFlag | ptSet, "flag to request sensitivity WRT inductance"},
    {"flux", indFlux, ptReal | ptAsk, "Flux through inductor"},
    {"v", indVoltage, ptReal | ptAsk, "Terminal voltage of inductor"},
    {"volt", indVoltage, ptReal | ptAsk | ptRedundant, ""},
    {"i", indCurrent, ptReal | ptAsk, "Current through the inductor"},
    {"current", indCurrent, ptReal | ptAsk | ptRedundant, ""},
    {"p", indPower, ptReal | ptAsk, "instantaneous power dissipated by the inductor"},
    {"sens_dc", sensDc, kINDSens, "dc sensitivity sensitivity"},
    {"sens_real", sensReal, kINDSens, "real part of ac sensitivity"},
    {"sens_imag", sensImag, kINDSens, "dc sensitivity and imag part of ac sensitivty"},
    {"sens_mag", sensMag, kINDSens, "sensitivity of AC magnitude"},
    {"sens_ph", sensPh, kINDSens, "sensitivity of AC phase"},
    {"sens_cplx", sensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"},
};

const TParameterDescriptor kPSpiceINDModelParams[] = {
    {"l", psScale, kINDReal | ptSetQuery, "Inductance multiplier"},
    {"tc1", psTc1, kINDReal | ptSetQuery, "Linear temperature coefficient"},
    {"tc2", psTc2, kINDReal | ptOrQuery, "Quadratic temperature coefficient"},
    {"il1", psCoefficient1, kINDReal | ptSetQuery, "Linear current coefficient"},
    {"il2", psCoefficient2, kINDReal | ptOrQuery, "Quadratic current coefficient"},
    {"ind", psModelFlag, ptFlag | ptSet, "PSpice Inductor model"},
};

// A type number still at its default of -1, or one past the circuit's lists, yields null instead
// of an index out of range.
TAbstractDeviceModelList* ListOf(TAbstractCircuit* circuit, int32_t type) {
  return type >= 0 && type < circuit->GetModelListCount() ? circuit->GetModelList(type) : nullptr;
}

// An empty list counts the same as a null one, so Load does not pick a type without inductors to
// do the shared work.
bool HasModels(TAbstractDeviceModelList* models) { return models && models->Count() > 0; }

// Sets the nominal value along with the working one, because the PSpice rule multiplies the
// nominal value and would otherwise start from the constructor's 0.
void ApplyDefaultInductance(TINDinstance* l) {
  if (l->Inductance.Given) return;
  ReportDeviceMessage(ErrWarning, std::string(NameOf(l)) + ": inductance=0, set to 10mH");
  l->Inductance.Give(0.01);
  l->NominalInductance = RealValue(0.01);
}

// Without a previous solution the current counts as 0.
double PreviousBranchValue(TAbstractCircuit* circuit, const TINDinstance* l) {
  const double* v = circuit->GetRhsOld();
  return v ? v[l->Branch] : 0.0;
}
}  // namespace

// --- instances

TINDinstance::TINDinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TDeviceInstance(model, lineNumber), NominalInductance(RealValue(0.0)) {}

int32_t TINDinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  switch (id) {
    case indInductance:
      Inductance.Set(value);
      // The nominal value is a copy of its own, since the PSpice rule overwrites Inductance at
      // every update and needs the value first given.
      NominalInductance = value->Clone();
      return rcOk;
    case indIc: InitialCurrent.Set(value); return rcOk;
    case indSensInd: SenParamNumber = value->AsInteger(); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TINDinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  if (IsSensitivityRow(id)) return AskSensitivity(circuit);
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  // Offset 0 is the flux and offset 1 the voltage; without a state vector both answer 0.
  auto state = [&](int32_t offset) { return s0 ? s0[StateIndex + offset] : 0.0; };
  const bool ac = InJob(circuit, jtAC);
  const double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  const double* irhs = circuit ? circuit->GetIrhsOld() : nullptr;
  const double ir = rhs ? rhs[Branch] : 0.0, ii = irhs ? irhs[Branch] : 0.0;
  const double vr = Difference(rhs, Node1, Node2), vi = Difference(irhs, Node1, Node2);
  switch (id) {
    case indInductance: value = Inductance.Ask(); return rcOk;
    case indIc: value = InitialCurrent.Ask(); return rcOk;
    case indFlux: value = RealValue(state(0)); return rcOk;
    case indVoltage:
      // In AC the voltage is the phasor between the nodes, because the state slot holds a
      // time-domain value.
      if (ac) value = std::make_unique<TComplexValue>(vr, vi);
      else value = RealValue(state(1));
      return rcOk;
    case indCurrent:
      if (ac) value = std::make_unique<TComplexValue>(ir, ii);
      else value = RealValue(ir);
      return rcOk;
    case indPower:
      // The plain complex product v·i, with the current not conjugated: v = 1+2j and i = 3+4j give
      // -5+10j.
      if (ac) value = std::make_unique<TComplexValue>(vr * ir - vi * ii, vr * ii + vi * ir);
      else value = RealValue(ir * state(1));
      return rcOk;
    default: return rcBadParameter;
  }
}

// --- the shared descriptor

TIndBaseInfo::TIndBaseInfo() {
  SetTerminals(kINDTerminalNames);
  SetInstanceParams(kINDInstanceParams);
}

void TIndBaseInfo::UpdateInductance(TAbstractDeviceModel*, TINDinstance* instance, TAbstractCircuit*) {
  ApplyDefaultInductance(instance);
}

// The merged load walks inductors of both kinds, so the descriptor running it may be the wrong one
// for an instance. The right one is found through the model's type index; without a simulator, a
// model or a matching descriptor the default rule applies.
void UpdateInductanceOf(TINDinstance* instance, TAbstractCircuit* circuit) {
  TAbstractDeviceModel* model = instance->GetModel();
  TAbstractSimulator* simulator = CurrentSimulator();
  auto* info =
      simulator && model ? dynamic_cast<TIndBaseInfo*>(simulator->GetDeviceInfo(model->GetTypeIndex())) : nullptr;
  if (info) info->UpdateInductance(model, instance, circuit);
  else ApplyDefaultInductance(instance);
}

int32_t TIndBaseInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                            TAbstractCircuit* circuit) {
  return ForEachInstance<TINDinstance>(models, [&](TAbstractDeviceModel*, TINDinstance* l) {
    // Branch 0 means not created yet, so a repeated setup keeps the node it made before.
    if (l->Branch == 0) {
      TNode* node = nullptr;
      if (int32_t code = MakeCurrentNode(circuit, node, l->GetName(), "branch")) return code;
      l->Branch = node->Number;
    }
    if (!l->Stamp.FetchWithDiagonal(matrix, l->GetNode1(), l->GetNode2(), l->Branch)) return rcOutOfMemory;
    // Two slots per inductor, flux first: with stateCount at 6 this one gets 6 for flux and 7 for
    // voltage, and the next starts at 8.
    l->SetStateIndex(stateCount);
    stateCount += 2;
    return rcOk;
  });
}

const TIndBaseInfo::TLoadTypes& TIndBaseInfo::LoadTypes() {
  if (Types.Resolved) return Types;
  // Resolved is set only once a simulator exists, so a load without one leaves the lookup to be
  // tried again later.
  if (TAbstractSimulator* simulator = CurrentSimulator()) {
    Types.Resolved = true;
    int32_t a = simulator->FindDeviceType("PSpice Inductor"), b = simulator->FindDeviceType("Inductor");
    // The lower type number goes first: types 12 and 5 are kept as 5, 12.
    Types.Kinds[0] = a < b ? a : b;
    Types.Kinds[1] = a < b ? b : a;
    Types.Mutual = simulator->FindDeviceType("mutual");
  }
  return Types;
}

int32_t TIndBaseInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const TLoadTypes& types = LoadTypes();
  TAbstractDeviceModelList* kinds[2] = {ListOf(circuit, types.Kinds[0]), ListOf(circuit, types.Kinds[1])};
  TAbstractDeviceModelList* couplings = ListOf(circuit, types.Mutual);
  if (!kinds[0] && !kinds[1]) {
    kinds[0] = models;  // no registry to consult: this type alone
  } else {
    // If types 5 and 12 both have models, the call for 5 does the work and the one for 12 returns
    // at once. If only 12 has models, its own call does it. Doing it in both calls would stamp
    // every inductor twice.
    TAbstractDeviceModelList* first = HasModels(kinds[0]) ? kinds[0] : kinds[1];
    if (models != first) return rcOk;  // done by the first inductor type of this load
  }

  const uint32_t mode = circuit->GetMode();
  const bool dc = (mode & MODEDC) != 0;
  // In DC no flux is integrated, and in a prediction load the last pass takes the flux from the
  // previous state, so neither computes it from currents.
  const bool fluxFromSolution = !(mode & (MODEDC | MODEINITPRED));
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* rhs = circuit->GetRhs();
  auto eachInductor = [&](auto f) -> int32_t {
    for (TAbstractDeviceModelList* list : kinds)
      if (int32_t code = ForEachInstance<TINDinstance>(list, f)) return code;
    return rcOk;
  };

  // The current each flux starts from: the initial current in the first
  // load with uic (for the mutual fluxes too, else a coupled inductor would
  // start from the operating point's zero current), else the previous
  // iterate.
  const bool useIc = (mode & MODEUIC) && (mode & MODEINITTRAN);
  auto current = [&](const TINDinstance* l) {
    return useIc ? l->InitialCurrent.Real() : PreviousBranchValue(circuit, l);
  };

  // Own flux.
  if (fluxFromSolution)
    eachInductor([&](TAbstractDeviceModel*, TINDinstance* l) {
      UpdateInductanceOf(l, circuit);
      // This assignment starts the sum afresh, so the own flux of every inductor must be in place
      // before the mutual pass adds to it.
      s0[l->GetStateIndex()] = l->Inductance.Real() * current(l);
      return rcOk;
    });

  // Mutual fluxes. The coupling's matrix term belongs to the integration:
  // in a DC mode the inductors are shorts and the coupling adds nothing
  // (the integration coefficients may still hold a former transient's).
  ForEachInstance<TMUTinstance>(couplings, [&](TAbstractDeviceModel*, TMUTinstance* k) {
    // A coupling without its two inductors is passed over, since the lines below use both.
    if (!k->IsBound()) return rcOk;
    ApplyDefaultInductance(k->Inductor1);
    ApplyDefaultInductance(k->Inductor2);
    const double m = k->UpdateMutualInductance();
    if (fluxFromSolution) {
      // Each inductor gets the other's current times m. With both inductances 10 mH, m = 5 mH and
      // currents of 2 A and 1 A, the fluxes become 0.02 + 0.005 = 0.025 and 0.01 + 0.01 = 0.02.
      s0[k->Inductor1->GetStateIndex()] += m * current(k->Inductor2);
      s0[k->Inductor2->GetStateIndex()] += m * current(k->Inductor1);
    }
    if (!dc) {
      // The coupling enters off the diagonal with the same minus sign as an inductor's own term on
      // it, one entry for each of the two branch equations.
      const double term = m * circuit->GetAg(0);
      k->Element12->Real -= term;
      k->Element21->Real -= term;
    }
    return rcOk;
  });

  // Integration and stamps; in DC the inductor is a short.
  return eachInductor([&](TAbstractDeviceModel*, TINDinstance* l) {
    double req = 0.0, veq = 0.0;
    const int32_t flux = l->GetStateIndex();
    if (!dc) {
      // Prediction starts from the last step's flux, which already contains the mutual parts. The
      // first transient load instead copies the new flux into the past, so that the integration
      // sees no jump from an earlier value.
      if (mode & MODEINITPRED) s0[flux] = s1[flux];
      else if (mode & MODEINITTRAN) s1[flux] = s0[flux];
      // Repeated here because a prediction load skips the first pass, where the inductance is
      // otherwise refreshed.
      UpdateInductanceOf(l, circuit);
      // The flux in state 0 must be complete by now, mutual parts included. The call fills req and
      // veq, which stay 0 in DC.
      if (int32_t code = circuit->Integrate(req, veq, flux, l->Inductance.Real())) return code;
    }
    rhs[l->Branch] += veq;
    // The voltage has no past either in the first transient load, so it is copied once the
    // integration is done.
    if (!dc && (mode & MODEINITTRAN)) s1[flux + 1] = s0[flux + 1];
    l->Stamp.Load();
    // The branch row now reads V(L+) - V(L-) - req·i = veq; with req and veq at 0 it forces equal
    // voltages, which is the DC short.
    l->Stamp.BranchBranch->Real -= req;
    return rcOk;
  });
}

int32_t TIndBaseInfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  // Offset 0 names the flux as the state that limits the time step; the voltage does not take
  // part.
  return TruncateStates<TINDinstance>(models, circuit, timeStep, {0});
}

int32_t TIndBaseInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double omega = circuit->GetOmega();
  return ForEachInstance<TINDinstance>(models, [&](TAbstractDeviceModel* model, TINDinstance* l) {
    // The list holds instances of this descriptor's own type, so its hook is called directly,
    // without the lookup of UpdateInductanceOf.
    UpdateInductance(model, l, circuit);
    l->Stamp.Load();
    // The row becomes V(L+) - V(L-) - jωL·i = 0; with ω = 1000 and L = 10 mH the diagonal gets
    // -10j.
    l->Stamp.BranchBranch->Imag -= omega * l->Inductance.Real();
    return rcOk;
  });
}

int32_t TIndBaseInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  return ForEachInstance<TINDinstance>(models, [&](TAbstractDeviceModel* model, TINDinstance* l) {
    UpdateInductance(model, l, circuit);
    l->Stamp.Load();
    const double inductance = l->Inductance.Real();
    // The same row with the complex frequency s in place of jω: -L·s is split into its real and
    // imaginary parts.
    l->Stamp.BranchBranch->Real -= inductance * s.Real;
    l->Stamp.BranchBranch->Imag -= inductance * s.Imag;
    return rcOk;
  });
}

// --- "Inductor"

TINDinfo::TINDinfo() {
  Name = "Inductor";
  Description = "Inductors";
}

// --- "PSpice Inductor"

TPSpiceINDinfo::TPSpiceINDinfo() {
  Name = "PSpice Inductor";
  Description = "PSpice Inductors";
  SetModelParams(kPSpiceINDModelParams);
}

void TPSpiceINDinfo::UpdateInductance(TAbstractDeviceModel* model, TINDinstance* instance, TAbstractCircuit* circuit) {
  auto* m = dynamic_cast<TPSpiceINDmodel*>(model);
  if (!m) return;
  ApplyDefaultInductance(instance);
  double i = PreviousBranchValue(circuit, instance);
  double dt = circuit->GetTemp() - circuit->GetNomTemp();
  // Scaling starts from the nominal value so that repeated updates do not compound: 10 mH with a
  // factor of 1.1 gives 11 mH every time, not 12.1 mH at the second call.
  instance->Inductance.Store(Read(instance->NominalInductance) * m->Factor(i, dt));
}
