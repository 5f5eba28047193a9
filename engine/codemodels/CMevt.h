#pragma once
// The routines a code-model function calls for event work: tagged event
// state that follows the instance's state history, and calls of the
// instance at a later time. They act on the instance the code-model context
// names; a failure leaves its text in the context's error message.
#include <cstdint>

class TAbstractDeviceInstance;

void* cm_event_alloc(int32_t tag, int32_t bytes);
void* cm_event_get_ptr(int32_t tag, int32_t timepoint);
int32_t cm_event_queue(double time);

// After an instance's first call: its tags' blocks become the one state
// block of its history. Until then every tag has a block of its own, so a
// pointer handed out stays valid through the later allocations of that call.
void CommitEventAllocations(TAbstractDeviceInstance* instance);
