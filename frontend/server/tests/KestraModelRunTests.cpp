// The host's model calls through the whole road: halvard runs a script that
// asks Kestra (through the host's interfaces) for a model file's names and a
// library component's report fields; the schematic and library servers are
// the peers the host loads.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"
#include "WinGdi.h"

namespace fs = std::filesystem;

namespace {
class KestraModels : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("kestra_models"); }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult RunScript(const std::string& script, const fs::path& folder = KESTRA_ENGINE_DIR) {
    std::ofstream(dir_ / "test.hscript") << "load " << folder.string() << "/Kestra.so\n" << script;
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + (folder / "halvard").string(), dir_,
                   "--script " + (dir_ / "test.hscript").string());
  }
  // A program folder of the test's own whose store holds one diode circuit
  // with a chart, and the diode's model file beside the script.
  fs::path DiodeCircuitProgramFolder() {
    fs::path bin = dir_ / "bin", store = bin / "Library/Sim/Oculon";
    fs::create_directories(store / "diode");
    for (const auto& e : fs::directory_iterator(KESTRA_ENGINE_DIR)) fs::copy(e.path(), bin / e.path().filename());
    std::ofstream(store / "Oculon.ini")
        << "[CharacteristicCircuit0]\nTitle=Diode IV\nModelType=D\nSpicePrefix=D\n"
           "NetlistFileName=diode\\diode.nsx\nNetlistTemplate=@DESIGNATOR %1 %2 @MODEL\n"
           "NetlistPinMap=1:A:2|2:K:0\nReplaceComponent=D1\n";
    std::ofstream(store / "diode/diode.nsx") << "Diode IV\n*# chart DC Sweep\nV1 1 0 DC 0\nR1 1 2 1\nD1 2 0 DMOD\n"
                                                ".DC V1 0 1 0.01\n*Models and Subcircuits:\n.MODEL DMOD D\n.END\n";
    std::ofstream(dir_ / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n)\n";
    return bin;
  }
  fs::path dir_;
};

const char* kLibrary =
    ".MODEL q2n2222 NPN(IS=1e-14\n"
    "+ BF=200)\n"
    ".SUBCKT amp 1 2 3\n"
    "* this .subckt wraps a buffer\n"
    ".model inner D\n"
    ".ENDS amp\n"
    ".SIMULATOR SIMPLIS\n"
    ".model d1 D\n"
    ".subckt $hidden$ 1 2\n"
    ".ends\n"
    ".model SIMPLIS_X2 D\n";
}  // namespace

