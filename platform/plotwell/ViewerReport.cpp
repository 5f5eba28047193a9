#include "ViewerReport.h"

#include "HostWorkspace.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

constexpr int32_t kErrorImage = 74;  // the panel's image of an error line

WideString Wide(const std::string& text) {
  WideString wide;  // the viewer's text is 8-bit: each byte its Latin-1 character
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  return wide;
}

// The workspace manager is looked up by handle only: the viewer never loads it.
void PostToPanel(const std::string& text) {
  void* module = dlopen("Quaystone.so", RTLD_NOW | RTLD_NOLOAD);
  if (!module) return;
  auto getWorkspace = reinterpret_cast<TGetWorkspace>(dlsym(module, "GetWorkspace"));
  IWorkspace* workspace = nullptr;
  if (getWorkspace && Succeeded(getWorkspace(&workspace)) && workspace) {
    TIntf<IWorkspace> held = TIntf<IWorkspace>::Adopt(workspace);
    TIntf<IMessagesManager> panel;
    if (Succeeded(held->GetMessagesManager(panel.Put())) && panel)
      panel->AddMessage(u"[Error]", Wide(text), u"Plotwell", u"", u"", u"", kErrorImage, 0, 0, 0);
  }
  dlclose(module);
}

}  // namespace

void ReportViewerFailure(const char* what, const std::string& subject, const char* reason) {
  std::fprintf(stderr, "Plotwell: %s %s: %s\n", what, subject.c_str(), reason);
  std::fflush(stderr);
  try {
    PostToPanel(std::string(what) + " " + subject + ": " + reason);
  } catch (...) {
    // stderr has it already
  }
}
