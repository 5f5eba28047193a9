// The third short-channel type read from cards in-process: its parameter
// asks with the doping scaling and the dependent defaults, the records of
// the temperature step, the parameter check and its log, the internal
// nodes of a second setup, and the asks during an AC analysis.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DeckFixture.h"
#include "DeviceDeckSupport.h"
#include "Device_BSIM3.h"
#include "MessageKinds.h"
#include "ResultCodes.h"
#include "RunFolderFixture.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {

namespace fs = std::filesystem;


// Decks are read in-process and taken through setup and the temperature pass, after which the
// tests look at parameter answers, size records, repaired values and logged messages. Each test
// runs with TMPDIR pointing at a fresh folder, because the parameter check writes its log there.
// Setup must precede the temperature pass, which builds the size records the instances point to.
// No operating point is solved here, so a test that needs load results writes them into the
// instance itself.
class Bsim3DeviceTest : public TDeckFixture<TDeckJobCircuit, TSimulator, TDeckMessageLog> {
protected:
  // The check log goes to a temporary folder of the test's own.
  void SetUp() override {
    TDeckFixture::SetUp();
    char pattern[] = "/tmp/bsim3testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    const char* old = std::getenv("TMPDIR");
    OldTmp = old ? old : "";
    // An unset TMPDIR and an empty one both leave OldTmp empty; this flag keeps them apart, so
    // that TearDown can restore the exact state.
    HadTmp = old != nullptr;
    SetTemp(Dir.string() + "/");
  }
  void TearDown() override {
    if (HadTmp) SetTemp(OldTmp);
    else unsetenv("TMPDIR");
    fs::remove_all(Dir);
    TDeckFixture::TearDown();
  }
  static void SetTemp(const std::string& folder) { setenv("TMPDIR", folder.c_str(), 1); }

  TBSIM3model* Model(const char* name = "n1") {
    for (const auto& model : *circuit->GetModelList(kBsim3))
      if (std::string(model->GetName()) == name) return static_cast<TBSIM3model*>(model.get());
    ADD_FAILURE() << "no model " << name;
    return nullptr;
  }
  // A fresh deck within one test, for a table of cases.
  void Restart() {
    // TearDown restores TMPDIR before SetUp saves it again; in the other order the deleted folder
    // would be remembered as the original. Dir changes with each restart, so paths under it must
    // be built afterwards.
    TearDown();
    Log.Lines.clear();
    SetUp();
  }
  TBSIM3instance* Here(const char* name) { return FindInstance<TBSIM3instance>(circuit.get(), kBsim3, name); }
  // Returns NAN when the ask delivers no value. NAN compares unequal to everything, so a later
  // comparison fails too instead of passing on a stale number.
  double AskModel(TBSIM3model* model, int32_t id, int32_t expected = rcOk) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(model->AskModelParam(circuit.get(), id, value), expected) << id;
    return value ? value->AsReal() : NAN;
  }
  double Ask(TBSIM3instance* here, int32_t id) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(here->AskParam(circuit.get(), id, value, 0), rcOk) << id;
    return value ? value->AsReal() : NAN;
  }
  int RecordCount(TBSIM3model* model) {
    int n = 0;
    for (TBsim3SizeDependParam* p = model->sizeDependList; p; p = p->next) ++n;
    return n;
  }
  // A failed setup is recorded but does not stop the helper. Only the code of the temperature pass
  // is returned, which lets a test expect a failure there.
  int32_t SetUpAndTemperature() {
    EXPECT_EQ(circuit->Setup(), rcOk);
    return circuit->Temperature();
  }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const TDeckMessage& m : Log.Lines)
      if (m.Kind == mkWarning) texts.push_back(m.Text);
    return texts;
  }

  fs::path Dir;
  std::string OldTmp;
  bool HadTmp = false;
};

// The tolerance is a fraction of the expected magnitude, so negative figures work; an expected
// zero would demand exact equality.
void ExpectRelative(double actual, double expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << what;
}

}  // namespace

