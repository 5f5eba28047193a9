/*
 * Turns resistor parameters into a conductance and stamps it between the two terminals. Setup
 * fetches the matrix elements, the temperature pass computes the conductance and decides whether
 * it may be kept, and Load either reuses it or computes it again before stamping. The AC load goes
 * through Load, while the pole-zero load and the noise take the conductance as last computed, so a
 * temperature pass or a load has to come first. The base classes run this sequence; the two forms
 * differ in their parameter tables, UpdateResistance and PlainValues.
 */
#include "Device_RES.h"

#include <cmath>
#include <string>

#include "EngineHooks.h"
#include "NoiseSources.h"
#include "ResultCodes.h"
#include "TAbstractMessageSink.h"
#include "TFrontEndOps.h"
#include "TValue.h"

using namespace devkit;

namespace {
const char* const kTerminalNames[] = {"R+", "R-"};

const uint32_t kReal = ptReal | ptAsk | ptSet;
const uint32_t kSens = ptReal | ptAsk | ptUninteresting;

// The rows both forms share after their own first rows.
#define RES_SHARED_INSTANCE_ROWS                                                                \
  {"sens_resist", resSensResist, ptFlag | ptSet, "flag to request sensitivity WRT resistance"}, \
      {"i", resCurrent, ptReal | ptAsk, "Current"}, {"p", resPower, ptReal | ptAsk, "Power"},   \
      {"sens_dc", sensDc, kSens, "dc sensitivity "},                                            \
      {"sens_real", sensReal, kSens, "dc sensitivity and real part of ac sensitivity"},         \
      {"sens_imag", sensImag, kSens, "dc sensitivity and imag part of ac sensitivity"},         \
      {"sens_mag", sensMag, kSens, "ac sensitivity of magnitude"},                              \
      {"sens_ph", sensPh, kSens, "ac sensitivity of phase"}, {                                  \
    "sens_cplx", sensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"                \
  }

// "resistance" takes a value and "r" an expression; both end in the same held resistance, because
// TRESinstance::SetParam maps the second id to the first.
const TParameterDescriptor kRESInstanceParams[] = {
    {"resistance", resResistance, kReal | ptPrincipal, "Resistance"},
    {"r", resR, ptParseTree | ptSet, "Resistance"},
    {"temp", resTemp, kReal | ptChkQuery | ptUninteresting, "Instance operating temperature"},
    {"l", resLength, kReal | ptSetQuery | ptUninteresting, "Length"},
    {"w", resWidth, kReal | ptChkQuery | ptUninteresting, "Width"},
    RES_SHARED_INSTANCE_ROWS,
};
const TParameterDescriptor kPSpiceRESInstanceParams[] = {
    {"resistance", resResistance, kReal | ptPrincipal, "Resistance"},
    {"tc1", presTc1, kReal | ptSetQuery | ptUninteresting, "Linear temperature coefficient"},
    {"tc2", presTc2, kReal | ptSetQuery | ptUninteresting, "Quadratic temperature coefficient"},
    {"tc", presTc, kReal | ptVector | ptSetQuery | ptUninteresting, "Linear and quadratic temperature coefficients"},
    RES_SHARED_INSTANCE_ROWS,
};
#undef RES_SHARED_INSTANCE_ROWS

const TParameterDescriptor kRESModelParams[] = {
    {"rsh", resRsh, kReal | ptSetQuery, "Sheet resistance"},
    {"narrow", resNarrow, kReal | ptChkQuery, "Narrowing of resistor"},
    {"tc1", resTc1, kReal | ptSetQuery, "First order temp. coefficient"},
    {"tc2", resTc2, kReal | ptOrQuery, "Second order temp. coefficient"},
    {"defw", resDefw, kReal | ptNonsense, "Default device width"},
    {"tnom", resTnom, kReal | ptNonsense | ptUninteresting, "Parameter measurement temperature"},
    {"r", resModelFlag, ptFlag | ptSet, "Device is a resistor model"},
};
const TParameterDescriptor kPSpiceRESModelParams[] = {
    {"r", presR, kReal | ptSetQuery, "Resistance multiplier"},
    {"tc1", resTc1, kReal | ptSetQuery, "First order temp. coefficient"},
    {"tc2", resTc2, kReal | ptOrQuery, "Second order temp. coefficient"},
    {"tce", presTce, kReal | ptOrQuery, "Exponential temp. coefficient"},
    {"tnom", resTnom, kReal | ptNonsense | ptUninteresting, "Parameter measurement temperature"},
    {"res", presModelFlag, ptFlag | ptSet, "Device is a PSpice resistor model"},
};

const char* const kZeroResistance = "Warning: Resistance is zero. Set to 1k.";

// An expression is of neither kind, so it does not count as plain, and neither does an empty
// value.
bool Plain(const TGivenValue& value) {
  if (value.Empty()) return false;
  const int32_t kind = value.Kind();
  return kind == vkReal || kind == vkInteger;
}
bool AllPlain(std::initializer_list<const TGivenValue*> values) {
  for (const TGivenValue* value : values)
    if (!Plain(*value)) return false;
  return true;
}

// Ties parameter ids to the members that hold them, for lookup by Param. The resistance has no row
// because the base class handles its id before asking Param.
const TFieldRow<TRESinstance> kRESInstanceValues[] = {
    {resWidth, &TRESinstance::Width}, {resLength, &TRESinstance::Length}, {resTemp, &TRESinstance::Temperature}};
const TFieldRow<TPSpiceRESInstance> kPSpiceRESInstanceValues[] = {{presTc1, &TPSpiceRESInstance::Tc1},
                                                                  {presTc2, &TPSpiceRESInstance::Tc2}};
const TFieldRow<TRESmodel> kRESModelValues[] = {{resTc1, &TRESmodel::Tc1},       {resTc2, &TRESmodel::Tc2},
                                                {resRsh, &TRESmodel::Rsh},       {resDefw, &TRESmodel::Defw},
                                                {resNarrow, &TRESmodel::Narrow}, {resTnom, &TRESmodel::Tnom}};
const TFieldRow<TPSpiceRESmodel> kPSpiceRESModelValues[] = {{resTc1, &TPSpiceRESmodel::Tc1},
                                                            {resTc2, &TPSpiceRESmodel::Tc2},
                                                            {presR, &TPSpiceRESmodel::R},
                                                            {presTce, &TPSpiceRESmodel::Tce}};
}  // namespace

// --- instances

int32_t TRESBaseInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  // Cleared before the value is examined, so the loads recompute the conductance until the next
  // temperature pass decides afresh.
  ConductanceFixed = false;
  switch (id) {
    case resResistance:
      // An expression is stored without being evaluated; its zero case is left to
      // CurrentResistance. A plain zero is replaced at once, since the conductance is a
      // reciprocal.
      if (value->GetKind() == vkParseTree || value->AsReal() != 0.0) {
        Resistance.Set(value);
      } else {
        EngineMessages().AddHostMessage(mkWarning, kZeroResistance, LineNumber);
        Resistance.Give(1000.0);
      }
      return rcOk;
    case resSensResist: SenParamNumber = value->AsInteger(); return rcOk;
    default:
      // A temperature is entered in degrees Celsius.
      return SetHeldParam(Param(id), value, id == resTemp ? kCelsiusOffset : 0.0);
  }
}

