/*
 * Models a junction diode with an optional series resistance, from its parameter tables to its
 * stamps in the circuit matrix. Setup reserves nodes, states and matrix elements; Temperature then
 * derives the values that Load needs. Load linearises the junction at each iterate and keeps
 * voltage, current, conductance and charge in state 0, which the convergence test, noise and
 * queries read back. For small-signal work, Load in its MODEINITSMSIG pass puts the capacitance in
 * the charge-current slot, and AcLoad and PzLoad depend on that.
 */
#include "Device_DIO.h"

#include <cmath>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "EngineHooks.h"
#include "NoiseSources.h"
#include "ResultCodes.h"
#include "TConvergenceAidData.h"
#include "TFrontEndOps.h"
#include "math/Limiting.h"
#include "runtime/NumberFormat.h"

using namespace devkit;

namespace {
const char* const kTerminalNames[] = {"D+", "D-"};

const uint32_t kRealRow = ptReal | ptAsk | ptSet;
const uint32_t kAskRow = ptReal | ptAsk;
const uint32_t kQuiet = ptReal | ptAsk | ptUninteresting;

// Rows that share an id are aliases, such as "c" for "id", and the second one carries ptRedundant.
// A row needs a matching case in SetParam or AskParam, according to its flags.
const TParameterDescriptor kInstanceParams[] = {
    {"off", dioOff, ptFlag | ptAsk | ptSet | ptUninteresting, "Initially off"},
    {"temp", dioTemp, kRealRow | ptUninteresting, "Instance temperature"},
    {"ic", dioIc, kRealRow | ptAc | ptUninteresting, "Initial device voltage"},
    {"area", dioArea, kRealRow | ptUninteresting, "Area factor"},
    {"sens_area", dioSensArea, ptFlag | ptSet, "flag to request sensitivity WRT area"},
    {"vd", dioVd, kAskRow, "Diode voltage"},
    {"id", dioId, kAskRow, "Diode current"},
    {"c", dioId, kAskRow | ptRedundant, "Diode current"},
    {"gd", dioGd, kAskRow, "Diode conductance"},
    {"cd", dioCd, kAskRow, "Diode capacitance"},
    {"charge", dioQ, kQuiet, "Diode capacitor charge"},
    {"capcur", dioCapcur, kQuiet, "Diode capacitor current"},
    {"p", dioP, kQuiet, "Diode power"},
    {"sens_dc", dioSensDc, kQuiet, "dc sensitivity "},
    {"sens_real", dioSensReal, kQuiet, "dc sens. and real part of ac sensitivity"},
    {"sens_imag", dioSensImag, kQuiet, "imag part of ac sensitivity "},
    {"sens_mag", dioSensMag, kQuiet, "sensitivity of ac magnitude"},
    {"sens_ph", dioSensPh, kQuiet, "sensitivity of ac phase"},
    {"sens_cplx", dioSensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"},
};

const TParameterDescriptor kModelParams[] = {
    {"is", dioIs, kRealRow, "Saturation current"},
    {"tnom", dioTnom, kRealRow | ptUninteresting, "Parameter measurement temperature"},
    {"rs", dioRs, kRealRow, "Ohmic resistance"},
    {"n", dioN, kRealRow, "Emission Coefficient"},
    {"tt", dioTt, kRealRow | ptAc, "Transit Time"},
    {"cjo", dioCjo, kRealRow | ptAc, "Junction capacitance"},
    {"cj0", dioCjo, kRealRow | ptRedundant, "Junction capacitance"},
    {"vj", dioVj, kRealRow, "Junction potential"},
    {"m", dioM, kRealRow, "Grading coefficient"},
    {"eg", dioEg, kRealRow, "Activation energy"},
    {"xti", dioXti, kRealRow, "Saturation current temperature exp."},
    {"kf", dioKf, kRealRow, "flicker noise coefficient"},
    {"af", dioAf, kRealRow, "flicker noise exponent"},
    {"fc", dioFc, kRealRow, "Forward bias junction fit parameter"},
    {"bv", dioBv, kRealRow, "Reverse breakdown voltage"},
    {"ibv", dioIbv, kRealRow, "Current at reverse breakdown voltage"},
    {"cond", dioCond, kQuiet, "Ohmic conductance"},
    {"d", dioD, ptFlag | ptSet, "Diode model"},
};

struct TDefault {
  int32_t Id;
  double Value;
};
// Temperature asks Given to tell a user's value from these: an unset tnom is replaced by the
// circuit's nominal temperature, and an unset bv means that no breakdown is matched.
const TDefault kModelDefaults[] = {
    {dioIs, 1e-14}, {dioTnom, 0}, {dioRs, 0}, {dioN, 1},  {dioTt, 0},   {dioCjo, 0}, {dioVj, 1},     {dioM, 0.5},
    {dioEg, 1.11},  {dioXti, 3},  {dioKf, 0}, {dioAf, 1}, {dioFc, 0.5}, {dioBv, 0},  {dioIbv, 1e-3},
};

TDIOmodel* ModelOf(TAbstractDeviceModel* model) { return static_cast<TDIOmodel*>(model); }

// Replaces a model value by its limit, with the warning of the clamp.
void Clamp(TDIOmodel* model, int32_t id, double limit, bool above, const char* text) {
  // A value exactly at the limit passes, so a repeated temperature pass does not warn again. With
  // above set, a grading of 1.2 against 0.9 becomes 0.9.
  double value = model->Value(id);
  if (above ? value > limit : value < limit) {
    ReportDeviceMessage(ErrWarning, std::string(model->GetName() ? model->GetName() : "") + text);
    model->Param(id)->Install(limit);
  }
}

// The band gap of silicon in electronvolts at t kelvin. Energy(300.15) is about 1.11509, the
// constant that Temperature uses for its reference point.
double Energy(double t) { return 1.16 - 7.02e-4 * t * t / (t + 1108.0); }
}  // namespace

// --- model

TDIOmodel::TDIOmodel(int32_t lineNumber) : TDeviceModel(lineNumber) {
  // Model ids are turned into indices by subtracting 101, here and in Param, so the ids must stay
  // contiguous with the array.
  for (const TDefault& d : kModelDefaults) Values[d.Id - 101].Install(d.Value);
}

TGivenValue* TDIOmodel::Param(int32_t id) {
  // The type flag and the ohmic conductance have no slot in Values: the first carries no number
  // and the second is derived. Both are handled before Param is asked.
  if (id < dioIs || id > dioAf || id == dioD || id == dioCond) return nullptr;
  return &Values[id - 101];
}

int32_t TDIOmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == dioD) return rcOk;
  // Tnom is given in Celsius and held in kelvin, so it alone gets the offset. Asking for it undoes
  // the shift.
  return SetHeldParam(Param(id), value, id == dioTnom ? kCelsiusOffset : 0.0);
}

