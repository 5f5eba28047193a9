// Characteristic circuits in process: the store, the pin map, the fit of a
// model file and the model-file build of the temporary netlist.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "CharacteristicCircuitRuns.h"
#include "CharacteristicCircuits.h"
#include "CircuitInfo.h"
#include "IniFiles.h"
#include "Simulator.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

// Only a folder is needed here: these tests work on files and values and set no host client.
class CharacteristicCircuits : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("oculon_" + std::to_string(getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "diode");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};
}  // namespace

TEST_F(CharacteristicCircuits, StoreLoadsWithoutGapsAndSavesOnlyItsCircuits) {
  const std::string store = (dir_ / "Oculon.ini").string();
  // The sample has a backslash path, a pin map with a broken entry, no section 2, and a section
  // that is not a circuit's.
  std::ofstream(store) << "[CharacteristicCircuit0]\nTitle=Diode\nNetlistFileName=diode\\diode.nsx\n"
                          "NetlistPinMap=1:A:N1|bad|2::N2\n"
                          "[CharacteristicCircuit1]\nTitle=BJT\n[CharacteristicCircuit3]\nTitle=Ghost\n[Other]\nx=1\n";
  TCharacteristicCircuitManager manager(store);
  manager.Load();
  // Loading counts up from 0 and stops at the first number missing. Section 2 is absent, so 3 is
  // not read.
  ASSERT_EQ(manager.Count(), 2);
  auto* diode = manager.Items(0);
  EXPECT_EQ(diode->NetlistFileName, (dir_ / "diode/diode.nsx").string());
  // The entry "bad" ends the reading of the map: the well-formed "2::N2" behind it is dropped as
  // well.
  ASSERT_EQ(diode->NetlistPinMap.Pins.size(), 1u);
  EXPECT_EQ(diode->NetlistPinMap.GetText(), "1:A:N1");
  EXPECT_EQ(diode->TempNetlistFileName(), (dir_ / "diode/diode_tmp.nsx").string());

  // Saving removes the circuit sections that no loaded circuit stands for but leaves foreign
  // sections alone. Paths go back relative to the store's folder and with forward slashes.
  ASSERT_TRUE(manager.Save());
  TMemIniFile ini(store);
  EXPECT_TRUE(ini.SectionExists("CharacteristicCircuit1"));
  EXPECT_FALSE(ini.SectionExists("CharacteristicCircuit3"));  // no ghost once a gap is filled
  EXPECT_TRUE(ini.SectionExists("Other"));
  EXPECT_EQ(ini.ReadString("CharacteristicCircuit0", "NetlistFileName", ""), "diode/diode.nsx");
  TCharacteristicCircuitManager again(store);
  again.Load();
  ASSERT_EQ(again.Count(), 2);
  // Loading what was saved must give an equal circuit, so nothing is lost on the way through the
  // relative path.
  EXPECT_TRUE(again.Items(0)->SameAs(*diode));
}

TEST_F(CharacteristicCircuits, PinMapsAndTemplatePins) {
  TNetlistPinMapInfo map;
  // The first part of an entry is the designator, the last the node, and the parts between are
  // names, which may be empty as in "2::0". The third entry has no designator and ends the
  // reading, so the valid entry for pin 3 is not taken either.
  map.SetText("1:A:ANODE:N001|2::0|:x:y|3:z:w");
  ASSERT_EQ(map.Pins.size(), 2u);
  EXPECT_EQ(map.Pins[0].Names, (std::vector<std::string>{"A", "ANODE"}));
  EXPECT_EQ(map.GetText(), "1:A:ANODE:N001|2::0");
  // Pin numbers are counted once each: 1 appears twice, "%%3" and "%A" are no pins, which leaves 1
  // and 2.
  EXPECT_EQ(CountTemplatePins("@DESIGNATOR %1 %2 %1 %%3 %A"), 2);
  EXPECT_EQ(CountTemplatePins("%1%2%3"), 3);
}

