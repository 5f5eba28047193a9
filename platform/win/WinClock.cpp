/*
 * Derives the tick counts and the performance counter from one microsecond reading, so they agree
 * with each other. The reading is either a virtual count that stands still between calls or the
 * steady clock less the held time plus the jumps ahead. Sleep and AdvanceVirtualClock both move
 * the virtual count at once.
 */
#include "WinClock.h"
#include <chrono>
#include <thread>

namespace {
struct ClockState {
  bool virtualOn = false;
  uint64_t virtualMs = 0;
  uint64_t skippedMs = 0;  // how far the real clock was moved ahead
  bool held = false;
  uint64_t heldAtMicros = 0;  // the steady clock when it was held
  uint64_t pausedMicros = 0;  // the time it stood held, taken out
};
ClockState& State() {
  static ClockState s;
  return s;
}
uint64_t SteadyMicros() {
  using namespace std::chrono;
  return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}
uint64_t NowMicros() {
  const ClockState& s = State();
  if (s.virtualOn) return s.virtualMs * 1000;
  return (s.held ? s.heldAtMicros : SteadyMicros()) - s.pausedMicros + s.skippedMs * 1000;
}
}  // namespace

uint64_t GetTickCount64() { return NowMicros() / 1000; }
// Keeps the low 32 bits, so it wraps to 0 after about 49.7 days.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }
BOOL QueryPerformanceCounter(int64_t* count) {
  if (count) *count = int64_t(NowMicros());
  return 1;
}
BOOL QueryPerformanceFrequency(int64_t* f) {
  if (f) *f = 1000000;
  return 1;
}
void UseVirtualClock(bool on, uint64_t start) {
  State().virtualOn = on;
  State().virtualMs = start;
}
bool VirtualClockOn() { return State().virtualOn; }
void HoldRealClock(bool held) {
  ClockState& s = State();
  // Holding twice would move the held moment. Held at 5,000,000 and released at 7,000,000,
  // pausedMicros grows by 2,000,000 and time resumes from 5,000,000.
  if (held == s.held) return;
  if (held) s.heldAtMicros = SteadyMicros();
  else s.pausedMicros += SteadyMicros() - s.heldAtMicros;
  s.held = held;
}
void AdvanceVirtualClock(uint64_t ms) { (State().virtualOn ? State().virtualMs : State().skippedMs) += ms; }
void Sleep(DWORD ms) {
  if (State().virtualOn) State().virtualMs += ms;
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