TEST_F(Bsim3DeviceTest, AsksScaleDopingsAndApplyDependentDefaults) {
  Read({"m1 d g s b n1", "m2 d g s b n2", "m3 d g s b p1",
        ".model n1 nmos level=7 nch=1.7e23 lnch=1e20 wnch=2e21 pnch=3e20 ngate=5e24 lngate=9e22 wngate=2e24 "
        "pngate=7e23 tnom=27 RDS=5",
        ".model n2 nmos level=7 dlc=2e-8", ".model p1 pmos level=7"});
  EXPECT_TRUE(Log.Logged("Unsupported pspice parameter RDS ignored.", mkWarning, 5));
  EXPECT_EQ(Log.Lines.size(), 1u);
  TBSIM3model* n1 = Model("n1");
  TBSIM3model* n2 = Model("n2");
  TBSIM3model* p1 = Model("p1");
  // The refusal comes back as rcCurrentNotInAC although no AC analysis is running, so the pending
  // text is what identifies the reason. The returned NAN is of no interest.
  AskModel(n1, 553, rcCurrentNotInAC);
  EXPECT_EQ(EngineRunState().PendingMessage, "PSpice parameter not supported.");
  ASSERT_EQ(circuit->Setup(), rcOk);
  // Dopings above a threshold are answered divided by 1e6: nch=1.7e23 gives 1.7e17 and wnch=2e21
  // gives 2e15, while lnch=1e20 lies on its threshold and stays. The ngate group has the higher
  // threshold of 1e23, so lngate=9e22 stays and pngate=7e23 gives 7e17. Asks 502 and 503 follow
  // dlc when it is given: 2e-8 times a cox of 2.3020887e-3 is 4.604e-11. tnom=27 is answered in
  // kelvin, as 300.15.
  const struct {
    TBSIM3model* Model;
    int32_t Id;
    double Expected;
  } asks[] = {
      {n1, 118, 1.7e17},        {n1, 213, 1e20},          {n1, 313, 2e15},          {n1, 413, 3e14},
      {n1, 120, 5e18},          {n1, 215, 9e22},          {n1, 315, 2e18},          {n1, 415, 7e17},
      {n1, 501, 300.15},        {n1, 189, 7.2989666e-11}, {n1, 503, 2.0718798e-10}, {n1, 502, 2.0718798e-10},
      {n2, 503, 4.6041773e-11}, {n2, 502, 4.6041773e-11}, {p1, 146, -0.7},          {p1, 153, 0.025},
      {p1, 516, 9.9e18},        {p1, 517, 2.4e3},         {p1, 518, 1.4e-12},       {n1, 146, 0.7},
  };
  for (const auto& a : asks) ExpectRelative(AskModel(a.Model, a.Id), a.Expected, 1e-7, std::to_string(a.Id));
  ExpectRelative(n1->cox, 2.3020887e-3, 1e-7, "cox");
  // The thresholds themselves are not scaled.
  for (int32_t id : {118, 213, 313, 413, 120, 215, 315, 415}) {
    // The last two digits select the group: 118, 213, 313 and 413 end in 18 or 13 and take 1e20,
    // the other four take 1e23. A comparison by >= instead of > would scale these values and fail
    // here.
    const double threshold = id % 100 == 18 || id % 100 == 13 ? 1e20 : 1e23;
    TRealValue value(threshold);
    ASSERT_EQ(n2->SetModelParam(id, &value), rcOk);
    EXPECT_EQ(AskModel(n2, id), threshold) << id;
  }
}

TEST_F(Bsim3DeviceTest, ARecordPerDrawnGeometryWithItsDerivedValues) {
  Read({"m1 d g s b n1 l=1u w=10u", "m2 d g s b n1 l=1u w=10u", "m3 d g s b n1 l=1u w=1e-6",
        "m4 d g s b n1 l=1u w=1.0000001e-6", ".model n1 nmos level=7"});
  ASSERT_EQ(SetUpAndTemperature(), rcOk);
  // m1 and m2 share a record, and m3 and m4 have one each although their widths differ by only one
  // part in ten million. Geometry is therefore matched without a tolerance of that size.
  EXPECT_EQ(RecordCount(Model()), 3);
  EXPECT_EQ(Here("m1")->sizeParams, Here("m2")->sizeParams);
  EXPECT_NE(Here("m3")->sizeParams, Here("m4")->sizeParams);
  const TBsim3SizeDependParam& p = *Here("m1")->sizeParams;
  const struct {
    const char* Name;
    double Actual, Expected;
  } values[] = {
      {"phi", p.phi, 0.8419910},   {"k1", p.k1, 1.909234},           {"k2", p.k2, -0.3308755},
      {"vbsc", p.vbsc, -6.733757}, {"Xdep0", p.Xdep0, 8.0030321e-8}, {"vth0", p.vth0, 1.593906},
  };
  for (const auto& v : values) ExpectRelative(v.Actual, v.Expected, 1e-6, v.Name);
  EXPECT_EQ(p.vfb, -1.0);
  // A second pass replaces the list; the instances follow it.
  ASSERT_EQ(circuit->Temperature(), rcOk);
  EXPECT_EQ(RecordCount(Model()), 3);
  // An instance must point into the new list; a pointer left over from the first pass would match
  // none of its records.
  bool listed = false;
  for (TBsim3SizeDependParam* q = Model()->sizeDependList; q; q = q->next)
    listed = listed || q == Here("m1")->sizeParams;
  EXPECT_TRUE(listed);
  EXPECT_NE(Here("m1")->sizeParams, &p);
}

