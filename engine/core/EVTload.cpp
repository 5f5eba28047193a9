/*
 * Calls one code model instance and carries its results into the circuit's event data. EVTload
 * fills the shared run context and the call record, readies the event ports, evaluates the model,
 * then walks the ports again to post messages, loads and outputs. Outside a transient an output
 * that differs goes onto the changed list that EventIterate drains; in a transient it travels in a
 * spare event that is queued by time. State and message records are reused from free lists where
 * possible and appended to histories kept per instance and per port.
 */
#include "EVTload.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CMevt.h"
#include "DevicePellar.h"
#include "EngineHooks.h"
#include "EventNodeTypes.h"
#include "EventQueues.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"
#include "TEvtCircuitData.h"
#include "runtime/EngineHeap.h"

namespace {
constexpr double kCelsiusOffset = 273.15;
// Past 32 instances no more are remembered, so a further offender is reported at each negative
// delay. The cap bounds this list, not the number of messages.
constexpr std::size_t kWarnedLimit = 32;
std::vector<const TAbstractDeviceInstance*> warnedInstances;  // of negative delays, this engine run

std::size_t At(int32_t i) { return static_cast<std::size_t>(i); }

// Tail is the address of the link that leads to the newest record, or of the first link while the
// history is empty. With records A and B it is the address of A's Next, which holds B; appending C
// moves it to B's Next and stores C there.
template <class TRecord>
void AppendToHistory(TEvtHistory<TRecord>& history, int32_t i, TRecord* record) {
  TRecord**& tail = history.Tail[At(i)];
  record->Next = nullptr;
  if (*tail) tail = &(*tail)->Next;
  *tail = record;
}

// A transient call starts from a copy of the newest state, so what the call
// does not write keeps its value.
void CreateEventState(TEvtCircuitData& events, int32_t i, double time) {
  TEvtStateData& states = *events.StateData;
  const int32_t size = states.TotalSize[At(i)];
  TEvtState* newest = *states.Tail[At(i)];
  if (size <= 0 || !newest) return;
  // A reference to the list head, so assigning to it unlinks the state. A recycled state keeps its
  // Block as it is, which relies on the list being per instance and on the size not changing.
  TEvtState*& free = states.Free[At(i)];
  TEvtState* state = free;
  if (state) {
    free = state->Next;
  } else {
    state = new TEvtState;
    state->Block = EngineAlloc(static_cast<std::size_t>(size));
  }
  std::memcpy(state->Block, newest->Block, static_cast<std::size_t>(size));
  state->Prev = newest;
  state->Step = time;
  AppendToHistory(states, i, state);
  states.Modified.Add(i);
}

void AddMessage(TEvtCircuitData& events, const TCodeModelPort& port, uint32_t mode, double time, bool transient) {
  TEvtMessageData& messages = *events.MessageData;
  const int32_t p = port.evt.portIndex;
  TEvtMessage*& free = messages.Free[At(p)];
  TEvtMessage* message = free ? free : new TEvtMessage;
  // With an empty list the message is new and the head is null, so the two differ and the head
  // stays as it is.
  if (message == free) free = free->Next;
  message->Op = (mode & MODEDCOP) ? 1 : 0;
  message->Step = time;
  message->Text = port.msg;
  AppendToHistory(messages, p, message);
  if (transient) messages.Modified.Add(p);
}

void WarnNegativeDelay(const TAbstractDeviceInstance* instance) {
  if (std::find(warnedInstances.begin(), warnedInstances.end(), instance) != warnedInstances.end()) return;
  if (warnedInstances.size() < kWarnedLimit) warnedInstances.push_back(instance);
  EngineMessages().WriteErrorLine("");
  EngineMessages().WriteErrorLine("ERROR - (" + std::string(instance->NameText()) +
                                  ") Output delay < 0 not allowed - output ignored!");
}

// Outside a transient the value goes onto the node at once; in a transient
// it is queued after the port's delay.
void ProcessEventOutput(TAbstractCircuit* circuit, TEvtCircuitData& events, const TAbstractDeviceInstance* instance,
                        TCodeModelPort& port, bool transient) {
  if (!port.changed) return;
  const int32_t output = port.evt.outputIndex;
  const int32_t n = port.evt.nodeIndex;
  const TUdnInfo& type = *EventNodeType(events.Nodes[At(n)].UdnIndex);
  if (!transient) {
    TEvtNodeData& nodes = *events.NodeData;
    // A node with several drivers keeps one value per output, so each driver is compared with its
    // own last value. EvaluateNodes combines them afterwards.
    const bool several = events.Nodes[At(n)].OutputCount > 1;
    const std::size_t s = At(port.evt.outputSubindex);
    void* present = several ? nodes.Rhs[At(n)].OutputValue[s] : nodes.Rhs[At(n)].NodeValue;
    void* previous = several ? nodes.RhsOld[At(n)].OutputValue[s] : nodes.RhsOld[At(n)].NodeValue;
    if (port.invert) type.invert(present);
    int32_t equal = 0;
    type.compare(present, previous, &equal);
    // Only a real difference reaches the changed list, which is what lets EventIterate come to
    // rest.
    if (!equal) {
      type.copy(present, previous);
      events.OutputQueue.Changed.Add(output);
    }
    return;
  }
  // Returning here leaves the event on the free list, so nothing is lost when the output is
  // ignored.
  if (port.delay < 0.0) {
    WarnNegativeDelay(instance);
    return;
  }
  TEvtOutputEvent*& free = events.OutputQueue.Free[At(output)];
  // The list must not be empty here. EVTload let the model write into the value of a spare event
  // for this output, and this step relies on that event being the head of the list.
  TEvtOutputEvent* event = free;
  free = event->Next;
  if (port.invert) type.invert(event->Value);
  // With the event time at 1e-6 and a delay of 2e-9 the output falls due at 1.002e-6.
  const double now = CodeModelRunInfo().EventStepTime;
  QueueOutputEvent(circuit, output, event, now, now + port.delay);
}

template <class F>
void ForEachPort(TPellarDeviceInstance* instance, F f) {
  for (TCodeModelConnection& c : instance->GetConnections()) {
    if (c.isNull) continue;
    for (TCodeModelPort& port : c.port)
      if (!port.isNull) f(c, port);
  }
}
}  // namespace

