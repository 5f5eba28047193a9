// Decks written for other simulators, kept in foreign/, run by the host as a
// user runs them: what such a deck does that this system reads otherwise
// (indented cards, inline comments, options and sweep forms it does not
// know) is read as the same deck written for it, or refused on its line
// with a message that names the fault; a run that simulates nothing, or
// whose analysis command failed, fails.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
const std::string kHost = std::string("timeout -s KILL 300 ") + HALVARD_PATH;

// A chart's CSV file: its header and its rows of numbers.
struct TChart {
  std::vector<std::string> Columns;
  std::vector<std::vector<double>> Rows;

  std::vector<double> Column(const std::string& name) const {
    std::vector<double> values;
    for (std::size_t c = 0; c < Columns.size(); ++c)
      if (Columns[c] == name)
        for (const auto& row : Rows) values.push_back(c < row.size() ? row[c] : NAN);
    return values;
  }
};

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

TChart ReadChart(const fs::path& file) {
  TChart chart;
  std::ifstream in(file);
  std::string line;
  if (std::getline(in, line)) chart.Columns = Split(line);
  while (std::getline(in, line)) {
    std::vector<double> row;
    for (const std::string& cell : Split(line)) row.push_back(std::stod(cell));
    chart.Rows.push_back(row);
  }
  return chart;
}

// kT/q at a temperature in kelvin, with the engine's constants.
double ThermalVoltage(double kelvin) { return 1.3806226e-23 * kelvin / 1.6021918e-19; }

// The deck with every card unindented, as this system's own decks are written.
std::string Unindented(const fs::path& deck) {
  std::ifstream in(deck);
  std::string text, line;
  for (bool title = true; std::getline(in, line); title = false)
    text += (title ? line : line.substr(std::min(line.size(), line.find_first_not_of(" \t")))) + "\n";
  return text;
}

class ForeignDeck : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("foreign");
    for (const auto& entry : fs::directory_iterator(FOREIGN_DECKS))
      fs::copy_file(entry.path(), dir_ / entry.path().filename());
  }

  RunResult Run(const std::string& deck) { return RunHost(kHost, dir_, "run " + (dir_ / deck).string()); }

  // The chart "<deck>_<n>_<analysis>.csv" the run of the deck wrote.
  TChart Chart(const std::string& deck, const std::string& analysis) const {
    const std::string base = fs::path(deck).stem().string() + "_", tail = "_" + analysis + ".csv";
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.size() <= base.size() + tail.size() || name.rfind(base, 0) != 0 ||
          name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        continue;
      const std::string number = name.substr(base.size(), name.size() - base.size() - tail.size());
      if (number.find_first_not_of("0123456789") == std::string::npos) return ReadChart(entry.path());
    }
    return {};
  }

  static bool HasLine(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  }

  fs::path dir_;
};

// Cards indented by blanks or a tab, at the top, in a subcircuit with a
// local model and current-controlled sources, and in an included file
// named by an indented include line, give the operating point of the same
// deck unindented; a line of blanks stays empty, and an indented "+" line
// continues the card before it.
TEST_F(ForeignDeck, IndentedCardsAreReadAsTheSameCardsUnindented) {
  for (const char* deck : {"indented.nsx", "indented_subckt.nsx", "indented_include.nsx"}) {
    SCOPED_TRACE(deck);
    const std::string flat = fs::path(deck).stem().string() + "_flat.nsx";
    std::ofstream(dir_ / flat) << Unindented(dir_ / deck);
    const RunResult indented = Run(deck), unindented = Run(flat);
    EXPECT_EQ(indented.code, 0) << indented.err;
    EXPECT_EQ(unindented.code, 0) << unindented.err;
    EXPECT_EQ(indented.err, "");
    const TChart a = Chart(deck, "Operating_Point"), b = Chart(flat, "Operating_Point");
    ASSERT_FALSE(b.Rows.empty()) << unindented.out;
    EXPECT_EQ(a.Columns, b.Columns);
    EXPECT_EQ(a.Rows, b.Rows);
  }
  // The divider's figure, in the deck and behind the indented include line.
  for (const char* deck : {"indented.nsx", "indented_include.nsx"}) {
    const std::vector<double> out = Chart(deck, "Operating_Point").Column("out");
    ASSERT_EQ(out.size(), 1u) << deck;
    EXPECT_NEAR(out[0], 7.5, 1e-9) << deck;
  }
  // The local model's diode carries the current its equation gives at its
  // voltage, and h1 turns that current, read in vsense, into 2k times it.
  const TChart stage = Chart("indented_subckt.nsx", "Operating_Point");
  ASSERT_EQ(stage.Column("vsense\\x1#branch").size(), 1u);
  const double i = stage.Column("vsense\\x1#branch")[0], anode = stage.Column("a\\x1")[0];
  EXPECT_NEAR(stage.Column("out")[0], 2e3 * i, 1e-9);
  EXPECT_NEAR(i, (2.0 - anode) / 1e3, 1e-12);
  EXPECT_NEAR(i / (1e-14 * std::expm1(anode / (1.5 * ThermalVoltage(300.15)))), 1.0, 1e-3);
}

