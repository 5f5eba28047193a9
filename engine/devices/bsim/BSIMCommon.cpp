/*
 * Carries the behaviour that the BSIM device types have in common: setting and asking instance
 * parameters, setup, small-signal loading, initial conditions, step control and the convergence
 * test. Setup must come first, since it gives each instance its block of bsStateCount states, its
 * internal nodes and its matrix elements. The loading and test routines then find an instance's
 * values at its state index in state vector 0. AcLoad and PzLoad share one stamping routine and
 * differ only in the complex frequency they hand it. AskParam reads the same state block, after
 * mapping the type's own output ids onto a common numbering.
 */
#include "BSIMCommon.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "DeviceNodes.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "MessageKinds.h"
#include "ResultCodes.h"
#include "TAbstractMatrixFrame.h"
#include "TConvergenceAidData.h"
#include "TFrontEndOps.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

using namespace devkit;

namespace {

// The instance's held values that set and ask take as they are.
const TFieldRow<TBSIMinstance> kHeldParams[] = {
    {bsiW, &TBSIMinstance::w},         {bsiL, &TBSIMinstance::l},         {bsiAs, &TBSIMinstance::as},
    {bsiAd, &TBSIMinstance::ad},       {bsiPs, &TBSIMinstance::ps},       {bsiPd, &TBSIMinstance::pd},
    {bsiNrs, &TBSIMinstance::nrs},     {bsiNrd, &TBSIMinstance::nrd},     {bsiIcvbs, &TBSIMinstance::icvbs},
    {bsiIcvds, &TBSIMinstance::icvds}, {bsiIcvgs, &TBSIMinstance::icvgs},
};

// The last state of the first run of outputs.
constexpr int32_t kLastFirstRun = bsCbgb;

// The outputs reached by id only, as offsets from the type's first id with
// the type's gap taken out.
enum TOutput : int32_t {
  // The two node groups and the state runs are contiguous, so a new entry in the middle would
  // shift the ids behind it.
  outDnode,
  outGnode,
  outSnode,
  outBnode,
  outDnodePrime,
  outSnodePrime,
  // State offsets 22, 23 and 32 have no output, which is why the states appear as separate runs
  // and not as one.
  outFirstState,                                 // state offsets 0 to 21
  outCapbd = outFirstState + kLastFirstRun + 1,  // offsets 24 to 27
  outCdgb = outCapbd + 4,                        // offsets 28 to 31
  outQbs = outCdgb + 4,                          // offsets 33, 34
  outSourceConductance = outQbs + 2,
  outDrainConductance
};
// Fails the build if an inserted entry or a changed state offset moves the numbering that output
// ids rely on.
static_assert(outCapbd == 28 && outDrainConductance == 39);

// The state offset an output id reads, -1 for none.
int32_t StateOfOutput(int32_t k) {
  // Each run is shifted to its own base: k = 10 reads offset 4, k = 30 reads bsCapbd + 2 = 26, and
  // k = 36 reads bsQbs = 33. Node and conductance outputs match no run and give -1.
  if (k >= outFirstState && k <= outFirstState + kLastFirstRun) return k - outFirstState;
  if (k >= outCapbd && k < outCapbd + 4) return bsCapbd + (k - outCapbd);
  if (k >= outCdgb && k < outCdgb + 4) return bsCdgb + (k - outCdgb);
  if (k >= outQbs && k < outQbs + 2) return bsQbs + (k - outQbs);
  return -1;
}

}  // namespace

constexpr uint32_t kInstanceReal = ptReal | ptAsk | ptSet;
const char* const kBSIMterminalNames[4] = {"Drain", "Gate", "Source", "Bulk"};

