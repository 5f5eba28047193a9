// Characteristic-circuit builds and runs in process, over the schematic
// server, the peers from the engine folder (workspace, library server) and
// the test engine; the host client is a small fake that keeps the documents
// it was asked to open and close.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include "CharacteristicCircuitRuns.h"
#include "CharacteristicCircuits.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "ParameterData.h"
#include "SchServer.h"
#include "SchTextObjects.h"
#include "SimCommands.h"
#include "SimLookups.h"
#include "Simulator.h"
#include "SpiceText.h"
#include "TestText.h"
#include "WinMessageBox.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {

using FakeDocument = FakeServerDocument<>;

// Every document opened or closed, as "open KIND FILE" and "close FILE".
class DocumentClient : public FakeClient {
public:
  // Kept in call order, so the tests can check the whole sequence, or only its last entry, by
  // plain comparison.
  std::vector<std::string> documents;
  // The new fake document carries the file name, which is how CloseDocument can later tell which
  // file it was given.
  HRESULT OpenDocument(const WideString& kind, const WideString& file, bool, IServerDocument** out) override {
    documents.push_back("open " + WideToUtf8(kind) + " " + WideToUtf8(file));
    return ReturnIntf<IServerDocument>(TIntf<IServerDocument>(new FakeDocument(file)).Get(), out);
  }
  HRESULT CloseDocument(IServerDocument* document) override {
    WideString file;
    document->GetFileName(file);
    documents.push_back("close " + WideToUtf8(file));
    return S_OK;
  }
};

// RTLD_NOW resolves the functions at once, so a missing one fails here with the text of dlerror
// and not in the middle of a test. A failure is only an EXPECT: the caller still goes on with a
// null handle. The caller also owns the handle and has to load peers in the order they need each
// other.
void* LoadPeer(const char* file) {
  void* handle = dlopen((std::string(KESTRA_ENGINE_DIR "/") + file).c_str(), RTLD_NOW);
  EXPECT_NE(handle, nullptr) << dlerror();
  return handle;
}

// D1 is the line the builds rewrite: it stands between nodes 2 and 0 and names DMOD, whose own
// definition follows the models heading.
const char* kDiodeNetlist =
    "Diode characteristic\nV1 1 0 DC 0\nR1 1 2 1\nD1 2 0 DMOD\n.DC V1 0 1 0.01\n"
    "*Models and Subcircuits:\n.MODEL DMOD D\n.END\n";
// The definition is spread over a continuation line on purpose, so that a build has to join it
// before writing it out.
const char* kDiodeModels = "* switching diode\n.MODEL D1N4148 D(IS=2.52n RS=0.568\n+ N=1.752 BV=100)\n";

// The order of the text decides who owns a parameter. What stands in the head comes before the
// implementation and belongs to the component; Netlist and Spice Prefix come after it and belong
// to the model. Text that a caller appends to the result therefore also lands on the model.
std::string DiodeComponent(const std::string& head, const std::string& model = "D1N4148",
                           const std::string& netlist = "@DESIGNATOR %1 %2 @MODEL") {
  return head +
         "Pin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
         "Implementation\nModelName=" +
         model + "\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1),(2:2)\nDatafileLink0Entity=" + model +
         "\nDatafileLink0Location=diode.mdl\nDatafileLink0Kind=MDL\n"
         "Parameter\nName=Netlist\nText=" +
         netlist + "\nParameter\nName=Spice Prefix\nText=D\n";
}

