/*
 * Moves event-driven values through time: events are queued per output and per instance, taken off
 * when due, then committed or undone. The lists are singly linked and the cursors hold the address
 * of a link, so an event inserted at a cursor is seen without moving it. Current points at the
 * next event to take, LastStep at the place the last accepted point reached. Accepting brings
 * LastStep up to date, while backing up walks from LastStep and returns undone entries to the free
 * lists. Both visit only the indices on the Modified lists, so a change to a list must be noted
 * there.
 */
#include "EventQueues.h"

#include <cstddef>

#include "EventNodeTypes.h"
#include "TAbstractCircuit.h"
#include "runtime/EngineHeap.h"

namespace {
// The next time of a queue with nothing pending; the search for the earliest event starts from it.
constexpr double kNoEvent = 1e30;

std::size_t At(int32_t i) { return static_cast<std::size_t>(i); }

// The row is dereferenced unchecked, so the node's UdnIndex must lie in 0 to 3.
const TUdnInfo& NodeType(const TEvtCircuitData& data, int32_t node) {
  return *EventNodeType(data.Nodes[At(node)].UdnIndex);
}

// The value is on the engine heap and goes first, while the event that points to it still exists;
// the event itself came from new.
void FreeOutputEvent(const TUdnInfo& type, TEvtOutputEvent* event) {
  FreeEventNodeValue(type, event->Value);
  delete event;
}
template <class TRecord, class F>
void FreeList(TRecord*& head, F free) {
  // The head moves on before the record is freed, because its Next cannot be read afterwards; the
  // caller's head ends up null.
  while (TRecord* record = head) {
    head = record->Next;
    free(record);
  }
}

// The pending list keeps, in order, the entries that still hold an event;
// the next time is the earliest of theirs.
template <class TEvent>
void RebuildPending(TEvtQueue<TEvent>& queue) {
  // Compacts in place: kept never passes k, so no unread entry is overwritten. Indices 4, 7 and 9
  // with next events at 3.0, none and 2.5 leave 4 and 9, and a next time of 2.5.
  TEvtMarkedList& pending = queue.Pending;
  int32_t kept = 0;
  queue.NextTime = kNoEvent;
  for (int32_t k = 0; k < pending.Count; ++k) {
    const int32_t i = pending.Index[At(k)];
    if (TEvent* event = *queue.Current[At(i)]) {
      pending.Index[At(kept++)] = i;
      if (event->EventTime < queue.NextTime) queue.NextTime = event->EventTime;
    } else {
      pending.Flag[At(i)] = 0;
    }
  }
  pending.Count = kept;
}

// Null without a circuit. Accepting and backing up test for that; queueing and dequeueing
// dereference the result and need a circuit with event data.
TEvtCircuitData* Data(TAbstractCircuit* circuit) { return circuit ? circuit->GetEventData() : nullptr; }

void ProcessOutputEvent(TEvtCircuitData& data, int32_t output, const void* value) {
  const TEvtOutputEntry& entry = data.Outputs[At(output)];
  const int32_t n = entry.NodeIndex;
  const TUdnInfo& type = NodeType(data, n);
  TEvtNodeData& nodes = *data.NodeData;
  // With two or more outputs on the node, each output has its own value slot; a single output
  // writes the node value directly. CopyEventNodeValue creates the slots by the same rule.
  const bool several = data.Nodes[At(n)].OutputCount >= 2;
  void* present = several ? nodes.Rhs[At(n)].OutputValue[At(entry.OutputSubindex)] : nodes.Rhs[At(n)].NodeValue;
  void* previous = several ? nodes.RhsOld[At(n)].OutputValue[At(entry.OutputSubindex)] : nodes.RhsOld[At(n)].NodeValue;
  int32_t equal = 0;
  type.compare(value, previous, &equal);
  if (equal) return;
  type.copy(value, present);
  // The previous value follows at once, so a later event is compared with this value and not with
  // the one before it.
  type.copy(value, previous);
  data.OutputQueue.Changed.Add(output);
}

// Takes the due events of a queue off it: f (index, event) for each.
template <class TEvent, class F>
void Dequeue(TEvtQueue<TEvent>& queue, double time, F f) {
  // Times are compared exactly, so the caller has to pass the queue's own NextTime; a value off by
  // a rounding error takes nothing.
  if (queue.Pending.Count == 0 || queue.NextTime != time) return;
  for (int32_t k = 0; k < queue.Pending.Count; ++k) {
    const int32_t i = queue.Pending.Index[At(k)];
    TEvent* event = *queue.Current[At(i)];
    if (!event || event->EventTime != time) continue;
    // f must move Current past the event, since RebuildPending reads the next event there and
    // would otherwise leave this one pending.
    f(i, event);
    queue.Modified.Add(i);
  }
  RebuildPending(queue);
}

// Drops the history after the last record at or before the time; f (index,
// record) on the record kept. Then keeps on the modified list only what
// still has history after the last accepted point.
template <class TRecord, class F>
void BackUpHistory(TEvtHistory<TRecord>& history, double time, F f) {
  // With the last accepted record at step 1 and later ones at 2 and 3, going back to 2.5 keeps 2
  // and cuts off 3. The accepted record itself stays whatever its step, because the walk only
  // tests the records after it.
  TEvtMarkedList& modified = history.Modified;
  for (int32_t k = 0; k < modified.Count; ++k) {
    const int32_t i = modified.Index[At(k)];
    TRecord** cell = history.LastStep[At(i)];
    if (!*cell) continue;
    while ((*cell)->Next && (*cell)->Next->Step <= time) cell = &(*cell)->Next;
    if (TRecord* rest = (*cell)->Next) {
      // The cut records go to the front of the free list as one chain, so the chain's last record
      // has to be found first.
      TRecord* last = rest;
      while (last->Next) last = last->Next;
      last->Next = history.Free[At(i)];
      history.Free[At(i)] = rest;
      (*cell)->Next = nullptr;
    }
    history.Tail[At(i)] = cell;
    f(i, *cell);
  }
  // In the example above the index stays modified, because 2 still follows 1; going back to 1.5
  // would clear its flag.
  int32_t kept = 0;
  for (int32_t k = 0; k < modified.Count; ++k) {
    const int32_t i = modified.Index[At(k)];
    TRecord* record = *history.LastStep[At(i)];
    if (record && record->Next) modified.Index[At(kept++)] = i;
    else modified.Flag[At(i)] = 0;
  }
  modified.Count = kept;
}

// Events posted after the time go back to the free list; the queue resumes
// at the first event after the time.
template <class TEvent, class F>
void BackUpQueue(TEvtQueue<TEvent>& queue, double time, F restore) {
  TEvtMarkedList& modified = queue.Modified;
  for (int32_t k = 0; k < modified.Count; ++k) {
    const int32_t i = modified.Index[At(k)];
    TEvent** cell = queue.LastStep[At(i)];
    while (TEvent* event = *cell) {
      // The posted time decides, not the event time: going back to 5 drops an event posted at 6
      // for 7 and keeps one posted at 4 for 9.
      if (event->PostedTime > time) {
        *cell = event->Next;
        event->Next = queue.Free[At(i)];
        queue.Free[At(i)] = event;
      } else {
        restore(event);
        cell = &event->Next;
      }
    }
    // Current restarts from the last accepted link, as it may point into an event just moved to
    // the free list.
    cell = queue.LastStep[At(i)];
    while (*cell && (*cell)->EventTime <= time) cell = &(*cell)->Next;
    queue.Current[At(i)] = cell;
    // Added even when no event is left after the time; RebuildPending drops such an index again.
    queue.Pending.Add(i);
  }
  RebuildPending(queue);
  int32_t kept = 0;
  for (int32_t k = 0; k < modified.Count; ++k) {
    const int32_t i = modified.Index[At(k)];
    // The index stays modified while an event posted after the last accepted time is still in the
    // list, so that another backup visits it.
    bool later = false;
    for (TEvent* event = *queue.LastStep[At(i)]; event && !later; event = event->Next)
      later = event->PostedTime > queue.LastTime;
    if (later) modified.Index[At(kept++)] = i;
    else modified.Flag[At(i)] = 0;
  }
  modified.Count = kept;
}

// Keeps only the newest record of every modified history.
template <class TRecord, class F>
void AcceptHistory(TEvtHistory<TRecord>& history, F free) {
  TEvtMarkedList& modified = history.Modified;
  for (int32_t k = 0; k < modified.Count; ++k) {
    const int32_t i = modified.Index[At(k)];
    TRecord*& head = history.Head[At(i)];
    if (head && head->Next) {
      // Read before the loop, because the link that Tail points to may lie inside a record about
      // to be freed.
      TRecord* newest = *history.Tail[At(i)];
      while (head != newest) {
        TRecord* old = head;
        head = old->Next;
        free(i, old);
      }
      history.Tail[At(i)] = &head;
    }
    // From here on BackUpHistory starts at this record and cannot go below it.
    history.LastStep[At(i)] = history.Tail[At(i)];
  }
  modified.Clear();
}

// Rhs and RhsOld records are elements of NodeData's own arrays, so their values are freed but the
// records are not deleted. The value pointers are not cleared, so the record must not be used
// afterwards.
void FreeNodeRecord(const TEvtCircuitData& data, int32_t node, TEvtNode* record) {
  const TUdnInfo& type = NodeType(data, node);
  for (void* value : record->OutputValue) FreeEventNodeValue(type, value);
  FreeEventNodeValue(type, record->NodeValue);
  FreeEventNodeValue(type, record->InvertedValue);
  if (record != &data.NodeData->Rhs[At(node)] && record != &data.NodeData->RhsOld[At(node)]) delete record;
}
// The block is engine heap memory owned by the state, which itself came from new.
void FreeState(TEvtState* state) {
  EngineFree(state->Block);
  delete state;
}
template <class TRecord, class F>
void FreeHistory(TEvtHistory<TRecord>& history, F free) {
  for (std::size_t i = 0; i < history.Head.size(); ++i) {
    FreeList(history.Head[i], [&](TRecord* r) { free(static_cast<int32_t>(i), r); });
    FreeList(history.Free[i], [&](TRecord* r) { free(static_cast<int32_t>(i), r); });
    history.Tail[i] = history.LastStep[i] = &history.Head[i];
  }
}
}  // namespace

