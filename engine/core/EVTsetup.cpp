/*
 * Readies the event-driven data for a job and tells when the next event is due. EVTsetup empties
 * the queues, makes the node values and histories if this engine run has none yet, records the job
 * and then points the model ports at the node values, which must exist by that time. Jobs of one
 * engine run share the same data, while the statistics start anew for each job.
 */
#include "EVTsetup.h"

#include <new>

#include "DevicePellar.h"
#include "EVTop.h"
#include "EventNodeTypes.h"
#include "EventQueues.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractJob.h"
#include "TCodeModelRunInfo.h"
#include "TEvtCircuitData.h"

namespace {
constexpr double kNoEvent = 1e30;
bool dataMade = false;  // this engine run made the node, state and message data

// The node type creates and initialises its own values; here they are only untyped pointers.
void* NewValue(const TUdnInfo& type) {
  void* value = nullptr;
  type.create(&value);
  type.initialize(value);
  return value;
}

// Values per output exist only when several outputs drive the node. BindEventPorts and
// ProcessEventOutput choose by the same test on OutputCount, so all three must change together.
void MakeNodeValues(const TEvtNodeEntry& node, TEvtNode& record) {
  const TUdnInfo& type = *EventNodeType(node.UdnIndex);
  if (node.OutputCount > 1)
    for (int32_t k = 0; k < node.OutputCount; ++k) record.OutputValue.push_back(NewValue(type));
  record.NodeValue = NewValue(type);
  if (node.Invert) record.InvertedValue = NewValue(type);
}

void MakeEventData(TEvtCircuitData& events) {
  auto nodes = std::make_unique<TEvtNodeData>();
  nodes->Resize(events.NodeCount);
  nodes->Rhs.resize(events.Nodes.size());
  nodes->RhsOld.resize(events.Nodes.size());
  nodes->TotalLoad.assign(events.Nodes.size(), 0.0);
  events.NodeData = std::move(nodes);  // owned before its values are made
  for (std::size_t n = 0; n < events.Nodes.size(); ++n) {
    MakeNodeValues(events.Nodes[n], events.NodeData->Rhs[n]);
    MakeNodeValues(events.Nodes[n], events.NodeData->RhsOld[n]);
  }
  events.StateData = std::make_unique<TEvtStateData>();
  events.StateData->Resize(events.InstanceCount);
  // A size of 0 makes CreateEventState return at once, so an instance without sized state gets no
  // copies.
  events.StateData->TotalSize.assign(events.Instances.size(), 0);
  events.StateData->Desc.resize(events.Instances.size());
  events.MessageData = std::make_unique<TEvtMessageData>();
  events.MessageData->Resize(events.PortCount);
  events.Statistics = std::make_unique<TEvtStatistics>();
}

// Inputs read the previous node value (or its inverse); outputs write the
// present one, or their own value on a node with several drivers.
void BindEventPorts(TEvtCircuitData& events) {
  TEvtNodeData& nodes = *events.NodeData;
  for (TAbstractDeviceInstance* item : events.Instances) {
    auto* instance = dynamic_cast<TPellarDeviceInstance*>(item);
    if (!instance) continue;
    for (TCodeModelConnection& c : instance->GetConnections()) {
      if (c.isNull) continue;
      for (TCodeModelPort& port : c.port) {
        if (port.isNull || !IsEventPortType(port.type)) continue;
        const std::size_t n = static_cast<std::size_t>(port.evt.nodeIndex);
        if (c.isInput) port.input.pvalue = port.invert ? nodes.RhsOld[n].InvertedValue : nodes.RhsOld[n].NodeValue;
        // Output pointers have to be bound again for each job, because a transient call in EVTload
        // leaves them null.
        if (c.isOutput)
          port.output.pvalue = events.Nodes[n].OutputCount > 1
                                   ? nodes.Rhs[n].OutputValue[static_cast<std::size_t>(port.evt.outputSubindex)]
                                   : nodes.Rhs[n].NodeValue;
      }
    }
  }
}
}  // namespace

void ResetEventSetup() { dataMade = false; }

int32_t EVTsetup(TAbstractCircuit* circuit) {
  if (!HasEventInstances(circuit)) return rcOk;
  TEvtCircuitData& events = *circuit->GetEventData();
  try {
    ClearEventQueues(events);
    if (!dataMade || !events.NodeData) {
      ReleaseEventHistories(events);
      MakeEventData(events);
      // Set only once everything is made, so a failed allocation leaves it false and the next
      // setup starts over.
      dataMade = true;
    }
    *events.Statistics = TEvtStatistics();
    TAbstractJob* job = circuit->GetCurrentJob();
    const char* name = job ? job->GetName() : nullptr;
    // The entry only borrows these pointers; the circuit's event data keeps the ownership.
    events.Jobs.push_back({name ? name : "", events.NodeData.get(), events.StateData.get(), events.MessageData.get(),
                           events.Statistics.get()});
  } catch (const std::bad_alloc&) {
    return rcOutOfMemory;
  }
  BindEventPorts(events);
  CodeModelRunInfo().EventStepTime = 0.0;
  return rcOk;
}

double EVTntime(TAbstractCircuit* circuit) {
  const TEvtCircuitData* events = circuit ? circuit->GetEventData() : nullptr;
  double next = kNoEvent;
  if (!events || events->InstanceCount == 0) return next;
  // NextTime counts only while something is pending in its queue. With an instance due at 2e-9 and
  // an output at 1e-9 the answer is 1e-9.
  if (events->InstanceQueue.Pending.Count > 0 && events->InstanceQueue.NextTime < next)
    next = events->InstanceQueue.NextTime;
  if (events->OutputQueue.Pending.Count > 0 && events->OutputQueue.NextTime < next) next = events->OutputQueue.NextTime;
  return next;
}
