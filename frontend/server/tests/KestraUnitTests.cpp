// The front end's local rules: which netlist names reach the engine whole,
// which netlist texts count as runnable, the preferences' interfaces and
// the accessors that reach the module through the host.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "ClientHolder.h"
#include "FakeHost.h"
#include "KestraServerModule.h"
#include "SimCommands.h"
#include "SimPreferences.h"
#include "Simulator.h"

TEST(KestraNetlistName, OnlyNamesThatArriveWholeArePassed) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"/runs/a b/deck.nsx", true},
      {std::string(1900, 'x') + ".nsx", true},
      {"/runs/a|b.nsx", true},  // through a descriptor of the open file
      {" /runs/deck.nsx", false},
      {"/runs/deck.nsx ", false},
      {"/runs/deck.nsx\t", false},
      {std::string("\x01/runs/deck.nsx"), false},
      {"", false},
      {std::string(2100, 'x') + ".nsx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckNetlistFileName(c.name).empty(), c.ok) << c.name.substr(0, 40);
}

TEST(KestraNetlistText, AnalysisLineBeforeEndMakesItRunnable) {
  struct Case {
    const char* text;
    bool runnable;
  };
  const Case cases[] = {
      {"title\nr1 1 0 1k\n.end\n", false},
      {"title\n.subckt x a b\n.ends\n.tran 1u 1m\n.end\n", true},
      {"title\n.end\n.tran 1u 1m\n", false},
      {"title\n .tran 1u 1m\n.end\n", false},
      {"title\n.options reltol=1e-4\n", true},  // ".OPTIONS" begins with ".OP"
      {"title\r\n.ac dec 10 1 1k\r\n.end\r\n", true},
      {"title\n.control\nrun\n.endc\n", true},
      {"title\nr1 1 0 1k\n", false},
  };
  auto file = std::filesystem::temp_directory_path() / ("kestra_runnable_" + std::to_string(getpid()) + ".nsx");
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.text;
    EXPECT_EQ(HasAnalysisBeforeEnd(file.string()), c.runnable) << c.text;
  }
  std::filesystem::remove(file);
}

namespace {
// A controller that counts the references its aggregated objects take.
class TCountingController : public IInterface {
public:
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    if (out) *out = nullptr;
    if (iid == ISimPreferences::IID && prefs) {
      *out = static_cast<ISimPreferences*>(prefs);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return uint32_t(++refs); }
  uint32_t Release() override { return uint32_t(--refs); }
  int refs = 0;
  TSimPreferences* prefs = nullptr;
};
}  // namespace

TEST(KestraPreferences, InterfacesAreTheControllersAndHoldTheValues) {
  TCountingController controller;
  TSimPreferences prefs(&controller);
  controller.prefs = &prefs;
  EXPECT_EQ(prefs.SplitterLeft, -1);
  EXPECT_TRUE(prefs.SymbolCollapsed);
  EXPECT_TRUE(prefs.SIMetrix.ClearGraphs);
  {
    TIntf<ISimPreferences> sim = TIntf<IInterface>(&controller).As<ISimPreferences>();
    ASSERT_TRUE(sim);
    TIntf<ISIMetrixPreferences> sx;
    ASSERT_EQ(sim->GetSIMetrixPreferences(sx.Put()), S_OK);
    sx->SetInstallPath(u"/opt/sx/");
    sx->SetDisplayGraphs(true);
    EXPECT_GT(controller.refs, 0);
    // Asked for what it does not answer itself, it asks its controller.
    TIntf<ISimPreferences> back = sx.As<ISimPreferences>();
    EXPECT_EQ(back.Get(), sim.Get());
  }
  EXPECT_EQ(controller.refs, 0);
  EXPECT_EQ(prefs.SIMetrix.InstallPath, "/opt/sx/");
  EXPECT_TRUE(prefs.SIMetrix.DisplayGraphs);
  prefs.SetDefaults();
  EXPECT_EQ(prefs.SIMetrix.InstallPath, "");
  EXPECT_FALSE(prefs.SIMetrix.DisplayGraphs);
}

// Each accessor asks the host for its server "Sim" and answers that module's
// interface; without a module or without a client there is none.
TEST(KestraServerModule, AccessorsAnswerTheInterfacesOfTheHostsSimServer) {
  FakeClient client;
  SetClient(&client);
  {
    TIntf<TKestraServerModule> module = CreateKestraServerModule(&client);
    client.namedModule = module.Get();
    EXPECT_TRUE(GetSimServerModule());
    EXPECT_TRUE(GetSimLibraryReportInfo());
    EXPECT_TRUE(GetSimPreferences());
    ASSERT_FALSE(client.askedModules.empty());
    EXPECT_EQ(client.askedModules.back(), u"Sim");
    client.namedModule = nullptr;
    EXPECT_FALSE(GetSimServerModule());
  }
  SetClient(nullptr);
  EXPECT_FALSE(GetSimServerModule());
}
