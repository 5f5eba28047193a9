// Quaystone.so's exports: the workspace (looked up by handle by its users)
// and the server module the host creates for the workspace's processes.
#include "QuaystoneServer.h"
#include "QuaystoneWorkspace.h"

#define QUAYSTONE_EXPORT extern "C" __attribute__((visibility("default")))

QUAYSTONE_EXPORT int32_t GetWorkspace(IWorkspace** out) {
  if (!out) return E_POINTER;
  *out = &Workspace();
  (*out)->AddRef();
  return S_OK;
}

// The host's side: it is told of every message of the panel as it arrives.
QUAYSTONE_EXPORT void QuaystoneHost_SetMessageListener(TMessageListener listener) {
  Workspace().Messages().SetListener(listener);
}

QUAYSTONE_EXPORT int32_t ServerFactory(IClient* client, IServerModule** out) {
  return CreateServerModule<TQuaystoneServerModule>(client, out);
}
