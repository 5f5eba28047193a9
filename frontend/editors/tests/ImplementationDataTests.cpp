// Loading a schematic component's SIM implementation, over the schematic
// server stand-in's objects.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "ClientHolder.h"
#include "FakeHost.h"
#include "ImplementationData.h"
#include "SchLibraryModels.h"
#include "SchObjects.h"
#include "SchServer.h"

namespace fs = std::filesystem;

// Writes a small library as text, lets the schematic server load its component, and checks each
// field that Load takes from the component, its implementation and the parameters of both.
TEST(ImplementationDataSch, LoadReadsComponentImplementationAndParameters) {
  // The process id keeps two runs at the same time from sharing the file.
  fs::path lib = fs::temp_directory_path() / ("impl_" + std::to_string(getpid()) + ".SchLib");
  // The stream is a temporary and is closed at the end of this statement, before the server reads
  // the file. The Netlist literal is split after \x8E because a hex escape takes all hex digits
  // that follow it, and the "1" would become part of it.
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
  // Children are counted from 0 in the order of the text: two parameters, two pins, then the
  // implementation at 4. The parameters written after it belong to the implementation and are not
  // counted here.
  component->GetChild(4, child.Put());
  auto implementation = child.As<ISch_Implementation>();
  ASSERT_TRUE(implementation);

  TImplementationData_Sch data(implementation.Get(), component.Get());
  data.Load();
  EXPECT_EQ(data.Designator, "D3");
  EXPECT_EQ(data.PartCount, 2);
  EXPECT_EQ(data.LibraryIdKind, 1);
  // Joined into one text, so that one comparison checks all three and a failure shows them
  // together.
  EXPECT_EQ(data.SourceLibraryName + "|" + data.LibraryId + "|" + data.LibraryItemId, "diodes.SchLib|diodes|7");
  EXPECT_EQ(data.ModelName, "D1N4148");
  // The location comes from the implementation's first data file link, not from a field of its
  // own.
  EXPECT_EQ(data.ModelLocation, "diode.mdl");
  EXPECT_EQ(data.PortMap, "(1:1),(2:2)");
  EXPECT_TRUE(data.UseComponentLibrary);
  // The byte \x8E in the stored netlist is read back as "||"; the rest of the text is unchanged.
  EXPECT_EQ(data.Netlist, "@DESIGNATOR %1 %2 @MODEL ?AREA|@AREA||1|");
  // The first of these is stored under the name "kind", so the parameter is found whatever the
  // case of its name.
  EXPECT_EQ(data.Kind + "/" + data.SubKind + "/" + data.SpicePrefix, "General/Diode/D");
  ASSERT_EQ(data.Pins.Count(), 2);
  // The second pin is the one owned by part 2, so this also shows that pins of every part are
  // loaded and not just those of the first.
  EXPECT_EQ(data.Pins.Items(1)->PartId, 2);
  EXPECT_EQ(data.Pins.Items(1)->Name, "K");
  // "Comment" is the host's; the component's "Area" wins over the implementation's.
  ASSERT_EQ(data.Parameters.Count(), 2);
  // The two left are Area and Temp; Netlist, kind, SubKind and Spice Prefix went into fields of
  // their own. The lookup ignores case, as "AREA" finds "Area".
  const TParameterData* area = data.Parameters.FindByName("AREA");
  ASSERT_NE(area, nullptr);
  // The component's 2, not the 5 stored with the implementation. Type and read-only state come
  // from the component's parameter as well.
  EXPECT_EQ(area->Value, "2");
  EXPECT_EQ(area->ValueType, 3);
  EXPECT_EQ(area->ReadOnlyState, 1);
  // ComponentLevel tells which object a parameter was read from, and Save uses it to decide where
  // the parameter goes.
  EXPECT_TRUE(area->ComponentLevel);
  EXPECT_FALSE(data.Parameters.FindByName("Temp")->ComponentLevel);
  fs::remove(lib);
}