class CircuitBuilds : public ::testing::Test {
protected:
  // The folder name joins the process id and the test name, so tests running side by side do not
  // share files. It is still emptied first, since an earlier run may have left one with the same
  // name.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("circuits_" + std::to_string(getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "diode");
    std::ofstream(dir_ / "diode/diode.nsx") << kDiodeNetlist;
    std::ofstream(dir_ / "diode.mdl") << kDiodeModels;
    std::ofstream(dir_ / "diodes.SchLib") << DiodeComponent("Component\nLibReference=D1N4148\nDesignator=D?\n");
    client_.namedModule = sch_.Get();
    SetClient(&client_);
    circuit_.Title = "Diode IV";
    circuit_.NetlistFileName = (dir_ / "diode/diode.nsx").string();
    circuit_.ModelType = "D";
    circuit_.ReplaceComponent = "D1";
    circuit_.NetlistTemplate = "@DESIGNATOR %1 %2 @MODEL";
    // Entries are split by a bar and read as designator, names, node. Pin 1 (A) goes to node 2 and
    // pin 2 (K) to node 0, so the template gives "D1 2 0" followed by the model name.
    circuit_.NetlistPinMap.SetText("1:A:2|2:K:0");
  }
  // The client is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture goes away.
  void TearDown() override {
    SetClient(nullptr);
    fs::remove_all(dir_);
  }
  // The second field is the symbol's name in the library and the third the model's name; they are
  // equal here, but a wrong one gives a different error for each. The last field, empty here,
  // leaves the source library unset.
  TLibraryModel Model() const { return {(dir_ / "diodes.SchLib").string(), "D1N4148", "D1N4148", ""}; }
  fs::path Temp() const { return dir_ / "diode/diode_tmp.nsx"; }

  fs::path dir_;
  DocumentClient client_;
  // Declared after client_, because it is constructed with the client's address and must be
  // destroyed before it.
  TIntf<TSchServerModule> sch_{new TSchServerModule(&client_)};
  TCharacteristicCircuit circuit_;
};

// Three things differ from kDiodeNetlist. D1 now names D1N4148, the library's definition is added
// right below the heading, and its continuation is joined with the plus sign turned into a space,
// hence the two spaces before N. The comment line of the model file is not taken over, and DMOD
// stays although nothing uses it now.
const char* kDiodeTemp =
    "Diode characteristic\nV1 1 0 DC 0\nR1 1 2 1\nD1 2 0 D1N4148\n.DC V1 0 1 0.01\n*Models and Subcircuits:\n"
    ".MODEL D1N4148 D(IS=2.52n RS=0.568  N=1.752 BV=100)\n.MODEL DMOD D\n.END\n";
}  // namespace

TEST_F(CircuitBuilds, LibraryModelAndSheetComponentGiveTheTemporaryNetlist) {
  std::string error;
  ASSERT_TRUE(BuildForLibraryPart(circuit_, Model(), 1, error, nullptr)) << error;
  EXPECT_EQ(Read(Temp()), kDiodeTemp);
  EXPECT_EQ(sch_->Server().DestroyedCount(), 1);  // the loaded component goes back

  // The same diode placed on a sheet: its copy is built and destroyed, the
  // placed component keeps its own designator.
  fs::remove(Temp());
  // This component has a designator of its own and no library reference, unlike the one in the
  // library file.
  std::ofstream(dir_ / "a.SchDoc") << DiodeComponent("Component\nDesignator=D5\n");
  auto sheet = ReadSchDocument((dir_ / "a.SchDoc").string());
  TIntf<ISch_BasicContainer> child;
  ASSERT_EQ(sheet->GetChild(0, child.Put()), S_OK);
  auto component = child.As<ISch_Component>();
  auto implementation = TCharacteristicCircuit::FindSimImplementation("D1N4148", component.Get());
  ASSERT_TRUE(implementation);
  ASSERT_TRUE(BuildForComponent(circuit_, component.Get(), implementation.Get(), error, nullptr, 1)) << error;
  // The text is the same as before: the instance is written as D1, taken from ReplaceComponent,
  // and not as D5 from the sheet.
  EXPECT_EQ(Read(Temp()), kDiodeTemp);
  EXPECT_EQ(sch_->Server().DestroyedCount(), 2);
  WideString designator;
  component->GetDesignatorText(designator);
  EXPECT_EQ(designator, u"D5");
}

