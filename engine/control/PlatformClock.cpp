#include "PlatformClock.h"

#include <ctime>

#include "WinClock.h"

// The platform's millisecond clock, which tests can drive virtually.
double PlatformClockSeconds() { return static_cast<double>(GetTickCount64()) / 1000.0; }

TDateTimeParts PlatformLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}
