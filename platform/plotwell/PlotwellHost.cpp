#include "PlotwellHost.h"

#include "ViewerModel.h"

int32_t PlotwellHost_OpenDocument(const char* sdfPath) {
  try {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    TViewerWindow* window = sdfPath ? TheViewer().OpenDocument(sdfPath) : nullptr;
    return window ? window->id : 0;
  } catch (...) {
    return 0;
  }
}

void PlotwellHost_CloseDocument(const char* sdfPath) {
  try {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    if (sdfPath) TheViewer().CloseDocument(sdfPath);
  } catch (...) {
  }
}

void PlotwellHost_CloseAll(void) {
  try {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    TheViewer().CloseAll();
  } catch (...) {
  }
}
