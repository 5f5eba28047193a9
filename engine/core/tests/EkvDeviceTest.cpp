// The EKV MOSFET read from cards in-process: the static model's operating
// values, its conductances and the charge model's capacitances against
// difference quotients, the model values derived from the process
// parameters, the instance and model asks, and the setup and temperature
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckFixture.h"
#include "Device_EKV.h"
#include "Job.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {

constexpr int32_t kEkv = 10;

class EkvDeviceTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // One device of 10u by 10u on the model card, set up for 300.15 K.
  void ReadDevice(const std::string& model, const std::string& instance = "", const char* type = "nmos") {
    Read({"m1 d g s b mn l=10u w=10u " + instance, std::string(".model mn ") + type + " level=8 " + model});
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
  }
  TEKVinstance* Mos() { return FindInstance<TEKVinstance>(circuit.get(), kEkv, "m1"); }
  TEKVmodel* Model() { return static_cast<TEKVmodel*>(circuit->GetModelList(kEkv)->Get(0)); }
  double Ask(int32_t id, int32_t* code = nullptr) {
    std::unique_ptr<TAbstractValue> value;
    const int32_t answer = Mos()->AskParam(circuit.get(), id, value, 0);
    if (code) *code = answer;
    return answer == 0 && value ? value->AsReal() : NAN;
  }
  double AskModel(int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Model()->AskModelParam(circuit.get(), id, value), 0) << id;
    return value ? value->AsReal() : NAN;
  }
  // Ids + Isub at the bulk-referenced voltages (vd >= vs).
  double Current(double vg, double vs, double vd) {
    double vdss = 0, von = 0;
    EkvStaticModel(Mos(), vdss, von, vg - vs, -vs, vd - vs);
    return Mos()->id;
  }
  // The gate charge and the three capacitances at the bias.
  double GateCharge(double vg, double vs, double vd, double* caps = nullptr) {
    Current(vg, vs, vd);
    double qg = 0, unused[3];
    double* c = caps ? caps : unused;
    EkvIntrinsicCapacitances(Mos(), c[0], c[1], c[2], -vs, vd - vs, &qg);
    return qg;
  }
};

}  // namespace

TEST_F(EkvDeviceTest, OperatingValuesOfTheStaticModel) {
  const struct {
    const char* Model;
    double Vgstar, Vgprime, Vp, If, NSlope;
  } cases[] = {
      {"", NAN, NAN, 1.0140694, 347.73229, 1.3708768},
      {"gamma=0 leta=0 weta=0", 2.2, 2.2024299, 1.4650145, 738.4671, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Model);
    TearDown();
    SetUp();
    ReadDevice(c.Model);
    Current(2.0, 0.0, 2.0);
    TEKVinstance* m = Mos();
    if (!std::isnan(c.Vgstar)) {
      EXPECT_NEAR(m->vgstar, c.Vgstar, 1e-6 * c.Vgstar);
      EXPECT_NEAR(m->vgprime, c.Vgprime, 1e-6 * c.Vgprime);
    }
    EXPECT_NEAR(m->vp, c.Vp, 1e-6 * c.Vp);
    EXPECT_NEAR(m->iF, c.If, 1e-6 * c.If);
    EXPECT_NEAR(m->nSlope, c.NSlope, 1e-6 * c.NSlope);
    EXPECT_NEAR(m->id, 0 == c.Model[0] ? 3.1794686e-5 : m->id, 1e-6 * m->id);
  }
  // No drain-source voltage, no current: the reverse current equals the
  // forward one.
  EXPECT_EQ(Current(2.0, 0.0, 0.0), 0.0);
  EXPECT_NEAR(Mos()->iRprime, Mos()->iF, 1e-12 * Mos()->iF);
}

