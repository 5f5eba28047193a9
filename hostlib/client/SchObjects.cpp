/*
 * Asks the host client for its schematic server module, and gathers an object's children of one
 * interface type. The three public getters differ only in the type they pass to one shared
 * template, so its filtering and failure rules hold for each of them.
 */
#include "SchObjects.h"
#include "ClientHolder.h"

namespace {
template <class T>
std::vector<TIntf<T>> ChildrenOf(ISch_BasicContainer* object) {
  std::vector<TIntf<T>> list;
  int32_t count = 0;
  if (!object || !Succeeded(object->GetChildCount(count))) return list;
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    // A child that cannot be fetched is skipped, as is one that does not answer as T, so the
    // result may be shorter than count.
    if (!Succeeded(object->GetChild(i, child.Put()))) continue;
    if (auto typed = child.template As<T>()) list.push_back(std::move(typed));
  }
  return list;
}
}  // namespace

TIntf<ISch_ServerInterface> GetSchServer() {
  auto client = GetClient();
  if (!client) return {};
  TIntf<IServerModule> module;
  // A host without the schematic editor may answer a failure: that is "none".
  if (!Succeeded(client->GetServerModuleByName(u"SCH", module.Put()))) return {};
  return module.As<ISch_ServerInterface>();
}

std::vector<TIntf<ISch_Parameter>> GetComponentParameters(ISch_BasicContainer* object) {
  return ChildrenOf<ISch_Parameter>(object);
}
std::vector<TIntf<ISch_Pin>> GetComponentPins(ISch_BasicContainer* object) { return ChildrenOf<ISch_Pin>(object); }
std::vector<TIntf<ISch_Implementation>> GetComponentImplementations(ISch_BasicContainer* component) {
  return ChildrenOf<ISch_Implementation>(component);
}
