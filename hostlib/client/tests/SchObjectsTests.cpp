// The schematic server lookup and the child lists, over small fake objects.
#include <gtest/gtest.h>
#include "ClientHolder.h"
#include "FakeHost.h"
#include "SchObjects.h"
#include "ServerModule.h"

namespace {
// The child getters answer from the children vector, so a test builds an object tree by filling
// it. Unless a derived class or a test sets kind it stays 0, as it does here for pins,
// implementations and components; the object id therefore cannot tell those apart.
template <class I>
class FakeSchObject : public TInterfacedObject<I> {
public:
  std::vector<TIntf<ISch_BasicContainer>> children;
  int32_t kind = 0;
  HRESULT GetObjectId(int32_t& k) override {
    k = kind;
    return S_OK;
  }
  HRESULT GetChildCount(int32_t& c) override {
    c = int32_t(children.size());
    return S_OK;
  }
  HRESULT GetChild(int32_t i, ISch_BasicContainer** out) override {
    // With two children, indices 0 and 1 are valid, while 2 and -1 fail and leave a null pointer
    // in *out.
    if (i < 0 || size_t(i) >= children.size()) {
      *out = nullptr;
      return E_FAIL;
    }
    return ReturnIntf(children[size_t(i)].Get(), out);
  }
};
class FakeParameter : public FakeSchObject<ISch_Parameter> {
public:
  explicit FakeParameter(std::u16string n) : name(std::move(n)) { kind = eParameter; }
  std::u16string name;
  HRESULT GetName(WideString& n) override {
    n = name;
    return S_OK;
  }
  HRESULT GetText(WideString& t) override {
    t = u"*";
    return S_OK;
  }
};
class FakePin : public FakeSchObject<ISch_Pin> {
public:
  explicit FakePin(std::u16string d) : designator(std::move(d)) {}
  std::u16string designator;
  HRESULT GetDesignator(WideString& d) override {
    d = designator;
    return S_OK;
  }
  HRESULT GetName(WideString& n) override {
    n = u"pin";
    return S_OK;
  }
};
using FakeImplementation = FakeSchObject<ISch_Implementation>;
using FakeComponent = FakeSchObject<ISch_Component>;

template <class T, class... A>
TIntf<ISch_BasicContainer> Make(A&&... a) {
  // Every object is returned as its container base, so that parameters and pins can sit in one
  // children list.
  return TIntf<ISch_BasicContainer>(new T(std::forward<A>(a)...));
}

template <class L>
std::vector<std::u16string> Names(const L& list) {
  std::vector<std::u16string> names;
  for (auto& item : list) {
    WideString n;
    // The getter is chosen at compile time. Pins have both getters, and testing for the designator
    // first makes them list as "1" or "2" instead of the fixed name "pin".
    if constexpr (requires { item->GetDesignator(n); }) item->GetDesignator(n);
    else item->GetName(n);
    names.push_back(n);
  }
  return names;
}

// The schematic server is a host module that also answers ISch_ServerInterface.
class FakeSchModule : public TServerModule, public ISch_ServerInterface {
public:
  using TServerModule::TServerModule;
  // Only the schematic interface is answered here; other ids, and a null out, are left to the base
  // class.
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (out && iid == ISch_ServerInterface::IID) {
      *out = static_cast<ISch_ServerInterface*>(this);
      // The pointer handed out carries a reference of its own, which the caller releases.
      AddRef();
      return S_OK;
    }
    return TServerModule::QueryInterface(iid, out);
  }
  // Both bases declare the reference counting, so it is forwarded to TServerModule: one count then
  // governs the object, whichever interface it is held through.
  uint32_t AddRef() override { return TServerModule::AddRef(); }
  uint32_t Release() override { return TServerModule::Release(); }

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
};
class PlainModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
};
}  // namespace

TEST(SchObjects, ChildListsKeepTheObjectsOrder) {
  auto impl = TIntf<FakeImplementation>(new FakeImplementation);
  impl->children = {Make<FakeParameter>(u"ModelName"), Make<FakePin>(u"9")};
  auto comp = TIntf<FakeComponent>(new FakeComponent);
  comp->children = {Make<FakeParameter>(u"Value"), Make<FakePin>(u"1"), TIntf<ISch_BasicContainer>(impl.Get()),
                    Make<FakeParameter>(u"Tolerance"), Make<FakePin>(u"2")};

  // The kinds are interleaved in children, so these lists check the filter as well as the order:
  // Value comes from index 0 and Tolerance from index 3.
  EXPECT_EQ(Names(GetComponentParameters(comp.Get())), (std::vector<std::u16string>{u"Value", u"Tolerance"}));
  EXPECT_EQ(Names(GetComponentPins(comp.Get())), (std::vector<std::u16string>{u"1", u"2"}));
  auto impls = GetComponentImplementations(comp.Get());
  ASSERT_EQ(impls.size(), 1u);
  EXPECT_EQ(impls[0].Get(), static_cast<ISch_Implementation*>(impl.Get()));
  // Only direct children: the implementation's own parameter is its list.
  EXPECT_EQ(Names(GetComponentParameters(impl.Get())), std::vector<std::u16string>{u"ModelName"});
  EXPECT_TRUE(GetComponentParameters(nullptr).empty());
  // The implementation does have children, a parameter and a pin, but none that is itself an
  // implementation.
  EXPECT_TRUE(GetComponentImplementations(impl.Get()).empty());
}

TEST(SchObjects, SchServerFromTheClient) {
  // The client is shared by the whole process, so the test begins by removing one that may have
  // been set before it.
  SetClient(nullptr);
  EXPECT_FALSE(GetSchServer());
  FakeClient client;
  SetClient(&client);
  EXPECT_FALSE(GetSchServer());  // no such module
  {
    auto sch = NewServerModule<FakeSchModule>(&client, "SCH");
    auto plain = NewServerModule<PlainModule>(&client, "PCB");
    client.namedModule = sch.Get();
    auto server = GetSchServer();
    EXPECT_EQ(server.Get(), static_cast<ISch_ServerInterface*>(sch.Get()));
    EXPECT_EQ(client.askedModules.back(), u"SCH");
    client.namedModuleResult = E_FAIL;  // the editor does not run
    EXPECT_FALSE(GetSchServer());
    // Without this reset the next check would pass because of the failure code and would say
    // nothing about the plain module.
    client.namedModuleResult = S_OK;
    client.namedModule = plain.Get();  // a module that is no schematic server
    EXPECT_FALSE(GetSchServer());
    // Cleared while both modules still exist, so the client does not go on naming one that ends
    // with the block.
    client.namedModule = nullptr;
  }
  // The client is a local object and must not stay registered after the test returns.
  SetClient(nullptr);
}