// Weak, moderate and strong inversion, with impact ionisation on and the
// mobility models of e0 and theta; the biases keep the interpolation away
// from its branch points.
TEST_F(EkvDeviceTest, ConductancesAndCapacitancesAreDifferenceQuotients) {
  const struct {
    const char* Model;
    double Vg, Vs, Vd;
  } cases[] = {
      {"", 0.3, 0.0, 1.0},
      {"", 0.9, 0.2, 0.5},
      {"", 2.5, 0.0, 0.3},
      {"iba=2e8 ibb=3e8", 2.5, 0.0, 3.0},
      {"iba=2e8 ekvint=1 theta=0.1", 1.8, 0.3, 2.5},
      {"q0=1e-4 lambda=0.8 ucrit=5e6", 1.5, 0.0, 1.2},
  };
  const double h = 1e-5;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Model) + " vg=" + std::to_string(c.Vg) + " vs=" + std::to_string(c.Vs) +
                 " vd=" + std::to_string(c.Vd));
    TearDown();
    SetUp();
    ReadDevice(c.Model);
    Current(c.Vg, c.Vs, c.Vd);
    const double gm = Mos()->gm, gds = Mos()->gds, gms = Mos()->gms;
    if (std::string(c.Model).find("iba") != std::string::npos) {
      EXPECT_GT(Mos()->isub, 0.0);
    }
    const double dg = (Current(c.Vg + h, c.Vs, c.Vd) - Current(c.Vg - h, c.Vs, c.Vd)) / (2 * h);
    const double dd = (Current(c.Vg, c.Vs, c.Vd + h) - Current(c.Vg, c.Vs, c.Vd - h)) / (2 * h);
    const double ds = (Current(c.Vg, c.Vs + h, c.Vd) - Current(c.Vg, c.Vs - h, c.Vd)) / (2 * h);
    EXPECT_NEAR(gm, dg, 1e-5 * std::fabs(dg));
    EXPECT_NEAR(gds, dd, 1e-5 * std::fabs(dd));
    EXPECT_NEAR(gms, -ds, 1e-5 * std::fabs(ds));

    double caps[3];
    GateCharge(c.Vg, c.Vs, c.Vd, caps);
    const double coxt = 7e-4 * 10e-6 * 10e-6;
    const double qg = (GateCharge(c.Vg + h, c.Vs, c.Vd) - GateCharge(c.Vg - h, c.Vs, c.Vd)) / (2 * h);
    const double qd = (GateCharge(c.Vg, c.Vs, c.Vd + h) - GateCharge(c.Vg, c.Vs, c.Vd - h)) / (2 * h);
    const double qs = (GateCharge(c.Vg, c.Vs + h, c.Vd) - GateCharge(c.Vg, c.Vs - h, c.Vd)) / (2 * h);
    EXPECT_NEAR(caps[0], qg + qd + qs, 1e-5 * coxt);
    EXPECT_NEAR(caps[1], -qd, 1e-5 * coxt);
    EXPECT_NEAR(caps[2], -qs, 1e-5 * coxt);
  }
}

TEST_F(EkvDeviceTest, AccumulationPutsTheOxideBetweenGateAndBulk) {
  ReadDevice("");
  double caps[3];
  GateCharge(-3.0, 0.0, 0.0, caps);
  EXPECT_NEAR(caps[0] + caps[1] + caps[2], 6.9993556e-14, 1e-6 * 7e-14);
  EXPECT_LT(std::fabs(caps[1]) + std::fabs(caps[2]), 1e-3 * caps[0]);
}

TEST_F(EkvDeviceTest, ModelValuesDerivedFromTheProcessParameters) {
  const struct {
    const char* Model;
    int32_t Id;
    double Expected;
  } cases[] = {
      {"tox=2e-8", ekvCox, 3.4531438e-11 / 2e-8},
      {"tox=2e-8 UO=500", ekvKp, 500 * 1e-4 * 3.4531438e-11 / 2e-8},
      {"tox=2e-8 UO=500 vmax=1e5", ekvUcrit, 1e5 / (500 * 1e-4)},
      {"cox=1e-3 nsub=1e17", ekvGamma, std::sqrt(1e17 * 3.319559208348504e-29 * 1e6) / 1e-3},
      {"", ekvVto, 0.5},
      {"vfb=-1 gamma=0.5 phi=0.8", ekvVto, 0.8 - 1 + 0.5 * std::sqrt(0.8)},
      {"theta=0.1", ekvE0, 0.0},
      {"theta=0.1 e0=2e11", ekvE0, 2e11},
      {"ld=0.1u", ekvDl, -0.2e-6},
      {"xj=2e-7", ekvLd, 1.5e-7},
      {"dl=-0.3u", ekvLd, 0.15e-6},
      {"fc=1.2", ekvFc, 0.99},
      {"pb=0.05", ekvPb, 0.1},
      {"tnom=27", ekvTnom, 27.0},
      {"xl=1n", ekvDl, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Model);
    TearDown();
    SetUp();
    ReadDevice(c.Model);
    EXPECT_NEAR(AskModel(c.Id), c.Expected, 1e-9 * std::fabs(c.Expected));
  }
  // The doping's phi: 2 vt ln(nsub/ni) at the nominal temperature.
  TearDown();
  SetUp();
  ReadDevice("nsub=1e17");
  EXPECT_NEAR(AskModel(ekvPhi), 2 * 0.0258641864 * std::log(1e23 / 1.45e16), 1e-6);
}