// Option names that no option takes are named on their card's line: an
// unknown name is an error (".option scale=1u" would leave every MOS current
// wrong), a known one that is not implemented a warning.
TEST_F(ForeignDeck, OptionsThatNoOptionTakesAreNamedOnTheirLine) {
  const RunResult r = Run("unknown_options.nsx");
  EXPECT_EQ(r.code, 1) << r.err;
  for (const char* line :
       {"unknown_options.nsx:4: error: unknown option - ignored",
        "unknown_options.nsx:4: warning: numdgt not yet implemented - ignored ",
        "unknown_options.nsx:5: error: .option scale=1u", "unknown_options.nsx:5: error: unknown option - ignored"})
    EXPECT_TRUE(HasLine(r.err, line)) << line << "\nin\n" << r.err;
}

// A ";" in a control block's line starts a comment there as everywhere
// else, and an analysis command the card reader refuses fails the run on
// its line.
TEST_F(ForeignDeck, ControlLinesLoseTheirCommentsAndAFailedCommandFailsTheRun) {
  const RunResult comment = Run("control_comment.nsx");
  EXPECT_EQ(comment.code, 0) << comment.err;
  const std::vector<double> time = Chart("control_comment.nsx", "Transient_Analysis").Column("time (s)");
  ASSERT_FALSE(time.empty()) << comment.out << comment.err;
  EXPECT_NEAR(time.back(), 5e-3, 1e-12);

  const RunResult failing = Run("control_failing.nsx");
  EXPECT_EQ(failing.code, 1) << failing.err;
  EXPECT_TRUE(HasLine(failing.err, "control_failing.nsx:6: error: unknown parameter on .tran - ignored"))
      << failing.err;
  EXPECT_NE(failing.out.find("control_failing: failed with "), std::string::npos) << failing.out;
}

// A deck whose cards leave no device (its circuit behind a ".INC" line,
// which is not read) fails and says why, on stderr and in the summary.
TEST_F(ForeignDeck, ARunWhoseCircuitHasNoDevicesFails) {
  const RunResult r = Run("included_nothing.nsx");
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_TRUE(HasLine(r.err, "included_nothing.nsx: error: No devices in the circuit")) << r.err;
  EXPECT_NE(r.out.find("included_nothing: failed: Unable to complete simulation: No devices in the circuit, "),
            std::string::npos)
      << r.out;
}

// Model keys a device type does not know are warnings: the run succeeds and
// says how many, and the transistor's current is the one its known keys give.
TEST_F(ForeignDeck, UnknownModelKeysWarnAndTheRunSucceeds) {
  const RunResult r = Run("vendor_model_keys.nsx");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("vendor_model_keys: success with 12 warnings, "), std::string::npos) << r.out;
  for (const char* line : {"vendor_model_keys.nsx:5: warning: Unrecognized parameter [vceo] in BJT model - ignored",
                           "vendor_model_keys.nsx:8: warning: Unrecognized parameter [xl] in BSIM3 model - ignored"})
    EXPECT_TRUE(HasLine(r.err, line)) << line << "\nin\n" << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  const std::vector<double> supply = Chart("vendor_model_keys.nsx", "Operating_Point").Column("vcc#branch");
  ASSERT_EQ(supply.size(), 1u);
  EXPECT_NEAR(-supply[0] / (1e-15 * std::exp(0.65 / ThermalVoltage(300.15))), 1.0, 1e-4);
}

