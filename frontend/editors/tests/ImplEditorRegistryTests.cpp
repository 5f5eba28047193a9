// The editor frames the front end registers at load: every kind, subkind and
// qualifier a stored implementation or a wizard may name finds its frame.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "Forms.h"
#include "HostRunFixture.h"
#include "SuiteTestEnvironment.h"
#include "Frame_SimImplEditor.h"
#include "ImplEditorFrames.h"
#include "WinMessageBox.h"

namespace {
namespace fs = std::filesystem;

// One expected entry of the registry together with the class its frame must have. The first three
// texts joined with ":" give the entry as the registry stores it, so {"General", "Diode", ""}
// stands for "General:Diode:" with the last colon kept. FrameClass is compared with ClassName()
// and is not part of the entry.
struct TRegistration {
  const char *Kind, *SubKind, *Qualifier, *FrameClass;
};
// The registry's entries as the frame units make them.
const TRegistration kRegistrations[] = {
    {"General", "Generic Editor", "", "TGeneralImplEditorFrame"},
    {"General", "Spice Subcircuit", "", "TParameterisedSubcircuitImplEditorFrame"},
    {"Initial Condition", "Set Initial Condition", "Set Initial Condition", "TInitialConditionEditor"},
    {"Initial Condition", "Initial Node Voltage Guess", "Initial Node Voltage Guess", "TInitialConditionEditor"},
    {"General", "Capacitor", "", "TCapacitorImplEditorFrame"},
    {"General", "Capacitor(Semiconductor)", "", "TSemiconductorCapacitorImplEditorFrame"},
    {"General", "Resistor", "", "TResistorImplEditorFrame"},
    {"General", "Potentiometer", "", "TPotentiometerImplEditorFrame"},
    {"General", "Resistor(Semiconductor)", "", "TSemiconductorResistorImplEditorFrame"},
    {"General", "Resistor(Variable)", "", "TVariableResistorImplEditorFrame"},
    {"General", "Inductor", "", "TInductanceImplEditorFrame"},
    {"General", "Coupled Inductors", "", "TCoupledInductorsImplEditorFrame"},
    {"Voltage Source", "DC Source", "Voltage", "TDcSourceImplEditorFrame"},
    {"Current Source", "DC Source", "Current", "TDcSourceImplEditorFrame"},
    {"Voltage Source", "Sinusoidal", "Voltage", "TSinusoidalSourceImplEditorFrame"},
    {"Current Source", "Sinusoidal", "Current", "TSinusoidalSourceImplEditorFrame"},
    {"Voltage Source", "Single-Frequency FM", "Voltage", "TSingleFrequencyFMSourceImplEditorFrame"},
    {"Current Source", "Single-Frequency FM", "Current", "TSingleFrequencyFMSourceImplEditorFrame"},
    {"Voltage Source", "Piecewise Linear", "Voltage", "TPiecewiseLinearSourceImplEditorFrame"},
    {"Current Source", "Piecewise Linear", "Current", "TPiecewiseLinearSourceImplEditorFrame"},
    {"Voltage Source", "Pulse", "Voltage", "TPulseSourceImplEditorFrame"},
    {"Current Source", "Pulse", "Current", "TPulseSourceImplEditorFrame"},
    {"Voltage Source", "Exponential", "Voltage", "TExponentialSourceImplEditorFrame"},
    {"Current Source", "Exponential", "Current", "TExponentialSourceImplEditorFrame"},
    {"Voltage Source", "Current-Controlled", "Voltage", "TCurrentControlledSourceImplEditorFrame"},
    {"Current Source", "Current-Controlled", "Current", "TCurrentControlledSourceImplEditorFrame"},
    {"Voltage Source", "Voltage-Controlled", "Voltage", "TVoltageControlledSourceImplEditorFrame"},
    {"Current Source", "Voltage-Controlled", "Current", "TVoltageControlledSourceImplEditorFrame"},
    {"Voltage Source", "Equation", "Voltage", "TEquationSourceImplEditorFrame"},
    {"Current Source", "Equation", "Current", "TEquationSourceImplEditorFrame"},
    {"Switch", "Voltage-Controlled", "", "TVoltageControlledSwitchImplEditorFrame"},
    {"Switch", "Current-Controlled", "", "TCurrentControlledSwitchImplEditorFrame"},
    {"Transmission Line", "Lossless", "", "TLosslessTxLineImplEditorFrame"},
    {"Transmission Line", "Lossy", "", "TLossyTxImplEditorFrame"},
    {"Transmission Line", "Uniform Distributed RC", "", "TUniformDistributedRCImplEditorFrame"},
    {"General", "Diode", "", "TDiodeImplEditorFrame"},
    {"Transistor", "BJT", "", "TBJTImplEditorFrame"},
    {"Transistor", "JFET", "", "TJFETImplEditorFrame"},
    {"Transistor", "MOSFET", "", "TMOSFETImplEditorFrame"},
    {"Transistor", "MESFET", "", "TMESFETImplEditorFrame"},
    {"General", "Spice Subcircuit", "SIMetrix_LOSSYL", "TSIMetrixLossyInductorImplEditorFrame"},
    {"General", "Spice Subcircuit", "SIMetrix_ELEC_CAP_L13", "TSIMetrixElectrolyticCapacitorL13ImplEditorFrame"},
    {"General", "Spice Subcircuit", "SIMPLIS_ELEC_CAP_L13", "TSIMetrixElectrolyticCapacitorL13ImplEditorFrame"},
};
// The trailing space belongs to the prefix. No kind in the table above starts with it, so leaving
// such entries out cannot hide one of the front end's own.
const std::string kProbeKinds = "Probe ";

// The registered entries of the front end (other tests register probe kinds).
std::vector<std::string> FrontEndEntries() {
  std::vector<std::string> entries;
  const TStringList& registry = ImplEditorRegistry();
  // rfind with position 0 can match only at the start of the text, so an entry that merely
  // contains the prefix further on is kept.
  for (int i = 0; i < registry.Count(); ++i)
    if (registry.Strings(i).rfind(kProbeKinds, 0) != 0) entries.push_back(registry.Strings(i));
  return entries;
}
}  // namespace

