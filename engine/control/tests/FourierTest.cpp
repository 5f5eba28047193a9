// The fourier command over a transient plot of exact samples: its listing,
// its plot and what reaches the viewer's side.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CommandTable.h"
#include "CommandWords.h"
#include "EngineHooks.h"
#include "RecordingSink.h"
#include "Fourier.h"
#include "Plots.h"
#include "Variables.h"
#include "runtime/Wordlist.h"

namespace {

// What the viewer's side was handed: the vectors' names and lengths.
std::vector<std::string> sent;
// Handed to SetFourierPlotSender as a plain function, which has no access to the fixture. Its
// record is therefore kept at namespace scope, and SetUp has to empty it.
void RecordPlot(const TPlot& plot) {
  for (const TDataVector* v = plot.FirstVector; v; v = v->Next)
    sent.push_back(v->Name + ":" + std::to_string(v->Length));
}

class FourierCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    EngineContext().Messages = &Sink;
    ResetPlots();
    sent.clear();
    SetFourierPlotSender(RecordPlot);
    TPlot* plot = AddPlot(std::make_unique<TPlot>("Transient Analysis"));
    Plots().CurrentPlot = plot;
    // Kept because a successful fourier command makes its own plot current, and the tests need to
    // tell the two apart or go back.
    Tran = plot;
    // 2 ms every 5 us of sin(2π 1k t) + 0.1 sin(2π 3k t).
    std::vector<double> t, v;
    // Index 400 is included, so the 401 samples span the full 2 ms, two periods of 1 kHz. The
    // command's grid of 200 points per 1 ms period also has a 5 us step and falls on the samples,
    // so linear interpolation adds no error of its own.
    for (int i = 0; i <= 400; i++) {
      const double s = i * 5e-6;
      t.push_back(s);
      v.push_back(std::sin(2 * M_PI * 1e3 * s) + 0.1 * std::sin(2 * M_PI * 3e3 * s));
    }
    Vector(plot, "time", t);
    Vector(plot, "V(2)", v);
  }
  // The sender is detached before the plots are destroyed, and the sink after them, so that
  // messages from the cleanup still have a target. The word list lives on the stack and its word
  // is a literal, so neither may be freed.
  void TearDown() override {
    SetFourierPlotSender(nullptr);
    wordlist all{};
    all.Word = const_cast<char*>("all");
    DestroyPlots(&all);
    ResetPlots();
    EngineContext().Messages = nullptr;
  }
  void Vector(TPlot* plot, const char* name, const std::vector<double>& values) {
    auto v = std::make_unique<TDataVector>();
    v->Name = name;
    // Marked permanent because Fourier() calls vec_gc after each command, and later cases read the
    // same vectors again.
    v->Flags = VF_REAL | VF_PERMANENT;
    for (double d : values) v->AppendReal(d);
    v->Plot = plot;
    vec_new(std::move(v));
  }
  // Calls the table's handler directly, so neither the interpreter's substitutions nor its
  // argument limits take part. The word list still belongs to this helper afterwards, and vec_gc
  // then collects the temporary vectors the command left.
  void Fourier(const char* words) {
    wordlist* w = LexCommandLine(words);
    FindCommand("fourier")->Handler("fourier", w);
    FreeWordList(w);
    vec_gc();
  }
  std::vector<std::string> ListingLines() const {
    std::vector<std::string> lines;
    std::istringstream in(Sink.Listing);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  TRecordingSink Sink;
  TPlot* Tran = nullptr;
};

