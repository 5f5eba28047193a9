// The schematic server's text documents and its objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include "FakeHost.h"
#include "SchComponentPainterView.h"
#include "SchPicture.h"
#include "SchServer.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
std::string W(const WideString& s) { return WideToUtf8(s); }

// The module is built as a member before SetUp writes the library, so the file is read no sooner
// than a test's first call for it. Tests that need other contents overwrite lib_ before that call.
class SchServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from writing each other's
    // library in the shared temp folder.
    lib_ = fs::temp_directory_path() / ("sch_" + std::to_string(getpid()) + ".SchLib");
    // The text marks no nesting: a Parameter that follows an Implementation is read as that
    // implementation's child. D1N4148 therefore has three children (Value, the pin, the
    // implementation) and Netlist lies one level deeper. The byte 8E alone is not valid UTF-8,
    // which tests that such bytes survive reading and writing.
    std::ofstream(lib_, std::ios::binary) << "Component\nLibReference=RES\nDesignator=R?\nPartCount=1\n"
                                             "Component\nLibReference=D1N4148\nDesignator=D?\nPartCount=2\n"
                                             "Parameter\nName=Value\nText=a|b\n"
                                             "Pin\nDesignator=1\nName=A\nOwnerPartId=2\nX=10\nY=-20\nLength=30\n"
                                             "Orientation=3\n"
                                             "Implementation\nModelName=D1N4148\nModelType=SIM\nIsCurrent=True\n"
                                             "DatafileLink0Entity=D1N4148\nDatafileLink0Location=diode.mdl\n"
                                             "DatafileLink0Kind=MDL\n"
                                             "Parameter\nName=Netlist\nText=?AREA\x8E@AREA\x8E\n";
  }
  void TearDown() override { fs::remove(lib_); }
  WideString Lib() const { return Utf8ToWide(lib_.string()); }
  // Must stay declared before server_, which is a reference taken from this module; members are
  // initialised in the order they are declared.
  TIntf<TSchServerModule> module_{new TSchServerModule(nullptr)};
  ISch_ServerInterface& server_ = module_->Server();
  fs::path lib_;
};
}  // namespace

TEST_F(SchServerTest, LibraryComponentsReadAsTextAndLoadedAsCopies) {
  int32_t library = 0, component = 0;
  // The lookup ignores case. It gives two numbers: the library's, 1 for the first one asked for,
  // and the component's place in the file counted from 0, so D1N4148 after RES is 1.
  ASSERT_EQ(server_.GetLibraryComponentId(Lib(), u"d1n4148", library, component), S_OK);
  EXPECT_EQ(library, 1);
  EXPECT_EQ(component, 1);
  EXPECT_EQ(server_.GetLibraryComponentId(Lib(), u"NONE", library, component), E_FAIL);

  TIntf<ISch_Component> c;
  ASSERT_EQ(server_.LoadLibraryComponentById(1, 1, c.Put()), S_OK);
  int32_t count = 0, parts = 0;
  c->GetChildCount(count);
  c->GetPartCount(parts);
  // Netlist is not counted here, since it belongs to the implementation at index 2.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(parts, 2);
  TIntf<ISch_BasicContainer> child;
  c->GetChild(0, child.Put());
  WideString text;
  child.As<ISch_Parameter>()->GetText(text);
  // The bar in the text must come through as plain text and not split the value.
  EXPECT_EQ(W(text), "a|b");
  c->GetChild(1, child.Put());
  auto pin = child.As<ISch_Pin>();
  int32_t x = 0, y = 0, length = 0, orientation = 0, part = 0;
  pin->GetLocation(x, y);
  pin->GetLength(length);
  pin->GetOrientation(orientation);
  pin->GetOwnerPartId(part);
  // Comparing the five values as one vector prints them all when one is wrong. The part is 2
  // because the pin names its own OwnerPartId.
  EXPECT_EQ(std::vector<int32_t>({x, y, length, orientation, part}), std::vector<int32_t>({10, -20, 30, 3, 2}));

  c->GetChild(2, child.Put());
  auto impl = child.As<ISch_Implementation>();
  WideString entity, location, kind;
  ASSERT_EQ(impl->GetDatafileLink(0, entity, location, kind), S_OK);
  EXPECT_EQ(W(location), "diode.mdl");
  TIntf<ISch_BasicContainer> netlist;
  impl->GetChild(0, netlist.Put());
  netlist.As<ISch_Parameter>()->GetText(text);
  EXPECT_EQ(text, u"?AREA\u008E@AREA\u008E");  // the lone byte, as a wide text carries it

  // A change to the loaded copy stays out of the library.
  netlist.As<ISch_Parameter>()->SetText(u"changed");
  // Loading again by path and name must give a fresh copy with the file's text, not the object
  // changed above.
  TIntf<ISch_Component> again;
  ASSERT_EQ(server_.LoadLibraryComponent(Lib(), u"D1N4148", again.Put()), S_OK);
  again->GetChild(2, child.Put());
  child->GetChild(0, netlist.Put());
  netlist.As<ISch_Parameter>()->GetText(text);
  EXPECT_EQ(text, u"?AREA\u008E@AREA\u008E");  // the lone byte, as a wide text carries it
  // One library has been asked for so far, so the number 2 belongs to none and the load fails.
  EXPECT_EQ(server_.LoadLibraryComponentById(2, 0, again.Put()), E_FAIL);
}

