#include "Device_RES.h"

#include <cmath>
#include <string>

#include "DeviceKit.h"
#include "EngineHooks.h"
#include "NoiseSources.h"
#include "ReactiveHelpers.h"
#include "TAbstractMessageSink.h"
#include "TValue.h"
#include "ValueParams.h"
#include "ResultCodes.h"
#include "TFrontEndOps.h"

using namespace reactive;
using devkit::kCelsiusOffset;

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

const char* const kZeroResistance = "Warning: Resistance is zero. Set to 1k.";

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

// The parameters that are a value and its given flag and nothing more.
const TValueParam<TRESinstance> kRESGeometry[] = {
    {2, &TRESinstance::Width, &TRESinstance::WidthGiven},
    {3, &TRESinstance::Length, &TRESinstance::LengthGiven},
};
const TValueParam<TPSpiceRESInstance> kPSpiceRESCoefficients[] = {
    {10, &TPSpiceRESInstance::Tc1, &TPSpiceRESInstance::Tc1Given},
    {11, &TPSpiceRESInstance::Tc2, &TPSpiceRESInstance::Tc2Given},
};
const TValueParam<TRESBaseModel> kRESBaseModelValues[] = {
    {101, &TRESBaseModel::Tc1, &TRESBaseModel::Tc1Given},
    {102, &TRESBaseModel::Tc2, &TRESBaseModel::Tc2Given},
};
const TValueParam<TRESmodel> kRESModelValues[] = {
    {103, &TRESmodel::Rsh, &TRESmodel::RshGiven},
    {104, &TRESmodel::Defw, &TRESmodel::DefwGiven},
    {105, &TRESmodel::Narrow, &TRESmodel::NarrowGiven},
};
const TValueParam<TPSpiceRESmodel> kPSpiceRESModelValues[] = {
    {109, &TPSpiceRESmodel::R, &TPSpiceRESmodel::RGiven},
    {110, &TPSpiceRESmodel::Tce, &TPSpiceRESmodel::TceGiven},
};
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
        EngineMessages().AddHostMessage(mkWarning, kZeroResistance, LineNumber);
        Resistance = Real(1000.0);
      }
      ResistanceGiven = 255;
      return rcOk;
    case 5:
      SenParamNumber = value->AsInteger();
      return rcOk;
    default:
      return rcBadParameter;
  }
}

int32_t TRESBaseInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                   int32_t) {
  if (IsSensitivityRow(id)) return AskSensitivity(circuit);
  double* rhs = circuit ? circuit->GetRhsOld() : nullptr;
  double* irhs = circuit ? circuit->GetIrhsOld() : nullptr;
  switch (id) {
    case 1:
      value = Resistance->Clone();
      return rcOk;
    case 4:
      value = Real(Conductance);
      return rcOk;
    case 6:
    case 7: {
      double vr = Difference(rhs, Node1, Node2);
      if (InJob(circuit, jtAC)) {
        double vi = Difference(irhs, Node1, Node2);
        if (id == 6)
          value = std::make_unique<TComplexValue>(vr * Conductance, vi * Conductance);
        else
          value = std::make_unique<TComplexValue>((vr * vr - vi * vi) * Conductance, 2 * vr * vi * Conductance);
      } else {
        value = Real(id == 6 ? vr * Conductance : vr * vr * Conductance);
      }
      return rcOk;
    }
    default:
      return rcBadParameter;
  }
}

double TRESBaseInstance::CurrentResistance() {
  double r = Resistance->AsReal();
  if (r == 0.0 && Resistance->GetKind() == vkParseTree) {
    EngineMessages().AddHostMessage(mkWarning, kZeroResistance, LineNumber);
    r = 1000.0;
  }
  return r;
}

TRESinstance::TRESinstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TRESBaseInstance(model, lineNumber), Temperature(Real(0.0)), Width(Real(0.0)), Length(Real(0.0)) {}

int32_t TRESinstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  // "r" is this form's second name of the resistance.
  if (TRESBaseInstance::SetParam(id == 9 ? 1 : id, value, select) == 0) return rcOk;
  if (id == 8) {
    Temperature = Celsius(value);
    TemperatureGiven = 255;
    return rcOk;
  }
  return SetValueParam(*this, kRESGeometry, id, value);
}

int32_t TRESinstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                               int32_t select) {
  if (TRESBaseInstance::AskParam(circuit, id, value, select) == 0) return rcOk;
  if (id == 8) {
    value = WithoutOffset(Temperature);
    return rcOk;
  }
  return AskValueParam(*this, kRESGeometry, id, value);
}