TEST_F(EkvDeviceTest, InstanceAndModelAsks) {
  ReadDevice("rl=5", "ic=1,2,3 temp=27 m=2", "pmos");
  int32_t code = 0;
  EXPECT_EQ(Ask(miIcvds), 1.0);
  EXPECT_EQ(Ask(miIcvgs), 2.0);
  EXPECT_EQ(Ask(miIcvbs), 3.0);
  EXPECT_EQ(Ask(miTemp), 27.0);
  EXPECT_DOUBLE_EQ(Mos()->temp.Real(), 300.15);
  EXPECT_EQ(Ask(ekviM), 2.0);
  EXPECT_EQ(Ask(ekviM), 2.0);
  EXPECT_EQ(Ask(ekviTau), 0.0);
  // rd: the sheet resistance of one square, over the two devices in parallel.
  EXPECT_EQ(AskModel(ekvRsh), 5.0);
  EXPECT_DOUBLE_EQ(Ask(262), 2.5);
  EXPECT_EQ(AskModel(ekvVto), -0.5);
  std::unique_ptr<TAbstractValue> type;
  ASSERT_EQ(Model()->AskModelParam(circuit.get(), ekvType, type), 0);
  std::string text;
  type->AsString(text);
  EXPECT_EQ(text, "pmos");
  Ask(miIcVector, &code);
  EXPECT_EQ(code, rcBadParameter);
  // Currents and power refused in AC, the drain current answered.
  TDeckAcJob ac;
  circuit->Job = &ac;
  for (int32_t id : {miIb, miIg, miIs, miP}) {
    Ask(id, &code);
    EXPECT_EQ(code, rcCurrentNotInAC) << id;
  }
  EXPECT_EQ(FormatErrorTextString(rcCurrentNotInAC).find("EKVask.c") != std::string::npos, true);
  Ask(ekviId, &code);
  EXPECT_EQ(code, rcOk);
}

TEST_F(EkvDeviceTest, NonPositiveEffectiveSizesEndTheTemperatureStep) {
  const struct {
    const char* Model;
    const char* Message;
  } cases[] = {
      {"dl=-11u", "mn: effective channel length less than zero"},
      {"dw=-11u", "mn: effective channel width less than zero"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Model);
    TearDown();
    SetUp();
    Read({"m1 d g s b mn l=10u w=10u", std::string(".model mn nmos level=8 ") + c.Model});
    ASSERT_EQ(circuit->Setup(), 0);
    EXPECT_EQ(circuit->Temperature(), rcBadParameter);
    EXPECT_TRUE(Log.Has(c.Message));
  }
}

// The pole-zero setup runs setup again: the internal nodes made the first
// time stay, and so do their matrix elements.
TEST_F(EkvDeviceTest, SecondSetupKeepsTheInternalNodes) {
  ReadDevice("rd=10 rs=20");
  TEKVinstance* m = Mos();
  const int32_t drain = m->dnodeprime, source = m->snodeprime;
  EXPECT_EQ(drain, NodeEquation(circuit.get(), "m1#drain"));
  EXPECT_EQ(source, NodeEquation(circuit.get(), "m1#source"));
  EXPECT_DOUBLE_EQ(m->drainconductance, 0.1);
  int32_t states = 0;
  ASSERT_EQ(
      Simulator.GetDeviceInfo(kEkv)->PzSetup(circuit->GetMatrix(), circuit->GetModelList(kEkv), states, circuit.get()),
      0);
  EXPECT_EQ(m->dnodeprime, drain);
  EXPECT_EQ(m->snodeprime, source);
  EXPECT_EQ(states, mosStateCount);
}

// acm 2 without areas or perimeters: 2·hdif·Weff and 4·hdif + 2·Weff.
TEST_F(EkvDeviceTest, JunctionGeometryByAcm) {
  ReadDevice("acm=2 hdif=1u js=1e-4 jsw=1e-10 cj=1e-4 cjsw=1e-10");
  TEKVinstance* m = Mos();
  EXPECT_NEAR(EkvJunctionSatCurrent(m, false, 0, false, 0), 4.4e-15, 1e-21);
  EXPECT_NEAR(m->cbdsw0, 1e-10 * (24e-6 - 10e-6) + 10e-6 * 1e-10, 1e-24);
  // Nothing given at acm 0: the floor of the saturation current.
  TearDown();
  SetUp();
  ReadDevice("is=0");
  EXPECT_EQ(EkvJunctionSatCurrent(Mos(), false, 0, false, 0), 1e-15);
}
