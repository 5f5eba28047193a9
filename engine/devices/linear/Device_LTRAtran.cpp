// The lossy line in the transient analysis: the convolution coefficients of
// a time point (once per model), the delayed values read from the port
// histories, the Norton stamps and their sources, the histories and
// breakpoints of an accepted point with the optional compaction of the
// time-point list, and the step limit.
#include <algorithm>
#include <cmath>

#include "Device_LTRA.h"
#include "LTRACoefficients.h"
#include "LineBends.h"
#include "ResultCodes.h"

using namespace ltra;

namespace {

// The cast is unchecked, so the list must hold only LTRA models; a null entry stays null, which
// callers test for.
TLTRAmodel* LTRAtranAsModel(const std::unique_ptr<TAbstractDeviceModel>& model) {
  return static_cast<TLTRAmodel*>(model.get());
}

template <class F>
void EachInstance(TLTRAmodel* m, F f) {
  for (const auto& item : *m->GetInstances())
    if (auto* t = static_cast<TLTRAinstance*>(item.get())) f(t);
}

// Works on the keyword ids 37 to 40, which are RLC, RC, RG and LC; it rejects the unset case 0 and
// RL, 41.
bool IsKnownCase(int32_t c) { return c >= ltraCaseRLC && c <= ltraCaseLC; }

// Room for index n, grown by the circuit's size increment and zero-filled.
void Reserve(std::vector<double>& v, int32_t n, int32_t increment) {
  // Index 10 with increment 5 gives size 15. Growing may move the storage, so data pointers must
  // be taken after this call, as Coefficients does.
  if (static_cast<int32_t>(v.size()) <= n) v.resize(static_cast<std::size_t>(n + std::max(increment, 1)), 0.0);
}

// The model's coefficients for the time point x; the LC line has none.
void Coefficients(TLTRAmodel* m, const double* T, int32_t n, double x) {
  // For LC the sequences keep their zero fill, so sums over them add nothing.
  if (m->Case != ltraCaseRLC && m->Case != ltraCaseRC) return;
  double first[3] = {};
  double* const sequence[3] = {m->C1.data(), m->C2.data(), m->C3.data()};
  if (m->Case == ltraCaseRLC) m->AuxIndex = RlcCoefficients(m->RlcLine(), T, n, x, first, sequence);
  else RcCoefficients(m->RcLine(), T, n, x, first, sequence);
  m->C1First = first[0];
  m->C2First = first[1];
  m->C3First = first[2];
}

// The interpolation of the histories at x - td.
struct TDelayWeights {
  // Left index of the interval used: Lin weighs the samples L and L + 1, Quad weighs L - 1, L and
  // L + 1.
  int32_t L = 0;
  double Lin[2] = {};
  double Quad[3] = {};
  bool HasQuad = false;
};

// false when no stored point lies before x - td.
bool DelayWeights(const double* T, int32_t n, double x, double td, TDelayWeights& w) {
  int32_t k = n;
  while (k >= 0 && !(x - td > T[k])) --k;
  // When x - td lies past the last stored point, the last interval is extended beyond its end.
  // With a single stored point no interval exists, k becomes -1 and the call fails.
  if (k == n) k = n - 1;
  if (k < 0) return false;
  const double tau = x - td;
  const double t0 = T[k], t1 = T[k + 1];
  w.L = k;
  w.Lin[0] = (t1 - tau) / (t1 - t0);
  w.Lin[1] = (tau - t0) / (t1 - t0);
  // The parabola needs a point to the left of the interval, which the first interval lacks.
  w.HasQuad = k > 0;
  if (w.HasQuad) {
    // Lagrange weights through three points. For stored times 0, 1, 2, 3 and tau = 2.5, k is 2,
    // Lin is 0.5, 0.5 and Quad is -0.125, 0.75, 0.375; both sets sum to 1.
    const double p[3] = {T[k - 1], t0, t1};
    for (int i = 0; i < 3; ++i) {
      const double a = p[(i + 1) % 3], b = p[(i + 2) % 3];
      w.Quad[i] = tau == p[i] ? 1.0 : (tau - a) * (tau - b) / ((p[i] - a) * (p[i] - b));
    }
  }
  return true;
}

double Delayed(const std::vector<double>& h, const TDelayWeights& w, int32_t mode) {
  const int32_t L = w.L;
  const double linear = w.Lin[0] * h[L] + w.Lin[1] * h[L + 1];
  if (mode == ltraLinInterp || !w.HasQuad) return linear;
  const double quadratic = w.Quad[0] * h[L - 1] + w.Quad[1] * h[L] + w.Quad[2] * h[L + 1];
  if (mode == ltraQuadInterp) return quadratic;
  // Mixed mode keeps the parabola only while it stays within its three samples. With samples 0, 1,
  // 1 and the weights -0.125, 0.75, 0.375 it gives 1.125, above the largest sample, so the linear
  // value 1 is returned.
  const double lo = std::min({h[L - 1], h[L], h[L + 1]}), hi = std::max({h[L - 1], h[L], h[L + 1]});
  return quadratic >= lo && quadratic <= hi ? quadratic : linear;
}

// Σ c[k]·(h[k] - reference) over k = from … 1, skipping zero coefficients.
double Sum(const std::vector<double>& c, const std::vector<double>& h, int32_t from, double reference) {
  double sum = 0.0;
  // Index 0 is left out. Both vectors must be longer than from, which the load ensures by
  // reserving them up to the time index first.
  for (int32_t k = from; k >= 1; --k)
    if (c[k] != 0.0) sum += c[k] * (h[k] - reference);
  return sum;
}

// Adds to the element, so a second call within one load would double the line's equations.
void Stamp(TLTRAinstance* t, TLTRAelement e, double v) { t->Elements[e]->Real += v; }

void LoadStamps(const TLTRAmodel* m, TLTRAinstance* t) {
  // The branch current leaves the positive node and enters the negative one; the -1 on the branch
  // diagonal puts the same current into the port equation.
  for (TLTRAelement e : {lePos1Br1, lePos2Br2}) Stamp(t, e, 1.0);
  for (TLTRAelement e : {leNeg1Br1, leNeg2Br2, leBr1Br1, leBr2Br2}) Stamp(t, e, -1.0);
  if (m->Case == ltraCaseRC) {
    for (auto [pos, neg] : {std::pair{leBr1Pos1, leBr1Neg1}, std::pair{leBr2Pos2, leBr2Neg2}}) {
      Stamp(t, pos, m->C1First);
      Stamp(t, neg, -m->C1First);
    }
    // An RC port row reads C1First·v1 - i1 - C2First·i2 - C3First·v2 = Input1. The ports couple
    // within the same time point because this case has no delay.
    Stamp(t, leBr1Br2, -m->C2First);
    Stamp(t, leBr2Br1, -m->C2First);
    for (auto [pos, neg] : {std::pair{leBr1Pos2, leBr1Neg2}, std::pair{leBr2Pos1, leBr2Neg1}}) {
      Stamp(t, pos, -m->C3First);
      Stamp(t, neg, m->C3First);
    }
    return;
  }
  // With a delay the far port acts only through the source, so the row is y·v1 - i1 = Input1, and
  // y is plain Y0 for LC.
  const double y = m->Y0 * (1.0 + (m->Case == ltraCaseRLC ? m->C1First : 0.0));
  for (auto [pos, neg] : {std::pair{leBr1Pos1, leBr1Neg1}, std::pair{leBr2Pos2, leBr2Neg2}}) {
    Stamp(t, pos, y);
    Stamp(t, neg, -y);
  }
}

// The port sources of a time point; false when the delayed values cannot
// be placed.
bool ComputeInputs(const TLTRAmodel* m, TLTRAinstance* t, const double* T, int32_t n, double x) {
  const TLTRAhistory& h = t->History;
  const double v1ic = t->V1ic.Real(), i1ic = t->I1ic.Real(), v2ic = t->V2ic.Real(), i2ic = t->I2ic.Real();
  double in1 = 0.0, in2 = 0.0;
  const double s1 = Sum(m->C1, h.V1, n, v1ic), s1b = Sum(m->C1, h.V2, n, v2ic);
  if (m->Case == ltraCaseRC) {
    // The sums run on deviations from the initial value, so the offset term restores the response
    // to that constant value. C1First·v1ic is taken back because the matrix applies C1First to the
    // full voltage: with v1 held at v1ic, the total is Offset1·v1ic.
    in1 -= s1 + m->Offset1 * v1ic - m->C1First * v1ic;
    in2 -= s1b + m->Offset1 * v2ic - m->C1First * v2ic;
    in1 += Sum(m->C2, h.I2, n, i2ic) + m->Offset2 * i2ic - m->C2First * i2ic;
    in2 += Sum(m->C2, h.I1, n, i1ic) + m->Offset2 * i1ic - m->C2First * i1ic;
    in1 += Sum(m->C3, h.V2, n, v2ic) + m->Offset3 * v2ic - m->C3First * v2ic;
    in2 += Sum(m->C3, h.V1, n, v1ic) + m->Offset3 * v1ic - m->C3First * v1ic;
    t->Input1 = in1;
    t->Input2 = in2;
    return true;
  }
  // Until Td has passed nothing sent after time zero has arrived, so the initial values stand in.
  // With Td = 2 ns, x = 1.5 ns uses them and x = 3 ns reads the histories at 1 ns.
  const bool delayed = x > m->Td;
  double v1d = 0.0, i1d = 0.0, v2d = 0.0, i2d = 0.0;
  if (delayed) {
    TDelayWeights w;
    if (!DelayWeights(T, n, x, m->Td, w)) return false;
    v1d = Delayed(h.V1, w, m->InterpMode);
    i1d = Delayed(h.I1, w, m->InterpMode);
    v2d = Delayed(h.V2, w, m->InterpMode);
    i2d = Delayed(h.I2, w, m->InterpMode);
  }
  if (m->Case == ltraCaseRLC) {
    const double y0 = m->Y0;
    in1 -= y0 * (s1 + m->Offset1 * v1ic - m->C1First * v1ic);
    in2 -= y0 * (s1b + m->Offset1 * v2ic - m->C1First * v2ic);
    const int32_t aux = m->AuxIndex;
    double g2 = 0.0, g1 = 0.0, k2 = 0.0, k1 = 0.0;
    if (delayed) {
      // The first coefficient weighs the interpolated value at x - Td, the sum the stored points
      // up to AuxIndex, not up to n.
      g2 = m->C2First * (i2d - i2ic) + Sum(m->C2, h.I2, aux, i2ic);
      g1 = m->C2First * (i1d - i1ic) + Sum(m->C2, h.I1, aux, i1ic);
      k2 = m->C3First * (v2d - v2ic) + Sum(m->C3, h.V2, aux, v2ic);
      k1 = m->C3First * (v1d - v1ic) + Sum(m->C3, h.V1, aux, v1ic);
    }
    // The offset terms apply even before the delay has passed, when the line still carries its
    // initial state.
    in1 += g2 + m->Offset2 * i2ic;
    in2 += g1 + m->Offset2 * i1ic;
    in1 += y0 * (k2 + m->Offset3 * v2ic);
    in2 += y0 * (k1 + m->Offset3 * v1ic);
  }
  const double a = m->Attenuation;
  if (delayed) {
    in1 += a * (i2d + m->Y0 * v2d);
    in2 += a * (i1d + m->Y0 * v1d);
  } else {
    in1 += a * (m->Y0 * v2ic + i2ic);
    in2 += a * (m->Y0 * v1ic + i1ic);
  }
  t->Input1 = in1;
  t->Input2 = in2;
  return true;
}
}  // namespace

