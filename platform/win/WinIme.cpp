/*
 * Keeps one record per window in a map and uses the record's address as its HIMC. The Set calls
 * fill a record through that handle, while the Ime readers look it up by window and never make
 * one. An injected result is stored before its message is posted, and the message carries only the
 * flag and the last character. The text is therefore read from the record when the message is
 * handled, and a second injection before then replaces the first.
 */
#include "WinIme.h"
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include "WinCodePages.h"
#include "WinInput.h"
#include "WinMessages.h"

namespace {
struct TImeContext {
  HWND window = 0;
  std::u16string result;
  bool hasResult = false;
  COMPOSITIONFORM form{};
  bool hasForm = false;
  LOGFONTA font{};
  bool hasFont = false;
};
struct TImeState {
  std::map<HWND, std::unique_ptr<TImeContext>> contexts;
};
TImeState& State() {
  static TImeState s;
  return s;
}
// Compares the handle with the live records and never reads through it, so a handle of an erased
// window can be passed in.
TImeContext* ContextOf(HIMC context) {
  for (auto& [window, c] : State().contexts)
    if (c.get() == context) return c.get();
  return nullptr;
}
TImeContext& ContextFor(HWND window) {
  auto& c = State().contexts[window];
  if (!c) c = std::make_unique<TImeContext>(), c->window = window;
  return *c;
}
}  // namespace

HIMC ImmGetContext(HWND window) { return window ? HIMC(&ContextFor(window)) : HIMC(0); }
// Frees nothing: the record and its result last until ImeForgetWindow.
BOOL ImmReleaseContext(HWND, HIMC context) { return ContextOf(context) != nullptr; }

LONG ImmGetCompositionStringW(HIMC context, DWORD index, void* buffer, DWORD bufferBytes) {
  TImeContext* c = ContextOf(context);
  if (!c || index != GCS_RESULTSTR) return IMM_ERROR_GENERAL;
  // Reading does not use the result up, so it can be asked for again.
  if (!c->hasResult) return IMM_ERROR_NODATA;
  const DWORD bytes = DWORD(c->result.size() * sizeof(char16_t));
  if (!buffer || bufferBytes == 0) return LONG(bytes);
  // Rounded down to whole UTF-16 units: 6 bytes of result into a 5-byte buffer copy 4. No
  // terminator is written.
  const DWORD n = std::min(bytes, bufferBytes) & ~DWORD(1);
  std::memcpy(buffer, c->result.data(), n);
  return LONG(n);
}

BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form) {
  TImeContext* c = ContextOf(context);
  if (!c || !form) return 0;
  c->form = *form, c->hasForm = true;
  return 1;
}
BOOL ImmSetCompositionFontA(HIMC context, const LOGFONTA* font) {
  TImeContext* c = ContextOf(context);
  if (!c || !font) return 0;
  c->font = *font, c->hasFont = true;
  return 1;
}

bool ImeCompositionWindow(HWND window, COMPOSITIONFORM* form) {
  auto it = State().contexts.find(window);
  if (it == State().contexts.end() || !it->second->hasForm) return false;
  if (form) *form = it->second->form;
  return true;
}
bool ImeCompositionFont(HWND window, LOGFONTA* font) {
  auto it = State().contexts.find(window);
  if (it == State().contexts.end() || !it->second->hasFont) return false;
  if (font) *font = it->second->font;
  return true;
}

void InjectImeResult(const char16_t* text) {
  const HWND target = GetFocus();
  if (!target) return;
  TImeContext& c = ContextFor(target);
  // Null text counts as a finished but empty result, posted with wParam 0.
  c.result = text ? text : u"";
  c.hasResult = true;
  PostMessageA(target, WM_IME_COMPOSITION, c.result.empty() ? 0 : WPARAM(c.result.back()), LPARAM(GCS_RESULTSTR));
}

LRESULT ImeDefaultComposition(HWND window, LPARAM flags) {
  auto it = State().contexts.find(window);
  if (!(flags & GCS_RESULTSTR) || it == State().contexts.end() || !it->second->hasResult) return 0;
  const std::u16string& result = it->second->result;
  const int n = WideCharToMultiByte(CP_ACP, 0, result.data(), int(result.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, result.data(), int(result.size()), bytes.data(), n, nullptr, nullptr);
  // The unsigned cast keeps a byte such as 0xE4 from being sign-extended in wParam.
  for (char b : bytes) PostMessageA(window, WM_CHAR, WPARAM(static_cast<unsigned char>(b)), 1);
  return 0;
}

void ImeForgetWindow(HWND window) { State().contexts.erase(window); }