// The ic row can be set but not asked, since its values are held as vds, vgs and vbs. The last
// four rows exist so that the keywords are recognised; SetParam only warns about them.
const TParameterDescriptor kBSIMinstanceParams[17] = {
    {"l", bsiL, kInstanceReal, "Length"},
    {"w", bsiW, kInstanceReal, "Width"},
    {"ad", bsiAd, kInstanceReal, "Drain area"},
    {"as", bsiAs, kInstanceReal, "Source area"},
    {"pd", bsiPd, kInstanceReal, "Drain perimeter"},
    {"ps", bsiPs, kInstanceReal, "Source perimeter"},
    {"nrd", bsiNrd, kInstanceReal, "Number of squares in drain"},
    {"nrs", bsiNrs, kInstanceReal, "Number of squares in source"},
    {"off", bsiOff, ptFlag | ptAsk | ptSet, "Device is initially off"},
    {"vds", bsiIcvds, kInstanceReal, "Initial D-S voltage"},
    {"vgs", bsiIcvgs, kInstanceReal, "Initial G-S voltage"},
    {"vbs", bsiIcvbs, kInstanceReal, "Initial B-S voltage"},
    {"ic", bsiIc, ptSet | ptVector, "Vector of DS,GS,BS initial voltages"},
    {"nrg", bsiNrg, kInstanceReal | ptUninteresting, "Gate squares"},
    {"nrb", bsiNrb, kInstanceReal | ptUninteresting, "Substrate squares"},
    {"m", bsiM, kInstanceReal | ptUninteresting, "Parallel device multiplier"},
    {"n", bsiN, kInstanceReal | ptUninteresting, "Series device multiplier"},
};
static_assert(std::size(kBSIMinstanceParams) == 17);

// Ids as offsets from a type's cgso.
const TParameterDescriptor kBSIMsharedModelRows[kBSIMsharedModelRowCount] = {
    {"cgso", 0, kBSIMrealRow | ptAc, "Gate source overlap capacitance per unit channel width(m)"},
    {"cgdo", 1, kBSIMrealRow | ptAc, "Gate drain overlap capacitance per unit channel width(m)"},
    {"cgbo", 2, kBSIMrealRow | ptAc, "Gate bulk overlap capacitance per unit channel length(m)"},
    {"xpart", 3, kBSIMrealRow, "Flag for channel charge partitioning"},
    {"rsh", 4, kBSIMrealRow, "Source drain diffusion sheet resistance in ohm per square"},
    {"js", 5, kBSIMrealRow, "Source drain junction saturation current per unit area"},
    {"pb", 6, kBSIMrealRow, "Source drain junction built in potential"},
    {"mj", 7, kBSIMrealRow | ptAc, "Source drain bottom junction capacitance grading coefficient"},
    {"pbsw", 8, kBSIMrealRow | ptAc, "Source drain side junction capacitance built in potential"},
    {"mjsw", 9, kBSIMrealRow | ptAc, "Source drain side junction capacitance grading coefficient"},
    {"cj", 10, kBSIMrealRow | ptAc, "Source drain bottom junction capacitance per unit area"},
    {"cjsw", 11, kBSIMrealRow | ptAc, "Source drain side junction capacitance per unit area"},
    {"wdf", 12, kBSIMrealRow, "Default width of source drain diffusion in um"},
    {"dell", 13, kBSIMrealRow, "Length reduction of source drain diffusion"},
    {"nmos", 14, ptFlag | ptSet, "Flag to indicate NMOS"},
    {"pmos", 15, ptFlag | ptSet, "Flag to indicate PMOS"},
    {"GDSNOI", 16, kBSIMrealRow, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", 17, kBSIMrealRow, "bulk p-nsaturation sidewall current/length"},
    {"L", 18, kBSIMrealRow, "channel length"},
    {"N", 19, kBSIMrealRow, "bulk p-nemission coefficient"},
    {"NLEV", 20, kBSIMrealRow, "noise equation selector"},
    {"RB", 21, kBSIMrealRow, "bulk ohmic resistance"},
    {"RDS", 22, kBSIMrealRow, "drain-source shunt resistance"},
    {"RG", 23, kBSIMrealRow, "gate ohmic resistance"},
    {"TT", 24, kBSIMrealRow, "bulk p-n transit time"},
    {"W", 25, kBSIMrealRow, "channel width"},
};

const char* TBSIMinstance::InstanceKeyword(int32_t id) const {
  return KeywordOf(kBSIMinstanceParams, std::size(kBSIMinstanceParams), id);
}

// --- shared by the types' tables and temperature steps

const char* KeywordOf(const TParameterDescriptor* rows, std::size_t count, int32_t id) {
  // The first row with the id wins. An unknown id gives an empty string and not null, so callers
  // can join the result into a message directly.
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].Id == id) return rows[i].Keyword;
  return "";
}

void WarnPSpice(const char* keyword, int32_t lineNumber) {
  // Only adds a message and returns nothing, so the caller decides the result; SetParam goes on to
  // report success.
  EngineMessages().AddHostMessage(mkWarning, std::string("Unsupported pspice parameter ") + keyword + " ignored.",
                                  lineNumber);
}