// The event must already be off the free list, since its Next is overwritten here. The queue then
// owns it, until it is freed on accept or clear or goes back to the free list in a backup.
void QueueOutputEvent(TAbstractCircuit* circuit, int32_t outputIndex, TEvtOutputEvent* event, double postedTime,
                      double eventTime) {
  TEvtCircuitData& data = *Data(circuit);
  TEvtOutputQueue& queue = data.OutputQueue;
  event->EventTime = eventTime;
  event->PostedTime = postedTime;
  event->Removed = 0;
  // With nothing pending, NextTime is left over from earlier and must not win the comparison.
  if (queue.Pending.Count <= 0 || eventTime < queue.NextTime) queue.NextTime = eventTime;
  // The search starts at Current, so events already taken are left alone. Among events at 3, 5 and
  // 8, a new one at 5 goes before the old 5; the old 5 and the 8 are then marked removed.
  TEvtOutputEvent** cell = queue.Current[At(outputIndex)];
  while (*cell && (*cell)->EventTime < eventTime) cell = &(*cell)->Next;
  event->Next = *cell;
  *cell = event;
  // Superseded events stay in the list so that a backup can revive them. The first RemovedTime is
  // kept: an event removed at 2 and superseded again at 4 is still removed after a backup to 3.
  for (TEvtOutputEvent* later = event->Next; later; later = later->Next)
    if (!later->Removed) {
      later->Removed = 1;
      later->RemovedTime = postedTime;
    }
  queue.Modified.Add(outputIndex);
  queue.Pending.Add(outputIndex);
}

