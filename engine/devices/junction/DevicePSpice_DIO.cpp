/*
 * Computes a diode's static current and conductance from separate diffusion, recombination and
 * breakdown terms, and widens the base diode's parameter table to feed them. The base model sees a
 * parameter id first, and ids it refuses go to PSpiceValues. AdjustTemperatureExtra and
 * MatchBreakdown turn model values into per-instance ones at the instance's temperature.
 * JunctionCurrent, UpdateOhmicConductance and GetSeriesResistance read those fields, so the two
 * temperature hooks must have run first.
 */
#include "DevicePSpice_DIO.h"
#include "ResultCodes.h"

#include <cmath>
#include <iterator>
#include <vector>

using namespace devkit;

namespace {
const uint32_t kPSpiceDIORealRow = ptReal | ptAsk | ptSet;

const TParameterDescriptor kAddedModelParams[] = {
    {"ibvl", pdioIbvl, kPSpiceDIORealRow, "low-level reverse breakdown knee current"},
    {"ikf", pdioIkf, kPSpiceDIORealRow, "high-injection knee current"},
    {"isr", pdioIsr, kPSpiceDIORealRow, "recombination current parameter"},
    {"nbv", pdioNbv, kPSpiceDIORealRow, "reverse breakdown ideality factor"},
    {"nbvl", pdioNbvl, kPSpiceDIORealRow, "low-level reverse breakdown ideality factor"},
    {"nr", pdioNr, kPSpiceDIORealRow, "emission coefficient for isr"},
    {"tbv1", pdioTbv1, kPSpiceDIORealRow, "bv linear temperature coefficient"},
    {"tbv2", pdioTbv2, kPSpiceDIORealRow, "bv quadratic temperature coefficient"},
    {"tikf", pdioTikf, kPSpiceDIORealRow, "ikf linear temperature coefficient"},
    {"trs1", pdioTrs1, kPSpiceDIORealRow, "rs linear temperature coefficient"},
    {"trs2", pdioTrs2, kPSpiceDIORealRow, "rs quadratic temperature coefficient"},
};

// "ikf" gets 0, which the junction current reads as no knee at all.
const double kAddedDefaults[] = {0, 0, 0, 1, 1, 2, 0, 0, 0, 0, 0};

// The diode's rows, then the added ones, built once from the diode's table.
const std::vector<TParameterDescriptor>& ModelTable(const TParameterDescriptor* base, int32_t count) {
  // The arguments count on the first call alone; later calls return the same rows whatever they
  // pass. The vector is static and not changed afterwards, so pointers into it stay valid.
  static const std::vector<TParameterDescriptor> table = [&] {
    std::vector<TParameterDescriptor> rows(base, base + count);
    rows.insert(rows.end(), std::begin(kAddedModelParams), std::end(kAddedModelParams));
    return rows;
  }();
  return table;
}

TPSpiceDIOmodel* PModel(TDIOmodel* model) { return static_cast<TPSpiceDIOmodel*>(model); }
TPSpiceDIOinstance* PInstance(TDIOinstance* instance) { return static_cast<TPSpiceDIOinstance*>(instance); }

// The instance temperature's distance from the model's measurement temperature.
double DeltaT(TDIOmodel* model, TDIOinstance* d) { return d->temp.Real() - model->Value(dioTnom); }
}  // namespace

// --- model

TPSpiceDIOmodel::TPSpiceDIOmodel(int32_t lineNumber) : TDIOmodel(lineNumber) {
  // Values is indexed by id - 101. The base constructor has already run, so 1e-10 is what IBV
  // holds until a value is set.
  Values[dioIbv - 101].Install(1e-10);
  // Defaults go in by index, so kAddedDefaults must keep the order of the ids: NR is 123, lands at
  // 123 - 118 = 5 and gets 2.
  for (std::size_t i = 0; i < std::size(PSpiceValues); ++i) PSpiceValues[i].Install(kAddedDefaults[i]);
}

// PSpiceValue and PSpiceGiven dereference this result unchecked, so they may be called with the
// added ids, 118 to 128, and no others.
TGivenValue* TPSpiceDIOmodel::PSpiceParam(int32_t id) {
  if (id < pdioIbvl || id > pdioTrs2) return nullptr;
  return &PSpiceValues[id - pdioIbvl];
}

int32_t TPSpiceDIOmodel::SetModelParam(int32_t id, TAbstractValue* value) {
  int32_t code = TDIOmodel::SetModelParam(id, value);
  if (code != rcBadParameter) return code;
  return SetHeldParam(PSpiceParam(id), value);
}

int32_t TPSpiceDIOmodel::AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  int32_t code = TDIOmodel::AskModelParam(circuit, id, value);
  if (code != rcBadParameter) return code;
  return AskHeldParam(PSpiceParam(id), value);
}

// --- descriptor

TPSpiceDIOinfo::TPSpiceDIOinfo() {
  Name = "PSpice Diode";
  Description = "PSpice Junction Diode model";
  // The joined table must be built from the base diode's fields before the next two lines redirect
  // them.
  const std::vector<TParameterDescriptor>& table = ModelTable(ModelParams, ModelParamCount);
  ModelParams = table.data();
  ModelParamCount = static_cast<int32_t>(table.size());
}

