/*
 * Stamps a lossless line as two halves that, in transient analysis, meet only through the
 * right-hand side, and keeps the table of past waves that feeds them. Setup makes the extra nodes,
 * fetches the matrix elements and refuses a bad z0 or delay; Temperature must follow, since the
 * loads use the conductance and the derived delay it fills in. Load starts the table with a flat
 * history and later reads it when a step is predicted. Trunc compares a new solution with the
 * table, and Accept appends it and drops old entries. From Setup on the table holds at least three
 * entries, which the interpolation and slope tests index without checking.
 */
#include "Device_TRA.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "DeviceNodes.h"
#include "EngineHooks.h"
#include "LineBends.h"
#include "MessageKinds.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TFrontEndOps.h"
#include "TValue.h"

using namespace devkit;

namespace {
const char* const kTRATerminalNames[] = {"P1+", "P1-", "P2+", "P2-"};

// Two runs of ids must stay consecutive: the four node ids, because AskParam uses their offset
// from traPosNode1 as an array index, and traLen through traC, because SetParam tests them as a
// range.
enum TTRAparam : int32_t {
  traZ0 = 1,
  traTd,
  traNl,
  traF,
  traV1,
  traI1,
  traV2,
  traI2,
  traIc,
  traRel,
  traAbs,
  traPosNode1,
  traNegNode1,
  traPosNode2,
  traNegNode2,
  traDelays = 18,
  traBranch1,
  traBranch2,
  traInternal1,
  traInternal2,
  traLen,
  traR,
  traL,
  traG,
  traC
};

const uint32_t kValue = ptReal | ptAsk | ptSet | ptUninteresting;
const uint32_t kAcValue = kValue | ptAc;
const uint32_t kNode = ptInteger | ptAsk | ptUninteresting;

// "z0" and "zo" share one id, so either keyword reaches the same field. The rows for len, r, l, g
// and c are also searched by SetParam, which takes the keyword for its warning from here.
const TParameterDescriptor kTRAInstanceParams[] = {
    {"z0", traZ0, kValue, "Characteristic impedance"},
    {"zo", traZ0, ptReal | ptAsk | ptSet | ptRedundant, "Characteristic impedance"},
    {"f", traF, kAcValue, "Frequency"},
    {"td", traTd, kAcValue, "Transmission delay"},
    {"nl", traNl, kAcValue, "Normalized length at frequency given"},
    {"v1", traV1, kAcValue, "Initial voltage at end 1"},
    {"v2", traV2, kAcValue, "Initial voltage at end 2"},
    {"i1", traI1, kAcValue, "Initial current at end 1"},
    {"i2", traI2, kAcValue, "Initial current at end 2"},
    {"ic", traIc, ptSet | ptVector, "Initial condition vector:v1,i1,v2,i2"},
    {"rel", traRel, ptReal | ptAsk, "Rel. rate of change of deriv. for bkpt"},
    {"abs", traAbs, ptReal | ptAsk, "Abs. rate of change of deriv. for bkpt"},
    {"pos_node1", traPosNode1, kNode, "Positive node of end 1 of t. line"},
    {"neg_node1", traNegNode1, kNode, "Negative node of end 1 of t. line"},
    {"pos_node2", traPosNode2, kNode, "Positive node of end 2 of t. line"},
    {"neg_node2", traNegNode2, kNode, "Negative node of end 2 of t. line"},
    {"delays", traDelays, ptReal | ptAsk | ptVector | ptUninteresting, "Delayed values of excitation"},
    {"len", traLen, kAcValue, "electrical length"},
    {"r", traR, kAcValue, "per unit length value of resistance"},
    {"l", traL, kAcValue, "per unit length value of inductance"},
    {"g", traG, kAcValue, "per unit length value of conductance"},
    {"c", traC, kAcValue, "per unit length value of capacitance"},
};

// SetParam and AskParam both look an id up here first, so an id listed in this table does not
// reach the special cases that follow in either method.
const TFieldRow<TTRAinstance> kHeld[] = {
    {traZ0, &TTRAinstance::Z0},   {traTd, &TTRAinstance::Td},   {traNl, &TTRAinstance::Nl}, {traF, &TTRAinstance::F},
    {traV1, &TTRAinstance::V1},   {traI1, &TTRAinstance::I1},   {traV2, &TTRAinstance::V2}, {traI2, &TTRAinstance::I2},
    {traRel, &TTRAinstance::Rel}, {traAbs, &TTRAinstance::Abs},
};

// The equations an element joins, by the role they play in the line.
enum TTerm { tPos1, tNeg1, tPos2, tNeg2, tInt1, tInt2, tBr1, tBr2 };
struct TElementRow {
  TTerm Row, Column;
};
// Rows must stand in the order of TTRAelement, because Setup uses one index for both. Index 1, for
// example, is traBr1Int1 and the row {tBr1, tInt1}; swapping two rows would send stamps to the
// wrong matrix positions without any error.
const TElementRow kElementRows[traElementCount] = {
    {tBr1, tBr2},   {tBr1, tInt1},  {tBr1, tNeg1},  {tBr1, tNeg2},  {tBr1, tPos2}, {tBr2, tBr1},
    {tBr2, tInt2},  {tBr2, tNeg1},  {tBr2, tNeg2},  {tBr2, tPos1},  {tInt1, tBr1}, {tInt1, tInt1},
    {tInt1, tPos1}, {tInt2, tBr2},  {tInt2, tInt2}, {tInt2, tPos2}, {tNeg1, tBr1}, {tNeg2, tBr2},
    {tPos1, tInt1}, {tPos1, tPos1}, {tPos2, tInt2}, {tPos2, tPos2},
};

int32_t Equation(const TTRAinstance* t, TTerm term) {
  // Listed in the order of TTerm, which is the index. The internal and branch numbers are 0 until
  // MakeNode has filled them, so Setup makes the nodes before it asks for elements.
  const int32_t equations[] = {t->GetNode1(), t->GetNode2(), t->GetNode3(), t->GetNode4(),
                               t->Int1,       t->Int2,       t->Br1,        t->Br2};
  return equations[term];
}

int32_t MakeNode(TAbstractCircuit* circuit, int32_t& number, const char* name, const char* suffix, bool current) {
  // Zero means not made yet. A second Setup finds the number set and keeps the node instead of
  // creating another one.
  if (number != 0) return rcOk;
  TNode* node = nullptr;
  int32_t code = current ? MakeCurrentNode(circuit, node, name, suffix) : MakeVoltageNode(circuit, node, name, suffix);
  if (code) return code;
  number = node->Number;
  return rcOk;
}

void Refuse(const TTRAinstance* t, const char* what) { ReportDeviceMessage(ErrFatal, std::string(NameOf(t)) + what); }

// The delay the line will have: td, or nl/f.
double EffectiveDelay(const TTRAinstance* t) { return t->Td.Given ? t->Td.Real() : t->Nl.Real() / t->F.Real(); }

// The slope test of one column: false when the slope changed.
bool SlopeHolds(double newer, double middle, double older, double step0, double step1, double rel, double abs) {
  // Values come newest first: step0 is the interval from middle to newer, and step1 the one from
  // older to middle.
  return !SlopeBends((newer - middle) / step0, (middle - older) / step1, rel, abs);
}

// The quadratic through three table entries at time t, for each value.
void Interpolate(const TTRAdelayEntry& a, const TTRAdelayEntry& b, const TTRAdelayEntry& c, double t, double& value1,
                 double& value2) {
  // Each weight is 1 at its own entry's time and 0 at the other two. For entry times 0, 1, 3 and t
  // = 2 they are -1/3, 1 and 1/3, which add up to 1. The three times must differ pairwise, or a
  // denominator is zero; the caller checks this.
  const double wa = (t - b.Time) * (t - c.Time) / ((a.Time - b.Time) * (a.Time - c.Time));
  const double wb = (t - a.Time) * (t - c.Time) / ((b.Time - a.Time) * (b.Time - c.Time));
  const double wc = (t - a.Time) * (t - b.Time) / ((c.Time - a.Time) * (c.Time - b.Time));
  value1 = wa * a.Value1 + wb * b.Value1 + wc * c.Value1;
  value2 = wa * a.Value2 + wb * b.Value2 + wc * c.Value2;
}
}  // namespace