TEST_F(Bsim3DeviceTest, BodyCoefficientsGivenWarnAboutWhatTheyOverride) {
  // k1 is given without k2, so k2 takes -0.0186. With both perimeters equal to the width, the
  // compared list holds nothing but the three messages about body coefficients.
  Read({"m1 d g s b n1 l=1u w=10u pd=10u ps=10u", ".model n1 nmos level=7 k1=0.5 nsub=1e17 gamma2=0.3"});
  ASSERT_EQ(SetUpAndTemperature(), rcOk);
  EXPECT_EQ(Here("m1")->sizeParams->k1, 0.5);
  EXPECT_EQ(Here("m1")->sizeParams->k2, -0.0186);
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Warning: k2 should be specified with k1.",
                                                  "Warning: nsub is ignored because k1 or k2 is given.",
                                                  "Warning: gamma2 is ignored because k1 or k2 is given."}));
}

TEST_F(Bsim3DeviceTest, ParameterCheckWritesItsLogRepairsAndWarns) {
  Read({"m1 d g s b n1 l=1u w=10u", ".model n1 nmos level=7 paramchk=1 a2=2"});
  ASSERT_EQ(SetUpAndTemperature(), rcOk);
  const std::vector<std::string> lines = {"Warning: Pd = 0 is less than W.", "Warning: Ps = 0 is less than W.",
                                          "Warning: A2 = 2 is larger than 1. A2 is set to 1 and A1 is set to 0."};
  // The log separates its lines with a carriage return alone, and the comparison covers the whole
  // file, so number formats such as 0.00001 and 1E-6 matter as well.
  std::string log = "BSIM3V3 Parameter Check\rModel = n1\rW = 0.00001, L = 1E-6\r";
  for (const std::string& line : lines) log += line + "\r";
  EXPECT_EQ(ReadFile(B3CheckLogPath()), log);
  EXPECT_EQ(Warnings(), lines);
  // The card gave no pd, so it started at 0; the check warned and raised it to the width of 10u.
  EXPECT_DOUBLE_EQ(Ask(Here("m1"), b3iPd), 1e-5);
  EXPECT_EQ(Here("m1")->sizeParams->a2, 1.0);
  EXPECT_EQ(Here("m1")->sizeParams->a1, 0.0);
}

