// The epitaxial region of the PSpice transistor with quasi-saturation: the
// current between the inner collector C' and X, and the charges from the
// inner base B' to either end, driven by the two junction voltages
// vbi = V(B', C') and vbx = V(B', X). The voltages are limited as the
// transistor limits its junctions, and the charges are the integrals of
// their capacitances, so that a charge's current is C(v)·dv/dt.
#include <cfloat>
#include <cmath>
#include <numbers>

#include "DeviceKit.h"
#include "DevicePSpice_BJT.h"
#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TConvergenceAidData.h"
#include "math/Limiting.h"

using namespace devkit;

namespace {
// Rows and columns of the region's elements.
enum : int32_t { kBase, kInner, kOuter };

// Past this many thermal voltages the exponential goes on as its tangent, as
// in the transistor: only an iterate far off any solution gets there.
constexpr double kMaxEpitaxyExponent = 100.0;

// The region at one pair of junction voltages, in the device's polarity.
struct TEpitaxialPoint {
  double Current = 0, Gi = 0, Gx = 0;  // the current from X to C' and its slopes
  double Qo = 0, Co = 0, Qw = 0, Cw = 0;
};

// K = sqrt(1 + gamma·e^(v/Vt)) and its slope; QCO·K is the charge whose
// slope is the given capacitance gamma·QCO·e^(v/Vt) / (2·Vt·K).
void Doping(const TEpitaxy& epi, double v, double& k, double& dk) {
  const double x = v / epi.Vt;
  const double slope = std::exp(std::fmin(x, kMaxEpitaxyExponent));
  const double e = x > kMaxEpitaxyExponent ? slope * (1.0 + x - kMaxEpitaxyExponent) : slope;
  k = std::sqrt(1.0 + epi.Gamma * e);
  dk = epi.Gamma * slope / (2.0 * epi.Vt * k);
}

TEpitaxialPoint Evaluate(const TEpitaxy& epi, double vbi, double vbx) {
  TEpitaxialPoint p;
  double ki = 0, dki = 0, kx = 0, dkx = 0;
  Doping(epi, vbi, ki, dki);
  Doping(epi, vbx, kx, dkx);
  // I = (Ki - Kx - ln((1 + Ki) / (1 + Kx)) + (vbi - vbx) / Vt) / ((RCO / Vt) · (1 + |vbi - vbx| / VO))
  const double d = vbi - vbx;
  const double n = ki - kx - std::log((1.0 + ki) / (1.0 + kx)) + d / epi.Vt;
  const double dndi = dki * ki / (1.0 + ki) + 1.0 / epi.Vt, dndx = -dkx * kx / (1.0 + kx) - 1.0 / epi.Vt;
  const double knee = epi.Vo != 0.0 ? 1.0 / epi.Vo : 0.0;
  const double scale = epi.Rco / epi.Vt;
  const double den = scale * (1.0 + std::fabs(d) * knee);
  const double dden = scale * knee * (d > 0 ? 1.0 : d < 0 ? -1.0 : 0.0);
  p.Current = n / den;
  p.Gi = (dndi - p.Current * dden) / den;
  p.Gx = (dndx + p.Current * dden) / den;
  // Both charges are zero at zero bias.
  const double k0 = std::sqrt(1.0 + epi.Gamma);
  p.Qo = epi.Qco * (ki - k0);
  p.Co = epi.Qco * dki;
  p.Qw = epi.Qco * (kx - k0);
  p.Cw = epi.Qco * dkx;
  return p;
}

// The limiting of a junction whose current grows as e^(v/(2·Vt)), the
// region's at high injection, with its saturation current
// sqrt(gamma)·Vt/RCO: the critical voltage as for a diode of that current.
void LimitParameters(const TEpitaxy& epi, double& vte, double& vcrit) {
  vte = 2.0 * epi.Vt;
  const double saturation = std::sqrt(epi.Gamma) * epi.Vt / epi.Rco;
  vcrit = saturation > 0.0 ? vte * std::log(vte / (std::numbers::sqrt2 * saturation)) : DBL_MAX;
}

// The small-signal admittance over B', C', X: conductances of the current
// and capacitances of the charges.
struct TEpitaxialAdmittance {
  double G[3][3] = {};
  double C[3][3] = {};
};

TEpitaxialAdmittance Admittance(double gi, double gx, double co, double cw) {
  TEpitaxialAdmittance y;
  // The current leaves X and enters C'.
  y.G[kOuter][kBase] = gi + gx;
  y.G[kOuter][kInner] = -gi;
  y.G[kOuter][kOuter] = -gx;
  for (int32_t c = 0; c < 3; ++c) y.G[kInner][c] = -y.G[kOuter][c];
  y.C[kBase][kBase] = co + cw;
  y.C[kBase][kInner] = y.C[kInner][kBase] = -co;
  y.C[kBase][kOuter] = y.C[kOuter][kBase] = -cw;
  y.C[kInner][kInner] = co;
  y.C[kOuter][kOuter] = cw;
  return y;
}

template <class F>
int32_t ForEachRegion(TAbstractDeviceModelList* models, F f) {
  return ForEachInstance<TPspiceBJTinstance>(models, [&](TAbstractDeviceModel* model, TPspiceBJTinstance* q) {
    return q->Epitaxy.Active ? f(static_cast<TPSpiceBJTmodel*>(model), q) : rcOk;
  });
}
}  // namespace

