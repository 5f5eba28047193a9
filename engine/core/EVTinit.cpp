/*
 * Prepares the event-driven side of a built circuit. It counts the hybrids, refuses a node name
 * found on both the analog and the event side, then sizes the queues from the instance, node and
 * output counts, which must already be in the event data. The hybrid count decides whether the
 * circuit is accepted, and the index list built with it is what CallHybridInstances walks later.
 */
#include "EVTinit.h"

#include <new>

#include "DevicePellar.h"
#include "EngineHooks.h"
#include "EventQueues.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TEvtCircuitData.h"
#include "TNode.h"
#include "TextCompare.h"
#include "runtime/EngineRunState.h"

namespace {
TPellarDeviceInstance* CodeModel(TAbstractDeviceInstance* instance) {
  return dynamic_cast<TPellarDeviceInstance*>(instance);
}

// An instance counts when both its analog and its eventDriven flag are set. Outputs are counted by
// port, so one output connection with three ports, one of them null, adds 2.
void CountHybrids(TEvtCircuitData& events) {
  events.HybridCount = events.HybridOutputCount = 0;
  events.HybridIndex.clear();
  for (std::size_t i = 0; i < events.Instances.size(); ++i) {
    TPellarDeviceInstance* instance = CodeModel(events.Instances[i]);
    if (!instance || !instance->analog || !instance->eventDriven) continue;
    ++events.HybridCount;
    events.HybridIndex.push_back(static_cast<int32_t>(i));
    for (const TCodeModelConnection& c : instance->GetConnections()) {
      if (c.isNull || !c.isOutput) continue;
      for (const TCodeModelPort& port : c.port)
        if (!port.isNull) ++events.HybridOutputCount;
    }
  }
}

int32_t CheckEventNodes(TAbstractCircuit* circuit, const TEvtCircuitData& events) {
  // Each event node is compared with the whole analog list, and the first clash ends the check.
  for (const TEvtNodeEntry& node : events.Nodes)
    for (const TNode* analog = circuit->GetNodes(); analog; analog = analog->Next)
      if (analog->Name && CiEqual(node.Name, analog->Name)) {
        EngineMessages().WriteErrorLine("ERROR - node " + node.Name + " cannot be both analog and digital");
        return rcCodeModelSyntax;
      }
  return rcOk;
}

template <class TEvent>
void BuildQueue(TEvtQueue<TEvent>& queue, int32_t count) {
  const std::size_t n = static_cast<std::size_t>(count);
  queue.Head.assign(n, nullptr);
  queue.Free.assign(n, nullptr);
  queue.Current.resize(n);
  queue.LastStep.resize(n);
  // Each cursor holds the address of its own empty head link, so Head must not be resized
  // afterwards.
  for (std::size_t i = 0; i < n; ++i) queue.Current[i] = queue.LastStep[i] = &queue.Head[i];
  queue.Modified.Resize(count);
  queue.Pending.Resize(count);
}

void BuildEventQueues(TEvtCircuitData& events) {
  BuildQueue(events.InstanceQueue, events.InstanceCount);
  events.InstanceQueue.ToCall.Resize(events.InstanceCount);
  events.NodeQueue.ToEval.Resize(events.NodeCount);
  events.NodeQueue.Changed.Resize(events.NodeCount);
  BuildQueue(events.OutputQueue, events.OutputCount);
  events.OutputQueue.Changed.Resize(events.OutputCount);
}
}  // namespace

int32_t EVTinit(TAbstractCircuit* circuit) {
  TEvtCircuitData* events = circuit ? circuit->GetEventData() : nullptr;
  if (!events || events->InstanceCount == 0) return rcOk;
  CountHybrids(*events);
  if (events->HybridCount == 0) {
    SetPendingMessage("ERROR - no hybrids found in input deck");
    return rcPendingMessage;
  }
  if (int32_t code = CheckEventNodes(circuit, *events)) return code;
  try {
    BuildEventQueues(*events);
  } catch (const std::bad_alloc&) {
    return rcOutOfMemory;
  }
  events->Release = ReleaseEventData;
  // Both limits grow with the circuit: 4 event outputs allow 5 passes, and 2 hybrid output ports
  // allow 3 alternations.
  events->MaxEventIterations = events->OutputCount + 1;
  events->MaxOpAlternations = events->HybridOutputCount + 1;
  return rcOk;
}