void ReportFatal(const char* format, const char* instance, const char* model) {
  // The format must fit the call: two %s, instance then model, when an instance name is passed,
  // and a single %s for the model when it is null. A null model name prints as empty text.
  const char* i = instance ? instance : "";
  const char* m = model ? model : "";
  // An attached front end gets the format and its arguments unformatted, and the message is then
  // not added to the engine's own list as well.
  if (const TFrontEndOps* frontEnd = FrontEnd()) {
    if (instance) frontEnd->ErrorReport(ErrFatal, -1, format, i, m);
    else frontEnd->ErrorReport(ErrFatal, -1, format, m);
    return;
  }
  // Without a front end the text is formatted here; snprintf cuts it at 511 characters plus the
  // terminator.
  char text[512];
  if (instance) std::snprintf(text, sizeof text, format, i, m);
  else std::snprintf(text, sizeof text, format, m);
  EngineMessages().AddHostMessage(mkFatalError, text, -1);
}

// --- model

void TBSIMmodel::PickChannel(const TAbstractValue* value, int32_t type) {
  // A zero flag changes nothing, so nmos=0 does not select the other channel. If both flags are
  // set to non-zero values, the later one wins.
  if (value->AsInteger() == 0) return;
  deviceType = type;
  deviceTypeGiven = 1;
}

// --- instance

int32_t TBSIMinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  // Plain held values are handled by the table; the switch below deals only with ids that need
  // more than a store.
  if (TGivenValue* held = FieldOfId(*this, kHeldParams, id)) {
    held->Set(value);
    return rcOk;
  }
  switch (id) {
    case bsiOff: off = value->AsInteger(); return rcOk;
    case bsiIc: {
      // By count: vds, then vgs, then vbs.
      TGivenValue* const items[] = {&icvds, &icvgs, &icvbs};
      const int count = value->Count();
      // Checked before anything is stored, so a vector of the wrong length leaves the earlier
      // initial voltages untouched.
      if (count < 1 || count > 3) return rcBadParameter;
      // A shorter vector sets only the leading voltages: two items 1 and 2 give vds = 1 and vgs =
      // 2, and vbs keeps what it had.
      for (int i = 0; i < count; ++i) {
        if (TAbstractValue* item = value->GetValueItem(i)) items[i]->Set(item);
        else {
          // A vector may hold bare reals instead of value objects; such an item is wrapped in a
          // temporary so that both forms go through the same Set.
          TRealValue real(value->GetRealItem(i));
          items[i]->Set(&real);
        }
      }
      return rcOk;
    }
    case bsiNrg:
    case bsiNrb:
    case bsiM:
    // Accepted with a warning, so the value has no effect but the device line does not fail.
    case bsiN: WarnPSpice(InstanceKeyword(id), LineNumber); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TBSIMinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                int32_t) {
  if (const TGivenValue* held = FieldOfId(*this, kHeldParams, id)) {
    value = held->Ask();
    return rcOk;
  }
  switch (id) {
    // Kept as an integer but handed out as a real.
    case bsiOff: value = RealValue(off); return rcOk;
    case bsiNrg:
    case bsiNrb:
    case bsiM:
    // Setting these merely warns, but asking is refused, because no value was ever stored.
    case bsiN: return RefusePSpiceAsk(AskRoutineName());
    default: break;
  }
  int32_t k = id - FirstOutputId();
  // Closes the hole in the type's id range after the first run of states. With a gap of 5, k = 28
  // to 32 is refused and k = 33 becomes 28, which is outCapbd. An id below the first output gives
  // a negative k, which passes through here and is refused by the state lookup.
  if (k > outFirstState + kLastFirstRun) {
    if (k <= outFirstState + kLastFirstRun + OutputGap()) return rcBadParameter;
    k -= OutputGap();
  }
  // Sets the value and returns success, so that each node case fits in one statement.
  auto integer = [&](int32_t n) {
    value = std::make_unique<TIntegerValue>(n);
    return rcOk;
  };
  switch (k) {
    case outDnode: return integer(Drain());
    case outGnode: return integer(Gate());
    case outSnode: return integer(Source());
    case outBnode: return integer(Bulk());
    case outDnodePrime: return integer(drainPrimeNode);
    case outSnodePrime: return integer(sourcePrimeNode);
    case outSourceConductance: value = RealValue(sourceConductance); return rcOk;
    case outDrainConductance: value = RealValue(drainConductance); return rcOk;
    default: break;
  }
  const int32_t offset = StateOfOutput(k);
  if (offset < 0) return rcBadParameter;
  // Without a circuit or a state vector the answer is 0.0 and the call still succeeds, so a caller
  // cannot tell this from a true zero.
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  value = RealValue(s0 ? s0[StateIndex + offset] : 0.0);
  return rcOk;
}

