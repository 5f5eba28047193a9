#pragma once
// Kinds of the engine's messages, as the host's message panel knows them; the
// labels and image indexes are the simulation's table.

enum TMessageKind : int {
  mkPanic = 0,       // "[Panic]"
  mkError = 1,       // "[Error]"
  mkFatalError = 2,  // "[Fatal Error]"
  mkWarning = 3,     // "[Warning]"
  mkHint = 4,        // "[Hint]"
  mkInfo = 5,        // "[Info]"
  mkPellarEvent = 6  // "[Pellar Event]"
};
constexpr int MessageKindCount = 7;