// --- instances

double TTRAinstance::WaveAtEnd2(const double* x) const { return x[Node3] - x[Node4] + Z0.Real() * x[Br2]; }
// The branch current counts as positive when it flows into the line at the positive terminal: the
// internal node's row makes it equal to (V(pos) - V(int)) / z0.
double TTRAinstance::WaveAtEnd1(const double* x) const { return x[Node1] - x[Node2] + Z0.Real() * x[Br1]; }

int32_t TTRAinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (TGivenValue* held = FieldOfId(*this, kHeld, id)) return SetHeldParam(held, value);
  if (id == traIc) {
    // The vector fills v1, i1, v2, i2 in that order and may be shorter: two items set end 1 and
    // leave end 2's values as they were. An empty vector or more than four items is refused before
    // anything is set.
    const int count = value->Count();
    if (count < 1 || count > 4) return rcBadParameter;
    TGivenValue* targets[] = {&V1, &I1, &V2, &I2};
    for (int i = 0; i < count; ++i) {
      const TRealValue item(value->GetRealItem(i));
      targets[i]->Set(&item);
    }
    return rcOk;
  }
  // These per-length values have no field to hold them. Each one is answered with a warning and
  // success, so a netlist that uses them still loads.
  if (id >= traLen && id <= traC) {
    for (const TParameterDescriptor& row : kTRAInstanceParams)
      if (row.Id == id)
        EngineMessages().AddHostMessage(
            mkWarning, std::string("Unsupported pspice parameter ") + row.Keyword + " ignored.", LineNumber);
    return rcOk;
  }
  return rcBadParameter;
}