int32_t TRESBaseInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                   int32_t) {
  if (IsSensitivityRow(id)) return AskSensitivity(circuit);
  double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  double* irhs = circuit ? circuit->GetIrhsOld() : nullptr;
  switch (id) {
    case resResistance: value = Resistance.Ask(); return rcOk;
    case resConductance: value = RealValue(Conductance); return rcOk;
    case resCurrent:
    case resPower: {
      double vr = Difference(rhs, Node1, Node2);
      // In AC analysis the voltage is complex. The power is the plain square of that voltage times
      // the conductance, with no conjugate: 3 + 4j volts at 0.5 S gives -3.5 + 12j.
      if (InJob(circuit, jtAC)) {
        double vi = Difference(irhs, Node1, Node2);
        if (id == resCurrent) value = std::make_unique<TComplexValue>(vr * Conductance, vi * Conductance);
        else value = std::make_unique<TComplexValue>((vr * vr - vi * vi) * Conductance, 2 * vr * vi * Conductance);
      } else {
        // With 2 V across 1 mS the current is 2 mA and the power 4 mW.
        value = RealValue(id == resCurrent ? vr * Conductance : vr * vr * Conductance);
      }
      return rcOk;
    }
    default: return AskHeldParam(Param(id), value, id == resTemp);
  }
}

