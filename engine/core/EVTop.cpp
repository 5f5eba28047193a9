/*
 * Finds the operating point of a mixed circuit and settles its event side. EventIterate turns
 * changed outputs into nodes to evaluate, changed nodes into instances to call, and the outputs
 * those change into the next pass. MixedModeOperatingPoint alternates that loop with the analog
 * solution and calls the hybrids after each solution to learn whether it disturbs an event output.
 * The lists in the circuit's event data carry the work between these steps, so what one step
 * leaves on them is what the next picks up.
 */
#include "EVTop.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "CKTop.h"
#include "EVTload.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EventNodeTypes.h"
#include "EventQueues.h"
#include "NIiter.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"
#include "TEvtCircuitData.h"
#include "TFrontEndOps.h"

namespace {
std::size_t At(int32_t i) { return static_cast<std::size_t>(i); }

void Warn(const char* text) {
  if (const TFrontEndOps* ops = FrontEnd()) ops->ErrorReport(ErrWarning, 0, "%s", text);
}

// One convergence report per output still changed; format takes the
// instance name, the connection name and the port number.
void ReportChangedOutputs(const TEvtCircuitData& events, const char* format) {
  if (!ControlHooks().ReportConvProblem) return;
  const TEvtMarkedList& changed = events.OutputQueue.Changed;
  for (int32_t k = 0; k < changed.Count; ++k) {
    const TEvtOutputEntry& output = events.Outputs[At(changed.Index[At(k)])];
    const TEvtPortEntry& port = events.Ports[At(output.PortIndex)];
    std::string text(10000, '\0');
    const int length = std::snprintf(text.data(), text.size(), format, port.InstanceName.c_str(),
                                     port.ConnectionName.c_str(), static_cast<int>(port.PortIndex));
    // The length returned is the one the full text would need, so it is cut to what was stored:
    // 12000 becomes 9999. A negative length, a formatting error, gives an empty text.
    text.resize(length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), text.size() - 1) : 0);
    ControlHooks().ReportConvProblem(1, events.Nodes[At(output.NodeIndex)].Name.c_str(), text.c_str());
  }
}

// A changed node: its inverse follows, its readers are called, and in a
// transient its value joins its history at the event time.
void NodeChanged(TEvtCircuitData& events, int32_t n) {
  TEvtNodeData& nodes = *events.NodeData;
  const TEvtNodeEntry& node = events.Nodes[At(n)];
  const TUdnInfo& type = *EventNodeType(node.UdnIndex);
  TEvtNode& previous = nodes.RhsOld[At(n)];
  // Inverting input ports read InvertedValue directly, so it has to be brought up to date before
  // the readers are called.
  if (node.Invert && previous.InvertedValue) {
    type.copy(previous.NodeValue, previous.InvertedValue);
    type.invert(previous.InvertedValue);
  }
  for (int32_t reader : node.Instances) events.InstanceQueue.ToCall.Add(reader);
  const TCodeModelRunInfo& context = CodeModelRunInfo();
  if (context.AnalysisType != cmAnalysisTransient) return;
  TEvtNode* record = nullptr;
  CopyEventNodeValue(events, n, previous, record);
  record->Op = 0;
  record->Step = context.EventStepTime;
  TEvtNode**& tail = nodes.Tail[At(n)];
  if (*tail) tail = &(*tail)->Next;
  *tail = record;
  nodes.Modified.Add(n);
}

// RhsOld holds the settled value that inputs read, Rhs the newly driven one. With several drivers,
// resolve merges their outputs first, and the readers are called only if the merged value differs;
// driver changes that leave the merged value alone go no further.
void EvaluateNodes(TEvtCircuitData& events) {
  TEvtNodeData& nodes = *events.NodeData;
  TEvtMarkedList& toEval = events.NodeQueue.ToEval;
  for (int32_t k = 0; k < toEval.Count; ++k) {
    const int32_t n = toEval.Index[At(k)];
    const TEvtNodeEntry& node = events.Nodes[At(n)];
    bool changed = true;  // a node with one driver took its value already
    if (node.OutputCount > 1) {
      const TUdnInfo& type = *EventNodeType(node.UdnIndex);
      TEvtNode& present = nodes.Rhs[At(n)];
      type.resolve(node.OutputCount, present.OutputValue.data(), present.NodeValue);
      int32_t equal = 0;
      type.compare(present.NodeValue, nodes.RhsOld[At(n)].NodeValue, &equal);
      changed = !equal;
      if (changed) type.copy(present.NodeValue, nodes.RhsOld[At(n)].NodeValue);
    }
    if (changed) NodeChanged(events, n);
  }
  toEval.Clear();
}
}  // namespace

bool HasEventInstances(const TAbstractCircuit* circuit) {
  const TEvtCircuitData* events = circuit ? circuit->GetEventData() : nullptr;
  return events && events->InstanceCount > 0;
}

