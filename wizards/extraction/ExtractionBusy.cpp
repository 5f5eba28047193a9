#include "ExtractionBusy.h"

#include "Forms.h"

TExtractionBusy::TExtractionBusy(bool* busy, TControl* frame) : busy_(busy), frame_(frame), cursor_(Screen().Cursor()) {
  if (busy_) *busy_ = true;
  Screen().SetCursor(crHourGlass);
  if (frame_) frame_->SetEnabled(false);
}

TExtractionBusy::~TExtractionBusy() {
  if (frame_) frame_->SetEnabled(true);
  Screen().SetCursor(cursor_);
  if (busy_) *busy_ = false;
}
