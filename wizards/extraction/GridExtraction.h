#pragma once
// One extraction from a measured-data page, as both extraction wizards run
// it when Next leaves the page: a new extractor reads the grid (a refusal
// shows the loader's message, with the grid's rows marked or added), then
// fits and computes its curve busy (TExtractionBusy); Escape ends it with
// "Process terminated by user.".
#include <memory>
#include <string>

#include "ExtractionBusy.h"
#include "MessageBoxes.h"
#include "StringGridProcedures.h"

// The extractor with its fit and curve; null when refused or stopped.
template <class TExtractor>
std::unique_ptr<TExtractor> RunGridExtraction(TXPTreeList& grid, bool& busy, TControl* frame,
                                              bool (TExtractor::*load)(TDataGrid&, std::string&),
                                              void (TExtractor::*extract)(), void (TExtractor::*curve)()) {
  auto e = std::make_unique<TExtractor>();
  std::string message;
  if (!LoadThroughDataGrid(grid, [&](TDataGrid& g) { return ((*e).*load)(g, message); })) {
    ShowInfoBox(message);
    return nullptr;
  }
  {
    TExtractionBusy guard(&busy, frame);
    ((*e).*extract)();
    if (e->Completed) ((*e).*curve)();
  }
  if (!e->Completed) {
    ShowInfoBox("Process terminated by user.");
    return nullptr;
  }
  return e;
}
