// Decks as users write them by hand, run end to end: the cards other
// simulators read (.print, .plot, .width, .four, obsolete options, cards this
// reader does not take) end a working run as a success or with warnings, and
// a card that cannot work is refused on its own line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"

namespace {

// Each test passes deck text to Run and then asks the panel what that run reported, so the checks
// work on the status returned and on the lines gathered in panel. The helpers differ in
// strictness: PanelHasOnLine wants kind, full text and deck line to match, PanelMentions takes a
// fragment from a line of any kind, and ErrorLines goes by kind alone.
class UserDeckRun : public TWholeRun {
protected:
  UserDeckRun() : TWholeRun("user-decks", "") {}
  // If the base setup fails fatally, the macro returns here, so ListenToPanel never runs on a
  // fixture that is only half set up.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TWholeRun::SetUp());
    ListenToPanel();
  }
  // Clears the panel before handing over to the base Run. The tests run many decks in one loop,
  // and a message left from an earlier case could satisfy a later case's check or break it.
  int32_t Run(const std::string& deck) {
    panel.clear();
    return TWholeRun::Run(deck);
  }
  // Goes by the kind, brackets included, and not by the message text. A "[Warning]" line is no
  // error, which lets decks that only warn pass the ErrorLines checks.
  static bool IsErrorKind(const std::string& kind) {
    return kind == "[Error]" || kind == "[Fatal Error]" || kind == "[Panic]";
  }
  std::vector<TPanelLine> ErrorLines() const {
    std::vector<TPanelLine> errors;
    for (const TPanelLine& p : panel)
      if (IsErrorKind(p.Kind)) errors.push_back(p);
    return errors;
  }
  // Whether the panel has the message of that kind on that deck line.
  bool PanelHasOnLine(const std::string& kind, const std::string& text, int line) const {
    // All three comparisons are exact, so a message with the right words on a neighbouring line
    // does not count.
    for (const TPanelLine& p : panel)
      if (p.Kind == kind && p.Text == text && p.Line == line) return true;
    return false;
  }
  // Matches a fragment whatever the kind or line. That breadth suits the checks that something is
  // absent, since a message fails them wherever it turns up.
  bool PanelMentions(const std::string& part) const {
    for (const TPanelLine& p : panel)
      if (p.Text.find(part) != std::string::npos) return true;
    return false;
  }
};

// A divider with a capacitor: lines 1 to 5, so a card added after it is on
// line 6.
const std::string kRc = "* rc\nvin in 0 dc 1\nr1 in out 1k\nr2 out 0 1k\nc1 out 0 1u\n";

TEST_F(UserDeckRun, PostRunCardsFindThePlotsOfTheAnalysesThatRan) {
  const struct {
    const char* Name;
    // A std::string because each deck is built with kRc + ...; a const char* would point into a
    // temporary that is gone before the loop runs.
    std::string Deck;
    int32_t Status;
    const char* Kind;  // the one message expected on line 7, if any
    const char* Text;
  } cases[] = {
      {"print and plot after tran", kRc + ".tran 10u 1m\n.print tran v(out)\n.plot tran v(out) v(in)\n.end\n",
       rsSuccess, nullptr, nullptr},
      {"print of ac forms", kRc + ".ac dec 5 10 10k\n.print ac vdb(out) vp(out)\n.end\n", rsSuccess, nullptr, nullptr},
      {"print of an analysis that did not run", kRc + ".op\n.print dc v(out)\n.end\n", rsErrors, "[Error]",
       ".PRINT no dc analysis found."},
      {"plot of an analysis that did not run", kRc + ".op\n.plot tran v(out)\n.end\n", rsErrors, "[Error]",
       ".PLOT no tran analysis found."},
      // The Fourier table is a marked listing.
      {"four after tran", kRc + ".tran 10u 1m\n.four 1k v(out)\n.end\n", rsWarnings, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Run(c.Deck), c.Status) << ::testing::PrintToString(panel);
    // A case without a Kind asks only that there be no error lines. Warnings are left to the
    // status, as in the .four case, which expects rsWarnings.
    if (c.Kind) {
      EXPECT_TRUE(PanelHasOnLine(c.Kind, c.Text, 7)) << ::testing::PrintToString(panel);
    } else {
      EXPECT_TRUE(ErrorLines().empty()) << ::testing::PrintToString(panel);
    }
  }
}