TEST_F(SchServerTest, APolylinesClaimedVertexCountIsBoundedByItsFields) {
  // A count of two billion with two vertices: reading it once walked every claimed vertex.
  std::ofstream(lib_, std::ios::binary) << "Component\nLibReference=P\nDesignator=P?\n"
                                           "Polyline\nVertexCount=2000000000\nX=0\nY=0\nX1=10\nY1=-10\n";
  int32_t library = 0, component = 0;
  ASSERT_EQ(server_.GetLibraryComponentId(Lib(), u"P", library, component), S_OK);
  TIntf<ISch_Component> c;
  ASSERT_EQ(server_.LoadLibraryComponentById(library, component, c.Put()), S_OK);
  TIntf<ISch_BasicContainer> child;
  ASSERT_EQ(c->GetChild(0, child.Put()), S_OK);
  auto polyline = child.As<ISch_Polyline>();
  ASSERT_TRUE(polyline);
  int32_t count = 0;
  polyline->GetVerticesCount(count);
  // The file holds coordinates for two vertices, so at least two must be kept. The upper bound is
  // loose on purpose of the check: it allows a limit worked out from the number of fields but not
  // one taken from the claimed count.
  EXPECT_LE(count, 8);
  EXPECT_GE(count, 2);
  int32_t x = 0, y = 0;
  EXPECT_EQ(polyline->GetVertex(1, x, y), S_OK);
  // Vertex 0 is stored as X and Y without a number and vertex 1 as X1 and Y1, so index 1 must give
  // 10, -10.
  EXPECT_EQ(std::vector<int32_t>({x, y}), std::vector<int32_t>({10, -10}));
  // Setting a smaller count must shorten the polyline even though its fields came from a file with
  // a false count.
  EXPECT_EQ(polyline->SetVerticesCount(1), S_OK);
  polyline->GetVerticesCount(count);
  EXPECT_EQ(count, 1);
}

