/*
 * Supplies the junction-FET equations that the shared FET frame calls through its hooks, along
 * with the parameter tables and the set and ask routines. Temperature comes first: it converts
 * model values into per-instance temp fields and the model's f2, f3 and bFactor. Bias then gathers
 * area-scaled values for one instance, DrainCurrent turns them and two gate voltages into a
 * current with its derivatives, and GateJunctionCharges writes charges into state vector 0. Bias,
 * DrainCurrent and GateJunctionCharges read what Temperature stored, so it must run again after a
 * parameter or temperature change.
 */
#include "Device_JFET.h"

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
const char* const kTerminalNames[] = {"Drain", "Gate", "Source"};

// Rows built from kRealRow can be set and asked; the other three masks lack ptSet, so their rows
// are read-only results.
constexpr uint32_t kRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kAskRow = ptReal | ptAsk;
constexpr uint32_t kQuiet = ptReal | ptAsk | ptUninteresting;
constexpr uint32_t kNodeRow = ptInteger | ptAsk | ptUninteresting;

const TParameterDescriptor kInstanceParams[] = {
    {"off", jfetOff, ptFlag | ptAsk | ptSet | ptUninteresting, "Device initially off"},
    {"ic", jfetIc, ptAsk | ptSet | ptVector | ptAc | ptUninteresting, "Initial VDS,VGS vector"},
    {"area", jfetArea, kRealRow | ptUninteresting, "Area factor"},
    {"ic-vds", jfetIcVds, kRealRow | ptAc | ptUninteresting, "Initial D-S voltage"},
    {"ic-vgs", jfetIcVgs, kRealRow | ptAc | ptUninteresting, "Initial G-S volrage"},
    {"temp", jfetTemp, kRealRow | ptUninteresting, "Instance temperature"},
    {"drain-node", jfetDrainNode, kNodeRow, "Number of drain node"},
    {"gate-node", jfetGateNode, kNodeRow, "Number of gate node"},
    {"source-node", jfetSourceNode, kNodeRow, "Number of source node"},
    {"drain-prime-node", jfetDrainPrimeNode, kNodeRow, "Internal drain node"},
    {"source-prime-node", jfetSourcePrimeNode, kNodeRow, "Internal source node"},
    {"vgs", jfetVgs, kAskRow, "Voltage G-S"},
    {"vgd", jfetVgd, kAskRow, "Voltage G-D"},
    {"ig", jfetIg, kAskRow, "Current at gate node"},
    {"id", jfetId, kAskRow, "Current at drain node"},
    {"is", jfetIs, kAskRow, "Source current"},
    {"igd", jfetIgd, kAskRow, "Current G-D"},
    {"gm", jfetGm, kAskRow, "Transconductance"},
    {"gds", jfetGds, kAskRow, "Conductance D-S"},
    {"ggs", jfetGgs, kAskRow, "Conductance G-S"},
    {"ggd", jfetGgd, kAskRow, "Conductance G-D"},
    {"qgs", jfetQgs, kQuiet, "Charge storage G-S junction"},
    {"qgd", jfetQgd, kQuiet, "Charge storage G-D junction"},
    {"cqgs", jfetCqgs, kQuiet, "Capacitance due to charge storage G-S junction"},
    {"cqgd", jfetCqgd, kQuiet, "Capacitance due to charge storage G-D junction"},
    {"p", jfetP, kQuiet, "Power dissipated by the JFET"},
};
static_assert(std::size(kInstanceParams) == 26);