int32_t TTRAinstance::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  if (TGivenValue* held = FieldOfId(*this, kHeld, id)) return AskHeldParam(held, value);
  const int32_t nodes[] = {Node1, Node2, Node3, Node4};
  switch (id) {
    case traPosNode1:
    case traNegNode1:
    case traPosNode2:
    case traNegNode2: value = std::make_unique<TIntegerValue>(nodes[id - traPosNode1]); return rcOk;
    case traDelays: {
      auto table = std::make_unique<TRealVectorValue>();
      // The table is flattened to time, end 1 value, end 2 value for each entry, so three entries
      // come out as nine numbers.
      for (const TTRAdelayEntry& entry : Delays)
        for (double x : {entry.Time, entry.Value1, entry.Value2}) table->AppendReal(x);
      value = std::move(table);
      return rcOk;
    }
    case traBranch1: value = RealValue(Br1); return rcOk;
    case traBranch2: value = RealValue(Br2); return rcOk;
    case traInternal1: value = std::make_unique<TIntegerValue>(Int1); return rcOk;
    case traInternal2: value = std::make_unique<TIntegerValue>(Int2); return rcOk;
    default: return rcBadParameter;
  }
}

// --- the descriptor

TTRAinfo::TTRAinfo() {
  Name = "Tranline";
  Description = "Lossless transmission line";
  SetTerminals(kTRATerminalNames);
  SetInstanceParams(kTRAInstanceParams);
}

int32_t TTRAinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                        TAbstractCircuit* circuit) {
  return ForEachInstance<TTRAinstance>(models, [&](TAbstractDeviceModel*, TTRAinstance* t) {
    const char* name = t->GetName();
    if (int32_t code = MakeNode(circuit, t->Br1, name, "i1", true)) return code;
    if (int32_t code = MakeNode(circuit, t->Br2, name, "i2", true)) return code;
    if (int32_t code = MakeNode(circuit, t->Int1, name, "int1", false)) return code;
    if (int32_t code = MakeNode(circuit, t->Int2, name, "int2", false)) return code;
    // Three placeholder entries make the table indexable before the first transient load. Their
    // times coincide, which Load detects, so it never interpolates between them.
    t->Delays.assign(3, TTRAdelayEntry{0.0, 0.0, 0.0});
    t->Delays.reserve(5);
    for (int32_t i = 0; i < traElementCount; ++i) {
      const TElementRow& row = kElementRows[i];
      t->Elements[i] = matrix->GetElement(Equation(t, row.Row), Equation(t, row.Column));
      if (!t->Elements[i]) return rcOutOfMemory;
    }
    // With none of td, nl and f given, the delay becomes 0.25 / 1e9 = 0.25 ns. These defaults must
    // be in place before EffectiveDelay divides nl by f.
    if (!t->Nl.Given) t->Nl.Install(0.25);
    if (!t->F.Given) t->F.Install(1e9);
    if (!t->Rel.Given) t->Rel.Install(1.0);
    if (!t->Abs.Given) t->Abs.Install(1.0);
    if (!t->Z0.Given) {
      Refuse(t, ": transmission line z0 must be given");
      return rcBadParameter;
    }
    // A line without impedance or delay would divide by zero, or stop
    // carrying waves when its table times coincide.
    if (!(t->Z0.Real() > 0.0) || !std::isfinite(t->Z0.Real())) {
      Refuse(t, ": transmission line z0 must be above 0");
      return rcBadParameter;
    }
    // Td itself may still be unset, as Temperature fills it later, so the check computes the same
    // value. The negated comparison also refuses NaN, and the finite test catches f = 0, where a
    // positive nl gives infinity.
    const double td = EffectiveDelay(t);
    if (!(td > 0.0) || !std::isfinite(td)) {
      Refuse(t, ": transmission line delay must be above 0");
      return rcBadParameter;
    }
    return rcOk;
  });
}