// The list holds bare addresses, so an entry left from an earlier run could match a new instance
// and silence its first warning.
void ResetEventWarnings() { warnedInstances.clear(); }

int32_t EVTload(TAbstractCircuit* circuit, int32_t instIndex) {
  TEvtCircuitData& events = *circuit->GetEventData();
  auto* instance = dynamic_cast<TPellarDeviceInstance*>(events.Instances[At(instIndex)]);
  if (!instance) return rcOk;
  TCodeModelRunInfo& context = CodeModelRunInfo();
  const bool transient = context.AnalysisType == cmAnalysisTransient;
  const uint32_t mode = circuit->GetMode();
  TCodeModelPrivate call;
  call.init = !instance->initialized;
  call.analysisInit = 0;
  call.analysisType = context.AnalysisType;
  call.time = transient ? context.EventStepTime : 0.0;
  call.callType = 1;
  call.temperature = circuit->GetTemp() - kCelsiusOffset;
  context.Circuit = circuit;
  context.Instance = instance;
  context.ErrorMessage.clear();
  context.CallKind = 1;
  context.FirstCall = call.init != 0;
  // This has to precede the evaluation, so that the model works on the new copy and the earlier
  // state stays as it was.
  if (transient && instance->initialized) CreateEventState(events, instIndex, context.EventStepTime);

  ForEachPort(instance, [&](TCodeModelConnection& c, TCodeModelPort& port) {
    if (!IsEventPortType(port.type)) {
      if (c.isInput && (mode & MODEINITJCT)) port.input.rvalue = 0.0;
      return;
    }
    port.msg.clear();
    port.load = 0.0;
    port.totalLoad = events.NodeData->TotalLoad[At(port.evt.nodeIndex)];
    if (!c.isOutput) return;
    // An output counts as changed unless the model clears this flag during the call.
    port.changed = 1;
    if (transient) port.output.pvalue = SpareOutputEvent(events, port.evt.outputIndex)->Value;
  });

  call.numConn = static_cast<int32_t>(instance->GetConnections().size());
  call.conn = instance->GetConnections().data();
  call.numParam = static_cast<int32_t>(instance->GetParams().size());
  call.param = instance->GetParams().data();
  call.numInstVar = static_cast<int32_t>(instance->GetInstVars().size());
  call.instVar = instance->GetInstVars().data();
  instance->Evaluate(&call);
  if (call.init) CommitEventAllocations(instance);

  ForEachPort(instance, [&](TCodeModelConnection& c, TCodeModelPort& port) {
    if (!IsEventPortType(port.type)) return;
    if (!port.msg.empty()) AddMessage(events, port, mode, context.EventStepTime, transient);
    // Loads are summed on the instance's first call only; adding them on each call would count the
    // same load repeatedly.
    if (call.init) events.NodeData->TotalLoad[At(port.evt.nodeIndex)] += port.load;
    if (!c.isOutput) return;
    ProcessEventOutput(circuit, events, instance, port, transient);
    // The event is now queued or still spare, so the port must not keep a pointer to its value.
    if (transient) port.output.pvalue = nullptr;
  });
  if (context.AnalysisType == cmAnalysisDC) ++events.Statistics->OpLoadCalls;
  else if (transient) ++events.Statistics->TranLoadCalls;
  instance->initialized = 1;
  return rcOk;
}
