// Sch.so's export: the server module "SCH" the host creates at start.
#include "SchServer.h"

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  return CreateServerModule<TSchServerModule>(client, out);
}

// The host asks at its end which documents hold changes that no save wrote.
extern "C" __attribute__((visibility("default"))) void SchHost_ModifiedDocuments(void (*each)(const char* path,
                                                                                              void* context),
                                                                                 void* context) {
  if (!each || !TSchServerModule::Current()) return;
  for (const std::string& path : TSchServerModule::Current()->Server().ModifiedDocuments()) each(path.c_str(), context);
}
