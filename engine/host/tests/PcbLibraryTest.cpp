// The PCB object library: layers and precision, the editor binding by
// handle, and the object classes over the editor stand-in's fixture.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ClientHolder.h"
#include "FakeHost.h"
#include "PCBProcs.h"
#include "Pcbclass.h"
#include "Pcbtypes.h"
#include "SuiteTestEnvironment.h"

namespace {

namespace api = PCBProcs;

// The low numbers of a kind map to small fixed layers: plane 16 is 54, mechanical 1 is 57. Higher
// ones keep their number in the low bits of a wide value, so SignalLayer(40) is 0x01010000 + 0x28.
// ToFixedLayerNumber brings those back to the last fixed layer of the kind, here 31, 54 and 72.
// SignalLayer(65535) is the exception and gives layer 32.
TEST(PcbLayers, ConstructorsAndKinds) {
  struct TCase {
    TPcbLayer Layer, Expected;
    uint8_t Class, Fixed;
  } cases[] = {{SignalLayer(1), 1, 1, 1},
               {SignalLayer(31), 31, 2, 31},
               {SignalLayer(65535), 32, 3, 32},
               {SignalLayer(32), 0x01010020, 2, 31},
               {SignalLayer(40), 0x01010028, 2, 31},
               {SignalLayer(0), 0x01010000, 0, 0},
               {InternalPlaneLayer(16), 54, 4, 54},
               {InternalPlaneLayer(17), 0x01040011, 4, 54},
               {MechanicalLayer(1), 57, 5, 57},
               {MechanicalLayer(17), 0x04000011, 5, 72}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(c.Layer, c.Expected);
    EXPECT_EQ(LayerClassOf(c.Layer), c.Class);
    EXPECT_EQ(ToFixedLayerNumber(c.Layer), c.Fixed);
  }
  // Number 0 is accepted for a signal layer, but the result is of class 0 and does not count as a
  // signal layer.
  EXPECT_TRUE(IsIncompleteLayer(SignalLayer(0)));
  EXPECT_FALSE(IsSignalLayer(SignalLayer(0)));
  struct TClass {
    TPcbLayer Layer;
    uint8_t Class;
  } classes[] = {{32, 3}, {33, 6}, {55, 12}, {82, 23}, {83, 0}};
  for (const TClass& c : classes) EXPECT_EQ(LayerClassOf(c.Layer), c.Class) << c.Layer;
  // The way back from layer to number: 32 gives the 65535 it was made from, and 57 gives
  // mechanical number 1.
  EXPECT_EQ(LayerNumberOf(32), 65535u);
  EXPECT_EQ(LayerNumberOf(33), 6u);
  EXPECT_EQ(LayerNumberOf(57), 1u);
  EXPECT_EQ(LayerFromIndex(82), 82u);
  // 82 is the last index with a layer of its own; one further gives NoLayer instead of raising.
  EXPECT_EQ(LayerFromIndex(83), NoLayer());
}

// 65536 is one above the highest number accepted. Zero raises for an internal plane, although
// SignalLayer(0) is made without an error.
TEST(PcbLayers, NumbersOutOfRangeRaise) {
  struct TCase {
    TPcbLayer (*Make)(uint64_t);
    uint64_t Number;
    const char* Message;
  } cases[] = {{SignalLayer, 65536, "Creating SignalLayer(65536)"},
               {InternalPlaneLayer, 0, "Creating InternalPlaneLayer(0)"},
               {MechanicalLayer, 65536, "Creating MechanicalLayer(65536)"}};
  for (const TCase& c : cases) {
    // Caught by hand rather than with EXPECT_THROW, because the message must name the constructor
    // and the number.
    try {
      c.Make(c.Number);
      ADD_FAILURE() << c.Message;
    } catch (const ELayerException& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(PcbPrecision, DigitsAreClampedPerUnit) {
  // The precision is state shared by the whole process, so what an earlier test set has to be
  // undone first.
  ResetPcbUnitPrecision();
  // Answer is the digits in force before the call, not the new ones, so the order of the cases
  // matters. Unit 1 starts at 3: asking for 2 keeps 3, then asking for 5 answers 3 and keeps 4,
  // its upper limit. Scale is ten to the power of the digits kept, so 4 digits give 10000.
  struct TCase {
    int Unit, Digits, Answer, Kept;
    int64_t Scale;
  } cases[] = {{0, 8, 5, 5, 100000}, {1, 2, 3, 3, 1000}, {1, 5, 3, 4, 10000}, {0, 3, 5, 3, 1000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Digits);
    EXPECT_EQ(SetPcbUnitPrecision(c.Unit, c.Digits), c.Answer);
    EXPECT_EQ(PcbUnitDigits(c.Unit), c.Kept);
    EXPECT_EQ(PcbUnitScale(c.Unit), c.Scale);
  }
  // A unit other than 0 and 1 answers 0 and leaves the digits of both units as the cases above
  // left them.
  EXPECT_EQ(SetPcbUnitPrecision(2, 4), 0);
  EXPECT_EQ(PcbUnitDigits(0), 3);
  EXPECT_EQ(PcbUnitDigits(1), 4);
}

// The host's option store with one optional value; it can also fail.
class TFakeOptions : public TInterfacedObjectNoRef<IOptionsManager, IOptionsReader> {
public:
  // Empty stands for an option that was never stored.
  std::optional<int32_t> Digits;
  WideString AskedName, AskedSection, AskedKey;
  HRESULT GetOptionsReader(const WideString& name, const WideString&, IOptionsReader** out) override {
    AskedName = name;
    // One object serves as both manager and reader, so the names asked for and the values answered
    // are kept in one place.
    return ReturnIntf<IOptionsReader>(this, out);
  }
  HRESULT GetOptionsWriter(const WideString&, const WideString&, IOptionsWriter** out) override {
    *out = nullptr;
    return E_FAIL;
  }
  HRESULT OptionsExist(const WideString&, const WideString&, bool& e) override {
    e = true;
    return S_OK;
  }
  HRESULT ReadString(const WideString&, const WideString&, const WideString& d, WideString& v) override {
    v = d;
    return S_OK;
  }
  HRESULT ReadInteger(const WideString& s, const WideString& k, int32_t d, int32_t& v) override {
    AskedSection = s;
    AskedKey = k;
    // With nothing stored the caller's own default goes back, so the test sees which default the
    // loader passes in.
    v = Digits.value_or(d);
    return S_OK;
  }
  HRESULT ReadBoolean(const WideString&, const WideString&, bool d, bool& v) override {
    v = d;
    return S_OK;
  }
  HRESULT ReadDouble(const WideString&, const WideString&, double d, double& v) override {
    v = d;
    return S_OK;
  }
  HRESULT SectionExists(const WideString&, bool& e) override {
    e = true;
    return S_OK;
  }
  HRESULT ValueExists(const WideString&, const WideString&, bool& e) override {
    e = Digits.has_value();
    return S_OK;
  }
};
// A client whose options manager can be made to fail, as opposed to one that answers but has no
// value stored.
class TOptionsClient : public FakeClient {
public:
  TFakeOptions Options;
  bool Fails = false;
  HRESULT GetOptionsManager(IOptionsManager** out) override {
    if (Fails) {
      *out = nullptr;
      return E_FAIL;
    }
    return ReturnIntf<IOptionsManager>(&Options, out);
  }
};

TEST(PcbPrecision, LoadReadsTheEditorsMetricDigits) {
  TOptionsClient client;
  SetClient(&client);
  // Stored digits go through the same limits as set ones: 8 becomes 5 and 2 becomes 3. Without a
  // stored value, or when the manager fails, the result is 5, even though the last case has 4
  // stored.
  struct TCase {
    std::optional<int32_t> Stored;
    bool Fails;
    int Digits;
    int64_t Scale;
  } cases[] = {{8, false, 5, 100000},
               {4, false, 4, 10000},
               {2, false, 3, 1000},
               {std::nullopt, false, 5, 100000},
               {4, true, 5, 100000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored.value_or(-1));
    ResetPcbUnitPrecision();
    // Unit 1 is moved off its starting value of 3, so finding 3 again below proves that loading
    // resets it.
    SetPcbUnitPrecision(1, 4);
    client.Options.Digits = c.Stored;
    client.Fails = c.Fails;
    LoadPcbUnitPrecision();
    EXPECT_EQ(PcbUnitDigits(0), c.Digits);
    EXPECT_EQ(PcbUnitScale(0), c.Scale);
    EXPECT_EQ(PcbUnitDigits(1), 3);
    EXPECT_EQ(PcbUnitScale(1), 1000);
  }
  // These names were recorded by the earlier cases; in the last one the manager fails before a
  // reader is asked for.
  EXPECT_EQ(client.Options.AskedName, u"Vesker");
  EXPECT_EQ(client.Options.AskedSection, u"SystemOptions");
  EXPECT_EQ(client.Options.AskedKey, u"FractionalDigits_mm");
  // The client is a local object and must be withdrawn before it ends. Loading without a client
  // then has to bring unit 0 from 3 back to its default of 5.
  SetClient(nullptr);
  SetPcbUnitPrecision(0, 3);
  LoadPcbUnitPrecision();
  EXPECT_EQ(PcbUnitDigits(0), 5);
  EXPECT_NE(GetPcbSettingsFileName().find("VESKER.INI"), std::string::npos);
}

TEST(PcbCorners, BoxesPadsAndAxisEnds) {
  using P = TPcbPoint;
  // Unrotated corners come in the order low x and low y, high x and low y, low x and high y, both
  // high. Results are rounded, not cut: at 45 degrees the first x is 1000 - 300 * 0.7071 + 100 *
  // 0.7071 = 858.58, giving 859. The width of 101 puts an end at 100.5, which gives 100.
  struct TCase {
    double Cx, Cy, W, H, Rotation;
    std::array<P, 4> Corners;
  } cases[] = {{50, 25, 100, 50, 0, {P{0, 0}, P{100, 0}, P{0, 50}, P{100, 50}}},
               {50, 25, 120, 70, 0, {P{-10, -10}, P{110, -10}, P{-10, 60}, P{110, 60}}},
               {50, 0, 101, 0, 0, {P{0, 0}, P{100, 0}, P{0, 0}, P{100, 0}}},
               {1000, 2000, 600, 200, 45, {P{859, 1717}, P{1283, 2141}, P{717, 1859}, P{1141, 2283}}}};
  for (const TCase& c : cases) EXPECT_EQ(PcbBoxCorners(c.Cx, c.Cy, c.W, c.H, c.Rotation), c.Corners) << c.W;

  // Centres halve each end toward zero.
  TPcbTrack track(0);
  track.SetX(-7);
  track.SetY(3);
  track.SetSecondX(7);
  track.SetSecondY(3);
  // Both ends have y = 3, yet the centre's y is 3/2 + 3/2 = 1 + 1 = 2 in whole numbers. In x the
  // halves are -3 and 3, the centre is 0, and the ends stay at -7 and 7.
  EXPECT_EQ(track.Corner(0, 0), (P{-7, 2}));
  EXPECT_EQ(track.Corner(3, 0), (P{7, 2}));

  TPcbPad pad(0);
  pad.SetX(1000);
  pad.SetY(2000);
  pad.SetReal(63, 30);
  pad.SetLayerShape(1, 1, 600, 200);
  pad.SetLayerShape(2, 1, 400, 400);
  // The axis ends lie half the difference of the two sizes from the centre: (600 - 200) / 2 = 200.
  // Turned by 30 degrees that is 173 in x and 100 in y, hence 827 and 1173, 1900 and 2100.
  EXPECT_EQ(pad.LayerAxisEnd(1, 0), (P{827, 1900}));
  EXPECT_EQ(pad.LayerAxisEnd(1, 1), (P{1173, 2100}));
  // With equal sizes the axis has no length, so both ends fall on the centre whatever the
  // rotation.
  EXPECT_EQ(pad.LayerAxisEnd(2, 0), (P{1000, 2000}));
  EXPECT_EQ(pad.LayerAxisEnd(2, 1), (P{1000, 2000}));
  pad.SetReal(63, 45);
  // At 45 degrees this is the last box above, reached through the pad's own position, rotation and
  // layer sizes.
  EXPECT_EQ(pad.LayerCorner(1, 0, 0), (P{859, 1717}));
  // Layers beyond the tables answer 0.
  for (int op : {93, 94, 95, 96, 152}) EXPECT_EQ(pad.LayerValue(op, 83), 0) << op;
  // The same operation on a layer within the tables answers its size, so the zeros above come from
  // the layer number and not from the operation.
  EXPECT_EQ(pad.LayerValue(96, 1), 200);
  EXPECT_EQ(pad.LayerCorner(200, 0, 0), (P{}));
  EXPECT_EQ(pad.LayerAxisEnd(83, 1), (P{}));
}

TEST(PcbObjects, NewObjectsAndSlots) {
  // Handle 0 with no editor loaded: the values below are those the constructors set.
  TPcbText text(0);
  EXPECT_EQ(text.FontName(), "Arial");
  EXPECT_EQ(text.TrueTypeValue(), 200000);
  EXPECT_FALSE(text.UseTrueTypeFont());
  EXPECT_EQ(TPcbEmbeddedBoard(0).Layer(), 1u);
  TPcbDimension dimension(0);
  EXPECT_EQ(dimension.ExtendedValue(0), 8);
  TPcbFill fill(0);
  fill.SetSecondX(100);
  fill.SetSecondY(50);
  fill.MoveByXY(10, 5);
  // (10, 5) to (110, 55): the centre's y is 5/2 + 55/2 = 29.
  EXPECT_EQ(fill.Corner(3, 0), (TPcbPoint{110, 54}));
  // Texts are cut to their fields.
  TPcbPad pad(0);
  // The limit belongs to the field: of 40 characters a pad's name keeps 20, and of 300 a text's
  // string keeps 254.
  pad.SetText(62, std::string(40, 'p'));
  EXPECT_EQ(pad.GetText(62).size(), 20u);
  text.SetText(81, std::string(300, 't'));
  EXPECT_EQ(text.GetText(81).size(), 254u);
}

TEST(PcbObjects, ValuesAreFoundByOperationAndType) {
  TPcbText text(0);
  TPcbVia via(0);
  TPcbPad pad(0);
  TPcbArc arc(0);
  TPcbTrack track(0);
  // A text's 64 and 74 share the width; without a Y size, 67 and 68 give
  // 66; a pad has no 66; 72 of an arc is a real.
  struct TCase {
    TPCBObject* Object;
    int SetOp, GetOp;
    int32_t Expected;
  } cases[] = {{&text, 74, 64, 9}, {&text, 66, 68, 9},  {&via, 66, 67, 9}, {&pad, 66, 66, 0},
               {&pad, 58, 58, 9},  {&track, 51, 51, 9}, {&arc, 72, 72, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.SetOp);
    // Setting a value the object does not have is ignored without an error, as for 66 of a pad;
    // reading it then gives 0.
    c.Object->SetInt(c.SetOp, 9);
    EXPECT_EQ(c.Object->GetInt(c.GetOp), c.Expected);
  }
  // The whole number set for 72 did not reach the arc's real value either.
  EXPECT_EQ(arc.GetReal(72), 0);
  pad.SetByte(61, 7);
  EXPECT_EQ(pad.GetByte(61), 7);
  // The type is part of the lookup: 61 of a pad is a byte, and asking for it as an integer finds
  // nothing.
  EXPECT_EQ(pad.GetInt(61), 0);
  TPcbNet net(0);
  net.SetText(62, "GND");
  EXPECT_EQ(net.GetText(62), "GND");
  // A net has a text 62 but no 81; a missing text reads as empty.
  EXPECT_EQ(net.GetText(81), "");
}

TEST(PcbObjects, AMoveTakesATrackOrFillsSecondPointAlong) {
  TPcbTrack track(0);
  TPcbFill fill(0);
  TPcbFromTo fromTo(0);
  TPcbArc arc(0);  // one point: its second point is the first
  // a from-to's second end stays where it is
  struct TCase {
    TPCBObject* Object;
    TPcbPoint Second;
  } cases[] = {{&track, {40, -45}}, {&fill, {40, -45}}, {&fromTo, {30, -40}}, {&arc, {11, -3}}};
  // A second point that travels along goes from (30, -40) to (40, -45). For the arc the second
  // point set here has no effect, and reading it gives the moved first point (11, -3).
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Object->ObjectKind()));
    c.Object->SetX(1);
    c.Object->SetY(2);
    c.Object->SetSecondX(30);
    c.Object->SetSecondY(-40);
    c.Object->MoveByXY(10, -5);
    EXPECT_EQ((TPcbPoint{c.Object->X(), c.Object->Y()}), (TPcbPoint{11, -3}));
    EXPECT_EQ((TPcbPoint{c.Object->SecondX(), c.Object->SecondY()}), c.Second);
  }
}

class PcbEditor : public ::testing::Test {
protected:
  static std::string StandIn() { return suite_test::BinDir() + "/Vesker.so"; }
  void Load() {
    Lib = dlopen(StandIn().c_str(), RTLD_NOW);
    ASSERT_NE(Lib, nullptr) << dlerror();
    auto load = reinterpret_cast<decltype(&VeskerHost_LoadFixture)>(dlsym(Lib, "VeskerHost_LoadFixture"));
    ASSERT_EQ(load(PCB_FIXTURE), 0);
  }
  void TearDown() override {
    // A test that unloads the editor itself sets Lib to null, which keeps this from closing it
    // twice.
    if (Lib) dlclose(Lib);
  }
  std::string Value(TPcbObjectHandle handle, const char* name) {
    auto get = reinterpret_cast<decltype(&VeskerHost_GetValue)>(dlsym(Lib, "VeskerHost_GetValue"));
    char buffer[256] = {};
    get(handle, name, buffer, sizeof buffer);
    return buffer;
  }
  void* Lib = nullptr;
};

TEST_F(PcbEditor, WithoutTheEditorEveryWrapperAnswersItsDefault) {
  InitPcbObjectLibrary();
  ASSERT_NE(PcbTrackPrototype(), nullptr);
  EXPECT_EQ(PcbComponentPrototype()->ObjectKind(), 9);
  EXPECT_FALSE(PcbApiLoaded());
  EXPECT_EQ(PcbApiBoundCount(), 0);
  std::string name = "kept";
  // The class member calls answer 1 when unbound. Zero would mean that a member was found, and a
  // reader of the list would go on asking.
  EXPECT_EQ(api::PcbApi_GetMemberFromClassAt(7, 0, name), 1);
  EXPECT_EQ(api::PcbApi_AddMemberToClass(7, "A"), 1);
  EXPECT_EQ(api::PcbApi_RemoveAllMembersFromClass(7), 1);
  name = "kept";
  // The text is cleared even though no editor answers, so a caller cannot take the old content for
  // a result.
  api::PcbApi_GetDesignatorDisplayString(name, 7);
  EXPECT_EQ(name, "");
  uint8_t b = 0;
  int32_t i = 0, j = 0, k = 0, l = 0, r[4] = {};
  int zeros[] = {api::PcbApi_GetObjectIdFromObjectHandle(7),
                 api::PcbApi_QueryObjectBoundingRectangle(7, i, j, k, l),
                 api::PcbApi_QueryObjectImport_FromUser(7),
                 api::PcbApi_QueryObjectGraphicallyInvalidate(7),
                 api::PcbApi_QueryPadStackMode(1, 7, b),
                 api::PcbApi_QueryPadOrViaShapeOnLayer(7, 1, b),
                 api::PcbApi_QueryPadOrViaSizeOnLayer(7, 1, i, j),
                 api::PcbApi_QueryPadCornerRadiusOnLayer(7, 1, i),
                 api::PcbApi_QueryPadCRPercentageOnLayer(7, 1, b),
                 api::PcbApi_SetPadShapeOnLayer(7, 1, 1),
                 api::PcbApi_SetPadSizeOnLayer(7, 1, 1, 1),
                 api::PcbApi_SetCRPctOnLayer(7, 1, 1),
                 api::PcbApi_References_Count(1, 7, i),
                 api::PcbApi_References_At(1, 7, 0, r),
                 api::PcbApi_QueryComponentKind(1, 7, {&i}),
                 api::PcbApi_QueryDefaultPCB3DModel(1, 7, {&i})};
  for (int z : zeros) EXPECT_EQ(z, 0);
  EXPECT_EQ(CreatePcbObject(7), nullptr);
  EXPECT_EQ(GetPcbObjectText(12), "");
  // Unbound: the exchanges answer 0 (1 for the manual from-to and the
  // class) and the values stay.
  TPcbTrack track(7);
  track.SetX(5);
  // A zero from an exchange does not prove that anything was read: here no editor is there, and X
  // keeps the 5 set before.
  EXPECT_EQ(track.Exchange(kPcbRead), 0);
  EXPECT_EQ(track.X(), 5);
  EXPECT_EQ(TPCBObjectClass(13).Exchange(kPcbRead), 1);
  EXPECT_EQ(TPcbManualFromTo(13).Exchange(kPcbRead), 1);
  EXPECT_EQ(TPcbVia(7).LayerValue(92, 1), 0);
  EXPECT_EQ(TPcbVia(7).LayerValue(95, 1), 0);
  EXPECT_EQ(TPcbTrack(7).BoundingValue(2), 0);

  // The editor loaded later: the next call binds, and the binding takes
  // no reference of its own.
  ASSERT_NO_FATAL_FAILURE(Load());
  EXPECT_EQ(api::PcbApi_GetObjectIdFromObjectHandle(7), 132);
  EXPECT_TRUE(PcbApiLoaded());
  EXPECT_EQ(PcbApiBoundCount(), 49);
  dlclose(Lib);
  // Keeps TearDown from closing the handle again.
  Lib = nullptr;
  EXPECT_EQ(dlopen(StandIn().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
  // Gone again: no pointer outlives it.
  EXPECT_EQ(api::PcbApi_GetObjectIdFromObjectHandle(7), 0);
  // The count falls back to 0 without a call to unbind: the wrappers notice that the library has
  // gone instead of calling into unloaded code.
  EXPECT_EQ(PcbApiBoundCount(), 0);
}

TEST_F(PcbEditor, FactoryAndExchange) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // The factory picks the class from the object's kind in the editor and fills it in the same
  // call; the values below arrive without a separate Exchange.
  std::unique_ptr<TPCBObject> track = CreatePcbObject(7);
  ASSERT_NE(track, nullptr);
  EXPECT_NE(dynamic_cast<TPcbTrack*>(track.get()), nullptr);
  EXPECT_EQ(track->ObjectKind(), 4);
  EXPECT_EQ(track->X(), 1000);
  EXPECT_EQ(track->SecondX(), 3000);
  EXPECT_EQ(track->GetInt(64), 100);
  EXPECT_EQ(track->PrimitiveByte(), 5);
  EXPECT_TRUE(track->GetFlagSlot(6));  // bit 4 of BitField2
  EXPECT_EQ(track->Layer(), 1u);
  std::unique_ptr<TPCBObject> outline = CreatePcbObject(9);
  EXPECT_NE(dynamic_cast<TPcbBoardOutline*>(outline.get()), nullptr);
  // Handles for which no object can be made give null, so callers must test the result.
  EXPECT_EQ(CreatePcbObject(10), nullptr);
  EXPECT_EQ(CreatePcbObject(99), nullptr);

  // Slot 16 with TRUE clears bit 8 and sends the object.
  ASSERT_EQ(track->Flags(), 0x0100);
  EXPECT_FALSE(track->GetFlagSlot(15));
  track->SetFlagSlot(16, true);
  EXPECT_EQ(track->Flags(), 0);
  // Read from the editor itself, so setting the slot has already sent the object, with no Exchange
  // call here. The second x is still 3000 because the track had been read in full before.
  EXPECT_EQ(Value(7, "Flags"), "0");
  EXPECT_EQ(Value(7, "X2"), "3000");

  TPCBObjectClass members(13);
  // A read of a class answers 1 although both members arrived, and it answers 1 without an editor
  // too, so the answer cannot tell the two apart.
  EXPECT_EQ(members.Exchange(kPcbRead), 1);
  EXPECT_EQ(members.Members(), (std::vector<std::string>{"GND", "VCC"}));
  EXPECT_EQ(members.GetText(62), "Power");
  // Members gives access to the list itself; sending it replaces the editor's members rather than
  // adding to them.
  members.Members() = {"A"};
  EXPECT_EQ(members.Exchange(kPcbSend), 0);
  EXPECT_EQ(Value(13, "Members"), "A");

  // References beyond the object's room are not read.
  TPcbDimension dimension(14);
  dimension.Exchange(kPcbRead);
  // The count stays at what the editor reports, although the object stores fewer, so it must not
  // be used as the number of stored references.
  EXPECT_EQ(dimension.ReferenceCount(), 250);
  EXPECT_EQ(dimension.Reference(0)[0], 1);
  EXPECT_EQ(dimension.Reference(199)[3], 8);

  std::unique_ptr<TPCBObject> pad = CreatePcbObject(11);
  ASSERT_NE(pad, nullptr);
  // The editor's name is longer; the 20 characters that fit the pad's field are kept.
  EXPECT_EQ(pad->GetText(62), "PAD-NAME-LONGER-THAN");
  EXPECT_EQ(pad->LayerValue(93, 1), 600);
  EXPECT_EQ(pad->LayerValue(152, 1), 30);
  EXPECT_EQ(pad->LayerCorner(1, 0, 0), (TPcbPoint{859, 1717}));
  EXPECT_EQ(TPcbVia(11).LayerValue(92, 1), 600);
  EXPECT_EQ(TPcbVia(11).LayerValue(95, 1), 1);

  EXPECT_EQ(GetPcbObjectText(12), "REF1");
  std::unique_ptr<TPCBObject> component = CreatePcbObject(15);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetText(62), "REF1");
  EXPECT_EQ(component->Layer(), 1u);
}

TEST(PcbClassMembers, AnEditorThatNeverEndsTheListFailsAfterTheMostMembers) {
  // This library answers 0, a member found, for whatever index it is asked, so the list has no end
  // of its own.
  void* editor = dlopen(NEVER_ENDING_EDITOR, RTLD_NOW);
  ASSERT_NE(editor, nullptr) << dlerror();
  TPCBObjectClass members(13);
  EXPECT_EQ(members.Exchange(kPcbRead), 1);
  // Reading stops after indexes 0 to 65535; without that limit the loop would run on and the list
  // would keep growing. The members read so far are kept.
  EXPECT_EQ(members.Members().size(), 65536u);
  // Unloaded before the test ends, so that later tests do not bind to this editor.
  dlclose(editor);
}

template <class... T>
void ExchangeEach(TPcbObjectHandle handle) {
  // The null pointer only carries the class into the lambda and is never followed.
  auto one = [&]<class C>(C* = nullptr) {
    SCOPED_TRACE(typeid(C).name());
    for (uint8_t mode : {kPcbRead, kPcbSend, kPcbSendAll}) {
      // A new object for each mode, so the two sends go out with the constructor's values and not
      // with what the read brought in.
      C object(handle);
      EXPECT_NO_THROW(object.Exchange(mode));
    }
  };
  (one(static_cast<T*>(nullptr)), ...);
}

// Handle 7 is a track, yet it is used for the other classes as well: what counts is that each
// class's value list fits its query, so the answers of the exchanges are not checked.
TEST_F(PcbEditor, EveryClassExchangesItsValueList) {
  ASSERT_NO_FATAL_FAILURE(Load());
  // A value list that does not match its query raises.
  ExchangeEach<TPCBObject, TPcbArc, TPcbPad, TPcbVia, TPcbTrack, TPcbText, TPcbFill, TPcbFromTo, TPcbNet, TPcbComponent,
               TPcbPolygon, TPCBRegion, TPcbComponentBody, TPcbDimension, TPcbCoordinate, TPCBObjectClass, TPcbRule,
               TPcbManualFromTo, TPcbDifferentialPair, TPcbViolation, TPcbEmbedded, TPcbEmbeddedBoard, TPcbSplitPlane,
               TPcbBoardOutline>(7);
  // What one object sends, another reads back.
  TPcbArc arc(7);
  arc.SetInt(71, 77);
  arc.SetReal(73, 12.5);
  arc.Exchange(kPcbSend);
  // A second object with its own values, so 77 and 12.5 can reach it only by way of the editor.
  TPcbArc again(7);
  EXPECT_EQ(again.Exchange(kPcbRead), 0);
  EXPECT_EQ(again.GetInt(71), 77);
  EXPECT_EQ(again.GetReal(73), 12.5);
}

}  // namespace