// --- descriptor

int32_t TBSIMinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                         TAbstractCircuit* circuit) {
  return ForEachInstance<TBSIMinstance>(models, [&](TAbstractDeviceModel* entry, TBSIMinstance* m) -> int32_t {
    // A series resistance needs both a non-zero sheet resistance and a non-zero number of squares;
    // if either is zero, the internal node is not requested for that side.
    const bool sheet = static_cast<TBSIMmodel*>(entry)->Process().rsh != 0.0;
    // The instance takes the current count as its base before the count moves on, so blocks follow
    // one another without overlap.
    m->SetStateIndex(stateCount);
    stateCount += bsStateCount;
    if (int32_t code = SeriesInternalNode(circuit, m->drainPrimeNode, m->Drain(), sheet && m->nrd.Real() != 0.0,
                                          m->GetName(), "drain"))
      return code;
    if (int32_t code = SeriesInternalNode(circuit, m->sourcePrimeNode, m->Source(), sheet && m->nrs.Real() != 0.0,
                                          m->GetName(), "source"))
      return code;
    // Comes last because the matrix positions depend on both internal nodes being settled.
    if (!m->Elements.Fetch(matrix, m->Drain(), m->Gate(), m->Source(), m->Bulk(), m->drainPrimeNode,
                           m->sourcePrimeNode))
      return rcOutOfMemory;
    return rcOk;
  });
}

void TBSIMinfo::StampSmallSignal(TBSIMinstance* m, const double* s0, double re, double im) {
  // The factor re + j·im multiplies only the capacitive part; the conductances are added as real
  // values whatever the frequency. The values come from the stored operating point, so that must
  // have been computed before.
  const double* s = s0 + m->GetStateIndex();
  TBSIMconductances g;
  g.gdpr = m->drainConductance;
  g.gspr = m->sourceConductance;
  g.gm = s[bsGm];
  g.gds = s[bsGds];
  g.gmbs = s[bsGmbs];
  g.gbd = s[bsGbd];
  g.gbs = s[bsGbs];
  // A negative mode means drain and source have swapped roles, which the entry routines need to
  // know to place the terms.
  g.normal = m->mode >= 0;
  TBSIMchargeInput in;
  in.cgdOverlap = m->gdOverlapCap;
  in.cgsOverlap = m->gsOverlapCap;
  in.cgbOverlap = m->gbOverlapCap;
  in.capbd = s[bsCapbd];
  in.capbs = s[bsCapbs];
  // Filled by position: the three cg, three cb and three cd values, each in the order g, d, s.
  // Swapping two of them would still compile and stamp wrong entries.
  in.caps = {s[bsCggb], s[bsCgdb], s[bsCgsb], s[bsCbgb], s[bsCbdb], s[bsCbsb], s[bsCdgb], s[bsCddb], s[bsCdsb]};
  double entry[beElementCount];
  // The factor 1.0 leaves the capacitances unscaled, so that AddScaled alone applies the
  // frequency.
  CapacitiveEntries(ChargeConductanceTerms(in, 1.0), entry);
  m->Elements.AddScaled(entry, re, im);
  // Reuses the same array, so the capacitive entries have to be added to the matrix before this
  // call.
  ConductiveEntries(g, entry);
  m->Elements.AddReal(entry);
}

int32_t TBSIMinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double omega = circuit->GetOmega();
  return ForEachInstance<TBSIMinstance>(models, [&](TAbstractDeviceModel*, TBSIMinstance* m) {
    // Along the imaginary axis s is j·omega, so the real part is zero.
    StampSmallSignal(m, s0, 0.0, omega);
    return rcOk;
  });
}

int32_t TBSIMinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  const double* s0 = circuit->GetState(0);
  return ForEachInstance<TBSIMinstance>(models, [&](TAbstractDeviceModel*, TBSIMinstance* m) {
    // Here s may lie anywhere in the complex plane, so the capacitances can add to the real part
    // too.
    StampSmallSignal(m, s0, s.Real, s.Imag);
    return rcOk;
  });
}