double TRESBaseInstance::CurrentResistance() {
  double r = Resistance.Real();
  // Only the returned number becomes 1000; the held expression is untouched, so a later evaluation
  // that is not zero takes effect. The warning is repeated at each evaluation that gives zero.
  if (r == 0.0 && Resistance.Kind() == vkParseTree) {
    EngineMessages().AddHostMessage(mkWarning, kZeroResistance, LineNumber);
    r = 1000.0;
  }
  return r;
}

// The mapping has to stay in this form and out of the base class, because the PSpice form uses the
// same id number for its "tc" vector.
int32_t TRESinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  // "r" is this form's second name of the resistance.
  return TRESBaseInstance::SetParam(id == resR ? resResistance : id, value, select);
}

TGivenValue* TRESinstance::Param(int32_t id) { return FieldOfId(*this, kRESInstanceValues, id); }

TPSpiceRESInstance::TPSpiceRESInstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TRESBaseInstance(model, lineNumber) {
  // An instance's coefficients count as given from the start.
  Tc1.Given = Tc2.Given = 1;
}

int32_t TPSpiceRESInstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  if (id != presTc) return TRESBaseInstance::SetParam(id, value, select);
  // "tc": both coefficients in one vector, either may be left out.
  int count = value->Count();
  // Items count by position: a vector holding just 0.001 sets the linear coefficient and leaves
  // the quadratic one as it was, and an empty vector changes nothing. Items after the second are
  // ignored.
  if (count >= 1) Tc1.Give(value->GetRealItem(0));
  if (count >= 2) Tc2.Give(value->GetRealItem(1));
  return rcOk;
}

TGivenValue* TPSpiceRESInstance::Param(int32_t id) { return FieldOfId(*this, kPSpiceRESInstanceValues, id); }

// --- models

int32_t TRESBaseModel::SetModelParam(int32_t id, TAbstractValue* value) {
  // A model value can enter the conductance of each of its instances, so they all lose their fixed
  // state before the new value is stored.
  for (const auto& instance : *GetInstances())
    if (instance) static_cast<TRESBaseInstance*>(instance.get())->ConductanceFixed = false;
  // The flag rows carry no value to hold, so they are accepted and dropped.
  if (id == resModelFlag || id == presModelFlag) return rcOk;
  return SetHeldParam(Param(id), value, id == resTnom ? kCelsiusOffset : 0.0);
}

int32_t TRESBaseModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskHeldParam(Param(id), value, id == resTnom);
}

// The default of 27 is in degrees Celsius; the offset brings it to the kelvin scale on which
// UpdateResistance subtracts it from the instance temperature.
TRESmodel::TRESmodel(int32_t lineNumber) : TRESBaseModel(lineNumber) { Tnom->SetOffset(kCelsiusOffset); }

TGivenValue* TRESmodel::Param(int32_t id) { return FieldOfId(*this, kRESModelValues, id); }

TGivenValue* TPSpiceRESmodel::Param(int32_t id) { return FieldOfId(*this, kPSpiceRESModelValues, id); }

// --- the shared descriptor

TRESBaseInfo::TRESBaseInfo() { SetTerminals(kTerminalNames); }

int32_t TRESBaseInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                            TAbstractCircuit*) {
  return ForEachInstance<TRESBaseInstance>(models, [&](TAbstractDeviceModel*, TRESBaseInstance* r) {
    // A stamp that cannot get its matrix elements is reported as lack of memory. The loads write
    // through this stamp, so they rely on Setup having succeeded.
    return r->Stamp.Fetch(matrix, r->GetNode1(), r->GetNode2()) ? rcOk : rcOutOfMemory;
  });
}

