#include "Device_RES.h"

#include <cmath>
#include <string>

#include "EngineHooks.h"
#include "NoiseSources.h"
#include "TAbstractJob.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"

namespace {
const char* const kTerminalNames[] = {"R+", "R-"};

const uint32_t kReal = ptReal | ptAsk | ptSet;
const uint32_t kSens = ptReal | ptAsk | ptUninteresting;

// The rows both forms share after their own first rows.
#define RES_SHARED_INSTANCE_ROWS                                                                  \
  {"sens_resist", 5, ptFlag | ptSet, "flag to request sensitivity WRT resistance"},                 \
      {"i", 6, ptReal | ptAsk, "Current"}, {"p", 7, ptReal | ptAsk, "Power"},                       \
      {"sens_dc", 206, kSens, "dc sensitivity "},                                                   \
      {"sens_real", 201, kSens, "dc sensitivity and real part of ac sensitivity"},                  \
      {"sens_imag", 202, kSens, "dc sensitivity and imag part of ac sensitivity"},                  \
      {"sens_mag", 203, kSens, "ac sensitivity of magnitude"},                                      \
      {"sens_ph", 204, kSens, "ac sensitivity of phase"},                                           \
      {"sens_cplx", 205, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"}

const TParameterDescriptor kRESInstanceParams[] = {
    {"resistance", 1, kReal | ptPrincipal, "Resistance"},
    {"r", 9, ptParseTree | ptSet, "Resistance"},
    {"temp", 8, kReal | ptChkQuery | ptUninteresting, "Instance operating temperature"},
    {"l", 3, kReal | ptSetQuery | ptUninteresting, "Length"},
    {"w", 2, kReal | ptChkQuery | ptUninteresting, "Width"},
    RES_SHARED_INSTANCE_ROWS,
};
const TParameterDescriptor kPSpiceRESInstanceParams[] = {
    {"resistance", 1, kReal | ptPrincipal, "Resistance"},
    {"tc1", 10, kReal | ptSetQuery | ptUninteresting, "Linear temperature coefficient"},
    {"tc2", 11, kReal | ptSetQuery | ptUninteresting, "Quadratic temperature coefficient"},
    {"tc", 9, kReal | ptVector | ptSetQuery | ptUninteresting, "Linear and quadratic temperature coefficients"},
    RES_SHARED_INSTANCE_ROWS,
};
#undef RES_SHARED_INSTANCE_ROWS

const TParameterDescriptor kRESModelParams[] = {
    {"rsh", 103, kReal | ptSetQuery, "Sheet resistance"},
    {"narrow", 105, kReal | ptChkQuery, "Narrowing of resistor"},
    {"tc1", 101, kReal | ptSetQuery, "First order temp. coefficient"},
    {"tc2", 102, kReal | ptOrQuery, "Second order temp. coefficient"},
    {"defw", 104, kReal | ptNonsense, "Default device width"},
    {"tnom", 107, kReal | ptNonsense | ptUninteresting, "Parameter measurement temperature"},
    {"r", 106, ptFlag | ptSet, "Device is a resistor model"},
};
const TParameterDescriptor kPSpiceRESModelParams[] = {
    {"r", 109, kReal | ptSetQuery, "Resistance multiplier"},
    {"tc1", 101, kReal | ptSetQuery, "First order temp. coefficient"},
    {"tc2", 102, kReal | ptOrQuery, "Second order temp. coefficient"},
    {"tce", 110, kReal | ptOrQuery, "Exponential temp. coefficient"},
    {"tnom", 107, kReal | ptNonsense | ptUninteresting, "Parameter measurement temperature"},
    {"res", 108, ptFlag | ptSet, "Device is a PSpice resistor model"},
};

constexpr double kCelsiusOffset = 273.15;
const char* const kZeroResistance = "Warning: Resistance is zero. Set to 1k.";

std::unique_ptr<TAbstractValue> Real(double value) { return std::make_unique<TRealValue>(value); }

// A temperature entered in degrees Celsius reads in kelvin.
std::unique_ptr<TAbstractValue> Celsius(TAbstractValue* value) {
  std::unique_ptr<TAbstractValue> copy = value->Clone();
  copy->SetOffset(kCelsiusOffset);
  return copy;
}

// A temperature asked back reads in degrees Celsius again.
std::unique_ptr<TAbstractValue> WithoutOffset(const std::unique_ptr<TAbstractValue>& value) {
  std::unique_ptr<TAbstractValue> copy = value->Clone();
  copy->ClearOffset();
  return copy;
}

double Read(const std::unique_ptr<TAbstractValue>& value) { return value ? value->AsReal() : 0.0; }

bool InAcJob(TAbstractCircuit* circuit) {
  TAbstractJob* job = circuit ? circuit->GetCurrentJob() : nullptr;
  return job && job->GetTypeIndex() == jtAC;
}

// Walks every instance of every model of the type, in list order; stops at
// the first nonzero code.
template <class F>
int32_t ForEachInstance(TAbstractDeviceModelList* models, F f) {
  if (!models) return 0;
  for (const auto& model : *models) {
    if (!model) continue;
    for (const auto& instance : *model->GetInstances())
      if (instance)
        if (int32_t code = f(model.get(), static_cast<TRESBaseInstance*>(instance.get()))) return code;
  }
  return 0;
}
}  // namespace

// --- instances

TRESBaseInstance::TRESBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TDeviceInstance(model, lineNumber), Resistance(Real(0.0)) {}

int32_t TRESBaseInstance::SetParam(int32_t id, TAbstractValue* value, int32_t) {
  switch (id) {
    case 1:
      if (value->GetKind() == vkParseTree || value->AsReal() != 0.0) {
        Resistance = value->Clone();
      } else {
        EngineMessages().AddHostMessage(3, kZeroResistance, LineNumber);
        Resistance = Real(1000.0);
      }
      ResistanceGiven = 255;
      return 0;
    case 5:
      SenParamNumber = value->AsInteger();
      return 0;
    default:
      return 7;
  }
}

int32_t TRESBaseInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                   int32_t) {
  double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  double* irhs = circuit ? circuit->GetIrhsOld() : nullptr;
  auto voltage = [&](double* v) { return v ? v[Node1] - v[Node2] : 0.0; };
  switch (id) {
    case 1:
      value = Resistance->Clone();
      return 0;
    case 4:
      value = Real(Conductance);
      return 0;
    case 6:
    case 7: {
      double vr = voltage(rhs);
      if (InAcJob(circuit)) {
        double vi = voltage(irhs);
        if (id == 6)
          value = std::make_unique<TComplexValue>(vr * Conductance, vi * Conductance);
        else
          value = std::make_unique<TComplexValue>((vr * vr - vi * vi) * Conductance, 2 * vr * vi * Conductance);
      } else {
        value = Real(id == 6 ? vr * Conductance : vr * vr * Conductance);
      }
      return 0;
    }
    case 201:
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
      // Only with a sensitivity record, which the sensitivity analysis makes.
      if (!circuit || !circuit->GetSensitivityInfo()) return 0;
      return 7;
    default:
      return 7;
  }
}

