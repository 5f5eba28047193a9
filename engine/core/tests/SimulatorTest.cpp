/*
 * Checks the simulator object by itself, with no deck read: what it reports about itself, the
 * registry of device types it holds, and how a circuit reacts to a type that has no routines. A
 * device type's number is its position in the registry, so the tests pin numbers to names and look
 * them up in both directions. Each test constructs its own simulator, so the entry one of them
 * adds does not reach the others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Circuit.h"
#include "Device.h"
#include "EngineReferences.h"
#include "Simulator.h"

namespace {
std::string NameOf(const TAbstractDeviceInfo* info) {
  std::string name;
  info->GetName(name);
  return name;
}

// Each UTF-16 unit is cut to one char, so the result is right only for ASCII text such as the
// names compared here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
}  // namespace

TEST(SimulatorTest, DescribesItself) {
  TSimulator simulator;
  EXPECT_EQ(Narrow(simulator.GetName()), "PELLAR");
  EXPECT_EQ(Narrow(simulator.GetDescription()), "PELLAR circuit level simulation program");
  EXPECT_EQ(Narrow(simulator.GetVersion()), "1.1");
  ASSERT_EQ(simulator.GetNodeParamCount(), 3);
  TParameterDescriptor row;
  // Rows are indexed from 0 while the id is a separate value: index 2 is the last of three rows
  // and carries id 3.
  simulator.GetNodeParam(2, row);
  EXPECT_STREQ(row.Keyword, "type");
  EXPECT_EQ(row.Id, 3);
  EXPECT_EQ(row.TypeFlags, static_cast<uint32_t>(ptSet | ptInteger));
  ASSERT_EQ(simulator.GetSpecialSignalCount(), 4);
  EXPECT_EQ(Narrow(simulator.GetSpecialSignal(0)), "time");
  EXPECT_EQ(Narrow(simulator.GetSpecialSignal(3)), "gmin");
}

TEST(SimulatorTest, RegistersTheDeviceTypesInTheirOrder) {
  TSimulator simulator;
  ASSERT_EQ(simulator.GetDeviceTypeCount(), 101);
  struct Row {
    int type;
    const char* name;
    const char* infoClass;
    const char* description;
  };
  // A sample across the registry; a type inserted or moved shifts the numbers after it and fails
  // these rows.
  const Row rows[] = {
      {0, "PSpice BJT", "TPSpiceBJTinfo", "PSpice Bipolar Junction Transistor"},
      {5, "PSpice Switch", "TVSWITCHinfo", "PSpice compatible voltage controlled switch"},
      {6, "PSpice Diode", "TPSpiceDIOinfo", "PSpice Junction Diode model"},
      {10, "EKV", "TPSpiceEKVinfo", "EPLF-EKV v2.6 MOSFET model"},
      {20, "CSwitch", "TCSWinfo", "Current controlled ideal switch"},
      {21, "Diode", "TDIOinfo", "Junction Diode model"},
      {28, "Mos1", "TMOS1info", "Level 1 MOSfet model with Meyer capacitance model"},
      {31, "Mos6", "TMOS6info", "Level 6 MOSfet model with Meyer capacitance model"},
      {33, "Switch", "TSWinfo", "Ideal voltage controlled switch"},
      {37, "Vsource", "TVSRCinfo", "Independent voltage source"},
      {38, "poly", "Ticm_poly_info", "2G6 compatible polynomial controlled source"},
      {39, "simcode", "Tucmd_sim_code_info", "simulation code digital device"},
      {47, "capacitor", "Tcm_capacitor_info", "Capacitor with voltage initial condition"},
      {51, "d_and", "Tcm_d_and_info", "digital n-input and gate"},
      {96, "d_to_real", "Tucm_d_to_real_info", "Node bridge from digital to real with enable"},
      {99, "real_delay", "Tucm_real_delay_info", "A Z ** -1 block working on real data"},
      {100, "IsSpice square", "Tcm_square_info_IsSpice", "controlled square wave oscillator"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TAbstractDeviceInfo* info = simulator.GetDeviceInfo(r.type);
    // Stops the test here, since the calls below dereference the pointer.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(NameOf(info), r.name);
    EXPECT_STREQ(info->ClassName(), r.infoClass);
    std::string description;
    info->GetDescription(description);
    EXPECT_EQ(description, r.description);
  }
  // Every type is found under its own name at its own number.
  for (int type = 0; type < 101; ++type)
    EXPECT_EQ(simulator.FindDeviceType(NameOf(simulator.GetDeviceInfo(type))), type) << type;
  // With 101 types the last number is 99 + 1 = 100, so 101 is the first one past the end and gives
  // null.
  EXPECT_EQ(simulator.GetDeviceInfo(101), nullptr);
  EXPECT_EQ(simulator.FindDeviceType("Transistor"), -1);
}

TEST(SimulatorTest, ListLookupIgnoresCaseAndTakesTheFirstMatch) {
  TSimulator simulator;
  TAbstractDeviceInfoList* list = simulator.GetDeviceInfoList();
  EXPECT_EQ(list->Find("switch"), list->Get(33));
  // The list ignores case and stops at entry 17, ahead of the "capacitor" at 47. FindDeviceType
  // tells the two apart by case, so the same word gives 47 there.
  EXPECT_EQ(list->Find("CAPACITOR"), list->Get(17));
  EXPECT_EQ(simulator.FindDeviceType("capacitor"), 47);
  EXPECT_TRUE(list->Exists("vsource"));
  // A leading part of a name is no match.
  EXPECT_FALSE(list->Exists("vsourc"));
}

TEST(SimulatorTest, ATypeNotBuiltMakesNoModelAndNamesItself) {
  // Every type of the registry is built now: a stand-in is added as the
  // registry adds one for a type whose routines are missing.
  TSimulator simulator;
  // The list takes ownership and appends, so the new type's number is the count less one. It is
  // added before the circuit is constructed, because the circuit is asked below for its model list
  // at that number.
  simulator.GetDeviceInfoList()->Add(std::make_unique<TUnavailableDeviceInfo>("Unbuilt", ""));
  const int32_t type = simulator.GetDeviceTypeCount() - 1;
  TCircuit circuit(nullptr, &simulator);
  TAbstractDeviceInfo* unbuilt = simulator.GetDeviceInfo(type);
  EXPECT_FALSE(unbuilt->IsAvailable());
  EXPECT_EQ(unbuilt->NewModel(1), nullptr);
  TAbstractDeviceModel* model = nullptr;
  // The refusal shows in three ways: code 10, a null model, and a model list that stays empty.
  EXPECT_EQ(circuit.NewModel(type, model, 3, "m1"), 10);
  EXPECT_EQ(model, nullptr);
  EXPECT_EQ(circuit.GetModelList(type)->Count(), 0);
  EXPECT_EQ(UnavailableDeviceTypeText("Unbuilt"), "Error: device type \"Unbuilt\" is not available in this build");
  // A type nobody built has no routines: passes over an empty circuit do nothing.
  EXPECT_EQ(circuit.Temperature(), 0);
  EXPECT_EQ(circuit.Accept(), 0);
}