int32_t TDIOmodel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (id == dioCond) {
    value = RealValue(ohmicConductance);
    return rcOk;
  }
  return AskHeldParam(Param(id), value, id == dioTnom);
}

// --- instance

int32_t TDIOinstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  switch (id) {
    case dioArea: area.Set(value); return rcOk;
    case dioIc: ic.Set(value); return rcOk;
    case dioOff: off = value->AsInteger() != 0; return rcOk;
    case dioSensArea: sensParamNumber = value->AsInteger(); return rcOk;
    // The derived temperature values of the instance do not follow by themselves; Temperature has
    // to run again before Load sees the change.
    case dioTemp: temp.Set(value, kCelsiusOffset); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TDIOinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value, int32_t) {
  // Without a circuit there are no states, and the state-based queries answer zero instead of
  // dereferencing null.
  const double* s0 = circuit ? circuit->GetState(0) : nullptr;
  auto state = [&](int32_t offset) { return s0 ? s0[StateIndex + offset] : 0.0; };
  switch (id) {
    case dioArea: value = area.Ask(); return rcOk;
    case dioIc: value = ic.Ask(); return rcOk;
    case dioTemp: value = temp.AskWithoutOffset(); return rcOk;
    case dioOff: value = std::make_unique<TIntegerValue>(off ? 1 : 0); return rcOk;
    case dioId:
    case dioP:
      if (InJob(circuit, jtAC)) return RefuseAcAsk("DIOask");
      // The stored voltage is that of the junction behind the series resistance, so this power
      // leaves out what the resistance dissipates.
      value = RealValue(id == dioId ? state(dioCurrent) : state(dioVoltage) * state(dioCurrent));
      return rcOk;
    case dioVd: value = RealValue(state(dioVoltage)); return rcOk;
    case dioGd: value = RealValue(state(dioConductance)); return rcOk;
    case dioQ: value = RealValue(state(dioCharge)); return rcOk;
    case dioCapcur: value = RealValue(state(dioChargeCurrent)); return rcOk;
    case dioCd: value = RealValue(capacitance); return rcOk;
    case dioSensReal:
    case dioSensImag:
    case dioSensMag:
    case dioSensPh:
    case dioSensCplx:
    case dioSensDc:
      // Only the sensitivity analysis makes the record these read.
      return AskSensitivity(circuit);
    default: return rcBadParameter;
  }
}