TEST_F(CharacteristicCircuits, ModelFileFitNeedsTheModelInTheFile) {
  // SUB has two pins and a parameter that must not count as a third. INNER is defined inside
  // OUTER.
  std::ofstream(dir_ / "lib.mdl") << ".MODEL D1N4148 D(IS=2.52n)\n.SUBCKT SUB 1 2 PARAMS: R=1\nR1 1 2 {R}\n.ENDS\n"
                                     ".SUBCKT OUTER 1\n.SUBCKT INNER 1\n.ENDS\n.ENDS\n";
  const std::string lib = (dir_ / "lib.mdl").string();
  struct Case {
    const char *modelType, *netlistTemplate, *model;
    bool fits;
  };
  // The type is compared without regard to case, and an empty or unknown type does not excuse a
  // model that is not in the file. SUB fits a template with two pins but not one with one. INNER
  // has the right count for "%1" and still does not fit, because a nested definition is not found.
  const Case cases[] = {
      {"D", "", "D1N4148", true},
      {"d", "", "D1N4148", true},
      {"NPN", "", "D1N4148", false},
      {"", "", "NOSUCH", false},
      {"Unknown", "", "NOSUCH", false},
      {"Subckt", "@DESIGNATOR %1 %2", "SUB", true},
      {"Subckt", "@DESIGNATOR %1", "SUB", false},
      {"Subckt", "%1", "INNER", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.modelType) + " " + c.model);
    TCharacteristicCircuit circuit;
    circuit.ModelType = c.modelType;
    circuit.NetlistTemplate = c.netlistTemplate;
    EXPECT_EQ(circuit.MatchesModelFile(c.model, lib), c.fits);
  }
}

