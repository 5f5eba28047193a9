#pragma once
// The editor frames through the whole road: one sheet in a compiled project
// holds a component per frame, each pin on a named net, so the Sim Model
// dialog's Netlist Preview shows net names. A test opens a component with
// edit-model, picks kind and subkind with the script verbs, types values and
// reads the preview and the sheet file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostRunFixture.h"

namespace frame_script {
namespace fs = std::filesystem;

struct TSheetPart {
  const char* Designator;
  std::vector<const char*> Nets;  // the net of pin 1, 2, ...
};

// One component per frame family, with the nets the previews name.
inline const std::vector<TSheetPart>& SheetParts() {
  static const std::vector<TSheetPart> parts = {
      {"C1", {"A", "B"}},           {"R1", {"A", "B"}},           {"RV1", {"A", "B", "C"}},
      {"L1", {"A", "B"}},           {"K1", {"A", "0", "B", "0"}}, {"NS1", {"N1"}},
      {"V1", {"1", "0"}},           {"E1", {"1", "0", "2", "0"}}, {"S1", {"1", "0", "2", "0"}},
      {"T1", {"1", "0", "2", "0"}}, {"U1", {"1", "2", "0"}},      {"D1", {"A", "0"}},
      {"Q1", {"1", "2", "3"}},      {"J1", {"1", "2", "3"}},      {"Z1", {"1", "2", "3"}},
      {"M1", {"D", "G", "S"}},      {"X1", {"1", "2", "3"}},      {"X2", {"1", "2"}},
  };
  return parts;
}

// The sheet's text: each part in a band of its own, pins pointing right with
// a net label at each pin's end (the label "0" names the ground net as the
// netlist writes it).
inline std::string FrameSheet() {
  std::string text;
  int y = 0;
  for (const TSheetPart& part : SheetParts()) {
    text += std::string("Component\nLibReference=PART\nDesignator=") + part.Designator + "\nPartCount=1\n";
    for (size_t i = 0; i < part.Nets.size(); ++i)
      text += "Pin\nDesignator=" + std::to_string(i + 1) + "\nName=P" + std::to_string(i + 1) +
              "\nOwnerPartId=1\nX=0\nY=" + std::to_string(y + 10 * int(i)) + "\nLength=10\n";
    text += "Implementation\nModelName=\nModelType=SIM\nEndImplementation\n";
    for (size_t i = 0; i < part.Nets.size(); ++i)
      text += "NetLabel\nX=10\nY=" + std::to_string(y + 10 * int(i)) + "\nText=" + part.Nets[i] + "\n";
    y += 100;
  }
  return text;
}

class FrameScript : public ::testing::Test {
protected:
  static constexpr const char* kDialog = "TImplementationEditorDialog_Sch";
  void SetUp() override {
    dir_ = FreshTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "SIM");
    Write("sheet.SchDoc", FrameSheet());
    Write("frames.PrjPcb", "[Document1]\nDocumentPath=sheet.SchDoc\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) { return ReadWholeFile(dir_ / name); }
  // Runs the script with the project open, so the sheet's nets are known.
  RunResult Run(const std::string& script) {
    std::ofstream(dir_ / "test.hscript") << "open PrjPcb frames.PrjPcb\n" << script;
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " KESTRA_WIZARD_DIR "/halvard", dir_ / "run",
                   "--script " + (dir_ / "test.hscript").string());
  }
  // Copies a snap beside the test program, for people to look at.
  void Keep(const std::string& png) {
    if (fs::exists(dir_ / png)) fs::copy_file(dir_ / png, png, fs::copy_options::overwrite_existing);
  }
  static std::string In(const std::string& target) { return std::string(kDialog) + "/" + target; }
  // Opens the dialog over a component and shows the frame of a kind and
  // subkind on the Parameters page.
  static std::string Open(const std::string& designator, const std::string& kind, const std::string& subKind) {
    return "edit-model sheet.SchDoc " + designator + "\nselect " + In("ComboBox_Kind") + " \"" + kind + "\"\nselect " +
           In("ListBox_SubKinds") + " \"" + subKind + "\"\nselect " + In("TabControl_Main") + " Parameters\n";
  }
  // Types into a frame's control, replacing what it shows.
  static std::string Type(const std::string& frame, const std::string& control, const std::string& text) {
    return "click " + In(frame + "/" + control) + "\nkey End\nkey Shift+Home\n" +
           (text.empty() ? "key Delete\n" : "type " + text + "\n");
  }
  // Shows the Netlist Preview tab and expects its text.
  static std::string ExpectPreview(const std::string& text) {
    return "select " + In("TabSet_CommonInfo") + " \"Netlist Preview\"\nexpect " + In("Editor_Preview") + ".Text " +
           text + "\n";
  }
  static std::string Ok() { return "click " + In("Button_OK") + "\n"; }
  // The stored parameter of the implementation or component: "Name=...\nReadOnlyState=0\nText=...".
  static std::string Stored(const std::string& name, const std::string& value) {
    return "Name=" + name + "\nReadOnlyState=0\nText=" + value + "\n";
  }
  fs::path dir_;
};
}  // namespace frame_script
