// A plug-in for the wizards' whole-road tests only, server "WizardRunner".
// Its process "Run" (Module=Fennic|Mode=0) loads the wizard library from the
// host's program folder and runs it as the front end does: RunWizard with a
// place, the Mode and a result buffer of 1024 bytes, empty at first; then it
// prints "Result=" and the buffer.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ClientHolder.h"
#include "ParameterList.h"
#include "ServerModule.h"
#include "SysUtils.h"
#include "WinModules.h"

namespace {
using TWizardRunnerRun = void (*)(int32_t, int32_t, int32_t, int32_t, uint8_t, char*);
// A place for the wizard, as the chooser would pass its own; the size holds
// the wizard's client area of 696 x 481 with its dialog frame.
constexpr int32_t kWizardRunnerLeft = 40, kWizardRunnerTop = 30, kWizardRunnerWidth = 702, kWizardRunnerHeight = 506;

void WizardRunnerRun(IServerView*, const char* parameters) {
  std::string module, mode, buffer;
  GetParameterValue(parameters, "Module", module);
  GetParameterValue(parameters, "Mode", mode);
  char host[4096] = {};
  GetModuleFileNameA(nullptr, host, sizeof host);
  const std::string folder = ExtractFilePath(host);
  const std::string file = folder + "Mq_" + module + ".so";
  HMODULE library = LoadLibraryA(file.c_str());
  auto run = library ? reinterpret_cast<TWizardRunnerRun>(GetProcAddress(library, "RunWizard")) : nullptr;
  if (!run) {
    std::printf("no wizard %s\n", file.c_str());
    std::fflush(stdout);
    if (library) FreeLibrary(library);
    return;
  }
  char result[1024] = {};
  run(kWizardRunnerLeft, kWizardRunnerTop, kWizardRunnerWidth, kWizardRunnerHeight, uint8_t(StrToIntDef(mode, 1)),
      result);
  std::printf("Result=%s\n", result);
  std::fflush(stdout);
  FreeLibrary(library);
}

class TWizardRunnerModule : public TServerModule {
public:
  TWizardRunnerModule(IClient* client, const std::string& name) : TServerModule(client, name) {}

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void RegisterCommands() override { CommandLauncher().RegisterCommand("Run", WizardRunnerRun); }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] {
    InitClientLibrary();
    auto module = NewServerModule<TWizardRunnerModule>(client, "WizardRunner");
    *out = module.Detach();
  });
}