int32_t LTRAtransientLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  const bool firstLoad = (mode & (MODEINITTRAN | MODEINITPRED)) != 0;
  const double x = circuit->GetTime();
  const double* T = circuit->GetTimePoints();
  const int32_t n = circuit->GetTimeIndex();
  const int32_t increment = circuit->GetSizeIncrement();
  const double* old = circuit->GetRhsOld();
  double* rhs = circuit->GetRhs();
  for (const auto& entry : *models) {
    TLTRAmodel* m = LTRAtranAsModel(entry);
    if (!m) continue;
    if (!IsKnownCase(m->Case)) return rcBadParameter;
    const bool remembers = m->Case != ltraCaseRG;
    // Coefficients and sources depend on the time and the stored points, not on the present
    // iterate, so later iterations of a time point reuse them.
    if (remembers && firstLoad) {
      if (!T || n < 0) return rcInternalFailure;
      for (std::vector<double>* c : {&m->C1, &m->C2, &m->C3}) Reserve(*c, n, increment);
      Coefficients(m, T, n, x);
    }
    int32_t code = rcOk;
    EachInstance(m, [&](TLTRAinstance* t) {
      // EachInstance cannot stop early, so after a failure the remaining instances are passed
      // over.
      if (code) return;
      // The run starts from the operating point in the old solution. With MODEUIC the values
      // already held remain. This must precede ComputeInputs, which reads them.
      if ((mode & MODEINITTRAN) && !(mode & MODEUIC)) {
        t->V1ic.Install(t->PortVoltage1(old));
        t->I1ic.Install(old[t->Br1]);
        t->V2ic.Install(t->PortVoltage2(old));
        t->I2ic.Install(old[t->Br2]);
      }
      if (!remembers) {
        LTRAloadRg(m, t, circuit->GetGmin());
        t->Input1 = t->Input2 = 0.0;
      } else {
        // Stamps and right-hand side are added on every load, even when the sources are reused.
        LoadStamps(m, t);
        if (firstLoad) {
          TLTRAhistory& h = t->History;
          for (std::vector<double>* v : {&h.V1, &h.I1, &h.V2, &h.I2}) Reserve(*v, n, increment);
          if (!ComputeInputs(m, t, T, n, x)) {
            code = rcInternalFailure;
            return;
          }
        }
      }
      rhs[t->Br1] += t->Input1;
      rhs[t->Br2] += t->Input2;
    });
    if (code) return code;
  }
  return rcOk;
}

