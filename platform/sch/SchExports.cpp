// Sch.so's export: the server module "SCH" the host creates at start.
#include "SchServer.h"

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  return CreateServerModule<TSchServerModule>(client, out);
}
