// Ravelin.so's exports: the library and model-type managers, looked up by
// handle by their users, and the server module through which the host gives
// the library server its client.
#include "HostModule.h"
#include "RavelinLibraries.h"

#define RAVELIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
TIntf<IClient>& RavelinClient() {
  static TIntf<IClient> client;
  return client;
}
class TRavelinModule : public THostModule {
public:
  explicit TRavelinModule(IClient* client) : THostModule(client, "IntegratedLibrary") {}
  ~TRavelinModule() override { RavelinClient().Reset(); }
};
}  // namespace

RAVELIN_EXPORT int32_t ServerFactory(IClient* client, IServerModule** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return GuardHostCall([&] {
    RavelinClient() = TIntf<IClient>(client);
    TIntf<IServerModule> module(new TRavelinModule(client));
    *out = module.Detach();
  });
}

RAVELIN_EXPORT int32_t LibApi_GetLibraryManager(IInterface** out) {
  if (!out) return E_POINTER;
  TIntf<ILibraryManager> manager(new TLibraryManager(RavelinClient().Get()));
  *out = manager.Detach();
  return S_OK;
}

RAVELIN_EXPORT int32_t LibApi_GetModelTypeManager(IInterface** out) {
  if (!out) return E_POINTER;
  TIntf<IModelTypeManager> manager(new TModelTypeManager);
  *out = manager.Detach();
  return S_OK;
}