int32_t TBSIMinfo::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TBSIMinstance>(models, [&](TAbstractDeviceModel*, TBSIMinstance* m) {
    // Voltages are taken between the outer terminals, not the internal nodes, and relative to the
    // source: a drain at 5 and a source at 1 install vds = 4. Values the user gave are kept.
    const double vs = rhs[m->Source()];
    if (!m->icvbs.Given) m->icvbs.Install(rhs[m->Bulk()] - vs);
    if (!m->icvds.Given) m->icvds.Install(rhs[m->Drain()] - vs);
    if (!m->icvgs.Given) m->icvgs.Install(rhs[m->Gate()] - vs);
    return rcOk;
  });
}

int32_t TBSIMinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  // Only these three charges limit the step; the instance's other states take no part.
  return TruncateStates<TBSIMinstance>(models, circuit, timeStep, {bsQb, bsQg, bsQd});
}

int32_t TBSIMinfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double* old = circuit->GetRhsOld();
  const uint32_t mode = circuit->GetMode();
  const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol();
  // The first instance that fails ends the test: one is enough for another
  // iteration.
  ForEachInstance<TBSIMinstance>(models, [&](TAbstractDeviceModel* entry, TBSIMinstance* m) -> int32_t {
    const double type = static_cast<TBSIMmodel*>(entry)->deviceType;
    const double* s = s0 + m->GetStateIndex();
    // Voltages are measured from the internal source node and multiplied by the channel type, so
    // that they compare directly with the stored ones.
    const double vsp = old[m->sourcePrimeNode];
    const double vbs = type * (old[m->Bulk()] - vsp);
    const double vgs = type * (old[m->Gate()] - vsp);
    const double vds = type * (old[m->drainPrimeNode] - vsp);
    const double vbd = vbs - vds, vgd = vgs - vds;
    // No gate-drain voltage is read from the states; the old one is rebuilt from the stored vgs
    // and vds.
    const double vgdo = s[bsVgs] - s[bsVds];
    const double delvbs = vbs - s[bsVbs], delvbd = vbd - s[bsVbd];
    const double delvgs = vgs - s[bsVgs], delvds = vds - s[bsVds], delvgd = vgd - vgdo;
    const double cd = s[bsCd], gm = s[bsGm], gds = s[bsGds], gmbs = s[bsGmbs], gbd = s[bsGbd], gbs = s[bsGbs];
    // Predicts the drain current at the new voltages by extending the last linearisation. In
    // reverse mode gate and bulk changes are counted from the drain, hence delvgd and delvbd in
    // place of delvgs and delvbs.
    const double cdhat = m->mode >= 0 ? cd - gbd * delvbd + gmbs * delvbs + gm * delvgs + gds * delvds
                                      : cd - (gbd - gmbs) * delvbd - gm * delvgd + gds * delvds;
    const double cb = s[bsCbs] + s[bsCbd];
    const double cbhat = cb + gbd * delvbd + gbs * delvbs;
    // A device marked off is held during this phase, so its mismatch must not force another
    // iteration.
    if (m->off && (mode & MODEINITFIX)) return rcOk;
    // Written so that a NaN never passes.
    bool converged = std::fabs(cdhat - cd) < reltol * std::fmax(std::fabs(cdhat), std::fabs(cd)) + abstol;
    // Tested only if the drain current passed. With reltol = 1e-3 and a current of 1e-3, a
    // difference of about 1e-6 plus abstol is tolerated.
    if (converged) converged = std::fabs(cbhat - cb) <= reltol * std::fmax(std::fabs(cbhat), std::fabs(cb)) + abstol;
    if (converged) return rcOk;
    const TConvergenceAidData* aid = circuit->GetEnhancementData();
    // With reporting on and a hook installed, the failure is reported by name and counted here;
    // otherwise MarkNonConvergence records it.
    if (aid && aid->ReportFlag && ControlHooks().ReportConvProblem) {
      ControlHooks().ReportConvProblem(3, m->GetName(), nullptr);
      circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
    } else {
      MarkNonConvergence(circuit, m);
    }
    // Non-zero only to stop the walk. The result is dropped and ConvTest returns rcOk, so callers
    // must learn of a failure from the circuit and not from the return code.
    return 1;
  });
  return rcOk;
}
