#pragma once
// The base of every extractor: a long computation polls CheckCancelled and
// gives up, with Completed false, while Escape is held down.

class TProcess {
public:
  bool Completed = false;
  // False for a short computation run from a control's exit or key handler:
  // letting messages through there could hand the rest of a click (its
  // release) to the controls before the press that moved the focus is done.
  bool LetsMessagesThrough = true;
  // Lets pending window messages run, then reads the Escape key's state.
  bool CheckCancelled();
};
