// The third short-channel type's small-signal stamps in-process: the
// pole-zero stamp against the AC stamp, with and without the charge node,
// and the matrix of a device turned round on its card against the mirrored
// one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CKTop.h"
#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "Device_BSIM3.h"
#include "TAbstractJob.h"
#include "TAbstractMatrixFrame.h"

namespace {

const char* const kModel =
    ".model n1 nmos level=7 vth0=0.7 k1=0.53 k2=-0.0186 cgso=2e-10 cgdo=2e-10 cgbo=1e-10 cj=5e-4 cjsw=5e-10";

class Bsim3SmallSignalTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // The operating point of the deck, then the small-signal pass that
  // stores the capacitances.
  void Bias(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    ExpectNoCardErrors();
    ASSERT_EQ(circuit->Setup(), 0);
    ASSERT_EQ(circuit->Temperature(), 0);
    ASSERT_EQ(SolveOperatingPoint(circuit.get(), MODEDCOP | MODEINITJCT, MODEDCOP | MODEINITFLOAT, 100), 0);
    circuit->SetMode(MODEDCOP | MODEINITSMSIG);
    ASSERT_EQ(Info()->Load(Models(), circuit.get()), 0);
  }
  void Restart() {
    TearDown();
    SetUp();
  }
  TAbstractDeviceInfo* Info() { return Simulator.GetDeviceInfo(kBsim3); }
  TAbstractDeviceModelList* Models() { return circuit->GetModelList(kBsim3); }
  TBSIM3instance* Here() { return FindInstance<TBSIM3instance>(circuit.get(), kBsim3, "m1"); }

  // The device's entries between the named nodes after one stamp.
  template <class Stamp>
  std::vector<TComplex> Entries(const std::vector<std::string>& names, Stamp stamp) {
    TAbstractMatrixFrame* matrix = circuit->GetMatrix();
    std::vector<TMatrixElement*> elements;
    for (const std::string& row : names)
      for (const std::string& col : names)
        elements.push_back(matrix->FindElement(NodeEquation(circuit.get(), row.c_str()),
                                               NodeEquation(circuit.get(), col.c_str()), false));
    // A real matrix's clear leaves the imaginary parts.
    for (TMatrixElement* e : elements)
      if (e) e->Real = e->Imag = 0;
    EXPECT_EQ(stamp(), 0);
    std::vector<TComplex> entries;
    for (TMatrixElement* e : elements) entries.push_back(e ? TComplex{e->Real, e->Imag} : TComplex{0, 0});
    return entries;
  }
  std::vector<TComplex> Ac(const std::vector<std::string>& names, double omega) {
    circuit->SetOmega(omega);
    return Entries(names, [&] { return Info()->AcLoad(Models(), circuit.get()); });
  }
  std::vector<TComplex> Pz(const std::vector<std::string>& names, TComplex s) {
    return Entries(names, [&] { return Info()->PzLoad(Models(), circuit.get(), s); });
  }
};

double Largest(const std::vector<TComplex>& entries) {
  double largest = 0;
  for (const TComplex& e : entries) largest = std::fmax(largest, std::fmax(std::fabs(e.Real), std::fabs(e.Imag)));
  return largest;
}

// At s = jω the pole-zero stamp is the AC stamp at ω, charge node included;
// at a real s every capacitance moves to the real part; at s = 0 only the
// conductances remain. With the charge node its row is never empty.
TEST_F(Bsim3SmallSignalTest, PoleZeroStampIsTheAcStampAtJOmega) {
  for (const char* nqs : {"0", "1"}) {
    SCOPED_TRACE(std::string("nqsmod=") + nqs);
    Restart();
    Bias({"vd d 0 dc 2", "vg g 0 dc 1.5", "vb b 0 dc -0.5", "m1 d g 0 b n1 l=1u w=10u ad=10p as=10p pd=12u ps=12u",
          std::string(kModel) + " nqsmod=" + nqs});
    std::vector<std::string> names = {"d", "g", "b"};
    const bool charge = Here()->chargeNode != 0;
    EXPECT_EQ(charge, std::string(nqs) == "1");
    if (charge) names.push_back("m1#charge");
    const double omega = 2e9, sigma = 3e9;
    const std::vector<TComplex> ac = Ac(names, omega), jw = Pz(names, {0, omega}), real = Pz(names, {sigma, 0}),
                                dc = Pz(names, {0, 0});
    const double tol = 1e-12 * Largest(ac);
    for (std::size_t i = 0; i < ac.size(); ++i) {
      EXPECT_NEAR(jw[i].Real, ac[i].Real, tol) << i;
      EXPECT_NEAR(jw[i].Imag, ac[i].Imag, tol) << i;
      EXPECT_NEAR(real[i].Real, ac[i].Real + sigma * ac[i].Imag / omega, tol) << i;
      EXPECT_EQ(real[i].Imag, 0.0) << i;
      EXPECT_NEAR(dc[i].Real, ac[i].Real, tol) << i;
      EXPECT_EQ(dc[i].Imag, 0.0) << i;
    }
    if (charge) {
      const std::size_t n = names.size(), q = n - 1;
      double row = 0;
      for (std::size_t c = 0; c < n; ++c) row += std::fabs(dc[q * n + c].Real);
      EXPECT_GT(row, 0.0);
      EXPECT_NEAR(jw[q * n + q].Imag, omega, 1e-12 * omega);
    }
  }
}

// A device with its source above its drain stamps the matrix of the device
// turned round on its card, charge partition and charge node included.
TEST_F(Bsim3SmallSignalTest, ReversedDeviceStampsTheMirroredMatrix) {
  for (const char* nqs : {"0", "1"})
    for (const char* xpart : {"0", "0.4"}) {
      SCOPED_TRACE(std::string("nqsmod=") + nqs + " xpart=" + xpart);
      const std::string model = std::string(kModel) + " nqsmod=" + nqs + " xpart=" + xpart;
      std::vector<std::string> names = {"x", "g", "y", "b"};
      if (std::string(nqs) == "1") names.push_back("m1#charge");
      auto stamp = [&](const char* device, int mode) {
        Restart();
        Bias({"vx x 0 dc 2", "vg g 0 dc 1.5", "vy y 0 dc 0", "vb b 0 dc -0.5",
              std::string(device) + " l=1u w=10u ad=10p as=10p pd=12u ps=12u", model});
        EXPECT_EQ(Here()->mode, mode);
        return Ac(names, 1e9);
      };
      const std::vector<TComplex> normal = stamp("m1 x g y b n1", 1), turned = stamp("m1 y g x b n1", -1);
      const double tol = 1e-9 * Largest(normal);
      for (std::size_t i = 0; i < normal.size(); ++i) {
        const std::string where = names[i / names.size()] + "," + names[i % names.size()];
        EXPECT_NEAR(turned[i].Real, normal[i].Real, tol) << where;
        EXPECT_NEAR(turned[i].Imag, normal[i].Imag, tol) << where;
      }
    }
}

}  // namespace
