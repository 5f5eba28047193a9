// A stand-in for the front end's chooser exports, for the wizards' tests
// only: it counts the calls a wizard makes and keeps the last place given.
#include <cstdint>

#define KESTRA_STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
struct TKestraStubCalls {
  int32_t hide = 0, show = 0, close = 0, top = 0, left = 0;
} kestraStubCalls;
}  // namespace

KESTRA_STUB_EXPORT void HideFirstWizard() { ++kestraStubCalls.hide; }
KESTRA_STUB_EXPORT void ShowFirstWizard(int32_t top, int32_t left) {
  ++kestraStubCalls.show;
  kestraStubCalls.top = top;
  kestraStubCalls.left = left;
}
KESTRA_STUB_EXPORT void CloseFirstWizard() { ++kestraStubCalls.close; }
// hide, show, close, top, left.
KESTRA_STUB_EXPORT void KestraStubCalls(int32_t* out) {
  const TKestraStubCalls& c = kestraStubCalls;
  const int32_t values[] = {c.hide, c.show, c.close, c.top, c.left};
  for (int i = 0; i < 5; ++i) out[i] = values[i];
}