TEST_F(Bsim3DeviceTest, ImpossibleGeometryOrDopingEndsThePass) {
  // The length and width offsets count at both ends: 1u - 2 * 0.5u and 10u - 2 * 5u both come to
  // 0, which is already refused. The xj case does not set paramchk, so the fatal checks do not
  // depend on that switch.
  const struct {
    const char* Card;
    const char* Message;
  } cases[] = {
      {".model n1 nmos level=7 lint=0.5u", "BSIM3: mosfet m1, Model n1: Effective channel length <= 0"},
      {".model n1 nmos level=7 wint=5u", "BSIM3: mosfet m1, Model n1: Effective channel width <= 0"},
      {".model n1 nmos level=7 nch=1e9",
       "BSIM3: mosfet m1, Model n1: Surface potential phi <= 0 (nch below the intrinsic density)"},
      {".model n1 nmos level=7 xj=-1", "Fatal error(s) detected during BSIM3V3 parameter checking for m1 in Model n1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Card);
    Restart();
    Read({"m1 d g s b n1 l=1u w=10u", c.Card});
    EXPECT_EQ(SetUpAndTemperature(), rcBadParameter);
    EXPECT_TRUE(Log.Logged(c.Message, mkFatalError, -1));
  }
}

TEST_F(Bsim3DeviceTest, ALogThatCannotBeOpenedSafelySkipsTheCheck) {
  // Two ways to make the log unopenable: a TMPDIR whose folder name, at 260 characters, exceeds
  // the usual limit of 255, and a symbolic link standing at the log's path. Both must be arranged
  // after Restart, which replaces Dir and sets TMPDIR again.
  const std::string longFolder = "/tmp/" + std::string(260, 'x') + "/";
  for (int planted = 0; planted < 2; ++planted) {
    SCOPED_TRACE(planted);
    Restart();
    const fs::path victim = Dir / "victim";
    if (planted) {
      std::ofstream(victim) << "keep";
      fs::create_symlink(victim, Dir / "b3v3check.log");
    } else {
      SetTemp(longFolder);
    }
    Read({"m1 d g s b n1 l=1u w=10u", ".model n1 nmos level=7 paramchk=1 a2=2"});
    ASSERT_EQ(SetUpAndTemperature(), rcOk);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Warning: Can't open log file. Parameter checking skipped."});
    EXPECT_EQ(Here("m1")->sizeParams->a2, 2.0);  // no repair either
    if (planted) {
      // The link's target must keep its content, which shows that the log was not written through
      // the link.
      EXPECT_EQ(ReadFile(victim), "keep");
    }
  }
}

TEST_F(Bsim3DeviceTest, SecondSetupKeepsTheInternalNodes) {
  Read({"m1 d g s b n1 l=1u w=10u nrd=1 nrs=0", "m2 d g s b n1 nqsmod=1", ".model n1 nmos level=7 rsh=10"});
  ASSERT_EQ(circuit->Setup(), rcOk);
  TBSIM3instance* m1 = Here("m1");
  TBSIM3instance* m2 = Here("m2");
  // With rsh=10, nrd=1 gives m1 a drain resistance and so an internal node, while nrs=0 lets the
  // inner source fall together with the outer one. Without nqsmod its charge node stays 0.
  EXPECT_EQ(m1->drainPrimeNode, NodeEquation(circuit.get(), "m1#drain"));
  EXPECT_EQ(m1->sourcePrimeNode, m1->Source());
  EXPECT_EQ(m1->chargeNode, 0);
  EXPECT_EQ(m2->chargeNode, NodeEquation(circuit.get(), "m2#charge"));
  // The absolute value is taken because either instance may come first in the state vector;
  // neighbours lie 18 entries apart.
  EXPECT_EQ(std::abs(m2->GetStateIndex() - m1->GetStateIndex()), 18);
  const int32_t nodes[] = {m1->drainPrimeNode, m2->drainPrimeNode, m2->sourcePrimeNode, m2->chargeNode};
  int count = 0;
  for (TNode* n = circuit->GetNodes(); n; n = n->Next) ++count;
  // This second setup must reuse the nodes. Comparing only the instances' numbers would miss
  // orphaned nodes, so the length of the circuit's node list is compared too.
  ASSERT_EQ(circuit->PzSetup(1), rcOk);
  const int32_t again[] = {m1->drainPrimeNode, m2->drainPrimeNode, m2->sourcePrimeNode, m2->chargeNode};
  EXPECT_TRUE(std::equal(std::begin(nodes), std::end(nodes), std::begin(again)));
  int after = 0;
  for (TNode* n = circuit->GetNodes(); n; n = n->Next) ++after;
  EXPECT_EQ(after, count);
  for (TMatrixElement* e : m2->Elements) EXPECT_NE(e, nullptr);
}

// During an AC analysis the drain current is refused by its code; what the
// last load left answers as it stands.
TEST_F(Bsim3DeviceTest, AsksDuringAnAcAnalysis) {
  Read({"m1 d g s b n1", ".model n1 nmos level=7"});
  ASSERT_EQ(SetUpAndTemperature(), rcOk);
  TBSIM3instance* m = Here("m1");
  // No load has run, so these values are planted by hand to make the later answers recognisable.
  m->id = 1e-4;
  m->gm = 2e-4;
  TDeckAcJob ac;
  circuit->Job = &ac;
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(m->AskParam(circuit.get(), b3iId, value, 0), rcCurrentNotInAC);
  EXPECT_EQ(EngineRunState().PendingMessage, "Current and power not available for ac analysis");
  EXPECT_EQ(Ask(m, b3iGm), 2e-4);
  // The job is a local object that dies before the circuit does, so the pointer is cleared here.
  // With it gone, the same ask answers again.
  circuit->Job = nullptr;
  EXPECT_EQ(Ask(m, b3iId), 1e-4);
}