// Two names, "vt0" and "vto", lead to the same id, and ptRedundant marks the second. The type, gd
// and gs rows can only be asked.
const TParameterDescriptor kModelParams[] = {
    {"type", jfetType, ptString | ptAsk, "N-type or P-type JFET model"},
    {"njf", jfetNjf, ptFlag | ptAsk | ptSet, "N type JFET model"},
    {"pjf", jfetPjf, ptFlag | ptAsk | ptSet, "P type JFET model"},
    {"vt0", jfetVt0, kRealRow, "Threshold voltage"},
    {"vto", jfetVt0, kRealRow | ptRedundant, "Threshold voltage"},
    {"beta", jfetBeta, kRealRow, "Transconductance parameter"},
    {"lambda", jfetLambda, kRealRow, "Channel length modulation param."},
    {"rd", jfetRd, kRealRow, "Drain ohmic resistance"},
    {"gd", jfetGd, kQuiet, "Drain conductance"},
    {"rs", jfetRs, kRealRow, "Source ohmic resistance"},
    {"gs", jfetGs, kQuiet, "Source conductance"},
    {"cgs", jfetCgs, kRealRow | ptAc, "G-S junction capactance"},
    {"cgd", jfetCgd, kRealRow | ptAc, "G-D junction cap"},
    {"pb", jfetPb, kRealRow, "Gate junction potential"},
    {"is", jfetIsat, kRealRow, "Gate junction saturation current"},
    {"fc", jfetFc, kRealRow, "Forward bias junction fit parm."},
    {"b", jfetB, kRealRow, "Doping tail parameter"},
    {"tnom", jfetTnom, kRealRow | ptUninteresting, "parameter measurement temperature"},
    {"kf", jfetKf, kRealRow, "Flicker Noise Coefficient"},
    {"af", jfetAf, kRealRow, "Flicker Noise Exponent"},
};
static_assert(std::size(kModelParams) == 20);
const TFETdefault kModelDefaults[] = {
    {jfetVt0, -2.0}, {jfetBeta, 1e-4}, {jfetPb, 1.0}, {jfetIsat, 1e-14}, {jfetFc, 0.5}, {jfetAf, 1.0}, {jfetB, 1.0},
};

// Both casts are unchecked, so callers must pass objects of the JFET classes.
TJFETmodel* ModelOf(TAbstractDeviceModel* model) { return static_cast<TJFETmodel*>(model); }
TJFETinstance* InstanceOf(TFETinstance* instance) { return static_cast<TJFETinstance*>(instance); }

// Silicon band gap in electronvolts at t kelvin. At 300.15 K it gives 1.16 - 0.0449123 =
// 1.1150877, the constant that PbFactor subtracts against.
double Energy(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }

// The junction potential's temperature term at T.
double PbFactor(double t) {
  // The gap is in electronvolts while kBoltzmann is per joule, so arg only becomes dimensionless
  // when the next line multiplies it by kCharge.
  const double arg = -Energy(t) / (2.0 * kBoltzmann * t) + 1.1150877 / (2.0 * kBoltzmann * kReferenceTemp);
  return -2.0 * t * kKoverQ * (1.5 * std::log(t / kReferenceTemp) + kCharge * arg);
}
}  // namespace

// --- model

TJFETmodel::TJFETmodel(int32_t lineNumber) : TFETheldModel(lineNumber, kModelDefaults) {}

int32_t TJFETmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  // Tnom is entered in Celsius and held with the offset added, because Temperature uses it as an
  // absolute temperature in ratios.
  return SetFlagOrHeld(id, value, id == jfetTnom ? kCelsiusOffset : 0.0);
}

int32_t TJFETmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (AskFrameParam(id, "njf", "pjf", value)) return rcOk;
  switch (id) {
    case jfetKf:
    case jfetAf: return rcBadParameter;
    default: return AskHeldParam(Param(id), value, id == jfetTnom);
  }
}

// --- instance

int32_t TJFETinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  if (id != jfetTemp) return SetFrameParam(id, value);
  temp.Set(value, kCelsiusOffset);
  return rcOk;
}