int32_t TTRAinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  return ForEachInstance<TTRAinstance>(models, [&](TAbstractDeviceModel*, TTRAinstance* t) {
    // A given td wins over nl and f. The loads, Accept and Trunc read Td alone, so this has to run
    // before them.
    if (!t->Td.Given) t->Td.Install(t->Nl.Real() / t->F.Real());
    t->Conductance = 1.0 / t->Z0.Real();
    return rcOk;
  });
}

namespace {
// The impedances and the source incidences every analysis stamps.
void LoadAlways(TTRAinstance* t) {
  TMatrixElement* const* e = t->Elements;
  // The resistor is stamped between each positive terminal and its internal node. The ones add the
  // branch current to the node rows and start the branch row V(int) - V(neg) = wave; its right
  // side comes from LoadCoupling or from the right-hand side vector.
  const double g = t->Conductance;
  for (int32_t i : {traPos1Pos1, traInt1Int1, traPos2Pos2, traInt2Int2}) e[i]->Real += g;
  for (int32_t i : {traPos1Int1, traInt1Pos1, traPos2Int2, traInt2Pos2}) e[i]->Real -= g;
  for (int32_t i : {traInt1Br1, traBr1Int1, traInt2Br2, traBr2Int2}) e[i]->Real += 1.0;
  for (int32_t i : {traNeg1Br1, traBr1Neg1, traNeg2Br2, traBr2Neg2}) e[i]->Real -= 1.0;
}

// The far end's wave coupled in with the factor (re, im): the end voltage
// and z0 times the end current.
void LoadCoupling(TTRAinstance* t, double re, double im, double z0Factor) {
  // The far wave is moved to the left side of the branch row, hence minus at the far positive node
  // and the far current, and plus at the far negative node.
  TMatrixElement* const* e = t->Elements;
  for (int32_t i : {traBr1Pos2, traBr2Pos1}) {
    e[i]->Real -= re;
    e[i]->Imag -= im;
  }
  for (int32_t i : {traBr1Neg2, traBr2Neg1}) {
    e[i]->Real += re;
    e[i]->Imag += im;
  }
  for (int32_t i : {traBr1Br2, traBr2Br1}) {
    e[i]->Real -= re * z0Factor;
    e[i]->Imag -= im * z0Factor;
  }
}
}  // namespace

int32_t TTRAinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  const double* old = circuit->GetRhsOld();
  double* rhs = circuit->GetRhs();
  return ForEachInstance<TTRAinstance>(models, [&](TAbstractDeviceModel*, TTRAinstance* t) {
    LoadAlways(t);
    const double z0 = t->Z0.Real();
    // Solving both branch rows gives I2 = -I1 and V1 - V2 = gmin * z0 * I1. With z0 = 50 and gmin
    // = 1e-12 the line is a series resistance of 5e-11 ohm.
    if (mode & MODEDC) {
      // A wire pair, with a small coupling that keeps a DC path through it.
      LoadCoupling(t, 1.0, 0.0, (1.0 - circuit->GetGmin()) * z0);
      return rcOk;
    }
    if (mode & MODEINITTRAN) {
      if (mode & MODEUIC) {
        // Each input is the wave from the opposite end, so end 2's values feed Input1. With z0 =
        // 50, v2 = 1 and i2 = 0.01, Input1 is 1.5.
        t->Input1 = t->V2.Real() + z0 * t->I2.Real();
        t->Input2 = t->V1.Real() + z0 * t->I1.Real();
      } else {
        t->Input1 = t->WaveAtEnd2(old);
        t->Input2 = t->WaveAtEnd1(old);
      }
      const double td = t->Td.Real();
      t->Delays.clear();
      // The line is taken to have been steady before time 0. Three distinct times let the first
      // lookups, which fall between -td and 0, interpolate at once.
      for (double time : {-2.0 * td, -td, 0.0}) t->Delays.push_back({time, t->Input1, t->Input2});
    } else if (mode & MODEINITPRED) {
      const double when = circuit->GetTime() - t->Td.Real();
      const std::vector<TTRAdelayEntry>& d = t->Delays;
      // Moves c to the first entry later than the wanted time, or to the last entry if none is.
      // With td = 1 and entries at -2, -1, 0, time 0.3 looks up -0.7 and uses those three.
      std::size_t k = 2;
      while (k + 1 < d.size() && d[k].Time <= when) ++k;
      const TTRAdelayEntry &a = d[k - 2], &b = d[k - 1], &c = d[k];
      if (a.Time != b.Time && b.Time != c.Time && a.Time != c.Time) Interpolate(a, b, c, when, t->Input1, t->Input2);
    }
    // In modes that neither start the transient nor predict, the inputs keep their last values, so
    // the table is not read again.
    rhs[t->Br1] += t->Input1;
    rhs[t->Br2] += t->Input2;
    return rcOk;
  });
}

