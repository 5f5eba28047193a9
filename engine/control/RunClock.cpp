/*
 * Measures elapsed time as the platform clock's reading less a stored start, and formats the local
 * time as text. StartStopwatch has to run before an interval means anything: after ResetRunClock
 * the start is 0, so the raw clock reading comes back.
 */
#include "RunClock.h"

#include <cmath>
#include <ctime>

#include "PlatformClock.h"

namespace {
TRunClockState clockState;

const char* const ShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const ShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}
}  // namespace

void ResetRunClock() { clockState = TRunClockState{}; }

void StartStopwatch() { clockState.StopwatchStart = PlatformClockSeconds(); }

void ElapsedTime(uint32_t& seconds, uint32_t& milliseconds) {
  double elapsed = PlatformClockSeconds() - clockState.StopwatchStart;
  if (elapsed < 0) elapsed = 0;
  double whole = std::floor(elapsed);
  // Rounds to the nearest millisecond: 2.9996 s gives whole 2 and ms 1000, which the carry below
  // turns into 3 s and 0 ms.
  auto ms = static_cast<uint32_t>(std::lround((elapsed - whole) * 1000.0));
  seconds = static_cast<uint32_t>(whole);
  if (ms >= 1000) {  // rounding may carry into the seconds
    seconds += ms / 1000;
    ms %= 1000;
  }
  milliseconds = ms;
}

double ElapsedSeconds() {
  uint32_t s = 0, ms = 0;
  ElapsedTime(s, ms);
  return s + ms / 1000.0;
}

std::string FormatDateString(const TDateTimeParts& t) {
  // Weekday -1 wraps to 6, "Sat", and month 0 wraps to 11, "Dec".
  return std::string(ShortDays[((t.WeekDay % 7) + 7) % 7]) + " " + ShortMonths[(t.Month - 1 + 12) % 12] + " " +
         std::to_string(t.Day) + " " + std::to_string(t.Hour) + ":" + TwoDigits(t.Minute) + ":" + TwoDigits(t.Second) +
         " " + std::to_string(t.Year);
}

const std::string& DateString() {
  clockState.DateText = FormatDateString(PlatformLocalTime());
  return clockState.DateText;
}
