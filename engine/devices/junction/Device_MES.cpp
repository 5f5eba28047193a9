/*
 * Gives the GaAs MESFET its own behaviour on top of the frame shared by the FET devices.
 * Temperature has to run before Bias and the charge routine, because it fills vcrit and the series
 * conductances and refuses a pb that the charge formula can't take. Bias then scales the model
 * values by area, DrainCurrent turns them and the two gate voltages into a current with
 * derivatives, and GateJunctionCharges splits the total from MesGateCharge between two state
 * slots. Asks read those same state slots back.
 */
#include "Device_MES.h"

#include <cmath>
#include <iterator>
#include <numbers>
#include <string>

#include "DeviceKit.h"
#include "ResultCodes.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

using namespace devkit;

namespace {
const char* const kMESTerminalNames[] = {"Drain", "Gate", "Source"};

constexpr uint32_t kMESRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kMESAskRow = ptReal | ptAsk;
constexpr uint32_t kMESQuiet = ptReal | ptAsk | ptUninteresting;
constexpr uint32_t kMESNodeRow = ptInteger | ptAsk | ptUninteresting;

const TParameterDescriptor kMESInstanceParams[] = {
    {"off", mesOff, ptFlag | ptAsk | ptUninteresting, "Device initially off"},
    {"area", mesArea, kMESRealRow | ptUninteresting, "Area factor"},
    {"ic", mesIc, ptSet | ptVector, "Initial condition vector"},
    {"icvds", mesIcVds, kMESRealRow | ptAc | ptUninteresting, "Initial D-S voltage"},
    {"icvgs", mesIcVgs, kMESRealRow | ptAc | ptUninteresting, "Initial G-S voltage"},
    {"dnode", mesDrainNode, kMESNodeRow, "Number of drain node"},
    {"gnode", mesGateNode, kMESNodeRow, "Number of gate node"},
    {"snode", mesSourceNode, kMESNodeRow, "Number of source node"},
    {"dprimenode", mesDrainPrimeNode, kMESNodeRow, "Number of internal drain node"},
    {"sprimenode", mesSourcePrimeNode, kMESNodeRow, "Number of internal source node"},
    {"vgs", mesVgs, kMESAskRow, "Gate-Source voltage"},
    {"vgd", mesVgd, kMESAskRow, "Gate-Drain voltage"},
    {"cg", mesCg, kMESAskRow, "Gate capacitance"},
    {"cd", mesCd, kMESAskRow, "Drain capacitance"},
    {"cgd", mesCgd, kMESAskRow, "Gate-Drain capacitance"},
    {"gm", mesGm, kMESAskRow, "Transconductance"},
    {"gds", mesGds, kMESAskRow, "Drain-Source conductance"},
    {"ggs", mesGgs, kMESAskRow, "Gate-Source conductance"},
    {"ggd", mesGgd, kMESAskRow, "Gate-Drain conductance"},
    {"cqgs", mesCqgs, kMESAskRow, "Capacitance due to gate-source charge storage"},
    {"cqgd", mesCqgd, kMESAskRow, "Capacitance due to gate-drain charge storage"},
    {"qgs", mesQgs, kMESQuiet, "Gate-Source charge storage"},
    {"qgd", mesQgd, kMESQuiet, "Gate-Drain charge storage"},
    {"is", mesIs, kMESAskRow, "Source current"},
    {"p", mesP, kMESAskRow, "Power dissipated by the mesfet"},
};
static_assert(std::size(kMESInstanceParams) == 25);

const TParameterDescriptor kMESModelParams[] = {
    {"type", mesType, ptFlag | ptAsk, "N-type or P-type MESfet model"},
    {"nmf", mesNmf, ptFlag | ptSet, "N type MESfet model"},
    {"pmf", mesPmf, ptFlag | ptSet, "P type MESfet model"},
    {"vt0", mesVt0, kMESRealRow, "Pinch-off voltage"},
    {"vto", mesVt0, kMESRealRow | ptRedundant, "Pinch-off voltage"},
    {"alpha", mesAlpha, kMESRealRow, "Saturation voltage parameter"},
    {"beta", mesBeta, kMESRealRow, "Transconductance parameter"},
    {"lambda", mesLambda, kMESRealRow, "Channel length modulation parm."},
    {"b", mesB, kMESRealRow, "Doping tail extending parameter"},
    {"rd", mesRd, kMESRealRow, "Drain ohmic resistance"},
    {"gd", mesGd, kMESQuiet, "Drain conductance"},
    {"rs", mesRs, kMESRealRow, "Source ohmic resistance"},
    {"gs", mesGs, kMESQuiet, "Source conductance"},
    {"cgs", mesCgsZero, kMESRealRow | ptAc, "G-S junction capacitance"},
    {"cgd", mesCgdZero, kMESRealRow | ptAc, "G-D junction capacitance"},
    {"pb", mesPb, kMESRealRow, "Gate junction potential"},
    {"is", mesIsat, kMESRealRow, "Junction saturation current"},
    {"fc", mesFc, kMESRealRow, "Forward bias junction fit parm."},
    {"depl_cap", mesDeplCap, kMESAskRow, "Depletion capacitance"},
    {"vcrit", mesVcrit, kMESAskRow, "Critical voltage"},
    {"kf", mesKf, kMESRealRow, "Flicker noise coefficient"},
    {"af", mesAf, kMESRealRow, "Flicker noise exponent"},
};
static_assert(std::size(kMESModelParams) == 22);

// Each id must be a held one: the model's constructor calls Install on what Param returns, which
// is nullptr for nmf, pmf and ids outside 101 to 116.
const TFETdefault kMESModelDefaults[] = {
    {mesVt0, -2.0}, {mesAlpha, 2.0},  {mesBeta, 2.5e-3}, {mesB, 0.3},
    {mesPb, 1.0},   {mesIsat, 1e-14}, {mesFc, 0.5},      {mesAf, 1.0},
};

TMESmodel* MESModelOf(TAbstractDeviceModel* model) { return static_cast<TMESmodel*>(model); }
}  // namespace