TPSpiceRESInstance::TPSpiceRESInstance(TAbstractDeviceModel* model, int32_t lineNumber)
    : TRESBaseInstance(model, lineNumber), Tc1(Real(0.0)), Tc2(Real(0.0)) {}

int32_t TPSpiceRESInstance::SetParam(int32_t id, TAbstractValue* value, int32_t select) {
  if (TRESBaseInstance::SetParam(id, value, select) == 0) return rcOk;
  if (id != 9) return SetValueParam(*this, kPSpiceRESCoefficients, id, value);
  // "tc": both coefficients in one vector, either may be left out.
  int count = value->Count();
  if (count >= 1) {
    Tc1 = Real(value->GetRealItem(0));
    Tc1Given = 255;
  }
  if (count >= 2) {
    Tc2 = Real(value->GetRealItem(1));
    Tc2Given = 255;
  }
  return rcOk;
}

int32_t TPSpiceRESInstance::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                                     int32_t select) {
  if (TRESBaseInstance::AskParam(circuit, id, value, select) == 0) return rcOk;
  return AskValueParam(*this, kPSpiceRESCoefficients, id, value);
}

// --- models

TRESBaseModel::TRESBaseModel(int32_t lineNumber) : TDeviceModel(lineNumber), Tc1(Real(0.0)), Tc2(Real(0.0)) {}

int32_t TRESBaseModel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (id == 106 || id == 108) return rcOk;  // the two forms' flag rows
  return SetValueParam(*this, kRESBaseModelValues, id, value);
}

int32_t TRESBaseModel::AskModelParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  return AskValueParam(*this, kRESBaseModelValues, id, value);
}

TRESmodel::TRESmodel(int32_t lineNumber)
    : TRESBaseModel(lineNumber), Rsh(Real(0.0)), Defw(Real(1e-5)), Narrow(Real(0.0)) {
  Tnom = Real(27.0);
  Tnom->SetOffset(kCelsiusOffset);
}

int32_t TRESmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (TRESBaseModel::SetModelParam(id, value) == 0) return rcOk;
  if (id == 107) {
    Tnom = Celsius(value);
    TnomGiven = 255;
    return rcOk;
  }
  return SetValueParam(*this, kRESModelValues, id, value);
}

int32_t TRESmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (TRESBaseModel::AskModelParam(circuit, id, value) == 0) return rcOk;
  if (id == 107) {
    value = WithoutOffset(Tnom);
    return rcOk;
  }
  return AskValueParam(*this, kRESModelValues, id, value);
}

TPSpiceRESmodel::TPSpiceRESmodel(int32_t lineNumber) : TRESBaseModel(lineNumber), R(Real(1.0)), Tce(Real(0.0)) {}

int32_t TPSpiceRESmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  if (TRESBaseModel::SetModelParam(id, value) == 0) return rcOk;
  return SetValueParam(*this, kPSpiceRESModelValues, id, value);
}

int32_t TPSpiceRESmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id,
                                       std::unique_ptr<TAbstractValue>& value) {
  if (TRESBaseModel::AskModelParam(circuit, id, value) == 0) return rcOk;
  return AskValueParam(*this, kPSpiceRESModelValues, id, value);
}

// --- the shared descriptor

TRESBaseInfo::TRESBaseInfo() {
  SetTerminals(kTerminalNames);
}

int32_t TRESBaseInfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t&,
                            TAbstractCircuit*) {
  return ForEachInstance<TRESBaseInstance>(models, [&](TAbstractDeviceModel*, TRESBaseInstance* r) {
    return r->Stamp.Fetch(matrix, r->GetNode1(), r->GetNode2()) ? rcOk : rcOutOfMemory;
  });
}

int32_t TRESBaseInfo::Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return ForEachInstance<TRESBaseInstance>(models, [&](TAbstractDeviceModel* model, TRESBaseInstance* r) {
    UpdateResistance(model, r, circuit);
    return rcOk;
  });
}

int32_t TRESBaseInfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  // The hook runs at every load, so an expression-valued resistance follows
  // the solution at every iteration and frequency.
  return ForEachInstance<TRESBaseInstance>(models, [&](TAbstractDeviceModel* model, TRESBaseInstance* r) {
    UpdateResistance(model, r, circuit);
    r->Stamp.Load(r->Conductance);
    return rcOk;
  });
}

int32_t TRESBaseInfo::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  return Load(models, circuit);
}

int32_t TRESBaseInfo::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex&) {
  return ForEachInstance<TRESBaseInstance>(models, [](TAbstractDeviceModel*, TRESBaseInstance* r) {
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
      ReportDeviceMessage(ErrWarning, std::string(NameOf(r)) + ": resistance=0, set to 1000");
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
