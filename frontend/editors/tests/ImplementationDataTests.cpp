// Loading a schematic component's SIM implementation, over the schematic
// server stand-in's objects.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "ImplementationData.h"
#include "SchServer.h"

namespace fs = std::filesystem;

TEST(ImplementationDataSch, LoadReadsComponentImplementationAndParameters) {
  fs::path lib = fs::temp_directory_path() / ("impl_" + std::to_string(getpid()) + ".SchLib");
  std::ofstream(lib, std::ios::binary)
      << "Component\nLibReference=D1N4148\nDesignator=D3\nPartCount=2\nSourceLibraryName=diodes.SchLib\n"
         "LibraryIdentifier=diodes\nLibraryIdentifierKind=1\nLibraryItemId=7\n"
         "Parameter\nName=Comment\nText=x\n"
         "Parameter\nName=Area\nText=2\nType=3\nReadOnlyState=1\n"
         "Pin\nDesignator=1\nName=A\nOwnerPartId=1\n"
         "Pin\nDesignator=2\nName=K\nOwnerPartId=2\n"
         "Implementation\nModelName=D1N4148\nModelType=SIM\nDescription=fast\nPortMap=(1:1),(2:2)\n"
         "UseComponentLibrary=True\nDatafileLink0Entity=D1N4148\nDatafileLink0Location=diode.mdl\n"
         "Parameter\nName=Netlist\nText=@DESIGNATOR %1 %2 @MODEL ?AREA|@AREA\x8E"
         "1|\n"
         "Parameter\nName=kind\nText=General\nParameter\nName=SubKind\nText=Diode\n"
         "Parameter\nName=Spice Prefix\nText=D\nParameter\nName=Area\nText=5\nParameter\nName=Temp\nText=27\n";
  TIntf<TSchServerModule> module(new TSchServerModule(nullptr));
  TIntf<ISch_Component> component;
  ASSERT_EQ(module->Server().LoadLibraryComponent(Utf8ToWide(lib.string()), u"D1N4148", component.Put()), S_OK);
  TIntf<ISch_BasicContainer> child;
  component->GetChild(4, child.Put());
  auto implementation = child.As<ISch_Implementation>();
  ASSERT_TRUE(implementation);

  TImplementationData_Sch data(implementation.Get(), component.Get());
  data.Load();
  EXPECT_EQ(data.Designator, "D3");
  EXPECT_EQ(data.PartCount, 2);
  EXPECT_EQ(data.LibraryIdKind, 1);
  EXPECT_EQ(data.SourceLibraryName + "|" + data.LibraryId + "|" + data.LibraryItemId, "diodes.SchLib|diodes|7");
  EXPECT_EQ(data.ModelName, "D1N4148");
  EXPECT_EQ(data.ModelLocation, "diode.mdl");
  EXPECT_EQ(data.PortMap, "(1:1),(2:2)");
  EXPECT_TRUE(data.UseComponentLibrary);
  EXPECT_EQ(data.Netlist, "@DESIGNATOR %1 %2 @MODEL ?AREA|@AREA||1|");
  EXPECT_EQ(data.Kind + "/" + data.SubKind + "/" + data.SpicePrefix, "General/Diode/D");
  ASSERT_EQ(data.Pins.Count(), 2);
  EXPECT_EQ(data.Pins.Items(1)->PartId, 2);
  EXPECT_EQ(data.Pins.Items(1)->Name, "K");
  // "Comment" is the host's; the component's "Area" wins over the implementation's.
  ASSERT_EQ(data.Parameters.Count(), 2);
  const TParameterData* area = data.Parameters.FindByName("AREA");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->Value, "2");
  EXPECT_EQ(area->ValueType, 3);
  EXPECT_EQ(area->ReadOnlyState, 1);
  EXPECT_TRUE(area->ComponentLevel);
  EXPECT_FALSE(data.Parameters.FindByName("Temp")->ComponentLevel);
  fs::remove(lib);
}
