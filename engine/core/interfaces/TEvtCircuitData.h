#pragma once
// The circuit's event-driven data: the lists the card parser fills for the
// event ports, the tables and queues the initialisation builds from them,
// and the node, state and message histories the event setup creates. Every
// history and queue is a singly linked list per index; a "cell" names the
// head slot or a record's next field, so a position moves without copying.
// Without code models it stays empty.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAbstractDeviceInstance;

// The lists the card parser fills for the event-driven ports.
struct TEvtNodeEntry {
  std::string Name;
  int32_t UdnIndex = 0;
  int32_t Invert = 0;  // an input port reads the node inverted
  int32_t PortCount = 0;
  int32_t OutputCount = 0;
  std::vector<int32_t> Instances;  // event instance indexes of the node's inputs
};
struct TEvtPortEntry {
  int32_t InstanceIndex = 0;
  int32_t NodeIndex = 0;
  std::string NodeName, InstanceName, ConnectionName;
  int32_t PortIndex = 0;
};
struct TEvtOutputEntry {
  int32_t NodeIndex = 0;
  int32_t OutputSubindex = 0;
  int32_t InstanceIndex = 0;
  int32_t PortIndex = 0;
};

// An index is appended only while its flag is clear; appending sets it.
struct TEvtMarkedList {
  std::vector<int32_t> Flag;
  std::vector<int32_t> Index;
  int32_t Count = 0;
  void Resize(int32_t n) {
    Flag.assign(static_cast<std::size_t>(n), 0);
    Index.assign(static_cast<std::size_t>(n), 0);
    Count = 0;
  }
  void Add(int32_t i) {
    if (Flag[static_cast<std::size_t>(i)]) return;
    Flag[static_cast<std::size_t>(i)] = 1;
    Index[static_cast<std::size_t>(Count++)] = i;
  }
  void Clear() {
    for (int32_t k = 0; k < Count; ++k) Flag[static_cast<std::size_t>(Index[static_cast<std::size_t>(k)])] = 0;
    Count = 0;
  }
};

struct TEvtInstanceEvent {
  TEvtInstanceEvent* Next = nullptr;
  double EventTime = 0.0;
  double PostedTime = 0.0;
};
struct TEvtOutputEvent {
  TEvtOutputEvent* Next = nullptr;
  double EventTime = 0.0;
  double PostedTime = 0.0;
  int32_t Removed = 0;
  double RemovedTime = 0.0;
  void* Value = nullptr;  // a value of the node's type
};

// Per index: the list, the first event not yet dequeued, that position at
// the last accepted point, and the recycled events.
template <class TEvent>
struct TEvtQueue {
  std::vector<TEvent*> Head;
  std::vector<TEvent**> Current;
  std::vector<TEvent**> LastStep;
  std::vector<TEvent*> Free;
  double LastTime = 0.0;
  double NextTime = 0.0;
  TEvtMarkedList Modified;  // changed since the last accepted point
  TEvtMarkedList Pending;   // has events after Current
};
struct TEvtInstanceQueue : TEvtQueue<TEvtInstanceEvent> {
  TEvtMarkedList ToCall;  // to be called at the present time
};
struct TEvtNodeQueue {
  TEvtMarkedList ToEval;
  TEvtMarkedList Changed;
};
struct TEvtOutputQueue : TEvtQueue<TEvtOutputEvent> {
  TEvtMarkedList Changed;  // outputs whose posted value changed their node
};

// One value of an event node: in a history, or the present (Rhs) and the
// previous (RhsOld) value of an iteration.
struct TEvtNode {
  TEvtNode* Next = nullptr;
  int32_t Op = 0;  // made during an operating point
  double Step = 0.0;
  std::vector<void*> OutputValue;  // one per driving output, when more than one drives the node
  void* NodeValue = nullptr;
  void* InvertedValue = nullptr;  // only on nodes an input reads inverted
};
template <class TRecord>
struct TEvtHistory {
  std::vector<TRecord*> Head;
  std::vector<TRecord**> Tail;  // cell of the newest record
  std::vector<TRecord**> LastStep;
  std::vector<TRecord*> Free;
  TEvtMarkedList Modified;
  void Resize(int32_t n) {
    Head.assign(static_cast<std::size_t>(n), nullptr);
    Free.assign(static_cast<std::size_t>(n), nullptr);
    Tail.resize(static_cast<std::size_t>(n));
    LastStep.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < Head.size(); ++i) Tail[i] = LastStep[i] = &Head[i];
    Modified.Resize(n);
  }
};
struct TEvtNodeData : TEvtHistory<TEvtNode> {
  std::vector<TEvtNode> Rhs, RhsOld;
  std::vector<double> TotalLoad;
};

struct TEvtState {
  TEvtState* Next = nullptr;
  TEvtState* Prev = nullptr;  // the older state
  double Step = 0.0;
  void* Block = nullptr;
};
struct TEvtStateDesc {
  int32_t Tag = 0;
  int32_t Size = 0;
  int32_t Offset = 0;
};
struct TEvtStateData : TEvtHistory<TEvtState> {
  std::vector<int32_t> TotalSize;  // bytes per instance
  std::vector<std::vector<TEvtStateDesc>> Desc;
};

struct TEvtMessage {
  TEvtMessage* Next = nullptr;
  int32_t Op = 0;
  double Step = 0.0;
  std::string Text;
};
using TEvtMessageData = TEvtHistory<TEvtMessage>;

struct TEvtStatistics {
  int32_t OpAlternations = 0;
  int32_t OpLoadCalls = 0;
  int32_t OpEventPasses = 0;
  int32_t TranLoadCalls = 0;
  int32_t TranTimeBackups = 0;
};

// One entry per job that ran its event setup; all jobs of an engine run
// share the data.
struct TEvtJob {
  std::string Name;
  TEvtNodeData* NodeData = nullptr;
  TEvtStateData* StateData = nullptr;
  TEvtMessageData* MessageData = nullptr;
  TEvtStatistics* Statistics = nullptr;
};

struct TEvtCircuitData {
  int32_t InstanceCount = 0;  // 0: no event-driven part
  int32_t HybridCount = 0;
  int32_t HybridOutputCount = 0;
  int32_t NodeCount = 0;
  int32_t OutputCount = 0;
  int32_t PortCount = 0;
  int32_t OpAlternation = 1;  // off with the option "noopalter"
  int32_t MaxEventIterations = 0;
  int32_t MaxOpAlternations = 0;
  // By index: the instance, node, port and output tables.
  std::vector<TAbstractDeviceInstance*> Instances;
  std::vector<TEvtNodeEntry> Nodes;
  std::vector<TEvtPortEntry> Ports;
  std::vector<TEvtOutputEntry> Outputs;
  std::vector<int32_t> HybridIndex;  // instance indexes of the hybrids

  TEvtInstanceQueue InstanceQueue;
  TEvtNodeQueue NodeQueue;
  TEvtOutputQueue OutputQueue;
  // Made by the first event setup of an engine run.
  std::unique_ptr<TEvtNodeData> NodeData;
  std::unique_ptr<TEvtStateData> StateData;
  std::unique_ptr<TEvtMessageData> MessageData;
  std::unique_ptr<TEvtStatistics> Statistics;
  std::vector<TEvtJob> Jobs;
  // Frees the events, histories and values the lists own (the node types
  // know how); set by whoever creates them.
  void (*Release)(TEvtCircuitData& data) = nullptr;
  ~TEvtCircuitData() {
    if (Release) Release(*this);
  }
};
