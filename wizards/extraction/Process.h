#pragma once
// The base of every extractor: a long computation polls CheckCancelled and
// gives up, with Completed false, while Escape is held down.

class TProcess {
public:
  bool Completed = false;
  // Lets pending window messages run, then reads the Escape key's state.
  bool CheckCancelled();
};
