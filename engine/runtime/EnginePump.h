#pragma once
// The host's turn while the engine loops. The only other pump is in the
// front end's progress export, and a loop that makes no progress step (a
// 1 fs transient, a large subcircuit expansion, a long deck) would keep a
// queued StopSimulator waiting for ever. So the reader, the subcircuit
// expander and the analyses call EnginePump wherever they loop: at least
// every kPumpIntervalMs of run time it lets the host dispatch its queued
// messages (the progress bar does not move), and it answers whether the run
// is to stop. The clock (virtual in tests) is read only every
// kPumpCallsPerClockRead calls, so a call on a hot path costs a decrement.
#include <cstdint>

constexpr uint64_t kPumpIntervalMs = 100;
constexpr uint32_t kPumpCallsPerClockRead = 16;

struct TEnginePumpState {
  uint32_t CallsLeft = kPumpCallsPerClockRead;
  uint64_t LastPumpMs = 0;  // of the platform clock
};

// At a run's start: the interval counts from now.
void ResetEnginePump();

// True once a stop was requested (Pellar_Stop, a fatal report), whether or
// not the host had its turn in this call.
bool EnginePump();