// --- model

TMESmodel::TMESmodel(int32_t lineNumber) : TFETheldModel(lineNumber, kMESModelDefaults) {}

// A new rd or rs changes only the held value; the conductances follow at the next Setup or
// Temperature.
int32_t TMESmodel::SetModelParam(int32_t id, TAbstractValue* value) { return SetFlagOrHeld(id, value); }

int32_t TMESmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (AskFrameParam(id, "nmf", "pmf", value)) return rcOk;
  switch (id) {
    case mesDeplCap: value = RealValue(depletionCap); return rcOk;
    case mesVcrit: value = RealValue(vcrit); return rcOk;
    case mesKf:
    case mesAf: return rcBadParameter;
    default: return AskHeldParam(Param(id), value);
  }
}

// --- instance

int32_t TMESinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) { return SetFrameParam(id, value); }

int32_t TMESinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  if (AskFrameParam(id, mesDrainNode, value)) return rcOk;
  switch (id) {
    case mesIs:
    case mesP:
      // AcLoad writes no currents into the state vector, so the stored ones don't belong to the AC
      // solution.
      if (InJob(circuit, jtAC)) {
        SetPendingError("MESask", "Current and power not available in ac analysis");
        return id == mesIs ? rcCurrentNotInAC : rcPowerNotInAC;
      }
      // The source current isn't stored; it follows from the three terminal currents summing to
      // zero. With 2 mA into the drain and none into the gate it is -2 mA.
      value = RealValue(id == mesIs ? -State(circuit, fetCd) - State(circuit, fetCg) : Power(circuit));
      return rcOk;
    default:
      // The state run in id order.
      if (id >= mesVgs && id <= mesCqgd) {
        // Ids 206 to 218 map to offsets 0 to 12, so both enums must keep one order: mesGm is 211
        // and reads offset 5, fetGm.
        value = RealValue(State(circuit, fetVgs + (id - mesVgs)));
        return rcOk;
      }
      return rcBadParameter;
  }
}

// --- gate charge