TEST_F(FourierCommandTest, ExactSamplesListTenPercentDistortion) {
  Fourier("1k v(2)");
  EXPECT_EQ(Sink.Errors, "");
  const std::vector<std::string> lines = ListingLines();
  ASSERT_EQ(lines.size(), 17u) << Sink.Listing;
  EXPECT_EQ(lines[0], "Fourier analysis for V(2):");
  // The only other harmonic has amplitude 0.1 against a fundamental of 1, which makes 0.1 / 1 = 10
  // %.
  EXPECT_EQ(lines[1], "  No. Harmonics: 10, THD: 10 %, Gridsize: 200, Interpolation Degree: 1");
  EXPECT_EQ(lines[6].substr(0, 40), " 1        1.000000e+03   1.000000e+00   ");
  EXPECT_EQ(lines[8].substr(0, 40), " 3        3.000000e+03   1.000000e-01   ");
  EXPECT_EQ(lines[15], "");
  // The fourier plot is current, its scale the frequencies, the result's
  // last element the distortion and the grid size.
  TPlot* plot = Plots().CurrentPlot;
  ASSERT_NE(plot, Tran);
  EXPECT_EQ(plot->TypeName.substr(0, 4), "four");
  EXPECT_EQ(plot->Name, "Fourier Analysis");
  // Eleven elements for ten harmonics: indices 0 to 9 hold harmonics, and index 10 carries the
  // summary values.
  const std::vector<std::string> expected = {"frequency:11", "V(2):11"};
  EXPECT_EQ(sent, expected);
  const TDataVector* result = plot->FirstVector->Next;
  EXPECT_NEAR(result->ComplexData[10].Real, 10, 1e-4);
  EXPECT_EQ(result->ComplexData[10].Imag, 200);
  EXPECT_NEAR(plot->ScaleVector->ComplexData[9].Real, 9e3, 1e-9);
}

TEST_F(FourierCommandTest, FailuresEndTheCommandWithoutAPlot) {
  // The samples cover 2 ms, but one period at 100 Hz takes 10 ms, so that case fails on the time
  // span. The other two fail on the frequency itself, one being zero and the other no number.
  const struct {
    const char* Words;
    const char* Errors;
  } cases[] = {
      {"100 v(2)", "Error: fourier - wavelength longer than time span\n"},
      {"0 v(2)", "Error: fourier - bad fundamental frequency 0\n"},
      {"x v(2)", "Error: fourier - bad fundamental frequency x\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Words);
    Sink.Errors.clear();
    Fourier(c.Words);
    EXPECT_EQ(Sink.Errors, c.Errors);
    EXPECT_EQ(Sink.Listing, "");
    // A failed command must leave the user's plot current, not an empty new one.
    EXPECT_EQ(Plots().CurrentPlot, Tran);
    EXPECT_TRUE(sent.empty());
  }
}

TEST_F(FourierCommandTest, HarmonicCountOutsideItsRangeFallsBackToTen) {
  // One harmonic: only the DC row, no distortion.
  const struct {
    int Nfreqs;
    const char* Header;
  } cases[] = {{1, "  No. Harmonics: 1, THD: 0 %"}, {10001, "  No. Harmonics: 10, "}, {0, "  No. Harmonics: 10, "}};
  for (auto c : cases) {
    SCOPED_TRACE(c.Nfreqs);
    Sink.Listing.clear();
    // The pass before left its fourier plot current, and v(2) has to be looked up in the transient
    // plot.
    Plots().CurrentPlot = Tran;
    cp_vset("nfreqs", 2, &c.Nfreqs);
    Fourier("1k v(2)");
    // TearDown does not clear variables, so a count left set would reach the tests that follow.
    cp_remvar("nfreqs");
    EXPECT_NE(Sink.Listing.find(c.Header), std::string::npos) << Sink.Listing;
  }
}

TEST(FourierCoreTest, CosineHasPhase90AndNoFundamentalNoDistortion) {
  std::vector<double> cosine(100), silent(100, 0.0);
  // One full period without its end point: j stops at 99, because j = 100 would count the first
  // sample twice.
  for (int j = 0; j < 100; j++) cosine[j] = std::cos(2 * M_PI * j / 100);
  const TFourierResult c = FourierCore(cosine, 4, 1e3);
  EXPECT_NEAR(c.Magnitude[1], 1, 1e-12);
  EXPECT_NEAR(c.Phase[1], 90, 1e-9);
  // A zero fundamental leaves the quotients at 0 rather than infinite.
  const TFourierResult f = FourierCore(silent, 4, 1e3);
  EXPECT_EQ(f.Thd, 0);
  EXPECT_EQ(f.NormMagnitude[2], 0);
}

}  // namespace