// --- descriptor

TDIOinfo::TDIOinfo() {
  Name = "Diode";
  Description = "Junction Diode model";
  SetTerminals(kTerminalNames);
  Flags = dfStandardDevice;
  SetParamTables(kInstanceParams, kModelParams);
}

int32_t TDIOinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                        TAbstractCircuit* circuit) {
  return ForEachInstance<TDIOinstance>(models, [&](TAbstractDeviceModel* model, TDIOinstance* d) -> int32_t {
    if (!d->area.Given) d->area.Install(1.0);
    int32_t inner = d->GetNode3();
    // The junction needs a node of its own only behind a nonzero series resistance. Node 3 is the
    // inner anode in either case, and the other methods address the junction through it.
    const bool resistive = ModelOf(model)->Value(dioRs) != 0.0;
    if (int32_t code = SeriesInternalNode(circuit, inner, d->GetNode1(), resistive, d->GetName(), "internal"))
      return code;
    d->SetNode3(inner);
    // The instance owns dioStateCount consecutive slots from here. The dio state offsets count
    // from this index, so the counter must move on by the whole block.
    d->SetStateIndex(stateCount);
    stateCount += dioStateCount;
    const int32_t a = d->GetNode1(), k = d->GetNode2(), ai = d->GetNode3();
    // Requested in the order the matrix has always seen them.
    d->Series.PosNeg = matrix->GetElement(a, ai);
    d->Junction.NegPos = matrix->GetElement(k, ai);
    d->Series.NegPos = matrix->GetElement(ai, a);
    d->Junction.PosNeg = matrix->GetElement(ai, k);
    d->Series.PosPos = matrix->GetElement(a, a);
    d->Junction.NegNeg = matrix->GetElement(k, k);
    // Resistance and junction meet at the inner node, so both stamps share this diagonal element
    // and their conductances add up in it. That is why seven checks below cover eight pointers.
    d->Series.NegNeg = d->Junction.PosPos = matrix->GetElement(ai, ai);
    const TConductanceStamp& s = d->Series;
    const TConductanceStamp& j = d->Junction;
    if (!s.PosNeg || !j.NegPos || !s.NegPos || !j.PosNeg || !s.PosPos || !j.NegNeg || !s.NegNeg) return rcOutOfMemory;
    return rcOk;
  });
}

