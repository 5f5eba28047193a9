// The workspace in process: the message panel and its log, projects and
// their files; its processes run by the host. The relaunch of RunSimulator
// is covered end to end by the front end's host tests.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "HostRunFixture.h"
#include "QuaystoneServer.h"
#include "QuaystoneWorkspace.h"
#include "SysUtils.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {
class QuaystoneTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("quaystone");
    SetRunFolder(dir_.string());
  }
  void TearDown() override {
    Workspace().CloseAll();
    Workspace().Messages().ClearMessages();
    fs::remove_all(dir_);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream is(p);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};
}  // namespace

TEST_F(QuaystoneTest, MessagesAreKeptWithAllFieldsAndLogged) {
  TIntf<IMessagesManager> m;
  ASSERT_EQ(Workspace().GetMessagesManager(m.Put()), S_OK);
  m->AddMessage(u"[Error]", u"bad\tnode", u"Pellar", u"/d/a.nsx", u"Scrivel:ShowSimulatorErrors", u"Line=3", 4, 0, 0,
                0);
  m->AddMessage(u"[Info]", u"done", u"Pellar", u"", u"", u"", 0, 0, 0, 0);
  ASSERT_EQ(Workspace().Messages().Messages().size(), 2u);
  const auto& first = Workspace().Messages().Messages()[0];
  EXPECT_EQ(first.Kind, "[Error]");
  EXPECT_EQ(first.Text, "bad\tnode");
  EXPECT_EQ(first.Source, "Pellar");
  EXPECT_EQ(first.Document, "/d/a.nsx");
  EXPECT_EQ(first.CallbackProcess, "Scrivel:ShowSimulatorErrors");
  EXPECT_EQ(first.CallbackParameters, "Line=3");
  EXPECT_EQ(Read(dir_ / "messages.log"),
            "[Error]\tbad node\tPellar\t/d/a.nsx\tScrivel:ShowSimulatorErrors\tLine=3\n[Info]\tdone\tPellar\t\t\t\n");
  // Clearing empties the panel; the log keeps the session's history.
  m->ClearMessages();
  int32_t count = -1;
  m->GetMessageCount(count);
  EXPECT_EQ(count, 0);
  WideString text;
  EXPECT_NE(m->GetMessageText(0, text), S_OK);
  std::string log = Read(dir_ / "messages.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
}

TEST_F(QuaystoneTest, ProjectsKeepTheirDocumentsAcrossReopening) {
  std::string prj = (dir_ / "p.PrjPcb").string();
  TIntf<IProject> p;
  ASSERT_EQ(Workspace().OpenProject(Utf8ToWide(prj), p.Put()), S_OK);
  ASSERT_TRUE(p);
  p->AddSourceDocument(Utf8ToWide((dir_ / "a.nsx").string()));
  p->AddSourceDocument(Utf8ToWide((dir_ / "a.sdf").string()));
  p->AddSourceDocument(Utf8ToWide((dir_ / "A.NSX").string()));  // same file, other case: kept once
  int32_t n = 0;
  p->GetDocumentCount(n);
  EXPECT_EQ(n, 2);
  // Found by path in any case; the file names the documents relative to it.
  TIntf<IProject> again;
  Workspace().GetProjectByPath(Utf8ToWide((dir_ / "P.prjpcb").string()), again.Put());
  EXPECT_EQ(again.Get(), p.Get());
  EXPECT_NE(Read(prj).find("DocumentPath=a.nsx"), std::string::npos) << Read(prj);
  p.Reset();
  again.Reset();
  Workspace().CloseAll();
  ASSERT_EQ(Workspace().OpenProject(Utf8ToWide(prj), p.Put()), S_OK);
  WideString path;
  p->GetDocumentPath(1, path);
  EXPECT_EQ(WideToUtf8(path), (dir_ / "a.sdf").string());
  auto* project = Workspace().FindProject(prj);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(ProjectNetlist(*project), (dir_ / "a.nsx").string());
  EXPECT_EQ(Workspace().ProjectOfDocument((dir_ / "a.nsx").string()), project);
  TIntf<IProject> none;
  EXPECT_NE(Workspace().OpenProject(u"  ", none.Put()), S_OK);
}

TEST_F(QuaystoneTest, GenerateReportWithoutANetlistReportsToThePanel) {
  TIntf<IProject> p;
  Workspace().OpenProject(Utf8ToWide((dir_ / "empty.PrjPcb").string()), p.Put());
  GenerateReport(nullptr, "ObjectKind=Simulator|Kind=KestraNetlist|DoEditProperties=False|DoGenerate=True|Action=Run");
  ASSERT_FALSE(Workspace().Messages().Messages().empty());
  EXPECT_NE(Workspace().Messages().Messages().back().Text.find("holds no .nsx netlist"), std::string::npos);
  Workspace().CloseAll();
  GenerateReport(nullptr, "Kind=KestraNetlist|DoGenerate=True|Action=Run");
  EXPECT_EQ(Workspace().Messages().Messages().back().Text, "No project is open to generate a netlist from");
}

// Through the host: a command runs in any letter case, the host's panes are
// cleared after it, and a failure reaches the host as error information.
TEST_F(QuaystoneTest, ProcessesRunForTheHostAndReportFailuresToIt) {
  const std::string prj = (dir_ / "p.PrjPcb").string(), deck = (dir_ / "a.nsx").string();
  std::ofstream(dir_ / "s.hscript") << "run Quaystone:OpenProject Path=" << prj << "|Add=" << deck << "\n"
                                    << "run quaystone:openproject Path=\n";
  RunResult r = RunHost(HALVARD_PATH, dir_ / "run", "--script " + (dir_ / "s.hscript").string());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(Read(prj).find("DocumentPath=a.nsx"), std::string::npos) << Read(prj);
  EXPECT_NE(r.trace.find("|Add=" + deck + "\"\nstatusbar set 1 \"\"\nstatusbar set 2 \"\"\nstatusbar set 3 \"\"\n"),
            std::string::npos)
      << r.trace;
  EXPECT_NE(r.trace.find("process quaystone:openproject \"Path=\"\n"
                         "errorinfo \"Quaystone.so\" \"Host call OpenProject failed (code 0x80004005)\"\n"
                         "FAIL command quaystone:openproject failed (code 0x80004005)"),
            std::string::npos)
      << r.trace;
}

// A project's sheets compile into documents: components with their
// implementations, pins at their connection points, nets; a violation on a
// document reaches the messages and their log.
TEST_F(QuaystoneTest, SheetsCompileIntoComponentsAndNets) {
  std::ofstream(dir_ / "a.SchDoc") << "Component\nDesignator=R1\nParameter\nName=Value\nText=1k\n"
                                      "Pin\nDesignator=1\nName=A\nX=0\nY=0\nLength=10\nOrientation=1\n"
                                      "Pin\nDesignator=2\nName=B\nX=0\nY=-30\nLength=10\nOrientation=3\n"
                                      "Implementation\nModelName=RES\nModelType=SIM\nIsCurrent=True\n"
                                      "Parameter\nName=Spice Prefix\nText=R\n"
                                      "PowerObject\nText=GND\nX=0\nY=-40\n"
                                      "Wire\nX1=0\nY1=10\nX2=0\nY2=50\nNetLabel\nText=TOP\nX=0\nY=50\n";
  std::ofstream(dir_ / "notes.txt") << "x\n";
  TIntf<IProject> p;
  ASSERT_EQ(Workspace().OpenProject(Utf8ToWide((dir_ / "p.PrjPcb").string()), p.Put()), S_OK);
  p->AddSourceDocument(Utf8ToWide((dir_ / "a.SchDoc").string()));
  p->AddSourceDocument(Utf8ToWide((dir_ / "notes.txt").string()));
  int32_t count = 0;
  p->GetLogicalDocumentCount(count);
  ASSERT_EQ(count, 1);
  TIntf<IDocument> doc;
  p->GetLogicalDocument(0, doc.Put());
  TIntf<IComponent> r1;
  ASSERT_EQ(doc->GetComponent(0, r1.Put()), S_OK);
  TIntf<IComponentImplementation> impl;
  ASSERT_EQ(r1->GetImplementation(0, impl.Put()), S_OK);
  TIntf<IParameter> prefix;
  impl->GetParameter(0, prefix.Put());
  WideString text;
  prefix->GetValue(text);
  EXPECT_EQ(text, u"R");
  TIntf<IPin> pin;
  r1->GetPin(0, pin.Put());
  int32_t x = -1, y = -1;
  pin->GetLocation(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 10));
  // Two nets: the wired label at the top, the power object at the bottom.
  doc->GetNetCount(count);
  ASSERT_EQ(count, 2);
  TIntf<INet> net;
  pin->GetNet(net.Put());
  ASSERT_TRUE(net);
  net->GetNamedObjectCount(nlNetLabels, count);
  EXPECT_EQ(count, 1);
  r1->GetPin(1, pin.Put());
  pin->GetNet(net.Put());
  net->GetNamedObjectText(nlPowerObjects, 0, text);
  EXPECT_EQ(text, u"GND");

  ASSERT_EQ(doc->AddViolation(47, u"R1: Error in parameter 'Value'"), S_OK);
  EXPECT_NE(Read(dir_ / "messages.log").find("[Error]\tR1: Error in parameter 'Value'\tCompiler\t"), std::string::npos);
}