TEST_F(CircuitBuilds, FailedBuildsSayWhyAndWriteNothing) {
  struct Case {
    const char *pinMap, *replace, *models, *error;
  };
  // Each row spoils one input and leaves the others good, so the error can only come from that
  // one. In the first, the map has no entry for pin 2; in the third, the right name is found but
  // is an NPN where the circuit wants a D; in the last, the file defines only another model.
  const Case cases[] = {
      {"1:A:2", "D1", kDiodeModels, "Error resolving pin mapping"},
      {"1:Z:2|2:K:0", "D1", kDiodeModels, "No pin named Z"},
      {"1:A:2|2:K:0", "D1", ".MODEL D1N4148 NPN(IS=1e-14)\n", "Model of wrong type"},
      {"1:A:2|2:K:0", "D9", kDiodeModels, "Old instance not found"},
      {"1:A:2|2:K:0", "D1", ".MODEL D1N914 D\n", "Failed to find model"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::ofstream(dir_ / "diode.mdl") << c.models;
    // A copy is changed, so one case's pin map and designator do not reach the next case or the
    // checks after the loop.
    TCharacteristicCircuit circuit = circuit_;
    circuit.NetlistPinMap.SetText(c.pinMap);
    circuit.ReplaceComponent = c.replace;
    std::string error;
    EXPECT_FALSE(BuildForLibraryPart(circuit, Model(), 1, error, nullptr));
    EXPECT_EQ(error, c.error);
    // A build that fails must leave no temporary netlist behind, since a later run would take it
    // for a good one.
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_EQ(Read(dir_ / "diode/diode.nsx"), kDiodeNetlist);
  }
  std::string error;
  // The symbol exists but has no model called OTHER. The call below names a symbol that is not in
  // the library, which is reported as a different error.
  EXPECT_FALSE(BuildForLibraryPart(circuit_, {Model().SchLibrary, "D1N4148", "OTHER", ""}, 1, error, nullptr));
  EXPECT_EQ(error, "New model implementation not found");
  EXPECT_FALSE(BuildForLibraryPart(circuit_, {Model().SchLibrary, "NOSUCH", "D1N4148", ""}, 1, error, nullptr));
  EXPECT_EQ(error, "New symbol not found");
}

TEST_F(CircuitBuilds, RunsOpenTheDataDocumentAndCloseItAgain) {
  void* workspace = LoadPeer("Quaystone.so");
  void* kestra = LoadPeer("Kestra.so");  // the test engine binds its progress calls
  void* engine = LoadPeer("Pellar.so");
  BindEngineEntries();
  ASSERT_TRUE(IsEngineBound());
  struct Case {
    int32_t status;
    bool ok;
    const char* error;
  };
  // An interrupted run and one with warnings count as good and give no error text; the other two
  // fail, each with its own message.
  const Case cases[] = {{rsInterrupted, true, ""},
                        {rsWarnings, true, ""},
                        {rsNoNetlist, false, "Pellar could not locate the netlist file"},
                        {rsErrors, false, "Pellar simulation errors occurred"}};
  const std::string sdf = (dir_ / "diode/diode_tmp.sdf").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The test engine takes its result from the status line, which is a comment in netlist terms.
    // The file is written straight to the temporary name because the run reads that one and no
    // build comes before it.
    std::ofstream(Temp()) << "t\n*# status " << c.status << "\n.END\n";
    client_.documents.clear();
    // Text is put in beforehand to show that a good run clears it.
    std::string error = "left over";
    EXPECT_EQ(SimulateCharacteristicCircuit(circuit_, error), c.ok);
    EXPECT_EQ(error, c.error);
    // The data document is opened and closed again in every case, also when the run fails.
    EXPECT_EQ(client_.documents, (std::vector<std::string>{"open SimData " + sdf, "close " + sdf}));
    EXPECT_FALSE(RunFlags().IsSimulationRunning);
  }
  // The flag is shared by the whole process. Setting it by hand stands in for a run in progress,
  // and it must be cleared again or later runs would be refused too.
  RunFlags().IsSimulationRunning = true;
  std::string error;
  EXPECT_FALSE(SimulateCharacteristicCircuit(circuit_, error));
  EXPECT_EQ(error, "A simulation is running");
  RunFlags().IsSimulationRunning = false;
  // The engine is let go before the peers it binds to are unloaded.
  FreeEngineLibrary();  // drops the reference taken above
  dlclose(kestra);
  dlclose(workspace);
  (void)engine;
}

