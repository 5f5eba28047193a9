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