bool FetchEpitaxy(TAbstractMatrixFrame* matrix, TPspiceBJTinstance* q, int32_t& stateCount) {
  TEpitaxy& epi = q->Epitaxy;
  const int32_t nodes[3] = {epi.Base, epi.Inner, epi.Outer};
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c)
      if (!(epi.Elements[r][c] = matrix->GetElement(nodes[r], nodes[c]))) return false;
  q->SetStateIndex(stateCount);
  stateCount += epiStateCount;
  return true;
}

int32_t TPSpiceBJTinfo::PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                                TAbstractCircuit*) {
  return ForEachRegion(models, [&](TPSpiceBJTmodel*, TPspiceBJTinstance* q) {
    return FetchEpitaxy(matrix, q, stateCount) ? rcOk : rcOutOfMemory;
  });
}

int32_t TPSpiceBJTinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* s2 = circuit->GetState(2);
  double* rhs = circuit->GetRhs();
  const double* v = circuit->GetRhsOld();
  const bool uicOp = (mode & MODETRANOP) && (mode & MODEUIC);
  const bool storesCharge = (mode & (MODETRAN | MODEAC | MODEINITSMSIG)) || uicOp;

  return ForEachRegion(models, [&](TPSpiceBJTmodel* model, TPspiceBJTinstance* q) -> int32_t {
    const TEpitaxy& epi = q->Epitaxy;
    const int32_t x = q->GetStateIndex();
    const double type = model->type;
    const int32_t b = epi.Base, ci = epi.Inner, xn = epi.Outer;

    // The junction voltages by mode, as the transistor takes its own.
    int icheck = 0;
    double vbi, vbx;
    if (mode & MODEINITSMSIG) {
      vbi = s0[x + epiVbi];
      vbx = s0[x + epiVbx];
    } else if (mode & MODEINITTRAN) {
      vbi = s1[x + epiVbi];
      vbx = s1[x + epiVbx];
    } else if ((mode & MODEINITJCT) && uicOp) {
      vbi = vbx = type * (q->icvbe.Real() - q->icvce.Real());
    } else if ((mode & MODEINITJCT) || ((mode & MODEINITFIX) && q->off)) {
      vbi = vbx = 0.0;
    } else {
      if (mode & MODEINITPRED) {
        const double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
        for (int32_t k : {epiVbi, epiVbx, epiCurrent, epiGi, epiGx}) s0[x + k] = s1[x + k];
        vbi = (1.0 + xfact) * s1[x + epiVbi] - xfact * s2[x + epiVbi];
        vbx = (1.0 + xfact) * s1[x + epiVbx] - xfact * s2[x + epiVbx];
      } else {
        vbi = type * (v[b] - v[ci]);
        vbx = type * (v[b] - v[xn]);
      }
      double vte = 0, vcrit = 0;
      LimitParameters(epi, vte, vcrit);
      int ichk1 = 0;
      vbi = LimitJunctionVoltage(vbi, s0[x + epiVbi], vte, vcrit, icheck);
      vbx = LimitJunctionVoltage(vbx, s0[x + epiVbx], vte, vcrit, ichk1);
      if (ichk1 == 1) icheck = 1;
    }

    const TEpitaxialPoint p = Evaluate(epi, vbi, vbx);
    s0[x + epiVbi] = vbi;
    s0[x + epiVbx] = vbx;
    s0[x + epiCurrent] = p.Current;
    s0[x + epiGi] = p.Gi;
    s0[x + epiGx] = p.Gx;
    s0[x + epiCo] = p.Co;
    s0[x + epiCw] = p.Cw;

    // The charges and their companions.
    double geqo = 0.0, geqw = 0.0, iqo = 0.0, iqw = 0.0;
    if (storesCharge) {
      s0[x + epiQo] = p.Qo;
      s0[x + epiQw] = p.Qw;
      // The small-signal analyses read the capacitances from the states.
      if ((mode & MODEINITSMSIG) && !uicOp) return rcOk;
      if (!uicOp) {
        double ceq = 0.0;
        if (int32_t code = IntegrateCharge(circuit, x + epiQo, p.Co, geqo, ceq)) return code;
        if (int32_t code = IntegrateCharge(circuit, x + epiQw, p.Cw, geqw, ceq)) return code;
        iqo = s0[x + epiIqo];
        iqw = s0[x + epiIqw];
      }
    }

    if (icheck == 1 && !((mode & MODEINITFIX) && q->off)) MarkNonConvergence(circuit, q);

    // The linearised current from X to C' and the charge currents from B'.
    const double ieq = type * (p.Current - p.Gi * vbi - p.Gx * vbx);
    const double ceqo = type * (iqo - geqo * vbi), ceqw = type * (iqw - geqw * vbx);
    LoadCurrentSource(rhs, xn, ci, ieq);
    LoadCurrentSource(rhs, b, ci, ceqo);
    LoadCurrentSource(rhs, b, xn, ceqw);
    const TEpitaxialAdmittance y = Admittance(p.Gi, p.Gx, geqo, geqw);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c) epi.Elements[r][c]->Real += y.G[r][c] + y.C[r][c];
    return rcOk;
  });
}