int32_t TJFETinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                int32_t) {
  if (AskFrameParam(id, jfetDrainNode, value)) return rcOk;
  // The state offsets of the asks jfetVgs to jfetCqgd, in id order.
  static const int32_t kStateAsks[] = {fetVgs, fetVgd, fetCg,  fetCd,   fetCgd, fetGm,  fetGds,
                                       fetGgs, fetGgd, fetQgs, fetCqgs, fetQgd, fetCqgd};
  // State-backed ids index kStateAsks by their distance from jfetVgs: jfetIgd lies 4 above it and
  // so reads fetCgd. Reordering the enum or the table alone would return the wrong quantity.
  switch (id) {
    case jfetTemp: value = temp.AskWithoutOffset(); return rcOk;
    case jfetP:
      if (InJob(circuit, jtAC)) return RefuseAcAsk("JFETask");
      value = RealValue(Power(circuit));
      return rcOk;
    case jfetIg:
    case jfetId:
    case jfetIgd:
    case jfetIs:
      // During an AC job these four currents are refused with a pending error message instead of
      // returning the values held in the state.
      if (InJob(circuit, jtAC)) {
        SetPendingError("JFETask", "Current and power not available for ac analysis");
        return rcCurrentNotInAC;
      }
      // The source current is not stored: the three terminal currents sum to zero, so it is minus
      // drain minus gate. Its id lies past the end of kStateAsks, so it must not reach the lookup.
      value = RealValue(id == jfetIs ? -State(circuit, fetCd) - State(circuit, fetCg)
                                     : State(circuit, kStateAsks[id - jfetVgs]));
      return rcOk;
    default:
      if (id >= jfetVgs && id <= jfetCqgd) {
        value = RealValue(State(circuit, kStateAsks[id - jfetVgs]));
        return rcOk;
      }
      return rcBadParameter;
  }
}

// --- descriptor

TJFETinfo::TJFETinfo() {
  Name = "JFET";
  Description = "Junction Field effect transistor";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams, kModelParams);
}

int32_t TJFETinfo::DopingTail(TJFETmodel* model) {
  const double b = model->Value(jfetB), pb = model->Value(jfetPb), vt0 = model->Value(jfetVt0);
  model->bFactor = 0.0;
  // This test comes before the pb check, so a model without a tail may have pb equal to vt0. For b
  // = 1.3, pb = 1 and vt0 = -2 the factor is -0.3 / 3 = -0.1; a refused model keeps 0.
  if (b == 1.0) return rcOk;
  if (pb == vt0) return RefuseModel(model, "pb equal to vto leaves the doping tail b undefined");
  model->bFactor = (1.0 - b) / (pb - vt0);
  return rcOk;
}

