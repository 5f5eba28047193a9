// Net names of schematic pins through the workspace's compiled project
// (the Quaystone peer loaded in process), and of nets without names.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "ClientHolder.h"
#include "ProjectLookups.h"
#include "SchTextObjects.h"
#include "SimLookups.h"
#include "SpiceText.h"

namespace fs = std::filesystem;

namespace {
// R1 pin 1 ends on a net label, pin 2 is wired to C1 pin 1; C1 pin 2 is alone.
const char* kSheet =
    "Component\nDesignator=R1\n"
    "Pin\nDesignator=1\nName=A\nX=0\nY=0\nLength=10\nOrientation=2\n"
    "Pin\nDesignator=2\nName=B\nX=20\nY=0\nLength=10\nOrientation=0\n"
    "Component\nDesignator=C1\n"
    "Pin\nDesignator=1\nName=A\nX=50\nY=0\nLength=10\nOrientation=2\n"
    "Pin\nDesignator=2\nName=B\nX=50\nY=20\nLength=10\nOrientation=3\n"
    "Wire\nX1=30\nY1=0\nX2=40\nY2=0\n";

// Flattens the sheet into one list, component by component and pin by pin. For kSheet, indexes 0
// and 1 are R1's pins and 2 and 3 are C1's; the cases below address pins by these numbers, so
// reordering the sheet text shifts them.
std::vector<TIntf<ISch_Pin>> SheetPins(const fs::path& sheet) {
  std::vector<TIntf<ISch_Pin>> pins;
  auto doc = ReadSchDocument(sheet.string());
  int32_t n = 0;
  doc->GetChildCount(n);
  for (int32_t i = 0; i < n; ++i) {
    TIntf<ISch_BasicContainer> c;
    doc->GetChild(i, c.Put());
    int32_t m = 0;
    c->GetChildCount(m);
    for (int32_t j = 0; j < m; ++j) {
      TIntf<ISch_BasicContainer> p;
      c->GetChild(j, p.Put());
      pins.push_back(p.As<ISch_Pin>());
    }
  }
  return pins;
}

// A net with a number but no pins and no named objects, so a name asked of it can come from the
// number alone.
class FakeNet : public TInterfacedObject<INet> {
public:
  explicit FakeNet(int32_t number) : number_(number) {}
  HRESULT GetNetNumber(int32_t& n) override {
    n = number_;
    return S_OK;
  }
  HRESULT GetPinCount(int32_t& c) override {
    c = 0;
    return S_OK;
  }
  HRESULT GetPin(int32_t, IPin** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  HRESULT GetNamedObjectCount(int32_t, int32_t& c) override {
    c = 0;
    return S_OK;
  }
  HRESULT GetNamedObjectText(int32_t, int32_t, WideString&) override { return E_FAIL; }

private:
  int32_t number_;
};

// A net item with an empty name and owner designator. That leaves three sources for a name: the
// net name given to the constructor, the net's number and the pin designator "7".
class FakeItem : public TInterfacedObject<IPin> {
public:
  FakeItem(INet* net, std::u16string own) : net_(net), own_(std::move(own)) {}
  HRESULT GetName(WideString& n) override { return Clear(n); }
  HRESULT GetPinDesignator(WideString& d) override {
    d = u"7";
    return S_OK;
  }
  HRESULT GetOwnerDesignator(WideString& d) override { return Clear(d); }
  HRESULT GetLocation(int32_t&, int32_t&) override { return S_OK; }
  HRESULT GetNetName(WideString& n) override {
    n = own_;
    return S_OK;
  }
  HRESULT GetNet(INet** out) override { return ReturnIntf(net_.Get(), out); }

private:
  static HRESULT Clear(WideString& s) {
    s.clear();
    return S_OK;
  }
  TIntf<INet> net_;
  std::u16string own_;
};
}  // namespace

// The sheet's coordinates decide the nets. R1 pin 1 starts at x=0 and runs 10 to the left, ending
// at -10 where the label IN sits. R1 pin 2 ends at 20+10=30 and C1 pin 1 at 50-10=40, which are
// the two ends of the wire.
TEST(ProjectLookups, SchematicPinNetNamesOnTheirOwnSheet) {
  fs::path dir = fs::temp_directory_path() / ("netnames_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.SchDoc") << kSheet << "NetLabel\nText=IN\nX=-10\nY=0\n";
  std::ofstream(dir / "b.SchDoc") << kSheet;  // the same pins, without the label
  // Left out of the project file below, so its pin has no compiled net to be found in.
  std::ofstream(dir / "loose.SchDoc") << "Component\nDesignator=U9\nPin\nDesignator=1\nName=A\nX=0\nY=0\n";
  std::ofstream(dir / "p.PrjPcb") << "[Document1]\nDocumentPath=a.SchDoc\n[Document2]\nDocumentPath=b.SchDoc\n";
  const char* quaystone = KESTRA_ENGINE_DIR "/Quaystone.so";
  // The peer has to be in the process before GetWorkspaceInterface is called, since the workspace
  // comes from it.
  void* peer = dlopen(quaystone, RTLD_NOW);
  ASSERT_NE(peer, nullptr) << dlerror();
  TIntf<IWorkspace> workspace;
  GetWorkspaceInterface(workspace);
  ASSERT_TRUE(workspace);
  TIntf<IProject> project;
  ASSERT_EQ(workspace->OpenProject(Utf8ToWide((dir / "p.PrjPcb").string()), project.Put()), S_OK);

  struct Case {
    const char* sheet;
    size_t pin;
    const char* name;
    bool hasNet;
  };
  // Without a label a net is named after one of its pins: the wired net is NetR1_2 from both ends,
  // also when asked through C1. Sheet b has the same designators but no label, so NetR1_1 there
  // shows that the pin was matched on its own sheet and not on a. The pin outside the project
  // gives its designator in angle brackets.
  const Case cases[] = {{"a.SchDoc", 0, "IN", true},      {"a.SchDoc", 1, "NetR1_2", true},
                        {"a.SchDoc", 2, "NetR1_2", true}, {"a.SchDoc", 3, "NetC1_2", true},
                        {"b.SchDoc", 0, "NetR1_1", true}, {"loose.SchDoc", 0, "<1>", false}};
  for (const auto& c : cases) {
    auto pins = SheetPins(dir / c.sheet);
    // Starts as the opposite of the expected value, so the check fails if the lookup leaves the
    // flag unwritten.
    bool hasNet = !c.hasNet;
    std::string name;
    GetSchPinNetName(pins.at(c.pin).Get(), hasNet, name);
    EXPECT_EQ(name, c.name) << c.sheet << " pin " << c.pin;
    EXPECT_EQ(hasNet, c.hasNet) << c.sheet << " pin " << c.pin;
  }
  project.Reset();
  workspace.Reset();
  fs::remove_all(dir);
}

// The item's own net name wins over the number. Otherwise the number is padded to four digits
// behind an N: 7 gives N0007, while 12345 is already longer and keeps its five digits.
TEST(ProjectLookups, NetItemNames) {
  struct Case {
    int32_t number;
    std::u16string own;
    const char* name;
  };
  const Case cases[] = {{7, u"", "N0007"}, {12345, u"", "N12345"}, {7, u"OUT", "OUT"}};
  for (const auto& c : cases) {
    // The temporary TIntf keeps the new net alive until the end of the statement, by which time
    // the item holds it in its own net_.
    TIntf<IPin> item(new FakeItem(TIntf<INet>(new FakeNet(c.number)).Get(), c.own));
    EXPECT_EQ(GetNetItemName(item.Get()), c.name);
  }
  TIntf<IPin> alone(new FakeItem(nullptr, u""));
  EXPECT_EQ(GetNetItemName(alone.Get()), "7");  // without a net: the item's own text
}

// The SIM lookups on the compiled project's objects and on the schematic
// objects of the same sheet.
TEST(ProjectLookups, SimImplementationDesignatorsModelFilesAndPortMaps) {
  fs::path dir = fs::temp_directory_path() / ("simlookups_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // U1 carries two SIM models, and the current one is second, so taking the first would give
  // amp_old and miss the prefix, the template and the port map. The map's middle pair names a pin
  // NONE that U1 doesn't have. Q1 has no model at all and serves for the missing prefix.
  std::ofstream(dir / "s.SchDoc") << "Component\nDesignator=U1\nParameter\nName=Gain\nText=10\n"
                                     "Pin\nDesignator=IN\nName=A\nOwnerPartId=1\nPin\nDesignator=OUT\nName=B\n"
                                     "Implementation\nModelName=amp_old\nModelType=SIM\nIsCurrent=False\n"
                                     "Implementation\nModelName=SIMPLIS_AMP\nModelType=SIM\nIsCurrent=True\n"
                                     "PortMap=(IN:2),(NONE:1),(OUT:1)\n"
                                     "Parameter\nName=Spice Prefix\nText=X\nParameter\nName=Excluded Parts\nText=2, 3\n"
                                     "Parameter\nName=Netlist\nText=@DESIGNATOR \x8E x\n"
                                     "Component\nDesignator=Q1\n";
  // Lies beside the sheet and is named after the model, as the sheet gives no path to it.
  std::ofstream(dir / "SIMPLIS_AMP.lb") << ".subckt amp 1 2\n.ends\n";
  std::ofstream(dir / "p.PrjPcb") << "[Document1]\nDocumentPath=s.SchDoc\n";
  ASSERT_NE(dlopen(KESTRA_ENGINE_DIR "/Quaystone.so", RTLD_NOW), nullptr) << dlerror();
  TIntf<IWorkspace> workspace;
  GetWorkspaceInterface(workspace);
  ASSERT_TRUE(workspace);
  TIntf<IProject> project;
  ASSERT_EQ(workspace->OpenProject(Utf8ToWide((dir / "p.PrjPcb").string()), project.Put()), S_OK);
  TIntf<IDocument> doc;
  ASSERT_EQ(project->GetLogicalDocument(0, doc.Put()), S_OK);
  TIntf<IComponent> u1, q1;
  // Components come in the order of the sheet text: U1 is 0 and Q1 is 1.
  doc->GetComponent(0, u1.Put());
  doc->GetComponent(1, q1.Put());

  auto impl = FindCurrentSimImplementation(u1.Get());
  ASSERT_TRUE(impl);
  EXPECT_EQ(GetComponentCurrentSpicePrefix(u1.Get()), "X");
  EXPECT_EQ(GetComponentSpiceDesignatorText(u1.Get()), "XU1");
  std::string error, designator;
  // Without a prefix the lookup still delivers the plain designator, and reports the lack through
  // the error text.
  GetComponentSpiceDesignator(q1.Get(), error, designator);
  EXPECT_EQ(designator, "Q1");
  EXPECT_EQ(error, kNoSpicePrefixError);
  GetImplementationSpiceDesignator(impl.Get(), error, designator);
  EXPECT_EQ(designator, "XU1");
  // The byte 8E in the stored template comes back as "||"; the schematic lookup further down must
  // give the same text.
  EXPECT_EQ(GetImplementationNetlistTemplate(impl.Get()), "@DESIGNATOR || x");
  EXPECT_TRUE(ImplementationHasParameter(impl.Get(), "gain"));  // the component's
  // The sheet holds no parameter of this name, yet the lookup reports one, unlike Area, which is
  // refused.
  EXPECT_TRUE(ImplementationHasParameter(impl.Get(), "ModelLocation"));
  EXPECT_FALSE(ImplementationHasParameter(impl.Get(), "Area"));
  // The list is stored as "2, 3", so the blank after the comma must not hide part 3.
  EXPECT_TRUE(IsImplementationPartExcluded(impl.Get(), 3));
  EXPECT_FALSE(IsImplementationPartExcluded(impl.Get(), 1));
  // A SIMPLIS_ model's file is looked up as a library whatever kind is asked.
  EXPECT_EQ(GetModelFileLocation(impl.Get(), "CKT"), (dir / "SIMPLIS_AMP.lb").string());
  auto pin = FindProjectPinByPortMap(impl.Get(), "1");
  ASSERT_TRUE(pin);
  WideString text;
  pin->GetPinDesignator(text);
  EXPECT_EQ(text, u"OUT");  // the pair naming a missing pin is passed over
  EXPECT_FALSE(FindProjectPinByPortMap(impl.Get(), "3"));

  // The same component as schematic objects.
  auto sheet = ReadSchDocument((dir / "s.SchDoc").string());
  TIntf<ISch_BasicContainer> child;
  sheet->GetChild(0, child.Put());
  auto component = child.As<ISch_Component>();
  auto schImpl = FindCurrentSchSimImplementation(component.Get());
  ASSERT_TRUE(schImpl);
  EXPECT_EQ(GetSchSpicePrefix(schImpl.Get()), "X");
  EXPECT_EQ(GetComponentNetlistTemplate(schImpl.Get()), "@DESIGNATOR || x");
  EXPECT_TRUE(IsSchPartExcluded(schImpl.Get(), 2));
  // The arguments after the model are the part number and the model pin. The pair (IN:2) leads to
  // pin IN, which belongs to part 1; the same question for part 2 below finds nothing.
  auto schPin = FindSchPinByPortMap(component.Get(), schImpl.Get(), 1, "2");
  ASSERT_TRUE(schPin);
  schPin->GetDesignator(text);
  EXPECT_EQ(text, u"IN");
  EXPECT_FALSE(FindSchPinByPortMap(component.Get(), schImpl.Get(), 2, "2"));  // IN is part 1's
  // Works on the map text alone, without a component: model pin 1 is the right side of the second
  // pair, whose left side is OUT.
  EXPECT_EQ(GetPortMapDesignator("(IN:2),(OUT:1)", "1"), "OUT");
  fs::remove_all(dir);
}

// A component drawn in another display mode finds its pins among those of
// the mode it shows: the first pin "1" belongs to the alternate drawing.
TEST(SimLookups, APinOfAPartIsOneOfTheDisplayModeTheComponentShows) {
  const fs::path dir = fs::temp_directory_path() / ("modes_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The alternate pin "1" is written first on purpose of order: a search by part and designator
  // alone would return ALT. Pin "2" exists in mode 1 only, while the component shows mode 0.
  std::ofstream(dir / "m.SchDoc") << "Component\nDesignator=U1\nPartCount=1\nDisplayMode=0\n"
                                     "Pin\nDesignator=1\nName=ALT\nOwnerPartId=1\nOwnerPartDisplayMode=1\n"
                                     "Pin\nDesignator=1\nName=NORMAL\nOwnerPartId=1\nOwnerPartDisplayMode=0\n"
                                     "Pin\nDesignator=2\nName=OTHER\nOwnerPartId=1\nOwnerPartDisplayMode=1\n";
  auto sheet = ReadSchDocument((dir / "m.SchDoc").string());
  TIntf<ISch_BasicContainer> child;
  sheet->GetChild(0, child.Put());
  auto component = child.As<ISch_Component>();
  ASSERT_TRUE(component);
  auto pin = FindSchPinOfPart(component.Get(), 1, "1");
  ASSERT_TRUE(pin);
  WideString name;
  pin->GetName(name);
  EXPECT_EQ(name, u"NORMAL");
  EXPECT_FALSE(FindSchPinOfPart(component.Get(), 1, "2")) << "pin 2 is drawn in the other mode only";
  fs::remove_all(dir);
}