TEST_F(SchServerTest, FactoryReplicateAndDestroy) {
  TIntf<ISch_BasicContainer> param, impl, copy;
  ASSERT_EQ(server_.SchObjectFactory(eParameter, 0, param.Put()), S_OK);
  ASSERT_EQ(server_.SchObjectFactory(eImplementation, 0, impl.Put()), S_OK);
  // A kind the factory does not know is reported as a failure.
  EXPECT_EQ(server_.SchObjectFactory(999, 0, copy.Put()), E_FAIL);
  param.As<ISch_Parameter>()->SetName(u"Kind");
  impl->AddChild(param.Get());
  // Replicating copies the children too: the copied parameter is another object with the same
  // name, so the copy can be changed apart from the original.
  ASSERT_EQ(server_.ReplicateSchObject(impl.Get(), copy.Put()), S_OK);
  TIntf<ISch_BasicContainer> copied;
  copy->GetChild(0, copied.Put());
  EXPECT_NE(copied.Get(), param.Get());
  WideString name;
  copied.As<ISch_Parameter>()->GetName(name);
  EXPECT_EQ(W(name), "Kind");
  // Destroying empties the object but does not free it under its holder: impl still has a
  // reference, so asking for its child count afterwards is valid and gives 0.
  EXPECT_EQ(server_.DestroySchObject(impl.Get()), S_OK);
  int32_t count = -1;
  impl->GetChildCount(count);
  EXPECT_EQ(count, 0);
  // Asking an object for an interface of another kind gives an empty pointer, which callers can
  // test. The copy is an implementation, so it is no pin.
  EXPECT_FALSE(copy.As<ISch_Pin>());
}

namespace {
// The host's current document as the schematic server asks for it.
using SchTestDocument = FakeServerDocument<TInterfacedObjectNoRef<IServerDocument>>;
// The document is a plain member handed out by pointer, so its life is tied to this view and not
// to the references the server takes.
class SchTestView : public TInterfacedObjectNoRef<IServerView> {
public:
  SchTestDocument document;
  HRESULT GetOwnerDocument(IServerDocument** out) override { return ReturnIntf<IServerDocument>(&document, out); }
  HRESULT GetViewName(WideString& n) override {
    n = u"view";
    return S_OK;
  }
  HRESULT Refresh() override { return S_OK; }
};
// The server reaches the current document through GetCurrentView and then GetOwnerDocument, so a
// test changes what is current by setting view.document's kind and file.
class SchTestClient : public FakeClient {
public:
  SchTestView view;
  HRESULT GetCurrentView(IServerView** out) override { return ReturnIntf<IServerView>(&view, out); }
};

// Every object's kind, fields and children, one line each, for comparing documents.
void SchTestDump(ISch_BasicContainer* object, std::string& out, int depth = 0) {
  int32_t kind = 0, count = 0;
  object->GetObjectId(kind);
  // Two spaces per level make the parent part of the comparison: a parameter that moved from the
  // component into its implementation changes its line even when its fields are the same.
  out += std::string(size_t(depth) * 2, ' ') + SchKindName(kind);
  // Fields are written in the order they are stored, so two dumps match only if that order matches
  // as well.
  for (auto& [k, v] : SchData(object)->Fields()) out += " " + k + "=" + v;
  out += "\n";
  object->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    object->GetChild(i, child.Put());
    SchTestDump(child.Get(), out, depth + 1);
  }
}

template <class I>
TIntf<I> SchTestMake(ISch_ServerInterface& server, int32_t kind) {
  TIntf<ISch_BasicContainer> object;
  server.SchObjectFactory(kind, 0, object.Put());
  return object.As<I>();
}
}  // namespace

