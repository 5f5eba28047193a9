#pragma once
// The layer's virtual clock for the length of a test.
#include "WinClock.h"

struct TVirtualTime {
  TVirtualTime() { UseVirtualClock(true, 1000); }
  ~TVirtualTime() { UseVirtualClock(false); }
};
