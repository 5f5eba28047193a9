// The characteristic-circuit page in process, opened the way a model
// preview opens it: the circuit manager runs the host's preference process,
// whose stand-in here makes the page, adds the subject's pin names and
// applies. The workspace peer compiles the circuit's project.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "CharCircuitsFixture.h"
#include "CharacteristicCircuits.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "SchTextObjects.h"
#include "SettingsPaths.h"
#include "SimPrefsForm_CharacteristicCircuits.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
// Holds the circuit it was given and reads it again whenever it is handed
// another, so that a circuit freed while the view still held it is caught.
class RecordingPreview : public ICharacteristicCircuitPreview {
public:
  explicit RecordingPreview(std::vector<std::string>& seen) : seen_(seen) {}
  void SetCircuit(TCharacteristicCircuit* circuit) override {
    if (held_) seen_.push_back(held_->NetlistPinMap.GetText());
    held_ = circuit;
  }
  void SetVisible(bool) override {}

private:
  std::vector<std::string>& seen_;
  TCharacteristicCircuit* held_ = nullptr;
};

// A host whose preference process is the test's own, with document kinds by extension.
class PageClient : public FakeClient, public IProcessLauncher {
public:
  std::function<void()> page;
  std::vector<std::string> processes;
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (iid == IProcessLauncher::IID && out) {
      *out = static_cast<IProcessLauncher*>(this);
      return S_OK;
    }
    return FakeClient::QueryInterface(iid, out);
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT RunProcess(const char* process, char* parameters, int32_t size, IServerView*) override {
    processes.push_back(std::string(process) + " " + parameters + " " + std::to_string(size));
    if (page) page();
    return S_OK;
  }
  HRESULT GetDocumentKind(const WideString& f, WideString& k) override {
    const std::string ext = UpperCase(ExtractFileExt(WideToUtf8(f)));
    k = ext == ".SCHDOC" ? u"SCH" : ext == ".NSX" ? u"NSX" : ext == ".PRJPCB" ? u"PCBPROJECT" : u"UNKNOWN";
    return S_OK;
  }
};
}  // namespace

