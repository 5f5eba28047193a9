/*
 * Turns a udn index or name into its row of callbacks, and frees a node value by dismantling it
 * before its memory goes.
 */
#include "EventNodeTypes.h"

#include "TCodeModelData.h"
#include "runtime/EngineHeap.h"

const TUdnInfo* EventNodeType(int32_t udnIndex) {
  static const TUdnInfo* const kTypes[] = {&kUdnDigital, &kUdnReal, &kUdnInt, &kUdnXd};
  return udnIndex >= 0 && udnIndex < 4 ? kTypes[udnIndex] : nullptr;
}

int32_t EventNodeTypeIndex(std::string_view name) { return FindEventNodeType(name); }

void FreeEventNodeValue(const TUdnInfo& type, void* value) {
  if (!value) return;
  type.dismantle(value);
  EngineFree(value);
}