void QueueInstanceEvent(TAbstractCircuit* circuit, int32_t instIndex, double postedTime, double eventTime) {
  TEvtInstanceQueue& queue = Data(circuit)->InstanceQueue;
  if (queue.Pending.Count <= 0 || eventTime < queue.NextTime) queue.NextTime = eventTime;
  TEvtInstanceEvent** cell = queue.Current[At(instIndex)];
  while (*cell && (*cell)->EventTime < eventTime) cell = &(*cell)->Next;
  // Tested before an event is taken from the free list, so nothing has to be handed back.
  if (*cell && (*cell)->EventTime == eventTime) return;
  TEvtInstanceEvent*& free = queue.Free[At(instIndex)];
  TEvtInstanceEvent* event = free ? free : new TEvtInstanceEvent;
  // True only for a reused event; a new one is made just when free is null.
  if (event == free) free = free->Next;
  event->EventTime = eventTime;
  event->PostedTime = postedTime;
  event->Next = *cell;
  *cell = event;
  queue.Modified.Add(instIndex);
  queue.Pending.Add(instIndex);
}

void DequeueEvents(TAbstractCircuit* circuit, double time) {
  TEvtCircuitData& data = *Data(circuit);
  TEvtOutputQueue& outputs = data.OutputQueue;
  Dequeue(outputs, time, [&](int32_t i, TEvtOutputEvent* event) {
    ProcessOutputEvent(data, i, event->Value);
    TEvtOutputEvent**& cell = outputs.Current[At(i)];
    // Superseded events are stepped over here, so their values never reach the node through this
    // path.
    cell = &event->Next;
    while (*cell && (*cell)->Removed) cell = &(*cell)->Next;
  });
  TEvtInstanceQueue& instances = data.InstanceQueue;
  Dequeue(instances, time, [&](int32_t i, TEvtInstanceEvent* event) {
    instances.ToCall.Add(i);
    // The event taken stays in the list, and a backup can move Current back to it.
    instances.Current[At(i)] = &event->Next;
  });
}