int32_t TDIOinfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  if (!models) return rcOk;
  for (const auto& entry : *models) {
    TDIOmodel* model = ModelOf(entry.get());
    if (!model) continue;
    if (!model->Given(dioTnom)) model->Param(dioTnom)->Install(circuit->GetNomTemp());
    const double tnom = model->Value(dioTnom);
    const double vtnom = tnom * kKoverQ;
    // The limits must be applied before the values are read below: m divides by 1 - m, and fc
    // enters a logarithm as 1 - fc.
    Clamp(model, dioM, 0.9, true, ": grading coefficient too large, limited to 0.9");
    Clamp(model, dioEg, 0.1, false, ": activation energy too small, limited to 0.1");
    Clamp(model, dioFc, 0.95, true, ": coefficient Fc too large, limited to 0.95");
    // The charge divides by the junction potential: a potential of zero or
    // below would make it infinite.
    Clamp(model, dioVj, 0.1, false, ": junction potential too small, limited to 0.1");
    const double m = model->Value(dioM), fc = model->Value(dioFc), vj = model->Value(dioVj);
    const double n = model->Value(dioN), eg = model->Value(dioEg), xti = model->Value(dioXti);
    const double xfc = std::log(1.0 - fc);
    for (const auto& item : *model->GetInstances()) {
      auto* d = static_cast<TDIOinstance*>(item.get());
      if (!d) continue;
      if (!d->temp.Given) d->temp.Install(circuit->GetTemp());
      const double t = d->temp.Real();
      const double vt = t * kKoverQ;
      const double fact2 = t / kReferenceTemp;
      // Potential and capacitance are given at tnom, so they are first taken back to the reference
      // temperature, as pbo, and from there to t. When t equals tnom the two moves cancel and the
      // model's own values return.
      const double argT = -Energy(t) / (2.0 * kBoltzmann * t) + 1.1150877 / (2.0 * kBoltzmann * kReferenceTemp);
      const double pbfact = -2.0 * vt * (1.5 * std::log(fact2) + kCharge * argT);
      const double argNom = -Energy(tnom) / (2.0 * kBoltzmann * tnom) + 1.1150877 / (2.0 * kBoltzmann * kReferenceTemp);
      const double fact1 = tnom / kReferenceTemp;
      const double pbfact1 = -2.0 * vtnom * (1.5 * std::log(fact1) + kCharge * argNom);
      const double pbo = (vj - pbfact1) / fact1;
      const double gmaold = (vj - pbo) / pbo;
      d->tempJunctionCap = model->Value(dioCjo) / (1.0 + m * (4e-4 * (tnom - kReferenceTemp) - gmaold));
      d->tempJunctionPotential = pbfact + fact2 * pbo;
      const double gmanew = (d->tempJunctionPotential - pbo) / pbo;
      d->tempJunctionCap *= 1.0 + m * (4e-4 * (t - kReferenceTemp) - gmanew);
      // The exponent is zero at tnom, which leaves the model value. From 300 K to 330 K with eg =
      // 1.11, xti = 3 and n = 1 it is about 4.19, so the current grows some 66 times.
      d->tempSatCurrent =
          model->Value(dioIs) * std::exp((t / tnom - 1.0) * eg / (n * vt) + (xti / n) * std::log(t / tnom));
      // This call sits between the basic values and those derived from them, so that its
      // adjustments carry through to the corner charge, the critical voltage and the breakdown
      // match.
      AdjustTemperatureExtra(model, d);
      // The depletion charge at the corner for a unit zero-bias capacitance, where Load's upper
      // branch starts. A potential of 1 with m = 0.5 and fc = 0.5 gives 0.586.
      d->tempF1 = d->tempJunctionPotential * (1.0 - std::exp((1.0 - m) * xfc)) / (1.0 - m);
      d->tempDepletionCap = fc * d->tempJunctionPotential;
      const double vte = n * vt;
      // Above this voltage the exponential is so steep that Newton steps need limiting; it is also
      // the starting guess in Load. With vte = 25.85 mV and a saturation current of 1e-14 it is
      // about 0.73 V.
      d->tempCriticalVoltage = vte * std::log(vte / (std::sqrt(2.0) * d->tempSatCurrent));
      if (model->Given(dioBv)) MatchBreakdown(circuit, model, d, vt);
      UpdateOhmicConductance(model, d);
    }
    // These make the linear capacitance meet the power law at fc times the potential. For fc = m =
    // 0.5, f2 = 0.354 and f3 = 0.25, so the line gives (0.25 + 0.25)/0.354 = 1.414, the same as
    // 0.5^-0.5.
    model->f2 = std::exp((1.0 + m) * xfc);
    model->f3 = 1.0 - fc * (1.0 + m);
  }
  return rcOk;
}

