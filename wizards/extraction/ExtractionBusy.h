#pragma once
// The extraction wizards' long runs: while one runs the dialog's busy flag
// is set (Cancel and closing are ignored), the page frame is disabled and
// the hourglass shows. The guard undoes all three as it goes, whichever way
// the run ends, an error escaping included. A modal dialog asked to close
// meanwhile only notes the request; the guard drops it, since closing frees
// the extractor the run works on.
#include "Controls.h"

class TCustomForm;

class TExtractionBusy {
public:
  // busy: the dialog's flag, or null for a short run that only disables the
  // frame (an import); frame: null for none.
  TExtractionBusy(bool* busy, TControl* frame);
  ~TExtractionBusy();
  TExtractionBusy(const TExtractionBusy&) = delete;
  TExtractionBusy& operator=(const TExtractionBusy&) = delete;

private:
  bool* busy_;
  TControl* frame_;
  TCursor cursor_;
  TCustomForm* form_ = nullptr;
  int modalResult_ = 0;
};