void AcceptEventTimepoint(TAbstractCircuit* circuit, double time) {
  TEvtCircuitData* data = Data(circuit);
  if (!data || data->InstanceCount == 0 || !data->NodeData) return;
  TEvtInstanceQueue& instances = data->InstanceQueue;
  for (int32_t k = 0; k < instances.Modified.Count; ++k) {
    const int32_t i = instances.Modified.Index[At(k)];
    // LastStep catches up with Current, so a later backup does not repeat calls taken up to here.
    instances.LastStep[At(i)] = instances.Current[At(i)];
  }
  instances.Modified.Clear();
  instances.LastTime = time;
  TEvtOutputQueue& outputs = data->OutputQueue;
  for (int32_t k = 0; k < outputs.Modified.Count; ++k) {
    const int32_t i = outputs.Modified.Index[At(k)];
    const TUdnInfo& type = NodeType(*data, data->Outputs[At(i)].NodeIndex);
    TEvtOutputEvent*& head = outputs.Head[At(i)];
    if (outputs.Current[At(i)] != &head) {
      // Current points at a link inside an event about to be freed, so the event after it is read
      // first and the cursor then moves to the head.
      TEvtOutputEvent* current = *outputs.Current[At(i)];
      while (head != current) {
        TEvtOutputEvent* old = head;
        head = old->Next;
        FreeOutputEvent(type, old);
      }
      outputs.Current[At(i)] = &head;
    }
    outputs.LastStep[At(i)] = outputs.Current[At(i)];
  }
  outputs.Modified.Clear();
  outputs.LastTime = time;
  AcceptHistory(*data->NodeData, [&](int32_t n, TEvtNode* r) { FreeNodeRecord(*data, n, r); });
  AcceptHistory(*data->StateData, [](int32_t, TEvtState* s) { FreeState(s); });
  TEvtStateData& states = *data->StateData;
  // A state left alone has lost its predecessor, and Prev would point at freed memory. The loop
  // covers all lists because AcceptHistory has just cleared the modified one.
  for (std::size_t i = 0; i < states.Head.size(); ++i)
    if (states.Head[i] && !states.Head[i]->Next) states.Head[i]->Prev = nullptr;
  AcceptHistory(*data->MessageData, [](int32_t, TEvtMessage* m) { delete m; });
}

void BackupEventState(TAbstractCircuit* circuit, double time) {
  TEvtCircuitData* data = Data(circuit);
  if (!data || data->InstanceCount == 0 || !data->NodeData) return;
  TEvtNodeData& nodes = *data->NodeData;
  BackUpHistory(nodes, time, [&](int32_t n, TEvtNode* kept) {
    // CopyEventNodeValue takes the pointer by reference, hence the named pointers; being non-null,
    // they make it write in place. Both working records get the kept value, so ProcessOutputEvent
    // compares new events with the restored state.
    TEvtNode* rhs = &nodes.Rhs[At(n)];
    TEvtNode* rhsOld = &nodes.RhsOld[At(n)];
    CopyEventNodeValue(*data, n, *kept, rhs);
    CopyEventNodeValue(*data, n, *kept, rhsOld);
  });
  BackUpHistory(*data->StateData, time, [](int32_t, TEvtState*) {});
  BackUpHistory(*data->MessageData, time, [](int32_t, TEvtMessage*) {});
  BackUpQueue(data->InstanceQueue, time, [](TEvtInstanceEvent*) {});
  BackUpQueue(data->OutputQueue, time, [time](TEvtOutputEvent* event) {
    // The event that caused this removal was posted after the time and is undone too, so this one
    // counts again.
    if (event->Removed && event->RemovedTime > time) event->Removed = 0;
  });
  ++data->Statistics->TranTimeBackups;
}