int32_t EventIterate(TAbstractCircuit* circuit) {
  if (!HasEventInstances(circuit)) return rcOk;
  TEvtCircuitData& events = *circuit->GetEventData();
  TEvtOutputQueue& outputs = events.OutputQueue;
  TEvtInstanceQueue& instances = events.InstanceQueue;
  for (int32_t pass = 0; pass < events.MaxEventIterations; ++pass) {
    for (int32_t k = 0; k < outputs.Changed.Count; ++k)
      events.NodeQueue.ToEval.Add(events.Outputs[At(outputs.Changed.Index[At(k)])].NodeIndex);
    // Cleared before the instances are called, so whatever is on the list afterwards was changed
    // by this pass and decides whether another one is needed.
    outputs.Changed.Clear();
    EvaluateNodes(events);
    // The calls may put further instances on the list only through changed
    // outputs, which wait for the next pass.
    for (int32_t k = 0; k < instances.ToCall.Count; ++k) {
      const int32_t i = instances.ToCall.Index[At(k)];
      // Each flag is taken down as its entry is called and the count is zeroed after the loop;
      // together they empty the list.
      instances.ToCall.Flag[At(i)] = 0;
      EVTload(circuit, i);
    }
    instances.ToCall.Count = 0;
    if (CodeModelRunInfo().AnalysisType == cmAnalysisDC) ++events.Statistics->OpEventPasses;
    if (outputs.Changed.Count == 0) return rcOk;
  }
  // The outputs still on the list are the ones that did not settle within the allowed passes.
  ReportChangedOutputs(events, "\r    Instance: %s\r    Connection: %s\r    Port: %d");
  Warn("Too many iteration passes in event-driven circuits");
  return rcIterationLimit;
}

void CallHybridInstances(TAbstractCircuit* circuit) {
  if (!HasEventInstances(circuit)) return;
  const TEvtCircuitData& events = *circuit->GetEventData();
  // The hybrids are called directly, not through the to-call list. Outputs they change outside a
  // transient wait on the changed list for the next EventIterate.
  for (int32_t i : events.HybridIndex) EVTload(circuit, i);
}

void SaveEventNodeValues(TAbstractCircuit* circuit, int32_t opFlag, double step) {
  if (!HasEventInstances(circuit)) return;
  TEvtCircuitData& events = *circuit->GetEventData();
  TEvtNodeData& nodes = *events.NodeData;
  for (int32_t n = 0; n < events.NodeCount; ++n) {
    const TEvtNode& present = nodes.RhsOld[At(n)];
    TEvtNode**& tail = nodes.Tail[At(n)];
    // An empty history takes the value as it is; otherwise it must differ from the newest record.
    // A node that starts without a history and is saved with 0, 0 and 1 gets two records.
    if (*tail) {
      int32_t equal = 0;
      EventNodeType(events.Nodes[At(n)].UdnIndex)->compare(present.NodeValue, (*tail)->NodeValue, &equal);
      if (equal) continue;
    }
    TEvtNode* record = nullptr;
    CopyEventNodeValue(events, n, present, record);
    record->Op = opFlag;
    record->Step = step;
    if (*tail) tail = &(*tail)->Next;
    *tail = record;
  }
}

int32_t MixedModeOperatingPoint(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter,
                                int32_t firstCall) {
  if (!HasEventInstances(circuit)) return SolveOperatingPoint(circuit, firstMode, continueMode, maxIter);
  TEvtCircuitData& events = *circuit->GetEventData();
  // With no changed outputs yet, EventIterate would otherwise find nothing to call.
  if (firstCall == 1)
    for (int32_t i = 0; i < events.InstanceCount; ++i) events.InstanceQueue.ToCall.Add(i);
  for (bool first = true;; first = false) {
    circuit->SetMode(firstMode);
    if (int32_t code = EventIterate(circuit)) return code;
    int32_t code = rcOk;
    // The first round has no analog solution to continue from and goes straight to the full
    // solution. Later rounds iterate from the last solution and fall back to the full one only
    // when that fails.
    if (!first) {
      circuit->SetMode(continueMode);
      code = NewtonIterate(circuit, maxIter);
    }
    if (first || code) code = SolveOperatingPoint(circuit, firstMode, continueMode, maxIter);
    if (code) return code;
    CallHybridInstances(circuit);
    ++events.Statistics->OpAlternations;
    // An empty list means that the analog solution left the event outputs as they were, so both
    // sides agree. With OpAlternation off the first analog solution is accepted without that test.
    if (!events.OpAlternation || events.OutputQueue.Changed.Count == 0) return rcOk;
    // With a limit of 3, the third counted solution that still changes an event output ends the
    // attempt.
    if (events.Statistics->OpAlternations >= events.MaxOpAlternations) {
      Warn("Too many analog/event-driven solution alternations");
      ReportChangedOutputs(events, "(Instance: %s Pin: %s Port: %d)");
      return rcIterationLimit;
    }
  }
}