int32_t TTRAinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double omega = circuit->GetOmega();
  return ForEachInstance<TTRAinstance>(models, [&](TAbstractDeviceModel*, TTRAinstance* t) {
    LoadAlways(t);
    // The delay becomes the factor exp(-j * phase). With the default nl and f, at 1 GHz the phase
    // is pi/2 and the factor is -j, a quarter wave.
    const double phase = omega * t->Td.Real();
    LoadCoupling(t, std::cos(phase), -std::sin(phase), t->Z0.Real());
    return rcOk;
  });
}

int32_t TTRAinfo::Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double time = circuit->GetTime();
  const double* x = circuit->GetRhsOld();
  return ForEachInstance<TTRAinstance>(models, [&](TAbstractDeviceModel*, TTRAinstance* t) {
    std::vector<TTRAdelayEntry>& d = t->Delays;
    const double td = t->Td.Real();
    // Drop what the delay no longer reaches, keeping two entries before it.
    if (d.size() > 2 && time - td > d[2].Time) {
      // Finds the first entry at or after time - td and keeps it with the two before it. With td =
      // 1, time 1.5 and entries at -2, -1, 0, 0.4, 0.8, 1.2, the first two go and the table starts
      // at 0.
      std::size_t k = 2;
      while (k + 1 < d.size() && d[k].Time < time - td) ++k;
      d.erase(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(k - 2));
    }
    // A point too close to the last entry is not stored, because nearly equal times would make the
    // interpolation weights blow up.
    if (time - d.back().Time <= circuit->GetMinBreak()) return rcOk;
    d.push_back({time, t->WaveAtEnd2(x), t->WaveAtEnd1(x)});
    const std::size_t n = d.size() - 1;
    const double step0 = circuit->GetDeltaOld(0), step1 = circuit->GetDeltaOld(1);
    const double rel = t->Rel.Real(), abs = t->Abs.Real();
    const bool holds = SlopeHolds(d[n].Value1, d[n - 1].Value1, d[n - 2].Value1, step0, step1, rel, abs) &&
                       SlopeHolds(d[n].Value2, d[n - 1].Value2, d[n - 2].Value2, step0, step1, rel, abs);
    // The slope changed at the middle entry, d[n - 1], so it is that entry's time plus the delay
    // at which the bend reaches the far end.
    return holds ? rcOk : InsertArrival(circuit, d[n - 1].Time + td);
  });
}

int32_t TTRAinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  const double time = circuit->GetTime();
  const double* x = circuit->GetRhsOld();
  return ForEachInstance<TTRAinstance>(models, [&](TAbstractDeviceModel*, TTRAinstance* t) {
    const std::vector<TTRAdelayEntry>& d = t->Delays;
    // The current solution is compared as a point not yet in the table, so the newest entry is the
    // middle one here, whereas in Accept it is the one before the newest.
    const std::size_t n = d.size() - 1;
    const double step0 = circuit->GetDeltaOld(0), step1 = circuit->GetDeltaOld(1);
    const double rel = t->Rel.Real(), abs = t->Abs.Real();
    const bool holds = SlopeHolds(t->WaveAtEnd2(x), d[n].Value1, d[n - 1].Value1, step0, step1, rel, abs) &&
                       SlopeHolds(t->WaveAtEnd1(x), d[n].Value2, d[n - 1].Value2, step0, step1, rel, abs);
    // Land on the moment the bend reaches the other end, while it lies ahead.
    const double arrival = d[n].Time + t->Td.Real() - time;
    if (!holds && arrival > 0.0) timeStep = std::min(timeStep, arrival);
    return rcOk;
  });
}
