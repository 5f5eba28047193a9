/*
 * Does the work that is the same for each FET built on this frame: parameters, matrix setup,
 * initial conditions, small-signal loads and noise. Setup comes first, as it gives each instance
 * its state slots, internal nodes and matrix elements, which the later passes index by the
 * TFETstate and TFETelement orders. The small-signal and noise passes read the operating point
 * from state 0. One conductance pattern serves the AC and pole-zero loads and the stamps of an
 * ordinary load, so they can't drift apart.
 */
#include "FETCommon.h"

#include <cmath>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "NoiseSources.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TFrontEndOps.h"
#include "TMatrixElement.h"
#include "TValue.h"

using namespace devkit;

// --- model and instance

void TFETmodel::UpdateConductances() {
  const double rd = DrainResistance(), rs = SourceResistance();
  // A zero resistance means there is no series resistor, so 0 marks its absence and the division
  // is avoided.
  drainConductance = rd != 0.0 ? 1.0 / rd : 0.0;
  sourceConductance = rs != 0.0 ? 1.0 / rs : 0.0;
}

bool TFETmodel::AskFrameParam(int32_t id, const char* nName, const char* pName,
                              std::unique_ptr<TAbstractValue>& value) const {
  switch (id) {
    case fetModelGd: value = RealValue(drainConductance); return true;
    case fetModelGs: value = RealValue(sourceConductance); return true;
    case fetModelType: value = std::make_unique<TStringValue>(deviceType == 1 ? nName : pName); return true;
    default: return false;
  }
}

int32_t TFETinstance::SetFrameParam(int32_t id, TAbstractValue* value) {
  switch (id) {
    case fetArea: area.Set(value); return rcOk;
    case fetIcVds: icVDS.Set(value); return rcOk;
    case fetIcVgs: icVGS.Set(value); return rcOk;
    case fetIc: return SetInitialConditions(value);
    case fetOff: off = value->AsInteger() != 0; return rcOk;
    default: return rcBadParameter;
  }
}

bool TFETinstance::AskFrameParam(int32_t id, int32_t drainNodeId, std::unique_ptr<TAbstractValue>& value) const {
  // Must keep the order of the five node ids: with drainNodeId 201, id 203 reads entry 2, the
  // source node.
  const int32_t nodes[] = {drainNode(), gateNode(), sourceNode(), drainPrimeNode, sourcePrimeNode};
  switch (id) {
    case fetArea: value = area.Ask(); return true;
    case fetIcVds: value = icVDS.Ask(); return true;
    case fetIcVgs: value = icVGS.Ask(); return true;
    case fetOff: value = std::make_unique<TIntegerValue>(off ? 1 : 0); return true;
    default:
      if (id < drainNodeId || id >= drainNodeId + 5) return false;
      value = std::make_unique<TIntegerValue>(nodes[id - drainNodeId]);
      return true;
  }
}

int32_t TFETinstance::SetInitialConditions(const TAbstractValue* vector) {
  const int count = vector->Count();
  // Checked before anything is stored, so a refused vector leaves both voltages alone. The items 3
  // and -1 set icVDS to 3 and icVGS to -1; a single item leaves icVGS as it was.
  if (count != 1 && count != 2) return rcBadParameter;
  TGivenValue* targets[] = {&icVDS, &icVGS};
  for (int i = 0; i < count; ++i) {
    if (const TAbstractValue* item = vector->GetValueItem(i)) {
      targets[i]->Set(item);
    } else {
      const TRealValue real(vector->GetRealItem(i));
      targets[i]->Set(&real);
    }
  }
  return rcOk;
}

double TFETinstance::State(TAbstractCircuit* circuit, int32_t offset) const {
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  return s0 ? s0[StateIndex + offset] : 0.0;
}

double TFETinstance::Power(TAbstractCircuit* circuit) const {
  const double* v = circuit ? circuit->GetRhsOld() : nullptr;
  const double cd = State(circuit, fetCd), cg = State(circuit, fetCg);
  // The source carries -(cd + cg), so a shift common to all three voltages cancels. With cd 2 mA,
  // cg 0, 5 V at the drain and 1 V at the source the result is 8 mW.
  return cd * At(v, drainNode()) + cg * At(v, gateNode()) - (cd + cg) * At(v, sourceNode());
}

// --- shared helpers

void GateDiode(double v, double vt, double csat, double gmin, double& i, double& g) {
  // Below about -0.13 V the exponential has all but vanished, so the current is -csat plus the
  // gmin part. g is the chord i / v, and v can't be 0 here. With v -1, csat 1e-14 and gmin 1e-12,
  // g is 1.01e-12 and i is -1.01e-12.
  if (v <= -5.0 * vt) {
    g = -csat / v + gmin;
    i = g * v;
  } else {
    const double ev = std::exp(v / vt);
    g = csat * ev / vt + gmin;
    i = csat * (ev - 1.0) + gmin * v;
  }
}