namespace {
// A client whose schematic server is the stand-in's, recording the library
// documents it is asked to open and close.
class SchClient : public FakeClient {
public:
  // The answer IsDocumentOpen gives for whatever file is asked about; a test sets it before the
  // load.
  bool libraryOpen = false;
  // The calls in the order they came, as "open <kind> <path>" and "close <path>".
  std::vector<std::string> documents;
  HRESULT IsDocumentOpen(const WideString&, bool& open) override {
    open = libraryOpen;
    return S_OK;
  }
  HRESULT OpenDocument(const WideString& kind, const WideString& file, bool, IServerDocument** out) override {
    documents.push_back("open " + WideToUtf8(kind) + " " + WideToUtf8(file));
    // Detach gives up the local reference without releasing it, so the caller receives the
    // document with a reference that is its own to release.
    TIntf<IServerDocument> doc(new FakeServerDocument<>(file, kind));
    *out = doc.Detach();
    return S_OK;
  }
  HRESULT CloseDocument(IServerDocument* doc) override {
    WideString file;
    // The close call names no file, so the path is asked of the document; it is the one
    // OpenDocument made it with.
    doc->GetFileName(file);
    documents.push_back("close " + WideToUtf8(file));
    return S_OK;
  }
};

// Gives each test a sheet in a folder of its own and a client through which Save finds the
// schematic server. OpenSheet writes and opens the text, the test edits and saves, and Written
// returns what the file then holds.
class ImplementationSave : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("impl_save_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // Only the bare pointer is handed over; module_ keeps the reference. A test can set this to
    // null to take the server away from Save while the sheet stays usable.
    client_.namedModule = module_.Get();
    SetClient(&client_);
  }
  void TearDown() override {
    // client_ is a member and goes with the fixture, so the front end must let go of it first.
    SetClient(nullptr);
    fs::remove_all(dir_);
  }
  // The first component of a sheet written with the text, and its implementation.
  void OpenSheet(const std::string& text) {
    path_ = (dir_ / "sheet.SchDoc").string();
    std::ofstream(path_, std::ios::binary) << text;
    ASSERT_EQ(module_->Server().GetSchDocumentByPath(Utf8ToWide(path_), sheet_.Put()), S_OK);
    TIntf<ISch_BasicContainer> child;
    // The sheet's first object has to be the component, so a text given to OpenSheet must begin
    // with it.
    ASSERT_EQ(sheet_->GetChild(0, child.Put()), S_OK);
    component_ = child.As<ISch_Component>();
    implementation_ = GetComponentImplementations(component_.Get()).at(0);
  }
  // The sheet as its text file holds it after a save.
  std::string Written() {
    // An empty name saves to the path the sheet was opened from, which is the file read back
    // below.
    EXPECT_EQ(sheet_->SaveToFile(u""), S_OK);
    std::ifstream is(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
  }
  fs::path dir_;
  std::string path_;
  SchClient client_;
  // Members are destroyed in reverse order: the implementation, the component and the sheet are
  // released before the module they came from.
  TIntf<TSchServerModule> module_{new TSchServerModule(nullptr)};
  TIntf<ISch_Document> sheet_;
  TIntf<ISch_Component> component_;
  TIntf<ISch_Implementation> implementation_;
};

// Each parameter serves a case: Comment is the host's own, Area has a type and a read-only state
// that must survive a move, Stale is there to be removed, gain to be renamed by case only, and
// Temp to go from the implementation to the component.
const char* kSheet =
    "Component\nLibReference=AMP\nDesignator=U1\nPartCount=1\n"
    "Parameter\nName=Comment\nText=amp\n"
    "Parameter\nName=Area\nText=2\nType=3\nReadOnlyState=1\n"
    "Parameter\nName=Stale\nText=x\n"
    "Implementation\nModelName=AMP\nModelType=SIM\nDatafileLink0Entity=AMP\nDatafileLink0Location=amp.ckt\n"
    "DatafileLink0Kind=ckt\n"
    "Parameter\nName=Kind\nText=General\nParameter\nName=gain\nText=10\nParameter\nName=Temp\nText=27\nType=2\n"
    "EndImplementation\n";
}  // namespace

