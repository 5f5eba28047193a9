// The Fourier analysis of a .four card on the whole road: its table in the
// listing and its chart at the viewer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {

using FourierRun = TNamedRun<"fourier-run", "Fourier_Analysis">;

// A 1 V sine at 1 kHz with a tenth of it at 3 kHz: 10 % distortion.
const std::string kTwoTones = "* two tones\nv1 1 0 sin(0 1 1k)\nv2 2 1 sin(0 0.1 3k)\nr1 2 0 1k\n.tran 1u 10m 0 1u\n";

// Extraction stops at the first token that is not a number, so a row holding text comes back short
// and the caller's size check catches it.
std::vector<double> Numbers(const std::string& row) {
  std::vector<double> values;
  std::istringstream in(row);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

TEST_F(FourierRun, TwoTonesListTheirHarmonicsAndChartThem) {
  EXPECT_EQ(Run(kTwoTones + ".four 1k v(2)\n.end\n"), rsWarnings) << ErrorFile();
  const std::vector<std::string> listing = Lines(fs::path(Netlist).replace_extension(".sim"));
  std::string all;
  for (const std::string& l : listing) all += l + "\n";
  // The heading may name the output either as V(2) or as the bare node 2; both are accepted.
  auto at = std::find_if(listing.begin(), listing.end(), [](const std::string& l) {
    return l == "Fourier analysis for V(2):" || l == "Fourier analysis for 2:";
  });
  ASSERT_NE(at, listing.end()) << all;
  // Heading, summary, blank line, two column lines and ten harmonic rows make 15, so at[14], the
  // last row read below, exists.
  ASSERT_GE(listing.end() - at, 15) << all;
  const std::string summary = at[1];
  const std::string head = "  No. Harmonics: 10, THD: ", tail = " %, Gridsize: 200, Interpolation Degree: 1";
  ASSERT_EQ(summary.substr(0, head.size()), head) << all;
  // Leaves at least one character for the number and keeps the subtraction in the next substr from
  // wrapping below zero.
  ASSERT_GT(summary.size(), head.size() + tail.size());
  EXPECT_EQ(summary.substr(summary.size() - tail.size()), tail);
  // stod stops at the " %" after the number. The expected value is 0.1 V over 1 V, or 10 %.
  EXPECT_NEAR(std::stod(summary.substr(head.size())), 10.0, 1e-3) << summary;
  EXPECT_EQ(at[2], "");
  EXPECT_EQ(at[3], "Harmonic  Frequency      Magnitude      Phase          Norm. Mag      Norm. Phase   ");
  EXPECT_EQ(at[4], "--------  ---------      ---------      -----          ---------      -----------   ");
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const std::vector<double> row = Numbers(at[5 + k]);
    ASSERT_EQ(row.size(), 6u) << at[5 + k];
    EXPECT_EQ(row[0], k);
    EXPECT_NEAR(row[1], k * 1e3, 1e-6);
    const double magnitude = k == 1 ? 1.0 : k == 3 ? 0.1 : 0.0;
    EXPECT_NEAR(row[2], magnitude, 1e-5);
    // Phase is checked only for the two tones; where the magnitude is practically zero, the angle
    // is just numerical noise.
    if (k == 1 || k == 3) {
      EXPECT_NEAR(row[3], 0.0, 0.01);
    }
    // Normalised to the fundamental: 0.1 / 1.0.
    if (k == 3) {
      EXPECT_NEAR(row[4], 0.1, 1e-5);
    }
  }
  // Ten points per waveform, the distortion not among them.
  const TTable chart = Chart();
  ASSERT_EQ(chart.Rows.size(), 10u) << ::testing::PrintToString(chart.Header);
  std::string wave;
  // Cutting ".re" off the real-part column gives the waveform name that Complex takes; if several
  // columns match, the last one wins.
  for (const std::string& h : chart.Header)
    if (h.size() > 3 && h.substr(h.size() - 3) == ".re") wave = h.substr(0, h.size() - 3);
  ASSERT_FALSE(wave.empty()) << ::testing::PrintToString(chart.Header);
  const std::vector<std::complex<double>> values = Complex(chart, wave);
  ASSERT_EQ(values.size(), 10u);
  // Points are indexed by harmonic number, with index 0 the constant part, so row 9 lies at 9 kHz.
  EXPECT_NEAR(std::abs(values[1]), 1.0, 1e-5);
  EXPECT_NEAR(std::abs(values[3]), 0.1, 1e-5);
  EXPECT_NEAR(chart.Rows[9][0], 9e3, 1e-6);
}

TEST_F(FourierRun, SpanShorterThanAPeriodWritesNoTable) {
  // One period at 50 Hz lasts 20 ms, but the transient covers only 10 ms.
  EXPECT_EQ(Run(kTwoTones + ".four 50 v(2)\n.end\n"), rsErrors);
  EXPECT_NE(ErrorFile().find("Error: fourier - wavelength longer than time span\n"), std::string::npos) << ErrorFile();
  for (const std::string& line : Lines(fs::path(Netlist).replace_extension(".sim")))
    EXPECT_EQ(line.find("Fourier analysis for"), std::string::npos) << line;
  EXPECT_TRUE(Chart().Rows.empty());
}

}  // namespace