void TPSpiceDIOinfo::AdjustTemperatureExtra(TDIOmodel* model, TDIOinstance* instance) {
  TPSpiceDIOmodel* pm = PModel(model);
  TPSpiceDIOinstance* d = PInstance(instance);
  const double t = d->temp.Real(), tnom = model->Value(dioTnom), dt = t - tnom;
  // At t = tnom each correction drops out and IKF, RS and ISR pass unchanged. With dt = 50 and
  // TIKF = 0.002 the knee is 1.1 times IKF.
  const double vt = t * kKoverQ, nr = pm->PSpiceValue(pdioNr);
  d->tempKneeCurrent = pm->PSpiceValue(pdioIkf) * (1.0 + pm->PSpiceValue(pdioTikf) * dt);
  d->tempSeriesResistance =
      model->Value(dioRs) * (1.0 + pm->PSpiceValue(pdioTrs1) * dt + pm->PSpiceValue(pdioTrs2) * dt * dt);
  d->tempRecombinationCurrent = pm->PSpiceValue(pdioIsr) *
                                std::exp((t / tnom - 1.0) * model->Value(dioEg) / (nr * vt)) *
                                std::pow(t / tnom, model->Value(dioXti) / nr);
}

int32_t TPSpiceDIOinfo::MatchBreakdown(TAbstractCircuit*, TDIOmodel* model, TDIOinstance* d, double) {
  // The breakdown has exponentials of its own: nothing to match.
  TPSpiceDIOmodel* pm = PModel(model);
  const double dt = DeltaT(model, d);
  d->tempBreakdownVoltage =
      model->Value(dioBv) * (1.0 + pm->PSpiceValue(pdioTbv1) * dt + pm->PSpiceValue(pdioTbv2) * dt * dt);
  return rcOk;
}

void TPSpiceDIOinfo::UpdateOhmicConductance(TDIOmodel* model, TDIOinstance* instance) {
  const double rs = PInstance(instance)->tempSeriesResistance;
  // The conductance is stored on the model although the resistance belongs to the instance, so it
  // holds for the instance last passed in. A zero resistance gives 0 instead of a division by
  // zero.
  model->ohmicConductance = model->Given(dioRs) && rs != 0.0 ? 1.0 / rs : 0.0;
}

double TPSpiceDIOinfo::GetSeriesResistance(TDIOmodel*, TDIOinstance* instance) {
  return PInstance(instance)->tempSeriesResistance;
}

void TPSpiceDIOinfo::JunctionCurrent(double& cd, double& gd, TDIOinstance* instance, TDIOmodel* model,
                                     TAbstractCircuit* circuit, double vte, double vt, double vd, double csat) {
  TPSpiceDIOmodel* pm = PModel(model);
  TPSpiceDIOinstance* d = PInstance(instance);
  const double area = d->area.Real();

  // Diffusion and recombination currents.
  const double ifwd = csat * (std::exp(vd / vte) - 1.0);
  const double gfwd = (ifwd + csat) / vte;
  const double nrvt = pm->PSpiceValue(pdioNr) * vt;
  const double isr = d->tempRecombinationCurrent * area;
  const double irec = isr * (std::exp(vd / nrvt) - 1.0);
  const double grec = (irec + isr) / nrvt;

  // High injection rolls the diffusion current off above the knee. It is a
  // forward-bias effect: a reverse current would take the root of a negative
  // number (or divide by zero) once the knee lies below the saturation
  // current, so it leaves the factor at 1 there.
  double kinj = 1.0, dkinj = 0.0;
  const double ikf = d->tempKneeCurrent * area;
  if (pm->PSpiceGiven(pdioIkf) && ikf > 0.0 && ifwd > 0.0) {
    // At ifwd = 3 * ikf the factor is sqrt(1 / 4) = 0.5. dkinj is its derivative by vd, with (ifwd
    // + csat) / vte as the slope of ifwd.
    kinj = std::sqrt(ikf / (ikf + ifwd));
    dkinj = -std::sqrt(ikf) * (ifwd + csat) / (2.0 * vte * std::pow(ikf + ifwd, 1.5));
  }

  // The generation factor of the recombination current.
  const double vj = d->tempJunctionPotential, m = model->Value(dioM);
  double kgen, dkgen = 0.0;
  if (vj != 0.0) {
    const double x = 1.0 - vd / vj;
    // The added 0.005 keeps w above zero at vd = vj, where x is 0; without it dkgen would divide
    // by zero there.
    const double w = x * x + 0.005;
    kgen = std::pow(w, m / 2.0);
    dkgen = -m * kgen * (vj - vd) / (vj * vj * w);
  } else {
    kgen = std::pow(0.005, m / 2.0);
  }

  const double i = ifwd * kinj + irec * kgen;
  const double g = gfwd * kinj + ifwd * dkinj + grec * kgen + irec * dkgen;

  double ib = 0.0, gb = 0.0;
  if (model->Given(dioBv)) {
    const double bvt = d->tempBreakdownVoltage;
    const double nbvvt = pm->PSpiceValue(pdioNbv) * vt, nbvlvt = pm->PSpiceValue(pdioNbvl) * vt;
    // At vd = -bvt both exponents are zero and ib is (IBV + IBVL) * area; further into reverse it
    // grows exponentially.
    const double ibh = model->Value(dioIbv) * area * std::exp(-(vd + bvt) / nbvvt);
    const double ibl = pm->PSpiceValue(pdioIbvl) * area * std::exp(-(vd + bvt) / nbvlvt);
    ib = ibh + ibl;
    // ib falls as vd rises, so gb is negative and subtracting it below raises gd.
    gb = -ibh / nbvvt - ibl / nbvlvt;
  }

  const double gmin = circuit->GetGmin();
  cd = gmin * vd + i - ib;
  gd = gmin + g - gb;
}