TMesGateCharge MesGateCharge(double vgs, double vgd, double phib, double vcap, double vto, double cgs0, double cgd0) {
  // The vcap term keeps the root above zero and makes veff1 and veff2 a smooth maximum and minimum
  // of the two voltages. With vgs 0, vgd -2 and vcap 0.5 the root is 2.062, veff1 0.031 and veff2
  // -2.031.
  const double veroot = std::sqrt((vgs - vgd) * (vgs - vgd) + vcap * vcap);
  const double veff1 = 0.5 * (vgs + vgd + veroot);
  const double veff2 = veff1 - veroot;
  // In the same way, vnew1 is a smooth maximum of veff1 and vto, rounded over 0.2 V, so the charge
  // levels off below pinch-off without a kink.
  const double vnroot = std::sqrt((veff1 - vto) * (veff1 - vto) + 0.2 * 0.2);
  double vnew1 = 0.5 * (veff1 + vto + vnroot);
  double ext = 0.0;
  if (vnew1 >= 0.5) {
    // Above 0.5 V the junction charge goes on linearly.
    ext = (vnew1 - 0.5) / std::sqrt(1.0 - 0.5 / phib);
    // Holding vnew1 at 0.5 also freezes qroot, so the capacitance below matches the slope of ext.
    // With phib 1 that slope is 1 / 0.7071, about 1.414, and charge and capacitance both join up
    // at 0.5 V.
    vnew1 = 0.5;
  }
  const double qroot = std::sqrt(1.0 - vnew1 / phib);
  // par1 is the derivative of vnew1 by veff1. cplus and cminus are those of veff1 by vgs and vgd,
  // and change places for veff2. They add up to 1 and are 0.5 each when vgs equals vgd.
  const double par1 = 0.5 * (1.0 + (veff1 - vto) / vnroot);
  const double cfact = (vgs - vgd) / veroot;
  const double cplus = 0.5 * (1.0 + cfact);
  const double cminus = cplus - cfact;
  TMesGateCharge out;
  out.q = cgs0 * (2.0 * phib * (1.0 - qroot) + ext) + cgd0 * veff2;
  out.cgs = cgs0 / qroot * par1 * cplus + cgd0 * cminus;
  out.cgd = cgs0 / qroot * par1 * cminus + cgd0 * cplus;
  return out;
}

// --- descriptor

TMESinfo::TMESinfo() {
  Name = "MES";
  Description = "GaAs MESFET model";
  SetTerminals(kMESTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kMESInstanceParams, kMESModelParams);
}

int32_t TMESinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit*) {
  if (!models) return rcOk;
  int32_t result = rcOk;
  for (const auto& entry : *models) {
    TMESmodel* model = MESModelOf(entry.get());
    if (!model) continue;
    model->UpdateConductances();
    const double pb = model->Value(mesPb);
    model->depletionCap = model->Value(mesFc) * pb;
    const double vt = kThermalVoltage27;
    // With is at 1e-14 A and vt near 0.02587 V this comes to about 0.73 V. It takes is without the
    // area factor.
    model->vcrit = vt * std::log(vt / (std::numbers::sqrt2 * model->Value(mesIsat)));
    // The gate charge takes roots of 1 - 0.5/pb.
    if (!(pb > 0.5)) result = RefuseModel(model, "gate junction potential pb must be above 0.5 V");
  }
  return result;
}

TFETbias TMESinfo::Bias(TFETmodel* entry, TFETinstance* f) {
  TMESmodel* model = MESModelOf(entry);
  // Currents and conductances grow with area, voltages don't: area 2 turns the default beta of
  // 2.5e-3 into 5e-3 and leaves vto at -2 V.
  const double area = f->area.Real();
  TFETbias bias;
  bias.gdpr = model->drainConductance * area;
  bias.gspr = model->sourceConductance * area;
  bias.csat = model->Value(mesIsat) * area;
  bias.beta = model->Value(mesBeta) * area;
  bias.vto = model->Value(mesVt0);
  bias.vt = kThermalVoltage27;
  bias.vcrit = model->vcrit;
  return bias;
}

