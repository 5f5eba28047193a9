// The analysis, option and plot cards of the second pass: what each card
// creates and sets, and what it says on its card when it cannot.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisCards.h"
#include "Circuit.h"
#include "DeckFixture.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "Job.h"
#include "ModelCards.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TNode.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"
#include "runtime/Wordlist.h"

namespace {
// Every keyword an analysis card may set.
const char* const kKeywords[] = {"dec",    "oct",    "lin",     "numsteps",  "start", "stop",      "f2overf1", "nodei",
                                 "nodeg",  "nodej",  "nodek",   "vol",       "cur",   "pol",       "zer",      "pz",
                                 "name1",  "start1", "stop1",   "step1",     "name2", "start2",    "stop2",    "step2",
                                 "outpos", "outneg", "outname", "outsrc",    "insrc", "tstep",     "tstop",    "tstart",
                                 "tmax",   "uic",    "output",  "outputref", "input", "ptspersum", "pct"};

// A job that takes every keyword and writes down what it was given.
class TRecordingJob : public TJob {
public:
  // Gives each keyword an id equal to its position in Rows, which is what lets SetParam find the
  // keyword again by plain indexing. Reordering kKeywords is harmless, but an id that differs from
  // its row's position would make the recorded text name the wrong keyword.
  explicit TRecordingJob(int32_t type) {
    TypeIndex = type;
    for (const char* keyword : kKeywords) Rows.push_back({keyword, static_cast<int32_t>(Rows.size()), ptSet, ""});
    ParamCount = static_cast<int32_t>(Rows.size());
    // Taken only after the last push_back, because a growing vector moves its rows and would leave
    // an earlier pointer dangling.
    ParamTable = Rows.data();
  }
  // Appends one "keyword=value" pair to Set, so the order of the pairs shows the order in which
  // the card's parser set them. It returns 0 for whatever it is given, so a message on a card in
  // these tests does not come from the job refusing a value.
  int32_t SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) override {
    std::string text;
    switch (value->GetKind()) {
      case vkInteger: text = std::to_string(value->AsInteger()); break;
      // Ground is told by its number, not its name, so a node written as 0 on a card and one
      // filled in as a default both read "<ground>".
      case vkNode: text = value->AsNode()->Number == 0 ? "<ground>" : value->AsNode()->Name; break;
      case vkUid: text = value->AsUid(); break;
      case vkString: value->AsString(text); break;
      default: {
        char buffer[32];
        // %g keeps six significant digits and drops trailing zeros: 1meg is recorded as 1e+06, 10k
        // as 10000 and 100n as 1e-07. The expected strings depend on this format.
        std::snprintf(buffer, sizeof buffer, "%g", value->AsReal());
        text = buffer;
      }
    }
    if (!Set.empty()) Set += " ";
    Set += std::string(Rows[static_cast<std::size_t>(id)].Keyword) + "=" + text;
    return 0;
  }
  std::vector<TParameterDescriptor> Rows;
  std::string Set;
};

// A circuit whose analysis jobs record their parameters; the options job is
// the real one.
class TRecordingCircuit : public TCircuit {
public:
  using TCircuit::TCircuit;
  // Picks one of three ways: the options type, or any type while Real is set, goes to the true
  // circuit; with Recording off the call fails with 10; otherwise a recording job is made. Real is
  // tested first, so it wins over Recording.
  int32_t NewAnalysis(int32_t type, const char* name, TAbstractTask* task, TAbstractJob*& job) override {
    if (type == jtOptions || Real) return TCircuit::NewAnalysis(type, name, task, job);
    if (!Recording) return 10;  // as for an analysis this build has no job for
    Jobs.push_back(std::make_unique<TRecordingJob>(type));
    Jobs.back()->SetName(name);
    // The caller gets a plain pointer while Jobs keeps the ownership, so clearing Jobs ends the
    // life of every job handed out this way.
    job = Jobs.back().get();
    return 0;
  }
  bool Recording = true;
  bool Real = false;
  std::vector<std::unique_ptr<TRecordingJob>> Jobs;
};

