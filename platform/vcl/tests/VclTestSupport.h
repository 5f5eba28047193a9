#pragma once
// What the class layer's tests share: the virtual clock for the length of a
// test, and a pump of the waiting messages.
#include "Forms.h"
#include "WinClock.h"

struct TVirtualTime {
  TVirtualTime() { UseVirtualClock(true, 1000); }
  ~TVirtualTime() { UseVirtualClock(false); }
};

inline void Pump() { Application().ProcessMessages(); }