int32_t TDIOinfo::MatchBreakdown(TAbstractCircuit* circuit, TDIOmodel* model, TDIOinstance* d, double vt) {
  const double is = d->tempSatCurrent, bv = model->Value(dioBv);
  double cbv = model->Value(dioIbv);
  const std::string name = d->GetName() ? d->GetName() : "";
  double xbv = bv;
  // A breakdown current below this bound cannot be fitted to the saturation current, so it is
  // raised to the bound and bv itself is used. A current of 1e-14, bv = 100 and vt = 25.85 mV put
  // the bound near 3.9e-11.
  if (cbv < is * bv / vt) {
    cbv = is * bv / vt;
    std::string text;
    FormatFloatG(text, cbv);
    ReportDeviceMessage(ErrWarning, name + ": breakdown current increased to " + text + " to resolve incompatability");
    ReportDeviceMessage(ErrWarning, "with specified saturation current");
  } else {
    const double tol = circuit->GetRelTol() * cbv;
    // Looks for the voltage from which the breakdown exponential reaches cbv at bv. This first
    // guess ignores the linear term; the loop puts it back by fixed-point steps. With bv = 100,
    // cbv = 1e-3 and a current of 1e-14 the answer is about 99.35.
    xbv = bv - vt * std::log(1.0 + cbv / is);
    double xcbv = 0.0;
    bool matched = false;
    for (int i = 0; i < 25 && !matched; ++i) {
      xbv = bv - vt * std::log(cbv / is + 1.0 - xbv / vt);
      xcbv = is * (std::exp((bv - xbv) / vt) - 1.0 + xbv / vt);
      matched = std::fabs(xcbv - cbv) <= tol;
    }
    // Failure to match is a warning, not an error: the last xbv is still used.
    if (!matched)
      ReportDeviceMessage(ErrWarning, name + ": unable to match forward and reverse diode regions: bv := " +
                                          FormatFloat15(xbv) + ", ibv := " + FormatFloat15(xcbv));
  }
  d->tempBreakdownVoltage = xbv;
  return rcOk;
}

void TDIOinfo::UpdateOhmicConductance(TDIOmodel* model, TDIOinstance*) {
  const double rs = model->Value(dioRs);
  // Zero here means that there is no series resistance, not an open circuit, and avoids the
  // division by zero. The value is per unit area; the loads multiply it by the instance's area.
  model->ohmicConductance = model->Given(dioRs) && rs != 0.0 ? 1.0 / rs : 0.0;
}

double TDIOinfo::GetSeriesResistance(TDIOmodel* model, TDIOinstance*) { return model->Value(dioRs); }

