// The small-signal routines of the bipolar transistor: the AC and
// pole-zero stamps of the operating point's hybrid-pi model, initial
// conditions, the truncation-error step and the convergence test.
#include <cmath>

#include "DeviceKit.h"
#include "Device_BJT.h"
#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TConvergenceAidData.h"

using namespace devkit;

namespace {
// The admittance of every element: a conductance part and a capacitive
// part, the latter multiplied by s (jω in the AC sweep).
struct TSmallSignal {
  double G[bjtElementCount] = {};
  double C[bjtElementCount] = {};
};

// xgm is the excess-phase part of the transconductance, already imaginary;
// it goes into the capacitive column, which the AC load does not scale.
void Build(TSmallSignal& y, const double* s0, int32_t x, double gcpr, double gepr, double gm, double xgm,
           double scale) {
  const double gpi = s0[x + bjtGpi], gmu = s0[x + bjtGmu], go = s0[x + bjtGo], gx = s0[x + bjtGx];
  const double xcpi = s0[x + bjtCqbe] * scale, xcmu = s0[x + bjtCqbc] * scale, xcbx = s0[x + bjtCqbx] * scale;
  const double xccs = s0[x + bjtCqcs] * scale, xcmcb = s0[x + bjtCexbc] * scale;
  double* g = y.G;
  double* c = y.C;
  g[eCC] = gcpr;
  g[eBB] = gx;
  c[eBB] = xcbx;
  g[eEE] = gepr;
  g[eCpCp] = gmu + go + gcpr;
  c[eCpCp] = xcmu + xccs + xcbx;
  g[eBpBp] = gx + gpi + gmu;
  c[eBpBp] = xcpi + xcmu + xcmcb;
  g[eEpEp] = gpi + gepr + gm + go;
  c[eEpEp] = xcpi + xgm;
  g[eCCp] = -gcpr;
  g[eBBp] = -gx;
  g[eEEp] = -gepr;
  g[eCpC] = -gcpr;
  g[eCpBp] = -gmu + gm;
  c[eCpBp] = -xcmu + xgm;
  g[eCpEp] = -gm - go;
  c[eCpEp] = -xgm;
  g[eBpB] = -gx;
  g[eBpCp] = -gmu;
  c[eBpCp] = -xcmu - xcmcb;
  g[eBpEp] = -gpi;
  c[eBpEp] = -xcpi;
  g[eEpE] = -gepr;
  g[eEpCp] = -go;
  c[eEpCp] = xcmcb;
  g[eEpBp] = -gpi - gm;
  c[eEpBp] = -xcpi - xgm - xcmcb;
  c[eSS] = xccs;
  c[eCpS] = -xccs;
  c[eSCp] = -xccs;
  c[eBCp] = -xcbx;
  c[eCpB] = -xcbx;
}
}  // namespace

int32_t TBJTinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double omega = circuit->GetOmega();
  return ForEachInstance<TBJTinstance>(models, [&](TAbstractDeviceModel* entry, TBJTinstance* q) {
    const int32_t x = q->GetStateIndex();
    const double area = q->area.Real();
    double gm = s0[x + bjtGm], xgm = 0.0;
    const double td = BJTmodelOf(entry)->Derived(bjtExcessPhaseFactor);
    if (td != 0.0) {
      // Excess phase turns the transconductance by ω·td.
      const double arg = td * omega;
      const double gmo = gm + s0[x + bjtGo];
      xgm = -gmo * std::sin(arg);
      gm = gmo * std::cos(arg) - s0[x + bjtGo];
    }
    TSmallSignal y;
    Build(y, s0, x, q->tCollectorConduct * area, q->tEmitterConduct * area, gm, xgm, omega);
    for (int32_t i = 0; i < bjtElementCount; ++i) {
      q->Elements[i]->Real += y.G[i];
      q->Elements[i]->Imag += y.C[i];
    }
    return rcOk;
  });
}

int32_t TBJTinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  const double* s0 = circuit->GetState(0);
  return ForEachInstance<TBJTinstance>(models, [&](TAbstractDeviceModel*, TBJTinstance* q) {
    const int32_t x = q->GetStateIndex();
    const double area = q->area.Real();
    TSmallSignal y;
    Build(y, s0, x, q->tCollectorConduct * area, q->tEmitterConduct * area, s0[x + bjtGm], 0.0, 1.0);
    for (int32_t i = 0; i < bjtElementCount; ++i) {
      q->Elements[i]->Real += y.G[i] + y.C[i] * s.Real;
      q->Elements[i]->Imag += y.C[i] * s.Imag;
    }
    return rcOk;
  });
}

int32_t TBJTinfo::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TBJTinstance>(models, [&](TAbstractDeviceModel*, TBJTinstance* q) {
    if (!q->icvbe.Given) q->icvbe.Install(rhs[q->baseNode()] - rhs[q->emitNode()]);
    if (!q->icvce.Given) q->icvce.Install(rhs[q->colNode()] - rhs[q->emitNode()]);
    return rcOk;
  });
}

int32_t TBJTinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  // The external base-collector charge is left out, as it always was.
  return TruncateStates<TBJTinstance>(models, circuit, timeStep, {bjtQbe, bjtQbc, bjtQcs});
}

int32_t TBJTinfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double* v = circuit->GetRhsOld();
  const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol();
  auto outside = [&](double hat, double now) {
    return std::fabs(hat - now) > reltol * std::fmax(std::fabs(hat), std::fabs(now)) + abstol;
  };
  // The first instance that fails ends the test: one is enough for another
  // iteration.
  ForEachInstance<TBJTinstance>(models, [&](TAbstractDeviceModel* entry, TBJTinstance* q) -> int32_t {
    const int32_t x = q->GetStateIndex();
    const double type = BJTmodelOf(entry)->type;
    const double vbe = type * (v[q->basePrimeNode] - v[q->emitPrimeNode]);
    const double vbc = type * (v[q->basePrimeNode] - v[q->colPrimeNode]);
    const double delvbe = vbe - s0[x + bjtVbe], delvbc = vbc - s0[x + bjtVbc];
    const double cc = s0[x + bjtCc], cb = s0[x + bjtCb];
    const double cchat = cc + (s0[x + bjtGm] + s0[x + bjtGo]) * delvbe - (s0[x + bjtGo] + s0[x + bjtGmu]) * delvbc;
    const double cbhat = cb + s0[x + bjtGpi] * delvbe + s0[x + bjtGmu] * delvbc;
    if (!outside(cchat, cc) && !outside(cbhat, cb)) return rcOk;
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