// Works model by model, then instance by instance. A refused doping tail does not stop the loop:
// the remaining models are still prepared, and the last failure code is returned.
int32_t TJFETinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  int32_t result = rcOk;
  for (const auto& entry : *models) {
    TJFETmodel* model = ModelOf(entry.get());
    if (!model) continue;
    if (!model->Given(jfetTnom)) model->Param(jfetTnom)->Install(circuit->GetNomTemp());
    const double tnom = model->Value(jfetTnom), pb = model->Value(jfetPb);
    const double fact1 = tnom / kReferenceTemp;
    // Carries pb from tnom back to the reference temperature; each instance later carries pbo
    // forward to its own. At t = tnom the two steps cancel, giving back pb and, since cjfact *
    // cjfact1 is then 1, the given capacitances.
    const double pbo = (pb - PbFactor(tnom)) / fact1;
    const double gmaold = (pb - pbo) / pbo;
    const double cjfact = 1.0 / (1.0 + 0.5 * (4e-4 * (tnom - kReferenceTemp) - gmaold));
    model->UpdateConductances();
    // Has to precede the read of fc, since the logarithm below needs 1 - fc to be positive.
    ClampDepletionCoefficient(model, *model->Param(jfetFc));
    const double fc = model->Value(jfetFc);
    const double xfc = std::log(1.0 - fc);
    // These are the forward-bias coefficients for a grading exponent of 0.5. With fc = 0.5, f2 =
    // 0.5^1.5 = 0.354 and f3 = 0.25.
    model->f2 = std::exp(1.5 * xfc);
    model->f3 = 1.0 - 1.5 * fc;
    if (int32_t code = DopingTail(model)) result = code;
    for (const auto& item : *model->GetInstances()) {
      auto* j = static_cast<TJFETinstance*>(item.get());
      if (!j) continue;
      if (!j->temp.Given) j->temp.Install(circuit->GetTemp());
      const double t = j->temp.Real();
      const double vt = t * kKoverQ;
      const double fact2 = t / kReferenceTemp;
      // The exponent vanishes at t = tnom, which leaves the given saturation current; above tnom
      // the current grows with a 1.11 eV gap.
      j->tempSatCurrent = model->Value(jfetIsat) * std::exp((t / tnom - 1.0) * 1.11 / vt);
      j->tempGatePotential = fact2 * pbo + PbFactor(t);
      const double gmanew = (j->tempGatePotential - pbo) / pbo;
      const double cjfact1 = 1.0 + 0.5 * (4e-4 * (t - kReferenceTemp) - gmanew);
      j->tempCgs = model->Value(jfetCgs) * cjfact * cjfact1;
      j->tempCgd = model->Value(jfetCgd) * cjfact * cjfact1;
      j->tempDepletionCap = fc * j->tempGatePotential;
      // Charge per unit of zero-bias capacitance from 0 V up to tempDepletionCap. For a potential
      // of 1 V and fc = 0.5 it is 2 * (1 - 0.7071) = 0.586.
      j->tempF1 = j->tempGatePotential * (1.0 - std::exp(0.5 * xfc)) / 0.5;
      // Needs a positive saturation current. With 1e-14 A and vt = 0.02585 V the result is about
      // 0.73 V.
      j->tempCriticalVoltage = vt * std::log(vt / (std::numbers::sqrt2 * j->tempSatCurrent));
    }
  }
  return result;
}

double TJFETinfo::GetThresholdVoltage(TJFETmodel* model, TJFETinstance*) { return model->Value(jfetVt0); }
double TJFETinfo::GetBeta(TJFETmodel* model, TJFETinstance*) { return model->Value(jfetBeta); }

// Area multiplies the conductances, saturation current and beta, but not the voltages. Threshold
// and beta come through virtual calls, so a derived class can change them and keep the rest.
TFETbias TJFETinfo::Bias(TFETmodel* entry, TFETinstance* instance) {
  TJFETmodel* model = ModelOf(entry);
  TJFETinstance* j = InstanceOf(instance);
  const double area = j->area.Real();
  TFETbias bias;
  bias.gdpr = model->drainConductance * area;
  bias.gspr = model->sourceConductance * area;
  bias.csat = j->tempSatCurrent * area;
  bias.vto = GetThresholdVoltage(model, j);
  bias.beta = GetBeta(model, j) * area;
  bias.vt = j->temp.Real() * kKoverQ;
  bias.vcrit = j->tempCriticalVoltage;
  return bias;
}