// "lin" before the source and "temp" for the temperature reach the DC
// sweep; the kinds of sweep it has not are refused by name on their line,
// as a zero transient step is.
TEST_F(ForeignDeck, SweepFormsOfOtherSimulatorsAreReadOrRefusedByName) {
  const RunResult lin = Run("dc_sweep_lin.nsx");
  EXPECT_EQ(lin.code, 0) << lin.err;
  const TChart divider = Chart("dc_sweep_lin.nsx", "DC_Sweep");
  ASSERT_EQ(divider.Rows.size(), 5u) << lin.out;
  for (std::size_t k = 0; k < divider.Rows.size(); ++k) {
    EXPECT_NEAR(divider.Rows[k][0], 0.25 * k, 1e-12);
    EXPECT_NEAR(divider.Column("V(2)")[k], 0.75 * 0.25 * k, 1e-9);
  }

  const RunResult temp = Run("dc_sweep_temp.nsx");
  EXPECT_EQ(temp.code, 0) << temp.err;
  const TChart diode = Chart("dc_sweep_temp.nsx", "DC_Sweep");
  ASSERT_EQ(diode.Rows.size(), 3u) << temp.out;
  EXPECT_EQ(diode.Columns.front(), "Option[TEMP] (C)");  // degrees Celsius, not amperes
  // At each temperature the diode carries the current of its equation with
  // the saturation current of that temperature (gap 1.11 eV, exponent 3).
  for (std::size_t k = 0; k < 3; ++k) {
    const double celsius = -25.0 + 50.0 * k, kelvin = celsius + 273.15, v = diode.Column("V(2)")[k];
    EXPECT_NEAR(diode.Rows[k][0], celsius, 1e-9);
    const double vt = ThermalVoltage(kelvin), ratio = kelvin / 300.15;
    const double saturation = 1e-14 * std::exp((ratio - 1) * 1.11 / vt + 3 * std::log(ratio));
    EXPECT_NEAR((1.0 - v) / 1e3 / (saturation * std::expm1(v / vt)), 1.0, 2e-3) << celsius;
  }

  const struct {
    const char* Card;
    const char* Message;
  } refused[] = {
      {".dc dec v1 1 100 10", "error: DC sweep type DEC is not supported"},
      {".dc oct v1 1 100 10", "error: DC sweep type OCT is not supported"},
      {".dc v1 list 0 0.5 1", "error: DC sweep type LIST is not supported"},
      {".dc param rval 1k 10k 1k", "error: DC sweep type PARAM is not supported"},
      {".tran 0 5m", "error: the .tran step must be above 0"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Card);
    std::ofstream(dir_ / "refused.nsx") << "* a sweep form not read here\nv1 1 0 1\nr1 1 0 1k\n"
                                        << c.Card << "\n.end\n";
    const RunResult r = Run("refused.nsx");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_TRUE(HasLine(r.err, std::string("refused.nsx:4: ") + c.Message)) << r.err;
  }
}

// The deck's lines are counted on through the included ones (q9 is its
// line 8, q8 its line 10). An error on a card of an included file is named
// by that file and its own line, one on the deck's own card by the deck's
// line as the user sees it; only a card's own line keeps the deck's count,
// for a card of an included file.
TEST_F(ForeignDeck, AnErrorNamesTheFileAndTheLineItWasReadFrom) {
  const RunResult r = Run("include_error.nsx");
  EXPECT_EQ(r.code, 1) << r.err;
  for (const char* line :
       {"include_error.nsx:8: error: q9 1 2", "include_error.lib:4: error: too few nodes: q9 needs 3, the card gives 2",
        "include_error.nsx:5: error: q8 1 2",
        "include_error.nsx:5: error: too few nodes: q8 needs 3, the card gives 2"})
    EXPECT_TRUE(HasLine(r.err, line)) << line << "\nin\n" << r.err;
  EXPECT_EQ(r.err.find("include_error.nsx:10:"), std::string::npos) << r.err;
}

// The road of a deck whose *PLOT cards choose each chart's waveforms; which
// waveforms a chart draws is checked where the engine decides it.
TEST_F(ForeignDeck, PlotCardsOfTwoAnalysesRun) {
  const RunResult r = Run("plot_per_chart.nsx");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("(plot_per_chart.sim, 2 CSV, 2 PNG)"), std::string::npos) << r.out;
}
}  // namespace