// The rest of the deck is a working circuit with a valid .op, so the error can only come from the
// added card. The counts take in only what follows the name: "m1 out in 0" gives 3 of the 4 nodes
// needed.
TEST_F(UserDeckRun, CardWithTooFewNodesIsRefusedOnItsLine) {
  const struct {
    const char* Card;
    const char* Error;
  } cases[] = {
      {"c2 out", "too few nodes: c2 needs 2, the card gives 1"},
      {"r3", "too few nodes: r3 needs 2, the card gives 0"},
      {"m1 out in 0", "too few nodes: m1 needs 4, the card gives 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Card);
    EXPECT_EQ(Run(kRc + c.Card + "\n.op\n.end\n"), rsErrors);
    EXPECT_TRUE(PanelHasOnLine("[Error]", c.Error, 6)) << ::testing::PrintToString(panel);
    // The refused card must not bring a second, vaguer complaint about nodes after the one that
    // names it.
    EXPECT_FALSE(PanelMentions("check nodes")) << ::testing::PrintToString(panel);
  }
}

// The message lists just the arguments that are absent: ".dc vin 0 1" has source, start and stop,
// so only the step is named, while a bare ".dc" lists all four.
TEST_F(UserDeckRun, AnalysisCardWithoutItsArgumentsIsRefusedOnItsLine) {
  const struct {
    const char* Card;
    const char* Error;
  } cases[] = {
      {".tran 0 1m", "Error: the .tran step must be above 0"},
      {".tran -1u 1m", "Error: the .tran step must be above 0"},
      {".tran", "Error: missing arguments on .tran: step, stop time"},
      {".dc", "Error: missing arguments on .dc: source, start, stop, step"},
      {".dc vin 0 1", "Error: missing arguments on .dc: step"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Card);
    Run(kRc + c.Card + "\n.op\n.end\n");
    EXPECT_TRUE(PanelHasOnLine("[Error]", c.Error, 6)) << ::testing::PrintToString(panel);
    // The card made no job that fails later without naming it.
    for (const char* later : {"singular matrix", "Timestep too small", "DCtrCurv", "No such parameter"})
      EXPECT_FALSE(PanelMentions(later)) << later;
  }
}

// The .options case has no Warning text yet expects rsWarnings: its warnings go to the error file,
// so in the loop only the status shows them.
TEST_F(UserDeckRun, CardsThatOnlyWarnEndTheRunWithWarnings) {
  const struct {
    const char* Card;
    const char* Warning;  // on line 6; none: the card says nothing
    int32_t Status;
  } cases[] = {
      {".width in=72", nullptr, rsSuccess},
      {".width out=80 in=72", nullptr, rsSuccess},
      {".options limpts=100 itl5=0 lvltim=2", nullptr, rsWarnings},
      {".measure tran vmax max v(out)", "Warning: .measure card is not read - ignored", rsWarnings},
      {".fft v(out)", "Warning: .fft card is not read - ignored", rsWarnings},
      {".step param r 1k 2k 1k", "Warning: .step card is not read - ignored", rsWarnings},
      {".lib models.lib tt", "Warning: .lib card is not read - ignored", rsWarnings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Card);
    EXPECT_EQ(Run(kRc + c.Card + "\n.tran 10u 1m\n.end\n"), c.Status) << ErrorFile();
    EXPECT_TRUE(ErrorLines().empty()) << ::testing::PrintToString(panel);
    if (c.Warning) {
      EXPECT_TRUE(PanelHasOnLine("[Warning]", c.Warning, 6)) << ::testing::PrintToString(panel);
    }
  }
  // The options' warnings stay in the error file.
  Run(kRc + ".options limpts=100\n.op\n.end\n");
  // Compares the whole file, so a second warning, or one left over from the decks run in the loop
  // above, would fail it. That is why this deck sets a single obsolete option.
  EXPECT_EQ(ErrorFile(), "Warning: OPTION LIMPTS is obsolete.\n");
}

// The first line of a deck is its title and not a card; without it "RC low-pass, step response"
// would be read as a resistor. In the bridge deck rgnd ties the otherwise floating source to
// ground, and the resonance sweep from 1k to 2k spans 1/(2 pi sqrt(10m 1u)), about 1592 Hz.
TEST_F(UserDeckRun, HandWrittenDecksEndWithoutErrors) {
  const struct {
    const char* Name;
    const char* Deck;
    int32_t Status;
  } decks[] = {
      {"rc low-pass step response",
       "RC low-pass, step response\nvin in 0 pulse(0 5 0 1u 1u 4m 8m)\nr1 in out 10k\nc1 out 0 100n\n"
       ".tran 20u 4m\n.print tran v(in) v(out)\n.plot tran v(out)\n.end\n",
       rsSuccess},
      {"rc low-pass frequency response",
       "RC low-pass, Bode plot\nvin in 0 dc 0 ac 1\nr1 in out 1.59k\nc1 out 0 100n\n"
       ".ac dec 10 10 100k\n.print ac vdb(out) vp(out)\n.plot ac vm(out)\n.end\n",
       rsSuccess},
      {"half-wave rectifier",
       "half-wave rectifier with smoothing capacitor\nvac a 0 sin(0 10 50)\nd1 a out dmod\n"
       "rload out 0 1k\ncfilt out 0 47u\n.model dmod d(is=2.5n n=1.75 rs=0.05)\n"
       ".tran 100u 60m\n.print tran v(a) v(out)\n.end\n",
       rsSuccess},
      {"bridge rectifier",
       "full-wave bridge\nvac a b sin(0 12 60)\nrgnd b 0 1meg\nd1 a p dio\nd2 b p dio\nd3 n a dio\nd4 n b dio\n"
       "rl p n 2k\n.model dio d(is=1e-14)\n.tran 50u 40m\n.end\n",
       rsSuccess},
      {"common-emitter amplifier",
       "common-emitter amplifier\nvcc vcc 0 dc 12\nvin in 0 dc 0 ac 10m\ncin in b 10u\nr1 vcc b 47k\nr2 b 0 10k\n"
       "rc vcc c 4.7k\nre e 0 1k\nce e 0 100u\nq1 c b e npnmod\n.model npnmod npn(bf=150 is=1e-15 vaf=80)\n"
       ".op\n.ac dec 10 10 1meg\n.print ac vdb(c)\n.end\n",
       rsSuccess},
      {"cmos inverter transfer curve",
       "CMOS inverter DC sweep\nvdd vdd 0 dc 5\nvin in 0 dc 0\nmp out in vdd vdd pch w=20u l=2u\n"
       "mn out in 0 0 nch w=10u l=2u\n.model nch nmos(level=1 vto=0.8 kp=60u lambda=0.02)\n"
       ".model pch pmos(level=1 vto=-0.9 kp=25u lambda=0.03)\n.dc vin 0 5 0.05\n.print dc v(out)\n.end\n",
       rsSuccess},
      {"subcircuit ladder",
       "two RC sections from one subcircuit\n.subckt rcsec a b\nr1 a b 1k\nc1 b 0 10n\n.ends rcsec\n"
       "vin in 0 dc 0 ac 1\nx1 in mid rcsec\nx2 mid out rcsec\n.ac oct 8 100 1meg\n.print ac vm(out)\n.end\n",
       rsSuccess},
      {"series resonance",
       "series RLC at resonance\nvs 1 0 dc 0 ac 1\nr1 1 2 10\nl1 2 3 10m\nc1 3 0 1u\n"
       ".ac lin 101 1k 2k\n.plot ac vm(3) (0,20)\n.end\n",
       rsSuccess},
      {"wheatstone bridge",
       "Wheatstone bridge operating point\nvb top 0 dc 10\nra top l 1k\nrb l 0 1k\nrc top r 1k\n"
       "rd r 0 1.1k\nrm l r 100k\n.op\n.tf v(l,r) vb\n.end\n",
       rsSuccess},
      {"inductor discharge",
       "RL decay from an initial current\nl1 1 0 1m ic=10m\nr1 1 0 100\n.tran 1u 50u uic\n"
       ".print tran i(l1) v(1)\n.end\n",
       rsSuccess},
      {"inverting amplifier",
       "inverting amplifier with an ideal op-amp\nvin in 0 dc 0.1 ac 1\nr1 in inv 1k\nr2 inv out 10k\n"
       "e1 out 0 0 inv 1e5\n.op\n.ac dec 5 1 1k\n.dc vin -1 1 0.1\n.print dc v(out)\n.end\n",
       rsSuccess},
      {"deck with cards of other simulators",
       "benchmark-style deck\n.width in=72\n.options limpts=100 itl5=0 lvltim=2\nvin in 0 dc 0 sin(0 1 1k)\n"
       "r1 in out 1k\nc1 out 0 100n\n.tran 10u 3m\n.four 1k v(out)\n.print tran v(out)\n.end\n",
       rsWarnings},
  };
  for (const auto& d : decks) {
    SCOPED_TRACE(d.Name);
    EXPECT_EQ(Run(d.Deck), d.Status) << ErrorFile() << ::testing::PrintToString(panel);
    // Holds for the last deck too: its obsolete options and .four may lower the status to
    // rsWarnings but must not produce an error line.
    EXPECT_TRUE(ErrorLines().empty()) << ::testing::PrintToString(panel);
  }
}

}  // namespace