double TRESBaseInstance::CurrentResistance() {
  double r = Resistance->AsReal();
  if (r == 0.0 && Resistance->GetKind() == vkParseTree) {
    EngineMessages().AddHostMessage(3, kZeroResistance, LineNumber);
    r = 1000.0;
  }
  return r;
}

TRESinstance::TRESinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TRESBaseInstance(model, lineNumber), Temperature(Real(0.0)), Width(Real(0.0)), Length(Real(0.0)) {}

int32_t TRESinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  // "r" is this form's second name of the resistance.
  if (TRESBaseInstance::SetParam(id == 9 ? 1 : id, value, select) == 0) return 0;
  switch (id) {
    case 2:
      Width = value->Clone();
      WidthGiven = 255;
      return 0;
    case 3:
      Length = value->Clone();
      LengthGiven = 255;
      return 0;
    case 8:
      Temperature = Celsius(value);
      TemperatureGiven = 255;
      return 0;
    default:
      return 7;
  }
}

int32_t TRESinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                               int32_t select) {
  if (TRESBaseInstance::AskParam(circuit, id, value, select) == 0) return 0;
  switch (id) {
    case 2:
      value = Width->Clone();
      return 0;
    case 3:
      value = Length->Clone();
      return 0;
    case 8:
      value = WithoutOffset(Temperature);
      return 0;
    default:
      return 7;
  }
}

