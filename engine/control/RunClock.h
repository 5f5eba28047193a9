#pragma once
// Timing of a run and the date text of listings and plots: the stopwatch set
// when a simulation starts to run, the elapsed time read from it (the
// "seconds" operation of the analyses and the resource report), and the date
// in the form Sat Aug 16 10:55:15 1986.
#include <cstdint>
#include <string>

struct TRunClockState {
  double StopwatchStart = 0.0;  // seconds of the platform clock
  std::string DateText;         // the text DateString last wrote
};

void ResetRunClock();

void StartStopwatch();
// Whole seconds and the milliseconds beyond them since the stopwatch start.
void ElapsedTime(uint32_t& seconds, uint32_t& milliseconds);
double ElapsedSeconds();

// The current local date and time, "ddd mmm d h:nn:ss yyyy" with English
// short names. The text stays valid until the next call.
const std::string& DateString();

// The pieces DateString formats, for a given broken-down local time.
struct TDateTimeParts {
  int Year, Month /* 1..12 */, Day, Hour, Minute, Second, WeekDay /* 0 Sunday */;
};
std::string FormatDateString(const TDateTimeParts& t);
