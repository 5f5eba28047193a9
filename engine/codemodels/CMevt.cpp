/*
 * Gives event-driven code models tagged memory with a history and lets them ask to be called again
 * later. During an instance's first call each tag has a separate block in a pending list;
 * committing copies these into one block, the first entry of the instance's state history, and
 * frees them. Reads look in the pending list first and after that in the newest history entry or
 * an earlier one. The pending list belongs to one instance at a time.
 */
#include "CMevt.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "DevicePellar.h"
#include "EventQueues.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"
#include "TEvtCircuitData.h"
#include "runtime/EngineHeap.h"
#include "CodeModelCall.h"

namespace {
struct TPendingBlock {
  int32_t Tag;
  void* Block;
};
// The first call in progress: its instance and the blocks of its tags.
TAbstractDeviceInstance* pendingInstance = nullptr;
std::vector<TPendingBlock> pendingBlocks;
double pendingStep = 0.0;

using cmcall::Context;
using cmcall::Current;
using cmcall::Fail;

TEvtStateData* States() {
  TAbstractCircuit* circuit = Context().Circuit;
  TEvtCircuitData* data = circuit ? circuit->GetEventData() : nullptr;
  return data ? data->StateData.get() : nullptr;
}

const TEvtStateDesc* FindDesc(const TEvtStateData& states, std::size_t i, int32_t tag) {
  for (const TEvtStateDesc& d : states.Desc[i])
    if (d.Tag == tag) return &d;
  return nullptr;
}

void* PendingBlock(const TAbstractDeviceInstance* instance, int32_t tag) {
  if (instance != pendingInstance) return nullptr;
  for (const TPendingBlock& p : pendingBlocks)
    if (p.Tag == tag) return p.Block;
  return nullptr;
}
}  // namespace

void* cm_event_alloc(int32_t tag, int32_t bytes) {
  TPellarDeviceInstance* instance = Current();
  TEvtStateData* states = States();
  if (!instance || !states) return nullptr;
  if (instance->initialized)
    return Fail<void*>("ERROR - cm_event_alloc - Cannot alloc when not initialization pass", nullptr);
  const std::size_t i = static_cast<std::size_t>(instance->instIndex);
  // The pending list serves one instance, so what another left there is committed before this one
  // adds to it.
  if (instance != pendingInstance) CommitEventAllocations(pendingInstance);
  // A new setup of the circuit makes the first call again over kept data.
  if (instance != pendingInstance && states->Head[i])
    if (const TEvtStateDesc* d = FindDesc(*states, i, tag))
      return static_cast<char*>((*states->Tail[i])->Block) + d->Offset;
  if (FindDesc(*states, i, tag)) return Fail<void*>("ERROR - cm_event_alloc - Duplicate tag", nullptr);
  // Offsets follow allocation order without padding: blocks of 16 and then 8 bytes lie at 0 and
  // 16.
  states->Desc[i].push_back({tag, bytes, states->TotalSize[i]});
  states->TotalSize[i] += bytes;
  void* block = EngineAlloc(static_cast<std::size_t>(bytes > 0 ? bytes : 1));
  if (!block) return nullptr;
  pendingInstance = instance;
  // The event time of this call becomes the step of the first history entry.
  pendingStep = Context().EventStepTime;
  pendingBlocks.push_back({tag, block});
  return block;
}

void CommitEventAllocations(TAbstractDeviceInstance* instance) {
  if (!instance || instance != pendingInstance) return;
  TEvtStateData* states = States();
  auto* pellar = dynamic_cast<TPellarDeviceInstance*>(instance);
  if (states && pellar) {
    const std::size_t i = static_cast<std::size_t>(pellar->instIndex);
    const int32_t total = states->TotalSize[i];
    if (!states->Head[i]) {
      auto* state = new TEvtState;
      state->Block = EngineAlloc(static_cast<std::size_t>(total > 0 ? total : 1));
      state->Step = pendingStep;
      states->Head[i] = state;
      // Tail and LastStep hold the address of the link that points at a state, not the state
      // itself, hence the double dereference when reading.
      states->Tail[i] = states->LastStep[i] = &states->Head[i];
    }
    char* block = static_cast<char*>(states->Head[i]->Block);
    for (const TPendingBlock& p : pendingBlocks)
      if (const TEvtStateDesc* d = FindDesc(*states, i, p.Tag))
        std::memcpy(block + d->Offset, p.Block, static_cast<std::size_t>(d->Size));
  }
  // Pointers handed out during the first call end here, even when nothing was copied; later calls
  // fetch theirs through cm_event_get_ptr.
  for (const TPendingBlock& p : pendingBlocks) EngineFree(p.Block);
  pendingBlocks.clear();
  pendingInstance = nullptr;
}

void* cm_event_get_ptr(int32_t tag, int32_t timepoint) {
  TPellarDeviceInstance* instance = Current();
  if (!instance) return nullptr;
  if (!instance->initialized && timepoint > 0)
    return Fail<void*>("ERROR - cm_event_get_ptr - Cannot get_ptr(tag,1) during initialization pass", nullptr);
  if (void* block = PendingBlock(instance, tag)) return block;
  TEvtStateData* states = States();
  const std::size_t i = static_cast<std::size_t>(instance->instIndex);
  if (!states || !states->Head[i]) return Fail<void*>("ERROR - cm_event_get_ptr - No state data", nullptr);
  const TEvtStateDesc* d = FindDesc(*states, i, tag);
  if (!d) return Fail<void*>("ERROR - cm_event_get_ptr - Specified tag not found", nullptr);
  TEvtState* state = *states->Tail[i];
  // The walk stops at the oldest state, so asking for 3 steps back with one earlier state returns
  // that one.
  for (int32_t k = 0; k < timepoint && state->Prev; ++k) state = state->Prev;
  return static_cast<char*>(state->Block) + d->Offset;
}

int32_t cm_event_queue(double time) {
  TPellarDeviceInstance* instance = Current();
  TAbstractCircuit* circuit = Context().Circuit;
  if (!instance || !circuit) return 1;
  const double now = Context().EventStepTime;
  // The time must be strictly later: at 5 ns, a request for 5 ns fails and one for 6 ns is queued.
  if (time <= now) return Fail("ERROR - cm_event_queue - Event time cannot be <= current time", 1);
  QueueInstanceEvent(circuit, instance->instIndex, now, time);
  return 0;
}