TPSpiceRESInstance::TPSpiceRESInstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TRESBaseInstance(model, lineNumber), Tc1(Real(0.0)), Tc2(Real(0.0)) {}

int32_t TPSpiceRESInstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  if (TRESBaseInstance::SetParam(id, value, select) == 0) return 0;
  switch (id) {
    case 10:
      Tc1 = value->Clone();
      Tc1Given = 255;
      return 0;
    case 11:
      Tc2 = value->Clone();
      Tc2Given = 255;
      return 0;
    case 9: {
      int count = value->Count();
      if (count >= 1) {
        Tc1 = Real(value->GetRealItem(0));
        Tc1Given = 255;
      }
      if (count >= 2) {
        Tc2 = Real(value->GetRealItem(1));
        Tc2Given = 255;
      }
      return 0;
    }
    default:
      return 7;
  }
}

int32_t TPSpiceRESInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                     int32_t select) {
  if (TRESBaseInstance::AskParam(circuit, id, value, select) == 0) return 0;
  if (id == 10 || id == 11) {
    value = (id == 10 ? Tc1 : Tc2)->Clone();
    return 0;
  }
  return 7;
}

// --- models

TRESBaseModel::TRESBaseModel(int32_t lineNumber) : TDeviceModel(lineNumber), Tc1(Real(0.0)), Tc2(Real(0.0)) {}

int32_t TRESBaseModel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == 101 || id == 102) {
    (id == 101 ? Tc1 : Tc2) = value->Clone();
    (id == 101 ? Tc1Given : Tc2Given) = 255;
    return 0;
  }
  return id == 106 || id == 108 ? 0 : 7;
}

int32_t TRESBaseModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (id != 101 && id != 102) return 7;
  value = (id == 101 ? Tc1 : Tc2)->Clone();
  return 0;
}

TRESmodel::TRESmodel(int32_t lineNumber)
    : TRESBaseModel(lineNumber), Rsh(Real(0.0)), Defw(Real(1e-5)), Narrow(Real(0.0)) {
  Tnom = Real(27.0);
  Tnom->SetOffset(kCelsiusOffset);
}

int32_t TRESmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (TRESBaseModel::SetModelParam(id, value) == 0) return 0;
  switch (id) {
    case 103:
      Rsh = value->Clone();
      RshGiven = 255;
      return 0;
    case 104:
      Defw = value->Clone();
      DefwGiven = 255;
      return 0;
    case 105:
      Narrow = value->Clone();
      NarrowGiven = 255;
      return 0;
    case 107:
      Tnom = Celsius(value);
      TnomGiven = 255;
      return 0;
    default:
      return 7;
  }
}

int32_t TRESmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (TRESBaseModel::AskModelParam(circuit, id, value) == 0) return 0;
  switch (id) {
    case 103:
      value = Rsh->Clone();
      return 0;
    case 104:
      value = Defw->Clone();
      return 0;
    case 105:
      value = Narrow->Clone();
      return 0;
    case 107:
      value = WithoutOffset(Tnom);
      return 0;
    default:
      return 7;
  }
}

TPSpiceRESmodel::TPSpiceRESmodel(int32_t lineNumber) : TRESBaseModel(lineNumber), R(Real(1.0)), Tce(Real(0.0)) {}

int32_t TPSpiceRESmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (TRESBaseModel::SetModelParam(id, value) == 0) return 0;
  if (id == 109 || id == 110) {
    (id == 109 ? R : Tce) = value->Clone();
    (id == 109 ? RGiven : TceGiven) = 255;
    return 0;
  }
  return 7;
}