// A file included that is no netlist (a password file, notes) would give an
// error for each of its lines: after five its cards are counted in one line;
// a card's own messages stay whole. No panel line quotes more than a few
// hundred characters of a card.
TEST_F(UserDeckRun, ANonNetlistIncludeIsReportedInAFewLines) {
  std::ofstream notes(Dir / "notes.txt");
  for (int i = 1; i <= 40; ++i) notes << "user" << i << ":x:" << i << ":" << i << ":/home/user" << i << ":/bin/sh\n";
  // Closing flushes the stream; the run reads the file by name and could otherwise find it short
  // or empty.
  notes.close();
  EXPECT_EQ(Run(kRc + ".include notes.txt\n.op\n.end\n"), rsErrors);
  // Counts only messages that begin with "Error on line" and quote a "user" line, so the summary
  // line and errors from elsewhere stay out of the count.
  int fromNotes = 0;
  for (const TPanelLine& p : ErrorLines())
    if (p.Text.rfind("Error on line", 0) == 0 && p.Text.find(": user") != std::string::npos) ++fromNotes;
  EXPECT_EQ(fromNotes, 5) << ::testing::PrintToString(panel);
  // 40 lines less the 5 reported whole leaves 35 for the summary.
  EXPECT_TRUE(PanelHas("[Error] ... and 35 more errors in notes.txt")) << ::testing::PrintToString(panel);

  // Both cards are incomplete, r3 without a value and rbad with a single node, so each gives the
  // reader cause to quote a 5000-character name.
  const std::string longNode(5000, 'n');
  Run(kRc + "r3 out " + longNode + "\nrbad " + longNode + "\n.op\n.end\n");
  // Makes sure a message really quotes the long name; with an empty panel the length check below
  // would pass without testing anything.
  ASSERT_TRUE(PanelMentions("nnnnnnnnnn")) << ::testing::PrintToString(panel);
  for (const TPanelLine& p : panel) EXPECT_LE(p.Text.size(), 400u) << p.Text.substr(0, 100);
}