void TDIOinfo::JunctionCurrent(double& cd, double& gd, TDIOinstance* d, TDIOmodel*, TAbstractCircuit* circuit,
                               double vte, double, double vd, double csat) {
  const double gmin = circuit->GetGmin();
  const double bvt = d->tempBreakdownVoltage;
  // Three regions: the exponential for forward and slight reverse bias, breakdown beyond -bvt, and
  // a cubic approach to saturation between them. A bvt of zero switches breakdown off. gmin is
  // added in all three, so the conductance does not vanish in deep reverse bias.
  if (vd >= -3.0 * vte) {
    const double ev = std::exp(vd / vte);
    cd = csat * (ev - 1.0) + gmin * vd;
    gd = csat * ev / vte + gmin;
  } else if (bvt != 0.0 && vd < -bvt) {
    const double ev = std::exp(-(bvt + vd) / vte);
    cd = -csat * ev + gmin * vd;
    gd = csat * ev / vte + gmin;
  } else {
    // The cubic meets the exponential at vd = -3·vte in both value and slope: there a = -e^-3, so
    // the current is csat·(e^-3 - 1) and the conductance csat·e^-3/vte, as above. a is negative
    // here, and so is vd, which keeps gd positive.
    double a = 3.0 * vte / (std::exp(1.0) * vd);
    a = a * a * a;
    cd = -csat * (1.0 + a) + gmin * vd;
    gd = 3.0 * csat * a / vd + gmin;
  }
}

int32_t TDIOinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* rhs = circuit->GetRhs();
  const double* old = circuit->GetRhsOld();
  const bool uicOp = (mode & MODETRANOP) && (mode & MODEUIC);
  return ForEachInstance<TDIOinstance>(models, [&](TAbstractDeviceModel* entry, TDIOinstance* d) -> int32_t {
    TDIOmodel* model = ModelOf(entry);
    const int32_t x = d->GetStateIndex();
    const double area = d->area.Real();
    const double csat = d->tempSatCurrent * area;
    const double gspr = model->ohmicConductance * area;
    const double vt = d->temp.Real() * kKoverQ;
    const double vte = model->Value(dioN) * vt;
    // As long as this stays 1 the instance is marked as not converged. The preset voltages leave
    // it so, which forces a further iteration; the limiter gets to change it in the Newton branch.
    int check = 1;
    double vd;
    if (mode & MODEINITSMSIG) {
      vd = s0[x + dioVoltage];
    } else if (mode & MODEINITTRAN) {
      vd = s1[x + dioVoltage];
    } else if ((mode & MODEINITJCT) && uicOp) {
      vd = d->ic.Real();
    } else if ((mode & MODEINITJCT) && d->off) {
      vd = 0.0;
    } else if (mode & MODEINITJCT) {
      vd = d->tempCriticalVoltage;
    } else if ((mode & MODEINITFIX) && d->off) {
      vd = 0.0;
    } else {
      if (mode & MODEINITPRED) {
        // State 0 takes over the last accepted point before the prediction, so that the limiter
        // compares the predicted voltage with that point and not with a stale iterate.
        s0[x + dioVoltage] = s1[x + dioVoltage];
        vd = PredictState(circuit, x + dioVoltage);
        s0[x + dioCurrent] = s1[x + dioCurrent];
        s0[x + dioConductance] = s1[x + dioConductance];
      } else {
        vd = old[d->GetNode3()] - old[d->GetNode2()];
      }
      const double vold = s0[x + dioVoltage];
      const double bvt = d->tempBreakdownVoltage;
      // The limiter expects a forward exponential, so near breakdown the voltage is mirrored about
      // -bvt and turned back afterwards. With bvt = 50 and vte = 25.85 mV this starts below -49.74
      // V; vd = -50.7 goes in as 0.7.
      if (model->Given(dioBv) && vd < std::fmin(0.0, 10.0 * vte - bvt)) {
        const double v = LimitJunctionVoltage(-(vd + bvt), -(vold + bvt), vte, d->tempCriticalVoltage, check);
        vd = -(v + bvt);
      } else {
        vd = LimitJunctionVoltage(vd, vold, vte, d->tempCriticalVoltage, check);
      }
    }
    double cd = 0.0, gd = 0.0;
    JunctionCurrent(cd, gd, d, model, circuit, vte, vt, vd, csat);

    if ((mode & (MODETRAN | MODEAC | MODEINITSMSIG)) || uicOp) {
      const double czero = d->tempJunctionCap * area;
      const double vj = model->Value(dioVj), m = model->Value(dioM), tt = model->Value(dioTt);
      const double fcpb = d->tempDepletionCap;
      double charge, capd;
      if (vd < fcpb) {
        const double arg = 1.0 - vd / vj;
        const double sarg = std::exp(-m * std::log(arg));
        // The charge is the transit-time part plus the depletion part. It must be computed while
        // cd and gd are still the static values, before the charge's own current is added to them
        // below.
        charge = tt * cd + vj * czero * (1.0 - arg * sarg) / (1.0 - m);
        capd = tt * gd + czero * sarg;
      } else {
        const double czof2 = czero / model->f2;
        charge =
            tt * cd + czero * d->tempF1 + czof2 * (model->f3 * (vd - fcpb) + (m / (vj + vj)) * (vd * vd - fcpb * fcpb));
        capd = tt * gd + czof2 * (model->f3 + m * vd / vj);
      }
      s0[x + dioCharge] = charge;
      d->capacitance = capd;
      // With user initial conditions the operating point stops at the charge, which then serves as
      // the starting value of the transient; the static conductance alone is stamped.
      if (!uicOp) {
        if (mode & MODEINITSMSIG) {
          // The return leaves the voltage, current and conductance of the operating point
          // untouched in state 0, and nothing is stamped in this pass.
          s0[x + dioChargeCurrent] = capd;
          return rcOk;
        }
        double geq = 0.0, ceq = 0.0;
        if (int32_t code = IntegrateCharge(circuit, x + dioCharge, capd, geq, ceq)) return code;
        gd += geq;
        cd += s0[x + dioChargeCurrent];
      }
    }
    // A diode set off is held at zero during MODEINITFIX on purpose, so it must not keep the
    // iteration going.
    if (check == 1 && !((mode & MODEINITFIX) && d->off)) MarkNonConvergence(circuit, d);
    s0[x + dioVoltage] = vd;
    s0[x + dioCurrent] = cd;
    s0[x + dioConductance] = gd;
    // The current of the tangent at zero voltage. For vd = 0.7, cd = 1 mA and gd = 38.7 mS it is
    // about -26.1 mA; the source and gd together give back cd at vd.
    const double cdeq = cd - gd * vd;
    LoadCurrentSource(rhs, d->GetNode3(), d->GetNode2(), cdeq);
    d->Series.Load(gspr);
    d->Junction.Load(gd);
    return rcOk;
  });
}