int32_t TPSpiceRESmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id,
                                       std::unique_ptr<TAbstractValue>& value) {
  if (TRESBaseModel::AskModelParam(circuit, id, value) == 0) return 0;
  if (id != 109 && id != 110) return 7;
  value = (id == 109 ? R : Tce)->Clone();
  return 0;
}

// --- the shared descriptor

TRESBaseInfo::TRESBaseInfo() {
  SetTerminals(kTerminalNames);
}

int32_t TRESBaseInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                            TAbstractCircuit*) {
  return ForEachInstance(models, [&](TAbstractDeviceModel*, TRESBaseInstance* r) {
    return r->Stamp.Fetch(matrix, r->GetNode1(), r->GetNode2()) ? 0 : 8;
  });
}

int32_t TRESBaseInfo::PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                              TAbstractCircuit* circuit) {
  return Setup(matrix, models, stateCount, circuit);
}

int32_t TRESBaseInfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance(models, [&](TAbstractDeviceModel* model, TRESBaseInstance* r) {
    UpdateResistance(model, r, circuit);
    return 0;
  });
}

int32_t TRESBaseInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  // The hook runs at every load, so an expression-valued resistance follows
  // the solution at every iteration and frequency.
  return ForEachInstance(models, [&](TAbstractDeviceModel* model, TRESBaseInstance* r) {
    UpdateResistance(model, r, circuit);
    r->Stamp.Load(r->Conductance);
    return 0;
  });
}

int32_t TRESBaseInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return Load(models, circuit);
}

int32_t TRESBaseInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex&) {
  return ForEachInstance(models, [](TAbstractDeviceModel*, TRESBaseInstance* r) {
    r->Stamp.Load(r->Conductance);
    return 0;
  });
}

int32_t TRESBaseInfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models,
                            TAbstractCircuit* circuit, TNoiseData* data, double& density) {
  static const char* const kNames[] = {"i"};
  static const devkit::TNoiseSources kSources{kNames, false};
  return devkit::DeviceNoise<TAbstractDeviceModel, TRESBaseInstance>(
      mode, operation, models, circuit, data, density, kSources,
      [&](TAbstractDeviceModel*, TRESBaseInstance* r, devkit::TNoiseDensities& noise) {
        noise.Source(0, circuit, NoiseThermal, r->GetNode1(), r->GetNode2(), r->Conductance);
      },
      [](TRESBaseInstance* r) { return r->NoiseHistory; });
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
  if (!r->TemperatureGiven) r->Temperature = Real(circuit ? circuit->GetTemp() : 300.15);
  if (!r->WidthGiven) r->Width = m->Defw->Clone();
  if (!r->ResistanceGiven) {
    double rsh = Read(m->Rsh), l = Read(r->Length);
    if (m->RshGiven && rsh != 0.0 && l != 0.0) {
      double narrow = Read(m->Narrow);
      r->Resistance = Real(rsh * (l - narrow) / (Read(r->Width) - narrow));
    } else {
      EngineMessages().AddHostMessage(3, std::string(r->GetName() ? r->GetName() : "") + ": resistance=0, set to 1000",
                                      -1);
      r->Resistance = Real(1000.0);
      r->ResistanceGiven = 255;
    }
  }
  double dt = Read(r->Temperature) - Read(m->Tnom);
  double factor = 1.0 + Read(m->Tc1) * dt + Read(m->Tc2) * dt * dt;
  r->Conductance = 1.0 / (r->CurrentResistance() * factor);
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
  double dt = circuit ? circuit->GetTemp() - circuit->GetNomTemp() : 0.0;
  double multiplier = Read(m->R), factor;
  if (m->TceGiven) {
    factor = multiplier * std::pow(1.01, Read(m->Tce) * dt);
  } else {
    const std::unique_ptr<TAbstractValue>& tc1 = m->Tc1Given ? m->Tc1 : r->Tc1;
    const std::unique_ptr<TAbstractValue>& tc2 = m->Tc1Given ? m->Tc2 : r->Tc2;
    factor = (1.0 + Read(tc1) * dt + Read(tc2) * dt * dt) * multiplier;
  }
  r->Conductance = 1.0 / (resistance * factor);
}