TEST_F(ImplementationSave, ParametersMoveRenameAndGoOnceEach) {
  OpenSheet(kSheet);
  TImplementationData_Sch data(implementation_.Get(), component_.Get());
  data.Load();
  // A copy: nothing changed in it reaches the data until SetEditedParameters below.
  auto edited = data.GetParametersCopy();
  edited->FindByName("Area")->ComponentLevel = false;  // moves to the implementation
  edited->FindByName("Temp")->ComponentLevel = true;   // moves to the component
  edited->FindByName("gain")->Name = "Gain";           // retained under the edited name
  edited->FindByName("Gain")->Value = "20";
  ASSERT_TRUE(edited->Remove(edited->FindByName("Stale")));
  data.SetEditedParameters(*edited);
  data.SetSubKind("Generic Editor");
  data.SetNetlist("@DESIGNATOR %1");
  data.Save();
  // Parameters kept in the implementation come first, then Area, which moved in with its type and
  // read-only state, then the ones Save adds, even when empty. Comment keeps its two lines and is
  // not rewritten. The data file link is gone, as no model file was found, and Temp now stands
  // last in the component.
  EXPECT_EQ(Written(),
            "Component\nDesignator=U1\nLibReference=AMP\nPartCount=1\n"
            "Parameter\nName=Comment\nText=amp\n"
            "Implementation\nDescription=\nModelName=AMP\nModelType=SIM\nPortMap=\nUseComponentLibrary=False\n"
            "Parameter\nName=Kind\nReadOnlyState=0\nText=General\nType=0\n"
            "Parameter\nName=Gain\nReadOnlyState=0\nText=20\nType=0\n"
            "Parameter\nName=Area\nReadOnlyState=1\nText=2\nType=3\n"
            "Parameter\nName=Netlist\nReadOnlyState=0\nText=@DESIGNATOR %1\nType=0\n"
            "Parameter\nName=SubKind\nReadOnlyState=0\nText=Generic Editor\nType=0\n"
            "Parameter\nName=Spice Prefix\nReadOnlyState=0\nText=\nType=0\n"
            "Parameter\nName=Excluded Parts\nReadOnlyState=0\nText=\nType=0\n"
            "EndImplementation\n"
            "Parameter\nName=Temp\nReadOnlyState=0\nText=27\nType=2\n");
}

TEST_F(ImplementationSave, WithoutEditedParametersOnlyTheImplementationsFieldsChange) {
  OpenSheet(kSheet);
  TImplementationData_Sch data(implementation_.Get(), component_.Get());
  data.Load();
  data.SetDescription("amplifier");
  data.Save();  // no model file: the link goes
  std::string text = Written();
  EXPECT_EQ(text.find("DatafileLink"), std::string::npos);
  EXPECT_NE(text.find("Description=amplifier"), std::string::npos);
  EXPECT_NE(text.find("Name=Stale"), std::string::npos);
  // The run of lines shows that gain was left alone: a parameter Save had rewritten would have its
  // ReadOnlyState line between Name and Text.
  EXPECT_NE(text.find("Name=gain\nText=10\nParameter\nName=Temp"), std::string::npos);
}

TEST_F(ImplementationSave, WithoutTheSchematicServerNothingIsTouched) {
  OpenSheet(kSheet);
  // Taken from a save and not from kSheet, because the server writes fields in its own order; only
  // two saved texts can be compared.
  const std::string before = Written();
  TImplementationData_Sch data(implementation_.Get(), component_.Get());
  data.Load();
  data.SetDescription("changed");
  // An empty list would remove the edited parameters from both objects, so a Save that had begun
  // its work before failing would show in the text.
  data.SetEditedParameters(TParameterDataList());
  // Only the client loses the server. Written goes through the sheet itself and still works after
  // this.
  client_.namedModule = nullptr;
  EXPECT_THROW(data.Save(), EHostError);
  EXPECT_EQ(Written(), before);
}

TEST(ImplementationDataParts, ExcludedPartsAreSortedCommaText) {
  // The stored text, the part to switch, the state wanted for it and the text expected afterwards.
  struct Case {
    const char* stored;
    int part;
    bool excluded;
    const char* after;
  } cases[] = {{"10", 2, true, "10,2"},
               {"10,2", 2, true, "10,2"},
               {"1, 2", 2, false, "1"},
               {"", 3, true, "3"},
               {"1, 2", 5, false, "1, 2"}};
  // Sorting is by text and not by number, so "10" comes before "2". Excluding a part twice adds it
  // once. Including a part that was not excluded leaves the text as it was, with the space after
  // its comma.
  for (auto& c : cases) {
    TImplementationData_Sch data(nullptr, nullptr);
    data.ExcludedParts = c.stored;
    data.SetPartExcluded(c.part, c.excluded);
    EXPECT_EQ(data.ExcludedParts, c.after) << c.stored;
    EXPECT_EQ(data.IsPartExcluded(c.part), c.excluded) << c.stored;
  }
  TImplementationData_Sch data(nullptr, nullptr);
  data.ExcludedParts = "1, 2";
  EXPECT_TRUE(data.IsPartExcluded(2));
  // Whole entries are compared: 12 is not found in "1, 2", although both of its digits are there.
  EXPECT_FALSE(data.IsPartExcluded(12));
}