TEST_F(SchServerTest, TheCurrentLibraryIsEditedSavedAndReadBack) {
  // Declared before the module so that it is destroyed after it; the module keeps using the client
  // it was given.
  SchTestClient client;
  TIntf<TSchServerModule> module(new TSchServerModule(&client));
  ISch_ServerInterface& server = module->Server();
  TIntf<ISch_Document> doc;
  client.view.document.kind = u"Text";
  client.view.document.file = Utf8ToWide(lib_.string());
  EXPECT_EQ(server.GetCurrentSchDocument(doc.Put()), E_FAIL);  // not a schematic document
  client.view.document.kind = u"SCHLIB";
  ASSERT_EQ(server.GetCurrentSchDocument(doc.Put()), S_OK);
  auto library = doc.As<ISch_Lib>();
  ASSERT_TRUE(library);
  EXPECT_TRUE(doc.As<ISch_Lib>().As<ISch_Document>());

  // The first component is current until another is made so.
  TIntf<ISch_Component> current;
  library->GetCurrentSchComponent(current.Put());
  WideString ref;
  current->GetLibReference(ref);
  EXPECT_EQ(W(ref), "RES");
  // The name is matched without regard to case here too, and the library already held in this test
  // sees the change at once.
  module->Server().SetCurrentComponent(lib_.string(), "d1n4148");
  library->GetCurrentSchComponent(current.Put());
  current->GetLibReference(ref);
  EXPECT_EQ(W(ref), "D1N4148");
  EXPECT_THROW(module->Server().SetCurrentComponent(lib_.string(), "NONE"), Exception);

  // A new component with a pin, each primitive and an implementation with a
  // parameter, then a component parameter after the implementation.
  ASSERT_EQ(library->BeginEdit(), S_OK);
  // Edits nest: after two BeginEdit calls the count is 2, and it takes two EndEdit calls before
  // the library can be saved.
  library->BeginEdit();
  auto c = SchTestMake<ISch_Component>(server, eSchComponent);
  int32_t part = 0;
  c->GetCurrentPartId(part);
  EXPECT_EQ(part, 1);
  c->SetLibReference(u"SW01");
  c->SetDesignatorText(u"S?");
  c->SetDescription(u"Custom Voltage-Controlled Switch");
  auto pin = SchTestMake<ISch_Pin>(server, ePin);
  pin->SetName(u"N1+"), pin->SetDesignator(u"1"), pin->SetLength(1000000), pin->SetLocation(0, -1000000);
  // An orientation out of range is refused with an error and not wrapped round to a valid one; the
  // next line then sets a valid one.
  EXPECT_EQ(pin->SetOrientation(7), E_FAIL);
  pin->SetOrientation(2), pin->SetSymbolInner(0), pin->SetSymbolOuter(0), pin->SetOwnerPartId(part);
  c->AddChild(pin.Get());
  auto rect = SchTestMake<ISch_Rectangle>(server, eRectangle);
  // The location is the right-hand side and the corner the left, so the rectangle's points come in
  // no fixed left-to-right order.
  rect->SetLocation(3000000, -500000), rect->SetCorner(0, -3500000), rect->SetColor(3), rect->SetAreaColor(12632256);
  rect->SetIsSolid(true), rect->SetTransparent(false);
  auto line = SchTestMake<ISch_Line>(server, eLine);
  line->SetLocation(0, 0), line->SetCorner(5, 6), line->SetLineWidth(2), line->SetLineStyle(1);
  auto ellipse = SchTestMake<ISch_Ellipse>(server, eEllipse);
  ellipse->SetLocation(2000000, -1500000), ellipse->SetRadius(100000), ellipse->SetSecondaryRadius(100000);
  auto polyline = SchTestMake<ISch_Polyline>(server, ePolyline);
  polyline->SetVerticesCount(3);
  for (int32_t i = 0; i < 3; ++i) polyline->SetVertex(i, 1000000 * i, -1000000 * i);
  // Three vertices have the indexes 0 to 2. SetVertex does not lengthen the list; SetVerticesCount
  // has to come first.
  EXPECT_EQ(polyline->SetVertex(3, 0, 0), E_FAIL);
  auto polygon = SchTestMake<ISch_Polygon>(server, ePolygon);
  polygon->SetVerticesCount(3);
  // Vertices 0 and 2 are left as the count made them, so the comparison after the save also covers
  // vertices that were never set.
  polygon->SetVertex(1, 700000, -1500000);
  EXPECT_FALSE(TIntf<ISch_Polyline>(polygon.Get()).As<ISch_Polyline>());  // a polygon is no polyline
  for (ISch_BasicContainer* p : std::initializer_list<ISch_BasicContainer*>{rect.Get(), line.Get(), ellipse.Get(),
                                                                            polyline.Get(), polygon.Get()})
    c->AddChild(p);
  auto impl = SchTestMake<ISch_Implementation>(server, eImplementation);
  impl->SetModelName(u"SW01"), impl->SetModelType(u"SIM"), impl->SetPortMap(u"(1:1),(2:2),(3:3),(4:4)");
  impl->AddDatafileLink(u"SW01", u"/run/SW01.MDL", u"mdl"), impl->SetDatalinksLocked(true), impl->SetIsCurrent(true);
  auto netlist = SchTestMake<ISch_Parameter>(server, eParameter);
  netlist->SetName(u"Netlist"), netlist->SetText(u"@DESIGNATOR %3 %4 %1 %2 @MODEL &\"Initial Condition\" ");
  // The parameter joins the implementation before either is in a library. Adding the component
  // later must therefore pass the library's path down two levels, which the owner path check below
  // proves.
  impl->AddChild(netlist.Get());
  c->AddChild(impl.Get());
  // This parameter follows an implementation in the file, where it would be read as the
  // implementation's child unless the writer closes the implementation first.
  auto own = SchTestMake<ISch_Parameter>(server, eParameter);
  own->SetName(u"Comment"), own->SetText(u"after the model");
  c->AddChild(own.Get());
  ASSERT_EQ(library->AddSchComponent(c.Get()), S_OK);
  WideString owner;
  netlist->GetOwnerDocumentPath(owner);
  EXPECT_EQ(W(owner), lib_.string());  // the whole component now lies on the library
  library->GetCurrentSchComponent(current.Put());
  EXPECT_EQ(current.Get(), c.Get());                                      // an added component becomes current
  EXPECT_THROW(module->Server().SaveDocument(lib_.string()), Exception);  // half an edit is not written
  library->EndEdit();
  library->EndEdit();
  int32_t edits = -1;
  library->GetEditCount(edits);
  EXPECT_EQ(edits, 0);
  // An EndEdit without a matching BeginEdit fails, so the count cannot fall below 0.
  EXPECT_EQ(library->EndEdit(), E_FAIL);

  module->Server().SaveDocument(lib_.string());
  std::string before, after;
  SchTestDump(doc.Get(), before);
  // Reads the file directly, apart from the document the server holds, so the second dump shows
  // what was really written.
  auto reread = ReadSchDocument(lib_.string());
  ASSERT_TRUE(reread);
  SchTestDump(reread.Get(), after);
  EXPECT_EQ(after, before);
  EXPECT_NE(after.find("  Parameter Name=Comment"), std::string::npos);  // still the component's
  EXPECT_NE(after.find("?AREA\x8E@AREA\x8E"), std::string::npos);        // the lone byte kept as it was

  // A value with a line break cannot be written: the file stays as it was.
  std::ifstream is(lib_, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(is)), {});
  // A field takes one line of the file, so the part after the break would be read as a line of its
  // own.
  own->SetText(u"two\nlines");
  // An empty path means the document's own file. The bytes are compared afterwards because a
  // failed save must not leave that file half written.
  EXPECT_EQ(doc->SaveToFile(u""), E_FAIL);
  std::ifstream again(lib_, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), saved);
}