TDrainCurrent TMESinfo::DrainCurrent(TFETmodel* entry, const TFETbias& bias, double vgs, double vgd) {
  TMESmodel* model = MESModelOf(entry);
  const double alpha = model->Value(mesAlpha), lambda = model->Value(mesLambda), b = model->Value(mesB);
  const double beta = bias.beta, vds = vgs - vgd;
  // Inverse mode is the normal law at (vgd, -vds), its current negated; gm
  // stays the derivative by vgs, so gds takes -gm.
  const bool inverse = vds < 0.0;
  const double vgt = (inverse ? vgd : vgs) - bias.vto, vdsn = inverse ? -vds : vds;
  TDrainCurrent out;
  // At or below pinch-off the current and both derivatives stay at their zero defaults.
  if (vgt <= 0.0) return out;
  const double prod = 1.0 + lambda * vdsn, betap = beta * prod;
  const double denom = 1.0 + b * vgt, invdenom = 1.0 / denom;
  const double body = vgt * vgt * invdenom;
  double cdrain, gm, gds;
  // Saturation starts at 3/alpha. With the default card values, lambda 0 and vgs 0, vgt is 2, body
  // is 4 / 1.6 = 2.5 and the current is 6.25 mA from 1.5 V up.
  if (vdsn >= 3.0 / alpha) {
    cdrain = betap * body;
    gm = betap * vgt * (1.0 + denom) * invdenom * invdenom;
    gds = lambda * beta * body;
  } else {
    // lfact reaches 1 at 3/alpha with zero slope, so current, gm and gds meet the saturated branch
    // without a step. At 0.75 V and alpha 2, afact is 0.5 and lfact 0.875, which gives 5.47 mA in
    // the example above.
    const double afact = 1.0 - alpha * vdsn / 3.0, lfact = 1.0 - afact * afact * afact;
    cdrain = betap * body * lfact;
    gm = betap * vgt * (1.0 + denom) * invdenom * invdenom * lfact;
    gds = beta * body * (alpha * afact * afact * prod + lfact * lambda);
  }
  if (inverse) {
    out.cdrain = -cdrain;
    out.gm = -gm;
    out.gds = gds + gm;
  } else {
    out.cdrain = cdrain;
    out.gm = gm;
    out.gds = gds;
  }
  return out;
}

void TMESinfo::GateJunctionCharges(TFETmodel* entry, TFETinstance* f, TAbstractCircuit* circuit, double vgd, double vgs,
                                   double& capgd, double& capgs) {
  TMESmodel* model = MESModelOf(entry);
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  const int32_t x = f->GetStateIndex();
  const double area = f->area.Real();
  const double phib = model->Value(mesPb), vcap = 1.0 / model->Value(mesAlpha), vto = model->Value(mesVt0);
  const double czgs = model->Value(mesCgsZero) * area, czgd = model->Value(mesCgdZero) * area;
  const double vgs1 = s1[x + fetVgs], vgd1 = s1[x + fetVgd];
  auto q = [&](double a, double b) { return MesGateCharge(a, b, phib, vcap, vto, czgs, czgd); };
  const TMesGateCharge qa = q(vgs, vgd);
  const double qb = q(vgs1, vgd).q, qc = q(vgs, vgd1).q, qd = q(vgs1, vgd1).q;
  // The first transient step has no earlier charge to build on, so state 1 gets the present total.
  // This must come before the two sums below, which read it.
  if (circuit->GetMode() & MODEINITTRAN) s1[x + fetQgs] = s1[x + fetQgd] = qa.q;
  // Each part averages the charge change caused by its own voltage at the old and the new value of
  // the other. With qa 10, qb 6, qc 7 and qd 4, qgs gains 3.5 and qgd 2.5, together the full
  // change of 6.
  s0[x + fetQgs] = s1[x + fetQgs] + 0.5 * (qa.q - qb + qc - qd);
  s0[x + fetQgd] = s1[x + fetQgd] + 0.5 * (qa.q - qc + qb - qd);
  capgs = qa.cgs;
  capgd = qa.cgd;
}