// Gives each test a recording circuit, a task and a real options job, then reads cards through the
// deck parser. Tests look at three places afterwards: the recorded jobs, the message on each card
// by its index, and the nodes or options the card changed.
class AnalysisCardsTest : public TDeckFixture<TRecordingCircuit> {
protected:
  void SetUp() override {
    // The plot request list outlives a single test, so it is emptied both here and in TearDown to
    // keep requests from leaking between tests.
    ResetPlotRequestList();
    InstallAnalysisCardParser();
    TDeckFixture::SetUp();
    circuit->NewTask(Task);
    char* name = CopyString("options");
    // The name goes into the symbol table first, and the job is then created with the pointer as
    // InsertName left it.
    InsertName(name, Table);
    TAbstractJob* options = nullptr;
    // Goes to the real circuit even while recording, because Options() reads the values from this
    // job.
    ASSERT_EQ(circuit->NewAnalysis(jtOptions, name, Task.get(), options), 0);
  }
  void TearDown() override {
    // The task goes with its circuit, before the symbol table its names are in.
    FreeCardList(Deck);
    // Cleared at once so that nothing later in the teardown works on the freed cards.
    Deck = nullptr;
    ResetPlotRequestList();
    ResetModelCards();
    circuit.reset();
    Task.reset();
    TDeckFixture::TearDown();
  }
  // Adds the lines as cards and parses the whole deck. A failed ASSERT here only leaves this
  // helper, not the test that called it, so the checks after a failed Read still run.
  void Read(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(Task.get()), 0);
  }
  TNode* Node(const char* name) { return FindNode(circuit.get(), name); }
  const TOptionValues& Options() { return Task->GetOptions()->Values(); }

  std::unique_ptr<TAbstractTask> Task;
};
}  // namespace