TEST(ImplEditorRegistry, EveryKindFindsItsFrameWithItsQualifier) {
  // The later comparison counts duplicates: if the second call registered again, the list would
  // hold 86 entries against the table's 43.
  RegisterImplEditorFrames();
  RegisterImplEditorFrames();  // once only, whoever calls it first
  std::vector<std::string> expected;
  for (const TRegistration& r : kRegistrations)
    expected.push_back(std::string(r.Kind) + ":" + r.SubKind + ":" + r.Qualifier);
  std::vector<std::string> entries = FrontEndEntries();
  // Both lists are sorted with the same comparison, so the order of registration plays no part.
  // The comparison ignores case, but the EXPECT_EQ of the vectors does not: an entry registered in
  // another case still fails.
  auto byText = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  std::sort(expected.begin(), expected.end(), byText);
  std::sort(entries.begin(), entries.end(), byText);
  // Whole lists are compared, so a frame registered without a row in the table fails as well as a
  // row without a frame.
  EXPECT_EQ(entries, expected);

  // A box raised while the frames are being made is answered with OK at once, as no person is
  // there to press it.
  SetMessageBoxProvider([](const TMessageBoxRequest&) { return IDOK; });
  TForm form(nullptr);
  TImplementationData_Sch data(nullptr, nullptr);
  // The manager is given the addresses of the form and the data. They are declared before it, so
  // they are destroyed after it.
  TSimImplementationEditorManager manager(&form, &data);
  for (const TRegistration& r : kRegistrations) {
    SCOPED_TRACE(std::string(r.Kind) + " / " + r.SubKind + " / " + r.Qualifier);
    TSimImplEditor* frame = manager.FindEditor(r.Kind, r.SubKind, r.Qualifier);
    // An ASSERT, because the next lines use the pointer.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ClassName(), r.FrameClass);
    // The class alone does not tell which entry was found: SIMetrix_ELEC_CAP_L13 and
    // SIMPLIS_ELEC_CAP_L13 share one class, and only the qualifier differs.
    EXPECT_EQ(frame->Qualifier, r.Qualifier);
  }
  // The subcircuit entries are told apart by the qualifier, ignoring case;
  // any other qualifier takes the parameterised subcircuit, and a pair of one
  // entry takes any qualifier.
  EXPECT_EQ(manager.FindEditor("General", "Spice Subcircuit", "simetrix_lossyl")->ClassName(),
            "TSIMetrixLossyInductorImplEditorFrame");
  // "MYSUB" is no registered qualifier, so of the pair's four entries the one with the empty
  // qualifier answers.
  EXPECT_EQ(manager.FindEditor("General", "Spice Subcircuit", "MYSUB")->ClassName(),
            "TParameterisedSubcircuitImplEditorFrame");
  TSimImplEditor* pulse = manager.FindEditor("Voltage Source", "Pulse", "MYSUB");
  EXPECT_EQ(pulse->ClassName(), "TPulseSourceImplEditorFrame");
  // The frame carries the qualifier it was registered with, not the "MYSUB" that was asked for.
  EXPECT_EQ(pulse->Qualifier, "Voltage");
  // The provider is set through a free function and outlasts this test, so it is taken away again
  // for the tests that follow.
  SetMessageBoxProvider(nullptr);
}