TEST_F(CircuitBuilds, LibraryReportRunsEveryFittingCircuitUntilEscape) {
  void* workspace = LoadPeer("Quaystone.so");
  void* kestra = LoadPeer("Kestra.so");
  void* engine = LoadPeer("Pellar.so");
  void* ravelin = LoadPeer("Ravelin.so");
  // The cast is not checked by anything: the signature written here has to match the exported
  // function exactly.
  auto factory = reinterpret_cast<int32_t (*)(IClient*, IServerModule**)>(dlsym(ravelin, "ServerFactory"));
  ASSERT_NE(factory, nullptr);
  TIntf<IServerModule> library;
  ASSERT_EQ(factory(&client_, library.Put()), S_OK);
  BindEngineEntries();
  // The diode has a second model that no circuit fits (three pins); the
  // resistor has no model at all. The circuit's run warns and fails.
  std::ofstream(dir_ / "diodes.SchLib") << DiodeComponent("Component\nLibReference=D1N4148\nDesignator=D?\n") +
                                               "Implementation\nModelName=D1N914\nModelType=SIM\nPortMap=(1:1),(2:2)\n"
                                               "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 %3 @MODEL\n"
                                               "Component\nLibReference=RES\nDesignator=R?\n";
  // The message and status lines are part of the circuit's netlist, so they are carried into the
  // temporary one and act on the run. There is no models heading here; the .END line is enough for
  // the build to place the model.
  std::ofstream(dir_ / "diode/diode.nsx")
      << "Diode characteristic\n*# message [Warning] tiny step\n*# status " << rsErrors << "\nD1 2 0 DMOD\n.END\n";
  // Two entries, which is where the totals in the progress text and in the abort message come
  // from.
  std::ofstream(dir_ / "lib.IntLib") << "Component=diodes.SchLib|D1N4148\nComponent=diodes.SchLib|RES\n";
  TCharacteristicCircuitManager manager((dir_ / "Oculon.ini").string());
  manager.Add(circuit_.Clone());
  auto npn = circuit_.Clone();
  // Same title but another model type. If this circuit were run for the diode as well, its lines
  // would show up a second time in the report.
  npn->ModelType = "NPN";
  manager.Add(std::move(npn));
  std::vector<std::string> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  // The report is put together from pieces because the aborted one below shares them: the heading,
  // the diode's section and the closing list of models without a circuit.
  const std::string lib = (dir_ / "lib.IntLib").string(), head = "Simulation model report for: " + lib + "\n",
                    rule = std::string(50, '-') + "\n",
                    diode = rule + "D1N4148 part 1 of 1 - D1N4148\n\nDiode IV - Workspace message - tiny step\n" +
                            "Diode IV - Pellar simulation errors occurred\n",
                    noCircuits = rule + "No compatible circuits found for 1 models :\n\nD1N4148 - D1N914\n";
  manager.BatchReport(lib, 0, nullptr);
  EXPECT_EQ(Read(dir_ / "lib.txt"),
            head + diode + rule + "No Simulation models found for 1 components :\n\nRES\n" + noCircuits);
  // The report is opened last and left open for the user, so no close entry follows it.
  EXPECT_EQ(client_.documents.back(), "open Text " + (dir_ / "lib.txt").string());
  EXPECT_TRUE(boxes.empty());
  // The progress text counts components, not models: the diode's two models do not raise the
  // total.
  const std::pair<int, std::u16string> second{3, u"Comp 2 of 2   (ESC to abort)"};
  EXPECT_NE(std::find(client_.bar.calls.begin(), client_.bar.calls.end(), second), client_.bar.calls.end());

  // Escape after the first component: the second is never looked at, the
  // closing lists are still written.
  SetKeyDownForTest(VK_ESCAPE, true);
  // The key counts as held during the whole call, yet the first component is finished before it is
  // acted on. RES is missing from the report since it was never reached, while D1N914 is listed
  // because it belongs to the diode.
  manager.BatchReport(lib, 0, nullptr);
  SetKeyDownForTest(VK_ESCAPE, false);
  const std::string aborted = "Report aborted... Only 1 of 2 components processed.";
  EXPECT_EQ(Read(dir_ / "lib.txt"), head + diode + aborted + "\n" + noCircuits);
  EXPECT_EQ(boxes, std::vector<std::string>{aborted});

  boxes.clear();
  // Another report kind is turned down with a message box. The list was emptied first, so this box
  // is the only one in it.
  manager.BatchReport(lib, 1, nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{"Only text report is currently supported"});
  // The provider refers to the local list of boxes and must be removed before that list goes out
  // of scope.
  SetMessageBoxProvider(nullptr);
  FreeEngineLibrary();
  // The module's code lives in the loaded library, so its last reference has to go before dlclose;
  // a later release would call into unmapped memory.
  library.Reset();
  dlclose(ravelin);
  dlclose(kestra);
  dlclose(workspace);
  (void)engine;
}