// Runs one card at a time and compares the recorded parameters and the card's message. Rows with
// an error pin down how far the parser got: ".tran 1n 100n foo" keeps both times set before the
// unknown word, while ".tf x(out) vin" stops before setting anything.
TEST_F(AnalysisCardsTest, AnalysisCardsCreateTheirJobsAndSetTheirParameters) {
  struct Case {
    const char* card;
    int32_t type;
    const char* set;
    // The exact message text, including its closing carriage return; an empty string means the
    // card must stay without a message.
    const char* errors;
  } cases[] = {
      {".op", jtOperatingPoint, "", ""},
      {".tran 1n 100n", jtTransient, "tstep=1e-09 tstop=1e-07", ""},
      {".tran 1n 100n 0 1n uic", jtTransient, "tstep=1e-09 tstop=1e-07 tstart=0 tmax=1e-09 uic=1", ""},
      {".tran 1n 100n foo", jtTransient, "tstep=1e-09 tstop=1e-07", " Error: unknown parameter on .tran - ignored\r"},
      {".ac dec 10 1 1meg", jtAC, "dec=1 numsteps=10 start=1 stop=1e+06", ""},
      {".disto oct 5 1k 10k 0.9", jtDistortion, "oct=1 numsteps=5 start=1000 stop=10000 f2overf1=0.9", ""},
      {".dc vin 0 5 0.1", jtDCTransfer, "name1=vin start1=0 stop1=5 step1=0.1", ""},
      {".dc vin 0 5 1 vdd 1 3 1", jtDCTransfer, "name1=vin start1=0 stop1=5 step1=1 name2=vdd start2=1 stop2=3 step2=1",
       ""},
      {".tf v(out) vin", jtTransferFunction, "outpos=out outneg=<ground> outname=V(out) insrc=vin", ""},
      {".tf v(a,b) vin", jtTransferFunction, "outpos=a outneg=b outname=V(a,b) insrc=vin", ""},
      {".tf i(vout) vin", jtTransferFunction, "outsrc=vout insrc=vin", ""},
      {".tf x(out) vin", jtTransferFunction, "", "Syntax error: voltage or current expected.\r"},
      {".sens v(out)", jtSensitivity, "outpos=out outneg=<ground> outname=V(out)", ""},
      {".sens v(out) dc", jtSensitivity, "outpos=out outneg=<ground> outname=V(out)", ""},
      {".sens v(out) ac dec 10 1 1k", jtSensitivity,
       "outpos=out outneg=<ground> outname=V(out) dec=1 numsteps=10 start=1 stop=1000", ""},
      {".sens v(out) pct dc", jtSensitivity, "outpos=out outneg=<ground> outname=V(out) pct=1", ""},
      {".sens v(out) foo", jtSensitivity, "outpos=out outneg=<ground> outname=V(out)",
       "Syntax error: 'ac' or 'dc' expected.\r"},
      {".sens v out", jtSensitivity, "", "Syntax error: '(' expected after 'v'\r"},
      {".noise v(out) vin dec 10 1 1k", jtNoise,
       "output=out outputref=<ground> input=vin dec=1 numsteps=10 start=1 stop=1000 ptspersum=0", ""},
      {".noise v(out,ref) vin lin 4 1 2 3", jtNoise,
       "output=out outputref=ref input=vin lin=1 numsteps=4 start=1 stop=2 ptspersum=3", ""},
      {".noise i(out) vin dec 10 1 1k", jtNoise, "",
       "bad syntax [.noise v(OUT) SRC {DEC OCT LIN} NP FSTART FSTOP <PTSPRSUM>]\r"},
      {".pz in 0 out 0 vol pz", jtPoleZero, "nodei=in nodeg=<ground> nodej=out nodek=<ground> vol=1 pz=1", ""},
      {".ac foo 10 1 1k", jtAC, "numsteps=10 start=1 stop=1000", "No such parameter on this device\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    // The old deck goes before each case so that the new card is at index 0, where Errors(0) looks
    // for it.
    FreeCardList(Deck);
    Deck = nullptr;
    // Emptied so that the size check below counts only the job of this card.
    circuit->Jobs.clear();
    Read({c.card});
    // Holds for the faulty cards too: the job is created before the rest of the card is parsed, so
    // a syntax error leaves a job with few or no parameters.
    ASSERT_EQ(circuit->Jobs.size(), 1u);
    EXPECT_EQ(circuit->Jobs[0]->GetTypeIndex(), c.type);
    EXPECT_EQ(circuit->Jobs[0]->Set, c.set);
    EXPECT_EQ(Errors(0), c.errors);
  }
}

TEST_F(AnalysisCardsTest, AnalysesNotInThisBuildSayWhichOnTheirCard) {
  // From here NewAnalysis answers 10 for these cards, which the parser turns into a message naming
  // the analysis.
  circuit->Recording = false;
  Read({".tran 1n 100n", ".ac dec 10 1 1k", ".op", ".end", ".noise v(1) v1 dec 1 1 2"});
  EXPECT_EQ(Errors(0), "Transient Analysis is not available in this build\r");
  EXPECT_EQ(Errors(1), "AC Analysis is not available in this build\r");
  EXPECT_EQ(Errors(2), "Operating Point is not available in this build\r");  // none is, in this circuit
  EXPECT_EQ(Errors(4), "");                                                  // after .end nothing is read
}

TEST_F(AnalysisCardsTest, ObsoleteAndOtherDotCardsOnlyWarn) {
  // Card indexes follow this list from 0, so .width is 0, .model is 6, .param is 7 and .whatever
  // is 8.
  Read({".width out=80", ".print tran v(1)", ".temp 50", ".four 1k v(1)", ".subckt x 1 2", ".probe", ".model r r",
        ".param a=1", ".whatever 1"});
  EXPECT_EQ(Errors(0), " Warning: obsolete control card - ignored \r");
  EXPECT_EQ(Errors(1), " Warning: obsolete control card - ignored \r");
  EXPECT_EQ(Errors(2), " Warning: .TEMP card obsolete - use .options TEMP and TNOM\r");
  EXPECT_EQ(Errors(3), "Use fourier command to obtain fourier analysis\r");
  EXPECT_EQ(Errors(4), " Warning: Subcircuits not yet implemented - ignored \r");
  EXPECT_EQ(Errors(5), " unimplemented control card - error \r");
  // .model and .param draw no message here, unlike the unknown card that follows them.
  for (int card : {6, 7}) EXPECT_EQ(Errors(card), "");
  EXPECT_EQ(Errors(8), "Warning: .whatever card is not read - ignored\r");
  EXPECT_TRUE(circuit->Jobs.empty());
}

TEST_F(AnalysisCardsTest, NodesetAndIcCardsSetNodeValues) {
  // Node 1 appears on both a .nodeset and an .ic card, which shows that the two values are kept
  // apart: 2.5 for the first and -1 for the second. The .ic card also shows that a comma may
  // separate its entries.
  Read({".nodeset v(1)=2.5 v(2)=0", ".ic v(out)=1.5, v(1)=-1", ".nodeset x(1)=2", ".ic v(3)=abc"});
  TNode* one = Node("1");
  ASSERT_NE(one, nullptr);
  // The given flags hold -1 when set, so a comparison with 1 would fail.
  EXPECT_EQ(one->NodesetGiven, -1);
  EXPECT_DOUBLE_EQ(one->Nodeset, 2.5);
  // The flag matters for node 2, whose value of 0 could not otherwise be told from one never
  // given.
  EXPECT_EQ(Node("2")->NodesetGiven, -1);
  EXPECT_DOUBLE_EQ(Node("2")->Nodeset, 0.0);
  EXPECT_EQ(Node("out")->ICGiven, -1);
  EXPECT_DOUBLE_EQ(Node("out")->IC, 1.5);
  EXPECT_DOUBLE_EQ(one->IC, -1.0);
  EXPECT_EQ(Errors(0), "");
  EXPECT_EQ(Errors(1), "");
  EXPECT_EQ(Errors(2), " Error: .nodeset syntax error.\r");
  EXPECT_EQ(Node("3")->ICGiven, -1);  // a text that is not a number counts as 0
  EXPECT_DOUBLE_EQ(Node("3")->IC, 0.0);
}

TEST_F(AnalysisCardsTest, OptionCardsSetTheOptionsJob) {
  Read({".options reltol=1e-4 itl1=200 method=gear noopiter", ".opt limpts=10 foo 3 abstol=1e-10",
        ".option method=gearx temp=50"});
  EXPECT_DOUBLE_EQ(Options().RelTol, 1e-4);
  EXPECT_EQ(Options().Itl1, 200);
  // The word gear is stored as method number 2.
  EXPECT_EQ(Options().Method, 2);
  EXPECT_TRUE(Options().NoOpIter);
  EXPECT_EQ(Errors(0), "");
  // A value after an unknown name is read as the next name.
  EXPECT_EQ(Errors(1),
            " Warning: limpts not yet implemented - ignored \r\r Error: unknown option - ignored\r\r Error: unknown "
            "option - ignored\r");
  // Reached only because an unknown name does not end the card: limpts takes its 10, foo and 3
  // each draw an unknown-option message, and abstol is still read after them.
  EXPECT_DOUBLE_EQ(Options().AbsTol, 1e-10);
  EXPECT_EQ(Errors(2), "Warning:  can't set option method\r");
  // The refused gearx leaves the 2 that the first card set.
  EXPECT_EQ(Options().Method, 2);
  // The card gives degrees Celsius and the option holds kelvin: 50 + 273.15 = 323.15. It also
  // shows that the card is read on past the refused method.
  EXPECT_DOUBLE_EQ(Options().Temp, 323.15);
}

TEST_F(AnalysisCardsTest, OptionCardsNeedTheOptionsJob) {
  TRecordingJob notOptions(jtAC);
  Read({".options reltol=1"});
  // The card was already read against the real options job without a message. Parsing it again
  // with an AC job in its place must add the error and nothing else.
  ParseOptionsCard(circuit.get(), &notOptions, Deck, Table);
  EXPECT_EQ(Errors(0), "error:  analysis options table not found\r");
}

TEST_F(AnalysisCardsTest, PlotCommentsListTheRequestedOutputsOnce) {
  // Requests come only from comments that begin with *PLOT in either case. v(out) and V(OUT) both
  // become V(out) and are listed once, i(vin) and vdb(out) leave just "i" and "vdb", and the e
  // without an equals sign adds nothing.
  Read({"*PLOT TRAN 0 1 a=v(out) b=i(vin)", "* a plain comment x=v(no)", "*plot ac 0 1 c=V(OUT) d=vdb(out) e",
        "*PLOT TRAN 0 1 f=v(2)"});
  wordlist* list = CopyPlotRequestList();
  // The words are copied into strings because the list is freed before they are compared.
  std::vector<std::string> names;
  for (wordlist* w = list; w; w = w->Next) names.push_back(w->Word);
  FreeWordList(list);
  EXPECT_EQ(names, (std::vector<std::string>{"V(out)", "i", "vdb", "V(2)"}));
  ResetPlotRequestList();
  EXPECT_EQ(CopyPlotRequestList(), nullptr);
}

TEST_F(AnalysisCardsTest, PSpiceDigitalPrimitivesAndCoreModelsAreRefusedOnTheirCards) {
  Read({".model kc core", ".model dmod dinput", "u1 and(2) vdd vss in1 in2 out dmod", "u2 Dff(1) a b c d",
        "k1 l1 l2 kc 0.9", "u3 1 2 3 urcmod"});
  // The gate is written in lower case here and the flip-flop below in mixed case, so both messages
  // show that primitives are matched without regard to case.
  EXPECT_EQ(Errors(2), "Unsupported pspice device: [AND = AND gate]");
  EXPECT_EQ(Errors(3), "Unsupported pspice device: [DFF = D-type, positive-edge triggered]");
  // The coupling card is refused because its model kc was defined with type core on the first
  // card.
  EXPECT_EQ(Errors(4), "Unsupported pspice device: models cannot be defined for this device");
  // Not a primitive: the card goes on to its own device type.
  EXPECT_EQ(Errors(5).find("Unsupported pspice device"), std::string::npos);
}

TEST_F(AnalysisCardsTest, TheDcCardsMakeTheJobsOfTheTask) {
  // Sends analysis cards to the true circuit, so their jobs land in the task's list and the
  // recording list stays out of it.
  circuit->Real = true;
  Read({"v1 1 0 5", "r1 1 0 1k", ".op", ".dc v1 0 5 0.5", ".tf v(1) v1"});
  for (int card = 0; card < 5; ++card) EXPECT_EQ(Errors(card), "") << card;
  std::vector<int32_t> types;
  for (const auto& job : *Task->GetJobs()) types.push_back(job->GetTypeIndex());
  // Jobs go to the front of the task's list.
  EXPECT_EQ(types, (std::vector<int32_t>{jtTransferFunction, jtDCTransfer, jtOperatingPoint}));
  TAbstractJob* dc = nullptr;
  // This lookup goes by the descriptive name of the analysis rather than by the "dc" of the card.
  ASSERT_EQ(circuit->FindAnalysis(dc, Task.get(), "DC transfer characteristic"), 0);
  EXPECT_EQ(dc->GetTypeIndex(), jtDCTransfer);
}