int32_t TDIOinfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double omega = circuit->GetOmega();
  return ForEachInstance<TDIOinstance>(models, [&](TAbstractDeviceModel* model, TDIOinstance* d) {
    const int32_t x = d->GetStateIndex();
    d->Series.Load(ModelOf(model)->ohmicConductance * d->area.Real());
    // The slot read as charge current holds a capacitance at this point, so its product with ω is
    // the imaginary part of the junction's admittance.
    d->Junction.LoadComplex(s0[x + dioConductance], s0[x + dioChargeCurrent] * omega);
    return rcOk;
  });
}

int32_t TDIOinfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) {
  const double* s0 = circuit->GetState(0);
  return ForEachInstance<TDIOinstance>(models, [&](TAbstractDeviceModel* model, TDIOinstance* d) {
    const int32_t x = d->GetStateIndex();
    const double r = GetSeriesResistance(ModelOf(model), d);
    // Zero resistance is tested here because this path starts from the resistance and not from the
    // stored conductance.
    d->Series.Load(r == 0.0 ? 0.0 : d->area.Real() / r);
    const double c = s0[x + dioChargeCurrent];
    // The capacitance is multiplied by the complex s, so its real part adds to the conductance: c
    // = 1 pF and s = -1e9 + 2e9j contribute -1 mS and 2 mS.
    d->Junction.LoadComplex(s0[x + dioConductance] + c * s.Real, c * s.Imag);
    return rcOk;
  });
}