int32_t RefuseModel(TAbstractDeviceModel* model, const std::string& text) {
  const std::string message = std::string(model->GetName() ? model->GetName() : "") + ": " + text;
  // The text is passed as an argument of "%s", so a percent sign in a model name isn't read as a
  // format.
  if (const TFrontEndOps* frontEnd = FrontEnd()) frontEnd->ErrorReport(ErrFatal, -1, "%s", message.c_str());
  else EngineMessages().AddHostMessage(mkFatalError, message, -1);
  return rcBadParameter;
}

void ClampDepletionCoefficient(TAbstractDeviceModel* model, TGivenValue& fc) {
  // At 0.95 or less the value stays as it is, with no message; above that, 1 - fc would drop below
  // 0.05.
  if (fc.Real() <= 0.95) return;
  ReportDeviceMessage(ErrWarning, std::string(model->GetName() ? model->GetName() : "") +
                                      ": Depletion cap. coefficient too large, limited to .95");
  fc.Install(0.95);
}

TGateCurrents TFETinfo::GateJunctionCurrents(TAbstractCircuit* circuit, TFETinstance*, TFETmodel*, const TFETbias& bias,
                                             double vgd, double vgs, const TDrainCurrent&) {
  const double gmin = circuit->GetGmin();
  TGateCurrents gate;
  // A current, like gate.cgd, not a capacitance. It isn't returned on its own, but equals cg -
  // cgd.
  double cgs = 0.0;
  GateDiode(vgs, bias.vt, bias.csat, gmin, cgs, gate.ggs);
  GateDiode(vgd, bias.vt, bias.csat, gmin, gate.cgd, gate.ggd);
  gate.cg = cgs + gate.cgd;
  return gate;
}

// --- setup, initial conditions, truncation

int32_t TFETinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                        TAbstractCircuit* circuit) {
  return ForEachInstance<TFETinstance>(models, [&](TAbstractDeviceModel* entry, TFETinstance* f) -> int32_t {
    auto* model = static_cast<TFETmodel*>(entry);
    model->UpdateConductances();
    // Reserves 13 slots in a row: a count of 26 on entry gives this instance 26 to 38 and leaves
    // 39 for the next.
    f->SetStateIndex(stateCount);
    stateCount += fetStateCount;
    // The source node first: that fixes the equation numbering.
    if (int32_t code = SeriesInternalNode(circuit, f->sourcePrimeNode, f->sourceNode(),
                                          model->SourceResistance() != 0.0, f->GetName(), "source"))
      return code;
    if (int32_t code = SeriesInternalNode(circuit, f->drainPrimeNode, f->drainNode(), model->DrainResistance() != 0.0,
                                          f->GetName(), "drain"))
      return code;
    const int32_t d = f->drainNode(), g = f->gateNode(), s = f->sourceNode();
    const int32_t dp = f->drainPrimeNode, sp = f->sourcePrimeNode;
    // Row and column of each element, in the order of TFETelement, because the stamps index
    // Elements by it: entry 5 is {dp, g}, feDpG. The two lists must change together.
    const int32_t pairs[fetElementCount][2] = {{d, dp}, {g, dp},  {g, sp}, {s, sp},  {dp, d},
                                               {dp, g}, {dp, sp}, {sp, g}, {sp, s},  {sp, dp},
                                               {d, d},  {g, g},   {s, s},  {dp, dp}, {sp, sp}};
    for (int32_t i = 0; i < fetElementCount; ++i) {
      f->Elements[i] = matrix->GetElement(pairs[i][0], pairs[i][1]);
      if (!f->Elements[i]) return rcOutOfMemory;
    }
    return rcOk;
  });
}

int32_t TFETinfo::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TFETinstance>(models, [&](TAbstractDeviceModel*, TFETinstance* f) {
    // Fills in only the voltages that weren't given. They are taken between terminals, so the
    // drops across rd and rs are included.
    if (!f->icVDS.Given) f->icVDS.Install(rhs[f->drainNode()] - rhs[f->sourceNode()]);
    if (!f->icVGS.Given) f->icVGS.Install(rhs[f->gateNode()] - rhs[f->sourceNode()]);
    return rcOk;
  });
}

int32_t TFETinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  return TruncateStates<TFETinstance>(models, circuit, timeStep, {fetQgs, fetQgd});
}

// --- small signal