int32_t LTRAaccept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  const uint32_t mode = circuit->GetMode();
  double* T = circuit->GetTimePoints();
  const int32_t n = circuit->GetTimeIndex();
  if (!T || n < 0) return rcOk;
  const int32_t increment = circuit->GetSizeIncrement();
  const double* x = circuit->GetRhsOld();
  const bool compacting = circuit->GetTryToCompact() && n > 1;
  bool collinear = true;
  for (const auto& entry : *models) {
    TLTRAmodel* m = LTRAtranAsModel(entry);
    if (!m) continue;
    // A new run starts from zeroed sequences; the Reserve that follows grows them if n is 10 or
    // more.
    if (mode & MODEINITTRAN)
      for (std::vector<double>* c : {&m->C1, &m->C2, &m->C3}) c->assign(10, 0.0);
    for (std::vector<double>* c : {&m->C1, &m->C2, &m->C3}) Reserve(*c, n, increment);
    int32_t code = rcOk;
    EachInstance(m, [&](TLTRAinstance* t) {
      if (code) return;
      TLTRAhistory& h = t->History;
      std::vector<double>* histories[] = {&h.V1, &h.I1, &h.V2, &h.I2};
      for (std::vector<double>* v : histories) {
        if (mode & MODEINITTRAN) v->assign(10, 0.0);
        Reserve(*v, n, increment);
      }
      h.V1[n] = t->PortVoltage1(x);
      h.I1[n] = x[t->Br1];
      h.V2[n] = t->PortVoltage2(x);
      h.I2[n] = x[t->Br2];
      // One time list serves all lines, so a single history that is not straight keeps the point
      // for all of them.
      if (compacting && collinear)
        for (std::vector<double>* v : histories) {
          const std::vector<double>& y = *v;
          collinear = collinear &&
                      StraightLine(T[n], y[n], T[n - 1], y[n - 1], T[n - 2], y[n - 2], m->CompactRel, m->CompactAbs);
        }
      // Slopes need an earlier point, and a line without delay has no later arrival to mark.
      if (n == 0 || !m->HasDelay()) return;
      // A bend in a port's outgoing wave reaches the other port td later.
      bool bend = false;
      const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol();
      for (const auto& port : {std::pair{&h.V1, &h.I1}, std::pair{&h.V2, &h.I2}}) {
        // Named pointers, not a structured binding: clang 14 cannot capture one.
        const auto* v = port.first;
        const auto* i = port.second;
        auto wave = [&](int32_t k) { return m->Attenuation * ((*v)[k] + m->Z0 * (*i)[k]); };
        // At n = 1 the missing third sample equals the second, so the first slope is compared with
        // a flat line.
        const double w0 = wave(n), w1 = wave(n - 1), w2 = n > 1 ? wave(n - 2) : w1;
        const double d1 = (w0 - w1) / (T[n] - T[n - 1]);
        const double d2 = n > 1 ? (w1 - w2) / (T[n - 1] - T[n - 2]) : 0.0;
        const double spread = std::max({w0, w1, w2}) - std::min({w0, w1, w2});
        // The spread test ignores bends that are small against the tolerances: with reltol 0.001,
        // a mean wave of 1 and negligible abstol, the three samples must differ by at least 0.05.
        if (SlopeBends(d1, d2, m->Rel, m->Abs) && spread >= 50.0 * std::fabs(reltol * (w0 + w1 + w2) / 3.0 + abstol))
          bend = true;
      }
      // The slopes meet at the middle point, so the arrival counts from T[n - 1]: a bend at 3 ns
      // with Td = 2 ns arrives at 5 ns.
      if (bend) code = InsertArrival(circuit, T[n - 1] + m->Td);
    });
    if (code) return code;
  }
  // Runs only after every instance has stored and tested its point, since a later line can still
  // veto it.
  if (compacting && collinear) {
    // The middle point lies on the line through its neighbours: drop it.
    for (const auto& entry : *models)
      if (TLTRAmodel* m = LTRAtranAsModel(entry))
        EachInstance(m, [&](TLTRAinstance* t) {
          TLTRAhistory& h = t->History;
          for (std::vector<double>* v : {&h.V1, &h.I1, &h.V2, &h.I2}) (*v)[n - 1] = (*v)[n];
        });
    // Times and histories must shift together: with n = 5, slot 4 takes point 5 and the index
    // falls to 4.
    T[n - 1] = T[n];
    circuit->SetTimeIndex(n - 1);
  }
  return rcOk;
}

