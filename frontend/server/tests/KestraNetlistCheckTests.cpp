// The netlister's component check through the whole road: halvard compiles a
// project through the workspace peer and asks Kestra to check every SIM
// implementation and to name a template's model pins.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
std::string Component(const std::string& designator, const std::string& model, const std::string& prefix,
                      const char* netlist, const std::string& extra = "") {
  std::string text = "Component\nDesignator=" + designator +
                     "\nPin\nDesignator=1\nName=A\nPin\nDesignator=2\nName=B\n"
                     "Implementation\nModelName=" +
                     model + "\nModelType=SIM\nIsCurrent=True\nPortMap=(1:1),(2:2)\n" + extra;
  if (netlist) text += std::string("Parameter\nName=Netlist\nText=") + netlist + "\n";
  if (!prefix.empty()) text += "Parameter\nName=Spice Prefix\nText=" + prefix + "\n";
  return text;
}

class KestraNetlistCheck : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kestra_netlist_check");
    std::ofstream(dir_ / "p.PrjPcb") << "[Document1]\nDocumentPath=a.SchDoc\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult RunScript(const std::string& script) {
    std::ofstream(dir_ / "test.hscript") << "load " << KESTRA_ENGINE_DIR << "/Kestra.so\n" << script;
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " KESTRA_ENGINE_DIR "/halvard", dir_,
                   "--script " + (dir_ / "test.hscript").string());
  }
  fs::path dir_;
};
}  // namespace

TEST_F(KestraNetlistCheck, MessagesAndModelFileLinksOfEveryImplementation) {
  std::ofstream(dir_ / "a.SchDoc") << Component("R1", "RMOD", "R", nullptr) << Component("R2", "RMOD", "R", "%-")
                                   << Component("R3", "RMOD", "R", "@DESIGNATOR %1 %2 @RES")
                                   << Component("Q1", "simplis_q1", "Q", "@DESIGNATOR %1 %2 %2 @MODEL")
                                   << Component("X1", "SUB", "x", "@DESIGNATOR %1 %2 ?MODEL|@MODEL|")
                                   << Component("D1", "D1N4148", "D", "@DESIGNATOR %1 %2 &MODEL")
                                   << Component("R4", "RMOD", "R", "@DESIGNATOR %1 %2 1k",
                                                "DatafileLink0Entity=RMOD\nDatafileLink0Kind=MDL\n")
                                   << Component("R5", "RMOD", "R", "")
                                   // Names in bracket groups are passed over; a model
                                   // named there keeps its file link.
                                   << Component("D2", "DG", "D", "@DESIGNATOR %1 %2 [@MODEL]",
                                                "DatafileLink0Entity=DG\nDatafileLink0Kind=MDL\n")
                                   << Component("D3", "DH", "D", "@DESIGNATOR %1 %2 [?X|&MODEL|]")
                                   << Component("R6", "RMOD", "R", "@DESIGNATOR %1 %2 [@TC]")
                                   << Component("R7", "RMOD", "R", "@DESIGNATOR %1 %2 @A ?B|x| [@C]");
  RunResult r = RunScript("netlist-check p.PrjPcb\n");
  EXPECT_EQ(r.code, 0) << r.trace << r.err;
  EXPECT_EQ(r.out,
            "R1 RMOD failed\n"
            "R2 RMOD failed\n"
            "R3 RMOD failed\n"
            "Q1 simplis_q1 ok link LB simplis_q1\n"
            "X1 SUB ok link CKT SUB\n"
            "D1 D1N4148 ok link MDL D1N4148\n"
            "R4 RMOD ok\n"
            "R5 RMOD ok\n"
            "D2 DG ok link MDL DG\n"
            "D3 DH ok link MDL DH\n"
            "R6 RMOD ok\n"
            "R7 RMOD failed\n"
            "message 46 R1: Missing Netlist Template for model 'RMOD'\n"
            "message 47 R2: Error in parameter 'Netlist' for model 'RMOD'[Expected Alphanumeric Pin ID after % "
            "character]\n"
            "message 46 R3:  Missing parameter named 'RES' for model 'RMOD'\n"
            "message 46 R7:  Missing parameter named 'A' for model 'RMOD'\n"
            "message 46 R7:  Missing parameter named 'B' for model 'RMOD'\n");
  // The panel's messages reach the log as the netlister's violations.
  std::string log = ReadWholeFile(dir_ / "messages.log");
  EXPECT_NE(log.find("[Error]\tR3:  Missing parameter named 'RES' for model 'RMOD'\tCompiler\t"), std::string::npos)
      << log;
}

TEST_F(KestraNetlistCheck, PortNamesAreTheTopLevelPinsSorted) {
  std::ofstream(dir_ / "a.SchDoc") << Component("X2", "SUB", "X", "@DESIGNATOR %2 %1 ?X|%3| %1")
                                   << Component("R1", "RMOD", "R", nullptr);
  RunResult r = RunScript("port-names p.PrjPcb X2\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_EQ(r.out, "1\n2\n");
  // No "Netlist": no model at all.
  r = RunScript("port-names p.PrjPcb R1\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_EQ(r.out, "");
  r = RunScript("port-names p.PrjPcb NOSUCH\n");
  EXPECT_NE(r.code, 0);
}