namespace {
// The admittance of every element: a conductance part and a capacitive
// part, the latter multiplied by s (jω in the AC sweep).
struct TSmallSignal {
  double G[fetElementCount] = {};
  // The zeros matter: Build sets only seven of these entries, as the series resistances carry no
  // charge.
  double C[fetElementCount] = {};
};

void BuildConductances(double* g, double gdpr, double gspr, double gm, double gds, double ggs, double ggd) {
  // Each row and each column sums to zero, because the currents depend only on voltage
  // differences, so a changed entry needs its counterparts changed too. gm stands only in the gate
  // and source-prime columns, whose difference controls the drain current, which makes the matrix
  // unsymmetric.
  g[feDD] = gdpr;
  g[feGG] = ggd + ggs;
  g[feSS] = gspr;
  g[feDpDp] = gdpr + gds + ggd;
  g[feSpSp] = gspr + gds + gm + ggs;
  g[feDDp] = -gdpr;
  g[feGDp] = -ggd;
  g[feGSp] = -ggs;
  g[feSSp] = -gspr;
  g[feDpD] = -gdpr;
  g[feDpG] = gm - ggd;
  g[feDpSp] = -gds - gm;
  g[feSpG] = -ggs - gm;
  g[feSpS] = -gspr;
  g[feSpDp] = -gds;
}

// The operating point's stamps; the charge slots hold the capacitances
// that the small-signal initialisation stored.
TSmallSignal Build(TFETmodel* model, TFETinstance* f, const double* s0) {
  const int32_t x = f->GetStateIndex();
  const double area = f->area.Real();
  TSmallSignal y;
  // The series conductances come straight from the model and need the area here. The stored gm,
  // gds, ggs and ggd come from a bias already scaled, so scaling them again would count the area
  // twice.
  BuildConductances(y.G, model->drainConductance * area, model->sourceConductance * area, s0[x + fetGm], s0[x + fetGds],
                    s0[x + fetGgs], s0[x + fetGgd]);
  // The small-signal initialisation has to run first, or plain charges would be stamped as
  // capacitances.
  const double cgs = s0[x + fetQgs], cgd = s0[x + fetQgd];
  double* c = y.C;
  c[feGG] = cgd + cgs;
  c[feDpDp] = cgd;
  c[feSpSp] = cgs;
  c[feGDp] = -cgd;
  c[feGSp] = -cgs;
  c[feDpG] = -cgd;
  c[feSpG] = -cgs;
  return y;
}
}  // namespace

void StampFETconductances(TFETinstance* f, double gdpr, double gspr, double gm, double gds, double ggs, double ggd) {
  // Needs no initial values, because BuildConductances writes all 15 entries; a new element must
  // get its value there.
  double g[fetElementCount];
  BuildConductances(g, gdpr, gspr, gm, gds, ggs, ggd);
  for (int32_t i = 0; i < fetElementCount; ++i) f->Elements[i]->Real += g[i];
}

int32_t TFETinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double omega = circuit->GetOmega();
  return ForEachInstance<TFETinstance>(models, [&](TAbstractDeviceModel* model, TFETinstance* f) {
    const TSmallSignal y = Build(static_cast<TFETmodel*>(model), f, s0);
    for (int32_t i = 0; i < fetElementCount; ++i) {
      f->Elements[i]->Real += y.G[i];
      // A capacitance of 1 pF at an omega of 1e9 adds 1e-3 here.
      f->Elements[i]->Imag += y.C[i] * omega;
    }
    return rcOk;
  });
}

int32_t TFETinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  const double* s0 = circuit->GetState(0);
  return ForEachInstance<TFETinstance>(models, [&](TAbstractDeviceModel* model, TFETinstance* f) {
    const TSmallSignal y = Build(static_cast<TFETmodel*>(model), f, s0);
    for (int32_t i = 0; i < fetElementCount; ++i) {
      // Here s may have a real part, so a capacitance adds to the real side too; with s.Real at 0
      // this is the AC stamp.
      f->Elements[i]->Real += y.G[i] + y.C[i] * s.Real;
      f->Elements[i]->Imag += y.C[i] * s.Imag;
    }
    return rcOk;
  });
}

// --- noise

int32_t TFETinfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                        TNoiseData* data, double& outputDensity) {
  // The position is the source number used below: the densities fill 0 to 3, and 4 is the total.
  static const char* const kNames[kFETnoiseSources] = {"rd", "rs", "id", "1overf", "total"};
  static const TNoiseSources kSources{kNames, true};
  const double* s0 = circuit->GetState(0);
  return DeviceNoise<TFETmodel, TFETinstance>(
      mode, operation, models, circuit, data, outputDensity, kSources,
      [&](TFETmodel* model, TFETinstance* f, TNoiseDensities& noise) {
        const int32_t x = f->GetStateIndex();
        const double area = f->area.Real();
        const int32_t dp = f->drainPrimeNode, sp = f->sourcePrimeNode;
        noise.Source(0, circuit, NoiseThermal, f->drainNode(), dp, model->drainConductance * area);
        noise.Source(1, circuit, NoiseThermal, f->sourceNode(), sp, model->sourceConductance * area);
        // The magnitude is needed because gm can be negative: the MESFET's DrainCurrent returns it
        // so in inverse mode.
        noise.Source(2, circuit, NoiseThermal, dp, sp, (2.0 / 3.0) * std::fabs(s0[x + fetGm]));
        // The drain current to the power of the flicker exponent, taken through exp and log; the
        // floor keeps the log finite at zero current. With coefficient 1e-16, exponent 1, 1 mA and
        // 1 kHz the density is 1e-22.
        const double flicker =
            model->FlickerCoefficient() *
            std::exp(model->FlickerExponent() * std::log(std::fmax(std::fabs(s0[x + fetCd]), kNoiseDensityFloor))) /
            data->Frequency;
        noise.Set(3, TNoiseDensities::Gain(circuit, dp, sp) * flicker);
      },
      [](TFETinstance* f) { return &f->noiseVars[0][0]; });
}