// A multi-part component compiles its placed part onto the nets: the other
// parts' pins, drawn at the same places, follow its own with their part
// numbers and connect to nothing. A sheet that names no parts shows part 1.
TEST_F(QuaystoneTest, OnlyThePlacedPartOfAComponentConnects) {
  std::ofstream(dir_ / "a.SchDoc") << "Component\nDesignator=U1\nCurrentPartId=2\n"
                                      "Pin\nDesignator=1\nName=A\nOwnerPartId=1\nX=0\nY=0\nLength=10\n"
                                      "Pin\nDesignator=1\nName=ANODE\nOwnerPartId=2\nX=0\nY=0\nLength=10\n"
                                      "Pin\nDesignator=9\nName=VCC\nX=0\nY=40\nLength=10\n"
                                      "NetLabel\nText=IN\nX=10\nY=0\n"
                                      "Component\nDesignator=R1\nPin\nDesignator=1\nName=1\nX=0\nY=80\nLength=10\n";
  TIntf<IProject> p;
  ASSERT_EQ(Workspace().OpenProject(Utf8ToWide((dir_ / "p.PrjPcb").string()), p.Put()), S_OK);
  p->AddSourceDocument(Utf8ToWide((dir_ / "a.SchDoc").string()));
  TIntf<IDocument> doc;
  ASSERT_EQ(p->GetLogicalDocument(0, doc.Put()), S_OK);
  struct TExpected {
    int component, pin;
    const char16_t* name;
    int32_t part;
    bool onNet;
  };
  const TExpected expected[] = {
      {0, 0, u"ANODE", 2, true}, {0, 1, u"VCC", 0, true}, {0, 2, u"A", 1, false}, {1, 0, u"1", 0, true}};
  const int32_t currentParts[] = {2, 1};
  for (int c = 0; c < 2; ++c) {
    TIntf<IComponent> component;
    ASSERT_EQ(doc->GetComponent(c, component.Put()), S_OK);
    int32_t part = 0, pins = 0;
    EXPECT_EQ(component->GetCurrentPartId(part), S_OK);
    EXPECT_EQ(part, currentParts[c]);
    component->GetPinCount(pins);
    EXPECT_EQ(pins, c == 0 ? 3 : 1);
  }
  for (const auto& e : expected) {
    TIntf<IComponent> component;
    doc->GetComponent(e.component, component.Put());
    TIntf<IPin> pin;
    ASSERT_EQ(component->GetPin(e.pin, pin.Put()), S_OK);
    WideString name;
    pin->GetName(name);
    int32_t part = -1;
    EXPECT_EQ(pin->GetOwnerPartId(part), S_OK);
    TIntf<INet> net;
    pin->GetNet(net.Put());
    EXPECT_EQ(name, e.name);
    EXPECT_EQ(part, e.part) << WideToUtf8(name);
    EXPECT_EQ(bool(net), e.onNet) << WideToUtf8(name);
  }
  // The placed ANODE takes the label; part 1's A at the same place does not.
  TIntf<IComponent> u1;
  doc->GetComponent(0, u1.Put());
  TIntf<IPin> anode;
  u1->GetPin(0, anode.Put());
  TIntf<INet> net;
  anode->GetNet(net.Put());
  int32_t onNet = 0;
  net->GetPinCount(onNet);
  EXPECT_EQ(onNet, 1);
}
