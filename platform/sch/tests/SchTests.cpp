// The schematic server's text documents and its objects.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "SchServer.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
std::string W(const WideString& s) { return WideToUtf8(s); }

class SchServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    lib_ = fs::temp_directory_path() / ("sch_" + std::to_string(getpid()) + ".SchLib");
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
  TIntf<TSchServerModule> module_{new TSchServerModule(nullptr)};
  ISch_ServerInterface& server_ = module_->Server();
  fs::path lib_;
};
}  // namespace

TEST_F(SchServerTest, LibraryComponentsReadAsTextAndLoadedAsCopies) {
  int32_t library = 0, component = 0;
  ASSERT_EQ(server_.GetLibraryComponentId(Lib(), u"d1n4148", library, component), S_OK);
  EXPECT_EQ(library, 1);
  EXPECT_EQ(component, 1);
  EXPECT_EQ(server_.GetLibraryComponentId(Lib(), u"NONE", library, component), E_FAIL);

  TIntf<ISch_Component> c;
  ASSERT_EQ(server_.LoadLibraryComponentById(1, 1, c.Put()), S_OK);
  int32_t count = 0, parts = 0;
  c->GetChildCount(count);
  c->GetPartCount(parts);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(parts, 2);
  TIntf<ISch_BasicContainer> child;
  c->GetChild(0, child.Put());
  WideString text;
  child.As<ISch_Parameter>()->GetText(text);
  EXPECT_EQ(W(text), "a|b");
  c->GetChild(1, child.Put());
  auto pin = child.As<ISch_Pin>();
  int32_t x = 0, y = 0, length = 0, orientation = 0, part = 0;
  pin->GetLocation(x, y);
  pin->GetLength(length);
  pin->GetOrientation(orientation);
  pin->GetOwnerPartId(part);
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
  TIntf<ISch_Component> again;
  ASSERT_EQ(server_.LoadLibraryComponent(Lib(), u"D1N4148", again.Put()), S_OK);
  again->GetChild(2, child.Put());
  child->GetChild(0, netlist.Put());
  netlist.As<ISch_Parameter>()->GetText(text);
  EXPECT_EQ(text, u"?AREA\u008E@AREA\u008E");  // the lone byte, as a wide text carries it
  EXPECT_EQ(server_.LoadLibraryComponentById(2, 0, again.Put()), E_FAIL);
}

TEST_F(SchServerTest, FactoryReplicateAndDestroy) {
  TIntf<ISch_BasicContainer> param, impl, copy;
  ASSERT_EQ(server_.SchObjectFactory(eParameter, 0, param.Put()), S_OK);
  ASSERT_EQ(server_.SchObjectFactory(eImplementation, 0, impl.Put()), S_OK);
  EXPECT_EQ(server_.SchObjectFactory(999, 0, copy.Put()), E_FAIL);
  param.As<ISch_Parameter>()->SetName(u"Kind");
  impl->AddChild(param.Get());
  ASSERT_EQ(server_.ReplicateSchObject(impl.Get(), copy.Put()), S_OK);
  TIntf<ISch_BasicContainer> copied;
  copy->GetChild(0, copied.Put());
  EXPECT_NE(copied.Get(), param.Get());
  WideString name;
  copied.As<ISch_Parameter>()->GetName(name);
  EXPECT_EQ(W(name), "Kind");
  EXPECT_EQ(server_.DestroySchObject(impl.Get()), S_OK);
  int32_t count = -1;
  impl->GetChildCount(count);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(copy.As<ISch_Pin>());
}