TEST_F(KestraModels, ReadModelsListsTheNamesByFileKind) {
  struct Case {
    const char* file;
    std::string names;
  };
  const Case cases[] = {{"models.lb", "SIMetrix_Q2N2222\nSIMetrix_AMP\nSIMPLIS_D1\nSIMPLIS_X2\n"},
                        {"models.ckt", "AMP\n"},
                        {"models.mdl", "Q2N2222\nINNER\nSIMPLIS_D1\nSIMPLIS_X2\n"},
                        {"models.txt", ""},
                        {"missing.lb", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (std::string(c.file) != "missing.lb") std::ofstream(dir_ / c.file) << kLibrary;
    RunResult r = RunScript(std::string("read-models ") + c.file + "\n");
    EXPECT_EQ(r.code, 0) << r.trace;
    EXPECT_EQ(r.out, c.names);
  }
}

TEST_F(KestraModels, ReportInfoGivesTheModelFieldsOfALibraryComponent) {
  std::ofstream(dir_ / "diodes.SchLib", std::ios::binary)
      << "Component\nLibReference=D1N4148\nDesignator=D?\n"
         "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\n"
         "DatafileLink0Entity=D1N4148\nDatafileLink0Location=diode.mdl\nDatafileLink0Kind=MDL\n"
         "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL ?AREA|@AREA\x8E"
         "1|\n"
         "Parameter\nName=Kind\nText=General\nParameter\nName=SubKind\nText=Diode\n"
         "Parameter\nName=Spice Prefix\nText=D\n";
  const std::string fields =
      "Model Name=D1N4148\nModel Type=Simulation\nModel Location=diode.mdl\n"
      "Netlist=@DESIGNATOR %1 %2 @MODEL ?AREA|@AREA||1|\nKind=General\nSubKind=Diode\nSpice Prefix=D\n";
  RunResult r = RunScript("report-info diodes.SchLib D1N4148 d1n4148\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_EQ(r.out, fields);
  EXPECT_NE(r.trace.find("peer load \"Ravelin.so\""), std::string::npos) << r.trace;
  // The host's report lets the circuits in; none fit the component yet.
  EXPECT_NE(r.trace.find("library-report gate Sim\nreport-info \"D1N4148\" \"d1n4148\" 7 fields, 0 circuits"),
            std::string::npos)
      << r.trace;

  r = RunScript("report-info diodes.SchLib D1N4148 OTHER\n");
  EXPECT_EQ(r.out, "Model Name=\nModel Type=\nModel Location=\nNetlist=\nKind=\nSubKind=\nSpice Prefix=\n");
  EXPECT_EQ(r.trace.find("library-report gate"), std::string::npos);  // no model: no circuits to ask for
  r = RunScript("report-info diodes.SchLib NOSUCH D1N4148\n");
  EXPECT_NE(r.code, 0);

  // Without the library server the type keeps its own name.
  fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  for (const auto& e : fs::directory_iterator(KESTRA_ENGINE_DIR))
    if (e.path().filename() != "Ravelin.so") fs::copy(e.path(), bin / e.path().filename());
  r = RunScript("report-info diodes.SchLib D1N4148 D1N4148\n", bin);
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_EQ(r.out, fields);
  EXPECT_EQ(r.trace.find("peer load \"Ravelin.so\""), std::string::npos);
}

// The store beside the program lists the circuits; the diode fits the first
// (its key, two pins and the pin names of its map), not the transistor's.
TEST_F(KestraModels, ReportInfoListsTheFittingCircuitsOfTheStore) {
  fs::path bin = dir_ / "bin", store = bin / "Library/Sim/Oculon";
  fs::create_directories(store / "diode");
  for (const auto& e : fs::directory_iterator(KESTRA_ENGINE_DIR)) fs::copy(e.path(), bin / e.path().filename());
  std::ofstream(store / "Oculon.ini") << "[CharacteristicCircuit0]\nTitle=Diode IV\nModelType=D\nSpicePrefix=D\n"
                                         "NetlistFileName=diode\\diode.nsx\nNetlistTemplate=@DESIGNATOR %1 %2 @MODEL\n"
                                         "NetlistPinMap=1:A:2|2:K:0\nReplaceComponent=D1\n"
                                         "[CharacteristicCircuit1]\nTitle=BJT gain\nModelType=NPN\n"
                                         "NetlistTemplate=@DESIGNATOR %1 %2 %3 @MODEL\n"
                                         "[CharacteristicCircuit2]\nTitle=Diode by pins\nModelType=D\n"
                                         "NetlistTemplate=@DESIGNATOR %1 %2 @MODEL\nNetlistPinMap=1:ANODE:2\n"
                                         "[CharacteristicCircuit3]\nTitle=Diode reverse\nModelType=D\n"
                                         "NetlistTemplate=@DESIGNATOR %2 %1 @MODEL\nNetlistPinMap=2:K:1|1::0\n";
  std::ofstream(dir_ / "diode.mdl") << ".MODEL D1N4148 D(IS=2.52n)\n";
  std::ofstream(dir_ / "diodes.SchLib") << "Component\nLibReference=D1N4148\nDesignator=D?\n"
                                           "Pin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
                                           "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\n"
                                           "PortMap=(1:1),(2:2)\nDatafileLink0Location=diode.mdl\n"
                                           "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\n"
                                           "Parameter\nName=Spice Prefix\nText=D\n";
  RunResult r = RunScript("report-info diodes.SchLib D1N4148 D1N4148\n", bin);
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_NE(r.out.find("Spice Prefix=D\nCircuit=Diode IV\nCircuit=Diode reverse\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Circuit=BJT"), std::string::npos);
  EXPECT_NE(r.trace.find("7 fields, 2 circuits"), std::string::npos) << r.trace;
}

// The report's picture of a fitting circuit: the circuit run by the test
// engine, its chart drawn into a 256 x 180 metafile; an index outside the
// circuits writes nothing. A component loaded from its library by id has no
// owner document to resolve a relative model link against: the link is whole.
TEST_F(KestraModels, ReportPreviewPaintsTheCircuitsChart) {
  const fs::path bin = DiodeCircuitProgramFolder();
  std::ofstream(dir_ / "diodes.SchLib") << "Component\nLibReference=D1N4148\nDesignator=D?\n"
                                           "Pin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
                                           "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\n"
                                           "PortMap=(1:1),(2:2)\nDatafileLink0Location=" +
                                               (dir_ / "diode.mdl").string() +
                                               "\n"
                                               "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\n"
                                               "Parameter\nName=Spice Prefix\nText=D\n";
  RunResult r = RunScript(
      "report-preview diodes.SchLib D1N4148 D1N4148 0 diode.emf\nemf-png diode.emf report_preview_diode.png\n", bin);
  EXPECT_EQ(r.code, 0) << r.trace << r.err;
  EXPECT_NE(r.trace.find("report-preview \"D1N4148\" \"D1N4148\" 0 painted"), std::string::npos) << r.trace;
  EXPECT_EQ(r.out, "emf-png 256x180\n");
  fs::copy_file(dir_ / "report_preview_diode.png", "report_preview_diode.png", fs::copy_options::overwrite_existing);

  r = RunScript("report-preview diodes.SchLib D1N4148 D1N4148 5 five.emf\n", bin);
  EXPECT_NE(r.code, 0);
  EXPECT_FALSE(fs::exists(dir_ / "five.emf"));
}

// A sheet's diode painted by the server module's painter at both sizes, the
// larger in grey; an index outside its circuits writes nothing.
TEST_F(KestraModels, PaintPreviewDrawsASheetComponentAtEachSize) {
  const fs::path bin = DiodeCircuitProgramFolder();
  std::ofstream(dir_ / "a.SchDoc") << "Component\nDesignator=D5\n"
                                      "Pin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=K\n"
                                      "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\n"
                                      "PortMap=(1:1),(2:2)\nDatafileLink0Location=diode.mdl\n"
                                      "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL\n"
                                      "Parameter\nName=Spice Prefix\nText=D\n";
  RunResult r = RunScript(
      "paint-preview a.SchDoc D5 0 0 0 small.emf\npaint-preview a.SchDoc D5 0 1 1 grey.emf\n"
      "emf-png small.emf paint_preview_small.png\nemf-png grey.emf paint_preview_grey.png\n",
      bin);
  EXPECT_EQ(r.code, 0) << r.trace << r.err;
  EXPECT_EQ(r.out, "emf-png 256x180\nemf-png 512x359\n");
  for (const char* png : {"paint_preview_small.png", "paint_preview_grey.png"})
    if (fs::exists(dir_ / png)) fs::copy_file(dir_ / png, png, fs::copy_options::overwrite_existing);
  // The grey picture has equal channels everywhere, and a chart in it.
  const HENHMETAFILE grey = GetEnhMetaFileA((dir_ / "grey.emf").c_str());
  ASSERT_NE(grey, 0u);
  BITMAPINFO info{};
  info.bmiHeader = {40, 512, -359, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  const HDC dc = CreateCompatibleDC(0);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 512, 359};
  ASSERT_TRUE(PlayEnhMetaFile(dc, grey, &all));
  int coloured = 0, ink = 0;
  for (int i = 0; i < 512 * 359; ++i) {
    const uint32_t p = static_cast<uint32_t*>(bits)[i];
    coloured += (p & 0xFF) != ((p >> 8) & 0xFF) || (p & 0xFF) != ((p >> 16) & 0xFF);
    ink += (p & 0xFF) < 200;
  }
  EXPECT_EQ(coloured, 0);
  EXPECT_GT(ink, 1000);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteEnhMetaFile(grey);

  r = RunScript("paint-preview a.SchDoc D5 5 0 0 five.emf\n", bin);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.trace.find("paint-preview \"D5\" 5 0 failed"), std::string::npos) << r.trace;
  EXPECT_FALSE(fs::exists(dir_ / "five.emf"));
}
