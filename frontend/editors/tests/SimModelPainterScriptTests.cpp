// The preview through the whole road: halvard's `preview` puts the server
// module's painter view into its window and feeds it a model file; the
// script drives the options menu and snaps the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
class PainterScript : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("painter_script");
    bin_ = dir_ / "bin";
    const fs::path store = bin_ / "Library/Sim/Oculon";
    fs::create_directories(store / "diode");
    for (const auto& e : fs::directory_iterator(KESTRA_ENGINE_DIR)) fs::copy(e.path(), bin_ / e.path().filename());
    std::ofstream ini(store / "Oculon.ini");
    const char* names[] = {"Diode IV", "Diode Broken", "Diode Reverse"};
    const char* files[] = {"diode", "broken", "reverse"};
    for (int i = 0; i < 3; ++i) {
      ini << "[CharacteristicCircuit" << i << "]\nTitle=" << names[i] << "\nModelType=D\nSpicePrefix=D\n"
          << "NetlistFileName=diode\\" << files[i] << ".nsx\nNetlistTemplate=@DESIGNATOR %1 %2 @MODEL\n"
          << "NetlistPinMap=1:A:2|2:K:0\nReplaceComponent=D1\n";
      std::ofstream(store / "diode" / (std::string(files[i]) + ".nsx"))
          << names[i] << "\n"
          << (i == 1 ? "*# status 9\n" : "*# chart DC Sweep\n")
          << "V1 1 0 DC 0\nR1 1 2 1\nD1 2 0 DMOD\n.DC V1 0 1 0.01\n*Models and Subcircuits:\n.MODEL DMOD D\n.END\n";
    }
    fs::create_directories(dir_ / "models");
    std::ofstream(dir_ / "models/diode.mdl") << ".MODEL D1N4148 D(IS=2.52n RS=0.568)\n";
    std::ofstream(dir_ / "models/npn.mdl") << ".MODEL Q2N2222 NPN(IS=1e-14 BF=200)\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult RunScript(const std::string& script) {
    std::ofstream(dir_ / "test.hscript") << "load " << (bin_ / "Kestra.so").string() << "\n" << script;
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + (bin_ / "halvard").string(), dir_,
                   "--script " + (dir_ / "test.hscript").string());
  }
  // The screen rectangle of a named component in a snap's list.
  std::string SnapRect(const std::string& snap, const std::string& name) {
    std::istringstream is(ReadWholeFile(dir_ / (snap + ".txt")));
    for (std::string line; std::getline(is, line);)
      if (line.rfind(name + " ", 0) == 0) {
        std::istringstream words(line);
        std::string n, cls, l, t, r, b;
        words >> n >> cls >> l >> t >> r >> b;
        return l + " " + t + " " + r + " " + b;
      }
    return "none";
  }
  void Keep(const std::string& png) {
    if (fs::exists(dir_ / png)) fs::copy_file(dir_ / png, png, fs::copy_options::overwrite_existing);
  }
  fs::path dir_, bin_;
};
}  // namespace

// The chart fills the view; Auto Fit is stored at once; the failing circuit
// picked from the menu closes its data document; a model with no circuit
// shows the two message lines.
TEST_F(PainterScript, PreviewShowsTheChartTheMenuAndTheMessages) {
  RunResult r = RunScript(
      "preview D1N4148 models/diode.mdl\n"
      "snap Preview preview_chart.png\n"
      "click Preview/Button_Options\n"
      "snap TMenuWindow preview_menu.png\n"
      "menu \"Auto Fit\"\n"
      "expect-ini prefs/SIM/Kestra.ini SimModelPainter AutoFit -1\n"
      "click Preview/Button_Options\n"
      "menu \"Diode Broken\"\n"
      "snap Preview preview_broken.png\n"
      "preview Q2N2222 models/npn.mdl\n"
      "snap Preview preview_none.png\n");
  EXPECT_EQ(r.code, 0) << r.trace << r.err;
  for (const char* png : {"preview_chart.png", "preview_menu.png", "preview_broken.png", "preview_none.png"}) Keep(png);
  EXPECT_NE(r.trace.find("preview \"D1N4148\""), std::string::npos) << r.trace;
  EXPECT_EQ(SnapRect("preview_chart.png", "Painter"), SnapRect("preview_chart.png", "Panel_Holder"));
  EXPECT_NE(SnapRect("preview_chart.png", "Painter"), "none");
  const size_t closed = r.trace.find("broken_tmp.sdf");
  ASSERT_NE(closed, std::string::npos) << r.trace;
  EXPECT_NE(r.trace.find("document close", r.trace.rfind('\n', closed) + 1), std::string::npos) << r.trace;
}

// Nothing a user does over a preview may end the host with a signal. The
// characteristic-circuit page opened over a preview's or the Sim Model
// dialog's chart previews the same circuit under the same temporary names;
// each closes its own SimData document once, whichever button ends the page.
// A script that ends while the host's own Preferences dialog waits fails as
// one that ends in any other modal form does.
TEST_F(PainterScript, NoEndingOfTheCircuitPageAbortsTheHost) {
  std::ofstream(dir_ / "sheet.SchDoc")
      << "Component\nLibReference=DIODE\nDesignator=D1\nPartCount=1\n"
      << "Pin\nDesignator=1\nName=A\nOwnerPartId=1\nLength=20\nPin\nDesignator=2\nName=K\nOwnerPartId=1\nLength=20\n"
      << "Implementation\nModelName=D1N4148\nModelType=SIM\nPortMap=(1:1),(2:2)\nDatafileLink0Entity=D1N4148\n"
      << "DatafileLink0Location=" << (dir_ / "models/diode.mdl").string() << "\nDatafileLink0Kind=MDL\n"
      << "Parameter\nName=Kind\nText=General\nParameter\nName=SubKind\nText=Diode\n"
      << "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\nParameter\nName=Spice Prefix\nText=D\n"
      << "EndImplementation\n";
  const std::string overPreview =
      "preview D1N4148 models/diode.mdl\nclick Preview/Button_Options\n"
      "menu \"Characteristic Circuits...\"\n";
  const std::string dialog = "TImplementationEditorDialog_Sch";
  const std::string overDialog = "edit-model sheet.SchDoc D1\nselect " + dialog +
                                 "/TabControl_Main \"Characteristic Circuits\"\nclick " + dialog +
                                 "/Button_CharacteristicCircuits\n";
  const struct {
    const char* what;
    std::string script;
    int code;
    std::string err;
  } cases[] = {
      {"preview, Cancel", overPreview + "click Preferences/Button_Cancel\nsnap Preview after.png\n", 0, ""},
      {"preview, OK", overPreview + "click Preferences/Button_OK\nsnap Preview after.png\n", 0, ""},
      {"dialog, Cancel", overDialog + "click Preferences/Button_Cancel\nclick " + dialog + "/Button_Cancel\n", 0, ""},
      {"dialog, OK", overDialog + "click Preferences/Button_OK\nclick " + dialog + "/Button_Cancel\n", 0, ""},
      {"the script ends in Preferences", "run Client:SetupPreferences Server=SIM|PageName=CharCircuits\n", 1,
       "halvard: line 2: the script ended while window \"Preferences\" (class TPreferencesDialog) is modal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult r = RunScript(c.script);
    EXPECT_EQ(r.code, c.code) << r.err << r.trace;
    EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
    EXPECT_EQ(r.trace.find("Host call"), std::string::npos) << r.trace;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}