TEST_F(CharacteristicCircuits, ModelFileBuildChangesOnlyTheModelWord) {
  const fs::path netlist = dir_ / "diode/load.nsx";
  // The parameter is called SUB like the old model, so replacing text by name alone would spoil
  // it. The netlist also has its own RLOAD, which the file's definition has to replace and not
  // merely join.
  std::ofstream(netlist) << "load circuit\nV1 1 0 1\nX1 2 0 SUB PARAMS: SUB=2\n*Models and Subcircuits:\n"
                            ".SUBCKT RLOAD 1 2\nR1 1 2 5\n.ENDS\n.END\n";
  // The continuation line is empty; joining it leaves only a blank at the end of the .SUBCKT line
  // in the result.
  std::ofstream(dir_ / "lib.ckt") << "* loads\n.SUBCKT RLOAD 1 2 PARAMS: SUB=1\n+ \nR1 1 2 {SUB}\n.ENDS\n";
  TCharacteristicCircuit circuit;
  circuit.NetlistFileName = netlist.string();
  circuit.ModelType = "Subckt";
  circuit.ReplaceComponent = "X1";
  std::string error;
  // No pin map or template is set: the instance keeps its nodes 2 and 0, and only the model word
  // changes.
  ASSERT_TRUE(BuildForModelFile(circuit, "RLOAD", (dir_ / "lib.ckt").string(), error)) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(Read(dir_ / "diode/load_tmp.nsx"),
            "load circuit\nV1 1 0 1\nX1 2 0 RLOAD PARAMS: SUB=2\n*Models and Subcircuits:\n"
            ".SUBCKT RLOAD 1 2 PARAMS: SUB=1 \nR1 1 2 {SUB}\n.ENDS\n.END\n");

  struct Case {
    const char *netlist, *model, *modelType, *error;
  };
  // The first netlist has neither a models heading nor an .END line, so there is no place for the
  // model. The third and fourth have .END alone, which is enough to get past that check and fail
  // on the model itself.
  const Case cases[] = {
      {"t\nX1 2 0 SUB\n", "RLOAD", "Subckt", "Models section not found"},
      {"t\nV1 1 0 1\n.END\n", "RLOAD", "Subckt", "Old instance not found"},
      {"t\nX1 2 0 SUB\n.END\n", "NOSUCH", "Subckt", "Failed to find model"},
      {"t\nX1 2 0 SUB\n.END\n", "RLOAD", "NPN", "Model of wrong type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The good build above left this file, and the check for its absence would otherwise fail.
    fs::remove(dir_ / "diode/load_tmp.nsx");
    std::ofstream(netlist) << c.netlist;
    circuit.ModelType = c.modelType;
    EXPECT_FALSE(BuildForModelFile(circuit, c.model, (dir_ / "lib.ckt").string(), error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(Read(netlist), c.netlist);
    EXPECT_FALSE(fs::exists(dir_ / "diode/load_tmp.nsx"));
  }
  // A line the table does not name is still written, with its error.
  std::ofstream(netlist) << "t\nW1 2 0 SUB\n.END\n";
  circuit.ModelType = "Subckt";
  circuit.ReplaceComponent = "W1";
  // True together with an error text: a caller has to go by the return value, as a text alone does
  // not mean the build failed.
  EXPECT_TRUE(BuildForModelFile(circuit, "RLOAD", (dir_ / "lib.ckt").string(), error));
  EXPECT_EQ(error, "Error extracting model name");
  // A temporary netlist that cannot be written fails the build.
  fs::remove(dir_ / "diode/load_tmp.nsx");
  // A folder under the temporary name makes opening it for writing fail, whatever rights the test
  // runs with.
  fs::create_directory(dir_ / "diode/load_tmp.nsx");
  circuit.ReplaceComponent = "X1";
  std::ofstream(netlist) << "t\nX1 2 0 SUB\n.END\n";
  EXPECT_FALSE(BuildForModelFile(circuit, "RLOAD", (dir_ / "lib.ckt").string(), error));
  EXPECT_EQ(error, "Could not write the temporary netlist");
}

TEST(CharacteristicRuns, InstanceLinesAndStatuses) {
  struct Case {
    const char *line, *model;
  };
  // Where the model stands depends on the first letter: after two nodes for a diode, after four
  // for M, with what follows ignored. For X the number of nodes is open, so it is the last word
  // before PARAMS:.
  const Case cases[] = {{"D1 2 0 DMOD", "DMOD"},           {"Q1 c b e QN", "QN"},   {"M1 d g s b NM L=1u", "NM"},
                        {"X1 2 0 SUB PARAMS: A=1", "SUB"}, {"A1 1 2 amod", "amod"}, {"J1 d g s JF", "JF"}};
  for (const auto& c : cases) {
    std::string model;
    EXPECT_TRUE(ExtractModelNameFromInstanceLine(c.line, model)) << c.line;
    EXPECT_EQ(model, c.model);
  }
  std::string model;
  // A resistor line has a value where others have a model, so nothing is extracted.
  EXPECT_FALSE(ExtractModelNameFromInstanceLine("R1 1 2 1k", model));
  // An empty text stands for a run that counts as good.
  EXPECT_EQ(CharacteristicRunError(13), "");
  EXPECT_EQ(CharacteristicRunError(15), "");
  EXPECT_EQ(CharacteristicRunError(8), "Pellar could not locate the netlist file");
  EXPECT_EQ(CharacteristicRunError(3), "Pellar simulation errors occurred");
  // Without the engine the run says why it could not load.
  EXPECT_EQ(CharacteristicRunError(kStatusNotBound).rfind("Pellar could not be loaded: ", 0), 0u);
}

TEST_F(CharacteristicCircuits, RelativeNamesAndTemporaryCopies) {
  TCharacteristicCircuit circuit;
  circuit.BaseFolder = dir_.string() + "/";
  circuit.ProjectFileName = (dir_ / "diode/diode.PrjPcb").string();
  circuit.NetlistFileName = (dir_ / "diode/out/diode.nsx").string();
  // The two names have different starting points: the project is relative to the base folder, the
  // netlist to the project's folder, so "diode/" is missing from the second.
  EXPECT_EQ(circuit.RelativeProjectFileName(), "diode/diode.PrjPcb");
  EXPECT_EQ(circuit.RelativeNetlistFileName(), "out/diode.nsx");

  // Only what exists is copied, over what was there.
  fs::create_directories(dir_ / "diode/out");
  std::ofstream(dir_ / "diode/out/diode.nsx") << "netlist\n";
  std::ofstream(dir_ / "diode/out/diode_tmp.nsx") << "old\n";
  // There is no data file yet. That is no failure: the netlist is copied over the old one, and no
  // temporary data file is made.
  EXPECT_TRUE(circuit.CopyToTempFiles());
  EXPECT_EQ(Read(dir_ / "diode/out/diode_tmp.nsx"), "netlist\n");
  EXPECT_FALSE(fs::exists(dir_ / "diode/out/diode_tmp.sdf"));
  std::ofstream(dir_ / "diode/out/diode.sdf") << "data\n";
  EXPECT_TRUE(circuit.CopyToTempFiles());
  EXPECT_EQ(Read(dir_ / "diode/out/diode_tmp.sdf"), "data\n");
  // A temporary name taken by a folder is a failed copy.
  fs::remove(dir_ / "diode/out/diode_tmp.nsx");
  fs::create_directory(dir_ / "diode/out/diode_tmp.nsx");
  EXPECT_FALSE(circuit.CopyToTempFiles());
}

// Rows edit by copy on write: a change makes the copy, a change back drops
// it; a new row is modified from the start and becomes the store's circuit.
TEST_F(CharacteristicCircuits, PageRowsCopyOnWriteAndApply) {
  TCharacteristicCircuitManager manager((dir_ / "Oculon.ini").string());
  // The project name is put together from type and prefix, which gives the first circuit
  // "pDD.PrjPcb" and each of the others a different name.
  auto make = [&](const char* function, const char* type, const char* prefix) {
    auto c = std::make_unique<TCharacteristicCircuit>();
    c->DeviceFunction = function;
    c->ModelType = type;
    c->SpicePrefix = prefix;
    c->BaseFolder = dir_.string() + "/";
    c->ProjectFileName = (dir_ / (std::string("p") + type + prefix + ".PrjPcb")).string();
    manager.Add(std::move(c));
  };
  make("", "D", "D");
  make("Diode", "", "D");
  make("", "", "Q");
  make("", "", "");
  TCircuitInfoManager rows(manager);
  // The key is the model type or the device function, and the Spice prefix only if both are empty:
  // the second circuit is listed as Diode and not as D. The last circuit has none of the three and
  // adds no key.
  EXPECT_EQ(rows.Keys(), (std::vector<std::string>{"D", "Diode", "Q"}));
  // "d" finds two rows, the first by its type and the second by its prefix, as it has no type.
  // "Unknown" finds the row with nothing filled in, although that key is not in the list.
  struct KeyCase {
    const char* key;
    size_t count;
  };
  // A row without a model type is found by its Spice prefix too.
  for (const auto& c : {KeyCase{"d", 2}, KeyCase{"DIODE", 1}, KeyCase{"Q", 1}, KeyCase{"Unknown", 1}})
    EXPECT_EQ(rows.FindByKey(c.key).size(), c.count) << c.key;

  TCircuitInfo* row = rows.Items(0);
  EXPECT_FALSE(rows.AnyModified());
  row->Set(cfReplaceComponent, "");
  row->Set(cfProjectFileName, (dir_ / "PDD.PRJPCB").string());  // the same file by case
  // Setting a field makes a copy even when the value is the same. Only this call compares the copy
  // with the store's circuit and drops it if they are equal, so it has to follow a series of
  // edits.
  row->UpdateModifiedState();
  EXPECT_FALSE(row->Modified());
  row->Set(cfTitle, "Diode IV");
  EXPECT_TRUE(row->Modified());
  // The star marks a modified row. The name is spelled as in the store again, since the copy with
  // the capital letters was dropped.
  EXPECT_EQ(row->Caption(), "pDD.PrjPcb*");
  EXPECT_EQ(manager.Items(0)->Title, "");  // the store's circuit is untouched
  row->Set(cfTitle, "");
  row->UpdateModifiedState();
  EXPECT_FALSE(row->Modified());
  EXPECT_EQ(row->Caption(), "pDD.PrjPcb");

  // Without a circuit of the store there is nothing to compare with, so the update below cannot
  // turn the new row back to unmodified.
  TCircuitInfo* added = rows.Add(std::make_unique<TCircuitInfo>(nullptr));
  EXPECT_TRUE(added->Modified());
  added->UpdateModifiedState();
  EXPECT_TRUE(rows.AnyModified());
  added->Set(cfNetlistPinMap, "1:A:N1|2::0");
  // Applying adds the circuit to the store; from then on the row refers to the store's own object,
  // no longer to a private copy.
  added->Apply(manager);
  ASSERT_EQ(manager.Count(), 5);
  EXPECT_EQ(added->Circuit(), manager.Items(4));
  EXPECT_EQ(manager.Items(4)->NetlistPinMap.GetText(), "1:A:N1|2::0");
  EXPECT_FALSE(added->Modified());
  // Remove goes by the address of the circuit and returns whether it was found, so null is simply
  // refused.
  EXPECT_TRUE(manager.Remove(manager.Items(4)));
  EXPECT_FALSE(manager.Remove(nullptr));
}
