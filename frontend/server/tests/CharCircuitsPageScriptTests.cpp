// The characteristic-circuit preference page, whole road: halvard runs from
// a program folder of the test's own, whose library folder holds the store
// and a diode circuit (project, sheet, netlist, model), and a script drives
// the page.
#include <gtest/gtest.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "CharCircuitsFixture.h"
#include "HostRunFixture.h"
#include "IniFiles.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {
class CharCircuitsPage : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("ccpage");
    bin_ = dir_ / "bin";
    store_ = bin_ / "Library/Sim/Oculon";
    fs::create_directories(store_);
    for (const auto& e : fs::directory_iterator(KESTRA_ENGINE_DIR)) fs::copy(e.path(), bin_ / e.path().filename());
    Circuit("diode", true);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A circuit project below the store: the sheet, and the netlist when asked.
  void Circuit(const std::string& folder, bool withNetlist) {
    const fs::path at = store_ / folder;
    fs::create_directories(at);
    std::ofstream(at / "diode.PrjPcb") << "[Document1]\nDocumentPath=diode.SchDoc\n"
                                       << (withNetlist ? "[Document2]\nDocumentPath=diode.nsx\n" : "");
    std::ofstream(at / "diode.SchDoc") << kCharCircuitsSheet;
    std::ofstream(at / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n)\n";
    if (withNetlist) std::ofstream(at / "diode.nsx") << "Diode\nD1 N2 0 DMOD\n*Models and Subcircuits:\n.END\n";
  }
  void Store(const std::string& text) { std::ofstream(store_ / "Oculon.ini") << text; }
  static std::string Section(int n, const std::string& folder, const std::string& extra = "",
                             const std::string& pinMap = "1:A:N2|2:K:0|3:T:NC") {
    return "[CharacteristicCircuit" + std::to_string(n) + "]\nTitle=Diode " + folder +
           "\nModelType=D\nSpicePrefix=D\n" + "ProjectFileName=" + folder +
           "\\diode.PrjPcb\nNetlistFileName=" + folder + "\\diode.nsx\n" +
           "SchFileName=diode.SchDoc\nReplaceComponent=D1\nNetlistTemplate=@DESIGNATOR %1 %2 @MODEL\n" +
           "NetlistPinMap=" + pinMap + "\n" + extra;
  }
  RunResult RunPage(const std::string& script) {
    std::ofstream(dir_ / "page.hscript") << "load " << bin_.string() << "/Kestra.so\n"
                                         << "run Client:SetupPreferences Server=SIM|PageName=CharCircuits\n"
                                         << script;
    return RunHost(
        "cd " + dir_.string() + " && XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + (bin_ / "halvard").string(),
        dir_, "--script " + (dir_ / "page.hscript").string());
  }
  std::string StoreValue(int n, const char* key) const {
    TMemIniFile ini((store_ / "Oculon.ini").string());
    return ini.ReadString("CharacteristicCircuit" + std::to_string(n), key, "<none>");
  }
  // A control's rectangle on the screen as the snapshot lists it.
  static std::array<int, 4> SnapRect(const std::string& snap, const std::string& name) {
    std::array<int, 4> r{0, 0, 0, 0};
    const size_t at = snap.find("\n" + name + " ");
    if (at == std::string::npos) return r;
    std::istringstream line(snap.substr(at + 1, snap.find('\n', at + 1) - at - 1));
    std::string word, klass, rect;
    line >> word >> klass >> rect;
    std::sscanf(rect.c_str(), "%d,%d,%d,%d", &r[0], &r[1], &r[2], &r[3]);
    return r;
  }
  // Each label's measured text ends before its control and lies within its rows.
  static void ExpectLabelsClear(const std::string& snap) {
    for (const char* field :
         {"ProjectFileName", "SchematicFileName", "Designator", "Title", "Netlist", "DeviceFunction"}) {
      const auto label = SnapRect(snap, std::string("Label_") + field);
      const auto control =
          SnapRect(snap, std::string(field == std::string("SchematicFileName") || field == std::string("Designator")
                                         ? "ComboBox_"
                                         : "Edit_") +
                             field);
      EXPECT_GT(label[2], label[0]) << field;
      EXPECT_LT(label[2], control[0]) << field << "\n" << snap;
      EXPECT_GE(label[1], control[1] - 2) << field;
      EXPECT_LE(label[3], control[3] + 2) << field;
    }
  }
  fs::path dir_, bin_, store_;
};

const char* const kCaption = "Preferences/TreeList_Circuits.FocusedText";
const char* const kPinMap = "Preferences/TreeList_NetlistPinMap.RowTexts";
}  // namespace