// The example script steps the dialog through every frame with the script
// verbs: each snap shows the frame of the subkind chosen, under its caption.
TEST(ImplEditorRegistry, TheFramesScriptShowsEveryFrame) {
  // The script runs from a copy in a folder of its own, beside the sheet and project copied with
  // it, so its snaps land there and not in the source tree.
  const fs::path dir = FreshTestFolder("frames_script");
  for (const char* name : {"frames.script", "frames.SchDoc", "frames.PrjPcb"})
    fs::copy_file(fs::path(suite_test::SourceDir()) / "examples/sim-model" / name, dir / name);
  // Headless, the dialog left open for a person is cancelled.
  std::ofstream(dir / "frames.script", std::ios::app) << "click TImplementationEditorDialog_Sch/Button_Cancel\n";
  // The temporary stream that added the last step is closed by now, so the host reads the complete
  // script. The configuration folder lies in the test's folder too, which keeps a person's own
  // settings out of the run.
  RunResult r = RunHost("XDG_CONFIG_HOME=" + (dir / "config").string() + " " KESTRA_WIZARD_DIR "/halvard", dir / "run",
                        "--script " + (dir / "frames.script").string());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  // Counts the snaps, not the rows. The script numbers its pictures in the table's order, so a row
  // added or moved in the table needs the same change in the script.
  int step = 0;
  for (const TRegistration& reg : kRegistrations) {
    // Skipped before the counter moves, so the picture numbers have no gap.
    if (std::string(reg.Qualifier) == "SIMPLIS_ELEC_CAP_L13") continue;  // the same frame as SIMetrix's
    char png[32];
    // The counter is raised first, so the first picture is frame-01.png.
    std::snprintf(png, sizeof png, "frame-%02d.png", ++step);
    SCOPED_TRACE(std::string(png) + " " + reg.FrameClass);
    ASSERT_TRUE(fs::exists(dir / png));
    // Beside each picture lies a text list of the window's components. Its first line is the
    // window with its caption in quotes, and the lines after it are one component each.
    std::istringstream lines(ReadWholeFile(dir / (std::string(png) + ".txt")));
    std::string line;
    std::getline(lines, line);
    // The closing quote is part of the search: without it "General / Resistor" would also be found
    // in the caption of "General / Resistor(Semiconductor)".
    EXPECT_NE(line.find("\" Sim Model - " + std::string(reg.Kind) + " / " + reg.SubKind + "\""), std::string::npos)
        << line;
    bool shown = false;
    while (std::getline(lines, line)) {
      // The rectangle is written without spaces, so it is read as one word and the state is the
      // fourth. A shorter line leaves the state empty and does not match.
      std::istringstream words(line);
      std::string name, cls, rect, state;
      words >> name >> cls >> rect >> state;
      // Class and state must meet on the same line: a frame that is listed but hidden does not
      // count as shown.
      shown = shown || (cls == reg.FrameClass && state == "visible");
    }
    EXPECT_TRUE(shown);
  }
  // 43 rows in the table less the one skipped.
  EXPECT_EQ(step, 42);
  // A failed ASSERT returns before this line, so the folder with its snaps stays there to look at.
  fs::remove_all(dir);
}