int32_t TDIOinfo::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TDIOinstance>(models, [&](TAbstractDeviceModel*, TDIOinstance* d) {
    // The voltage is taken between the outer terminals, series resistance included. A value the
    // user has given is kept.
    if (!d->ic.Given) d->ic.Install(rhs[d->GetNode1()] - rhs[d->GetNode2()]);
    return rcOk;
  });
}

int32_t TDIOinfo::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  // The junction charge is the one state integrated over time, so it alone can limit the step.
  return TruncateStates<TDIOinstance>(models, circuit, timeStep, {dioCharge});
}

int32_t TDIOinfo::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* s0 = circuit->GetState(0);
  const double* old = circuit->GetRhsOld();
  // The first instance that fails ends the test: one is enough for another
  // iteration.
  ForEachInstance<TDIOinstance>(models, [&](TAbstractDeviceModel*, TDIOinstance* d) -> int32_t {
    const int32_t x = d->GetStateIndex();
    const double vd = old[d->GetNode3()] - old[d->GetNode2()];
    const double cd = s0[x + dioCurrent];
    // The stored tangent predicts the current at the new voltage. With cd = 1 mA, gd = 40 mS and a
    // change of 1 mV it predicts 1.04 mA; a relative tolerance of 1e-3 allows about 1 µA, so the
    // test fails.
    const double cdhat = cd + s0[x + dioConductance] * (vd - s0[x + dioVoltage]);
    const double tol = circuit->GetRelTol() * std::fmax(std::fabs(cdhat), std::fabs(cd)) + circuit->GetAbsTol();
    if (std::fabs(cdhat - cd) <= tol) return rcOk;
    const TConvergenceAidData* aid = circuit->GetEnhancementData();
    if (aid && aid->ReportFlag && ControlHooks().ReportConvProblem) {
      ControlHooks().ReportConvProblem(3, d->GetName(), nullptr);
      // The reporting path raises the count itself, since it does not go through
      // MarkNonConvergence.
      circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
    } else {
      MarkNonConvergence(circuit, d);
    }
    return 1;
  });
  // The 1 returned by the callback just stops the walk. It is dropped here, because failing to
  // converge is not an error; the result travels through the circuit's non-convergence count.
  return rcOk;
}

int32_t TDIOinfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                        TNoiseData* data, double& outputDensity) {
  static const char* const kNames[] = {"rs", "id", "1overf", "total"};
  static const devkit::TNoiseSources kSources{kNames, true};
  const double* s0 = circuit->GetState(0);
  return devkit::DeviceNoise<TDIOmodel, TDIOinstance>(
      mode, operation, models, circuit, data, outputDensity, kSources,
      [&](TDIOmodel* model, TDIOinstance* d, devkit::TNoiseDensities& noise) {
        const int32_t a = d->GetNode1(), k = d->GetNode2(), ai = d->GetNode3();
        const double current = s0[d->GetStateIndex() + dioCurrent];
        // The indices match the order of kNames, whose last entry, the total, is not set here.
        // Thermal noise lies across the series resistance, and shot and flicker noise across the
        // junction behind it.
        noise.Source(0, circuit, NoiseThermal, a, ai, model->ohmicConductance * d->area.Real());
        noise.Source(1, circuit, NoiseShot, ai, k, current);
        // Flicker noise goes as |current|^af over frequency. The power is taken through a
        // logarithm, hence the floor of 1e-38 for a diode without current.
        const double flicker = model->Value(dioKf) *
                               std::exp(model->Value(dioAf) * std::log(std::fmax(std::fabs(current), 1e-38))) /
                               data->Frequency;
        noise.Set(2, devkit::TNoiseDensities::Gain(circuit, ai, k) * flicker);
      },
      [](TDIOinstance* d) { return &d->noiseVars[0][0]; });
}
