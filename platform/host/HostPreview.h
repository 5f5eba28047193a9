#pragma once
// The host's model preview window ("preview MODEL FILE"): a top-level form
// named "Preview" whose holder embeds the simulation server's painter view.
#include <memory>
#include "HostExternalForms.h"

class THostPreviewWindow {
public:
  // Shows the window with the view in it.
  explicit THostPreviewWindow(IExternalForm* view);
  ~THostPreviewWindow();
  THostPreviewWindow(const THostPreviewWindow&) = delete;
  THostPreviewWindow& operator=(const THostPreviewWindow&) = delete;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