// The same work for a component in a library, reached through wrappers for the model, the
// component and the document in place of the schematic objects themselves.
TEST_F(ImplementationSave, LibraryModelLoadsAndSavesThroughTheLibrarysObjects) {
  const std::string lib = (dir_ / "lib.SchLib").string();
  std::ofstream(lib, std::ios::binary)
      << "Component\nLibReference=Q2N2222\nDesignator=Q?\nPartCount=1\n"
         "Pin\nDesignator=1\nName=C\nOwnerPartId=1\nPin\nDesignator=2\nName=B\nOwnerPartId=1\n"
         "Parameter\nName=Comment\nText=npn\nParameter\nName=Vce\nText=40\n"
         "Implementation\nModelName=Q2N2222\nModelType=SIM\nDescription=npn\nPortMap=(1:1),(2:2)\n"
         "Parameter\nName=Kind\nText=Transistor\nParameter\nName=gain\nText=100\nEndImplementation\n";
  TIntf<ISch_Document> library;
  ASSERT_EQ(module_->Server().GetSchDocumentByPath(Utf8ToWide(lib), library.Put()), S_OK);
  TIntf<ISch_BasicContainer> child;
  library->GetChild(0, child.Put());
  auto component = child.As<ISch_Component>();
  auto implementation = GetComponentImplementations(component.Get()).at(0);
  auto model = NewSchModelImplementation(implementation.Get());
  auto libraryComponent = NewSchLibraryComponent(component.Get(), lib);
  auto document = NewSchLibraryDocument(library.Get());

  // One round with the library closed and one with it open, each with a cleared record of calls,
  // so that only this load's opening and closing is compared.
  for (bool open : {false, true}) {
    client_.libraryOpen = open;
    client_.documents.clear();
    TImplementationData_Model data(model.Get(), libraryComponent.Get(), document.Get());
    data.Load();
    // The library is closed again only when the load opened it.
    const std::vector<std::string> opened{"open SCHLIB " + lib, "close " + lib};
    EXPECT_EQ(client_.documents, open ? std::vector<std::string>() : opened);
    // These come from the library itself: its file name without the extension, kind 1, and the
    // component's LibReference as the item.
    EXPECT_EQ(data.LibraryId + "|" + std::to_string(data.LibraryIdKind) + "|" + data.LibraryItemId, "lib|1|Q2N2222");
    // The text holds no UseComponentLibrary field, so the value is set by this way of loading.
    EXPECT_TRUE(data.UseComponentLibrary);
    EXPECT_EQ(data.Pins.Count(), 2);
    EXPECT_EQ(data.Kind + "|" + data.ModelName + "|" + data.PortMap, "Transistor|Q2N2222|(1:1),(2:2)");
    ASSERT_EQ(data.Parameters.Count(), 3);  // Comment included
    // As on a sheet, Vce belongs to the component and gain to the implementation.
    EXPECT_TRUE(data.Parameters.FindByName("Vce")->ComponentLevel);
    EXPECT_FALSE(data.Parameters.FindByName("gain")->ComponentLevel);
  }
  TImplementationData_Model data(model.Get(), libraryComponent.Get(), document.Get());
  data.Load();
  auto edited = data.GetParametersCopy();
  edited->FindByName("gain")->Name = "Gain";
  edited->FindByName("Vce")->ComponentLevel = false;
  data.SetEditedParameters(*edited);
  data.SetDescription("small npn");
  // The test writes the library out itself with the next line, then reads the file back.
  data.Save();
  ASSERT_EQ(library->SaveToFile(u""), S_OK);
  std::ifstream is(lib, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(is), {});
  EXPECT_NE(text.find("Description=small npn"), std::string::npos);
  // Comment is now followed directly by the implementation, so Vce has left the component.
  EXPECT_NE(text.find("Name=Comment\nText=npn\nImplementation"), std::string::npos) << text;
  EXPECT_NE(text.find("Name=Gain\nText=100\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Name=gain"), std::string::npos) << text;
  // Vce stands last in the implementation, after the parameter that was there already. Unlike on a
  // sheet, no ReadOnlyState line comes between its name and its text.
  EXPECT_NE(text.find("Name=Vce\nText=40\nEndImplementation"), std::string::npos) << text;
}