// Returns the current with gm, its derivative by vgs at fixed vds, and gds, its derivative by vds
// at fixed vgs. Beta already includes the area. At or below threshold the result is returned as
// constructed.
TDrainCurrent TJFETinfo::DrainCurrent(TFETmodel* entry, const TFETbias& bias, double vgs, double vgd) {
  TJFETmodel* model = ModelOf(entry);
  const double lambda = model->Value(jfetLambda), b = model->Value(jfetB), bfac = model->bFactor;
  const double beta = bias.beta, vds = vgs - vgd;
  TDrainCurrent out;
  if (vds >= 0.0) {
    const double vgst = vgs - bias.vto;
    if (vgst <= 0.0) return out;
    const double betap = beta * (1.0 + lambda * vds);
    // Linear region. With b = 1, bfac = 0, lambda = 0, beta = 1e-4, vgst = 2 and vds = 1, cpart is
    // 1 * (4 - 1) = 3, giving 3e-4 A and gm = gds = 2e-4. At vds = vgst both branches give vgst^2
    // * (b + bfac * vgst), so current and conductances are continuous.
    if (vgst >= vds) {
      const double apart = 2.0 * b + 3.0 * bfac * (vgst - vds);
      const double cpart = vds * (vds * (bfac * vds - b) + vgst * apart);
      out.cdrain = betap * cpart;
      out.gm = betap * vds * (apart + 3.0 * bfac * vgst);
      out.gds = betap * (vgst - vds) * apart + beta * lambda * cpart;
    } else {
      // In saturation vds acts only through the lambda factor, so gds consists of that term alone.
      const double bp = vgst * bfac;
      const double cpart = vgst * vgst * (b + bp);
      out.gm = betap * vgst * (2.0 * b + 3.0 * bp);
      out.cdrain = betap * cpart;
      out.gds = lambda * beta * cpart;
    }
  } else {
    // With vds negative, drain and source swap roles: vgd controls the channel and the current is
    // negative. The minus sign in betap keeps the length-modulation factor growing with the size
    // of vds.
    const double vgdt = vgd - bias.vto;
    if (vgdt <= 0.0) return out;
    const double betap = beta * (1.0 - lambda * vds);
    if (vgdt + vds >= 0.0) {
      const double apart = 2.0 * b + 3.0 * bfac * (vgdt + vds);
      const double cpart = vds * (-vds * (-vds * bfac - b) + vgdt * apart);
      out.cdrain = betap * cpart;
      out.gm = betap * vds * (apart + 3.0 * bfac * vgdt);
      // At fixed vgs a rise in vds lowers vgd equally, hence the subtracted gm. Mirroring the
      // forward example with vgdt = 2 and vds = -1 gives -3e-4 A, gm = -2e-4 and gds = 2e-4 + 2e-4
      // = 4e-4. The saturated branch subtracts gm for the same reason.
      out.gds = betap * (vgdt + vds) * apart - beta * lambda * cpart - out.gm;
    } else {
      const double bp = vgdt * bfac;
      const double cpart = vgdt * vgdt * (b + bp);
      out.gm = -betap * vgdt * (2.0 * b + 3.0 * bp);
      out.cdrain = -betap * cpart;
      out.gds = lambda * beta * cpart - out.gm;
    }
  }
  return out;
}

// Capacitances go back through the references, while the charges are stored at this instance's
// offsets in state 0, replacing what was there.
void TJFETinfo::GateJunctionCharges(TFETmodel* entry, TFETinstance* instance, TAbstractCircuit* circuit, double vgd,
                                    double vgs, double& capgd, double& capgs) {
  TJFETmodel* model = ModelOf(entry);
  TJFETinstance* j = InstanceOf(instance);
  double* s0 = circuit->GetState(0);
  const double area = j->area.Real();
  const double pot = j->tempGatePotential, twop = 2.0 * pot, fcpb = j->tempDepletionCap;
  auto charge = [&](double v, double cz, double& cap) {
    // The square-root law would divide by zero at v = pot, so from fcpb upward the capacitance
    // continues as a straight line. Both forms agree at the join: with pot = 1 and fc = 0.5, v =
    // 0.5 gives 1.414 * cz and a charge of 0.586 * cz either way.
    if (v < fcpb) {
      const double sarg = std::sqrt(1.0 - v / pot);
      cap = cz / sarg;
      return twop * cz * (1.0 - sarg);
    }
    const double czf2 = cz / model->f2;
    cap = czf2 * (model->f3 + v / twop);
    return cz * j->tempF1 + czf2 * (model->f3 * (v - fcpb) + (v * v - fcpb * fcpb) / (2.0 * twop));
  };
  s0[j->GetStateIndex() + fetQgs] = charge(vgs, j->tempCgs * area, capgs);
  s0[j->GetStateIndex() + fetQgd] = charge(vgd, j->tempCgd * area, capgd);
}
