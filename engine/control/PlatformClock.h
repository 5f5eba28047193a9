#pragma once
// The platform clock as the control language reads it.
#include "RunClock.h"

double PlatformClockSeconds();
TDateTimeParts PlatformLocalTime();