// The stored circuit shows in its key's list; a row added and pointed at a
// project, its schematic and component gets the default pin map, and OK
// writes it after the first with its project relative to the store.
TEST_F(CharCircuitsPage, AddedRowTakesTheDefaultPinMapAndOkStoresIt) {
  Store(Section(0, "diode"));
  Circuit("second", true);
  auto r = RunPage(std::string("snap Preferences charcircuits.png\n") +
                   "expect Preferences/ComboBox_ProjectDeviceFunction.Text D\n" +
                   "expect Preferences/CollapseSection_Symbol.Collapsed True\n" + "expect " + kCaption +
                   " diode/diode.PrjPcb\n" + "expect Preferences/Edit_Netlist.Text diode.nsx\n" + "expect " + kPinMap +
                   " 1,A,N2;2,K,0;3,T,\n" + "click Preferences/Button_Add\n" + "expect " + kCaption + " *\n" +
                   "click Preferences/Edit_ProjectFileName\n" + "type " + (store_ / "second/diode.PrjPcb").string() +
                   "\n" + "expect Preferences/ComboBox_SchematicFileName.Text diode.SchDoc\n" +
                   "select Preferences/ComboBox_Designator D1\n" + "expect " + kPinMap + " 1,A,N2;2,K,0;3,T,\n" +
                   "expect " + kCaption + " second/diode.PrjPcb*\n" + "snap Preferences charcircuits_added.png\n" +
                   "click Preferences/Button_OK\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  for (const char* png : {"charcircuits.png", "charcircuits_added.png"})
    fs::copy_file(dir_ / png, png, fs::copy_options::overwrite_existing);
  const std::string snap = Read(dir_ / "charcircuits.png.txt");
  for (const char* name :
       {"ComboBox_ProjectDeviceFunction", "TreeList_Circuits", "Button_Add", "Button_Remove", "Edit_ProjectFileName",
        "ComboBox_SchematicFileName", "ComboBox_Designator", "Edit_Title", "Edit_Netlist", "Button_GenerateNetlist",
        "Edit_DeviceFunction", "TreeList_NetlistPinMap", "Button_DefaultPinMap", "Panel_ModelPainter"})
    EXPECT_NE(snap.find("\n" + std::string(name) + " "), std::string::npos) << name << "\n" << snap;
  ExpectLabelsClear(snap);
  EXPECT_EQ(StoreValue(1, "ProjectFileName"), "second/diode.PrjPcb");
  EXPECT_EQ(StoreValue(1, "NetlistFileName"), "second/diode.nsx");
  EXPECT_EQ(StoreValue(1, "NetlistPinMap"), "1:A:N2|2:K:0|3:T:NC");
  EXPECT_EQ(StoreValue(1, "ModelType"), "D");
  EXPECT_EQ(StoreValue(1, "ReplaceComponent"), "D1");
  EXPECT_EQ(StoreValue(0, "Title"), "Diode diode");
}

// Removing takes the row after, else the one before, else none; a change
// made and taken back loses its mark; OK then empties the store.
TEST_F(CharCircuitsPage, RemovingMovesTheCurrentRowAndChangesBackLoseTheirMark) {
  for (const char* folder : {"a", "b", "c"}) Circuit(folder, true);
  Store(Section(0, "b") + Section(1, "a") + Section(2, "c"));
  auto caption = [](const std::string& text) { return std::string("expect ") + kCaption + " " + text + "\n"; };
  auto r = RunPage(caption("a/diode.PrjPcb") + "click Preferences/Edit_Title\ntype x\n" + caption("a/diode.PrjPcb*") +
                   "key Backspace\n" + caption("a/diode.PrjPcb") + "select Preferences/TreeList_Circuits 1,0\n" +
                   caption("b/diode.PrjPcb") + "click Preferences/Button_Remove\n" + caption("c/diode.PrjPcb") +
                   "click Preferences/Button_Remove\n" + caption("a/diode.PrjPcb") +
                   "click Preferences/Button_Remove\n" + caption("") +
                   "expect Preferences/Edit_Title.Text \n"
                   "expect Preferences/Button_Remove.Enabled False\n"
                   "click Preferences/Button_OK\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_EQ(StoreValue(0, "Title"), "<none>");
}

// A netlist the project cannot make is an error box; a name holding the
// map's separators is refused and the cell keeps its value; the defaults
// clear the list and the details; Cancel keeps the store as it was.
TEST_F(CharCircuitsPage, FailedRegenerationAndRefusedNamesKeepTheRow) {
  Circuit("nonet", false);
  Store(Section(0, "nonet"));
  const std::string before = Read(store_ / "Oculon.ini");
  auto r = RunPage(
      std::string("click Preferences/Button_GenerateNetlist\n") + "expect-box error \"Netlist generation failed!\"\n" +
      "cell Preferences/TreeList_NetlistPinMap 0 1 A:B\n" +
      "expect-box error \"A pin name cannot contain ':' or '|'\"\n" + "expect " + kPinMap + " 1,A,N2;2,K,0;3,T,\n" +
      "cell Preferences/TreeList_NetlistPinMap 0 1 ANODE\n" + "expect " + kPinMap + " 1,ANODE,N2;2,K,0;3,T,\n" +
      "expect " + kCaption + " nonet/diode.PrjPcb*\n" + "click Preferences/Button_Defaults\n" + "expect " + kCaption +
      " \n" + "expect Preferences/Edit_Title.Text \n" + "click Preferences/Button_Cancel\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_EQ(Read(store_ / "Oculon.ini"), before);
}

// The page's layout settings are applied when it opens and written back
// when it closes; a store that cannot be written fails the host's apply.
TEST_F(CharCircuitsPage, LayoutSettingsRoundTripAndAFailedWriteIsReported) {
  fs::create_directories(dir_ / "prefs/SIM");
  std::ofstream(dir_ / "prefs/SIM/Kestra.ini")
      << "[CharCircuitPrefPage]\nSplitterLeft=230\nSymbolCollapsed=0\nPreviewCollapsed=-1\n";
  Store(Section(0, "diode"));
  auto r = RunPage(
      "expect Preferences/Panel_Circuits.Width 230\n"
      "expect Preferences/CollapseSection_Symbol.Collapsed False\n"
      "expect Preferences/CollapseSection_Preview.Collapsed True\n"
      "drag Preferences/Splitter1 20 0\n"
      "expect Preferences/Panel_Circuits.Width 250\n"
      "snap Preferences charcircuits_layout.png\n"
      "click Preferences/Button_Cancel\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  fs::copy_file(dir_ / "charcircuits_layout.png", "charcircuits_layout.png", fs::copy_options::overwrite_existing);
  ExpectLabelsClear(Read(dir_ / "charcircuits_layout.png.txt"));
  const std::string ini = Read(dir_ / "prefs/SIM/Kestra.ini");
  for (const char* line : {"SplitterLeft=250\n", "SymbolCollapsed=0\n", "PreviewCollapsed=-1\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << ini;

  fs::remove(store_ / "Oculon.ini");
  fs::create_directory(store_ / "Oculon.ini");
  r = RunPage("click Preferences/Button_Add\nclick Preferences/Button_OK\n");
  EXPECT_NE(r.trace.find("preferences page CharCircuits: SaveToPreferences failed"), std::string::npos) << r.trace;
}

// A stored splitter position is held to the page as a drag is: the list
// cannot take the details' room, nor shrink below the splitter's least size.
TEST_F(CharCircuitsPage, StoredSplitterPositionsAreHeldToThePage) {
  Store(Section(0, "diode"));
  const struct {
    const char* stored;
    const char* width;
  } cases[] = {{"99999", "535"}, {"40", "120"}, {"230", "230"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    fs::create_directories(dir_ / "prefs/SIM");
    std::ofstream(dir_ / "prefs/SIM/Kestra.ini") << "[CharCircuitPrefPage]\nSplitterLeft=" << c.stored << "\n";
    auto r = RunPage(std::string("expect Preferences/Panel_Circuits.Width ") + c.width +
                     "\nexpect Preferences/Panel_Details.Visible True\nclick Preferences/Button_Cancel\n");
    EXPECT_EQ(r.code, 0) << r.err;
  }
}

// Expanding the symbol section shows the schematic server's drawing of the
// row's placeholder, the sheet's component of its designator, filling the section.
TEST_F(CharCircuitsPage, TheExpandedSymbolSectionDrawsThePlaceholder) {
  fs::create_directories(dir_ / "prefs/SIM");
  std::ofstream(dir_ / "prefs/SIM/Kestra.ini") << "[CharCircuitPrefPage]\nSymbolCollapsed=-1\nPreviewCollapsed=0\n";
  // The placeholder with a body: the pins reach out to the right of it.
  std::string sheet = kCharCircuitsSheet;
  sheet.insert(sheet.find("Pin\n"), "Rectangle\nX=-40\nY=-10\nCornerX=0\nCornerY=50\n");
  std::ofstream(store_ / "diode/diode.SchDoc") << sheet;
  Store(Section(0, "diode"));
  auto r = RunPage(
      "expect Preferences/CollapseSection_Symbol.Collapsed True\n"
      "click Preferences/CollapseSection_Symbol/ExpandButton\n"
      "expect Preferences/CollapseSection_Symbol.Collapsed False\n"
      "snap Preferences charcircuits_symbol.png\n"
      "click Preferences/Button_Cancel\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  fs::copy_file(dir_ / "charcircuits_symbol.png", "charcircuits_symbol.png", fs::copy_options::overwrite_existing);
  const std::string snap = Read(dir_ / "charcircuits_symbol.png.txt");
  const auto panel = SnapRect(snap, "Panel_SymbolPainter"), painter = SnapRect(snap, "ComponentPainter");
  ASSERT_GT(painter[2], painter[0]) << snap;
  EXPECT_GT(painter[3] - painter[1], 40) << snap;
  for (int i : {0, 1}) EXPECT_GE(painter[i], panel[i]) << snap;
  for (int i : {2, 3}) EXPECT_LE(painter[i], panel[i]) << snap;
}

// A stored circuit without a pin map gets the default one when it shows: each
// pin of the placed part with the names the other part gives it, "0" for the
// net the project's netlist options make the reference node (VSS here, so
// GND is a net like any other), "NC" for a pin the port map leaves out.
TEST_F(CharCircuitsPage, TheDefaultPinMapTakesTheOtherPartsNamesAndTheProjectsReferenceNode) {
  const fs::path at = store_ / "dual";
  fs::create_directories(at);
  std::ofstream(at / "diode.PrjPcb") << "[Document1]\nDocumentPath=diode.SchDoc\n[Document2]\nDocumentPath=diode.nsx\n"
                                        "[OptionSet1]\nKind=KestraNetlist\nParameters=OPTION_SpiceRefNode=VSS\n";
  std::ofstream(at / "diode.SchDoc")
      << "Component\nDesignator=D1\nCurrentPartId=1\nPartCount=2\n"
         "Pin\nDesignator=1\nName=A\nOwnerPartId=1\nX=0\nY=0\nLength=10\n"
         "Pin\nDesignator=2\nName=K\nOwnerPartId=1\nX=0\nY=20\nLength=10\n"
         "Pin\nDesignator=1\nName=ANODE\nOwnerPartId=2\nX=0\nY=0\nLength=10\n"
         "Pin\nDesignator=2\nName=k\nOwnerPartId=2\nX=0\nY=20\nLength=10\n"
         "Pin\nDesignator=3\nName=T\nX=0\nY=40\nLength=10\n"
         "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1),(2:2),(3:NC)\n"
         "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\nParameter\nName=Spice Prefix\nText=D\n"
         "NetLabel\nX=10\nY=0\nText=GND\nPowerObject\nX=10\nY=20\nText=VSS\n";
  std::ofstream(at / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n)\n";
  std::ofstream(at / "diode.nsx") << "Diode\nD1 GND 0 DMOD\n*Models and Subcircuits:\n.END\n";
  Store(Section(0, "dual", "", ""));
  auto r = RunPage(std::string("expect ") + kCaption + " dual/diode.PrjPcb*\n" + "click Preferences/Button_OK\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_EQ(StoreValue(0, "NetlistPinMap"), "1:A:ANODE:GND|2:K:0|3:T:NC");
}

// The by-eye script runs headless too, on the folder its helper makes, when
// a Cancel closes the page it leaves open for a person: every line reaches
// its control, and the layout it leaves is the one stored.
TEST_F(CharCircuitsPage, TheByEyeScriptRunsOnTheFolderItsHelperMakes) {
  const fs::path look = dir_ / "look";
  ASSERT_EQ(std::system(("bash " KESTRA_TESTS_SOURCE_DIR "/charcircuits_folder.sh " KESTRA_ENGINE_DIR " " +
                         look.string() + " >/dev/null")
                            .c_str()),
            0);
  std::ofstream(look / "headless.script") << Read(look / "charcircuits.script")
                                          << "expect Preferences/CollapseSection_Symbol.Collapsed False\n"
                                             "expect Preferences/Panel_Circuits.Width 260\n"
                                             "click Preferences/Button_Cancel\n";
  auto r = RunHost("cd " + look.string() + " && " + (look / "halvard").string(), look,
                   "--script " + (look / "headless.script").string());
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  const std::string ini = Read(look / "prefs/SIM/Kestra.ini");
  for (const char* line : {"SplitterLeft=260\n", "SymbolCollapsed=0\n", "PreviewCollapsed=0\n"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << ini;
}

// The by-eye script leaves the page open for a person; without a display it
// fails as any script that ends inside a modal form does, and the host ends
// with its exit code, not a signal.
TEST_F(CharCircuitsPage, TheByEyeScriptWithoutADisplayFailsCleanly) {
  Store(Section(0, "diode"));
  fs::copy_file(fs::path(KESTRA_TESTS_SOURCE_DIR) / "charcircuits.script", bin_ / "charcircuits.script");
  const RunResult r = RunHost(
      "cd " + bin_.string() + " && XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + (bin_ / "halvard").string(),
      dir_, "--script " + (bin_ / "charcircuits.script").string());
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find("the script ended while window \"Preferences\" (class TPreferencesDialog) is modal"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
}
