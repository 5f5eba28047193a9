#include "EngineBoxes.h"

#include "WinMessageBox.h"

void ShowEngineWarningBox(const std::string& text) {
  TMessageBoxRequest request;
  request.caption = "Warning";
  request.text = text;
  request.kind = TMessageBoxKind::Warning;
  request.buttons = 1u << IDOK;
  ShowMessageBox(request);
}