void CopyEventNodeValue(TEvtCircuitData& data, int32_t nodeIndex, const TEvtNode& from, TEvtNode*& to) {
  const TEvtNodeEntry& node = data.Nodes[At(nodeIndex)];
  const TUdnInfo& type = *EventNodeType(node.UdnIndex);
  if (!to) {
    // Free lists are per node, so a reused record already has values of the right type and number,
    // which are overwritten below.
    TEvtNode*& free = data.NodeData->Free[At(nodeIndex)];
    if (free) {
      to = free;
      free = free->Next;
      to->Next = nullptr;
    } else {
      to = new TEvtNode;
      if (node.OutputCount > 1) {
        to->OutputValue.assign(At(node.OutputCount), nullptr);
        for (void*& value : to->OutputValue) type.create(&value);
      }
      type.create(&to->NodeValue);
      if (node.Invert) type.create(&to->InvertedValue);
    }
  }
  to->Op = from.Op;
  to->Step = from.Step;
  for (std::size_t k = 0; k < to->OutputValue.size() && k < from.OutputValue.size(); ++k)
    type.copy(from.OutputValue[k], to->OutputValue[k]);
  type.copy(from.NodeValue, to->NodeValue);
  if (to->InvertedValue && from.InvertedValue) type.copy(from.InvertedValue, to->InvertedValue);
}

// The event is not unlinked: until the caller takes it off the list, further calls return the same
// one. A reused event still holds its old value.
TEvtOutputEvent* SpareOutputEvent(TEvtCircuitData& data, int32_t outputIndex) {
  TEvtOutputEvent*& free = data.OutputQueue.Free[At(outputIndex)];
  if (!free) {
    free = new TEvtOutputEvent;
    NodeType(data, data.Outputs[At(outputIndex)].NodeIndex).create(&free->Value);
  }
  return free;
}

void ClearEventQueues(TEvtCircuitData& data) {
  TEvtInstanceQueue& instances = data.InstanceQueue;
  for (std::size_t i = 0; i < instances.Head.size(); ++i) {
    FreeList(instances.Head[i], [](TEvtInstanceEvent* e) { delete e; });
    FreeList(instances.Free[i], [](TEvtInstanceEvent* e) { delete e; });
    // The cursors may have pointed at links inside freed events, so they return to the head.
    instances.Current[i] = instances.LastStep[i] = &instances.Head[i];
  }
  instances.NextTime = instances.LastTime = 0.0;
  for (TEvtMarkedList* list : {&instances.Modified, &instances.Pending, &instances.ToCall})
    list->Resize(static_cast<int32_t>(list->Flag.size()));
  for (TEvtMarkedList* list : {&data.NodeQueue.ToEval, &data.NodeQueue.Changed})
    list->Resize(static_cast<int32_t>(list->Flag.size()));
  TEvtOutputQueue& outputs = data.OutputQueue;
  for (std::size_t i = 0; i < outputs.Head.size(); ++i) {
    // The type is found through Outputs and Nodes, which must therefore still be filled in.
    const TUdnInfo& type = NodeType(data, data.Outputs[i].NodeIndex);
    FreeList(outputs.Head[i], [&](TEvtOutputEvent* e) { FreeOutputEvent(type, e); });
    FreeList(outputs.Free[i], [&](TEvtOutputEvent* e) { FreeOutputEvent(type, e); });
    outputs.Current[i] = outputs.LastStep[i] = &outputs.Head[i];
  }
  outputs.NextTime = outputs.LastTime = 0.0;
  for (TEvtMarkedList* list : {&outputs.Modified, &outputs.Pending, &outputs.Changed})
    list->Resize(static_cast<int32_t>(list->Flag.size()));
}

// Absent histories are skipped, so a second call frees nothing. FreeNodeRecord looks into NodeData
// to recognise the working records, so NodeData is reset only after all node records are done.
void ReleaseEventHistories(TEvtCircuitData& data) {
  if (data.NodeData) {
    TEvtNodeData& nodes = *data.NodeData;
    FreeHistory(nodes, [&](int32_t n, TEvtNode* r) { FreeNodeRecord(data, n, r); });
    for (std::size_t n = 0; n < nodes.Rhs.size(); ++n) {
      FreeNodeRecord(data, static_cast<int32_t>(n), &nodes.Rhs[n]);
      FreeNodeRecord(data, static_cast<int32_t>(n), &nodes.RhsOld[n]);
    }
  }
  if (data.StateData) FreeHistory(*data.StateData, [](int32_t, TEvtState* s) { FreeState(s); });
  if (data.MessageData) FreeHistory(*data.MessageData, [](int32_t, TEvtMessage* m) { delete m; });
  data.NodeData.reset();
  data.StateData.reset();
  data.MessageData.reset();
  data.Statistics.reset();
}

void ReleaseEventData(TEvtCircuitData& data) {
  ClearEventQueues(data);
  ReleaseEventHistories(data);
}