int32_t TRESBaseInfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TRESBaseInstance>(models, [&](TAbstractDeviceModel* model, TRESBaseInstance* r) {
    // Comes before PlainValues because it may fill in a temperature, width or resistance that was
    // not given, and PlainValues inspects those same values.
    UpdateResistance(model, r, circuit);
    // Without a circuit there are no temperatures to record for comparison, so the conductance is
    // not marked as fixed.
    r->ConductanceFixed = circuit && PlainValues(model, r);
    if (circuit) {
      r->FixedTemp = circuit->GetTemp();
      r->FixedNomTemp = circuit->GetNomTemp();
    }
    return rcOk;
  });
}

int32_t TRESBaseInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  // An expression-valued resistance follows the solution at every iteration
  // and frequency; a plain one keeps what the temperature pass computed, and
  // is all a constant part.
  const int32_t part = circuit ? circuit->GetLoadPart() : lpWhole;
  // Resistors stamp during the constant part or a whole load and have nothing to add in the rest.
  if (part == lpRest) return rcOk;
  return ForEachInstance<TRESBaseInstance>(models, [&](TAbstractDeviceModel* model, TRESBaseInstance* r) {
    // The order of the tests matters: the circuit is checked for null before its temperatures are
    // read. The comparison is exact, so the slightest change of either temperature leads to a new
    // computation.
    if (!r->ConductanceFixed || !circuit || r->FixedTemp != circuit->GetTemp() ||
        r->FixedNomTemp != circuit->GetNomTemp()) {
      // A value that has to be recomputed must not be frozen into the constant part, so the
      // circuit is told that stamps vary and this instance is not stamped in this call.
      if (part == lpConstantStamps) {
        circuit->SetStampsVary();
        return rcOk;
      }
      // Neither the fixed flag nor the recorded temperatures are updated here, so such an instance
      // is recomputed at each further load until the temperature pass runs again.
      UpdateResistance(model, r, circuit);
    }
    r->Stamp.Load(r->Conductance);
    return rcOk;
  });
}

int32_t TRESBaseInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  // An ideal resistor has the same real conductance at any frequency, so the ordinary load serves
  // for AC too.
  return Load(models, circuit);
}

int32_t TRESBaseInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex&) {
  return ForEachInstance<TRESBaseInstance>(models, [](TAbstractDeviceModel*, TRESBaseInstance* r) {
    // The complex frequency plays no part, and the conductance is not recomputed here.
    r->Stamp.Load(r->Conductance);
    return rcOk;
  });
}

int32_t TRESBaseInfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models,
                            TAbstractCircuit* circuit, TNoiseData* data, double& density) {
  static const char* const kNames[] = {"i"};
  static const devkit::TNoiseSources kSources{kNames, false};
  return devkit::DeviceNoise<TAbstractDeviceModel, TRESBaseInstance>(
      mode, operation, models, circuit, data, density, kSources,
      [&](TAbstractDeviceModel*, TRESBaseInstance* r, devkit::TNoiseDensities& noise) {
        // The single source is thermal noise across the two terminals, whose strength follows from
        // the conductance.
        noise.Source(0, circuit, NoiseThermal, r->GetNode1(), r->GetNode2(), r->Conductance);
      },
      [](TRESBaseInstance* r) {
        // The array starts as zeros and the instance owns it; the caller gets a bare pointer, and
        // later calls find the values left by earlier ones.
        if (!r->NoiseHistory) r->NoiseHistory = std::make_unique<double[]>(3);
        return r->NoiseHistory.get();
      });
}

// --- "Resistor"

TRESinfo::TRESinfo() {
  Name = "Resistor";
  Description = "Simple linear resistor";
  SetParamTables(kRESInstanceParams, kRESModelParams);
}