// The limits only ever lower timeStep, so the order of the models does not matter.
int32_t LTRAtrunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  if (!models) return rcOk;
  const double* T = circuit->GetTimePoints();
  const int32_t n = circuit->GetTimeIndex();
  const double time = circuit->GetTime();
  const double* x = circuit->GetRhsOld();
  for (const auto& entry : *models) {
    TLTRAmodel* m = LTRAtranAsModel(entry);
    if (!m) continue;
    if (!IsKnownCase(m->Case)) return rcBadParameter;
    if (!m->HasDelay()) continue;
    // A step of at most Td keeps x - Td from passing the last stored point, so delayed values are
    // interpolated, not extrapolated.
    if (m->StepLimitMode != ltraNoStepLimit) {
      timeStep = std::min(timeStep, m->Td);
    } else if (T && n >= 1) {
      // Only where a port wave bends.
      EachInstance(m, [&](TLTRAinstance* t) {
        const TLTRAhistory& h = t->History;
        bool bend = false;
        for (int port : {2, 1}) {
          const std::vector<double>& v = port == 2 ? h.V2 : h.V1;
          const std::vector<double>& i = port == 2 ? h.I2 : h.I1;
          const double now = port == 2 ? t->PortVoltage2(x) : t->PortVoltage1(x);
          const double current = x[port == 2 ? t->Br2 : t->Br1];
          auto wave = [&](double vk, double ik) { return m->Attenuation * (m->Y0 * vk + ik); };
          const double u = wave(now, current), un = wave(v[n], i[n]), un1 = wave(v[n - 1], i[n - 1]);
          // Compares the slope from the last stored point to the present solution with that of the
          // interval before it; a bend at either port is enough.
          const double d1 = (u - un) / (time - T[n]), d2 = (un - un1) / (T[n] - T[n - 1]);
          bend = bend || SlopeBends(d1, d2, m->Rel, m->Abs);
        }
        if (bend) timeStep = std::min(timeStep, m->Td);
      });
    }
    // Applies to RLC lines in addition to the delay limit, even when that limit is switched off.
    if (m->Case == ltraCaseRLC && !m->TruncDontCut) timeStep = std::min(timeStep, m->Cut);
  }
  return rcOk;
}