// A document is modified once its objects differ from its file, and no
// longer once a save wrote them (through the server or the document); the
// host asks for the modified ones at its end.
TEST_F(SchServerTest, TheModifiedDocumentsAreThoseTheirFilesDoNotHold) {
  SchTestClient client;
  TIntf<TSchServerModule> module(new TSchServerModule(&client));
  // The fixture's module_ is alive as well; the module built later is the current one.
  EXPECT_EQ(TSchServerModule::Current(), module.Get());
  TSchServer& server = module->Server();
  TIntf<ISch_Document> doc;
  ASSERT_EQ(server.GetSchDocumentByPath(Utf8ToWide(lib_.string()), doc.Put()), S_OK);
  EXPECT_TRUE(server.ModifiedDocuments().empty());  // read, untouched
  auto library = doc.As<ISch_Lib>();
  TIntf<ISch_Component> current;
  library->GetCurrentSchComponent(current.Put());
  // The steps share one document and run in order, each starting from the state the last one left.
  // Setting a field to the value it has does not count as a change, and saving to another path
  // leaves the document modified because its own file still lacks the new component.
  const struct {
    const char* what;
    std::function<void()> change;
    bool modified;
  } steps[] = {
      {"a field set to its own value", [&] { current->SetLibReference(u"RES"); }, false},
      {"a field changed", [&] { current->SetDescription(u"changed"); }, true},
      {"saved by the server", [&] { server.SaveDocument(lib_.string()); }, false},
      {"a component added", [&] { library->AddSchComponent(SchTestMake<ISch_Component>(server, eSchComponent).Get()); },
       true},
      {"saved elsewhere", [&] { doc->SaveToFile(Utf8ToWide(lib_.string() + ".copy")); }, true},
      {"saved by the document", [&] { doc->SaveToFile(u""); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // The whole list is compared, so a document listed twice or one too many fails the step as
    // well.
    EXPECT_EQ(server.ModifiedDocuments(),
              step.modified ? std::vector<std::string>{lib_.string()} : std::vector<std::string>{});
  }
  // TearDown removes the library alone, so the copy has to be removed here.
  std::filesystem::remove(lib_.string() + ".copy");
}

// The painter view draws the current part fitted into its area and nothing
// outside it; the server hands it out as an external form that holds the
// component it is given until given none.
TEST_F(SchServerTest, ThePainterViewDrawsTheCurrentPartInsideItsArea) {
  std::ofstream(lib_, std::ios::binary) << "Component\nLibReference=BOX\nDesignator=U?\nPartCount=2\n"
                                           "Rectangle\nX=0\nY=0\nCornerX=400\nCornerY=200\nOwnerPartId=1\n"
                                           "Line\nX=0\nY=0\nCornerX=400\nCornerY=200\nOwnerPartId=2\n";
  TIntf<ISch_Component> box;
  ASSERT_EQ(server_.LoadLibraryComponent(Lib(), u"BOX", box.Put()), S_OK);
  struct Case {
    int part;
    bool rectangle;  // the first part's outline, else the second's diagonal
  } cases[] = {{1, true}, {2, false}};
  for (const Case& k : cases) {
    box->SetCurrentPartId(k.part);
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    bitmap.SetSize(300, 200);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clWhite);
    // The bitmap starts all white, so any pixel of another colour must come from the drawing.
    c->FillRect(TRect{0, 0, 300, 200});
    // Leaves 50 pixels free at the left and right and 20 above and below, so that drawing outside
    // the area shows up in the scan.
    const TRect area{50, 20, 250, 180};
    DrawSchComponent(c, box.Get(), area);
    // The limits start reversed. If nothing is drawn, right stays -1 and the check after the scan
    // fails before the limits are used.
    int left = 300, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if (c->Pixels(x, y) != 0xFFFFFFu) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << k.part;
    EXPECT_GE(left, area.left) << k.part;
    EXPECT_LE(right, area.right) << k.part;
    EXPECT_GE(top, area.top) << k.part;
    EXPECT_LE(bottom, area.bottom) << k.part;
    EXPECT_GT(right - left, 100) << k.part;  // fitted, not drawn at the library's scale
    // The rectangle's centre is empty; the diagonal passes through it.
    EXPECT_EQ(c->Pixels((left + right) / 2, (top + bottom) / 2) == 0xFFFFFFu, k.rectangle) << k.part;
  }

  TIntf<IInterface> view;
  ASSERT_EQ(server_.CreateComponentPainterView(view.Put()), S_OK);
  auto form = view.As<IExternalForm>();
  auto painter = view.As<ISch_ComponentPainterView>();
  ASSERT_TRUE(form && painter);
  // The painter is reached through the class itself, since the two interfaces do not show which
  // component it holds.
  auto* own = dynamic_cast<TSchComponentPainterView*>(form.Get());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(painter->SetComponent(box.Get()), S_OK);
  EXPECT_EQ(own->Painter().Component(), box.Get());
  EXPECT_EQ(form->SetBounds(0, 0, 120, 90), S_OK);
  EXPECT_EQ(own->Painter().Width(), 120);  // the painter fills the form
  painter->SetComponent(nullptr);
  EXPECT_EQ(own->Painter().Component(), nullptr);
}