TEST(CharCircuitsPageInProcess, SubjectPinNamesAreAddedAndApplyingHandsTheViewItsCircuitFirst) {
  const fs::path dir = fs::temp_directory_path() / ("ccpage_inproc_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "diode");
  std::ofstream(dir / "diode/diode.PrjPcb") << "[Document1]\nDocumentPath=diode.SchDoc\n";
  std::ofstream(dir / "diode/diode.SchDoc") << kCharCircuitsSheet;
  std::ofstream(dir / "diode/diode.mdl") << ".MODEL D1N4148 D(IS=2.52n)\n";
  // The model under preview names its pins otherwise, on another sheet.
  std::ofstream(dir / "subject.SchDoc") << "Component\nDesignator=D7\nPin\nDesignator=1\nName=ANODE\n"
                                           "Pin\nDesignator=2\nName=CATHODE\n"
                                           "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\n"
                                           "PortMap=(1:1),(2:2)\n";
  void* workspace = dlopen(KESTRA_ENGINE_DIR "/Quaystone.so", RTLD_NOW);
  ASSERT_NE(workspace, nullptr) << dlerror();
  PageClient client;
  SetClient(&client);
  auto sheet = ReadSchDocument((dir / "subject.SchDoc").string());
  TIntf<ISch_BasicContainer> child;
  ASSERT_EQ(sheet->GetChild(0, child.Put()), S_OK);
  auto subject = child.As<ISch_Component>();
  auto implementation = TCharacteristicCircuit::FindSimImplementation("D1N4148", subject.Get());
  ASSERT_TRUE(implementation);

  auto& manager = GetCharacteristicCircuitManager();
  const int before = manager.Count();
  auto owned = std::make_unique<TCharacteristicCircuit>();
  TCharacteristicCircuit* circuit = owned.get();
  circuit->ProjectFileName = (dir / "diode/diode.PrjPcb").string();
  circuit->SchFileName = "diode.SchDoc";
  circuit->ReplaceComponent = "D1";
  circuit->ModelType = "D";
  circuit->SpicePrefix = "D";
  circuit->NetlistTemplate = "@DESIGNATOR %1 %2 @MODEL";
  circuit->NetlistPinMap.SetText("1:A:N2|2:K:0|3:T:NC");
  manager.Add(std::move(owned));

  std::vector<std::string> seen;
  SetCharacteristicCircuitPreviewFactory([&](TWinControl*) { return std::make_unique<RecordingPreview>(seen); });
  std::string grid, stored;
  bool subjectSet = false;
  client.page = [&] {
    const auto& s = CharacteristicCircuitSubject();
    subjectSet = s.Circuit == circuit && s.Component.Get() == subject.Get() && !s.HasModel;
    TSimPrefsForm_CharacteristicCircuits page(nullptr);
    ASSERT_EQ(page.LoadFromPreferences(), S_OK);
    ASSERT_EQ(page.CurrentRow() ? page.CurrentRow()->Circuit() : nullptr, circuit);
    page.Button_AddSchPinsFromCurrentPartClick(nullptr);
    grid = page.GridPinMapText();
    bool modified = false;
    page.GetModified(modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(page.SaveToPreferences(), S_OK);
    stored = circuit->NetlistPinMap.GetText();
    // The defaults leave no current row, and Remove then does nothing.
    EXPECT_EQ(page.SetDefaults(), S_OK);
    EXPECT_EQ(page.CurrentRow(), nullptr);
    page.Button_RemoveClick(nullptr);
    EXPECT_EQ(manager.Count(), before + 1);
  };
  manager.ShowPreferencesForComponent(circuit, "", subject.Get(), implementation.Get());

  EXPECT_EQ(client.processes,
            std::vector<std::string>{"Client:SetupPreferences Server=Sim|PageName=CharCircuits 1024"});
  EXPECT_TRUE(subjectSet);
  EXPECT_EQ(CharacteristicCircuitSubject().Circuit, nullptr);  // cleared once the dialog closed
  EXPECT_FALSE(CharacteristicCircuitSubject().Component);
  EXPECT_EQ(grid, "1:A:ANODE:N2|2:CATHODE:K:0|3:T:NC");
  EXPECT_EQ(stored, grid);
  // What the view held, read as it was handed the next: the circuit when the
  // edit made the copy, the copy (still whole) when applying handed it the
  // circuit the copy went into, and that circuit when the page closed.
  EXPECT_EQ(seen, (std::vector<std::string>{"1:A:N2|2:K:0|3:T:NC", grid, grid}));
  const std::string store = GetOculonFolder() + "Oculon.ini";
  EXPECT_TRUE(FileExists(store));

  SetCharacteristicCircuitPreviewFactory(nullptr);
  while (manager.Count() > before) manager.Remove(manager.Items(manager.Count() - 1));
  fs::remove(store);
  for (const std::string& folder : {GetOculonFolder(), GetLibraryFolder() + "Sim/", GetLibraryFolder()}) {
    std::error_code notEmpty;
    fs::remove(folder, notEmpty);  // only what the apply made
  }
  SetClient(nullptr);
  subject.Reset();
  implementation.Reset();
  sheet.Reset();
  dlclose(workspace);
  fs::remove_all(dir);
}

// The reference node is the one the project's netlist output names when it
// is set up one way only; otherwise, and when it names none, "GND".
TEST(CharCircuitsPageInProcess, TheReferenceNodeComesFromTheNetlistOutputsOnlyOptionSet) {
  const fs::path dir = fs::temp_directory_path() / ("ccpage_refnode_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  void* workspace = dlopen(KESTRA_ENGINE_DIR "/Quaystone.so", RTLD_NOW);
  ASSERT_NE(workspace, nullptr) << dlerror();
  auto set = [](int n, const char* kind, const char* parameters) {
    return "[OptionSet" + std::to_string(n) + "]\nKind=" + kind + "\nParameters=" + parameters + "\n";
  };
  const struct {
    std::string optionSets, node;
  } cases[] = {
      {"", "GND"},
      {set(1, "KestraNetlist", "OPTION_Other=1|OPTION_SpiceRefNode=VSS"), "VSS"},
      {set(1, "OtherNetlist", "OPTION_SpiceRefNode=AGND") + set(2, "kestranetlist", "OPTION_SpiceRefNode=VSS"), "VSS"},
      {set(1, "KestraNetlist", "OPTION_SpiceRefNode=VSS") + set(2, "KestraNetlist", "OPTION_SpiceRefNode=VEE"), "GND"},
      {set(1, "KestraNetlist", "OPTION_Other=1"), "GND"},
      {set(1, "KestraNetlist", "OPTION_SpiceRefNode="), "GND"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path project = dir / ("p" + std::to_string(++n) + ".PrjPcb");
    std::ofstream(project) << "[Document1]\nDocumentPath=diode.SchDoc\n" << c.optionSets;
    TCharacteristicCircuit circuit;
    circuit.ProjectFileName = project.string();
    TCircuitInfo row(&circuit);
    EXPECT_EQ(row.SpiceReferenceNode(), c.node) << c.optionSets;
  }
  dlclose(workspace);
  fs::remove_all(dir);
}
