#pragma once
// The library's units that do work when a module loads and unloads, in load
// order. Each module that links the library runs the start-ups once as it
// loads (a static object's constructor in LibraryUnits.cpp) and the
// shutdowns in reverse order as it unloads (its destructor).
#include <cstddef>

struct TLibraryUnit {
  const char* Name;
  void (*Startup)();   // may be null
  void (*Shutdown)();  // may be null
};
const TLibraryUnit* LibraryUnits(size_t& count);
