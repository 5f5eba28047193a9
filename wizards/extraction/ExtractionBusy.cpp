/*
 * Marks a run as busy for the guard's lifetime: the constructor saves the cursor before changing
 * it, and the destructor puts back what was saved.
 */
#include "ExtractionBusy.h"

#include "Forms.h"
#include "WinPaint.h"
#include "WinUser.h"

TExtractionBusy::TExtractionBusy(bool* busy, TControl* frame) : busy_(busy), frame_(frame), cursor_(Screen().Cursor()) {
  if (busy_) *busy_ = true;
  // Without a busy flag form_ stays null, so the destructor leaves the form's modal result alone.
  if (busy_ && frame_ && (form_ = GetParentForm(frame_))) modalResult_ = form_->ModalResult();
  Screen().SetCursor(crHourGlass);
  if (frame_) frame_->SetEnabled(false);
}

TExtractionBusy::~TExtractionBusy() {
  if (frame_) {
    frame_->SetEnabled(true);
    // The frame's own repaint would leave its child windows unpainted.
    if (auto* w = dynamic_cast<TWinControl*>(frame_); w && w->HandleAllocated())
      RedrawWindow(w->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  Screen().SetCursor(cursor_);
  if (form_) form_->SetModalResult(modalResult_);
  if (busy_) *busy_ = false;
}