TEST_F(CircuitBuilds, ProjectNetlistComesFromTheProjectsOutput) {
  void* workspace = LoadPeer("Quaystone.so");
  struct Case {
    const char *project, *netlist;
    bool exists;
  };
  // Document paths are relative to the project's folder. The first names a netlist that is there,
  // the second one that was never written, and the third project has no netlist document at all.
  const Case cases[] = {{"[Document1]\nDocumentPath=diode/diode.nsx\n", "diode.nsx", true},
                        {"[Document1]\nDocumentPath=diode/other.nsx\n", "other.nsx", false},
                        {"[Document1]\nDocumentPath=a.SchDoc\n", "", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    // Each case gets a project file of its own, so nothing read for an earlier one can answer for
    // it.
    const fs::path project = dir_ / ("p" + std::to_string(n++) + ".PrjPcb");
    std::ofstream(project) << c.project;
    circuit_.ProjectFileName = project.string();
    client_.documents.clear();
    EXPECT_EQ(ProjectNetlistExists(circuit_), c.exists);
    ASSERT_EQ(client_.documents.size(), 2u);  // opened here, so closed again
    EXPECT_EQ(client_.documents[1], "close " + project.string());
  }
  // A project file that is not there gives false as well, and no error is raised.
  circuit_.ProjectFileName = (dir_ / "missing.PrjPcb").string();
  EXPECT_FALSE(ProjectNetlistExists(circuit_));
  dlclose(workspace);
}

TEST_F(CircuitBuilds, IntegratedLibraryLocatesAModelItsLinkMisses) {
  void* ravelin = LoadPeer("Ravelin.so");
  auto factory = reinterpret_cast<int32_t (*)(IClient*, IServerModule**)>(dlsym(ravelin, "ServerFactory"));
  ASSERT_NE(factory, nullptr);
  TIntf<IServerModule> library;
  ASSERT_EQ(factory(&client_, library.Put()), S_OK);
  fs::create_directories(dir_ / "lib");
  // The model's link points at this file. With it gone, only the copy in the integrated library's
  // folder can satisfy the build.
  fs::remove(dir_ / "diode.mdl");
  std::ofstream(dir_ / "lib/D1N4148.mdl") << kDiodeModels;
  // The component path is relative to the folder of the integrated library, hence the step up to
  // the fixture folder.
  std::ofstream(dir_ / "lib/lib.IntLib") << "Component=../diodes.SchLib|D1N4148\n";
  TLibraryModel model = Model();
  auto component = TCharacteristicCircuit::LoadLibraryComponent(model);
  ASSERT_TRUE(component);
  auto implementation = TCharacteristicCircuit::FindSimImplementation("D1N4148", component.Get());
  ASSERT_TRUE(implementation);
  // Without a source library the answer is the link's own location, even though no file is there.
  EXPECT_EQ(circuit_.GetModelFileLocation(model, implementation.Get()), (dir_ / "diode.mdl").string());
  model.SourceLibrary = (dir_ / "lib/lib.IntLib").string();
  // With one, the file named after the model beside the integrated library is found instead.
  EXPECT_EQ(circuit_.GetModelFileLocation(model, implementation.Get()), (dir_ / "lib/D1N4148.mdl").string());
  std::string error;
  EXPECT_TRUE(BuildForLibraryPart(circuit_, model, 1, error, nullptr)) << error;
  component.Reset();
  library.Reset();
  dlclose(ravelin);
}

TEST_F(CircuitBuilds, LibraryModelLookupsAnswerTheModelAndItsOwner) {
  // Manufacturer is part of the head and so the component's; Excluded Parts is appended behind the
  // implementation and so the model's.
  std::ofstream(dir_ / "diodes.SchLib") << DiodeComponent(
                                               "Component\nLibReference=D1N4148\nDesignator=D?\n"
                                               "Parameter\nName=Manufacturer\nText=Acme\n")
                                        << "Parameter\nName=Excluded Parts\nText=2, 4\n";
  auto owner = TCharacteristicCircuit::LoadLibraryComponent(Model());
  ASSERT_TRUE(owner);
  auto model = TCharacteristicCircuit::FindSimImplementation("D1N4148", owner.Get());
  ASSERT_TRUE(model);
  // The text stays empty when the parameter is missing, so a failed lookup shows as a plain
  // mismatch and not as a crash.
  auto parameterText = [](const TIntf<ISch_Parameter>& p) {
    WideString text;
    if (p) p->GetText(text);
    return WideToUtf8(text);
  };
  // Parameter names are matched without regard to case.
  EXPECT_EQ(parameterText(FindModelParameter(model.Get(), "spice prefix")), "D");
  EXPECT_FALSE(FindModelParameter(model.Get(), "Manufacturer"));  // the owner's, not the model's
  EXPECT_EQ(parameterText(FindModelOwnerParameter(owner.Get(), "MANUFACTURER")), "Acme");
  EXPECT_FALSE(FindModelOwnerParameter(owner.Get(), "Spice Prefix"));
  EXPECT_EQ(GetModelSpicePrefix(model.Get()), "D");
  // The old text has to be gone after a successful call, which is checked below.
  std::string error = "stale", designator;
  GetModelSpiceDesignator(model.Get(), error, designator);
  EXPECT_EQ(designator, "D<designation>");
  EXPECT_EQ(error, "");
  // The list "2, 4" is read as single part numbers with the blank ignored; part 3 between them
  // stays included.
  for (auto [part, excluded] : {std::pair{0, false}, {1, false}, {2, true}, {3, false}, {4, true}})
    EXPECT_EQ(IsModelPartExcluded(model.Get(), part), excluded) << part;

  auto pinDesignator = [](const TIntf<ISch_Pin>& pin) {
    WideString text;
    if (pin) pin->GetDesignator(text);
    return WideToUtf8(text);
  };
  EXPECT_EQ(pinDesignator(FindModelPinByPortMap(owner.Get(), model.Get(), "2")), "2");
  EXPECT_FALSE(FindModelPinByPortMap(owner.Get(), model.Get(), "3"));
  TParameterDataList map;
  // A map passed in takes the place of the model's own. Each pair is component pin, then model
  // pin: for model pin 1 the first pair leads to pin 9, which does not exist, so the second
  // answers with pin 2. The model's own map would have given pin 1.
  map.AddValue("Port Map", "(9:1),(2:1)");  // the pair naming a missing pin is passed over
  EXPECT_EQ(pinDesignator(FindModelPinByPortMap(owner.Get(), model.Get(), "1", &map)), "2");

  // A missing model or owner answers nothing.
  EXPECT_FALSE(FindModelParameter(nullptr, "Spice Prefix"));
  EXPECT_FALSE(FindModelOwnerParameter(nullptr, "Manufacturer"));
  EXPECT_EQ(GetModelSpicePrefix(nullptr), "");
  // Both outputs are written even without a model: the designator becomes the placeholder and the
  // error says why.
  GetModelSpiceDesignator(nullptr, error, designator);
  EXPECT_EQ(designator, kDesignatorPlaceholder);
  EXPECT_EQ(error, kNoSpicePrefixError);
  EXPECT_FALSE(IsModelPartExcluded(nullptr, 2));
  EXPECT_FALSE(FindModelPinByPortMap(nullptr, model.Get(), "1"));
  EXPECT_FALSE(FindModelPinByPortMap(owner.Get(), nullptr, "1"));
}

TEST_F(CircuitBuilds, ModelFileLinesReadFromTheStartWhereverTheFileStands) {
  // The blank line at the end counts as a line, so this file has three lines, as many as
  // diode.mdl.
  std::ofstream(dir_ / "crlf.mdl", std::ios::binary) << "* switching diode\r\n.MODEL D1N4148 D(IS=2.52n)\r\n\r\n";
  for (const char* file : {"diode.mdl", "crlf.mdl"}) {
    std::ifstream is(dir_ / file);
    std::string first;
    std::getline(is, first);
    is.ignore(1000);  // at the end, and failed
    TStringList lines;
    lines.Add("kept");
    // One line has been taken and the rest skipped, so the stream stands at its end. All three
    // lines must still arrive, added behind what the list already holds.
    ReadTextLines(is, lines);
    ASSERT_EQ(lines.Count(), 4) << file;
    EXPECT_EQ(lines.Strings(0), "kept");
    EXPECT_EQ(lines.Strings(1), "* switching diode") << file;
    EXPECT_EQ(FindModelDefinitionLine(lines, "D1N4148"), 2) << file;
  }
}