int32_t TPSpiceBJTinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double omega = circuit->GetOmega();
  return ForEachRegion(models, [&](TPSpiceBJTmodel*, TPspiceBJTinstance* q) {
    const int32_t x = q->GetStateIndex();
    const TEpitaxialAdmittance y = Admittance(s0[x + epiGi], s0[x + epiGx], s0[x + epiCo], s0[x + epiCw]);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c) {
        q->Epitaxy.Elements[r][c]->Real += y.G[r][c];
        q->Epitaxy.Elements[r][c]->Imag += omega * y.C[r][c];
      }
    return rcOk;
  });
}

int32_t TPSpiceBJTinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  const double* s0 = circuit->GetState(0);
  return ForEachRegion(models, [&](TPSpiceBJTmodel*, TPspiceBJTinstance* q) {
    const int32_t x = q->GetStateIndex();
    const TEpitaxialAdmittance y = Admittance(s0[x + epiGi], s0[x + epiGx], s0[x + epiCo], s0[x + epiCw]);
    for (int32_t r = 0; r < 3; ++r)
      for (int32_t c = 0; c < 3; ++c) {
        q->Epitaxy.Elements[r][c]->Real += y.G[r][c] + y.C[r][c] * s.Real;
        q->Epitaxy.Elements[r][c]->Imag += y.C[r][c] * s.Imag;
      }
    return rcOk;
  });
}

int32_t TPSpiceBJTinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  return ForEachRegion(models, [&](TPSpiceBJTmodel*, TPspiceBJTinstance* q) {
    for (int32_t k : {epiQo, epiQw}) TruncationErrorStep(q->GetStateIndex() + k, circuit, timeStep);
    return rcOk;
  });
}

// The region's current as the last load linearised it, against the present
// solution: one instance off its tolerance asks for another iteration.
int32_t TPSpiceBJTinfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double* v = circuit->GetRhsOld();
  const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol();
  ForEachRegion(models, [&](TPSpiceBJTmodel* model, TPspiceBJTinstance* q) -> int32_t {
    const TEpitaxy& epi = q->Epitaxy;
    const int32_t x = q->GetStateIndex();
    const double type = model->type;
    const double vbi = type * (v[epi.Base] - v[epi.Inner]), vbx = type * (v[epi.Base] - v[epi.Outer]);
    const double current = s0[x + epiCurrent];
    const double hat = current + s0[x + epiGi] * (vbi - s0[x + epiVbi]) + s0[x + epiGx] * (vbx - s0[x + epiVbx]);
    if (std::fabs(hat - current) <= reltol * std::fmax(std::fabs(hat), std::fabs(current)) + abstol) return rcOk;
    const TConvergenceAidData* aid = circuit->GetEnhancementData();
    if (aid && aid->ReportFlag && ControlHooks().ReportConvProblem) {
      ControlHooks().ReportConvProblem(3, q->GetName(), nullptr);
      circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
    } else {
      MarkNonConvergence(circuit, q);
    }
    return 1;
  });
  return rcOk;
}
