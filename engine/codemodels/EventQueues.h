#pragma once
// The event queues and histories of a circuit's event-driven data: queueing
// output events and instance calls in time order, taking off what is due,
// committing an accepted time point, backing up to an earlier time, copying
// node values, and releasing everything the lists own.
#include <cstdint>

#include "TEvtCircuitData.h"

class TAbstractCircuit;

// The event's value is a value of the output node's type; events after it
// are superseded (marked removed at the posted time).
void QueueOutputEvent(TAbstractCircuit* circuit, int32_t outputIndex, TEvtOutputEvent* event, double postedTime,
                      double eventTime);
// A second call for the same time is dropped.
void QueueInstanceEvent(TAbstractCircuit* circuit, int32_t instIndex, double postedTime, double eventTime);
// The output events, then the instance events due at the time; nothing when
// a queue's next time differs from it.
void DequeueEvents(TAbstractCircuit* circuit, double time);
void AcceptEventTimepoint(TAbstractCircuit* circuit, double time);
void BackupEventState(TAbstractCircuit* circuit, double time);
// Copies a node value into a record; none: one from the node's free list or
// a new one.
void CopyEventNodeValue(TEvtCircuitData& data, int32_t nodeIndex, const TEvtNode& from, TEvtNode*& to);
// The output's spare event, kept at the head of its free list, with a value
// of the node's type.
TEvtOutputEvent* SpareOutputEvent(TEvtCircuitData& data, int32_t outputIndex);
// Empties both event queues, freeing their events.
void ClearEventQueues(TEvtCircuitData& data);
// Frees the node, state and message histories and their values.
void ReleaseEventHistories(TEvtCircuitData& data);
// Everything: the queues and the histories.
void ReleaseEventData(TEvtCircuitData& data);