void TRESinfo::UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance, TAbstractCircuit* circuit) {
  auto* m = static_cast<TRESmodel*>(model);
  auto* r = static_cast<TRESinstance*>(instance);
  // The fallback without a circuit is 27 degrees Celsius in kelvin.
  if (!r->Temperature.Given) r->Temperature.Install(circuit ? circuit->GetTemp() : 300.15);
  if (!r->Width.Given) r->Width.CopyFrom(m->Defw);
  if (!r->Resistance.Given) {
    double rsh = m->Rsh.Real(), l = r->Length.Real();
    if (m->Rsh.Given && rsh != 0.0 && l != 0.0) {
      double narrow = m->Narrow.Real();
      // Sheet resistance times length over width, both reduced by the narrowing. With 100 ohms per
      // square, a length of 10 um, a width of 2 um and a narrowing of 1 um this is 100 * 9 / 1 =
      // 900 ohms.
      r->Resistance.Install(rsh * (l - narrow) / (r->Width.Real() - narrow));
    } else {
      // Reached when the sheet resistance is not given or is zero, or when the length is zero; the
      // geometry then yields no usable resistance.
      ReportDeviceMessage(ErrWarning, std::string(NameOf(r)) + ": resistance=0, set to 1000");
      r->Resistance.Give(1000.0);
    }
  }
  double dt = r->Temperature.Real() - m->Tnom.Real();
  // With dt = 50, a first coefficient of 0.001 and a second of 1e-5 the factor is 1 + 0.05 + 0.025
  // = 1.075, so 1000 ohms become 1075 and the conductance about 0.93 mS.
  double factor = 1.0 + m->Tc1.Real() * dt + m->Tc2.Real() * dt * dt;
  r->Conductance = 1.0 / (r->CurrentResistance() * factor);
}

bool TRESinfo::PlainValues(TAbstractDeviceModel* model, TRESBaseInstance* instance) {
  auto* m = static_cast<TRESmodel*>(model);
  auto* r = static_cast<TRESinstance*>(instance);
  // Has to name each held value that UpdateResistance reads. A value left out could be an
  // expression whose first result would then be kept for all later loads.
  return AllPlain({&r->Resistance, &r->Temperature, &r->Width, &r->Length, &m->Tc1, &m->Tc2, &m->Rsh, &m->Defw,
                   &m->Narrow, &m->Tnom});
}

// --- "PSpice Resistor"

TPSpiceRESinfo::TPSpiceRESinfo() {
  Name = "PSpice Resistor";
  Description = "Simple PSpice compatible linear resistor";
  SetParamTables(kPSpiceRESInstanceParams, kPSpiceRESModelParams);
}

void TPSpiceRESinfo::UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance,
                                      TAbstractCircuit* circuit) {
  auto* m = static_cast<TPSpiceRESmodel*>(model);
  auto* r = static_cast<TPSpiceRESInstance*>(instance);
  double resistance = r->CurrentResistance();
  // This form takes its temperature difference from the circuit alone, and without a circuit it is
  // zero, which leaves just the model multiplier at work.
  double dt = circuit ? circuit->GetTemp() - circuit->GetNomTemp() : 0.0;
  double multiplier = m->R.Real(), factor;
  // A given exponential coefficient replaces the polynomial altogether. With a coefficient of 2,
  // dt = 10 and a multiplier of 1 the factor is 1.01 to the power 20, about 1.22.
  if (m->Tce.Given) {
    factor = multiplier * std::pow(1.01, m->Tce.Real() * dt);
  } else {
    const TGivenValue& tc1 = m->Tc1.Given ? m->Tc1 : r->Tc1;
    const TGivenValue& tc2 = m->Tc1.Given ? m->Tc2 : r->Tc2;
    // With a linear coefficient of 0.01, no quadratic one, dt = 10 and a multiplier of 2 the
    // factor is 1.1 * 2 = 2.2.
    factor = (1.0 + tc1.Real() * dt + tc2.Real() * dt * dt) * multiplier;
  }
  r->Conductance = 1.0 / (resistance * factor);
}

bool TPSpiceRESinfo::PlainValues(TAbstractDeviceModel* model, TRESBaseInstance* instance) {
  auto* m = static_cast<TPSpiceRESmodel*>(model);
  auto* r = static_cast<TPSpiceRESInstance*>(instance);
  // The circuit's two temperatures also enter the conductance but need no entry here, because Load
  // compares them separately.
  return AllPlain({&r->Resistance, &r->Tc1, &r->Tc2, &m->R, &m->Tce, &m->Tc1, &m->Tc2});
}
